// TEXLComPosWorkLineReportDM: report 7, "Оборот по ТО с учетом смен на
// терминалах". Per checked client the services bought at each trade outlet
// by terminal shift: quantity, cost at the outlet's price, discount and
// cost after the discount.
#pragma once

#include "EXLBaseComReport.h"

class TEXLComPosWorkLineReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPosWorkLineReportDM, TEXLBaseComReportDM)

 public:
  TEXLComPosWorkLineReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientPosWorkLine; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientPosWorkLine;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
