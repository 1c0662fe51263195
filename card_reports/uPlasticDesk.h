// TCards: PlasticDesk's service window, the card reports.
//
// The operator lists all cards, clients with their cards or card groups with
// their cards, marks cards (or groups), picks a period and runs reports over
// the marked cards; each report has a parameter page whose options the
// report factory copies into the report's module. The window also keeps the
// card groups and the cards' e-mail addresses.
//
// The unit's pieces: uPlasticDesk.cpp (lists, filters, marks, report data
// set, group and e-mail maintenance, life cycle), uPlasticDesk_Pages.cpp (the
// parameter pages, their rules and stored values) and
// uPlasticDesk_Factory.cpp (the report factory and the page choice).
#pragma once

#include <memory>
#include <string>

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "uItemID.h"
#include "uPlasticDeskTables.h"
#include "uZK_DecorBaseForm.h"

class TEXLBaseCardReportDM;

class TCards : public TZK_DecorBaseForm {
  ZK_CLASS(TCards, TZK_DecorBaseForm)

 public:
  TCards(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TCards() override;

  // --- Master pages -------------------------------------------------------------------------------
  TPageControl* PageControl1;
  TTabSheet* tsCards;       // "Карты"
  TTabSheet* tsClients;     // "Клиенты"
  TTabSheet* tsCardGroups;  // "Группы карт"
  TDBGrid *grdCards, *grdClients, *grdClientCards, *grdGroups, *grdGroupCards;
  TDataSource *dsCards, *dsClients, *dsClientCards, *dsGroups, *dsGroupCards;
  TMemo* memGroupDescription;
  TToolButton *btnCheckAllCards, *btnUnCheckAllCards, *btnInvertCards, *btnSelByClient, *btnSelByGroup;
  TToolButton *btnCheckAllGroups, *btnUnCheckAllGroups, *btnInvertGroups;

  // --- Filters ---------------------------------------------------------------------------------------
  TRadioGroup* boxWho;  // " Тип клиента "
  TGroupBox* gbFirmType;
  TCheckBox *chkCTClient, *chkCTCONSIGNEE, *chkCTBuyer;
  TGroupBox* gbOnlineCardType;
  TCheckBox *chkOnlineA, *chkOnlineB, *chkOnlineC, *chkOnlineD, *chkOnlineF;
  TRadioGroup* rdgrpEMail;  // in the output settings, e-mail mode only

  // --- Actions ----------------------------------------------------------------------------------------
  TAction *acCheckAll, *acUnCheckAll, *acInvertAll;
  TAction *INS_GROUP, *UPD_GROUP, *DEL_GROUP, *ADD_IN_GROUP, *REMOVE_FROM_GROUP, *REMOVE_ALL_FROM_GROUP,
      *actEditEMail;

  // --- Data sets ------------------------------------------------------------------------------------
  TOraQuery *V_CLIENT, *V_CARD, *qCARD_GROUP, *qCARD_GROUP_ITEM, *oqUser, *oquSrvList;
  TOraStoredProc* ospCheckOnline;
  TOraPackage *CARD_PACK, *opCARD_GROUP_PACK, *opParamPack;
  TClientDataSet* DS_TempReport;

  // --- Parameter pages (uPlasticDesk_Pages.cpp) -----------------------------------------------------
  TTabSheet *TabSheet14, *TabSheet15, *TabSheet16, *TabSheet17, *TabSheet19, *TabSheet20, *TabSheet23, *TabSheet25,
      *tsDepositReceptionCards, *tsActWithRFID, *ts1;  // the act pages (uPlasticDesk_ActPages.cpp)
  TTabSheet *TabSheet11, *TabSheet12, *TabSheet13, *TabSheet4, *TabSheet8, *TabSheet9, *TabSheet18, *TabSheet21,
      *TabSheet22, *TabSheet24, *TabSheet26, *TabSheet27, *TabSheet28, *TabSheet29, *tsReturnTransaction;
  // card history
  TCheckBox *chkOnlyCurrentState4, *chbCardsHistoryShowReason;
  // service turnover
  TCheckBox *chbTotalSRV, *chkDivideGroupCard, *chkShowCardClient, *chkShowImpID;
  // outlet turnover
  TCheckBox* chbPOSTurnoverShowSRVTotals;
  TRadioGroup* RadioGroup1;
  // servicing turnover
  TRadioGroup* RadioGroup2;
  TCheckBox *chkGroupingGroupCard4, *chkAllocateFixPrice4, *chkHolder_history, *chkisPOS_adress, *chbTotalSRV5;
  TRadioGroup* rgOnlineTrnType3;
  // monthly turnover
  TEditPanel* edpaSrvListCard;
  TCheckBox* chbDetailServices;
  // staff
  TCheckBox* chbEmployee;
  // purses
  TCheckBox *chkRollAround, *chbShowBonusPurse;
  // returns
  TRadioGroup *rgTypeTransactions, *rgOnlineTrnType4;
  // card balances
  TCheckBox *chbShowOP, *chkShowOS;
  // card operations 2
  TCheckBox *chkCardOperations2TotalByCount, *chkOnlyRealizedOP1;
  TRadioGroup* rgOnlineTrn1;
  // online parameters
  TCheckBox *chkShowInactiveSrv, *chkShowLimitCard, *chkShowLimitOnlySrv;
  // card parameters
  TCheckBox *chkServTime, *chkServQuery, *chkLimitForSumm, *chkLimitForDebet, *chkBalance, *chkOverdraft,
      *chkLimitType, *chkLimitSize, *chkEK;
  // card operations
  TCheckBox* chkOnlyRealizedOP;
  TRadioGroup* rgOnlineTrnType2;
  // price turnover
  TCheckBox *chkReportTotals, *chkCardGroupTotals;

  // --- Lists of the pages ------------------------------------------------------------------------------
  TDBItemList* ServicesList() const { return FServices.get(); }
  TDBItemList* EmployeeList() const { return FEmployees.get(); }

  // --- State -------------------------------------------------------------------------------------------
  bool CardGroups() const { return FCardGroups; }
  bool Right(int N) const { return N >= 1 && N <= CardAccessCount && FRights[N - 1]; }
  bool PeriodVisible() const { return Panel5->Visible(); }
  // PARAM_PACK.PIN_VIEW is not 0.
  bool PinView();
  // PARAM_PACK.CHECK_ONLINE returns 1.
  bool IsOnline();

  // --- Overrides ---------------------------------------------------------------------------------------
  void Report() override;
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  bool HasCheckedRecords() override;
  std::string GetNoRecordCaption() override;
  void SetParamPage(int Index) override;
  std::string GetRCheckFilter() override;
  std::string GetTypeFilter() override;
  void ApplyFilter() override;
  std::string GetRecordEMail(TFields* Fields) override;

  // --- Handlers ----------------------------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void PageControl1Change(TObject* Sender);
  void MainPageControlChange(TObject* Sender);
  void ActionList1Update(TObject* Sender);
  void boxWhoClick(TObject* Sender);
  void FirmTypeClick(TObject* Sender);
  void OnlineTypeClick(TObject* Sender);
  void GridDblClick(TDBGrid* Grid);
  void INS_GROUPExecute(TObject* Sender);
  void UPD_GROUPExecute(TObject* Sender);
  void DEL_GROUPExecute(TObject* Sender);
  void ADD_IN_GROUPExecute(TObject* Sender);
  void REMOVE_FROM_GROUPExecute(TObject* Sender);
  void REMOVE_ALL_FROM_GROUPExecute(TObject* Sender);
  void actEditEMailExecute(TObject* Sender);

  // The filter pieces, as the window builds them.
  std::string GetClientTypeFilter();
  std::string AddOnlineTypeFilter(const std::string& Base);
  // The right check of the maintenance actions: a warning box without it.
  bool CheckRight(int N);
  // A control of the act pages by its name (an assertion when there is none).
  template <class T>
  T* Part(const std::string& Name) const;
  // The rules of the act pages.
  void SignBlockRule(int N);
  void PurseDetailsRule();
  void TotalRemainderRule();
  void SettableTemplateRule();

 protected:
  void LoadCaptions() override;
  void RegisterAccessFuncs() override;
  void SaveSettings() override;

 private:
  void CreateMasterPages();
  void CreateFilters();
  void CreateDataSets();
  void CreateActions();
  void CreateParamPages();
  void CreateActPages();
  void InitActDates();
  void ShowEmployees();
  void LoadPageValues();
  void SavePageValues();
  void ApplyPageRules();
  void ApplyOnlineSwitches();
  void FillEmployeeList();
  void SetReportEnabled(int ReportIndex, bool Enabled);
  void AppendReportRecord(TDataSet* Row);
  bool Confirm(const std::string& Text, const std::string& Caption);
  // Runs Step in a transaction of the session: committed when it returns,
  // rolled back when it raises (the exception passes on).
  void InTransaction(const std::function<void()>& Step);
  void RefreshList(TDataSet* List, const Variant& LocateID, int KeepRow);
  void UpdateCardActions();

  // The factory's pieces (uPlasticDesk_Factory.cpp).
  void ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName);
  void FillMonthServices();

  bool FCardGroups = false;
  bool FRights[CardAccessCount] = {true, true, true, true, true, true, true, true};
  std::unique_ptr<TDBItemList> FServices;
  std::unique_ptr<TDBItemList> FEmployees;
};
