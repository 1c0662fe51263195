// TEmitentFrm: IssuerDesk's service window, the reports on issuers and
// issuer groups.
//
// The operator shows issuers or issuer groups, marks them, picks a period,
// ticks reports and runs them; on the groups tab the reports run for the
// checked groups. The window also keeps the issuer groups: it adds, edits
// and deletes groups and puts issuers into them or takes them out, each
// change committed at once; a change the database refuses is rolled back
// and shown.
//
// The unit's pieces: uEmitentFrm.cpp (lists, filters, marks, group
// maintenance, report data set, run hooks, life cycle),
// uEmitentFrm_Pages.cpp (the parameter pages and their pickers) and
// uEmitentFrm_Factory.cpp (the report factory).
#pragma once

#include <memory>
#include <string>

#include "ActnList.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "uEmitentTables.h"
#include "uItemID.h"
#include "uZK_DecorBaseForm.h"

class TEXLBaseEmitentReportDM;

class TEmitentFrm : public TZK_DecorBaseForm {
  ZK_CLASS(TEmitentFrm, TZK_DecorBaseForm)

 public:
  TEmitentFrm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TEmitentFrm() override;

  // --- Master page ----------------------------------------------------------------------------
  TPageControl* PageControl2;
  TTabSheet* TabEmitent;
  TTabSheet* TabGroupEmitent;
  TDBGrid* DBGrid1;  // issuers
  TDBGrid* DBGrid3;  // groups
  TDBGrid* DBGrid2;  // members of the current group
  TMemo* DBMemo1;    // the group's description
  TDataSource *dsEmitent, *dsGroup, *dsEmitByGroup;
  TToolButton *btnCheckAllEmitent, *btnUnCheckAllEmitent, *btnInvertEmitent, *btnSelByGroup;
  TToolButton *btnAddGroup, *btnUpdGroup, *btnDelGroup, *btnDelAllGroup;
  TToolButton *btnCheckAllGroup, *btnUnCheckAllGroup, *btnInvertGroup;
  TToolButton *btnAddEmitent, *btnAddAllEmitent, *btnDelEmitent, *btnDelAllEmitent;
  TRadioGroup* RadioGroupEmitState_InRep;
  TMenuItem *miViewGr_for_Emit, *miDellEmitAllGr;

  // --- Actions (by name also from the console) ----------------------------------------------------
  TAction *AddGroup, *UpdGroup, *DelGroup, *delAllGroup;
  TAction *AddEmitent, *AddAllEmitent, *DelEmitent, *DelAllEmitent;
  TAction *ViewGr_for_Emit, *DellEmitAllGr;

  // --- Data sets --------------------------------------------------------------------------------
  TOraQuery* QEmitent;
  TOraQuery* QGroup;
  TOraQuery* QEmit_By_Group;
  TOraQuery* qryGroupsForEmitent;
  TOraQuery* oquSrvList;
  TOraQuery* oquPOSList;
  TOraStoredProc* ospCheckOnline;
  TOraPackage* PkgEmitent;
  TOraPackage* opParamPack;
  TClientDataSet* DS_TempReport;

  // --- Parameter pages --------------------------------------------------------------------------
  // page 0 (report 1)
  TCheckBox *CheckBoxDetailCards1, *CheckBoxAveragePrice, *chkSepareteReport2;
  // page 1 (report 3)
  TEditPanel* EditPanelGrPos;
  TCheckBox *CheckBoxDetailCards2, *chkDivideByPrice;
  // page 2 (report 2)
  TRadioGroup* RadioGroupSort;
  TCheckBox *chbShowClients, *chkSepareteReport3, *chkAmountTotals, *chShowPriceWithoutDiscont_EmPrice;
  // page 3 (report 4)
  TEditPanel* EditPanelGrpPOS;
  // page 4 (report 0)
  TCheckBox *CheckBoxDetailCard, *CheckBoxDiffFilial, *chbServiceSummary, *chkSepareteReport1, *chkTotalAmount,
      *chShowPriceWithoutDiscont_EmService;
  // page 5
  TCheckBox *chbShowDeltaSum, *chbTotalByService;
  // page 7
  TRadioGroup* RadioGroupCalc;
  TCheckBox *chbTotalsOnly, *chkOnTerminalPrice;
  TEditPanel *panSelClient, *edpaSrvList;
  // page 10
  TCheckBox* chkDetailCard;
  TEditPanel* edpPOS;
  // page 11
  TEditPanel *edpClientGroupFull, *edpDeletionTO;
  TCheckBox* chkDeletePOS;
  // below the pages
  TPanel* pnlOnlineFilter;
  TRadioGroup* rgOnlineTrnType;

