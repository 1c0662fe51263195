/*
 * Builds a pivot of sales whose value columns are known only after the data has been read.
 * CountItem appends the stored procedure's rows to the flat DS and collects one key per column in
 * ColumnKeys. Before the build, exlrptMainBeforeBuild turns those keys into fields of cldsTemp,
 * folds DS into one record per day and service, and widens the template to match. While the sheet
 * is filled, the cell events blank repeated days, merge outlet headings and adjust number formats.
 * AfterCreate has to run before the first CountItem, which uses ColumnKeys without a check.
 */
#include "udmQuantitySalesAtPos.h"

#include <cstdio>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ValueCol = 6;  // F: the template's one value column
// These rows belong to the bands set in the constructor: 7 and 8 lie in the title A1:G9, 10 is the
// data band and 11 opens the summary. Moving one means moving the other.
constexpr int OutletRow = 7, TerminalRow = 8, DataRow = 10, TotalRow = 11;

// The range text with its last column moved by Extra columns.
std::string Widened(const TXLArea& Area, int Extra) {
  // Extra 2 turns an area over columns A to G into one over A to I; Extra 0 leaves it as it is.
  TXLArea wider = Area;
  wider.Col2 += Extra;
  return AreaAddress(wider);
}

}  // namespace

TdmQuantitySalesAtPos::TdmQuantitySalesAtPos(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocGetTPosBalanceWRL = new TOraStoredProc(this);
  stprocGetTPosBalanceWRL->SetName("stprocGetTPosBalanceWRL");
  stprocGetTPosBalanceWRL->SetStoredProcName("OWNER.POS_BALANCE_PACK.QUANTITY_SALES_AT_POS");

  // The order of the fields matters: CountItem appends its records by position, from ID to
  // SUMPRICE, and leaves the fields after that unset.
  AddField(DS, "ID", ftInteger);
  AddField(DS, "emitent_id", ftFloat);
  AddField(DS, "filial_id", ftFloat);
  AddField(DS, "pos_id", ftFloat);
  AddField(DS, "pos_name", ftString, 512);
  AddField(DS, "terminal_id", ftFloat);
  AddField(DS, "day_number", ftInteger);
  AddField(DS, "service_id", ftFloat);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "SUMPRICE", "BEFORE_SUMPRICE", "DISCONT"}) AddField(DS, name, ftFloat);
  AddField(DS, "EMITENT_NAME", ftString, 100);

  cldsTemp = new TClientDataSet(this);
  cldsTemp->SetName("cldsTemp");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G9");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:G10");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:G18");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    exlrptMainSetCellValue(b, t, o, c, v);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TdmQuantitySalesAtPos::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlrptMain->SetTemplSheet("QuantitySalesAtPos");
  SetDictField("day_namber_info", "");
  SetDictField("wich_sales", "");
  ColumnKeys = std::make_unique<TStringList>();
  PrevDayValue = Variant(0);
  PrevHeaderValue = Variant(0);
  HeaderStartCol = 5;
  SeenKeys.clear();
  PosCaptions.clear();
}

void TdmQuantitySalesAtPos::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{4, 9, 10});
}

void TdmQuantitySalesAtPos::Prepare() {
  TEXLBasePOSZKRepDM::Prepare();
  SetDictField("wich_sales", AnsiLowerCase(TranslateAplText(ByCount ? rrstrByCount : rrstrByCost)));
  SetDictField("SummaryDataInfo1", TranslateAplText(rrstrNote));
  SetDictField("SummaryDataInfo2", TranslateAplText(rrstr_smb_ColumnHaveANumberOfday));
}

// Outlet 12 with terminal 3 gives "12_3" when DivideTerm is on and "12" otherwise. The key also
// becomes part of field names such as pos_12_3, and exlrptMainBeforeBuild splits it at the
// underscore.
std::string TdmQuantitySalesAtPos::KeyOf(const Variant& Pos, const Variant& Terminal) const {
  const std::string pos = IntToStr(Pos.AsInteger());
  return DivideTerm ? pos + "_" + IntToStr(Terminal.AsInteger()) : pos;
}

