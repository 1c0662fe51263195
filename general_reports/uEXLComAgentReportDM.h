// TEXLComAgentReportDM: report 43, "Отчет агента", without service detail.
// Per checked client and each outlet group of the page, the turnover of
// its cards at the group's outlets, with the client's details and those of
// its consignee; the clients with turnover are numbered.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComAgentReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComAgentReportDM, TEXLBaseComReportDM)

 public:
  TEXLComAgentReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientAllGrpPosBalance; }

  std::string POSGroupList;
  bool POSDetail = false;
  TStringList Groups;
  int GroupIndex = 0;
  std::vector<int> GroupIDs;  // the page's groups, in its order
  int ClientNo = 0;
  bool HasCardNumbers = false;  // a cursor of the run gave card numbers
  double LastClientID = 0;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientGrpPosBalance;
  // The client's turnover in every outlet group at once: the work query.
  TOraStoredProc* ospGetClientAllGrpPosBalance;
  TOraStoredProc* ospInfOfClient;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  // name, inn, kpp, address and the consignee's id of a client.
  std::vector<Variant> ClientDetails(const Variant& ClientID);
  void exlrptMainBeforeBuild(TEXLReport* Sender);
};
