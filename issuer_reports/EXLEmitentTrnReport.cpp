/*
 * Builds the servicing reports: one detail row per servicing and, below, a block of 15 slots with
 * sums by service. Rows come from the procedure given to SetProc. AppendRow gathers the sums as
 * rows arrive, straight into DS_Itog for TEXLEmitTrn and into FServices for the report 2 classes.
 * The base BeforeBuild then runs FillTotals, FoldTotals and WriteTotals in that order, which
 * leaves the block in dictionary fields of the template. While the sheet is built, FormatCell
 * marks the slots that stayed empty for hiding. A derived BeforeBuild has to call the base one, or
 * the block stays blank.
 */
#include "EXLEmitentTrnReport.h"

#include <algorithm>

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// Each name is used three ways: as a field of DS, as a field of DS_Itog and, with a slot number
// added, as a dictionary field. A vector of sums is matched to this list by position, so the order
// counts too.
const std::vector<std::string> Report2Sums = {"AMOUNT", "DISCONT", "SUMPRICE", "SUMPRICE_WD", "POS_SUMPRICE"};
const std::vector<std::string> Report6Sums = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"};

}  // namespace

// --- the totals by service --------------------------------------------------------------------

TEXLEmitTrnBaseDM::TEXLEmitTrnBaseDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, std::vector<std::string> Sums, int SlotColumn,
                                     int FirstSlotRow)
    : TEXLBaseEmitentReportDM(AOwner, ASession, ASchema, ADataSet),
      FSums(std::move(Sums)),
      FSlotColumn(SlotColumn),
      FFirstSlotRow(FirstSlotRow) {
  DS->FieldByName("NAME")->SetSize(120);
  DS->FieldByName("FIRM_NAME")->SetSize(120);
  DS_Itog = new TClientDataSet(this);
  DS_Itog->SetName("DS_Itog");
  AddField(DS_Itog, "ID_SERVICE", ftInteger);
  AddField(DS_Itog, "SERVICE", ftString, 52);
  for (const std::string& name : FSums) AddField(DS_Itog, name, ftFloat);
  // POS_PRICE stands outside FSums because a price is not summed. AddToTotals leaves it null, and
  // FoldTotals sets it to 0 on the others line.
  AddField(DS_Itog, "POS_PRICE", ftFloat);
  SummarySet.set(0);
}

// Each concrete class calls this in its constructor; until then GetReportProc answers nullptr.
void TEXLEmitTrnBaseDM::SetProc(const char* Routine) {
  FProc = new TOraStoredProc(this);
  FProc->SetName("ospReport");
  FProc->SetStoredProcName(std::string("OWNER.EMITENT_BALANCE_PACK.") + Routine);
}

void TEXLEmitTrnBaseDM::AddToTotals(TClientDataSet* Totals, int ServiceID, const std::string& Service,
                                    const std::vector<double>& Sums) {
  // The set is created with the first sum, so a report without rows leaves it closed, and
  // FoldTotals and WriteTotals test for that. The index on ID_SERVICE gives the order in which the
  // slots are filled.
  if (!Totals->Active()) {
    Totals->CreateDataSet();
    Totals->SetIndexFieldNames("ID_SERVICE");
  }
  // A known service is added to and keeps the name it came with first. Sums is read by the index
  // of FSums and must be at least as long.
  if (Totals->Locate("ID_SERVICE", ServiceID)) {
    Totals->Edit();
    for (size_t i = 0; i < FSums.size(); ++i)
      Totals->FieldByName(FSums[i])->SetAsFloat(Totals->FieldByName(FSums[i])->AsFloat() + Sums[i]);
    Totals->Post();
    return;
  }
  Totals->Append();
  Totals->FieldByName("ID_SERVICE")->SetAsInteger(ServiceID);
  Totals->FieldByName("SERVICE")->SetAsString(Service);
  for (size_t i = 0; i < FSums.size(); ++i) Totals->FieldByName(FSums[i])->SetAsFloat(Sums[i]);
  Totals->Post();
}

void TEXLEmitTrnBaseDM::AppendRow(TDBItem* Item, TOraStoredProc* Proc) { TEXLBaseEmitentReportDM::AppendRow(Item, Proc); }

void TEXLEmitTrnBaseDM::AddNumericDictFieldsOf(const std::string& Name) {
  for (int n = 1; n <= Slots; ++n) AddNumericDictField(Name + "_" + IntToStr(n));
}

