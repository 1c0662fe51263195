// TComReportFrm: the window itself: its lists of clients and groups, the
// filters and marks over them, the group maintenance, the report data set
// handed to the report modules, the run hooks and the life cycle.
#include "uComReportFrm.h"

#include "Dialogs.h"
#include "EXLReport.h"
#include "Group_Edit.h"
#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "Ucomcolors.h"
#include "uChkCount.h"
#include "uComFormGFG.h"
#include "uComFunctionsDB.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uLongPathFunctions.h"
#include "uParams.h"

namespace {

constexpr const char* SettingsOwner = "uComReportFrm";
// Index of the item that CreateFilterPanel appends to SelectionBox, which works as long as the
// base window has filled the box with exactly three items before it (0 to 2).
constexpr int PreselectionItem = 3;
// The client type no client has: the list of firms without any firm type is empty.
constexpr int NoClientType = 123;
// Reports that always run once per client: "Оборот по счетам и картам" and
// the second servicing turnover by terminal shifts.
constexpr const char* const AlwaysSplitReports[] = {"10735253-269F-45E8-BD6A-76D3514A8728",
                                                    "6E7BF0EF-21AB-4A7F-8B0D-3846EAC0A624"};
constexpr int ReceivableReport = 17;
constexpr int DailyRemaindersPosition = 40;  // report 41 when every report is listed

TToolButton* ToolButton(TComponent* Owner, const char* Name, TToolBar* Bar, const char* Hint,
                        std::function<void(TObject*)> Click) {
  auto* button = Designed<TToolButton>(Owner, Name, Bar);
  button->SetHint(Hint);
  button->ShowHint = true;
  button->OnClick = std::move(Click);
  return button;
}

// The name and label are set before SetDataSet attaches the field. A field stays hidden unless
// Visible is passed, so columns such as WHO or IN_WORK are there for the filters without being
// offered to the operator.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, const char* Label = nullptr,
                 bool Visible = false) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

TField* AddCalcField(TDataSet* DataSet, const char* Name, int Size, const char* Label) {
  TField* field = AddField(DataSet, Name, ftString, Size, Label, true);
  field->SetFieldKind(fkCalculated);
  return field;
}

// The summary of the online card types of each card owner (firms 1, private persons 0).
const char* const CardTypeSummary =
    "SELECT t.id_vladeltza, t.kind,\n"
    "       MAX(DECODE(t.olct, 1, 1, 0)) AS online_cardtype_a, MAX(DECODE(t.olct, 2, 1, 0)) AS online_cardtype_b,\n"
    "       MAX(DECODE(t.olct, 3, 1, 0)) AS online_cardtype_c, MAX(DECODE(t.olct, 4, 1, 0)) AS online_cardtype_d,\n"
    "       MAX(DECODE(t.olct, 6, 1, 0)) AS online_cardtype_f\n"
    "FROM (SELECT DISTINCT c.id_vladeltza, DECODE(c.id_prinadlejnosti, 2, 1, 3, 0) AS kind,\n"
    "             ooc.online_cardtype AS olct\n"
    "      FROM &shema.v_zk_onl_cards ooc JOIN &shema.v_drzk_ECFIL012 c ON c.id_karty = ooc.id_karty) t\n"
    "GROUP BY t.id_vladeltza, t.kind";

// The summary is joined with LEFT JOIN, so an owner without online cards has no summary row; NVL
// turns the missing values into 0, and filter terms of the form ONLINE_CARDTYPE_A = 1 then simply
// do not match.
const char* const CardTypeColumns =
    "NVL(crds.online_cardtype_a, 0) AS online_cardtype_a, NVL(crds.online_cardtype_b, 0) AS online_cardtype_b,\n"
    "       NVL(crds.online_cardtype_c, 0) AS online_cardtype_c, NVL(crds.online_cardtype_d, 0) AS online_cardtype_d,\n"
    "       NVL(crds.online_cardtype_f, 0) AS online_cardtype_f";

// A mark is a row of X$ORDER_LINES_REPORT for this service, query and row id. Because the join is
// a left one, an unmarked row is still listed with a null guid_service, which the DECODE in the
// select lists turns into '-', while a marked one gets '+'.
const char* const ServerMarksJoin =
    "LEFT JOIN X$ORDER_LINES_REPORT x\n"
    "  ON x.guid_service = &GUID_SERVICE AND x.name_query = &NAME_QUERY AND x.rowid_query = v.rowid_query\n";

// The names repeat the column aliases of CardTypeSummary, where codes 1, 2, 3, 4 and 6 become A,
// B, C, D and F. GetCardTypeFilter builds its terms from the same names.
void AddCardTypeFields(TDataSet* DataSet) {
  for (const char* name : {"ONLINE_CARDTYPE_A", "ONLINE_CARDTYPE_B", "ONLINE_CARDTYPE_C", "ONLINE_CARDTYPE_D",
                           "ONLINE_CARDTYPE_F"})
    AddField(DataSet, name, ftInteger);
}

// Gives "[12] Alfa" for ID 12 and NAME Alfa. The three calculated CAPTION fields share it, so
// clients and groups are captioned alike.
std::string CaptionOf(TDataSet* DataSet) {
  return "[" + DataSet->FieldByName("ID")->AsString() + "] " + DataSet->FieldByName("NAME")->AsString();
}

// The filter text without the term (where it is found).
std::string WithoutTerm(const std::string& Filter, const std::string& Term) {
  if (Term.empty()) return Filter;
  const size_t at = Filter.find(Term);
  return at == std::string::npos ? Filter : Filter.substr(0, at) + Filter.substr(at + Term.size());
}

// The search starts over from the beginning after each cut, so a match formed by the joined
// remains goes too. What must not be empty: an empty string is found at once every time and the
// loop would not end.
std::string RemoveAll(std::string Text, const std::string& What) {
  for (size_t at; (at = Text.find(What)) != std::string::npos;) Text.erase(at, What.size());
  return Text;
}

// Runs a procedure of CLIENT_GROUP_PACK with its inputs by position and
// returns its output, the count of clients left out of the group.
int LeftOutCount(TOraSession* Session, const std::string& Schema, const std::string& Routine,
                 const std::vector<Variant>& Inputs) {
  TOraStoredProc proc(nullptr);
  proc.SetSession(Session);
  proc.SetStoredProcName(Schema + ".CLIENT_GROUP_PACK." + Routine);
  // PrepareSQL builds the parameter list, so it has to run before the inputs are set by index.
  proc.PrepareSQL();
  for (size_t i = 0; i < Inputs.size(); ++i) proc.Params().Items(static_cast<int>(i))->SetValue(Inputs[i]);
  proc.ExecProc();
  // The output stands right after the inputs: with the three inputs of ADD_IN_GROUP it is
  // parameter 3, counted from 0. Passing too few inputs would read another parameter as the count.
  return proc.Params().Items(static_cast<int>(Inputs.size()))->AsInteger();
}

}  // namespace

// --- Creation --------------------------------------------------------------------------------------

TComReportFrm::TComReportFrm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("ComReportFrm");
  // The order matters: CreateClientPages makes the data sources that CreateDataSets then connects
  // to the lists.
  CreateFilterPanel();
  CreateClientPages();
  CreateDataSets();
  CreateParamPages();
  // Kept and called by the base window's own handlers.
  RepItemBox->OnClick = [this](TObject* Sender) { RepItemBoxClick(Sender); };
  MainPageControl->OnChange = [this](TObject* Sender) { MainPageControlChange(Sender); };
}

TComReportFrm::~TComReportFrm() = default;

