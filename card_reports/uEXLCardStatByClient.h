// "Статистика по картам клиентов": for every card, client by client, the
// dated states of the card within the period (state, the staff member who
// made the change) with the purses the card held at that moment. The sheet
// gets one purse column for every purse number that occurs in the rows,
// headed by its position; with none the purse column goes.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseCardReport.h"

class TdmEXLCardStatByClient : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmEXLCardStatByClient, TEXLBaseCardReportDM)

 public:
  TdmEXLCardStatByClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  // The purse numbers of a comma list; a part that is not a whole number
  // fails with the text it found.
  static std::vector<int> SplitPurses(const std::string& Purses);
  // Letters of the sheet column k + 7 (k = 0 gives G).
  static std::string GetPurseColumn(int K);

  bool ShowEmployee = false;
  // The purse numbers met in the rows, ascending: one column each.
  std::vector<int> UsedPurses;
  std::string LastPurseColumn;
  TOraStoredProc* ospCardStatByClient;
  TOraQuery* oqServices;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospCardStatByClient; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  struct TStatRow {
    std::vector<Variant> Values;
    std::vector<std::pair<int, std::string>> Purses;  // number, service name
  };
  std::vector<TStatRow> FRows;
  std::vector<TField*> FPurseFields;
  void exlrptMainBeforeBuild();
  void FormatPurseColumn(TWorksheet& Sheet, int Heading, const std::string& Column, int Purse);
};
