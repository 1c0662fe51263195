// TAmountFrm: ClientDesk's service window, the client reports of the
// operating centre.
//
// The operator shows clients (firms or private persons) or client groups
// with their clients, marks them, picks a period, ticks reports and runs
// them; each report has a parameter page (page index = report index) whose
// options the report factory copies into the report's module.
//
// The unit's pieces: uAmountFrm.cpp (the window: lists, filters, marks,
// report data set, availability, file names, run hooks, life cycle),
// uAmountFrm_Pages.cpp (the parameter pages: controls from the catalogue,
// edit panels, card pickers, rules, stored settings) and
// uAmountFrm_Factory.cpp (the report factory).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ActnList.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DBClient.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "uAmountTables.h"
#include "uItemID.h"
#include "uZK_DecorBaseForm.h"

class TEXLBaseAmountRep;

// The card sort orders of report 0.
inline constexpr const char* CardsOrderByCard = "CARD";
inline constexpr const char* CardsOrderByDate = "DATEOF";

class TAmountFrm : public TZK_DecorBaseForm {
  ZK_CLASS(TAmountFrm, TZK_DecorBaseForm)

 public:
  TAmountFrm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TAmountFrm() override;

  // --- Filters ------------------------------------------------------------------------------------
  TRadioGroup* WHOBox;
  TRadioGroup* InWorkBox;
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

  // --- Clients and groups ------------------------------------------------------------------------------
  TPageControl* PageControlClient;
  TTabSheet* tsClients;
  TTabSheet* tsGroups;
  TDBGrid* DBGrid_Clients;
  TDBGrid* DBGrid_Group;
  TDBGrid* DBGrid_GroupItems;
  TDataSource* DataSource1;
  TDataSource* DS_Group;
  TDataSource* DS_GroupItems;
  TToolButton* ToolButton1;  // check all
  TToolButton* ToolButton2;  // uncheck all
  TToolButton* ToolButton3;  // invert
  TToolButton* tbSelectClientFromGroup;
  TToolButton* tbSetSignPerson;
  TAction* SelectClientFromGroup;
  TAction* acSetSignPerson;

  // --- Data sets ---------------------------------------------------------------------------------------------
  TOraQuery* Q_Group;
  TOraQuery* Q_GroupItems;
  TOraQuery* Q_CardClients;
  TClientDataSet* DS_TempReport;
  TOraQuery* oquSrvList;
  TOraQuery* oqAcquirers;
  TOraPackage* opBALANCEPACK;
  TOraPackage* opParamPack;
  TOraStoredProc* ospCheckOnline;
  TOraStoredProc* ospIsTable;

  TCheckBox* CB_NewPage;

  // --- Parameter pages ------------------------------------------------------------------------------------------
  // A control of a parameter page by its component name (nullptr when none).
  template <class T>
  T* PageControl(const std::string& Name) const {
    return dynamic_cast<T*>(FindComponent(Name));
  }
  TCheckBox* Check(const std::string& Name) const;
  TRadioGroup* Radio(const std::string& Name) const;
  TEditPanel* Panel(const std::string& Name) const;
  // The item list behind an edit panel (created when the window is shown).
  TDBItemList* PanelList(const std::string& Name) const;
  // The chosen cards of report 1; nullptr while none were picked.
  TDBItemList* SelectedCards() const { return FCards.get(); }
  TDBItemList* OdometrCards() const { return FOdometrCards.get(); }

  // The card sort order of report 0: "CARD" or "DATEOF"; another text
  // shows a notification and clears the selection.
  void SetCardsOrderBy(const std::string& Order);
  const std::string& CardsOrderBy() const { return FCardsOrderBy; }

  // --- Window state -----------------------------------------------------------------------------------------------
  bool GroupMode() const { return FGroupMode; }
  int GetClientKind() const { return WHOBox->ItemIndex() == 0 ? 1 : 0; }
  bool PeriodVisible() const { return Panel5->Visible(); }
  bool ByCards() const { return FByCards; }
  bool ClientTotals() const { return FClientTotals; }
  bool CardsNotTrn() const { return FCardsNotTrn; }
  bool ShowTransactions() const { return FShowTransactions; }
  bool ClientNewPage() const { return FClientNewPage; }
  bool OdometrByCards() const { return FOdometrByCards; }
  bool EMailAllowed() const { return FAccess[0]; }
  bool SignPersonAllowed() const { return FAccess[1]; }
  int PreselectionCounter() const { return PrevSelectionNumber; }
  const std::string& ClientTypeTerm() const { return FClientTypeTerm; }
  const std::string& CardTypeTerm() const { return FCardTypeTerm; }

