/*
 * Lists clients, either directly or through their groups, and opens the discount information of
 * the chosen one. Changes of page, radio group or check box lead to ApplyClientFilter, which
 * builds the dataset filters from the current state of the controls. On the groups page,
 * FollowGroup keeps the members query in step with the current group by reopening it with that
 * group's keys. The ShowFiltered flag and the firm type checks are saved in FormDestroy and
 * restored at the next opening.
 */
#include "uDiscontInfo.h"

#include "DBCtrls.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uDisInfoFilter.h"

TfmDiscontInfo::TfmDiscontInfo(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                               const char* AIconName)
    : TMainBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmDiscontInfo");
  SetCaption("Информация по скидкам");
  // Client_Full_Name puts the id in front of the name, as in "[15] Name". The members query builds
  // the same column, so actView can read it from either list.
  OraQuery1->SetSQLText(
      "SELECT V.*, '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Client_Full_Name\n"
      "FROM &SHEMA.v_bglclient V\n"
      "ORDER BY V.ID");
  qGroups = Designed<TOraQuery>(this, "qGroups");
  qGroups->SetSQLText(
      "SELECT V.*, '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Group_Full_Name\n"
      "FROM &SHEMA.V_GROUP V\n"
      "ORDER BY V.NAME");
  qMembers = Designed<TOraQuery>(this, "qMembers");
  qMembers->SetSQLText(
      "SELECT V.ID, V.WHO, V.ID_GROUP, V.IN_WORK, V.NAME, V.PASPORT, V.ADRESS, V.DOGOVOR, V.INN, V.OKPO,\n"
      "       V.NAME_FOR_REPORT, V.CLIENTTYPE, '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Client_Full_Name\n"
      "FROM &SHEMA.V_GRPCLIENT V\n"
      "WHERE V.ID_GROUP = :PID_GROUP AND V.WHO = :PWHO\n"
      "ORDER BY V.ID");
  qMembers->ParamByName("PID_GROUP")->SetDataType(ftFloat);
  qMembers->ParamByName("PWHO")->SetDataType(ftFloat);
  // Moving to another group and refreshing the groups can both change the current row, so both
  // events lead to FollowGroup.
  qGroups->AfterScroll = [this](TDataSet*) { FollowGroup(); };
  qGroups->AfterRefresh = [this](TDataSet*) { FollowGroup(); };

  pcClients = Designed<TPageControl>(this, "pcClients", this);
  pcClients->Align = alClient;
  pcClients->Style = tsFlatButtons;
  auto sheet = [this](const char* Name, const char* Caption) {
    auto* page = Designed<TTabSheet>(this, Name);
    page->SetPageControl(pcClients);
    page->SetCaption(Caption);
    return page;
  };
  tsClients = sheet("tsClients", "Клиенты");
  tsGroups = sheet("tsGroups", "Группы клиентов");
  pcClients->OnChange = [this](TObject*) { PageChange(); };
  auto grid = [this](const char* Name, TWinControl* Parent, TDataSource*& Source, TDataSet* DataSet,
                     const char* Hint) {
    // Skipping the first three characters drops "grd", so "grdClients" gets the source
    // "dsClients". Names passed here must keep a three-letter prefix.
    Source = Designed<TDataSource>(this, (std::string("ds") + (Name + 3)).c_str());
    Source->SetDataSet(DataSet);
    auto* g = Designed<TDBGrid>(this, Name, Parent);
    g->SetDataSource(Source);
    g->ReadOnly = true;
    g->SetHint(Hint);
    return g;
  };
  grdClients = grid("grdClients", tsClients, dsClients, OraQuery1, "Клиенты");
  grdGroups = grid("grdGroups", tsGroups, dsGroups, qGroups, "Группы клиентов");
  grdMembers = grid("grdMembers", tsGroups, dsMembers, qMembers, "Клиенты");
  Designed<TDBNavigator>(this, "navMembers", tsGroups)->SetDataSource(dsMembers);
  navClients = Designed<TDBNavigator>(this, "navClients", this);
  navClients->SetDataSource(dsClients);

  auto radio = [this](const char* Name, const char* Caption, std::initializer_list<const char*> Items) {
    auto* group = Designed<TRadioGroup>(this, Name, this);
    group->SetCaption(Caption);
    for (const char* item : Items) group->Items().Add(item);
    // The index is set before OnClick is assigned. A click raised here would run ApplyClientFilter
    // while the controls it reads are still being created.
    group->SetItemIndex(0);
    group->OnClick = [this](TObject*) { ApplyClientFilter(); };
    return group;
  };
  rgClientKind = radio("rgClientKind", "  Клиенты  ", {"Фирмы", "Частные лица", "Все"});
  rgClientState = radio("rgClientState", "  Состояние клиентов  ", {"В работе", "Не в работе", "Все"});
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", this);
  gbFirmType->SetCaption("Тип фирмы");
  auto check = [this](const char* Name, const char* Caption, bool Checked) {
    auto* box = Designed<TCheckBox>(this, Name, gbFirmType);
    box->SetCaption(Caption);
    // As with the radio groups, the initial state comes before the handler. The handler repeats
    // the colouring because a check may change later, by the operator or when the saved state is
    // loaded.
    box->SetChecked(Checked);
    box->Font.Color = Checked ? clBlue : clBlack;
    box->OnClick = [this, box](TObject*) {
      box->Font.Color = box->Checked() ? clBlue : clBlack;
      ApplyClientFilter();
    };
    return box;
  };
  chkTypeClient = check("chkTypeClient", "Клиент", true);
  chkTypeConsignee = check("chkTypeConsignee", "Грузополучатель", false);
  chkTypeBuyer = check("chkTypeBuyer", "Покупатель", false);

  alDiscontInfo = Designed<TActionList>(this, "alDiscontInfo");
  actView = Designed<TAction>(this, "actView");
  actView->SetActionList(alDiscontInfo);
  actView->SetCaption("Просмотр");
  actView->SetHint("Информация по скидкам");
  // The action follows whichever list ClientList() returns, so it is disabled while that list is
  // closed or empty; OnExecute relies on this and reads the current row unchecked.
  actView->OnUpdate = [this](TObject*) { actView->SetEnabled(ClientList()->Active() && !ClientList()->IsEmpty()); };
  actView->OnExecute = [this](TObject*) {
    TOraQuery* list = ClientList();
    ShowClientDiscounts(Session, Shema, list->FieldByName("WHO")->AsInteger(), list->FieldByName("ID")->AsFloat(),
                        list->FieldByName("Client_Full_Name")->AsString());
  };
  for (TDBGrid* clients : {grdClients, grdMembers})
    clients->OnDblClick = [this](TObject*) {
      // The enabled state may be out of date at the moment of the double click, so it is
      // recomputed before it is tested.
      actView->Update();
      if (actView->Enabled()) actView->Execute();
    };
}

