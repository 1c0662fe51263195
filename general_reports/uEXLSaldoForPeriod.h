// TEXLSaldoForPeriod: report 12, "Оборотно-сальдовая ведомость". For every
// checked client one row: the opening balance as debit and credit, the
// period's debit and credit turnover and the closing balance, optionally
// with the client's number, the overdraft limit and the closing balance
// with the online turnover taken out.
#pragma once

#include "EXLBaseComReport.h"

class TEXLSaldoForPeriod : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLSaldoForPeriod, TEXLBaseComReportDM)

 public:
  TEXLSaldoForPeriod(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The base's preparation; without the total rows the summary starts below them.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return stprocSaldoForPeriod; }
  // A closing balance without the online turnover (debit OnlineDebet,
  // credit OnlineCredit): a debit balance less the debit plus the credit, a
  // credit balance the other way round; 0 and empty stay as they are.
  static Variant WithoutOnline(const Variant& Closing, bool Debit, double OnlineDebet, double OnlineCredit);

  bool TotalSum = false;          // "Подводить общий итог"
  bool ShowClientNumber = false;  // "Отображать № клиента": column D
  bool UseBadOP = false;          // postponed top-ups formed and sent count
  bool UseFCRest = false;         // fixed-price balances count as money of the first account
  bool ShowOverdraft = false;     // column N
  bool ShowOnlineData = false;    // columns L and M, the closing balance without the online turnover

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocSaldoForPeriod;
  TEXLReportBand* SummaryBand = nullptr;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void SetRunParams(int OnlineTrnType);
  void exlrptMainBeforeBuild();
};
