// TEXLComAgentServiceDet: report 43, "Отчет агента", with service detail.
// Per checked client and each outlet group of the page the turnover of its
// cards at the group's outlets by service (and by price when asked), with
// the client's and its consignee's details, the group's and the client's
// totals by service in blocks of their own and the report's totals by
// service.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLTotalOrderList;

class TEXLComAgentServiceDet : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComAgentServiceDet, TEXLBaseComReportDM)

 public:
  TEXLComAgentServiceDet(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  ~TEXLComAgentServiceDet() override;

  void AfterCreate() override;
  // The outlet groups (none refused) and the total blocks, then the base's preparation.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ByPrice ? ospGetGrPosPriceBalance : ospGetClientGrpPosBalance; }
  // The sheet, the total blocks and the amount column of the layout by price or not.
  void SetByPrice(bool Value);

  std::string POSGroupList;
  bool POSDetail = false;
  bool ClientTotals = false;
  bool ServiceSummary = false;
  bool ByPrice = false;
  TStringList Groups;
  int GroupIndex = 0;
  std::vector<int> GroupIDs;  // the page's groups, in its order
  int ClientNo = 0;
  double LastClientID = 0;
  std::string GroupTotalRange, ClientTotalRange, GroupDropRows, ClientDropRows, AmountCol;

  TEXLReport* exlrptMain;
  TOraStoredProc *ospGetClientGrpPosBalance, *ospGetGrPosPriceBalance, *ospGetGrPosSrvBlns, *ospInfOfClient;
  TOraStoredProc* OutSrvTotalGrPos = nullptr;  // made when the group blocks are first needed
  TClientDataSet *GroupSrvTotal, *DS_SrvTotalOfClnt, *DS_2;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  std::vector<Variant> ClientDetails(const Variant& ClientID);
  void SetupTotals();
  void AddClientTotal(const Variant& ID, const Variant& Service, const double (&Values)[4]);
  void OutTotal(TEXLTotalOrderList* Sender, const std::string& TemplRange, const std::string& Range, int& Copies);
  void exlrptMainBeforeBuild();

  std::unique_ptr<TEXLTotalOrderList> FTotalList;
  bool FClientTotalFromRows = false;
  bool HasCardNumbers = false;  // a cursor of the run gave card numbers
  // One client's totals by service of every outlet group, read once for
  // its group blocks.
  struct TGroupTotal {
    Variant ID, Service;
    double Figures[4];
  };
  std::map<int, std::vector<TGroupTotal>> FGroupTotals;
  double FGroupTotalsClient = 0;
  bool FGroupTotalsRead = false;
};
