// TEXLComCardPurseRemainsDM: report 29, "Остатки на счетах и картах". As of
// one moment, per checked client the date of its last transaction and, for
// every active service, the balance on its accounts and on its cards (two
// rows), with a column per active service made at build time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "EXLBaseComReport.h"

class TEXLComCardPurseRemainsDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComCardPurseRemainsDM, TEXLBaseComReportDM)

 public:
  TEXLComCardPurseRemainsDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                            TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetLastDateTrn; }

  TDateTime RemainsDate;         // the moment of the balances; set by the factory
  unsigned char ServiceCount = 1;  // active services
  int ClientNo = 1;              // number of the next client row
  TStringList ServiceIDs;        // the active services' ids, in query order
  std::string LastColumn;        // the last column of the bands

  // ---- components
  TOraQuery* oqActiveServices;
  TOraQuery* oqServices;
  TOraStoredProc* ospGetLastDateTrn;
  TOraStoredProc* ospGetClientBalance;
  TOraStoredProc* ospGetClientsBalances;  // ospGetClientBalance's outputs for every listed client
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  // The client's balance of the service at RemainsDate: 1 on its accounts, 2 on its cards.
  double GetClientBalance(const Variant& ClientID, const Variant& ServiceID, int BalanceType);
  void exlrptMainBeforeBuild(TEXLReport* Sender);

  // On a server the balances of every listed client are read by one query
  // per service and kind of balance, in place of a call per client.
  std::optional<bool> FRangeWorth;                          // decided at the first balance of a build
  std::map<std::pair<int, int>, TClientOutputs> FBalances;  // by service and kind
  void SetUpServiceColumn(TWorksheet& Sheet, const std::string& Column, const std::string& ServiceID);
};
