// TDecoratedMainBaseForm_1: the form, its life cycle, the report list with
// its parameter pages and top panel, and the master records (filter,
// period, server-side marks).
#include "uDecoratedMainBaseForm1.h"

#include "DBClient.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "Ucomcolors.h"
#include "uBaseFormSettings.h"
#include "uChkCount.h"
#include "uComFormGFG.h"
#include "uComFuncOfServices.h"
#include "uINIConfig.h"
#include "uItemID.h"
#include "uParams.h"
#include "uQLXRes.h"
#include "uRCheckingObject.h"

namespace {

// Pages take their index from the order of these calls, and FormCreate and SetParamPage address
// pages by index, so the calls must keep their order.
TTabSheet* DesignedPage(TComponent* Owner, const char* Name, TPageControl* Pages, const std::string& Caption) {
  auto* sheet = Designed<TTabSheet>(Owner, Name);
  sheet->SetPageControl(Pages);
  sheet->SetCaption(Caption);
  return sheet;
}

TMenuItem* DesignedItem(TComponent* Owner, const char* Name, TPopupMenu* Menu, const std::string& Caption) {
  auto* item = Designed<TMenuItem>(Owner, Name);
  item->SetCaption(Caption);
  Menu->Items()->Add(item);
  return item;
}

// Leaves the button's present glyph alone when the resource library is not loaded or holds no
// bitmap of that number, so a button never loses its picture here.
void LoadGlyph(TBitBtn* Button, int ResourceId) {
  if (auto handle = QLXResHandle(); handle && handle->FindBitmap(ResourceId)) Button->Glyph = TBitmap(ResourceId);
}

// Empty text still gives two blanks, so a caller that wants an empty caption has to bypass this,
// as GetSelectedReportCaption does when no line is selected.
std::string Framed(const std::string& Text) { return " " + Text + " "; }

// The kinds of marking a whole query: all, none, the inverse.
constexpr int MarkAll = 0, UnmarkAll = 1, InvertMarks = 3;

}  // namespace

// --- Creation ---------------------------------------------------------------------------------

TDecoratedMainBaseForm_1::TDecoratedMainBaseForm_1(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                                   const char* AIconName)
    : TMainBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  CreateDesignedContent();
}

// The checking object was built on Session and on the raw pointer of ScrollComponents, so it is
// released first, ahead of the other members of this class.
TDecoratedMainBaseForm_1::~TDecoratedMainBaseForm_1() { FCheckingObject.reset(); }

