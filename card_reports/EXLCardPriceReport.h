// Report 3, "Оборот по ценам": one line per service and price of each
// checked card, optionally grouped by card group. The module adds up the
// lines by service and price per group and for the report and inserts these
// blocks into the finished sheet, the lowest block first.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseCardReport.h"

class TEXLCardPriceReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardPriceReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardPriceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  void SetGroupTotals(bool Value) { GroupTotals = Value; }
  void SetReportTotals(bool Value) { ReportTotals = Value; }

  bool GroupTotals = false;
  bool ReportTotals = false;
  TOraStoredProc* ospGetCardPriceBalance;
  TClientDataSet* DS_ReportTotal;
  TClientDataSet* DS_CardGroupTotal;
  TEXLReport* exlrptMain;

  // A group's block in the built sheet: its range, group and output row.
  struct TTotalBlock {
    std::string Range;
    int GroupID;
    int Row;
  };
  std::vector<TTotalBlock> TotalBlocks;
  int BlockRowsAdded = 0;

  void BuildReportTotals();
  void BuildGroupTotals();

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardPriceBalance; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void TotalRowFormats(TWorksheet& Sheet, int Row);
  // Adds up DS in its present order into Totals: a record whose key (the
  // fields of KeyFields) differs from the last one's starts a line.
  void AddUp(TClientDataSet* Totals, const std::vector<std::string>& KeyFields, bool WithGroup);
};
