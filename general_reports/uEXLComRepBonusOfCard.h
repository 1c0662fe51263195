// TdmEXLComRepBonusOfCard: report 15, "Накопленные бонусы". For every
// checked client, per service (and by outlet when asked) the quantity of
// the service bought and the bonus its cards earned in the period, over the
// services and outlets chosen on the page (temporary id lists).
#pragma once

#include "EXLBaseComReport.h"

class TdmEXLComRepBonusOfCard : public TEXLBaseComReportDM {
  ZK_CLASS(TdmEXLComRepBonusOfCard, TEXLBaseComReportDM)

 public:
  TdmEXLComRepBonusOfCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_BONUS_OF_CLIENT_ON_POS; }
  // Without outlets their group level goes.
  void SetGroupByPOS(bool Value);

  bool GroupByPOS = true;
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_BONUS_OF_CLIENT_ON_POS;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
