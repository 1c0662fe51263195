// The general reports' workbook ComReport.xlsx as built from its text
// source: its sheets, the cells the report modules look at, captions that
// LangPack knows, and every band built over data sets with the fields the
// report modules give them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <set>

#include "DBClient.h"
#include "EXLReport.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace {

const std::string TemplateFile = std::string(ZK_TEMPLATE_DIR) + "/ComReport.xlsx";
// The shared list that both the sheet check and the caption check walk. The band specs further
// down name their sheets themselves, so a sheet added here still needs its own entry in
// SheetSpecs() to have its bands built.
const std::vector<std::string> Sheets{"ComService", "ComPos", "ComPosPrice", "ComPosPriceExtraRep", "ComTrn",
                                      "ComTrnCardDetail"};

// The workbook is loaded once, on the first call, and shared by the tests that follow, which is
// why it is handed out as const. The bands test uses it just to read the tags; the report there
// loads the template again from TemplateFile.
const TWorkbook& Book() {
  static const std::unique_ptr<TWorkbook> book = [] {
    auto b = std::make_unique<TWorkbook>();
    b->LoadFromFile(TemplateFile);
    return b;
  }();
  return *book;
}

// Takes the top left cell of the parsed area, so an address such as "D15" gives row 15, column 4.
// The value goes through a variant, which lets numbers and texts be compared as strings alike.
std::string Text(const TWorksheet& sheet, const std::string& cell) {
  const TXLArea a = ParseArea(cell);
  return VarToStr(XLValueToVariant(sheet.Value(a.Row1, a.Col1)));
}

// Every text of the sheet's cells.
std::vector<std::string> Texts(const TWorksheet& sheet) {
  std::vector<std::string> texts;
  // The scan stops at row 200 and column 30. A tag placed beyond that would be missed both by the
  // caption check and by the dictionary filled in the bands test, so widen the area if a sheet
  // outgrows it.
  sheet.ForEachCell(TXLArea{1, 1, 200, 30}, [&](int row, const TXLCell& cell) {
    texts.push_back(VarToStr(XLValueToVariant(sheet.Value(row, cell.Col))));
  });
  return texts;
}

// The "#Name" tags of a text: names of letters, digits and "_" that no "."
// or "(" follows (those are data set fields and sums).
std::vector<std::string> NameTags(const std::string& text) {
  // "#resCardGNum" gives "resCardGNum", while "#SUM(DS.AMOUNT)" gives nothing because "(" follows
  // SUM, and "#DS.EMP_OWNER#DS.CARD_OWNER" gives nothing because a "." follows each DS.
  std::vector<std::string> names;
  for (size_t i = text.find('#'); i != std::string::npos; i = text.find('#', i)) {
    // The increment steps over the "#", so both the name and the next search start behind it. The
    // cast in the loop below is needed because isalnum is undefined for negative char values,
    // which bytes of non-ASCII text can be.
    size_t end = ++i;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    if (end > i && (end == text.size() || (text[end] != '.' && text[end] != '(')))
      names.push_back(text.substr(i, end - i));
    // The search resumes on the character that ended the name, not after it, since that character
    // may itself be the "#" of an adjoining tag.
    i = end;
  }
  return names;
}

TEST(ComReportTemplate, HasTheSheetsOfTheReports) {
  for (const std::string& name : Sheets) EXPECT_NE(Book().FindSheet(name), nullptr) << name;
}

