// TRepPosFrm_2: the window itself: its lists of outlets and outlet groups,
// the modes and filters over them, which reports each mode offers, the
// report data set handed to the modules, the split rule and the life cycle.
#include "uRepPosFrm_2.h"

#include <cstdio>

#include "LangPack.h"
#include "OutletPickers.h"
#include "SysUtils.h"
#include "uChkCount.h"
#include "uComFormGFG.h"

namespace {

constexpr const char* SettingsOwner = "uRepPosFrm_2";
// Light green. Red and blue are equal, so the value is the same whichever of the two comes first
// in a TColor.
constexpr TColor FlaggedReportColor = static_cast<TColor>(0xBBFFBB);

// The reports offered only over outlet groups, and the one only over outlets.
constexpr const char* GroupOnlyReports[] = {
    "8BC386D4-E541-40B5-A90F-AB8805793659", "74CC89CE-62A9-4877-95B3-13CD34E5C003",
    "7DB0FF57-3E1E-455A-BFDA-73BE0A07BEEA", "52897ADB-EE84-4781-9170-22EA76D1795F",
    "60ACB277-B0C0-4968-8099-AAE174327552", "C590B389-062D-433D-9A46-4155C6A52C57",
    "E4A1C01E-8351-481C-94C0-F9689C3A68E6"};
constexpr const char* OutletOnlyReport = "ABFB8042-74EE-489F-B2FD-52D008B32D73";

// Shared by the outlet and group lists, whose view must have the alias v and a rowid_query column.
// The outer join keeps unmarked rows with x.guid_service null, and Oracle's DECODE matches null
// with NULL, so such a row gets '-' and a marked one '+'.
const char* const ServerMarksJoin =
    "LEFT JOIN X$ORDER_LINES_REPORT x\n"
    "  ON x.guid_service = &GUID_SERVICE AND x.name_query = &NAME_QUERY AND x.rowid_query = v.rowid_query\n";

TToolButton* ToolButton(TComponent* Owner, const char* Name, TToolBar* Bar, const char* Hint,
                        std::function<void(TObject*)> Click) {
  auto* button = Designed<TToolButton>(Owner, Name, Bar);
  button->SetHint(Hint);
  button->ShowHint = true;
  button->OnClick = std::move(Click);
  return button;
}

// Fields are hidden unless asked otherwise, so the keys needed by code do not become grid columns.
// The field joins the data set last, when its name and label are already set.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, const char* Label = nullptr,
                 bool Visible = false) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Label) field->SetDisplayLabel(Label);
  field->Visible = Visible;
  field->SetDataSet(DataSet);
  return field;
}

// A calculated field has no column in the query; the data set's OnCalcFields handler must fill it.
TField* AddCalcField(TDataSet* DataSet, const char* Name, int Size, const char* Label) {
  TField* field = AddField(DataSet, Name, ftString, Size, Label, true);
  field->SetFieldKind(fkCalculated);
  return field;
}

// "[0012,1,7]  Name": the issuer with at least four digits.
std::string OutletCaption(TDataSet* DataSet, const char* BranchField) {
  // Three int values take at most 11 characters each, so the head is at most 39 characters long
  // and fits the buffer. The branch field is a parameter because the outlet list calls it
  // ID_FILIALA and the group's list ID_FILIAL.
  char head[96];
  std::snprintf(head, sizeof head, "[%.4d,%d,%d]  ", DataSet->FieldByName("ID_EMITENT")->AsInteger(),
                DataSet->FieldByName(BranchField)->AsInteger(), DataSet->FieldByName("ID_POS")->AsInteger());
  return head + DataSet->FieldByName("NAME")->AsString();
}

// Empty terms are left out together with their AND: "RCHECK='+'", "" and "MYFILIAL=1" give
// "RCHECK='+' AND MYFILIAL=1". If all are empty the result is empty, which SetFilter takes as no
// filter.
std::string JoinTerms(std::initializer_list<std::string> Terms) {
  std::string text;
  for (const std::string& term : Terms)
    if (!term.empty()) text += (text.empty() ? "" : " AND ") + term;
  return text;
}

// Follows the order of the radio items: 0 own, 1 others', and any further index gives no term, so
// the field is not filtered.
std::string ThreeWayTerm(int Index, const char* Field) {
  if (Index == 0) return std::string(Field) + "=1";
  if (Index == 1) return std::string(Field) + "=0";
  return {};
}

// The filter is switched off while its text changes and comes back on only for a text that is not
// empty.
void SetFilter(TDataSet* DataSet, const std::string& Text) {
  DataSet->SetFiltered(false);
  DataSet->SetFilter(Text);
  DataSet->SetFiltered(!Text.empty());
}

}  // namespace

// --- Creation --------------------------------------------------------------------------------------

