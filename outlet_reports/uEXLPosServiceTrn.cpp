/*
 * Lists the transactions of the checked outlets or outlet groups, with optional grouping by
 * outlet, emitent, terminal and service, and totals by service in the summary. CountItem reads an
 * item's rows either from a query per outlet or from one range query opened at the first item and
 * then narrowed to each outlet. The rows go to DS for the detail bands, and their sums by service
 * to DS_2. Before the build, unneeded groups and columns are taken out and DS_2 is written into
 * numbered dictionary entries. The cell formatter only notes which summary rows to hide or blank;
 * DoAfterBuild then does it.
 */
#include "uEXLPosServiceTrn.h"

#include <cmath>

#include "Decimal.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uEXLInt.h"

namespace {

// The sheet's rows: the detail, the service footer, the summary's service
// lines (28 their caption).
constexpr int DataRow = 16, ServiceFooterRow = 18, SummaryCaptionRow = 28, SummaryLinesLast = 45;
constexpr int ColA = 1, ColN = 14, ColP = 16;
// How many numbered service lines the summary has; FoldOtherServices reduces DS_2 to fit them.
constexpr int ServiceLines = 15;
constexpr int OthersServiceID = 99;
constexpr int White = 16777215;

// This order is shared by TItemService::Sums, the values array in CountItem and the fields of
// DS_2, so a change has to be made in each of them.
constexpr const char* TotalFields[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE", "TERMINAL_SUMPRICE"};

// A total as the summary shows it: "+" before a positive value.
std::string SignedText(double Value, int Digits) {
  // The sign is chosen after rounding, so 0.0004 with 3 digits gives "0" and not "+0". The
  // comparison with 0 also turns a negative zero into a plain one, and 12 gives "+12".
  const double rounded = RoundHalfAway(Value, Digits);
  return (rounded > 0 ? "+" : "") + FloatToStr(rounded == 0 ? 0.0 : rounded);
}

// One service of an item's totals, in order of first appearance.
struct TItemService {
  int ID;
  std::string Name;
  // Indexed like TotalFields: 0 is AMOUNT, 4 is TERMINAL_SUMPRICE.
  double Sums[5];
};

}  // namespace

TEXLPosServiceTrn::TEXLPosServiceTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const char* routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName(routine);
    return p;
  };
  SP_PosServiceTrn = proc("SP_PosServiceTrn", "OWNER.POS_BALANCE_PACK.GET_POS_TRN");
  ospPosServiceEmtDet = proc("ospPosServiceEmtDet", "OWNER.POS_BALANCE_PACK.GET_POS_TRN_EMT_DET");
  SP_PosServiceTrnRange = proc("SP_PosServiceTrnRange", "OWNER.POS_BALANCE_PACK.GET_POS_TRN_RANGE");
  ospRoundApps = proc("ospRoundApps", "OWNER.ROUND_APS");

  // CountItem appends 28 values by position, so this list and its record must keep the same order.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftInteger);
  AddField(DS, "POSOrGroup_Name", ftString, 100);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 255);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "TerminalNum", ftFloat);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "OPERATION", ftString, 40);
  AddField(DS, "PRICE", ftFloat);
  AddField(DS, "address", ftString, 200);
  AddField(DS, "TERMINAL_PRICE", ftFloat);
  AddField(DS, "TERMINAL_SUMPRICE", ftFloat);
  AddField(DS, "OWNER_NAME", ftString, 250);
  AddField(DS, "POS_NAME", ftString, 500);
  AddField(DS, "is_ibs", ftInteger);
  AddField(DS, "emitent", ftString, 200);
  AddField(DS, "CURRENCY", ftString, 60);
  AddField(DS, "POS_PRICE_IN_CURRENCY", ftFloat);
  AddField(DS, "POS_SUM_IN_CURRENCY", ftFloat);
  AddField(DS, "term_full_name", ftString, 100);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE_NAME", ftString, 255);
  for (const char* name : TotalFields) AddField(DS_2, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:W7");
  AddGroup(1, "A8:W9", "POSOrGroup_Name", "A23:W23");
  AddGroup(2, "A11:W11", "POS_NAME", "A21:W21");
  AddGroup(3, "A12:W12", "emitent", "A20:W20");
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A13:W13", 4).KeyField = "TerminalNum";
  // The service group's footer is the fourth footer.
  TEXLReportBand& service = exlrptMain->Bands().Add(xlrbtGroupHeader, "A15:W15", 5);
  service.KeyField = "SERVICE_NAME";
  // The terminal group, number 4, has no footer, so header 5 and footer 4 differ in number and are
  // paired explicitly.
  service.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A18:W18", 4));
  exlrptMain->Bands().Add(xlrbtMasterData, "A16:W16");
  exlrptMain->Bands().Add(xlrbtSummary, "A25:W57");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLPosServiceTrn::DataModuleCreate() {
  TEXLBasePOSZKRepDM::DataModuleCreate();
  AutoFitColumn = "N";
  DoAutoFitColumn = true;
}

void TEXLPosServiceTrn::AfterCreate() {
  DS_2->CreateDataSet();
  // The index also decides which services keep a summary line of their own: FoldOtherServices
  // leaves the lowest numbers and merges the rest.
  DS_2->SetIndexFieldNames("ID_SERVICE");
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("POSServiceTrn");
  for (const char* name : {"TotalPOSGroup", "abrPOS", "Total_POS", "CAPTIONITOG"}) SetDictField(name, "");
  // Blanks every numbered entry, because the build fills only as many as there are services; the
  // rest must come out empty for their rows to be hidden.
  for (int n = 1; n <= ServiceLines; ++n) {
    SetDictField("SERVICE_" + IntToStr(n), "");
    for (const char* name : TotalFields) SetDictField(std::string(name) + "_" + IntToStr(n), "");
  }
}

void TEXLPosServiceTrn::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 4, 9, 10, 11});
}

