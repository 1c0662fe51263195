// The debtor reports ("Должники" by cards and by clients, "Должники-2") and
// the balances on accounts: each reads its routine once, sums the balances
// per service and shows at most 15 lines of service totals (the 15th the
// others line) through dictionary fields.
//
// The totals are kept by service ID: the names are cut to 20 characters in
// the totals, so two services whose names begin alike stay two lines.
#pragma once

#include "EXLBaseStatInfoReport.h"

// What the four share: the totals per service (DS_2), their folding to 14
// lines and an others line, and the dictionary fields of the totals block.
class TEXLDebtorBaseDM : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLDebtorBaseDM, TEXLBaseStatInfoReportDM)
 public:
  TEXLDebtorBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return FProc; }

  TClientDataSet* DS_2;  // ID_SERVICE, SERVICE (20), BALANCE, ACCOUNT
  int CheckColumn = 0;
  // Adds a row's balance (and account amount) to the service's total.
  void AddTotal(int ServiceID, const std::string& Service, double Balance, double Account = 0);
  // Lines 15 and later are summed into one others line, appended when any
  // of its sums is not 0.
  void FoldTotals();
  // CaptionItog, SERVICE_i, BALANCE_i (and ACCOUNT_i) of the folded totals.
  void FillTotalFields(bool WithAccount);
  static std::string SignedNumber(double Value);

 protected:
  TOraStoredProc* NewProc(const char* Routine);
  void SetTotalRows(int First, int Last, int CostFrom);
  // Per written cell: hides the empty lines of the totals blocks and gives
  // service 1 the cost format.
  virtual void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                          int TemplateRow);
  virtual void BeforeBuild() {}
  bool InTotals(int TemplateRow) const;

  TOraStoredProc* FProc = nullptr;
  std::vector<std::pair<int, int>> FTotalRows;  // template rows of the totals blocks
  std::vector<int> FCostRows;                    // template rows where service 1 takes the cost format
  int FHideWidth = 0;                            // columns A.. whose height goes to 0 (0: the whole row)
};

// Report 3 "Должники", by cards.
class TEXLCardDebtor : public TEXLDebtorBaseDM {
  ZK_CLASS(TEXLCardDebtor, TEXLDebtorBaseDM)
 public:
  TEXLCardDebtor(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                 int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  bool ShowManager = false, GroupByClient = true;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void Prepare() override;
  void BeforeBuild() override;
};

// Report 3 "Должники", by clients.
class TEXLClientDebtor : public TEXLDebtorBaseDM {
  ZK_CLASS(TEXLClientDebtor, TEXLDebtorBaseDM)
 public:
  TEXLClientDebtor(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  bool ShowManager = false, GroupByClient = true;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void Prepare() override;
  void BeforeBuild() override;
};

// Report 18 "Должники-2".
class TEXLDebtor : public TEXLDebtorBaseDM {
  ZK_CLASS(TEXLDebtor, TEXLDebtorBaseDM)
 public:
  TEXLDebtor(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
             int Y = 0, int Z = 0);
  void AfterCreate() override;
  double BeginRange = 0, EndRange = 0;
  bool BalancesFP = false, GroupByClientGroups = false, SortByClientName = false, NoGroupByClients = false,
       OnlyInWork = false, SeparateNotWorking = false, ShowBlockedDate = false, ShowManager = false,
       ShowTotalByReport = false, ShowComment = false;
  TClientDataSet* DS_Group;
  // MAX_DATE "date_balance x 10000": the date, and the balance as text
  // (empty for "0").
  static std::pair<std::string, std::string> SplitMaxDate(const std::string& Value);

 protected:
  void AddResFields() override;
  void Prepare() override;
  void BeforeBuild() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void HideColumns(TWorksheet& Sheet);
};

// Report 19 "Остатки на счетах".
class TEXLBalanceAccount : public TEXLDebtorBaseDM {
  ZK_CLASS(TEXLBalanceAccount, TEXLDebtorBaseDM)
 public:
  TEXLBalanceAccount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void BeforeBuild() override;
};
