// TAgentEXL_Rep_2: report 29, "Отчет агента (форма 2)": per outlet group and
// the outlets' currency the sales by outlet and service, the agent's fee per
// outlet with the VAT contained in it, and under every section a table of
// its services inserted after the build where the sheet says "VAL_SUMMARY:".
#pragma once

#include <string>
#include <vector>

#include "uBaseAgent_EXL_Rep.h"

class TAgentEXL_Rep_2 : public TBaseAgent_EXL_Rep {
  ZK_CLASS(TAgentEXL_Rep_2, TBaseAgent_EXL_Rep)

 public:
  TAgentEXL_Rep_2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return spServiceBalance; }
  void DSCalcFields(TDataSet* DataSet) override;

  // The fee of an outlet's sales at a percent, and the VAT (at a rate) contained in it.
  static double FeeOf(double Sales, double Percent) { return AgentRoundQuotient(Sales, Percent, 100); }
  static double FeeVatOf(double Sales, double Percent, double Rate) {
    return AgentVatContained(FeeOf(Sales, Percent), Rate);
  }
  double Fee(double Sales) const { return FeeOf(Sales, FPercent); }
  double FeeVat(double Sales) const { return FeeVatOf(Sales, FPercent, MainServiceVAT); }

  std::vector<TServiceLine>& ServiceDS = ServiceLines;  // the sections' service tables

  TOraStoredProc* spServiceBalance;
  TEXLReport* exlrptMain;

 protected:
  void CountItem(TDBItem* Item) override;
  void ProcessRow(TDataSet* Output, TDBItem* Item) override;
  void OpenGroupData(TOraStoredProc* Query, TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  double FPercent = 0, FFees = 0, FFeesVat = 0, FSales = 0, FCurrency = 0;
  int FGroup = 0, FGroupRows = 0;
  std::string FOutlet;
};