// The choice follows EmitentDetails at the time of the call, so the option has to be set before
// counting starts.
TOraStoredProc* TEXLPosServiceTrn::GetspProc() { return EmitentDetails ? ospPosServiceEmtDet : SP_PosServiceTrn; }

// Rounds on the server, one call per value, so that the figures follow the server's own rounding
// rule for the given type.
double TEXLPosServiceTrn::RoundValue(int RoundType, double Value) {
  TOraStoredProc* proc = ospRoundApps;
  // The parameter list is prepared on first use only; later calls find it filled and just set new
  // values.
  if (proc->Params().Count() == 0) proc->PrepareSQL();
  proc->ParamByName("P_VALUE")->SetAsFloat(Value);
  proc->ParamByName("P_TYPE_ROUND")->SetAsInteger(RoundType);
  proc->ParamByName("P_FLAG_SERVICE")->SetAsInteger(0);
  proc->ExecProc();
  return proc->ParamByName("RESULT")->AsFloat();
}

void TEXLPosServiceTrn::PrepareData() {
  // Drops a range query left from an earlier run. With the flag cleared, the first CountItem sets
  // the parameters again and decides anew whether to open one.
  SP_PosServiceTrnRange->Close();
  FRangeOpened = false;
  if (ByGroup) {
    SetDictField("abrPOS", TranslateAplText(rrstrPOSGroup));
    SetDictField("TotalPOSGroup", TranslateAplText(rrstrTotalPOSGroup));
    SetDictField("Total_POS", TranslateAplText(rrstrTotalPOS));
  } else {
    SetDictField("abrPOS", TranslateAplText(rstr_abr_POS));
    SetDictField("TotalPOSGroup", TranslateAplText(rrstrTotalPOS));
    SummarySet.reset(5);
  }
  TEXLBasePOSZKRepDM::PrepareData();
  // The terminal line follows the outlet's symbol.
  if (!GroupByPOS)
    SetDictField(ByGroup ? "SummaryDataInfo7" : "SummaryDataInfo5",
                 "Терминал - [Номер эмитента, Номер ТО, Номер терминала] Название;");
}

// The range query stands in for the plain transaction query only, so a run with emitent details
// stays with one query per outlet.
bool TEXLPosServiceTrn::RangeWorth() const {
  return !EmitentDetails && OutletRangeWorth(SP_PosServiceTrn->Session());
}

void TEXLPosServiceTrn::OpenRange(TOraStoredProc* PerOutlet) {
  OpenOutletRange(SP_PosServiceTrnRange, PerOutlet);
  // Set after the opening succeeded; if that throws, the flag stays false.
  FRangeOpened = true;
}

