// TStringList: order, duplicates, delimited text, Name=Value, objects, files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Classes.h"
#include "SysUtils.h"

namespace {

// Drives the string list through its public interface and compares whole contents at once: this
// helper copies the items out by index, so a single check covers count, order and text. Lists are
// filled by Add, SetCommaText or SetText, then changed and read back. The object tests follow
// ownership through a counter of live instances, and the file tests work in a folder that their
// fixture creates before and removes after each test.
std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

using Strings = std::vector<std::string>;

// --- order and duplicates ----------------------------------------------------------

TEST(StringListSorted, KeepsOrderIgnoringCaseByDefault) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"Яблоко", "apple", "Ёж", "Banana", "ель", "жук"}) list.Add(s);
  // Latin sorts before Cyrillic, and Ё stands between Е and Ж as a letter of its own. Plain code
  // point order would put ё after я.
  EXPECT_EQ(Items(list), (Strings{"apple", "Banana", "ель", "Ёж", "жук", "Яблоко"}));
  int index;
  EXPECT_TRUE(list.Find("BANANA", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("cherry", index));
  EXPECT_EQ(index, 2);  // where it would go
  EXPECT_EQ(list.IndexOf("ЁЖ"), 3);
  EXPECT_EQ(list.IndexOf("missing"), -1);
}

TEST(StringListSorted, SortingAnExistingListAndCaseSensitivity) {
  TStringList list;
  list.SetCommaText("b,A,a,B");
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (Strings{"A", "a", "b", "B"}));  // equal ignoring case: order kept
  EXPECT_LE(list.IndexOf("a"), 1);
  list.SetCaseSensitive(true);  // re-sorts: lower case before upper case of the same letter
  EXPECT_EQ(Items(list), (Strings{"a", "A", "b", "B"}));
  EXPECT_EQ(list.IndexOf("B"), 3);
  EXPECT_EQ(list.IndexOf("c"), -1);
}

TEST(StringListSorted, Duplicates) {
  TStringList list;
  list.SetSorted(true);
  list.Add("x");
  EXPECT_EQ(list.Add("X"), 0);  // dupIgnore: the existing one's index, nothing added
  EXPECT_EQ(list.Count(), 1);

  list.Duplicates = TDuplicates::dupError;
  try {
    list.Add("x");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  EXPECT_EQ(list.Count(), 1);

  list.Duplicates = TDuplicates::dupAccept;
  list.Add("a");
  list.Add("x");
  list.Add("z");
  list.Add("x");
  EXPECT_EQ(Items(list), (Strings{"a", "x", "x", "x", "z"}));
  int index;
  ASSERT_TRUE(list.Find("x", index));
  EXPECT_EQ(index, 1);  // the first of the equal ones
}

TEST(StringListUnsorted, DuplicatesAreKeptAndPositionsAreFree) {
  TStringList list;
  list.Duplicates = TDuplicates::dupError;  // applies to sorted lists only
  list.Add("b");
  list.Add("b");
  list.Insert(0, "a");
  list.Add("c");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "b", "c"}));
  // Move takes the index the item ends up with: once a is lifted out, the other three close up and
  // it goes in at 3.
  list.Move(0, 3);
  EXPECT_EQ(Items(list), (Strings{"b", "b", "c", "a"}));
  list.Move(3, 1);
  EXPECT_EQ(Items(list), (Strings{"b", "a", "b", "c"}));
  list.Exchange(0, 3);
  EXPECT_EQ(Items(list), (Strings{"c", "a", "b", "b"}));
  list.Delete(1);
  list.SetStrings(0, "z");
  EXPECT_EQ(Items(list), (Strings{"z", "b", "b"}));
  list.Sort();
  EXPECT_EQ(Items(list), (Strings{"b", "b", "z"}));
}

TEST(StringListSorted, RefusesPositionalChanges) {
  TStringList list;
  list.SetCommaText("a,b");
  list.SetSorted(true);
  EXPECT_THROW(list.Insert(0, "c"), EStringListError);
  EXPECT_THROW(list.SetStrings(0, "c"), EStringListError);
  EXPECT_THROW(list.Exchange(0, 1), EStringListError);
  EXPECT_THROW(list.Move(0, 1), EStringListError);
  // Checked after all four refusals, so a call that changed the list before throwing would show up
  // here.
  EXPECT_EQ(Items(list), (Strings{"a", "b"}));
}

