// TRepPosFrm_2: OutletDesk's service window, the outlet reports.
//
// The operator checks trade outlets or outlet groups, picks a period and
// the options of each report on its parameter page, ticks reports and runs
// them; the base window's run loop asks the factory for one report module
// per run and hands it the checked outlets or groups in DS_TempReport.
//
// The unit's pieces: uRepPosFrm_2.cpp (lists, modes, filters, report
// availability, report data set, split rule, life cycle),
// uRepPosFrm_2_Pages.cpp (the parameter pages and the page of each
// report) and uRepPosFrm_2_Factory.cpp (the report factory).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ActnList.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DBClient.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "FactInterface.h"
#include "ExtCtrls.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "uItemID.h"
#include "uRepPosTables.h"
#include "uZK_DecorBaseForm.h"

class TBaseAgent_EXL_Rep;

class TEXLBasePOSZKRepDM;

// The report indexes of the window's factory and pages.
inline constexpr int OutletParamPageCount = 33;

class TRepPosFrm_2 : public TZK_DecorBaseForm {
  ZK_CLASS(TRepPosFrm_2, TZK_DecorBaseForm)

 public:
  TRepPosFrm_2(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TRepPosFrm_2() override;

  // --- Filters ---------------------------------------------------------------------------------
  TGroupBox* gbPOSOwner;
  TRadioGroup* rgEmitentPOS;
  TRadioGroup* rgFilialPOS;

  // --- Lists -----------------------------------------------------------------------------------
  TPageControl* PageControl2;
  TTabSheet* tsPOS;
  TTabSheet* tsPOSGroups;
  TTabSheet* tsGroupsByPOS;
  TDBGrid* DBGrid1;
  TDBGrid* DBGrid2;
  TDBGrid* DBGrid3;
  TMemo* dbmeDesc;
  TDataSource* dsPOS;
  TDataSource* dsPOSGroup;
  TDataSource* dsPOSGroupItem;
  TToolButton *btnCheckAllPOS, *btnUnCheckAllPOS, *btnInvertPOS, *btnPOSByGroup;
  TToolButton *btnCheckAllGroups, *btnUnCheckAllGroups, *btnInvertGroups;
  // Group maintenance (uRepPosFrm_2_Groups.cpp).
  TToolButton *ToolButton5 = nullptr, *ToolButton4 = nullptr, *ToolButton6 = nullptr, *ToolButton9 = nullptr;
  TToolButton *ToolButton11, *ToolButton14, *ToolButton12, *ToolButton15;  // add, add all, remove, remove all outlets
  TToolButton* btnCheckUseAlternMes;
  // The e-mail addresses of a group and of an outlet (uRepPosFrm_2_Mail.cpp).
  TToolButton *ToolButton23 = nullptr, *ToolButton19 = nullptr;
  void actEmailGroupExecute(TObject* Sender);
  void actEmailPOSExecute(TObject* Sender);
  void UpdateEmailTools();
  TOraPackage* PosPackage;

  TOraQuery* V_POSGROUP;
  TOraQuery* V_POSGROUPITEM;
  TOraQuery* oquGroup;  // every client group: the choice "all" of report 24
  TClientDataSet* DS_TempReport;
  TOraPackage* opTempTable;
  TOraPackage* Pack;
  TOraPackage* opParamPack;

  // --- Parameter pages (uRepPosFrm_2_Pages.cpp) ------------------------------------------------
  std::array<TTabSheet*, OutletParamPageCount> ParamPages{};
  // page 0: turnover by services
  TCheckBox *CheckBox1, *CheckBoxGoodTrn, *CheckBoxSORT_TYPE_CLIENT, *CheckBoxPriceTerm, *chbSRVShowPOSAddress,
      *chbAnotherEmitentClients, *chbIncSelfClients, *chkSepareteReport0, *chkSeparateFixPrice1, *chkUseDiscontFP1,
      *chkEmitentDetails, *chkShowPOSCurrency1, *chbShowServiceWithoutTrn;
  TEditPanel *edpnlPosTurnoverClients, *edpanGroupEmitent;
  TRadioButton *rbtnAllClientsForGroupEmitents, *rbtnClientsForGroupEmitents;
  // page 1: turnover by prices
  TCheckBox *CheckBoxPriceTotal, *CheckBoxPriceTerm_2, *chbAmountSummary, *chbPriceShowPOSAddress,
      *chkSeparateFixPrice2, *chkUseDiscontFP2, *chkIncludeOtherClients, *chkIncludeSelfClients,
      *chkEmitentDetalization1;
  TEditPanel* edpanClientSelect;
  // page 2: turnover by clients
  TCheckBox* chkShowDetailPOS;
  TRadioGroup* boxSort;
  TCheckBox *chkShowTrn, *CB_FE240, *chbPriceGroup, *chkAllowIntClients1, *chkAllowExtClients1, *chkShowVAT,
      *chkShowCardHolder, *chkShowSRVTotal, *chkTurnoverByClientTermPrice;
  TEditPanel* panSelClient;
  // page 3 / 19 / 20: shifts
  TRadioGroup *RG1_Param_Workline, *RG2_Param_Workline, *RG3_Param_Workline, *rgrpWichSales;
  TCheckBox *CB_PriceTerminal, *CB_PriceTerminalForPrices, *chkDivideTerm;
  TEditPanel *EditPanel_CRD, *EditPanel_CLNT, *EditPanel_CRDPrice, *EditPanel_CLNTprice;
  TEditPanel *EditPanel_CRDDaily, *EditPanel_CLNTDaily;
  // page 4: servicing turnover
  TCheckBox *chbSERVShowPOSAddress, *chkSepareteReport5, *chkDetailOnPOS;
  // page 5: turnover by clients-2
  TRadioGroup* RadioGroupCalc;
  TCheckBox *chkUseOwnClients, *chkUseOtherClients;
  // page 7: crediting at outlets
  TCheckBox *chTrn15, *chTrn18, *chTrn17, *chTrn19, *chbEmission, *chShowPOSAdress;
  TRadioGroup *rgOrdersCREDIT, *rgServCard, *rgrGroup;
  // pages 9 and 10: operator cards, turnover by servicings-2
  TRadioGroup* rgOrdersOPER;
  TCheckBox *chbCardHolder, *chkUseIBSTrn2;
  // pages 24 and 27: client groups by outlet group, clients with shifts
  TEditPanel *edpClientGroupFull, *edpClient;
  TCheckBox* chbTurOvByPriceTerShftAlnEmClns;
  // page 23: card turnover (its outlet detail is chkDetailByPOS)
  TCheckBox* chkShowTotalSum;
  TRadioGroup* rgSortingBlock;
  // page 8: turnover by clients-3
  TCheckBox* chkSepareteReports;
  TCheckBox *CheckBoxShowSumprice, *chkShowGroup, *chkSplitBalance;
  TEditPanel *edpGroupFirm, *edpGroupPerson;
  // page 11: tariffs of a terminal
  TDateTimePicker* dtsTariffOfTerminal;
  TCheckBox* chkDateBeginPrice;
  // page 32: discounts
  TCheckBox* chbDiscountRepSrvDivide;
  // page 15: the reconciliation act
  TCheckBox *chbOnlyTotal, *chbNeedAmountTotals, *chkShowTRNCount, *chkPriceTerm;
  TEdit *edDirector, *edMainAcc, *edFirmReviseName;
  // page 14: tariff history
  TCheckBox *chbIncTarif, *chkTrmService;
  // page 16: service turnover by servicing schemes
  TCheckBox *chbSchemaTRNDetail, *chkDivideOnCurrency, *chkPriceSeparate, *chkTermPrice, *chkOnlyAmount, *chkFPTotals;
  // page 17: locked issuers
  TRadioGroup* rgrEmitents;
  TEditPanel* edpnlEmitents;
  TCheckBox *chkTerminalState, *chkOneTerminal, *chkTermDetalized;
  // page 18: turnover by clients with VAT
  TCheckBox *chkAllowExtClients2, *chkAllowIntClients2, *chkSeparateFixPrice18;
  TEditPanel* panSelClient2;
  // page 23: card turnover
  TCheckBox* chkDetailByPOS;
  // page 26: issuer turnover
  TCheckBox* chkEmitShowPosAddress;
  // page 29: agent reports
  TDateTimePicker* dtpAgentDate;
  // page 21: agent turnover
  TEdit* edAgentTurnoverPercent;
  TCheckBox *chkAgentWithoutCompensations, *chkAgentUsePosPrice;
  // page 12: turnover by servicings by the client's issuer (this and pages 13, 26, 28, 31: uRepPosFrm_2_Servicings.cpp)
  TRadioGroup* RadioGroupEmit = nullptr;
  TEditPanel* EditPanelEmit = nullptr;
  TCheckBox* chkUseIBSTrn3 = nullptr;
  TDBItemList* lstServicingEmitents() const { return FServicingEmitents.get(); }
  // page 28: turnover by services-2
  TEditPanel* panSelClient28 = nullptr;
  TCheckBox *chkAllowExtClients28 = nullptr, *chkAllowIntClients28 = nullptr;
  TDBItemList* lstServiceClients28() const { return FServiceClients28.get(); }
  // page 26: turnover by issuers (its address box is chkEmitShowPosAddress)
  TRadioGroup* rgSelectEmt = nullptr;
  TEditPanel *edpEmitent = nullptr, *edpGroupEmitent = nullptr;
  TCheckBox *chkPriceBreakdown = nullptr, *chkPriceTerminal = nullptr;
  TDBItemList* lstEmtBalanceEmitents() const { return FEmtBalanceEmitents.get(); }
  TDBItemList* lstEmtBalanceGroups() const { return FEmtBalanceGroups.get(); }
  // page 13: turnover by services by the outlets' issuers (report 15)
  TCheckBox *chbShowSRVTotals = nullptr, *chkAllowIntClients3 = nullptr, *chkAllowExtClients3 = nullptr,
            *chbServiceEmitentPOSRepShowPosAddress = nullptr;
  TEditPanel* edClientSelect = nullptr;
  TDBItemList* lstServiceEmitentClients() const { return FServiceEmitentClients.get(); }
  // page 31: turnover by issuers-2 (report 34)
  TRadioGroup* rg1 = nullptr;
  TEditPanel *edpanEm = nullptr, *edpanGrEm = nullptr;
  TDBItemList* lstEmtBalance2Emitents() const { return FEmtBalance2Emitents.get(); }
  TDBItemList* lstEmtBalance2Groups() const { return FEmtBalance2Groups.get(); }
  // page 25: card transactions (uRepPosFrm_2_CardTrn.cpp)
  TComboBox* cbbComBoxTypeInterval6 = nullptr;
  TCheckBox *chkTrnCount6 = nullptr, *chkAmount6 = nullptr, *chkAfterSumprice6 = nullptr, *chkShowOnlyDebet = nullptr;
  TSpinEdit* sedtTrnCount6 = nullptr;
  TEdit *edtAmount6 = nullptr, *edtAfterSumPrice6 = nullptr;
  TRadioGroup *rgrOrdBy6 = nullptr, *rgServices = nullptr;
  TEditPanel* edpanServicesCardTrn = nullptr;
  TDBItemList* lstCardTrnServices() const { return FCardTrnServices.get(); }
  // page 29: agent reports (uRepPosFrm_2_Agent.cpp)
  TEdit* nedEditPercent = nullptr;
  TEditPanel *edpanAgentRepServices = nullptr, *edpanClients = nullptr;
  TRadioButton *rbtnAllClientsForReport = nullptr, *rbtnSelectClients = nullptr;
  TCheckBox *chkIncludeOtherClient = nullptr, *chkSingleGroup_1 = nullptr, *chkUsePosPrice1 = nullptr;
  TDBItemList* lstAgentServices() const { return FAgentServices.get(); }
  TDBItemList* lstAgentClients() const { return FAgentClients.get(); }
  // The issuer's requisites as seller, read when the window is shown.
  sFirmParams FirmParams;
  // page 4: turnover by servicings (report 5; uRepPosFrm_2_ServiceTrn.cpp)
  TCheckBox *CheckBoxPriceTerm_3 = nullptr, *chkUseIBSTrn = nullptr, *chkShowClnCrd = nullptr,
            *chkIncludeOtherClientsSrv = nullptr, *chkIncludeSelfClientsSrv = nullptr,
            *chkEmitentDetalizationSrv = nullptr, *chkServiceTotal = nullptr, *chkShowPOSCurrency2 = nullptr,
            *chkGroupByService = nullptr, *chkGroupByPOS = nullptr;
  TEdit *nedBegin = nullptr, *nedEnd = nullptr;
  TRadioGroup *rgServiseTrn = nullptr, *rgTrnPurses = nullptr;
  TRadioButton *rbAllEmitentsSrv = nullptr, *rbSelectEmitentSrv = nullptr;
  TEditPanel *edpnlSrvTrnList = nullptr, *edpanClientSelectionSrv = nullptr, *edpanEmitentGroupSrv = nullptr;
  TDBItemList* lstServiceTrnServices() const { return FServiceTrnServices.get(); }
  TDBItemList* lstServiceTrnClients() const { return FServiceTrnClients.get(); }

  // --- Picker lists -------------------------------------------------------------------------------
  TDBItemList* lstPosTurnoverClients() const { return FLists[ilPosTurnoverClients].get(); }
  TDBItemList* lstPriceClients() const { return FLists[ilPriceClients].get(); }
  TDBItemList* lstLockedEmitents() const { return FLists[ilLockedEmitents].get(); }
  TDBItemList* lstPriceShiftCards() const { return FLists[ilPriceShiftCards].get(); }
  TDBItemList* lstPriceShiftClients() const { return FLists[ilPriceShiftClients].get(); }
  TDBItemList* lstShiftCards() const { return FLists[ilShiftCards].get(); }
  TDBItemList* lstShiftClients() const { return FLists[ilShiftClients].get(); }
  TDBItemList* lstDailyCards() const { return FLists[ilDailyCards].get(); }
  TDBItemList* lstDailyClients() const { return FLists[ilDailyClients].get(); }
  TDBItemList* lstTurnoverClients() const { return FLists[ilTurnoverClients].get(); }
  TDBItemList* lstVATClients() const { return FLists[ilVATClients].get(); }
  TDBItemList* lstGroupFirm() const { return FLists[ilGroupFirm].get(); }
  TDBItemList* lstGroupPerson() const { return FLists[ilGroupPerson].get(); }
  TDBItemList* lstClientGroups() const { return FLists[ilClientGroups].get(); }
  TDBItemList* lstShiftClients27() const { return FLists[ilShiftClients27].get(); }

  // --- Window state ----------------------------------------------------------------------------------
  uint8_t MasterKind = 0;
  bool AskBeforeDelete = false;
  bool CanAddGroup = false, CanEditGroup = false, CanDeleteGroup = false, CanAddOutlet = false,
       CanRemoveOutlet = false, CanCancelVAT = false, CanMailReports = false, CanEditEMail = false,
       CanChangeAltUnit = false;
  double ServiceEmitentGroupID = -1, PriceEmitentGroupID = -1, ServicingEmitentGroupID = -1,
         AgentEmitentGroupID = -1;

  void SetMasterKind(uint8_t Kind);
  bool RunForMasters() const { return RunByMasters; }
  // The parameter page shown for a report index.
  static int ParamPageOf(int ReportIndex);
  // The module class report Index is made of with the pages as they stand.
  std::string ModuleClassName(int Index) const;

  // --- Overrides ---------------------------------------------------------------------------------------
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked) override;
  bool RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  bool HasCheckedRecords() override;
  void SetParamPage(int Index) override;

