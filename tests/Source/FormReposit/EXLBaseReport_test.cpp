// The spreadsheet report module: period, printing and saving rules, the
// dictionary, band, cell and number-format helpers, and totals blocks
// inserted after the build.
#include "EXLBaseReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DBClient.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "SysUtils.h"
#include "TemplateSource.h"

namespace {

namespace fs = std::filesystem;

// A template of one data row, a group-less summary with two totals blocks.
const char* const kTemplate = R"tpl(sheet "S"
A1: "#Title"
A2: "#DS.NAME"
B2: "#DS.AMOUNT"
A3: "Итого"
B3: "#SUM(DS.AMOUNT)"
B4: "#T1.NAME"
C4: "#T1.AMOUNT"
B5: "#T2.NAME"
C5: "#T2.AMOUNT"
A6: "Конец"
)tpl";

// The dataset belongs to the owner, so nothing here deletes it, and its component name is what
// template expressions such as "#DS.NAME" and the later FindComponent calls go by. An empty row
// list gives an open dataset without records. After the loop the cursor stands on the last
// appended record, not the first.
TClientDataSet* MakeData(TComponent* owner, const char* name, std::initializer_list<std::pair<const char*, double>> rows) {
  auto* data = new TClientDataSet(owner);
  data->SetName(name);
  data->FieldDefs().Add("NAME", ftString, 40);
  data->FieldDefs().Add("AMOUNT", ftFloat);
  data->CreateDataSet();
  for (auto [n, a] : rows) data->AppendRecord({n, a});
  return data;
}

// Report is the same object as the base class's EXLReport, kept under its concrete type for the
// tests. The module owns it and the three datasets, so these pointers are never deleted here.
class TSheetReport : public TEXLBaseReportDM {
 public:
  explicit TSheetReport(TComponent* owner) : TEXLBaseReportDM(owner) {
    Report = new TEXLReport(this);
    Report->SetName("EXLReport");
    EXLReport = Report;
    DS = MakeData(this, "DS", {{"a", 1}, {"b", 2}});
    T1 = MakeData(this, "T1", {{"x", 10}, {"y", 20}, {"z", 30}});
    T2 = MakeData(this, "T2", {{"p", 5}, {"q", 6}});
    Report->SetDataSet(DS);
    Report->Bands().Add(xlrbtTitle, "A1:C1");
    Report->Bands().Add(xlrbtMasterData, "A2:C2");
    // The summary takes in the constant rows, both totals blocks and the closing row, so its last
    // template row is 6. The row arithmetic in the GetRowInReport test depends on that number.
    Report->Bands().Add(xlrbtSummary, "A3:C6");
  }
  TEXLReport* Report;
  TClientDataSet *DS, *T1, *T2;
};

class EXLBaseReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    FDir = fs::temp_directory_path() / ("zk_exlbase_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
    TWorkbook book;
    BuildTemplate(kTemplate, "test", book);
    book.SaveToFile((FDir / "Sheet.xlsx").string());
    M = CreateComponent<TSheetReport>(nullptr);
    M->TemplateFolder = FDir.string() + "/";
    M->SetTemplateFile("Sheet.xlsx");
  }
  void TearDown() override {
    // Freeing the module also frees what it owns, including datasets a test created with M as
    // their owner.
    M->Free();
    fs::remove_all(FDir);
  }
  // Out is the sheet the build writes and Templ the sheet it is built from. Edits made before a
  // build are expected on both, while row deletion after it is expected only on Out.
  TWorksheet& Out() { return M->Report->Sheet(); }
  TWorksheet& Templ() { return M->Report->TemplateSheet(); }

  TScriptedMessageBoxes FBoxes;
  fs::path FDir;
  TSheetReport* M = nullptr;
};

TEST_F(EXLBaseReportTest, PeriodInReverseIsRefusedAndTheOldOneStays) {
  M->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
  EXPECT_THROW(M->SetPeriod(EncodeDate(2024, 2, 2), EncodeDate(2024, 2, 1)), Exception);
  EXPECT_EQ(M->BeginDate, EncodeDate(2024, 1, 1));
  // The throw itself is proved above. This second call only reads the message, which must quote
  // both refused dates in the order they were passed.
  try {
    M->SetPeriod(EncodeDate(2024, 2, 2), EncodeDate(2024, 2, 1));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), Format(TranslateAplText(rstr_fmtmsg_ErrPeriod),
                                  {DateTimeToStr(EncodeDate(2024, 2, 2)), DateTimeToStr(EncodeDate(2024, 2, 1))}));
  }
}

