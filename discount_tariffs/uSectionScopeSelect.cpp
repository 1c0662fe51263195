/*
 * Builds the selection dialogs that pick outlets, outlet issuers and outlet groups for tariff
 * sections, and runs them modally. A common base class turns the current row into a keyed item,
 * restores earlier choices and marks rows by text keys; the derived constructors supply the SQL,
 * key fields and bind parameter name. The free functions at the end go through one template, which
 * creates a chooser, binds the tariff or section id and collects the marked rows. The id has to be
 * bound before the dialog's list is requested, because the queries filter on it.
 */
#include "uSectionScopeSelect.h"

#include <set>

#include "LangPack.h"
#include "OutletPickers.h"
#include "SysUtils.h"
#include "uItemID.h"
#include "uRebateDeskCalls.h"

TSectionScopeSelect::TSectionScopeSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSelectBaseFrm(AOwner, ASession, ASchema, true) {
  grdMain = Designed<TDBGrid>(this, "grdMain", this);
  grdMain->SetDataSource(DataSource1);
  edtMark = Designed<TEdit>(this, "edtMark", this);
  edtMark->OnChange = [this](TObject*) { MarkRows(edtMark->Text()); };
}

// The macros exist only once the SQL text holding them is set, so the text goes first. With Order
// "ID" the statement ends in "ORDER BY ID". The &shema macro inside Sql is not filled here.
void TSectionScopeSelect::SetQuery(const std::string& Sql, const std::string& Order) {
  OraQuery1->SetSQLText(Sql + "\n&ORDER &FIELD");
  OraQuery1->MacroByName("ORDER")->SetValue("ORDER BY");
  OraQuery1->MacroByName("FIELD")->SetValue(Order);
}

// Describes the row the cursor stands on. The keys keep the order of KeyFields, so an outlet with
// issuer 5, branch 1 and number 12 yields the array 5, 1, 12; whoever reads the item relies on
// that order.
std::unique_ptr<TDBItem> TSectionScopeSelect::GetDBItem() {
  std::vector<Variant> keys;
  for (const std::string& field : KeyFields) keys.push_back(Variant(OraQuery1->FieldByName(field)->AsInteger()));
  return TDBItem::CreateWithName(Variant::ArrayOf(keys), OraQuery1->FieldByName(NameField)->AsString());
}

// An item given beforehand is shown marked (by its first key).
void TSectionScopeSelect::LocateItem(const TDBItem& Item) {
  // The array's lower bound is asked for rather than assumed to be 0. The mark is tested only
  // after a successful Locate, so a missing item cannot mark whichever row happens to be current.
  if (OraQuery1->Locate(KeyFields.front(), Variant(Item.Keys.GetElement(VarArrayLowBound(Item.Keys)).AsInteger())) &&
      !GetCheckFldValue(OraQuery1->FieldByName(CheckFieldName)))
    SetRCheck(OraQuery1);
}

// Only adds marks: a row whose key is absent from the text keeps the mark it had. The text "5.12,
// 7.3" gives the keys "5.12" and "7.3", since blanks around a key are trimmed. Before the query is
// open the call does nothing.
void TSectionScopeSelect::MarkRows(const std::string& Keys) {
  if (!OraQuery1->Active()) return;
  std::set<std::string> keys;
  for (const std::string& key : SplitString(Keys, ",")) keys.insert(Trim(key));
  TField* mark = OraQuery1->FieldByName(CheckFieldName);
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    if ((keys.count("*") || keys.count(OraQuery1->FieldByName("MARK")->AsString())) && !GetCheckFldValue(mark))
      SetRCheck(OraQuery1);
  // The loop leaves the cursor past the last row, so it is put back to the top.
  OraQuery1->First();
}

namespace {

const char* const OutletKey = "CAST(%s AS VARCHAR(16)) || '.' || CAST(%s AS VARCHAR(16)) AS MARK";

// Builds the MARK column from two column expressions; issuer 5 with outlet 12 becomes "5.12", the
// form that MarkRows compares as text.
std::string Key(const char* Emitent, const char* Outlet) { return Format(OutletKey, {Emitent, Outlet}); }

}  // namespace