TRepPosFrm_2::TRepPosFrm_2(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName)
    : TZK_DecorBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("RepPosFrm_2");
  // The order matters: CreateDataSets connects the data sources that CreateListPages makes, so the
  // pages must come first.
  CreateFilterPanel();
  CreateListPages();
  CreateDataSets();
  CreateParamPages();
  MainPageControl->OnChange = [this](TObject* Sender) { MainPageControlChange(Sender); };
  // The lambda copies the former handler before it is replaced, so the base's idle step still
  // runs, and runs first.
  ActionList1->OnUpdate = [this, inherited = ActionList1->OnUpdate](TBasicAction* Action, bool& Handled) {
    if (inherited) inherited(Action, Handled);
    ActionList1Update(this);
  };
}

TRepPosFrm_2::~TRepPosFrm_2() = default;

void TRepPosFrm_2::CreateFilterPanel() {
  SelectionBox->SetCaption("  В отчет  ");
  SelectionBox->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  gbPOSOwner = Designed<TGroupBox>(this, "gbPOSOwner", pnlFilter);
  gbPOSOwner->SetCaption("  Принадлежность ТО  ");
  // The index is set before the click handler is attached. The handler reads both radio groups,
  // and the second does not exist yet while the first is being built.
  auto radio = [this](TRadioGroup*& Group, const char* Name, const char* Caption) {
    Group = Designed<TRadioGroup>(this, Name, gbPOSOwner);
    Group->SetCaption(Caption);
    for (const char* item : {"Свои", "Чужие", "Все"}) Group->Items().Add(item);
    Group->SetItemIndex(2);
    Group->OnClick = [this](TObject* Sender) { SelectionBoxClick(Sender); };
  };
  radio(rgEmitentPOS, "rgEmitentPOS", "  Эмитенту  ");
  radio(rgFilialPOS, "rgFilialPOS", "  Филиалу  ");
}

void TRepPosFrm_2::CreateListPages() {
  PageControl2 = Designed<TPageControl>(this, "PageControl2", TabSheet1);
  PageControl2->Align = alClient;
  PageControl2->Style = tsFlatButtons;
  auto tab = [this](TTabSheet*& Sheet, const char* Name, const char* Caption) {
    Sheet = Designed<TTabSheet>(this, Name);
    Sheet->SetPageControl(PageControl2);
    Sheet->SetCaption(Caption);
  };
  tab(tsPOS, "tsPOS", "ТО");
  tab(tsPOSGroups, "tsPOSGroups", "Группы ТО");
  tab(tsGroupsByPOS, "tsGroupsByPOS", "Группы по ТО");
  PageControl2->OnChange = [this](TObject* Sender) { PageControl2Change(Sender); };

  // Creates a grid with its own data source and hands both back through the reference parameters.
  // The data set is attached later, in CreateDataSets.
  auto grid = [this](TDBGrid*& Grid, const char* Name, TWinControl* Parent, TDataSource*& Source,
                     const char* SourceName, const char* Hint) {
    Source = Designed<TDataSource>(this, SourceName);
    Grid = Designed<TDBGrid>(this, Name, Parent);
    Grid->SetDataSource(Source);
    Grid->SetHint(Hint);
    Grid->ReadOnly = true;
  };
  grid(DBGrid1, "DBGrid1", tsPOS, dsPOS, "dsPOS", "ТО");
  TToolBar* posBar = Designed<TToolBar>(this, "tbPOS", tsPOS);
  btnCheckAllPOS = ToolButton(this, "btnCheckAllPOS", posBar, "Выделить все", [this](TObject*) { CheckAll(DBGrid1); });
  btnUnCheckAllPOS =
      ToolButton(this, "btnUnCheckAllPOS", posBar, "Снять выделение", [this](TObject*) { UnCheckAll(DBGrid1); });
  btnInvertPOS =
      ToolButton(this, "btnInvertPOS", posBar, "Обратить выделение", [this](TObject*) { InvertCheck(DBGrid1); });
  btnPOSByGroup = ToolButton(this, "btnPOSByGroup", posBar, "Выбор всех ТО по группе",
                             [this](TObject*) { PickerLib::GetPosFromGrpPos(Session, Shema, OraQuery1); });

  grid(DBGrid2, "DBGrid2", tsPOSGroups, dsPOSGroup, "dsPOSGroup", "Группы ТО");
  TToolBar* groupBar = Designed<TToolBar>(this, "tbPOSGroups", tsPOSGroups);
  btnCheckAllGroups =
      ToolButton(this, "btnCheckAllGroups", groupBar, "Выделить все", [this](TObject*) { CheckAll(DBGrid2); });
  btnUnCheckAllGroups =
      ToolButton(this, "btnUnCheckAllGroups", groupBar, "Снять выделение", [this](TObject*) { UnCheckAll(DBGrid2); });
  btnInvertGroups =
      ToolButton(this, "btnInvertGroups", groupBar, "Обратить выделение", [this](TObject*) { InvertCheck(DBGrid2); });
  dbmeDesc = Designed<TMemo>(this, "dbmeDesc", tsPOSGroups);
  dbmeDesc->ReadOnly = true;
  grid(DBGrid3, "DBGrid3", tsPOSGroups, dsPOSGroupItem, "dsPOSGroupItem", "ТО");
  CreateGroupTools(groupBar, Designed<TToolBar>(this, "tbPOSGroupItems", tsPOSGroups), posBar);
  CreateCancelledVATAction(posBar);
}

