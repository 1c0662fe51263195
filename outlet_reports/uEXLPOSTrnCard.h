// TEXLPOSTrnCardDM: report 25, "Транзакции карт": per checked outlet or
// outlet group the servicings of the cards that reach the chosen thresholds
// (servicings, quantity, sum after the discount) within a time interval,
// ordered by card or by date, with the conditions in the head.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TComboBox;

// The interval kinds of the report's page: index -> code of the server.
inline constexpr int CardTrnIntervalCount = 8;
inline constexpr int CardTrnIntervalCodes[CardTrnIntervalCount] = {0, 4, 6, 8, 10, 11, 12, 13};
// The code of the combo box item (the day for an index out of range).
int CardTrnIntervalCode(int ItemIndex);
// Clears the box, adds the eight kinds (whole period ... shift) and selects the day.
void FillIntervalTypes(TComboBox* Box);

class TEXLPOSTrnCardDM : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSTrnCardDM, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSTrnCardDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGET_CARD_TURNOVER_2; }

  // ---- options, set by the factory before Prepare
  int TypeInterval = 8;
  int CountInDay = 0;
  double Amount = 0;
  double AfterSumprice = 0;
  std::string OrderBy = "GRAPH_NUM";  // or "DATEOF"
  bool IsGroup = false;
  bool ShowOnlyDebet = false;

  // Raises Exception (the rows needed, the sheet's limit and what to
  // narrow) when the report takes more rows than its sheet may hold.
  void CheckRowsFitSheet();

  // The head's lines of conditions, and how many there are.
  std::string BuildConditionText();
  int ConditionCount() const { return FConditionCount; }

  TOraStoredProc* ospGET_CARD_TURNOVER_2;
  TEXLReport* exlRep;

 protected:
  void AddResFields() override;
  void BeforePrepare() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  int FConditionCount = 0;
};
