// TEXLBalanceFP: report 43, "Остатки по ФЦ". The fixed-price balances the
// checked clients hold on a chosen date, each with what was bought, sold
// and is left, the client's money beside them; a balance moved into a new
// one shows a line that links to it, and used-up balances are left out
// together with the balances they came from.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TEXLBalanceFP : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLBalanceFP, TEXLBaseAmountRep)

 public:
  TEXLBalanceFP(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospBalanceFP; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospBalanceFP;
  TOraStoredProc* ospGetClientBalance;
  TDateTime BalanceDate;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  double GetClientBalance(int ClientID, int BalanceType);
};
