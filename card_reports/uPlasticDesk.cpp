// TCards: the window itself: the three master lists, their filters and
// marks, the report data set handed to every card report, the card group
// and e-mail maintenance and the life cycle.
#include "uPlasticDesk.h"

#include "CardPickers.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "Ucomcolors.h"
#include "uCardGroup_Edit.h"
#include "uComFormGFG.h"
#include "uCardNumbers.h"
#include "uFrmEmailList.h"

namespace {

// Indexes in the report table, which SetReportEnabled compares with ReportIndex(); they are not
// positions in the list box.
constexpr int PinEnvelopesReport = 24, OnlineParamsReport = 26, CardParamsReport = 28, Act6Report = 13;
constexpr int NoClientType = 123;  // a client type no client has
constexpr int EMailPanelGrowth = 32;

TToolButton* ToolButton(TComponent* Owner, const char* Name, TToolBar* Bar, const char* Hint,
                        std::function<void(TObject*)> Click) {
  auto* button = Designed<TToolButton>(Owner, Name, Bar);
  button->SetHint(Hint);
  button->ShowHint = true;
  button->OnClick = std::move(Click);
  return button;
}

// Name and label are set before the field joins the data set. The field is returned so that a
// caller can go on with it, as the Caption fields do to become calculated.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, const char* Label = nullptr) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->SetDataSet(DataSet);
  return field;
}

// The columns of a card row and its five online flags, over the view of
// online cards (o) and the server marks (x) of the query.
const char* const CardColumns =
    "v.ID, v.GRAFNUM, v.ELNUM, v.PAN_COD, v.ID_CLIENT, v.OWNER, v.STATE, v.E_MAIL, v.CARDTYPE, v.DATA_VYDACHI,\n"
    "       v.DATA_IZYATIYA, v.NEW_CARD, v.ROWID_QUERY, v.CLIENTTYPE, v.WHO,\n"
    "       CASE WHEN o.ONLINE_CARDTYPE = 1 THEN 1 ELSE 0 END AS ONLINE_CARDTYPE_A,\n"
    "       CASE WHEN o.ONLINE_CARDTYPE = 2 THEN 1 ELSE 0 END AS ONLINE_CARDTYPE_B,\n"
    "       CASE WHEN o.ONLINE_CARDTYPE = 3 THEN 1 ELSE 0 END AS ONLINE_CARDTYPE_C,\n"
    "       CASE WHEN o.ONLINE_CARDTYPE = 4 THEN 1 ELSE 0 END AS ONLINE_CARDTYPE_D,\n"
    "       CASE WHEN o.ONLINE_CARDTYPE = 6 THEN 1 ELSE 0 END AS ONLINE_CARDTYPE_F\n";

// The query must name its main source v and give it ROWID_QUERY. A row found in x means the record
// is marked; the LEFT JOIN keeps unmarked records, whose x.guid_service is NULL and which DECODE
// turns into '-'.
const char* const ServerMarksJoin =
    "LEFT JOIN X$ORDER_LINES_REPORT x\n"
    "  ON x.guid_service = &GUID_SERVICE AND x.name_query = &NAME_QUERY AND x.rowid_query = v.rowid_query\n";

// The LEFT JOIN keeps cards that have no online row; their CASE flags come out as 0 because a
// comparison with NULL is not true. A card with two rows in this view would be listed twice.
const char* const OnlineJoin = "LEFT JOIN &shema.V_ZK_ONL_CARDS o ON o.ID_KARTY = v.ID\n";

// The summary of the online card types of each client's cards.
const char* const ClientCardTypes =
    "SELECT k.ID_CLIENT, k.WHO,\n"
    "       MAX(CASE WHEN o.ONLINE_CARDTYPE = 1 THEN 1 ELSE 0 END) AS ONLINE_CARDTYPE_A,\n"
    "       MAX(CASE WHEN o.ONLINE_CARDTYPE = 2 THEN 1 ELSE 0 END) AS ONLINE_CARDTYPE_B,\n"
    "       MAX(CASE WHEN o.ONLINE_CARDTYPE = 3 THEN 1 ELSE 0 END) AS ONLINE_CARDTYPE_C,\n"
    "       MAX(CASE WHEN o.ONLINE_CARDTYPE = 4 THEN 1 ELSE 0 END) AS ONLINE_CARDTYPE_D,\n"
    "       MAX(CASE WHEN o.ONLINE_CARDTYPE = 6 THEN 1 ELSE 0 END) AS ONLINE_CARDTYPE_F\n"
    "FROM &shema.V_CARD_CLIENT k JOIN &shema.V_ZK_ONL_CARDS o ON o.ID_KARTY = k.ID\n"
    "GROUP BY k.ID_CLIENT, k.WHO";

// ID 12 with NAME Alpha gives "[12] Alpha". It serves both clients and card groups, so the data
// set must have those two fields.
std::string CaptionOf(TDataSet* DataSet) {
  return Format("[%d] %s", {DataSet->FieldByName("ID")->AsInteger(), DataSet->FieldByName("NAME")->AsString()});
}

}  // namespace

// --- Creation --------------------------------------------------------------------------------------------

TCards::TCards(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("Cards");
  // The order matters: CreateDataSets hands data sets to the sources made in CreateMasterPages,
  // and CreateActions looks up that method's tool bars by name.
  CreateFilters();
  CreateMasterPages();
  CreateDataSets();
  CreateActions();
  CreateParamPages();
  CreateActPages();
  MainPageControl->OnChange = [this](TObject* Sender) { MainPageControlChange(Sender); };
  // The handler present before is copied into the lambda and called first; plain assignment would
  // have dropped it. ActionList1Update then refreshes this window's own states.
  ActionList1->OnUpdate = [this, inherited = ActionList1->OnUpdate](TBasicAction* Action, bool& Handled) {
    if (inherited) inherited(Action, Handled);
    ActionList1Update(this);
  };
}

TCards::~TCards() = default;