void TEXLEmitTrnBaseDM::FoldTotals() {
  if (!DS_Itog->Active()) return;
  std::vector<double> others(FSums.size(), 0.0);
  DS_Itog->First();
  // Steps over the first 14 rows; what follows is folded. With 17 services, 14 stay and 3 become
  // the others line, 15 rows in all. With exactly 15, the last one is folded alone and appears
  // under the others caption.
  for (int n = 0; n < Slots - 1 && !DS_Itog->Eof(); ++n) DS_Itog->Next();
  bool folded = false;
  while (!DS_Itog->Eof()) {
    for (size_t i = 0; i < FSums.size(); ++i) others[i] += DS_Itog->FieldByName(FSums[i])->AsFloat();
    // Delete moves the cursor to the following row, so this loop has no Next; adding one would
    // skip every second service.
    DS_Itog->Delete();
    folded = true;
  }
  // Kept whenever a folded sum is not 0, not only the quantity: the block adds up.
  if (folded && std::any_of(others.begin(), others.end(), [](double v) { return v != 0; })) {
    // The ID 999999999 sorts the line behind all smaller service IDs, into the last slot.
    // AddToTotals leaves the cursor on the row it posted, which is the one edited next.
    AddToTotals(DS_Itog, OthersServiceID, TranslateAplText(rrstrOthers), others);
    DS_Itog->Edit();
    DS_Itog->FieldByName("POS_PRICE")->SetAsFloat(0);
    DS_Itog->Post();
  }
}

void TEXLEmitTrnBaseDM::WriteTotals() {
  SetDictField("CaptionItog", TranslateAplText(rrstrTotalOfService) + ":");
  if (!DS_Itog->Active()) return;
  int n = 0;
  for (DS_Itog->First(); !DS_Itog->Eof() && n < Slots; DS_Itog->Next()) {
    // The counter is raised before use, so the suffixes run from _1 to _15. Slots beyond the last
    // service keep the empty text given in AfterCreate, by which FormatCell knows them.
    const std::string suffix = "_" + IntToStr(++n);
    SetDictField("SERVICE" + suffix, DS_Itog->FieldByName("SERVICE")->AsString());
    SetDictField("ID_SERVICE" + suffix, DS_Itog->FieldByName("ID_SERVICE")->AsString());
    for (const std::string& name : FSums)
      SetDictField(name + suffix, SignedText(DS_Itog->FieldByName(name)->AsFloat()));
    // Report 6 registers no POS_PRICE slots, hence the test for the field. A null price is written
    // as empty text, which keeps it apart from the 0 of the others line.
    if (exlrptMain->Dictionary().FindField("POS_PRICE" + suffix))
      SetDictField("POS_PRICE" + suffix, DS_Itog->FieldByName("POS_PRICE")->IsNull()
                                              ? std::string()
                                              : SignedText(DS_Itog->FieldByName("POS_PRICE")->AsFloat()));
  }
}

void TEXLEmitTrnBaseDM::BeforeBuild() {
  // Filling must come before folding, and folding before writing, or the slots would miss sums or
  // the others line. For report 6 this call does nothing, because its sums are already in DS_Itog.
  FillTotals();
  FoldTotals();
  WriteTotals();
}

void TEXLEmitTrnBaseDM::FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                   int TemplateRow) {
  TEXLBaseEmitentReportDM::FormatCell(Band, Value, Sheet, Col, Row, TemplateRow);
  // The range excludes its end: a first slot in row 21 covers template rows 21 to 35. The slot
  // column is 9 in report 2 and 10 in report 6, and checking just that column queues a row once.
  if (Col == FSlotColumn && TemplateRow >= FFirstSlotRow && TemplateRow < FFirstSlotRow + Slots &&
      VarToStr(Value).empty())
    RowsToHide.push_back(Row);
}

// --- report 2 -----------------------------------------------------------------------------------

TEXLEmitentTrnReportDM::TEXLEmitentTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, TSlotRows Slots)
    : TEXLEmitTrnBaseDM(AOwner, ASession, ASchema, ADataSet, Report2Sums, 9, Slots.First) {
  AddFields(DS, {{"CLIENT_NAME", ftString, 50},
                 {"DATEOF", ftDateTime},
                 {"GRAF_NUM", ftString, 40},
                 {"ID_SERVICE", ftInteger},
                 {"SERVICE", ftString, 52},
                 {"BY_PAY", ftString, 20},
                 {"POS_EMITENT", ftString, 160},
                 {"TERMINAL", ftString, 10},
                 {"OPERATION", ftString, 40},
                 {"AMOUNT", ftFloat},
                 {"PRICE", ftFloat},
                 {"SUMPRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"SUMPRICE_WD", ftFloat},
                 {"POS_PRICE", ftFloat},
                 {"POS_SUMPRICE", ftFloat}});
  SetFlagColumn("Q", "J", {"MasterData", "Summary"});
  for (const std::string& name : Report2Sums) AddNumericDictFieldsOf(name);
  AddNumericDictFieldsOf("POS_PRICE");
}

// The layout of the first sorting. The other two sortings call the TSlotRows constructor instead,
// which gives them the shared fields without these bands; the distinct parameter type selects the
// overload.
TEXLEmitentTrnReportDM::TEXLEmitentTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int, int, int)
    : TEXLEmitentTrnReportDM(AOwner, ASession, ASchema, ADataSet, TSlotRows{21}) {
  SetProc("GET_EMITENT_TRN");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Q7");
  AddGroup(1, "A9:Q9", "ID", "A18:Q18");
  AddGroup(2, "A11:Q11", "POS_EMITENT", "A15:Q15");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:Q13");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:Q50");
  AutoFitColumn = "I";
}

