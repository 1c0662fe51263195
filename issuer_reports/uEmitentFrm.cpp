// TEmitentFrm: the window itself: its lists of issuers and groups, the
// filters and marks over them, the group maintenance, the report data set
// handed to the report modules, the run hooks and the life cycle.
#include "uEmitentFrm.h"

#include "DBCtrls.h"
#include "DialogKit.h"
#include "Dialogs.h"
#include "IssuerPickers.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uChkCount.h"
#include "uComFunctions.h"
#include "uGrEmit.h"

namespace {

// Fields are hidden unless Visible is passed. The field is joined to its data set last, once its
// name and look are set, and the data set must still be closed then.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, const char* Label = nullptr,
                 bool Visible = false) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

// The value does not come from the SQL: the OnCalcFields handler of the data set has to fill it,
// otherwise the column stays blank.
TField* AddCalcField(TDataSet* DataSet, const char* Name, int Size, const char* Label) {
  TField* field = AddField(DataSet, Name, ftString, Size, Label, true);
  field->SetFieldKind(fkCalculated);
  return field;
}

// The issuer fields every list of issuers and groups carries.
void AddIssuerFields(TDataSet* DataSet, const char* IdLabel, const char* CaptionLabel, bool InWork) {
  AddField(DataSet, "RCHECK", ftString, 1, "В отчет", true);
  AddCalcField(DataSet, "Caption", 120, CaptionLabel);
  AddField(DataSet, "FIRM_NAME", ftString, 120, "Фирма", true);
  AddField(DataSet, "ID", ftFloat, 0, IdLabel);
  AddField(DataSet, "NAME", ftString, 120, "Название");
  AddField(DataSet, "ID_FIRM", ftFloat);
  AddField(DataSet, "ADRESS", ftString, 100);
  AddField(DataSet, "DOGOVOR", ftString, 40);
  AddField(DataSet, "OKPO", ftString, 10);
  AddField(DataSet, "INN", ftString, 30);
  // The group query returns no IN_WORK column, and a persistent field without a column would make
  // its Open fail. The state filter therefore cannot be used on groups.
  if (InWork) AddField(DataSet, "IN_WORK", ftInteger);
  AddField(DataSet, "ROWID_QUERY", ftString, 18);
  AddField(DataSet, "NAME_FOR_REPORT", ftString, 100);
}

// With ID 12 and name Alfa the text is "[12] Alfa". The ID field is a parameter because the query
// of groups for one issuer calls it GROUP_ID.
std::string CaptionOf(TDataSet* DataSet, const char* IdField) {
  return Format("[%d] %s", {DataSet->FieldByName(IdField)->AsInteger(), DataSet->FieldByName("NAME")->AsString()});
}

TToolButton* Button(TComponent* Owner, const char* Name, TToolBar* Bar, const char* Hint, TAction* Action) {
  auto* button = Designed<TToolButton>(Owner, Name, Bar);
  button->SetHint(Hint);
  button->ShowHint = true;
  // The click runs the action, but the button is not linked to it, so UpdateGroupActions has to
  // copy the enabled state.
  button->OnClick = [Action](TObject*) { Action->Execute(); };
  return button;
}

// The outer join keeps unmarked rows: they get a null GUID_SERVICE, which DECODE turns into '-',
// while a match gives '+'. The text expects the list under the alias V; QGroup spells out its own
// join for EGR.
const char* const ServerMarksJoin =
    "LEFT JOIN X$ORDER_LINES_REPORT X\n"
    "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = V.ROWID_QUERY\n";

}  // namespace

// --- Creation --------------------------------------------------------------------------------------

TEmitentFrm::TEmitentFrm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("EmitentFrm");
  // The order matters: the master page hands the data sets to its grids and the actions to its
  // buttons, and both are taken as pointer values at that moment.
  CreateDataSets();
  CreateActions();
  CreateMasterPage();
  CreateParamPages();
  RepItemBox->OnClick = [this](TObject* Sender) { RepItemBoxClick(Sender); };
  MainPageControl->OnChange = [this](TObject* Sender) { MainPageControlChange(Sender); };
}

TEmitentFrm::~TEmitentFrm() = default;

