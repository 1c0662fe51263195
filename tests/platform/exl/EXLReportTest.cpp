/*
 * Builds workbooks from small text templates through a report object and checks the saved files by
 * reading them back. The fixture holds one data set named DS and one report; a test writes a
 * template, attaches bands and dictionary texts, appends records, calls Show and compares cells,
 * formulas, formats, merges and print areas. Other tests put a recorder in place of the
 * process-wide command runner, or run the real shell and look at what it received. Bands,
 * dictionary and records must be in place before Show. Failures are checked from two sides: the
 * text of the error and what is left on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "DBClient.h"
#include "EXLReport.h"
#include "ExlTestFolder.h"
#include "MessageBoxService.h"
#include "TemplateSource.h"

namespace fs = std::filesystem;

namespace {

// The grouped template most tests build: title, client header, data row,
// client footer, summary.
const char* const GroupedTemplate = R"tpl(
style money: format="#,##0.00" border=thin
sheet "Rep"
col B 20
row 5 22
merge A1:C1
merge A4:B4
A1: "#Title"
A2: "Период: #dt1 - #DT2"
A4: "H1 #DS.CLIENT"
A5: "D #DS.SERVICE"
B5 money: "#DS.AMOUNT"
C5: =B5*2
A6: "F1 #DS.CLIENT"
B6 money: "#SUM(DS.AMOUNT)"
A8: "S"
B8 money: "#sum(ds.amount)"
A10: "not a band #Nobody"
print-area A1:C8
)tpl";

// Members are destroyed in reverse order, so Module goes before App. Rep and DS are created with
// Module as their owner and are freed with it, while the application handed to the report still
// exists. Tests can therefore use the raw pointers without deleting them.
class EXLReportTest : public ExlFolderTest {
 protected:
  void SetUp() override {
    ExlFolderTest::SetUp();
    DS = new TClientDataSet(&Module);
    // Tags find a data set by its component name, so #DS.AMOUNT depends on this name as well as on
    // the field names below.
    DS->SetName("DS");
    DS->FieldDefs().Add("CLIENT", ftString, 40);
    DS->FieldDefs().Add("SERVICE", ftString, 40);
    DS->FieldDefs().Add("AMOUNT", ftFloat);
    DS->CreateDataSet();
    Rep = new TEXLReport(&Module, App);
    Rep->SetDataSet(DS);
  }
  // Saves the template as a real workbook file, so the report has to load it from disk. A second
  // call under the same name replaces the first file, which the test of a template edited on disk
  // relies on.
  std::string MakeTemplate(const std::string& text, const std::string& name = "tmpl.xlsx") {
    TWorkbook book(App);
    BuildTemplate(text, name, book);
    std::string file = PathOf(name);
    book.SaveToFile(file);
    return file;
  }

  // The grouped template with its bands and three records of two clients.
  void UseGroupedReport() {
    Rep->SetTemplate(MakeTemplate(GroupedTemplate));
    Rep->Title = "Отчёт";
    Rep->Dictionary().Add("DT1", "01.01");
    Rep->Dictionary().Add("DT2", "31.01");
    TEXLReportBands& bands = Rep->Bands();
    // The order of these calls does not decide the output: the collection keeps its bands by type,
    // title first. The footer is added before its header because SetFooter takes its address, so
    // both references must stay valid while more bands are added.
    bands.Add(xlrbtSummary, "A8:C8");
    bands.Add(xlrbtMasterData, "A5:C5");
    TEXLReportBand& footer = bands.Add(xlrbtGroupFooter, "A6:C6", 1);
    TEXLReportBand& header = bands.Add(xlrbtGroupHeader, "A4:C4", 1);
    header.KeyField = "CLIENT";
    header.SetFooter(&footer);
    bands.Add(xlrbtTitle, "A1:C2");
    Rep->Dictionary().Add("Title", "Отчёт");
    // The amounts give the sums the tests look for: 10 + 5.5 = 15.5 for the first client, 2 for
    // the second, 17.5 in all. Records of one client stand together because a change of the key
    // field closes the group.
    DS->AppendRecord({"Альфа", "Бензин", 10.0});
    DS->AppendRecord({"Альфа", "Дизель", 5.5});
    DS->AppendRecord({"Бета", "Газ", 2.0});
  }

  // The grouped report afresh, for each case of a table.
  void ResetGroupedReport() {
    // UseGroupedReport adds to what is already there, so without these three calls a second use
    // would double the bands, texts and records. It also sets the template anew, which drops edits
    // a case made to the template sheet in memory. Event handlers on Rep are not reset, so a
    // handler set by one case is still there for the next.
    Rep->Bands().Clear();
    Rep->Dictionary().Clear();
    DS->EmptyDataSet();
    UseGroupedReport();
  }

  // Builds into a file and reads it back.
  std::unique_ptr<TWorkbook> BuildAndRead(const std::string& name = "out.xlsx") {
    std::string file = PathOf(name);
    // Show saves and the workbook is loaded again from the file, so the tests compare what was
    // really written and not the report's own sheet in memory.
    Rep->Show(file);
    auto book = std::make_unique<TWorkbook>(App);
    book->LoadFromFile(file);
    return book;
  }

  static std::vector<std::string> ColumnA(const TWorksheet& sheet) {
    std::vector<std::string> texts;
    for (int r = 1; r <= sheet.LastRow(); ++r) {
      // A cell without text gives an empty entry instead of being skipped, so entry i stays row i
      // + 1 of the sheet.
      TXLValue v = sheet.Value(r, 1);
      texts.push_back(v.IsString() ? v.String() : "");
    }
    return texts;
  }

  TEXLApplication App;
  TComponent Module{nullptr};
  TClientDataSet* DS = nullptr;
  TEXLReport* Rep = nullptr;
};

// ---------------------------------------------------------------------------
// Building

TEST_F(EXLReportTest, GroupedReportWritesBandsValuesFormatsAndMerges) {
  // Output rows: 1-2 title, 3 header, 4-5 data, 6 footer for the first client, 7-9 the same for
  // the second with one record, 10 summary. Template rows 7 and 10 belong to no band, so they are
  // not written, and the unknown name #Nobody in row 10 raises nothing.
  UseGroupedReport();
  int afterRow = 0, afterCol = 0;
  Rep->OnAfterBuild = [&](TEXLReport*, TWorksheet& sheet, int row, int col) {
    afterRow = row, afterCol = col;
    EXPECT_EQ(&sheet, &Rep->Sheet());
  };
  auto book = BuildAndRead();
  ASSERT_EQ(book->SheetCount(), 1);
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Name(), "Rep");
  EXPECT_EQ(ColumnA(s), (std::vector<std::string>{"Отчёт", "Период: 01.01 - 31.01", "H1 Альфа", "D Бензин",
                                                  "D Дизель", "F1 Альфа", "H1 Бета", "D Газ", "F1 Бета", "S"}));
  EXPECT_EQ(s.Value(4, 2), TXLValue(10.0));  // a lone tag keeps the field's type
  EXPECT_EQ(s.Value(5, 2), TXLValue(5.5));
  EXPECT_EQ(s.Range("C5").Formula(), "=B5*2");  // the formula moved with its row
  EXPECT_EQ(s.Value(5, 3), TXLValue(11.0));
  EXPECT_EQ(s.Value(6, 2), TXLValue(15.5));  // the group's sum
  EXPECT_EQ(s.Value(9, 2), TXLValue(2.0));
  EXPECT_EQ(s.Value(10, 2), TXLValue(17.5));  // the report's sum
  // NumberFormat answers in the application's locale: the template's #,##0.00 comes back with a
  // no-break space (bytes C2 A0) between thousands and a comma before the decimals.
  EXPECT_EQ(s.Range("B4").NumberFormat(), "#\xC2\xA0##0,00");
  EXPECT_EQ(s.Range("B4").Borders(xlEdgeBottom).Weight(), xlThin);
  // The height was given to template row 5, the data row, and has moved with it to output row 4.
  EXPECT_EQ(s.Range("A4").RowHeight(), 22);
  EXPECT_DOUBLE_EQ(s.Range("B1").ColumnWidth(), 20);
  EXPECT_EQ(s.Range("B1").MergeArea().Address(), "A1:C1");
  EXPECT_EQ(s.Range("B3").MergeArea().Address(), "A3:B3");  // a header merge, once per client
  EXPECT_EQ(s.Range("B7").MergeArea().Address(), "A7:B7");
  EXPECT_EQ(s.PageSetup().PrintArea(), "$A$1:$C$10");  // stretched over the output
  EXPECT_EQ(afterRow, 10);
  EXPECT_EQ(afterCol, 3);
  // A band remembers the output rows it was written to. The header came once per client, at rows 3
  // and 7.
  EXPECT_EQ(Rep->Bands().Find("GroupHeader1")->OutputRows(), (std::vector<int>{3, 7}));
  EXPECT_EQ(Rep->Bands().Find("Summary")->OutputRows(), std::vector<int>{10});
  EXPECT_TRUE(Rep->Built());
}

// A footer is written while the group's last record is still current, so "F2 x last 2" shows
// amount 2 and not the 4 of the next group. When the client changes from A to B the service stays
// "y", yet the inner group closes and opens again, because closing an outer group closes the inner
// one too. The sums restart per group: 3 and 4 inside, 7 and 8 outside, 15 in the summary.
TEST_F(EXLReportTest, TwoGroupLevelsOpenOuterFirstAndCloseInnerFirstOnTheGroupsLastRecord) {
  Rep->SetTemplate(MakeTemplate(R"tpl(
sheet "G"
A1: "H1 #DS.CLIENT"
A2: "H2 #DS.SERVICE"
A3: "D #DS.AMOUNT"
A4: "F2 #DS.SERVICE last #DS.AMOUNT sum #SUM(DS.AMOUNT)"
A5: "F1 #DS.CLIENT sum #SUM(DS.AMOUNT)"
A6: "S #SUM(DS.AMOUNT)"
)tpl"));
  TEXLReportBands& b = Rep->Bands();
  TEXLReportBand& h1 = b.Add(xlrbtGroupHeader, "A1:A1", 1);
  TEXLReportBand& h2 = b.Add(xlrbtGroupHeader, "A2:A2", 2);
  b.Add(xlrbtMasterData, "A3:A3");
  // The last argument of Add is the group level. Header and footer of a level carry the same
  // number, and SetFooter ties the two bands together.
  h2.SetFooter(&b.Add(xlrbtGroupFooter, "A4:A4", 2));
  h1.SetFooter(&b.Add(xlrbtGroupFooter, "A5:A5", 1));
  b.Add(xlrbtSummary, "A6:A6");
  h1.KeyField = "CLIENT";
  h2.KeyField = "SERVICE";
  DS->AppendRecord({"A", "x", 1.0});
  DS->AppendRecord({"A", "x", 2.0});
  DS->AppendRecord({"A", "y", 4.0});
  DS->AppendRecord({"B", "y", 8.0});
  auto book = BuildAndRead();
  EXPECT_EQ(ColumnA(book->Sheet(0)), (std::vector<std::string>{
                                         "H1 A", "H2 x", "D 1", "D 2", "F2 x last 2 sum 3",  //
                                         "H2 y", "D 4", "F2 y last 4 sum 4", "F1 A sum 7",   //
                                         "H1 B", "H2 y", "D 8", "F2 y last 8 sum 8", "F1 B sum 8", "S 15"}));
}

TEST_F(EXLReportTest, RecordsFollowTheDataSetsCurrentIndexOrder) {
  UseGroupedReport();
  // This record is appended after the second client's. Only the index brings it back beside its
  // client; in order of entry the key would change once more and open a third group.
  DS->AppendRecord({"Альфа", "Керосин", 1.0});
  DS->SetIndexFieldNames("CLIENT;SERVICE");
  // Without the title band the first group starts at output row 1, so the first five entries are
  // exactly that group.
  Rep->Bands().Delete(Rep->Bands().Find("Title"));
  auto book = BuildAndRead();
  std::vector<std::string> a = ColumnA(book->Sheet(0));
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 5),
            (std::vector<std::string>{"H1 Альфа", "D Бензин", "D Дизель", "D Керосин", "F1 Альфа"}));
}

// With no records no group opens, so headers, data and footers are left out. The summary follows
// the two title rows directly as row 3, and its sum is a numeric 0, not an empty cell.
TEST_F(EXLReportTest, EmptyDataSetGivesTitleAndSummaryWithZeroSums) {
  UseGroupedReport();
  DS->EmptyDataSet();
  auto book = BuildAndRead();
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(ColumnA(s), (std::vector<std::string>{"Отчёт", "Период: 01.01 - 31.01", "S"}));
  EXPECT_EQ(s.Value(3, 2), TXLValue(0.0));
}

// A band is written from its own range, whatever other bands cover the same template rows. Title
// A1:B2 gives output rows 1-2, data A2:B3 gives 3-4 and 5-6 for the two records, and summary A3:B4
// gives 7-8, so template row 3 appears three times.
TEST_F(EXLReportTest, MultiRowAndOverlappingBandsRepeatEveryRow) {
  Rep->SetTemplate(MakeTemplate(R"tpl(
sheet "M"
A1: "title"
A2: "#DS.SERVICE"
A3: "second line"
B3: "#DS.AMOUNT"
A4: "shared"
)tpl"));
  Rep->Bands().Add(xlrbtTitle, "A1:B2");      // overlaps the data band by a row; shows the first record
  Rep->Bands().Add(xlrbtMasterData, "A2:B3");
  Rep->Bands().Add(xlrbtSummary, "A3:B4");    // and the summary overlaps it too
  DS->AppendRecord({"c", "s1", 1.0});
  DS->AppendRecord({"c", "s2", 2.0});
  auto book = BuildAndRead();
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(ColumnA(s), (std::vector<std::string>{"title", "s1", "s1", "second line", "s2", "second line",
                                                  "second line", "shared"}));
  EXPECT_EQ(s.Value(6, 2), TXLValue(2.0));
  EXPECT_EQ(s.Value(7, 2), TXLValue(2.0));  // the summary sees the last record
}

// The detail header belongs to the details of one master record: s1 has two, so "totals" is
// written once above them; s2 has none, so neither the header nor a detail row follows it.
TEST_F(EXLReportTest, DetailBandsFollowEachMasterRecordWithItsDetails) {
  Rep->SetTemplate(MakeTemplate(R"tpl(
sheet "D"
A1: "M #DS.SERVICE"
A2: "totals"
A3: "T #Det.NAME #Det.QTY"
)tpl"));
  auto* det = new TClientDataSet(&Module);
  det->SetName("Det");
  det->FieldDefs().Add("SERVICE", ftString, 40);
  det->FieldDefs().Add("NAME", ftString, 40);
  det->FieldDefs().Add("QTY", ftInteger);
  det->CreateDataSet();
  det->SetIndexFieldNames("SERVICE");
  det->AppendRecord({"s1", "a", 1});
  det->AppendRecord({"s1", "b", 2});
  auto* source = new TDataSource(&Module);
  source->SetDataSet(DS);
  // The link narrows Det to the records whose SERVICE equals that of the current DS record. The
  // index on SERVICE set above is what the master field is matched against.
  det->SetMasterSource(source);
  det->SetMasterFields("SERVICE");
  Rep->Bands().Add(xlrbtMasterData, "A1:A1");
  Rep->Bands().Add(xlrbtDetailHeader, "A2:A2");
  Rep->Bands().Add(xlrbtDetailData, "A3:A3").DataSet = det;
  DS->AppendRecord({"c", "s1", 1.0});
  DS->AppendRecord({"c", "s2", 2.0});
  auto book = BuildAndRead();
  EXPECT_EQ(ColumnA(book->Sheet(0)),
            (std::vector<std::string>{"M s1", "totals", "T a 1", "T b 2", "M s2"}));
}

// The rows counted before a build are the rows the build writes: title,
// a header and a footer per group, the data and detail rows, the summary.
TEST_F(EXLReportTest, CountedRowsAreTheRowsTheBuildWrites) {
  // Data runs inside the loop after the report has been reset, so it changes a fresh set of two
  // clients and three records. Rows is written out as a sum, one term per kind of band, to show
  // where the count comes from.
  struct TCase {
    const char* Name;
    std::function<void()> Data;
    int Rows;
  };
  const std::vector<TCase> cases = {
      // 2 title rows, 2 clients of (header, footer), 3 records, 1 summary row
      {"two clients", [] {}, 2 + 2 * 2 + 3 + 1},
      {"no records", [this] { DS->EmptyDataSet(); }, 2 + 1},
      {"a client a record",
       [this] {
         // Each of the two new clients brings one record and with it a header and a footer: 2 + 4
         // * 2 + 5 + 1 = 16 rows.
         DS->AppendRecord({"Гамма", "Газ", 1.0});
         DS->AppendRecord({"Дельта", "Газ", 1.0});
       },
       2 + 4 * 2 + 5 + 1},
      {"details under each record",
       [this] {
         auto* det = new TClientDataSet(&Module);
         det->SetName("Det");
         det->FieldDefs().Add("SERVICE", ftString, 40);
         det->FieldDefs().Add("QTY", ftInteger);
         det->CreateDataSet();
         det->SetIndexFieldNames("SERVICE");
         // Matched to the three master records, these give two detail rows for the first, none for
         // the second and one for the third: 2 + 2 * 2 + 3 + 3 + 1 = 13 rows.
         for (const char* service : {"Бензин", "Бензин", "Газ"}) det->AppendRecord({service, 1});
         auto* source = new TDataSource(&Module);
         source->SetDataSet(DS);
         det->SetMasterSource(source);
         det->SetMasterFields("SERVICE");
         // Row 9 is empty in the grouped template, so the detail band can use it without touching
         // another band. The change is made to the template sheet in memory; the file stays as it
         // was.
         Rep->TemplateSheet().Range("A9").SetValue("#Det.QTY");
         Rep->Bands().Add(xlrbtDetailData, "A9:A9").DataSet = det;
       },
       2 + 2 * 2 + 3 + 3 + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetGroupedReport();
    c.Data();
    // Counted before the build, then compared with the report's last row and with the sheet read
    // back. Counting must also leave the data set ready for the build that follows.
    const int counted = Rep->CountRows();
    EXPECT_EQ(counted, c.Rows);
    auto book = BuildAndRead(std::string(c.Name) + ".xlsx");
    EXPECT_EQ(Rep->LastRow(), counted);
    EXPECT_EQ(book->Sheet(0).LastRow(), counted);
  }
}

// A report one row longer than its sheet may take is refused before a row
// is written, and leaves no file; one that fits exactly is built.
TEST_F(EXLReportTest, ABuildPastTheSheetsLastRowIsRefusedAndLeavesNoFile) {
  UseGroupedReport();
  const int rows = Rep->CountRows();
  // The grouped report takes 10 rows, so a limit of 9 is one too few and a limit of 10 fits
  // exactly. The same report object is used for both, so a refused build must leave it able to
  // build again.
  Rep->MaxRows = rows - 1;
  const std::string file = PathOf("long.xlsx");
  try {
    Rep->Show(file);
    // ADD_FAILURE records the failure and goes on, where FAIL would return from the test and skip
    // the checks below.
    ADD_FAILURE() << "no exception";
  } catch (const EEXLError& e) {
    EXPECT_NE(e.Message().find("does not fit the sheet"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(std::to_string(rows - 1)), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(fs::exists(file));
  Rep->MaxRows = rows;
  Rep->Show(file);
  EXPECT_EQ(Rep->LastRow(), rows);
  EXPECT_TRUE(fs::exists(file));
}

// ---------------------------------------------------------------------------
// Tags and events

TEST_F(EXLReportTest, TagsMixWithTextAndResolveThroughDictionaryEventAndDataSetLookups) {
  // One data row covers the kinds of tags: names without a dot go to the event and the dictionary,
  // names with a dot to a data set and its field. A # followed by a blank or a digit is plain text
  // and stays as written.
  Rep->SetTemplate(MakeTemplate(R"tpl(
sheet "T"
A1: "#client: #DS.SERVICE/#DS.AMOUNT, #Extra!"
B1: "#DS.AMOUNT"
C1: "#ds_2.code#DS.SERVICE"
D1: "#Other.CODE"
E1: "# not a tag, #1 neither"
F1: "#DS.CLIENT"
)tpl"));
  auto* ds2 = new TClientDataSet(&Module);  // found among the owner's components
  ds2->SetName("DS_2");
  ds2->FieldDefs().Add("CODE", ftString, 10);
  ds2->CreateDataSet();
  ds2->AppendRecord({"K7"});
  // With no owner this data set is not among the module's components, so DataSetLookup is what
  // makes #Other.CODE resolve.
  TClientDataSet other(nullptr);  // found through the module's lookup
  other.SetName("Other");
  other.FieldDefs().Add("CODE", ftInteger);
  other.CreateDataSet();
  other.AppendRecord({42});
  Rep->DataSetLookup = [&](const std::string& name) { return name == "Other" ? &other : nullptr; };
  Rep->Dictionary().Add("CLIENT", "Альфа");
  std::vector<std::string> asked;
  Rep->OnGetFieldValue = [&](TEXLReport* sender, const std::string& name, Variant& value) {
    EXPECT_EQ(sender, Rep);
    asked.push_back(name);
    // False means "not mine" and hands the name on. The event is asked about "client" although the
    // dictionary has it, and the false answer lets the dictionary text through; "Extra" is
    // answered here and nowhere else.
    if (name != "Extra") return false;
    value = "!!";
    return true;
  };
  Rep->Bands().Add(xlrbtMasterData, "A1:F1");
  DS->AppendRecord({Null, "Газ", 2.5});
  auto book = BuildAndRead();
  TWorksheet& s = book->Sheet(0);
  // Inside a text the amount is written in the locale's form, 2,5. The last tag gives "!!" and the
  // template's own "!" follows it, which makes three.
  EXPECT_EQ(s.Value(1, 1), TXLValue("Альфа: Газ/2,5, !!!"));
  // Alone in its cell the same tag gives the number 2.5, not a text.
  EXPECT_EQ(s.Value(1, 2), TXLValue(2.5));
  EXPECT_EQ(s.Value(1, 3), TXLValue("K7Газ"));
  EXPECT_EQ(s.Value(1, 4), TXLValue(42.0));
  EXPECT_EQ(s.Value(1, 5), TXLValue("# not a tag, #1 neither"));
  EXPECT_TRUE(s.Value(1, 6).IsEmpty());  // a Null field writes nothing
  EXPECT_EQ(asked, (std::vector<std::string>{"client", "Extra"}));
}

// OnSetCellValue comes before a value is stored and can replace it; OnFormatCell comes for cells
// that received something. Summary cell C8 is empty in the template but is filled by the first
// event, so the second is called for it, while the blank B2 of the title is passed over.
TEST_F(EXLReportTest, CellEventsSeeBandRowsAndColumnsAndMayReplaceValues) {
  UseGroupedReport();
  struct TSeen {
    std::string Band;
    int TemplateRow, OutputRow, Col;
  };
  std::vector<TSeen> set, formatted;
  Rep->OnSetCellValue = [&](TEXLReportBand* band, int templateRow, int outputRow, int col, Variant& value) {
    set.push_back({band->DisplayName(), templateRow, outputRow, col});
    // A text put into a cell replaces the template's tag. Output rows 4 and 8 are the first record
    // of either client.
    if (band->BandType() == xlrbtMasterData && col == 1) value = "row " + std::to_string(outputRow);
    if (band->BandType() == xlrbtSummary && col == 3) value = "=B10+1";  // a formula in the user's form
  };
  Rep->OnFormatCell = [&](TEXLReportBand* band, const Variant&, TWorksheet& sheet, int col, int row, int templateRow) {
    formatted.push_back({band->DisplayName(), templateRow, row, col});
    EXPECT_EQ(&sheet, &Rep->Sheet());
  };
  auto book = BuildAndRead();
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Value(4, 1), TXLValue("row 4"));
  EXPECT_EQ(s.Value(8, 1), TXLValue("row 8"));
  EXPECT_EQ(s.Range("C10").Formula(), "=B10+1");
  // The formula refers to output rows, not template rows: B10 holds the total 17.5, so the result
  // is 18.5.
  EXPECT_EQ(s.Value(10, 3), TXLValue(18.5));
  // Every cell of every band passes the value event, empty ones included.
  EXPECT_EQ(set.size(), 10u * 3u);
  auto has = [](const std::vector<TSeen>& list, const std::string& band, int t, int o, int c) {
    return std::any_of(list.begin(), list.end(), [&](const TSeen& x) {
      return x.Band == band && x.TemplateRow == t && x.OutputRow == o && x.Col == c;
    });
  };
  EXPECT_TRUE(has(set, "MasterData", 5, 5, 3));
  // Template row 6 is written twice, to output rows 6 and 9; this is the second client's footer.
  EXPECT_TRUE(has(set, "GroupFooter1 - GH1", 6, 9, 2));
  EXPECT_TRUE(has(formatted, "MasterData", 5, 8, 2));
  EXPECT_TRUE(has(formatted, "Summary", 8, 10, 3));
  EXPECT_FALSE(has(formatted, "Title", 2, 2, 2));  // nothing was written there
}

// The handler sees semicolons, a decimal comma and the local name of IF, while the comma inside
// the quoted "a,b" is left alone. The value is put back untouched, so it must turn into the file's
// form again. The result is 1.5 * 1.25 = 1.875, rounded to 1.88.
TEST_F(EXLReportTest, FormulaCellsReachTheValueEventInTheUsersForm) {
  Rep->SetTemplate(MakeTemplate(R"tpl(
sheet "F"
A1: 1.5
B1: =IF(A1>1,ROUND(A1*1.25,2),"a,b")
)tpl"));
  Rep->Bands().Add(xlrbtMasterData, "A1:B1");
  App.LocalIF = "ЕСЛИ";
  std::string seen;
  Rep->OnSetCellValue = [&](TEXLReportBand*, int, int, int col, Variant& value) {
    if (col == 2) seen = value.AsString();
  };
  DS->AppendRecord({"c", "s", 1.0});
  auto book = BuildAndRead();
  EXPECT_EQ(seen, "=ЕСЛИ(A1>1;ROUND(A1*1,25;2);\"a,b\")");
  EXPECT_EQ(book->Sheet(0).Range("B1").Formula(), "=IF(A1>1,ROUND(A1*1.25,2),\"a,b\")");
  EXPECT_EQ(book->Sheet(0).Value(1, 2), TXLValue(1.88));
}

TEST_F(EXLReportTest, ChangesBeforeTheBuildOnBothSheetsShapeTheOutput) {
  UseGroupedReport();
  Rep->OnBeforeBuild = [&](TEXLReport* sender) {
    // As report modules do: insert a row into the summary on both sheets and
    // move the band, hide a column of the report sheet.
    for (TWorksheet* sheet : {&sender->TemplateSheet(), &sender->Sheet()}) {
      // The insert pushes the old summary row down to 9, so the band has to be set to A8:C9 to
      // take in both the new row and the old one. Nine rows come before it, so they are written as
      // 10 and 11.
      sheet->Range("A8").EntireRow().Insert(xlShiftDown);
      sheet->Range("A8").SetValue("added #DT1");
    }
    TEXLReportBand* summary = sender->Bands().Find("Summary");
    summary->SetRange("A8:C9");
    // A column of width 0 counts as hidden, which is what the saved file is asked for below.
    sender->Sheet().Range("C:C").SetColumnWidth(0);
  };
  auto book = BuildAndRead();
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Value(10, 1), TXLValue("added 01.01"));
  EXPECT_EQ(s.Value(11, 2), TXLValue(17.5));
  EXPECT_TRUE(s.Range("C:C").Hidden());
}

// The second build starts from the template again and does not add to the first result. One more
// client with one record brings a header, a data row and a footer, so 10 rows become 13 and the
// total 17.5 becomes 18.5.
TEST_F(EXLReportTest, ABuiltReportCanBeBuiltAgain) {
  UseGroupedReport();
  auto first = BuildAndRead("one.xlsx");
  DS->AppendRecord({"Гамма", "Газ", 1.0});
  auto second = BuildAndRead("two.xlsx");
  EXPECT_EQ(ColumnA(first->Sheet(0)).size(), 10u);
  EXPECT_EQ(ColumnA(second->Sheet(0)).size(), 13u);
  EXPECT_EQ(second->Sheet(0).Value(13, 2), TXLValue(18.5));
}

// ---------------------------------------------------------------------------
// Bands and dictionary

TEST_F(EXLReportTest, BandsKeepTypeOrderAndAreFoundByNameTypeAndIndex) {
  // Bands are listed by type and, within a type, by group number, whatever the order of adding.
  // Positions in the list count from 0, so b[4] is the fifth band, while ByType counts from 1
  // within its type and gives null past the end.
  UseGroupedReport();
  TEXLReportBands& b = Rep->Bands();
  TEXLReportBand& h2 = b.Add(xlrbtGroupHeader, "a9:c9", 2);
  std::vector<std::string> names;
  for (const auto& band : b) names.push_back(band->DisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"Title", "GroupHeader1", "GroupHeader2", "MasterData",
                                             "GroupFooter1 - GH1", "Summary"}));
  EXPECT_EQ(h2.Range(), "A9:C9");
  EXPECT_EQ(h2.Index(), 2);
  EXPECT_EQ(b.ByType(xlrbtGroupHeader, 2), &h2);
  EXPECT_EQ(b.ByType(xlrbtGroupHeader, 3), nullptr);
  EXPECT_EQ(&b[4], b.Find("GroupFooter1 - GH1"));
  EXPECT_EQ(b.Find("groupheader1"), nullptr);  // display names compare exactly
  // Group number 0 sorts h2 before the existing header of group 1, so it becomes the first of its
  // type.
  h2.SetGroupNumber(0);
  EXPECT_EQ(b.ByType(xlrbtGroupHeader, 1), &h2);

  TEXLReportBand& footer = b.Add(xlrbtGroupFooter, "A11:C11", 1);
  b.Find("GroupHeader1")->SetFooter(nullptr);
  h2.SetFooter(&footer);
  // The part after the dash follows the header the footer is tied to: h2 now has group number 0,
  // hence GH0.
  EXPECT_EQ(footer.DisplayName(), "GroupFooter1 - GH0");
  EXPECT_THROW(b.Items(99), EEXLError);
}

// A footer is written when the group of its header closes. With the header gone no group opens, so
// records of both clients run on without a break and the footer row does not appear.
TEST_F(EXLReportTest, DeletingAGroupHeaderAloneLeavesItsFooterUnwritten) {
  UseGroupedReport();
  TEXLReportBand* header = Rep->Bands().Find("GroupHeader1");
  Rep->Bands().Delete(header);
  auto book = BuildAndRead();
  EXPECT_EQ(ColumnA(book->Sheet(0)), (std::vector<std::string>{"Отчёт", "Период: 01.01 - 31.01", "D Бензин",
                                                               "D Дизель", "D Газ", "S"}));
}

TEST_F(EXLReportTest, DeletingAGroupTakesHeaderAndFooter) {
  UseGroupedReport();
  // Header and footer go together, so of the five bands title, data and summary remain.
  Rep->Bands().DeleteGroup(Rep->Bands().Find("GroupHeader1"));
  EXPECT_EQ(Rep->Bands().Count(), 3);
  EXPECT_EQ(Rep->Bands().Find("GroupFooter1 - GH1"), nullptr);
}

TEST_F(EXLReportTest, DictionaryFieldsAreAddedFoundIgnoringCaseAndFreed) {
  TEXLReportDictionary& d = Rep->Dictionary();
  d.Add("Title", "a");
  d.Add("DT1");
  EXPECT_EQ(d.FindField("title")->Value, "a");
  d.FieldByName("dt1").Value = "b";
  EXPECT_EQ(d.Fields(1)->Value, "b");
  // Deleting a field takes it out of the collection that holds it, so the count drops and the name
  // is no longer found. FindField answers null for an unknown name, while FieldByName raises an
  // error that contains it.
  delete d.FindField("TITLE");
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(d.FindField("Title"), nullptr);
  try {
    d.FieldByName("Missing");
    FAIL();
  } catch (const EEXLError& e) {
    EXPECT_NE(e.Message().find("Missing"), std::string::npos);
  }
}

// The lookup must agree with the list after each kind of change: adding, deleting by pointer or by
// position, moving to another collection and clearing. Names may repeat; the first in order is
// found, and deleting it brings the next one forward.
TEST_F(EXLReportTest, DictionaryLookupFollowsAdditionsRemovalsAndMovesInOrder) {
  TEXLReportDictionary& d = Rep->Dictionary();
  for (int i = 0; i < 300; ++i) d.Add("F" + std::to_string(i), std::to_string(i));
  d.Add("Ёлка", "first");
  d.Add("ёЛКА", "second");  // the same name: the first one is found
  EXPECT_EQ(d.FindField("f299")->Value, "299");
  EXPECT_EQ(d.FindField("ЁЛКА")->Value, "first");
  EXPECT_EQ(d.FindField("Елка"), nullptr);  // Ё is no Е
  delete d.FindField("ёлка");
  EXPECT_EQ(d.FindField("Ёлка")->Value, "second");
  // Position 0 is the field F0. The "f0" added next goes to the end of the list and still answers
  // to the name.
  d.Delete(0);
  EXPECT_EQ(d.FindField("F0"), nullptr);
  d.Add("f0", "again");
  EXPECT_EQ(d.FindField("F0")->Value, "again");
  EXPECT_EQ(d.Fields(d.Count() - 1)->FieldName, "f0");  // added fields go last

  TEXLReportDictionary other;
  TEXLReportField* moved = d.FindField("F7");
  // The field changes hands without being copied: the same pointer is found in the new collection.
  // It goes back to d before "other" is destroyed, and Clear then frees it, so "moved" must not be
  // used after that.
  moved->SetCollection(&other);
  EXPECT_EQ(d.FindField("F7"), nullptr);
  EXPECT_EQ(other.FindField("f7"), moved);
  moved->SetCollection(&d);
  EXPECT_EQ(d.FindField("F7"), moved);
  d.Clear();
  EXPECT_EQ(d.FindField("F1"), nullptr);
  d.Add("F1", "new");
  EXPECT_EQ(d.FindField("f1")->Value, "new");
}

// ---------------------------------------------------------------------------
// The template read once

// A template of two sheets with names of their own, a workbook name and
// texts only the other sheet uses.
const char* const TwoSheetTemplate = R"tpl(
style money: format="#,##0.00" border=thin
sheet "First"
A1: "first #DT1"
B1 money: 1.5
print-area A1:B1
sheet "Second"
A1: "second #DT1"
A2: =First!B1*2
print-area A1:A2
name Total First!$B$1
)tpl";

TEST_F(EXLReportTest, ATemplateEditedOnDiskIsReadAgain) {
  const std::string file = MakeTemplate("sheet \"S\"\nA1: \"one\"\n");
  // Makes a new report for each call, so whatever is remembered of the file between calls is held
  // outside the report. Reading the output back shows which version of the template was used.
  auto built = [&](const std::string& out) {
    TEXLReport rep(&Module, App);
    rep.SetTemplate(file);
    rep.Bands().Add(xlrbtTitle, "A1:A1");
    rep.Show(PathOf(out));
    TWorkbook book(App);
    book.LoadFromFile(PathOf(out));
    return book.Sheet(0).Value(1, 1);
  };
  EXPECT_EQ(built("a.xlsx"), TXLValue("one"));
  MakeTemplate("sheet \"S\"\nA1: \"two, a longer text\"\n");  // written anew under the same name
  EXPECT_EQ(built("b.xlsx"), TXLValue("two, a longer text"));
  MakeTemplate("sheet \"S\"\nA1: \"six\"\n");  // as long as the first
  EXPECT_EQ(built("c.xlsx"), TXLValue("six"));
  fs::remove(file);
  EXPECT_THROW(built("d.xlsx"), EEXLError);  // a template gone is not answered from memory
}

// The first report changes its template book and its own book in several ways, and the second
// opens the same file. What the file holds must come back unchanged: two sheets, 1.5 in First!B1,
// the name Total, no inserted row.
TEST_F(EXLReportTest, AReportThatChangesItsBooksLeavesTheNextReportsBooksAsTheFileHasThem) {
  const std::string file = MakeTemplate(TwoSheetTemplate);
  {
    TEXLReport rep(&Module, App);
    rep.SetTemplate(file);
    // Sheet names are matched without regard to case; the second report asks for the same sheet as
    // "Second".
    rep.SetTemplSheet("second");
    rep.Dictionary().Add("DT1", "x");
    rep.OnBeforeBuild = [](TEXLReport* sender) {
      for (TWorksheet* sheet : {&sender->TemplateSheet(), &sender->Sheet()}) {
        sheet->Range("A1").EntireRow().Insert(xlShiftDown);
        sheet->Range("A1").SetValue("added");
        // After the insert, B2 has no cell of its own in the template, so setting a format creates
        // one. The check that FindCell(2, 2) is null looks for exactly this trace.
        sheet->Range("B2").SetNumberFormat("0.000");
      }
      sender->TemplateSheet().Workbook().SheetByName("First").Range("B1").SetValue(99.0);
      sender->Workbook().AddSheet("Extra").Range("A1").SetValue("new text");
      sender->Workbook().SetName("Total", "Second!$A$1");
    };
    rep.Bands().Add(xlrbtTitle, "A1:A3");
    rep.Show(PathOf("changed.xlsx"));
  }
  TEXLReport rep(&Module, App);
  rep.SetTemplate(file);
  rep.SetTemplSheet("Second");
  TWorkbook& templ = rep.TemplateSheet().Workbook();
  ASSERT_EQ(templ.SheetCount(), 2);
  EXPECT_EQ(templ.Sheet(0).Value(1, 2), TXLValue(1.5));
  EXPECT_EQ(rep.TemplateSheet().Value(1, 1), TXLValue("second #DT1"));
  EXPECT_EQ(rep.TemplateSheet().Formula(2, 1), "First!B1*2");
  EXPECT_EQ(rep.TemplateSheet().FindCell(2, 2), nullptr);
  // The report's workbook has just the chosen sheet, while the template's workbook keeps both. The
  // workbook name Total is kept as well, although the sheet it points to is not there.
  ASSERT_EQ(rep.Workbook().SheetCount(), 1);
  EXPECT_EQ(rep.Sheet().Value(1, 1), TXLValue("second #DT1"));
  EXPECT_EQ(rep.Workbook().FindName("Total")->Formula, "First!$B$1");
  EXPECT_EQ(rep.Sheet().PageSetup().PrintArea(), "$A$1:$A$2");
  // The shared copy is const and is what later readers of this file receive. Two rows on its
  // second sheet show that the inserted row did not get into it.
  std::shared_ptr<const TWorkbook> kept = ReadWorkbookShared(file);
  EXPECT_EQ(kept->SheetCount(), 2);
  EXPECT_EQ(kept->Sheet(1).LastRow(), 2);
}

// The band A1:B2 writes two rows for either sheet. The print area is stretched down to the last
// row but keeps its columns: A1:B1 of First becomes $A$1:$B$2, while A1:A2 of Second stays in
// column A although the band is wider.
TEST_F(EXLReportTest, TwoSheetsOfOneTemplateMakeReportsOfOneSheetEach) {
  const std::string file = MakeTemplate(TwoSheetTemplate);
  struct TCase {
    std::string Sheet;
    std::string A1;
    std::string PrintArea;
  };
  const TCase cases[] = {
      {"Second", "second x", "$A$1:$A$2"}, {"first", "first x", "$A$1:$B$2"}, {"", "first x", "$A$1:$B$2"}};
  Rep->SetTemplate(file);
  Rep->Dictionary().Add("DT1", "x");
  Rep->Bands().Add(xlrbtTitle, "A1:B2");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sheet);
    if (!c.Sheet.empty()) Rep->SetTemplSheet(c.Sheet);
    else Rep->SetTemplate(file);  // the first sheet
    auto book = BuildAndRead("out_" + c.Sheet + ".xlsx");
    ASSERT_EQ(book->SheetCount(), 1);
    EXPECT_EQ(book->Sheet(0).Name(), c.Sheet == "Second" ? "Second" : "First");
    EXPECT_EQ(book->Sheet(0).Value(1, 1), TXLValue(c.A1));
    EXPECT_EQ(book->Sheet(0).PageSetup().PrintArea(), c.PrintArea);
    EXPECT_EQ(Rep->TemplateSheet().Workbook().SheetCount(), 2);
  }
}

// Assign with a sheet keeps that sheet alone, without one it takes the whole workbook. Whatever
// the copy gets must be its own: sheets, names, texts, styles and extra parts are changed on one
// side and looked up on the other.
TEST_F(EXLReportTest, AWorkbookCopySharesNothingWithItsSource) {
  TWorkbook source(App);
  BuildTemplate(TwoSheetTemplate, "two", source);
  // Set before the copy is made, so the part is carried over; the copy's value is changed to 0.9
  // further down and the source must still say 0.5.
  source.Sheet(1).EnsurePart("pageMargins").append_attribute("left") = "0.5";
  TWorkbook copy(App);
  copy.Assign(source, &source.Sheet(1));
  ASSERT_EQ(copy.SheetCount(), 1);
  EXPECT_EQ(copy.Sheet(0).Name(), "Second");
  // Its names are the kept sheet's and the workbook's, as deleting the other sheet leaves them.
  std::vector<std::string> names;
  // The number after @ is the sheet a name belongs to, or -1 for the workbook. The print area of
  // Second moves from sheet 1 to sheet 0, because First is gone. The second workbook reaches the
  // same list by deleting the sheet.
  for (const TXLDefinedName& n : copy.Names()) names.push_back(n.Name + "@" + std::to_string(n.LocalSheet));
  EXPECT_EQ(names, (std::vector<std::string>{"_xlnm.Print_Area@0", "Total@-1"}));
  TWorkbook deleted(App);
  BuildTemplate(TwoSheetTemplate, "two", deleted);
  deleted.DeleteSheet(0);
  std::vector<std::string> left;
  for (const TXLDefinedName& n : deleted.Names()) left.push_back(n.Name + "@" + std::to_string(n.LocalSheet));
  EXPECT_EQ(names, left);

  // Texts and styles keep their ids and grow apart.
  const uint32_t text = source.Strings().Add("second #DT1");
  EXPECT_EQ(copy.Strings().Add("second #DT1"), text);
  const uint32_t added = copy.Strings().Add("only in the copy");
  EXPECT_EQ(copy.Strings()[added], "only in the copy");
  EXPECT_EQ(source.Strings().size(), copy.Strings().size() - 1);
  copy.Sheet(0).Range("A1").SetNumberFormat("0.0000");
  EXPECT_NE(copy.Styles().XfCount(), source.Styles().XfCount());
  copy.Sheet(0).Range("A1").SetValue("changed");
  copy.Sheet(0).Part("pageMargins").attribute("left").set_value("0.9");
  EXPECT_EQ(source.Sheet(1).Value(1, 1), TXLValue("second #DT1"));
  EXPECT_STREQ(source.Sheet(1).Part("pageMargins").attribute("left").value(), "0.5");

  TWorkbook whole(App);
  whole.Assign(source);
  EXPECT_EQ(whole.SheetCount(), 2);
  EXPECT_EQ(whole.Names().size(), source.Names().size());
  // The formula =First!B1*2 is evaluated within the copy, which has its own First sheet: 1.5 * 2 =
  // 3.
  EXPECT_EQ(whole.Evaluate(whole.Sheet(1), 2, 1), TXLValue(3.0));
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(EXLReportTest, BadInputRaisesNamingTheCulpritAndLeavesNoFile) {
  // Spoil is called outside the try block, so the setters must accept the bad value and the error
  // must come from Show. Expected is the piece of the message that lets a user find the culprit: a
  // file, sheet, tag, band or key.
  struct TCase {
    const char* Name;
    std::function<void()> Spoil;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"missing template", [this] { Rep->SetTemplate(PathOf("none.xlsx")); }, "none.xlsx"},
      {"no such sheet", [this] { Rep->SetTemplSheet("Нет"); }, "\"Нет\""},
      {"unknown data set",
       [this] { Rep->TemplateSheet().Range("A5").SetValue("#Nope.FIELD"); }, "#Nope.FIELD"},
      {"unknown field",
       [this] { Rep->TemplateSheet().Range("A5").SetValue("x #DS.NOPE"); }, "#DS.NOPE"},
      {"unknown dictionary name",
       [this] { Rep->TemplateSheet().Range("A5").SetValue("#Nobody"); }, "#Nobody"},
      {"sum outside a footer",
       [this] { Rep->TemplateSheet().Range("A5").SetValue("#SUM(DS.AMOUNT)"); }, "MasterData"},
      {"group key missing", [this] { Rep->Bands().Find("GroupHeader1")->KeyField = "KEY"; },
       "\"KEY\""},
      {"unanswered event name",
       [this] {
         Rep->TemplateSheet().Range("A5").SetValue("#Asked");
         // The handler answers false and the dictionary has no such name either, so the tag stays
         // unresolved. ResetGroupedReport would not remove this handler, and no case follows that
         // could meet it.
         Rep->OnGetFieldValue = [](TEXLReport*, const std::string&, Variant&) { return false; };
       },
       "#Asked"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetGroupedReport();
    c.Spoil();
    std::string file = PathOf("bad.xlsx");
    try {
      Rep->Show(file);
      // The loop goes on after this, so one case that fails to raise does not hide the others.
      ADD_FAILURE() << "no exception";
    } catch (const EEXLError& e) {
      EXPECT_NE(e.Message().find(c.Expected), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(fs::exists(file));
  }
}

// The range is parsed when it is set, so the error comes from SetRange or Add and not from a later
// Show.
TEST_F(EXLReportTest, BandRangeThatDoesNotParseRaisesNamingTheBand) {
  UseGroupedReport();
  try {
    Rep->Bands().Find("MasterData")->SetRange("A5:");
    FAIL();
  } catch (const EEXLError& e) {
    EXPECT_NE(e.Message().find("\"MasterData\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("A5:"), std::string::npos);
  }
  EXPECT_THROW(Rep->Bands().Add(xlrbtTitle, "junk"), EEXLError);
}

TEST_F(EXLReportTest, AFailedBuildKeepsAnExistingTarget) {
  UseGroupedReport();
  std::string file = PathOf("keep.xlsx");
  std::ofstream(file) << "old";
  Rep->TemplateSheet().Range("A5").SetValue("#DS.NOPE");
  EXPECT_THROW(Rep->Show(file), EEXLError);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "old");
  // The count also rules out a partly written workbook left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 2);  // template and target
}

// Boxes shown in order: a question answered No, a question answered Yes for the build that
// succeeds, then a question and an error box for the build that fails, which makes four with the
// error at index 3.
TEST_F(EXLReportTest, DialogOptionsAskBeforeReplacingAndShowErrors) {
  UseGroupedReport();
  TScriptedMessageBoxes boxes;
  std::string file = PathOf("there.xlsx");
  std::ofstream(file) << "old";
  Rep->Options = {xroConfirmReplace, xroShowErrors};
  boxes.Answer(IDNO);
  EXPECT_THROW(Rep->Show(file), EAbort);
  EXPECT_EQ(boxes.Shown.size(), 1u);  // the question only: a refusal is no error
  EXPECT_FALSE(Rep->Built());
  boxes.Answer(IDYES);
  Rep->Show(file);
  EXPECT_TRUE(Rep->Built());
  Rep->TemplateSheet().Range("A5").SetValue("#DS.NOPE");
  boxes.Answer(IDYES);
  EXPECT_THROW(Rep->Show(file), EEXLError);
  ASSERT_EQ(boxes.Shown.size(), 4u);  // the question, then the error
  EXPECT_NE(boxes.Shown[3].Text.find("#DS.NOPE"), std::string::npos);
  EXPECT_EQ(boxes.Shown[3].Icon(), MB_ICONERROR);
}

// ---------------------------------------------------------------------------
// Viewer and printer

class EXLReportCommandTest : public EXLReportTest {
 protected:
  // Settings and command runner are shared by the whole process, so they are saved here and put
  // back in TearDown. The runner starts no program: it records the call, checks that the file
  // exists at that moment and returns Status.
  void SetUp() override {
    EXLReportTest::SetUp();
    SavedSettings = EXLReportSettings();
    SavedRunner = EXLCommandRunner();
    EXLReportSettings().TempDir = PathOf("tmp");
    EXLCommandRunner() = [this](const std::string& command, const std::vector<std::string>& args, bool wait) {
      Commands.push_back({command, args, wait});
      EXPECT_TRUE(fs::exists(args.at(0)));
      return Status;
    };
  }
  // The recorder captures this fixture, so it has to be taken out before the fixture is destroyed.
  void TearDown() override {
    EXLReportSettings() = SavedSettings;
    EXLCommandRunner() = SavedRunner;
    EXLReportTest::TearDown();
  }
  struct TCommand {
    std::string Command;
    std::vector<std::string> Args;
    bool Wait;
  };
  std::vector<TCommand> Commands;
  // Exit status the recorder reports; 0 means success, and a test sets another value to play a
  // failing command.
  int Status = 0;
  TEXLReportSettings SavedSettings;
  TEXLCommandRunner SavedRunner;
};

TEST_F(EXLReportCommandTest, ShowOpensTheBuiltWorkbookInTheViewer) {
  UseGroupedReport();
  EXLReportSettings().ViewerCommand = "viewer \"$1\"";
  Rep->Show();
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_EQ(Commands[0].Command, "viewer \"$1\"");
  // The viewer is not waited for, so the workbook must still be on disk after Show returns; it is
  // loaded from there below.
  EXPECT_FALSE(Commands[0].Wait);
  EXPECT_EQ(fs::path(Commands[0].Args[0]).parent_path(), Dir / "tmp");
  EXPECT_EQ(fs::path(Commands[0].Args[0]).extension(), ".xlsx");
  TWorkbook book(App);
  book.LoadFromFile(Commands[0].Args[0]);
  EXPECT_EQ(book.Sheet(0).Value(10, 2), TXLValue(17.5));
}

// Printing is waited for, which is what allows the file to be removed afterwards. The arguments
// are the file, the number of copies as text and the printer.
TEST_F(EXLReportCommandTest, AutoPrintRunsThePrintCommandWithCopiesAndPrinter) {
  UseGroupedReport();
  EXLReportSettings().PrintCommand = "print";
  Rep->AutoPrint = true;
  Rep->Copies = 3;
  Rep->PrinterName = "Office";
  Rep->Show();
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_TRUE(Commands[0].Wait);
  EXPECT_EQ(Commands[0].Args[1], "3");
  EXPECT_EQ(Commands[0].Args[2], "Office");
  EXPECT_FALSE(fs::exists(Commands[0].Args[0]));  // printed and removed
}

// The default print command through the real shell, with a LibreOffice
// double on PATH: once per copy, on the named printer or the default one;
// the file and the printer stay arguments whatever they hold.
TEST_F(ExlFolderTest, TheDefaultPrintCommandPrintsEachCopyThroughLibreOffice) {
  fs::create_directories(PathOf("bin"));
  const std::string log = PathOf("soffice.log");
  // The script writes its arguments in brackets, one line per call, so the log shows both how
  // often it ran and where one argument ends. Its folder is put first in PATH to be found before
  // an installed soffice.
  std::ofstream(PathOf("bin/soffice")) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >>'" << log
                                       << "'\necho >>'" << log << "'\n";
  fs::permissions(PathOf("bin/soffice"), fs::perms::owner_all);
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (PathOf("bin") + ":" + savedPath).c_str(), 1);
  const std::string file = PathOf("a \"b\"; $(x).xlsx");
  // Two copies on a named printer give two --pt calls; the empty printer name in the next call
  // gives one -p call. The log therefore has three lines, with file and printer unsplit in spite
  // of quotes, blanks and semicolons.
  EXPECT_EQ(RunShellCommand(DefaultPrintCommand, {file, "2", "Office 2; rm -rf x"}, true), 0);
  EXPECT_EQ(RunShellCommand(DefaultPrintCommand, {file, "1", ""}, true), 0);
  ::setenv("PATH", savedPath.c_str(), 1);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string named = "[--headless][--pt][Office 2; rm -rf x][" + file + "]\n";
  EXPECT_EQ(text, named + named + "[--headless][-p][" + file + "]\n");
}

TEST_F(EXLReportCommandTest, MissingOrFailingCommandsAreClearErrors) {
  UseGroupedReport();
  EXLReportSettings().ViewerCommand.clear();
  EXPECT_THROW(Rep->Show(), EEXLError);  // no viewer command
  EXLReportSettings().PrintCommand = "print";
  Rep->AutoPrint = true;
  Status = 2;
  try {
    Rep->Show();
    FAIL();
  } catch (const EEXLError& e) {
    EXPECT_NE(e.Message().find("exit status 2"), std::string::npos) << e.Message();
  }
  // Both failed calls had a workbook to hand over or to print, and neither leaves it in the
  // temporary folder.
  EXPECT_TRUE(fs::is_empty(Dir / "tmp"));
}

// The value holds both kinds of quotes, a semicolon and $(id). It must come out letter for letter,
// and the file its touch would create must not appear. The second argument is empty but still
// counts as $2, so the output ends with the bare separator.
TEST(EXLReportShell, ArgumentsReachTheCommandAsParametersNotAsText) {
  std::string out = (fs::temp_directory_path() / ("zk_exlrep_sh_" + std::to_string(getpid()))).string();
  std::string tricky = "a'b\"; touch " + out + ".evil; $(id)";
  ASSERT_EQ(RunShellCommand("printf '%s|%s' \"$1\" \"$2\" > \"$3\"", {tricky, "", out}, true), 0);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, tricky + "|");
  EXPECT_FALSE(fs::exists(out + ".evil"));
  // When the caller waits, the command's exit status is the return value.
  EXPECT_EQ(RunShellCommand("exit 3", {}, true), 3);
  fs::remove(out);
}

// ---------------------------------------------------------------------------
// Formulas and values

TEST(EXLReportFormula, LocalFormsRoundTrip) {
  // A new application uses semicolons and a decimal comma. Quoted texts and quoted sheet names
  // keep their commas and points, and each pair is checked in both directions, since a formula
  // shown to the user must come back unchanged.
  TEXLApplication app;
  app.LocalIF = "ЕСЛИ";
  struct TCase {
    const char* File;
    const char* Local;
  };
  const TCase cases[] = {
      {"=IF(A1>0,1.5,-2)", "=ЕСЛИ(A1>0;1,5;-2)"},
      {"=SUM(A1:B2,C3)&\"x,1.5\"", "=SUM(A1:B2;C3)&\"x,1.5\""},
      {"='a,b'!A1+.5", "='a,b'!A1+,5"},
      {"=MIF(1,2)", "=MIF(1;2)"},  // only the function IF itself
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FormulaToLocal(c.File, app), c.Local);
    EXPECT_EQ(FormulaFromLocal(c.Local, app), c.File);
  }
  app.Locale = TXLLocale::English();
  app.LocalIF = "IF";
  // With English settings the local form is the same as the file's form.
  EXPECT_EQ(FormulaToLocal("=IF(A1,1.5,2)", app), "=IF(A1,1.5,2)");
}

// Null and Unassigned become an empty cell, a date its serial number. The string "12" stays text
// here; turning typed-looking numbers into numbers is left to dictionary texts. An array has no
// cell form and raises, and an error value goes back as its text.
TEST(EXLReportValues, VariantsBecomeCellValues) {
  EXPECT_TRUE(VariantToXLValue(Null).IsEmpty());
  EXPECT_TRUE(VariantToXLValue(Unassigned).IsEmpty());
  EXPECT_EQ(VariantToXLValue(Variant(TDateTime(45000.5))), TXLValue(45000.5));
  EXPECT_EQ(VariantToXLValue(Variant(7)), TXLValue(7.0));
  EXPECT_EQ(VariantToXLValue(Variant(true)), TXLValue(true));
  EXPECT_EQ(VariantToXLValue(Variant("12")), TXLValue("12"));
  EXPECT_THROW(VariantToXLValue(VarArrayOf({1, 2})), EEXLError);
  EXPECT_EQ(XLValueToVariant(TXLValue::Error("#N/A")), Variant("#N/A"));
}

// ---------------------------------------------------------------------------
// Read by another reader

TEST_F(EXLReportTest, OpenpyxlReadsTheBuiltReport) {
  if (Python().empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
  UseGroupedReport();
  std::string file = PathOf("out.xlsx");
  Rep->Show(file);
  // Loaded plainly, openpyxl gives C5 as its formula; with data_only it gives the stored result,
  // here 5.5 * 2 = 11, so the build must save both. %g prints 10 and 10.0 alike. The number format
  // appears in the file's form, not the local one.
  std::string out = RunPython(
      "import openpyxl\n"
      "ws = openpyxl.load_workbook(r'" + file + "').active\n"
      "print(ws.title, ws.max_row)\n"
      "print(ws['A3'].value, '%g' % ws['B4'].value, ws['B4'].number_format, ws['C5'].value, '%g' % ws['B10'].value)\n"
      "print(sorted(str(m) for m in ws.merged_cells.ranges))\n"
      "wb = openpyxl.load_workbook(r'" + file + "', data_only=True)\n"
      "print('%g' % wb.active['C5'].value)\n");
  EXPECT_EQ(out,
            "Rep 10\n"
            "H1 Альфа 10 #,##0.00 =B5*2 17.5\n"
            "['A1:C1', 'A3:B3', 'A7:B7']\n"
            "11\n");
}

}  // namespace

namespace {

// A dictionary text is assigned to its cell as the spreadsheet takes a
// typed text: a total written with a decimal comma becomes a number a
// reader can sum; a long identifier, a cell formatted as text and a
// data-set field keep their text.
TEST_F(EXLReportTest, DictionaryTextsThatReadAsNumbersBecomeNumbersButIdentifiersStayText) {
  Rep->SetTemplate(MakeTemplate(R"tpl(
style text: format="@"
sheet "Rep"
A1: "#Total"
A2: "#Card"
A3: "#Code"
A4: "Итого: #Total"
A5 text: "#Total"
A6: "#Total"
A8: "#DS.CLIENT"
)tpl"));
  Rep->Dictionary().Add("Total", "-6111975,37");
  // Sixteen digits: a spreadsheet number keeps 15 significant ones, so as a number this would lose
  // its last digit. The code below would lose its leading zero in the same way.
  Rep->Dictionary().Add("Card", "7826010000123456");
  Rep->Dictionary().Add("Code", "0123");
  Rep->Bands().Add(xlrbtTitle, "A1:A6");
  Rep->Bands().Add(xlrbtMasterData, "A8:A8");
  DS->AppendRecord({"5,25", "Бензин", 1.0});
  auto book = BuildAndRead();
  const TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Value(1, 1), TXLValue(-6111975.37));
  EXPECT_EQ(s.Value(2, 1), TXLValue("7826010000123456"));
  EXPECT_EQ(s.Value(3, 1), TXLValue("0123"));
  // The total is part of a longer text here, so the cell stays text and the total keeps its
  // decimal comma.
  EXPECT_EQ(s.Value(4, 1), TXLValue("Итого: -6111975,37"));
  EXPECT_EQ(s.Value(5, 1), TXLValue("-6111975,37"));
  EXPECT_EQ(s.Value(6, 1), TXLValue(-6111975.37));
  // Template row 8 becomes output row 7, since the title takes six rows and row 7 belongs to no
  // band.
  EXPECT_EQ(s.Value(7, 1), TXLValue("5,25"));  // the data set's text field stays text
}

}  // namespace
