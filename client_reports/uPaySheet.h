// TdmPaySheet: report 30, "Ведомость платежных документов". The payments of
// all checked clients over the period by date, each split into what counts
// as bank and as cash payments by the window's two lists of account-change
// reasons.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TdmPaySheet : public TEXLBaseAmountRep {
  ZK_CLASS(TdmPaySheet, TEXLBaseAmountRep)

 public:
  TdmPaySheet(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return stprocPaySheet; }

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocPaySheet;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