  // --- State ----------------------------------------------------------------------------------
  bool ByGroup() const { return FByGroup; }
  bool DetailCards() const { return FDetailCards; }
  bool Access(int Right) const { return FAccess[Right - 1]; }
  TDBItemList* lstClients() const { return FClients.get(); }
  TDBItemList* lstServices() const { return FServices.get(); }
  TDBItemList* lstPOS() const { return FPOS.get(); }
  TDBItemList* lstClientGroups() const { return FClientGroups.get(); }
  TDBItemList* lstDeletionPOS() const { return FDeletionPOS.get(); }
  bool IsOnlineMode();

  // --- Overrides --------------------------------------------------------------------------------
  void Report() override;
  void ShowMasterRecords() override;
  bool HasCheckedRecords() override;
  std::string GetStateFilter() override;
  void ApplyFilter() override;
  void SetParamPage(int Index) override;
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked) override;
  bool RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;

  // --- Published handlers -----------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void PageControl2Change(TObject* Sender);
  void MainPageControlChange(TObject* Sender);
  void RadioGroupEmitState_InRepClick(TObject* Sender);
  void RepItemBoxClick(TObject* Sender);
  void AddGroupExecute(TObject* Sender);
  void UpdGroupExecute(TObject* Sender);
  void DelGroupExecute(TObject* Sender);
  void delAllGroupExecute(TObject* Sender);
  void AddEmitentExecute(TObject* Sender);
  void AddAllEmitentExecute(TObject* Sender);
  void DelEmitentExecute(TObject* Sender);
  void DelAllEmitentExecute(TObject* Sender);
  void ViewGr_for_EmitExecute(TObject* Sender);
  void DellEmitAllGrExecute(TObject* Sender);
  void btnSelByGroupClick(TObject* Sender);
  void CheckBoxDetailCardsClick(TObject* Sender);
  void chkDeletePOSClick(TObject* Sender);
  void PopupMenu1Popup(TObject* Sender);
  void QEmitentCalcFields(TDataSet* DataSet);
  void qryGroupsForEmitentCalcFields(TDataSet* DataSet);
  void QGroupAfterScroll(TDataSet* DataSet);

  // The state of the group actions from the rights and the lists.
  void UpdateGroupActions();

 protected:
  void LoadCaptions() override;
  void RegisterAccessFuncs() override;

 private:
  void CreateMasterPage();
  void CreateDataSets();
  void CreateActions();
  void CreateParamPages();
  void WireParamPages();
  void InitLists();
  void ShowListTexts();
  void OpenMembers();
  void RefreshGroups(const Variant& GroupID);
  void AfterMemberChange(const TBookmark& Place);
  bool Confirm(const std::string& Text, const std::string& Caption);
  // One call of EMITENTGROUPPACK, committed; a failure is rolled back and
  // shown, and the call answers False.
  bool GroupCall(const std::string& Routine, const std::vector<Variant>& Args, Variant* Result = nullptr);
  // The issuer grid the operator works in, or nullptr outside the master
  // page and the issuer grids.
  TOraQuery* ActiveIssuerList() const;
  void AppendReportRecord(TDataSet* Row);
  bool SplitRule(const TRepCaptionItem& Item) const;
  void FillReportSelections(int Index);

  bool FByGroup = false;
  bool FDetailCards = false;
  bool FAccess[5] = {true, true, true, true, true};
  std::unique_ptr<TDBItemList> FClients, FServices, FPOS, FClientGroups, FDeletionPOS;
};