void TRepPosFrm_2::CreateDataSets() {
  // RCHECK is worked out by the query from the marks table and is not a column of the view. The
  // names after & are macros, replaced in the text before the query is sent, unlike bound
  // parameters.
  OraQuery1->SetSQLText(std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK,\n") +
                        "       v.ID_EMITENT, v.ID_FILIALA, v.ID_POS, v.MYEMITENT, v.MYFILIAL, v.NAME, v.ADRES,\n"
                        "       v.E_MAIL, v.USE_ALTERN_MEASUREMENT, v.ROWID_QUERY\n"
                        "FROM &shema.v_pos v\n" + ServerMarksJoin + "&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  // By the outlet's number, then its issuer: the full key, so that outlets of
  // two issuers that share a number come in one order on every database.
  OraQuery1->MacroByName("FIELD")->SetValue("ID_POS,ID_EMITENT");
  AddField(OraQuery1, "RCHECK", ftString, 1, "В отчет", true);
  AddCalcField(OraQuery1, "Caption", 120, "[ Эмитент, Филиал, №ТО ] Название");
  AddField(OraQuery1, "ID_POS", ftInteger);
  AddField(OraQuery1, "NAME", ftString, 120);
  AddField(OraQuery1, "ADRES", ftString, 100, "Адрес", true);
  AddField(OraQuery1, "ID_EMITENT", ftInteger);
  AddField(OraQuery1, "ID_FILIALA", ftInteger);
  AddField(OraQuery1, "MYEMITENT", ftInteger);
  AddField(OraQuery1, "MYFILIAL", ftInteger);
  AddField(OraQuery1, "ROWID_QUERY", ftString, 18);
  AddField(OraQuery1, "E_MAIL", ftString, 100, "Эл. адрес", true);
  AddField(OraQuery1, "USE_ALTERN_MEASUREMENT", ftInteger, 0, "Альтер. ед. изм.", true);
  OraQuery1->OnCalcFields = [this](TDataSet* D) { OraQuery1CalcFields(D); };

  oquGroup = Designed<TOraQuery>(this, "oquGroup");
  oquGroup->SetSQLText("SELECT ID, WHO FROM &shema.V_GROUP ORDER BY ID");
  V_POSGROUP = Designed<TOraQuery>(this, "V_POSGROUP");
  V_POSGROUP->SetSQLText(std::string("SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK,\n") +
                         "       v.id, v.name, v.description, v.id_firm, v.firm_name, v.firm_inn, v.E_MAIL,\n"
                         "       v.ROWID_QUERY, v.USE_IN_EXP_INVOICE, v.dogovor, v.firm_inn AS inn,\n"
                         "       v.firm_address AS address\n"
                         "FROM &shema.V_POSGROUP v\n" + ServerMarksJoin + "&ORDER &FIELD");
  V_POSGROUP->MacroByName("ORDER")->SetValue("ORDER BY");
  V_POSGROUP->MacroByName("FIELD")->SetValue("ID");
  // The update statement is an empty PL/SQL block: a posted change of a list row, such as its
  // mark, is accepted without writing to the view.
  V_POSGROUP->SQLUpdate().SetText("begin null; end;");
  AddField(V_POSGROUP, "RCHECK", ftString, 1, "В отчет", true);
  AddField(V_POSGROUP, "ID", ftInteger, 0, "№ Группы ТО");
  AddCalcField(V_POSGROUP, "Caption", 160, "[№ Группы ТО] Название");
  AddField(V_POSGROUP, "NAME", ftString, 120);
  AddCalcField(V_POSGROUP, "GR_CALC", 160, "[№ Фирмы] Название");
  AddField(V_POSGROUP, "ID_FIRM", ftInteger);
  AddField(V_POSGROUP, "FIRM_NAME", ftString, 100);
  AddField(V_POSGROUP, "FIRM_INN", ftString, 30);
  AddField(V_POSGROUP, "DESCRIPTION", ftString, 255);
  AddField(V_POSGROUP, "ROWID_QUERY", ftString, 18);
  AddField(V_POSGROUP, "E_MAIL", ftString, 100, "Эл. адрес", true);
  AddField(V_POSGROUP, "USE_IN_EXP_INVOICE", ftInteger);
  AddField(V_POSGROUP, "DOGOVOR", ftString, 40, "Договор", true);
  AddField(V_POSGROUP, "INN", ftString, 30, "ИНН", true);
  AddField(V_POSGROUP, "ADDRESS", ftString, 255, "Адрес", true);
  V_POSGROUP->OnCalcFields = [this](TDataSet* D) { V_POSGROUPCalcFields(D); };
  // Moving to another group reloads its outlets and brings the group buttons in line with the new
  // row.
  V_POSGROUP->AfterScroll = [this](TDataSet*) {
    RefreshGroupItems();
    UpdateGroupButtons();
  };

  V_POSGROUPITEM = Designed<TOraQuery>(this, "V_POSGROUPITEM");
  // RCHECK is the constant '+' here: an outlet inside a group has no mark of its own. That is why
  // UpdateFilterDataSets applies the mark filter to the groups and not to this list.
  V_POSGROUPITEM->SetSQLText(
      "SELECT v.ID_GROUP AS ID, v.ID_EMITENT, v.ID_FILIAL, v.ID_POS, v.NAME, v.ADRES, v.MYEMITENT, v.ID_FIRM,\n"
      "       v.GROUP_NAME, v.E_MAIL, v.USE_ALTERN_MEASUREMENT, v.ROWID_QUERY, v.MYFILIAL, '+' AS RCHECK\n"
      "FROM &shema.V_POSGROUPITEM v\nWHERE v.ID_GROUP = :ID\n&ORDER &FIELD");
  V_POSGROUPITEM->MacroByName("ORDER")->SetValue("ORDER BY");
  V_POSGROUPITEM->MacroByName("FIELD")->SetValue("ID_POS,ID_EMITENT");
  AddField(V_POSGROUPITEM, "ID", ftInteger);
  AddField(V_POSGROUPITEM, "ID_EMITENT", ftInteger);
  AddField(V_POSGROUPITEM, "ID_FILIAL", ftInteger);
  AddField(V_POSGROUPITEM, "ID_POS", ftInteger);
  AddCalcField(V_POSGROUPITEM, "Caption", 120, "[ Эмитент, Филиал, №ТО ] Название");
  AddField(V_POSGROUPITEM, "NAME", ftString, 120);
  AddField(V_POSGROUPITEM, "ADRES", ftString, 100, "Адрес", true);
  AddField(V_POSGROUPITEM, "MYEMITENT", ftInteger);
  AddField(V_POSGROUPITEM, "ID_FIRM", ftInteger);
  AddField(V_POSGROUPITEM, "GROUP_NAME", ftString, 120);
  AddField(V_POSGROUPITEM, "E_MAIL", ftString, 100, "Эл. адрес", true);
  AddField(V_POSGROUPITEM, "USE_ALTERN_MEASUREMENT", ftInteger, 0, "Альтер. ед. изм.", true);
  AddField(V_POSGROUPITEM, "ROWID_QUERY", ftString, 18);
  AddField(V_POSGROUPITEM, "MYFILIAL", ftInteger);
  AddField(V_POSGROUPITEM, "RCHECK", ftString, 1);
  V_POSGROUPITEM->OnCalcFields = [this](TDataSet* D) { V_POSGROUPITEMCalcFields(D); };

  dsPOS->SetDataSet(OraQuery1);
  dsPOSGroup->SetDataSet(V_POSGROUP);
  dsPOSGroupItem->SetDataSet(V_POSGROUPITEM);

  // One layout serves both modes. Outlet rows use ID_POS, ID_EMITENT and ID_FILIAL, group rows use
  // id and id_firm, and AppendReportRow puts fixed values into the fields that do not apply.
  DS_TempReport = Designed<TClientDataSet>(this, "DS_TempReport");
  AddField(DS_TempReport, "RCHECK", ftString, 1, "В отчет", true);
  AddField(DS_TempReport, "Caption", ftString, 120, nullptr, true);
  AddField(DS_TempReport, "ID_POS", ftInteger);
  AddField(DS_TempReport, "NAME", ftString, 120);
  AddField(DS_TempReport, "ADRES", ftString, 100);
  AddField(DS_TempReport, "ID_EMITENT", ftInteger);
  AddField(DS_TempReport, "ID_FILIAL", ftInteger);
  AddField(DS_TempReport, "id", ftInteger);
  AddField(DS_TempReport, "id_firm", ftInteger);
  AddField(DS_TempReport, "FIRM_NAME", ftString, 40);
  AddField(DS_TempReport, "DOGOVOR", ftString, 40);
  AddField(DS_TempReport, "INN", ftString, 30);
  AddField(DS_TempReport, "ADDRESS", ftString, 255);

  auto package = [this](const char* Name, const char* Package) {
    auto* p = Designed<TOraPackage>(this, Name);
    p->SetPackageName(Package);
    return p;
  };
  opTempTable = package("opTempTable", "OWNER.TEMPORARY_TABLES_PACK");
  Pack = package("Pack", "OWNER.POS_BALANCE_PACK");
  PosPackage = package("PosPackage", "OWNER.POSGROUPPACK");
  opParamPack = package("opParamPack", "OWNER.PARAM_PACK");
}

void TRepPosFrm_2::FormCreate(TObject* Sender) {
  TZK_DecorBaseForm::FormCreate(Sender);
  FillReportList(OutletReports.Rows, OutletReportCount, true);
  SetReportFormats("Excel");
  MainPageControl->SetActivePageIndex(0);
  // Each list starts with All set; the two client group lists are changed after the loop, which
  // would otherwise set them back.
  for (auto& list : FLists) {
    list = std::make_unique<TDBItemList>();
    list->All = true;
  }
  // The client groups of report 8: none until one is picked.
  lstGroupFirm()->All = false;
  lstGroupPerson()->All = false;
  // The owner-drawn style makes the list box call OnDrawItem, without which the flagged reports
  // would not get their colour.
  RepItemBox->Style = lbOwnerDrawFixed;
  RepItemBox->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
    RepItemBoxDrawItem(c, i, r, s);
  };
  SetMasterPageControl(PageControl2);
  // The outlet list, the group list, the group's outlets and the report data set all have a
  // Caption field, so one key name fits each of them.
  KeyFieldName = "Caption";
  // The branch choice is shown only when the package variable FILIAL is not 0. The radio group was
  // created at index 2, which adds no term to the filter.
  rgFilialPOS->SetVisible(opParamPack->VariableByName("FILIAL").AsInteger() != 0);
  InitParamPageValues();
}

