/*
 * Builds a servicing report that spreads each transaction over fifteen service columns, so that
 * footers can total by service. For each client, ProcessItemData first has LoadServiceSlots fill
 * the shared Services array, then appends one wide DS record per cursor row and adds the same
 * figures to DS_2, which runs on across clients. Before the build, FoldServiceTotals cuts DS_2
 * down to the lines the summary has room for, and the totals go into the report dictionary. While
 * cells are formatted, rows of unused service lines are collected in FRowsToHide, and DoAfterBuild
 * hides them.
 */
#include "EXLComTrnReport3.h"

#include <cmath>

#include "Decimal.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Marks the collecting slot in Services and the folded record in DS_2. Compared as text, it sorts
// after other all-digit IDs of up to nine digits, which keeps the folded record behind them in the
// DS_2 index.
const char* const OthersSlotID = "999999999";
const char* const FreeSlotID = "-1";

// The client's service slots, refilled for every client item.
std::array<TService, TEXLComTrnReport3DM::ServiceSlots> Services;

// The row figures and their column groups of DS, in the order of DS.
const char* const SlotGroups[] = {"AMOUNT_", "BEFORE_SUMPRICE_", "BEFORE_SUMPRICE_PERES_",
                                  "DISCONT_", "SUMPRICE_",        "SUMPRICE_PERES_"};
// Matches SlotGroups and TotalFields index by index: entry 3 reads AFTER_DISCOUNT and feeds both
// DISCONT_n and DISCONT. Reordering one list alone would shift sums into other columns without any
// error.
const char* const SlotSources[] = {"AMOUNT",         "BEFORE_SUMPRICE",     "BEFORE_SUMPRICE_PERES",
                                   "AFTER_DISCOUNT", "AFTER_SUMPRICE",      "AFTER_SUMPRICE_PERES"};
const char* const TotalFields[] = {"AMOUNT", "BEFORE_SUMPRICE", "BEFORE_SUMPRICE_PERES", "DISCONT", "SUMPRICE",
                                   "SUMPRICE_PERES"};
// Used both to create the DS fields and to fill them, so a figure added here lands in both places
// in step.
const char* const RowFigures[] = {"AMOUNT",          "BEFORE_PRICE",          "BEFORE_PRICE_PERES",
                                  "BEFORE_SUMPRICE", "BEFORE_SUMPRICE_PERES", "AFTER_PRICE",
                                  "AFTER_PRICE_PERES", "AFTER_DISCOUNT",      "AFTER_SUMPRICE",
                                  "AFTER_SUMPRICE_PERES"};

constexpr int ColI = 9, ColK = 11, ColV = 22;

// Takes the row number in the template, not in the output, since footers repeat per client. Row
// 41, where the summary starts, and the report total in row 57 stay outside, so they are not
// hidden.
bool IsServiceLine(int TemplateRow) {
  return (TemplateRow >= 24 && TemplateRow <= 40) || (TemplateRow >= 42 && TemplateRow <= 56);
}

// A total as the summary shows it: "+" before a positive value.
std::string SignedText(double Value, int Digits) {
  // Rounding comes before the sign test, so a tiny positive value that rounds to zero gets no "+".
  // With two digits, -0.004 rounds to a negative zero, which equals 0 and is replaced by 0.0 to
  // print without a minus.
  const double rounded = RoundHalfAway(Value, Digits);
  return (rounded > 0 ? "+" : "") + FloatToStr(rounded == 0 ? 0.0 : rounded);
}

}  // namespace

