// TEXLComTrnReportDM: report 6, "Оборот по обслуживанию". Per checked
// client its servicing transactions of the period, one row each, grouped by
// client and, with card detail, by card and service; per-client and grand
// totals by service; a page break before every client.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComTrnReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComTrnReportDM, TEXLBaseComReportDM)

 public:
  TEXLComTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // On: card and service groups, sheet ComTrnCardDetail; off: sheet ComTrn.
  // The order is applied again.
  void SetCardDetail(bool Value);
  // The index of DS: field names joined by ";" ("DATEOF", "POS_FULL_NAME;DATEOF").
  void SetOrder(const std::string& Order);
  const std::string& GetOrder() const { return FIndexText; }
  // "CardDetail" of the list goes to SetCardDetail; its absence fails an assertion.
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;
  TOraStoredProc* GetClientsQuery() override { return CardDetail ? nullptr : ospGetClientsTrn; }

  // ---- options, set by the factory before Prepare
  bool CardDetail = false;
  bool TotalByServices = false;        // grand totals by service in the summary
  bool ClientTotalByServices = false;  // totals by service in every client footer
  bool ShowPOSAddress = false;
  bool ShowCardHolder = false;
  bool ShowCurrency = false;
  bool CardHolderInHeader = true;      // the holder in the card group header
  bool ClientNewPage = false;
  int SeparateFixPrice = 0;
  bool UseIBSTrn = false;              // totals keep 15 services, the rest joined
  bool ShowCardGraphNum = false;
  bool CurrentCardsOnly = false;
  bool PriceTerm = false;
  bool CreatedByGenerator = false;
  int OnlineTrnType = 0;               // 0 all, 1 confirmed, 2 unconfirmed; -1 not asked
  bool ShowVirtCoupons = false;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientCardTrn;
  TOraStoredProc* ospGetClientTrn;
  TOraStoredProc* ospGetClientsTrn;  // GetClientTrn of every listed client at once
  TClientDataSet* DS_2;  // grand totals by service
  TClientDataSet* DS_1;  // totals by client and service

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  // A client's totals block in its footer.
  struct TClientBlock {
    std::string Range;
    std::string ClientID;
  };
  // The running sums of CalcServiceTotals.
  struct TSums {
    double Amount = 0, BeforeSum = 0, Discount = 0, Sum = 0;
    void Add(const TSums& Other);
  };

  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void CalcServiceTotals();
  // Services from the 16th (by id) on are joined under "Others".
  bool IsOtherService(const std::string& ServiceID) const;
  void AddTotal(TClientDataSet* Data, const Variant& Client, const std::string& ServiceID, const std::string& Service,
                const TSums& Sums);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

  std::string FIndexText;
  std::string FMainServiceName;
  std::vector<TClientBlock> FClientBlocks;
  std::set<std::string> FServices;  // ids met, zero-padded to 20 characters
  std::vector<int> FClientEnds;     // output rows that end a client
  TEXLReportBand* FClientFooter = nullptr;
  TEXLReportBand* FServiceFooter = nullptr;
};
