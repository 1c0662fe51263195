// TEXLTransactionOfServices: report 9, "Оборот по клиенту". The money
// operations of each client over the period by currency and, sorted by
// service, by service; each currency footer shows the balance figures of
// the account, fetched while the sheet is written. Optionally without the
// servicing lines, with the client's import ID and with a table of totals
// per service under the report.
#pragma once

#include <array>
#include <map>
#include <utility>

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uClientRange.h"
#include "uEXLBaseAmountRep.h"

class TEXLTransactionOfServices : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLTransactionOfServices, TEXLBaseAmountRep)

 public:
  TEXLTransactionOfServices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return stprocTransactionOfServices; }

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocTransactionOfServices;
  // The same for the whole range of the listed clients' IDs, read once per
  // run where a query per client costs more (TClientRangeRows::Worth).
  TOraStoredProc* stprocClientsTransactionOfServices;
  TOraStoredProc* stprocBalance;
  TOraStoredProc* stprocClientsBalance;  // stprocBalance's figures of the clients' range
  TOraQuery* qryService;
  TClientDataSet* DS_2;

  bool NoService = false;
  bool ServiceSummary = false;
  bool ShowImportID = false;
  std::string SortField = "DATEOF";
  int OnlineTrnType = -1;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void CountItem(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
  void exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int Col, Variant& Value);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void exlrptMainAfterBuild(TWorksheet& Sheet);
  void FetchBalance();
  // P1..P8 (into P) of the client and currency from the clients' range, read once per
  // online type; false without the range or a row of them.
  bool RangeBalance(int Client, int Currency, int OnlineType, double* P);

  TClientRangeRows FClients{"CLIENT_ID"};  // the clients' lines, when read by range
  // The range's balance figures by online type, then client and currency.
  std::map<int, std::map<std::pair<int, int>, std::array<double, 8>>> FBalances;
  double FBalance[9] = {};  // P1..P8 of the currency footer, then P3 of the unconfirmed online call
};
