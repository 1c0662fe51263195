// TdmEXLAmountClientSumBalance2: report 13, "Обороты по счетам клиентов-2
// (суммарные)". One line per client: its money total and, for every active
// service, the total quantity and sum of the period's account changes, the
// service blocks generated into the sheet before the build.
#pragma once

#include <vector>

#include "EXLReport.h"
#include "uAccountServiceColumns.h"
#include "uEXLBaseAmountRep.h"

class TdmEXLAmountClientSumBalance2 : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLAmountClientSumBalance2, TEXLBaseAmountRep)

 public:
  static constexpr size_t MaxServices = 125;

  TdmEXLAmountClientSumBalance2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_ACC_CLN_SUM_BLNS_2; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_ACC_CLN_SUM_BLNS_2;
  TOraStoredProc* ospGET_MAIN_MES;
  TOraQuery* oqActiveServices;

  bool ShowAdd = false;
  bool ShowDisc = false;
  int Postponed = 1;
  int Correct = 1;
  int Purse = 1;
  int ReturnAcc = 0;
  int UseNameForReport = 0;

  int FirstDataRow = 10;
  int LastDataRow = 9;
  int LineCounter = 1;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;

 private:
  void ExlRepBeforeBuild();
  void ExlRepAfterBuild(TWorksheet& Sheet);
  void InsertSumServiceBlock(TWorksheet& Sheet);
  void WriteSumServiceBlock(TWorksheet& Sheet, int N);
  void WriteSumTotalFormulas(TWorksheet& Sheet);

  struct TTotals {
    double Quantity = 0, Sum = 0;
  };
  std::vector<AccountServiceColumns::TServiceInfo> FServices;
  std::vector<TTotals> FTotals;
};