TEST_F(EXLBaseReportTest, AutoPrintNeedsACopy) {
  // Zero copies leave printing off even with a printer index given, whereas an index of -1 with
  // two copies still switches it on. The oversized count of 40000 further down falls back to a
  // single copy.
  M->SetAutoPrint(0, 2);
  EXPECT_FALSE(M->AutoPrint);
  M->SetAutoPrint(2, -1);
  EXPECT_TRUE(M->AutoPrint);
  EXPECT_EQ(M->Copies, 2);
  M->SetAutoPrint(40000, 1);
  EXPECT_EQ(M->Copies, 1);
}

TEST_F(EXLBaseReportTest, SaveRefusesNamesWithoutAFileName) {
  // The three cases are no name at all, a folder without a file, and an extension without a base
  // name. The module is given a name because the message starts with it.
  for (const std::string name : {"", "/tmp/", "/tmp/.xlsx"}) {
    M->SetName("SheetReport");
    try {
      M->Save(name);
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "SheetReport.Save: \"" + name + "\" file is not define");
    }
  }
}

TEST_F(EXLBaseReportTest, SavesThroughATemporaryFileAndFillsTheStandardFields) {
  M->SetTitle("Отчет");
  const std::string target = (FDir / "Отчет 1.xlsx").string();
  ASSERT_TRUE(M->Save(target));
  EXPECT_EQ(M->GetSavedFileName(), (FDir / "Отчет_1.xlsx").string());  // blanks become "_"
  EXPECT_TRUE(M->IsPrepared());
  EXPECT_TRUE(M->IsBuilt());
  TWorkbook book;
  // The saved name is asked for instead of reusing target, since the blank was replaced and no
  // file exists under the requested name.
  book.LoadFromFile(M->GetSavedFileName());
  EXPECT_EQ(book.Sheet(0).Value(1, 1).String(), "Отчет");
  // The two data records take rows 2 and 3, so the summary's first row moves from template row 3
  // to row 4, where 1 + 2 gives 3.
  EXPECT_EQ(book.Sheet(0).Value(4, 2).Number(), 3);  // the summary's sum
}

TEST_F(EXLBaseReportTest, ColumnNumbersAndNames) {
  // Letters count in base 26 without regard to case: AA is 26 + 1 = 27 and IV is 9 * 26 + 22 =
  // 256. Larger columns are held at 256, and text that is empty or has a digit in it gives 0.
  const std::pair<const char*, int> numbers[] = {{"A", 1}, {"z", 26}, {"AA", 27}, {"IV", 256}, {"IW", 256},
                                                 {"ZZ", 256}, {"1", 0}, {"", 0}, {"A1", 0}};
  for (auto [letters, number] : numbers) EXPECT_EQ(TEXLBaseReportDM::GetColumnNumber(letters), number) << letters;
  EXPECT_EQ(TEXLBaseReportDM::GetColumnName(26), "Z");
  EXPECT_EQ(TEXLBaseReportDM::GetColumnName(27), "AA");
  // The reverse direction has no such ceiling: 702 is 26 * 26 + 26, hence ZZ.
  EXPECT_EQ(TEXLBaseReportDM::GetColumnName(702), "ZZ");
  EXPECT_EQ(TEXLBaseReportDM::GetCellAddress(12, 12, true, true), "$L$12");
  EXPECT_EQ(TEXLBaseReportDM::GetGroupFooterName(3), "GroupFooter3 - GH3");
}

