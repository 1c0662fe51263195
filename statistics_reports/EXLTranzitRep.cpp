/*
 * Runs a STAT_PACK routine over a date range, copies its rows into the memory dataset DS and lays
 * them out in Excel bands grouped by client kind, client and outlet issuer. The base class owns
 * the band layout, the parameters and the copy loop; the two descendants supply the DS fields, the
 * routine name, their own parameters and the row mapping. A descendant's constructor adds its
 * fields, then calls Layout, which creates the FProc that Prepare later opens. BeforeBuild adjusts
 * the template before the bands are filled, and the cell handler uses the service name Prepare
 * picked up.
 */
#include "EXLTranzitRep.h"

#include "LangPack.h"
#include "SysUtils.h"

TEXLTranzitBaseDM::TEXLTranzitBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseStatInfoReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AutoFitColumn = "H";
  DoAutoFitColumn = true;
}

// Creates FProc, so it has to run before anything that reads it. The band addresses are rows of
// the template sheet, and the number formats and the cell rule repeat them (13, 15, 17, 22), so a
// moved row has to be changed in all these places.
void TEXLTranzitBaseDM::Layout(const char* Routine) {
  FProc = new TOraStoredProc(this);
  FProc->SetName("ospTranzit");
  FProc->SetStoredProcName(std::string("OWNER.STAT_PACK.") + Routine);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L7");
  TEXLReportBand& who = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:L9", 1);
  who.KeyField = "NAME_WHO";
  TEXLReportBand& client = exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:L11", 2);
  client.KeyField = "ID_CLIENT";
  // The footers nest inside out: the issuer's on row 17 closes before the client's on row 19.
  client.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A19:L19", 2));
  TEXLReportBand& issuer = exlrptMain->Bands().Add(xlrbtGroupHeader, "A13:L13", 3);
  issuer.KeyField = "POS_KEY";  // the issuer (and branch) by key: names may repeat
  issuer.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:L17", 3));
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:L15");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:L35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
  // The handler reads FRuleCol, FCostCol and MainServiceName when a cell is formatted, not when it
  // is attached, so the constructors may set the columns after Layout.
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    if (TemplateRow != 15 || Col != FRuleCol || MainServiceName.empty()) return;
    if (VarToStr(Value) == MainServiceName) Sheet.Cells(Row, FCostCol).SetNumberFormat(GetCostFormat());
  };
}

// Works one way: false removes the footer band for good, and a later true changes only the flag. A
// second false finds no footer and does nothing.
void TEXLTranzitBaseDM::SetTotalByIssuer(bool Value) {
  FTotalByIssuer = Value;
  if (Value) return;
  TEXLReportBand* issuer = exlrptMain->Bands().Find("GroupHeader3");
  if (issuer && issuer->Footer()) {
    TEXLReportBand* footer = issuer->Footer();
    // Unlinked first, so that the header never points at a deleted band.
    issuer->SetFooter(nullptr);
    exlrptMain->Bands().Delete(footer);
  }
}

// Codes other than 2 and 3 share one caption, and since NAME_WHO is the key of the outer group,
// they also share its value there.
std::string TEXLTranzitBaseDM::NameWho(int Who) {
  if (Who == 2) return TranslateAplText(rstrStatFirms);
  if (Who == 3) return TranslateAplText(rrstrPrivatePersons);
  return TranslateAplText(rrstrOthersClients);
}

// Reads the current row of FProc, so it is valid only while the cursor stands on one.
std::string TEXLTranzitBaseDM::PosEmitent() const {
  const std::string issuer = FProc->FieldByName("POS_EMITENT")->AsString();
  return SplitByBranch ? issuer + ", " + FProc->FieldByName("POS_FILIAL")->AsString() : issuer;
}

void TEXLTranzitBaseDM::Prepare() {
  TEXLBaseStatInfoReportDM::Prepare();
  SummarySet.set(0).set(3).set(4);
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  RowCounter = 0;
  FProc->Close();
  // The statement is prepared before ParamByName looks the parameters up by name.
  FProc->PrepareSQL();
  FProc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  FProc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  FProc->ParamByName("P_SHOW_ALIEN_CLIENT")->SetAsInteger(ShowAlienClients ? 1 : 0);
  // The descendant's own parameters have to be in place before Open runs the routine.
  SetParams();
  FProc->Open();
  if (FProc->IsEmpty()) return;
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    DS->Append();
    CopyRow();
    // Issuer 12 with branch 3 gives "12.3", without the split just "12". The dot keeps 1 and 23
    // ("1.23") apart from 12 and 3.
    std::string key = FProc->FieldByName("POS_EMITENT_ID")->AsString();
    if (SplitByBranch) key += "." + FProc->FieldByName("POS_FILIAL_ID")->AsString();
    DS->FieldByName("POS_KEY")->SetAsString(key);
    DS->FieldByName("NAME_WHO")->SetAsString(NameWho(FProc->FieldByName("WHO")->AsInteger()));
    DS->Post();
    // The first row of service 1 names the main service; later rows leave the name as it is.
    if (FProc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainServiceName.empty())
      MainServiceName = FProc->FieldByName("SERVICE_NAME")->AsString();
  }
}

// --- one line per servicing -----------------------------------------------------------------------------