void TEmitentFrm::CreateDataSets() {
  OraQuery1->SetSQLText("SELECT *\nFROM  &SHEMA.V_EMITENT\n&ORDER &FIELD");
  QEmitent = Designed<TOraQuery>(this, "QEmitent");
  QEmitent->SetSQLText(std::string("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, V.*\n") +
                       "FROM &SHEMA.V_EMITENT V\n" + ServerMarksJoin + "&ORDER &FIELD");
  QEmitent->MacroByName("ORDER")->SetValue("ORDER BY");
  QEmitent->MacroByName("FIELD")->SetValue("ID");
  // An update statement that does nothing lets a changed row be posted without writing to the
  // view. QGroup and QEmit_By_Group use the same means.
  QEmitent->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  AddIssuerFields(QEmitent, "№ Эмитента", "[№ Эмитента] Название", true);
  QEmitent->OnCalcFields = [this](TDataSet* D) { QEmitentCalcFields(D); };
  QEmitent->AfterScroll = [this](TDataSet*) { UpdateTopPanel(); };

  QGroup = Designed<TOraQuery>(this, "QGroup");
  QGroup->SetSQLText(std::string("SELECT EGR.ID, EGR.NAME, EGR.DESCRIPTION, EGR.ID_FIRM, EGR.FIRM_NAME, EGR.ADRESS,\n") +
                     "       EGR.DOGOVOR, EGR.OKPO, EGR.INN, DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\n"
                     "       EGR.ROWID_QUERY, EGR.NAME_FOR_REPORT\n"
                     "FROM &SHEMA.V_EMITENTGROUP EGR\n"
                     "LEFT JOIN X$ORDER_LINES_REPORT X\n"
                     "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY"
                     " AND X.ROWID_QUERY = EGR.ROWID_QUERY\n"
                     "ORDER BY EGR.ID");
  QGroup->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  QGroup->SQLRefresh().SetText("WHERE\nEGR.ID = :ID");
  AddIssuerFields(QGroup, "№ группы", "[№ Группы] Название", false);
  AddField(QGroup, "DESCRIPTION", ftString, 100);
  QGroup->OnCalcFields = [this](TDataSet* D) { QEmitentCalcFields(D); };
  QGroup->AfterScroll = [this](TDataSet* D) { QGroupAfterScroll(D); };

  QEmit_By_Group = Designed<TOraQuery>(this, "QEmit_By_Group");
  // Members carry a constant '+' as their mark, so GetReportDataSet takes every member row it
  // walks over when it looks for checked records.
  QEmit_By_Group->SetSQLText(
      "SELECT GRIT.ID_GROUP, GRIT.ID, GRIT.NAME, GRIT.ID_FIRM, GRIT.FIRM_NAME, GRIT.ADRESS, GRIT.DOGOVOR, GRIT.OKPO,\n"
      "       GRIT.INN, GRIT.IN_WORK, GRIT.NAME_FOR_REPORT, GRIT.ROWID_QUERY, '+' AS RCHECK\n"
      "FROM &SHEMA.V_EMITENTGROUPITEM GRIT\n"
      "WHERE GRIT.ID_GROUP = :ID_GROUP\n"
      "ORDER BY GRIT.ID");
  QEmit_By_Group->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  AddIssuerFields(QEmit_By_Group, "№ Эмитента", "[№ Эмитента] Название", true);
  AddField(QEmit_By_Group, "ID_GROUP", ftFloat);
  QEmit_By_Group->OnCalcFields = [this](TDataSet* D) { QEmitentCalcFields(D); };

  qryGroupsForEmitent = Designed<TOraQuery>(this, "qryGroupsForEmitent");
  qryGroupsForEmitent->SetSQLText(
      "SELECT v.* FROM (SELECT eg.id AS group_id, eg.name, eg.description\n"
      "                 FROM &shema.v_emitentgroup eg\n"
      "                 JOIN &shema.v_emitentgroupitem egi ON eg.id = egi.id_group\n"
      "                 WHERE egi.id = :p_emitent_id) v\n"
      "&order &field");
  qryGroupsForEmitent->MacroByName("order")->SetValue("ORDER BY");
  qryGroupsForEmitent->MacroByName("field")->SetValue("group_id");
  AddField(qryGroupsForEmitent, "GROUP_ID", ftFloat);
  AddField(qryGroupsForEmitent, "NAME", ftString, 40);
  AddCalcField(qryGroupsForEmitent, "Caption", 255, "[№ Группы] Название");
  AddField(qryGroupsForEmitent, "DESCRIPTION", ftString, 100, "Описание", true);
  qryGroupsForEmitent->OnCalcFields = [this](TDataSet* D) { qryGroupsForEmitentCalcFields(D); };

  oquSrvList = Designed<TOraQuery>(this, "oquSrvList");
  oquSrvList->SetSQLText("SELECT SRV.ID\nFROM   &shema.V_SERVICE SRV");
  oquPOSList = Designed<TOraQuery>(this, "oquPOSList");
  oquPOSList->SetSQLText("SELECT P.ID_EMITENT AS ID,\nP.ID_POS     AS SID\nFROM   &shema.V_POS P");
  ospCheckOnline = Designed<TOraStoredProc>(this, "ospCheckOnline");
  ospCheckOnline->SetStoredProcName("OWNER.PARAM_PACK.CHECK_ONLINE");
  PkgEmitent = Designed<TOraPackage>(this, "PkgEmitent");
  PkgEmitent->SetPackageName("OWNER.EMITENTGROUPPACK");
  opParamPack = Designed<TOraPackage>(this, "opParamPack");
  opParamPack->SetPackageName("OWNER.PARAM_PACK");

  DS_TempReport = Designed<TClientDataSet>(this, "DS_TempReport");
  AddField(DS_TempReport, "RCHECK", ftString, 1, "В отчет", true);
  AddField(DS_TempReport, "ID", ftFloat);
  AddField(DS_TempReport, "NAME", ftString, 120);
  AddField(DS_TempReport, "FIRM_NAME", ftString, 512);
  AddField(DS_TempReport, "NAME_FOR_REPORT", ftString, 512);
  // An ordinary field here, unlike the calculated Caption of the lists: AppendReportRecord copies
  // the finished text into it.
  AddField(DS_TempReport, "CAPTION", ftString, 120, nullptr, true);
}

