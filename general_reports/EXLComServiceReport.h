// TEXLComServiceReportDM: report 2, "Оборот по услугам". Per checked client
// the turnover by service over the period (quantity, prices and costs at
// the client's and the outlet's price, discount), optionally by way of
// settlement and by card; a block of totals by service at the top of the
// summary; the client's balance indicators per currency in its footer; a
// filter on the client's total quantity.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComServiceReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComServiceReportDM, TEXLBaseComReportDM)

 public:
  TEXLComServiceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // Off: the card group is left out.
  void SetCardDetail(bool Value);
  // Off: the settlement group is left out.
  void SetSplitByPayment(bool Value);
  // "CardDetail" of the list goes to SetCardDetail; its absence fails an assertion.
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;
  TOraStoredProc* GetClientsQuery() override;

  // ---- options, set by the factory before Prepare
  bool CardDetail = false;
  bool SplitByPayment = false;
  bool ClientIndicators = false;    // balance indicators in every client footer
  bool UseIBSTrn = false;           // goods transactions apart; service names of the cursor
  bool FirmsOnly = false;           // column E shown
  bool SeparateFixPrice = false;    // fixed-price servicings apart; column I shown
  bool DiscountByFixPrice = false;  // a fixed price's discount as the difference from the outlet's price
  bool AllServices = false;         // every service, not the chosen ones
  bool UseAmountRange = false;      // only clients whose total quantity lies in the range
  int AmountRangeFrom = 0;
  int AmountRangeTo = 999999999;
  int ServicingMode = 0;            // 0 all, 1 internal, 2 external outlets
  bool ShowTerminalPrice = false;   // columns H and L shown

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CLIENT_SERVICE_BALANSE;
  TOraStoredProc* ospGET_CLIENTS_SERVICE_BALANSE;  // of every listed client at once
  TOraStoredProc* ospGET_CLIENT_SERVICE_BALANSE_2;
  TOraStoredProc* ospGET_CLIENT_CARD_SRV_BALANSE;
  TOraStoredProc* ospGET_CLIENT_CARD_SRV_BALANSE_2;
  TOraQuery* oqService;  // the chosen services with their display names
  TOraStoredProc* stprocClientSelling;
  TOraPackage* opTemp_Tbls;
  TClientDataSet* cdsTempData;  // the rows collected from the work cursors
  TDataSource* dsTemp;
  TClientDataSet* DS_2;                 // totals by service
  TClientDataSet* DS_Group;             // clients within the quantity range
  TClientDataSet* cldsBalanceOfClient;  // balance indicators of the clients

 protected:
  void AddResFields() override;
  void PrepareData() override;
  // Keys (id, client name, OKPO), named by the field "Caption".
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  bool PassesAmountRange(double Total) const;
  void AddServiceTotal(int ServiceID, const std::string& Service, const std::vector<double>& Values);
  void LoadClientBalance(double ClientID);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void CopyRowsInGridOrder();
  // At most 15 rows of totals by service, the 15th the sum of the others.
  void FoldServiceTotals();
  void InsertServiceTotals(int SummaryRow);
  void InsertBalanceBlocks();
  bool exlrptMainGetFieldValue(TEXLReport* Sender, const std::string& FieldName, Variant& Value);
  // The balance row of the current client shown by the current block.
  bool LocateBlockBalance();
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void DeleteMarkedRows(TWorksheet& Sheet);

  int FMark = 0;                    // PARAM_PACK.MARK of the run
  std::vector<int> FRowsToDelete;   // output rows of the balance blocks without a row
  std::string FMainCurrency;        // the name of the balance rows' currency 1
  int FBlockCounter = 0;            // the balance block being written
  std::vector<bool> FBalanceValueRow;  // by template row: a value row of a balance block
  TEXLReportBand* FClientFooter = nullptr;
};
