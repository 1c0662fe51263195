// TAmountFrm: the window itself: its lists of clients and client groups,
// the filters and marks over them, the report data set handed to the
// report modules, the availability of reports, the file names of saved
// reports, the run hooks and the life cycle.
#include "uAmountFrm.h"

#include "Dialogs.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "Ucomcolors.h"
#include "uChkCount.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uLongPathFunctions.h"
#include "uParams.h"
#include "ufmSetSignPerson.h"

namespace {

// Position in SelectionBox of the line CreateFilterPanel appends, which holds while exactly three
// lines stand before it. SelectionBoxClick and MarkPreselected compare the box's index with it, so
// a line added earlier needs a new number here.
constexpr int PreselectionItem = 3;
// The client type no client has: the list of firms without any firm type is empty.
constexpr int NoClientType = 123;
// This and the next four numbers are positions in AmountReportList, not lines of RepItemBox. The
// two can differ, because RemoveOdometerReports deletes lines; compare a line through its report's
// GUID or its page index.
constexpr int ContractReport = 52;
constexpr int OnlineParamsReport = 53;
constexpr int CardParamsReport = 57;
constexpr int IdleCardsReport = 58;
constexpr int DynamicsReport = 69;
// Reports whose page carries its own date, or that need none.
constexpr int NoPeriodReports[] = {0, 3, 6, 8, 33, 41, 43, 44, 45, 49, 51, 52, 53, 56, 57, 58, 63, 67, 68};

// A button that runs Click directly. The handlers given to it look up the current state, such as
// FGroupMode, when they run, so one bar can serve both client pages.
TToolButton* ToolButton(TComponent* Owner, const char* Name, TToolBar* Bar, const char* Hint,
                        std::function<void(TObject*)> Click) {
  auto* button = Designed<TToolButton>(Owner, Name, Bar);
  button->SetHint(Hint);
  button->ShowHint = true;
  button->OnClick = std::move(Click);
  return button;
}

// Gives DataSet a persistent field. The name and label are set before the field joins the data
// set; without a Label the display label is left as created, and the field stays hidden unless
// Visible is passed.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, const char* Label = nullptr,
                 bool Visible = false) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

// A visible text field that no query supplies. Its value comes from the data set's OnCalcFields
// handler, here QueryCalcFields, which finds it by name.
TField* AddCalcField(TDataSet* DataSet, const char* Name, int Size, const char* Label) {
  TField* field = AddField(DataSet, Name, ftString, Size, Label, true);
  field->SetFieldKind(fkCalculated);
  return field;
}

// The online card types of each card owner (firms 1, private persons 0);
// with Owners, of the owners that term keeps only.
std::string CardTypeSummary(const std::string& Owners = {}) {
  // The inner query gives the distinct card types of an owner, and MAX turns them into one row of
  // flags: a firm with cards of types 1 and 3 gets a = 1, b = 0, c = 1, d = 0, f = 0. Grouping by
  // owner and kind keeps the LEFT JOIN in the client queries from repeating a client. An
  // id_prinadlejnosti other than 2 or 3 gives a null kind, which matches no client's WHO.
  return std::string(
    "SELECT t.id_vladeltza, t.kind,\n"
    "       MAX(CASE WHEN t.olct = 1 THEN 1 ELSE 0 END) AS online_cardtype_a,\n"
    "       MAX(CASE WHEN t.olct = 2 THEN 1 ELSE 0 END) AS online_cardtype_b,\n"
    "       MAX(CASE WHEN t.olct = 3 THEN 1 ELSE 0 END) AS online_cardtype_c,\n"
    "       MAX(CASE WHEN t.olct = 4 THEN 1 ELSE 0 END) AS online_cardtype_d,\n"
    "       MAX(CASE WHEN t.olct = 6 THEN 1 ELSE 0 END) AS online_cardtype_f\n"
    "FROM (SELECT DISTINCT c.id_vladeltza,\n"
    "             CASE c.id_prinadlejnosti WHEN 2 THEN 1 WHEN 3 THEN 0 END AS kind,\n"
    "             ooc.online_cardtype AS olct\n"
    "      FROM &shema.v_zk_onl_cards ooc JOIN &shema.v_drzk_ECFIL012 c ON c.id_karty = ooc.id_karty") +
         (Owners.empty() ? std::string() : "\n      WHERE " + Owners) +
         ") t\n"
         "GROUP BY t.id_vladeltza, t.kind";
}

// A client without online cards has no row in the joined summary, and COALESCE makes its flags 0
// rather than null. The query using this text must join CardTypeSummary under the alias crds.
const char* const CardTypeColumns =
    "COALESCE(crds.online_cardtype_a, 0) AS online_cardtype_a, COALESCE(crds.online_cardtype_b, 0) AS online_cardtype_b,\n"
    "       COALESCE(crds.online_cardtype_c, 0) AS online_cardtype_c, COALESCE(crds.online_cardtype_d, 0) AS "
    "online_cardtype_d,\n"
    "       COALESCE(crds.online_cardtype_f, 0) AS online_cardtype_f";

// Expects the main view under the alias v with a rowid_query column. The queries read a found x
// row as the mark "+" and a missing one as "-". The text ends with a line break, so the next
// clause can follow directly.
const char* const ServerMarksJoin =
    "LEFT JOIN X$ORDER_LINES_REPORT x\n"
    "  ON x.guid_service = &GUID_SERVICE AND x.name_query = &NAME_QUERY AND x.rowid_query = v.rowid_query\n";

// The last letter of these names is what BuildCardTypeTerm appends to ONLINE_CARDTYPE_, so a new
// type needs a column in CardTypeSummary and CardTypeColumns, a field here and a pair in that
// method.
void AddCardTypeFields(TDataSet* DataSet) {
  for (const char* name : {"ONLINE_CARDTYPE_A", "ONLINE_CARDTYPE_B", "ONLINE_CARDTYPE_C", "ONLINE_CARDTYPE_D",
                           "ONLINE_CARDTYPE_F"})
    AddField(DataSet, name, ftInteger);
}

// The client columns both client queries give, in their order.
void AddClientFields(TDataSet* DataSet, bool GroupItems) {
  // The names must match the column aliases of the SELECT lists in DefineClientList and
  // DefineGroupLists, apart from the calculated Client_Full_Name. A column added to one query
  // alone belongs in one branch of the condition below.
  AddField(DataSet, "RCHECK", ftString, 1, "В отчет", true);
  AddField(DataSet, "PREDCHECK", ftFloat);
  AddField(DataSet, "NAME", ftString, 40);
  AddCalcField(DataSet, "Client_Full_Name", 256, "[№ Клиента] Название");
  AddField(DataSet, "CLIENTTYPE", ftFloat);
  AddField(DataSet, "INN", ftString, 30, "ИНН", true);
  AddField(DataSet, "KPP", ftString, 20, "КПП", true);
  AddField(DataSet, "PASPORT", ftString, 100, "Информация", true);
  AddField(DataSet, "ADRESS", ftString, 255, "Адрес", true);
  AddField(DataSet, "DOGOVOR", ftString, 255, "Договор", true);
  AddField(DataSet, "ID", ftFloat);
  AddField(DataSet, "WHO", ftFloat);
  AddField(DataSet, "IN_WORK", ftFloat);
  AddField(DataSet, "OKPO", ftString, 10);
  AddField(DataSet, "ROWID_QUERY", ftString, 18);
  AddField(DataSet, "NAME_FOR_REPORT", ftString, 500);
  AddField(DataSet, "E_MAIL", ftString, 100, "Эл. адрес", true);
  AddField(DataSet, "CONTACT_FACE", ftString, 40);
  AddField(DataSet, "RCHECK_1", ftString, 1);
  AddField(DataSet, "REAL_ADDRESS", ftString, 100, "Фактический адрес клиента", true);
  AddField(DataSet, "BLOCK_DAY", ftString, 21, "Автоблокировка по СЛ", true);
  AddField(DataSet, "BLOCK_MONTH", ftString, 21, "Автоблокировка по МЛ", true);
  // The two queries differ here: the client list selects block_week and warrant_use_view, the list
  // of a group's clients selects id_group instead.
  if (!GroupItems) {
    AddField(DataSet, "BLOCK_WEEK", ftString, 21, "Автоблокировка по НЛ", true);
    AddField(DataSet, "WARRANT_USE_VIEW", ftString, 10, "Использовать доверенность", true);
  } else {
    AddField(DataSet, "ID_GROUP", ftFloat);
  }
  AddField(DataSet, "SIGN_PERSON", ftString, 100);
  AddCardTypeFields(DataSet);
}