void TEXLEmitentTrnReportDM::AfterCreate() {
  TEXLEmitTrnBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet(SheetName());
  SetDictField("CaptionItog", "");
  // All slots are blanked ahead of the run, since WriteTotals touches just the ones it has a
  // service for.
  for (int n = 1; n <= Slots; ++n)
    for (const char* name :
         {"SERVICE_", "ID_SERVICE_", "AMOUNT_", "DISCONT_", "SUMPRICE_", "SUMPRICE_WD_", "POS_PRICE_", "POS_SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
}

void TEXLEmitentTrnReportDM::AddResFields() {
  TEXLEmitTrnBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 5, 9, 10, 11});
}

void TEXLEmitentTrnReportDM::SetReportParams(TOraStoredProc* Proc, TDBItem*) {
  // All three report 2 procedures must accept this parameter, as the sortings share this method.
  Proc->ParamByName("P_SHOW_CLIENTS")->SetAsInteger(ShowClients ? 1 : 0);
}

void TEXLEmitentTrnReportDM::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  TEXLEmitTrnBaseDM::AppendRow(Item, Proc);
  const int id = DS->FieldByName("ID_SERVICE")->AsInteger();
  auto entry = std::find_if(FServices.begin(), FServices.end(), [id](const TServiceEntry& e) { return e.ID == id; });
  // The iterator is taken from insert because growing the vector can move its elements and make an
  // older iterator invalid. The new entry starts with zero sums, and the line below adds the first
  // row to it.
  if (entry == FServices.end())
    entry = FServices.insert(FServices.end(), {id, DS->FieldByName("SERVICE")->AsString(),
                                               std::vector<double>(FSums.size(), 0.0)});
  for (size_t i = 0; i < FSums.size(); ++i) entry->Sums[i] += DS->FieldByName(FSums[i])->AsFloat();
}

void TEXLEmitentTrnReportDM::FillTotals() {
  // FServices is in order of appearance; the index of DS_Itog puts the services in ID order here.
  for (const TServiceEntry& entry : FServices) AddToTotals(DS_Itog, entry.ID, entry.Name, entry.Sums);
}

void TEXLEmitentTrnReportDM::BeforeBuild() {
  // The number of quantity cells tells the layouts apart: 3 for the sheet with two groups, 4 for
  // those with three. Lengthening or shortening FQuantityTotals therefore also switches the format
  // ranges. Slots lie in rows 21 to 35 in the first case and 24 to 38 in the second, matching the
  // TSlotRows values.
  const bool first = FQuantityTotals.size() == 3;
  if (first) {
    SetNumberFormat("M13", "", 2);
    SetNumberFormat("N13:P13;N15:P15;N18:P18;N21:P35;N37:P37;K13:L13;K15:L15;K18:L18;K21:L35;K37:L37", "", 3);
    SetNumberFormat("J13;J15;J18;J21:J35;J37", "", 1);
  } else {
    SetNumberFormat("M15", "", 2);
    SetNumberFormat(
        "N15:P15;N17:P17;N19:P19;N21:P21;N24:P38;N40:P40;K15:L15;K17:L17;K19:L19;K21:L21;K24:L38;K40:L40", "", 3);
    SetNumberFormat("J15;J17;J19;J21;J24:J38;J40", "", 1);
  }
  if (!ShowClients) exlrptMain->Sheet().Range("F:F").SetColumnWidth(0);
  if (!TotalsOfQuantity)
    for (const std::string& cell : FQuantityTotals) SetRangeValues(cell, Null);
  if (!ShowCostWithoutDiscount) exlrptMain->Sheet().Range("P:P").SetColumnWidth(0);
  TEXLEmitTrnBaseDM::BeforeBuild();
}