// The cells the modules read, write or format by their address.
TEST(ComReportTemplate, CellsTheModulesAddress) {
  struct TCase {
    const char *Sheet, *Cell, *Text;
  };
  // The texts are compared literally, tags unexpanded. The numbered service lines of the outlet
  // sheets run one per row: SERVICE_n stands on row 23 + n, so SERVICE_1 is on row 24 and
  // SERVICE_15 on row 38. Moving a template row therefore means changing this table, the band
  // ranges in SheetSpecs() and the modules that address the cell.
  const TCase cases[] = {
      {"ComService", "D15", "#DS.SERVICE"},          {"ComService", "F15", "#DS.AMOUNT"},
      {"ComService", "I15", "#DS.AFTER_PRICE"},      {"ComService", "M15", "#DS.ID_SERVICE"},
      {"ComService", "H15", "#DS.BEFORE_SUMPRICE_TO"}, {"ComService", "L15", "#DS.AFTER_SUMPRICE_TO"},
      {"ComService", "F21", "#SUM(DS.AMOUNT)"},      {"ComService", "F24", "#SUM(DS.AMOUNT)"},
      {"ComPos", "E15", "#DS.SERVICE"},              {"ComPos", "F15", "#DS.AMOUNT"},
      {"ComPos", "K15", "#DS.ID_SERVICE"},           {"ComPos", "E24", "#DS.SERVICE_1"},
      {"ComPos", "E38", "#DS.SERVICE_15"},           {"ComPos", "I38", "#SUM(DS.SUMPRICE_15)"},
      {"ComPos", "E42", "#DS_TotalSRV.service"},     {"ComPos", "F42", "#DS_TotalSRV.amount"},
      {"ComPos", "F17", "#SUM(DS.AMOUNT)"},          {"ComPos", "F44", "#SUM(DS.AMOUNT)"},
      {"ComPosPrice", "D15", "#DS.SERVICE"},         {"ComPosPrice", "E15", "#DS.AMOUNT"},
      {"ComPosPrice", "F15", "#DS.PRICE"},           {"ComPosPrice", "H15", "#DS.BEFORE_PRICE"},
      {"ComPosPrice", "K15", "#DS.ID_SERVICE"},      {"ComPosPrice", "D24", "#DS.SERVICE_1"},
      {"ComPosPrice", "E44", "#SUM(DS.AMOUNT)"},     {"ComPosPrice", "D42", "#DS_TotalSRV.service"},
      {"ComPosPriceExtraRep", "E9", "#DSExtra.AMOUNT"}, {"ComPosPriceExtraRep", "I9", "#DSExtra.ID_SERVICE"},
      {"ComTrn", "A15", "#DS.ID_SERVICE"},           {"ComTrn", "E15", "#DS.CARDGRAFNUM"},
      {"ComTrn", "F15", "#DS.CARD_OWNER"},           {"ComTrn", "I15", "#DS.POS_ADDRESS"},
      {"ComTrn", "J15", "#DS.CURRENCY_NAME"},        {"ComTrn", "P15", "#DS.AMOUNT"},
      {"ComTrn", "A23", "#DS.ID"},                   {"ComTrn", "N23", "#DS_1.SERVICE"},
      {"ComTrn", "P23", "#DS_1.AMOUNT"},             {"ComTrn", "N26", "#DS_2.SERVICE"},
      {"ComTrn", "U26", "#DS_2.SUMPRICE"},           {"ComTrn", "E7", "#resCardGNum"},
      {"ComTrnCardDetail", "A15", "#DS.ID_SERVICE"}, {"ComTrnCardDetail", "H15", "#DS.POS_ADDRESS"},
      {"ComTrnCardDetail", "I15", "#DS.CURRENCY_NAME"}, {"ComTrnCardDetail", "O15", "#DS.AMOUNT"},
      {"ComTrnCardDetail", "U15", "#DS.VC_NUMBER"},  {"ComTrnCardDetail", "F11", "#DS.EMP_OWNER#DS.CARD_OWNER"},
      {"ComTrnCardDetail", "A17", "#DS.ID_SERVICE"}, {"ComTrnCardDetail", "A23", "#DS.ID"},
      {"ComTrnCardDetail", "M23", "#DS_1.SERVICE"},  {"ComTrnCardDetail", "M26", "#DS_2.SERVICE"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Text(Book().SheetByName(c.Sheet), c.Cell), c.Text) << c.Sheet << "!" << c.Cell;
  // Rows the modules hide or mark through a cell of column A: the cell
  // has to be there.
  for (const char* sheet : {"ComPos", "ComPosPrice"})
    for (int row : {23, 30, 38, 42}) EXPECT_NE(Book().SheetByName(sheet).FindCell(row, 1), nullptr) << sheet << row;
  // Row 24 is the last row of the client footer "A20:V24" on both servicing sheets. An empty cell
  // is enough here: the check asks that the cell exists, not that it holds a text.
  for (const char* sheet : {"ComTrn", "ComTrnCardDetail"})
    EXPECT_NE(Book().SheetByName(sheet).FindCell(24, 1), nullptr) << sheet;
  // The auxiliary column of the servicing sheets is never shown.
  EXPECT_TRUE(Book().SheetByName("ComTrn").FindColumn(1)->Hidden);
}

// A caption "#resName" is the LangPack text rrstrName, or one of the few
// built from another string.
TEST(ComReportTemplate, CaptionsAreLangPackTexts) {
  // Keys are the tag without its "res" prefix, values the full resource name. "#resDiscount" is
  // looked up as rrstrDscnt, whereas "#resCardGNum" has no entry and becomes rrstrCardGNum.
  const std::map<std::string, std::string> other{{"PriceAtDiscount", "rrstrPriceAtDscnt"},
                                                 {"Discount", "rrstrDscnt"},
                                                 {"CostAtDiscount", "rrstrCostAtDscnt"},
                                                 {"POSAddr", "rrstrPOSAddress"}};
  for (const std::string& name : Sheets)
    for (const std::string& text : Texts(Book().SheetByName(name)))
      for (const std::string& tag : NameTags(text)) {
        // Names without the prefix are not captions and are passed over here; the bands test
        // checks those against Dictionary.
        if (tag.rfind("res", 0) != 0) continue;
        const std::string field = tag.substr(3);
        const auto alias = other.find(field);
        EXPECT_NE(FindResString(alias == other.end() ? "rrstr" + field : alias->second), nullptr)
            << name << ": #" << tag;
      }
}

// ---------------------------------------------------------------------------
// Building every band over the modules' data sets

struct TFieldSpec {
  // The name is a bare pointer, so the text behind it has to outlive the spec: a literal, or a
  // string kept in static storage as in OutletFields(). Size counts for string fields alone;
  // MakeDataSet passes 0 for the other types.
  const char* Name;
  TFieldType Type;
  int Size = 0;
};

// Group 0 with an empty Key marks a band outside the groups. A group header carries its level, the
// field whose change starts a new group, and the range of its footer; an empty Footer means that
// no footer band is added.
struct TBandSpec {
  TEXLReportBandType Type;
  const char* Range;
  int Group = 0;
  const char* Key = "";
  const char* Footer = "";
};

// The title has to be the first band, because the test works out the expected data row from the
// height of Bands.front().
struct TSheetSpec {
  const char* Sheet;
  const char* DataSetName;
  std::vector<TFieldSpec> Fields;
  std::vector<TBandSpec> Bands;
};

// AFTER_PRICE is a string here but a float among the transaction fields, and ID_SERVICE is a float
// here but a string in the other lists. The types belong to each module's own data set, so the
// lists can't be merged by field name.
std::vector<TFieldSpec> ServiceFields() {
  return {{"ID", ftFloat},           {"Name", ftString, 120},      {"OKPO", ftString, 20},
          {"GRAF_NUM", ftString, 40}, {"ID_SERVICE", ftFloat},      {"SERVICE", ftString, 200},
          {"AMOUNT", ftFloat},       {"AFTER_PRICE", ftString, 50}, {"BEFORE_SUMPRICE_CL", ftFloat},
          {"BEFORE_SUMPRICE_TO", ftFloat}, {"DISCONT", ftFloat},   {"AFTER_SUMPRICE_CL", ftFloat},
          {"ID_PAY", ftFloat},       {"NAME_PAY", ftString, 20},   {"OWNER", ftString, 200},
          {"AFTER_SUMPRICE_TO", ftFloat}};
}

// Fourteen plain fields are followed by five families of fifteen numbered ones, 14 + 75 = 89 in
// all. The numbered fields feed the service lines in the footer of group 1.
std::vector<TFieldSpec> OutletFields() {
  std::vector<TFieldSpec> fields{{"ID", ftFloat},        {"Name", ftString, 120},       {"ID_POS", ftFloat},
                                 {"POS_NAME", ftString, 140}, {"POS_ADDRESS", ftString, 100}, {"GRAF_NUM", ftString, 40},
                                 {"ID_SERVICE", ftString, 40}, {"SERVICE", ftString, 53},   {"AMOUNT", ftFloat},
                                 {"BEFORE_SUMPRICE", ftFloat}, {"PRICE", ftFloat},           {"DISCONT", ftFloat},
                                 {"AFTER_SUMPRICE", ftFloat}, {"BEFORE_PRICE", ftFloat}};
  static std::vector<std::string> names;  // the specs keep pointers to the names
  // The list is filled once and never grows again. SheetSpecs() calls this function twice, and
  // appending on the second call could reallocate the vector and leave the first specs with
  // dangling name pointers. For the same reason the pointers are taken in the loop below, after
  // all names are in place.
  if (names.empty())
    for (const char* prefix : {"SERVICE_", "AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
      for (int n = 1; n <= 15; ++n) names.push_back(prefix + std::to_string(n));
  // The prefix test matches at position 0 only, which makes SERVICE_n a string of 40 and the
  // amounts, sums and discounts floats. The 40 is passed for the floats too, but MakeDataSet drops
  // it.
  for (const std::string& name : names)
    fields.push_back({name.c_str(), name.rfind("SERVICE_", 0) == 0 ? ftString : ftFloat, 40});
  return fields;
}

std::vector<TFieldSpec> TransactionFields() {
  return {{"ID", ftFloat},
          {"Name", ftString, 120},
          {"DATEOF", ftDateTime},
          {"CARDGRAFNUM", ftString, 40},
          {"POS_FULL_NAME", ftString, 120},
          {"TERMINAL", ftString, 20},
          {"POS_ADDRESS", ftString, 100},
          {"SERVICE_NAME", ftString, 255},
          {"OPERATION", ftString, 40},
          {"AMOUNT", ftFloat},
          {"BEFORE_PRICE", ftFloat},
          {"BEFORE_SUMPRICE", ftFloat},
          {"AFTER_PRICE", ftFloat},
          {"AFTER_DISCOUNT", ftFloat},
          {"AFTER_SUMPRICE", ftFloat},
          {"CURRENCY_NAME", ftString, 100},
          {"CARD_OWNER", ftString, 100},
          {"ID_SERVICE", ftString, 50},
          {"EMP_OWNER", ftString, 20},
          {"SEL", ftInteger},
          {"POS_PRICE_IN_CURRENCY", ftFloat},
          {"POS_SUM_IN_CURRENCY", ftFloat},
          {"POS_CURRENCY", ftString, 60},
          {"VC_NUMBER", ftString, 20}};
}

// The outlet turnover and its price variant share one layout.
std::vector<TBandSpec> OutletBands() {
  // Headers nest from the outside in and footers from the inside out: group 3 closes on row 17
  // right below the data on row 15, group 2 on row 19, group 1 from row 22 to 39. The footer of
  // group 1 thus holds the numbered service lines, and the summary holds the DS_TotalSRV line on
  // row 42.
  return {{xlrbtTitle, "A1:J7"},
          {xlrbtGroupHeader, "A9:J9", 1, "ID", "A22:K39"},
          {xlrbtGroupHeader, "A11:J11", 2, "GRAF_NUM", "A19:K19"},
          {xlrbtGroupHeader, "A13:J13", 3, "ID_POS", "A17:K17"},
          {xlrbtMasterData, "A15:K15"},
          {xlrbtSummary, "A40:K56"}};
}

const std::vector<TSheetSpec>& SheetSpecs() {
  // One entry per sheet, each giving one run of the bands test. The ranges are rows of the
  // template, not of the output, and have to follow the template when its rows move.
  static const std::vector<TSheetSpec> specs{
      {"ComService", "DS", ServiceFields(),
       {{xlrbtTitle, "A1:N7"},
        {xlrbtGroupHeader, "A9:N9", 1, "ID", "A21:N22"},
        {xlrbtGroupHeader, "A11:N11", 2, "ID_PAY", "A19:N19"},
        {xlrbtGroupHeader, "A13:N13", 3, "GRAF_NUM", "A17:N17"},
        {xlrbtMasterData, "A15:N15"},
        {xlrbtSummary, "A24:N35"}}},
      {"ComPos", "DS", OutletFields(), OutletBands()},
      {"ComPosPrice", "DS", OutletFields(), OutletBands()},
      {"ComPosPriceExtraRep", "DSExtra",
       {{"ID_POS", ftFloat}, {"ID_SERVICE", ftString, 40}, {"POS_NAME", ftString, 136}, {"SERVICE", ftString, 53},
        {"AMOUNT", ftFloat}, {"BEFORE_SUMPRICE", ftFloat}, {"DISCONT", ftFloat}, {"AFTER_SUMPRICE", ftFloat}},
       {{xlrbtTitle, "A1:I7"},
        {xlrbtGroupHeader, "A8:I8", 1, "ID_POS", "A10:H11"},
        {xlrbtMasterData, "A9:I9"},
        {xlrbtSummary, "A11:I26"}}},
      {"ComTrn", "DS", TransactionFields(),
       {{xlrbtTitle, "A1:V7"},
        {xlrbtGroupHeader, "A9:V9", 1, "ID", "A20:V24"},
        {xlrbtMasterData, "A15:V15"},
        {xlrbtSummary, "A25:V38"}}},
      {"ComTrnCardDetail", "DS", TransactionFields(),
       {{xlrbtTitle, "A1:V7"},
        {xlrbtGroupHeader, "A9:V9", 1, "ID", "A20:V24"},
        {xlrbtGroupHeader, "A11:V11", 2, "CARDGRAFNUM", "A19:V19"},
        {xlrbtGroupHeader, "A13:V13", 3, "SERVICE_NAME", "A17:V17"},
        {xlrbtMasterData, "A15:V15"},
        {xlrbtSummary, "A25:V38"}}},
  };
  return specs;
}

// The owner frees the data set, so callers keep a plain pointer. The name matters as much as the
// fields, since template tags address a data set by it, as DS in "#DS.AMOUNT".
TClientDataSet* MakeDataSet(TComponent& owner, const std::string& name, const std::vector<TFieldSpec>& fields) {
  auto* data = new TClientDataSet(&owner);
  data->SetName(name);
  for (const TFieldSpec& f : fields) data->FieldDefs().Add(f.Name, f.Type, f.Type == ftString ? f.Size : 0);
  data->CreateDataSet();
  return data;
}

// Two records: two clients (or outlets), each with its own values.
void Fill(TClientDataSet& data) {
  // Numeric fields get 10.5 in the first record and 20.5 in the second, strings their field name
  // and the record number, such as "SERVICE 1". Key fields therefore differ between the records,
  // so each group level changes at the second one, and 10.5 is the mark by which the bands test
  // finds the first record.
  for (int record = 1; record <= 2; ++record) {
    data.Append();
    for (int i = 0; i < data.FieldCount(); ++i) {
      TField* f = data.Fields()[i];
      switch (f->DataType()) {
        case ftString: f->SetAsString(f->FieldName() + " " + std::to_string(record)); break;
        // Days with the half as noon: 45301.5 and 45302.5. Neither can be taken for the 10.5 that
        // the bands test searches for.
        case ftDateTime: f->SetValue(TDateTime(45300.5 + record)); break;
        default: f->SetValue(record * 10 + 0.5);
      }
    }
    data.Post();
  }
}

// The template's own dictionary names besides the captions.
const std::set<std::string> Dictionary{"Title",        "DateCaption", "Emitent",    "UserName",
                                       "DTReport",     "CaptionItog", "CAPTION_CLIENT"};

// Parameterised by sheet, so a broken band fails under the name of its own sheet and the other
// sheets still run.
class ComReportBands : public ::testing::TestWithParam<TSheetSpec> {};

TEST_P(ComReportBands, BuildOverTheModulesDataSets) {
  const TSheetSpec& spec = GetParam();
  // Declared first so that it outlives the plain pointers below: it owns the data sets and the
  // report and frees them when the test ends.
  TComponent owner(nullptr);
  TClientDataSet* main = MakeDataSet(owner, spec.DataSetName, spec.Fields);
  Fill(*main);
  // This set and DS_1 and DS_2 are made for each sheet, though not each template refers to them,
  // and they stay without records. The bands that use them are thus built over empty detail data,
  // which also has to work.
  MakeDataSet(owner, "DS_TotalSRV",
              {{"id_service", ftString, 40}, {"service", ftString, 60}, {"amount", ftFloat},
               {"before_sumprice", ftFloat}, {"DISCONT", ftFloat}, {"sumprice", ftFloat}});
  for (const char* name : {"DS_1", "DS_2"})
    MakeDataSet(owner, name,
                {{"ID_CLIENT", ftInteger}, {"ID_SERVICE", ftString, 40}, {"SERVICE", ftString, 255},
                 {"AMOUNT", ftFloat}, {"BEFORE_SUMPRICE", ftFloat}, {"DISCONT", ftFloat}, {"SUMPRICE", ftFloat}});

  auto* report = new TEXLReport(&owner);
  report->SetTemplate(TemplateFile);
  report->SetTemplSheet(spec.Sheet);
  report->SetDataSet(main);
  // Every "#Name" tag: a caption, a legend line or a name of the list.
  for (const std::string& text : Texts(Book().SheetByName(spec.Sheet)))
    for (const std::string& name : NameTags(text)) {
      EXPECT_TRUE(name.rfind("res", 0) == 0 || name.rfind("SummaryDataInfo", 0) == 0 || Dictionary.count(name))
          << spec.Sheet << ": #" << name;
      // The replacement is the name in angle brackets, so the built sheet shows which tag a text
      // came from: "#Title" becomes "<Title>", which is checked below.
      report->Dictionary().Add(name, "<" + name + ">");
    }
  for (const TBandSpec& b : spec.Bands) {
    // The reference is still used after the footer has been added to the same collection, so this
    // code relies on Bands() keeping its elements in place.
    TEXLReportBand& band = report->Bands().Add(b.Type, b.Range, b.Group);
    band.KeyField = b.Key;
    // The footer takes the group number of its header and is tied to it through SetFooter; adding
    // it to Bands() alone would not make that link.
    if (*b.Footer) band.SetFooter(&report->Bands().Add(xlrbtGroupFooter, b.Footer, b.Group));
  }
  // Process id and sheet name keep the outputs apart when tests run in parallel processes.
  const std::string out = GetTempDir() + "zk_comreport_" + std::to_string(::getpid()) + "_" + spec.Sheet + ".xlsx";
  ASSERT_NO_THROW(report->Show(out)) << spec.Sheet;
  // The file can go at once because the checks below read the sheet held by the report object.
  DeleteFile(out);

  // The title comes first, then the first record's group headers and data.
  const TWorksheet& sheet = report->Sheet();
  // The title tag stands in column 2 on the two servicing sheets and in column 1 on the others; on
  // ComTrn column 1 is the hidden auxiliary one.
  EXPECT_EQ(VarToStr(XLValueToVariant(sheet.Value(1, spec.Sheet == std::string("ComTrn") ||
                                                           spec.Sheet == std::string("ComTrnCardDetail")
                                                       ? 2
                                                       : 1))),
            "<Title>");
  const int headers = int(std::count_if(spec.Bands.begin(), spec.Bands.end(),
                                        [](const TBandSpec& b) { return b.Type == xlrbtGroupHeader; }));
  // Each group header is one row high, and the template's spacer rows between bands do not count.
  // ComService gives 7 title rows + 3 headers + 1 = row 11; ComTrn, with a single group, gives 7 +
  // 1 + 1 = row 9.
  const int data = ParseArea(spec.Bands.front().Range).Rows() + headers + 1;
  int row = 0;
  // Keeps the first cell that holds the number 10.5, up to column V. A title or group header that
  // printed a numeric key as a number would be met first and fail the comparison, and if nothing
  // matches, row stays 0 and fails too.
  sheet.ForEachCell(TXLArea{1, 1, 200, 22}, [&](int r, const TXLCell& cell) {
    const TXLValue v = sheet.Value(r, cell.Col);
    if (!row && v.IsNumber() && v.Number() == 10.5) row = r;
  });
  EXPECT_EQ(row, data) << spec.Sheet << ": the first record's values come right after its group headers";
}

// GoogleTest finds this overload by the parameter's namespace, so it has to stay beside
// TSheetSpec. Without it a failure would print the raw bytes of the spec.
void PrintTo(const TSheetSpec& spec, std::ostream* out) { *out << spec.Sheet; }

// The last argument turns the sheet name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there and wants the names unique, which holds for the present sheets.
INSTANTIATE_TEST_SUITE_P(Sheets, ComReportBands, ::testing::ValuesIn(SheetSpecs()),
                         [](const ::testing::TestParamInfo<TSheetSpec>& info) { return std::string(info.param.Sheet); });

}  // namespace