void TComReportFrm::CreateFilterPanel() {
  SelectionBox->Items().Add("Предварительно выделенные");
  SelectionBox->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  rgWho = Designed<TRadioGroup>(this, "rgWho", pnlFilter);
  rgWho->SetCaption("Клиенты");
  rgWho->Items().Add("Фирмы");
  rgWho->Items().Add("Частные лица");
  rgWho->SetItemIndex(0);
  rgWho->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  rgClientsState = Designed<TRadioGroup>(this, "rgClientsState", pnlFilter);
  rgClientsState->SetCaption("Состояние клиентов");
  for (const char* item : {"Все", "В работе", "Не в работе"}) rgClientsState->Items().Add(item);
  // Clients in work are the default. The handler is attached after the index is set, so this
  // initial choice cannot start a refilter while the form is still being built.
  rgClientsState->SetItemIndex(1);
  rgClientsState->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };

  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", pnlFilter);
  gbFirmType->SetCaption("Тип фирмы");
  gbFirmType->SetVisible(false);
  // The tag is the CLIENTTYPE value that GetFirmTypeFilter writes into the filter: 0 client, 1
  // consignee, 2 buyer. Reordering the boxes would change which clients each of them selects.
  int tag = 0;
  for (auto [box, name, caption] : {std::tuple{&chkCTClient, "chkCTClient", "Клиент"},
                                    std::tuple{&chkCTCONSIGNEE, "chkCTCONSIGNEE", "Грузополучатель"},
                                    std::tuple{&chkCTBuyer, "chkCTBuyer", "Покупатель"}}) {
    *box = Designed<TCheckBox>(this, name, gbFirmType);
    (*box)->SetCaption(caption);
    (*box)->Tag = tag++;
    (*box)->OnClick = [this](TObject* Sender) { chkCTClientClick(Sender); };
  }
  chkCTClient->SetChecked(true);

  gbOnlineCardType = Designed<TGroupBox>(this, "gbOnlineCardType", pnlFilter);
  gbOnlineCardType->SetCaption(" Типы online карт ");
  for (auto [box, name, caption] :
       {std::tuple{&chkCardTypeA, "chkCardTypeA", "A"}, std::tuple{&chkCardTypeB, "chkCardTypeB", "B"},
        std::tuple{&chkCardTypeC, "chkCardTypeC", "C"}, std::tuple{&chkCardTypeD, "chkCardTypeD", "D"},
        std::tuple{&chkCardTypeF, "chkCardTypeF", "F"}}) {
    *box = Designed<TCheckBox>(this, name, gbOnlineCardType);
    (*box)->SetCaption(caption);
    (*box)->OnClick = [this](TObject* Sender) { chkCardTypeClick(Sender); };
  }
}

void TComReportFrm::CreateClientPages() {
  pgcClients = Designed<TPageControl>(this, "pgcClients", TabSheet1);
  pgcClients->Align = alClient;
  pgcClients->Style = tsFlatButtons;
  tsClients = Designed<TTabSheet>(this, "tsClients");
  tsClients->SetPageControl(pgcClients);
  tsClients->SetCaption("Клиенты");
  tsClientGroups = Designed<TTabSheet>(this, "tsClientGroups");
  tsClientGroups->SetPageControl(pgcClients);
  tsClientGroups->SetCaption("Группы клиентов");
  pgcClients->OnChange = [this](TObject* Sender) { pgcClientsChange(Sender); };

  // Source is passed by reference, so the call also fills the member with the new data source.
  // That is why the grid is made before the toolbar, whose navigator needs the same source.
  auto grid = [this](const char* Name, TWinControl* Parent, TDataSource*& Source, const char* SourceName) {
    Source = Designed<TDataSource>(this, SourceName);
    auto* g = Designed<TDBGrid>(this, Name, Parent);
    g->SetDataSource(Source);
    g->ReadOnly = true;
    return g;
  };
  auto bar = [this](const char* Name, TWinControl* Parent, TDataSource* Source) {
    auto* b = Designed<TToolBar>(this, Name, Parent);
    auto* navigator = Designed<TDBNavigator>(this, (std::string(Name) + "Navigator").c_str(), b);
    navigator->SetDataSource(Source);
    return b;
  };

  grdClients = grid("grdClients", tsClients, dsClients, "dsClients");
  TToolBar* clientBar = bar("tbClients", tsClients, dsClients);
  btnCheckAllClients = ToolButton(this, "btnCheckAllClients", clientBar, "Выделить все",
                                  [this](TObject* S) { btnCheckAllClientsClick(S); });
  btnUnCheckAllClients = ToolButton(this, "btnUnCheckAllClients", clientBar, "Снять выделение",
                                    [this](TObject* S) { btnUnCheckAllClientsClick(S); });
  btnInvertCheckClients = ToolButton(this, "btnInvertCheckClients", clientBar, "Обратить выделение",
                                     [this](TObject* S) { btnInvertCheckClientsClick(S); });
  btnSelClientByGroup = ToolButton(this, "btnSelClientByGroup", clientBar, "Выделить по группе клиентов",
                                   [this](TObject* S) { btnSelClientByGroupClick(S); });

  grdClientGroups = grid("grdClientGroups", tsClientGroups, dsClientGroups, "dsClientGroups");
  TToolBar* groupBar = bar("tbClientGroups", tsClientGroups, dsClientGroups);
  ToolButton5 = ToolButton(this, "ToolButton5", groupBar, "Добавить группу", [this](TObject* S) { ToolButton5Click(S); });
  ToolButton4 = ToolButton(this, "ToolButton4", groupBar, "Редактировать группу",
                           [this](TObject* S) { ToolButton4Click(S); });
  ToolButton6 = ToolButton(this, "ToolButton6", groupBar, "Удалить группу", [this](TObject* S) { ToolButton6Click(S); });
  ToolButton2 = ToolButton(this, "ToolButton2", groupBar, "Удалить все группы",
                           [this](TObject* S) { ToolButton2Click(S); });
  btnCheckAllGroups = ToolButton(this, "btnCheckAllGroups", groupBar, "Выделить все",
                                 [this](TObject* S) { btnCheckAllGroupsClick(S); });
  btnUnCheckAllGroups = ToolButton(this, "btnUnCheckAllGroups", groupBar, "Снять выделение",
                                   [this](TObject* S) { btnUnCheckAllGroupsClick(S); });
  btnInvertCheckGroups = ToolButton(this, "btnInvertCheckGroups", groupBar, "Обратить выделение",
                                    [this](TObject* S) { btnInvertCheckGroupsClick(S); });

  grdClientsByGroup = grid("grdClientsByGroup", tsClientGroups, dsClientsByGroup, "dsClientsByGroup");
  TToolBar* memberBar = bar("tbClientsByGroup", tsClientGroups, dsClientsByGroup);
  ToolButton11 = ToolButton(this, "ToolButton11", memberBar, "Добавить клиента в группу",
                            [this](TObject* S) { ToolButton11Click(S); });
  ToolButton14 = ToolButton(this, "ToolButton14", memberBar, "Добавить всех клиентов в группу",
                            [this](TObject* S) { ToolButton14Click(S); });
  ToolButton12 = ToolButton(this, "ToolButton12", memberBar, "Убрать клиента из группы",
                            [this](TObject* S) { ToolButton12Click(S); });
  ToolButton15 = ToolButton(this, "ToolButton15", memberBar, "Удалить всех клиентов из группы",
                            [this](TObject* S) { ToolButton15Click(S); });
}