void TEmitentFrm::CreateActions() {
  // Action is a reference to the form's own member, so the call both creates the action and stores
  // it. It is used up inside the helper; the stored handler captures the form and the method
  // pointer by value.
  auto action = [this](TAction*& Action, const char* Name, const char* Caption, void (TEmitentFrm::*Handler)(TObject*)) {
    Action = Designed<TAction>(this, Name);
    Action->SetActionList(ActionList1);
    Action->SetCaption(Caption);
    Action->OnExecute = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
  };
  action(AddGroup, "AddGroup", "Добавить группу", &TEmitentFrm::AddGroupExecute);
  action(UpdGroup, "UpdGroup", "Изменить группу", &TEmitentFrm::UpdGroupExecute);
  action(DelGroup, "DelGroup", "Удалить группу", &TEmitentFrm::DelGroupExecute);
  action(delAllGroup, "delAllGroup", "Удалить все группы", &TEmitentFrm::delAllGroupExecute);
  action(AddEmitent, "AddEmitent", "Добавить эмитента", &TEmitentFrm::AddEmitentExecute);
  action(AddAllEmitent, "AddAllEmitent", "Добавить всех эмитентов", &TEmitentFrm::AddAllEmitentExecute);
  action(DelEmitent, "DelEmitent", "Удалить эмитента", &TEmitentFrm::DelEmitentExecute);
  action(DelAllEmitent, "DelAllEmitent", "Удалить всех эмитентов", &TEmitentFrm::DelAllEmitentExecute);
  action(ViewGr_for_Emit, "ViewGr_for_Emit", "Показать группы для эмитента", &TEmitentFrm::ViewGr_for_EmitExecute);
  action(DellEmitAllGr, "DellEmitAllGr", "Удалить эмит. из всех групп", &TEmitentFrm::DellEmitAllGrExecute);
}

void TEmitentFrm::CreateMasterPage() {
  TabSheet1->SetCaption("Эмитенты");
  PageControl2 = Designed<TPageControl>(this, "PageControl2", TabSheet1);
  PageControl2->Align = alClient;
  PageControl2->Style = tsFlatButtons;
  TabEmitent = Designed<TTabSheet>(this, "TabEmitent");
  TabEmitent->SetPageControl(PageControl2);
  TabEmitent->SetCaption("Эмитенты");
  TabGroupEmitent = Designed<TTabSheet>(this, "TabGroupEmitent");
  TabGroupEmitent->SetPageControl(PageControl2);
  TabGroupEmitent->SetCaption("Группы эмитентов");
  PageControl2->OnChange = [this](TObject* Sender) { PageControl2Change(Sender); };

  auto grid = [this](const char* Name, TWinControl* Parent, TDataSource*& Source, const char* SourceName,
                     TDataSet* Data, const char* Hint) {
    // Source is a reference to the form's member and is set here, which is why each grid call must
    // come before the bar call that takes the same source.
    Source = Designed<TDataSource>(this, SourceName);
    Source->SetDataSet(Data);
    auto* g = Designed<TDBGrid>(this, Name, Parent);
    g->SetDataSource(Source);
    g->ReadOnly = true;
    g->SetHint(Hint);
    return g;
  };
  auto bar = [this](const char* Name, TWinControl* Parent, TDataSource* Source) {
    auto* b = Designed<TToolBar>(this, Name, Parent);
    auto* navigator = Designed<TDBNavigator>(this, (std::string(Name) + "Navigator").c_str(), b);
    navigator->SetDataSource(Source);
    return b;
  };
  auto click = [this](const char* Name, TToolBar* Bar, const char* Hint, std::function<void()> Do) {
    auto* button = Designed<TToolButton>(this, Name, Bar);
    button->SetHint(Hint);
    button->ShowHint = true;
    // Do is copied into the handler, because the parameter itself is gone when the button is
    // clicked.
    button->OnClick = [Do](TObject*) { Do(); };
    return button;
  };

  DBGrid1 = grid("DBGrid1", TabEmitent, dsEmitent, "dsEmitent", QEmitent, "Эмитенты");
  TToolBar* issuers = bar("tbEmitent", TabEmitent, dsEmitent);
  btnCheckAllEmitent = click("btnCheckAllEmitent", issuers, "Выделить все", [this] { CheckAll(DBGrid1); });
  btnUnCheckAllEmitent = click("btnUnCheckAllEmitent", issuers, "Снять выделение", [this] { UnCheckAll(DBGrid1); });
  btnInvertEmitent = click("btnInvertEmitent", issuers, "Обратить выделение", [this] { InvertCheck(DBGrid1); });
  btnSelByGroup = click("btnSelByGroup", issuers, "Выделить по группе эмитентов", [this] { btnSelByGroupClick(this); });

  DBGrid3 = grid("DBGrid3", TabGroupEmitent, dsGroup, "dsGroup", QGroup, "Группы эмитентов");
  DBMemo1 = Designed<TMemo>(this, "DBMemo1", TabGroupEmitent);
  DBMemo1->ReadOnly = true;
  TToolBar* groups = bar("tbGroup", TabGroupEmitent, dsGroup);
  btnAddGroup = Button(this, "btnAddGroup", groups, "Добавить группу", AddGroup);
  btnUpdGroup = Button(this, "btnUpdGroup", groups, "Редактировать группу", UpdGroup);
  btnDelGroup = Button(this, "btnDelGroup", groups, "Удалить группу", DelGroup);
  btnDelAllGroup = Button(this, "btnDelAllGroup", groups, "Удалить все группы", delAllGroup);
  btnCheckAllGroup = click("btnCheckAllGroup", groups, "Выделить все", [this] { CheckAll(DBGrid3); });
  btnUnCheckAllGroup = click("btnUnCheckAllGroup", groups, "Снять выделение", [this] { UnCheckAll(DBGrid3); });
  btnInvertGroup = click("btnInvertGroup", groups, "Обратить выделение", [this] { InvertCheck(DBGrid3); });

  DBGrid2 = grid("DBGrid2", TabGroupEmitent, dsEmitByGroup, "dsEmitByGroup", QEmit_By_Group, "Эмитенты");
  TToolBar* members = Designed<TToolBar>(this, "tbEmitByGroup", TabGroupEmitent);
  btnAddEmitent = Button(this, "btnAddEmitent", members, "Добавить эмитента", AddEmitent);
  btnAddAllEmitent = Button(this, "btnAddAllEmitent", members, "Добавить всех эмитентов", AddAllEmitent);
  btnDelEmitent = Button(this, "btnDelEmitent", members, "Удалить эмитента", DelEmitent);
  btnDelAllEmitent = Button(this, "btnDelAllEmitent", members, "Удалить всех эмитентов", DelAllEmitent);

  miViewGr_for_Emit = Designed<TMenuItem>(this, "miViewGr_for_Emit");
  miViewGr_for_Emit->SetAction(ViewGr_for_Emit);
  PopupMenu1->Items()->Add(miViewGr_for_Emit);
  miDellEmitAllGr = Designed<TMenuItem>(this, "miDellEmitAllGr");
  miDellEmitAllGr->SetAction(DellEmitAllGr);
  PopupMenu1->Items()->Add(miDellEmitAllGr);
  // The earlier handler is captured before the assignment replaces it and is called first; without
  // that, whatever it does for the menu would be lost.
  PopupMenu1->OnPopup = [this, former = PopupMenu1->OnPopup](TObject* Sender) {
    if (former) former(Sender);
    PopupMenu1Popup(Sender);
  };
  for (TDBGrid* g : {DBGrid1, DBGrid2, DBGrid3}) g->SetPopupMenu(PopupMenu1);

  RadioGroupEmitState_InRep = Designed<TRadioGroup>(this, "RadioGroupEmitState_InRep", pnlFilter);
  RadioGroupEmitState_InRep->SetCaption("Состояние эмитентов");
  for (const char* item : {"Все", "В работе", "Не в работе"}) RadioGroupEmitState_InRep->Items().Add(item);
  // Item 1 is the issuers in work. GetStateFilter goes by these positions, so the items may not be
  // reordered alone. OnClick is attached after this line, so the initial choice cannot start a
  // filter while the form is being built.
  RadioGroupEmitState_InRep->SetItemIndex(1);
  RadioGroupEmitState_InRep->OnClick = [this](TObject* Sender) { RadioGroupEmitState_InRepClick(Sender); };
}