TEST_F(EXLBaseReportTest, RangeValuesGoAlongRowsOrDownColumnsOnBothSheets) {
  const Variant five = VarArrayOf({1, 2, 3, 4, 5});
  M->SetRangeValues("H2:I3", five);
  // With the last argument true the values run down each column first: K2 = 1, K3 = 2, L2 = 3, L3
  // = 4. The call above fills H2, I2, H3, I3 in that order.
  M->SetRangeValues("K2:L3", five, true);
  for (TWorksheet* sheet : {&Templ(), &Out()}) {
    EXPECT_EQ(sheet->Value(2, 8).Number(), 1);
    EXPECT_EQ(sheet->Value(2, 9).Number(), 2);
    EXPECT_EQ(sheet->Value(3, 8).Number(), 3);
    EXPECT_EQ(sheet->Value(3, 9).Number(), 4);
    EXPECT_EQ(sheet->Value(3, 11).Number(), 2);
    EXPECT_EQ(sheet->Value(2, 12).Number(), 3);
    EXPECT_TRUE(sheet->Value(4, 8).IsEmpty());  // the fifth value has no cell
  }
}

TEST_F(EXLBaseReportTest, RowsDeletedAfterTheBuildLeaveTheTemplateAlone) {
  // Column H lies to the right of all template cells, so this deletion does not disturb the values
  // checked below.
  M->DeleteColumn("H");  // before the build: both sheets
  ASSERT_TRUE(M->Save((FDir / "r.xlsx").string()));
  const std::string templateText = Templ().Value(2, 1).String();
  // Row 2 of the output holds record "a". Once it is gone, record "b" moves up from row 3, while
  // template row 2 must still hold its expression.
  M->DeleteRow(2);
  EXPECT_EQ(Templ().Value(2, 1).String(), templateText);
  EXPECT_EQ(Out().Value(2, 1).String(), "b");
}

TEST_F(EXLBaseReportTest, RowInReportOnlyForTheSummaryAfterTheBuild) {
  M->SetQuiet(true);
  TEXLReportBand* summary = M->GetBandByType(xlrbtSummary, 1);
  // Before the build the summary's place is unknown, as it depends on the number of data rows, so
  // the call answers -1 and shows a box.
  EXPECT_EQ(M->GetRowInReport(4, summary), -1);
  ASSERT_EQ(FBoxes.Shown.size(), 1u);  // shown even when quiet
  EXPECT_EQ(FBoxes.Shown[0].Text,
            "TEXLBaseReportDM.GetRowInReport: RowInReport definition after creation of report - OnAfterBuild");
  EXPECT_EQ(M->GetRowInReport(2, M->FindBand("MasterData")), -1);
  EXPECT_EQ(FBoxes.Shown.size(), 2u);
  ASSERT_TRUE(M->Save((FDir / "r.xlsx").string()));
  // The summary ends the report, so its rows are counted back from the last one: template row r
  // lands on LastRow + r - 6. With two data rows the output ends at row 7, which puts template row
  // 4 on row 5 and row 6 on row 7.
  EXPECT_EQ(M->GetRowInReport(4, summary), M->LastRow + 4 - 6);
  EXPECT_EQ(Out().Value(M->GetRowInReport(6, summary), 1).String(), "Конец");
}

TEST_F(EXLBaseReportTest, MissingBandsAreProgrammingErrors) {
  // Lookups answer a missing band with nullptr, while the calls below that change a band or group
  // raise an assertion. The number given to GetBandByType counts from 1, so the only summary is
  // number 1 and number 2 finds nothing.
  EXPECT_EQ(M->FindBand("Nope"), nullptr);
  EXPECT_EQ(M->GetBandByType(xlrbtSummary, 2), nullptr);
  // Returns the assertion's text, or a fixed phrase when nothing was raised, so that a silent
  // success fails the comparison. Exceptions of other types pass through and fail the test.
  // Callers compare only the beginning of the text.
  auto message = [](auto action) {
    try {
      action();
    } catch (const EAssertionFailed& e) {
      return e.Message();
    }
    return std::string("no assertion");
  };
  EXPECT_TRUE(message([&] { M->DeleteGroup("GroupHeader1"); }).starts_with("TEXLBaseReportDM.DeleteGroup: \"GroupHeader1\" is not exists"));
  EXPECT_TRUE(message([&] { M->SetBandRange("X", "A1:B1"); }).starts_with("TEXLBaseReportDM.SetBandRange: \"X\" band is not found"));
  EXPECT_TRUE(message([&] { M->DeleteBand("X"); }).starts_with("\"X\" band is not found"));
  EXPECT_TRUE(message([&] { M->SetDictField("", "v"); }).starts_with("TEXLBaseReportDM.AddFieldToDict: FieldName is not defined"));
  M->DeleteBand("Title");
  EXPECT_EQ(M->FindBand("Title"), nullptr);
}

