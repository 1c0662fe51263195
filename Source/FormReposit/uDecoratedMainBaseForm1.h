// TDecoratedMainBaseForm_1: the base of every report-list service window.
//
// Besides the service window it shows the service's reports as a check
// list with one parameter page per report, a report period, the output
// settings panel, a run button, the e-mail queue's panel, and a top panel
// naming the current master record. Running the checked reports, delivering
// each one (shown, printed, saved into a folder, or saved per address and
// queued for e-mail), sending the queue, and the filter, period and
// server-side marks of the master records are its work too.
//
// The unit's pieces: uDecoratedMainBaseForm1.cpp (form, life cycle, report
// list, parameter pages, master records), uDecoratedMainBaseForm1_Run.cpp
// (the run loop), uDecoratedMainBaseForm1_Delivery.cpp (delivery of one
// report), uDecoratedMainBaseForm1_EMail.cpp (the queue's sending), and the
// companions _Items (run items and result lists) and _Mail (queue helpers).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActnList.h"
#include "Buttons.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DialogKit.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "ReportSettings.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "uDecoratedMainBaseForm1_Items.h"
#include "uDecoratedMainBaseForm1_Mail.h"
#include "uEXLReportDMInt.h"
#include "uMainBaseForm.h"
#include "uReportObject.h"

class TDBItemList;
class TEXLReport;
class TMacro;
class TMyParams;
class TRCheckingObject;

class TDecoratedMainBaseForm_1 : public TMainBaseForm {
  ZK_CLASS(TDecoratedMainBaseForm_1, TMainBaseForm)

