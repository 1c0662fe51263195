/*
 * Lets the operator choose clients, directly or through client groups, and runs one of two reports
 * on them: a list of top-ups, or the creation of top-ups with an optional list of what was
 * created. PageChange switches the current data set between OraQuery1 and qMembers, with qGroups
 * as the master of the latter. ApplyFilter rebuilds the filters from the radio groups and
 * ApplyFirmType appends the firm-type term to the list shown. GetReportDataSet copies the chosen
 * clients into cdsReport, which FormReport hands to the creation call or the report module.
 * FollowGroup must run whenever the current group may have changed, since the members are loaded
 * for one group at a time.
 */
#include "uPostponed_Add.h"

#include <cmath>

#include "CheckLst.h"
#include "DBCtrls.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "Pickers.h"
#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uLongPathFunctions.h"
#include "uParams.h"
#include "uRebateDeskTables.h"
#include "uRebateDeskTexts.h"
#include "uSelectCardsClient.h"
#include "uSleppingTask.h"

namespace {

// FormShow looks for this identifier in the report list to find the entry that depends on the
// creation right.
const char* const CreationGUID = "515A82E1-BABE-41C0-926B-DEF986085A1E";
constexpr int NoClientType = 123;  // no client has it: a filter that shows none

}  // namespace

TfmPostponed_Add::TfmPostponed_Add(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                   const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmPostponed_Add");
  SetCaption("Отложенные пополнения");
  // WHO, IN_WORK and CLIENTTYPE have to stay in the select list even where no column shows them,
  // because the window's filters are written on these names.
  OraQuery1->SetSQLText(
      "SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK,\n"
      "       '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Client_Full_Name,\n"
      "       V.ID, V.NAME, V.WHO, V.IN_WORK, V.INN, V.PASPORT, V.ADRESS, V.DOGOVOR, V.E_MAIL, V.OKPO,\n"
      "       V.ROWID_QUERY, V.NAME_FOR_REPORT, V.CLIENTTYPE\n"
      "FROM &shema.v_bglclient V\n"
      "LEFT JOIN X$ORDER_LINES_REPORT X\n"
      "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = V.ROWID_QUERY\n"
      "&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("order by");
  OraQuery1->MacroByName("FIELD")->SetValue("ID");
  OraQuery1->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  OraQuery1->AfterScroll = [this](TDataSet*) { UpdateTopPanel(); };

  cdsReport = Designed<TClientDataSet>(this, "cdsReport");
  // GetReportDataSet fills these fields by name from whichever list is in use, so a field added
  // here is copied as soon as the source query has a column of that name. ID_GROUP is filled
  // separately, as the client query has no such column.
  for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Client_Full_Name", ftString, 100},
                                  {"INN", ftString, 30}, {"PASPORT", ftString, 100}, {"ADRESS", ftString, 100},
                                  {"DOGOVOR", ftString, 40}, {"ID", ftFloat, 0}, {"NAME", ftString, 120},
                                  {"WHO", ftFloat, 0}, {"IN_WORK", ftFloat, 0}, {"OKPO", ftString, 10},
                                  {"ID_GROUP", ftFloat, 0}, {"NAME_FOR_REPORT", ftString, 500}})
    cdsReport->FieldDefs().Add(name, type, size, false);

  pcClients = Designed<TPageControl>(this, "pcClients", TabSheet1);
  pcClients->Align = alClient;
  pcClients->Style = tsFlatButtons;
  tsClients = Designed<TTabSheet>(this, "tsClients");
  tsClients->SetPageControl(pcClients);
  tsClients->SetCaption("Клиенты");
  dsClients = Designed<TDataSource>(this, "dsClients");
  dsClients->SetDataSet(OraQuery1);
  grdClients = Designed<TDBGrid>(this, "grdClients", tsClients);
  grdClients->SetDataSource(dsClients);
  grdClients->ReadOnly = true;
  grdClients->SetHint("Клиенты");
  auto* bar = Designed<TToolBar>(this, "tbClients", tsClients);
  Designed<TDBNavigator>(this, "navClients", bar)->SetDataSource(dsClients);
  auto button = [this, bar](const char* Name, const char* Hint, std::function<void()> Do) {
    auto* b = Designed<TToolButton>(this, Name, bar);
    b->SetHint(Hint);
    b->ShowHint = true;
    b->OnClick = [Do](TObject*) { Do(); };
  };
  // The page is asked at the click, not when the button is built, so marking acts on the grid in
  // use at that moment.
  button("btnCheckAll", "Выделить все", [this] { CheckAll(GroupsPage() ? grdGroups : grdClients); });
  button("btnUnCheckAll", "Снять выделение", [this] { UnCheckAll(GroupsPage() ? grdGroups : grdClients); });
  button("btnInvert", "Обратить выделение", [this] { InvertCheck(GroupsPage() ? grdGroups : grdClients); });

  // Client groups (marked as the clients are) and the clients of the current one.
  qGroups = Designed<TOraQuery>(this, "qGroups");
  qGroups->SetSQLText(
      "SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK,\n"
      "       '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Group_Full_Name, V.ID, V.WHO, V.NAME, V.ROWID_QUERY\n"
      "FROM &shema.V_GROUP V\n"
      "LEFT JOIN X$ORDER_LINES_REPORT X\n"
      "  ON X.GUID_SERVICE = &GUID_SERVICE AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = V.ROWID_QUERY\n"
      "ORDER BY V.NAME");
  qGroups->SQLUpdate().SetText("BEGIN\nNULL;\nEND;");
  // The members are loaded before the top panel is refreshed, so the panel is updated with the new
  // group's clients in place.
  qGroups->AfterScroll = [this](TDataSet*) {
    FollowGroup();
    UpdateTopPanel();
  };
  qMembers = Designed<TOraQuery>(this, "qMembers");
  // A group is identified by ID and WHO together, hence the two parameters. RCHECK is the constant
  // '+': members carry no marks of their own, the mark belongs to the group.
  qMembers->SetSQLText(
      "SELECT V.ID, V.WHO, V.ID_GROUP, V.IN_WORK, V.NAME, V.PASPORT, V.ADRESS, V.DOGOVOR, V.INN, V.OKPO,\n"
      "       V.NAME_FOR_REPORT, V.E_MAIL, '+' AS RCHECK, V.CLIENTTYPE,\n"
      "       '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Client_Full_Name\n"
      "FROM &shema.V_GRPCLIENT V\n"
      "WHERE V.ID_GROUP = :PID_GROUP AND V.WHO = :PWHO\n"
      "ORDER BY V.ID");
  // The types are declared in advance because the parameters have no values until FollowGroup sets
  // them.
  qMembers->ParamByName("PID_GROUP")->SetDataType(ftFloat);
  qMembers->ParamByName("PWHO")->SetDataType(ftFloat);
  tsGroups = Designed<TTabSheet>(this, "tsGroups");
  tsGroups->SetPageControl(pcClients);
  tsGroups->SetCaption("Группы клиентов");
  auto grid = [this](const char* Name, TDataSource*& Source, TDataSet* DataSet, const char* Hint) {
    // Skips the prefix "grd" of the grid's name, so "grdGroups" gives the source name "dsGroups".
    // A grid name passed here must therefore start with exactly three prefix characters. The new
    // source is handed back through the reference parameter.
    Source = Designed<TDataSource>(this, (std::string("ds") + (Name + 3)).c_str());
    Source->SetDataSet(DataSet);
    auto* g = Designed<TDBGrid>(this, Name, tsGroups);
    g->SetDataSource(Source);
    g->ReadOnly = true;
    g->SetHint(Hint);
    return g;
  };
  grdGroups = grid("grdGroups", dsGroups, qGroups, "Группы клиентов");
  grdMembers = grid("grdMembers", dsMembers, qMembers, "Клиенты");
  pcClients->OnChange = [this](TObject*) { PageChange(); };

  alPostponed = Designed<TActionList>(this, "alPostponed");
  actSelectByGroup = Designed<TAction>(this, "actSelectByGroup");
  actSelectByGroup->SetActionList(alPostponed);
  actSelectByGroup->SetHint("Выделить по группе клиентов");
  // Selecting by group marks rows of OraQuery1, so it is offered only while the clients page is in
  // use.
  actSelectByGroup->OnUpdate = [this](TObject*) { actSelectByGroup->SetEnabled(!GroupsPage()); };
  actSelectByGroup->OnExecute = [this](TObject*) {
    PickerLib::GetSelClientByGroup(Session, Shema, OraQuery1, rgClientKind->ItemIndex() == 0);
  };
  // The action is updated first so that Enabled reflects the page now open, not the one at the
  // last idle update.
  button("btnSelectByGroup", "Выделить по группе клиентов", [this] {
    actSelectByGroup->Update();
    if (actSelectByGroup->Enabled()) actSelectByGroup->Execute();
  });

  auto radio = [this](TWinControl* Parent, const char* Name, const char* Caption,
                      std::initializer_list<const char*> Items) {
    auto* group = Designed<TRadioGroup>(this, Name, Parent);
    group->SetCaption(Caption);
    for (const char* item : Items) group->Items().Add(item);
    // The first item is chosen before the callers attach any OnClick, so building the window does
    // not start a filter.
    group->SetItemIndex(0);
    return group;
  };
  auto check = [this](TWinControl* Parent, const char* Name, const char* Caption, bool Checked) {
    auto* box = Designed<TCheckBox>(this, Name, Parent);
    box->SetCaption(Caption);
    box->SetChecked(Checked);
    return box;
  };
  rgClientKind = radio(pnlFilter, "rgClientKind", "Клиенты", {"Фирмы", "Частные лица"});
  rgClientState = radio(pnlFilter, "rgClientState", "Состояние клиентов", {"В работе", "Не в работе", "Все"});
  // Both groups change the base filter, so a click rebuilds it in full; the firm-type boxes only
  // swap their own term.
  for (TRadioGroup* group : {rgClientKind, rgClientState})
    group->OnClick = [this](TObject*) {
      ApplyFilter();
      UpdateTopPanel();
    };
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", pnlFilter);
  gbFirmType->SetCaption("Тип фирмы");
  auto firmType = [this](const char* Name, const char* Caption, int Value, bool Checked) {
    auto* box = Designed<TCheckBox>(this, Name, gbFirmType);
    box->SetCaption(Caption);
    // Tag carries the CLIENTTYPE value that FirmTypeTerm writes into the filter, so the caption
    // can change freely but this number cannot.
    box->Tag = Value;
    // The state and the colour are set before OnClick is attached; the handler would otherwise
    // filter while the window is still being built.
    box->SetChecked(Checked);
    box->Font.Color = Checked ? clBlue : clBlack;
    box->OnClick = [this, box](TObject*) {
      box->Font.Color = box->Checked() ? clBlue : clBlack;
      ApplyFirmType();
    };
    return box;
  };
  chkTypeClient = firmType("chkTypeClient", "Клиент", 0, true);
  chkTypeConsignee = firmType("chkTypeConsignee", "Грузополучатель", 1, false);
  chkTypeBuyer = firmType("chkTypeBuyer", "Покупатель", 2, false);
  RepItemBox->OnDrawItem = [this](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
    DrawReportItem(Index, Rect, State);
  };

  auto page = [this](const char* Name) {
    auto* sheet = Designed<TTabSheet>(this, Name);
    sheet->SetPageControl(ParamPageControl);
    auto* box = Designed<TGroupBox>(this, (std::string("gb") + Name).c_str(), sheet);
    box->Align = alClient;
    return std::pair{sheet, box};
  };
  auto [op, opBox] = page("tsOP");
  tsOP = op;
  rgDeadline = radio(opBox, "rgDeadline", "", {"Все ОП", "Не просроченные", "Просроченные"});
  chkGenerated = check(opBox, "chkGenerated", "Сформированные", true);
  chkSent = check(opBox, "chkSent", "Отправленные", true);
  chkRealized = check(opBox, "chkRealized", "Реализованные", true);
  chkReturned = check(opBox, "chkReturned", "Возвращенные", true);
  auto [creation, creationBox] = page("tsCreation");
  tsCreation = creation;
  auto* validity = Designed<TGroupBox>(this, "gbValidity", creationBox);
  validity->SetCaption("Период действия ОП");
  dtpFrom = Designed<TDateTimePicker>(this, "dtpFrom", validity);
  dtpTo = Designed<TDateTimePicker>(this, "dtpTo", validity);
  chkCreationReport = check(creationBox, "chkCreationReport", "Выводить отчет по ОП", false);
  chkSplitClients = check(pnlRepParams, "chkSplitClients", "Разделять клиентов", false);
  chkSplitClients->OnClick = [this](TObject*) { SetSplitByRecords(chkSplitClients->Checked()); };
}

