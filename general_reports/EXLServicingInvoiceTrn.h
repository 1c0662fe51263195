// TEXLServicingInvoiceTrnDM: report 26, "Обслуживания в разрезе
// счетов-фактур". Every checked client's servicing transactions of the
// period, one row each with the invoice that covers it: the transactions
// with an invoice, without one, or all.
#pragma once

#include "EXLBaseComReport.h"

class TEXLServicingInvoiceTrnDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLServicingInvoiceTrnDM, TEXLBaseComReportDM)

 public:
  TEXLServicingInvoiceTrnDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The legend exactly: signs, discount in the operation, outlet, client.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetInvoiceTrn; }

  int InvoiceTrnMode = 2;  // 0 with an invoice, 1 without, 2 all
  bool SeparateFixPrice = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetInvoiceTrn;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  std::vector<int> FInvoiceRows;  // output rows of invoiced transactions, coloured with mode 2
};
