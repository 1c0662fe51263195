// TdmEXLClientDTarif (report 30, "Тарифы компенсаций"): per checked client
// the compensation tariffs it is attached to, active, inactive or both, and
// only for clients with more tariffs than the page's limit.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TdmEXLClientDTarif : public TEXLBaseComReportDM {
  ZK_CLASS(TdmEXLClientDTarif, TEXLBaseComReportDM)

 public:
  TdmEXLClientDTarif(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospClientDTarif; }

  int ActiveFilter = 2;      // 1 active tariffs only, 0 inactive only, 2 both
  int TariffCountLimit = 0;  // a client is listed with more tariffs than this
  TEXLReport* exlrptMain;
  TOraStoredProc* ospClientDTarif;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
