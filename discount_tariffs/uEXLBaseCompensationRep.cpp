/*
 * Builds the compensation reports from one shared flow. A module's constructor describes the
 * dataset columns, the stored procedure, the template sheet and its bands; Prepare then recreates
 * DS empty and starts the count. For a tariff, CountItem passes the parameters, opens the
 * procedure and lets FillDS append the cursor's rows to DS, from which the Excel report is built.
 * DS gathers the rows of all tariffs of a run, so the tariff id stored in a row is what separates
 * them, as the key of the outermost group. Hooks set number formats before the build and on detail
 * cells, and tidy the sheet afterwards.
 */
#include "uEXLBaseCompensationRep.h"

#include <algorithm>

#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uRebateDeskTexts.h"

// ---------------------------------------------------------------------------
// The base

TEXLBaseCompensationRep::TEXLBaseCompensationRep(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // The callback reads QuantityTotals and calls the virtual BeforeBuild only when a build starts,
  // so it sees what the derived constructor filled in after this one had finished.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    BeforeBuild();
    // With quantity totals off, the listed template cells are overwritten with an empty string
    // before the rows are laid out. A module that leaves the list empty is not affected here and
    // may drop its whole quantity column after the build instead.
    if (!TotalsOfQuantity)
      for (const std::string& cell : QuantityTotals) SetRangeValues(cell, Variant(std::string()));
  };
  // Only detail cells reach FormatCell, so a value in the same column of a title, group or summary
  // band cannot trigger a flag rule.
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (b && b->BandType() == xlrbtMasterData) FormatCell(b, v, s, c, r);
  };
}

// The fields must be attached before Prepare, because CreateDataSet takes the structure of DS from
// them. TextSize applies to string columns alone; the other types are created with size 0.
void TEXLBaseCompensationRep::AddFields(const std::vector<std::pair<const char*, TFieldType>>& Fields, int TextSize) {
  for (const auto& [name, type] : Fields) {
    TField* field = CreateFieldOfType(this, type, type == ftString ? TextSize : 0);
    field->SetFieldName(name);
    field->SetDataSet(DS);
  }
}

// Header and footer carry the same group number and are linked explicitly; an empty Footer gives a
// group that closes without a footer band. A change of KeyField's value is what starts a new
// group.
void TEXLBaseCompensationRep::AddGroup(int Group, const std::string& Header, const std::string& KeyField,
                                       const std::string& Footer) {
  TEXLReportBand& header = exlrptMain->Bands().Add(xlrbtGroupHeader, Header, Group);
  header.KeyField = KeyField;
  if (!Footer.empty()) header.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, Footer, Group));
}

// Proc stays null until this runs, and CountItem uses it without a test, so a derived constructor
// has to call it.
void TEXLBaseCompensationRep::SetProcedure(const char* Routine) {
  Proc = new TOraStoredProc(this);
  Proc->SetName("ospCompensation");
  Proc->SetStoredProcName(std::string("OWNER.REBATEDESK_PACK.") + Routine);
}

// FSheet is read here, so SetSheet must have been called in the constructor; a later call would
// not change the template sheet.
void TEXLBaseCompensationRep::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  SetTemplateFile("RebateDesk_Report.xlsx");
  exlrptMain->SetTemplSheet(FSheet);
  // The items open the procedure themselves.
  OpenModes = TOpenModes{};
}

void TEXLBaseCompensationRep::AddResFields() {
  TEXLBaseMGComReport_ZKDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11});
}

// The range check protects the array index: kind 3 gives the last phrase in lower case, while -1
// or 4 gives an empty string.
std::string TEXLBaseCompensationRep::TransKindWord(int Kind) {
  const char* words[] = {rdt::rstr_TransWithCompOnTariff, rdt::rstr_AllTransOnClientTariff,
                         rdt::rstr_TransWithOutDiscount, rdt::rstr_TransWithDiscount};
  return Kind >= 0 && Kind <= 3 ? AnsiLowerCase(TranslateAplText(words[Kind])) : std::string();
}

