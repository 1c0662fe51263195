// The dictionary, band, sheet and totals helpers of TEXLBaseReportDM.
#include "CellRef.h"
#include "EXLBaseReport.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uEXLInt.h"
#include "uEXLMyCellsParser.h"
#include "uEXLOperation.h"

namespace {

// The sheets a change goes to: the template sheet too while not built.
std::vector<TWorksheet*> SheetsOf(TEXLReport& report) {
  if (report.Built()) return {&report.Sheet()};
  return {&report.TemplateSheet(), &report.Sheet()};
}

// The order is the order of preference, used by FirstPresentField: a data set with both
// "ID_CURRENCY" and "ID" is keyed by "ID_CURRENCY". Moving an entry can change which column a
// report takes its main item from.
const char* const kIDFields[] = {"SERVICE_ID", "ID_SERVICE", "ID_CURRENCY", "CURRENCY_ID", "ID", "id_account"};
const char* const kNameFields[] = {"SERVICE", "SERVICE_NAME", "NAME_SERVICE", "CURRENCY",
                                   "CURRENCY_NAME", "account_name", "NAME"};

template <size_t N>
std::string FirstPresentField(TDataSet* DataSet, const char* const (&names)[N]) {
  // The name comes back as spelled in the list, and an empty string means that none is present.
  // Callers test for that before they use it with FieldByName.
  for (const char* name : names)
    if (DataSet->FindField(name)) return name;
  return {};
}

// Full-width rows, so a copy of a block also carries what stands beside its columns. WholeRows(10,
// 3) covers rows 10 to 12.
TXLArea WholeRows(int first, int count) { return {first, 1, first + count - 1, XLMaxCols}; }

}  // namespace

std::vector<TWorksheet*> TEXLBaseReportDM::TargetSheets() { return SheetsOf(*EXLReport); }

// --- dictionary --------------------------------------------------------------------------

void TEXLBaseReportDM::AddFieldToDict(TEXLReport* AReport, const std::string& AFieldName, const std::string& AValue) {
  Assert(AReport != nullptr, "TEXLBaseReportDM.AddFieldToDict: exlRep = nil\r\n");
  Assert(!AFieldName.empty(), "TEXLBaseReportDM.AddFieldToDict: FieldName is not defined\r\n");
  // An existing field is changed in place, so setting the same name again never adds a second
  // entry.
  if (TEXLReportField* field = AReport->Dictionary().FindField(AFieldName))
    field->Value = AValue;
  else
    AReport->Dictionary().Add(AFieldName, AValue);
}

void TEXLBaseReportDM::DelFieldToDict(TEXLReport* AReport, const std::string& AFieldName) {
  Assert(AReport != nullptr, "TEXLBaseReportDM.DelFieldToDict: exlRep = nil\r\n");
  Assert(!AFieldName.empty(), "TEXLBaseReportDM.DelFieldToDict: FieldName is not defined\r\n");
  // FindField gives null for an unknown name and deleting null does nothing, so a field may be
  // removed without checking that it exists.
  delete AReport->Dictionary().FindField(AFieldName);
}

void TEXLBaseReportDM::GetFieldValues(TDataSet* DataSet, const std::string& Fields, Variant& Value) {
  auto valueOf = [DataSet](const std::string& name) {
    return SameText(name, "nil") ? Unassigned : DataSet->FieldByName(name)->Value();
  };
  const std::vector<std::string> names = SplitString(Fields, ";");
  // One name gives the plain value and not an array of one, so a caller that passes a variable
  // list must test IsArray. "ID;nil;NAME" gives elements 0 to 2, with Unassigned at 1.
  if (names.size() <= 1) {
    Value = valueOf(Fields);
    return;
  }
  Value = VarArrayCreate(0, int(names.size()) - 1);
  for (size_t i = 0; i < names.size(); ++i) Value.PutElement(int(i), valueOf(names[i]));
}

// --- bands and groups ---------------------------------------------------------------------

TEXLReportBand* TEXLBaseReportDM::FindBand(const std::string& Name) const { return EXLReport->Bands().Find(Name); }

TEXLReportBand* TEXLBaseReportDM::GetBandByType(TEXLReportBandType BandType, int N) const {
  return EXLReport->Bands().ByType(BandType, N);
}