// Removes every occurrence of Term from Text, without regard to case.
std::string RemoveTerm(const std::string& Text, const std::string& Term) {
  // The filter terms are empty until they are first built and whenever they impose no condition,
  // so an empty Term must leave the filter as it is.
  if (Term.empty()) return Text;
  return StringReplace(Text, Term, "", true, true);
}

// A text for a file name: every character a file name cannot hold becomes "_".
std::string FileNameSafe(std::string Text) {
  // Spaces and line breaks are replaced as well: "a b/c" becomes "a_b_c". Pass a bare file name,
  // not a path, because "/", "\" and ":" are replaced too.
  for (char& c : Text)
    if (c == '\r' || c == ' ' || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
        c == '\\' || c == '|' || c == '\n')
      c = '_';
  return Text;
}

}  // namespace

// --- Creation --------------------------------------------------------------------------------------

TAmountFrm::TAmountFrm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  // The order matters: CreateDataSets connects the data sources that CreateClientPages makes, and
  // the event handlers below are attached after the lists and the parameter pages have been built.
  SetName("AmountFrm");
  CreateFilterPanel();
  CreateClientPages();
  CreateDataSets();
  CreateParamPages();
  RepItemBox->OnClick = [this](TObject* Sender) { RepItemBoxClick(Sender); };
  // Assigning the event replaces the handler it had, so the base method is called explicitly, and
  // first. The same holds for OnCurrentRecChange below.
  ReportSettings1->OnChangeMode = [this](TObject* Sender) {
    TZK_DecorBaseForm::ReportSettings1ChangeMode(Sender);
    ReportSettings1ChangeMode(Sender);
  };
  ReportSettings1->OnCurrentRecChange = [this](TObject* Sender) {
    TZK_DecorBaseForm::ReportSettings1CurrentRecChange(Sender);
    ReportSettings1CurrentRecChange(Sender);
  };
  // The handler already on the action list is captured at this moment and runs before this
  // window's own update, so base actions keep their updating. Moving this assignment ahead of the
  // base constructor's work would lose it.
  ActionList1->OnUpdate = [this, inherited = ActionList1->OnUpdate](TBasicAction* Action, bool& Handled) {
    if (inherited) inherited(Action, Handled);
    ActionList1Update(this);
  };
}

TAmountFrm::~TAmountFrm() = default;

void TAmountFrm::CreateFilterPanel() {
  // This line's index must be PreselectionItem, since that number is how the other methods
  // recognize the choice.
  SelectionBox->Items().Add("Предварительно выделенные");
  SelectionBox->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  WHOBox = Designed<TRadioGroup>(this, "WHOBox", pnlFilter);
  WHOBox->SetCaption("Клиенты");
  WHOBox->Items().Add("Фирмы");
  WHOBox->Items().Add("Частные лица");
  // The starting choice is set before OnClick is attached, so it cannot start SelectionBoxClick
  // while CreateDataSets has not yet defined the lists. The other radio group and the firm type
  // boxes follow the same order.
  WHOBox->SetItemIndex(0);
  WHOBox->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  InWorkBox = Designed<TRadioGroup>(this, "InWorkBox", pnlFilter);
  InWorkBox->SetCaption("Состояние");
  for (const char* item : {"В работе", "Не в работе", "Все"}) InWorkBox->Items().Add(item);
  InWorkBox->SetItemIndex(0);
  InWorkBox->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };

  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", pnlFilter);
  gbFirmType->SetCaption("Тип фирмы");
  // The tags run 0, 1, 2 in the order of the boxes, and BuildClientTypeTerm writes them into the
  // filter as CLIENTTYPE values. Reordering the tuples therefore changes which clients a box
  // selects.
  int tag = 0;
  for (auto [box, name, caption] : {std::tuple{&chkCTClient, "chkCTClient", "Клиент"},
                                    std::tuple{&chkCTCONSIGNEE, "chkCTCONSIGNEE", "Грузополучатель"},
                                    std::tuple{&chkCTBuyer, "chkCTBuyer", "Покупатель"}}) {
    *box = Designed<TCheckBox>(this, name, gbFirmType);
    (*box)->SetCaption(caption);
    (*box)->Tag = tag++;
    (*box)->SetChecked(true);
    (*box)->OnClick = [this](TObject* Sender) { chkCTClientClick(Sender); };
  }

  gbOnlineCardType = Designed<TGroupBox>(this, "gbOnlineCardType", pnlFilter);
  gbOnlineCardType->SetCaption(" Типы online карт ");
  // These boxes start unchecked, which BuildCardTypeTerm takes as no restriction. The firm type
  // boxes above start checked, because there an empty choice means an empty list.
  for (auto [box, name, caption] :
       {std::tuple{&chkCardTypeA, "chkCardTypeA", "A"}, std::tuple{&chkCardTypeB, "chkCardTypeB", "B"},
        std::tuple{&chkCardTypeC, "chkCardTypeC", "C"}, std::tuple{&chkCardTypeD, "chkCardTypeD", "D"},
        std::tuple{&chkCardTypeF, "chkCardTypeF", "F"}}) {
    *box = Designed<TCheckBox>(this, name, gbOnlineCardType);
    (*box)->SetCaption(caption);
    (*box)->OnClick = [this](TObject* Sender) { chkCardTypeClick(Sender); };
  }
}

