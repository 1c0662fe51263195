// TEXLServiceGood: report 0, "Оборот по услугам", with the goods
// transactions counted. Per checked outlet or outlet group the turnover of
// its services in the period (by client type and issuer when asked),
// optionally with zero rows for the active services nobody was served.
// Service numbers are text here; there is no overall total by services.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLServiceGood : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLServiceGood, TEXLBasePOSZKRepDM)

 public:
  TEXLServiceGood(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;

  // ---- options, set by the factory before Prepare
  int SortTypeClient = 0;
  bool PriceTerm = false;
  bool ShowPOSAddress = false;
  bool IntEmitents = true;
  bool ExtEmitents = true;
  bool SeparateFixPrice = false;
  bool DiscontFP = false;
  int EmitentGroupID = -1;
  bool EmitentDetails = false;
  bool ShowEmptyServices = false;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_POS_BALANCE_IBS;
  TOraStoredProc* ospGetPosBalanceIbsEmtDet;
  TClientDataSet* DS_Client;
  TOraQuery* oqServices;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void AddEmptyServices();
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};

// A text service number left-padded with "0" to 20 characters, so that
// text numbers sort as numbers.
std::string ServiceSortKey(const std::string& Number);
// The main service of the goods report: zeros followed by a final "1".
bool IsMainServiceNumber(const std::string& Number);
