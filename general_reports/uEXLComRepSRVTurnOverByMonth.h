// TdmEXLComRepSRVTurnOverByMonth: report 31, "Месячные обороты по услугам".
// Per checked client one row per service with the quantity and the amount
// of each calendar month of the period and their totals.
#pragma once

#include <array>
#include <string>

#include "EXLBaseComReport.h"

class TdmEXLComRepSRVTurnOverByMonth : public TEXLBaseComReportDM {
  ZK_CLASS(TdmEXLComRepSRVTurnOverByMonth, TEXLBaseComReportDM)

 public:
  TdmEXLComRepSRVTurnOverByMonth(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_BONUS_OF_CLIENT_ON_POS; }

  bool HideEmptyMonths = false;
  std::array<bool, 12> MonthHasData{};  // months 1 to 12 with a quantity or amount in some row

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_BONUS_OF_CLIENT_ON_POS;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};