void TEmitentFrm::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  FillReportList(EmitentReportTable.Reports, EmitentReportCount, true);
  SetReportFormats("Excel");
  KeyFieldName = "Caption";
  InitLists();
  MainPageControl->SetActivePageIndex(0);
  PageControl2->SetActivePage(TabEmitent);
  // Kept in step with the page chosen just above; PageControl2Change derives it anew from then on.
  FByGroup = false;
  if (RepItemBox->Items().Count() > 0) SetParamPage(GetReportPageIndex(0));
}

void TEmitentFrm::InitLists() {
  for (auto* list : {&FClients, &FServices, &FPOS, &FClientGroups, &FDeletionPOS}) *list = std::make_unique<TDBItemList>();
  FClients->All = true;
  FServices->All = true;
  FPOS->All = true;
  FDeletionPOS->All = true;
  for (TEditPanel* panel : {edpPOS, edpDeletionTO, edpClientGroupFull}) panel->Edit->SetText(TDBItemList::GetAllText());
  edpPOS->CanDelete = false;
  edpDeletionTO->CanDelete = false;
}

void TEmitentFrm::LoadCaptions() {
  TZK_DecorBaseForm::LoadCaptions();
  ViewGr_for_Emit->SetCaption(TranslateAplText(rstr_ViewGroupForEmitent));
  DellEmitAllGr->SetCaption(TranslateAplText(rstr_DelEmitentsFromAllGrp));
}

void TEmitentFrm::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  // The position in FuncAccessList decides which right a callback stores, so the order of this
  // loop must follow the access table. The index is captured by value; a reference would dangle
  // after the loop. A callback may come before the lists are open, which UpdateGroupActions allows
  // for.
  for (int right = 0; right < EmitentAccessCount; ++right)
    FuncAccessList->Add([this, right](bool Enabled) {
      FAccess[right] = Enabled;
      UpdateGroupActions();
    });
}

// Report 9 runs for issuers only.
static void EnableClosingLetter(TEmitentFrm& Form, bool Enabled) {
  for (int i = 0; i < Form.RepItemBox->Items().Count(); ++i) {
    TReportObject* report = Form.GetReportObject(i);
    // Found by GUID, so the report may stand at any place in the list.
    if (!report || !SameText(report->ReportGUID(), EmitentClosingLetterGUID)) continue;
    Form.RepItemBox->SetItemEnabled(i, Enabled);
    // Disabling alone would leave an earlier tick in place, so it is removed. Going back to the
    // issuers enables the box but does not tick it again.
    if (!Enabled) Form.RepItemBox->SetChecked(i, false);
  }
}

void TEmitentFrm::FormShow(TObject* Sender) {
  if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
  TZK_DecorBaseForm::FormShow(Sender);
  EnableClosingLetter(*this, !FByGroup);
  // The three sets are registered before PageControl2Change below names one of them as the active
  // set.
  RecordCounter()->AddDataSet(QEmitent);
  RecordCounter()->AddDataSet(QGroup);
  RecordCounter()->AddDataSet(QEmit_By_Group);
  SetMasterPageControl(PageControl2);
  // Open from the start, so that groups can be checked before their tab is chosen.
  if (!QGroup->Active()) QGroup->Open();
  // Called by hand to bring the form into its first state: it opens the issuers, sets the current
  // data set and applies the filter.
  PageControl2Change(PageControl2);
  ShowListTexts();
  pnlOnlineFilter->SetVisible(IsOnlineMode());
}

void TEmitentFrm::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  for (auto* list : {&FClients, &FServices, &FPOS, &FClientGroups, &FDeletionPOS}) list->reset();
}