void TCards::CreateFilters() {
  boxWho = Designed<TRadioGroup>(this, "boxWho", pnlFilter);
  boxWho->SetCaption(" Тип клиента ");
  for (const char* item : {"Фирмы", "Частные лица", "Все"}) boxWho->Items().Add(item);
  // Set before OnClick is attached, so this does not start ApplyFilter while the pages and data
  // sets are still to be created.
  boxWho->SetItemIndex(2);
  boxWho->OnClick = [this](TObject* Sender) { boxWhoClick(Sender); };

  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", pnlFilter);
  gbFirmType->SetCaption("Тип фирмы");
  // The boxes get Tag 0, 1 and 2 in this order and GetClientTypeFilter compares CLIENTTYPE with
  // Tag, so reordering them changes what they select.
  int tag = 0;
  for (auto [box, name, caption] : {std::tuple{&chkCTClient, "chkCTClient", "Клиент"},
                                    std::tuple{&chkCTCONSIGNEE, "chkCTCONSIGNEE", "Грузополучатель"},
                                    std::tuple{&chkCTBuyer, "chkCTBuyer", "Покупатель"}}) {
    *box = Designed<TCheckBox>(this, name, gbFirmType);
    (*box)->SetCaption(caption);
    (*box)->Tag = tag++;
    (*box)->OnClick = [this](TObject* Sender) { FirmTypeClick(Sender); };
  }
  chkCTClient->SetChecked(true);

  gbOnlineCardType = Designed<TGroupBox>(this, "gbOnlineCardType", pnlFilter);
  gbOnlineCardType->SetCaption(" Типы online карт ");
  // The letters match the ONLINE_CARDTYPE_ column suffixes that AddOnlineTypeFilter uses; there is
  // no E, as the queries have no such column.
  for (auto [box, name, caption] :
       {std::tuple{&chkOnlineA, "chkOnlineA", "A"}, std::tuple{&chkOnlineB, "chkOnlineB", "B"},
        std::tuple{&chkOnlineC, "chkOnlineC", "C"}, std::tuple{&chkOnlineD, "chkOnlineD", "D"},
        std::tuple{&chkOnlineF, "chkOnlineF", "F"}}) {
    *box = Designed<TCheckBox>(this, name, gbOnlineCardType);
    (*box)->SetCaption(caption);
    (*box)->OnClick = [this](TObject* Sender) { OnlineTypeClick(Sender); };
  }

  // Item 0 uses the card's address and item 1 the client's, as GetRecordEMail tests for 1.
  // ActionList1Update shows the group when the report mode is 2.
  rdgrpEMail = Designed<TRadioGroup>(this, "rdgrpEMail", ReportSettings1);
  rdgrpEMail->SetHint("Определение индивидуального эл.адреса");
  rdgrpEMail->Columns = 2;
  rdgrpEMail->Items().Add("Эл. адрес карты");
  rdgrpEMail->Items().Add("Эл. адрес клиента");
  rdgrpEMail->SetItemIndex(0);
  rdgrpEMail->SetVisible(false);
}

void TCards::CreateMasterPages() {
  PageControl1 = Designed<TPageControl>(this, "PageControl1", TabSheet1);
  PageControl1->Align = alClient;
  auto sheet = [this](const char* Name, const char* Caption) {
    auto* s = Designed<TTabSheet>(this, Name);
    s->SetPageControl(PageControl1);
    s->SetCaption(Caption);
    return s;
  };
  tsCards = sheet("tsCards", "Карты");
  tsClients = sheet("tsClients", "Клиенты");
  tsCardGroups = sheet("tsCardGroups", "Группы карт");
  PageControl1->OnChange = [this](TObject* Sender) { PageControl1Change(Sender); };

  // Source is a reference to the member pointer, so the helper creates both grid and source;
  // CreateDataSets links the source later. The grid is captured by value because GridDblClick has
  // to know which one was clicked.
  auto grid = [this](const char* Name, TWinControl* Parent, TDataSource*& Source, const char* SourceName) {
    Source = Designed<TDataSource>(this, SourceName);
    auto* g = Designed<TDBGrid>(this, Name, Parent);
    g->SetDataSource(Source);
    g->ReadOnly = true;
    g->OnDblClick = [this, g](TObject*) { GridDblClick(g); };
    return g;
  };
  grdCards = grid("grdCards", tsCards, dsCards, "dsCards");
  TToolBar* cardBar = Designed<TToolBar>(this, "tbCards", tsCards);
  btnCheckAllCards = ToolButton(this, "btnCheckAllCards", cardBar, "Выделить все", [this](TObject*) { CheckAll(grdCards); });
  btnUnCheckAllCards =
      ToolButton(this, "btnUnCheckAllCards", cardBar, "Снять выделение", [this](TObject*) { UnCheckAll(grdCards); });
  btnInvertCards =
      ToolButton(this, "btnInvertCards", cardBar, "Обратить выделение", [this](TObject*) { InvertCheck(grdCards); });
  btnSelByClient = ToolButton(this, "btnSelByClient", cardBar, "Выделить по клиенту", [this](TObject*) {
    PickerLib::GetSelCientCard(Session, Shema, CurrentDataSet());
  });
  btnSelByGroup = ToolButton(this, "btnSelByGroup", cardBar, "Выделить по группе карт", [this](TObject*) {
    PickerLib::GetSelCardByGroup(Session, Shema, OraQuery1);
  });

  grdClients = grid("grdClients", tsClients, dsClients, "dsClients");
  grdClientCards = grid("grdClientCards", tsClients, dsClientCards, "dsClientCards");

  grdGroups = grid("grdGroups", tsCardGroups, dsGroups, "dsGroups");
  TToolBar* groupBar = Designed<TToolBar>(this, "tbGroups", tsCardGroups);
  btnCheckAllGroups =
      ToolButton(this, "btnCheckAllGroups", groupBar, "Выделить все", [this](TObject*) { CheckAll(grdGroups); });
  btnUnCheckAllGroups =
      ToolButton(this, "btnUnCheckAllGroups", groupBar, "Снять выделение", [this](TObject*) { UnCheckAll(grdGroups); });
  btnInvertGroups =
      ToolButton(this, "btnInvertGroups", groupBar, "Обратить выделение", [this](TObject*) { InvertCheck(grdGroups); });
  memGroupDescription = Designed<TMemo>(this, "memGroupDescription", tsCardGroups);
  memGroupDescription->ReadOnly = true;
  grdGroupCards = grid("grdGroupCards", tsCardGroups, dsGroupCards, "dsGroupCards");
}

