// TdmAccountsReceivable3: reports 36 and 37, statements of the checked
// clients' debts as of a date (36 the clients' debts to the issuer, 37 the
// issuer's debts to them) with the day each debt began, under a numbered and
// dated document heading naming an oil depot.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TdmAccountsReceivable3 : public TEXLBaseComReportDM {
  ZK_CLASS(TdmAccountsReceivable3, TEXLBaseComReportDM)

 public:
  TdmAccountsReceivable3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override;

  TDateTime ReportDate;
  bool IsPayable = false;
  TDateTime DocumentDate;
  std::string DocumentNumber;
  std::string DepotName;

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocAccountsReceivable;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

// The number the next statement gets: an integer increased by 1; any
// other text, or -999, stays as it is.
std::string NextStatementNumber(const std::string& Number);
