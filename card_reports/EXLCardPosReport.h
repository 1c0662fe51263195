// Report 4, "Оборот по ТО": the turnover of each checked card per outlet
// and service, grouped by card and then by outlet or by service, with an
// optional report total per service. Report 20, "Оборот по услугам-2":
// one line per card and service with the number of servicings.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"

class TEXLCardPosReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardPosReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardPosReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  // 0 by outlet (sheet CardPos_Pos), 1 by service (CardPos_Service).
  void SetSortOrder(int Order);

  int SortOrder = 0;
  std::string SortField = "POS";
  bool TotalsByServices = false;
  TOraStoredProc* ospGetCardPosBalance;
  TClientDataSet* DS_2;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardPosBalance; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
};

class TEXLCardServiceReport2DM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardServiceReport2DM, TEXLBaseCardReportDM)

 public:
  TEXLCardServiceReport2DM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  TOraStoredProc* ospGetCardServiceBalance2;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardServiceBalance2; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
