// TEXLComTotalPriceDM: report 3's price-totals variant, "Оборот по ТО".
// Per checked client what its cards were served at each trade outlet, per
// service and price (optionally per card), with totals per price, service,
// outlet, card and client; in the client's footer its totals by service in
// 15 slots (the last one collecting the rest); grand totals by service.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComTotalPriceDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComTotalPriceDM, TEXLBaseComReportDM)

 public:
  static constexpr int ServiceSlots = 15;

  TEXLComTotalPriceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void SetCardDetail(bool Value);
  // The sheet ComCardTotalPrice; without card detail the card group header
  // goes (its footer stays). Called after SetCardDetail.
  void SetTotalPrice(bool Value);
  TCustomOraQuery* GetWorkQuery() override;

  // ---- options, set by the factory before Prepare
  bool FCardDetail = false;
  bool FTotalPrice = false;
  bool FTotalAmount = false;          // quantity totals in the footers
  bool FClientTotalServices = false;  // the client's totals by service in its footer
  bool FSeparateIBSTrn = false;
  bool FTotalServices = false;        // grand totals by service

  std::string FMainServiceName;
  std::array<TService, ServiceSlots> Services;  // the current client's service slots

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientPosPriceBalance;
  TOraStoredProc* ospGetClientCardPosPriceBalance;
  TOraStoredProc* ospGET_CLIENT_SERVICE;
  TClientDataSet* DS_TotalSRV;  // grand totals by service

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void LoadServices(const Variant& ClientID, const Variant& ClientKind, const Variant& Begin, const Variant& End);
  int SlotOf(const std::string& ServiceID) const;
  void AddServiceTotal(TCustomOraQuery* Cursor);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void OutServiceTotals();

  TEXLReportBand* FClientFooter = nullptr;
  TEXLReportBand* FServiceFooter = nullptr;
  TEXLReportBand* FPriceFooter = nullptr;
  std::vector<std::pair<int, int>> FRowsToHide;  // output rows, hidden once the sheet is built
};
