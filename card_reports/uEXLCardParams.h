// "Параметры карт": for every card a block with its online parameters
// (type, activity, questions at the terminal, week days and hours), its
// limits (use and size per day, week and month) and its purses (balance,
// overdraft, scheme, last transaction, offline balance and limit). Nine
// options choose the parts shown: rows are hidden, template blocks cleared
// and columns narrowed to nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "EXLBaseCardReport.h"

class TEXLCardParams : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardParams, TEXLBaseCardReportDM)

 public:
  TEXLCardParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);
  void AfterCreate() override;

  // A cursor row as the grouping reads it: column name to value.
  using TRow = std::map<std::string, Variant>;
  // The rows that give records, by index: of each card's rows an empty-named
  // row gives way to the next row of the same card (kept only as the card's
  // last row); with the index of the card's first row.
  static std::vector<std::pair<size_t, size_t>> RecordRows(const std::vector<TRow>& Rows);
  // "+" when Days has "1" at Position (1 Monday); empty otherwise.
  static std::string DayMark(int Position, const std::string& Days);

  bool ShowPurses = true, ShowServTime = true, ShowServQuery = true, ShowLimitForSumm = true, ShowLimitForDebet = true,
       ShowBalance = true, ShowOverdraft = true, ShowLimitType = true, ShowLimitSize = true;
  TOraStoredProc* ospOnlineCard;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospOnlineCard; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild();
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void HideRows(TWorksheet& Sheet, int First, int Last);
};