void TComReportFrm::CreateDataSets() {
  DefineClientList();
  DefineGroupLists();
  DefineReportDataSet();
  dsClients->SetDataSet(OraQuery1);
  dsClientGroups->SetDataSet(oqryClientGroups);
  dsClientsByGroup->SetDataSet(oqryClientsByGroup);

  auto query = [this](const char* Name, const std::string& SQL) {
    auto* q = Designed<TOraQuery>(this, Name);
    q->SetSQLText(SQL);
    return q;
  };
  oquSrvList = query("oquSrvList", "SELECT ID FROM &shema.V_SERVICE ORDER BY ID");
  oquPOSList = query("oquPOSList", "SELECT ID_EMITENT AS ID, ID_POS AS SID FROM &shema.V_POS ORDER BY ID_EMITENT, ID_POS");
  oqUser = query("oqUser",
                 "SELECT vemp.ID_CHELOVEKA AS ID, vemp.F_I_O, vemp.OPISANIE_DOLJNOSTI AS DOLJNOST\n"
                 "FROM &shema.V_EMPLOYE vemp WHERE vemp.ID_CHELOVEKA = :USER_ID");
  // '-' AS RCHECK starts the terminals unmarked; unlike the client and group lists, no saved marks
  // are joined.
  oqTerminal = query("oqTerminal", "SELECT '-' AS RCHECK, t.* FROM &shema.V_MYTERMINAL t\n&ORDER &FIELD");
  oqTerminal->MacroByName("ORDER")->SetValue("ORDER BY");
  oqTerminal->MacroByName("FIELD")->SetValue("NUM_TERMINAL");

  auto function = [this](const char* Name, const char* Routine) {
    auto* proc = Designed<TOraStoredProc>(this, Name);
    proc->SetStoredProcName(Routine);
    return proc;
  };
  ospCheckOnline = function("ospCheckOnline", "OWNER.PARAM_PACK.CHECK_ONLINE");
  ospIsTable = function("ospIsTable", "OWNER.PARAM_PACK.IS_TABLE");
  auto package = [this](const char* Name, const char* Package) {
    auto* p = Designed<TOraPackage>(this, Name);
    p->SetPackageName(Package);
    return p;
  };
  opCLIENT_GROUP_PACK = package("opCLIENT_GROUP_PACK", "OWNER.CLIENT_GROUP_PACK");
  opParamPack = package("opParamPack", "OWNER.PARAM_PACK");
  opBALANCEPACK = package("opBALANCEPACK", "OWNER.BALANCEPACK");
}

void TComReportFrm::DefineClientList() {
  // The card summary is matched by owner id and kind together, because it groups by both: kind is
  // 1 for firms and 0 for private persons, as WHO is. Cards whose id_prinadlejnosti is neither 2
  // nor 3 get a null kind and match no client. PREDCHECK starts at 0 and is stamped by
  // MarkPreselected.
  OraQuery1->SetSQLText(std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS rcheck, 0 AS predcheck,\n") +
                        "       v.id, v.who, v.in_work, v.name, v.pasport, v.adress, v.dogovor, v.okpo, v.inn, v.kpp,\n"
                        "       v.contact_face, v.name_for_report, v.e_mail, v.rowid_query, v.clienttype,\n"
                        "       v.block_day, v.block_month, v.rcheck AS rcheck_1,\n       " +
                        CardTypeColumns + "\nFROM &shema.V_BGLCLIENT v\n" + ServerMarksJoin + "LEFT JOIN (" +
                        CardTypeSummary + ") crds ON crds.id_vladeltza = v.id AND crds.kind = v.who\n&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue("ID");
  AddField(OraQuery1, "NAME", ftString, 40);
  AddField(OraQuery1, "RCHECK", ftString, 1, "В отчет", true)->OnChange = [this](TField* F) { OraQuery1RCHECKChange(F); };
  AddField(OraQuery1, "ID", ftFloat, 0, "№ в БД");
  AddField(OraQuery1, "WHO", ftInteger);
  AddCalcField(OraQuery1, "CAPTION", 120, "[№ Клиента] Название");
  AddField(OraQuery1, "PASPORT", ftString, 255, "Информация");
  AddField(OraQuery1, "INN", ftString, 30, "ИНН", true);
  AddField(OraQuery1, "KPP", ftString, 30, "КПП", true);
  AddField(OraQuery1, "DOGOVOR", ftString, 100, "Договор", true);
  AddField(OraQuery1, "ADRESS", ftString, 255);
  AddField(OraQuery1, "OKPO", ftString, 30);
  AddField(OraQuery1, "IN_WORK", ftInteger);
  AddField(OraQuery1, "ROWID_QUERY", ftString, 18);
  AddField(OraQuery1, "PREDCHECK", ftInteger);
  AddField(OraQuery1, "NAME_FOR_REPORT", ftString, 255);
  AddField(OraQuery1, "E_MAIL", ftString, 255, "Эл.адрес", true);
  AddField(OraQuery1, "CONTACT_FACE", ftString, 255);
  AddField(OraQuery1, "RCHECK_1", ftString, 1);
  AddField(OraQuery1, "CLIENTTYPE", ftInteger);
  AddField(OraQuery1, "BLOCK_DAY", ftString, 3, "Автоблокировка по СЛ", true);
  AddField(OraQuery1, "BLOCK_MONTH", ftString, 3, "Автоблокировка по МЛ", true);
  AddCardTypeFields(OraQuery1);
  OraQuery1->OnCalcFields = [this](TDataSet* D) { OraQuery1CalcFields(D); };
}

void TComReportFrm::DefineGroupLists() {
  oqryClientGroups = Designed<TOraQuery>(this, "oqryClientGroups");
  oqryClientGroups->SetSQLText(std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK, 0 AS PREDCHECK, v.*\n") +
                               "FROM &shema.V_GROUP v\n" + ServerMarksJoin + "&ORDER &FIELD");
  oqryClientGroups->MacroByName("ORDER")->SetValue("ORDER BY");
  oqryClientGroups->MacroByName("FIELD")->SetValue("NAME");
  // Rows are edited here just to hold marks. The empty block stands as the update statement, so
  // posting an edit sends nothing to V_GROUP.
  oqryClientGroups->SQLUpdate().SetText("begin null; end;");
  oqryClientGroups->SQLRefresh().SetText("WHERE v.ID = :ID");
  AddField(oqryClientGroups, "RCHECK", ftString, 1, "В отчет", true)->OnChange = [this](TField* F) {
    oqryClientGroupsRCHECKChange(F);
  };
  AddField(oqryClientGroups, "PREDCHECK", ftInteger);
  AddField(oqryClientGroups, "NAME", ftString, 120)->Required = true;
  AddField(oqryClientGroups, "ID", ftFloat, 0, "№ Группы");
  AddField(oqryClientGroups, "WHO", ftInteger);
  AddCalcField(oqryClientGroups, "CAPTION", 160, "[№ Группы] Название");
  AddField(oqryClientGroups, "ROWID_QUERY", ftString, 18);
  oqryClientGroups->OnCalcFields = [this](TDataSet* D) { oqryClientGroupsCalcFields(D); };
  // Moving to another group reloads its clients, which keeps the member grid in step with the
  // group grid.
  oqryClientGroups->AfterScroll = [this](TDataSet* D) { oqryClientGroupsAfterScroll(D); };

  oqryClientsByGroup = Designed<TOraQuery>(this, "oqryClientsByGroup");
  // '+' is a constant here: each member of the group counts as marked, and the choice is made on
  // the group instead. RemoveAll takes a line break and six spaces out of the column text, so that
  // of the seven spaces of indentation one stays between the columns.
  oqryClientsByGroup->SetSQLText(
      std::string("SELECT cl.id, cl.who, cl.id_group, cl.in_work, cl.NAME, cl.dogovor, cl.inn, cl.kpp, cl.okpo,\n") +
      "       cl.name_for_report, cl.e_mail, '+' AS rcheck, cl.clienttype, cl.rowid_query, cl.block_day,\n"
      "       cl.block_month, " +
      RemoveAll(CardTypeColumns, "\n      ") + "\nFROM &shema.v_grpclient cl\nLEFT JOIN (" + CardTypeSummary +
      ") crds ON crds.id_vladeltza = cl.id AND crds.kind = cl.who\n"
      "WHERE cl.id_group = :id_group AND cl.who = :who\nORDER BY cl.NAME");
  oqryClientsByGroup->SetFetchAll(true);
  oqryClientsByGroup->SQLUpdate().SetText("begin null; end;");
  AddField(oqryClientsByGroup, "ID", ftFloat, 0, "№ в БД");
  AddField(oqryClientsByGroup, "WHO", ftInteger);
  AddField(oqryClientsByGroup, "ID_GROUP", ftFloat);
  AddField(oqryClientsByGroup, "IN_WORK", ftInteger);
  AddField(oqryClientsByGroup, "NAME", ftString, 40);
  AddCalcField(oqryClientsByGroup, "CAPTION", 120, "[№ Клиента] Название");
  AddField(oqryClientsByGroup, "DOGOVOR", ftString, 100, "Договор", true);
  AddField(oqryClientsByGroup, "INN", ftString, 30, "ИНН", true);
  AddField(oqryClientsByGroup, "KPP", ftString, 30, "КПП", true);
  AddField(oqryClientsByGroup, "OKPO", ftString, 30);
  AddField(oqryClientsByGroup, "NAME_FOR_REPORT", ftString, 255);
  AddField(oqryClientsByGroup, "E_MAIL", ftString, 255, "Эл.адрес", true);
  AddField(oqryClientsByGroup, "RCHECK", ftString, 1);
  AddField(oqryClientsByGroup, "CLIENTTYPE", ftInteger);
  AddField(oqryClientsByGroup, "ROWID_QUERY", ftString, 18);
  AddField(oqryClientsByGroup, "BLOCK_DAY", ftString, 3, "Автоблокировка по СЛ", true);
  AddField(oqryClientsByGroup, "BLOCK_MONTH", ftString, 3, "Автоблокировка по МЛ", true);
  AddCardTypeFields(oqryClientsByGroup);
  oqryClientsByGroup->OnCalcFields = [this](TDataSet* D) { oqryClientsByGroupCalcFields(D); };
  oqryClientsByGroup->OnFilterRecord = [this](TDataSet* D, bool& Accept) { oqryClientsByGroupFilterRecord(D, Accept); };
}

void TComReportFrm::DefineReportDataSet() {
  DS_TempReport = Designed<TClientDataSet>(this, "DS_TempReport");
  AddField(DS_TempReport, "RCHECK", ftString, 1, "В отчет", true)->OnChange = [this](TField* F) {
    OraQuery1RCHECKChange(F);
  };
  AddField(DS_TempReport, "ID", ftFloat, 0, "№ в БД");
  AddField(DS_TempReport, "NAME", ftString, 120);
  AddField(DS_TempReport, "NAME_FOR_REPORT", ftString, 512);
  // Written from the listed row, so that the modules' items carry the list's caption.
  AddField(DS_TempReport, "CAPTION", ftString, 255, nullptr, true);
  AddField(DS_TempReport, "DOGOVOR", ftString, 100);
  AddField(DS_TempReport, "OKPO", ftString, 30);
  AddField(DS_TempReport, "INN", ftString, 30);
  AddField(DS_TempReport, "KPP", ftString, 30);
  AddField(DS_TempReport, "ID_GROUP", ftFloat);
  AddField(DS_TempReport, "GROUP_NAME", ftString, 255);
  AddField(DS_TempReport, "CONTRACT_NUM", ftString, 70);
  AddField(DS_TempReport, "CONTRACT_DATE", ftDateTime);
  AddField(DS_TempReport, "PREDCHECK", ftInteger);
}

void TComReportFrm::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  // The report list must be filled before AdjustReportList edits its rows, and CreateLists must
  // run before FillEmployeeList, which adds the current user to one of those lists.
  FillReportList(GeneralReportList, GeneralReportCount, true);
  SetReportFormats("Excel");
  MainPageControl->SetActivePageIndex(0);
  pgcClients->SetActivePageIndex(0);
  FGroupPage = false;
  AdjustReportList();
  KeyFieldName = "Caption";
  CreateLists();
  InitParamPageValues();
  FillEmployeeList();
  oqTerminal->Open();
}