// Builds the controls in code, parents before the children placed on them. FFirstDesigned and
// FDesignedEnd enclose the components created here as a half-open range of Components, which
// LoadCaptions later walks. A control that LoadCaptions translates by hand must therefore be
// created between those two assignments, or it falls outside the range.
void TDecoratedMainBaseForm_1::CreateDesignedContent() {
  FFirstDesigned = ComponentCount();
  TopPanel = Designed<TPanel>(this, "TopPanel", this);
  TopPanel->Align = alTop;
  TopPanel->Height = 21;
  TopPanel->Color = clMoneyGreen;
  TopPanel->Font.Color = clNavy;
  TopPanel->Font.Style = fsBold;
  Bevel2 = Designed<TBevel>(this, "Bevel2", TopPanel);
  sttxtTopPanelL = Designed<TStaticText>(this, "sttxtTopPanelL", TopPanel);
  Bevel1 = Designed<TBevel>(this, "Bevel1", TopPanel);

  MainPageControl = Designed<TPageControl>(this, "MainPageControl", this);
  MainPageControl->Align = alClient;
  TabSheet1 = DesignedPage(this, "TabSheet1", MainPageControl, "");
  TabSheet2 = DesignedPage(this, "TabSheet2", MainPageControl, "Параметры отчетов");

  pnlFilter = Designed<TPanel>(this, "pnlFilter", TabSheet1);
  pnlFilter->Align = alRight;
  pnlFilter->Width = 145;
  SelectionBox = Designed<TRadioGroup>(this, "SelectionBox", pnlFilter);
  SelectionBox->SetCaption(" В отчет ");
  // The positions carry meaning: GetRCheckFilter switches on the index and LoadCaptions renames
  // the items by it. 0 is the marked rows, 1 the unmarked, 2 all of them. Both methods also know a
  // position 3, the previously selected rows, which is not added here, so new items cannot be
  // inserted in between.
  for (const char* item : {"Выделенные", "Невыделенные", "Все"}) SelectionBox->Items().Add(item);
  SelectionBox->SetItemIndex(2);
  SelectionBox->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  labRecCount = Designed<TLabel>(this, "labRecCount", pnlFilter);
  labRecCount->Align = alBottom;

  pnlLeft = Designed<TPanel>(this, "pnlLeft", TabSheet2);
  pnlLeft->Align = alClient;
  ST_RepHeader = Designed<TStaticText>(this, "ST_RepHeader", pnlLeft);
  ST_RepHeader->SetCaption("Отчеты");
  ST_RepHeader->Alignment = taCenter;
  ST_RepHeader->Color = 14541798;
  RepItemBox = Designed<TCheckListBox>(this, "RepItemBox", pnlLeft);
  RepItemBox->OnDblClick = [this](TObject* Sender) { RepItemBoxDblClick(Sender); };
  ToolBar1 = Designed<TToolBar>(this, "ToolBar1", pnlLeft);
  SelBtn = Designed<TToolButton>(this, "SelBtn", ToolBar1);
  SelBtn->SetHint("Выделить все");
  SelBtn->ImageIndex = 9;
  SelBtn->OnClick = [this](TObject* Sender) { SelBtnClick(Sender); };
  DisSelBtn = Designed<TToolButton>(this, "DisSelBtn", ToolBar1);
  DisSelBtn->SetHint("Снять выделение");
  DisSelBtn->ImageIndex = 10;
  DisSelBtn->OnClick = [this](TObject* Sender) { DisSelBtnClick(Sender); };
  InvertBtn = Designed<TToolButton>(this, "InvertBtn", ToolBar1);
  InvertBtn->SetHint("Обратить выделение");
  InvertBtn->ImageIndex = 11;
  InvertBtn->OnClick = [this](TObject* Sender) { InvertBtnClick(Sender); };
  stSelectedRep = Designed<TStaticText>(this, "stSelectedRep", pnlLeft);
  ReportSettings1 = Designed<TReportSettings>(this, "ReportSettings1", pnlLeft);
  ReportSettings1->Align = alBottom;
  // E-mail is left out of the starting modes; SetEMailModeAllowed adds its bit when a window
  // supports it.
  ReportSettings1->SetModeList(rmsShow | rmsSave);
  ReportSettings1->IsNewFileName = true;
  ReportSettings1->ShortStyle = true;
  ReportSettings1->OnChangeMode = [this](TObject* Sender) { ReportSettings1ChangeMode(Sender); };
  ReportSettings1->OnCurrentRecChange = [this](TObject* Sender) { ReportSettings1CurrentRecChange(Sender); };

  Panel4 = Designed<TPanel>(this, "Panel4", TabSheet2);
  Panel4->Align = alRight;
  Panel4->Width = 450;
  Panel5 = Designed<TPanel>(this, "Panel5", Panel4);
  Panel5->Align = alTop;
  GroupBox1 = Designed<TGroupBox>(this, "GroupBox1", Panel5);
  GroupBox1->SetCaption(" Период ");
  ScrollDateTime = Designed<TScrollDateTime>(this, "ScrollDateTime", GroupBox1);
  pnlRepParams = Designed<TPanel>(this, "pnlRepParams", Panel4);
  pnlRepParams->Align = alClient;
  ParamPageControl = Designed<TPageControl>(this, "ParamPageControl", pnlRepParams);
  ParamPageControl->Align = alClient;
  TabSheet3 = DesignedPage(this, "TabSheet3", ParamPageControl, "");
  ReportItemBox = Designed<TGroupBox>(this, "ReportItemBox", TabSheet3);
  ReportItemBox->Align = alClient;

  actRunReports = Designed<TAction>(this, "actRunReports");
  actRunReports->SetActionList(ActionList1);
  actRunReports->OnExecute = [this](TObject* Sender) { actRunReportsExecute(Sender); };
  actSendReports = Designed<TAction>(this, "actSendReports");
  actSendReports->SetActionList(ActionList1);
  actSendReports->SetCaption("Отправить");
  // The send action starts disabled and hidden; its state is then looked after by
  // ActionList1Update, called from the OnUpdate handler below.
  actSendReports->SetEnabled(false);
  actSendReports->SetVisible(false);
  actSendReports->OnExecute = [this](TObject* Sender) { actSendReportsExecute(Sender); };
  // The capture copies the handler already on the list before this one replaces it, so the base
  // form's updates keep running, and run first. ActionList1Update is called just for the send
  // action, not for each action the list reports.
  ActionList1->OnUpdate = [this, inherited = ActionList1->OnUpdate](TBasicAction* Action, bool& Handled) {
    if (inherited) inherited(Action, Handled);
    if (Action == actSendReports) ActionList1Update(this);
  };

  RepBtn = Designed<TBitBtn>(this, "RepBtn", Panel1);
  RepBtn->SetAction(actRunReports);
  RepBtn->Default = true;
  pnlEmailOperation = Designed<TPanel>(this, "pnlEmailOperation", Panel1);
  btnByEmail = Designed<TBitBtn>(this, "btnByEmail", pnlEmailOperation);
  btnByEmail->SetAction(actSendReports);
  btnByEmailOperation = Designed<TBitBtn>(this, "btnByEmailOperation", pnlEmailOperation);
  btnByEmailOperation->OnClick = [this](TObject* Sender) { btnByEmailOperationClick(Sender); };

  pmenuByEmailOperation = Designed<TPopupMenu>(this, "pmenuByEmailOperation");
  pmenuEMailItemViewList =
      DesignedItem(this, "pmenuEMailItemViewList", pmenuByEmailOperation, "Очередь заданий на отправку");
  pmenuEMailItemViewList->OnClick = [this](TObject* Sender) { pmenuEMailItemViewListClick(Sender); };
  // A caption of a single hyphen turns a menu item into a separator line.
  N2 = DesignedItem(this, "N2", pmenuByEmailOperation, "-");
  pmenuEMailItemDelReports =
      DesignedItem(this, "pmenuEMailItemDelReports", pmenuByEmailOperation, "Удалить подготовленные отчеты");
  pmenuEMailItemDelReports->OnClick = [this](TObject* Sender) { pmenuEMailItemDelReportsClick(Sender); };
  pmenuEMailItemCancelSend = DesignedItem(this, "pmenuEMailItemCancelSend", pmenuByEmailOperation, "Отменить задания");
  pmenuEMailItemCancelSend->OnClick = [this](TObject* Sender) { pmenuEMailItemCancelSendClick(Sender); };

  OraPackage1 = Designed<TOraPackage>(this, "OraPackage1");
  OraPackage1->SetSession(MainSession);
  OraPackage1->SetPackageName("OWNER.TEMP_SELECT_PACK");
  opMENUPACK = Designed<TOraPackage>(this, "opMENUPACK");
  opMENUPACK->SetSession(MainSession);
  opMENUPACK->SetPackageName("OWNER.MENUPACK");
  // Ends the range opened at the top of this method; components created from here on, such as
  // those of a descendant, are not part of it.
  FDesignedEnd = ComponentCount();
}