TfmPostponed_Add::~TfmPostponed_Add() = default;

void TfmPostponed_Add::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  // Only stores the right. FormShow applies it to the report list, which is not filled until
  // FormCreate.
  FuncAccessList->Add([this](bool Enabled) { FCreationAllowed = Enabled; });
}

void TfmPostponed_Add::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  FillReportList(PostponedReportTable, 2, true);
  SetReportFormats("Excel");
  SetMasterPageControl(pcClients);
  SetCurrentDataSet(OraQuery1);
  RunByMasters = false;
  KeyFieldName = "Client_Full_Name";
}

void TfmPostponed_Add::FormShow(TObject* Sender) {
  // The validity period starts as today up to five days ahead, and is set anew on each show.
  dtpFrom->SetDate(Date());
  dtpTo->SetDate(Date() + 5);
  TZK_DecorBaseForm::FormShow(Sender);
  pcClients->SetActivePage(tsClients);
  // Called directly because setting the page in code need not raise OnChange, and the lists are
  // opened and filtered there.
  PageChange();
  // The firm types as the operator left them (a restored box filters anew).
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
  if (RepItemBox->Items().Count() > 0) {
    RepItemBox->SetItemIndex(0);
    SelectParamPage(GetReportPageIndex(0));
  }
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report || !SameText(report->ReportGUID(), CreationGUID)) continue;
    // Without the right the entry is disabled and also unticked, since a tick set earlier would
    // otherwise remain on a disabled entry.
    RepItemBox->SetItemEnabled(i, FCreationAllowed);
    if (!FCreationAllowed) RepItemBox->SetChecked(i, false);
  }
}

