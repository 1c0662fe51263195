// TEXLComTrnWorkLineReportDM2: report 39, "Оборот по обслуживанию с учетом
// смен на терминалах-2". Every checked client's (or client card's)
// servicing transactions at one terminal, by service and terminal shift,
// narrowed to one service and chosen cards when asked.
#pragma once

#include "EXLBaseComReport.h"

class TEXLComTrnWorkLineReportDM2 : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComTrnWorkLineReportDM2, TEXLBaseComReportDM)

 public:
  TEXLComTrnWorkLineReportDM2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientTrnWorkLine; }

  int TerminalIssuer = 0;
  int TerminalId = 0;
  int ServiceId = 0;   // 0: every service
  bool CardFilter = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientTrnWorkLine;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