// Appends one item's rows to DS, adds its sums by service to DS_2 and lastly spreads the rounding
// tails. An item without rows changes neither dataset and takes no number.
void TEXLPosServiceTrn::CountItem(TDBItem* Item) {
  TEXLBasePOSZKRepDM::CountItem(Item);
  TOraStoredProc* proc = GetspProc();
  const int k0 = Item->Keys[0].AsInteger(), k1 = Item->Keys[1].AsInteger(), k2 = Item->Keys[2].AsInteger();
  // Once the range query is open, the parameters are not needed again, and later items only move
  // the range.
  if (!FRangeOpened) {
    auto set = [proc](const char* name, double value) { proc->ParamByName(name)->SetAsFloat(value); };
    proc->Close();
    set("P_SEPARATE_IBS_TRN", UseIBSTrn ? 1 : 0);
    set("PID_EMITENT", k0);
    set("PID_FILIAL", k1);
    set("PID_POS", k2);
    set("P_PRICE_TERM", PriceTerm ? 1 : 0);
    set("P_BEGIN", AmountFrom);
    set("P_END", AmountTo);
    set("P_EMITENT_GROUP_ID", EmitentGroupID);
    set("P_INT_EMITENTS", IntEmitents ? 1 : 0);
    set("P_EXT_EMITENTS", ExtEmitents ? 1 : 0);
    set("P_PRS_TYPE", TrnPurses);
    set("P_TERM_GROUPED", GroupByPOS ? 1 : 0);
    set("P_SERV_GROUPED", GroupByService ? 1 : 0);
    // Has to follow the parameters above, since OpenRange is handed this procedure with the
    // options already in it.
    if (RangeWorth()) OpenRange(proc);
  }
  // The item's rows: those of the range query shown for the outlet, or
  // the per-outlet query's, closed when the item is counted.
  TDataSet* rows = proc;
  if (FRangeOpened) {
    rows = SP_PosServiceTrnRange;
    // Equal lower and upper bounds leave just the rows of one outlet, picked by the first and
    // third key.
    SP_PosServiceTrnRange->SetRange({k0, k2}, {k0, k2});
  }
  // Tells whose result is being read: the per-outlet query is closed after the item, while the
  // range query must stay open for the outlets that follow.
  const bool own = rows == proc;
  std::vector<TItemService> services;
  try {
    if (own) proc->Open();
    if (rows->IsEmpty()) {
      if (own) proc->Close();
      return;
    }
    ++ItemNo;
    double tails[5] = {0, 0, 0, 0, 0};
    auto f = [rows](const char* name) { return rows->FieldByName(name); };
    for (rows->First(); !rows->Eof(); rows->Next()) {
      const int service = f("ID_SERVICE")->AsInteger();
      const std::string name = f("SERVICE")->AsString();
      const bool ibs = f("IS_IBS")->AsInteger() == 1;
      DS->AppendRecord({ItemNo, k0, k1, k2, Item->Name, service, name, f("AMOUNT")->AsFloat(),
                        f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(), f("AFTER_SUMPRICE")->AsFloat(),
                        Variant::Null(), f("DATEOF")->Value(), f("TERMINAL")->AsFloat(), f("CARDGRAFNUM")->AsString(),
                        f("OPERATION")->AsString(), f("PRICE")->AsFloat(),
                        ByGroup ? f("ADRES")->AsString() : Item->Keys[4].AsString(), f("TERMINAL_PRICE")->AsFloat(),
                        f("TERMINAL_SUMPRICE")->AsFloat(), f("OWNER_NAME")->AsString(), f("POS_NAME")->AsString(),
                        ibs ? 1 : 0, EmitentDetails ? f("EMITENT")->AsString() : std::string(),
                        f("POS_CURRENCY")->AsString(), f("POS_PRICE_IN_CURRENCY")->Value(),
                        f("POS_SUM_IN_CURRENCY")->Value(), f("TERM_FULL_NAME")->AsString()});
      // The sums keep the order of names, which AddIBSTails relies on: 0 discount, 1 sum after it,
      // 2 terminal sum, 3 sum before it, 4 terminal price.
      if (UseIBSTrn && ibs) {
        const char* names[] = {"DISCOUNT_TAIL", "AFTER_SUMPRICE_TAIL", "TERMINAL_SUMPRICE_TAIL",
                               "BEFORE_SUMPRICE_TAIL", "TERMINAL_PRICE_TAIL"};
        for (int i = 0; i < 5; ++i) tails[i] += f(names[i])->AsFloat();
      }
      if (ServiceTotal) {
        // Looked up afresh for each row, because emplace_back may move the vector's elements and
        // leave an older pointer dangling.
        TItemService* entry = nullptr;
        for (TItemService& s : services)
          if (s.ID == service) entry = &s;
        if (!entry) entry = &services.emplace_back(TItemService{service, Utf8Copy(name, 0, 255), {0, 0, 0, 0, 0}});
        const double values[] = {f("AMOUNT")->AsFloat(), f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(),
                                 f("AFTER_SUMPRICE")->AsFloat(), f("TERMINAL_SUMPRICE")->AsFloat()};
        for (int i = 0; i < 5; ++i) entry->Sums[i] += values[i];
      }
      // Keeps the first name seen for service 1 and ignores later ones.
      if (service == 1 && MainItemName.empty()) MainItemName = name;
    }
    for (const TItemService& s : services) {
      // Totals run across items: if service 5 already holds 10 from earlier outlets and this one
      // adds 4, the row becomes 14. A service not met before gets its own row.
      if (DS_2->Locate("ID_SERVICE", s.ID)) {
        DS_2->Edit();
        for (int i = 0; i < 5; ++i) {
          TField* field = DS_2->FieldByName(TotalFields[i]);
          field->SetAsFloat(field->AsFloat() + s.Sums[i]);
        }
        DS_2->Post();
      } else {
        DS_2->AppendRecord({s.ID, s.Name, s.Sums[0], s.Sums[1], s.Sums[2], s.Sums[3], s.Sums[4]});
      }
    }
    // Needs the item's rows to be in DS already, because it finds the row to correct by filtering
    // that dataset.
    if (UseIBSTrn) AddIBSTails(k0, k1, k2, tails);
    if (own) proc->Close();
  } catch (...) {
    if (own) proc->Close();
    throw;
  }
}