  // --- Overrides ----------------------------------------------------------------------------------------------------
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked) override;
  bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) override;
  bool RunReport(TRepCaptionItem* Item, int Index, int Count) override;
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override;
  bool HasCheckedRecords() override;
  std::string GetReportFileName(int ItemIndex) override;
  void SetBeginDate(TDateTime Date) override;
  void SetParamPage(int Index) override;
  std::string GetTypeFilter() override;
  std::string GetStateFilter() override;
  void ApplyFilter() override;

  // --- Published handlers -------------------------------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void PageControlClientChange(TObject* Sender);
  void QueryAfterScroll(TDataSet* DataSet);
  void QueryCalcFields(TDataSet* DataSet);
  void SelectionBoxClick(TObject* Sender);
  void chkCTClientClick(TObject* Sender);
  void chkCardTypeClick(TObject* Sender);
  void OraQuery1RCHECKChange(TField* Sender);
  void Q_GroupRCHECKChange(TField* Sender);
  void ToolButton1Click(TObject* Sender);
  void ToolButton2Click(TObject* Sender);
  void ToolButton3Click(TObject* Sender);
  void SelectClientFromGroupExecute(TObject* Sender);
  void acSetSignPersonExecute(TObject* Sender);
  void ActionList1Update(TObject* Sender);
  void CB_NewPageClick(TObject* Sender);
  void ReportSettings1CurrentRecChange(TObject* Sender);
  void ReportSettings1ChangeMode(TObject* Sender);
  void RepItemBoxClick(TObject* Sender);

  // The report availability: report 52 by the contract flag, 53 and 57 by
  // the online processing, 58 by the group mode.
  void UpdateReportAvailability(bool Contract);
  // The rules of the by-cards choices and the signers option.
  void UpdateByCardsRules();
  void SetByCards(bool Value);
  void SetOdometrByCards(bool Value);
  // The card pickers of pages 1, 54 and 67.
  void PickCards(TEditPanel* Panel);

  // The months of report 69: from the begin's month to the end's, both counted.
  static int MonthCount(TDateTime Begin, TDateTime End);

 protected:
  void LoadCaptions() override;
  void RegisterAccessFuncs() override;

 private:
  void CreateFilterPanel();
  void CreateClientPages();
  void CreateDataSets();
  void DefineClientList();
  void DefineGroupLists();
  void DefineCardList();
  void DefineReportDataSet();
  void RemoveOdometerReports();

  // The parameter pages (uAmountFrm_Pages.cpp).
  void CreateParamPages();
  void WirePageRules();
  void WirePanels();
  void ShowParamPages();
  void SaveParamPages();
  void ApplyPageUpdates();
  void FillReasonSet(const char* Constant, TDBItemList* List);

  TOraQuery* CurrentList() const;
  void OpenGroupItems();
  std::string BuildClientTypeTerm(const std::string& Filter) const;
  std::string BuildCardTypeTerm(const std::string& Filter) const;
  void MarkPreselected(TField* Sender);
  void AppendReportRecord(TDataSet* Row, const Variant& GroupID, const std::string& GroupName);
  bool OneCheckedRecord();
  bool OnlineInUse();

  // The factory's pieces (uAmountFrm_Factory.cpp).
  void FillTempIdList(const Variant& Key, TDBItemList* List, bool ClearFirst = true);
  void FillTempIdAll(const Variant& Key, TOraQuery* AllRows);
  Variant TempKey(const char* Constant);
  void ReportNotCreated(const TRepCaptionItem& Item, const std::string& ClassName);
  void CardsNotChosen();

  bool FGroupMode = false;
  bool FAccess[2] = {true, true};
  bool FByCards = false, FClientTotals = false, FCardsNotTrn = false, FShowTransactions = true;
  bool FClientNewPage = false, FOdometrByCards = false;
  bool FSavedClientTotals = false, FSavedCardsNotTrn = false;
  int FOnline = -1;
  std::string FCardsOrderBy = CardsOrderByDate;
  std::string FClientTypeTerm, FCardTypeTerm;
  std::string FFullNameCaption;
  std::unique_ptr<TDBItemList> FCards, FOdometrCards;
  std::map<std::string, std::unique_ptr<TDBItemList>> FPanelLists;
};
