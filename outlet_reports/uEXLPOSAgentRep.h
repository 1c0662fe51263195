// TEXLPOSAgentRep: report 22, "Отчет агента": per outlet group the sales at
// its outlets by outlet and service, the agent's fee as a percentage of each
// outlet's sales and of their VAT (with both in words), and a table of the
// report's services under it.
#pragma once

#include <string>
#include <vector>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TEXLPOSAgentRep : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSAgentRep, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSAgentRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return spGetAgentPosService; }

  // ---- options, set by the factory before Prepare
  double AgentPercent = 0;
  bool WithoutCompensations = false;
  bool UsePosPrice = false;

  // Roubles and kopecks in Russian words, first letter capital.
  static std::string MoneyInWords(double Amount);
  static std::string SignedWords(double Amount);

  TOraStoredProc* spGetAgentPosService;
  TOraStoredProc* ospGetClientContract;
  TOraQuery* oqClients;
  TEXLReport* ExlRep;

  // The service table of the summary: 16 rows of five texts (name, quantity,
  // cost, discount, cost after the discount); the last row gathers the rest.
  static constexpr int TableRows = 16;
  struct TServiceLine {
    std::string Cells[5];  // texts of the last row
    double Values[4] = {0, 0, 0, 0};
    bool Numeric = false;  // a row of one service: its four numbers as values
  };
  std::vector<TServiceLine> ServiceTable;
  int Overflow = 0;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  struct TSrvRow {
    int Group, Service;
    std::string Name;
    double Amount, Before, Discount, After, Nds, Own, OwnNds;
  };
  std::string MainServiceName;  // the name of service 1 as the rows give it
  std::vector<TSrvRow> Rows;  // what the groups gave, in reading order
  std::string GroupWords[4];
  std::vector<int> HiddenRows;  // sheet rows of the empty table rows
  int OverflowRow = 0;          // sheet row of the table's last row  // fee, fee VAT, sales, sales VAT of the last group, in words
  std::string GetClientContractForDate(int Client, int ClientType, TDateTime Begin, TDateTime End);
  void SetOutletFees();
  void BuildServiceTable();
  void SetGroupWords();
};