void TAmountFrm::CreateClientPages() {
  PageControlClient = Designed<TPageControl>(this, "PageControlClient", TabSheet1);
  PageControlClient->Align = alClient;
  tsClients = Designed<TTabSheet>(this, "tsClients");
  tsClients->SetPageControl(PageControlClient);
  tsClients->SetCaption("Клиенты");
  tsGroups = Designed<TTabSheet>(this, "tsGroups");
  tsGroups->SetPageControl(PageControlClient);
  tsGroups->SetCaption("Группы клиентов");
  PageControlClient->OnChange = [this](TObject* Sender) { PageControlClientChange(Sender); };

  // Creates the data source together with its grid and stores it in the member passed by
  // reference. The source has no data set yet; CreateDataSets connects it once the queries are
  // defined.
  auto grid = [this](const char* Name, TWinControl* Parent, TDataSource*& Source, const char* SourceName) {
    Source = Designed<TDataSource>(this, SourceName);
    auto* g = Designed<TDBGrid>(this, Name, Parent);
    g->SetDataSource(Source);
    g->ReadOnly = true;
    return g;
  };
  DBGrid_Clients = grid("DBGrid_Clients", tsClients, DataSource1, "DataSource1");
  // The bar sits on TabSheet1 rather than on a client page, so it stays in reach on both pages;
  // the mark buttons choose their grid by FGroupMode.
  auto* bar = Designed<TToolBar>(this, "tbClients", TabSheet1);
  ToolButton1 = ToolButton(this, "ToolButton1", bar, "Выделить все", [this](TObject* S) { ToolButton1Click(S); });
  ToolButton2 = ToolButton(this, "ToolButton2", bar, "Снять выделение", [this](TObject* S) { ToolButton2Click(S); });
  ToolButton3 = ToolButton(this, "ToolButton3", bar, "Обратить выделение", [this](TObject* S) { ToolButton3Click(S); });

  // The action joins ActionList1 so that ActionList1Update can enable or disable it by mode; its
  // tool button runs it through Execute rather than calling the handler itself.
  SelectClientFromGroup = Designed<TAction>(this, "SelectClientFromGroup");
  SelectClientFromGroup->SetHint("Выделить по группе клиентов");
  SelectClientFromGroup->OnExecute = [this](TObject* S) { SelectClientFromGroupExecute(S); };
  SelectClientFromGroup->SetActionList(ActionList1);
  tbSelectClientFromGroup = ToolButton(this, "tbSelectClientFromGroup", bar, "Выделить по группе клиентов",
                                       [this](TObject* S) { SelectClientFromGroup->Execute(); (void)S; });
  acSetSignPerson = Designed<TAction>(this, "acSetSignPerson");
  acSetSignPerson->SetCaption("Определение дополнительных параметров");
  acSetSignPerson->OnExecute = [this](TObject* S) { acSetSignPersonExecute(S); };
  acSetSignPerson->SetActionList(ActionList1);
  tbSetSignPerson = ToolButton(this, "tbSetSignPerson", bar, "Определение дополнительных параметров",
                               [this](TObject* S) { acSetSignPerson->Execute(); (void)S; });

  DBGrid_Group = grid("DBGrid_Group", tsGroups, DS_Group, "DS_Group");
  DBGrid_GroupItems = grid("DBGrid_GroupItems", tsGroups, DS_GroupItems, "DS_GroupItems");
}

void TAmountFrm::CreateDataSets() {
  // The queries get their SQL, fields and handlers before the data sources below show them in the
  // grids. DefineGroupLists must run before DS_Group and DS_GroupItems are connected, as it
  // creates both queries.
  DefineClientList();
  DefineGroupLists();
  DefineCardList();
  DefineReportDataSet();
  DataSource1->SetDataSet(OraQuery1);
  DS_Group->SetDataSet(Q_Group);
  DS_GroupItems->SetDataSet(Q_GroupItems);

  oquSrvList = Designed<TOraQuery>(this, "oquSrvList");
  oquSrvList->SetSQLText("SELECT ID FROM &shema.V_SERVICE ORDER BY ID");
  oqAcquirers = Designed<TOraQuery>(this, "oqAcquirers");
  oqAcquirers->SetSQLText("SELECT ID_EMITENT, ID_FILIALA FROM &shema.V_ZK_EMITENT_FILIAL");
  auto function = [this](const char* Name, const char* Routine) {
    auto* proc = Designed<TOraStoredProc>(this, Name);
    proc->SetStoredProcName(Routine);
    return proc;
  };
  // A stored function: OnlineInUse runs it and reads its answer from the RESULT parameter.
  ospCheckOnline = function("ospCheckOnline", "OWNER.PARAM_PACK.CHECK_ONLINE");
  ospIsTable = function("ospIsTable", "OWNER.PARAM_PACK.IS_TABLE");
  opBALANCEPACK = Designed<TOraPackage>(this, "opBALANCEPACK");
  opBALANCEPACK->SetPackageName("OWNER.BALANCEPACK");
  opParamPack = Designed<TOraPackage>(this, "opParamPack");
  opParamPack->SetPackageName("OWNER.PARAM_PACK");
}

void TAmountFrm::DefineClientList() {
  // The mark is computed from the joined service row, so the view's own rcheck has to travel under
  // another name, rcheck_1. PREDCHECK starts at 0 and is written by MarkPreselected. Card types
  // are joined on both the client's id and its kind, since an id alone does not tell a firm from a
  // private person.
  OraQuery1->SetSQLText(
      std::string("SELECT CASE WHEN x.guid_service IS NULL THEN '-' ELSE '+' END AS rcheck, 0 AS predcheck,\n") +
      "       v.name, v.clienttype, v.inn, v.kpp, v.pasport, v.adress, v.dogovor, v.id, v.who, v.in_work, v.okpo,\n"
      "       v.rowid_query, v.name_for_report, v.e_mail, v.contact_face, v.rcheck AS rcheck_1, v.real_address,\n"
      "       v.block_day, v.block_month, v.block_week, v.sign_person, v.warrant_use_view,\n       " +
      CardTypeColumns + "\nFROM &shema.V_BGLCLIENT v\n" + ServerMarksJoin + "LEFT JOIN (" + CardTypeSummary() +
      ") crds ON crds.id_vladeltza = v.id AND crds.kind = v.who\n&ORDER &FIELD");
  // The two macros complete the last line of the SQL as "ORDER BY ID". Both must have a value
  // before the query opens; a different sorting needs a change of FIELD, not of the whole text.
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("ID");
  AddClientFields(OraQuery1, false);
  // Persistent fields must exist before a handler can be attached to one, so this follows
  // AddClientFields.
  OraQuery1->FieldByName("RCHECK")->OnChange = [this](TField* F) { OraQuery1RCHECKChange(F); };
  OraQuery1->OnCalcFields = [this](TDataSet* D) { QueryCalcFields(D); };
  OraQuery1->AfterScroll = [this](TDataSet* D) { QueryAfterScroll(D); };
}

void TAmountFrm::DefineGroupLists() {
  Q_Group = Designed<TOraQuery>(this, "Q_Group");
  Q_Group->SetSQLText(
      std::string("SELECT CASE WHEN x.guid_service IS NULL THEN '-' ELSE '+' END AS RCHECK, 0 AS PREDCHECK, v.*\n") +
      "FROM &shema.V_GROUP v\n" + ServerMarksJoin + "ORDER BY v.NAME");
  // The update statement does nothing in the database: posting a changed mark succeeds, and the
  // new value lives in the opened query until it is read again. Q_GroupItems uses the same
  // statement.
  Q_Group->SQLUpdate().SetText("begin null; end;");
  AddField(Q_Group, "RCHECK", ftString, 1, "В отчет", true)->OnChange = [this](TField* F) { Q_GroupRCHECKChange(F); };
  AddField(Q_Group, "PREDCHECK", ftFloat);
  AddCalcField(Q_Group, "Group_Full_Name", 120, "[№ группы] Название");
  AddField(Q_Group, "ID", ftFloat);
  AddField(Q_Group, "WHO", ftFloat);
  AddField(Q_Group, "NAME", ftString, 120);
  AddField(Q_Group, "ROWID_QUERY", ftString, 18);
  Q_Group->OnCalcFields = [this](TDataSet* D) { QueryCalcFields(D); };
  Q_Group->AfterScroll = [this](TDataSet* D) { QueryAfterScroll(D); };

  Q_GroupItems = Designed<TOraQuery>(this, "Q_GroupItems");
  // The clients of a group arrive already marked, with "+" constant in the SELECT, so choosing a
  // group takes in its clients without marking them one by one. The id_group and who parameters
  // are filled by OpenGroupItems from the row of Q_Group.
  Q_GroupItems->SetSQLText(
      std::string("SELECT '+' AS rcheck, '+' AS rcheck_1, 0 AS predcheck, '' AS contact_face,\n") +
      "       v.name, v.clienttype, v.inn, v.kpp, v.pasport, v.adress, v.dogovor, v.id, v.who, v.in_work, v.okpo,\n"
      "       v.rowid_query, v.name_for_report, v.e_mail, v.id_group, c.real_address, c.sign_person,\n"
      "       v.block_day, v.block_month,\n       " +
      CardTypeColumns + "\nFROM &shema.V_GRPCLIENT v\nJOIN &shema.V_BGLCLIENT c ON c.id = v.id\nLEFT JOIN (" +
      // The cards of the group's clients only: the group is opened once per group.
      CardTypeSummary("c.id_vladeltza IN (SELECT g.id FROM &shema.V_GRPCLIENT g WHERE g.id_group = :id_group)") +
      ") crds ON crds.id_vladeltza = v.id AND crds.kind = v.who\n"
      "WHERE v.id_group = :id_group AND v.who = :who\nORDER BY v.id");
  // The whole group is fetched on opening, so filtering and walking the rows work on a complete
  // set.
  Q_GroupItems->SetFetchAll(true);
  Q_GroupItems->SQLUpdate().SetText("begin null; end;");
  AddClientFields(Q_GroupItems, true);
  Q_GroupItems->FieldByName("RCHECK")->OnChange = [this](TField* F) { OraQuery1RCHECKChange(F); };
  Q_GroupItems->OnCalcFields = [this](TDataSet* D) { QueryCalcFields(D); };
  Q_GroupItems->AfterScroll = [this](TDataSet* D) { QueryAfterScroll(D); };
}