 public:
  TDecoratedMainBaseForm_1(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TDecoratedMainBaseForm_1() override;

  // --- Designed content ------------------------------------------------------------------
  TPanel* TopPanel;
  TBevel* Bevel1;
  TBevel* Bevel2;
  TStaticText* sttxtTopPanelL;
  TPageControl* MainPageControl;
  TTabSheet* TabSheet1;
  TTabSheet* TabSheet2;
  TPanel* pnlFilter;
  TRadioGroup* SelectionBox;
  TLabel* labRecCount;
  TPanel* pnlLeft;
  TStaticText* ST_RepHeader;
  TCheckListBox* RepItemBox;
  TToolBar* ToolBar1;
  TToolButton* SelBtn;
  TToolButton* DisSelBtn;
  TToolButton* InvertBtn;
  TStaticText* stSelectedRep;
  TReportSettings* ReportSettings1;
  TPanel* Panel4;
  TPanel* Panel5;
  TGroupBox* GroupBox1;
  TScrollDateTime* ScrollDateTime;
  TPanel* pnlRepParams;
  TPageControl* ParamPageControl;
  TTabSheet* TabSheet3;
  TGroupBox* ReportItemBox;
  TBitBtn* RepBtn;
  TPanel* pnlEmailOperation;
  TBitBtn* btnByEmail;
  TBitBtn* btnByEmailOperation;
  TPopupMenu* pmenuByEmailOperation;
  TMenuItem* pmenuEMailItemViewList;
  TMenuItem* N2;
  TMenuItem* pmenuEMailItemDelReports;
  TMenuItem* pmenuEMailItemCancelSend;
  TAction* actSendReports;
  TAction* actRunReports;
  TOraPackage* OraPackage1;
  TOraPackage* opMENUPACK;

  // --- Master records ------------------------------------------------------------------
  // The filter highlight of every radio group on pnlFilter.
  void UpdateFilterHighlight();

  // --- Report list and parameter pages ---------------------------------------------------
  // The first Count rows of a report table; with CheckRights only the rows
  // the user may run (MENUPACK.GET_ACTIVE_RIGHTS_REP = 1).
  void FillReportList(const TReportEntry* Table, int Count, bool CheckRights);
  // Appends one row of a report table as the report of that index, its
  // texts translated as FillReportList translates them.
  void AddReportRow(const TReportEntry& Row, int ReportIndex);
  // Removes a line of the report list with its report, hint and format.
  void DeleteReportLine(int Line);
  void SetReportFormats(const std::string& Format);
  std::string GetReportHint(int Index) const;
  // The parameter page of a list line: its report index, the line itself
  // without an object, -1 outside the list.
  int GetReportPageIndex(int Index) const;
  // The selected line (-1 for none) and its caption framed by blanks.
  int GetSelectedReportCaption(std::string& Caption) const;
  TReportObject* GetReportObject(int Index) const;
  void SelectParamPage(int Index);
  void UpdateParamPageCaption();
  TGroupBox* GetItemBox(TTabSheet* Sheet) const;
  void UpdateTopPanel();
  void SetTopPanelText(const std::string& Text) { TopPanel->SetCaption(Text); }
  void SetTopPanelPrefix(const std::string& Text) { sttxtTopPanelL->SetCaption(Text); }
  void SetMasterPageControl(TPageControl* PageControl);
  TPageControl* MasterPageControl() const { return FMasterPageControl; }
  void SetPeriodVisible(bool Value) { Panel5->SetVisible(Value); }
  // Offers the e-mail mode in the settings panel or takes it away.
  void SetEMailModeAllowed(bool Allowed);
  void RepItemBoxSelect(TObject* Sender);

  // --- Run ---------------------------------------------------------------------------------
  bool GetSplitByRecords() const { return FMailToEachRecord || FSplitByRecords; }
  void SetSplitByRecords(bool Value);
  bool Running() const { return FRunning; }
  const TReportResults& Results() const { return FResults; }
  // The reports checked in the list, in list order.
  std::unique_ptr<TRepCaptionItemList> GetCheckedReports() const;
  // Files a result line of the item (TReportResultKind).
  void AddResult(int Kind, const TRepCaptionItem& Item, const std::string& Text = {});
  void ShowRunResults(const std::string& Caption);

  // --- E-mail ------------------------------------------------------------------------------
  void SendReports();
  void DeletePreparedReports();
  void SendFolderByEMail(const std::string& Folder, uint8_t Mode);
  void UnPrepareByEmail();
  bool EMailPrepared() const { return FEMailPrepared; }
  TSMTPConnectInfo* SMTPInfo() const { return FSMTPInfo.get(); }
  TEMailMessageComInfo* MessageInfo() const { return FMessageInfo.get(); }
  TEMailMessageToInfo* RecipientInfo() const { return FRecipientInfo.get(); }
  const std::string& SendFolder() const { return FSendFolder; }
  TMenuItem* EMailFolderItem() const { return FEMailFolderItem; }
  TMenuItem* SendFolderItem() const { return FSendFolderItem; }

  // --- Published handlers --------------------------------------------------------------------
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void FormDestroy(TObject* Sender) override;
  void ActionList1Update(TObject* Sender);
  void RepItemBoxDblClick(TObject* Sender);
  void SelBtnClick(TObject* Sender);
  void DisSelBtnClick(TObject* Sender);
  void InvertBtnClick(TObject* Sender);
  void SelectionBoxClick(TObject* Sender);
  void actRunReportsExecute(TObject*) { RunReports(); }
  void actSendReportsExecute(TObject* Sender);
  void btnByEmailOperationClick(TObject* Sender);
  void pmenuEMailItemViewListClick(TObject* Sender);
  void pmenuEMailItemDelReportsClick(TObject* Sender);
  void pmenuEMailItemCancelSendClick(TObject* Sender);
  void pmenuEMailItemSendClick(TObject* Sender);
  void ReportSettings1ChangeMode(TObject* Sender);
  void ReportSettings1CurrentRecChange(TObject* Sender);
  // The mouse wheel over the report list; whether it was handled.
  bool RepItemBoxMouseWheel(int WheelDelta);

  // --- Virtual operations -------------------------------------------------------------------
  virtual std::string GetEMailAddress();
  virtual void ShowMasterRecords();
  virtual void RunReports();
  virtual TDataSet* GetReportDataSet(TDataSet* DataSet, bool AllChecked);
  virtual bool RunReportForRecords(TRepCaptionItem* Item, int Index, int Count);
  virtual bool RunReport(TRepCaptionItem* Item, int Index, int Count);
  virtual bool RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails);
  virtual bool CanReportQuery(TDataSet* DataSet, std::string& Reason);
  virtual bool CanReportRecord(TFields* Fields, std::string& Reason);
  // The report factory: a prepared module for the item, or nil.
  virtual IEXLReportDMPtr FormReport(TRepCaptionItem* Item);
  virtual bool ProceedReport(TRepCaptionItem* Item, const IEXLReportDMPtr& Report, int Index, int Count);
  virtual bool ProceedEXLReport(TRepCaptionItem* Item, TEXLReport* Report, const std::string& FilePrefix, int Index,
                                int Count);
  virtual void BeforeRunReports() {}
  virtual bool CheckReportParams(TRepCaptionItemList* Reports, std::string& Message);
  virtual bool HasCheckedRecords();
  virtual std::string GetReportFileName(int ItemIndex);
  virtual TDateTime GetBeginDate();
  virtual void SetBeginDate(TDateTime Date);
  virtual TDateTime GetEndDate();
  virtual void SetEndDate(TDateTime Date);
  virtual void LoadPeriod();
  virtual void SplitByRecordsChanged(bool /*Split*/, bool /*MailToEachRecord*/) {}
  virtual std::string GetNoRecordCaption() { return {}; }
  virtual std::string GetTopPanelPrefix();
  virtual void SetParamPage(int Index);
  virtual void InitParamPages();
  virtual std::string GetRCheckFilter();
  virtual std::string GetStateFilter() { return {}; }
  virtual std::string GetTypeFilter() { return {}; }
  virtual void ApplyFilter();
  virtual std::string GetEMailFieldName() { return "E_MAIL"; }
  virtual std::string GetRecordEMail(TFields* Fields);
  virtual void PrepareByEmail();
  virtual std::string GetRepHeaderText();