void TfmDiscontInfo::FormCreate(TObject* Sender) {
  TMainBaseForm::FormCreate(Sender);
  Variant showFiltered;
  // The flag is only read here, with false as its default; FormShow acts on it once the client
  // query is open.
  GetSetting(Shema, Name(), "ShowFiltered", showFiltered, "", skBoolean, false);
  FShowFiltered = showFiltered.AsBoolean();
}

void TfmDiscontInfo::FormShow(TObject* Sender) {
  TMainBaseForm::FormShow(Sender);
  if (!OraQuery1->Active()) OraQuery1->Open();
  // The operator's own filter of the clients, when it was on at the last closing.
  if (FShowFiltered) {
    if (grdClients->CanFocus()) SetActiveControl(grdClients);
    Filter();
  }
  // The page is chosen before PageChange, which takes the dataset, the navigator and the filter
  // from the active page.
  pcClients->SetActivePage(tsClients);
  PageChange();
  // The firm types as the operator left them (a restored box filters anew).
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
}

void TfmDiscontInfo::FormDestroy(TObject* Sender) {
  // The settings are written before the inherited FormDestroy, while the form's controls and state
  // can still be read.
  SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
  SetSetting(Shema, Name(), "ShowFiltered", "", MainFiltered);
  TMainBaseForm::FormDestroy(Sender);
}

// The clients query is opened here if needed, but the members query is not: it needs a group's
// keys, so FollowGroup opens it, reached through ApplyClientFilter. The shared navigator moves the
// groups on the groups page, where the members have a navigator of their own.
void TfmDiscontInfo::PageChange() {
  TOraQuery* list = OraQuery1;
  if (GroupsPage()) {
    if (!qGroups->Active()) qGroups->Open();
    list = qMembers;
  }
  SetCurrentDataSet(list);
  navClients->SetDataSource(GroupsPage() ? dsGroups : dsClients);
  if (!list->Active() && list != qMembers) list->Open();
  ApplyClientFilter();
}

