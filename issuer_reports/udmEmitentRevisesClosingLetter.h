// TdmEmitentRevisesClosingLetter: report 9, "Письмо закрытия сверки": the
// letter closing the reconciliation of mutual servicing between the
// centre's own issuer and the partners checked, with one line per partner
// that has data and the sums of both directions.
#pragma once

#include "EXLBaseEmitentReport.h"

class TdmEmitentRevisesClosingLetter : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TdmEmitentRevisesClosingLetter, TEXLBaseEmitentReportDM)

 public:
  TdmEmitentRevisesClosingLetter(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return ospClosingLetter; }

  TOraStoredProc* ospClosingLetter;
  TOraPackage* opParamPack;
  // The running totals: service_count_1, service_count_2, sumprice_1,
  // sumprice_2, pos_sumprice_1, pos_sumprice_2.
  double Totals[6] = {0, 0, 0, 0, 0, 0};

 protected:
  void AddResFields() override;
  void PrepareData() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void CountItem(TDBItem* Item) override;
  void BeforeBuild() override;
};
