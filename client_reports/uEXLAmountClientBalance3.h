// TdmEXLAmountClientBalance3: report 19, "Обороты по счетам клиентов-3".
// Per client and account the money movements of the period between the
// balances at its ends, each run of consecutive movements of one kind
// merged into one line.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TdmEXLAmountClientBalance3 : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLAmountClientBalance3, TEXLBaseAmountRep)

 public:
  TdmEXLAmountClientBalance3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospAmountClientBalance3; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospAmountClientBalance3;
  TOraStoredProc* ospBalance;
  TClientDataSet* DS_2;  // the merged lines the sheet is built from
  int RunNumber = 0;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