  // Marks a whole query on the server (kinds 0, 1, 3) when it is large enough.
  bool IsServerRCheck(TDataSet* Query, int CheckType) override;
  TRCheckProc GetServerRCheckProc(int CheckType) override;
  TRCheckProc GetServerRCheckNotify(int CheckType) override;

  // Run state a descendant's factory may set or read.
  bool RefusalRecorded = false;   // the factory already filed its own reason
  bool RunByMasters = false;      // reports run over the checked master rows
  bool ServerRCheck = false;      // server-side marking allowed
  int ServerRCheckThreshold = 50;
  int PrevSelectionNumber = 0;    // compared with PREDCHECK by the fourth filter item
  std::string KeyFieldName = "NAME";
  std::string SaveErrorText;      // left by a factory's save-error handler
  TRCheckingObject* CheckingObject() const { return FCheckingObject.get(); }
  TMyParams* ReportParams() const { return FReportParams.get(); }
  TDBItemList* ItemList() const { return FItemList.get(); }
  TDataSet* ReportDataSet() const { return FReportDataSet; }
  const std::string& OutputFolder() const { return FOutputFolder; }
  std::string GetOutputFolder() const;
  // The time the run guard reads (replaceable, so that its windows can be
  // tested without waiting).
  std::function<TDateTime()> Clock = Now;

 protected:
  void AfterTranslate() override;
  void LoadImages() override;
  void LoadCaptions() override;
  void InitObjects() override;
  void SaveSettings() override;
  void BeforeSetCurrentDataSet(TDataSet* DataSet) override;
  void PrepareQueryMacros(TOraQuery* Query, TMacro* Macro) override;
  void SetupLabel(TLabel* Label) override;
  void WndProc(TMessage& Message) override;

