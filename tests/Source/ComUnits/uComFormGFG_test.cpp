/*
 * Tests the store kept in ComFormGFG.INI: sort orders, periods, typed settings, report settings
 * and the check boxes of a group box. Section names are built from the upper-cased schema, the
 * file name of the current module and a kind. The current module and the format settings are
 * shared by the whole process, so the fixture resets the module before and after each test and the
 * format at its end. The tests either write through the store's functions and look at the raw
 * text, or put raw text into the file and read it through the functions.
 */
#include "uComFormGFG.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MessageBoxService.h"
#include "ReportSettings.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uComFuncOfServices.h"

namespace fs = std::filesystem;

namespace {

class ComFormGFGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    SetServiceModule(nullptr);
    // A failure here skips the test body, so no test can write to an INI file outside the test
    // folder.
    ASSERT_EQ(GetComFormGFGIni().FileName(), TestHostFolder() + "/ComFormGFG.INI");
  }
  // Runs after failed and skipped tests too, which matters for the one that makes the file
  // read-only. The error is ignored because many tests leave no file at all.
  void TearDown() override {
    SetServiceModule(nullptr);
    FormatSettings() = TFormatSettings::Russian();
    std::error_code ignored;
    fs::permissions(FileName(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  static std::string FileName() { return GetComFormGFGIni().FileName(); }
  // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
  // text is on disk before the next read.
  static void Put(const std::string& content) { std::ofstream(FileName()) << content; }
  static std::string Content() {
    std::ifstream in(FileName());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Stored(const std::string& section, const std::string& key) {
    // The default tells a key that is absent from one stored with an empty value.
    return GetComFormGFGIni().ReadString(section, key, "(none)");
  }
  // With no service module set this is the test program's own file.
  static std::string ProgramName() { return ExtractFileName(GetServiceModuleName()); }
};

// Addresses inside two different libraries of the build, standing for two
// plug-ins of one host.
const void* FirstPlugin() { return reinterpret_cast<const void*>(&IsLeapYear); }   // libzk_rtl
// An address inside a library is enough for SetServiceModule to find the library's file, and that
// file name becomes part of the section, as in "ZK/libzk_rtl.so/OrderBy".
const void* SecondPlugin() { return reinterpret_cast<const void*>(&MessageBeep); }  // libzk_win

TEST_F(ComFormGFGTest, SectionsArePerUpperCasedSchemaAndModuleFile) {
  const std::string program = ProgramName();
  ASSERT_FALSE(program.empty());
  // Just the schema is upper-cased; the file name and the kind keep their case. The next check
  // shows that Cyrillic letters are converted as well.
  EXPECT_EQ(BuildSectionName("zk_main", "Kind"), "ZK_MAIN/" + program + "/Kind");
  EXPECT_EQ(GetOrderBySection("Схема"), "СХЕМА/" + program + "/OrderBy");
  EXPECT_EQ(GetPeriodSection("s"), "S/" + program + "/Period");
  EXPECT_EQ(GetSettingsSection("s"), "S/" + program + "/Settings");
  // A module name given by the caller replaces that of the current module.
  EXPECT_EQ(GetSettingsSection("s", "Other.so"), "S/Other.so/Settings");
  EXPECT_EQ(GetReportSettingsSection("s"), "S/" + program + "/ReportSettings");
}

TEST_F(ComFormGFGTest, PluginsAndSchemasKeepSeparateSortOrders) {
  SetServiceModule(FirstPlugin());
  SetOrderBy("zk", "oqClients", "NAME");
  SetOrderBy("other", "oqClients", "ID");
  SetServiceModule(SecondPlugin());
  // Same schema and key as the first write but another module, so it lands in a section of its own
  // and leaves "NAME" alone.
  SetOrderBy("zk", "oqClients", "CODE");

  std::string value;
  ASSERT_TRUE(GetOrderBy("zk", "oqClients", value));
  EXPECT_EQ(value, "CODE");
  SetServiceModule(FirstPlugin());
  ASSERT_TRUE(GetOrderBy("zk", "oqClients", value));
  EXPECT_EQ(value, "NAME");
  // Written as "other" and found as "OTHER", since both give the same upper-cased section.
  ASSERT_TRUE(GetOrderBy("OTHER", "oqClients", value));
  EXPECT_EQ(value, "ID");
  EXPECT_EQ(GetOrderBySection("zk"), "ZK/libzk_rtl.so/OrderBy");
}

TEST_F(ComFormGFGTest, SortOrdersAndDesignedOrdersAreSeparateKeys) {
  // Filled beforehand to show that a failed read empties the variable and doesn't leave the old
  // text in it.
  std::string value = "stale";
  EXPECT_FALSE(GetDefOrderBy("zk", "oq", value));
  EXPECT_EQ(value, "");

  SetDefOrderBy("zk", "oq", "ID");
  SetOrderBy("zk", "oq", "NAME DESC");
  // The designed order has the same section and the key with "_def" added, so deleting "oq" leaves
  // "oq_def" in place.
  EXPECT_EQ(Stored(GetOrderBySection("zk"), "oq_def"), "ID");
  EXPECT_EQ(Stored(GetOrderBySection("zk"), "oq"), "NAME DESC");

  DelOrderBy("zk", "oq");
  EXPECT_FALSE(GetOrderBy("zk", "oq", value));
  ASSERT_TRUE(GetDefOrderBy("zk", "oq", value));
  EXPECT_EQ(value, "ID");
  DelDefOrderBy("zk", "oq");
  EXPECT_FALSE(GetDefOrderBy("zk", "oq", value));
}

TEST_F(ComFormGFGTest, SaveOrderBySwitch) {
  EXPECT_TRUE(GetSaveOrderBy("zk"));  // no file
  // The switch is read from a section named by the schema alone, without a module file, unlike the
  // sort orders themselves.
  Put("[ZK_ORDERBY]\nSAVE=0\n[BAD_ORDERBY]\nSAVE=maybe\n");
  EXPECT_FALSE(GetSaveOrderBy("zk"));
  EXPECT_TRUE(GetSaveOrderBy("bad"));  // unreadable value: the default
  EXPECT_TRUE(GetSaveOrderBy("other"));
}

TEST_F(ComFormGFGTest, PeriodReadsZeroUntilStoredAndKeepsItsTime) {
  // Zero means that no date is stored, and a closing date of zero doesn't count as closed today.
  EXPECT_EQ(GetPeriodStarting("zk"), 0.0);
  EXPECT_EQ(GetPeriodEnding("zk"), 0.0);
  EXPECT_EQ(GetPeriodClosing("zk"), 0.0);
  EXPECT_FALSE(IsPeriodClosedToday("zk"));

  SetPeriodStarting("zk", EncodeDateTime(2026, 3, 1, 0, 0, 0, 0));
  SetPeriodEnding("zk", EncodeDateTime(2026, 3, 31, 23, 59, 59, 0));
  // Yesterday is the nearest date that must not count as closed today.
  SetPeriodClosing("zk", Date() - 1);
  EXPECT_EQ(GetPeriodStarting("zk"), EncodeDate(2026, 3, 1));
  EXPECT_EQ(GetPeriodEnding("zk"), EncodeDateTime(2026, 3, 31, 23, 59, 59, 0));
  EXPECT_FALSE(IsPeriodClosedToday("zk"));
  SetPeriodClosing("zk", Now());
  // The closing reads back as a date without time, although Now() was given; the ending above
  // keeps its 23:59:59.
  EXPECT_EQ(GetPeriodClosing("zk"), Date());
  EXPECT_TRUE(IsPeriodClosedToday("zk"));
}

TEST_F(ComFormGFGTest, UnreadableValuesReadAsDefaults) {
  SetOrderBy("zk", "oq", "x");  // makes the sections' names known
  const std::string period = GetPeriodSection("zk");
  // Three kinds of bad date: a word, an empty value and a day and month out of range. The line
  // without an equals sign must not stop the sections after it from being read.
  Put("garbage line without equals\n[" + period + "]\nSTARTING=yesterday\nENDING=\nCLOSING=32.13.2026\n"
      "[ComReport]\nActOfRevise=two\n");
  EXPECT_EQ(GetPeriodStarting("zk"), 0.0);
  EXPECT_EQ(GetPeriodEnding("zk"), 0.0);
  EXPECT_EQ(GetPeriodClosing("zk"), 0.0);
  EXPECT_EQ(GetActOfRevise(), 0);
  // Section and key are matched without regard to case.
  Put("[comreport]\nactofrevise=2\n");
  EXPECT_EQ(GetActOfRevise(), 2);
}

TEST_F(ComFormGFGTest, WriteKeepsEveryOtherLineOfTheFile) {
  const std::string section = GetOrderBySection("zk");
  // The sort order's section is already there with a key of its own, so the write has to add to
  // it, while the period needs a new section. A comment and a foreign section stand for what a
  // user may have put in by hand.
  Put("; the user's note\n[Other]\nKey=Value\n\n[" + section + "]\nold=1\n[ComReport]\nActOfRevise=3\n");
  SetOrderBy("zk", "oq", "NAME");
  SetPeriodStarting("zk", EncodeDate(2026, 1, 1));
  const std::string content = Content();
  for (const char* kept : {"; the user's note", "[Other]", "Key=Value", "old=1", "ActOfRevise=3", "oq=NAME"})
    EXPECT_NE(content.find(kept), std::string::npos) << kept;
  EXPECT_EQ(GetActOfRevise(), 3);
}

// The error of a write that cannot be done names the file; nothing is lost.
void ExpectWriteRefused(const std::string& fileName) {
  // The error must be of the INI class and carry the full file name, so that whoever sees it knows
  // which file could not be written.
  try {
    SetOrderBy("zk", "oq", "NAME");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_NE(e.Message().find(fileName), std::string::npos) << e.Message();
  }
}

TEST_F(ComFormGFGTest, UnwritableFileRefusesWritesNamingItAndStaysWhole) {
  const fs::path folder = TestHostFolder();
  fs::remove_all(folder);  // the host folder is gone
  ExpectWriteRefused(FileName());
  // Has to be put back here, since TestHostFolder makes the folder at its first call only, and
  // emptying a missing folder in the next SetUp would throw.
  fs::create_directory(folder);

  Put("[Other]\nKey=Value\n");
  fs::permissions(FileName(), fs::perms::owner_read, fs::perm_options::replace);
  // A privileged user can write despite the read-only mode, and then no refusal could be expected.
  if (access(FileName().c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who writes anyway";
  ExpectWriteRefused(FileName());
  EXPECT_EQ(Content(), "[Other]\nKey=Value\n");
  std::string value;
  // The refused value must not be readable afterwards either, so none of it may linger in memory.
  EXPECT_FALSE(GetOrderBy("zk", "oq", value));
}

// --- Named typed values ------------------------------------------------------------------

TEST_F(ComFormGFGTest, SettingsAreStoredAsTextOfTheirType) {
  FormatSettings().DecimalSeparator = ",";  // a user of the Russian locale
  struct Case {
    const char* Key;
    Variant Value;
    const char* Text;
  };
  // Numbers are stored with a point even though the locale uses a comma, flags as 1 and 0, and
  // date-times with an hour without a leading zero. The value 10000000000 doesn't fit in 32 bits,
  // which checks that it isn't cut.
  const Case cases[] = {
      {"text", Variant("a, b"), "a, b"},
      {"flag", Variant(true), "1"},
      {"off", Variant(false), "0"},
      {"count", Variant(42), "42"},
      {"rate", Variant(1.25), "1.25"},
      {"big", Variant(static_cast<long long>(10000000000)), "10000000000"},
      {"day", Variant(TDateTime(EncodeDateTime(2026, 2, 3, 4, 5, 6, 0))), "03.02.2026 4:05:06"},
  };
  for (const Case& c : cases) {
    SetSetting("zk", "frmMain", c.Key, "", c.Value);
    // The key is the owner's name, a slash and the setting's name; with an empty owner, as in the
    // call after the loop, it is the setting's name alone.
    EXPECT_EQ(Stored(GetSettingsSection("zk"), std::string("frmMain/") + c.Key), c.Text) << c.Key;
  }
  SetSetting("zk", "", "alone", "Other.so", Variant("x"));
  EXPECT_EQ(Stored(GetSettingsSection("zk", "Other.so"), "alone"), "x");
  // The separator is shared by the process, so the store must leave it as it found it.
  EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
}

TEST_F(ComFormGFGTest, StoredSettingsReadBackByKind) {
  FormatSettings().DecimalSeparator = ",";
  const TDateTime stamp = EncodeDateTime(2026, 2, 3, 4, 5, 6, 0);
  SetSetting("zk", "o", "rate", "", Variant(1.25));
  SetSetting("zk", "o", "flag", "", Variant(true));
  // Stored as the text "True", where the flag above becomes "1"; both must read as a true boolean.
  SetSetting("zk", "o", "word", "", Variant("True"));
  SetSetting("zk", "o", "count", "", Variant(42));
  SetSetting("zk", "o", "stamp", "", Variant(stamp));
  struct Case {
    const char* Key;
    uint8_t Kind;
    Variant Expected;
  };
  // One stored text serves several kinds: "42" as an integer, a 64-bit integer and a float, and
  // the stamp as a whole, as its date or as its time.
  const Case cases[] = {
      {"rate", skFloat, 1.25},
      {"rate", skString, "1.25"},
      {"flag", skBoolean, true},
      {"word", skBoolean, true},
      {"count", skInteger, 42},
      {"count", skInt64, static_cast<long long>(42)},
      {"count", skFloat, 42.0},
      {"stamp", skDateTime, stamp},
      {"stamp", skDate, EncodeDate(2026, 2, 3)},
      {"stamp", skTime, EncodeTime(4, 5, 6, 0)},
  };
  for (const Case& c : cases) {
    Variant value;
    GetSetting("zk", "o", c.Key, value, "", c.Kind, Variant());
    EXPECT_EQ(value, c.Expected) << c.Key << " as " << int{c.Kind};
    // The type is compared apart from the value, because 42 has to come back in the type of the
    // kind asked for.
    EXPECT_EQ(value.VarType(), c.Expected.VarType()) << c.Key << " as " << int{c.Kind};
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
}

TEST_F(ComFormGFGTest, MissingSettingGivesTheDefaultByKind) {
  struct Case {
    uint8_t Kind;
    Variant Default;
    Variant Expected;
  };
  // The default is converted to the kind asked for, just as a stored text would be: 7 becomes "7",
  // an empty value becomes false, and a date-time loses its 3:00 when read as a date.
  const Case cases[] = {
      {skString, 7, "7"},
      {skBoolean, true, true},
      {skBoolean, Variant(), false},
      {skInteger, "12", 12},
      {skFloat, "2.5", 2.5},  // a text default converts with "." too
      {skDate, TDateTime(EncodeDateTime(2026, 1, 2, 3, 0, 0, 0)), EncodeDate(2026, 1, 2)},
  };
  for (const Case& c : cases) {
    Variant value;
    GetSetting("zk", "o", "absent", value, "", c.Kind, c.Default);
    EXPECT_EQ(value, c.Expected) << int{c.Kind};
  }
}

TEST_F(ComFormGFGTest, UnconvertibleSettingRaisesTheStoreError) {
  // Storing the text is fine; the error arises when it is read as an integer.
  SetSetting("zk", "frm", "count", "", Variant("twelve"));
  Variant value = 5;
  try {
    GetSetting("zk", "frm", "count", value, "", skInteger, 0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    const std::string expectedStart = "uComFormGFG.GetSetting\nсекция: " + GetSettingsSection("zk") +
                                      "\nключ: frm/count\nНеверный тип считываемого значения: <twelve>\n";
    // Compares the fixed beginning and then the last line, which carries the conversion error, so
    // text between the two is not pinned down.
    EXPECT_EQ(e.Message().substr(0, expectedStart.size()), expectedStart);
    const std::string lastLine = e.Message().substr(e.Message().rfind('\n') + 1);
    EXPECT_TRUE(lastLine.starts_with("Ошибка:'twelve'")) << lastLine;
  }
  // The conversion fails before anything is assigned, so the caller's variable keeps its value.
  EXPECT_EQ(value, 5);
  EXPECT_EQ(FormatSettings().DecimalSeparator, ",");  // restored after the error
}

TEST_F(ComFormGFGTest, ValueOfUnsupportedTypeIsRefusedWithABox) {
  TScriptedMessageBoxes boxes;
  // Neither Null nor an array has a text form here. The call reports this in a box and returns
  // without an exception, so both calls run and two boxes are expected.
  SetSetting("zk", "frm", "nothing", "", Null);
  SetSetting("zk", "frm", "list", "", VarArrayOf({1, 2}));
  ASSERT_EQ(boxes.Shown.size(), 2u);
  EXPECT_EQ(boxes.Shown[0].Caption, "Error");
  EXPECT_EQ(boxes.Shown[0].Text, "uComFormGFG.SetSetting:\r\nSection: " + GetSettingsSection("zk") +
                                     "\r\nKey: frm/nothing\r\nIncorrect type of written value");
  EXPECT_EQ(boxes.Shown[0].Icon(), static_cast<UINT>(MB_ICONERROR));
  // The type is checked before anything is written, so the file isn't even created.
  EXPECT_FALSE(fs::exists(FileName()));
}

// --- Report settings panel ---------------------------------------------------------------

TEST_F(ComFormGFGTest, ReportSettingsGoAndComeBack) {
  TComponent owner(nullptr);
  auto* saved = new TReportSettings(&owner);
  saved->EmailList.Add("buh@firm.ru");
  saved->EmailList.Add("Иван Петров <ivan@firm.ru>");
  saved->SetEmailIndex(1);
  saved->ShortStyle = true;
  SaveReportSettings("zk", *saved);
  const std::string section = GetReportSettingsSection("zk");
  // The address with a space is quoted, so that the comma text splits back into the same two
  // entries.
  EXPECT_EQ(Stored(section, "ELst"), "buh@firm.ru,\"Иван Петров <ivan@firm.ru>\"");
  EXPECT_EQ(Stored(section, "EInd"), "1");
  EXPECT_EQ(Stored(section, "Shrt"), "1");
  // An option that is off has its key removed, not stored as "0". Loading therefore can't tell
  // "off" from "never saved" and leaves the panel's present state, as the last check of this test
  // shows.
  EXPECT_EQ(Stored(section, "AtAdr"), "(none)");

  auto* loaded = new TReportSettings(&owner);
  loaded->UseCurrentAddress = true;  // stored as off: the key is gone
  LoadReportSettings("zk", *loaded);
  EXPECT_EQ(loaded->EmailList.CommaText(), saved->EmailList.CommaText());
  EXPECT_EQ(loaded->EmailIndex(), 1);
  EXPECT_TRUE(loaded->ShortStyle);
  EXPECT_TRUE(loaded->UseCurrentAddress);  // no key: the present state
}

TEST_F(ComFormGFGTest, AnEmptyAddressListRemovesItsKeys) {
  TComponent owner(nullptr);
  auto* panel = new TReportSettings(&owner);
  panel->EmailList.Add("a@x.ru");
  panel->SetEmailIndex(0);
  panel->UseCurrentAddress = true;
  SaveReportSettings("zk", *panel);
  // The second save has to delete the keys written by the first; leaving them would bring the old
  // address back at the next load.
  panel->EmailList.Clear();
  panel->UseCurrentAddress = false;
  SaveReportSettings("zk", *panel);
  const std::string section = GetReportSettingsSection("zk");
  for (const char* key : {"ELst", "EInd", "Shrt", "AtAdr"}) EXPECT_EQ(Stored(section, key), "(none)") << key;

  auto* other = new TReportSettings(&owner);
  other->EmailList.Add("kept@x.ru");
  other->SetEmailIndex(0);
  LoadReportSettings("zk", *other);
  EXPECT_EQ(other->EmailList.CommaText(), "kept@x.ru");
  // A missing list keeps the panel's addresses, but a missing index still resets the selection to
  // -1.
  EXPECT_EQ(other->EmailIndex(), -1);
}

// --- Group box check boxes ----------------------------------------------------------------

class GroupBoxChecksTest : public ComFormGFGTest {
 protected:
  GroupBoxChecksTest() : Form(nullptr) {
    Box = new TGroupBox(&Form);
    Box->SetName("gbOptions");
    for (const char* name : {"chkA", "chkB", "chkC"}) {
      auto* check = new TCheckBox(&Form);
      check->SetName(name);
      check->SetParent(Box);
      // The name is captured by value and points to a string literal, so it stays valid after the
      // loop.
      check->OnClick = [this, name](TObject*) { Clicked.push_back(name); };
    }
    // A box within the box: its check box has the form as owner like the others but another
    // parent, so it must be passed over when saving.
    Inner = new TGroupBox(&Form);
    Inner->SetParent(Box);
    auto* nested = new TCheckBox(&Form);  // not held by the box directly
    nested->SetName("chkNested");
    nested->SetParent(Inner);
  }
  // Searches the components owned by the form, whatever their parent. The name must be one made in
  // the constructor, as the result is used without a check.
  TCheckBox& Check(const char* name) { return *static_cast<TCheckBox*>(Form.FindComponent(name)); }

  TComponent Form;
  TGroupBox* Box;
  TGroupBox* Inner;
  std::vector<std::string> Clicked;
};

TEST_F(GroupBoxChecksTest, SavedAsTextsUnderTheBoxAndBoxNames) {
  Check("chkB").SetChecked(true);
  SaveGroupBoxChecks("zk", "frmMain", *Box);
  const std::string section = GetSettingsSection("zk");
  // The key is the owner, a slash, the group box, a point and the check box. The state is stored
  // as "True" or "False", not as the "1" or "0" SetSetting writes for a boolean.
  EXPECT_EQ(Stored(section, "frmMain/gbOptions.chkA"), "False");
  EXPECT_EQ(Stored(section, "frmMain/gbOptions.chkB"), "True");
  EXPECT_EQ(Stored(section, "frmMain/gbOptions.chkNested"), "(none)");
  // Saving reads the states without running any click handler.
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(GroupBoxChecksTest, LoadingClicksEveryBoxThatEndsUpCheckedInOrder) {
  const std::string section = GetSettingsSection("zk");
  // The three boxes cover three cases: A stored off, B not stored, C stored on.
  GetComFormGFGIni().WriteString(section, "frm/gbOptions.chkA", "False");
  GetComFormGFGIni().WriteString(section, "frm/gbOptions.chkC", "True");
  Check("chkA").SetChecked(true);  // stored unchecked: unchecked without a click
  Check("chkB").SetChecked(true);  // nothing stored: stays checked and is clicked
  LoadGroupBoxChecks("zk", "frm", *Box);
  EXPECT_FALSE(Check("chkA").Checked());
  EXPECT_TRUE(Check("chkB").Checked());
  EXPECT_TRUE(Check("chkC").Checked());
  // A click depends on the final state, not on a change: chkB was checked all along and is clicked
  // too. Setting the boxes in this test adds no entries, otherwise chkA would stand first.
  EXPECT_EQ(Clicked, (std::vector<std::string>{"chkB", "chkC"}));
}

TEST_F(GroupBoxChecksTest, AnUnreadableStoredStateIsTheStoreError) {
  GetComFormGFGIni().WriteString(GetSettingsSection("zk"), "frm/gbOptions.chkB", "perhaps");
  // The text is no boolean. The error reaches the caller and isn't replaced by the box's present
  // state, as it would be for a missing key.
  EXPECT_THROW(LoadGroupBoxChecks("zk", "frm", *Box), Exception);
}

}  // namespace