TEST_F(EXLBaseReportTest, DictionaryFieldsAndFieldValues) {
  M->SetDictField("X", "1");
  // Setting an existing field again replaces its value.
  M->SetDictField("X", "2");
  EXPECT_EQ(M->Report->Dictionary().FieldByName("X").Value, "2");
  M->DelDictField("X");
  EXPECT_EQ(M->Report->Dictionary().FindField("X"), nullptr);
  Variant v;
  // The cursor is still on the last appended record, so it has to be moved back for the values of
  // "a" to be read.
  M->DS->First();
  // The word nil holds a place in the list: its slot stays empty and the later values keep their
  // positions. A list of one name, as in the second call, gives a plain value instead of an array.
  TEXLBaseReportDM::GetFieldValues(M->DS, "NAME;nil;AMOUNT", v);
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(v[0].AsString(), "a");
  EXPECT_TRUE(v[1].IsEmpty());
  EXPECT_EQ(v[2].AsDouble(), 1);
  TEXLBaseReportDM::GetFieldValues(M->DS, "nil", v);
  EXPECT_TRUE(v.IsEmpty());
}

TEST_F(EXLBaseReportTest, MainItemIsTheRecordOfIDOne) {
  auto* data = new TClientDataSet(M);
  data->FieldDefs().Add("ID_SERVICE", ftInteger);
  data->FieldDefs().Add("SERVICE_NAME", ftString, 20);
  data->CreateDataSet();
  data->AppendRecord({3, "ДТ"});
  data->AppendRecord({1, "Рубли"});
  // The cursor is put on the record with ID 3, so the right name can only come from a search
  // through the records, and that search must bring the cursor back.
  data->First();
  EXPECT_EQ(TEXLBaseReportDM::GetMainItemName(data), "Рубли");
  EXPECT_EQ(data->RecNo(), 1);  // the position stays
  EXPECT_EQ(TEXLBaseReportDM::GetMainItemName(M->DS), "");  // no ID field
}

TEST_F(EXLBaseReportTest, NumberFormatsOfTheDigitsOnCellListsWithErrorsIgnored) {
  M->AmountDigits = 2;
  M->CostDigits = 0;
  // The bytes C2 A0 are a no-break space in UTF-8, used as the thousands separator. The decimal
  // comma stays even when there are no digits after it, as the cost format shows.
  EXPECT_EQ(M->GetAmountFormat(), "#\xC2\xA0##0,00");
  EXPECT_EQ(M->GetCostFormat(), "#\xC2\xA0##0,");
  // The last argument chooses the format, 1 for amounts and 3 for costs. A semicolon separates
  // single cells, so E3 between the two must stay as it was.
  M->SetNumberFormat("E2;E4", "", 1);
  M->SetNumberFormat("F2", "F3", 3);
  // A bad address and an unknown format number must both pass without an exception, and E2 must
  // keep the amount format it was given before.
  M->SetNumberFormat("nonsense", "", 1);
  M->SetNumberFormat("E2", "", 9);
  for (TWorksheet* sheet : {&Templ(), &Out()}) {
    EXPECT_EQ(sheet->Range("E2").NumberFormat(), M->GetAmountFormat());
    EXPECT_EQ(sheet->Range("E4").NumberFormat(), M->GetAmountFormat());
    EXPECT_NE(sheet->Range("E3").NumberFormat(), M->GetAmountFormat());
    EXPECT_EQ(sheet->Range("F3").NumberFormat(), M->GetCostFormat());
  }
}

