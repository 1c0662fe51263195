// TEXLServiceDM: report 0, "Оборот по услугам". Per checked outlet or
// outlet group the turnover of its services in the period (by client type
// and issuer when asked), optionally with the zero rows of the active
// services nobody was served, and an overall total by services.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLServiceDM : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLServiceDM, TEXLBasePOSZKRepDM)

 public:
  TEXLServiceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                int Y = 0, int Z = 0);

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
  TOraStoredProc* SPService;
  TOraStoredProc* ospServiceEmtDet;
  TClientDataSet* DS_Client;
  TClientDataSet* DS_2;
  TOraQuery* oqServices;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void AddServiceTotal(TCustomOraQuery* Cursor);
  void AddEmptyServices();
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  bool FTotalsKept = false;
};

// The price as the services report writes it: empty for 0, else the
// shortest general text with the locale's decimal separator.
std::string PriceText(double Price);
