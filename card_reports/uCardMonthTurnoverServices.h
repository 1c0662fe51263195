// Report 18, "Месячные обороты по услугам": the turnover of every card
// month by month (January to December as columns), one row per service
// under its card with "Детализация по услугам", else one row per card.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"

class TdmCardMonthTurnoverServices : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmCardMonthTurnoverServices, TEXLBaseCardReportDM)

 public:
  TdmCardMonthTurnoverServices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  bool DetailServices = false;
  TOraStoredProc* ospCardMonthTurnoverServices;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  // Keys (GRAFNUM, OWNER) without holder label or group; the number as caption.
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  TOraStoredProc* GetCardProc() override { return ospCardMonthTurnoverServices; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Report 22, "Оборот по стоимости": the cost of the services taken with the
// cards, folded into one row per (card group, service); a card without a
// group is a group of its own named by its number.
class TdmEXLCardCostReport : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmEXLCardCostReport, TEXLBaseCardReportDM)

 public:
  TdmEXLCardCostReport(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  TOraStoredProc* ospGetCardClientCost;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardClientCost; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