TEST(StringList, IndexErrors) {
  TStringList list;
  list.Add("a");
  try {
    list.Strings(1);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  // Reading and deleting accept 0 to Count - 1, while inserting accepts 0 to Count. With one item,
  // index 1 is therefore an error for Strings but valid for Insert.
  EXPECT_THROW(list[-1], EStringListError);
  EXPECT_THROW(list.Delete(5), EStringListError);
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
  EXPECT_THROW(list.Objects(1), EStringListError);
  list.Insert(1, "b");  // at the end is allowed
  EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, CustomSortComparesByPosition) {
  TStringList list;
  list.SetCommaText("10,9,100,1,55");
  // The callback gets positions, not texts, and returns a negative, zero or positive number.
  // Comparing as numbers puts 9 before 10; text order would give 1, 10, 100, 55, 9.
  list.CustomSort([](const TStringList& l, int a, int b) { return StrToInt(l[a]) - StrToInt(l[b]); });
  EXPECT_EQ(Items(list), (Strings{"1", "9", "10", "55", "100"}));
}

// --- delimited text --------------------------------------------------------------

struct ParseCase {
  const char* Text;
  // Empty braces mean no items at all, while braces around "" mean one empty item. Empty text
  // reads as the first, a bare pair of quotes as the second.
  Strings Expected;
};

class CommaTextParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommaTextParsing, AsTheClassLibraryReadsIt) {
  TStringList list;
  list.SetCommaText(GetParam().Text);
  EXPECT_EQ(Items(list), GetParam().Expected) << GetParam().Text;
}

// A closing quote ends the item even without a comma, so "a"b gives two. A comma at either end
// leaves an empty item beside it, and blanks around an item are dropped unless quoted.
INSTANTIATE_TEST_SUITE_P(
    Table, CommaTextParsing,
    ::testing::Values(ParseCase{"", {}}, ParseCase{"a", {"a"}}, ParseCase{"a,b,c", {"a", "b", "c"}},
                      ParseCase{"a, b ,c", {"a", "b", "c"}},
                      ParseCase{"a b", {"a", "b"}},  // blanks separate too
                      ParseCase{"\"a b\",c", {"a b", "c"}}, ParseCase{"\"a,b\"", {"a,b"}},
                      ParseCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}}, ParseCase{"a,,b", {"a", "", "b"}},
                      ParseCase{"a,", {"a", ""}}, ParseCase{",a", {"", "a"}}, ParseCase{"\"\"", {""}},
                      ParseCase{"\"unclosed", {"unclosed"}}, ParseCase{"\"a\"b", {"a", "b"}},
                      ParseCase{"  a  ", {"a"}}, ParseCase{"ёж,\"ель, сосна\"", {"ёж", "ель, сосна"}}));

TEST(StringListDelimited, CommaTextQuotesWhatNeedsIt) {
  TStringList list;
  for (const char* s : {"plain", "with space", "with,comma", "with\"quote", "", "ёж"}) list.Add(s);
  // An empty item among others needs no quotes, since the commas around it already mark its place.
  EXPECT_EQ(list.CommaText(), "plain,\"with space\",\"with,comma\",\"with\"\"quote\",,ёж");
  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_EQ(Items(back), Items(list));

  TStringList single;
  single.Add("");
  EXPECT_EQ(single.CommaText(), "\"\"");  // one empty item still reads back as one item
  TStringList empty;
  EXPECT_EQ(empty.CommaText(), "");
}

TEST(StringListDelimited, OwnDelimiterQuoteAndStrictMode) {
  TStringList list;
  list.Delimiter = ';';
  list.QuoteChar = '\'';
  // Without strict mode a blank still separates, so the unquoted a b becomes two items. Inside
  // quotes, a doubled quote stands for one.
  list.SetDelimitedText("a b;'c;d';'it''s'");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c;d", "it's"}));
  EXPECT_EQ(list.DelimitedText(), "a;b;'c;d';'it''s'");

  list.StrictDelimiter = true;
  list.SetDelimitedText(" a b ; c ;;");
  EXPECT_EQ(Items(list), (Strings{" a b ", " c ", "", ""}));
  EXPECT_EQ(list.DelimitedText(), " a b ; c ;;");  // blanks need no quotes in strict mode

  // CommaText keeps to ',' and '"' whatever the list's own settings are.
  list.SetCommaText("x y,z");
  EXPECT_EQ(Items(list), (Strings{"x", "y", "z"}));
  EXPECT_EQ(list.Delimiter, ';');
  EXPECT_TRUE(list.StrictDelimiter);
}