void TEXLBaseReportDM::SetBandRange(const std::string& Name, const std::string& Range) {
  TEXLReportBand* band = FindBand(Name);
  Assert(band != nullptr, "TEXLBaseReportDM.SetBandRange: \"" + Name + "\" band is not found");
  band->SetRange(Range);
}

void TEXLBaseReportDM::DeleteBand(const std::string& Name) {
  TEXLReportBand* band = FindBand(Name);
  Assert(band != nullptr, "\"" + Name + "\" band is not found\r\n");
  EXLReport->Bands().Delete(band);
}

void TEXLBaseReportDM::DeleteGroup(const std::string& Name) {
  TEXLReportBand* band = FindBand(Name);
  Assert(band != nullptr, "TEXLBaseReportDM.DeleteGroup: \"" + Name + "\" is not exists");
  EXLReport->Bands().DeleteGroup(band);
}

std::string TEXLBaseReportDM::GetGroupFooterNameEx(int Footer, int Header) {
  // GetGroupFooterNameEx(2, 1) gives "GroupFooter2 - GH1". The text must match the band names in
  // the template character for character to be of use with FindBand.
  return Format("GroupFooter%d - GH%d", {Footer, Header});
}

int TEXLBaseReportDM::GetRowInReport(int ATemplateRow, TEXLReportBand* ABand) {
  Assert(ABand != nullptr, "TEXLBaseReportDM.GetRowInReport: ABand = nil");
  // Programming hints for the report's author: the plain dialog, even when quiet.
  if (ABand->BandType() != xlrbtSummary) {
    MessageBox(nullptr, "TEXLBaseReportDM.GetRowInReport: Implementation while only for BandType = xlrbtSummary", "",
               MB_OK);
    return -1;
  }
  if (!Built) {
    MessageBox(nullptr,
               "TEXLBaseReportDM.GetRowInReport: RowInReport definition after creation of report - OnAfterBuild", "",
               MB_OK);
    return -1;
  }
  // The band's last template row is laid on LastRow and the others are counted back from it. With
  // a band on rows 18 to 20 and LastRow 120, template row 18 gives 120 + 18 - 20 = 118.
  // ATemplateRow is not checked against the band.
  return LastRow + ATemplateRow - ABand->Area().Row2;
}

// --- rows, columns and cells ----------------------------------------------------------------

void TEXLBaseReportDM::DeleteRow(int Row) {
  // Column A only serves to name the row. Before the build both sheets lose it, which keeps their
  // row numbers equal.
  for (TWorksheet* sheet : TargetSheets()) DeleteRows(sheet->Range("A" + IntToStr(Row)));
}

void TEXLBaseReportDM::DeleteColumn(const std::string& Letters) {
  for (TWorksheet* sheet : TargetSheets()) DeleteColumns(sheet->Range(Letters + "1"));
}

// Goes to the working sheet alone, even before the build, unlike the two deletions above.
void TEXLBaseReportDM::AutoFitRow(int Row) { AutoFitRows(EXLReport->Sheet().Range("A" + IntToStr(Row))); }

void TEXLBaseReportDM::SetRangeValuesEx(TEXLReport* AReport, const std::string& ARange, bool ByColumns,
                                        const Variant& Value) {
  const TXLArea area = ParseArea(ARange);
  for (TWorksheet* sheet : SheetsOf(*AReport)) {
    if (!Value.IsArray()) {
      SetRangeValue(sheet->Cells(area.Row1, area.Col1), Value);
      continue;
    }
    // The walk restarts at the top left cell for each sheet, so both get the same values. Over
    // A1:B2 four elements land in A1, B1, A2, B2, or with ByColumns in A1, A2, B1, B2.
    int col = area.Col1, row = area.Row1;
    for (int i = Value.ArrayLowBound(); i <= Value.ArrayHighBound(); ++i) {
      SetRangeValue(sheet->Cells(row, col), Value[i]);
      // The helpers advance col and row in place and return false at the end of the range. Surplus
      // elements are dropped, and cells left over when the array is shorter keep their content.
      if (!(ByColumns ? NextCellByCol(col, row, area.Row1, area.Row2, area.Col2)
                      : NextCellByRow(col, row, area.Col1, area.Row2, area.Col2)))
        break;
    }
  }
}