// The act of reconciliation appears by the setting ActOfRevise, and two
// reports may carry captions of the operator's own.
void TComReportFrm::AdjustReportList() {
  if (GetActOfRevise() == 0) {
    const std::string act = TranslateAplText(rstr_rpt_POSActRevise);
    // The row is found by its translated caption, so the list must have been filled with the same
    // translation. The first row, index 0, is not examined, and the loop ends at the deletion
    // because later indexes have shifted.
    for (int i = 1; i < RepItemBox->Items().Count(); ++i)
      if (RepItemBox->Items()[i] == act) {
        DeleteReportLine(i);
        break;
      }
  } else if (RepItemBox->Items().Count() == 0) {
    // With the setting on and an empty list, the act is added as the single row; a list that
    // already has rows is left alone.
    AddReportRow(GeneralReportList[9], 9);
  }
  SetListCaption("CB24976D-3BC4-460B-9383-47BA3E890580", "RepTurnoverByCard2");
  SetListCaption("2CC210F3-51F3-44C6-8037-F11B8B4F67EB", "RepTurnoverByPrice");
}

void TComReportFrm::SetListCaption(const char* ReportGUID, const char* Key) {
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report || !SameText(report->ReportGUID(), ReportGUID)) continue;
    Variant text;
    // The report's own caption is the default, so without a stored setting the row keeps its text,
    // cut to 70 if longer. The result goes to both the box and the report object, so that the
    // visible row and the report carry the same caption.
    GetSetting(Shema, SettingsOwner, Key, text, "", skString, Variant(report->Caption()));
    const std::string caption = Utf8Copy(text.AsString(), 0, 70);
    RepItemBox->SetItem(i, caption);
    report->SetCaption(caption);
    return;
  }
}

void TComReportFrm::CreateLists() {
  for (auto& list : FLists) {
    list = std::make_unique<TDBItemList>();
    // Lists begin with the All flag set. Cards and employees are the two exceptions cleared below,
    // so they stand just for the items added to them.
    list->All = true;
  }
  FLists[ilCards]->All = false;
  FLists[ilEmployees]->All = false;
  FService = TDBItem::CreateEmpty();
  FTerminal = TDBItem::CreateEmpty();
}

void TComReportFrm::FillEmployeeList() {
  // The user's id comes from the package variable USER_ID. When V_EMPLOYE has no such person the
  // list simply stays empty; otherwise the item keeps id, name and post as its keys.
  oqUser->ParamByName("USER_ID")->SetAsString(opParamPack->VariableByName("USER_ID").AsString());
  oqUser->Open();
  if (oqUser->IsEmpty()) return;
  Variant keys = Variant::ArrayOf({Variant(oqUser->FieldByName("ID")->AsFloat()),
                                 Variant(oqUser->FieldByName("F_I_O")->AsString()),
                                 Variant(oqUser->FieldByName("DOLJNOST")->AsString())});
  lstEmployees()->Add(TDBItem::CreateWithName(keys, oqUser->FieldByName("F_I_O")->AsString()));
}

void TComReportFrm::LoadCaptions() {
  TZK_DecorBaseForm::LoadCaptions();
  for (TComponent* c : std::initializer_list<TComponent*>{edtContractClauseARC, edComment, chkCardTypeA, chkCardTypeB,
                                                          chkCardTypeC, chkCardTypeD, chkCardTypeF})
    ExcludeFromTranslation(c);
}