TEST_F(EXLBaseReportTest, TotalsBlocksFilledAfterTheBuildMoveTheLaterOnesDown) {
  TEXLTotalOrderList totals(M);
  totals.AddTotal("B4:C4", M->T1);
  totals.AddTotal("B5:C5", M->T2);
  // A template range can be registered only once, even for another dataset.
  EXPECT_ANY_THROW(totals.AddTotal("B4:C4", M->T2));
  // The list works through the report's event handlers, so it has to be switched on before Save
  // runs the build.
  totals.SetActive(true);
  ASSERT_TRUE(M->Save((FDir / "t.xlsx").string()));
  ASSERT_EQ(totals.Count(), 2);
  EXPECT_EQ(totals.Items(0)->Copies, 3);
  EXPECT_EQ(totals.Items(1)->Offset, 2);  // RowCount 1 * (3 copies - 1)
  // Data rows 2-3, total 4, T1 from 5 (3 rows), T2 from 8 (2 rows), end 10.
  const char* names[] = {"x", "y", "z", "p", "q"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Out().Value(5 + i, 2).String(), names[i]) << i;
  EXPECT_EQ(Out().Value(10, 1).String(), "Конец");
  EXPECT_EQ(Out().Value(9, 3).Number(), 6);
}

// Blocks of different heights and record counts (2, none, 1, 3) below the
// built report, with merges and formulas inside and below them, a break, a
// name and a formula on another sheet.
void LayBlocks(TSheetReport& m) {
  TWorksheet& s = m.Report->Sheet();
  auto put = [&](const char* cell, const char* text) { s.Range(cell).SetValue(TXLValue(std::string(text))); };
  put("A20", "блок");
  put("B20", "#T2.NAME");
  put("C21", "#T2.AMOUNT");
  put("D20", "слито");
  s.Range("D20:E21").Merge();
  s.Range("F20").SetFormula("=C21*2");
  // The row height, the merge and the formula inside the first block check that a copied block
  // takes more than its values along.
  s.Range("A21").SetRowHeight(30);
  put("A22", "между");
  // This range ends on the row of the block that has no records, which makes it the case where a
  // range end falls inside an emptied block.
  s.Range("G22").SetFormula("=SUM(C20:C23)");
  put("B23", "#E0.NAME");
  put("C23", "#E0.AMOUNT");
  put("B25", "#T3.NAME");
  put("C27", "#T3.AMOUNT");
  s.Range("C26").SetFormula("=C27+C$22");
  put("B29", "#T1.NAME");
  put("C29", "#T1.AMOUNT");
  put("A31", "низ");
  s.Range("A31:C32").Merge();
  // The range and the single reference in the next formula both reach row 30, just below the last
  // block, so they must follow the rows inserted above it.
  s.Range("C33").SetFormula("=SUM(C20:C30)");
  s.Range("C34").SetFormula("=C30+C22");
  s.HPageBreaks().Add(s.Range("A31"));
  m.EXLReport->Sheet().Workbook().SetName("Blocks", s.Name() + "!$C$25:$C$30");
  TWorksheet& other = s.Workbook().AddSheet("Other");
  other.Range("A1").SetFormula("=" + s.Name() + "!C30");
  other.Range("A2").SetFormula("=SUM(" + s.Name() + "!C20:C32)");
}

// Each offset is the number of rows that earlier fills have pushed that block down. The two-row T2
// block with two records adds 2 rows, while the empty block keeps its one row and the single T3
// record fits its own, so filling step by step needs 0, 2, 2, 2. Within a pass the addresses are
// those of the untouched layout, and all offsets are 0.
void FillBlocks(TSheetReport& m, const int (&offsets)[4]) {
  auto rows = [](int first, int last) { return "A" + std::to_string(first) + ":F" + std::to_string(last); };
  m.FillRangeFromDataSet(m.T2, rows(20 + offsets[0], 21 + offsets[0]), false);
  // The dataset is found by component name, so it must have been created with this module as its
  // owner.
  m.FillRangeFromDataSet(dynamic_cast<TDataSet*>(m.FindComponent("E0")), rows(23 + offsets[1], 23 + offsets[1]), false);
  m.FillRangeFromDataSet(dynamic_cast<TDataSet*>(m.FindComponent("T3")), rows(25 + offsets[2], 27 + offsets[2]), false);
  m.FillRangeWithAmounts(m.T1, rows(29 + offsets[3], 29 + offsets[3]), false, "AMOUNT", "NAME", "y");
}

