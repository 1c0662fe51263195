// TEXLClientList: report 36, "Реестр клиентов": the checked clients that
// were active within the period (had card transactions, of the chosen
// types), numbered in the order they come.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientList : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientList, TEXLBaseAmountRep)

 public:
  TEXLClientList(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                 int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool FNeedTrnType = false;  // the transaction types are a list in the temporary id table

  TEXLReport* exlrptMain;
  TOraStoredProc* ospCHECK_CLIENT_ACTIVE;

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospCHECK_CLIENT_ACTIVE; }
  // [ID, the name field, REAL_ADDRESS].
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  int FOrderNumber = 1;
};