TFormPOS_Select::TFormPOS_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSectionScopeSelect(AOwner, ASession, ASchema) {
  SetName("FormPOS_Select");
  SetCaption("ТО");
  // NOT EXISTS compares issuer, branch and outlet number together within the tariff, so an outlet
  // drops out only when a section row matches in all three parts.
  SetQuery("SELECT '-' AS RCHECK, " + Key("p.ID_EMITENT", "p.ID_POS") +
               ", '[' || CAST(p.ID_EMITENT AS VARCHAR(16)) || ',' || CAST(p.ID_FILIALA AS VARCHAR(16)) || ','"
               " || CAST(p.ID_POS AS VARCHAR(16)) || '] ' || p.NAME AS CAPTION, p.ID_EMITENT, p.ID_FILIALA, p.ID_POS,"
               " p.ADRES, p.MYEMITENT\n"
               "FROM &shema.V_POS p\n"
               "WHERE NOT EXISTS (SELECT 1 FROM &shema.V_REBATEDESK_SECTION_POS s WHERE s.ID_POS_EMITENT = p.ID_EMITENT\n"
               "                  AND s.ID_POS_FILIAL = p.ID_FILIALA AND s.ID_POS = p.ID_POS AND s.ID_DTARIF = :PID_DTarif)",
           "ID_EMITENT, ID_FILIALA, ID_POS");
  KeyFields = {"ID_EMITENT", "ID_FILIALA", "ID_POS"};
  Parameter = "PID_DTarif";
  rgOwn = Designed<TRadioGroup>(this, "rgOwn", this);
  rgOwn->Columns = 3;
  for (const char* item : {"Все", "Свои", "Чужие"}) rgOwn->Items().Add(item);
  rgOwn->SetItemIndex(0);
  // Index 0 shows everything, so filtering is switched on only for indexes above 0. The filter
  // works on the fetched rows and needs MYEMITENT in the select list.
  rgOwn->OnClick = [this](TObject*) {
    const int i = rgOwn->ItemIndex();
    OraQuery1->SetFilter(i == 1 ? "MYEMITENT=1" : i == 2 ? "MYEMITENT=0" : "");
    OraQuery1->SetFiltered(i > 0);
  };
  btnSelByGroup = Designed<TButton>(this, "btnSelByGroup", this);
  btnSelByGroup->SetCaption("Выделить по группе ТО");
  btnSelByGroup->OnClick = [this](TObject*) { PickerLib::GetPosFromGrpPos(Session, Shema, OraQuery1); };
}

TFormPOS_Emitent_Select::TFormPOS_Emitent_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSectionScopeSelect(AOwner, ASession, ASchema) {
  SetName("FormPOS_Emitent_Select");
  SetCaption("Эмитенты");
  SetQuery("SELECT '-' AS RCHECK, CAST(e.ID AS VARCHAR(16)) AS MARK, '[' || CAST(e.ID AS VARCHAR(16)) || '] ' || e.NAME"
           " AS CAPTION, e.ID, e.NAME, e.FIRM_NAME, e.IN_WORK\n"
           "FROM &shema.V_EMITENT e\n"
           "WHERE NOT EXISTS (SELECT 1 FROM &shema.V_REBATEDESK_DFLT_POS_EMITENT d WHERE d.ID_POS_EMITENT = e.ID\n"
           "                  AND d.ID_DTARIF = :PID_DTarif)",
           "ID");
  KeyFields = {"ID"};
  // The item is named by the bare NAME, without the "[id]" prefix that CAPTION carries.
  NameField = "NAME";
  Parameter = "PID_DTarif";
  rgInWork = Designed<TRadioGroup>(this, "rgInWork", this);
  for (const char* item : {"В работе", "Не в работе", "Все"}) rgInWork->Items().Add(item);
  rgInWork->SetItemIndex(0);
  // Here the "show everything" entry is the last one, index 2, unlike rgOwn where it is the first;
  // reordering the items means changing these comparisons too.
  rgInWork->OnClick = [this](TObject*) {
    const int i = rgInWork->ItemIndex();
    OraQuery1->SetFilter(i == 0 ? "IN_WORK=1" : i == 1 ? "IN_WORK=0" : "");
    OraQuery1->SetFiltered(i < 2);
  };
}

TfmPOSGroupsSelect::TfmPOSGroupsSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSectionScopeSelect(AOwner, ASession, ASchema) {
  SetName("fmPOSGroupsSelect");
  SetCaption("Группы ТО");
  // Groups with an id of zero or below are never offered, whatever the sections hold.
  SetQuery("SELECT '-' AS RCHECK, CAST(g.ID AS VARCHAR(16)) AS MARK, '[' || CAST(g.ID AS VARCHAR(16)) || '] ' || g.NAME"
           " AS CAPTION, g.ID, g.NAME\n"
           "FROM &shema.V_POSGROUP g\n"
           "WHERE g.ID > 0 AND NOT EXISTS (SELECT 1 FROM &shema.V_REBATEDESK_SECTION_GRPOS s WHERE s.ID = g.ID\n"
           "                               AND s.ID_DTARIF = :PID_DTarif)",
           "ID");
  KeyFields = {"ID"};
  Parameter = "PID_DTarif";
}

