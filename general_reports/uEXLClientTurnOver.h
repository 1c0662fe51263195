// TfrmEXLClientTurnOver: report 33, "Оборот по счетам и картам". The
// turnover of the clients' card purses (every operation of every purse,
// grouped by card and purse, with the purse balances and the totals by
// service of the money purse's servicings) and, above it, the turnover of
// the last client's accounts, one block per account, written after the
// build.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TfrmEXLClientTurnOver : public TEXLBaseComReportDM {
  ZK_CLASS(TfrmEXLClientTurnOver, TEXLBaseComReportDM)

 public:
  TfrmEXLClientTurnOver(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospTurnOverClient; }

  int OnlineTrnType = -1;  // set by the factory
  std::string SellingOperationName;
  std::string WriteOffOperationName;  // the operation name of a card write-off
  bool HasDiscount = false;
  bool FirstAccount = true;
  std::vector<int> DeletedRows;  // output rows to delete after the build, ascending

  // ---- components
  TOraStoredProc* ospTurnOverClient;
  TOraStoredProc* ospTurnOverClientAcc;
  TEXLReport* EXLRep;
  TClientDataSet* DSSrvTotal;
  TClientDataSet* DS_2;
  TClientDataSet* DSAccount;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void EXLRepBeforeBuild(TEXLReport* Sender);
  void EXLRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void EXLRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);

  // The accounts section from row 9 of the report sheet.
  void WriteAccounts(TWorksheet& Sheet);
  void WriteAccountBlock(TWorksheet& Sheet, int& Row, bool MainAccount);
  void NewAccountLine(TWorksheet& Sheet, int& Row);
  void FormatAccountCell(TWorksheet& Sheet, const std::string& Col, int Row, int Alignment, bool Bold);
  void SetAccountNumberFormat(TWorksheet& Sheet, const std::string& Cell);
};