void TCards::CreateDataSets() {
  OraQuery1->SetSQLText(std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK, v.RCHECK AS RCHECK_1,\n       ") +
                        CardColumns + "FROM &shema.V_CARD_CLIENT v\n" + ServerMarksJoin + OnlineJoin + "&ORDER &FIELD");
  // Macros are put into the SQL text before it runs, so the list opens with ORDER BY GRAFNUM and
  // the sort can change without a new statement.
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("GRAFNUM");

  auto query = [this](const char* Name, const std::string& SQL) {
    auto* q = Designed<TOraQuery>(this, Name);
    q->SetSQLText(SQL);
    return q;
  };
  // The subquery takes the maximum of each online flag over a client's cards, so one card of a
  // type is enough for 1; NVL turns the NULLs of a client without online cards into 0. The join
  // needs ID and WHO together, the pair that also selects client cards and finds client addresses.
  V_CLIENT = query("V_CLIENT",
                   std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK, v.ID, v.NAME, v.WHO, v.CLIENTTYPE,\n"
                               "       v.INN, v.KPP, v.PASPORT, v.ADRESS, v.DOGOVOR, v.IN_WORK, v.OKPO, v.ROWID_QUERY,\n"
                               "       v.NAME_FOR_REPORT, v.E_MAIL, v.CONTACT_FACE, v.BLOCK_DAY, v.BLOCK_MONTH,\n"
                               "       NVL(t.ONLINE_CARDTYPE_A, 0) AS ONLINE_CARDTYPE_A, NVL(t.ONLINE_CARDTYPE_B, 0) AS ONLINE_CARDTYPE_B,\n"
                               "       NVL(t.ONLINE_CARDTYPE_C, 0) AS ONLINE_CARDTYPE_C, NVL(t.ONLINE_CARDTYPE_D, 0) AS ONLINE_CARDTYPE_D,\n"
                               "       NVL(t.ONLINE_CARDTYPE_F, 0) AS ONLINE_CARDTYPE_F\n"
                               "FROM &shema.V_BGLCLIENT v\n") +
                       ServerMarksJoin + "LEFT JOIN (" + ClientCardTypes +
                       ") t ON t.ID_CLIENT = v.ID AND t.WHO = v.WHO\n&ORDER &FIELD");
  V_CLIENT->MacroByName("ORDER")->SetValue("ORDER BY");
  V_CLIENT->MacroByName("FIELD")->SetValue("ID");
  AddField(V_CLIENT, "RCHECK", ftString, 1, "В отчет");
  AddField(V_CLIENT, "ID", ftFloat);
  AddField(V_CLIENT, "NAME", ftString, 255);
  AddField(V_CLIENT, "WHO", ftInteger);
  AddField(V_CLIENT, "CLIENTTYPE", ftInteger);
  for (const char* name : {"INN", "KPP", "PASPORT", "ADRESS", "DOGOVOR", "OKPO", "ROWID_QUERY", "NAME_FOR_REPORT",
                           "E_MAIL", "CONTACT_FACE", "BLOCK_DAY", "BLOCK_MONTH"})
    AddField(V_CLIENT, name, ftString, 255);
  for (const char* name : {"IN_WORK", "ONLINE_CARDTYPE_A", "ONLINE_CARDTYPE_B", "ONLINE_CARDTYPE_C",
                           "ONLINE_CARDTYPE_D", "ONLINE_CARDTYPE_F"})
    AddField(V_CLIENT, name, ftInteger);
  V_CLIENT->FieldByName("E_MAIL")->SetDisplayLabel("Эл. адрес");
  AddField(V_CLIENT, "Caption", ftString, 160, "[№ Клиента] Название")->SetFieldKind(fkCalculated);
  V_CLIENT->OnCalcFields = [](TDataSet* D) { D->FieldByName("Caption")->SetAsString(CaptionOf(D)); };
  // Besides real scrolling, PageControl1Change calls this handler directly, so it has to cope with
  // being run again for the same client.
  V_CLIENT->AfterScroll = [this](TDataSet* D) {
    // The client cards' list always follows the current client, so that it
    // lists that client's cards whenever it is opened.
    const bool same = V_CARD->Active() &&
                      VarToStr(V_CARD->ParamByName("ID_CLIENT")->Value()) == D->FieldByName("ID")->AsString() &&
                      VarToStr(V_CARD->ParamByName("WHO")->Value()) == D->FieldByName("WHO")->AsString();
    if (!same) {  // the same client keeps its list and marks
      // Read before Close, which would make Active false. A closed list is opened if it is the
      // current one; otherwise the parameters are merely stored and it opens later with them.
      const bool reopen = V_CARD->Active() || CurrentDataSet() == V_CARD;
      V_CARD->Close();
      V_CARD->ParamByName("ID_CLIENT")->SetValue(D->FieldByName("ID")->Value());
      V_CARD->ParamByName("WHO")->SetValue(D->FieldByName("WHO")->Value());
      if (reopen) V_CARD->Open();
    }
    if (!D->FieldByName("CONTACT_FACE")->IsNull()) {
      if (auto* edit = dynamic_cast<TEdit*>(FindComponent("edAct6ClientName")))
        edit->SetText(D->FieldByName("CONTACT_FACE")->AsString());
    }
  };

  // Its two parameters are filled in V_CLIENT's AfterScroll, so the client list has to be open
  // first.
  V_CARD = query("V_CARD", std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK,\n       ") + CardColumns +
                               "FROM &shema.V_CARD_CLIENT v\n" + ServerMarksJoin + OnlineJoin +
                               "WHERE v.ID_CLIENT = :ID_CLIENT AND v.WHO = :WHO\n&ORDER &FIELD");
  V_CARD->MacroByName("ORDER")->SetValue("ORDER BY");
  V_CARD->MacroByName("FIELD")->SetValue("GRAFNUM");

  qCARD_GROUP = query("qCARD_GROUP", std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK, v.ID, v.NAME,\n"
                                                 "       v.DESCRIPTION, v.ROWID_QUERY\nFROM &shema.V_CARD_GROUP v\n") +
                                         ServerMarksJoin + "&ORDER &FIELD");
  qCARD_GROUP->MacroByName("ORDER")->SetValue("ORDER BY");
  qCARD_GROUP->MacroByName("FIELD")->SetValue("ID");
  AddField(qCARD_GROUP, "RCHECK", ftString, 1, "В отчет");
  AddField(qCARD_GROUP, "ID", ftFloat);
  AddField(qCARD_GROUP, "NAME", ftString, 40);
  AddField(qCARD_GROUP, "DESCRIPTION", ftString, 100);
  AddField(qCARD_GROUP, "ROWID_QUERY", ftString, 18);
  AddField(qCARD_GROUP, "Caption", ftString, 160, "[№ Группы] Название")->SetFieldKind(fkCalculated);
  qCARD_GROUP->OnCalcFields = [](TDataSet* D) { D->FieldByName("Caption")->SetAsString(CaptionOf(D)); };
  qCARD_GROUP->AfterScroll = [this](TDataSet* D) {
    memGroupDescription->SetText(D->IsEmpty() ? std::string() : D->FieldByName("DESCRIPTION")->AsString());
    // The handler is attached before qCARD_GROUP_ITEM is created below, hence the check.
    if (!qCARD_GROUP_ITEM) return;
    qCARD_GROUP_ITEM->Close();
    // With no groups there is no ID to read; -1 is bound instead, which relies on no group having
    // that ID.
    qCARD_GROUP_ITEM->ParamByName("ID")->SetValue(D->IsEmpty() ? Variant(-1) : D->FieldByName("ID")->Value());
    qCARD_GROUP_ITEM->Open();
    UpdateTopPanel();
  };

  // RCHECK is a constant '+': on this page the marks belong to the groups, so a group's cards
  // count as marked together.
  qCARD_GROUP_ITEM = query("qCARD_GROUP_ITEM", std::string("SELECT '+' AS RCHECK,\n       ") + CardColumns +
                                                   "FROM &shema.V_CARD_GROUP_ITEM v\n" + OnlineJoin +
                                                   "WHERE v.ID_GROUP = :ID\n&ORDER &FIELD");
  qCARD_GROUP_ITEM->MacroByName("ORDER")->SetValue("ORDER BY");
  qCARD_GROUP_ITEM->MacroByName("FIELD")->SetValue("GRAFNUM");

  // The top panel follows the current card of every list.
  for (TDataSet* cards : std::initializer_list<TDataSet*>{OraQuery1, V_CARD, qCARD_GROUP_ITEM})
    cards->AfterScroll = [this](TDataSet*) { UpdateTopPanel(); };
  dsCards->SetDataSet(OraQuery1);
  dsClients->SetDataSet(V_CLIENT);
  dsClientCards->SetDataSet(V_CARD);
  dsGroups->SetDataSet(qCARD_GROUP);
  dsGroupCards->SetDataSet(qCARD_GROUP_ITEM);

  oqUser = query("oqUser", "SELECT vemp.ID_CHELOVEKA AS ID, vemp.F_I_O, vemp.OPISANIE_DOLJNOSTI AS DOLJNOST\n"
                           "FROM &shema.V_EMPLOYE vemp WHERE vemp.ID_CHELOVEKA = :USER_ID");
  oquSrvList = query("oquSrvList", "SELECT ID FROM &shema.V_SERVICE ORDER BY ID");
  ospCheckOnline = Designed<TOraStoredProc>(this, "ospCheckOnline");
  ospCheckOnline->SetStoredProcName("OWNER.PARAM_PACK.CHECK_ONLINE");
  auto package = [this](const char* Name, const char* Package) {
    auto* p = Designed<TOraPackage>(this, Name);
    p->SetPackageName(Package);
    return p;
  };
  CARD_PACK = package("CARD_PACK", "OWNER.CARDS_PACK");
  opCARD_GROUP_PACK = package("opCARD_GROUP_PACK", "OWNER.CARD_GROUP_PACK");
  opParamPack = package("opParamPack", "OWNER.PARAM_PACK");

  // The report set has the same six columns whichever page supplies the rows; outside the groups
  // page the group columns hold 0 and an empty name.
  DS_TempReport = Designed<TClientDataSet>(this, "DS_TempReport");
  AddField(DS_TempReport, "RCHECK", ftString, 1);
  AddField(DS_TempReport, "GRAFNUM", ftString, 40, "Гр. номер карты");
  AddField(DS_TempReport, "ID_CLIENT", ftFloat);
  AddField(DS_TempReport, "OWNER", ftString, 40, "Держатель");
  AddField(DS_TempReport, "ID_GROUP", ftFloat);
  AddField(DS_TempReport, "GROUP_NAME", ftString, 255);
}