void TdmQuantitySalesAtPos::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = stprocGetTPosBalanceWRL;
  proc->Close();
  proc->ParamByName("PID_EMITENT")->SetAsFloat(Item->Keys[0].AsInteger());
  proc->ParamByName("PID_POS")->SetAsFloat(Item->Keys[2].AsInteger());
  proc->ParamByName("PSELECT_TYPE")->SetAsFloat(SelectType);
  proc->ParamByName("PDIVIDE_TERM")->SetAsFloat(DivideTerm ? 1 : 0);
  proc->Open();
  // An item without sales takes no number and adds no column.
  if (proc->IsEmpty()) return;
  ++ItemNo;
  // The loop expects the rows of one outlet and terminal to come together: a key that returns
  // after another one counts as seen and is skipped. Without DivideTerm the terminal must not vary
  // within an outlet, as the change would produce the same key again.
  Variant prevPos(0), prevTerminal(0);
  bool skipping = false;
  for (proc->First(); !proc->Eof(); proc->Next()) {
    const Variant pos = proc->FieldByName("pos_id")->Value(), terminal = proc->FieldByName("terminal_id")->Value();
    if (VarToStr(pos) != VarToStr(prevPos) || VarToStr(terminal) != VarToStr(prevTerminal)) {
      const std::string key = KeyOf(pos, terminal);
      // A key an earlier item delivered (an outlet in two checked groups) is
      // counted once; a key beyond the last column has no column to go to.
      skipping = SeenKeys.count(key) > 0 || ColumnKeys->Count() >= MaxColumns;
      // prevPos and prevTerminal still hold the last accepted pair here, so the next row of the
      // skipped key enters this branch again and is skipped too.
      if (skipping) continue;
      SeenKeys.insert(key);
      ColumnKeys->Add(key);
      char caption[64];
      // Issuer 7, branch 2 and number 15 give "[0007,2,15]".
      std::snprintf(caption, sizeof caption, "[%.4d,%d,%d]", proc->FieldByName("pos_emitent")->AsInteger(),
                    proc->FieldByName("pos_filial")->AsInteger(), proc->FieldByName("pos_number")->AsInteger());
      // Stored by outlet alone, so that all terminals of an outlet get the same heading text, by
      // which exlrptMainSetCellValue recognises them.
      PosCaptions[IntToStr(pos.AsInteger())] = caption;
      prevPos = pos;
      prevTerminal = terminal;
    } else if (skipping) {
      continue;
    }
    const int service = proc->FieldByName("service_id")->AsInteger();
    const std::string name = proc->FieldByName("service_name")->AsString();
    DS->AppendRecord({ItemNo, Item->Keys[0], Variant::Null(), pos, Item->Name, terminal,
                      proc->FieldByName("day_number")->AsInteger(), service, name,
                      proc->FieldByName("amount")->AsFloat(), proc->FieldByName("sumprice")->AsFloat()});
    // The name is remembered because exlrptMainFormatCell sees the cell's text and not the service
    // id.
    if (ByCount && service == 1 && MainItemName.empty()) MainItemName = name;
  }
}