void TEXLBaseReportDM::SetCellsOfParser(const std::string& ARange, const TMyCellsParser& Parser) {
  const TXLArea area = ParseArea(ARange);
  Assert(area.Cols() == Parser.Count(),
         "TEXLBaseReportDM.SetCellsOfParser: CellsCount in ARange and ItemCount in ACellsParser is not equally\r\n"
         "ARange = " + ARange + " Columns.Count = " + IntToStr(area.Cols()) +
             "\r\nACellsParser.ColumnsCount = " + IntToStr(Parser.Count()) + "\r\n");
  const std::vector<TWorksheet*> sheets = TargetSheets();
  for (int c = 0; c < Parser.Count(); ++c) {
    const Variant value = Parser.Items(c)->GetValue();
    // An item without a value leaves its whole column of the range as it is instead of clearing
    // it.
    if (value.IsEmpty()) continue;
    for (int row = area.Row1; row <= area.Row2; ++row)
      for (TWorksheet* sheet : sheets) SetRangeValue(sheet->Cells(row, area.Col1 + c), value);
  }
}

int TEXLBaseReportDM::GetColumnNumber(const std::string& Letters) {
  const std::string s = UpperCase(Letters);
  // Gives 1 to 26 for A to Z and 0 for another character or a position past the end, so 0 doubles
  // as the "not a letter" test below.
  auto letter = [&](size_t i) { return i < s.size() && s[i] >= 'A' && s[i] <= 'Z' ? s[i] - 64 : 0; };
  if (s.size() == 1) return letter(0);
  // "AB" gives 1 * 26 + 2 = 28, while "IZ" would give 260 and is held at 256. A second character
  // that is no letter, as in "A1", leads to 0.
  if (letter(0) && letter(1)) return std::min(letter(0) * 26 + letter(1), 256);
  return 0;
}

std::string TEXLBaseReportDM::GetColumnName(int N) { return N < 1 ? std::string() : ColumnLetters(N); }

std::string TEXLBaseReportDM::GetCellAddress(int Row, int Col, bool AbsRow, bool AbsCol) {
  return CellAddress(Row, Col, AbsRow, AbsCol);
}

std::string TEXLBaseReportDM::GetNameFieldName(TDataSet* DataSet) { return FirstPresentField(DataSet, kNameFields); }

std::string TEXLBaseReportDM::GetIDFieldName(TDataSet* DataSet) { return FirstPresentField(DataSet, kIDFields); }

std::string TEXLBaseReportDM::GetAmountFieldName(TDataSet* DataSet) {
  return DataSet->FindField("AMOUNT") ? "AMOUNT" : "";
}

std::string TEXLBaseReportDM::GetMainItemName(TDataSet* DataSet) {
  const std::string idField = GetIDFieldName(DataSet), nameField = GetNameFieldName(DataSet);
  // This leaves before the controls are disabled and the cursor moves, so nothing has to be
  // restored.
  if (idField.empty() || nameField.empty() || DataSet->IsEmpty()) return {};
  DataSet->DisableControls();
  // The search moves the cursor, so the caller's record is remembered and found again below. If
  // the bookmark no longer holds, the data set is left on its first record.
  const TBookmark position = DataSet->GetBookmark();
  std::string name;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
    if (DataSet->FieldByName(idField)->AsString() == "1") {
      name = DataSet->FieldByName(nameField)->AsString();
      break;
    }
  if (DataSet->BookmarkValid(position))
    DataSet->GotoBookmark(position);
  else
    DataSet->First();
  DataSet->EnableControls();
  return name;
}

// --- number formats ---------------------------------------------------------------------------

std::string TEXLBaseReportDM::NumberFormatOf(int Digits) const {
  const TXLLocale& locale = EXLReport->Application().Locale;
  // With "," and "." as separators and two digits this gives "#,##0.00". The separators come from
  // the application's locale because the format text is written in local form.
  return Format("#%s##0%s%s", {locale.ThousandSeparator, locale.DecimalSeparator, StringOfChar('0', Digits)});
}

