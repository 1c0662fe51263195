// TEXLTurnoverByLimit: report 49, "Оборот по лимитам". For one calendar
// month the limits of the checked clients' cards and how much of each was
// used, per client, optionally per card holder, per card and kind of limit.
// Beneath each holder and each client it can list summary lines by kind,
// service and type of limit; the footers grow to the longest list before
// the build and the spare rows of shorter lists are hidden.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLTurnoverByLimit : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLTurnoverByLimit, TEXLBaseAmountRep)

 public:
  TEXLTurnoverByLimit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetTurnoverByLimit; }

  // The month's first moment and its last second's start (the end of the
  // last day less one second).
  static std::pair<TDateTime, TDateTime> MonthBounds(TDateTime AnyDay);

  TDateTime LimitMonth;
  bool GroupByCardHolder = false;
  bool ShowClientSummary = false;
  bool ShowHolderSummary = false;
  bool UseEKPurses = false;

  // ---- components
  TEXLReport* exlRep;
  TOraStoredProc* ospGetTurnoverByLimit;
  TClientDataSet* DS_HolderSummary;
  TClientDataSet* DS_ClientSummary;
  int HolderSummaryMax = 0;
  int ClientSummaryMax = 0;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void FillSummaries();
  void ExpandFooterBand(int Count, int Row, TEXLReportBand* Band);
  void exlRepBeforeBuild();
  void exlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void exlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);
  void exlRepAfterBuild(TWorksheet& Sheet);
  // The summary records of one key, in the order they were added (record numbers).
  static void Summaries(TClientDataSet* Summary, const std::vector<std::string>& KeyFields,
                        std::map<std::string, std::vector<int>>& ByKey);

  std::set<int> SpareRows;  // output rows of summary lines a group does not need
  std::map<std::string, std::vector<int>> FHolderLines, FClientLines;
  const std::vector<int>* FHolder = nullptr;
  const std::vector<int>* FClient = nullptr;
  size_t FHolderPos = 0, FClientPos = 0;
  std::string FLastClient, FLastHolder;  // keys of the last detail row written
};