void TRepPosFrm_2::FormShow(TObject* Sender) {
  TZK_DecorBaseForm::FormShow(Sender);
  AskBeforeDelete = true;
  PageControl2->SetActivePage(tsPOS);
  RunByMasters = false;
  tsGroupsByPOS->TabVisible = false;
  for (TTabSheet* page : ParamPages) page->TabVisible = false;
  // With true, the reports tied to one mode also lose their ticks, including those the present
  // mode allows.
  ApplyReportAvailability(true);
  MainPageControl->SetActivePageIndex(0);
  OraQuery1->Open();
  RecordCounter()->AddDataSet(OraQuery1);
  RecordCounter()->AddDataSet(V_POSGROUP);
  RecordCounter()->AddDataSet(V_POSGROUPITEM);
  // The outlets of a group are counted as the child of the group list.
  RecordCounter()->SetChildDS(V_POSGROUP, V_POSGROUPITEM);
  RecordCounter()->SetActiveDataSet(OraQuery1);
  V_POSGROUP->Open();
  SetCurrentDataSet(OraQuery1);
  LoadActTexts();
  ServiceEmitentGroupID = PriceEmitentGroupID = ServicingEmitentGroupID = AgentEmitentGroupID = -1;
  FillAgentFirmParams();
  UpdateModeControls();
  UpdateGroupButtons();
  UpdateTopPanel();
  CheckOutletsWithoutGroup();
}