void TComReportFrm::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  // The order of registration decides the meaning of a right. As UpdateGroupButtons reads them, 0
  // adds a group, 1 edits it, 2 deletes, 3 puts clients in and 4 takes them out; the sixth entry
  // below allows e-mail mode. The index is captured by value, so each callback keeps its own slot.
  for (int right = 0; right < 5; ++right)
    FuncAccessList->Add([this, right](bool Enabled) {
      FAccess[right] = Enabled;
      UpdateGroupButtons();
    });
  FuncAccessList->Add([this](bool Enabled) {
    FAccess[5] = Enabled;
    SetEMailModeAllowed(Enabled);
  });
}

void TComReportFrm::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  RecordCounter()->AddDataSet(OraQuery1);
  RecordCounter()->AddDataSet(oqryClientGroups);
  RecordCounter()->AddDataSet(oqryClientsByGroup);
  ShowParamPages();
  SetMasterPageControl(pgcClients);
  // Called by hand, since showing the window does not change the page: it opens the list of the
  // active page and applies the filters to it.
  pgcClientsChange(pgcClients);
  RefreshActNumber();
  ApplyOnlineSwitches();
  UpdateGroupButtons();
}

void TComReportFrm::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  SaveParamPageTexts();
  // The lists and items go after the page texts are saved; code that reaches into FLists must not
  // run past this point.
  for (auto& list : FLists) list.reset();
  FService.reset();
  FTerminal.reset();
}

// --- Lists -------------------------------------------------------------------------------------------

TOraQuery* TComReportFrm::CurrentList() const { return FGroupPage ? oqryClientsByGroup : OraQuery1; }

void TComReportFrm::pgcClientsChange(TObject*) {
  // The flag comes first because CurrentList, the filters and the run mode below read it. The
  // page's own list is opened and the other one closed, so just one of OraQuery1 and
  // oqryClientGroups stays open.
  FGroupPage = pgcClients->ActivePage() == tsClientGroups;
  if (!FGroupPage) {
    if (!OraQuery1->Active()) OraQuery1->Open();
    SetMasterDataSet(nullptr);
    SetCurrentDataSet(OraQuery1);
    RecordCounter()->SetActiveDataSet(OraQuery1);
    oqryClientGroups->Close();
  } else {
    if (!oqryClientGroups->Active()) oqryClientGroups->Open();
    OpenGroupClients();
    SetCurrentDataSet(oqryClientsByGroup);
    SetMasterDataSet(oqryClientGroups);
    RecordCounter()->SetChildDS(oqryClientGroups, oqryClientsByGroup);
    RecordCounter()->SetActiveDataSet(oqryClientGroups);
    OraQuery1->Close();
  }
  RunByMasters = FGroupPage;
  // The handler sets up the filter for the new page. Passing SelectionBox as the sender counts as
  // a click on it, so with the pre-selection item chosen a page change also starts a new selection
  // number.
  SelectionBoxClick(SelectionBox);
  UpdateTopPanel();
  UpdateGroupButtons();
}

void TComReportFrm::OpenGroupClients() {
  // Without a current group there is nobody to show, and closing the list also makes
  // UpdateGroupButtons disable the buttons that remove members.
  if (!oqryClientGroups->Active() || oqryClientGroups->IsEmpty() ||
      oqryClientGroups->FieldByName("ID")->IsNull()) {
    oqryClientsByGroup->Close();
    return;
  }
  oqryClientsByGroup->DisableControls();
  oqryClientsByGroup->Close();
  // The query is closed first so that the new group and kind are taken up when it opens. Both are
  // needed: the members are chosen by id_group and who together.
  oqryClientsByGroup->ParamByName("ID_GROUP")->SetAsFloat(oqryClientGroups->FieldByName("ID")->AsFloat());
  oqryClientsByGroup->ParamByName("WHO")->SetAsInteger(oqryClientGroups->FieldByName("WHO")->AsInteger());
  oqryClientsByGroup->Open();
  oqryClientsByGroup->EnableControls();
  // Reopening brings in the rows of another group, so the firm-type and card-type terms are laid
  // over them again.
  ReapplyExtraFilters();
}

void TComReportFrm::oqryClientGroupsAfterScroll(TDataSet*) {
  OpenGroupClients();
  UpdateGroupButtons();
}

void TComReportFrm::OraQuery1CalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("CAPTION")->SetAsString(CaptionOf(DataSet));
}

void TComReportFrm::oqryClientGroupsCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("CAPTION")->SetAsString(CaptionOf(DataSet));
}

void TComReportFrm::oqryClientsByGroupCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("CAPTION")->SetAsString(CaptionOf(DataSet));
}

void TComReportFrm::oqryClientsByGroupFilterRecord(TDataSet*, bool& Accept) {
  // No row is rejected here; the event is used to bring the buttons up to date while the members
  // are being filtered.
  Accept = true;
  UpdateGroupButtons();
}

// --- Filters -------------------------------------------------------------------------------------------

std::string TComReportFrm::GetTypeFilter() {
  // The radio index runs opposite to the field: item 0, firms, is WHO=1 and item 1, private
  // persons, is WHO=0. No choice gives no condition.
  switch (rgWho->ItemIndex()) {
    case 0: return "WHO=1";
    case 1: return "WHO=0";
    default: return {};
  }
}

std::string TComReportFrm::GetStateFilter() {
  switch (rgClientsState->ItemIndex()) {
    case 1: return "IN_WORK=1";
    case 2: return "IN_WORK=0";
    default: return {};
  }
}

void TComReportFrm::ApplyFilter() {
  if (!FGroupPage) {
    TZK_DecorBaseForm::ApplyFilter();
    return;
  }
  // On the group page the marks and the kind filter the groups, not the clients in them, and the
  // working state is not used. With a mark condition M and firms chosen the text becomes "M AND
  // WHO=1"; with no mark condition it is "WHO=1".
  std::string text = GetRCheckFilter();
  if (const std::string type = GetTypeFilter(); !type.empty()) text += (text.empty() ? "" : " AND ") + type;
  oqryClientGroups->SetFilter(text);
  oqryClientGroups->SetFiltered(!text.empty());
  OpenGroupClients();
}

// "(CLIENTTYPE = t) OR ..." of the checked firm types; a type no client has
// when none is checked, so that the list is empty.
std::string TComReportFrm::GetFirmTypeFilter() const {
  // The term's own old text is taken away first, since the leading AND depends on what else the
  // filter holds.
  const std::string rest = WithoutTerm(CurrentList()->Filter(), FFirmTypeFilter);
  std::string terms;
  for (TCheckBox* box : {chkCTClient, chkCTCONSIGNEE, chkCTBuyer})
    if (box->Checked()) terms += " OR " + Format(" (CLIENTTYPE = %d)", {box->Tag});
  if (terms.empty()) return Format(rest.empty() ? "(CLIENTTYPE = %d)" : " AND (CLIENTTYPE = %d)", {NoClientType});
  // Each term starts with " OR ", so substr(4) drops the first one. With types 0 and 2 checked
  // after another condition the result is " AND ( (CLIENTTYPE = 0) OR  (CLIENTTYPE = 2))"; as the
  // first condition it has no AND. The outer brackets keep the OR from taking in the other
  // conditions.
  return (rest.empty() ? "(" : " AND (") + terms.substr(4) + ")";
}

std::string TComReportFrm::GetCardTypeFilter() const {
  const std::string rest = WithoutTerm(CurrentList()->Filter(), FCardTypeFilter);
  std::string terms;
  for (auto [box, letter] : {std::pair{chkCardTypeA, "A"}, std::pair{chkCardTypeB, "B"},
                             std::pair{chkCardTypeC, "C"}, std::pair{chkCardTypeD, "D"},
                             std::pair{chkCardTypeF, "F"}})
    if (box->Checked()) terms += std::string(" OR ONLINE_CARDTYPE_") + letter + " = 1";
  // Unlike the firm types, no checked box means no restriction here. A and C checked in an
  // otherwise empty filter give "(ONLINE_CARDTYPE_A = 1 OR ONLINE_CARDTYPE_C = 1)", so one
  // matching type is enough.
  if (terms.empty()) return {};
  return (rest.empty() ? "(" : " AND (") + terms.substr(4) + ")";
}