void TCards::CreateActions() {
  auto action = [this](const char* Name, const char* Hint, const char* Category, std::function<void(TObject*)> Run) {
    auto* a = Designed<TAction>(this, Name);
    a->SetHint(Hint);
    a->SetCaption(Hint);
    a->Category = Category;
    a->OnExecute = std::move(Run);
    a->SetActionList(ActionList1);
    return a;
  };
  // These three work on the client cards; the other two pages have buttons of their own for their
  // grids.
  acCheckAll = action("acCheckAll", "Выделить все", "", [this](TObject*) { CheckAll(grdClientCards); });
  acUnCheckAll = action("acUnCheckAll", "Снять выделение", "", [this](TObject*) { UnCheckAll(grdClientCards); });
  acInvertAll = action("acInvertAll", "Обратить выделение", "", [this](TObject*) { InvertCheck(grdClientCards); });
  INS_GROUP = action("INS_GROUP", "Добавить группу", "Card_Group", [this](TObject* S) { INS_GROUPExecute(S); });
  UPD_GROUP = action("UPD_GROUP", "Изменить группу", "Card_Group", [this](TObject* S) { UPD_GROUPExecute(S); });
  DEL_GROUP = action("DEL_GROUP", "Удалить группу", "Card_Group", [this](TObject* S) { DEL_GROUPExecute(S); });
  ADD_IN_GROUP = action("ADD_IN_GROUP", "Включить в группу", "Card_Group", [this](TObject* S) { ADD_IN_GROUPExecute(S); });
  REMOVE_FROM_GROUP = action("REMOVE_FROM_GROUP", "Исключить из группы", "Card_Group",
                             [this](TObject* S) { REMOVE_FROM_GROUPExecute(S); });
  REMOVE_ALL_FROM_GROUP = action("REMOVE_ALL_FROM_GROUP", "Очистить группу", "Card_Group",
                                 [this](TObject* S) { REMOVE_ALL_FROM_GROUPExecute(S); });
  actEditEMail = action("actEditEMail", "Изменить эл. адрес", "", [this](TObject* S) { actEditEMailExecute(S); });

  // The group actions under the groups grid and the group's cards grid, the
  // e-mail action on all three pages.
  auto button = [this](const char* Name, const char* Bar, TAction* Action) {
    // The bar is found by component name; a name that is missing or not a tool bar gives a null
    // parent.
    auto* b = Designed<TToolButton>(this, Name, dynamic_cast<TToolBar*>(FindComponent(Bar)));
    b->SetAction(Action);
  };
  button("btnINS_GROUP", "tbGroups", INS_GROUP);
  button("btnUPD_GROUP", "tbGroups", UPD_GROUP);
  button("btnDEL_GROUP", "tbGroups", DEL_GROUP);
  // Must exist before the buttons below look it up by name; the pointer itself is not used again.
  auto* groupCardBar = Designed<TToolBar>(this, "tbGroupCards", tsCardGroups);
  (void)groupCardBar;
  button("btnADD_IN_GROUP", "tbGroupCards", ADD_IN_GROUP);
  button("btnREMOVE_FROM_GROUP", "tbGroupCards", REMOVE_FROM_GROUP);
  button("btnREMOVE_ALL_FROM_GROUP", "tbGroupCards", REMOVE_ALL_FROM_GROUP);
  button("btnEditEMailCards", "tbCards", actEditEMail);
  auto* clientCardBar = Designed<TToolBar>(this, "tbClientCards", tsClients);
  (void)clientCardBar;
  button("btnCheckClientCards", "tbClientCards", acCheckAll);
  button("btnUnCheckClientCards", "tbClientCards", acUnCheckAll);
  button("btnInvertClientCards", "tbClientCards", acInvertAll);
  button("btnEditEMailClients", "tbClientCards", actEditEMail);
  button("btnEditEMailGroups", "tbGroupCards", actEditEMail);
}

void TCards::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  FillReportList(CardReportList, CardReportCount, true);
  SetReportFormats("Excel");
  PageControl1->SetActivePage(tsCards);
  FServices = std::make_unique<TDBItemList>();
  FServices->All = true;
  FEmployees = std::make_unique<TDBItemList>();
  KeyFieldName = "GRAFNUM";
  InitActDates();
  // With PIN_VIEW at 0 the entry is disabled and unchecked. SetReportEnabled searches the list for
  // it, so this comes after FillReportList.
  if (!PinView()) SetReportEnabled(PinEnvelopesReport, false);
  FillEmployeeList();
}