void TEXLBaseReportDM::SetNumberFormat(const std::string& Cell1, const std::string& Cell2, int Kind) {
  try {
    const std::string separator = EXLReport->Application().Locale.ListSeparator;
    // Callers join cells by ";" whatever the locale is, and the sheet's range text wants the
    // locale's own list separator.
    const std::string first = StringReplace(Cell1, ";", separator), last = StringReplace(Cell2, ";", separator);
    // An unknown kind throws only to reach the handler below, so it leaves the cells unchanged
    // like a bad address does.
    const std::string format = Kind == 0   ? EXLReport->Application().Locale.GeneralName
                               : Kind == 1 ? GetAmountFormat()
                               : Kind == 2 ? GetCurrencyFormat()
                               : Kind == 3 ? GetCostFormat()
                                           : throw EEXLError("number format kind");
    for (TWorksheet* sheet : TargetSheets()) sheet->Range(last.empty() ? first : first + ":" + last).SetNumberFormat(format);
  } catch (const Exception&) {
    // A cell text that is no range, or a kind without a format: the cells keep theirs.
  }
}

// --- blocks filled from data sets ----------------------------------------------------------------

void TEXLBaseReportDM::FillRangeFromDataSet(TDataSet* DataSet, std::string ARange, bool AutoFit) {
  FillRangeWithAmounts(DataSet, std::move(ARange), AutoFit, {}, {}, {});
}

void TEXLBaseReportDM::FillRangeWithAmounts(TDataSet* DataSet, std::string ARange, bool AutoFit,
                                            const std::string& AmountField, const std::string& NameField,
                                            const std::string& MainName) {
  // The values are read before the sheet is touched, because the references they come from stand
  // in the block that is about to be replaced.
  TBlockFill fill = ReadBlockFill(DataSet, ARange, AutoFit, AmountField, NameField, MainName);
  // Inside a pass the fill is only stored. The order check matters because EndBlockFills turns the
  // stored positions into a single edit, which takes them as rows of the sheet before the pass.
  if (FGatheringFills) {
    if (!FBlockFills.empty())
      Assert(fill.Block.Row1 > FBlockFills.back().Block.Row2,
             "TEXLBaseReportDM.FillRangeWithAmounts: the blocks of a pass go down without overlapping (" + ARange + ")");
    FBlockFills.push_back(std::move(fill));
    return;
  }
  // All copies at once, so a long data set costs one insertion.
  TWorksheet& sheet = EXLReport->Sheet();
  const int height = fill.Block.Rows();
  // The block stays as the source until its copies are written. For a block on rows 10 to 11 and 3
  // records, 6 rows go in at 12, the copies fill 12 to 17, and deleting 10 to 11 moves them up to
  // 10 to 15: a net gain of 4 rows.
  sheet.InsertRows(fill.Block.Row2 + 1, height * fill.Copies);
  WriteBlockFill(fill, fill.Block.Row1);
  sheet.DeleteRows(fill.Block.Row1, height);
  FinishBlockFill(fill, fill.Block.Row1);
  ClearCutCopyMode(EXLReport->Application());
}

TEXLBaseReportDM::TBlockFill TEXLBaseReportDM::ReadBlockFill(TDataSet* DataSet, const std::string& ARange, bool AutoFit,
                                                             const std::string& AmountField,
                                                             const std::string& NameField,
                                                             const std::string& MainName) {
  TBlockFill fill;
  fill.Block = ParseArea(ARange);
  fill.AutoFit = AutoFit;
  fill.MainName = MainName;
  TMyCellsParser parser;
  // -1: no column to look for.
  fill.NameCol = NameField.empty() ? -1 : 0;
  fill.AmountCol = AmountField.empty() ? -1 : 0;
  const std::string tag = "#" + DataSet->Name() + ".";
  // The two column numbers go in as 0 or -1. FinishBlockFill sets number formats only if both come
  // back above 0.
  parser.ParseRangeFindCols(DataSet->Owner(), EXLReport->Sheet().Range(ARange), tag + NameField, tag + AmountField,
                            fill.NameCol, fill.AmountCol);
  // Cells without a reference are left out, since copying the rows is enough for them. items and
  // Cells are filled together, so Values can be a flat list in the same order.
  std::vector<const TMyCellsParserItem*> items;
  for (int i = 0; i < parser.Count(); ++i)
    if (!parser.Items(i)->WorkText().empty()) {
      items.push_back(parser.Items(i));
      // The row is kept relative to the block because the block may have moved by the time it is
      // written. The column can stay absolute, as only rows are inserted and deleted.
      fill.Cells.emplace_back(parser.Items(i)->Row - fill.Block.Row1, parser.Items(i)->Col);
    }
  const int records = DataSet->IsEmpty() ? 0 : DataSet->RecordCount();
  // An empty data set still takes one copy, so the block keeps its place and its layout and only
  // the references are cleared.
  fill.Copies = std::max(records, 1);
  fill.Empty = records == 0;
  DataSet->First();
  // GetValue is called once the cursor stands on the record, so the values follow record by
  // record: 3 records with 2 references give 6 values. The data set is not moved back to its
  // former record afterwards.
  for (int i = 0; i < records && !DataSet->Eof(); ++i, DataSet->Next())
    for (const TMyCellsParserItem* item : items) fill.Values.push_back(item->GetValue());
  return fill;
}

