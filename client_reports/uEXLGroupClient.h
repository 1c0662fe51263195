// TEXLGroupClient: report 44, "Группы клиентов": the client groups each
// checked client belongs to, for the clients in more than a chosen number
// of groups.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLGroupClient : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLGroupClient, TEXLBaseAmountRep)

 public:
  TEXLGroupClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  double FMinGroupCount = 0;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CLN_GROUP;

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLN_GROUP; }
  void ProcessItemData(TDBItem* Item) override;
};