void TRepPosFrm_2::FormDestroy(TObject* Sender) {
  TZK_DecorBaseForm::FormDestroy(Sender);
  for (auto& list : FLists) list.reset();
  // The texts are written back here, while the edits still exist; FormShow read them through
  // LoadActTexts.
  SaveActTexts();
}

void TRepPosFrm_2::LoadCaptions() {
  TZK_DecorBaseForm::LoadCaptions();
  // These edits hold the user's own words, which must not be replaced by translated captions.
  for (TComponent* c : std::initializer_list<TComponent*>{edFirmReviseName, edDirector, edMainAcc})
    ExcludeFromTranslation(c);
}

void TRepPosFrm_2::RegisterAccessFuncs() {
  TZK_DecorBaseForm::RegisterAccessFuncs();
  bool TRepPosFrm_2::*flags[] = {&TRepPosFrm_2::CanAddGroup,     &TRepPosFrm_2::CanEditGroup,
                                 &TRepPosFrm_2::CanDeleteGroup,  &TRepPosFrm_2::CanAddOutlet,
                                 &TRepPosFrm_2::CanRemoveOutlet, &TRepPosFrm_2::CanCancelVAT,
                                 &TRepPosFrm_2::CanMailReports,  &TRepPosFrm_2::CanEditEMail,
                                 &TRepPosFrm_2::CanChangeAltUnit};
  // The member pointer is captured by value, because the callback outlives this loop. One callback
  // is added for each flag, in the order of the array above.
  for (bool TRepPosFrm_2::*flag : flags)
    FuncAccessList->Add([this, flag](bool Enabled) {
      this->*flag = Enabled;
      if (flag == &TRepPosFrm_2::CanMailReports) SetEMailModeAllowed(Enabled);
      // The buttons are refreshed only when ToolButton5 has been created, since the rights can be
      // set apart from the building of the tools.
      if (ToolButton5) UpdateGroupButtons();
    });
}

