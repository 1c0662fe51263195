// TEXLPaymentTypes: report 21, "Отчет по видам платежей". Per checked client
// its payments (top-ups) and write-offs of the period by kind of payment,
// each with its bank day, purpose and, when asked, the client's payment
// order; ordered by kind, then client.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TEXLPaymentTypes : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLPaymentTypes, TEXLBaseComReportDM)

 public:
  TEXLPaymentTypes(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospPaymentTypes; }
  // The INN, then "/" and the KPP when the KPP is not blank.
  static std::string InnKpp(const std::string& Inn, const std::string& Kpp);

  int Mark = 2;              // 0 top-ups, 1 write-offs, 2 both
  bool LinkPayment = false;  // with the client's payment orders (columns J and K)

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospPaymentTypes;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