// Writes everything the two ways of filling could make different as text, so that one string
// comparison covers whole workbooks. Columns 1 to 7 reach G, the last one LayBlocks uses.
std::string DumpSheets(TWorkbook& book) {
  std::string out;
  for (int i = 0; i < book.SheetCount(); ++i) {
    TWorksheet& s = book.Sheet(i);
    out += "sheet " + s.Name() + "\n";
    for (int r = 1; r <= s.LastRow(); ++r) {
      out += std::to_string(r) + " h" + std::to_string(s.Range("A" + std::to_string(r)).RowHeight()) + ":";
      for (int c = 1; c <= 7; ++c) {
        TXLRange cell = s.Cells(r, c);
        out += " [" + cell.Text() + "|" + cell.Formula() + "|" + cell.NumberFormat();
        for (int edge : {xlEdgeTop, xlEdgeBottom}) out += "|" + std::to_string(cell.Borders(edge).LineStyle());
        out += "]";
      }
      out += "\n";
    }
    std::vector<std::string> merges;
    for (TXLArea m : s.Merges()) merges.push_back(AreaAddress(m));
    // Merges are sorted because the order in which they were made does not matter. Breaks and
    // names are written as stored, so their order is compared too.
    std::sort(merges.begin(), merges.end());
    for (const std::string& m : merges) out += "merge " + m + "\n";
    for (int b : s.RowBreaks()) out += "break " + std::to_string(b) + "\n";
  }
  for (const TXLDefinedName& n : book.Names()) out += "name " + n.Name + "=" + n.Formula + "\n";
  return out;
}

TEST_F(EXLBaseReportTest, BlocksOfAPassFilledByOneEditAsOneAfterAnother) {
  // Both modules must start from identical contents, so they go through the same steps and differ
  // only in the saved file's name. The blocks are laid after Save because they are written onto
  // the built sheet.
  auto built = [&](const char* file) {
    auto* m = CreateComponent<TSheetReport>(nullptr);
    m->TemplateFolder = FDir.string() + "/";
    m->SetTemplateFile("Sheet.xlsx");
    MakeData(m, "E0", {});
    MakeData(m, "T3", {{"w", 7}});
    EXPECT_TRUE(m->Save((FDir / file).string()));
    LayBlocks(*m);
    return m;
  };
  TSheetReport* one = built("one.xlsx");
  TSheetReport* pass = built("pass.xlsx");
  // One after another, each block given where the earlier ones left it.
  FillBlocks(*one, {0, 2, 2, 2});
  pass->BeginBlockFills();
  FillBlocks(*pass, {0, 0, 0, 0});
  TWorksheet& s = pass->Report->Sheet();
  EXPECT_EQ(s.Value(20, 2).String(), "#T2.NAME");  // nothing written before the pass ends
  pass->EndBlockFills();

  // This proves only that both ways agree. The fixed values below also catch an error they might
  // share.
  EXPECT_EQ(DumpSheets(s.Workbook()), DumpSheets(one->Report->Sheet().Workbook()));
  // Block 2 rows twice from 20, the empty block at 25, one copy from 27,
  // three lines from 31, the rows below from 34.
  EXPECT_EQ(s.Value(20, 2).String(), "p");
  EXPECT_EQ(s.Value(23, 3).Number(), 6);
  // The second copy starts two rows below the first, so the reference to C21 inside the block
  // becomes C23.
  EXPECT_EQ(s.Range("F22").Formula(), "=C23*2");
  EXPECT_EQ(s.Range("G24").Formula(), "=SUM(C20:C24)");  // the emptied block's own row left it
  EXPECT_TRUE(s.Value(25, 2).IsEmpty());
  EXPECT_EQ(s.Value(29, 3).Number(), 7);
  // The row marked absolute moves as well: inserting rows changes what is at C22, so C$22 has to
  // become C$24.
  EXPECT_EQ(s.Range("C28").Formula(), "=C29+C$24");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Value(31 + i, 2).String(), std::string(1, "xyz"[i])) << i;
  EXPECT_EQ(s.Range("C32").NumberFormat(), pass->GetCostFormat());  // the main item's line
  EXPECT_EQ(s.Range("C31").NumberFormat(), pass->GetAmountFormat());
  EXPECT_EQ(s.Value(35, 1).String(), "низ");
  EXPECT_EQ(s.Range("C37").Formula(), "=SUM(C20:C34)");
  EXPECT_EQ(s.Range("C38").Formula(), "=C34+C24");
  EXPECT_NE(std::find(s.Merges().begin(), s.Merges().end(), ParseArea("D22:E23")), s.Merges().end());
  EXPECT_NE(std::find(s.Merges().begin(), s.Merges().end(), ParseArea("A35:C36")), s.Merges().end());
  EXPECT_EQ(s.RowBreaks(), std::vector<int>{35});
  EXPECT_EQ(s.Workbook().FindName("Blocks")->Formula, "'S'!$C$27:$C$34");
  EXPECT_EQ(s.Workbook().SheetByName("Other").Range("A1").Formula(), "='S'!C34");
  EXPECT_EQ(s.Workbook().SheetByName("Other").Range("A2").Formula(), "=SUM('S'!C20:C36)");
  one->Free();
  pass->Free();
}