void TAmountFrm::DefineCardList() {
  Q_CardClients = Designed<TOraQuery>(this, "Q_CardClients");
  // The cards of one client, none of them chosen at first: "-" is constant in the SELECT. The
  // client is given by id and kind together.
  Q_CardClients->SetSQLText(
      "SELECT '-' AS RCHECK, v.ID, v.GRAFNUM, v.ELNUM, v.ID_CLIENT, v.WHO, v.STATE, v.CARDTYPE, v.DATA_VYDACHI,\n"
      "       v.DATA_IZYATIYA, v.OWNER, v.NEW_CARD, v.ID_SOSTOYANYA\n"
      "FROM &shema.V_CARD_CLIENT v\nWHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO\nORDER BY v.GRAFNUM");
  // The parameter types are declared here, so code that opens the query has just the two values to
  // supply.
  Q_CardClients->ParamByName("PID_CLIENT")->SetDataType(ftInteger);
  Q_CardClients->ParamByName("PWHO")->SetDataType(ftInteger);
  AddField(Q_CardClients, "RCHECK", ftString, 1, "Выбор", true);
  AddField(Q_CardClients, "ID", ftFloat);
  AddField(Q_CardClients, "GRAFNUM", ftString, 40, "Графический номер", true);
  AddField(Q_CardClients, "ELNUM", ftString, 24);
  AddField(Q_CardClients, "ID_CLIENT", ftFloat);
  AddField(Q_CardClients, "WHO", ftFloat);
  AddField(Q_CardClients, "STATE", ftString, 16, "Состояние", true);
  AddField(Q_CardClients, "CARDTYPE", ftString, 19);
  AddField(Q_CardClients, "DATA_VYDACHI", ftDateTime, 0, "Дата выдачи", true);
  AddField(Q_CardClients, "DATA_IZYATIYA", ftString, 9, "Дата изъятия", true);
  AddField(Q_CardClients, "OWNER", ftString, 40, "Владелец", true);
  AddField(Q_CardClients, "NEW_CARD", ftString, 10);
  AddField(Q_CardClients, "ID_SOSTOYANYA", ftFloat);
}

void TAmountFrm::DefineReportDataSet() {
  // An in-memory copy of the clients chosen for a report, filled by GetReportDataSet. Apart from
  // the group columns its field names repeat those of the client lists, which lets
  // AppendReportRecord copy by name; a field to be handed to the reports must be added both here
  // and in that method's list.
  DS_TempReport = Designed<TClientDataSet>(this, "DS_TempReport");
  AddField(DS_TempReport, "NAME", ftString, 40);
  // AppendReportRecord sets RCHECK too, so this handler also runs while the copy is being filled.
  // With the preselection line chosen, it then replaces the copied PREDCHECK with the current
  // PrevSelectionNumber.
  AddField(DS_TempReport, "RCHECK", ftString, 1, "В отчет", true)->OnChange = [this](TField* F) {
    OraQuery1RCHECKChange(F);
  };
  AddField(DS_TempReport, "CLIENTTYPE", ftFloat);
  AddField(DS_TempReport, "PREDCHECK", ftFloat);
  AddField(DS_TempReport, "Client_Full_Name", ftString, 256, nullptr, true);
  AddField(DS_TempReport, "INN", ftString, 30);
  AddField(DS_TempReport, "KPP", ftString, 20);
  AddField(DS_TempReport, "PASPORT", ftString, 100);
  AddField(DS_TempReport, "ADRESS", ftString, 255);
  AddField(DS_TempReport, "DOGOVOR", ftString, 255);
  AddField(DS_TempReport, "ID", ftFloat);
  AddField(DS_TempReport, "WHO", ftFloat);
  AddField(DS_TempReport, "IN_WORK", ftFloat);
  AddField(DS_TempReport, "OKPO", ftString, 10);
  AddField(DS_TempReport, "ROWID_QUERY", ftString, 18);
  AddField(DS_TempReport, "NAME_FOR_REPORT", ftString, 500);
  AddField(DS_TempReport, "E_MAIL", ftString, 100);
  AddField(DS_TempReport, "CONTACT_FACE", ftString, 40);
  AddField(DS_TempReport, "RCHECK_1", ftString, 1);
  AddField(DS_TempReport, "REAL_ADDRESS", ftString, 100);
  AddField(DS_TempReport, "id_group", ftFloat);
  AddField(DS_TempReport, "name_group", ftString, 40);
  // A number here, while the client lists hold the signer as text; AppendReportRecord converts it.
  AddField(DS_TempReport, "SIGN_PERSON", ftInteger);
}

void TAmountFrm::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  // The report lines must be in RepItemBox before RemoveOdometerReports can look for the ones to
  // delete.
  FillReportList(AmountReportList, AmountReportCount, true);
  SetReportFormats("Excel");
  RemoveOdometerReports();
  // The calculated "[id] name" text serves as the key field. GetReportDataSet's result carries a
  // stored field of the same name, so the name is valid there as well.
  KeyFieldName = "Client_Full_Name";
  MainPageControl->SetActivePageIndex(0);
  PageControlClient->SetActivePageIndex(0);
}

// The odometer reports stay only where the database says odometer control is in use.
void TAmountFrm::RemoveOdometerReports() {
  // Either answer equal to 1 keeps the reports. Otherwise a line is found by its translated
  // caption, so the list must already hold captions in the language TranslateAplText gives.
  const bool engen = opParamPack->ExecProc("get_is_engen").AsInteger() == 1;
  const bool odometr = opParamPack->ExecProc("check_odometr_offline").AsInteger() == 1;
  if (engen || odometr) return;
  for (const TResString& text : {rstrControlOdometr, rstrControlOdometr2}) {
    const std::string caption = TranslateAplText(text);
    for (int i = 1; i < RepItemBox->Items().Count(); ++i)
      if (RepItemBox->Items()[i] == caption) {
        // The search for this caption ends with the deletion, because the lines after it move up
        // by one and the loop's index no longer fits them.
        DeleteReportLine(i);
        break;
      }
  }
}