  // --- Published handlers --------------------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void PageControl2Change(TObject* Sender);
  void MainPageControlChange(TObject* Sender);
  void SelectionBoxClick(TObject* Sender);
  void OraQuery1CalcFields(TDataSet* DataSet);
  void V_POSGROUPCalcFields(TDataSet* DataSet);
  void V_POSGROUPITEMCalcFields(TDataSet* DataSet);
  void ActionList1Update(TObject* Sender);
  void RepItemBoxDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);

  // Group maintenance (uRepPosFrm_2_Groups.cpp).
  void ToolButton5Click(TObject* Sender);
  void ToolButton4Click(TObject* Sender);
  void ToolButton6Click(TObject* Sender);
  void ToolButton9Click(TObject* Sender);
  void InsTOExecute(TObject* Sender);
  void AddAllTOExecute(TObject* Sender);
  void RemoveTOExecute(TObject* Sender);
  void DellAllTOExecute(TObject* Sender);
  void actUseAlternMesExecute(TObject* Sender);
  void UpdateGroupButtons();
  void RefreshGroups();
  void RefreshGroupItems();
  // The last step of showing: the warning about the outlets in no group of
  // invoice splitting, when the centre's setting asks for it.
  void CheckOutletsWithoutGroup();

  // The cancelled VAT of the current outlet's services (uRepPosFrm_2_Vat.cpp).
  TAction* acShowPosVat = nullptr;
  TToolButton* ToolButton17 = nullptr;
  void acShowPosVatExecute(TObject* Sender);
  void UpdateCancelledVATAction();

  // The split-by-records flag a report gets in the current mode.
  bool SplitsByRecord(int ReportIndex) const;

  // page 29, the agent act and the client-group and issuer-group choices
  // (uRepPosFrm_2_AgentAct.cpp)
  TRadioButton *rbtnSelectClientsGroups = nullptr, *rbAll = nullptr, *rbConfrm = nullptr;
  TEditPanel *edpanClientsGroups = nullptr, *edpanAgentEmit = nullptr;
  TPanel *pnlActParams = nullptr, *pnlUsePosPrice = nullptr;
  TCheckBox* chkAgentUseBasePrice = nullptr;
  TDBItemList* lstAgentClientGroups() const { return FAgentClientGroups.get(); }
  // page 30: agent report form 6
  TEditPanel *edtServiceA6 = nullptr, *edtClientSelectA6 = nullptr, *edtClientGrA6 = nullptr;
  TGroupBox* gbCientA6 = nullptr;
  TRadioButton *rbClientAllA6 = nullptr, *rbClientSelectA6 = nullptr, *rbClientGrA6 = nullptr;
  TCheckBox *chkOtherClientA6 = nullptr, *chkAgent6Self = nullptr, *chkUsePosPrice2 = nullptr;
  TDBItemList* lstAgent6Services() const { return FAgent6Services.get(); }
  TDBItemList* lstAgent6Clients() const { return FAgent6Clients.get(); }
  TDBItemList* lstAgent6ClientGroups() const { return FAgent6ClientGroups.get(); }
  void UpdateAgent6Clients();

 protected:
  void LoadCaptions() override;
  void RegisterAccessFuncs() override;

 private:
  enum TItemListIndex { ilPosTurnoverClients, ilPriceClients, ilEmitentGroup, ilDailyCards, ilDailyClients, ilLockedEmitents,
                        ilShiftCards, ilShiftClients, ilPriceShiftCards, ilPriceShiftClients,
                        ilTurnoverClients, ilVATClients, ilGroupFirm, ilGroupPerson, ilClientGroups, ilShiftClients27, ilCount };

  void CreateFilterPanel();
  void CreateGroupTools(TToolBar* GroupBar, TToolBar* ItemBar, TToolBar* OutletBar);
  void CreateEmailTools(TToolBar* GroupBar, TToolBar* OutletBar);
  void CreateCancelledVATAction(TToolBar* OutletBar);
  bool AskConfirmation(const std::string& Text);
  void DeleteCurrentGroup();
  void CreateListPages();
  void CreateDataSets();
  void CreateParamPages();
  void InitParamPageValues();
  void LoadActTexts();
  void SaveActTexts();
  void ApplyReportAvailability(bool AtShow);
  void UpdateFilterDataSets();
  void AppendReportRow(TDataSet* Row);
  void UpdateModeControls();

  // The factory's pieces (uRepPosFrm_2_Factory.cpp).
  void ClearShiftSelection();
  void LoadClientList(const std::string& Variable, TDBItemList* List, bool Write, int KeyPosition);
  void ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName);
  TEXLBasePOSZKRepDM* NewServiceReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewServiceGoodReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewPriceReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewDailySalesReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewActReviseReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewTariffHistoryReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewSchemesCutReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewLockedEmitentsReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewTerminalTariffReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewDiscountReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewClientTurnoverReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewClientVATReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewClientKindReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewCreditingReport(IEXLReportDMPtr& Interface);
  void LoadClientGroups();
  void LoadClientNameList();
  TEXLBasePOSZKRepDM* NewShiftServiceReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewShiftPriceReport(IEXLReportDMPtr& Interface);
  // Reports 3 and 4: False (with its message) when the chosen cards or clients are missing.
  bool GetShiftSelection(int ReportIndex);
  void LoadShiftSelection(int ReportIndex);
  // The servicing reports' pages and modules (uRepPosFrm_2_Servicings.cpp).
  void CreateServicingPages();
  void InitServicingPages();
  TEXLBasePOSZKRepDM* NewEmitServiceReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewServiceLineReport(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FServicingEmitents = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FServiceClients28 = std::make_unique<TDBItemList>();
  TEXLBasePOSZKRepDM* NewEmtBalanceReport(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FEmtBalanceEmitents = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FEmtBalanceGroups = std::make_unique<TDBItemList>();
  TEXLBasePOSZKRepDM* NewServiceEmitentReport(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FServiceEmitentClients = std::make_unique<TDBItemList>();
  TEXLBasePOSZKRepDM* NewEmtBalance2Report(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FEmtBalance2Emitents = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FEmtBalance2Groups = std::make_unique<TDBItemList>();
  // The turnover by servicings' page and module (uRepPosFrm_2_ServiceTrn.cpp).
  void CreateServiceTrnPage();
  void InitServiceTrnPage();
  TEXLBasePOSZKRepDM* NewServiceTrnReport(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FServiceTrnServices = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FServiceTrnClients = std::make_unique<TDBItemList>();

  std::unique_ptr<TDBItemList> FLists[ilCount];

  // Report 25 (uRepPosFrm_2_CardTrn.cpp): its page, its services and its module.
  void CreateCardTrnPage();
  void LoadCardTrnServices();
  TEXLBasePOSZKRepDM* NewCardTrnReport(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FCardTrnServices = std::make_unique<TDBItemList>();

  // The agent reports (uRepPosFrm_2_Agent.cpp): their page, selections and modules.
  void CreateAgentPage();
  void FillAgentFirmParams();
  void LoadAgentSelections();
  TEXLBasePOSZKRepDM* NewAgentForm2Report(IEXLReportDMPtr& Interface);
  // The agent reports run by outlet groups; else false with the message shown.
  bool AgentRunByGroups();
  // The agent percent from 0 to 100 (a comma taken for the point); else false with the message shown.
  bool ReadAgentPercent(double& Percent);
  // The agent page's options into a module of forms 2, 4 and 5.
  void SetAgentOptions(TBaseAgent_EXL_Rep* Module, double Percent);
  std::unique_ptr<TDBItemList> FAgentServices = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FAgentClients = std::make_unique<TDBItemList>();
  // Reports 30 and 31 (uRepPosFrm_2_Agent45.cpp): the statement-of-contract
  // option of the agent page and their modules.
  TPanel* pnlAgentRep5Params = nullptr;
  TCheckBox* chkGenerateStatementOfContract = nullptr;
  void CreateAgentStatementControls();
  template <class T>
  T* NewAgentStatementModule(IEXLReportDMPtr& Interface, int Index);
  TEXLBasePOSZKRepDM* NewAgentForm4Report(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewAgentForm5Report(IEXLReportDMPtr& Interface);

  // The agent act and form 6 (uRepPosFrm_2_AgentAct.cpp).
  void CreateAgentChoices();
  void CreateAgent6Page();
  void ConfigureAgentPage(int Index);
  void WriteAgentGroupClients(const TDBItemList& Groups);
  void LoadAgent6Selections();
  TEXLBasePOSZKRepDM* NewAgentActReport(IEXLReportDMPtr& Interface);
  TEXLBasePOSZKRepDM* NewAgent6Report(IEXLReportDMPtr& Interface);
  std::unique_ptr<TDBItemList> FAgentClientGroups = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FAgent6Services = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FAgent6Clients = std::make_unique<TDBItemList>();
  std::unique_ptr<TDBItemList> FAgent6ClientGroups = std::make_unique<TDBItemList>();
};