void TDecoratedMainBaseForm_1::FormCreate(TObject* Sender) {
  TMainBaseForm::FormCreate(Sender);
  SaveErrorText.clear();
  PrevSelectionNumber = 0;
  ServerRCheck = false;
  ServerRCheckThreshold = 50;
  KeyFieldName = "NAME";
  ST_RepHeader->SetCaption("");
  FReportParams = std::make_unique<TMyParams>();
  FItemList = std::make_unique<TDBItemList>();
  // The form is the owner of this data set as a component and frees it, which is why a raw pointer
  // is enough.
  FReportDataSet = new TClientDataSet(this);
  // The handlers already on the list are saved before the form puts in its own, and
  // RepItemBoxSelect calls them at its end. Saving them after the assignment would make
  // RepItemBoxSelect call itself without end.
  FKeptRepClick = RepItemBox->OnClick;
  FKeptRepClickCheck = RepItemBox->OnClickCheck;
  RepItemBox->OnClick = [this](TObject* S) { RepItemBoxSelect(S); };
  RepItemBox->OnClickCheck = [this](TObject* S) { RepItemBoxSelect(S); };
  MainPageControl->SetActivePageIndex(0);
  Variant showFiltered;
  // Read with a default of false and written back under the same key in FormDestroy; FormShow uses
  // the flag to decide whether to call Filter.
  GetSetting(Shema, Name(), "ShowFiltered", showFiltered, "", skBoolean, false);
  FShowFiltered = showFiltered.AsBoolean();
}

void TDecoratedMainBaseForm_1::InitObjects() {
  TMainBaseForm::InitObjects();
  // IsServerRCheck tests this pointer, so until this step has run it answers false and
  // RunServerRCheck is not offered.
  FCheckingObject = std::make_unique<TRCheckingObject>(Session, ScrollComponents.get(), Shema);
  FCheckingObject->PrepareQueries();
  FRelocationKey = "ROWID_QUERY";
}

// The order matters. InitParamPages hides the tabs and sets the box captions before
// SelectFirstReport picks a page and recaptions its box. The data set is opened before ApplyFilter
// works on it, and the report settings are loaded before the top panel's visibility is read from
// them.
void TDecoratedMainBaseForm_1::FormShow(TObject* Sender) {
  TMainBaseForm::FormShow(Sender);
  InitParamPages();
  SelectFirstReport();
  LoadPeriod();
  RecordCounter()->SetLabel(labRecCount);
  if (FShowFiltered) Filter();
  if (CurrentDataSet() && !CurrentDataSet()->Active()) CurrentDataSet()->Open();
  ApplyFilter();
  UpdateFilterHighlight();
  InitReportSettings();
  pnlEmailOperation->BevelOuter = bvNone;
  pnlEmailOperation->BevelInner = bvNone;
  btnByEmailOperation->SetCaption("");
  SetTopPanelPrefix("");
  TopPanel->SetVisible(ReportSettings1->CurrentRecordVisible);
  // The times kept for the run guard start from zero on each show, so nothing from an earlier
  // showing of the window carries over.
  FRunStart = FLastRunEnd = FLastClick = 0;
}

void TDecoratedMainBaseForm_1::SelectFirstReport() {
  if (RepItemBox->Items().Count() == 0) return;
  RepItemBox->SetItemIndex(0);
  stSelectedRep->SetCaption(TranslateAplText(GetReportHint(0)));
  if (TReportObject* report = GetReportObject(0)) SetParamPage(report->ReportIndex());
  // Reached with no active page when the first line has no report object or the page choice had no
  // effect; the first page then serves.
  if (!ParamPageControl->ActivePage() && ParamPageControl->PageCount() > 0) ParamPageControl->SetActivePageIndex(0);
  // Selecting the active page again looks redundant, but it also gives the page's box the caption
  // of the selected report. Without pages the index is -1 and nothing happens.
  SelectParamPage(ParamPageControl->ActivePageIndex());
}

void TDecoratedMainBaseForm_1::InitReportSettings() {
  UpdateModeButton();
  // The default folders go in before LoadReportSettings, so whatever it loads over them stays in
  // force.
  ReportSettings1->SetFldrSavingRep(GetAutoSaveFolder());
  ReportSettings1->SetFldrSendRep(GetSendRepFolder());
  LoadReportSettings(Shema, *ReportSettings1);
  AddFolderMenuItems();
  Variant shortStyle;
  // The key is built from the form's name and the panel's name, and SaveSettings writes with the
  // same pair. Renaming either component would lose the users' stored choice.
  GetSetting(Shema, Name(), ReportSettings1->Name(), shortStyle, "", skBoolean, false);
  ReportSettings1->ShortStyle = shortStyle.AsBoolean();
  ReportSettings1->Top = 0;
}

void TDecoratedMainBaseForm_1::SaveSettings() {
  TMainBaseForm::SaveSettings();
  SetPeriodStarting(Shema, GetBeginDate());
  SetPeriodEnding(Shema, GetEndDate());
  // Today's date is stored along with the period, recording when the period was last in use.
  SetPeriodClosing(Shema, Date());
  SetSetting(Shema, Name(), ReportSettings1->Name(), "", ReportSettings1->ShortStyle);
  SaveReportSettings(Shema, *ReportSettings1);
}