// Puts NewTerm in the place of Term at the end of the current list's filter.
void TComReportFrm::ReplaceFilterTerm(std::string& Term, const std::string& NewTerm) {
  TOraQuery* list = CurrentList();
  const std::string rest = WithoutTerm(list->Filter(), Term);
  // Term is the member that remembers what was added. It must hold exactly the text put into the
  // filter, or the next call could not find and remove it. Filtering is off while the text is
  // replaced and comes back if anything is left in it.
  Term = NewTerm;
  list->SetFiltered(false);
  list->SetFilter(rest + Term);
  list->SetFiltered(!list->Filter().empty());
}

void TComReportFrm::chkCTClientClick(TObject* Sender) {
  if (auto* box = dynamic_cast<TCheckBox*>(Sender)) box->Font.Color = box->Checked() ? clBlue : clBlack;
  // The new term is worked out before the call, while FFirmTypeFilter still holds the old one;
  // GetFirmTypeFilter relies on that to see the rest of the filter.
  ReplaceFilterTerm(FFirmTypeFilter, GetFirmTypeFilter());
}

void TComReportFrm::chkCardTypeClick(TObject* Sender) {
  if (auto* box = dynamic_cast<TCheckBox*>(Sender)) box->Font.Color = box->Checked() ? clBlue : clBlack;
  ReplaceFilterTerm(FCardTypeFilter, GetCardTypeFilter());
}

// After the base filter is applied: the firm-type term (only while firms are
// shown) and the card-type term go on the end of the current list's filter.
void TComReportFrm::ReapplyExtraFilters() {
  TOraQuery* list = CurrentList();
  list->SetFiltered(false);
  // Both old terms are removed before either is rebuilt, so the new ones are fitted to the
  // conditions that remain.
  list->SetFilter(Trim(WithoutTerm(WithoutTerm(list->Filter(), FFirmTypeFilter), FCardTypeFilter)));
  FFirmTypeFilter = ClientsAreFirms() ? GetFirmTypeFilter() : std::string();
  list->SetFilter(list->Filter() + FFirmTypeFilter);
  // The firm-type term has to be in the filter already, because GetCardTypeFilter looks there to
  // decide on its AND. From "WHO=1", with type 0 and card type A checked, the filter grows to
  // "WHO=1 AND ( (CLIENTTYPE = 0)) AND (ONLINE_CARDTYPE_A = 1)".
  FCardTypeFilter = GetCardTypeFilter();
  list->SetFilter(list->Filter() + FCardTypeFilter);
  list->SetFiltered(!list->Filter().empty());
}

void TComReportFrm::SelectionBoxClick(TObject* Sender) {
  // Each click on the pre-selection item opens a new round with a higher number, which
  // MarkPreselected stamps on the rows marked in it. The radio groups share this handler but come
  // with another sender, so they do not raise it.
  if (Sender == SelectionBox && SelectionBox->ItemIndex() == PreselectionItem) ++PrevSelectionNumber;
  FFirmTypeFilter.clear();
  FCardTypeFilter.clear();
  TZK_DecorBaseForm::SelectionBoxClick(Sender);
  if (CurrentList()->Active() || !FGroupPage) ReapplyExtraFilters();
}

// --- Marks ------------------------------------------------------------------------------------------------

void TComReportFrm::MarkPreselected(TField* Sender) {
  if (SelectionBox->ItemIndex() != PreselectionItem) return;
  TDataSet* dataSet = Sender->DataSet();
  TField* mark = dataSet->FindField("PREDCHECK");
  if (!mark) return;
  // The event can come while the row is already being edited or inserted, and then Edit is not
  // needed; otherwise the row has to enter the edit state before PREDCHECK can be written.
  if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
  mark->SetAsInteger(PrevSelectionNumber);
}

void TComReportFrm::OraQuery1RCHECKChange(TField* Sender) { MarkPreselected(Sender); }
void TComReportFrm::oqryClientGroupsRCHECKChange(TField* Sender) { MarkPreselected(Sender); }

void TComReportFrm::btnCheckAllClientsClick(TObject*) { CheckAll(grdClients); }
void TComReportFrm::btnUnCheckAllClientsClick(TObject*) { UnCheckAll(grdClients); }
void TComReportFrm::btnInvertCheckClientsClick(TObject*) { InvertCheck(grdClients); }
void TComReportFrm::btnCheckAllGroupsClick(TObject*) { CheckAll(grdClientGroups); }
void TComReportFrm::btnUnCheckAllGroupsClick(TObject*) { UnCheckAll(grdClientGroups); }
void TComReportFrm::btnInvertCheckGroupsClick(TObject*) { InvertCheck(grdClientGroups); }

void TComReportFrm::btnSelClientByGroupClick(TObject*) {
  PickerLib::GetSelClientByGroup(Session, Shema, CurrentDataSet(), GetClientKind());
}

bool TComReportFrm::HasCheckedRecords() {
  if (!FGroupPage) return TZK_DecorBaseForm::HasCheckedRecords();
  // On the group page the groups are what is marked. Lookup finds a '+' without moving the grid's
  // current row and gives a null value when there is none.
  return oqryClientGroups->Active() &&
         !oqryClientGroups->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
}

// A run re-applies the pre-selection filter before it starts.
void TComReportFrm::actRunReportsExecute(TObject* Sender) {
  if (SelectionBox->ItemIndex() == PreselectionItem) {
    // Going through item 2 makes the second call a real change of index; setting the value the box
    // already has would change nothing.
    SelectionBox->SetItemIndex(2);
    SelectionBox->SetItemIndex(PreselectionItem);
  }
  TZK_DecorBaseForm::actRunReportsExecute(Sender);
}

// --- Group maintenance ------------------------------------------------------------------------------------