// The list starts with the current user alone, keyed by ID, F_I_O and DOLJNOST. When the view has
// no row for USER_ID it stays empty.
void TCards::FillEmployeeList() {
  oqUser->ParamByName("USER_ID")->SetAsString(opParamPack->VariableByName("USER_ID").AsString());
  oqUser->Open();
  if (oqUser->IsEmpty()) return;
  FEmployees->Add(TDBItem::CreateWithName(
      Variant::ArrayOf({Variant(oqUser->FieldByName("ID")->AsFloat()), Variant(oqUser->FieldByName("F_I_O")->AsString()),
                        Variant(oqUser->FieldByName("DOLJNOST")->AsString())}),
      oqUser->FieldByName("F_I_O")->AsString()));
}

void TCards::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  rdgrpEMail->SetItemIndex(1);
  if (!qCARD_GROUP->Active()) qCARD_GROUP->Open();
  SetMasterPageControl(PageControl1);
  ReportSettings1->SetRepMode(0);
  Variant stored;
  // Gives 0, the card's address, when nothing was stored; SaveSettings writes under the same name.
  GetSetting(Shema, "", "rdgrpEMail", stored, "", skInteger, Variant(0));
  rdgrpEMail->SetItemIndex(stored.AsInteger());
  if (!OraQuery1->Active()) OraQuery1->Open();
  if (!V_CLIENT->Active()) V_CLIENT->Open();
  // Comes before the invoice date is set, so the current time replaces whatever value was loaded
  // for it.
  LoadPageValues();
  Part<TDateTimePicker>("dtpgbGoodsInvoiceDate")->SetDateTime(Now());
  ShowEmployees();
  LoadGroupBoxChecks(Shema, "Cards", *gbFirmType);
  ApplyOnlineSwitches();
  // Called by hand because opening the window is not a page change: it chooses the current data
  // set and applies the filter, for which the firm type checks must already be loaded.
  PageControl1Change(PageControl1);
}

void TCards::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  SavePageValues();
  SaveGroupBoxChecks(Shema, "Cards", *gbFirmType);
  FServices.reset();
  FEmployees.reset();
}

void TCards::SaveSettings() {
  TZK_DecorBaseForm::SaveSettings();
  SetSetting(Shema, "", "rdgrpEMail", "", Variant(rdgrpEMail->ItemIndex()));
}

void TCards::LoadCaptions() {
  TZK_DecorBaseForm::LoadCaptions();
  for (TCheckBox* box : {chkOnlineA, chkOnlineB, chkOnlineC, chkOnlineD, chkOnlineF}) ExcludeFromTranslation(box);
  // The operator's own texts of the act pages stay as typed.
  for (int n : {1, 2, 3, 4, 5, 7})
    for (const char* edit : {"ClientName", "ClientPosition", "EmitentPosition", "EmitentName"})
      ExcludeFromTranslation(FindComponent("edAct" + std::to_string(n) + edit));
  // Act 6 is not in the loop above; three of its edits are named here instead.
  for (const char* name : {"edSystemName", "edtActDSystemName", "edNameSistem", "edSystemName2", "memComment",
                           "memComm", "memActDComment", "memComment2", "memCommentAct6", "edAct6EmitentPosition",
                           "edAct6ClientName", "edAct6ClientPosition", "edGoodsInvoiceNum", "edClientName2",
                           "edtSentryName", "lblProxiNum"})
    ExcludeFromTranslation(FindComponent(name));
  Part<TLabel>("lblProxiNum")->SetCaption(TranslateAplText(rrstrNomber));
  V_CLIENT->FieldByName("Caption")->SetDisplayLabel(TranslateAplText(rstr_smb_Cient));
  qCARD_GROUP->FieldByName("Caption")->SetDisplayLabel(TranslateAplText(rstr_smb_CientGroup));
}

void TCards::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  // A right's index is its place in the registration order. It is captured by value, as a callback
  // can run after the loop has ended. Index 5 also switches the e-mail mode.
  for (int right = 0; right < CardAccessCount; ++right)
    FuncAccessList->Add([this, right](bool Enabled) {
      FRights[right] = Enabled;
      if (right == 5) SetEMailModeAllowed(Enabled);
    });
}

bool TCards::PinView() { return opParamPack->VariableByName("PIN_VIEW").AsInteger() != 0; }

bool TCards::IsOnline() {
  ospCheckOnline->ExecProc();
  return ospCheckOnline->ParamByName("RESULT")->AsInteger() == 1;
}

// The list entry of a report (by its index in the report table).
void TCards::SetReportEnabled(int ReportIndex, bool Enabled) {
  // Goes through the entire list, since position and ReportIndex() need not agree; entries without
  // a report object are skipped.
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report || report->ReportIndex() != ReportIndex) continue;
    RepItemBox->SetItemEnabled(i, Enabled);
    // A disabled report must not stay checked. Enabling it again does not bring the check back.
    if (!Enabled) RepItemBox->SetChecked(i, false);
  }
}

// --- Master pages ------------------------------------------------------------------------------------------

void TCards::PageControl1Change(TObject*) {
  // Tells AppendReportRecord, GetReportDataSet and HasCheckedRecords whether they work by group.
  FCardGroups = PageControl1->ActivePage() == tsCardGroups;
  if (PageControl1->ActivePage() == tsCards) {
    SetMasterDataSet(nullptr);
    SetCurrentDataSet(OraQuery1);
  } else if (PageControl1->ActivePage() == tsClients) {
    if (!V_CLIENT->Active()) V_CLIENT->Open();
    // The client cards' list has its fields once open: open it on the
    // current client before it becomes the current data set.
    if (!V_CARD->Active()) V_CARD->Open();
    SetMasterDataSet(nullptr);
    SetCurrentDataSet(V_CARD);
    // Switching pages does not scroll the client list, so the handler is run directly to bring
    // V_CARD to the current client.
    if (V_CLIENT->AfterScroll) V_CLIENT->AfterScroll(V_CLIENT);
  } else {
    if (!qCARD_GROUP->Active()) qCARD_GROUP->Open();
    // This is the one page with a master data set; the other two pass nullptr, and RunByMasters
    // below follows the same split.
    SetMasterDataSet(qCARD_GROUP);
    SetCurrentDataSet(qCARD_GROUP_ITEM);
    if (qCARD_GROUP->AfterScroll) qCARD_GROUP->AfterScroll(qCARD_GROUP);
  }
  RunByMasters = FCardGroups;
  for (TCheckBox* box : {chkDivideGroupCard, chkGroupingGroupCard4, chkCardGroupTotals}) box->SetEnabled(FCardGroups);
  boxWho->SetVisible(!FCardGroups);
  if (CurrentDataSet() && !CurrentDataSet()->Active()) CurrentDataSet()->Open();
  ApplyFilter();
  UpdateTopPanel();
  // On the clients page act 6 is left as it is; on the other two it is disabled.
  // MainPageControlChange turns it on when the main page changes while clients are shown.
  if (PageControl1->ActivePage() == tsClients)
    FirmTypeClick(chkCTClient);
  else
    SetReportEnabled(Act6Report, false);
}

