// TEXLAmountCardActivity: report 50, "Активность карт, выданных за период".
// Per checked client the cards issued within the period, grouped into the
// active ones (served within it) and the inactive ones.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountCardActivity : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountCardActivity, TEXLBaseAmountRep)

 public:
  TEXLAmountCardActivity(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  TEXLReport* exlrptMain;
  TOraStoredProc* spAmountCardActivity;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
};
