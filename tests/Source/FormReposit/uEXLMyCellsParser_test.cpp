/*
 * Checks how template texts with references such as #DS.AMOUNT turn into values. AddItem looks up
 * the data set among the owner's components and the field in it, and stores a work text with a
 * placeholder for each reference. GetValue then puts the field values of the current record in
 * their places. The fixture supplies one module, one data set with a single record, and a fresh
 * parser for each test.
 */
#include <gtest/gtest.h>

#include "DBClient.h"
#include "uEXLMyCellsParser.h"

namespace {

class CellsParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Module.SetName("dmReport");
    // Owned by Module, which makes it findable there by name and leaves its release to the module.
    DS = new TClientDataSet(&Module);
    DS->SetName("DS");
    DS->FieldDefs().Add("Group_Name", ftString, 40);
    DS->FieldDefs().Add("AMOUNT", ftFloat);
    DS->FieldDefs().Add("NOTE", ftString, 40);
    DS->CreateDataSet();
    DS->AppendRecord({"Опт", 12.5, Null});
  }
  Variant ValueOf(const std::string& text) { return Parser.AddItem(&Module, text).GetValue(); }

  TComponent Module{nullptr};
  TClientDataSet* DS = nullptr;
  TMyCellsParser Parser;
};

TEST_F(CellsParserTest, ValuesKeepTypeOnlyForALoneReference) {
  struct TCase {
    const char* Text;
    Variant Expected;
  };
  const TCase cases[] = {
      {"#DS.AMOUNT", 12.5},                         // a number stays a number
      {"  #DS.AMOUNT", 12.5},                       // and numbers get no blanks
      {"  #DS.Group_Name", "  Опт"},                // texts get the leading blanks
      {"#DS.AMOUNT ", "12,5 "},                     // a trailing blank makes it text
      {"#DS.Group_Name#DS.AMOUNT", "Опт12,5"},      // references one after the other
      {"#DS.Group_Name, итого", "Опт, итого"},      // "," ends the field name
      {"Группа: #DS.Group_Name (#DS.AMOUNT)", "Группа: Опт (12,5)"},
      {"  #DS.NOTE", "  "},                         // Null at the start
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Variant v = ValueOf(c.Text);
    // 12.5 as a number and "12,5" as text are different results, so the type is compared as well
    // as the value.
    EXPECT_EQ(v.VarType(), c.Expected.VarType());
    EXPECT_EQ(v, c.Expected);
  }
}

TEST_F(CellsParserTest, PlainTextGivesNoValue) {
  TMyCellsParserItem& item = Parser.AddItem(&Module, "Итого по группе");
  EXPECT_TRUE(item.WorkText().empty());
  // Empty, not the text itself, so a caller can tell a cell without references from one that has
  // them.
  EXPECT_TRUE(item.GetValue().IsEmpty());
  EXPECT_TRUE(ValueOf("").IsEmpty());
}

TEST_F(CellsParserTest, WorkTextMarksEachReferenceAndItsPosition) {
  TMyCellsParserItem& item = Parser.AddItem(&Module, "  a #DS.Group_Name-#DS.AMOUNT ~ ");
  EXPECT_EQ(item.LeadingBlanks(), 2);
  EXPECT_EQ(item.WorkText(), "a ~-~ ~ ");
  // Zero-based offsets in the work text, after the two leading blanks are gone. In "a ~-~ ~ " the
  // references stand at 2 and 4; the literal "~" at 6 is not listed, and so GetValue copies it as
  // it is.
  EXPECT_EQ(item.Positions(), (std::vector<size_t>{2, 4}));
  ASSERT_EQ(item.Fields().size(), 2u);
  EXPECT_EQ(item.Fields()[1]->FieldName(), "AMOUNT");
  EXPECT_EQ(item.GetValue(), Variant("  a Опт-12,5 ~ "));  // a literal "~" is no reference
}

TEST_F(CellsParserTest, MissingOwnerDataSetOrFieldFailsNamingIt) {
  struct TCase {
    TComponent* Owner;
    const char* Text;
    const char* Expected;
  };
  const TCase cases[] = {
      {nullptr, "#DS.AMOUNT", "TMyCellsParserItem.PrepareWorkText: DS.Owner = nil"},
      {&Module, "#NoDS.AMOUNT", "TMyCellsParserItem.PrepareWorkText: \"dmReport.NoDS\" component is not found"},
      {&Module, "#DS.MISSING", "TMyCellsParserItem.PrepareWorkText: \"DS.MISSING\" field is not found"},
  };
  for (const TCase& c : cases) {
    try {
      // References are resolved while the item is added, so the exception comes from here and
      // GetValue is not needed to provoke it.
      Parser.AddItem(c.Owner, c.Text);
      ADD_FAILURE() << c.Text;
    } catch (const EAssertionFailed& e) {
      EXPECT_TRUE(e.Message().starts_with(c.Expected)) << e.Message();
    }
  }
}

TEST_F(CellsParserTest, ParseRangeReadsCellsRowByRowAndFindsColumns) {
  TXLApplication app;
  TWorkbook book(app);
  TWorksheet& sheet = book.AddSheet("S");
  sheet.Range("B3").SetValue("#DS.Group_Name");
  sheet.Range("C3").SetValue("#ds.amount");
  sheet.Range("B4").SetValue(7.0);
  sheet.SetValue(4, 3, TXLValue::Error("#N/A"));
  // 0 means not found yet and is filled in with sheet column 2. A column that is already nonzero,
  // here 5, stays, although #ds.amount does occur in column 3. Both searched texts differ from the
  // cells in letter case only.
  int nameCol = 0, amountCol = 5;
  Parser.Marker = '#';
  Parser.ParseRangeFindCols(&Module, sheet.Range("B3:C4"), "#DS.GROUP_NAME", "#DS.AMOUNT", nameCol, amountCol);
  ASSERT_EQ(Parser.Count(), 4);
  EXPECT_EQ(nameCol, 2);
  EXPECT_EQ(amountCol, 5);  // set already
  // Row and Col are sheet coordinates, not offsets in the range: item 1 is C3, the second cell of
  // the first row.
  EXPECT_EQ(Parser.Items(1)->Row, 3);
  EXPECT_EQ(Parser.Items(1)->Col, 3);
  EXPECT_EQ(Parser.Items(1)->GetValue(), Variant(12.5));
  EXPECT_EQ(Parser.Items(2)->SourceText(), "7");
  EXPECT_EQ(Parser.Items(3)->SourceText(), "");  // an error value has no text
}

TEST_F(CellsParserTest, ItemsTakeTheParsersMarker) {
  TMyCellsParser parser;
  parser.Marker = '@';
  // The marker is set before the item is added, since the text is parsed in that call. With "@" in
  // force, "#x " is ordinary text.
  TMyCellsParserItem& item = parser.AddItem(&Module, "#x @DS.AMOUNT");
  EXPECT_EQ(item.Marker, '@');
  EXPECT_EQ(item.GetValue(), Variant("#x 12,5"));
  EXPECT_EQ(TMyCellsParserItem(nullptr).Marker, '#');
}

}  // namespace