TFormSectionPOS_Select::TFormSectionPOS_Select(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSectionScopeSelect(AOwner, ASession, ASchema) {
  SetName("FormSectionPOS_Select");
  SetCaption("ТО секции");
  SetQuery("SELECT '-' AS RCHECK, " + Key("s.ID_POS_EMITENT", "s.ID_POS") +
               ", '[' || CAST(s.ID_POS_EMITENT AS VARCHAR(16)) || ',' || CAST(s.ID_POS_FILIAL AS VARCHAR(16)) || ','"
               " || CAST(s.ID_POS AS VARCHAR(16)) || '] ' || s.NAME_POS AS CAPTION, s.*\n"
               "FROM &shema.V_REBATEDESK_SECTION_POS s\n"
               "WHERE s.ID_DTARIF_SECTION = :PID_DTARIF_Section",
           "ID_POS_EMITENT, ID_POS_FILIAL, ID_POS");
  // These fields come from s.* in the query. The section row's own id stands first because
  // LocateItem searches by the first key alone.
  KeyFields = {"ID_DTARIF_SECTION_POS", "ID_POS_EMITENT", "ID_POS_FILIAL", "ID_POS"};
  Parameter = "PID_DTARIF_Section";
}

TfmSectionGrPOSSelect::TfmSectionGrPOSSelect(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TSectionScopeSelect(AOwner, ASession, ASchema) {
  SetName("fmSectionGrPOSSelect");
  SetCaption("Группы ТО секции");
  SetQuery("SELECT '-' AS RCHECK, CAST(s.ID AS VARCHAR(16)) AS MARK, '[' || CAST(s.ID AS VARCHAR(16)) || '] '"
           " || s.NAME_GRP AS CAPTION, s.*\n"
           "FROM &shema.V_REBATEDESK_SECTION_GRPOS s\n"
           "WHERE s.ID_DTARIF_SECTION = :PID_DTARIF_Section",
           "ID");
  // The item key starts with the section row's id, whereas MARK is built from the group's id, so
  // text marking uses group numbers.
  KeyFields = {"ID_DTARIF_SECTION_GRPOS", "ID"};
  Parameter = "PID_DTARIF_Section";
}

namespace {

// Parameter tells which bind variable the chooser's SQL uses, which lets one template serve both
// the tariff and the section queries. A new chooser must set it in its constructor.
template <class TChooser>
bool Choose(TOraSession* Session, const std::string& Schema, TDBItemList& List, double ID) {
  TFormHolder<TChooser> chooser(CreateComponent<TChooser>(Application, Session, Schema));
  chooser->OraQuery1->ParamByName(chooser->Parameter)->SetValue(Variant(ID));
  return chooser->GetList(&List);
}

}  // namespace

// Takes the tariff's id, not a section's: the query leaves out outlets held by any section of that
// tariff.
bool SelectPOSForSection(TOraSession* Session, const std::string& Schema, TDBItemList& List, double TariffID) {
  return Choose<TFormPOS_Select>(Session, Schema, List, TariffID);
}
bool SelectEmitentsForSection(TOraSession* Session, const std::string& Schema, TDBItemList& List, double TariffID) {
  return Choose<TFormPOS_Emitent_Select>(Session, Schema, List, TariffID);
}
bool SelectPOSGroupsForSection(TOraSession* Session, const std::string& Schema, TDBItemList& List, double TariffID) {
  return Choose<TfmPOSGroupsSelect>(Session, Schema, List, TariffID);
}
// Takes a section's id. Both kinds of id are plain doubles, so the compiler will not notice a
// tariff id passed here.
bool SelectSectionPOS(TOraSession* Session, const std::string& Schema, TDBItemList& List, double SectionID) {
  return Choose<TFormSectionPOS_Select>(Session, Schema, List, SectionID);
}
bool SelectSectionGroups(TOraSession* Session, const std::string& Schema, TDBItemList& List, double SectionID) {
  return Choose<TfmSectionGrPOSSelect>(Session, Schema, List, SectionID);
}
