// TEXLBaseRep_RebateDesk and its eight modules: the turnover of the marked
// discount tariffs in a period, in one of eight detail orders over
// clients, trade outlets and services, on the "DTarifTurnOver_…" sheets of
// RebateDesk_Report.xlsx. One item per tariff of the window's copy of the
// marked tariffs; each module runs its DTRFBLNS_ procedure of
// REBATEDESK_PACK once per tariff and appends the rows to DS.
//
//   TEXLRebateDesk_OfClient_POS_SRV  client, outlet, service   DTrfBlns_CL_POS_SRV
//   TEXLRebateDesk_OfClient_SRV_POS  client, service, outlet   DTrfBlns_CL_SRV_POS
//   TEXLRebateDesk_OfPOS_SRV         outlet, service           DTRFBLNS_POS_SRV
//   TEXLRebateDesk_OfPOS_SRV_CL      outlet, service, client   DTRFBLNS_POS_SRV_CL
//   TEXLRebateDesk_OfPOS_CL_SRV      outlet, client, service   DTRFBLNS_POS_CL_SRV
//   TEXLRebateDesk_OfSRV_POS         service, outlet           DTRFBLNS_SRV_POS
//   TEXLRebateDesk_OfSRV_POS_CL      service, outlet, client   DTRFBLNS_SRV_POS_CL
//   TEXLRebateDesk_OfSRV_CL_POS      service, client, outlet   DTRFBLNS_SRV_CL_POS
#pragma once

#include <string>

#include "DBClient.h"
#include "EXLBaseMGComReport_ZK.h"
#include "EXLReport.h"

class TEXLBaseRep_RebateDesk : public TEXLBaseMGComReport_ZKDM {
  ZK_CLASS(TEXLBaseRep_RebateDesk, TEXLBaseMGComReport_ZKDM)

 public:
  TEXLBaseRep_RebateDesk(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  int SeparateFixPrice = 0;  // "Разбивать транзакции по ФЦ": 0 or 1
  TClientDataSet* DS;

 protected:
  // One item per tariff: the nine fields of the tariff copy as its keys.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetSummaryInfo() override;
  void SetItemParams(TDBItem* Item) override;
};

// The layout of one detail order: procedure, sheet, bands, the grouping
// fields and the cells the module formats.
struct TDTarifTurnoverLayout {
  const char* Procedure;
  const char* Sheet;
  bool WithClients;
  const char* Group2Field;
  const char* Group3Field;  // nullptr: two levels
  const char *Title, *Group1, *Group2, *Group3, *Detail;
  const char *Footer3, *Footer2, *Footer1, *Summary;
  const char* CostRange;         // the cost format before the build
  const char *FlagColumn, *AmountColumn;
  int FormattedFooters;          // bit n: the footer of group n is formatted like the detail
};

// What the eight modules share: the client choice, the rows of the
// procedure, the number formats by the flag column.
class TEXLRebateDeskTurnover : public TEXLBaseRep_RebateDesk {
  ZK_CLASS(TEXLRebateDeskTurnover, TEXLBaseRep_RebateDesk)

 public:
  TEXLRebateDeskTurnover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         const TDTarifTurnoverLayout& ALayout);

  void AfterCreate() override;
  // The window's report parameters; CLNTOfDTar is read before preparing.
  TMyParams* ReportParams = nullptr;
  int PTypeClient = 0;  // 0 all clients, 1 all clients of the tariff, 2 its active clients
  TEXLReport* ExlRep;
  TOraStoredProc* spTurnover;
  const TDTarifTurnoverLayout& Layout;

 protected:
  void AddResFields() override;
  void SetSummaryInfo() override;
  void BeforePrepare() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  // The flag column is cleared.
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);
};

#define ZK_DTARIF_TURNOVER(Name)                                                                              \
  class Name : public TEXLRebateDeskTurnover {                                                                \
    ZK_CLASS(Name, TEXLRebateDeskTurnover)                                                                    \
                                                                                                              \
   public:                                                                                                    \
    Name(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int = 0,  \
         int = 0, int = 0);                                                                                   \
  };

ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfClient_POS_SRV)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfClient_SRV_POS)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfPOS_SRV)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfPOS_SRV_CL)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfPOS_CL_SRV)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfSRV_POS)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfSRV_POS_CL)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfSRV_CL_POS)

#undef ZK_DTARIF_TURNOVER
