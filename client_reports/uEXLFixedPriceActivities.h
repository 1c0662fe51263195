// TEXLFixedPriceActivities: report 24, "Показатели по остаткам ФЦ". Each
// client's fixed-price balances per service over the period: price,
// quantity and date, state, current value and rest, what its cards hold of
// the service, and the movements of the period, optionally with totals per
// service over all clients.
#pragma once

#include "DBClient.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TEXLFixedPriceActivities : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLFixedPriceActivities, TEXLBaseAmountRep)

 public:
  TEXLFixedPriceActivities(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetFpActivities; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetFpActivities;
  TOraStoredProc* ospGetSumRestOnCards;
  TClientDataSet* DS_2;

  bool NeedServiceList = false;
  bool HideWithoutTopUps = true;
  bool HideWithoutWriteOffs = true;
  bool HideWithoutUses = false;
  std::string RestKinds = "111";
  bool ServiceTotals = false;
  bool ChangeBeginRest = false;
  int RestOnCardsCalls = 0;  // how often the database was asked for the rest on cards

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  double GetSumRestOnCards(int ClientKind, int ServiceID, int ClientID);
  int FCachedService = -1;
  double FCachedRest = 0;
};
