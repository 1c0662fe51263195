// TBaseForm: the base of every window that shows database data, the service
// windows and the dialogs.
//
// The window applies the user's rights string through the access callbacks
// its descendant registers, binds its session and schema to every data
// component it owns (also those its OnCreate adds), refuses to close while
// it is being made, and shows its message boxes as their owner. Its grids,
// marks and actions are the other half of the class (uBaseFormGrids.cpp):
// every grid gets an interface object, the mark column "RCHECK" drawn as
// check boxes and toggled by a click or the space key, mass marking (on the
// server when the window supplies it), the standard grid actions through
// DialogKit, and each query's sort order kept across sessions.
//
// Creation runs in the old order (see Forms.h): DoCreate applies the rights
// and binds the components, then runs OnCreate; FinishCreate sets the
// window up (InitObjects); AfterConstruction allows closing. A rights string
// of the wrong length raises, and the window is not made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ActnList.h"
#include "DBGridInterface.h"
#include "Menus.h"
#include "Ora.h"
#include "uComBaseForm.h"
#include "uComFunctions.h"

class TChkStateList;
class TCustomEdit;
class TCustomGrid;
class TDBGridOfQuery;
class TDBNavigator;
class TFrmQSearch;
class TImageList;
class TLabel;
class TScrollComponent;
class TScrollComponentList;
class TToolBar;

class TBaseForm : public TComBaseForm {
  ZK_CLASS(TBaseForm, TComBaseForm)

 public:
  // AMode: the user's rights string for the service ("" for none).
  TBaseForm(TComponent* AOwner, const std::string& AMode, TOraSession* ASession, const std::string& ASchema);
  // A window without rights (dialogs): the rights string is empty.
  TBaseForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
      : TBaseForm(AOwner, std::string(), ASession, ASchema) {}
  ~TBaseForm() override;

  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Designed content.
  TOraSession* MainSession;  // placeholder; connecting it means a component was left on it
  TImageList* ImageList1;
  TOraQuery* OraQuery1;
  TFrmQSearch* FrmQSearch1;
  // The grid actions of ActionList1, shown in PopupMenu1 in this order.
  TAction *pFind, *pSort, *pReport, *pFilter, *pFirst, *pPrev, *pNext, *pLast, *pRefresh;
  TAction* EmptyAction;   // swallows Ctrl+Del
  TAction* EmptyAction1;  // swallows Ctrl+Shift+Del
  TPopupMenu* PopupMenu1;
  TMenuItem *pFind1, *pSort1, *pReport1, *pFilter1, *N1, *pFirst1, *pPrev1, *pNext1, *pLast1, *pRefresh1;

  // --- Session and schema -------------------------------------------------------

  TOraSession* Session = nullptr;
  std::string Shema;
  bool Bindable = false;   // session and schema were both known at creation
  bool Rebindable = true;  // SetSession and SetShema take effect

  // The session or schema; without one an error box, and nil or "".
  TOraSession* GetSession();
  std::string GetShema();
  virtual void SetSession(TOraSession* ASession);
  // The schema given, or the session's user name for an empty one.
  virtual void SetShema(const std::string& ASchema);

  // --- Closing and busy phases --------------------------------------------------

  bool CloseAllowed = false;  // false until the window is fully made
  std::string BusyText;
  bool Constructed = false;
  bool StateSaved = false;
  bool Busy() const { return FBusy; }
  // True disables the window for a long operation; False dispatches what was
  // queued for the window meanwhile, then enables it again.
  void SetBusy(bool Value);

  // --- Messages ------------------------------------------------------------------