void TfmPostponed_Add::FormDestroy(TObject* Sender) {
  // Stored under the same schema and form name that FormShow loads from, and before the base class
  // takes the window down.
  SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
  TZK_DecorBaseForm::FormDestroy(Sender);
}

// Draws the creation report, index 1, in bold red so that it stands out from the plain report. On
// a selected row the colour is left alone, keeping the text readable on the selection background.
void TfmPostponed_Add::DrawReportItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas& canvas = RepItemBox->Canvas;
  TReportObject* report = GetReportObject(Index);
  if (report && report->ReportIndex() == 1) {
    canvas.Font.Style = fsBold;
    if (!(State & odSelected)) canvas.Font.Color = clRed;
  }
  // The background goes first; filling after the text would erase it.
  canvas.FillRect(Rect);
  canvas.TextOut(Rect.Left + 2, Rect.Top, RepItemBox->Items()[Index]);
}

// Switches the window between two sets of data. On the groups page qGroups is the master and its
// members are the current list; on the clients page there is no master. The filter comes last
// because ApplyFirmType works on the current data set chosen here.
void TfmPostponed_Add::PageChange() {
  const bool groups = GroupsPage();
  if (groups) {
    if (!qGroups->Active()) qGroups->Open();
    SetMasterDataSet(qGroups);
    FollowGroup();
    SetCurrentDataSet(qMembers);
  } else {
    SetMasterDataSet(nullptr);
    SetCurrentDataSet(OraQuery1);
    if (!OraQuery1->Active()) OraQuery1->Open();
  }
  RunByMasters = groups;
  UpdateTopPanel();
  ApplyFilter();
}