TEXLComTrnReport3DM::TEXLComTrnReport3DM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientCardTrn = new TOraStoredProc(this);
  ospGetClientCardTrn->SetName("ospGetClientCardTrn");
  ospGetClientCardTrn->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_CARD_TRN_3");
  ospGetClientCardTrn->SetUnidirectional(true);
  ospGET_CLIENT_SERVICE = new TOraStoredProc(this);
  ospGET_CLIENT_SERVICE->SetName("ospGET_CLIENT_SERVICE");
  ospGET_CLIENT_SERVICE->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_SERVICE");

  DS->FieldByName("Name")->SetSize(120);
  // ProcessItemData appends records by position, so these fields and its record must keep one
  // order: after the two item keys come 8 row fields, 10 row figures, 15 service names, 90 slot
  // figures and 6 closing fields.
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "SCHEMA", ftString, 20);
  AddField(DS, "POS_FULL_NAME", ftString, 120);
  AddField(DS, "TERMINAL", ftString, 20);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "OPERATION", ftString, 40);
  for (const char* name : RowFigures) AddField(DS, name, ftFloat);
  for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, "SERVICE_" + IntToStr(n), ftString, 40);
  // The group is the outer loop: AMOUNT_1 to AMOUNT_15 come first, then BEFORE_SUMPRICE_1 and so
  // on. The filling loop over SlotSources nests the same way.
  for (const char* group : SlotGroups)
    for (int n = 1; n <= ServiceSlots; ++n) AddField(DS, group + IntToStr(n), ftFloat);
  AddField(DS, "CARD_OWNER", ftString, 100);
  AddField(DS, "ID_SERVICE", ftString, 40);
  AddField(DS, "ZK_CONTRACT", ftString, 255);
  AddField(DS, "ZK_CONTRACT_FOOTER", ftString, 255);
  AddField(DS, "SEL", ftInteger);
  AddField(DS, "SERVICE_SCHEMA", ftString, 60);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftString, 40);
  AddField(DS_2, "SERVICE", ftString, 40);
  for (const char* name : TotalFields) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:W7");
  // The client footer holds its per-service lines 25 to 39 and the summary
  // its lines 42 to 56 with the report's total in 57.
  AddGroup(1, "A9:W9", "ID", "A22:W40");
  AddGroup(2, "A10:W10", "ZK_CONTRACT", "A20:W21");
  AddGroup(3, "A11:W11", "CardGrafNum", "A19:W19");
  // The key joins service ID and scheme name, so one service booked under two schemes gets two
  // groups with separate subtotals.
  AddGroup(4, "A13:W13", "SERVICE_SCHEMA", "A17:W17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:W15");
  exlrptMain->Bands().Add(xlrbtSummary, "A41:W66");
  for (int n = 1; n <= 10; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      exlrptMain->Dictionary().Add(name + IntToStr(n));
  for (const char* name : {"CaptionItog", "CAPTION_CLIENT", "Scheme"}) exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLComTrnReport3DM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  DoAutoFitColumn = true;
  AutoFitColumn = "I";
}

void TEXLComTrnReport3DM::AfterCreate() {
  DS_2->CreateDataSet();
  // This order decides which services keep their own summary line. The IDs are strings, so "10"
  // comes before "2".
  DS_2->SetIndexFieldNames("ID_SERVICE");
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComTrn3");
  // Starts all fifteen summary lines blank. Lines that get no service before the build stay empty,
  // which is how the formatting handler recognises them as rows to hide.
  for (int n = 1; n <= ServiceSlots; ++n)
    for (const char* name : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_",
                             "BEFORE_SUMPRICE_PERES_", "SUMPRICE_PERES_"})
      SetDictField(name + IntToStr(n), "");
}

void TEXLComTrnReport3DM::SetGroupByContract(bool Value) {
  GroupByContract = Value;
  // Deleting the band is one-way: a later call with true sets the flag but does not bring the
  // group back. The FindBand check lets false be passed repeatedly. The flag also goes to the
  // procedure in SetItemParams, so choose the grouping before collecting starts.
  if (!Value && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
}

void TEXLComTrnReport3DM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 4, 9, 10, 11, 12});
}

void TEXLComTrnReport3DM::PrepareData() {
  SummarySet.set(0).set(1).set(6).set(8);
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComTrnReport3DM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  ospGetClientCardTrn->ParamByName("P_GROUP_BY_CONTRACT")->SetAsInteger(GroupByContract ? 1 : 0);
  ospGetClientCardTrn->ParamByName("P_SORT_BY_POS")->SetAsInteger(SortByPOS ? 1 : 0);
  ospGetClientCardTrn->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
}

// --- collecting -------------------------------------------------------------------------------------

