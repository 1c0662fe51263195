// "Акт приема-передачи Топливных карт" (act 2): per client both parties with
// their details, the representative's proxy, the cards with their services,
// limits, purse balances and PIN codes (the online one too), the number of
// cards handed over and the client's total balance per service. Clients
// are told apart by their key (WHO, ID); with PARAM_PACK.PIN_VIEW 0 (read
// once per run) every PIN code is emptied as the rows are read and the PIN
// columns get width 0.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"
#include "uAcceptanceReport.h"

class TdmAcceptanceReport2 : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmAcceptanceReport2, TEXLBaseCardReportDM)

 public:
  TdmAcceptanceReport2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  std::string GetProxyNumText() const;
  std::string GetProxyDateText() const;
  std::string GetProxyDeliveredText() const;
  std::string GetClientSignPersonFramed() const;
  std::string GetEmitentSignPersonFramed() const;

  int ShowCardsCount = 0;
  bool ShowLimitKind = false, ShowRemainder = false, ShowTotalRemainder = false;
  int ShortName = 0;
  std::string ProxyNum, ProxyDelivered;
  TDateTime ProxyDate{};
  bool IsOnline = false, ShowDetails = false, PurseDetails = true;

  TOraStoredProc* stprocAcceptanceReport2;
  TOraStoredProc* stprocEmitentInfo;
  TOraStoredProc* ospClientInfo;
  TClientDataSet* cdsClietnCard;
  TClientDataSet* cdsTotal;
  TDataSource* DataSource1;
  TEXLReport* exlrptMain;
  TCardActRules Rules;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return stprocAcceptanceReport2; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild();
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  // Every total of the client (by its key) hangs on the record MasterID.
  void SetTotalsMaster(int MasterID, const std::string& ClientKey);
  double LastCardNum = 0;
  int RowCounter = -1;
};
