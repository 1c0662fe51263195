// TEXLAccount: report 10, "Оборот по счетам клиента за период". Per client
// the account changes of the period in one column pair (top-up, write-off)
// per active service, line by line or as client totals only.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAccount : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAccount, TEXLBaseAmountRep)

 public:
  TEXLAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_TRN_ACCOUNT; }

  TEXLReport* EXLRptMain;
  TOraStoredProc* ospGET_CLIENT_TRN_ACCOUNT;
  TOraStoredProc* ospGET_ACTIVE_SERVICES;

  bool Detail = true;
  bool WithAccountCorrect = false;
  int ServiceCount = 0;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void EXLRptMainBeforeBuild();
};