// Loads the members of the current group. It is called from the scroll handler, the page change,
// the filter and the report copy, so it has to be cheap to repeat.
void TfmPostponed_Add::FollowGroup() {
  if (!qGroups->Active()) return;
  // With no group shown the members are closed; the clients of the previous group would otherwise
  // stay on screen and go into a report.
  if (qGroups->IsEmpty()) {
    qMembers->Close();
    return;
  }
  const Variant id = qGroups->FieldByName("ID")->Value(), who = qGroups->FieldByName("WHO")->Value();
  // Same group as already loaded: nothing is reopened, and the operator keeps the position in the
  // members list. The keys are compared as text, so a difference in the numeric type of the
  // variants does not matter.
  if (qMembers->Active() && VarToStr(qMembers->ParamByName("PID_GROUP")->Value()) == VarToStr(id) &&
      VarToStr(qMembers->ParamByName("PWHO")->Value()) == VarToStr(who))
    return;
  // The grid is detached while the query is closed and reopened, so it is not redrawn in between.
  qMembers->DisableControls();
  qMembers->Close();
  qMembers->ParamByName("PID_GROUP")->SetValue(id);
  qMembers->ParamByName("PWHO")->SetValue(who);
  qMembers->Open();
  qMembers->EnableControls();
}

// Builds the condition for the ticked firm types, ready to be appended to Filter. With boxes 0 and
// 2 ticked and the filter "IN_WORK=1" the result is " AND ( (CLIENTTYPE = 0) OR  (CLIENTTYPE =
// 2))"; with a blank filter the leading " AND " is left out. The outer brackets are needed, as AND
// binds more tightly than OR.
std::string TfmPostponed_Add::FirmTypeTerm(const std::string& Filter) const {
  const bool blank = Trim(Filter).empty();
  std::string terms;
  for (TCheckBox* box : {chkTypeClient, chkTypeConsignee, chkTypeBuyer})
    if (box->Checked()) terms += " OR " + Format(" (CLIENTTYPE = %d)", {box->Tag});
  // No box ticked must show no firm. An empty term would do the opposite and show them all.
  if (terms.empty()) return Format(blank ? "(CLIENTTYPE = %d)" : " AND (CLIENTTYPE = %d)", {NoClientType});
  // Each part was added with a leading " OR ", so the first four characters are dropped.
  return (blank ? "(" : " AND (") + terms.substr(4) + ")";
}