void TAmountFrm::LoadCaptions() {
  TZK_DecorBaseForm::LoadCaptions();
  // Components are looked up by name, and a name that finds nothing is skipped. Add a box here
  // when its text is data, such as the wording of a letter or a type letter, that translation must
  // not replace.
  for (const char* name :
       {"edtOKED", "edtLicense", "Phrase_0", "Phrase_1", "Phrase_2", "Phrase_3", "Phrase_4", "Phrase_5",
        "edtNameSystem", "chkClientMail", "chkCardTypeA", "chkCardTypeB", "chkCardTypeC", "chkCardTypeD",
        "chkCardTypeF", "mmoReportFooter", "edArrearsPhrase0", "mmArrearsPhrase1", "mmArrearsPhrase2",
        "mmArrearsPhrase3", "mmArrearsPhrase4", "mmArrearsPhrase5", "mmArrearsPhrase6", "mmArrearsPhrase7",
        "chFormatCover"})
    if (TComponent* c = FindComponent(name)) ExcludeFromTranslation(c);
}

void TAmountFrm::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  // The callbacks go in after whatever the base call registers, so their places in FuncAccessList
  // follow its entries. The first right also governs the e-mail mode; the second is read by
  // ActionList1Update for the signer action.
  FuncAccessList->Add([this](bool Enabled) {
    FAccess[0] = Enabled;
    SetEMailModeAllowed(Enabled);
  });
  FuncAccessList->Add([this](bool Enabled) { FAccess[1] = Enabled; });
}

void TAmountFrm::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  // The three lists are made known to the counter here, before PageControlClientChange tells it
  // which of them is active.
  RecordCounter()->AddDataSet(OraQuery1);
  RecordCounter()->AddDataSet(Q_Group);
  RecordCounter()->AddDataSet(Q_GroupItems);
  SetMasterPageControl(PageControlClient);
  ShowParamPages();
}

void TAmountFrm::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  // The parameter pages are saved while the panel lists and card selections still exist; the lines
  // below release them.
  SaveParamPages();
  FPanelLists.clear();
  FCards.reset();
  FOdometrCards.reset();
}

// Asks the database once and keeps the answer in FOnline: negative means not asked, 1 in use, 0
// not. A result other than 1 counts as not in use. If the call raises an exception, FOnline stays
// negative and the next call asks again.
bool TAmountFrm::OnlineInUse() {
  if (FOnline < 0) {
    ospCheckOnline->ExecProc();
    FOnline = ospCheckOnline->ParamByName("RESULT")->AsInteger() == 1 ? 1 : 0;
  }
  return FOnline == 1;
}

// --- Lists -------------------------------------------------------------------------------------------

TOraQuery* TAmountFrm::CurrentList() const { return FGroupMode ? Q_GroupItems : OraQuery1; }

// Switches the window between the client list and the groups. FGroupMode is set first because
// CurrentList and the methods called below read it. The list being shown is opened and made
// current before the other main query is closed, so the current data set is not the one that goes
// away.
void TAmountFrm::PageControlClientChange(TObject*) {
  FGroupMode = PageControlClient->ActivePageIndex() == 1;
  if (!FGroupMode) {
    SetMasterDataSet(nullptr);
    if (!OraQuery1->Active()) OraQuery1->Open();
    SetCurrentDataSet(OraQuery1);
    RecordCounter()->SetActiveDataSet(OraQuery1);
    Q_Group->Close();
  } else {
    if (!Q_Group->Active()) Q_Group->Open();
    SetMasterDataSet(Q_Group);
    // The group's clients are opened before they become the current data set. If there is no group
    // to stand on, this leaves them closed.
    OpenGroupItems();
    SetCurrentDataSet(Q_GroupItems);
    RecordCounter()->SetChildDS(Q_Group, Q_GroupItems);
    RecordCounter()->SetActiveDataSet(Q_Group);
    OraQuery1->Close();
  }
  RunByMasters = FGroupMode;
  UpdateByCardsRules();
  UpdateTopPanel();
  // The newly shown list may carry an old filter or none, so the filters, report availability and
  // parameter boxes are rebuilt. As the sender is SelectionBox, an active preselection also moves
  // on to a new number.
  SelectionBoxClick(SelectionBox);
}

// Reloads Q_GroupItems for the group that Q_Group stands on. The parameters are read once, at
// opening, so it has to be called again after the group changes. With no group, or one with a null
// ID, the clients are closed and no old ones remain on show.
void TAmountFrm::OpenGroupItems() {
  if (!Q_Group->Active() || Q_Group->IsEmpty() || Q_Group->FieldByName("ID")->IsNull()) {
    Q_GroupItems->Close();
    return;
  }
  Q_GroupItems->DisableControls();
  Q_GroupItems->Close();
  // Replaces the previous filter with a condition true for every row, so the new group is not read
  // under an old one. A caller that needs the state term has to set it again afterwards, as
  // QueryAfterScroll and ApplyFilter do.
  Q_GroupItems->SetFilter("1=1");
  Q_GroupItems->ParamByName("ID_GROUP")->SetAsFloat(Q_Group->FieldByName("ID")->AsFloat());
  Q_GroupItems->ParamByName("WHO")->SetAsInteger(Q_Group->FieldByName("WHO")->AsInteger());
  Q_GroupItems->Open();
  Q_GroupItems->EnableControls();
}

// Shared by the three list queries. A move in Q_Group reloads its clients; a move in a client list
// just refreshes the top panel. The state term is set after OpenGroupItems because that method
// overwrites the filter.
void TAmountFrm::QueryAfterScroll(TDataSet* DataSet) {
  if (DataSet == Q_Group && Q_Group->Active() && !Q_Group->FieldByName("ID")->IsNull()) {
    OpenGroupItems();
    // The group's clients keep the state term of the window.
    const std::string state = GetStateFilter();
    if (!state.empty()) {
      Q_GroupItems->SetFilter(state);
      Q_GroupItems->SetFiltered(true);
    }
  }
  UpdateTopPanel();
}

void TAmountFrm::QueryCalcFields(TDataSet* DataSet) {
  // One handler for clients and groups: it fills whichever of the two name fields the data set
  // has. A row with ID 15 and NAME "Альфа" gives "[15] Альфа"; a null ID gives an empty text
  // rather than empty brackets.
  TField* name = DataSet->FindField("Client_Full_Name");
  if (!name) name = DataSet->FindField("Group_Full_Name");
  if (!name) return;
  if (DataSet->FieldByName("ID")->IsNull())
    name->SetAsString("");
  else
    name->SetAsString("[" + DataSet->FieldByName("ID")->AsString() + "] " + DataSet->FieldByName("NAME")->AsString());
}

// --- Filters -------------------------------------------------------------------------------------------

std::string TAmountFrm::GetTypeFilter() {
  switch (WHOBox->ItemIndex()) {
    case 0: return "WHO=1";
    case 1: return "WHO=0";
    default: return {};
  }
}

// The third line, "Все", falls to the default and gives no term, so clients in both states are
// kept.
std::string TAmountFrm::GetStateFilter() {
  switch (InWorkBox->ItemIndex()) {
    case 0: return "IN_WORK=1";
    case 1: return "IN_WORK=0";
    default: return {};
  }
}

namespace {

// Empty terms are skipped, so no stray AND appears: "WHO=1", "" and "IN_WORK=1" give "WHO=1 AND
// IN_WORK=1", and three empty terms give an empty text, which the callers take as no filter.
std::string JoinTerms(std::initializer_list<std::string> Terms) {
  std::string text;
  for (const std::string& term : Terms)
    if (!term.empty()) text += (text.empty() ? "" : " AND ") + term;
  return text;
}

}  // namespace

