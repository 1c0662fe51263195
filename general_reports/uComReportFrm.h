// TComReportFrm: GeneralDesk's service window, the general reports of the
// operating centre.
//
// The operator shows clients (firms or private persons) or client groups,
// marks them, picks a period, ticks reports and runs them; each report has a
// parameter page whose options the report factory copies into the report's
// module. The window also keeps the client groups: it adds, renames and
// deletes groups and puts clients into them or takes them out.
//
// The unit's pieces: uComReportFrm.cpp (the window: lists, filters, marks,
// group maintenance, report data set, run hooks, life cycle),
// uComReportFrm_Pages.cpp (the parameter pages: controls, interlocks, start
// values, stored texts) and uComReportFrm_Factory.cpp (the report factory).
#pragma once

#include <memory>
#include <string>

#include "CheckLst.h"
#include "ComCtrls.h"
#include "DBCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "ScrollDateTime.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "uComReportTables.h"
#include "uItemID.h"
#include "uZK_DecorBaseForm.h"

// Keeps in one form object what a report run reads: the parameter controls, the filter terms, the
// picked item lists and the price totals awaiting delivery. The base form reaches this class
// through the virtual hooks overridden here; FormReport returns a report module, and ProceedReport
// takes such a module as its argument. Controls are public raw pointers, so other code can read an
// option straight from its control, while the item lists stay owned by the form and are lent out
// through accessors. The parameter pages have to exist before their values, rules or stored texts
// are touched, since that work goes through the control pointers.
class TEXLBaseComReportDM;

// The unique_ptr members make the form impossible to copy, so code that needs it must pass a
// pointer or reference. Names used below but not declared here, such as Panel5, come from the base
// form.
class TComReportFrm : public TZK_DecorBaseForm {
  // Names the class and its direct base, so both arguments have to follow if the class is renamed
  // or given another base.
  ZK_CLASS(TComReportFrm, TZK_DecorBaseForm)

 public:
  TComReportFrm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  // After the destructor's body, the members go in reverse order of declaration: FTerminal,
  // FService, then the lists from ilEmployees down to ilSrvTurnover. The base form's destructor
  // runs after that, so nothing it does may still reach an item or list owned here.
  ~TComReportFrm() override;

  // --- First tab: filters ---------------------------------------------------------------------
  TRadioGroup* rgWho;
  TRadioGroup* rgClientsState;
  TGroupBox* gbFirmType;
  TCheckBox* chkCTClient;
  TCheckBox* chkCTCONSIGNEE;
  TCheckBox* chkCTBuyer;
  TGroupBox* gbOnlineCardType;
  TCheckBox* chkCardTypeA;
  TCheckBox* chkCardTypeB;
  TCheckBox* chkCardTypeC;
  TCheckBox* chkCardTypeD;
  TCheckBox* chkCardTypeF;

  // --- First tab: clients and groups -----------------------------------------------------------
  TPageControl* pgcClients;
  TTabSheet* tsClients;
  TTabSheet* tsClientGroups;
  TDBGrid* grdClients;
  TDBGrid* grdClientGroups;
  TDBGrid* grdClientsByGroup;
  // A grid shows rows through a data source, not from a query directly. There are three sources,
  // but just two list queries are declared below, for the groups and for the clients of a group;
  // the handlers named after OraQuery1 belong to a query this class does not declare.
  TDataSource* dsClients;
  TDataSource* dsClientGroups;
  TDataSource* dsClientsByGroup;
  TToolButton* btnCheckAllClients;
  TToolButton* btnUnCheckAllClients;
  TToolButton* btnInvertCheckClients;
  TToolButton* btnSelClientByGroup;
  TToolButton* ToolButton5;  // add group
  TToolButton* ToolButton4;  // edit group
  TToolButton* ToolButton6;  // delete group
  TToolButton* ToolButton2;  // delete all groups
  TToolButton* btnCheckAllGroups;
  TToolButton* btnUnCheckAllGroups;
  TToolButton* btnInvertCheckGroups;
  TToolButton* ToolButton11;  // add client to group
  TToolButton* ToolButton14;  // add all clients
  TToolButton* ToolButton12;  // remove client
  TToolButton* ToolButton15;  // remove all clients

