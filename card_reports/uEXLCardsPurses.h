// Four card reports of one shape: a cursor of the period per card copied
// row by row under the card, amounts formatted by the row's service.
//   17 "Кошельки карт с расходом и пополнением за период" (TdmCardsPurses)
//   21 "Нереализованные остатки по кошелькам карт" (TdmEXLNoRealizeCardRest)
//   16 "Накопленные бонусы" (TdmBonusOfCard)
//   25 "Отчет по возвратам" (TEXLReturnTransactionsDM)
#pragma once

#include <string>

#include "EXLBaseCardReport.h"

// Adds a computed expense to the cursor's columns: sales, plus compensation when the currency is
// 1. CountItem reads BeginDate and EndDate for each card, so the period must be set by then.
class TdmCardsPurses : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmCardsPurses, TEXLBaseCardReportDM)

 public:
  TdmCardsPurses(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  TOraStoredProc* ospCardsPurses;
  // Created with this module as owner and also stored in EXLReport, so nothing here deletes it.
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  // Gives the base access to the procedure created in the constructor; the pointer has no value
  // before that.
  TOraStoredProc* GetCardProc() override { return ospCardsPurses; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Lists a purse only when its sales in the cursor row are below the opening amount, so a card may
// end up without rows.
class TdmEXLNoRealizeCardRest : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmEXLNoRealizeCardRest, TEXLBaseCardReportDM)

 public:
  TdmEXLNoRealizeCardRest(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  TOraStoredProc* ospGetNoRealizeCardRest;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetNoRealizeCardRest; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

// Groups twice, by card and by pos_id inside the card, and leaves the base's Prepare and
// DoAfterBuild as they are.
class TdmBonusOfCard : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmBonusOfCard, TEXLBaseCardReportDM)

 public:
  TdmBonusOfCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);
  void AfterCreate() override;

  TOraStoredProc* stprocBonusOfCard;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return stprocBonusOfCard; }
};

// Selects by transaction type: CountItem reads the two type members for each card, so they have to
// be set before the items are counted.
class TEXLReturnTransactionsDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLReturnTransactionsDM, TEXLBaseCardReportDM)

 public:
  TEXLReturnTransactionsDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  // Passed as P_TYPE_TRN; with neither type member changed the procedure gets 3 and -1.
  int TrnType = 3;
  int OnlineTrnType = -1;
  TOraStoredProc* ospReturnTrn;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospReturnTrn; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
