// TEXLPurseTurnoverOfClient: report 7 with top-ups, "Кошельки карт
// клиентов с расходом за период". Per checked client the purses of its
// cards with their turnover within the period, closed by the client's
// totals per service (one footer row per service, rows without data hidden).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLPurseTurnoverOfClient : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLPurseTurnoverOfClient, TEXLBaseAmountRep)

 public:
  static constexpr int ServiceRows = 99;
  static constexpr int Totals = 8;

  TEXLPurseTurnoverOfClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return stprocPurseTurnoverOfClient; }

  bool ShowFirstServiceRest = false;
  bool ConsiderHistory = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* stprocPurseTurnoverOfClient;
  TOraStoredProc* ospClientBalance;
  TOraQuery* oquServices;

  // The totals of one client: per service entry eight sums, unset until added to.
  using TClientTotals = std::vector<std::array<std::optional<double>, Totals>>;
  const std::vector<TClientTotals>& ClientTotals() const { return FClientTotals; }

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void BeforeFillFields() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  int ServiceEntry(int ServiceID) const;  // 0-based; -1 when none
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int Col, Variant& Value);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

  struct TServiceEntry {
    int ID = 0;
    std::string Name;
  };
  std::vector<TServiceEntry> FServices = std::vector<TServiceEntry>(ServiceRows);
  std::vector<TClientTotals> FClientTotals;
  long FFooterCells = 0;
};