// The summary flags are raised before the inherited Prepare so that they are in place when it
// runs; overrides add their own flag first and then call this. TransKind and the dates must be set
// by then too, as the legend and the procedure parameters are taken from them.
void TEXLBaseCompensationRep::Prepare() {
  SummarySet.set(0);
  SummarySet.set(15);
  TEXLBaseMGComReport_ZKDM::Prepare();
  SetDictField("SummaryDataInfo6", TranslateAplText(rdt::rstrTakenIntoAccount) + " " + TransKindWord(TransKind));
  // Closing and recreating DS drops the rows of an earlier run; without it a second Prepare would
  // append to them and double the report.
  DS->Close();
  DS->CreateDataSet();
  DoCountData();
  Screen->Cursor = crDefault;
}

// Keys[0] is the tariff id that SetProcParams and FillDS rely on, so its position must not change.
// The name is stored as a key and also as the item's name, which FillDS writes to TARIF_NAME.
std::unique_ptr<TDBItem> TEXLBaseCompensationRep::MakeItem(TDataSet*, TDataSet* ADataSet) {
  const std::string name = ADataSet->FieldByName("NAME")->AsString();
  return TDBItem::CreateWithName(VarArrayOf({ADataSet->FieldByName("ID_DTARIF")->AsInteger(), name}), name);
}

// Runs once per tariff on the same Proc, so the cursor of the previous tariff is closed first.
// PrepareSQL comes before the assignments because it builds the parameter list they search.
void TEXLBaseCompensationRep::SetProcParams(TDBItem* Item) {
  Proc->Close();
  Proc->PrepareSQL();
  // A parameter the procedure does not have is skipped, which lets one method serve procedures
  // with different signatures.
  auto set = [this](const char* Name, const Variant& Value) {
    if (TOraParam* p = Proc->FindParam(Name)) p->SetValue(Value);
  };
  set("P_DATE_OF_START", Variant(BeginDate));
  set("P_DATE_OF_FINISH", Variant(EndDate));
  set("P_ID_DTARIF", Variant(Item->Keys[0].AsDouble()));
  set("P_TYPE_TRN", Variant(TransKind));
}

// A tariff whose cursor is empty adds nothing to DS and therefore gets no group in the report.
void TEXLBaseCompensationRep::CountItem(TDBItem* Item) {
  TEXLBaseMGComReport_ZKDM::CountItem(Item);
  SetProcParams(Item);
  Proc->Open();
  if (Proc->IsEmpty()) return;
  FillDS(Item);
}

// Copies by column name: the loop walks the fields of DS and looks for each in the cursor, so a
// new column needs only the same name on both sides.
void TEXLBaseCompensationRep::FillDS(TDBItem* Item) {
  for (Proc->First(); !Proc->Eof(); Proc->Next()) {
    DS->Append();
    DS->FieldByName("ID_TARIF")->SetAsInteger(Item->Keys[0].AsInteger());
    DS->FieldByName("TARIF_NAME")->SetAsString(Item->Name);
    for (TField* field : DS->Fields()) {
      // These two columns were just filled from the item and must not be replaced by cursor
      // columns of the same name.
      if (SameText(field->FieldName(), "ID_TARIF") || SameText(field->FieldName(), "TARIF_NAME")) continue;
      // A DS field without a counterpart in the cursor stays null in the new row.
      if (TField* source = Proc->FindField(field->FieldName())) field->SetValue(source->Value());
    }
    DS->Post();
  }
}

// Kind 0 is the general format, 1 amount, 2 currency; everything else, 3 included, gets the cost
// format.
void TEXLBaseCompensationRep::FormatOutput(TWorksheet& Sheet, int Row, int Col, int Kind) {
  const std::string format = Kind == 0   ? std::string("General")
                             : Kind == 1 ? GetAmountFormat()
                             : Kind == 2 ? GetCurrencyFormat()
                                         : GetCostFormat();
  Sheet.Cells(Row, Col).SetNumberFormat(format);
}

void TEXLBaseCompensationRep::FormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row) {
  for (const TFlagRule& rule : FlagRules) {
    if (Col != GetColumnNumber(rule.Flag)) continue;
    const int kind = VarToStr(Value) == rule.Value ? rule.Match : rule.Other;
    for (const std::string& column : rule.Columns) FormatOutput(Sheet, Row, GetColumnNumber(column), kind);
  }
}

void TEXLBaseCompensationRep::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseMGComReport_ZKDM::DoAfterBuild(Sender, Sheet, Row, Col);
}

namespace {

constexpr TFieldType F = ftFloat;
constexpr TFieldType S = ftString;

}  // namespace

// ---------------------------------------------------------------------------
// Per servicing