// The firm-type term replaces the one added last to the clients shown,
// while firms are shown.
void TfmPostponed_Add::ApplyFirmType() {
  // Firm types apply to firms only, so the box is hidden and the term left empty for private
  // persons.
  gbFirmType->SetVisible(rgClientKind->ItemIndex() == 0);
  TDataSet* list = CurrentDataSet();
  if (!list) return;
  std::string filter = list->Filter();
  // The old term is cut only when the filter still ends with it. For "WHO=1 AND ( (CLIENTTYPE =
  // 0))" this leaves "WHO=1", to which the new term is added; without the cut each click would
  // append one more condition.
  if (!FFirmTypeTerm.empty() && filter.size() >= FFirmTypeTerm.size() &&
      filter.compare(filter.size() - FFirmTypeTerm.size(), FFirmTypeTerm.size(), FFirmTypeTerm) == 0)
    filter.resize(filter.size() - FFirmTypeTerm.size());
  // Remembered with its leading " AND ", so the next call removes the whole addition.
  FFirmTypeTerm = rgClientKind->ItemIndex() == 0 ? FirmTypeTerm(filter) : std::string();
  filter += FFirmTypeTerm;
  // Filtering is off while the text changes and comes back on only for a filter that is not blank.
  list->SetFiltered(false);
  list->SetFilter(filter);
  list->SetFiltered(!Trim(filter).empty());
}

