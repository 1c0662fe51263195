// TEXLClntKind: report 8, "Оборот по клиентам-3". Per checked outlet or
// outlet group its clients by client kind, one column per active service
// (the columns beyond the first are inserted at run time), quantities and,
// on request, costs; optionally the totals per client kind and for one firm
// group and one group of private persons close the report.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"
#include "uItemID.h"

class TEXLClntKind : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLClntKind, TEXLBasePOSZKRepDM)

 public:
  static constexpr int MaxServices = 99;
  static constexpr int SumCount = 7;

  TEXLClntKind(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spBalance3; }

  // ---- options, set by the factory before Prepare
  bool ShowSumprice = false;
  bool KindTotals = false;
  // The chosen firm group and group of private persons (only the first item
  // counts). Borrowed from the window; by default empty lists of the module.
  TDBItemList* FirmGroups;
  TDBItemList* PersonGroups;

  // ---- state
  int ServiceCount = 0;
  std::string ColumnAfterServices;
  // Quantity (Amount) and cost (Sumprice) sum n (1..7) of service i (1..99).
  double Amount(int N, int Service) const { return Totals[size_t(N - 1)][size_t(Service)]; }
  double Sumprice(int N, int Service) const { return Totals[size_t(N - 1 + SumCount)][size_t(Service)]; }

  TOraStoredProc* spBalance3;
  TOraQuery* oqActiveServices;
  TEXLReport* EXLRptMain;

  // The letters of column k + 6 (0: F).
  static std::string GetServiceColumn(int K) { return GetColumnName(K + 6); }

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void CountItem(TDBItem* Item) override;

 private:
  void EXLRptMainBeforeBuild(TEXLReport* Sender);
  void EXLRptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  void AddToSums(int Kind, int Service, double Quantity, double Cost);
  void RemoveUnusedGroupRows();

  std::unique_ptr<TDBItemList> FOwnFirmGroups, FOwnPersonGroups;
  std::array<std::array<double, MaxServices + 1>, 2 * SumCount> Totals{};
  std::string GroupFirm, GroupPRV;
};