TEXLCmpsTrnReportDM::TEXLCmpsTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCompensationRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The names must equal the cursor's column names, as the inherited FillDS matches on them; a
  // misspelt one would just stay empty.
  AddFields({{"ID_TARIF", ftInteger}, {"TARIF_NAME", S}, {"CLIENT_NAME", S}, {"DATEOF", ftDateTime},
             {"CARDGRAFNUM", S}, {"POS_FULL_NAME", S}, {"SERVICE_NAME", S}, {"OPERATION", S}, {"AMOUNT", F},
             {"BEFORE_PRICE", F}, {"BEFORE_SUMPRICE", F}, {"AFTER_DISCOUNT", F}, {"AFTER_PRICE", F},
             {"AFTER_SUMPRICE", F}, {"CURRENT_DISCOUNT", F}, {"CURRENT_PRICE", F}, {"CURRENT_SUMPRICE", F},
             {"CLIENT_VAL", F}, {"CLIENT_TYPE_VAL", S}, {"CLIENT_PARAM_VAL", F}, {"SERVICE_ID", F}, {"CTV", S},
             {"AFTER_ADD_DISCOUNT", F}, {"CURRENT_ADD_DISCOUNT", F}});
  SetProcedure("GET_FULL_DTRN");
  SetSheet("CompTrn");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:W10");
  AddGroup(1, "A12:W12", "ID_TARIF", "A18:W19");
  // The key stays CLIENT_NAME in both sort orders; by outlet, FillDS has put the outlet name into
  // that field.
  AddGroup(2, "A13:W13", "CLIENT_NAME", "A17:W17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:W15");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:W33");
  // V: the service (1 counts in money); W: the client value type ("P" percents).
  FlagRules = {{"V", "1", {"I"}, 3, 1}, {"W", "P", {"T", "U"}, 0, 3}};
  // Quantity cells of the client footer (row 17), the tariff footer (row 19) and the summary (row
  // 23). They are template addresses and must move with the bands above.
  QuantityTotals = {"I17", "I19", "I23"};
  DoAutoFitColumn = true;
  AutoFitColumn = "H";
}

void TEXLCmpsTrnReportDM::Prepare() {
  SummarySet.set(11);
  TEXLBaseCompensationRep::Prepare();
}

void TEXLCmpsTrnReportDM::AddResFields() {
  TEXLBaseCompensationRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 9, 10, 11});
}

// The inherited call must come first, since it prepares the SQL and so creates the parameters.
// P_SORT is required here: ParamByName raises an error if it is absent, unlike the tolerant lookup
// of the base.
void TEXLCmpsTrnReportDM::SetProcParams(TDBItem* Item) {
  TEXLBaseCompensationRep::SetProcParams(Item);
  Proc->ParamByName("P_SORT")->SetAsString(SortOrder == 1 ? "POS" : "CLN");
}

// By outlet the client and outlet columns change places: the second
// grouping level is the outlet.
void TEXLCmpsTrnReportDM::FillDS(TDBItem* Item) {
  TEXLBaseCompensationRep::FillDS(Item);
  if (SortOrder != 1) return;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    // DS still holds the rows of earlier tariffs, already swapped. With tariffs 5 and 7, the pass
    // for 7 must leave the rows of 5 alone, or their columns would change back.
    if (DS->FieldByName("ID_TARIF")->AsInteger() != Item->Keys[0].AsInteger()) continue;
    // The client name is kept aside because the next assignment overwrites it.
    const Variant client = DS->FieldByName("CLIENT_NAME")->Value();
    DS->Edit();
    DS->FieldByName("CLIENT_NAME")->SetValue(DS->FieldByName("POS_FULL_NAME")->Value());
    DS->FieldByName("POS_FULL_NAME")->SetValue(client);
    DS->Post();
  }
}

void TEXLCmpsTrnReportDM::BeforeBuild() {
  SetNumberFormat("K15:Q23", "", 3);
  SetNumberFormat("I17:I23", "", 1);
  // Must follow the K15:Q23 line: M15 and Q15 lie inside that range and would otherwise end with
  // kind 3 instead of 2.
  SetNumberFormat("J15;M15;Q15;", "", 2);
}

void TEXLCmpsTrnReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  Sheet.Range("W:Z").Clear();
  // By outlet the captions in C8 and F8 trade places to match the swapped columns. Both are read
  // before either is written.
  if (SortOrder == 1) {
    const Variant c8 = XLValueToVariant(Sheet.Value(8, 3)), f8 = XLValueToVariant(Sheet.Value(8, 6));
    SetRangeValues("C8", f8);
    SetRangeValues("F8", c8);
  }
  TEXLBaseCompensationRep::DoAfterBuild(Sender, Sheet, Row, Col);
}

// ---------------------------------------------------------------------------
// Per service

TEXLCmpsSrvReportDM::TEXLCmpsSrvReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCompensationRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddFields({{"ID_TARIF", ftInteger}, {"TARIF_NAME", S}, {"CLIENT_NAME", S}, {"SERVICE_NAME", S}, {"AMOUNT", F},
             {"BEFORE_SUMPRICE", F}, {"AFTER_DISCOUNT", F}, {"AFTER_SUMPRICE", F}, {"CURRENT_DISCOUNT", F},
             {"CURRENT_SUMPRICE", F}, {"SERVICE_ID", F}, {"AFTER_ADD_DISCOUNT", F}, {"CURRENT_ADD_DISCOUNT", F}});
  SetProcedure("GET_SRV_DTRN");
  SetSheet("CompSrv");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M9");
  AddGroup(1, "A11:M11", "ID_TARIF", "A19:M19");
  AddGroup(2, "A13:M13", "CLIENT_NAME", "A17:M17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:M15");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:M33");
  // L carries the service id: 1 gives the quantity in E the cost format, other services the amount
  // format.
  FlagRules = {{"L", "1", {"E"}, 3, 1}};
  QuantityTotals = {"E17", "E19", "E22"};
}

void TEXLCmpsSrvReportDM::BeforeBuild() {
  SetNumberFormat("F15:J22", "", 3);
  SetNumberFormat("E15:E22", "", 1);
}

void TEXLCmpsSrvReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  Sheet.Range("N:N").ClearContents();
  TEXLBaseCompensationRep::DoAfterBuild(Sender, Sheet, Row, Col);
}

// ---------------------------------------------------------------------------
// Per issuer and outlet

TEXLCmpsEmPOSReportDM::TEXLCmpsEmPOSReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCompensationRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // No service id is selected, so there is no flag rule, and the quantity column keeps the one
  // format set in BeforeBuild.
  AddFields({{"ID_TARIF", ftInteger}, {"TARIF_NAME", S}, {"CLIENT_NAME", S}, {"POS_FULL_NAME", S}, {"AMOUNT", F},
             {"BEFORE_SUMPRICE", F}, {"AFTER_DISCOUNT", F}, {"AFTER_SUMPRICE", F}, {"CURRENT_DISCOUNT", F},
             {"CURRENT_SUMPRICE", F}, {"AFTER_ADD_DISCOUNT", F}, {"CURRENT_ADD_DISCOUNT", F}});
  SetProcedure("GET_EMPOS_DTRN");
  SetSheet("CompEmPOS");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M9");
  AddGroup(1, "A11:M11", "ID_TARIF", "A19:M19");
  AddGroup(2, "A13:M13", "CLIENT_NAME", "A17:M17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:M15");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:M32");
}

void TEXLCmpsEmPOSReportDM::Prepare() {
  SummarySet.set(12);
  TEXLBaseCompensationRep::Prepare();
}

void TEXLCmpsEmPOSReportDM::BeforeBuild() {
  SetNumberFormat("F15:J21", "", 3);
  SetNumberFormat("E15:E21", "", 1);
}

void TEXLCmpsEmPOSReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCompensationRep::DoAfterBuild(Sender, Sheet, Row, Col);
  // Without quantity totals the whole column goes, details included. It is removed last because
  // the deletion shifts the columns to its right, F becoming E.
  if (!TotalsOfQuantity) DeleteColumn("E");
}

// ---------------------------------------------------------------------------
// Per issuer, outlet and service

