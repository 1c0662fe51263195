// TEXLCashsCardClient: report 3, "Кошельки карт клиентов". Per checked
// client the purses of its cards with balances and day limits, optionally
// with the cards' states, client totals, the limit columns and the
// contract in the client header.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLCashsCardClient : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLCashsCardClient, TEXLBaseAmountRep)

 public:
  TEXLCashsCardClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return SPClient_Cards_Info; }

  bool ShowCardState = false;
  bool ShowClientTotals = false;
  bool ShowLimit = true;
  bool ShowContract = false;

  TEXLReport* ExlRep;
  TOraStoredProc* SPClient_Cards_Info;
  TOraStoredProc* ospGET_CARD_LAST_STATE;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);
  void ExlRepAfterBuild(TWorksheet& Sheet);
};