// The base form may refuse first, and its refusal stands. A run in progress blocks closing without
// a message. With an empty e-mail queue the window closes unasked; otherwise the user decides what
// happens to the prepared reports.
void TDecoratedMainBaseForm_1::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TMainBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose) return;
  if (FRunning) {
    CanClose = false;
    return;
  }
  TFilesForEMail& queue = FilesForEMail();
  if (queue.GetCount() == 0) return;
  const std::string text = Format(TranslateAplText(rstr_fmtmsg_JobsCountOfSending1), {queue.GetCount()}) + "\r\n" +
                           TranslateAplText(rstr_cnf_DelJobsNotDelReports1);
  // Yes deletes the prepared reports and closes, No closes without deleting them here. Cancel, or
  // any other result of the message box, keeps the window open.
  switch (Application->MessageBox(text, TranslateAplText(rstrJobsStackOfSending), MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES: DeletePreparedReports(); break;
    case IDNO: break;
    default: CanClose = false;
  }
}

void TDecoratedMainBaseForm_1::FormDestroy(TObject* Sender) {
  TMainBaseForm::FormDestroy(Sender);
  // The lines hold bare pointers to objects owned by FReportObjects, so the list is emptied before
  // the objects are destroyed. FillReportList keeps the same order.
  RepItemBox->Clear();
  FReportObjects.clear();
  SetSetting(Shema, Name(), "ShowFiltered", "", FShowFiltered);
}

// --- Look and translation ---------------------------------------------------------------------

void TDecoratedMainBaseForm_1::LoadImages() {
  TMainBaseForm::LoadImages();
  UpdateModeButton();
  LoadGlyph(btnByEmail, 64);
}

void TDecoratedMainBaseForm_1::AfterTranslate() {
  TMainBaseForm::AfterTranslate();
  // The header quotes the caption of the active master page, and the prefix below is the key
  // field's display name. Both are copies, so they are taken again once the originals may have
  // been translated.
  if (FMasterPageControl) UpdateRepHeader();
  SetTopPanelPrefix(GetTopPanelPrefix());
}

void TDecoratedMainBaseForm_1::LoadCaptions() {
  TMainBaseForm::LoadCaptions();
  ST_RepHeader->Font.Color = clHotCaption;
  ST_RepHeader->Color = clPaleBackground;
  stSelectedRep->Color = clPaleBackground;
  btnByEmail->SetCaption(TranslateAplText(rstr_to_Send));
  actSendReports->SetCaption(TranslateAplText(rstr_to_Send));
  SelectionBox->SetCaption(Framed(TranslateAplText(rstrIntoReport)));
  const TResString* items[] = {&rstrSelected, &rstrUnSelected, &rstrAll, &rstrPreviouslySelected};
  // Stops at the shorter of the two lists: with the three designed items the fourth text stays
  // unused, and a descendant that adds a fourth item gets its caption from here.
  for (int i = 0; i < SelectionBox->Items().Count() && i < 4; ++i)
    SelectionBox->Items().SetStrings(i, TranslateAplText(*items[i]));
  TabSheet2->SetCaption(TranslateAplText(rstrReportsParams));
  GroupBox1->SetCaption(Framed(TranslateAplText(rstrPeriod)));
  SelBtn->SetHint(TranslateAplText(rstr_to_SelectAll));
  DisSelBtn->SetHint(TranslateAplText(rstr_to_Unselect));
  InvertBtn->SetHint(TranslateAplText(rstr_to_InvertSelect));
  actSendReports->SetHint("");
  // The run action carries no text of its own; the run button is captioned by UpdateModeButton
  // according to the output mode.
  actRunReports->SetCaption("");
  actRunReports->SetHint("");
  pmenuEMailItemViewList->SetCaption(TranslateAplText(rstrJobsStackOfSending));
  pmenuEMailItemDelReports->SetCaption(TranslateAplText(rstr_to_DelPreparedReports));
  pmenuEMailItemCancelSend->SetCaption(TranslateAplText(rstr_to_DelJobs));
  ScrollDateTime->SetFormat(GetLocaleDateTimeFormat());
  // These components have just received their translated texts by hand, so the general translation
  // must leave them alone.
  for (int i = FFirstDesigned; i < FDesignedEnd; ++i) ExcludeFromTranslation(Components(i));
  // Starts at 1 because page 0 is TabSheet3, which with its box already lies in the range above.
  // Later pages are added outside CreateDesignedContent and need excluding one by one.
  for (int i = 1; i < ParamPageControl->PageCount(); ++i) {
    TTabSheet* page = ParamPageControl->Pages(i);
    ExcludeFromTranslation(page);
    if (TGroupBox* box = GetItemBox(page)) ExcludeFromTranslation(box);
  }
}

// A label "%NoRepParams" on a parameter page says that the report has no options.
void TDecoratedMainBaseForm_1::SetupLabel(TLabel* Label) {
  if (!SameText(Label->Caption(), "%NoRepParams")) {
    TMainBaseForm::SetupLabel(Label);
    return;
  }
  // The text is set before the label is centred, since the position is worked out from the label's
  // width. In a parent 300 wide a label of 120 gets Left = 90.
  Label->SetCaption(TranslateAplText(rstr_msg_NoReportParams));
  Label->Alignment = taCenter;
  if (TWinControl* parent = Label->Parent()) Label->Left = (parent->ClientWidth() - Label->Width) / 2;
  ExcludeFromTranslation(Label);
}