TEXLCmpsEmPOSSrvReportDM::TEXLCmpsEmPOSSrvReportDM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCompensationRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddFields({{"ID_TARIF", ftInteger}, {"TARIF_NAME", S}, {"CLIENT_NAME", S}, {"POS_NAME", S}, {"SERVICE_NAME", S},
             {"AMOUNT", F}, {"BEFORE_SUMPRICE", F}, {"AFTER_DISCOUNT", F}, {"AFTER_SUMPRICE", F},
             {"CURRENT_DISCOUNT", F}, {"CURRENT_SUMPRICE", F}, {"SERVICE_ID", F}, {"AFTER_ADD_DISCOUNT", F},
             {"CURRENT_ADD_DISCOUNT", F}});
  SetProcedure("GET_EMPOSSRV_DTRN");
  SetSheet("CompEmPOSSrv");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N9");
  AddGroup(1, "A11:N11", "ID_TARIF", "A22:N22");
  AddGroup(2, "A13:N13", "CLIENT_NAME", "A21:N21");
  AddGroup(3, "A15:N15", "POS_NAME", "A19:N19");
  // The detail band is one column wider than the others: O holds the service flag tested by the
  // rule below and is emptied after the build.
  exlrptMain->Bands().Add(xlrbtMasterData, "A17:O17");
  exlrptMain->Bands().Add(xlrbtSummary, "A25:N35");
  FlagRules = {{"O", "1", {"F"}, 3, 1}};
  // F19 lies in the outlet footer, F21 in the client footer and F25 in the summary.
  QuantityTotals = {"F19", "F21", "F25"};
}

void TEXLCmpsEmPOSSrvReportDM::Prepare() {
  SummarySet.set(12);
  TEXLBaseCompensationRep::Prepare();
}

// Replaces the inherited copy because the outlet arrives as POS_FULL_NAME but is kept as POS_NAME,
// which matching by name would miss. FieldByName makes the listed columns mandatory in the cursor.
void TEXLCmpsEmPOSSrvReportDM::FillDS(TDBItem* Item) {
  for (Proc->First(); !Proc->Eof(); Proc->Next()) {
    DS->Append();
    DS->FieldByName("ID_TARIF")->SetAsInteger(Item->Keys[0].AsInteger());
    DS->FieldByName("TARIF_NAME")->SetAsString(Item->Name);
    DS->FieldByName("POS_NAME")->SetValue(Proc->FieldByName("POS_FULL_NAME")->Value());
    for (const char* name : {"CLIENT_NAME", "SERVICE_NAME", "AMOUNT", "BEFORE_SUMPRICE", "AFTER_DISCOUNT",
                             "AFTER_SUMPRICE", "CURRENT_DISCOUNT", "CURRENT_SUMPRICE", "SERVICE_ID"})
      DS->FieldByName(name)->SetValue(Proc->FieldByName(name)->Value());
    DS->Post();
  }
}

void TEXLCmpsEmPOSSrvReportDM::BeforeBuild() {
  SetNumberFormat("G17:K25", "", 3);
  SetNumberFormat("F19:F25", "", 1);
}

void TEXLCmpsEmPOSSrvReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  // By now FormatCell has used the flags in O, so their values can go; ClearContents leaves the
  // cell formats.
  Sheet.Range("O:O").ClearContents();
  TEXLBaseCompensationRep::DoAfterBuild(Sender, Sheet, Row, Col);
}

// ---------------------------------------------------------------------------
// Per client

TEXLCmpsTotalReportDM::TEXLCmpsTotalReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCompensationRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddFields({{"ID_TARIF", ftInteger}, {"TARIF_NAME", S}, {"CLIENT_NAME", S}, {"AMOUNT", F}, {"BEFORE_SUMPRICE", F},
             {"AFTER_DISCOUNT", F}, {"AFTER_SUMPRICE", F}, {"CURRENT_DISCOUNT", F}, {"CURRENT_SUMPRICE", F},
             {"AFTER_ADD_DISCOUNT", F}, {"CURRENT_ADD_DISCOUNT", F}});
  SetProcedure("GET_TOTAL_DTRN");
  SetSheet("CompTotal");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L9");
  // The tariff is the only group, since each detail row is already one client.
  AddGroup(1, "A11:L11", "ID_TARIF", "A15:L15");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:L13");
  exlrptMain->Bands().Add(xlrbtSummary, "A18:L29");
}

void TEXLCmpsTotalReportDM::BeforeBuild() {
  SetNumberFormat("E13:H18", "", 3);
  SetNumberFormat("D13:D18", "", 1);
}

void TEXLCmpsTotalReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCompensationRep::DoAfterBuild(Sender, Sheet, Row, Col);
  // Same treatment as column E of the per outlet report: D is dropped after the inherited step,
  // and the columns to its right move left.
  if (!TotalsOfQuantity) DeleteColumn("D");
}