// The item's goods row with the smallest discount takes the tails; its
// figures are rounded on the server even when the tails are 0.
void TEXLPosServiceTrn::AddIBSTails(int Emitent, int Filial, int Pos, const double (&Tails)[5]) {
  DS->SetFilter("is_ibs=1 and id_emitent = " + IntToStr(Emitent) + " and id_filial = " + IntToStr(Filial) +
                " and id_pos = " + IntToStr(Pos));
  DS->SetFiltered(true);
  try {
    if (!DS->IsEmpty()) {
      // Sorted by discount, the first filtered row is the one with the smallest.
      DS->SetIndexFieldNames("DISCONT");
      DS->First();
      auto add = [this](const char* name, int type, double tail) {
        TField* field = DS->FieldByName(name);
        field->SetAsFloat(RoundValue(type, field->AsFloat() + tail));
      };
      // The five fields change within a single Edit and Post. DISCONT is the index field, so a
      // Post in between could move the row and shift the position in the set.
      DS->Edit();
      add("DISCONT", 2, Tails[0]);
      add("SUMPRICE", 2, Tails[1]);
      add("TERMINAL_SUMPRICE", 2, Tails[2]);
      add("BEFORE_SUMPRICE", 2, Tails[3]);
      add("TERMINAL_PRICE", 1, Tails[4]);
      DS->Post();
    }
  } catch (...) {
    // An unfinished edit is cancelled before the filter is lifted, so no half-corrected row is
    // left.
    if (DS->State() == dsEdit) DS->Cancel();
    DS->SetFiltered(false);
    DS->SetIndexFieldNames("");
    throw;
  }
  // Filter and index are taken off on both paths; otherwise later steps would see only this item's
  // rows, sorted by discount.
  DS->SetFiltered(false);
  DS->SetIndexFieldNames("");
}