TEXLEmitTrnServicePOS::TEXLEmitTrnServicePOS(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int, int, int)
    : TEXLEmitentTrnReportDM(AOwner, ASession, ASchema, ADataSet, TSlotRows{24}) {
  SetProc("GET_EMITENT_TRN_3");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Q7");
  AddGroup(1, "A9:Q9", "ID", "A21:Q21");
  // Service outside, outlet inside; TEXLEmitTrnService nests the same two the other way round.
  AddGroup(2, "A11:Q11", "ID_SERVICE", "A19:Q19");
  AddGroup(3, "A13:Q13", "POS_EMITENT", "A17:Q17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:Q15");
  exlrptMain->Bands().Add(xlrbtSummary, "A23:Q53");
  // Rows 17, 19 and 21 are the footers of groups 3, 2 and 1, and row 40 lies in the summary band.
  FQuantityTotals = {"J17", "J19", "J21", "J40"};
  AutoFitColumn = "H";
}

void TEXLEmitTrnServicePOS::AddResFields() {
  TEXLEmitentTrnReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1});
}

TEXLEmitTrnService::TEXLEmitTrnService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int, int, int)
    : TEXLEmitentTrnReportDM(AOwner, ASession, ASchema, ADataSet, TSlotRows{24}) {
  SetProc("GET_EMITENT_TRN_2");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Q7");
  AddGroup(1, "A9:Q9", "ID", "A21:Q21");
  AddGroup(2, "A11:Q11", "POS_EMITENT", "A19:Q19");
  AddGroup(3, "A13:Q13", "ID_SERVICE", "A17:Q17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:Q15");
  exlrptMain->Bands().Add(xlrbtSummary, "A23:Q53");
  FQuantityTotals = {"J17", "J19", "J21", "J40"};
  AutoFitColumn = "H";
}

void TEXLEmitTrnService::AddResFields() {
  TEXLEmitentTrnReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1});
}

// --- report 6 -------------------------------------------------------------------------------------

TEXLEmitTrn::TEXLEmitTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int, int, int)
    : TEXLEmitTrnBaseDM(AOwner, ASession, ASchema, ADataSet, Report6Sums, 10, 20) {
  SetProc("GET_EMITENT_TRN_4");
  AddFields(DS, {{"DATEOF", ftDateTime},
                 {"EMITENT_POS", ftString, 160},
                 {"ID_POS", ftInteger},
                 {"GRAF_NUM", ftString, 40},
                 {"NAME_OWNER", ftString, 120},
                 {"OPERATION", ftString, 40},
                 {"ID_SERVICE", ftInteger},
                 {"NAME_SERVICE", ftString, 52},
                 {"BY_PAY", ftString, 20},
                 {"AMOUNT", ftFloat},
                 {"BEFORE_PRICE", ftFloat},
                 {"BEFORE_SUMPRICE", ftFloat},
                 {"PRICE", ftFloat},
                 {"DISCONT", ftFloat},
                 {"SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:S7");
  AddGroup(1, "A9:S9", "ID", "A17:S17");
  AddGroup(2, "A11:S11", "ID_SERVICE", "A15:S15");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:S13");
  exlrptMain->Bands().Add(xlrbtSummary, "A19:S49");
  SetFlagColumn("S", "L", {"MasterData", "Summary", "GroupFooter2 - GH2"});
  for (const std::string& name : Report6Sums) AddNumericDictFieldsOf(name);
  SummarySet.set(3);
  AutoFitColumn = "I";
}

void TEXLEmitTrn::AfterCreate() {
  TEXLEmitTrnBaseDM::AfterCreate();
  exlrptMain->SetTemplSheet("EmitTrn");
  SetDictField("CaptionItog", "");
  for (int n = 1; n <= Slots; ++n)
    for (const char* name : {"SERVICE_", "ID_SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      SetDictField(name + IntToStr(n), "");
}

void TEXLEmitTrn::AddResFields() {
  TEXLEmitTrnBaseDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 5, 9, 10, 11});
}

// Totals summed directly, by service ID.
void TEXLEmitTrn::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  TEXLEmitTrnBaseDM::AppendRow(Item, Proc);
  std::vector<double> sums;
  // Collected in the order of FSums, as AddToTotals expects. The values come from DS, so the base
  // call must already have stored the row.
  for (const std::string& name : FSums) sums.push_back(DS->FieldByName(name)->AsFloat());
  AddToTotals(DS_Itog, DS->FieldByName("ID_SERVICE")->AsInteger(), DS->FieldByName("NAME_SERVICE")->AsString(), sums);
}

void TEXLEmitTrn::BeforeBuild() {
  // N20:N34 and its neighbours cover the 15 slots that start in row 20, the first slot row given
  // to the base constructor. Moving the block means changing both.
  SetNumberFormat("N13;N15;P13;P15;Q13;Q15;P17;Q17;N20:N34;P20:P34;Q20:Q34;P36;Q36", "", 3);
  SetNumberFormat("M13;O13", "", 2);
  SetNumberFormat("L15", "", 1);
  TEXLEmitTrnBaseDM::BeforeBuild();
}
