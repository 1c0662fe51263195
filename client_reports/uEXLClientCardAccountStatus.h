// TEXLClientCardAccountStatus: report 68, "Состояние счетов и карт
// клиентов": per checked client and account the balance, whether the
// client is in work, its cards in work and blocked, and the thresholds of
// the limits chosen; dated by the database server.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientCardAccountStatus : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientCardAccountStatus, TEXLBaseAmountRep)

 public:
  TEXLClientCardAccountStatus(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool ShowSLBarrier = false, ShowWLBarrier = false, ShowMLBarrier = false;

  TEXLReport* exlRep;
  TOraStoredProc* ospGet_client_card_account_status;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
  // Zero width for each column of the comma list ("I,J") on the report sheet.
  void HideColumns(TWorksheet& Sheet, const std::string& Columns);
};
