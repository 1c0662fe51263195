// Filter grammar and filtered views of the data sets.
#include <gtest/gtest.h>

#include "DBClient.h"
#include "DBExpr.h"
#include "SysUtils.h"

namespace {

// Rows: ID, NAME, RCHECK, AMOUNT, ACTIVE, D
class FilterTest : public ::testing::Test {
 protected:
  // Rows 3 and 4 carry the nulls: row 3 has no AMOUNT and no D, row 4 no RCHECK and no ACTIVE.
  // Many expected results turn on how these two rows behave, so a changed value here shifts cases
  // in several tests.
  void SetUp() override {
    ds = new TClientDataSet(&owner);
    ds->SetName("cds");
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 20);
    ds->FieldDefs().Add("RCHECK", ftFixedChar, 1);
    ds->FieldDefs().Add("AMOUNT", ftFloat);
    ds->FieldDefs().Add("ACTIVE", ftBoolean);
    ds->FieldDefs().Add("D", ftDate);
    ds->CreateDataSet();
    ds->AppendRecord({1, "Alpha", "+", 10.5, true, EncodeDate(2024, 1, 1)});
    ds->AppendRecord({2, "beta", "-", 0.0, false, EncodeDate(2024, 2, 1)});
    ds->AppendRecord({3, "O'Brien", "+", Null, true, Null});
    ds->AppendRecord({4, "Gamma \"g\"", Null, -3.0, Null, EncodeDate(2024, 3, 15)});
  }
  // Joins the IDs of the shown rows in their order without a separator, so rows 2 and 3 give "23";
  // this stays readable only while IDs have one digit. Filtering is left on afterwards, which
  // several tests rely on.
  std::string Ids(const std::string& filter) {
    ds->SetFilter(filter);
    ds->SetFiltered(true);
    std::string ids;
    for (ds->First(); !ds->Eof(); ds->Next()) ids += ds->FieldByName("ID")->AsString();
    return ids;
  }
  TComponent owner{nullptr};
  TClientDataSet* ds = nullptr;
};

struct Case {
  const char* Filter;
  const char* Ids;
};