// --- The act's texts, kept per schema ------------------------------------------------------------------

void TRepPosFrm_2::LoadActTexts() {
  // The setting's key is made from the edit's component name, for example "edDirector.Text", under
  // the current schema. Renaming an edit would lose the text kept for it. A missing setting gives
  // an empty text.
  for (TEdit* edit : {edFirmReviseName, edDirector, edMainAcc}) {
    Variant text;
    GetSetting(Shema, SettingsOwner, edit->Name() + ".Text", text, "", skString, Variant(""));
    edit->SetText(text.AsString());
  }
}

void TRepPosFrm_2::SaveActTexts() {
  for (TEdit* edit : {edFirmReviseName, edDirector, edMainAcc})
    SetSetting(Shema, SettingsOwner, edit->Name() + ".Text", "", Variant(edit->Text()));
}

// --- Modes ----------------------------------------------------------------------------------------------

void TRepPosFrm_2::SetMasterKind(uint8_t Kind) {
  // The new kind is stored before the page is switched, so a call that comes back from the page
  // change with the same kind ends here and does not recurse.
  if (MasterKind == Kind) return;
  MasterKind = Kind;
  if (Kind == 0) {
    if (PageControl2->ActivePage() != tsPOS) PageControl2->SetActivePage(tsPOS);
    SetMasterDataSet(nullptr);
    SetCurrentDataSet(OraQuery1);
  } else {
    if (PageControl2->ActivePage() != tsPOSGroups) PageControl2->SetActivePage(tsPOSGroups);
    // The group query must be open before it becomes the master of the outlets shown under it.
    if (!V_POSGROUP->Active()) V_POSGROUP->Open();
    SetMasterDataSet(V_POSGROUP);
    SetCurrentDataSet(V_POSGROUPITEM);
  }
  UpdateTopPanel();
}

void TRepPosFrm_2::PageControl2Change(TObject*) {
  // Any page but the groups page counts as outlet mode.
  RunByMasters = PageControl2->ActivePage() == tsPOSGroups;
  if (!RunByMasters) {
    SetMasterKind(0);
    SetMasterDataSet(nullptr);
    SetCurrentDataSet(OraQuery1);
    RecordCounter()->SetActiveDataSet(OraQuery1);
  } else {
    SetMasterKind(1);
    RecordCounter()->SetChildDS(V_POSGROUP, V_POSGROUPITEM);
    RecordCounter()->SetActiveDataSet(V_POSGROUP);
    SetMasterDataSet(V_POSGROUP);
    // SetMasterKind leaves the group's outlets as the current data set; here the groups themselves
    // are made current, so this must come after it. The other settings are repeated because
    // SetMasterKind does nothing when the kind is unchanged.
    SetCurrentDataSet(V_POSGROUP);
  }
  // Runs after the mode is settled, because the availability of reports, the controls and the
  // filters are all worked out from MasterKind.
  ApplyReportAvailability(false);
  UpdateModeControls();
  // Applies the present choice of marks and owners to the data sets of the new mode.
  SelectionBoxClick(SelectionBox);
  UpdateGroupButtons();
}

void TRepPosFrm_2::UpdateModeControls() {
  chkDetailByPOS->SetEnabled(MasterKind == 1);
  // A box that cannot be used is also unticked, so that a tick left from the other mode does not
  // reach a report.
  if (!chkDetailByPOS->Enabled()) chkDetailByPOS->SetChecked(false);
  chkShowDetailPOS->SetEnabled(MasterKind == 0);
  chkEmitShowPosAddress->SetEnabled(MasterKind == 0);
  if (!chkEmitShowPosAddress->Enabled()) chkEmitShowPosAddress->SetChecked(false);
}

void TRepPosFrm_2::MainPageControlChange(TObject*) {
  // The two address switches belong to outlet mode, the detail by outlet to group mode. They are
  // brought in line when the user moves between the main pages.
  chbSRVShowPOSAddress->SetEnabled(MasterKind != 1);
  chbPriceShowPOSAddress->SetEnabled(MasterKind != 1);
  chkDetailOnPOS->SetEnabled(MasterKind == 1);
}

