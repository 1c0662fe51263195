/*
 * Builds the card turnover report by service and price, with optional totals blocks per card group
 * and for the whole report. Prepare fills DS and then sums it into two further datasets, sorting
 * DS by the totals' keys for each pass. During the build the block rows keep their template cells
 * and the place of each group block is noted in TotalBlocks. DoAfterBuild fills the blocks from
 * the bottom up and puts a sum under each one. ReportTotals and GroupTotals must keep their values
 * from Prepare to the end of the build, because the same flags decide what is prepared and what is
 * written.
 */
#include "EXLCardPriceReport.h"

#include "LangPack.h"

namespace {

// BlockTemplateRow is the group block's row in the group footer, ReportBlockRow the report block's
// row in the summary. Both are template rows and must move with the bands set in the constructor.
constexpr int ColF = 6, ColJ = 10, ColK = 11, BlockTemplateRow = 18, ReportBlockRow = 22;

}  // namespace

TEXLCardPriceReportDM::TEXLCardPriceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "SERVICE", ftString, 53);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "PRICE", "DISCONT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "ID_USLUGI", ftInteger);
  AddField(DS, "GROUP_NAME", ftString, 255);
  AddField(DS, "GROUP_ID", ftInteger);
  ospGetCardPriceBalance = NewCardProc("ospGetCardPriceBalance", "CARDS_PACK.GET_CARD_PRICE_BALANCE");
  DS_ReportTotal = new TClientDataSet(this);
  DS_ReportTotal->SetName("DS_ReportTotal");
  DS_CardGroupTotal = new TClientDataSet(this);
  DS_CardGroupTotal->SetName("DS_CardGroupTotal");
  AddField(DS_CardGroupTotal, "GROUP_ID", ftInteger);
  AddField(DS_CardGroupTotal, "GROUP_NAME", ftString, 255);
  // Both totals datasets share these fields, so AddUp can fill either by name; the group one has
  // its two group fields in front.
  for (TClientDataSet* d : {DS_ReportTotal, DS_CardGroupTotal}) {
    AddField(d, "SERVICE", ftString, 53);
    for (const char* f : {"AMOUNT", "BEFORE_PRICE", "AFTER_SUMPRICE"}) AddField(d, f, ftFloat);
  }
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  TEXLReportBand& group = exlrptMain->Bands().Add(xlrbtGroupHeader, "A8:J9", 1);
  group.KeyField = "GROUP_NAME";
  group.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:J19", 1));
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A10:J11", 2);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A13:J14", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:K12");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:J32");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  // The blocks' cells keep their templates through the build.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int, int c, Variant& v) {
    // Row 22 counts only with ReportTotals: without them rows 20 to 22 are deleted and the former
    // row 25 takes the number 22.
    const bool block = (t == BlockTemplateRow && b->BandType() == xlrbtGroupFooter) ||
                       (t == ReportBlockRow && b->BandType() == xlrbtSummary && ReportTotals);
    if (block && c >= 7 && c <= ColJ) v = XLValueToVariant(exlrptMain->TemplateSheet().Value(t, c));
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCardPriceReportDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardPrice");
  TotalBlocks.clear();
}

void TEXLCardPriceReportDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{8, 9, 10, 11});
}

void TEXLCardPriceReportDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // The group comes from the item's keys, not from the procedure, so all records of a card carry
    // the same group.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("SERVICE"),
                      value("AMOUNT"), value("BEFORE_PRICE"), value("BEFORE_SUMPRICE"), value("PRICE"),
                      value("DISCONT"), value("AFTER_SUMPRICE"), value("ID_USLUGI"), Item->Keys[3],
                      Variant(static_cast<int>(Item->Keys[2].AsDouble()))});
  }
}

void TEXLCardPriceReportDM::Prepare() {
  SummarySet.set(0).set(1).set(14);
  TEXLBaseCardReportDM::Prepare();
  // The totals are read from DS, so they can be built only after the base Prepare. The report pass
  // restores the index it found, the group pass leaves its own, which exlrptMainBeforeBuild
  // replaces.
  BuildReportTotals();
  BuildGroupTotals();
}