// Comparing with NULL acts as a null test here, unlike in SQL: "AMOUNT <> NULL" shows 1, 2 and 4.
// Any other comparison on a null is unknown, and NOT keeps it so: "NOT AMOUNT > 0" shows 2 and 4
// but not row 3.
TEST_F(FilterTest, ValidConditionsSelectRows) {
  const Case cases[] = {
      {"ID = 2", "2"},
      {"id<>2", "134"},
      {"ID > 1 AND ID <= 3", "23"},
      {"ID < 2 OR ID >= 4", "14"},
      {"NOT (ID = 1 OR ID = 2)", "34"},
      {"((ID=1))", "1"},
      {"RCHECK='+'", "13"},
      {"RCHECK = \"+\"", "13"},
      {"rcheck <> '+'", "2"},  // the null mark is neither '+' nor not '+'
      {"RCHECK IS NULL", "4"},
      {"RCHECK = NULL", "4"},
      {"RCHECK IS NOT NULL", "123"},
      {"AMOUNT <> NULL", "124"},
      {"NAME = 'O''Brien'", "3"},
      {"NAME = \"Gamma \"\"g\"\"\"", "4"},
      {"[Name] = 'beta'", "2"},
      {"AMOUNT = 10.5", "1"},
      {"AMOUNT < -1", "4"},
      {"AMOUNT >= '0'", "12"},
      {"ID = '3'", "3"},
      {"ACTIVE = 1", "13"},
      {"ACTIVE = TRUE", "13"},
      {"ACTIVE = 0", "2"},
      {"D >= '01.02.2024'", "24"},
      {"1=1", "1234"},
      {"(1=1)aNd(1=1)", "1234"},
      {"NOT AMOUNT > 0", "24"},
      {"  ", "1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ids(c.Filter), c.Ids) << c.Filter;
}

// IN takes a list of values, each compared as "=" compares it; NOT IN none
// of them; a null value is neither in a list nor out of it, as in SQL.
TEST_F(FilterTest, InTakesAListOfValues) {
  // A NULL inside the list matches nothing: "AMOUNT IN (10.5, NULL)" leaves out row 3, although "=
  // NULL" would show it. The date text is read day first, so '01.02.2024' is row 2's first of
  // February.
  const Case cases[] = {
      {"ID IN (3,5)", "3"},
      {"ID IN (1, 2, 4)", "124"},
      {"id in ('2')", "2"},
      {"NOT ID IN (1,2)", "34"},
      {"ID NOT IN (1,2)", "34"},
      {"NAME IN ('beta', 'O''Brien')", "23"},
      {"AMOUNT IN (0, -3)", "24"},
      {"AMOUNT NOT IN (0, -3)", "1"},  // the row without an amount is in neither
      {"AMOUNT IN (10.5, NULL)", "1"},
      {"ID IN (1) OR ID IN (4)", "14"},
      {"D IN ('01.02.2024')", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ids(c.Filter), c.Ids) << c.Filter;
  // The calls above left filtering on, so SetFilter parses at once and can throw; with filtering
  // off it would only store the text. The last text is well formed but compares a number with 'x'.
  for (const char* bad : {"ID IN ()", "ID IN (1,", "ID IN 1", "ID IN (1 2)", "ID NOT 1", "AMOUNT IN ('x')"})
    EXPECT_THROW(ds->SetFilter(bad), EDatabaseError) << bad;
}

TEST_F(FilterTest, BadConditionsRaiseNamingTheTextAndKeepTheFilter) {
  // Turns filtering on, so each text below is checked inside SetFilter, and gives the old filter
  // that must survive: three rows, 2 to 4.
  Ids("ID > 1");
  // Besides broken syntax, the list holds an unknown field and values that don't convert to the
  // field's type.
  const char* bad[] = {"ID =",         "ID = 'abc",   "(ID = 1",      "ID = 1)",    "ID 1",
                       "NOSUCH = 1",   "ID = 1 AND",  "AND ID = 1",   "ID == 1",    "[ID = 1",
                       "ID = 1 OR OR", "NAME IS 1",   "ID = 1e",      "ID @ 1",     "AMOUNT = 'x'",
                       "NOT",          "ID = 1 ID",   "NULL",         "[] = 1",     "D = 'tomorrow'"};
  for (const char* text : bad) {
    try {
      ds->SetFilter(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
    }
    // Checked after each text, so a rejected one may change neither the stored filter nor the rows
    // shown.
    EXPECT_EQ(ds->Filter(), "ID > 1");
    EXPECT_EQ(ds->RecordCount(), 3) << text;
  }
}

// Outside text can nest without end: deep nesting is the parser's own error
// with the position where the limit was passed, never a stack overflow; a
// depth people write still works.
TEST_F(FilterTest, DeepNestingIsASyntaxErrorWithItsPosition) {
  auto repeat = [](const std::string& part, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += part;
    return text;
  };
  struct NestCase {
    std::string Text;
    const char* Where;  // the position named in the message
  };
  // Positions count from 1 and 200 levels are allowed. The 201st "(" stands at 201; 200 times "NOT
  // " fills 800 characters, so the next starts at 801. "NOT (" takes two levels in five
  // characters, so 100 of them use up the limit and the error falls at 501.
  const NestCase cases[] = {
      {repeat("(", 20000) + "ID = 1" + repeat(")", 20000), "at position 201"},
      {repeat("(", 20000), "at position 201"},
      {repeat("NOT ", 20000) + "ID = 1", "at position 801"},
      {repeat("NOT (", 5000) + "ID = 1", "at position 501"},
  };
  Ids("ID > 1");
  for (const NestCase& c : cases) {
    try {
      ds->SetFilter(c.Text);
      ADD_FAILURE() << "accepted " << c.Text.size() << " characters";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("nesting deeper than"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Where), std::string::npos) << e.what();
    }
  }
  // 150 levels stay under the limit. The even number of NOTs cancels out, so both filters mean
  // plain "ID = 1".
  EXPECT_EQ(Ids(repeat("(", 150) + "ID = 1" + repeat(")", 150)), "1");
  EXPECT_EQ(Ids(repeat("NOT ", 150) + "ID = 1"), "1");
}

// A long flat chain of conditions is no nesting: it is read and evaluated
// whatever its length, with the usual three-valued logic.
TEST_F(FilterTest, LongChainsOfConditionsWork) {
  auto chain = [](const std::string& first, const std::string& join, const std::string& part, int n) {
    std::string text = first;
    for (int i = 0; i < n; ++i) text += join + part;
    return text;
  };
  EXPECT_EQ(Ids(chain("ID > 0", " AND ", "ID <> 3", 20000)), "124");
  EXPECT_EQ(Ids(chain("ID = 2", " OR ", "ID = 4", 20000)), "24");
  // Row 3 stays hidden: its null AMOUNT makes the first condition unknown, and unknown OR false is
  // still unknown.
  EXPECT_EQ(Ids(chain("AMOUNT > 0", " OR ", "NAME = 'beta'", 20000)), "12");
  EXPECT_EQ(Ids("NOT (RCHECK = '+' OR ID = 2)"), "");  // the null mark stays unknown under NOT
  EXPECT_EQ(Ids("NOT (RCHECK = '+' AND ID = 4)"), "123");  // row 4: unknown AND true
}

TEST(AggregateExprTest, DeepNestingIsASyntaxError) {
  // Every name resolves to field 0, so an unknown field can't be the cause of the error.
  const zkdb::TFieldResolver resolve = [](std::string_view) { return zkdb::TFieldRef{0}; };
  // Three ways to nest: parentheses, unary minus, and parentheses inside the argument of SUM. The
  // last text is never closed, yet the depth must be reported first.
  for (const std::string& text : {std::string(20000, '(') + "SUM(A)", std::string(20000, '-') + "SUM(A)",
                                  "SUM(" + std::string(20000, '(') + "A"}) {
    try {
      zkdb::TAggregateExpr::Parse(text, resolve);
      ADD_FAILURE() << "accepted " << text.size() << " characters";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("nesting deeper than 200 levels at position"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_NO_THROW(zkdb::TAggregateExpr::Parse(std::string(100, '(') + "SUM(A)" + std::string(100, ')'), resolve));
}

TEST_F(FilterTest, BadTextIsCheckedWhenFilteringStarts) {
  ds->SetFilter("ID = = 1");  // not filtered yet: kept as text
  // The failed switch must leave filtering off, with all four rows still shown.
  EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(ds->Filtered());
  EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(FilterTest, RecordCountCountsOnlyShownRowsAndFollowsEdits) {
  Ids("RCHECK = '+'");
  EXPECT_EQ(ds->RecordCount(), 2);
  ds->First();
  ds->Locate("ID", 2, {});  // hidden row: not found
  // A failed Locate leaves the cursor where it was, on row 1.
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
  ds->Edit();
  ds->FieldByName("RCHECK")->SetAsString("-");
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 1);
  // The posted "-" takes row 1 out of the view, and the cursor lands on row 3, the next one shown.
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
  ds->Append();
  ds->FieldByName("ID")->SetAsInteger(9);
  ds->FieldByName("RCHECK")->SetAsString("+");
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 2);
  ds->SetFiltered(false);
  // The four original rows and the appended one, hidden rows included.
  EXPECT_EQ(ds->RecordCount(), 5);
}

TEST_F(FilterTest, OnFilterRecordJoinsTheFilterText) {
  ds->OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 2 == 1; };
  // A row must pass both: the text admits 1, 3 and 4, then the handler drops 4 as even. With an
  // empty text the handler decides alone.
  EXPECT_EQ(Ids("RCHECK = '+' OR ID = 4"), "13");
  EXPECT_EQ(Ids(""), "13");
}

TEST_F(FilterTest, CalculatedFieldsCanBeFiltered) {
  // The calculated field is attached while the data set is closed; the rows survive closing and
  // are there again after Open.
  ds->Close();
  auto* caption = new TStringField(&owner);
  caption->SetFieldName("CAPTION");
  caption->SetFieldKind(fkCalculated);
  caption->SetSize(40);
  caption->SetDataSet(ds);
  ds->OnCalcFields = [](TDataSet* d) {
    d->FieldByName("CAPTION")->SetAsString("[" + d->FieldByName("ID")->AsString() + "] " + d->FieldByName("NAME")->AsString());
  };
  ds->Open();
  EXPECT_EQ(ds->FieldByName("CAPTION")->AsString(), "[1] Alpha");
  // The filter compares a value that exists only through OnCalcFields, so it has to be calculated
  // for each row before the row is tested.
  EXPECT_EQ(Ids("CAPTION = '[2] beta'"), "2");
  // After the walk to Eof the cursor still stands on the last shown row, here the only one.
  EXPECT_EQ(ds->FieldByName("CAPTION")->AsString(), "[2] beta");
}

}  // namespace
