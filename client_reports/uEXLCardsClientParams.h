// TEXLCardsClientParams: report 57, "Параметры карт клиентов": per checked
// client and card the card's online settings and a row per limit with its
// consumption, kind and size, the card purse and the off-line values.
// Nine options choose which parts of the card block the sheet keeps.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLCardsClientParams : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLCardsClientParams, TEXLBaseAmountRep)

 public:
  TEXLCardsClientParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool ShowPurses = false, ShowServTime = false, ShowServQuery = false, ShowLimitForSumm = false,
       ShowLimitForDebet = false, ShowBalance = false, ShowOverdraft = false, ShowLimitType = false,
       ShowLimitSize = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospOnlineParams;
  TOraStoredProc* ospOnlineCard;

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospOnlineCard; }
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(const Variant& Value, TWorksheet& Sheet, int Col, int Row, int TemplateRow);
};