bool TEmitentFrm::IsOnlineMode() {
  // Each call runs the procedure on the server; the answer is not stored. Just a RESULT of 1
  // counts as online.
  ospCheckOnline->ExecProc();
  return ospCheckOnline->ParamByName("RESULT")->AsInteger() == 1;
}

// --- Lists -------------------------------------------------------------------------------------------

void TEmitentFrm::PageControl2Change(TObject*) {
  // FByGroup is the switch for the rest of the form: it decides which lists are current, how
  // ApplyFilter works, and whether a run goes by groups.
  FByGroup = PageControl2->ActivePage() == TabGroupEmitent;
  EnableClosingLetter(*this, !FByGroup);
  if (!FByGroup) {
    if (!QEmitent->Active()) QEmitent->Open();
    SetCurrentDataSet(QEmitent);
    SetMasterDataSet(nullptr);
    RecordCounter()->SetActiveDataSet(QEmitent);
  } else {
    if (!QGroup->Active()) QGroup->Open();
    OpenMembers();
    SetCurrentDataSet(QEmit_By_Group);
    SetMasterDataSet(QGroup);
    RecordCounter()->SetChildDS(QGroup, QEmit_By_Group);
    RecordCounter()->SetActiveDataSet(QGroup);
  }
  RunByMasters = FByGroup;
  UpdateTopPanel();
  // The group lists are filtered only while FByGroup is on, so a choice made on the issuers' page
  // has to be replayed when the groups come up.
  ApplyFilter();
  UpdateGroupActions();
}

void TEmitentFrm::MainPageControlChange(TObject*) { UpdateGroupActions(); }

void TEmitentFrm::OpenMembers() {
  QEmit_By_Group->DisableControls();
  // The members are closed and opened again so that the new ID_GROUP takes effect. With no current
  // group they stay closed and the description is emptied, a state UpdateGroupActions reads as no
  // members.
  QEmit_By_Group->Close();
  if (QGroup->Active() && !QGroup->IsEmpty()) {
    QEmit_By_Group->ParamByName("ID_GROUP")->SetAsFloat(QGroup->FieldByName("ID")->AsFloat());
    QEmit_By_Group->Open();
    DBMemo1->SetText(QGroup->FieldByName("DESCRIPTION")->AsString());
  } else {
    DBMemo1->SetText("");
  }
  QEmit_By_Group->EnableControls();
}

void TEmitentFrm::QGroupAfterScroll(TDataSet*) {
  // Runs on moves made by code as well as by the user, so a loop over QGroup reopens the members
  // at each step.
  OpenMembers();
  if (FByGroup) ApplyFilter();
  UpdateTopPanel();
  UpdateGroupActions();
}

void TEmitentFrm::QEmitentCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("Caption")->SetAsString(CaptionOf(DataSet, "ID"));
}

void TEmitentFrm::qryGroupsForEmitentCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("Caption")->SetAsString(CaptionOf(DataSet, "GROUP_ID"));
}

// --- Filters -----------------------------------------------------------------------------------------

std::string TEmitentFrm::GetStateFilter() {
  switch (RadioGroupEmitState_InRep->ItemIndex()) {
    // The numbers are positions in the radio group. Item 0, and likewise no selection at all,
    // gives an empty text, which the callers take as no filter.
    case 1: return "IN_WORK=1";
    case 2: return "IN_WORK=0";
    default: return {};
  }
}

void TEmitentFrm::ApplyFilter() {
  if (!FByGroup) {
    TZK_DecorBaseForm::ApplyFilter();
    return;
  }
  // Both filters are switched off before their texts change and come back on just for a text that
  // is not empty. Marks narrow the groups and the state narrows the members, since groups have no
  // IN_WORK field.
  QGroup->SetFiltered(false);
  QEmit_By_Group->SetFiltered(false);
  const std::string marks = GetRCheckFilter(), state = GetStateFilter();
  QGroup->SetFilter(marks);
  if (!marks.empty()) QGroup->SetFiltered(true);
  QEmit_By_Group->SetFilter(state);
  if (!state.empty()) QEmit_By_Group->SetFiltered(true);
}

void TEmitentFrm::RadioGroupEmitState_InRepClick(TObject* Sender) {
  FilterRadioButtonClick(Sender);
  ApplyFilter();
}

void TEmitentFrm::ShowMasterRecords() {
  TZK_DecorBaseForm::ShowMasterRecords();
  MainPageControl->SetActivePageIndex(0);
}

bool TEmitentFrm::HasCheckedRecords() {
  if (!FByGroup) return TZK_DecorBaseForm::HasCheckedRecords();
  // Lookup answers null when no group is marked and leaves the cursor where it is, so the members
  // are not reopened by this question.
  return QGroup->Active() && !QGroup->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
}

void TEmitentFrm::Report() {
  // With the focus on the groups, the grid report takes the members' grid along; any other focus
  // is left to the base.
  if (DBGrid3->Focused()) {
    RunGridReport(DBGrid3, DBGrid2);
    return;
  }
  TZK_DecorBaseForm::Report();
}

void TEmitentFrm::btnSelByGroupClick(TObject*) { PickerLib::GetSelEmByGroup(Session, Shema, QEmitent); }

// --- Group maintenance -------------------------------------------------------------------------------

