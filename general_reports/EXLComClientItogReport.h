// TEXLComClientItogReportDM: report 0, "Итог по клиентам". For every checked
// client and every active service the client's balance figures of the
// period (opening balance, top-ups, sales, write-offs, postponed
// operations, closing balance), grouped by service and, when asked, by
// client group, with service totals. With card balances shown apart a
// second procedure splits the balance into the account and the cards'
// purses and a wider sheet is filled.
#pragma once

#include <string>

#include "EXLBaseComReport.h"
#include "uClientItogDM.h"

class TEXLComClientItogReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComClientItogReportDM, TEXLBaseComReportDM)

 public:
  TEXLComClientItogReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // The base's preparation; without client groups their bands go.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override;
  // "OnlyTotal" (0 switches totals only on), "Incomes", "Realization",
  // "InRemainder": integers whose lowest byte is the flag.
  void SetReportParams(const TStringList& Params) override;

  // Only service and group totals: the detail band goes.
  void SetTotalOnly(bool Value);
  void SetUseIncomes(bool Value) { UseIncomes = Value; }
  void SetUseRealization(bool Value) { UseRealization = Value; }
  void SetUseInRemainder(bool Value) { UseInRemainder = Value; }
  // The wide layout: the last column of the bands and the marker column.
  void SetSeparateCardRemainder(bool Value);
  // The filter of DS the three "keep only" flags make; empty without them.
  std::string GetFilterText() const;
  // "name (unit)" of the service.
  std::string GetServiceCaption(int ServiceID);

  bool TotalOnly = false;
  bool UseIncomes = false;
  bool UseRealization = false;
  bool UseInRemainder = false;
  bool WithGroups = false;
  bool SeparateCardRemainder = false;
  bool FirmsChosen = true;     // the window's clients are firms: column F (OKPO) stays
  std::string LastColumn = "P";
  int CurrentServiceID = 0;
  std::string MainCurrency;

  // ---- components
  TEXLReport* exlrptMain;
  TClientDataSet* DSPlusSelect;
  TOraStoredProc* ospGetClientBalanceFull;
  TOraStoredProc* ospGetClientBalanceFull2;
  TOraStoredProc* ospGetMainMes;
  TOraQuery* oqSelectedServices;
  TClientItogDM* ServiceNames = nullptr;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);
};