// The first record always starts a line (no stand-in key that a real
// service and price could match).
void TEXLCardPriceReportDM::AddUp(TClientDataSet* Totals, const std::vector<std::string>& KeyFields, bool WithGroup) {
  // Sums neighbouring records with equal keys, so DS must already be sorted by KeyFields. Fuel at
  // 50 with AMOUNT 10, Fuel at 50 with 20 and Fuel at 52 with 5 give two lines, 30 and 5. In any
  // other order one key could get several lines.
  std::vector<Variant> last;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    std::vector<Variant> key;
    for (const std::string& f : KeyFields) key.push_back(DS->FieldByName(f)->Value());
    bool same = !last.empty();
    // Keys are compared as text, so two Null values count as equal and share a line.
    for (size_t i = 0; same && i < key.size(); ++i) same = VarToStr(key[i]) == VarToStr(last[i]);
    if (same) {
      // The line being summed is the one appended last. This holds while Totals has no index that
      // would sort it elsewhere.
      Totals->Last();
      Totals->Edit();
      for (const char* f : {"AMOUNT", "AFTER_SUMPRICE"})
        Totals->FieldByName(f)->SetAsFloat(Totals->FieldByName(f)->AsFloat() + DS->FieldByName(f)->AsFloat());
      Totals->Post();
    } else {
      Totals->Append();
      if (WithGroup) {
        Totals->FieldByName("GROUP_ID")->SetValue(DS->FieldByName("GROUP_ID")->Value());
        Totals->FieldByName("GROUP_NAME")->SetValue(DS->FieldByName("GROUP_NAME")->Value());
      }
      // A new line takes over the record's figures; BEFORE_PRICE is part of the key and so is
      // never summed.
      for (const char* f : {"SERVICE", "AMOUNT", "BEFORE_PRICE", "AFTER_SUMPRICE"})
        Totals->FieldByName(f)->SetValue(DS->FieldByName(f)->Value());
      Totals->Post();
    }
    last = std::move(key);
  }
}

void TEXLCardPriceReportDM::BuildReportTotals() {
  if (!ReportTotals) return;
  const std::string index = DS->IndexFieldNames();
  // Closing and creating again starts from an empty dataset, whether or not an earlier run filled
  // it.
  DS_ReportTotal->Close();
  DS_ReportTotal->CreateDataSet();
  DS->SetIndexFieldNames("SERVICE;BEFORE_PRICE");
  AddUp(DS_ReportTotal, {"SERVICE", "BEFORE_PRICE"}, false);
  DS->SetIndexFieldNames(index);
}

void TEXLCardPriceReportDM::BuildGroupTotals() {
  if (!GroupTotals) return;
  DS_CardGroupTotal->Close();
  DS_CardGroupTotal->CreateDataSet();
  DS->SetIndexFieldNames("GROUP_ID;SERVICE;BEFORE_PRICE");
  AddUp(DS_CardGroupTotal, {"GROUP_ID", "SERVICE", "BEFORE_PRICE"}, true);
}

void TEXLCardPriceReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Both are filled during a build, so they start afresh here; leftovers would shift the rows
  // worked out in DoAfterBuild.
  BlockRowsAdded = 0;
  TotalBlocks.clear();
  if (GroupTotals) {
    // The sort follows the nesting of the bands, so that a group's cards and a card's services
    // stand together.
    DS->SetIndexFieldNames("GROUP_ID;GRAFNUM;SERVICE;BEFORE_PRICE");
  } else {
    DeleteGroup("GroupHeader1");
    DS->SetIndexFieldNames("GRAFNUM;SERVICE;BEFORE_PRICE");
  }
  if (!ReportTotals) {
    // The block is removed from the template and from the report sheet alike, so that their rows
    // still match. The summary band then needs a new range.
    for (TWorksheet* sheet : {&exlrptMain->TemplateSheet(), &exlrptMain->Sheet()})
      TXLRange(*sheet, TXLArea{20, 1, 22, 14}).EntireRow().Delete();
    GetBandByType(xlrbtSummary, 1)->SetRange(Format("A%d:J%d", {20, 30}));
  }
}

