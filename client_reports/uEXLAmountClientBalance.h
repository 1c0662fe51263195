// TEXLAmountClientBalance: report 2, "Оборот по счетам клиентов". Per
// checked client and account every top-up and write-off of the period with
// the running sums of both, each account opening with its balance.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountClientBalance : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountClientBalance, TEXLBaseAmountRep)

 public:
  TEXLAmountClientBalance(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  TEXLReport* ExlRep;
  TOraStoredProc* SP_Pl_Inf;

  bool WithAccountCorrect = false;
  bool GetPaymentName = false;
  bool ShowAdd = false;
  bool ShowDisc = false;
  bool ShowComp = false;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

// TdmEXLAmountClientBalance4: report 27, "Оборот по изменениям счетов в ZK":
// the top-ups and write-offs of each client's accounts summed per service.
class TdmEXLAmountClientBalance4 : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLAmountClientBalance4, TEXLBaseAmountRep)

 public:
  TdmEXLAmountClientBalance4(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* ExlRep;
  TOraStoredProc* ospAmountClientBalance4;

  bool WithCorr = false;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

// TdmEXLAmountClientTurnOver2: report 28, "Оборот по клиенту-2": every
// change of the client's accounts within the period, one line each.
class TdmEXLAmountClientTurnOver2 : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLAmountClientTurnOver2, TEXLBaseAmountRep)

 public:
  TdmEXLAmountClientTurnOver2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  TEXLReport* ExlRep;
  TOraStoredProc* ospClientTurnOver2;

  bool WithCorr = false;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