void TfmPostponed_Add::ApplyFilter() {
  if (!GroupsPage()) {
    // The base class is to set a filter without the firm-type term, so the remembered one is
    // forgotten before ApplyFirmType adds it again.
    FFirmTypeTerm.clear();
    TZK_DecorBaseForm::ApplyFilter();
    ApplyFirmType();
    return;
  }
  // Leaves a data set alone when its filter is already as wanted, which avoids filtering again and
  // losing the current row.
  auto set = [](TDataSet* DataSet, const std::string& Text) {
    if (Text == DataSet->Filter() && DataSet->Filtered() == !Text.empty()) return;
    DataSet->SetFiltered(false);
    DataSet->SetFilter(Text);
    DataSet->SetFiltered(!Text.empty());
  };
  // On this page the conditions are divided: marks and client kind select the groups, while the
  // state and the firm type select the members.
  std::string groups = GetRCheckFilter();
  const std::string type = GetTypeFilter();
  if (!type.empty()) groups += (groups.empty() ? "" : " AND ") + type;
  set(qGroups, groups);
  set(qMembers, GetStateFilter());
  // The members' filter now holds the state condition alone, so there is no old term left to cut.
  FFirmTypeTerm.clear();
  // The new filter may have moved qGroups to another row, so the members are matched to it before
  // the firm type narrows them.
  FollowGroup();
  ApplyFirmType();
  UpdateTopPanel();
}

bool TfmPostponed_Add::HasCheckedRecords() {
  if (!GroupsPage()) return TZK_DecorBaseForm::HasCheckedRecords();
  // Searches only the groups the filter lets through. Lookup gives an empty or null value when
  // none of them is marked.
  return qGroups->Active() && !qGroups->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
}

// A run on the groups page works on the clients of the groups.
bool TfmPostponed_Add::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool) {
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, true);
}

void TfmPostponed_Add::SetParamPage(int Index) {
  if (Index == 0) ParamPageControl->SetActivePage(tsOP);
  // Any other index leaves the page shown as it is.
  if (Index == 1) ParamPageControl->SetActivePage(tsCreation);
}

std::string TfmPostponed_Add::GetNoRecordCaption() { return "< " + TranslateAplText(rdt::rstrNoClients) + " >"; }

std::string TfmPostponed_Add::GetStateFilter() {
  switch (rgClientState->ItemIndex()) {
    case 0: return "IN_WORK=1";
    case 1: return "IN_WORK=0";
    // "All" adds no condition; callers must allow for the empty string.
    default: return {};
  }
}

std::string TfmPostponed_Add::GetTypeFilter() { return rgClientKind->ItemIndex() == 0 ? "WHO=1" : "WHO=0"; }

// Refills the shared copy and returns it open, possibly empty. On the groups page with all rows
// asked for and no split by records it walks through the groups; otherwise it copies the given
// data set, in full or just its current row.
TDataSet* TfmPostponed_Add::GetReportDataSet(TDataSet* DataSet, bool AllRows) {
  cdsReport->Close();
  cdsReport->CreateDataSet();
  const bool groups = GroupsPage();
  auto copyFrom = [this](TDataSet* Rows, const Variant& Group) {
    cdsReport->Append();
    // Works through the target's fields, so columns found only in the source are ignored and
    // target fields the source lacks stay null. The mark is set to '+' regardless of the source.
    for (TField* field : cdsReport->Fields()) {
      if (SameText(field->FieldName(), "RCHECK")) {
        field->SetAsString("+");
      } else if (SameText(field->FieldName(), "ID_GROUP")) {
        field->SetValue(Group);
      } else if (TField* source = Rows->FindField(field->FieldName())) {
        field->SetValue(source->Value());
      }
    }
    cdsReport->Post();
  };
  // The group number given to rows copied from the passed data set: the current group on the
  // groups page, and 0 when there is none.
  const Variant group = groups && qGroups->Active() && !qGroups->IsEmpty() ? qGroups->FieldByName("ID")->Value()
                                                                           : Variant(0.0);
  // Every client of every group shown (the members reload as the group moves).
  if (groups && AllRows && !GetSplitByRecords() && qGroups->Active()) {
    const TBookmark position = qGroups->GetBookmark();
    qGroups->DisableControls();
    for (qGroups->First(); !qGroups->Eof(); qGroups->Next()) {
      // Loads this group's members if the scroll has not done so already; for a group that is
      // loaded the call returns at once. A client in two groups is copied twice, each time with
      // that group's ID. The filters on both lists stay in force during the walk.
      FollowGroup();
      if (!qMembers->Active()) continue;
      for (qMembers->First(); !qMembers->Eof(); qMembers->Next())
        copyFrom(qMembers, qGroups->FieldByName("ID")->Value());
    }
    // Checked because the bookmarked row may no longer be available.
    if (qGroups->BookmarkValid(position)) qGroups->GotoBookmark(position);
    qGroups->EnableControls();
    // Brings the members back in line with the restored group.
    FollowGroup();
    cdsReport->First();
    return cdsReport;
  }
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return cdsReport;
  auto copy = [&copyFrom, DataSet, &group] { copyFrom(DataSet, group); };
  if (AllRows) {
    const TBookmark position = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) copy();
    DataSet->GotoBookmark(position);
  } else {
    copy();
  }
  cdsReport->First();
  return cdsReport;
}

