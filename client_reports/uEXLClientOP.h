// TEXLClientOP: report 37, "Отложенные изменения-2": the checked clients'
// postponed top-ups and write-offs formed within the period, each with
// what became of it, and per service the sums formed, realised and
// returned.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientOP : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientOP, TEXLBaseAmountRep)

 public:
  TEXLClientOP(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0);

  void AfterCreate() override;

  int TypeOI = 0;  // 0 postponed top-ups, 1 postponed write-offs, 2 both

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CLIENT_OI;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  // The sums formed, returned and realised of a record from its operation.
  void DSCalcFields(TDataSet* DataSet);
};