// The caller must already have made Copies times the block's height of free rows directly below
// BlockRow, since the copies overwrite what is there. The block itself is left for the caller to
// delete.
void TEXLBaseReportDM::WriteBlockFill(const TBlockFill& Fill, int BlockRow) {
  TWorksheet& sheet = EXLReport->Sheet();
  const int height = Fill.Block.Rows(), first = BlockRow + height;
  const TXLRange source(sheet, WholeRows(BlockRow, height));
  for (int i = 0; i < Fill.Copies; ++i) source.Copy(TXLRange(sheet, WholeRows(first + i * height, height)));
  size_t value = 0;
  // A copy past the data set's end (it ended early) keeps the block's references.
  const int written = Fill.Empty ? 1 : int(Fill.Values.size() / std::max<size_t>(Fill.Cells.size(), 1));
  // Dividing the values by the references per copy gives the copies that have data: 6 values and 2
  // references make 3. The maximum with 1 avoids a division by zero for a block without
  // references, for which the loop is skipped.
  for (int copy = 0; copy < (Fill.Cells.empty() ? 0 : written); ++copy)
    for (auto [row, col] : Fill.Cells) {
      // With the block at row 10 and two rows high, the first copy starts at 12, so row 1 of copy
      // 1 is 12 + 2 + 1 = 15.
      const TXLRange cell = sheet.Cells(first + copy * height + row, col);
      if (Fill.Empty)
        cell.ClearContents();
      else
        SetRangeValue(cell, Fill.Values[value++]);
    }
}

void TEXLBaseReportDM::FinishBlockFill(const TBlockFill& Fill, int FilledRow) {
  TWorksheet& sheet = EXLReport->Sheet();
  // Limited to the block's own columns, unlike the copying, so cells beside the block get no
  // frame. Three copies of two rows from row 10 end at 10 + 6 - 1 = 15.
  const TXLArea filled{FilledRow, Fill.Block.Col1, FilledRow + Fill.Copies * Fill.Block.Rows() - 1, Fill.Block.Col2};
  if (Fill.AmountCol > 0 && Fill.NameCol > 0)
    for (int row = filled.Row1; row <= filled.Row2; ++row) {
      // The main item is recognised by the text now shown in the name column, so the values must
      // be written before this runs. Its amounts get the cost format, the others the amount
      // format.
      const bool main = sheet.Cells(row, Fill.NameCol).Text() == Fill.MainName;
      SetNumberFormat(CellAddress(row, Fill.AmountCol), "", main ? 3 : 1);
    }
  FrameRange(AreaAddress(filled), Fill.AutoFit);
}

void TEXLBaseReportDM::BeginBlockFills() {
  FBlockFills.clear();
  FGatheringFills = true;
}

void TEXLBaseReportDM::CancelBlockFills() {
  FBlockFills.clear();
  FGatheringFills = false;
}

