// TEXLComMerge: report 34, "Оборот по услугам-2". Per checked client one
// row pair over the period: quantity and sum of every active service, the
// client's total sum and its number in an outside system. The output data
// set and the service columns of the sheet are made at run time.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComMerge : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComMerge, TEXLBaseComReportDM)

 public:
  TEXLComMerge(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
               int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override;

  // ---- options, set by the factory before Prepare
  bool FAmountOnly = false;
  bool FShowClientTotals = true;
  bool FShowIdleClients = false;

  int FServiceCount = 1;
  TStringList FServiceIds;
  std::string FLastCol;

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospService;
  TOraStoredProc* ospMerge;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void WriteServiceColumn(TWorksheet& Sheet, const std::string& Col, const std::string& ServiceID,
                          const std::string& Name);
  // The active services (id, name) as Prepare read them.
  std::vector<std::pair<std::string, std::string>> FServices;
};