bool TEmitentFrm::Confirm(const std::string& Text, const std::string& Caption) {
  return Application->MessageBox(Text, Caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// Every call is a transaction of its own, committed on success and rolled back on an exception.
// The user has already seen the message when false comes back, so callers need not report again.
// Result is written on success alone.
bool TEmitentFrm::GroupCall(const std::string& Routine, const std::vector<Variant>& Args, Variant* Result) {
  try {
    const Variant value = PkgEmitent->ExecProc(Routine, Args);
    Session->Commit();
    if (Result) *Result = value;
    return true;
  } catch (const Exception& e) {
    Session->Rollback();
    // A name that another console gave a group after the dialog checked it.
    const auto* failure = dynamic_cast<const EOraError*>(&e);
    // The name is argument 0 when a group is inserted and argument 1 when it is updated, where the
    // ID comes first; the size test covers both. The constraint error alone does not prove a
    // duplicate name, so the server is asked before that message is shown. Other failures get the
    // general text below.
    if (failure && failure->ErrorCode() == ora::UniqueConstraint && Args.size() >= 2 &&
        (Routine == "INS_EMITENTGROUP" || Routine == "UPD_EMITENTGROUP") &&
        PkgEmitent->ExecProc("EMITENT_GROUP_EXIST", {Args[Routine == "INS_EMITENTGROUP" ? 0 : 1]}).AsInteger() == 1) {
      ShowMessageBox(TranslateAplText(rstr_GroupNameExists), TranslateAplText(rstrWarning), mkConfirmation);
      return false;
    }
    ShowMessageBox(Format(TranslateAplText(rstr_fmtmsg_GroupCallFailed), {e.Message()}), TranslateAplText(rstrError),
                   mkError);
    return false;
  }
}

void TEmitentFrm::RefreshGroups(const Variant& GroupID) {
  QGroup->DisableControls();
  QGroup->Close();
  QGroup->Open();
  // Reopening loses the place in the list, so the group is searched again by ID. With a null ID,
  // as after a deletion, the cursor stays where Open put it.
  if (!GroupID.IsEmptyOrNull()) QGroup->Locate("ID", GroupID);
  QGroup->EnableControls();
  OpenMembers();
  if (FByGroup) ApplyFilter();
  UpdateGroupActions();
}

void TEmitentFrm::AddGroupExecute(TObject*) {
  std::string name, description;
  // A firm of -1 means none chosen. The calls below pass the firm as a last argument if it is
  // above 0 and leave it out otherwise.
  double firm = -1;
  if (!NewEmitentGroup(Session, Shema, name, firm, description)) return;
  Variant id;
  const bool done = firm > 0 ? GroupCall("INS_EMITENTGROUP", {Variant(name), Variant(description), Variant(firm)}, &id)
                             : GroupCall("INS_EMITENTGROUP", {Variant(name), Variant(description)}, &id);
  // After a failed insert there is no new ID to look for, so null is passed and the list is just
  // read again.
  RefreshGroups(done ? id : Variant::Null());
}

void TEmitentFrm::UpdGroupExecute(TObject*) {
  if (!QGroup->Active() || QGroup->IsEmpty()) return;
  // Taken before the dialog and the refresh, so the same group can be found again after the list
  // has been reopened, whether or not the update went through.
  const Variant id = QGroup->FieldByName("ID")->Value();
  std::string name = QGroup->FieldByName("NAME")->AsString();
  std::string description = QGroup->FieldByName("DESCRIPTION")->AsString();
  double firm = QGroup->FieldByName("ID_FIRM")->IsNull() ? -1 : QGroup->FieldByName("ID_FIRM")->AsFloat();
  if (!EditEmitentGroup(Session, Shema, name, QGroup->FieldByName("FIRM_NAME")->AsString(), firm, description))
    return;
  if (firm > 0)
    GroupCall("UPD_EMITENTGROUP", {id, Variant(name), Variant(description), Variant(firm)});
  else
    GroupCall("UPD_EMITENTGROUP", {id, Variant(name), Variant(description)});
  RefreshGroups(id);
}

void TEmitentFrm::DelGroupExecute(TObject*) {
  if (!QGroup->Active() || QGroup->IsEmpty()) return;
  const std::string text = Format(TranslateAplText(rstr_fmtcnf_DelGrp), {QGroup->FieldByName("NAME")->AsString()});
  if (Application->MessageBox(text, TranslateAplText(rstr_act_Del), MB_ICONQUESTION | MB_OKCANCEL) == IDOK)
    GroupCall("DEL_EMITENTGROUP", {QGroup->FieldByName("ID")->Value()});
  // Runs after either answer, so the groups are read again even when the deletion is declined.
  RefreshGroups(Variant::Null());
}

void TEmitentFrm::delAllGroupExecute(TObject*) {
  if (!QGroup->Active() || QGroup->IsEmpty()) return;
  if (Application->MessageBox(TranslateAplText(rstr_cnf_DelAllGrps), TranslateAplText(rstr_act_Del),
                              MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  // The IDs are gathered first, so the deletions do not depend on the cursor. The walk sees the
  // rows the current filter lets through. Each deletion is committed separately: if one fails, the
  // others still take place.
  std::vector<Variant> ids;
  for (QGroup->First(); !QGroup->Eof(); QGroup->Next()) ids.push_back(QGroup->FieldByName("ID")->Value());
  for (const Variant& id : ids) GroupCall("DEL_EMITENTGROUP", {id});
  RefreshGroups(Variant::Null());
}

// After a change of the members: the filter replayed, the members and the
// place in the groups as they were.
void TEmitentFrm::AfterMemberChange(const TBookmark& Place) {
  // Replays the click as if the user had chosen the state again, which also applies the filter of
  // the page in view.
  RadioGroupEmitState_InRepClick(RadioGroupEmitState_InRep);
  OpenMembers();
  // Ends the DisableControls that each caller makes before its GroupCall. The calls are counted,
  // so a caller has to disable exactly once before coming here.
  QGroup->EnableControls();
  // The place may be gone, for instance when the row no longer passes the filter; the cursor is
  // then left alone. A move to it fires QGroupAfterScroll, which opens the members of that group.
  if (QGroup->BookmarkValid(Place)) QGroup->GotoBookmark(Place);
  if (FByGroup) ApplyFilter();
  UpdateGroupActions();
}

void TEmitentFrm::AddEmitentExecute(TObject*) {
  if (!QGroup->Active() || QGroup->IsEmpty()) return;
  TDBItemList picked;
  if (!PickerLib::GetEmitList(Session, Shema, picked, 0)) return;
  // Read once before the loop, so all picked issuers go to the group that was current when the
  // choice was made.
  const Variant group = QGroup->FieldByName("ID")->Value();
  const TBookmark place = QGroup->GetBookmark();
  QGroup->DisableControls();
  // One transaction per issuer: if the third of five is refused, a message appears for it, and the
  // other four are still added.
  for (const auto& issuer : picked.Items()) GroupCall("ADD_IN_GROUP", {group, Variant(issuer->GetID())});
  AfterMemberChange(place);
}

void TEmitentFrm::AddAllEmitentExecute(TObject*) {
  if (!QGroup->Active() || QGroup->IsEmpty()) return;
  if (!Confirm(Format(TranslateAplText(rstr_AddAllEmitentToGrp), {QGroup->FieldByName("NAME")->AsString()}),
               TranslateAplText(rstrConfirmation)))
    return;
  const TBookmark place = QGroup->GetBookmark();
  QGroup->DisableControls();
  GroupCall("ADD_ALL_IN_GROUP", {QGroup->FieldByName("ID")->Value()});
  AfterMemberChange(place);
}

void TEmitentFrm::DelEmitentExecute(TObject*) {
  // Active is tested before IsEmpty for each list, and both lists need a current row, because the
  // call below sends the ID of the group and that of the member.
  if (!QGroup->Active() || QGroup->IsEmpty() || !QEmit_By_Group->Active() || QEmit_By_Group->IsEmpty()) return;
  if (!Confirm(Format(TranslateAplText(rstr_DelEmitentNumber),
                      {QEmit_By_Group->FieldByName("ID")->AsString(), QEmit_By_Group->FieldByName("NAME")->AsString()}),
               TranslateAplText(rstrConfirmation)))
    return;
  const TBookmark place = QGroup->GetBookmark();
  QGroup->DisableControls();
  GroupCall("REMOVE_FROM_GROUP", {QGroup->FieldByName("ID")->Value(), QEmit_By_Group->FieldByName("ID")->Value()});
  AfterMemberChange(place);
}

void TEmitentFrm::DelAllEmitentExecute(TObject*) {
  if (!QGroup->Active() || QGroup->IsEmpty() || !QEmit_By_Group->Active() || QEmit_By_Group->IsEmpty()) return;
  if (!Confirm(Format(TranslateAplText(rstr_DelAllEmitentFromGrp), {QGroup->FieldByName("ID")->AsString()}),
               TranslateAplText(rstr_DeleteEmitents)))
    return;
  const TBookmark place = QGroup->GetBookmark();
  QGroup->DisableControls();
  GroupCall("REMOVE_ALL_FROM_GROUP", {QGroup->FieldByName("ID")->Value()});
  AfterMemberChange(place);
}

TOraQuery* TEmitentFrm::ActiveIssuerList() const {
  // The first main page holds the lists. On another page no issuer is in view, so callers get
  // nullptr and must answer that before using the list.
  if (MainPageControl->ActivePageIndex() != 0) return nullptr;
  return FByGroup ? QEmit_By_Group : QEmitent;
}

// Committed like every other group change.
void TEmitentFrm::DellEmitAllGrExecute(TObject*) {
  TOraQuery* list = ActiveIssuerList();
  if (!list) {
    ShowMessageBox(TranslateAplText(rstr_msg_ExecutingIsImpossible) + "!", TranslateAplText(rstrError), mkConfirmation);
    return;
  }
  if (!list->Active() || list->IsEmpty()) {
    ShowMessageKind(TranslateAplText(rstrNoRecords), mkNotification);
    return;
  }
  if (!Confirm(Format(TranslateAplText(rstr_DelEmitentFromAllGrp), {list->FieldByName("NAME")->AsString()}),
               TranslateAplText(rstr_DeleteEmitent)))
    return;
  GroupCall("REMOVE_FROM_ALL_GROUP", {list->FieldByName("ID")->Value()});
  // The issuer may have belonged to the group on show, so its members are read again. The issuer
  // list does not depend on groups and needs no reload.
  if (QEmit_By_Group->Active()) OpenMembers();
  UpdateGroupActions();
}

void TEmitentFrm::ViewGr_for_EmitExecute(TObject*) {
  TOraQuery* list = ActiveIssuerList();
  if (!list) {
    ShowMessageBox(TranslateAplText(rstr_msg_ExecutingIsImpossible) + "!", TranslateAplText(rstrError), mkError);
    return;
  }
  if (!list->Active() || list->IsEmpty()) return;
  // Closed first so that the next Open runs with the new issuer ID.
  qryGroupsForEmitent->Close();
  qryGroupsForEmitent->ParamByName("p_emitent_id")->SetAsInteger(list->FieldByName("ID")->AsInteger());
  qryGroupsForEmitent->Open();
  TStringList lines;
  for (qryGroupsForEmitent->First(); !qryGroupsForEmitent->Eof(); qryGroupsForEmitent->Next())
    lines.Add(qryGroupsForEmitent->FieldByName("Caption")->AsString() + "  " +
              qryGroupsForEmitent->FieldByName("DESCRIPTION")->AsString());
  DialogKit::ShowFileList1(lines, Format(TranslateAplText(rstr_GroupsForEmitent),
                                         {list->FieldByName("Caption")->AsString()}));
}

void TEmitentFrm::PopupMenu1Popup(TObject*) {
  // In the group grid the current row is a group, so the two issuer commands are hidden there.
  const bool issuerGrid = DBGrid1->Focused() || DBGrid2->Focused();
  ViewGr_for_Emit->SetVisible(issuerGrid);
  DellEmitAllGr->SetVisible(issuerGrid);
}

void TEmitentFrm::UpdateGroupActions() {
  const bool groups = QGroup->Active() && !QGroup->IsEmpty();
  // Includes the test for groups, so the member actions are off whenever there is no group,
  // whatever state the member list is in.
  const bool members = groups && QEmit_By_Group->Active() && !QEmit_By_Group->IsEmpty();
  // Right 1 covers adding a group, 2 changing it, 3 deleting one or all, 4 adding issuers, and 5
  // removing them, also from all groups. Adding a group does not depend on existing ones, so the
  // first group can be made in an empty list.
  AddGroup->SetEnabled(Access(1));
  DellEmitAllGr->SetEnabled(Access(5));
  UpdGroup->SetEnabled(groups && Access(2));
  DelGroup->SetEnabled(groups && Access(3));
  delAllGroup->SetEnabled(groups && Access(3));
  for (TToolButton* b : {btnCheckAllGroup, btnUnCheckAllGroup, btnInvertGroup}) b->SetEnabled(groups);
  AddEmitent->SetEnabled(groups && Access(4));
  AddAllEmitent->SetEnabled(groups && Access(4));
  DelEmitent->SetEnabled(members && Access(5));
  DelAllEmitent->SetEnabled(members && Access(5));
  // Must follow the lines above, as it copies the state the actions have just been given. A new
  // button made through Button needs a pair here, or it stays enabled without the right.
  for (auto [button, action] : {std::pair{btnAddGroup, AddGroup}, {btnUpdGroup, UpdGroup}, {btnDelGroup, DelGroup},
                                {btnDelAllGroup, delAllGroup}, {btnAddEmitent, AddEmitent},
                                {btnAddAllEmitent, AddAllEmitent}, {btnDelEmitent, DelEmitent},
                                {btnDelAllEmitent, DelAllEmitent}})
    button->SetEnabled(action->Enabled());
}

// --- Report data set and run -------------------------------------------------------------------------

void TEmitentFrm::AppendReportRecord(TDataSet* Row) {
  // Takes the current row of the list into the report set. The four fields are copied by name, so
  // every list passed in must carry them; AddIssuerFields sees to that.
  DS_TempReport->Append();
  DS_TempReport->FieldByName("RCHECK")->SetAsString("+");
  for (const char* name : {"ID", "NAME", "FIRM_NAME", "NAME_FOR_REPORT"})
    DS_TempReport->FieldByName(name)->SetValue(Row->FieldByName(name)->Value());
  DS_TempReport->FieldByName("CAPTION")->SetValue(Row->FieldByName("Caption")->Value());
  DS_TempReport->Post();
  // The ID is also stored on the server under the key EMITENT, the same key GetReportDataSet
  // clears. The two copies have to hold the same records.
  opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {Variant("EMITENT"), Row->FieldByName("ID")->Value()});
}

TDataSet* TEmitentFrm::GetReportDataSet(TDataSet* DataSet, bool AllChecked) {
  // Both copies are emptied before the list is looked at, so a closed or empty list gives an empty
  // report set and not the records of the previous run.
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {Variant("EMITENT")});
  DS_TempReport->Close();
  DS_TempReport->CreateDataSet();
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return DS_TempReport;
  if (AllChecked) {
    // The walk moves the cursor, and on QGroup each step also reopens the members. Going back to
    // the bookmark restores the place and, with it, the members that belong to it.
    const TBookmark place = DataSet->GetBookmark();
    DataSet->DisableControls();
    // Only the checked rows, whether or not the run loop filtered them.
    TField* mark = DataSet->FindField("RCHECK");
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
      if (!mark || mark->AsString() == "+") AppendReportRecord(DataSet);
    if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
    DataSet->EnableControls();
  } else {
    // A single record is taken from the current row, whatever its mark.
    AppendReportRecord(DataSet);
  }
  // Appending leaves the cursor on the last record, so the set is put back to its start before it
  // is handed over.
  DS_TempReport->First();
  return DS_TempReport;
}

// Reports 0, 1 and 2 run once per issuer or group when their box
// "Разделять (группы) эмитентов по отчетам" is ticked.
bool TEmitentFrm::SplitRule(const TRepCaptionItem& Item) const {
  // Reports are told apart by GUID, and each has its own box. A report not named here answers
  // false and is not split.
  if (SameText(Item.ReportGUID, EmitentServiceReportGUID)) return chkSepareteReport1->Checked();
  if (SameText(Item.ReportGUID, EmitentPriceReportGUID)) return chkSepareteReport2->Checked();
  if (SameText(Item.ReportGUID, EmitentTrnReportGUID)) return chkSepareteReport3->Checked();
  return false;
}

bool TEmitentFrm::RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) {
  // Set anew for each report, since reports in one run can have different boxes; otherwise the
  // choice made for the previous one would carry over.
  SetSplitByRecords(SplitRule(*Item));
  return TZK_DecorBaseForm::RunReportForRecords(Item, Index, Count);
}

bool TEmitentFrm::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool) {
  SetSplitByRecords(SplitRule(*Item));
  // The fourth argument of the caller is ignored and the base gets false in its place.
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, false);
}
