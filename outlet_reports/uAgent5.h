// TdmAgent5: report 31, "Отчет агента (форма 5)": per outlet group the
// sales at its outlets by outlet, service and price, with the VAT in them,
// the principal's signatories, a table of the services with their average
// prices in the summary, and, when asked, the statement of contract whose
// fee is the agent's percent of the sales.
#pragma once

#include <string>

#include "uAgentStatement.h"
#include "uBaseAgent_EXL_Rep.h"

// The outlet text of a row: "[issuer] " for an issuer's own row (outlet 0),
// else "[issuer, branch, outlet] name".
std::string Agent5OutletText(int Emitent, int Filial, int Pos, const std::string& Name);

class TdmAgent5 : public TBaseAgent_EXL_Rep {
  ZK_CLASS(TdmAgent5, TBaseAgent_EXL_Rep)

 public:
  TdmAgent5(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
            int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return spServiceBalance; }
  // One line per group, currency and service with the summed quantity and
  // sums and the average prices (0 for a quantity of 0).
  void BuildServiceSummary();
  std::string GetPrincipalSignatory();

  // ---- set by the window before Prepare
  bool StatementOfContract = false;
  std::string StatementFileName;  // empty: the statement is shown, not saved
  TDateTime StatementDate;

  int RecordCounter = 0;  // numbers the records across the groups of a run
  double GroupPercent = 0;

  TOraStoredProc* spServiceBalance;
  TEXLReport* exlrptMain;
  TClientDataSet* ServiceDS;
  TAgentStatement* Statement;
  TPrincipalSignature Signature;

 protected:
  void ProcessRow(TDataSet* Output, TDBItem* Item) override;
  void OpenGroupData(TOraStoredProc* Query, TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void FillStatement();
  std::string GroupText(const char* Field) const;
};