TEXLTranzit::TEXLTranzit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X, int Y, int Z)
    : TEXLTranzitBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // Has to hold every field CopyRow fills, plus NAME_WHO and POS_KEY, which Prepare fills. POS_KEY
  // needs room for both ids and the dot.
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"ID", ftFloat, 0}, {"WHO", ftFloat, 0}, {"ID_CLIENT", ftFloat, 0}, {"NAME_CLIENT", ftString, 100},
           {"POS_EMITENT", ftString, 250}, {"DATEOF", ftDateTime, 0}, {"GRAF_NUM", ftString, 20},
           {"ID_SERVICE", ftFloat, 0}, {"SERVICE", ftString, 52}, {"OPERATION", ftString, 40}, {"AMOUNT", ftFloat, 0},
           {"PRICE", ftFloat, 0}, {"SUMPRICE", ftFloat, 0}, {"DISCONT", ftFloat, 0}, {"NAME_WHO", ftString, 100},
           {"POS_KEY", ftString, 24}})
    AddField(DS, name, type, size);
  Layout("GET_TRANZIT_TRN");
  // Column 7 is G and 9 is I: a detail row with the main service in G gets the cost format in I.
  FRuleCol = 7;
  FCostCol = 9;
}

void TEXLTranzit::AfterCreate() {
  TEXLTranzitBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("Tranzit");
}

void TEXLTranzit::AddResFields() {
  TEXLTranzitBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 5, 9, 10, 11});
}

// The routine takes no parameters beyond the three that Prepare sets.
void TEXLTranzit::SetParams() {}

void TEXLTranzit::CopyRow() {
  RowCounter = 1;
  DS->FieldByName("ID")->SetAsInteger(RowCounter);
  for (const char* name : {"WHO", "ID_CLIENT", "DATEOF", "ID_SERVICE", "OPERATION", "AMOUNT", "PRICE", "SUMPRICE",
                           "DISCONT"})
    DS->FieldByName(name)->SetValue(FProc->FieldByName(name)->Value());
  // From here on the names differ between cursor and DS, or the value is composed, so these fields
  // stay out of the loop.
  DS->FieldByName("NAME_CLIENT")->SetValue(FProc->FieldByName("NAME")->Value());
  DS->FieldByName("POS_EMITENT")->SetAsString(PosEmitent());
  DS->FieldByName("GRAF_NUM")->SetValue(FProc->FieldByName("CARDGRAFNUM")->Value());
  DS->FieldByName("SERVICE")->SetValue(FProc->FieldByName("SERVICE_NAME")->Value());
}

void TEXLTranzit::BeforeBuild() {
  SetNumberFormat("I15;J17:J22", "", 1);
  SetNumberFormat("J15", "", 2);
  SetNumberFormat("K15:L22", "", 3);
}

// --- the totals ------------------------------------------------------------------------------------------

TEXLTranzitItog::TEXLTranzitItog(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLTranzitBaseDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"WHO", ftFloat, 0}, {"ID_CLIENT", ftFloat, 0}, {"NAME_CLIENT", ftString, 100},
           {"POS_EMITENT", ftString, 250}, {"ID_SERVICE", ftFloat, 0}, {"SERVICE", ftString, 52},
           {"COUNT_TRN", ftFloat, 0}, {"AMOUNT", ftFloat, 0}, {"SUMPRICE", ftFloat, 0}, {"DISCONT", ftFloat, 0},
           {"NAME_WHO", ftString, 100}, {"POS_KEY", ftString, 24}})
    AddField(DS, name, type, size);
  Layout("GET_TRANZIT_ITOG");
  // Here the service stands in E and the cell to reformat in G.
  FRuleCol = 5;
  FCostCol = 7;
}

void TEXLTranzitItog::AfterCreate() {
  TEXLTranzitBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("TranzitItog");
}

void TEXLTranzitItog::AddResFields() {
  TEXLTranzitBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 5, 9, 10, 11});
}

void TEXLTranzitItog::SetParams() {
  FProc->ParamByName("P_SHOW_FILIAL")->SetAsInteger(SplitByBranch ? 1 : 0);
  FProc->ParamByName("P_SHOW_SERVICE")->SetAsInteger(DetailServices ? 1 : 0);
}

void TEXLTranzitItog::CopyRow() {
  for (const char* name : {"WHO", "ID_CLIENT", "ID_SERVICE", "COUNT_TRN", "AMOUNT", "SUMPRICE", "DISCONT"})
    DS->FieldByName(name)->SetValue(FProc->FieldByName(name)->Value());
  DS->FieldByName("NAME_CLIENT")->SetValue(FProc->FieldByName("NAME")->Value());
  DS->FieldByName("POS_EMITENT")->SetAsString(PosEmitent());
  DS->FieldByName("SERVICE")->SetValue(FProc->FieldByName("SERVICE_NAME")->Value());
}

// Without the services the outlet issuer stands on the detail line, and the
// service and quantity columns go.
void TEXLTranzitItog::BeforeBuild() {
  // The formats use the template's original column letters, so they come before the columns are
  // deleted.
  SetNumberFormat("G15", "", 1);
  SetNumberFormat("H15:I22", "", 3);
  if (DetailServices) return;
  TWorksheet& templ = exlrptMain->TemplateSheet();
  // D13 is copied to the detail row while the issuer's header still exists; the next step deletes
  // that group.
  templ.Cells(15, 4).SetFormula(templ.Cells(13, 4).Formula());
  DeleteGroup("GroupHeader3");
  DeleteColumn("E");
  // The letter counts from the sheet without E: the former G stands at F by now, so the two
  // deletions can't be swapped.
  DeleteColumn("F");
  // Sheet columns count from 1, so 0 matches none and switches the cell rule off now that the
  // service column is gone.
  FRuleCol = 0;
}
