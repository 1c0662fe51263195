// TEXLComCheckActReportDM: report 9, "Акт сверки". Per checked client the act
// of reconciliation of the period: the opening balance as the client's or
// the issuer's debt, the movements by month (optionally by service or by
// document), the closing balance split the same way, and the signatures of
// the issuer's head and chief accountant.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TEXLComCheckActReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComCheckActReportDM, TEXLBaseComReportDM)

 public:
  TEXLComCheckActReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // GET_JOBMAN, then the base's preparation.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientAct; }
  // The title without the client kind.
  void SetTitle(const std::string& Value) override;

  // The month name of a SORT_PERIOD ("YYYYMM"); empty when it is not one.
  static std::string MonthName(const std::string& SortPeriod);
  // Opening debt of the client (|B| for B < 0) and of the issuer (B for B > 0), as texts.
  static std::string DebitText(double Balance);
  static std::string CreditText(double Balance);

  bool ServiceDetail = false;
  bool OnlyAccount = false;
  bool ByDocuments = false;
  bool UseBadOP = false;
  bool UseCorrection = false;
  bool UseFCRest = false;
  bool ShowCredit = false;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientAct;
  TOraStoredProc* ospGetJobMan;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void DSCalcFields(TDataSet* DataSet);
};