// --- Name=Value ----------------------------------------------------------------------

TEST(StringListValues, NamesAndValues) {
  TStringList list;
  // A line splits at its first separator, so Expr has the value a=b. A line without one has no
  // name and can't be found by name. Empty= has a name and is found, though its value reads the
  // same as a missing one.
  list.SetText("Server=db1\r\nUser=scott\r\nPlain line\r\nEmpty=\r\nExpr=a=b\r\n");
  EXPECT_EQ(list.Names(0), "Server");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(2), "");
  EXPECT_EQ(list.ValueFromIndex(4), "a=b");
  EXPECT_EQ(list.Values("user"), "scott");  // names ignore case
  EXPECT_EQ(list.Values("Missing"), "");
  EXPECT_EQ(list.IndexOfName("EMPTY"), 3);
  EXPECT_EQ(list.IndexOfName("Plain line"), -1);

  list.SetValues("User", "tiger");
  EXPECT_EQ(list[1], "User=tiger");
  list.SetValues("New", "1");
  EXPECT_EQ(list[list.Count() - 1], "New=1");
  list.SetValues("Server", "");  // an empty value deletes the line
  EXPECT_EQ(list.IndexOfName("Server"), -1);
  EXPECT_EQ(list.Count(), 5);

  list.NameValueSeparator = ':';
  list.Add("Key:Val");
  EXPECT_EQ(list.Values("key"), "Val");
}

TEST(StringListValues, SortedListStaysSortedWhenAValueChanges) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b=2");
  list.Add("c=3");
  list.SetValues("a", "1");
  // Assigning by position is refused on a sorted list, so the changed line has to go in by order
  // instead.
  list.SetValues("c", "0");
  EXPECT_EQ(Items(list), (Strings{"a=1", "b=2", "c=0"}));
}

// --- objects -------------------------------------------------------------------------

class TTracked : public TObject {
 public:
  // The count follows the object's life, so a leaked object leaves it above the expected number.
  // The counter is held by reference and must outlive the object.
  explicit TTracked(int& alive) : FAlive(alive) { ++FAlive; }
  ~TTracked() override { --FAlive; }

 private:
  int& FAlive;
};

TEST(StringListObjects, NotOwnedByDefault) {
  int alive = 0;
  // This object lives on the stack, so deleting it would be an error. The count stays 1 only if
  // neither Delete nor the list's destructor destroys it.
  TTracked object(alive);
  {
    TStringList list;
    list.AddObject("a", &object);
    EXPECT_EQ(list.Objects(0), &object);
    EXPECT_EQ(list.IndexOfObject(&object), 0);
    list.Delete(0);
  }
  EXPECT_EQ(alive, 1);
}

TEST(StringListObjects, OwnedObjectsAreFreed) {
  int alive = 0;
  {
    TStringList list;
    list.OwnsObjects = true;
    list.AddObject("a", new TTracked(alive));
    list.AddObject("b", new TTracked(alive));
    list.AddObject("c", new TTracked(alive));
    list.AddObject("d", nullptr);
    EXPECT_EQ(alive, 3);
    list.Delete(0);
    EXPECT_EQ(alive, 2);
    // Three live objects became two after Delete(0). Here one is created and the one stored with b
    // is freed, so the count is still 2.
    list.SetObjects(0, new TTracked(alive));  // the replaced one is freed
    EXPECT_EQ(alive, 2);
    list.Move(0, 2);  // moving keeps the object alive
    EXPECT_EQ(alive, 2);
    ASSERT_NE(list.Objects(2), nullptr);
  }
  EXPECT_EQ(alive, 0);
  TStringList list;
  list.OwnsObjects = true;
  list.AddObject("x", new TTracked(alive));
  list.Clear();
  EXPECT_EQ(alive, 0);
}

TEST(StringListObjects, CopiesShareObjectsWithoutOwningThem) {
  int alive = 0;
  TStringList owner;
  owner.OwnsObjects = true;
  owner.AddObject("a", new TTracked(alive));
  {
    TStringList copy(owner);
    // If both lists owned the object, each would delete it. The copy's destructor must leave it
    // alive for owner.
    EXPECT_FALSE(copy.OwnsObjects);
    EXPECT_EQ(copy.Objects(0), owner.Objects(0));
  }
  EXPECT_EQ(alive, 1);
}

