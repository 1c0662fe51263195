// TEXLPOSEmtBalance: report 26, "Оборот по эмитентам". Per checked outlet or
// outlet group its turnover by the issuers (or issuer groups) of the
// clients' cards, by service and, when asked, by price.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TEXLPOSEmtBalance : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSEmtBalance, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSEmtBalance(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;

  // ---- options, set by the factory before Prepare
  int IsGrEmt = 0;  // 1: by issuer groups
  bool PriceBreakdown = false;
  bool PriceTerminal = false;
  bool ShowPOSAddress = false;

  // The column of the service name in the data row (4 once the address column is gone).
  int ServiceNameCol = 5;
  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_POS_EMT_BALANCE;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);
};
