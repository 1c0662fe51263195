// TEXLReplenishmentCardDM: report 25, "Пополнения и списания кошельков карт в
// ZK". Per checked client the top-ups and write-offs of its cards' purses in
// the period, by card and purse, each row with the purse's balance figures
// of the period and the running sums of the operations listed so far.
#pragma once

#include <string>

#include "EXLBaseComReport.h"

class TEXLReplenishmentCardDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLReplenishmentCardDM, TEXLBaseComReportDM)

 public:
  TEXLReplenishmentCardDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetReplenishmentCard; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetReplenishmentCard;
  TOraStoredProc* ospGetPurseActivities;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void ReadPurse(TDBItem* Item, const Variant& Card, const Variant& Purse);
  double FP1 = 0, FP2 = 0, FP8 = 0, FP9 = 0;
};