// Shared by both reports: the plain one passes the period chosen by the operator, the creation one
// passes the moments just before and after the creation. All settings are made before Prepare.
IEXLReportDMPtr TfmPostponed_Add::NewTopUpsReport(TRepCaptionItem* Item, TDateTime Begin, TDateTime End) {
  auto* module = TEXLBaseMGComReportDM::CreateEx<TEXLSleppingTask>(this, Session, Shema, ReportDataSet());
  IEXLReportDMPtr result = module->GetInterface();
  module->ShowGenerated = chkGenerated->Checked();
  module->ShowSent = chkSent->Checked();
  module->ShowRealized = chkRealized->Checked();
  module->ShowReturned = chkReturned->Checked();
  module->ShowOP = 1;
  module->ShowOS = 0;
  // With no item chosen the index is -1, which is raised to 0, the item for all top-ups.
  module->Deadline = std::max(0, rgDeadline->ItemIndex());
  module->Who = GetClientKind();
  if (module->GetTitle().empty()) module->SetTitle(Item->Caption);
  module->SetPeriod(Begin, End);
  module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
  result->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
  module->Prepare();
  return result;
}

// Returns the prepared report, or null when there is nothing to output: a wrong validity period,
// creation without a report, or an unknown index.
IEXLReportDMPtr TfmPostponed_Add::FormReport(TRepCaptionItem* Item) {
  switch (Item->ReportIndex) {
    case 0: return NewTopUpsReport(Item, GetBeginDate(), GetEndDate());
    case 1: {
      // Refused before anything is created. Equal dates pass, giving a period of one day.
      if (dtpTo->Date() < dtpFrom->Date()) {
        ShowMessageBox(TranslateAplText(rdt::rstr_msg_DateBeginMustBigestDateEnd),
                       TranslateAplText(rdt::rstr_msg_ErrorParamOfReport), 2);
        if (dtpFrom->CanFocus()) dtpFrom->SetFocus();
        return nullptr;
      }
      // The client's name is passed on only when the run concerns a single client; otherwise the
      // caption stays empty.
      const bool single = GetSplitByRecords() || ReportSettings1->UseCurrentRecord();
      const std::string caption =
          single && ReportDataSet() ? ReportDataSet()->FieldByName("Client_Full_Name")->AsString() : std::string();
      // The database stamps the creations to the (nearest) second.
      const double second = 1.0 / 86400;
      // Widens the window by at least a second on each side, so rounded stamps still fall inside.
      // If creation starts and ends at 12:00:00.4, started is 11:59:59 and finished is 12:00:02.
      const TDateTime started = std::floor(Now().Value / second) * second - second;
      // The end of each period is passed before its beginning. A false result is recorded as no
      // data, and the code then goes on to the optional report.
      if (!RunCreationOP(Session, Shema, ReportDataSet(), caption, dtpTo->Date(), dtpFrom->Date(), GetEndDate(),
                         GetBeginDate(), GetClientKind()))
        AddResult(rrkNoData, *Item, TranslateAplText(rdt::rstr_NoCompensation));
      const TDateTime finished = std::ceil(Now().Value / second) * second + second;
      // The creation has already run at this point; only its report is skipped, and
      // RefusalRecorded is set along with the null result.
      if (!chkCreationReport->Checked()) {
        RefusalRecorded = true;
        return nullptr;
      }
      // NewTopUpsReport uses the caption for a module without a title, so it is replaced before
      // that call.
      Item->Caption = TranslateAplText(rdt::rstr_ClientsDR);
      return NewTopUpsReport(Item, started, finished);
    }
    default:
      ShowMessageKind(Format(TranslateAplText(rstr_rep_not_reliaz), {Item->Caption}), mkConfirmation);
      return nullptr;
  }
}