void TEXLBaseReportDM::EndBlockFills() {
  // Gathering ends before the sheet is edited, so an error below cannot leave later fills being
  // stored instead of written.
  FGatheringFills = false;
  std::vector<TBlockFill> fills = std::move(FBlockFills);
  FBlockFills.clear();
  if (fills.empty()) return;
  TWorksheet& sheet = EXLReport->Sheet();
  // One insertion of every block's copies below the block, the copies
  // written, then one deletion of the blocks themselves.
  std::vector<TXLAxisEdit::TSpan> added, blocks;
  // The spans use the row numbers from before the pass. Take one-row blocks at 10 with 3 copies
  // and at 20 with 2: 3 rows go in at 11 and 2 at 21.
  for (const TBlockFill& fill : fills) added.push_back({fill.Block.Row2 + 1, fill.Block.Rows() * fill.Copies});
  const TXLAxisEdit insert = TXLAxisEdit::Insert(added, XLMaxRows);
  sheet.ApplyEdit(insert, true);
  for (const TBlockFill& fill : fills) {
    // The insertions above a block have moved it. In the example the first block stays at 10 and
    // the second is now at 23, so their copies are at 11 to 13 and 24 to 25.
    const int row = *insert.MapPoint(fill.Block.Row1);
    WriteBlockFill(fill, row);
    blocks.push_back({row, fill.Block.Rows()});
  }
  const TXLAxisEdit remove = TXLAxisEdit::Delete(blocks, XLMaxRows);
  sheet.ApplyEdit(remove, true);
  // The first copy's row is mapped, not the block's, because the block's own rows are gone. Rows
  // 11 and 24 become 10 and 22, just where single fills in turn would leave them.
  for (size_t i = 0; i < fills.size(); ++i)
    FinishBlockFill(fills[i], *remove.MapPoint(blocks[i].At + blocks[i].Count));
  ClearCutCopyMode(EXLReport->Application());
}

void TEXLBaseReportDM::FillRangeWithMainItem(TDataSet* DataSet, const std::string& ARange, bool AutoFit,
                                             const std::string& MainName) {
  // A field the data set lacks is passed as an empty name. The block is then filled as usual, but
  // its amounts keep the formats copied from the block.
  FillRangeWithAmounts(DataSet, ARange, AutoFit, GetAmountFieldName(DataSet), GetNameFieldName(DataSet), MainName);
}

void TEXLBaseReportDM::OutTotalDataSet(TDataSet* DataSet, const std::string& ARange, bool AutoFit) {
  // The main item decides between the two fills: without a record of ID 1, or without its name, no
  // row is singled out and no number format is set.
  const std::string main = GetMainItemName(DataSet);
  if (!main.empty())
    FillRangeWithMainItem(DataSet, ARange, AutoFit, main);
  else
    FillRangeFromDataSet(DataSet, ARange, AutoFit);
}

void TEXLBaseReportDM::FrameRange(const std::string& ARange, bool AutoFit) {
  TWorksheet& sheet = EXLReport->Sheet();
  const TXLArea area = ParseArea(ARange);
  if (AutoFit) AutoFitRows(TXLRange(sheet, area));
  auto takeEdge = [](const TXLRangeBorder& to, const TXLRangeBorder& from) {
    const int weight = from.Weight(), style = from.LineStyle(), color = from.ColorIndex();
    to.SetWeight(weight);
    to.SetLineStyle(style);
    to.SetColorIndex(color);
  };
  const TXLRange firstRow(sheet, TXLArea{area.Row1, area.Col1, area.Row1, area.Col2});
  const TXLRange lastRow(sheet, TXLArea{area.Row2, area.Col1, area.Row2, area.Col2});
  // The outer lines are taken from the side lines of the first row: the top from its left edge,
  // the bottom from its right edge. This runs after the fill because only then is the last row
  // known.
  takeEdge(firstRow.Borders(xlEdgeTop), sheet.Cells(area.Row1, area.Col1).Borders(xlEdgeLeft));
  takeEdge(lastRow.Borders(xlEdgeBottom), sheet.Cells(area.Row1, area.Col2).Borders(xlEdgeRight));
}

// --- totals ----------------------------------------------------------------------------------------

std::string TInserting::CurrentRange() const {
  // With columns B to F, FirstRow 12, Offset 4 and two rows this gives "B16:F17".
  const int row = FirstRow + Offset;
  return FirstCol + IntToStr(row) + ":" + LastCol + IntToStr(row + RowCount - 1);
}

// The constructor hands the item to this collection, which owns it from then on, so the reference
// must not be deleted by the caller while the list still uses it.
TInserting& TInsertingOrderList::Add() { return *new TInserting(this); }

void TInsertingOrderList::Execute() {
  int offset = 0;
  for (int i = 0; i < Count(); ++i) {
    TInserting* item = Items(i);
    item->Offset = offset;
    if (item->OnFill) item->OnFill(item, item->Copies);
    // Copies is read after OnFill, which may have changed it. One copy takes the place of the
    // block itself, so 2 rows with 3 copies push later blocks down by 4, and zero copies by none.
    // Creation order must therefore run from top to bottom.
    if (item->Copies > 0) offset += item->RowCount * (item->Copies - 1);
  }
}

