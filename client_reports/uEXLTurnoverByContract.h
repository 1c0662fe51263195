// TEXLTurnoverByContract: report 46, "Оборот по договорам по ФЦ". The checked
// clients' fixed-price contracts: per contract its number, dates, sum,
// prepayment and payment, and per service of the contract the fixed price
// with what was bought, served, left and realised, and the recent sales.
// Contracts are grouped by client and, for clients checked through client
// groups, by client group.
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLTurnoverByContract : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLTurnoverByContract, TEXLBaseAmountRep)

 public:
  TEXLTurnoverByContract(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetTurnoverByContract; }

  // The kind of contracts as the heading names it.
  static std::string TypeOfContracts(int PrepaymentType);

  bool ShowContractPay = true;
  bool ShowContractTotal = true;
  int PrepaymentType = 0;
  bool ShowAmountTotal = true;
  bool WithoutTrn = false;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetTurnoverByContract;

 protected:
  void AddResFields() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
  void exlrptMainAfterBuild(TWorksheet& Sheet);
};