  // --- Data sets --------------------------------------------------------------------------------
  TOraQuery* oqryClientGroups;
  TOraQuery* oqryClientsByGroup;
  // A client data set keeps its rows in memory, so report rows can be appended to it without
  // writing to a database table.
  TClientDataSet* DS_TempReport;
  TOraQuery* oquSrvList;
  TOraQuery* oquPOSList;
  TOraQuery* oqUser;
  TOraQuery* oqTerminal;
  TOraStoredProc* ospCheckOnline;
  TOraStoredProc* ospIsTable;
  TOraPackage* opCLIENT_GROUP_PACK;
  TOraPackage* opParamPack;
  TOraPackage* opBALANCEPACK;

  // --- Parameter pages (one group box per page; see uComReportFrm_Pages.cpp) ----------------------
  TCheckBox* CB_NewPage;
  // page 1
  TCheckBox *chkTotalOnly, *chkUseIncomes, *chkUseRealization, *chkUseInRemainder, *chkWithGroupClient,
      *chkPlusSelectRemainder;
  // page 2
  TCheckBox *chkCardDetail1, *CheckBoxPAY, *CheckBoxCommonItog, *chkBalanceOfClient, *chkUseIBSTrnSrv,
      *chkSeparateFixPrice1, *chkUseDiscontFP, *chRangeCountService_ObPoUsl, *chkShowTermPrice;
  TLabel *lblBegin_RangeCountService_ObPoUsl, *lblEnd_RangeCountService_ObPoUsl;
  TSpinEdit *speBegin_RangeCountService_ObPoUsl, *speEnd_RangeCountService_ObPoUsl;
  TButton* btnDefaultRangeCountService;
  TEditPanel* edUslugi2;
  TRadioGroup* boxRepMode;
  // page 3
  TCheckBox *chkCardDetail2, *chkSeparateFixPrice, *chkTotalPrice, *chkTotalCount, *chkClientNewPage,
      *chkUseIBSTrnPrice, *chkGroupByContractPriceReport, *chkPOSPrice, *chkAVGServicePrice, *chkCardHolderWithHist;
  // page 4
  TCheckBox *chkCardDetail3, *chkServDetail, *chkPriceDetail1, *chkGrpTotalPrice, *chkPOSDetail, *chkSrvTotalOfClient,
      *chkUseIBSTrnGrPOS, *chkTotalService;
  TEditPanel* pnlGrpTO;
  // page 5
  TCheckBox *CheckBoxTotalPrice, *CheckBoxTotalPOS, *chbTotalAmount, *chbClientTotalServices, *chkPriceDetail,
      *chkCardDetail4, *chkUseIBSTrnPOS, *chkTotalSrv;
  // page 6
  TDateTimePicker* dtsRemainder;
  // page 7
  TScrollDateTime* sdtAnilysis;
  TCheckBox* chkDetalSrv;
  // page 8
  TCheckBox *CheckBox1, *CheckBoxTotalService, *CheckBoxClientService, *chkPosAddress, *chkCardHolder2, *chkCurrency,
      *chkSeparateFixPriceServicing, *chkCurrentClientCard, *chkUseIBSTrnUse, *chkClientNewPageTurnover, *chkPriceTerm,
      *chkShowCrdGrafNum, *chkCreateByGenerator, *chkShowPOSCurrency, *chkShowVirtCoupons;
  TRadioGroup *rdgrpOrder6, *rgOnlineTypeTrn3;
  TEditPanel* edpComTrnService;
  // page 9
  TCheckBox *CheckBoxNotONLYACCOUNT, *CheckBoxUSE_CORR, *chkUseBadOP_ACT, *chkUseFCRest_ACT, *chkShowCreditCard;
  TRadioGroup* RadioGroupSERVICE;
  // page 10
  TCheckBox *chkTotalOnlyPlusSelect, *chkUseIncomesPlusSelect, *chkUseRealizationPlusSelect,
      *chkUseInRemainderPlisSelect, *chkWithGroupClientPlusSelect;
  // page 11
  TCheckBox *chkRepSaldoForPeriodTotalSumm, *chkUsedOPSaldo, *chkShowNumClient, *chkUseFCRestSaldo,
      *chkShowOnlineData, *chShowOverdraf;
  // page 12
  TScrollDateTime* sdtSecondPeriod;
  TCheckBox *chkSecondPeriodTotalOnly, *chkSecondPeriodUseIncomes, *chkSecondPeriodUseRealization,
      *chkSecondPeriodUseInRemainder, *chkSecondPeriodWithGroupClient, *chkSecondPeriodPlusSelectRemainder;
  // page 13
  TEditPanel *edpaSrv_BonusOfCard, *edpaPOS_BonusOfCard;
  TCheckBox* chPOS_BonusOfCard;
  // page 14
  TRadioGroup* rgTrn;
  TEdit* edComment;
  // page 15
  TDateTimePicker* dtsAccountsReceivable;
  TCheckBox* chbUseCurrentDebit;
  TGroupBox* gbUseCurrentDebit;
  TScrollDateTime* dtsAccountsReceivablePeriod;
  // page 16
  TDateTimePicker* dtsAccountsPayable;
  // page 17
  TCheckBox* chkWithAccountCorrect;
  // page 18
  TRadioGroup* rgMark;
  TCheckBox* chkLinkPayment;
  // page 19
  TEditPanel* edtpnlSelCurrency24;
  // page 20
  TRadioGroup* rgInvoiceTrn;
  TCheckBox* chkSeparateFPInvoiceTrn;
  // page 21
  TEdit* edActNumber;
  TRadioGroup* rgOnlineTrnType1;
  // page 22
  TCheckBox *CB_ClientItog, *CB_CardsNotTrn, *CB_ClientNewPage, *CheckBoxZeroDiscount, *chbPOSADDRESS,
      *chkSeparateFixPriceCardTrnOver2, *chkCashSRVItog, *chkSumFirstSrvice, *chkShowTotalCad, *chkShowTotalSRV,
      *chkShowSrvCln, *chkUseFCRest_CrdBlnc2, *chkGroupByContractCardBalRep2, *chbShowPOSPrice, *chbShowCardTotal;
  TEditPanel* edpnlCardBln2Employee;
  TEdit *edCardBln2Header, *edCardBln2Footer;
  TRadioGroup *rgCardBln2HeaderSection, *rgCardBln2FooterSection, *rgOnlineTrnType2;
  // page 23
  TDateTimePicker* dtsPurseCardsRemainsDateOf;
  // page 24
  TCheckBox *chkClientActiveInTarif, *chkClientNoActiveInTarif;
  TSpinEdit* seTarifCounter;
  // page 25
  TCheckBox* chkHideMonth;
  TEditPanel* edpnlSRVTurnOverByMonth;
  // page 26
  TDateTimePicker* dtsAccountsReceivable2;
  // page 27
  TCheckBox *chkSeparateFixPriceARC, *chkUseAccCorrectARC, *chkUseIBSTrnARC, *chkShowTotal;
  TEdit* edtContractClauseARC;
  // page 28
  TCheckBox *chkAmountOnly, *chkShowItog, *chkShowClnNoSrv;
  // page 29
  TCheckBox *chkServiceSummary35, *chkGroupCard, *chkServiceCount35, *chkAddressPOS, *chkPOSName, *chkEmitent,
      *chkPOSNum;
  // page 30
  TCheckBox *chkGroupByContractTrnReport3, *chkSortByPOS;
  TRadioGroup* rgOnlineTrnType5;
  // page 31
  TCheckBox* chkCurrentCard;
  TRadioGroup* rgOnlineTrnType4;
  // page 32
  TDateTimePicker *dtsAccountsReceivable3, *dtsDateAccRec;
  TEdit *edtNameKalvorBase, *edtNumber1;
  // page 33
  TDateTimePicker *dtsAccountsPayable2, *dtsDateAccPayable;
  TEdit *edtNameKalvorBase2, *edtNumber2;
  // page 34
  TCheckBox *cbClientTariff, *cbClientPriceTariff, *cbCompensationTariff, *cbTerminalTariff, *cbTotals;
  // page 35
  TRadioGroup *rgCard, *rgService;
  TEditPanel *edpCard, *edpService, *edpTerminal;
  // page 36
  TRadioGroup* rgOnlineTrnType6;
  // page 37
  TEditPanel *edpCurrency, *edpPOS;
  // No controls are declared for pages 38 and 39; the next group of fields belongs to page 40.
  // Page numbers in these headings are therefore not a running count of the groups.
  TRadioGroup* rgpCalculation;
  // page 40
  TCheckBox *chkAgServiceTotals, *chkAgClientTotal, *chkAgPOSDet, *chkAgPriceDet, *chkAgServiceDet;
  TEditPanel* edpanAgPOSGroups;