  void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageKind Kind);
  void ShowMessageKind(const std::string& Text, TMessageKind Kind);
  bool AskYesNo(const std::string& Text, const std::string& Caption);
  bool AskConfirmation(const std::string& Text);
  void ShowError(const std::string& Text);
  void ShowUserBreak();
  static bool IsUserBreak(const Exception& E);

  // The name itself when no such file exists, else the first free name with
  // a number 0, 1, 2... before the extension.
  static std::string GetUniqueFileName(const std::string& Name);

  // --- Data sets and grids ------------------------------------------------------------

  // The data set the window works on (the record counter follows it), and
  // the group-level data set of a two-level selection.
  TDataSet* CurrentDataSet() const { return FCurrentDataSet; }
  void SetCurrentDataSet(TDataSet* DataSet);
  TDataSet* MasterDataSet() const { return FMasterDataSet; }
  void SetMasterDataSet(TDataSet* DataSet) { FMasterDataSet = DataSet; }
  std::string CheckFieldName = "RCHECK";
  TOraQuery* MainQuery = nullptr;  // the window's principal query, fixed at creation
  bool SQLFilterAllowed = false;   // SQL-filter buttons are made for plain SQL grids
  bool MainFiltered = false;       // the filter dialog's last word on MainQuery
  bool FilterStateUnknown = true;
  TChkStateList* RecordCounter() const { return FRecordCounter.get(); }
  TDBIntList* GridInterfaces() const { return FGridInterfaces.get(); }

  // The active control when it is a grid, else nil.
  TCustomGrid* GetActiveGrid();
  // The same; without an active grid the operator is asked to select one.
  virtual TCustomGrid* GetSelectedGrid();
  // The data set of the grid's interface; a failure is shown and gives nil.
  TDataSet* GetGridDataSet(TCustomGrid* Grid);
  TDataSet* GetActiveGridDataSet();
  // The first grid of the window that shows the data set.
  TCustomGrid* FindGridByDataSet(TDataSet* DataSet);
  TCustomGrid* GetCurrentGrid() { return FindGridByDataSet(FCurrentDataSet); }
  // The detail of Master shown in a grid: the current data set, the master
  // data set or else the first such one.
  TDataSet* GetDetailDataSet(TDataSet* Master);
  // The interface of a grid of the window, nil for another control.
  IDBGrid* GetGridIntf(TControl* Grid) const;

  // --- Marks ---------------------------------------------------------------------------

  virtual bool GetCheckFldValue(TField* Field);
  virtual void SetCheckFldValue(TField* Field, bool Value);
  // Inverts the mark of the current row (not on an empty or read-only data set).
  void SetRCheck(TDataSet* DataSet);
  // Toggles the mark when Field is the mark field; whether it was.
  bool DoCheckIfNeed(TField* Field);
  // The space key toggles the mark; whether the key was taken.
  bool CheckByKey(WORD Key, TDataSet* DataSet);
  virtual void GridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void GridCellClick(TWinControl* Grid, TField* Field);
  // Marks all, none or the inverse of the grid's rows; a beep for a grid
  // without the mark field.
  void CheckAll(TControl* Grid);
  void UnCheckAll(TControl* Grid);
  void InvertCheck(TControl* Grid);
  void DoCheckAll(IDBGrid* Intf);
  void DoUnCheckAll(IDBGrid* Intf);
  void DoInvertCheck(IDBGrid* Intf);
  void CheckAllInDataSet(TDataSet* Query, uint8_t Flag = 0);
  void UnCheckAllInDataSet(TDataSet* Query, uint8_t Flag = 0);
  // Whether the window marks the query on the server for the kind (0 all,
  // 1 none, 3 invert); the report-list window supplies the procedures.
  virtual bool IsServerRCheck(TDataSet* Query, int CheckType);
  virtual TRCheckProc GetServerRCheckProc(int CheckType);
  virtual TRCheckProc GetServerRCheckNotify(int CheckType);

  // --- Grid actions ----------------------------------------------------------------------

  virtual void Find();
  virtual void Sort();
  virtual void Report();
  virtual void Filter();
  // The grid report of Grid1 (and Grid2's detail) under Title, the window's
  // caption when none is given.
  void RunGridReport(TCustomGrid* Grid1, TCustomGrid* Grid2 = nullptr, const std::string& Title = {});
  void RunMasterDetailReport(TCustomGrid* Grid1, TCustomGrid* Grid2);
  // The action list's update: find and report only over a grid with rows.
  virtual void UpdateGridActions(TDataSet* DataSet);
  virtual void RefreshKeepPosition(TDataSet* DataSet);
  virtual void RefreshToLast(TDataSet* DataSet);
  // The field the find dialog searched last in its data set.
  TField* FindField(TDataSet* DataSet) const;

  // --- Sort orders ---------------------------------------------------------------------------

  // "Owner.Query.XXXX", XXXX the checksum of the query's SQL text.
  static std::string GetQuerySortKey(TOraQuery* Query);
  void RestoreSortOrder(TOraQuery* Query);
  void SaveSortOrders();

  // --- Published handlers -----------------------------------------------------------

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  void AnotherBeforeConnect(TObject* Sender);
  // Colours the chosen button of a filter radio group.
  void FilterRadioButtonClick(TObject* Sender);

 protected:
  // One TAccessFunc per right of the service, in the order of its access
  // table (FuncAccessList->Add).
  virtual void RegisterAccessFuncs() {}
  // Runs after OnCreate: descendants make their helper objects here.
  virtual void InitObjects() {}
  // Runs once when the window closes (or goes unclosed): descendants keep
  // their settings here.
  virtual void SaveSettings() {}

  // Grid and component setup, one pass over the registry.
  virtual void BeforeSetCurrentDataSet(TDataSet* /*DataSet*/) {}
  virtual void RecCountChanged(TDataSet* /*DataSet*/, int /*State*/) {}
  virtual void DynamicAssignGridIntClass(TCustomGrid* Grid, TGridInterfacedClass& Class);
  void AssignInterfacedClass(TCustomGrid* Grid, TGridInterfacedClass& Class);
  IDBGrid* CreateGridIntf(TCustomGrid* Grid);
  virtual void PrepareQueryMacros(TOraQuery* /*Query*/, TMacro* /*Macro*/) {}
  void PrepareDataSetMacros(TOraQuery* Query);
  virtual void RegisterScrollEvents();
  virtual void UnregisterScrollEvents();
  void SetupComponents();
  virtual void SettDBGrid(TCustomGrid* Grid);
  void SettDBGridError(TOraQuery* DataSet, const Exception& E);
  static std::string DescribeDataSet(TOraDataSet* DataSet);
  virtual void SetupDataSet(TDataSet* DataSet);
  virtual void AbortBeforeDelete(TDataSet* DataSet);
  virtual void SetupToolBar(TToolBar* ToolBar);
  virtual void SetupEdit(TCustomEdit* Edit);
  virtual void SetupLabel(TLabel* /*Label*/) {}
  virtual void SetupDBNavigator(TDBNavigator* Navigator);
  virtual void SetNavigatorHints(TDBNavigator* Navigator);
  void SetFieldOperationsTags(TDataSet* DataSet);
  virtual void GetNeutralFilterItems(TObject* Sender, TStringList& List);
  // Draws a cell of a grid of the window; whether it was drawn.
  bool DrawGridCell(TCanvas& Canvas, TField* Field, TGridDrawState State, const TRect& Rect);
  void LoadImages() override;
  void LoadCaptions() override;

  void DoCreate() override;
  void FinishCreate() override;
  void WndProc(TMessage& Message) override;

  std::string FMode;
  std::unique_ptr<TAccessList> FuncAccessList;
  // The window's components by class, with the entry of its queries.
  std::unique_ptr<TScrollComponentList> ScrollComponents;
  TScrollComponent* OraQueryEntry = nullptr;

 private:
  void InitBaseForm();
  void SetupBaseForm();
  // Applies the rights string; false with ErrorText when the window must not be made.
  bool FillAccess(std::string& ErrorText);
  void ApplyAccess(bool GrantNone);
  void AssignSessionToComponents();
  void BindNewComponents(int From);
  void RegisterNewComponents();
  void SaveFormState();
  void WMGetMinMaxInfo(TMessage& Message);

  // The grid half (uBaseFormGrids.cpp).
  void CreateDesignedActions();
  void GridPopupMenuPopup(TObject* Sender);
  void ActionList1Update();
  void NavigateSelectedGrid(TNotifyEvent Step);
  void CheckGridHints();
  void DoCheck(IDBGrid* Intf, int CheckType);
  void DoCheckInDataSet(TDataSet* Query, int CheckType, uint8_t Flag);
  bool DrawRCheckCell(TCanvas& Canvas, TField* Field, const TRect& Rect);
  void RememberFindField(TField* Field);
  void GridMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled);
  bool IsSortable(TOraQuery* Query) const;
  bool IsPlainSQL(TOraQuery* Query);
  // Handlers of the registry pass.
  void ScrollGrid(TComponent* C);
  void ScrollToolBar(TComponent* C);
  void ScrollNavigator(TComponent* C);
  void ScrollLabel(TComponent* C);
  void ScrollEdit(TComponent* C);
  void ScrollDataSet(TComponent* C);
  void ScrollSortOrder(TComponent* C);

  bool FBusy = false;
  TDataSet* FCurrentDataSet = nullptr;
  TDataSet* FMasterDataSet = nullptr;
  std::unique_ptr<TDBIntList> FGridInterfaces;
  std::vector<std::unique_ptr<TDBGridOfQuery>> FSQLFilters;
  std::vector<TField*> FFindFields;  // at most one per data set
  std::unique_ptr<TChkStateList> FRecordCounter;
  TNotifyEvent FKeptPopup;  // PopupMenu1's own OnPopup
};
