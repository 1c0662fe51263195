// TEXLAmountOnlineParams: report 53, "Online-параметры": per checked client
// its online account (date online, overdraft, last transaction, what is
// checked), its account limits, and per online card its type, what the
// terminal asks for, the days and hours of service and its purse limits.
// Four options choose which blocks the sheet keeps.
#pragma once

#include <vector>

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountOnlineParams : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountOnlineParams, TEXLBaseAmountRep)

 public:
  TEXLAmountOnlineParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool ShowInactiveSrv = false;
  bool ShowInfoCard = false;
  bool ShowLimitClnt = false;
  bool ShowLimitCard = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospOnlineParams;
  TOraStoredProc* ospOnlineCard;
  TClientDataSet* DS2;  // the client limit rows of every client

 protected:
  void AddResFields() override;
  TCustomOraQuery* GetWorkQuery() override { return ospOnlineCard; }
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  // A client's caption written into its block and the range of its limit row.
  struct TMyParam {
    std::string Caption, Range;
  };
  std::vector<TMyParam> LimitBlocks;

  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainAfterBuild(TWorksheet& Sheet);
};