// Builds the filter from the radio groups and the mark choice. In client mode it replaces the
// list's whole filter, including the firm type and card type terms; SelectionBoxClick adds those
// two after the base call. In group mode the mark and kind terms go to the groups, while the state
// term goes to their clients.
void TAmountFrm::ApplyFilter() {
  if (!FGroupMode) {
    TOraQuery* list = CurrentList();
    const std::string text = JoinTerms({GetTypeFilter(), GetRCheckFilter(), GetStateFilter()});
    // An unchanged filter is not set again, which spares filtering the list anew.
    if (text != list->Filter()) {
      list->SetFilter(text);
      list->SetFiltered(!text.empty());
    }
    return;
  }
  const std::string groups = JoinTerms({GetRCheckFilter(), GetTypeFilter()});
  Q_Group->SetFilter(groups);
  Q_Group->SetFiltered(!groups.empty());
  const std::string state = GetStateFilter();
  Q_GroupItems->SetFilter(state);
  Q_GroupItems->SetFiltered(!state.empty());
  OpenGroupItems();
  // Not a repetition: OpenGroupItems has just put "1=1" in place of the state term set above, so
  // the term must be given to the reopened query once more.
  if (!state.empty()) {
    Q_GroupItems->SetFilter(state);
    Q_GroupItems->SetFiltered(true);
  }
  UpdateTopPanel();
}

// "(CLIENTTYPE = t) OR ..." of the checked firm types; a type no client has
// when none is checked, so that the list is empty.
std::string TAmountFrm::BuildClientTypeTerm(const std::string& Filter) const {
  // Filter is the text the term will be appended to; when it is blank the leading " AND " is left
  // out. The connective is part of the returned term, so RemoveTerm later takes out both. With the
  // first and third boxes checked and a blank Filter, the joined text starts with " OR ",
  // substr(4) drops those four characters, and the result keeps CLIENTTYPE 0 or 2 inside one pair
  // of brackets.
  const bool blank = Trim(Filter).empty();
  std::string terms;
  for (TCheckBox* box : {chkCTClient, chkCTCONSIGNEE, chkCTBuyer})
    if (box->Checked()) terms += " OR " + Format(" (CLIENTTYPE = %d)", {box->Tag});
  if (terms.empty()) return Format(blank ? "(CLIENTTYPE = %d)" : " AND (CLIENTTYPE = %d)", {NoClientType});
  return (blank ? "(" : " AND (") + terms.substr(4) + ")";
}

// Unlike the firm types, no checked box means no restriction. With A and C checked and the filter
// "WHO=1" it returns " AND (ONLINE_CARDTYPE_A = 1 OR ONLINE_CARDTYPE_C = 1)". The outer brackets
// keep the OR from reaching past the conditions before it.
std::string TAmountFrm::BuildCardTypeTerm(const std::string& Filter) const {
  std::string terms;
  for (auto [box, letter] : {std::pair{chkCardTypeA, "A"}, std::pair{chkCardTypeB, "B"},
                             std::pair{chkCardTypeC, "C"}, std::pair{chkCardTypeD, "D"},
                             std::pair{chkCardTypeF, "F"}})
    if (box->Checked()) terms += std::string(" OR ONLINE_CARDTYPE_") + letter + " = 1";
  if (terms.empty()) return {};
  return (Trim(Filter).empty() ? "(" : " AND (") + terms.substr(4) + ")";
}

// Filtering is off while the text is changed. The filter ends with the firm type term followed by
// the card type term, and both are removed and built again: whether the card term starts with "
// AND " depends on what now stands before it.
void TAmountFrm::chkCTClientClick(TObject* Sender) {
  if (auto* box = dynamic_cast<TCheckBox*>(Sender)) box->Font.Color = box->Checked() ? clBlue : clBlack;
  TOraQuery* list = CurrentList();
  list->SetFiltered(false);
  std::string rest = RemoveTerm(RemoveTerm(list->Filter(), FClientTypeTerm), FCardTypeTerm);
  // Firm types restrict firms only. For private persons the remembered term becomes empty, so
  // there is nothing of it to remove next time.
  FClientTypeTerm = WHOBox->ItemIndex() == 0 ? BuildClientTypeTerm(rest) : std::string();
  rest += FClientTypeTerm;
  FCardTypeTerm = BuildCardTypeTerm(rest);
  list->SetFilter(rest + FCardTypeTerm);
  list->SetFiltered(!Trim(list->Filter()).empty());
}

// Only the last term of the filter changes, so the firm type term may stay in place. The new term
// is remembered in FCardTypeTerm, which is how the next click finds the text to remove.
void TAmountFrm::chkCardTypeClick(TObject* Sender) {
  if (auto* box = dynamic_cast<TCheckBox*>(Sender)) box->Font.Color = box->Checked() ? clBlue : clBlack;
  TOraQuery* list = CurrentList();
  list->SetFiltered(false);
  const std::string rest = RemoveTerm(list->Filter(), FCardTypeTerm);
  FCardTypeTerm = BuildCardTypeTerm(rest);
  list->SetFilter(rest + FCardTypeTerm);
  list->SetFiltered(!Trim(list->Filter()).empty());
}

// Central handler of the filter panel, also called on a page change. The base call comes first and
// applies the common filter; then the window's two own terms are taken out of the text, built anew
// and appended in fixed order, and the report list follows the chosen kind of client.
void TAmountFrm::SelectionBoxClick(TObject* Sender) {
  TCheckBox* fullName = Check("chkClientFullName");
  // The box's own caption is remembered once, before it can be replaced by the one for private
  // persons, so that it can be put back when firms are chosen again.
  if (FFullNameCaption.empty() && fullName) FFullNameCaption = fullName->Caption();
  // Choosing the preselection line starts a new round: MarkPreselected writes this number to rows
  // marked from now on, which tells them from rows of earlier rounds. A click in the other radio
  // groups has a different sender and keeps the number.
  if (Sender == SelectionBox && SelectionBox->ItemIndex() == PreselectionItem) ++PrevSelectionNumber;
  TZK_DecorBaseForm::SelectionBoxClick(Sender);
  TOraQuery* list = CurrentList();
  list->SetFiltered(false);
  std::string filter = RemoveTerm(RemoveTerm(list->Filter(), FClientTypeTerm), FCardTypeTerm);
  const bool persons = WHOBox->ItemIndex() == 1;
  TCheckBox* card = Check("chkClientCard");
  if (persons) {
    if (fullName) fullName->SetCaption(TranslateAplText(rrstrFIO));
    if (card) card->SetVisible(true);
    FClientTypeTerm.clear();
  } else {
    if (fullName && !FFullNameCaption.empty()) fullName->SetCaption(FFullNameCaption);
    if (card) card->SetVisible(false);
    FClientTypeTerm = BuildClientTypeTerm(filter);
    filter += FClientTypeTerm;
  }
  FCardTypeTerm = BuildCardTypeTerm(filter);
  filter += FCardTypeTerm;
  list->SetFilter(filter);
  list->SetFiltered(!Trim(filter).empty());
  UpdateReportAvailability(persons);
  // The boxes that use a firm's report name are enabled by the kind of client, so the parameters
  // of the current report are brought up to date as well.
  RepItemBoxClick(RepItemBox);
}

// --- Marks ------------------------------------------------------------------------------------------------

void TAmountFrm::MarkPreselected(TField* Sender) {
  // Outside the preselection line a changed mark leaves PREDCHECK alone. The handler sits on
  // RCHECK, so writing PREDCHECK here does not call it again.
  if (SelectionBox->ItemIndex() != PreselectionItem) return;
  TDataSet* dataSet = Sender->DataSet();
  TField* mark = dataSet->FindField("PREDCHECK");
  if (!mark) return;
  // A field can be written only in an editing state. When the mark changed during an edit or
  // insert, that one is continued, and posting is left to whoever began it.
  if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
  mark->SetAsInteger(PrevSelectionNumber);
}

void TAmountFrm::OraQuery1RCHECKChange(TField* Sender) { MarkPreselected(Sender); }
void TAmountFrm::Q_GroupRCHECKChange(TField* Sender) { MarkPreselected(Sender); }

