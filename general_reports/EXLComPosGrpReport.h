// TEXLComPosGrpReportDM: report 5, "Оборот по группам ТО", without service
// detail. Per checked client and each outlet group of the page, the
// client's turnover in the group's outlets (optionally per card and per
// outlet).
#pragma once

#include <set>
#include <string>

#include "EXLBaseComReport.h"

class TEXLComPosGrpReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComPosGrpReportDM, TEXLBaseComReportDM)

 public:
  TEXLComPosGrpReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void SetCardDetail(bool Value);
  void SetPosGroupList(const std::string& Value) { FPosGroupList = Value; }
  void SetPosDetail(bool Value) { FPosDetail = Value; }
  // The groups of the list, then the inherited preparation.
  void Prepare() override;
  void SetReportParams(const TStringList& Params) override;
  TCustomOraQuery* GetWorkQuery() override;

  bool FCardDetail = false;
  std::string FPosGroupList;  // outlet-group ids joined by commas
  bool FPosDetail = false;
  bool FSeparateIBSTrn = false;
  TStringList FGroupIds;
  int FGroupIndex = 0;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientGrpPosBalance;
  TOraStoredProc* ospGetClientGrpPosCardBalance;
  TOraQuery* oqServedGroups;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  // The client once per outlet group of the list where it was served
  // within the period, in the order of the list.
  void CountItem(TDBItem* Item) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
};

// The outlet-group ids of a comma text; an empty text fails with the
// translated "list not set" text.
void LoadPosGroups(const std::string& Text, TStringList& Ids);

// The query of the outlet groups in whose outlets a client was served within
// a period, under the conditions of the group routines (a group it was not
// served in gives them no rows), and the groups it answers.
TOraQuery* NewServedGroupsQuery(TComponent* Owner);
std::set<int> ServedGroups(TOraQuery* Query, double Client, int Who, TDateTime Begin, TDateTime End);