TEST_F(EXLBaseReportTest, BlocksOfAPassGoDownWithoutOverlapping) {
  ASSERT_TRUE(M->Save((FDir / "o.xlsx").string()));
  Out().SetValue(20, 2, TXLValue(std::string("#T1.NAME")));
  Out().SetValue(21, 2, TXLValue(std::string("#T2.NAME")));
  M->BeginBlockFills();
  M->FillRangeFromDataSet(M->T1, "B21:C21", false);
  // Within a pass blocks must be given from top to bottom, so row 20 after row 21 is refused at
  // once, not when the pass ends.
  EXPECT_THROW(M->FillRangeFromDataSet(M->T2, "B20:C20", false), EAssertionFailed);
  M->CancelBlockFills();
  M->EndBlockFills();  // nothing gathered is left
  EXPECT_EQ(Out().Value(20, 2).String(), "#T1.NAME");
  EXPECT_EQ(Out().Value(21, 2).String(), "#T2.NAME");
  EXPECT_EQ(Out().LastRow(), 21);
}

TEST_F(EXLBaseReportTest, TotalsListSwitchedOffGivesTheHandlersBack) {
  int cellValues = 0, afterBuilds = 0;
  M->Report->OnSetCellValue = [&](TEXLReportBand*, int, int, int, Variant&) { ++cellValues; };
  M->Report->OnAfterBuild = [&](TEXLReport*, TWorksheet&, int, int) { ++afterBuilds; };
  {
    // The inner scope destroys the list before the handlers are called again, so the counts below
    // also show that the report no longer calls into it.
    TEXLTotalOrderList totals(M);
    totals.SetActive(true);
    Variant v;
    M->Report->OnSetCellValue(nullptr, 1, 1, 1, v);
    EXPECT_EQ(cellValues, 1);  // chained
    totals.SetActive(false);
  }
  Variant v;
  M->Report->OnSetCellValue(nullptr, 1, 1, 1, v);
  M->Report->OnAfterBuild(M->Report, Out(), 1, 1);
  // One call came through the list and one directly. A handler that was lost would leave the count
  // at 1.
  EXPECT_EQ(cellValues, 2);
  EXPECT_EQ(afterBuilds, 1);
}

TEST_F(EXLBaseReportTest, FieldValuesOfTheMainDataSetOnlyInsideTheFillEvent) {
  TEXLTotalOrderList totals(M);
  Variant outside;
  EXPECT_THROW(totals.GetMainDSFieldsValues("NAME", outside), EAssertionFailed);
  totals.AddTotal("B4:C4", M->T1);
  std::vector<std::string> ranges;
  // The event gets the block's template range and its place in the output, and sets the number of
  // copies through the reference.
  totals.OutTotalEvent = [&](TEXLTotalOrderList* sender, const std::string& templ, const std::string& range, int& copies) {
    Variant name;
    sender->GetMainDSFieldsValues("NAME", name);
    EXPECT_EQ(name.AsString(), "b");  // the last record when the summary was written
    ranges.push_back(templ + " " + range);
    copies = 1;
  };
  totals.SetActive(true);
  ASSERT_TRUE(M->Save((FDir / "e.xlsx").string()));
  ASSERT_EQ(ranges.size(), 1u);
  // Two data records in place of one template row push the summary down by one, so the block of
  // template row 4 is reported at row 5.
  EXPECT_EQ(ranges[0], "B4:C4 B5:C5");
}

}  // namespace
