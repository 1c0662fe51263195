// TEXLStatClientCard: report 20, "Статистика по картам клиентов". The state
// changes of each checked client's cards within the period, by client and
// card, with the card's holder, the employee and a column per purse number
// in use; under every client one row per card state met, with the number of
// its changes, inserted after the build.
#pragma once

#include <string>
#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TXLRowInserts;

class TEXLStatClientCard : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLStatClientCard, TEXLBaseAmountRep)

 public:
  static constexpr int StateKinds = 13;  // card states 0 to 12

  TEXLStatClientCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospStatClientCard; }

  bool ShowEmployee = false;
  int MaxPurseCount = 1;              // purse field pairs of DS
  std::vector<int> UsedPurses;        // purse numbers in use, ascending
  std::vector<int> ClientFooterRows;  // output rows of the client footers
  int ClientCount = 0;
  int StateCount = 0;
  std::string LastColumn;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospStatClientCard;
  TOraStoredProc* ospStatClientCardPurseCount;
  TOraQuery* oqServices;
  TClientDataSet* DS_2;  // the state counts of every client

  // Letters of the column of purse position P (0 = G).
  static std::string GetPurseColumn(int P);
  // The LangPack text of a card state.
  static std::string StateText(int State);

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainAfterBuild(TWorksheet& Sheet);
  void FormatPurseColumn(TWorksheet& Sheet, int Heading, const std::string& Column, int Purse);
  struct TStateLine {
    std::string State;
    int Amount;
  };
  // A line per state counted for the client (its number in the list), to
  // stand above FooterRow (a row of the sheet before the lines are inserted).
  void InsertStateCounts(TXLRowInserts& Inserts, std::vector<TStateLine>& Lines, int Client, int FooterRow);

  TEXLReportBand* ClientFooterBand = nullptr;
  std::vector<TField*> FPurseFields;
};