// Group-only reports are offered in group mode, the outlet-only one in
// outlet mode; a report that goes unavailable is unchecked.
void TRepPosFrm_2::ApplyReportAvailability(bool AtShow) {
  const bool groups = MasterKind == 1;
  for (int i = 0; i < RepItemBox->Items().Count(); ++i) {
    TReportObject* report = GetReportObject(i);
    if (!report) continue;
    bool groupOnly = false;
    // SameText ignores case, so the identifiers may differ in the case of their letters.
    for (const char* guid : GroupOnlyReports) groupOnly = groupOnly || SameText(report->ReportGUID(), guid);
    const bool outletOnly = SameText(report->ReportGUID(), OutletOnlyReport);
    // A report found in neither list works in both modes, and its state and tick are left alone.
    if (!groupOnly && !outletOnly) continue;
    const bool enabled = groupOnly ? groups : !groups;
    RepItemBox->SetItemEnabled(i, enabled);
    // Enabling a report does not tick it again: one that was ticked in group mode comes back
    // unticked after a visit to outlet mode.
    if (!enabled || AtShow) RepItemBox->SetChecked(i, false);
  }
}

// --- Lists -------------------------------------------------------------------------------------------

void TRepPosFrm_2::OraQuery1CalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("Caption")->SetAsString(OutletCaption(DataSet, "ID_FILIALA"));
}

void TRepPosFrm_2::V_POSGROUPITEMCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("Caption")->SetAsString(OutletCaption(DataSet, "ID_FILIAL"));
}

void TRepPosFrm_2::V_POSGROUPCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("Caption")->SetAsString("[" + DataSet->FieldByName("ID")->AsString() + "]  " +
                                               DataSet->FieldByName("NAME")->AsString());
  // A group may have no firm. The caption then is a translated text, as the number and name would
  // come out empty.
  TField* firm = DataSet->FieldByName("ID_FIRM");
  DataSet->FieldByName("GR_CALC")->SetAsString(
      firm->IsNull() ? TranslateAplText(rstrNoFrm)
                     : "[" + firm->AsString() + "]  " + DataSet->FieldByName("FIRM_NAME")->AsString());
}

// --- Filters -------------------------------------------------------------------------------------------

void TRepPosFrm_2::SelectionBoxClick(TObject* Sender) {
  TZK_DecorBaseForm::SelectionBoxClick(Sender);
  UpdateFilterDataSets();
}

void TRepPosFrm_2::UpdateFilterDataSets() {
  // The branch choice only makes sense among the own issuer's outlets, so for the other choices it
  // returns to index 2. The test for 2 also stops a second round if setting the index raises the
  // click handler again.
  if (rgEmitentPOS->ItemIndex() != 0 && rgFilialPOS->ItemIndex() != 2) rgFilialPOS->SetItemIndex(2);
  const std::string mark = SelectionBox->ItemIndex() == 0   ? "RCHECK='+'"
                           : SelectionBox->ItemIndex() == 1 ? "RCHECK='-'"
                                                            : "";
  const std::string issuer = ThreeWayTerm(rgEmitentPOS->ItemIndex(), "MYEMITENT");
  const std::string branch = ThreeWayTerm(rgFilialPOS->ItemIndex(), "MYFILIAL");
  // In outlet mode all terms go to one list: marked, own issuer and another branch give
  // "RCHECK='+' AND MYEMITENT=1 AND MYFILIAL=0". In group mode the mark filters the groups, and
  // the owner terms filter the outlets inside the current group.
  if (MasterKind == 0) {
    SetFilter(OraQuery1, JoinTerms({mark, issuer, branch}));
  } else {
    SetFilter(V_POSGROUP, mark);
    SetFilter(V_POSGROUPITEM, JoinTerms({issuer, branch}));
  }
}

// The idle step of the window's actions (the base's own step runs on its action).
void TRepPosFrm_2::ActionList1Update(TObject*) {
  UpdateEmailTools();
  // In outlet mode the address switch is always available; in group mode it needs the detail by
  // outlet, without which there is no single outlet to show.
  chbSERVShowPOSAddress->SetEnabled(MasterKind != 1 || chkDetailOnPOS->Checked());
  // The same rule as in UpdateFilterDataSets: a branch can be chosen only while the issuer choice
  // is at index 0, the own ones.
  rgFilialPOS->SetEnabled(rgEmitentPOS->ItemIndex() == 0);
  // A tick in any one of the four boxes makes this option unavailable. Its own tick is not changed
  // here.
  chbShowServiceWithoutTrn->SetEnabled(!CheckBoxSORT_TYPE_CLIENT->Checked() && !chkSepareteReport0->Checked() &&
                                       !chkEmitentDetails->Checked() && !chkSeparateFixPrice1->Checked());
  UpdateCancelledVATAction();
}

bool TRepPosFrm_2::HasCheckedRecords() {
  // In group mode the groups' marks count, because the outlets under them are always '+' and would
  // tell nothing.
  if (MasterKind != 1) return TZK_DecorBaseForm::HasCheckedRecords();
  // Lookup looks for a group marked '+' and gives an empty result when there is none. A query that
  // is not open counts as having no checked records.
  return V_POSGROUP->Active() && !V_POSGROUP->Lookup("RCHECK", Variant("+"), "RCHECK").IsEmptyOrNull();
}

// --- Report list ---------------------------------------------------------------------------------------

