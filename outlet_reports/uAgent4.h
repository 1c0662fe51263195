// TdmAgent4: report 30, "Отчет агента (форма 4)": per outlet group and
// currency the sales by outlet and service; the agent's fee of an outlet is
// its sales less their base sums (the sums before the discount less the
// agent's percent), with the VAT contained in it; under every section a
// table of its services inserted after the build at "VAL_SUMMARY:"; and,
// when asked, the statement of contract beside the report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uAgentStatement.h"
#include "uBaseAgent_EXL_Rep.h"

// The fees of a section as the rows of its outlets come: an outlet's fee f
// is the sum over its rows of the sales less the row's base sum, its VAT is
// rounded once on the whole fee; F and T are the fees and VATs of the
// outlets finished before.
class TAgent4Fees {
 public:
  TAgent4Fees(double Percent = 0, double Rate = 0) : FPercent(Percent), FRate(Rate) {}
  // The base sum of a row: its sum before the discount less the percent, to kopecks.
  double BaseSum(double BeforeSum) const { return RoundLessPercent(BeforeSum, FPercent, 2, TRoundRule::HalfEven); }
  void NewSection(double Sales, double BeforeSum) {
    F = T = 0;
    f = DecimalValue(Sales - BaseSum(BeforeSum));
  }
  void NewOutlet(double Sales, double BeforeSum) {
    F = DecimalValue(F + f);
    T = DecimalValue(T + AgentVatContained(f, FRate));
    f = DecimalValue(Sales - BaseSum(BeforeSum));
  }
  void SameOutlet(double Sales, double BeforeSum) { f = DecimalValue(f + Sales - BaseSum(BeforeSum)); }
  void Reset() { F = T = f = 0; }
  double Finished() const { return F; }
  double FinishedVat() const { return T; }
  double Total() const { return DecimalValue(F + f); }
  double TotalVat() const { return DecimalValue(AgentVatContained(f, FRate) + T); }

 private:
  double FPercent, FRate;
  double F = 0, T = 0, f = 0;
};

class TdmAgent4 : public TBaseAgent_EXL_Rep {
  ZK_CLASS(TdmAgent4, TBaseAgent_EXL_Rep)

 public:
  TdmAgent4(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
            int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return spServiceBalance; }
  void DSCalcFields(TDataSet* DataSet) override;

  std::vector<TServiceLine>& ServiceDS = ServiceLines;  // the sections' service tables
  std::string GetPrincipalSignatory();

  // ---- set by the window before Prepare
  bool StatementOfContract = false;
  std::string StatementFileName;  // empty: the statement is shown, not saved
  TDateTime StatementDate;

  TOraStoredProc* spServiceBalance;
  TEXLReport* exlrptMain;
  TAgentStatement* Statement;
  TPrincipalSignature Signature;

 protected:
  void CountItem(TDBItem* Item) override;
  void ProcessRow(TDataSet* Output, TDBItem* Item) override;
  void OpenGroupData(TOraStoredProc* Query, TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void FillStatement();
  std::string GroupText(const char* Field) const;
  TAgent4Fees FFees;
  double FCurrency = 0;
  int FGroup = 0, FGroupRows = 0;
  std::string FOutlet;
};
