// TEXLComCardTrnPOS: report 35, "Оборот по обслуживанию-4", grouped by
// card. Every servicing of every checked client's cards with the outlet
// columns the operator chose, totals per card and client and optionally
// by service.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

// The places of report 35's sheet; the second form has them one column to
// the right.
struct TCardTrnPOSLayout {
  const char* Sheet;
  const char* Currency;  // number formats
  const char* Amounts;
  const char* Costs;
  const char* AmountTotal;
  const char* CostTotal;
  std::vector<const char*> QuantityTotals;  // emptied without quantity totals
  const char* ServiceRows;                  // hidden without totals by service
  const char* ShortSummary;                 // the summary's range then
  std::vector<const char*> OutletColumns;   // number, name, address, issuer
  int MarkerCol, QuantityCol;
  int ServiceTotalsRow;
  const char* ServiceTotalsFirstCol;
  const char* ServiceTotalsLastCol;
  const char* Detail;
  const char* Summary;
};

class TEXLComCardTrnPOS : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComCardTrnPOS, TEXLBaseComReportDM)

 public:
  TEXLComCardTrnPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_CARD_TRN_POS; }

  bool FServiceSummary = false;
  bool FServiceCountTotals = false;
  bool FShowPosName = true;
  bool FShowPosNumber = true;
  bool FShowEmitent = true;
  bool FShowPosAddress = true;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CLIENT_CARD_TRN_POS;
  TClientDataSet* DS_2;  // totals by service

 protected:
  TEXLComCardTrnPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                    const TCardTrnPOSLayout& Layout);
  // The holder as the rows show it.
  virtual std::string HolderText(const std::string& Owner) const;

  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

  const TCardTrnPOSLayout& FLayout;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  int FDeletedColumns = 0;  // outlet columns removed before the build: the marker moved left by as many
};
