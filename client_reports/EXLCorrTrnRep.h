// TEXLCorrTrn: report 16, "Корректировки транзакций обслуживания". The
// corrections and compensations of each client's servicings taken within
// the period, under the servicing they change.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TEXLCorrTrn : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLCorrTrn, TEXLBaseAmountRep)

 public:
  TEXLCorrTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
              int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CORR_AND_DISC; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CORR_AND_DISC;
  bool UseCorrections = true;
  bool UseCompensations = true;
  bool ByProcessingDate = true;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