bool TComReportFrm::Confirm(const std::string& Text) {
  return Application->MessageBox(Text, TranslateAplText(rstrConfirmation), MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TComReportFrm::CommitSession() { Session->Commit(); }

void TComReportFrm::WarnNotAdded(int Count) {
  if (Count <= 0) return;
  Application->MessageBox(Format("%d клиент(-a, -ов) не были добавлены,", {Count}) + "\r" +
                              "т. к. уже содержатся в другой группе, входящей в круг хождения",
                          TranslateAplText(rstr_Information), MB_ICONWARNING | MB_OK);
}

void TComReportFrm::RefreshGroups(const Variant& GroupID) {
  oqryClientGroups->DisableControls();
  oqryClientGroups->Close();
  oqryClientGroups->Open();
  // A null id, passed after a deletion, skips the search and leaves the list where reopening puts
  // it.
  if (!GroupID.IsEmptyOrNull()) oqryClientGroups->Locate("ID", GroupID);
  oqryClientGroups->EnableControls();
  OpenGroupClients();
  UpdateGroupButtons();
}

void TComReportFrm::ToolButton5Click(TObject*) {
  int id = 0;
  if (AddClientGroup(Session, Shema, id)) RefreshGroups(Variant(id));
  UpdateGroupButtons();
}

void TComReportFrm::ToolButton4Click(TObject*) {
  // The id is read before the dialog, because RefreshGroups reopens the list and needs it to come
  // back to the same group.
  const Variant id = oqryClientGroups->FieldByName("ID")->Value();
  if (EditClientGroup(Session, Shema, oqryClientGroups)) RefreshGroups(id);
}

void TComReportFrm::ToolButton6Click(TObject*) {
  const std::string name = oqryClientGroups->FieldByName("NAME")->AsString();
  if (!Confirm(Format(TranslateAplText(rstr_fmtcnf_DelGrp), {name}))) return;
  opCLIENT_GROUP_PACK->ExecProc("DEL_CLIENTGROUP", {oqryClientGroups->FieldByName("ID")->Value(),
                                                    oqryClientGroups->FieldByName("WHO")->Value()});
  // The deletion is committed before the list is read again; the null id says there is no group to
  // return to.
  CommitSession();
  RefreshGroups(Variant::Null());
}

// Every listed group goes, or none: a failure rolls the whole deletion back.
void TComReportFrm::ToolButton2Click(TObject*) {
  if (!Confirm(TranslateAplText(rstr_cnf_DelAllGrps))) return;
  try {
    oqryClientGroups->DisableControls();
    // The loop walks the rows the list shows, so groups hidden by the filter are kept. Nothing is
    // committed until the loop is through, which is what lets one rollback undo the deletions
    // already made.
    for (oqryClientGroups->First(); !oqryClientGroups->Eof(); oqryClientGroups->Next())
      opCLIENT_GROUP_PACK->ExecProc("DEL_CLIENTGROUP", {oqryClientGroups->FieldByName("ID")->Value(),
                                                        oqryClientGroups->FieldByName("WHO")->Value()});
    oqryClientGroups->EnableControls();
  } catch (const Exception&) {
    oqryClientGroups->EnableControls();
    Session->Rollback();
    return;
  }
  CommitSession();
  RefreshGroups(Variant::Null());
}

// Clients of the other kind are not offered to the group.
void TComReportFrm::ToolButton11Click(TObject*) {
  const Variant group = oqryClientGroups->FieldByName("ID")->Value();
  TDBItemList picked;
  if (!PickerLib::GetClientList_2(Session, Shema, GetClientKind(), group.AsInteger(), picked)) return;
  int notAdded = 0;
  for (const auto& client : picked.Items()) {
    // Keys 0 and 1 of a picked item are the client's id and kind. Each addition is committed on
    // its own below, so if one fails, the clients added before it stay in the group.
    if (client->Keys.GetElement(1).AsInteger() != GetClientKind()) continue;
    notAdded += LeftOutCount(Session, Shema, "ADD_IN_GROUP", {group, client->Keys[0], client->Keys[1]});
    CommitSession();
  }
  WarnNotAdded(notAdded);
  OpenGroupClients();
  UpdateGroupButtons();
}

void TComReportFrm::ToolButton14Click(TObject*) {
  const Variant group = oqryClientGroups->FieldByName("ID")->Value();
  if (!Confirm(Format(TranslateAplText(rstr_fmtcnf_AddAllClientsToGrp), {oqryClientGroups->FieldByName("NAME")->AsString()})))
    return;
  // The clients are added by one call to the server and not picked here, with the group's WHO
  // passed as the kind. The returned count feeds the warning and does not undo the rest.
  const int notAdded =
      LeftOutCount(Session, Shema, "ADD_ALL_IN_GROUP", {group, oqryClientGroups->FieldByName("WHO")->Value()});
  CommitSession();
  WarnNotAdded(notAdded);
  RefreshGroups(group);
}

void TComReportFrm::ToolButton12Click(TObject*) {
  if (!Confirm(Format(TranslateAplText(rstr_msg_DelClientFromGroup),
                      {oqryClientsByGroup->FieldByName("NAME")->AsString(),
                       oqryClientGroups->FieldByName("NAME")->AsString()})))
    return;
  opCLIENT_GROUP_PACK->ExecProc("REMOVE_FROM_GROUP", {oqryClientGroups->FieldByName("ID")->Value(),
                                                      oqryClientsByGroup->FieldByName("ID")->Value(),
                                                      oqryClientsByGroup->FieldByName("WHO")->Value()});
  CommitSession();
  OpenGroupClients();
  UpdateGroupButtons();
}

void TComReportFrm::ToolButton15Click(TObject*) {
  const Variant group = oqryClientGroups->FieldByName("ID")->Value();
  if (!Confirm(Format(TranslateAplText(rstr_msg_DelAllClientsFromGroup),
                      {oqryClientGroups->FieldByName("NAME")->AsString()})))
    return;
  opCLIENT_GROUP_PACK->ExecProc("REMOVE_ALL_FROM_GROUP", {group, oqryClientGroups->FieldByName("WHO")->Value()});
  CommitSession();
  RefreshGroups(group);
}

void TComReportFrm::UpdateGroupButtons() {
  // A group can be added even when there are none, so this button depends on the right alone.
  ToolButton5->SetEnabled(FAccess[0]);
  const bool groups = oqryClientGroups->Active() && !oqryClientGroups->IsEmpty();
  const bool members = groups && oqryClientsByGroup->Active() && !oqryClientsByGroup->IsEmpty();
  ToolButton6->SetEnabled(groups && FAccess[2]);
  ToolButton2->SetEnabled(groups && FAccess[2]);
  ToolButton4->SetEnabled(groups && FAccess[1]);
  btnUnCheckAllGroups->SetEnabled(groups);
  btnInvertCheckGroups->SetEnabled(groups);
  ToolButton11->SetEnabled(groups && FAccess[3]);
  ToolButton14->SetEnabled(groups && FAccess[3]);
  ToolButton12->SetEnabled(members && FAccess[4]);
  ToolButton15->SetEnabled(members && FAccess[4]);
}

void TComReportFrm::Report() {
  if (!FGroupPage) {
    TZK_DecorBaseForm::Report();
    return;
  }
  RunGridReport(grdClientGroups, grdClientsByGroup);
}

// --- Report list and run ------------------------------------------------------------------------------------

// Report 41 counts whole days: its period shows dates only.
void TComReportFrm::RepItemBoxClick(TObject*) {
  const std::string format = RepItemBox->ItemIndex() == DailyRemaindersPosition + GetActOfRevise()
                                 ? FormatSettings().ShortDateFormat
                                 : FormatSettings().ShortDateFormat + " " + FormatSettings().LongTimeFormat;
  ScrollDateTime->SetFormat(format);
}

void TComReportFrm::CB_NewPageClick(TObject*) { SetSplitByRecords(CB_NewPage->Checked()); }

void TComReportFrm::SplitRule(const TRepCaptionItem& Item) {
  // The split flag is shared by the steps of a run, so it is worked out afresh before each one;
  // otherwise a report that must be split would leave the flag on for the next report.
  bool always = false;
  for (const char* guid : AlwaysSplitReports) always = always || SameText(Item.ReportGUID, guid);
  SetSplitByRecords(always || CB_NewPage->Checked());
}

bool TComReportFrm::RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) {
  SplitRule(*Item);
  return TZK_DecorBaseForm::RunReportForRecords(Item, Index, Count);
}

bool TComReportFrm::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool) {
  SplitRule(*Item);
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, true);
}

// Report 17's current debt needs a period that ends after it begins and
// begins no later than the report date; a failed check skips the step.
bool TComReportFrm::CheckReceivableDates() {
  const TDateTime begin = dtsAccountsReceivablePeriod->BeginDate(), end = dtsAccountsReceivablePeriod->EndDate();
  // Equal moments pass both checks: a period may begin and end at the same instant, and may begin
  // exactly at the report date.
  if (begin > end) {
    Application->MessageBox(Format(TranslateAplText(rstr_fmtmsg_ErrPeriod), {DateTimeToStr(begin), DateTimeToStr(end)}),
                            Application->Title, MB_ICONERROR | MB_OK);
    return false;
  }
  if (begin > dtsAccountsReceivable->DateTime()) {
    Application->MessageBox(TranslateAplText(rstr_fmtmsg_DateMustBeGreater), Application->Title, MB_ICONERROR | MB_OK);
    return false;
  }
  return true;
}