// Keeps the first 14 services and merges the rest into one line, so that at most 15 remain. With
// 20 services, 14 stay and 6 are merged; with exactly 15, the last one goes into the merged line.
void TEXLPosServiceTrn::FoldOtherServices() {
  double others[5] = {0, 0, 0, 0, 0};
  DS_2->First();
  for (int n = 0; n < ServiceLines - 1 && !DS_2->Eof(); ++n) DS_2->Next();
  while (!DS_2->Eof()) {
    for (int i = 0; i < 5; ++i) others[i] += DS_2->FieldByName(TotalFields[i])->AsFloat();
    // Delete leaves the cursor on the following record, so the loop needs no Next.
    DS_2->Delete();
  }
  // With 14 services or fewer nothing was merged, the quantity is still 0 and no line is added.
  if (others[0] != 0)
    DS_2->AppendRecord({OthersServiceID, Utf8Copy(TranslateAplText(rrstrOthers), 0, 255), others[0], others[1],
                        others[2], others[3], others[4]});
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLPosServiceTrn::exlrptMainBeforeBuild(TEXLReport*) {
  // The cell formatter appends to both lists during the build, so row numbers of an earlier build
  // must go first.
  FRowsToHide.clear();
  FCellsToBlank.clear();
  SetNumberFormat("P16", "P18", 1);
  SetNumberFormat("R16:S26;U16:V26", "", 3);
  SetNumberFormat("Q16;T16", "", 2);
  TWorksheet& report = exlrptMain->Sheet();
  // Columns are hidden by width 0 instead of being deleted, so the column letters used below and
  // in the formatter stay valid.
  if (!ShowCurrencyData) report.Range("G:I").SetColumnWidth(0);
  if (!ShowPOSAddress) {
    SetRangeValues("V9", Null);
    SetRangeValues("V11", Null);
  } else {
    // The address is shown at the level of the outlet: in row 11 when outlets stand inside groups,
    // in row 9 when the outlet is the outer group itself.
    SetRangeValues(ByGroup ? "V9" : "V11", Null);
  }
  if (!ShowClnCrd) report.Range("K:K").SetColumnWidth(0);
  // The inner outlet level makes sense only inside outlet groups and with details asked for;
  // otherwise its header, footer and column D go.
  if (!ByGroup || !DetailOnPOS) {
    DeleteGroup("GroupHeader2");
    report.Range("D:D").SetColumnWidth(0);
  }
  if (!EmitentDetails) DeleteGroup("GroupHeader3");
  // The terminal appears either in the group header or in column M, not in both; column O and the
  // service group below work the same way.
  if (GroupByPOS)
    report.Range("M:M").SetColumnWidth(0);
  else
    DeleteGroup("GroupHeader4");
  if (GroupByService)
    report.Range("O:O").SetColumnWidth(0);
  else
    DeleteGroup("GroupHeader5");
  if (!ServiceTotal) {
    // Starting the summary at row 46 skips the caption and the service lines, whose template rows
    // end at 45.
    GetBandByType(xlrbtSummary, 1)->SetRange("A46:W57");
    return;
  }
  // Set in full again, as an earlier build may have shortened the band.
  GetBandByType(xlrbtSummary, 1)->SetRange("A25:W57");
  FoldOtherServices();
  SetDictField("CAPTIONITOG", TranslateAplText(rstrSumOfService) + ":");
  int n = 1;
  // Entries are numbered from 1 in the order of DS_2's index; the quantity gets up to 3 decimals,
  // the money totals up to 2.
  for (DS_2->First(); !DS_2->Eof() && n <= ServiceLines; DS_2->Next(), ++n) {
    SetDictField("SERVICE_" + IntToStr(n), DS_2->FieldByName("SERVICE_NAME")->AsString());
    for (const char* name : TotalFields)
      SetDictField(std::string(name) + "_" + IntToStr(n),
                   SignedText(DS_2->FieldByName(name)->AsFloat(), std::string(name) == "AMOUNT" ? 3 : 2));
  }
}

void TEXLPosServiceTrn::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col,
                                             int Row, int TemplateRow) {
  const std::string text = VarToStr(Value);
  // Column A holds the service number in the detail row and the service footer. For service 1 the
  // quantity in column P takes the cost format instead of the one set before the build.
  if ((TemplateRow == DataRow || TemplateRow == ServiceFooterRow) && Col == ColA && text == "1") {
    Sheet.Cells(Row, ColP).SetNumberFormat(GetCostFormat());
    return;
  }
  if (Col != ColN || TemplateRow < SummaryCaptionRow || TemplateRow > SummaryLinesLast) return;
  // An empty caption in column N marks a service line without a service. The row is only noted
  // here and hidden once the sheet is complete.
  if (text.empty()) FRowsToHide.push_back(Row);
  // The caption row 28 itself is spared, so it keeps its text even without grouping by service.
  if (!GroupByService && TemplateRow > SummaryCaptionRow) FCellsToBlank.push_back(Row);
}

void TEXLPosServiceTrn::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Height 0 hides a row without shifting those below, so the row numbers collected in both lists
  // stay right.
  for (int row : FRowsToHide) Sheet.Range("A" + IntToStr(row)).EntireRow().SetRowHeight(0);
  for (int row : FCellsToBlank) {
    Sheet.Cells(row, ColN).ClearContents();
    Sheet.Cells(row, ColN).Interior().SetColor(White);
  }
  // The formatter needed the service numbers in column A during the build; from here on nothing
  // reads them.
  Sheet.Range("A:A").ClearContents();
  if (!PriceTerm) {
    // After the first deletion the former column R stands at Q, so the same address twice removes
    // Q and R. It comes last because the steps above address columns by their old places.
    DeleteColumns(Sheet.Range("Q1"));
    DeleteColumns(Sheet.Range("Q1"));
  }
}
