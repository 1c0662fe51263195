// TdmPOSServiceTurnoverInSchemesCut: report 18, "Оборот по услугам в разрезе
// схем обслуживания". Per checked outlet (or outlet group) the turnover by
// terminal, service and, as asked, the outlet's currency and the servicing
// scheme, with quantity, price and sums; after the detail a totals block of
// the whole report, one line per service and scheme type (and currency and
// scheme) with subtotals per scheme type, per currency, for the fixed-price
// schemes and per service.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"

class TdmPOSServiceTurnoverInSchemesCut : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TdmPOSServiceTurnoverInSchemesCut, TEXLBasePOSZKRepDM)

 public:
  TdmPOSServiceTurnoverInSchemesCut(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                    TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGET_SERVICE_TURN_SCHEMES_CUT; }

  // ---- options, set by the factory before Prepare
  bool SchemaDetail = false;   // by servicing scheme
  bool IsNeedCurr = false;     // by the outlet's currency
  bool PriceSeparate = false;  // by price
  bool TermPrice = false;      // at the terminal's prices
  bool OnlyAmount = false;     // quantities only
  bool FPTotals = false;       // a subtotal of the fixed-price schemes per service (with SchemaDetail)

  // The totals block from the rows of DS: the lines per combination, then the
  // subtotal lines, merged into DS_2 in the order the block shows them.
  void CountTotals();

  // Schemes counted in the fixed-price subtotal.
  static bool IsFixedPriceScheme(int SchemeId) { return SchemeId == 4 || SchemeId == 7; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_SERVICE_TURN_SCHEMES_CUT;
  TClientDataSet* DS_2;  // the totals block
  TClientDataSet* DS_3;  // its subtotal lines before they join DS_2

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  struct TSums {
    double Amount = 0, SumPrice = 0, BeforeSumPrice = 0;
    void Add(const TSums& o) {
      Amount += o.Amount;
      SumPrice += o.SumPrice;
      BeforeSumPrice += o.BeforeSumPrice;
    }
  };
  void AddCombination();
  void CountSubtotals();
  void AppendTotalRow(int Service, int Currency, int SchemeType, const std::string& ServiceText,
                      const std::string& CaptionText, const TSums& Sums, int Level);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  bool FTotalsCounted = false;
};
