// TEXLComPosOfCurrencyDM: report 24, "Оборот по ТО в разрезе валют". Per
// checked client the servicing of its cards per card, trade outlet,
// currency and service, restricted to the currencies the operator chose.
#pragma once

#include "EXLBaseComReport.h"

class TDBItemList;

class TEXLComPosOfCurrencyDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPosOfCurrencyDM, TEXLBaseComReportDM)

 public:
  TEXLComPosOfCurrencyDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return spClientPosOfCurrency; }
  // Every currency when there is no list, it stands for all or is empty.
  bool IsCurrencyChosen(double CurrencyID) const;

  TDBItemList* FCurrencies = nullptr;  // the window's, not owned

  TEXLReport* exlrptMain;
  TOraStoredProc* spClientPosOfCurrency;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
