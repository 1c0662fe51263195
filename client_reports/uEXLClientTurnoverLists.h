// The client turnover lists that follow the client report pattern with
// little of their own: report 16's neighbours 18 (turnover by the outlets'
// issuers), 26 (number of transactions), 60 (turnover by services) and 25
// (servicings at fixed prices).
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

// Report 18, "Оборот по эмитентам ТО".
class TEXLClientEmitentPosBalanceDM : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientEmitentPosBalanceDM, TEXLBaseAmountRep)

 public:
  TEXLClientEmitentPosBalanceDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* ExlRep;
  TOraStoredProc* ospGetCientEmitentPosBalance;
  bool NeedEmitents = false;
  bool TotalsOnly = false;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

// Report 26, "Количество транзакций".
class TEXLAmount_TrnCount : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmount_TrnCount, TEXLBaseAmountRep)

 public:
  TEXLAmount_TrnCount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  TEXLReport* ExlRep;
  TOraStoredProc* SP_TrnCount;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};

// Report 60, "Оборот по услугам".
class TdmEXLClientServicesTrn : public TEXLBaseAmountRep {
  ZK_CLASS(TdmEXLClientServicesTrn, TEXLBaseAmountRep)

 public:
  TdmEXLClientServicesTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                          TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CLIENT_SERVICES;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};

// Report 25, "Обслуживания по ФЦ".
class TEXLAmountFixedPrice : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountFixedPrice, TEXLBaseAmountRep)

 public:
  TEXLAmountFixedPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospClientCardSummary;
  bool NeedServiceList = false;
  bool ShowTerminalPrice = false;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};

// The client's name from its caption "[ID] name".
std::string ClientNameOfCaption(const std::string& Caption);
