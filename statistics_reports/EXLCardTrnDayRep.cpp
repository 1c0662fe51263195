/*
 * Builds an Excel report of card servicings, either as single rows grouped by day, card and outlet
 * or as one totals line per card. Prepare copies the stored procedure's rows into DS and, in
 * totals mode, sums them by card into DS_2. The template is laid out for the grouped form, so
 * BeforeBuild rewrites and shortens it for totals, while SetResOnly moves the bands to the rows
 * that result. SetResOnly has to run after AfterCreate, which clears the flag, and before Prepare,
 * which reads it to decide whether to fill DS_2.
 */
#include "EXLCardTrnDayRep.h"

#include "SysUtils.h"

TEXLCardTrnDay::TEXLCardTrnDay(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseStatInfoReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_TRN_DAY = new TOraStoredProc(this);
  ospGET_CARD_TRN_DAY->SetName("ospGET_CARD_TRN_DAY");
  ospGET_CARD_TRN_DAY->SetStoredProcName("OWNER.STAT_PACK.GET_CARD_TRN_DAY");
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"GRAFNUM", ftString, 20}, {"OWNER", ftString, 100}, {"DATEOF", ftDateTime, 0},
           {"POS_FULL_NAME", ftString, 130}, {"SERVICE_NAME", ftString, 40}, {"OPERATION", ftString, 40},
           {"AMOUNT", ftFloat, 0}, {"BEFORE_PRICE", ftFloat, 0}, {"BEFORE_SUMPRICE", ftFloat, 0},
           {"AFTER_PRICE", ftFloat, 0}, {"AFTER_DISCOUNT", ftFloat, 0}, {"AFTER_SUMPRICE", ftFloat, 0},
           {"DATE_JOIN", ftDate, 0}, {"NAME_CLIENT", ftString, 100}, {"POS_KEY", ftString, 24}})
    AddField(DS, name, type, size);
  // AppendRecord in Prepare fills the DS_2 fields by position, so a new order here needs the same
  // order there.
  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  for (auto [name, type, size] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
           {"GRAFNUM", ftString, 20}, {"OWNER", ftString, 100}, {"AMOUNT", ftFloat, 0}, {"BEFORE_SUMPRICE", ftFloat, 0},
           {"AFTER_DISCOUNT", ftFloat, 0}, {"AFTER_SUMPRICE", ftFloat, 0}, {"SERVICE_COUNT", ftInteger, 0},
           {"NAME_CLIENT", ftString, 100}})
    AddField(DS_2, name, type, size);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N7");
  // Levels run from day (1) through card (2) to outlet (3), and the footers close them in reverse
  // below detail row 15: outlet in 17, card in 19, day in 21.
  TEXLReportBand& day = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:N9", 1);
  day.KeyField = "DATE_JOIN";
  day.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A21:N21", 1));
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A11:N11", 2);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A19:N19", 2));
  TEXLReportBand& outlet = exlrptMain->Bands().Add(xlrbtGroupHeader, "A13:N13", 3);
  outlet.KeyField = "POS_KEY";  // the outlet's issuer and number: names may repeat
  outlet.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:N17", 3));
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:N15");
  exlrptMain->Bands().Add(xlrbtSummary, "A22:N35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // Formats the detail row of the grouped form: when column E holds the main service's name,
    // column H gets the cost format. An empty MainServiceName is ruled out first because blank
    // cells would match it.
    if (ResOnly || TemplateRow != 15 || Col != 5 || MainServiceName.empty()) return;
    if (VarToStr(Value) == MainServiceName) Sheet.Cells(Row, 8).SetNumberFormat(GetCostFormat());
  };
}

void TEXLCardTrnDay::AfterCreate() {
  ResOnly = false;
  TEXLBaseStatInfoReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardTrnDay");
}

void TEXLCardTrnDay::AddResFields() {
  TEXLBaseStatInfoReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 9, 10, 11});
}

// Turns the layout into a single band with one line per card. With false it changes the flag
// alone: deleted groups and the switch to DS_2 stay as they are.
void TEXLCardTrnDay::SetResOnly(bool Value) {
  if (Value) {
    exlrptMain->SetDataSet(DS_2);
    for (int group = 1; group <= 3; ++group)
      if (TEXLReportBand* header = exlrptMain->Bands().Find("GroupHeader" + IntToStr(group)))
        exlrptMain->Bands().DeleteGroup(header);
    // These ranges are positions after BeforeBuild has deleted template rows: old row 15 is then
    // row 9 and old row 23 is row 10.
    exlrptMain->Bands().ByType(xlrbtTitle)->SetRange("A1:N7");
    exlrptMain->Bands().ByType(xlrbtMasterData)->SetRange("A9:N9");
    exlrptMain->Bands().ByType(xlrbtSummary)->SetRange("A10:N20");
  }
  ResOnly = Value;
}

