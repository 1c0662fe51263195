// TEXLEmitentClientBalanceReport: report 7, "Оборот по клиентам": the
// servicings of the clients chosen in the window (all clients when none is
// chosen) for the chosen services, by issuer, client and service; with
// "Только итоги" only the issuer, client and service totals.
#pragma once

#include "EXLBaseEmitentReport.h"

class TEXLEmitentClientBalanceReport : public TEXLBaseEmitentReportDM {
  ZK_CLASS(TEXLEmitentClientBalanceReport, TEXLBaseEmitentReportDM)

 public:
  TEXLEmitentClientBalanceReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetReportProc() override { return ospClientBalance; }

  int CalcKind = 0;          // 0 all, 1 direct, 2 recalculation
  bool TotalsOnly = false;
  int OnTerminalPrice = 0;   // 1: at the terminal's prices
  TOraStoredProc* ospClientBalance;

 protected:
  void AddResFields() override;
  void SetReportParams(TOraStoredProc* Proc, TDBItem* Item) override;
  void AppendRow(TDBItem* Item, TOraStoredProc* Proc) override;
  void BeforeBuild() override;
};
