// Report 2, "Оборот по услугам": one line per service of each checked card
// over the period, optionally grouped by card group with the group's lines
// by service, and closed by the report's totals by service. The card's
// client and its owner's import id come with each card item.
#pragma once

#include <string>
#include <unordered_set>

#include "EXLBaseCardReport.h"

class TEXLCardServiceReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardServiceReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardServiceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  bool TotalsByServices = false;
  bool DivideByCardGroups = false;
  bool ShowCardClient = false;
  bool ShowImportID = false;

  TOraStoredProc* ospGetCardServiceBalance;
  TOraStoredProc* spGET_CARD_WHO;
  TClientDataSet* DS_2;
  TClientDataSet* DS_CardGroup;
  TEXLReport* exlrptMain;

  int MaxGroupServices = 0;
  std::string SummaryTotalRange = "E24:J24";
  std::unordered_set<int> HiddenRows;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  // The base's keys, then the owner's import id and the card's client.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardServiceBalance; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void AddTotals(TClientDataSet* Totals, const std::string& KeyFields, const Variant& Key);
  void ExpandFooterRows(int N, int Row, TEXLReportBand* Band);

  int FLineFormat = 0;
};