void TEXLCardPriceReportDM::TotalRowFormats(TWorksheet& Sheet, int Row) {
  const std::string r = IntToStr(Row);
  Sheet.Range("G" + r).SetNumberFormat(exlrptMain->Application().Locale.GeneralName);
  Sheet.Range("H" + r).SetNumberFormat(GetAmountFormat());
  Sheet.Range("I" + r + ":J" + r).SetNumberFormat(GetCurrencyFormat());
}

void TEXLCardPriceReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                 int Col, int Row, int TemplateRow) {
  const std::string r = IntToStr(Row);
  // In the block row, column F carries the group's id. It is noted with the row and then wiped
  // from the sheet: id 7 at row 40 gives the range G40:J40, GroupID 7 and Row 40.
  if (GroupTotals && Col == ColF && TemplateRow == BlockTemplateRow && !VarToStr(Value).empty()) {
    TotalRowFormats(Sheet, Row);
    TotalBlocks.push_back({Format("G%d:J%d", {Row, Row}), static_cast<int>(Value.AsDouble()), Row});
    Sheet.Cells(Row, ColF).ClearContents();
  }
  if (Band->BandType() == xlrbtMasterData && Col == ColK) {
    // The value in column K picks the format of column E.
    FormatCostOrAmount(Sheet, Row, 5, Value);
    Sheet.Range("F" + r).SetNumberFormat(GetCurrencyFormat());
    Sheet.Range("G" + r).SetNumberFormat(GetCostFormat());
    Sheet.Range("H" + r).SetNumberFormat(GetCurrencyFormat());
    Sheet.Range("I" + r + ":J" + r).SetNumberFormat(GetCostFormat());
  }
  if (Band->BandType() == xlrbtGroupFooter && Col == ColJ) {
    for (const char* c : {"G", "I", "J"}) Sheet.Range(c + r).SetNumberFormat(GetCostFormat());
  }
}

void TEXLCardPriceReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Row here is the lambda's own parameter and hides the method's. The loop respects a filter on
  // Totals, so for a group block it sums that group alone.
  auto sumBelow = [&](TDataSet* Totals, int Row) {
    double sum = 0;
    for (Totals->First(); !Totals->Eof(); Totals->Next()) sum += Totals->FieldByName("AFTER_SUMPRICE")->AsFloat();
    Sheet.Range("J" + IntToStr(Row)).SetNumberFormat(GetCurrencyFormat());
    Sheet.Cells(Row, ColJ).SetValue(TXLValue(sum));
  };
  if (GroupTotals) {
    // Blocks were noted from top to bottom. Filling them from the last to the first keeps the
    // noted rows right, since added lines only push down what lies below.
    for (auto block = TotalBlocks.rbegin(); block != TotalBlocks.rend(); ++block) {
      DS_CardGroupTotal->SetFiltered(false);
      DS_CardGroupTotal->SetFilter(Format("GROUP_ID=%d", {block->GroupID}));
      DS_CardGroupTotal->SetFiltered(true);
      DS_CardGroupTotal->First();
      const int count = DS_CardGroupTotal->RecordCount();
      BlockRowsAdded += count;
      // The group footer branch of exlrptMainFormatCell also formats this row, at column J, so the
      // block's own formats are set again.
      TotalRowFormats(Sheet, block->Row);
      FillRangeFromDataSet(DS_CardGroupTotal, block->Range, false);
      sumBelow(DS_CardGroupTotal, block->Row + count);
    }
    // The filter is switched off, or the dataset would go on showing just the last group handled.
    DS_CardGroupTotal->SetFiltered(false);
  }
  if (ReportTotals) {
    // Each block already had one row in the build, so filling it with n lines adds n - 1. Blocks
    // of 3 and 4 lines move the summary down by 7 - 2 = 5 rows.
    const int r = GetRowInReport(ReportBlockRow, GetBandByType(xlrbtSummary, 1)) + BlockRowsAdded -
                  static_cast<int>(TotalBlocks.size());
    TotalRowFormats(Sheet, r);
    FillRangeFromDataSet(DS_ReportTotal, Format("G%d:J%d", {r, r}), false);
    sumBelow(DS_ReportTotal, r + DS_ReportTotal->RecordCount());
  }
  // Column K goes last, when its values have done their work in the formatting; only the contents
  // are removed.
  Sheet.Range("K:K").ClearContents();
}