void TEXLTotalOrderList::Execute() {
  FModule->BeginBlockFills();
  try {
    for (int i = 0; i < Count(); ++i) {
      TInserting* item = Items(i);
      item->Offset = 0;  // the rows stay where they are until the pass ends
      if (item->OnFill) item->OnFill(item, item->Copies);
    }
  } catch (...) {
    // Without this the module would go on gathering, and the next ordinary fill would never reach
    // the sheet.
    FModule->CancelBlockFills();
    throw;
  }
  FModule->EndBlockFills();
  // Only now do the offsets become real, so CurrentRange gives each block's place on the finished
  // sheet.
  int offset = 0;
  for (int i = 0; i < Count(); ++i) {
    Items(i)->Offset = offset;
    if (Items(i)->Copies > 0) offset += Items(i)->RowCount * (Items(i)->Copies - 1);
  }
}

TEXLTotalOrderList::TEXLTotalOrderList(TEXLBaseReportDM* Module) : FModule(Module) {
  // A TStringList applies its Duplicates setting only while it is sorted, so both lines are needed
  // for the duplicate error.
  FTotals.SetSorted(true);
  FTotals.Duplicates = TDuplicates::dupError;
}

// The hooked handlers hold a pointer to this list, so they must be off the component before it
// goes. An active list must be destroyed while its module and component still exist.
TEXLTotalOrderList::~TEXLTotalOrderList() { SetActive(false); }

void TEXLTotalOrderList::AddTotal(const std::string& Range, TDataSet* DataSet) {
  FTotals.AddObject(IntToStr(GetRangeFirstRow(Range)) + "=" + Range, DataSet);
}

void TEXLTotalOrderList::SetActive(bool Value) {
  // A second activation would save this list's own hook as the former handler, which would then
  // call itself without end.
  if (Value == FActive) return;
  FActive = Value;
  TEXLReport& report = *FModule->EXLReport;
  if (Value) {
    FAreas.clear();
    // Areas are matched to totals by index, so totals must be added before activation: a later one
    // would have no area and could shift the others in the sorted list.
    for (int i = 0; i < FTotals.Count(); ++i) FAreas.push_back(ParseArea(FTotals.ValueFromIndex(i)));
    FLastOutputRow.assign(FAreas.size(), 0);
    FFormerCellValue = report.OnSetCellValue;
    report.OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) { DoSetCellValue(b, t, o, c, v); };
    FFormerAfterBuild = report.OnAfterBuild;
    report.OnAfterBuild = [this](TEXLReport* s, TWorksheet& sheet, int r, int c) { DoAfterBuild(s, sheet, r, c); };
  } else {
    // The saved handlers overwrite whatever is set now, so when several objects hook the same
    // events they must unhook in reverse order.
    report.OnSetCellValue = std::move(FFormerCellValue);
    report.OnAfterBuild = std::move(FFormerAfterBuild);
    FFormerCellValue = nullptr;
    FFormerAfterBuild = nullptr;
  }
}

void TEXLTotalOrderList::DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value) {
  for (int i = 0; i < FTotals.Count(); ++i) {
    const TXLArea& area = FAreas[size_t(i)];
    if (TemplateRow < area.Row1 || TemplateRow > area.Row2) continue;
    // The first cell written of an output of the block's first row records
    // the block (whatever its first column holds).
    if (TemplateRow == area.Row1 && OutputRow != FLastOutputRow[size_t(i)]) {
      // The remaining cells of this output row now fail the test, so the block is recorded once
      // per output. A block printed at rows 20 and 40 gives two records.
      FLastOutputRow[size_t(i)] = OutputRow;
      Record(i, OutputRow);
    }
    // The block keeps its references for the filling after the build.
    if (Col >= area.Col1 && Col <= area.Col2)
      Value = XLValueToVariant(FModule->EXLReport->TemplateSheet().Value(TemplateRow, Col));
  }
  // The former handler runs last and sees the reference put back above, not the value the
  // component had computed for those cells.
  if (FFormerCellValue) FFormerCellValue(Band, TemplateRow, OutputRow, Col, Value);
}