  // The run's steps, for descendants that build their own loop.
  bool CheckRunSettings();
  bool CheckReportConditions(TDataSet* DataSet, TRepCaptionItem* Item);
  bool ForceFolder(const std::string& Folder);

 private:
  void CreateDesignedContent();
  void InitReportSettings();
  void UpdateModeButton();
  void UpdateRepHeader();
  void SelectFirstReport();
  void RunServerRCheck(TDataSet* Query, int CheckType);
  bool CanRunReport(TDataSet* DataSet, TRepCaptionItem* Item);
  bool CheckParams(TRepCaptionItemList* Reports);
  bool CheckFolder(const std::string& Folder);
  void ShowReportSettings();
  void RunCheckedReports(TRepCaptionItemList& Items);
  void RunItems(TRepCaptionItemList& Items);
  int StepsPerReport();
  void FileConnectionLost(const TRepCaptionItemList& Items, int Failed, int Steps, const Exception& E);
  void FinishRun();
  void RecordReportRun(const TRepCaptionItem& Item);
  struct TItemState {
    int ItemIndex;
    std::string Caption;
  };
  bool RunStep(TRepCaptionItem* Item, int Index, int Count, TDataSet* Source, bool AllChecked,
               const std::string& RecordCaption, const TItemState& State);
  bool ForEachRow(TDataSet* DataSet, bool OnlyMarked, const std::function<bool()>& Step);
  TDataSet* StepDataSet() const;
  std::string RecordName(TDataSet* DataSet);
  std::string EMailFolder(const std::string& Address) const;
  std::string UniqueIfAsked(const std::string& FileName) const;
  void NotPreparedMessage(const IEXLReportDMPtr& Report);
  bool SaveReport(TRepCaptionItem* Item, const IEXLReportDMPtr& Report, const std::string& FileName);
  void SaveReportToFolder(TRepCaptionItem* Item, const IEXLReportDMPtr& Report);
  void SaveReportForEMail(TRepCaptionItem* Item, const IEXLReportDMPtr& Report);
  void SaveEXLReport(TRepCaptionItem* Item, TEXLReport* Report, const std::string& FilePrefix, bool ForEMail);
  std::string PrefixedReportFileName(int ItemIndex, const std::string& FilePrefix);
  TMenuItem* AddFolderMenuItem(TPopupMenu* Menu, std::function<std::string()> Folder, uint8_t Mode);
  void AddFolderMenuItems();
  std::string ArchiveName() const;

  std::unique_ptr<TRCheckingObject> FCheckingObject;
  std::unique_ptr<TMyParams> FReportParams;
  std::unique_ptr<TDBItemList> FItemList;
  TPageControl* FMasterPageControl = nullptr;
  TNotifyEvent FKeptRepClick, FKeptRepClickCheck, FKeptMasterChange;
  TMenuItem* FEMailFolderItem = nullptr;
  TMenuItem* FSendFolderItem = nullptr;
  std::string FSendFolder;
  TReportResults FResults;
  TDateTime FRunStart = 0, FLastRunEnd = 0, FLastClick = 0;
  int FStepsStarted = 0;  // the steps of the current report begun so far
  bool FRunning = false;
  bool FMailToEachRecord = false;
  bool FSplitByRecords = false;
  bool FRecordCheckResult = false;
  bool FShowFiltered = false;
  bool FEMailPrepared = false;
  std::string FRelocationKey = "ROWID_QUERY";
  std::string FOutputFolder;
  TDataSet* FReportDataSet = nullptr;  // the step's data set, or the window's own empty one
  TStringList FHints;
  TStringList FFormats;
  std::vector<std::unique_ptr<TReportObject>> FReportObjects;  // behind the report list's lines
  int FFirstDesigned = 0, FDesignedEnd = 0;  // the components this class designs
  std::unique_ptr<TSMTPConnectInfo> FSMTPInfo;
  std::unique_ptr<TEMailMessageComInfo> FMessageInfo;
  std::unique_ptr<TEMailMessageToInfo> FRecipientInfo;
};