void TCards::MainPageControlChange(TObject*) { SetReportEnabled(Act6Report, PageControl1->ActivePage() == tsClients); }

void TCards::boxWhoClick(TObject*) {
  UpdateFilterHighlight();
  ApplyFilter();
}

void TCards::FirmTypeClick(TObject* Sender) {
  if (auto* box = dynamic_cast<TCheckBox*>(Sender)) box->Font.Color = box->Checked() ? clBlue : clBlack;
  ApplyFilter();
}

void TCards::OnlineTypeClick(TObject*) { ApplyFilter(); }

// --- Filters -----------------------------------------------------------------------------------------------

std::string TCards::GetRCheckFilter() {
  // Item 0 keeps marked records, item 1 unmarked ones. Another choice gives an empty text, which
  // the callers take as no condition.
  switch (SelectionBox->ItemIndex()) {
    case 0: return "(RCHECK='+')";
    case 1: return "(RCHECK='-')";
    default: return {};
  }
}

std::string TCards::GetClientTypeFilter() {
  // Terms are joined with a leading " OR ", and substr(5) drops the opening bracket and the first
  // of these. With types 0 and 2 ticked for firms, the result is "( (CLIENTTYPE = 0) OR
  // (CLIENTTYPE = 2))".
  std::string text = "(";
  for (TCheckBox* box : {chkCTClient, chkCTCONSIGNEE, chkCTBuyer})
    if (box->Checked()) text += " OR " + Format(" (CLIENTTYPE = %d)", {box->Tag});
  // The choice of all clients also adds terms for records without a type and for type 3, for which
  // there is no box.
  if (boxWho->ItemIndex() == 2) text += " OR (CLIENTTYPE = NULL) or (CLIENTTYPE = 3)";
  // With no term at all an empty filter would show everything, so a type that matches nothing is
  // used; this happens when firms are chosen and no box is ticked.
  if (text.find(" OR ") == std::string::npos) return Format("(CLIENTTYPE = %d)", {NoClientType});
  return "(" + text.substr(5) + ")";
}

std::string TCards::GetTypeFilter() {
  std::string result;
  // Item 0 wants WHO 1 and a ticked type, item 1 takes WHO 0 and ignores the types, item 2 tests
  // just the type.
  switch (boxWho->ItemIndex()) {
    case 0: result = "((WHO = 1) AND" + GetClientTypeFilter() + ")"; break;
    case 1: result = "(WHO = 0)"; break;
    case 2: result = GetClientTypeFilter(); break;
    default: break;
  }
  // A term for records without WHO is added whatever is chosen: item 1 gives "((WHO = 0) OR (WHO =
  // null))". The outer brackets let callers append AND terms.
  return result.empty() ? result : "(" + result + " OR " + "(WHO = null)" + ")";
}

std::string TCards::AddOnlineTypeFilter(const std::string& Base) {
  std::string terms;
  for (auto [box, letter] : {std::pair{chkOnlineA, "A"}, std::pair{chkOnlineB, "B"}, std::pair{chkOnlineC, "C"},
                             std::pair{chkOnlineD, "D"}, std::pair{chkOnlineF, "F"}}) {
    box->Font.Color = box->Checked() ? clBlue : clBlack;
    // A tick counts only while the group is visible, so a hidden box cannot narrow the list.
    if (box->Checked() && gbOnlineCardType->Visible()) terms += std::string(" OR ONLINE_CARDTYPE_") + letter + " = 1";
  }
  if (terms.empty()) return Base;
  // With A and C ticked, substr(4) removes the first " OR " and leaves "(ONLINE_CARDTYPE_A = 1 OR
  // ONLINE_CARDTYPE_C = 1)". The brackets are needed because AND binds tighter than OR when a base
  // filter precedes.
  terms = "(" + terms.substr(4) + ")";
  return Trim(Base).empty() ? terms : Base + " AND " + terms;
}

void TCards::ApplyFilter() {
  auto apply = [](TDataSet* DataSet, const std::string& Filter) {
    if (!DataSet) return;
    // Unchanged text is not set again. A new text is put in while filtering is off and the grids
    // are frozen, and filtering is switched on at the end if there is a text.
    if (DataSet->Filter() != Filter) {
      DataSet->DisableControls();
      DataSet->SetFiltered(false);
      DataSet->SetFilter(Filter);
      DataSet->EnableControls();
    }
    DataSet->SetFiltered(!Filter.empty());
  };
  if (PageControl1->ActivePage() == tsCards) {
    std::string text;
    // Empty terms are left out, so no stray AND arises. Mark and state conditions apply to the
    // same records as the type conditions here.
    for (const std::string& term : {GetTypeFilter(), GetRCheckFilter(), GetStateFilter(), AddOnlineTypeFilter("")})
      if (!Trim(term).empty()) text += (text.empty() ? "" : " AND ") + term;
    apply(OraQuery1, text);
  } else if (PageControl1->ActivePage() == tsClients) {
    // Type conditions select clients, while the mark condition goes to their cards, since the
    // marks used on this page are those of the cards.
    apply(V_CLIENT, AddOnlineTypeFilter(GetTypeFilter()));
    apply(V_CARD, GetRCheckFilter());
  } else {
    apply(qCARD_GROUP, GetRCheckFilter());
  }
}

bool TCards::HasCheckedRecords() {
  if (!FCardGroups) return TZK_DecorBaseForm::HasCheckedRecords();
  // On the groups page a marked group is what counts, not its cards, whose RCHECK is fixed. Lookup
  // gives an empty value when no record has '+'; a closed list counts as unmarked.
  return qCARD_GROUP->Active() && !qCARD_GROUP->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
}

std::string TCards::GetNoRecordCaption() { return "< " + TranslateAplText(rstrNoCards) + " >"; }

std::string TCards::GetRecordEMail(TFields* Fields) {
  if (rdgrpEMail->ItemIndex() != 1) return TZK_DecorBaseForm::GetRecordEMail(Fields);
  if (!V_CLIENT->Active()) V_CLIENT->Open();
  // ID and WHO together identify the client. A client not found and one without an address both
  // give an empty text.
  const Variant mail = V_CLIENT->Lookup(
      "ID;WHO", Variant::ArrayOf({Fields->FieldByName("ID_CLIENT")->Value(), Fields->FieldByName("WHO")->Value()}),
      "E_MAIL");
  return mail.IsEmptyOrNull() ? std::string() : Trim(mail.AsString());
}