  // --- Item lists behind the selection panels ------------------------------------------------------
  TDBItemList* lstSrvTurnoverServices() const { return FLists[ilSrvTurnover].get(); }
  // Like its neighbours, this lends a raw pointer out of FLists. The result is null until that
  // slot has been filled, must not be deleted by the caller, and is dead once the form is gone.
  TDBItemList* lstTrnServices() const { return FLists[ilTrnServices].get(); }
  TDBItemList* lstBonusServices() const { return FLists[ilBonusServices].get(); }
  TDBItemList* lstMonthServices() const { return FLists[ilMonthServices].get(); }
  TDBItemList* lstBonusPOS() const { return FLists[ilBonusPOS].get(); }
  TDBItemList* lstClientTurnPOS() const { return FLists[ilClientTurnPOS].get(); }
  TDBItemList* lstCurrency24() const { return FLists[ilCurrency24].get(); }
  TDBItemList* lstClientTurnCurrency() const { return FLists[ilClientTurnCurrency].get(); }
  TDBItemList* lstCards() const { return FLists[ilCards].get(); }
  TDBItemList* lstEmployees() const { return FLists[ilEmployees].get(); }
  // The single-item counterpart of the list accessors, with the same terms: null until FService is
  // set, and still owned by the form.
  TDBItem* SingleService() const { return FService.get(); }
  TDBItem* SingleTerminal() const { return FTerminal.get(); }

