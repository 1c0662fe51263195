// TEXLCheckSettlement: report 13, "Сверка расчетов". For every checked
// client its settlement operations of the period by kind and date, with
// the quantity and the sum of each active service in a column pair of its
// own (room for ten), under a title that names the issuer.
#pragma once

#include "EXLBaseComReport.h"

class TEXLCheckSettlement : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLCheckSettlement, TEXLBaseComReportDM)

 public:
  TEXLCheckSettlement(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CHECK_SETTLEMENT; }

  // The first column the build deletes (up to W), 0 when none: the pairs
  // of services that do not exist.
  int FirstUnusedColumn() const;

  bool WithAccountCorrect = false;  // "Учитывать изменения счета по корректировке"
  int ServiceCount = 0;             // active services found before the build

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CHECK_SETTLEMENT;
  TOraStoredProc* ospGET_ACTIVE_SERVICES;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void BeforeFillFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
};
