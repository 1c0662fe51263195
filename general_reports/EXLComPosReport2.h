// TEXLComPosReport2DM: report 22, "Оборот по ТО-2". Per checked client one
// row pair per trade outlet (quantity and cost after the discount) with a
// column per service active in the system; client and grand totals. The
// output data set and the service columns of the sheet are made at run
// time from the active services.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TEXLComPosReport2DM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPosReport2DM, TEXLBaseComReportDM)

 public:
  TEXLComPosReport2DM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // DS made anew from the active services, then the inherited preparation.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override;

  int FServiceCount = 1;   // active services
  TStringList FServiceIds;  // their ids, in query order
  std::string FLastCol;    // the letter of the last service column

  // ---- components
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientPosBalance;
  TOraQuery* oqActiveServices;
  TOraQuery* oqServices;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void WriteServiceColumn(TWorksheet& Sheet, const std::string& Col, const std::string& ServiceID);
  // The active services' ids as read by Prepare.
  std::vector<std::string> FActive;
};
