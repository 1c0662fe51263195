// TdmEXLClientBalanceTurnover: report 64, "Обороты по счетам клиентов-4".
// Every change of the checked clients' accounts as one numbered line with
// its reason and document, its amount in the two-column block (top-up,
// write-off) of its service; the blocks of all active services, money
// included, are generated into the sheet before the build.
#pragma once

#include <vector>

#include "EXLReport.h"
#include "uAccountServiceColumns.h"
#include "uEXLBaseAmountRep.h"

class TdmEXLClientBalanceTurnover : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLClientBalanceTurnover, TEXLBaseAmountRep)

 public:
  static constexpr size_t MaxServices = 49;

  TdmEXLClientBalanceTurnover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetAccClnBlns; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGetAccClnBlns;
  TOraStoredProc* ospGET_MAIN_MES;
  TOraQuery* oqActiveServices;

  unsigned char SortBy = 0;  // 0 by date, 1 by client
  int UseNameForReport = 0;
  std::string Operations;  // the reasons' IDs joined by ","; empty for all

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;

 private:
  void ExlRepBeforeBuild();
  void InsertTurnoverServiceBlock(TWorksheet& Sheet);
  void WriteTurnoverServiceBlock(TWorksheet& Sheet, int N);

  std::vector<AccountServiceColumns::TServiceInfo> FServices;
};