void TDecoratedMainBaseForm_1::UpdateModeButton() {
  struct TModeLook {
    const TResString* Caption;
    int Glyph;
  };
  // Indexed by the output mode: 0 shows, 1 saves, 2 prepares for e-mail. The range check below
  // protects this table; a mode outside it leaves the button without a caption and with the glyph
  // of mode 0.
  static const TModeLook looks[] = {{&rstr_to_View, 55}, {&rstr_to_Save, 65}, {&rstr_to_Prepare, 66}};
  const int mode = ReportSettings1->RepMode();
  const bool known = mode >= 0 && mode < 3;
  RepBtn->SetCaption(known ? TranslateAplText(*looks[mode].Caption) : std::string());
  LoadGlyph(RepBtn, known ? looks[mode].Glyph : 55);
}

void TDecoratedMainBaseForm_1::ReportSettings1ChangeMode(TObject*) { UpdateModeButton(); }

void TDecoratedMainBaseForm_1::ReportSettings1CurrentRecChange(TObject*) {
  // The colour tells the user whether reports will use the current record, the one this panel
  // names.
  TopPanel->Color = ReportSettings1->UseCurrentRecord() ? clSkyBlue : clMoneyGreen;
}

void TDecoratedMainBaseForm_1::WndProc(TMessage& Message) {
  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // comparing. A double click on the title bar arrives as 0xF032, and the mask turns it into
  // 0xF030, SC_MAXIMIZE. The message is answered here and does not reach the base form.
  if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_MAXIMIZE) {
    WindowState = wsMaximized;
    Width = Screen->WorkAreaWidth();
    Message.Result = 0;
    return;
  }
  TMainBaseForm::WndProc(Message);
}

// --- Report list ----------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::FillReportList(const TReportEntry* Table, int Count, bool CheckRights) {
  // The list goes first because its lines point at the objects freed by the next call.
  RepItemBox->Clear();
  FReportObjects.clear();
  FHints.Clear();
  for (int i = 0; i < Count; ++i) {
    const TReportEntry& row = Table[i];
    // A row without a GUID asks with an empty string. Any answer other than 1 leaves the row out.
    // The check costs one server call per row.
    if (CheckRights && opMENUPACK->ExecProc("GET_ACTIVE_RIGHTS_REP", {Variant(row.GUID ? row.GUID : "")}).AsInteger() != 1)
      continue;
    AddReportRow(row, i);
  }
}

void TDecoratedMainBaseForm_1::AddReportRow(const TReportEntry& Row, int ReportIndex) {
  // Kind 1 selects the application's translation and kind 2 the reports' own; each applies when
  // that translation is switched on. The test for Russian letters looks at the name alone, so a
  // hint is translated or left together with its name.
  const TReportEntryTranslate translate = [this](const TReportEntry& Row, int, std::string& Caption,
                                                 std::string& Hint, int Kind) {
    std::string name = Row.Name ? Row.Name : "", hint = Row.Hint ? Row.Hint : "";
    const bool wanted = (Kind == 1 && IsAplTranslation()) || (Kind == 2 && IsRepTranslation());
    if (wanted && RusCharExists(name)) {
      Kind == 1 ? DoAplTranslate(name) : DoRepTranslate(name);
      Kind == 1 ? DoAplTranslate(hint) : DoRepTranslate(hint);
    }
    Caption = name;
    Hint = hint;
  };
  auto report = std::make_unique<TReportObject>(Row, translate, ReportIndex);
  // The list gets a bare pointer while ownership moves into FReportObjects at the end. The pointer
  // stays good when the vector grows, because only the owning pointers move. The hint is added in
  // the same step, so that FHints keeps one entry per line.
  RepItemBox->AddItem(report->ListCaption(), report.get());
  FHints.Add(report->Hint());
  if (Phrases()) Phrases()->Add(report->Hint());
  FReportObjects.push_back(std::move(report));
}

// A line outside the list is ignored. The object's pointer is fetched while the line still exists,
// and the object is freed after the line is gone. The other reports keep their report indexes, so
// their parameter pages do not shift.
void TDecoratedMainBaseForm_1::DeleteReportLine(int Line) {
  if (Line < 0 || Line >= RepItemBox->Items().Count()) return;
  TReportObject* report = GetReportObject(Line);
  RepItemBox->DeleteItem(Line);
  if (Line < FHints.Count()) FHints.Delete(Line);
  if (Line < FFormats.Count()) FFormats.Delete(Line);
  std::erase_if(FReportObjects, [report](const auto& r) { return r.get() == report; });
}

// Gives one format to each line present now, so it belongs after the list has been filled;
// AddReportRow adds no format for a later line.
void TDecoratedMainBaseForm_1::SetReportFormats(const std::string& Format) {
  FFormats.Clear();
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) FFormats.Add(Format);
}

// An index outside the list, including the -1 of no selection, gives an empty hint;
// RepItemBoxSelect relies on this.
std::string TDecoratedMainBaseForm_1::GetReportHint(int Index) const {
  return Index >= 0 && Index < FHints.Count() ? FHints[Index] : std::string();
}

// Also returns nil for a line whose object is missing or of another class, so callers must test
// the result.
TReportObject* TDecoratedMainBaseForm_1::GetReportObject(int Index) const {
  if (Index < 0 || Index >= RepItemBox->Items().Count()) return nullptr;
  return dynamic_cast<TReportObject*>(RepItemBox->ItemObject(Index));
}

int TDecoratedMainBaseForm_1::GetReportPageIndex(int Index) const {
  if (Index < 0 || Index >= RepItemBox->Items().Count()) return -1;
  TReportObject* report = GetReportObject(Index);
  return report ? report->ReportIndex() : Index;
}