void TEXLComTrnReport3DM::LoadServiceSlots(TCustomOraQuery* Query) {
  // Clears the previous client's services, which would otherwise remain in the slots a client with
  // fewer services does not fill.
  Services.fill({FreeSlotID, ""});
  TOraStoredProc* proc = ospGET_CLIENT_SERVICE;
  proc->Close();
  // Copied from the transaction query so that both procedures work on the same client and period.
  // The query's parameters must therefore be set before this runs.
  for (const char* name : {"PID_CLIENT", "PWHO", "PDATEOFSTART", "PDATEOFEND"})
    proc->ParamByName(name)->SetValue(Query->ParamByName(name)->Value());
  proc->ParamByName("P_CURRENT_CL_CARD")->SetAsInteger(0);
  proc->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(0);
  proc->Open();
  int slot = 0;
  for (proc->First(); !proc->Eof(); proc->Next(), ++slot) {
    // Only a fifteenth service turns the last slot into "others". With 14 services, slots 0 to 13
    // are filled and slot 14 stays free; with 20, slots 0 to 13 hold the first fourteen and
    // reading stops at the next one.
    if (slot == ServiceSlots - 1) {
      Services[size_t(slot)] = {OthersSlotID, TranslateAplText(rrstrOthers)};
      break;
    }
    Services[size_t(slot)] = {proc->FieldByName("ID_SERVICE")->AsString(), proc->FieldByName("NAME_SERVICE")->AsString()};
  }
  proc->Close();
}

void TEXLComTrnReport3DM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  LoadServiceSlots(cursor);
  // The card column is looked up with FindField because it may be absent; card then stays empty
  // for all of the client's rows.
  TField* grafNum = cursor->FindField("CARDGRAFNUM");
  const std::string noContract = TranslateAplText(rrstrNoContract), total = TranslateAplText(rrstrTotal);
  std::string card;
  // Column names accumulate over the client's rows, so its footer names
  // every column it used.
  std::array<std::string, ServiceSlots> names;
  for (; !cursor->Eof(); cursor->Next()) {
    if (grafNum) card = grafNum->AsString();
    const std::string serviceID = cursor->FieldByName("ID_SERVICE")->AsString();
    // Starts at the collecting slot, so a service not found among the first fourteen falls into
    // index 14, which is column 15.
    int slot = ServiceSlots - 1;
    for (int k = 0; k < ServiceSlots - 1; ++k)
      if (Services[size_t(k)].ID == serviceID) slot = k;
    // If a client's rows hit slot 0 and then slot 3, the first record carries only SERVICE_1,
    // while the second carries SERVICE_1 and SERVICE_4.
    names[size_t(slot)] =
        slot == ServiceSlots - 1 ? TranslateAplText(rrstrOthers) : cursor->FieldByName("SERVICE_NAME")->AsString();
    const std::string contract = cursor->FieldByName("ZK_CONTRACT")->AsString();
    std::string caption, footer;
    // A row without a contract is recognised by its text, so the procedure must return exactly the
    // translated rrstrNoContract wording. Otherwise that wording would be captioned as a contract
    // number.
    if (contract != noContract) {
      caption = TranslateAplText(rrstrContract) + " " + contract;
      footer = total + " " + AnsiLowerCase(TranslateAplText(rrstrToContract)) + " " + contract;
    } else {
      caption = noContract;
      footer = total + " " + AnsiLowerCase(noContract);
    }
    std::vector<Variant> record{Item->Keys[0],
                                Item->Keys[1],
                                cursor->FieldByName("DATEOF")->Value(),
                                card,
                                cursor->FieldByName("SCHEMA_NAME")->Value(),
                                cursor->FieldByName("POS_FULL_NAME")->Value(),
                                cursor->FieldByName("TERMINAL")->AsString(),
                                cursor->FieldByName("POS_ADDRESS")->Value(),
                                cursor->FieldByName("SERVICE_NAME")->Value(),
                                cursor->FieldByName("OPERATION")->Value()};
    for (const char* name : RowFigures) record.emplace_back(cursor->FieldByName(name)->AsFloat());
    for (const std::string& name : names) record.emplace_back(name);
    // For slot 2 only the columns ending in _3 receive figures, and the other fourteen of each
    // group get 0. Summing a column over the client's rows thus gives the total of one service.
    for (const char* source : SlotSources)
      for (int k = 0; k < ServiceSlots; ++k)
        record.emplace_back(k == slot ? cursor->FieldByName(source)->AsFloat() : 0.0);
    record.insert(record.end(), {cursor->FieldByName("CARD_OWNER")->Value(), serviceID, caption, footer,
                                 cursor->FieldByName("SEL")->AsInteger(),
                                 serviceID + cursor->FieldByName("SCHEMA_NAME")->AsString()});
    DS->AppendRecord(record);

    // Totals are kept by the real service ID, not by slot: the same service may sit in different
    // slots for different clients, or among the "others" of one of them.
    if (DS_2->Locate("ID_SERVICE", serviceID)) {
      DS_2->Edit();
      for (size_t i = 0; i < 6; ++i) {
        TField* field = DS_2->FieldByName(TotalFields[i]);
        field->SetAsFloat(field->AsFloat() + cursor->FieldByName(SlotSources[i])->AsFloat());
      }
      DS_2->Post();
    } else {
      std::vector<Variant> totals{serviceID, cursor->FieldByName("SERVICE_NAME")->Value()};
      for (const char* source : SlotSources) totals.emplace_back(cursor->FieldByName(source)->AsFloat());
      DS_2->AppendRecord(totals);
    }
  }
}

