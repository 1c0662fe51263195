// TEXLCardTrnDay: report 5, "Карты с несколькими обслуживаниями за день":
// the servicings of cards serviced at least NumTrn times on one day, by day,
// card and outlet, or one total line per card.
#pragma once

#include "EXLBaseStatInfoReport.h"

class TEXLCardTrnDay : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLCardTrnDay, TEXLBaseStatInfoReportDM)
 public:
  TEXLCardTrnDay(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGET_CARD_TRN_DAY; }
  // Totals only: one line per card from DS_2, without the group bands.
  void SetResOnly(bool Value);

  int NumTrn = 0;
  bool WithReturn = false, ShowOwner = false, AllTrn = false, ClientFilter = false, ResOnly = false;
  TOraStoredProc* ospGET_CARD_TRN_DAY;
  TClientDataSet* DS_2;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void BeforeBuild();
};