int TDecoratedMainBaseForm_1::GetSelectedReportCaption(std::string& Caption) const {
  const int index = RepItemBox->ItemIndex();
  if (index < 0) {
    Caption.clear();
    return -1;
  }
  TReportObject* report = GetReportObject(index);
  // Uses the report's Caption, whereas the list line was made from ListCaption; the line's text
  // stands in when there is no object.
  Caption = Framed(report ? report->Caption() : RepItemBox->Items()[index]);
  return index;
}

void TDecoratedMainBaseForm_1::RepItemBoxSelect(TObject* Sender) {
  std::string caption;
  const int line = GetSelectedReportCaption(caption);
  stSelectedRep->SetCaption(TranslateAplText(GetReportHint(line)));
  // With no line selected the current page stays as it is, and just the hint is cleared.
  if (line >= 0) SelectParamPage(GetReportPageIndex(line));
  if (FKeptRepClick) FKeptRepClick(Sender);
  // Function objects cannot be compared for equality, so the types they hold are compared. Kept
  // handlers of the same type count as one, and it runs once through the click handler. If there
  // was no click handler, the types differ and the check handler still runs.
  if (FKeptRepClickCheck && FKeptRepClickCheck.target_type() != FKeptRepClick.target_type())
    FKeptRepClickCheck(Sender);
}

void TDecoratedMainBaseForm_1::SetParamPage(int Index) {
  const int count = ParamPageControl->PageCount();
  if (Index < 0 || count == 0) return;
  // Clamps an index past the end to the last page: report 5 with three pages opens page 2. Reports
  // beyond the page count thus share the last page, and a negative index changes nothing.
  ParamPageControl->SetActivePageIndex(std::min(Index, count - 1));
}

void TDecoratedMainBaseForm_1::SelectParamPage(int Index) {
  // The page is switched first, since the caption goes to the box of whichever page is active
  // afterwards. SetParamPage is virtual, so that may be a page other than Index.
  SetParamPage(Index);
  UpdateParamPageCaption();
}

void TDecoratedMainBaseForm_1::UpdateParamPageCaption() {
  TTabSheet* page = ParamPageControl->ActivePage();
  if (!page) return;
  if (TGroupBox* box = GetItemBox(page)) {
    std::string caption;
    GetSelectedReportCaption(caption);
    box->SetCaption(caption);
  }
}

// Looks at direct children of the page and takes the first group box aligned to the client area. A
// page without one gives nil, and callers then leave its caption alone. A nil sheet is a
// programming error and is asserted.
TGroupBox* TDecoratedMainBaseForm_1::GetItemBox(TTabSheet* Sheet) const {
  Assert(Sheet != nullptr, "TDecoratedMainBaseForm_1.GetItemBox: tb_sheet=nil");
  for (int i = 0; i < Sheet->ControlCount(); ++i)
    if (auto* box = dynamic_cast<TGroupBox*>(Sheet->Controls(i)); box && box->Align == alClient) return box;
  return nullptr;
}

void TDecoratedMainBaseForm_1::InitParamPages() {
  const int pages = ParamPageControl->PageCount();
  // With the tabs hidden the user cannot switch pages directly; the report list chooses the page.
  for (int i = 0; i < pages; ++i) ParamPageControl->Pages(i)->TabVisible = false;
  // Line i can be matched with page i only while the counts agree. With five pages and three
  // permitted reports the captions are left as they are, and UpdateParamPageCaption sets the right
  // one when a report is selected.
  if (RepItemBox->Items().Count() != pages) return;
  for (int i = 0; i < pages; ++i) {
    TTabSheet* page = ParamPageControl->Pages(i);
    for (int c = 0; c < page->ControlCount(); ++c)
      if (auto* box = dynamic_cast<TGroupBox*>(page->Controls(c))) box->SetCaption(RepItemBox->Items()[i]);
  }
}

void TDecoratedMainBaseForm_1::SelBtnClick(TObject*) {
  for (int i = 0; i < RepItemBox->Items().Count(); ++i)
    if (RepItemBox->ItemEnabled(i)) RepItemBox->SetChecked(i, true);
}

void TDecoratedMainBaseForm_1::DisSelBtnClick(TObject*) {
  // Unlike the other two buttons this one does not skip disabled lines, so a mark on a disabled
  // report is cleared as well.
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) RepItemBox->SetChecked(i, false);
}

void TDecoratedMainBaseForm_1::InvertBtnClick(TObject*) {
  for (int i = 0; i < RepItemBox->Items().Count(); ++i)
    if (RepItemBox->ItemEnabled(i)) RepItemBox->SetChecked(i, !RepItemBox->Checked(i));
}

void TDecoratedMainBaseForm_1::RepItemBoxDblClick(TObject*) {
  const int index = RepItemBox->ItemIndex();
  if (index >= 0 && RepItemBox->ItemEnabled(index)) RepItemBox->SetChecked(index, !RepItemBox->Checked(index));
}

bool TDecoratedMainBaseForm_1::RepItemBoxMouseWheel(int WheelDelta) {
  const int line = RepItemBox->ItemIndex() + (WheelDelta > 0 ? -1 : 1);
  if (line < 0 || line >= RepItemBox->Items().Count()) return false;
  RepItemBox->SetItemIndex(line);
  RepItemBoxSelect(RepItemBox);
  return true;
}

void TDecoratedMainBaseForm_1::SetEMailModeAllowed(bool Allowed) {
  const TRepModes modes = ReportSettings1->ModeList();
  // Nothing is assigned when the mode's bit already has the wanted state; otherwise just that bit
  // changes and the other modes stay.
  if (((modes & rmsEMail) != 0) == Allowed) return;
  ReportSettings1->SetModeList(Allowed ? modes | rmsEMail : modes & ~rmsEMail);
}