// --- text and files ------------------------------------------------------------------

TEST(StringListText, LineBreaks) {
  TStringList list;
  list.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  // A break ends a line and does not separate two, so two breaks give two items and no third,
  // empty one.
  list.SetText("a\r\n\r\n");
  EXPECT_EQ(Items(list), (Strings{"a", ""}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
  list.LineBreak = "\n";
  list.SetText("x\ny");
  EXPECT_EQ(list.Text(), "x\ny\n");
  list.LineBreak = "|";
  list.SetText("p|q|");
  EXPECT_EQ(Items(list), (Strings{"p", "q"}));
}

TEST(StringListText, AssignCopiesItemsAndSettings) {
  TStringList a;
  a.SetSorted(true);
  a.Duplicates = TDuplicates::dupAccept;
  a.SetCaseSensitive(true);
  a.Delimiter = ';';
  a.SetCommaText("b,a,a");
  TStringList b;
  b.Add("old");
  b = a;
  EXPECT_EQ(Items(b), (Strings{"a", "a", "b"}));
  EXPECT_TRUE(b.Sorted());
  EXPECT_TRUE(b.CaseSensitive());
  EXPECT_EQ(b.Duplicates, TDuplicates::dupAccept);
  EXPECT_EQ(b.Delimiter, ';');
  // Adding a list to itself must not chase its own growing count: three items become six.
  // Accepting duplicates matters too, since ignoring them would add nothing.
  b.AddStrings(b);
  EXPECT_EQ(b.Count(), 6);
}

TEST(StringListEvents, OnChangeOncePerChangeOrPerUpdate) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.Add("a");
  list.Add("b");
  list.Delete(0);
  EXPECT_EQ(changes, 3);
  changes = 0;
  list.SetCommaText("x,y,z");
  EXPECT_EQ(changes, 1);
  changes = 0;
  // Changes between BeginUpdate and EndUpdate are held back and reported once at the end, so the
  // two calls must be paired.
  list.BeginUpdate();
  list.Add("1");
  list.Add("2");
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  changes = 0;
  TStringList empty;
  empty.Clear();  // nothing to clear, nothing to tell
  EXPECT_EQ(changes, 0);
}

class StringListFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the folders of parallel runs apart. Some tests count the entries in the
    // folder, so it has to start out empty.
    FDir = GetTempDir() + "zk_rtl_sl_" + std::to_string(::getpid());
    ForceDirectories(FDir);
  }
  // Removes subfolders as well, and runs even after a failed assertion has ended the test body
  // early.
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string FDir;
};

TEST_F(StringListFiles, SaveAndLoadUtf8) {
  TStringList list;
  list.Add("Отчёт");
  list.Add("");
  list.Add("Итого=1 234,50");
  std::string name = FDir + "/list.txt";
  list.SaveToFile(name);
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_EQ(Items(back), Items(list));
  // Only the file itself is left: the temporary one was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), std::filesystem::directory_iterator()), 1);
}

TEST_F(StringListFiles, ByteOrderMarkIsSkipped) {
  std::string name = FDir + "/bom.txt";
  // The unnamed stream closes at the end of this statement, so the data is written out before the
  // list loads it. Binary mode keeps the bytes unchanged.
  std::ofstream(name, std::ios::binary) << "\xEF\xBB\xBF" "первая\nвторая";
  TStringList list;
  list.LoadFromFile(name);
  EXPECT_EQ(Items(list), (Strings{"первая", "вторая"}));
}

TEST_F(StringListFiles, MissingFileAndUnwritableFolderGiveClearErrors) {
  TStringList list;
  try {
    list.LoadFromFile(FDir + "/missing.txt");
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("Cannot open file \"" + FDir + "/missing.txt\""), std::string::npos);
  }
  list.Add("x");
  EXPECT_THROW(list.SaveToFile(FDir + "/no/such/dir/list.txt"), EFCreateError);
}

TEST_F(StringListFiles, FailedSaveLeavesNoTemporaryFile) {
  // A folder where the file should go makes the final step fail.
  std::filesystem::create_directory(FDir + "/sub");
  TStringList list;
  list.Add("new");
  EXPECT_THROW(list.SaveToFile(FDir + "/sub"), EFCreateError);
  // The one entry is the sub folder itself; a leftover temporary file beside it would make two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), std::filesystem::directory_iterator()), 1);
  EXPECT_TRUE(DirectoryExists(FDir + "/sub"));
}

}  // namespace
