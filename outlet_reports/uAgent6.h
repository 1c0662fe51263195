// TdmAgent6: report 33, "Отчет агента (форма 6)": per outlet group the sales
// at its outlets by client, outlet and service with the prices before and
// after the discount, the discounts and the VAT, the signatories of both
// parties and, under the report, the services with their average prices and
// discount percentage.
#pragma once

#include <string>

#include "uBaseAgent_EXL_Rep.h"

class TdmAgent6 : public TBaseAgent_EXL_Rep {
  ZK_CLASS(TdmAgent6, TBaseAgent_EXL_Rep)

 public:
  TdmAgent6(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
            int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospServiceBalance; }
  TOraStoredProc* GetspProc() override { return ospServiceBalance; }

  // The per-service summary and the record numbers (before every build).
  void BuildServiceSummary();

  // ---- set by the window before Prepare
  bool IncludeOwnClients = true;
  // ---- the principal's signatories of the last group opened
  std::string BuhPrincipal, BuhJobPrincipal, PrincipalName, JobPrincipal;

  TOraStoredProc* ospServiceBalance;
  TClientDataSet* cdsServiceDS;
  TEXLReport* exlrptMain;

  // The template row of the summary band that the services fill.
  static constexpr int ServiceRow = 19;

 protected:
  void ProcessRow(TDataSet* Output, TDBItem* Item) override;
  void OpenGroupData(TOraStoredProc* Query, TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