// In group mode the three buttons mark groups, not the clients shown under them; those come marked
// from their query.
void TAmountFrm::ToolButton1Click(TObject*) { CheckAll(FGroupMode ? DBGrid_Group : DBGrid_Clients); }
void TAmountFrm::ToolButton2Click(TObject*) { UnCheckAll(FGroupMode ? DBGrid_Group : DBGrid_Clients); }
void TAmountFrm::ToolButton3Click(TObject*) { InvertCheck(FGroupMode ? DBGrid_Group : DBGrid_Clients); }

void TAmountFrm::SelectClientFromGroupExecute(TObject*) {
  // The last argument uses the codes of the WHO field, 1 for firms and 0 for private persons, not
  // the radio line's index.
  PickerLib::GetSelClientByGroup(Session, Shema, CurrentDataSet(), WHOBox->ItemIndex() == 0 ? 1 : 0);
}

// Works on the row of OraQuery1, which is closed in group mode; the first check then ends it. The
// id and kind are read before the dialog because they are needed to find the row again after the
// query is reopened.
void TAmountFrm::acSetSignPersonExecute(TObject*) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  const int client = OraQuery1->FieldByName("ID")->AsInteger();
  const int kind = OraQuery1->FieldByName("WHO")->AsInteger();
  int defaultSign = 0;
  try {
    // A parameter that cannot be read counts as 0, so the dialog still opens.
    defaultSign = ParamByName("EXT_SIGN_FOR_NEW_CLIENTS")->GetAsInteger();
  } catch (const Exception&) {
    defaultSign = 0;
  }
  // A result other than 1 leaves the list as it stands. Otherwise it is read again to show the new
  // values, and the row is found by ID and WHO together, since a firm and a private person are
  // told apart by both.
  if (EditSignPerson(Session, Shema, client, Variant(defaultSign), OraQuery1, kind) != 1) return;
  OraQuery1->DisableControls();
  OraQuery1->Close();
  OraQuery1->Open();
  OraQuery1->Locate("ID;WHO", Variant::ArrayOf({Variant(client), Variant(kind)}));
  OraQuery1->EnableControls();
}

// Runs with the action list's updates, after the inherited handler. The signer action needs the
// second access right and a row in the client list, and selecting by group makes sense only while
// clients, not groups, are being marked.
void TAmountFrm::ActionList1Update(TObject*) {
  SelectClientFromGroup->SetEnabled(!FGroupMode);
  gbFirmType->SetVisible(WHOBox->ItemIndex() == 0);
  acSetSignPerson->SetEnabled(FAccess[1] && OraQuery1->Active() && !OraQuery1->IsEmpty() && !FGroupMode);
  ApplyPageUpdates();
}

// In group mode the marks that count are those of the groups: one group with "+" is enough, and a
// lookup that finds none returns null.
bool TAmountFrm::HasCheckedRecords() {
  if (!FGroupMode) return TZK_DecorBaseForm::HasCheckedRecords();
  return Q_Group->Active() && !Q_Group->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
}

// --- Report list and availability ----------------------------------------------------------------------------

void TAmountFrm::UpdateReportAvailability(bool Contract) {
  // Goes through the lines and recognizes the special reports by GUID, because a line's number
  // need not equal its place in AmountReportList. Lines of other reports are skipped, so their
  // state stays as it was.
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report) continue;
    auto is = [&](int Index) { return SameText(report->ReportGUID(), AmountReportList[Index].GUID); };
    bool enabled = true;
    if (is(ContractReport))
      enabled = Contract;
    else if (is(OnlineParamsReport) || is(CardParamsReport)) {
      enabled = OnlineInUse();
      if (!enabled) {
        if (auto* box = PageControl<TGroupBox>("gbOnlineParams")) box->SetEnabled(false);
        gbOnlineCardType->SetVisible(false);
      }
    } else if (is(IdleCardsReport))
      enabled = FGroupMode;
    else
      continue;
    RepItemBox->SetItemEnabled(i, enabled);
    // A disabled line loses its check too; otherwise the user would have a chosen report that can
    // no longer be unchecked.
    if (!enabled) RepItemBox->SetChecked(i, false);
  }
}

void TAmountFrm::ReportSettings1ChangeMode(TObject*) {
  UpdateReportAvailability(ReportSettings1->RepMode() != rmEMail);
}

void TAmountFrm::ReportSettings1CurrentRecChange(TObject*) { UpdateByCardsRules(); }

void TAmountFrm::CB_NewPageClick(TObject*) {
  SetSplitByRecords(CB_NewPage->Checked());
  UpdateByCardsRules();
}

// Adjusts the parameters to the report of the current line; with an empty list or no current line
// nothing changes. The page index is compared, not the line: page 52 is in NoPeriodReports and
// hides the period, while page 12 shows it and enables chkUseNameForReport for firms alone.
void TAmountFrm::RepItemBoxClick(TObject*) {
  if (RepItemBox->Items().Count() == 0) return;
  const int line = RepItemBox->ItemIndex();
  TReportObject* report = line >= 0 ? GetReportObject(line) : nullptr;
  if (!report) return;
  const int index = GetReportPageIndex(line);
  bool period = true;
  for (int r : NoPeriodReports) period = period && r != index;
  SetPeriodVisible(period);
  for (auto [report2, box] : {std::pair{12, "chkUseNameForReport"}, std::pair{13, "chkUseNameForReportForSum"},
                              std::pair{64, "chkNameForReport"}})
    if (index == report2)
      if (TCheckBox* c = Check(box)) c->SetEnabled(WHOBox->ItemIndex() == 0);
}

void TAmountFrm::SetParamPage(int Index) {
  // The pages follow the order of AmountReportList, so an index outside it has no page and the
  // current one stays.
  if (Index < 0 || Index >= AmountReportCount) return;
  ParamPageControl->SetActivePageIndex(Index);
}

// Two reports have date pickers of their own on the parameter pages. They take the new start date
// when they exist, and can be changed separately afterwards.
void TAmountFrm::SetBeginDate(TDateTime Date) {
  TZK_DecorBaseForm::SetBeginDate(Date);
  for (const char* name : {"dtpTurnoverByLimitPeriod", "dtpReportingMonth"})
    if (auto* picker = PageControl<TDateTimePicker>(name)) picker->SetDateTime(Date);
}

// --- Running -----------------------------------------------------------------------------------------------

bool TAmountFrm::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool) {
  // The caller's last argument is ignored: the base method gets true whatever was passed.
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, true);
}

// Counts the calendar months the period touches, not full months elapsed. From 31 January to 1
// March 2024 both dates go back to the first of the month, n rises to 2 and the result is 3. Two
// dates in one month give 1, and so does an End before Begin.
int TAmountFrm::MonthCount(TDateTime Begin, TDateTime End) {
  const TDateTime first = StartOfTheMonth(Begin), last = StartOfTheMonth(End);
  int n = 0;
  while (IncMonth(first, n) < last) ++n;
  return n + 1;
}

bool TAmountFrm::RunReport(TRepCaptionItem* Item, int Index, int Count) {
  // The limit is counted in calendar months, the first included: a period starting on 15 January
  // 2024 may end as late as 31 December 2024, because 1 January plus 11 months is 1 December. An
  // end in January 2025 is refused with a message in the results, and the base run is not started.
  if (Item->ReportIndex == DynamicsReport &&
      StartOfTheMonth(GetEndDate()) > IncMonth(StartOfTheMonth(GetBeginDate()), 11)) {
    AddResult(rrkNotCreated, *Item, "Период отчета не должен превышать 12 месяцев");
    return false;
  }
  return TZK_DecorBaseForm::RunReport(Item, Index, Count);
}