// --- Top panel and report header ----------------------------------------------------------------

std::string TDecoratedMainBaseForm_1::RecordName(TDataSet* DataSet) {
  TField* key = DataSet ? DataSet->FindField(KeyFieldName) : nullptr;
  return key ? key->DisplayText() : std::string();
}

void TDecoratedMainBaseForm_1::UpdateTopPanel() {
  // A missing, closed or empty data set counts as having no record, and the panel shows
  // GetNoRecordCaption instead of a name.
  const bool hasRows = CurrentDataSet() && CurrentDataSet()->Active() && !CurrentDataSet()->IsEmpty();
  SetTopPanelText(hasRows ? RecordName(CurrentDataSet()) : GetNoRecordCaption());
  SetTopPanelPrefix(GetTopPanelPrefix());
}

std::string TDecoratedMainBaseForm_1::GetTopPanelPrefix() {
  TField* key = CurrentDataSet() ? CurrentDataSet()->FindField(KeyFieldName) : nullptr;
  return key ? key->DisplayName() : std::string();
}

std::string TDecoratedMainBaseForm_1::GetRepHeaderText() {
  TTabSheet* page = FMasterPageControl ? FMasterPageControl->ActivePage() : nullptr;
  return page ? "\"" + page->Caption() + "\"" : std::string();
}

void TDecoratedMainBaseForm_1::UpdateRepHeader() { ST_RepHeader->SetCaption(GetRepHeaderText()); }

void TDecoratedMainBaseForm_1::SetMasterPageControl(TPageControl* PageControl) {
  if (PageControl == FMasterPageControl) return;
  // The old page control gets its own handler back before FKeptMasterChange is reused for the new
  // one. Passing nil therefore detaches the form completely and hides the header.
  if (FMasterPageControl) FMasterPageControl->OnChange = FKeptMasterChange;
  ST_RepHeader->SetVisible(PageControl != nullptr);
  FMasterPageControl = PageControl;
  if (!PageControl) {
    ST_RepHeader->SetCaption("");
    return;
  }
  FKeptMasterChange = PageControl->OnChange;
  // The header is brought up to date before the page control's original handler runs, so that
  // handler already finds the new header.
  PageControl->OnChange = [this](TObject* Sender) {
    UpdateRepHeader();
    if (FKeptMasterChange) FKeptMasterChange(Sender);
  };
  UpdateRepHeader();
}

// --- Master records: current data set, marks, filter ------------------------------------------

void TDecoratedMainBaseForm_1::BeforeSetCurrentDataSet(TDataSet* DataSet) {
  const std::string head = "TDecoratedMainBaseForm_1.BeforeSetCurrentDataSet: CurrentDataSet := ";
  // Comes before the other checks because their messages read the data set's name.
  Assert(DataSet != nullptr, head + "nil");
  Assert(!CheckFieldName.empty(), head + DataSet->Name() + "\r\nvar FRCheckFld is not define");
  TField* mark = DataSet->FindField(CheckFieldName);
  Assert(mark != nullptr, head + DataSet->Name() + ", \"" + CheckFieldName + "\" field not found");
  // The mark must be a real data field, not a calculated or lookup one. Its name goes into the
  // filter text in GetRCheckFilter and into the search of HasCheckedRecords.
  Assert(mark->FieldKind() == fkData, head + DataSet->Name() + " , " + CheckFieldName + ".FieldKind <> fkData");
}

void TDecoratedMainBaseForm_1::UpdateFilterHighlight() {
  // Puts each radio group on the panel through the same handler as a click, but without applying
  // the filter; FormShow has done that already.
  for (int i = 0; i < pnlFilter->ControlCount(); ++i)
    if (auto* group = dynamic_cast<TCustomRadioGroup*>(pnlFilter->Controls(i))) FilterRadioButtonClick(group);
}

void TDecoratedMainBaseForm_1::SelectionBoxClick(TObject* Sender) {
  FilterRadioButtonClick(Sender);
  ApplyFilter();
}

// Position 2 and no selection give an empty term, meaning no restriction by mark. With
// PrevSelectionNumber = 7, position 3 accepts rows marked '+' or with PREDCHECK = 7. Its outer
// brackets are needed because ApplyFilter joins terms with AND, which binds tighter than OR.
std::string TDecoratedMainBaseForm_1::GetRCheckFilter() {
  switch (SelectionBox->ItemIndex()) {
    case 0: return "(" + CheckFieldName + "='+')";
    case 1: return "(" + CheckFieldName + "='-')";
    case 3: return "((" + CheckFieldName + "= '+') OR (PREDCHECK = " + std::to_string(PrevSelectionNumber) + "))";
    default: return {};
  }
}

void TDecoratedMainBaseForm_1::ApplyFilter() {
  if (!CurrentDataSet()) return;
  std::string text;
  // Empty terms are skipped, so no stray AND appears: an empty type filter, "(A='+')" and "(B=1)"
  // give "(A='+') AND (B=1)". An override that returns a term with OR has to bracket it itself.
  for (const std::string& term : {GetTypeFilter(), GetRCheckFilter(), GetStateFilter()})
    if (!term.empty()) text += (text.empty() ? "" : " AND ") + term;
  // DisableControls calls are counted, so it must be matched by EnableControls on both ways out.
  // Without the one in the handler, a filter that fails would leave the grids frozen.
  CurrentDataSet()->DisableControls();
  try {
    // An unchanged text is not set again, which spares the data set a needless refiltering.
    if (text != CurrentDataSet()->Filter()) {
      CurrentDataSet()->SetFilter(text);
      CurrentDataSet()->SetFiltered(true);
    }
  } catch (...) {
    CurrentDataSet()->EnableControls();
    throw;
  }
  CurrentDataSet()->EnableControls();
}

