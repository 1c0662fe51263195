// TdmEXLAmountClientBalance2: report 12, "Обороты по счетам клиентов-2".
// Every top-up and write-off of the checked clients' accounts as one
// numbered line: money in its own column, every active service in a block
// of five columns (top-up, write-off, net quantity, price, sum) generated
// into the sheet before the build, with totals across the blocks.
#pragma once

#include <vector>

#include "EXLReport.h"
#include "uAccountServiceColumns.h"
#include "uEXLBaseAmountRep.h"

class TdmEXLAmountClientBalance2 : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLAmountClientBalance2, TEXLBaseAmountRep)

 public:
  static constexpr size_t MaxServices = 49;

  TdmEXLAmountClientBalance2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_ACC_CLN_BLNS_2; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_ACC_CLN_BLNS_2;
  TOraStoredProc* ospGET_MAIN_MES;
  TOraQuery* oqActiveServices;

  bool ShowAdd = false;
  bool ShowDisc = false;
  unsigned char SortBy = 0;  // 0 by date, 1 by client
  int Postponed = 1;
  int Correct = 1;
  int Purse = 1;
  int ReturnAcc = 0;
  int UseNameForReport = 0;

  int FirstDataRow = 10;
  int LastDataRow = 9;
  std::string LastColumn;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;

 private:
  void ExlRepBeforeBuild();
  void ExlRepAfterBuild(TWorksheet& Sheet);
  void InsertServiceBlock(TWorksheet& Sheet);
  void WriteServiceBlock(TWorksheet& Sheet, int N);
  void WriteTotalFormulas(TWorksheet& Sheet);

  std::vector<AccountServiceColumns::TServiceInfo> FServices;
};