// --- Report data set ------------------------------------------------------------------------------------------

void TAmountFrm::AppendReportRecord(TDataSet* Row, const Variant& GroupID, const std::string& GroupName) {
  DS_TempReport->Append();
  // Fields are copied by name, and one the source row does not have stays null in the copy, so the
  // same code serves both client queries.
  for (const char* name : {"NAME", "CLIENTTYPE", "PREDCHECK", "Client_Full_Name", "INN", "KPP", "PASPORT", "ADRESS",
                           "DOGOVOR", "ID", "WHO", "IN_WORK", "OKPO", "ROWID_QUERY", "NAME_FOR_REPORT", "E_MAIL",
                           "CONTACT_FACE", "RCHECK_1", "REAL_ADDRESS"})
    if (TField* source = Row->FindField(name)) DS_TempReport->FieldByName(name)->SetValue(source->Value());
  // The copied row counts as chosen whatever mark the source row has. This comes after the copying
  // because setting RCHECK may write PREDCHECK through the field's handler.
  DS_TempReport->FieldByName("RCHECK")->SetAsString("+");
  DS_TempReport->FieldByName("id_group")->SetValue(GroupID);
  DS_TempReport->FieldByName("name_group")->SetAsString(GroupName);
  // A client without a signer chosen keeps a null signer (the centre's default decides).
  if (TField* sign = Row->FindField("SIGN_PERSON"); sign && !Trim(sign->AsString()).empty())
    DS_TempReport->FieldByName("SIGN_PERSON")->SetAsInteger(StrToIntDef(Trim(sign->AsString()), 0));
  DS_TempReport->Post();
}

// Builds the set of clients a report runs on. The data set belongs to the window and is created
// anew on each call, so a caller must finish with the returned rows before asking for others.
// Without a suitable source row the result is open but empty.
TDataSet* TAmountFrm::GetReportDataSet(TDataSet* DataSet, bool AllChecked) {
  DS_TempReport->Close();
  DS_TempReport->CreateDataSet();
  Variant groupID(0);
  std::string groupName;
  if (FGroupMode && Q_Group->Active() && !Q_Group->IsEmpty()) {
    groupID = Q_Group->FieldByName("ID")->Value();
    groupName = Q_Group->FieldByName("Group_Full_Name")->AsString();
  }
  // Walks the rows the data set gives under its current filter and returns to the starting row.
  // The bookmark is checked first, since it may no longer be valid; the controls stay disabled so
  // that the grid does not follow the walk.
  auto eachRow = [](TDataSet* Rows, const std::function<void()>& Step) {
    const TBookmark place = Rows->GetBookmark();
    Rows->DisableControls();
    for (Rows->First(); !Rows->Eof(); Rows->Next()) Step();
    if (Rows->BookmarkValid(place)) Rows->GotoBookmark(place);
    Rows->EnableControls();
  };
  // In client mode, when splitting by records or when running for the current record, the rows
  // come from DataSet: its current row, or its whole filtered content with AllChecked. Otherwise
  // the clients of the groups in Q_Group go into one common set.
  if (!FGroupMode || GetSplitByRecords() || ReportSettings1->UseCurrentRecord()) {
    if (DataSet && DataSet->Active() && !DataSet->IsEmpty()) {
      if (AllChecked)
        eachRow(DataSet, [&] { AppendReportRecord(DataSet, groupID, groupName); });
      else
        AppendReportRecord(DataSet, groupID, groupName);
    }
  } else if (Q_Group->Active()) {
    eachRow(Q_Group, [&] {
      // The clients are loaded explicitly for the group the walk has reached, so the inner loop
      // reads that group's rows.
      OpenGroupItems();
      for (Q_GroupItems->First(); !Q_GroupItems->Eof(); Q_GroupItems->Next())
        AppendReportRecord(Q_GroupItems, groupID, groupName);
    });
    // The walk has brought Q_Group back to its starting row; its clients are loaded again so that
    // the two grids agree.
    OpenGroupItems();
  }
  DS_TempReport->First();
  return DS_TempReport;
}

// --- Report file name ----------------------------------------------------------------------------------------------

// Exactly one checked row in the current list: the list stands on it.
bool TAmountFrm::OneCheckedRecord() {
  TDataSet* rows = CurrentDataSet();
  if (!rows || !rows->Active()) return false;
  int count = 0;
  const TBookmark place = rows->GetBookmark();
  rows->DisableControls();
  for (rows->First(); !rows->Eof(); rows->Next())
    if (rows->FieldByName("RCHECK")->AsString() == "+") ++count;
  if (rows->BookmarkValid(place)) rows->GotoBookmark(place);
  rows->EnableControls();
  // The list moves only when the single marked row is known, so that GetReportFileName can then
  // read the name and contract from the current row. With none or several marked, it stays on the
  // row where it stood.
  if (count == 1) rows->Locate("RCHECK", Variant("+"));
  return count == 1;
}

// Takes the base name apart into folder and file, puts optional parts before the file name and,
// when the report concerns one client, may add a folder with the client's name. The contract
// report gets the extension ".docx" in place of the base one.
std::string TAmountFrm::GetReportFileName(int ItemIndex) {
  std::string baseName = TZK_DecorBaseForm::GetReportFileName(ItemIndex);
  TReportObject* report = GetReportObject(ItemIndex);
  if (report && SameText(report->ReportGUID(), AmountReportList[ContractReport].GUID))
    baseName = ChangeFileExt(baseName, ".docx");
  std::string folder = ExtractFilePath(baseName);
  const std::string file = ExtractFileName(baseName);
  TDataSet* rows = CurrentDataSet();
  std::string client;
  // OneCheckedRecord is asked last because it walks the list and may move it. When splitting by
  // records, in group mode or for the current record it is not called, and the current row is the
  // one the name is taken from.
  const bool forOne = GetSplitByRecords() || (!FGroupMode && (ReportSettings1->UseCurrentRecord() || OneCheckedRecord()));
  if (forOne && rows && rows->Active() && !rows->IsEmpty()) {
    const std::string name = CorrectFileName(rows->FieldByName("NAME")->AsString(), false);
    // With the client name "Альфа" the folder "C:/rep/" becomes "C:/rep/Альфа/". In e-mail mode
    // the base folder is kept.
    if (ParamByName("FACT_AUTOSAVE&AddNameToPath")->GetAsBoolean() && ReportSettings1->RepMode() != rmEMail) {
      folder += name + "/";
      try {
        LongForceDirectories(folder);
      } catch (const Exception&) {
      }
    }
    // The value 0 puts the contract into the file name, another value the client's name. Both pass
    // through CorrectFileName first.
    client = ParamByName("FACT_AUTOSAVE&AmntRepName")->GetAsInteger() == 0
                 ? CorrectFileName(rows->FieldByName("DOGOVOR")->AsString(), false)
                 : name;
  }
  std::string name;
  // The parts keep this order, and each ends with "_": issuer 7, client 15 and 31 March 2024 give
  // "0007_ID_15_2024-03-31_", with the client text and the base file name after them. A report
  // without a period uses today's date.
  if (GetFactUseEmtID()) name += Format("%.4d", {opParamPack->VariableByName("EMITENT").AsInteger()}) + "_";
  if (GetFactUseID() && rows && rows->Active()) name += "ID_" + rows->FieldByName("ID")->AsString() + "_";
  if (GetFactUseData()) name += FormatDateTime("yyyy-mm-dd", PeriodVisible() ? GetEndDate() : Date()) + "_";
  if (client != " ") name += client + "_";
  // Only the file part is cleaned: FileNameSafe would also replace the separators of the folder.
  return folder + FileNameSafe(name + file);
}
