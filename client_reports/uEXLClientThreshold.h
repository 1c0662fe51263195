// TEXLClientThreshold: report 40, "Предупреждения клиентов": a letter to
// each checked client whose account balances have come down to their
// information or signal threshold, its sentences made from the phrases the
// operator edits, each letter ending its page.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientThreshold : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientThreshold, TEXLBaseAmountRep)

 public:
  TEXLClientThreshold(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  int NoticeType = 0;          // 0 information threshold exceeded, 1 signal threshold exceeded
  std::string CountDay = "3";  // days left before the cards are blocked
  TDateTime EndDay;            // the deadline of the invoice
  std::array<std::string, 6> Phrases;
  bool ShowPhone = false;
  bool ShowFax = false;
  bool SplitByRecords = false;  // a workbook per client: no page breaks

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CLIENT_WARNING;

  // Every "%s" of the phrase replaced by the value; at most 900 characters.
  static std::string FillPhrase(const std::string& Phrase, const std::string& Value);
  // The first "%s" replaced by First, every later one by Later; a phrase
  // without "%s" unchanged; at most 900 characters.
  static std::string FillPhrase2(const std::string& Phrase, const std::string& First, const std::string& Later);

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_WARNING; }
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
  std::vector<int> PageBreakRows;
};
