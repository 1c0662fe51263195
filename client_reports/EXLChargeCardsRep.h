// TEXLChargeCards: report 15, "Начисления на карты". Per checked client and
// purse currency (service) the amounts charged within the period to the
// client's account and cards; below the clients the same per currency over
// all clients in at most 15 slots, the 15th gathering the rest.
#pragma once

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLChargeCards : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLChargeCards, TEXLBaseAmountRep)

 public:
  static constexpr int Slots = 15;
  static constexpr int OthersCurrency = 99;

  TEXLChargeCards(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool CorrAccount = true;
  bool DiscardingAccount = true;
  bool CorrCard = true;
  bool DiscardingCard = true;
  bool ReturnPostponedAdd = true;

  TEXLReport* ExlRep;
  TOraStoredProc* spChargeCards;
  TClientDataSet* DS_2;  // the amounts per currency over all clients

  // Keeps the first 14 currencies; the further ones are summed into one
  // "others" row (id 99), which is left out when its sums are all 0.
  void FoldCurrencies();

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);
};