// The steps depend on their order: the keys fix the fields of cldsTemp, DS is folded into them,
// and the template then receives tags that name those fields. ColumnKeys must live until the last
// tag is written.
void TdmQuantitySalesAtPos::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("E10", "F11", ByCount ? 1 : 3);
  const int n = ColumnKeys ? ColumnKeys->Count() : 0;
  cldsTemp->Close();
  cldsTemp->FieldDefs().Clear();
  cldsTemp->FieldDefs().Add("day_number", ftInteger);
  cldsTemp->FieldDefs().Add("service_id", ftFloat);
  cldsTemp->FieldDefs().Add("service_name", ftString, 512);
  for (int i = 0; i < n; ++i) {
    const std::string key = (*ColumnKeys)[i];
    cldsTemp->FieldDefs().Add("pos_" + key, ftFloat);
    const size_t bar = key.find('_');
    // The heading names the outlet by its full key, never by its row number.
    if (!DivideTerm || bar == std::string::npos) {
      SetDictField("pos_" + key, PosCaptions[key]);
    } else {
      // For "12_3" the outlet heading is the caption stored under "12", and the terminal heading
      // is "3".
      SetDictField("pos_" + key, PosCaptions[key.substr(0, bar)]);
      SetDictField("trm_" + key, key.substr(bar + 1));
    }
  }
  // The template already has one value column, so n keys need n - 1 more: three keys widen A:G to
  // A:I. Without keys the bands stay as they are.
  for (TEXLReportBand* band : {exlrptMain->Bands().Find("Title"), exlrptMain->Bands().Find("MasterData"),
                               exlrptMain->Bands().Find("Summary")})
    if (band && n > 0) band->SetRange(Widened(band->Area(), n - 1));

  cldsTemp->CreateDataSet();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const Variant day = DS->FieldByName("day_number")->Value(), service = DS->FieldByName("service_id")->Value();
    // Rows of different outlets for the same day and service meet in one record: sales of outlets
    // 12 and 15 on day 1 for service 1 fill pos_12 and pos_15 side by side.
    if (cldsTemp->Locate("day_number;service_id", VarArrayOf({day, service}))) {
      cldsTemp->Edit();
    } else {
      cldsTemp->Append();
      cldsTemp->FieldByName("day_number")->SetValue(day);
      cldsTemp->FieldByName("service_id")->SetValue(service);
      cldsTemp->FieldByName("service_name")->SetValue(DS->FieldByName("SERVICE_NAME")->Value());
      // A column without sales for this day and service holds 0 instead of null.
      for (int i = 0; i < cldsTemp->FieldCount(); ++i)
        if (cldsTemp->Fields().Fields(i)->FieldName().rfind("pos_", 0) == 0) cldsTemp->Fields().Fields(i)->SetAsFloat(0);
    }
    const std::string key = KeyOf(DS->FieldByName("pos_id")->Value(), DS->FieldByName("terminal_id")->Value());
    // The value is assigned and not added, so DS must hold one row per key, day and service; a
    // second one would replace the first.
    cldsTemp->FieldByName("pos_" + key)->SetAsFloat(DS->FieldByName(ByCount ? "AMOUNT" : "SUMPRICE")->AsFloat());
    cldsTemp->Post();
  }

  // The columns of the keys from F on, each a copy of the template's value
  // column: its width, format and borders go with it.
  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& sheet = exlrptMain->Sheet();
  // Runs from the last key to the first, because each inserted column pushes the finished one to
  // the right. With keys 12 and 15, 15 is written to F and moved to G by the insertion, G is
  // copied back to F, and F is then overwritten with 12.
  for (int i = n - 1; i >= 0; --i) {
    const std::string key = (*ColumnKeys)[i];
    templ.Cells(OutletRow, ValueCol).SetValue(TXLValue("#pos_" + key));
    if (DivideTerm) templ.Cells(TerminalRow, ValueCol).SetValue(TXLValue("#trm_" + key));
    templ.Cells(DataRow, ValueCol).SetValue(TXLValue("#cldsTemp.pos_" + key));
    templ.Cells(TotalRow, ValueCol).SetValue(TXLValue("#SUM(cldsTemp.pos_" + key + ")"));
    if (i == 0) break;
    // Template and output sheet are widened alike, so that their columns stay aligned. The letters
    // F and G follow from ValueCol and must change with it.
    for (TWorksheet* s : {&templ, &sheet}) {
      s->Range("F:F").EntireColumn().Insert(xlShiftToRight);
      s->Range("G:G").EntireColumn().Copy(s->Range("F:F").EntireColumn());
    }
  }
  ColumnKeys.reset();
  // The order by day is what lets exlrptMainSetCellValue blank a repeated day by comparing it with
  // the previous one alone.
  cldsTemp->SetIndexFieldNames("day_number;service_id");
  cldsTemp->First();
  exlrptMain->SetDataSet(cldsTemp);
}

void TdmQuantitySalesAtPos::exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                                   Variant& Value) {
  if (Band->BandType() == xlrbtMasterData && Col == 3) {
    // Days 1, 1, 2 are printed as 1, blank, 2. The blank is not remembered, so a third row of the
    // same day is still recognised.
    if (VarToStr(Value) == VarToStr(PrevDayValue))
      Value = Variant("");
    else
      PrevDayValue = Value;
    return;
  }
  if (Band->BandType() == xlrbtTitle && TemplateRow == OutletRow && Col >= ValueCol) {
    // With keys 12_1, 12_2 and 15_1 in F, G and H, F starts a heading, G is blanked and merged
    // into F:G, and H starts the next one. This needs the terminals of an outlet to be neighbours
    // in ColumnKeys.
    if (VarToStr(Value) != VarToStr(PrevHeaderValue)) {
      PrevHeaderValue = Value;
      HeaderStartCol = Col;
    } else {
      // A further terminal of the same outlet: one heading over all its columns.
      Value = Variant("");
      TXLRange(exlrptMain->Sheet(), TXLArea{OutputRow, HeaderStartCol, OutputRow, Col}).Merge();
    }
  }
}

void TdmQuantitySalesAtPos::exlrptMainFormatCell(TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col,
                                                 int Row, int TemplateRow) {
  // In a report by count, the row of the service remembered in MainItemName gets the cost format
  // in its value columns. The name cell in column 4 triggers this for the whole row.
  if (!ByCount || TemplateRow != DataRow || Col != 4 || MainItemName.empty() || VarToStr(Value) != MainItemName) return;
  TXLRange(Sheet, TXLArea{Row, 5, Row, 256}).SetNumberFormat(GetCostFormat());
}

void TdmQuantitySalesAtPos::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Row 8 carries the terminal headings, which get no tags without DivideTerm. Zero height hides
  // it without shifting the rows below.
  if (!DivideTerm) Sheet.Range("8:8").EntireRow().SetRowHeight(0);
}
