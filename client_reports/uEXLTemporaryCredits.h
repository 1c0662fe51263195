// TEXLTemporaryCredits: report 56, "Временные кредиты": the temporary
// credits granted on the checked clients' accounts.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLTemporaryCredits : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLTemporaryCredits, TEXLBaseAmountRep)

 public:
  TEXLTemporaryCredits(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospTempCredits;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
