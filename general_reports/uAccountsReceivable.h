// TdmAccountsReceivable: reports 17, 18 and 19, the debts of the checked
// clients as of a date spread over age buckets by the days since the debt
// began: receivable (the client owes the issuer; report 18 by the second
// procedure; report 17 optionally with the "current" debt of a period apart)
// and payable (the issuer owes the client, report 19).
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TdmAccountsReceivable : public TEXLBaseComReportDM {
  ZK_CLASS(TdmAccountsReceivable, TEXLBaseComReportDM)

 public:
  TdmAccountsReceivable(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override;

  // The bucket values of a debt D aged Days: debt_7 … debt_year, then debt_30.
  static std::vector<double> Buckets(double Debt, int Days);

  TDateTime ReportDate;
  bool IsPayable = false;
  bool IsSecondVariant = false;
  bool UseCurrentDebt = false;
  TDateTime PeriodBegin, PeriodEnd;  // the "current" debt's period, whole days
  int DebtState = 0;                 // 1: the client's contract changed within the period

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* stprocAccountsReceivable;
  TOraStoredProc* stprocAccountsReceivable2;
  TOraStoredProc* ospAccountCurrExceedDebits;
  TOraStoredProc* ospGetContractDelayPayment;
  TOraStoredProc* stprocInfOfClient;
  TOraQuery* oqGetClientCard;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  // The contract in force at the moment: its delay and its identity.
  std::pair<int, std::string> ContractDelay(const Variant& Client, TDateTime Moment);
};