void TRepPosFrm_2::RepItemBoxDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas& canvas = RepItemBox->Canvas;
  TReportObject* report = GetReportObject(Index);
  // Only reports whose rights flag is 1 are recoloured. The selection colour takes precedence, so
  // a selected row is still recognisable.
  if (report && ReportClientRightsFlag(report->ReportIndex()) == 1) {
    canvas.Font.Style = 0;
    canvas.Brush.Color = (State & odSelected) ? clHighlight : FlaggedReportColor;
  }
  // The background is painted first, as it would otherwise cover the text.
  canvas.FillRect(Rect);
  canvas.TextOut(Rect.Left, Rect.Top, RepItemBox->Items()[Index]);
}

// --- Report data set and split rule --------------------------------------------------------------------------

void TRepPosFrm_2::AppendReportRow(TDataSet* Row) {
  DS_TempReport->Append();
  auto put = [this](const char* Name, const Variant& Value) { DS_TempReport->FieldByName(Name)->SetValue(Value); };
  put("RCHECK", Variant("+"));
  put("Caption", Row->FieldByName("Caption")->Value());
  // The branch follows the active page, so the row must come from the matching list. V_POSGROUP
  // has the firm fields and no ID_POS, while OraQuery1 is the one with ID_FILIALA; a row from the
  // wrong list would make FieldByName raise an error.
  if (PageControl2->ActivePage() == tsPOSGroups) {
    put("ID_POS", Variant(0));
    put("NAME", Row->FieldByName("NAME")->Value());
    put("ADRES", Variant(""));
    put("ID_EMITENT", Variant(0));
    put("ID_FILIAL", Variant(0));
    put("id", Row->FieldByName("ID")->Value());
    put("id_firm", Row->FieldByName("ID_FIRM")->Value());
    for (const char* name : {"FIRM_NAME", "DOGOVOR", "INN", "ADDRESS"}) put(name, Row->FieldByName(name)->Value());
  } else {
    for (const char* name : {"ID_POS", "NAME", "ADRES", "ID_EMITENT"}) put(name, Row->FieldByName(name)->Value());
    put("ID_FILIAL", Row->FieldByName("ID_FILIALA")->Value());
    // An outlet row has id -1 and a group row has the group's number with ID_POS 0, so the reader
    // of the data set can tell the two kinds apart.
    put("id", Variant(-1));
    put("id_firm", Variant(0));
    for (const char* name : {"FIRM_NAME", "DOGOVOR", "INN", "ADDRESS"}) put(name, Variant(""));
  }
  DS_TempReport->Post();
}

TDataSet* TRepPosFrm_2::GetReportDataSet(TDataSet* DataSet, bool AllChecked) {
  // The data set belongs to the window and is rebuilt on every call: rows handed out earlier are
  // gone, and the caller must not free it.
  DS_TempReport->Close();
  DS_TempReport->CreateDataSet();
  // With no source, a closed one or one without rows, the result is an open data set with no
  // records and not a null pointer.
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return DS_TempReport;
  if (AllChecked) {
    const TBookmark place = DataSet->GetBookmark();
    DataSet->DisableControls();
    // The marks are not tested here: the rows copied are those the source's current filter lets
    // through, and each is written with RCHECK '+'.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) AppendReportRow(DataSet);
    // The walk leaves the source at its end, so the user's row is restored before the grid is
    // switched on again.
    if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
    DataSet->EnableControls();
  } else {
    AppendReportRow(DataSet);
  }
  DS_TempReport->First();
  return DS_TempReport;
}

bool TRepPosFrm_2::SplitsByRecord(int ReportIndex) const {
  // Reports 0, 5 and 8 split by their own check box, 22 always, and 31 to 33 only over groups. Any
  // other number gives one report for all records.
  switch (ReportIndex) {
    case 0: return chkSepareteReport0->Checked();
    case 5: return chkSepareteReport5->Checked();
    case 8: return chkSepareteReports->Checked();
    case 22: return true;
    case 31:
    case 32:
    case 33: return MasterKind == 1;
    default: return false;
  }
}

bool TRepPosFrm_2::RunReportForRecords(TRepCaptionItem* Item, int Index, int Count) {
  // The rule is worked out again for each report before the base runs it, so the choice made for
  // the previous report does not carry over.
  SetSplitByRecords(SplitsByRecord(Item->ReportIndex));
  return TZK_DecorBaseForm::RunReportForRecords(Item, Index, Count);
}

bool TRepPosFrm_2::RunReportForMasters(TRepCaptionItem* Item, int Index, int Count, bool WithDetails) {
  // The same step for a run by groups; both ways of running must set the rule.
  SetSplitByRecords(SplitsByRecord(Item->ReportIndex));
  return TZK_DecorBaseForm::RunReportForMasters(Item, Index, Count, WithDetails);
}
