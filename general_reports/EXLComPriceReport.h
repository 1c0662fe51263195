// TEXLComPriceReportDM: report 4, "Оборот по ценам". Per checked client the
// services bought per price: quantity, the outlet's and the client's price,
// the cost before and after the discount, grouped by client and optionally
// by contract, card, card holder and service; and a second workbook of
// totals by service and price over all clients, which the window delivers
// after the report.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComPriceReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPriceReportDM, TEXLBaseComReportDM)

 public:
  TEXLComPriceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // Each stores its option and, when off, removes its group.
  void SetAvgServicePrice(bool Value);
  void SetCardHolders(bool Value);
  void SetCardDetail(bool Value);
  void SetGroupByContract(bool Value);
  // "CardDetail" to SetCardDetail, "ExpReport" to FPOSPrice; their absence fails an assertion.
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;

  // ---- options, set by the factory before Prepare
  bool FAvgServicePrice = true;
  bool FCardHolders = true;
  bool FCardDetail = true;
  bool FSeparateFixPrice = false;
  bool FPOSPrice = false;       // the outlet's price column
  bool FTotalByPrice = false;   // the totals by service and price (EXLRptExtra)
  bool FTotalAmount = false;    // quantity totals in the footers
  bool FSeparateIBSTrn = false;
  bool FClientNewPage = false;
  bool FGroupByContract = true;
  std::vector<int> FClientFooterRows;  // output rows of the client footers of the last build

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientPriceBalance;
  TOraStoredProc* ospGetClientCardPriceBalance;
  TEXLReport* EXLRptExtra;  // totals by service and price; built when the window delivers it
  TClientDataSet* DSExtra;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void AddPriceTotal(TCustomOraQuery* Cursor);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void PrepareExtraReport();
  void EXLRptExtraBeforeBuild(TEXLReport* Sender);
  void EXLRptExtraFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                             int TemplateRow);

  std::vector<TEXLReportBand*> FFormattedBands;  // bands whose column M formats the quantity
  TEXLReportBand* FExtraFooter = nullptr;
};