void TfmDiscontInfo::FollowGroup() {
  if (!qGroups->Active()) return;
  // A filter on the groups can leave none of them. Closing the members then keeps those of a
  // former group from staying on screen, and the next group found opens the query again.
  if (qGroups->IsEmpty()) {
    qMembers->Close();
    return;
  }
  const Variant id = qGroups->FieldByName("ID")->Value(), who = qGroups->FieldByName("WHO")->Value();
  // The same group can be reported more than once, by scrolling and by the filter. Comparing both
  // keys as text avoids a needless query and also copes with Null.
  if (qMembers->Active() && VarToStr(qMembers->ParamByName("PID_GROUP")->Value()) == VarToStr(id) &&
      VarToStr(qMembers->ParamByName("PWHO")->Value()) == VarToStr(who))
    return;
  // The grid is detached while the query is closed and reopened, so it does not redraw for the
  // intermediate empty state.
  qMembers->DisableControls();
  qMembers->Close();
  qMembers->ParamByName("PID_GROUP")->SetValue(id);
  qMembers->ParamByName("PWHO")->SetValue(who);
  qMembers->Open();
  qMembers->EnableControls();
}

// Kind and state, then the firm type while firms are shown: the checked
// types, type 3 too for every client; none checked shows no firm.
void TfmDiscontInfo::ApplyClientFilter() {
  auto join = [](std::string Text, const std::string& Term) {
    if (!Term.empty()) Text += (Text.empty() ? "" : " AND ") + Term;
    return Text;
  };
  auto setFilter = [](TDataSet* DataSet, const std::string& Text) {
    // An unchanged text returns early, so clicks that do not alter the result leave the dataset
    // and its current row alone.
    if (Text == DataSet->Filter()) return;
    // Filtering is switched off before the text changes and on again only for a non-empty text, so
    // the dataset is not refiltered halfway.
    DataSet->SetFiltered(false);
    DataSet->SetFilter(Text);
    DataSet->SetFiltered(!Text.empty());
  };
  const int state = rgClientState->ItemIndex(), kind = rgClientKind->ItemIndex();
  // The chosen items are highlighted unless they choose everything.
  FilterRadioButtonClick(rgClientKind);
  FilterRadioButtonClick(rgClientState);
  const std::string stateTerm = state == 0 ? "IN_WORK=1" : state == 1 ? "IN_WORK=0" : "";
  const std::string kindTerm = kind == 0 ? "WHO=1" : kind == 1 ? "WHO=0" : "";
  gbFirmType->SetVisible(kind != 1);
  std::string filter;
  TOraQuery* list = ClientList();
  if (GroupsPage()) {
    // On the groups page the kind restricts the groups, not the members: FollowGroup already
    // passes the group's WHO to the members query, so they need only the state and firm type
    // terms.
    setFilter(qGroups, kindTerm);
    filter = stateTerm;
  } else {
    filter = join(stateTerm, kindTerm);
  }
  if (kind != 1) {
    std::string types;
    for (auto [box, value] : {std::pair{chkTypeClient, 0}, {chkTypeConsignee, 1}, {chkTypeBuyer, 2}})
      if (box->Checked()) types += " OR (CLIENTTYPE = " + std::to_string(value) + ")";
    // Type 3 has no box of its own, and adding it here means that the list of types is never empty
    // for kind 2.
    if (kind == 2) types += " OR (CLIENTTYPE = 3)";
    // Each term starts with the four characters " OR ", and substr(4) removes the first of them.
    // In the initial state the clients page gets "IN_WORK=1 AND WHO=1 AND ((CLIENTTYPE = 0))". The
    // outer brackets keep several types together behind the AND.
    filter = join(filter, types.empty() ? "(CLIENTTYPE = 123)" : "(" + types.substr(4) + ")");
  }
  setFilter(list, filter);
  // Filtering the groups may have changed the current one, so the members are checked against it
  // once more; this call also opens them on the first visit to the page.
  if (GroupsPage()) FollowGroup();
}