void TEXLTotalOrderList::Record(int Total, int OutputRow) {
  const std::string range = FTotals.ValueFromIndex(Total);
  TInserting& item = Add();
  item.FirstCol = GetRangeFirstColStr(range);
  item.LastCol = GetRangeLastColStr(range);
  item.FirstRow = OutputRow;
  item.RowCount = GetRangeRowCount(range);
  item.OnFill = [this](TInserting* sender, int& copies) { Fill(sender, copies); };
  TDataSet* main = FModule->EXLReport->DataSet();
  // The main data set still stands on the record being output, which is why the bookmark is taken
  // here and not after the build. Without an active data set it stays null.
  FBookkeeping.push_back({&item, Total, main && main->Active() ? main->GetBookmark() : TBookmark()});
}

void TEXLTotalOrderList::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  // The former handler sees the sheet as built, before the totals move any rows.
  if (FFormerAfterBuild) FFormerAfterBuild(Sender, Sheet, Row, Col);
  Execute();
}

void TEXLTotalOrderList::Fill(TInserting* Sender, int& Copies) {
  // Handlers and DefaultOutTotal find their block through this pointer. It is cleared on both ways
  // out, so that GetMainDSFieldsValues can refuse a call from elsewhere.
  FCurrentInserting = Sender;
  try {
    const std::string templRange = GetTemplRangeOfInserting(Sender);
    if (OutTotalEvent)
      OutTotalEvent(this, templRange, Sender->CurrentRange(), Copies);
    else
      DefaultOutTotal(this, templRange, Sender->CurrentRange(), Copies, false);
  } catch (...) {
    FCurrentInserting = nullptr;
    throw;
  }
  FCurrentInserting = nullptr;
}

const TEXLTotalOrderList::TBookkeeping& TEXLTotalOrderList::FindBookkeeping(const TInserting* Item,
                                                                            const char* method) const {
  for (const TBookkeeping& entry : FBookkeeping)
    if (entry.Inserting == Item) return entry;
  Assert(false, std::string("TEXLTotalOrderList.") + method + ": vInd = -1");
  __builtin_unreachable();
}

TDataSet* TEXLTotalOrderList::GetDSOfInserting(const TInserting* Item) const {
  return static_cast<TDataSet*>(FTotals.Objects(FindBookkeeping(Item, "GetDSOfInserting").Total));
}

std::string TEXLTotalOrderList::GetTemplRangeOfInserting(const TInserting* Item) const {
  return FTotals.ValueFromIndex(FindBookkeeping(Item, "GetTemplRangeOfInserting").Total);
}

const TBookmark& TEXLTotalOrderList::GetFieldsOfInserting(const TInserting* Item) const {
  return FindBookkeeping(Item, "GetFieldsOfInserting").Bookmark;
}

void TEXLTotalOrderList::GetMainDSFieldsValues(const std::string& Fields, Variant& Value) {
  Assert(FCurrentInserting != nullptr,
         "TEXLTotalOrderList.GetMainDSFieldsValues: FCurrentInserting = nil\r\n"
         "function GetFieldsValues is necessary to use in \"OutTotalEvent\"");
  // Set first, so that a missing data set or a bookmark that no longer holds gives Unassigned and
  // not the caller's old value.
  Value = Unassigned;
  TDataSet* main = FModule->EXLReport->DataSet();
  const TBookmark& bookmark = GetFieldsOfInserting(FCurrentInserting);
  if (!main || bookmark.IsNull() || !main->BookmarkValid(bookmark)) return;
  main->DisableControls();
  // The data set is moved to the recorded record only for the reading, then put back if its former
  // position is still valid.
  const TBookmark position = main->GetBookmark();
  main->GotoBookmark(bookmark);
  TEXLBaseReportDM::GetFieldValues(main, Fields, Value);
  if (main->BookmarkValid(position)) main->GotoBookmark(position);
  main->EnableControls();
}

void TEXLTotalOrderList::DefaultOutTotal(TEXLTotalOrderList*, const std::string&, const std::string& Range, int& Copies,
                                         bool AutoFit) {
  TDataSet* data = GetDSOfInserting(FCurrentInserting);
  if (!data) return;
  FModule->OutTotalDataSet(data, Range, AutoFit);
  // An empty data set gives 0 here although its block keeps one cleared copy. Both count as no
  // added rows when Execute works out the offsets, so later blocks stay correctly placed.
  Copies = data->RecordCount();
}