void TCards::Report() {
  // The focused grid decides. From either groups grid, or from the clients grid, the list and its
  // cards are passed as a pair; focus on the client cards goes to the base.
  if (grdGroups->Focused() || grdGroupCards->Focused())
    RunGridReport(grdGroups, grdGroupCards);
  else if (grdClients->Focused())
    RunGridReport(grdClients, grdClientCards);
  else
    TZK_DecorBaseForm::Report();
}

// --- Report data set ------------------------------------------------------------------------------------------

void TCards::AppendReportRecord(TDataSet* Row) {
  const Variant grafNum = Row->FieldByName("GRAFNUM")->Value();
  // A card enters the report once. If it belongs to groups A and B and A is walked first, its row
  // keeps A's ID and name and B's is skipped.
  if (!DS_TempReport->Lookup("GRAFNUM", grafNum, "GRAFNUM").IsEmptyOrNull()) return;
  DS_TempReport->Append();
  DS_TempReport->FieldByName("RCHECK")->SetAsString("+");
  DS_TempReport->FieldByName("GRAFNUM")->SetValue(grafNum);
  DS_TempReport->FieldByName("ID_CLIENT")->SetValue(Row->FieldByName("ID_CLIENT")->Value());
  DS_TempReport->FieldByName("OWNER")->SetValue(Row->FieldByName("OWNER")->Value());
  // The group is the current record of qCARD_GROUP, so the caller must be standing on the group
  // whose card it passes.
  if (FCardGroups) {
    DS_TempReport->FieldByName("ID_GROUP")->SetValue(qCARD_GROUP->FieldByName("ID")->Value());
    DS_TempReport->FieldByName("GROUP_NAME")->SetValue(qCARD_GROUP->FieldByName("NAME")->Value());
  } else {
    DS_TempReport->FieldByName("ID_GROUP")->SetAsInteger(0);
    DS_TempReport->FieldByName("GROUP_NAME")->SetAsString("");
  }
  DS_TempReport->Post();
}

TDataSet* TCards::GetReportDataSet(TDataSet* DataSet, bool AllChecked) {
  // Closing and recreating drops the rows of the previous call. The same object is returned each
  // time, so a result holds until the next call.
  DS_TempReport->Close();
  DS_TempReport->CreateDataSet();
  // Takes the given data set on the card pages, and also for groups when records are split or the
  // current one is used. Otherwise the cards of the listed groups are gathered.
  if (!FCardGroups || GetSplitByRecords() || ReportSettings1->UseCurrentRecord()) {
    if (DataSet && DataSet->Active() && !DataSet->IsEmpty()) {
      if (AllChecked) {
        const TBookmark place = DataSet->GetBookmark();
        DataSet->DisableControls();
        // RCHECK is not tested here: the rows are those the data set's filter lets through. The
        // bookmark then brings back the user's place.
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) AppendReportRecord(DataSet);
        if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
        DataSet->EnableControls();
      } else {
        AppendReportRecord(DataSet);
      }
    }
  } else if (qCARD_GROUP->Active()) {
    const TBookmark place = qCARD_GROUP->GetBookmark();
    for (qCARD_GROUP->First(); !qCARD_GROUP->Eof(); qCARD_GROUP->Next()) {
      // The direct call makes sure the group's cards are loaded before the inner loop reads them.
      qCARD_GROUP->AfterScroll(qCARD_GROUP);
      for (qCARD_GROUP_ITEM->First(); !qCARD_GROUP_ITEM->Eof(); qCARD_GROUP_ITEM->Next())
        AppendReportRecord(qCARD_GROUP_ITEM);
    }
    if (qCARD_GROUP->BookmarkValid(place)) qCARD_GROUP->GotoBookmark(place);
    qCARD_GROUP->AfterScroll(qCARD_GROUP);
  }
  DS_TempReport->First();
  return DS_TempReport;
}

bool TCards::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool) {
  // The caller's last argument is ignored; the base gets true.
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, true);
}

// --- Availability ------------------------------------------------------------------------------------------------

void TCards::UpdateCardActions() {
  // Three levels are checked: the current card list, the groups, and the cards of the current
  // group. A closed list counts as empty.
  const bool records = CurrentDataSet() && CurrentDataSet()->Active() && !CurrentDataSet()->IsEmpty();
  for (TAction* a : {acCheckAll, acUnCheckAll, acInvertAll}) a->SetEnabled(records);
  const bool groups = qCARD_GROUP->Active() && !qCARD_GROUP->IsEmpty();
  const bool groupCards = groups && qCARD_GROUP_ITEM->Active() && !qCARD_GROUP_ITEM->IsEmpty();
  for (TToolButton* b : {btnCheckAllGroups, btnUnCheckAllGroups, btnInvertGroups}) b->SetEnabled(groups);
  // A new group needs no existing one, so the right alone decides; the other group actions also
  // need a group or its cards.
  INS_GROUP->SetEnabled(Right(1));
  UPD_GROUP->SetEnabled(Right(2) && groups);
  DEL_GROUP->SetEnabled(Right(3) && groups);
  ADD_IN_GROUP->SetEnabled(Right(4) && groups);
  REMOVE_FROM_GROUP->SetEnabled(Right(5) && groupCards);
  REMOVE_ALL_FROM_GROUP->SetEnabled(REMOVE_FROM_GROUP->Enabled());
  actEditEMail->SetEnabled(Right(7) && records);
  // The firm types matter for items 0 and 2, the ones for which GetTypeFilter uses them; on the
  // groups page boxWho is hidden and this box with it.
  gbFirmType->SetVisible(boxWho->Visible() && (boxWho->ItemIndex() == 0 || boxWho->ItemIndex() == 2));
}

void TCards::ActionList1Update(TObject*) {
  // Runs on the action list's update, so control states are worked out afresh from the data
  // instead of being pushed by whatever changed it.
  UpdateCardActions();
  ApplyPageRules();
  const bool email = ReportSettings1->RepMode() == 2;
  rdgrpEMail->SetVisible(email);
  rdgrpEMail->SetEnabled(!ReportSettings1->UseCurrentAddress);
}

// --- Maintenance -----------------------------------------------------------------------------------------------

bool TCards::CheckRight(int N) {
  // A second check at execution, beside the disabled actions. The message carries the number so
  // that the lacking right can be named.
  if (Right(N)) return true;
  Application->MessageBox(IntToStr(N) + ": " + TranslateAplText(rstr_msg_NotHaveExecutiveRights),
                          TranslateAplText(rstr_msg_ExecutingIsForbidden), MB_ICONWARNING | MB_OK);
  return false;
}

