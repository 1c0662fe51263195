// The purse reports of a card (report 0, "Кошельки карт"): the purses of
// each card with balance, scheme and day limit; TEXLCardRollAroundReportDM
// is its small size, one compact block per card with the card's client,
// holder and PIN code.
#pragma once

#include "EXLBaseCardReport.h"

class TEXLCardWalletReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardWalletReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardWalletReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  bool ShowBonusPurse = false;  // purses with currency id 0 or less are listed too
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetCardInfo;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardInfo; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
  // Whether a purse row of the cursor is listed.
  bool Listed(TCustomOraQuery* Cursor) const;
};

class TEXLCardRollAroundReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardRollAroundReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardRollAroundReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  // PIN_VIEW is read once, before the cards are read.
  void Prepare() override;

  bool ShowBonusPurse = false;
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetCardRollInfo;
  TOraStoredProc* stprocEmitentInfo;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardRollInfo; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  bool FPinView = true;
};