// True when exactly one client is marked; that client becomes the current row.
bool TfmPostponed_Add::OneCheckedClient() {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return false;
  int count = 0;
  // Counting moves the cursor through every row the filter shows, so the position is kept and the
  // controls are disabled meanwhile.
  const TBookmark place = OraQuery1->GetBookmark();
  OraQuery1->DisableControls();
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    if (OraQuery1->FieldByName("RCHECK")->AsString() == "+") ++count;
  if (OraQuery1->BookmarkValid(place)) OraQuery1->GotoBookmark(place);
  OraQuery1->EnableControls();
  // Moves the cursor on purpose and after the position was restored: GetReportFileName then reads
  // the client's name from the current row. With no mark or several, the operator's row stays
  // current.
  if (count == 1) OraQuery1->Locate("RCHECK", Variant("+"));
  return count == 1;
}

// Builds the path as folder, date, client part and the base file name, the last three joined by
// "_". The client part and the client's own folder are used only when the report concerns one
// client.
std::string TfmPostponed_Add::GetReportFileName(int ItemIndex) {
  const std::string baseName = TZK_DecorBaseForm::GetReportFileName(ItemIndex);
  std::string folder = ExtractFilePath(baseName);
  const std::string file = ExtractFileName(baseName);
  const bool current = ReportSettings1->UseCurrentRecord();
  const bool split = GetSplitByRecords();
  TDataSet* rows = CurrentDataSet();
  // The order of the tests matters: OneCheckedClient walks the list and may move the cursor, so it
  // runs only when neither split nor current-record mode has settled the question, and only on the
  // clients page.
  const bool one = split || current || (rows == OraQuery1 && OneCheckedClient());
  std::string part;
  if (one && rows && rows->Active() && !rows->IsEmpty()) {
    // A client's name only ever as a cleaned name part: never "." or "..".
    const std::string name = CorrectFileName(rows->FieldByName("NAME")->AsString(), false);
    // The client's own folder is created here, ahead of saving, but not when the report goes out
    // by mail.
    if (ParamByName("FACT_AUTOSAVE&AddNameToPath")->GetAsBoolean() && ReportSettings1->RepMode() != rmEMail) {
      folder += name + PathDelim;
      LongForceDirectories(folder);
    }
    // A run on the current record gets no client part in the file name, though it may still get
    // the client's folder. Otherwise the setting chooses: 0 takes DOGOVOR, any other value the
    // name.
    if (!current)
      part = ParamByName("FACT_AUTOSAVE&AmntRepName")->GetAsInteger() == 0
                 ? CorrectFileName(rows->FieldByName("DOGOVOR")->AsString(), false)
                 : name;
  }
  std::string prefix;
  // The date is the end of the period while Panel5 is visible, and today's date otherwise.
  if (GetFactUseData()) prefix += FormatDateTime("yyyy-mm-dd", Panel5->Visible() ? GetEndDate() : Date()) + "_";
  if (!part.empty()) prefix += part + "_";
  // The whole path is cleaned once more, since the prefix and the base name were joined after the
  // client part was cleaned.
  return CorrectFileNameOfPath(folder + prefix + file);
}
