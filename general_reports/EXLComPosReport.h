// TEXLComPosReportDM: report 3, "Оборот по ТО". Per checked client what its
// cards were served at each trade outlet, by service (optionally by card and
// by price); in the client's footer its totals by service in 15 slots (the
// last one collecting the rest); grand totals by service; and a second
// workbook of totals by outlet and service.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComPosReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPosReportDM, TEXLBaseComReportDM)

 public:
  static constexpr int ServiceSlots = 15;

  TEXLComPosReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // Off: the card group header is left out.
  void SetCardDetail(bool Value);
  // On: the sheet with prices, ComPosPrice; off: ComPos.
  void SetPriceDetail(bool Value);
  // "CardDetail" of the list goes to SetCardDetail; its absence fails an assertion.
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;
  TOraStoredProc* GetClientsQuery() override;
  // The file the last save wrote the totals by outlet and service into, for
  // the window to list and queue beside the report; empty when none.
  const std::string& GetExtraSavedFileName() const { return FExtraSavedFileName; }

  // ---- options, set by the factory before Prepare
  bool FCardDetail = false;
  bool FPriceDetail = false;
  bool FTotalByPOS = false;           // the extra workbook of totals by outlet and service
  bool FTotalAmount = false;          // quantity totals in the footers
  bool FClientTotalServices = false;  // the client's totals by service in its footer
  bool FSeparateIBSTrn = false;
  bool FTotalServices = false;        // grand totals by service

  std::string FAmountCol, FNameCol;  // the quantity and service-name columns of the sheet
  std::string FMainServiceName;
  std::array<TService, ServiceSlots> Services;  // the current client's service slots

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientPosBalance;
  TOraStoredProc* ospGetClientsPosBalance;  // of every listed client at once
  TOraStoredProc* ospGetClientCardPosBalance;
  TOraStoredProc* ospGetClientPosPriceBalance;
  TOraStoredProc* ospGetClientCardPosPriceBalance;
  TOraStoredProc* ospGET_CLIENT_SERVICE;
  TOraStoredProc* ospGET_CLIENTS_SERVICE;  // of every listed client at once, with Clients
  TClientRangeRows FClientServices{"CLIENT_ID"};
  TClientDataSet* DS_TotalSRV;  // grand totals by service
  TEXLReport* EXLRptExtra;      // totals by outlet and service
  TClientDataSet* DSExtra;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

  void BeforeCountData() override;

 private:
  void LoadServices(const Variant& ClientID, const Variant& ClientKind, const Variant& Begin, const Variant& End);
  // The slot (0..14) of a service: the 15th for a service of no other slot.
  int SlotOf(const std::string& ServiceID) const;
  void AddExtraTotal(TCustomOraQuery* Cursor);
  void AddServiceTotal(TCustomOraQuery* Cursor);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void OutServiceTotals();
  void MakeExtraReport();
  void EXLRptExtraBeforeBuild(TEXLReport* Sender);
  void EXLRptExtraFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                             int TemplateRow);

  TEXLReportBand* FClientFooter = nullptr;
  TEXLReportBand* FCardFooter = nullptr;
  TEXLReportBand* FPOSFooter = nullptr;
  std::vector<std::pair<int, int>> FRowsToHide;  // output rows, hidden once the sheet is built
  std::string FExtraSavedFileName;
};