  // --- Window state ----------------------------------------------------------------------------------
  bool GroupPage() const { return FGroupPage; }
  // Turns the radio position round: index 0 gives 1 (firms) and every other index gives 0. With
  // index 1 the result is 0, and with -1, the VCL's value for no choice, it is also 0, so an empty
  // selection counts as not firms. Inserting a new first entry in rgWho would change the meaning
  // of this result.
  int GetClientKind() const { return rgWho->ItemIndex() == 0 ? 1 : 0; }
  // Goes through GetClientKind, so the rule about radio index 0 is kept in one place.
  bool ClientsAreFirms() const { return GetClientKind() == 1; }
  // Reads the panel's visibility at the moment of the call instead of a stored flag, so the answer
  // changes as soon as the panel is shown or hidden. Panel5 must already exist.
  bool PeriodVisible() const { return Panel5->Visible(); }
  // Returns a reference to the stored term, not a copy. A caller that binds a reference to it sees
  // later changes to the filter; one that needs the old text must copy it first.
  const std::string& FirmTypeFilter() const { return FFirmTypeFilter; }
  const std::string& CardTypeFilter() const { return FCardTypeFilter; }

  // --- Overrides ---------------------------------------------------------------------------------------
  void Report() override;
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked) override;
  bool RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  bool RunReport(TRepCaptionItem* Item, int Index, int Count) override;
  // The returned pointer is what keeps the new module alive for the run. FPriceTotalsModule only
  // watches its module, so dropping the result early also ends the totals kept there.
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  bool ProceedReport(TRepCaptionItem* Item, const IEXLReportDMPtr& Report, int Index, int Count) override;
  bool HasCheckedRecords() override;
  std::string GetReportFileName(int ItemIndex) override;
  // Gives an empty string in every case, so the base form gets no text of this window's own for a
  // run without records.
  std::string GetNoRecordCaption() override { return {}; }
  void SetParamPage(int Index) override;
  std::string GetTypeFilter() override;
  std::string GetStateFilter() override;
  void ApplyFilter() override;

  // --- Published handlers --------------------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void pgcClientsChange(TObject* Sender);
  void MainPageControlChange(TObject* Sender);
  void SelectionBoxClick(TObject* Sender);
  void chkCTClientClick(TObject* Sender);
  void chkCardTypeClick(TObject* Sender);
  // A field's change event fires in the VCL for assignments made by code as well as for clicks in
  // the grid. Marking many rows in a loop therefore comes through here once per changed row unless
  // the event is held back.
  void OraQuery1RCHECKChange(TField* Sender);
  void oqryClientGroupsRCHECKChange(TField* Sender);
  // In a calculated-fields event only calculated fields should be assigned. Moving the data set or
  // editing stored fields from here can set off the same event again.
  void OraQuery1CalcFields(TDataSet* DataSet);
  void oqryClientGroupsCalcFields(TDataSet* DataSet);
  void oqryClientsByGroupCalcFields(TDataSet* DataSet);
  // The VCL raises this event whenever the current group row moves, including moves made by code.
  // A loop over the groups thus repeats whatever this handler does for each row, unless the event
  // is switched off meanwhile.
  void oqryClientGroupsAfterScroll(TDataSet* DataSet);
  // Called per record while the data set is filtered; the verdict goes back through Accept, not
  // through a return value. The handler should only read the current row, since moving the data
  // set would disturb the filtering under way.
  void oqryClientsByGroupFilterRecord(TDataSet* DataSet, bool& Accept);
  void btnCheckAllClientsClick(TObject* Sender);
  void btnUnCheckAllClientsClick(TObject* Sender);
  void btnInvertCheckClientsClick(TObject* Sender);
  void btnCheckAllGroupsClick(TObject* Sender);
  void btnUnCheckAllGroupsClick(TObject* Sender);
  void btnInvertCheckGroupsClick(TObject* Sender);
  void btnSelClientByGroupClick(TObject* Sender);
  // The button numbers do not follow the order of the actions. Handlers 5, 4, 6 and 2 pair with
  // adding, editing, deleting and clearing groups, and 11, 14, 12 and 15 with adding one client,
  // adding all, removing one and removing all, as noted beside the button fields.
  void ToolButton5Click(TObject* Sender);
  void ToolButton4Click(TObject* Sender);
  void ToolButton6Click(TObject* Sender);
  void ToolButton2Click(TObject* Sender);
  void ToolButton11Click(TObject* Sender);
  void ToolButton14Click(TObject* Sender);
  void ToolButton12Click(TObject* Sender);
  void ToolButton15Click(TObject* Sender);
  void actRunReportsExecute(TObject* Sender);
  // Update events are raised again and again while the application is idle, so the work here has
  // to stay cheap and must not open dialogs or run queries.
  void ActionList1Update(TObject* Sender);
  void RepItemBoxClick(TObject* Sender);
  void CB_NewPageClick(TObject* Sender);

  // The group buttons' states from the rights and the lists.
  void UpdateGroupButtons();
  // Reads the next act number into the page of report 27.
  void RefreshActNumber();

 protected:
  void LoadCaptions() override;
  void RegisterAccessFuncs() override;

 private:
  // Positions in FLists, counted from 0. Each value before ilCount has its own public accessor
  // above, so a new list needs an entry here, an accessor and code that fills its slot. The
  // accessors may use these names before this point because inline member bodies are compiled as
  // if after the whole class.
  enum TItemListIndex {
    ilSrvTurnover,
    ilTrnServices,
    ilBonusServices,
    ilMonthServices,
    ilBonusPOS,
    ilClientTurnPOS,
    ilCurrency24,
    ilClientTurnCurrency,
    ilCards,
    ilEmployees,
    // Has to stay last: its value, 10 now, is the size of FLists. An entry placed after it would
    // index past the end of the array.
    ilCount
  };

  // The parameter pages (uComReportFrm_Pages.cpp): made with the window,
  // given their values at creation and showing, their texts stored when
  // the window goes.
  void CreateParamPages();
  // Works on controls that CreateParamPages makes. The header gives the control pointers no
  // starting value, so calling this first would write through pointers that lead nowhere.
  void InitParamPageValues();
  void ShowParamPages();
  void ApplyOnlineSwitches();
  // The texts come from the edit controls, so this has to run while those controls still exist. It
  // pairs with LoadParamPageTexts: a text handled by one and not by the other would not survive
  // from one opening of the window to the next.
  void SaveParamPageTexts();
  void LoadParamPageTexts();
  void WirePageRules();
  void WireSelectionPanels();
  void OutletTotalRule();
  void GroupPriceRule();
  void SetDefaultTerminal();

  void CreateFilterPanel();
  void CreateClientPages();
  void CreateDataSets();
  void DefineClientList();
  void DefineGroupLists();
  void DefineReportDataSet();
  void CreateLists();
  void FillEmployeeList();
  void AdjustReportList();
  void SetListCaption(const char* ReportGUID, const char* Key);

  // The method is const, but the query it returns is not, so a caller can move, edit or refresh
  // the list through the result.
  TOraQuery* CurrentList() const;
  void OpenGroupClients();
  void RefreshGroups(const Variant& GroupID);
  void ReapplyExtraFilters();
  // Returns a term by value and, being const, cannot store it in FFirmTypeFilter. Storing the term
  // is a separate step, and until that happens the public FirmTypeFilter still gives the former
  // text.
  std::string GetFirmTypeFilter() const;
  std::string GetCardTypeFilter() const;
  // Term is a reference that can be written, so one routine can serve both the firm type term and
  // the card type term. NewTerm should not refer to the same string as Term, or the old text could
  // be lost before it has been used.
  void ReplaceFilterTerm(std::string& Term, const std::string& NewTerm);
  void MarkPreselected(TField* Sender);
  bool Confirm(const std::string& Text);
  void WarnNotAdded(int Count);
  void CommitSession();
  void AppendReportRecord(TDataSet* Row);
  void SplitRule(const TRepCaptionItem& Item);
  bool CheckReceivableDates();

  // The factory's pieces (uComReportFrm_Factory.cpp).
  void FillTempIdList(const std::string& Variable, TDBItemList* List, TOraQuery* AllRows);
  void FillTempSecondaryList(const std::string& Variable, TDBItemList* List, TOraQuery* AllRows);
  std::string ModuleClassName(int Index) const;
  void ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName);
  // This and the other New methods hand out a module in two forms. Interface is filled by
  // reference and holds the module; the returned base-class pointer gives access to the module's
  // own members for setting options. Use the raw pointer only while Interface, or a copy of it, is
  // still held.
  TEXLBaseComReportDM* NewServiceReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewPosReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewTrnReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewPriceReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewTotalPriceReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewPosGroupReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewTerminalShiftsReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewCardTrnPOSReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewClientItogReport(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewTotalBalanceForPeriod(IEXLReportDMPtr& Interface);
  TEXLBaseComReportDM* NewCheckActReport(IEXLReportDMPtr& Interface);
  // Report 4's totals by service and price, kept from the factory to the
  // delivery: the module (not owned: the run holds it) and its workbook
  // component, delivered only with that module.
  void DeliverPriceTotals(TRepCaptionItem* Item, int Index, int Count);
  // A weak reference does not prolong the module's life. Lock it and compare the result with the
  // module being delivered before touching FPriceTotals; if the run has already released the
  // module, the lock gives null and there is nothing to deliver.
  std::weak_ptr<IEXLReportDM> FPriceTotalsModule;
  // Points at a component belonging to the module above and does not turn null when that module is
  // destroyed. A non-null value therefore proves nothing by itself; the weak reference has to be
  // checked first, and both fields must be set together.
  TEXLReport* FPriceTotals = nullptr;

  // A stored flag, starting as false; it does not follow the page control on its own, so code that
  // switches pages has to update it too.
  bool FGroupPage = false;
  // Six flags, each starting at 1. If the array grows, the initializer must grow with it: with a
  // size of 7 and the same six ones, the seventh element would start at 0.
  int FAccess[6] = {1, 1, 1, 1, 1, 1};
  // Starts empty and keeps the term last stored, which lets a later change find the old text and
  // put the new one in its place. Changing it without the filter that contains it would break that
  // match.
  std::string FFirmTypeFilter;
  std::string FCardTypeFilter;
  // Owns the lists, one slot per TItemListIndex value. Slots start as null, and assigning a new
  // list to a slot deletes the former one, so raw pointers taken earlier from the accessors become
  // invalid then.
  std::unique_ptr<TDBItemList> FLists[ilCount];
  // Owns the item behind SingleService and starts as null; replacing it ends the item that earlier
  // callers may still point to. FTerminal follows the same rule.
  std::unique_ptr<TDBItem> FService;
  std::unique_ptr<TDBItem> FTerminal;
};
