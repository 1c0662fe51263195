// TfrmEXLAmountActReport: report 35, "Акт сверки". Per checked client the
// act of reconciliation between the centre's firm and the client: the
// opening balance as debit or credit, the movements by period, the closing
// balance split the same way, the client's contract and the signatures of
// both sides (the firm's head or an external signer, its chief accountant
// with an optional power of attorney, the client's director and chief
// accountant).
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TfrmEXLAmountActReport : public TEXLBaseAmountRep {
  ZK_CLASS(TfrmEXLAmountActReport, TEXLBaseAmountRep)

 public:
  TfrmEXLAmountActReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // GET_JOBMAN, then the base's preparation.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientAct; }
  // The title without the client kind.
  void SetTitle(const std::string& Value) override;

  // The month name of a period written as a number ("YYYYMM"): its last two
  // digits 1..12; empty for anything else.
  static std::string MonthName(const std::string& SortPeriod);
  // The power-of-attorney text from the number (blank: none), the day (a
  // day number as text; not a number or 1 January 1980: none) and the
  // document's own text.
  static std::string ProxyText(const std::string& Number, const std::string& Day, const std::string& DocText);

  bool ServiceDetail = false;
  bool ByDocuments = false;
  bool OnlyAccount = false;
  bool UseCorr = false;
  bool UseBuzzOp = false;
  bool UseFCRest = false;
  bool ShowCredit = false;
  bool NotAdvPayInv = false;

  // Filled before the clients are gathered.
  std::string ManagerJobTitle, ManagerName;
  int ExtSignDefault = 0;
  std::string ExtSignPosition, ExtSignFIO, ExtSignReason;
  bool ClientNameLonger = false;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientAct;
  TOraStoredProc* ospGetJobMan;
  TOraStoredProc* ospGetClientContract;
  TOraStoredProc* ospFirstPersons;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void DSCalcFields(TDataSet* DataSet);
  void exlrptMainBeforeBuild();
  void exlrptMainFormatCell(const Variant& Value, TWorksheet& Sheet, int Col, int Row, int TemplateRow);
  std::string ContractOf(TDBItem* Item);
  std::string PackageText(const char* Variable);

  int FSplitRows = 0;  // rows inserted by long texts
};