bool TCards::Confirm(const std::string& Text, const std::string& Caption) {
  return Application->MessageBox(Text, Caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TCards::InTransaction(const std::function<void()>& Step) {
  // An open transaction is joined rather than nested, and the Commit or Rollback below ends it as
  // well.
  if (!Session->InTransaction()) Session->StartTransaction();
  try {
    Step();
  } catch (...) {
    Session->Rollback();
    // Passed on, so the caller's refresh after InTransaction is not reached.
    throw;
  }
  Session->Commit();
}

// Reopens the list; on LocateID when given, else on its former row number
// (its last row when that is gone).
void TCards::RefreshList(TDataSet* List, const Variant& LocateID, int KeepRow) {
  List->DisableControls();
  List->Close();
  List->Open();
  // Deleting row 5 of 5 leaves 4 rows, and min(5, 4) selects the new last one. With no ID and
  // KeepRow 0 the list stays where Open put it.
  if (!LocateID.IsEmptyOrNull())
    List->Locate("ID", LocateID);
  else if (KeepRow > 0 && !List->IsEmpty())
    List->SetRecNo(std::min(KeepRow, List->RecordCount()));
  List->EnableControls();
  // Runs after the position is final, so dependent lists load for the right record.
  if (List->AfterScroll) List->AfterScroll(List);
  UpdateCardActions();
}

void TCards::INS_GROUPExecute(TObject*) {
  if (!CheckRight(1)) return;
  int id = 0;
  bool done = false;
  // InsertCardGroup fills id, which leads the refresh to the new group. When it returns false the
  // list is left untouched.
  InTransaction([&] { done = InsertCardGroup(id, Session, Shema); });
  if (done) RefreshList(qCARD_GROUP, Variant(id), 0);
}

void TCards::UPD_GROUPExecute(TObject*) {
  if (!CheckRight(2) || qCARD_GROUP->IsEmpty()) return;
  // Read before the edit, since reopening the list loses the current record.
  const Variant id = qCARD_GROUP->FieldByName("ID")->Value();
  bool done = false;
  InTransaction([&] { done = EditCardGroup(qCARD_GROUP, Session, Shema); });
  if (done) RefreshList(qCARD_GROUP, id, 0);
}

void TCards::DEL_GROUPExecute(TObject*) {
  if (!CheckRight(3) || qCARD_GROUP->IsEmpty()) return;
  if (!Confirm(Format(TranslateAplText(rstr_fmtcnf_DelGrp), {qCARD_GROUP->FieldByName("NAME")->AsString()}),
               TranslateAplText(rstrDelGrp)))
    return;
  // Noted before the deletion, as the record cannot be found by ID afterwards.
  const int row = qCARD_GROUP->RecNo();
  InTransaction([&] { opCARD_GROUP_PACK->ExecProc("DEL_GROUP", {qCARD_GROUP->FieldByName("ID")->Value()}); });
  RefreshList(qCARD_GROUP, Variant(), row);
}

// Every picked card goes into the group, or none: one failure rolls back
// the cards added before it.
void TCards::ADD_IN_GROUPExecute(TObject*) {
  if (!CheckRight(4) || qCARD_GROUP->IsEmpty()) return;
  TDBItemList picked;
  if (!PickerLib::GetCard(Session, Shema, picked)) return;
  // Read once before the loop, so the cards go into one group. A cancelled picker has already
  // returned without opening a transaction.
  const Variant group = qCARD_GROUP->FieldByName("ID")->Value();
  InTransaction([&] {
    for (const auto& card : picked.Items()) opCARD_GROUP_PACK->ExecProc("ADD_IN_GROUP", {group, Variant(card->Name)});
  });
  RefreshList(qCARD_GROUP_ITEM, Variant(), qCARD_GROUP_ITEM->Active() ? qCARD_GROUP_ITEM->RecNo() : 0);
}

void TCards::REMOVE_FROM_GROUPExecute(TObject*) {
  if (!CheckRight(5) || qCARD_GROUP_ITEM->IsEmpty()) return;
  // The question shows the number as text, while the procedure gets it through GraphicNumberValue.
  const std::string card = qCARD_GROUP_ITEM->FieldByName("GRAFNUM")->AsString();
  if (!Confirm(Format(TranslateAplText(rstr_fmtcnf_DelItemFromGrp), {card, qCARD_GROUP->FieldByName("NAME")->AsString()}),
               TranslateAplText(rstrDelItemFromGrp)))
    return;
  const int row = qCARD_GROUP_ITEM->RecNo();
  InTransaction([&] {
    opCARD_GROUP_PACK->ExecProc("REMOVE_FROM_GROUP", {qCARD_GROUP->FieldByName("ID")->Value(),
                                                      Variant(GraphicNumberValue(card))});
  });
  RefreshList(qCARD_GROUP_ITEM, Variant(), row);
}

void TCards::REMOVE_ALL_FROM_GROUPExecute(TObject*) {
  if (!CheckRight(5) || qCARD_GROUP->IsEmpty()) return;
  if (!Confirm(Format(TranslateAplText(rstr_fmtcnf_ClearGrp), {qCARD_GROUP->FieldByName("NAME")->AsString()}),
               TranslateAplText(rstrClearGrp)))
    return;
  // The group itself stays; its card list is emptied, so there is no row to return to and 0 is
  // passed to the refresh.
  InTransaction([&] { opCARD_GROUP_PACK->ExecProc("REMOVE_ALL_FROM_GROUP", {qCARD_GROUP->FieldByName("ID")->Value()}); });
  RefreshList(qCARD_GROUP_ITEM, Variant(), 0);
}

void TCards::actEditEMailExecute(TObject*) {
  if (!CheckRight(7)) return;
  TDataSet* list = CurrentDataSet();
  if (!list || list->IsEmpty() || list->FieldByName("GRAFNUM")->IsNull()) return;
  const std::string card = list->FieldByName("GRAFNUM")->AsString();
  std::string addresses = list->FieldByName("E_MAIL")->AsString();
  const std::string former = addresses;
  // Addresses are edited in place. Cancelling or leaving the text as it was ends here without
  // touching the database.
  if (!EditEMailList(addresses, card, 100) || addresses == former) return;
  InTransaction([&] { CARD_PACK->ExecProc("UPD_EMAIL", {Variant(GraphicNumberValue(card)), Variant(addresses)}); });
  // The same card can stand in each of these lists, so the open ones are read again; a closed one
  // gets the new address when it opens.
  for (TDataSet* cards : std::initializer_list<TDataSet*>{OraQuery1, V_CARD, qCARD_GROUP_ITEM}) {
    if (!cards->Active()) continue;
    const int row = cards->RecNo();
    cards->DisableControls();
    cards->Close();
    cards->Open();
    if (!cards->IsEmpty()) cards->SetRecNo(std::min(row, cards->RecordCount()));
    cards->EnableControls();
  }
}

void TCards::GridDblClick(TDBGrid* Grid) {
  TField* field = Grid->SelectedField();
  if (!field) return;
  // Goes through the actions, so a disabled one does not react to a double click and the rights
  // are checked again on execution.
  if (field->FieldName() == "E_MAIL" && actEditEMail->Enabled())
    actEditEMail->Execute();
  else if (Grid == grdGroups && field->FieldName() == "Caption" && UPD_GROUP->Enabled())
    UPD_GROUP->Execute();
}
