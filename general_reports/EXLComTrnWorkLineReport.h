// TEXLComTrnWorkLineReportDM: report 8, "Оборот по обслуживанию с учетом
// смен на терминалах". Every checked client's servicing transactions by
// trade outlet and terminal shift.
#pragma once

#include "EXLBaseComReport.h"

class TEXLComTrnWorkLineReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComTrnWorkLineReportDM, TEXLBaseComReportDM)

 public:
  TEXLComTrnWorkLineReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientTrnWorkLine; }

  std::string FMainServiceName;
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientTrnWorkLine;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
};
