// TEXLBalanceOfAccount: report 8, "Остатки на счетах": per checked client
// and account the balance, the overdraft, the temporary credit and the
// thresholds of the limits; on request the client's caption tells which
// threshold is exceeded and whom to call.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLBalanceOfAccount : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLBalanceOfAccount, TEXLBaseAmountRep)

 public:
  TEXLBalanceOfAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  bool ShowContactInfo = false;
  bool ShowInfoThreshold = false;
  bool HideNullRemains = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocBalanceOfAccount;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