// Records after the 14th are summed into one "others" record, kept
// whenever anything was folded into it.
void TEXLComTrnReport3DM::FoldServiceTotals() {
  std::array<double, 6> others{};
  DS_2->First();
  // Steps over the fourteen records that keep their own line. With 17 services, the last three are
  // folded and fifteen records remain.
  for (int n = 0; n < 14 && !DS_2->Eof(); ++n) DS_2->Next();
  while (!DS_2->Eof()) {
    for (size_t i = 0; i < 6; ++i) others[i] += DS_2->FieldByName(TotalFields[i])->AsFloat();
    // Delete moves on to the following record, so calling Next here as well would skip one.
    DS_2->Delete();
  }
  // The test looks at the sums, not at the number of folded records: if all six come to zero, no
  // "others" line is added.
  if (std::any_of(others.begin(), others.end(), [](double v) { return v != 0; })) {
    std::vector<Variant> record{OthersSlotID, TranslateAplText(rrstrOthers)};
    for (double v : others) record.emplace_back(v);
    DS_2->AppendRecord(record);
  }
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComTrnReport3DM::exlrptMainBeforeBuild(TEXLReport*) {
  // Row numbers from an earlier build would hide unrelated rows in this one.
  FRowsToHide.clear();
  SetNumberFormat("K15;K17", "", 1);
  SetNumberFormat("K25:K39", "", 1);
  SetNumberFormat("K42:K56", "", 1);
  for (const char* range : {"L15:T15", "M17:T17", "M19:T20", "M23:T23", "M25:T39", "M42:T56", "M57:T57"})
    SetNumberFormat(range, "", 3);
  SetNumberFormat("L15;N15;P15;R15", "", 2);
  FMainServiceName = GetMainItemName(DS);
  // Must come before the loop below, which numbers its dictionary fields by record and has only
  // fifteen lines to fill.
  FoldServiceTotals();
  SetDictField("CAPTIONITOG", TranslateAplText(rrstrTotalOfService) + ":");
  SetDictField("Scheme", TranslateAplText(rrstrSchema) + ":");
  int i = 1;
  for (DS_2->First(); !DS_2->Eof(); DS_2->Next(), ++i) {
    SetDictField("SERVICE_" + IntToStr(i), DS_2->FieldByName("SERVICE")->AsString());
    for (const char* name : TotalFields)
      SetDictField(std::string(name) + "_" + IntToStr(i),
                   SignedText(DS_2->FieldByName(name)->AsFloat(), std::string(name) == "AMOUNT" ? 3 : 2));
  }
  SetDictField("CAPTION_CLIENT", TranslateAplText(rrstrTotalIncServices) + ":");
}

void TEXLComTrnReport3DM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                               int Row, int TemplateRow) {
  // Stores the output row, because hiding happens on the finished sheet, while the template row
  // only tells whether this is a service line.
  if (Col == ColI && IsServiceLine(TemplateRow) && VarToStr(Value).empty()) FRowsToHide.push_back(Row);
  const std::string name = Band->DisplayName();
  if ((Band->BandType() == xlrbtMasterData || name == "GroupFooter4 - GH4") && Col == ColV)
    FormatOutputCell(Sheet, Row, ColK, VarToStr(Value) == "1" ? 3 : 1);
  else if ((name == "GroupFooter1 - GH1" || Band->BandType() == xlrbtSummary) && Col == ColI)
    FormatOutputCell(Sheet, Row, ColK, VarToStr(Value) == FMainServiceName ? 3 : 1);
}

void TEXLComTrnReport3DM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("V:V").ClearContents();
  // Hiding waits until the build is over, when all output rows have been collected.
  for (int row : FRowsToHide) HideRows(Sheet, row, row);
}