void TEXLCardTrnDay::Prepare() {
  SummarySet.set(0).set(6);
  TEXLBaseStatInfoReportDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  DS_2->Close();
  DS_2->CreateDataSet();
  Screen->Cursor = crDefault;
  TOraStoredProc* proc = ospGET_CARD_TRN_DAY;
  proc->Close();
  proc->PrepareSQL();
  proc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  proc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  proc->ParamByName("PNUM_TRN")->SetAsFloat(NumTrn);
  proc->ParamByName("PRETURN")->SetAsFloat(WithReturn ? 1 : 0);
  proc->ParamByName("P_ALLTRN")->SetAsFloat(AllTrn ? 1 : 0);
  proc->ParamByName("P_CLIENT_FILTER")->SetAsFloat(ClientFilter ? 1 : 0);
  proc->Open();
  if (proc->IsEmpty()) return;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    DS->Append();
    DS->FieldByName("GRAFNUM")->SetValue(proc->FieldByName("GRAF_NUM")->Value());
    for (const char* name : {"OWNER", "DATEOF", "POS_FULL_NAME", "SERVICE_NAME", "OPERATION", "AMOUNT", "BEFORE_PRICE",
                             "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE", "DATE_JOIN", "POS_KEY"})
      DS->FieldByName(name)->SetValue(proc->FieldByName(name)->Value());
    DS->FieldByName("NAME_CLIENT")->SetAsString(ShowOwner ? proc->FieldByName("NAME_CLIENT")->AsString() : "");
    DS->Post();
    // The first row of service 1 supplies the name that the cell formatter looks for; a name
    // already set is kept.
    if (proc->FieldByName("ID_SERVICE")->AsInteger() == 1 && MainServiceName.empty())
      MainServiceName = proc->FieldByName("SERVICE_NAME")->AsString();
  }
  if (!ResOnly) return;
  // One line per card, in card order.
  DS->SetIndexFieldNames("GRAFNUM");
  // The index puts a card's rows next to each other, so comparing with the previous number is
  // enough. Two rows of one card with AMOUNT 10 and 5 become one line with AMOUNT 15 and
  // SERVICE_COUNT 2.
  std::string card;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::string current = DS->FieldByName("GRAFNUM")->AsString();
    // IsEmpty catches a first card with a blank number, which would equal the initial empty string
    // and leave no line to add to.
    if (DS_2->IsEmpty() || current != card) {
      card = current;
      DS_2->AppendRecord({DS->FieldByName("GRAFNUM")->Value(), DS->FieldByName("OWNER")->Value(),
                          DS->FieldByName("AMOUNT")->Value(), DS->FieldByName("BEFORE_SUMPRICE")->Value(),
                          DS->FieldByName("AFTER_DISCOUNT")->Value(), DS->FieldByName("AFTER_SUMPRICE")->Value(),
                          Variant(1), DS->FieldByName("NAME_CLIENT")->Value()});
      continue;
    }
    // DS_2 has no sort index, so its last record is the line appended for the current card.
    DS_2->Last();
    DS_2->Edit();
    for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"})
      DS_2->FieldByName(name)->SetAsFloat(DS_2->FieldByName(name)->AsFloat() + DS->FieldByName(name)->AsFloat());
    DS_2->FieldByName("SERVICE_COUNT")->SetAsInteger(DS_2->FieldByName("SERVICE_COUNT")->AsInteger() + 1);
    DS_2->Post();
  }
}

void TEXLCardTrnDay::BeforeBuild() {
  if (!ResOnly) {
    DeleteColumn("N");
    SetNumberFormat("H15", "", 1);
    SetNumberFormat("J15:J23;L15:M23", "", 3);
    SetNumberFormat("I15;K15", "", 2);
    return;
  }
  TWorksheet& templ = exlrptMain->TemplateSheet();
  const std::pair<const char*, const char*> detail[] = {
      {"E15", "#DS_2.GRAFNUM"},         {"F15", "#DS_2.NAME_CLIENT"},     {"G15", "#DS_2.OWNER"},
      {"H15", "#DS_2.AMOUNT"},          {"J15", "#DS_2.BEFORE_SUMPRICE"}, {"L15", "#DS_2.AFTER_DISCOUNT"},
      {"M15", "#DS_2.AFTER_SUMPRICE"},  {"N15", "#DS_2.SERVICE_COUNT"}};
  for (const auto& [cell, text] : detail) templ.Range(cell).SetFormula(text);
  templ.Range("N15").SetNumberFormat("General");
  // Rows go from the bottom up so that the numbers still to come do not shift. Removing 14 to 9
  // lifts row 15, filled above, to row 9; removing 16 to 10 then drops old rows 22 to 16 and
  // brings old row 23 to row 10, where the totals are written.
  for (int row = 14; row >= 9; --row) DeleteRow(row);
  for (int row = 16; row >= 10; --row) DeleteRow(row);
  const std::pair<const char*, const char*> totals[] = {{"H10", "#SUM(DS_2.AMOUNT)"},
                                                        {"J10", "#SUM(DS_2.BEFORE_SUMPRICE)"},
                                                        {"L10", "#SUM(DS_2.AFTER_DISCOUNT)"},
                                                        {"M10", "#SUM(DS_2.AFTER_SUMPRICE)"},
                                                        {"N10", "#SUM(DS_2.SERVICE_COUNT)"}};
  for (const auto& [cell, text] : totals) templ.Range(cell).SetFormula(text);
  templ.Range("N10").SetNumberFormat("General");
  templ.Range("I:I").SetColumnWidth(0);
  templ.Range("K:K").SetColumnWidth(0);
  // A caption already in the dictionary is kept; these texts fill in where the field is missing.
  for (const auto& [field, text] : {std::pair<const char*, const char*>{"resCard", "Карта"},
                                    {"resClient", "Клиент"}, {"resHolder", "Держатель"}})
    if (!exlrptMain->Dictionary().FindField(field)) SetDictField(field, text);
  templ.Range("E7").SetFormula("#resCard");
  templ.Range("F7").SetFormula("#resClient");
  templ.Range("G7").SetFormula("#resHolder");
  templ.Range("B4:N4").Merge(false);
  templ.Range("B5:N5").Merge(false);
  SetNumberFormat("N1", "", 0);
}

void TEXLCardTrnDay::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseStatInfoReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  if (!ResOnly) return;
  Sheet.Range("C:D").SetColumnWidth(0);
  // F carries the client name, which Prepare leaves blank without ShowOwner.
  if (!ShowOwner) Sheet.Range("F:F").SetColumnWidth(0);
}