bool TDecoratedMainBaseForm_1::HasCheckedRecords() {
  if (!CurrentDataSet() || !CurrentDataSet()->FindField(CheckFieldName)) return false;
  // Lookup searches for a marked row without moving the current record, and returns null when
  // there is none.
  return !CurrentDataSet()->Lookup(CheckFieldName, Variant("+"), CheckFieldName).IsEmptyOrNull();
}

void TDecoratedMainBaseForm_1::ShowMasterRecords() {
  if (!FMasterPageControl) return;
  TWinControl* parent = FMasterPageControl->Parent();
  if (dynamic_cast<TTabSheet*>(parent) || dynamic_cast<TCustomPanel*>(parent)) {
    TTabSheet* page = FMasterPageControl->ActivePage();
    // Climbs from the master page through its parents and activates each tab sheet on the way, so
    // a page control nested in another page becomes visible too. A page control on TabSheet1, for
    // example, also brings TabSheet1 to the front.
    for (TWinControl* c = page; c; c = c->Parent())
      if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl())
        sheet->PageControl()->SetActivePage(sheet);
    // SetFocus raises an exception on a control that is hidden or disabled, hence the test.
    if (page && page->CanFocus()) page->SetFocus();
  } else {
    FMasterPageControl->SetActivePageIndex(0);
  }
}

// --- Period ---------------------------------------------------------------------------------------

TDateTime TDecoratedMainBaseForm_1::GetBeginDate() { return ScrollDateTime->BeginDate(); }
void TDecoratedMainBaseForm_1::SetBeginDate(TDateTime Date) { ScrollDateTime->SetBeginDate(Date); }
TDateTime TDecoratedMainBaseForm_1::GetEndDate() { return ScrollDateTime->EndDate(); }
void TDecoratedMainBaseForm_1::SetEndDate(TDateTime Date) { ScrollDateTime->SetEndDate(Date); }

void TDecoratedMainBaseForm_1::LoadPeriod() {
  // The dates now shown go in as starting values, so a date that LoadReportPeriod does not change
  // stays as it was.
  TDateTime begin = GetBeginDate(), end = GetEndDate();
  try {
    LoadReportPeriod(begin, end, Shema);
  } catch (...) {
    // If loading fails halfway, the dates as they stand are still put into the control before the
    // error travels on.
    SetBeginDate(begin);
    SetEndDate(end);
    throw;
  }
  SetBeginDate(begin);
  SetEndDate(end);
}

// --- Server-side marks ------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::PrepareQueryMacros(TOraQuery* Query, TMacro* Macro) {
  TMainBaseForm::PrepareQueryMacros(Query, Macro);
  // Filled in after the base form's own handling, so these values win for the two names. The
  // comparison ignores case.
  if (SameText(Macro->Name(), "GUID_SERVICE"))
    Macro->SetAsString(GetOwnServiceGUID());
  else if (SameText(Macro->Name(), "NAME_QUERY"))
    Macro->SetAsString(Query->Name());
}

bool TDecoratedMainBaseForm_1::IsServerRCheck(TDataSet* Query, int CheckType) {
  auto* query = dynamic_cast<TOraQuery*>(Query);
  // The tests run from left to right and stop at the first failure, so the query is known to be a
  // TOraQuery before it is used. With the threshold of 50, a query of 49 records is refused and
  // one of 50 goes on to the remaining tests.
  return ServerRCheck && FCheckingObject && query && query->RecordCount() >= ServerRCheckThreshold &&
         FCheckingObject->GetQuerySQL(query).size() <= 3993 && FCheckingObject->CanRChecking(query) &&
         static_cast<bool>(GetServerRCheckProc(CheckType));
}

TRCheckProc TDecoratedMainBaseForm_1::GetServerRCheckProc(int CheckType) {
  // Any other kind, 2 for instance, gives an empty function, which IsServerRCheck reads as not
  // supported.
  if (CheckType != MarkAll && CheckType != UnmarkAll && CheckType != InvertMarks) return {};
  return [this, CheckType](TDataSet* Query) { RunServerRCheck(Query, CheckType); };
}

TRCheckProc TDecoratedMainBaseForm_1::GetServerRCheckNotify(int CheckType) {
  if (CheckType != MarkAll && CheckType != UnmarkAll && CheckType != InvertMarks) return {};
  // A callable that does nothing, as opposed to an empty one; the query is already refreshed
  // inside RunServerRCheck.
  return [](TDataSet*) {};
}

// Marks on the server, then shows the new marks: a query the service lists
// as taking part fetches all its rows, any other fetches on demand again.
void TDecoratedMainBaseForm_1::RunServerRCheck(TDataSet* Query, int CheckType) {
  // The unchecked cast relies on IsServerRCheck having confirmed the type, so that must be asked
  // before the procedure is run.
  auto* query = static_cast<TOraQuery*>(Query);
  FCheckingObject->RunRCHECK(query, CheckType);
  if (FCheckingObject->IsRCheckingQuery(query->Name())) {
    if (!query->FetchAll()) {
      // The query is closed before its fetch mode changes, and opening it again runs it anew, so
      // the new marks arrive without a separate Refresh.
      query->Close();
      query->SetFetchAll(true);
      query->Open();
    } else {
      query->Refresh();
    }
  } else {
    if (query->FetchAll()) query->SetFetchAll(false);
    query->Refresh();
  }
}