bool TComReportFrm::RunReport(TRepCaptionItem* Item, int Index, int Count) {
  // The box said why: the step is not listed as not created.
  if (Item->ReportIndex == ReceivableReport && chbUseCurrentDebit->Checked() && !CheckReceivableDates()) return false;
  return TZK_DecorBaseForm::RunReport(Item, Index, Count);
}

bool TComReportFrm::ProceedReport(TRepCaptionItem* Item, const IEXLReportDMPtr& Report, int Index, int Count) {
  const bool result = TZK_DecorBaseForm::ProceedReport(Item, Report, Index, Count);
  // The act number shown is reread whether or not the report succeeded, since the run may have
  // changed it.
  RefreshActNumber();
  // The totals belong to the module that filled them. The weak pointer must still lead to the very
  // report just delivered, so totals left by another module are not printed under this one; both
  // fields are cleared below in either case, and neither is carried to the next step.
  if (result && Item->ReportIndex == 4 && FPriceTotals && FPriceTotalsModule.lock() == Report)
    DeliverPriceTotals(Item, Index, Count);
  FPriceTotals = nullptr;
  FPriceTotalsModule.reset();
  return result;
}

// Report 4's totals by service and price, after the report itself, when
// they hold anything; the file is the report's, prefixed with "Итого".
void TComReportFrm::DeliverPriceTotals(TRepCaptionItem* Item, int Index, int Count) {
  TDataSet* totals = FPriceTotals->DataSet();
  if (!totals || !totals->Active() || totals->IsEmpty() || FPriceTotals->Template().empty()) return;
  ProceedEXLReport(Item, FPriceTotals, TranslateAplText(rrstrTotal), Index, Count);
}

void TComReportFrm::RefreshActNumber() {
  const int next = opBALANCEPACK->ExecProc("get_actual_act_number").AsInteger() + 1;
  edActNumber->SetText(IntToStr(next));
  if (edActNumber->Text() == "1") CommitSession();
}

// --- Report data set ------------------------------------------------------------------------------------------

void TComReportFrm::AppendReportRecord(TDataSet* Row) {
  DS_TempReport->Append();
  DS_TempReport->FieldByName("RCHECK")->SetAsString("+");
  for (const char* name : {"ID", "NAME", "NAME_FOR_REPORT", "CAPTION", "DOGOVOR", "OKPO", "INN", "KPP"})
    DS_TempReport->FieldByName(name)->SetValue(Row->FieldByName(name)->Value());
  // The group is taken from the current row of oqryClientGroups and not from the client row, so
  // that list must stand on the client's group. On the client page the group is 0 with an empty
  // name.
  if (FGroupPage) {
    DS_TempReport->FieldByName("ID_GROUP")->SetValue(oqryClientGroups->FieldByName("ID")->Value());
    DS_TempReport->FieldByName("GROUP_NAME")->SetValue(oqryClientGroups->FieldByName("NAME")->Value());
  } else {
    DS_TempReport->FieldByName("ID_GROUP")->SetAsInteger(0);
    DS_TempReport->FieldByName("GROUP_NAME")->SetAsString("");
  }
  DS_TempReport->Post();
}

// The records a report module receives, made anew for every step: the
// rows of the list (all, or the current one), or on the group page without
// a split the clients of every group.
TDataSet* TComReportFrm::GetReportDataSet(TDataSet* DataSet, bool AllChecked) {
  // Closing and creating the set again empties it. The same set is returned each time, so records
  // handed out for an earlier step are gone once this is called.
  DS_TempReport->Close();
  DS_TempReport->CreateDataSet();
  // Visits the rows the list's filter lets through and comes back to the starting row. The
  // bookmark is checked first, because the row it marks may no longer be there. Drawing is held
  // off so that the grid does not follow the walk.
  auto eachRow = [](TDataSet* Rows, const std::function<void()>& Step) {
    const TBookmark place = Rows->GetBookmark();
    Rows->DisableControls();
    for (Rows->First(); !Rows->Eof(); Rows->Next()) Step();
    if (Rows->BookmarkValid(place)) Rows->GotoBookmark(place);
    Rows->EnableControls();
  };
  // With a split or the current-record setting the passed list is used even on the group page.
  // DataSet may be null, closed or empty, and the result is then an empty set.
  if (!FGroupPage || GetSplitByRecords() || ReportSettings1->UseCurrentRecord()) {
    if (DataSet && DataSet->Active() && !DataSet->IsEmpty()) {
      if (AllChecked)
        eachRow(DataSet, [&] { AppendReportRecord(DataSet); });
      else
        AppendReportRecord(DataSet);
    }
  } else if (oqryClientGroups->Active()) {
    // For each group the member list is reopened with that group's parameters and its clients are
    // appended, so a client listed in two groups appears once under each of them.
    eachRow(oqryClientGroups, [&] {
      OpenGroupClients();
      for (oqryClientsByGroup->First(); !oqryClientsByGroup->Eof(); oqryClientsByGroup->Next())
        AppendReportRecord(oqryClientsByGroup);
    });
    // The walk ended with the members of the last group loaded; this brings back those of the
    // group the cursor returned to.
    OpenGroupClients();
  }
  DS_TempReport->First();
  return DS_TempReport;
}

// --- Report file name ----------------------------------------------------------------------------------------------

// Folder + the row's client name as a folder, made when missing.
static std::string ClientFolder(const std::string& Folder, TDataSet* Row) {
  const std::string folder = Folder + CorrectFileName(Row->FieldByName("NAME")->AsString(), false) + "/";
  LongForceDirectories(folder);
  return folder;
}

// Folder, then the period's end (UseData) and the client's contract or
// name, then the report's own file name.
std::string TComReportFrm::GetReportFileName(int ItemIndex) {
  const std::string baseName = TZK_DecorBaseForm::GetReportFileName(ItemIndex);
  std::string folder = ExtractFilePath(baseName);
  const std::string file = ExtractFileName(baseName);
  // The parameter value 0 names files by the contract; other values use the client's name.
  const bool byContract = ParamByName("FACT_AUTOSAVE&AmntRepName")->GetAsInteger() == 0;
  const bool addName =
      ParamByName("FACT_AUTOSAVE&AddNameToPath")->GetAsBoolean() && ReportSettings1->RepMode() != rmEMail;
  auto clientPart = [byContract](TDataSet* Row) {
    return CorrectFileName(Row->FieldByName(byContract ? "DOGOVOR" : "NAME")->AsString(), false);
  };
  std::string client;
  TDataSet* rows = CurrentDataSet();
  // In a split run the list stands on the client being reported, so that row names both the file
  // and, when wanted, the folder. With the current-record setting the client affects just the
  // folder.
  if (GetSplitByRecords()) {
    if (addName) folder = ClientFolder(folder, rows);
    client = clientPart(rows);
  } else if (ReportSettings1->UseCurrentRecord()) {
    if (addName) folder = ClientFolder(folder, rows);
  } else if (!FGroupPage) {
    // For a common report the file takes a client's name just when exactly one client is marked.
    // The list is narrowed to the marked rows for the count and must be restored before leaving,
    // or the grid would stay filtered.
    TRcheckFiltrate marked(rows, rows->FieldByName("RCHECK"));
    marked.Filtrate();
    if (rows->RecordCount() == 1) {
      rows->First();
      if (addName) folder = ClientFolder(folder, rows);
      client = clientPart(rows);
    }
    marked.Restore();
  }
  std::string prefix;
  // The period's end is used when the period is shown, otherwise today's date.
  if (GetFactUseData())
    prefix = FormatDateTime("yyyy-mm-dd", PeriodVisible() ? GetEndDate() : Date()) + "_";
  if (!client.empty()) prefix += client + "_";
  // Without the date and with contract D-5, Report.xls becomes D-5_Report.xls. The folder is
  // joined on separately, so its separators do not pass through CorrectFileName here.
  return folder + CorrectFileName(prefix + file, false);
}
