// Report 26, "Online-параметры": the online parameters of every card of the
// selection as of today: card type, activity, questions asked at the
// terminal, week days and hours, the limits per day, week and month, the
// purse's balance, overdraft and scheme, and the last transaction.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"

class TEXLCardOnlineParams : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardOnlineParams, TEXLBaseCardReportDM)

 public:
  TEXLCardOnlineParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  // "+" when Days has "1" at Position (1 Monday .. 7 Sunday), else empty.
  static std::string DayMark(int Position, const std::string& Days);

  bool ShowLimitOnlySrv = false;
  bool ShowLimitCard = false;
  bool ShowInactiveSrv = false;
  TOraStoredProc* ospOnlineCard;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospOnlineCard; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild();
};
