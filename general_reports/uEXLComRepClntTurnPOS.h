// TEXLComRepClntTurnPOS: report 40, "Оборот по клиентам". One row per
// checked client: per active service the quantity and cost of its
// servicing at the chosen outlets and in the chosen currencies, by direct
// calculation and by recalculation (or one of them). The output data set
// and the service blocks of the sheet are made at run time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComRepClntTurnPOS : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComRepClntTurnPOS, TEXLBaseComReportDM)

 public:
  TEXLComRepClntTurnPOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_POS_CLIENT_BALANCE; }

  int FCalcKind = 0;  // 0 both, 1 direct, 2 recalculation

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_POS_CLIENT_BALANCE;
  TOraQuery* oqActiveServices;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void WriteServiceBlock(TWorksheet& Sheet, const std::string& ServiceID, int Col);
  void MergeTitleRows(TWorksheet& Sheet, const std::string& LastCol);
  std::vector<std::pair<std::string, std::string>> FServices;  // the active services (id, name) of Prepare
};
