/*
 * Checks TIniFile against real files: most tests write exact text to disk or start with no file,
 * call the object, then compare its answers or the file's whole content. Reads are lenient and
 * fall back to the caller's default, while writes either succeed or raise EIniFileException and
 * leave the file as it was. Edits must keep comments, spelling, line ends and order, so whole
 * contents are compared and not just single values. Each test works in a temporary folder of its
 * own, which the fixture creates and removes.
 */
#include "IniFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's inside the string, so it needs a writable buffer, and the folder name
  // is valid only after the call. The ini file itself is not created; a test that needs one calls
  // Put.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "inifiles_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
    FName = (FDir / "Settings.ini").string();
  }
  // One test makes the file read-only, so the owner's rights are given back first. The error_code
  // overloads keep a missing file from raising here.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(FName, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FDir, ignored);
  }

  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // TIniFile reads it.
  void Put(const std::string& content) const { std::ofstream(FName, std::ios::binary) << content; }
  // Binary mode returns the bytes unchanged, so tests can compare line ends and the byte order
  // mark.
  std::string Content() const {
    std::ifstream in(FName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
  }

  fs::path FDir;
  std::string FName;
};

// Blanks around a value are trimmed, then one matching pair of quotes is removed, which is how
// padding can be stored. A lone quote or quotes inside the text stay. A line without an equals
// sign is skipped and does not end the section.
TEST_F(IniFileTest, ReadsValuesAsTheClassLibraryDoes) {
  Put("; a comment\n"
      "[Mail]\n"
      "  Srv =  smtp.example.org  \n"
      "Txt=\"  padded  \"\n"
      "Single='quoted'\n"
      "Half=\"open\n"
      "Inner=a \"b\" c\n"
      "junk line without equals\n"
      "Port=25\n"
      "Hex=0x1F\n"
      "Bad=12abc\n"
      "On=1\n"
      "Word=True\n"
      "Float=1.5\n"
      "Comma=2,25\n"
      "Port=99\n");
  TIniFile ini(FName);
  EXPECT_EQ(ini.ReadString("mail", "SRV", "x"), "smtp.example.org");  // any letter case
  EXPECT_EQ(ini.ReadString("Mail", "Txt", "x"), "  padded  ");
  EXPECT_EQ(ini.ReadString("Mail", "Single", "x"), "quoted");
  EXPECT_EQ(ini.ReadString("Mail", "Half", "x"), "\"open");
  EXPECT_EQ(ini.ReadString("Mail", "Inner", "x"), "a \"b\" c");
  EXPECT_EQ(ini.ReadString("Mail", "Missing", "x"), "x");
  EXPECT_EQ(ini.ReadString("Other", "Srv", "x"), "x");
  EXPECT_EQ(ini.ReadInteger("Mail", "Port", 0), 25);  // the first of two keys
  EXPECT_EQ(ini.ReadInteger("Mail", "Hex", 0), 31);
  // The text has to be a number as a whole: 12abc gives the default 7, not 12.
  EXPECT_EQ(ini.ReadInteger("Mail", "Bad", 7), 7);
  EXPECT_EQ(ini.ReadInteger("Mail", "Srv", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Mail", "On", false));
  EXPECT_TRUE(ini.ReadBool("Mail", "Word", true));  // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("Mail", "Word", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Mail", "Float", 0), 1.5);
  // A comma is accepted as decimal sign as well as a point.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Mail", "Comma", 0), 2.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Mail", "Srv", -1), -1);
}

TEST_F(IniFileTest, MissingFileReadsAsDefaults) {
  TIniFile ini((FDir / "none.ini").string());
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("S", "K", 3), 3);
  EXPECT_FALSE(ini.SectionExists("S"));
  TStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
}

// Letter case has to be ignored for Cyrillic too, where folding only ASCII letters would find
// nothing. The write finds the existing entry and keeps the file's spelling of section and key.
TEST_F(IniFileTest, CyrillicSectionsAndKeysIgnoreCase) {
  Put("[СХЕМА/Отчёт]\nКлюч=значение\n");
  TIniFile ini(FName);
  EXPECT_EQ(ini.ReadString("схема/ОТЧЁТ", "КЛЮЧ", ""), "значение");
  ini.WriteString("СХЕМА/ОТЧЁТ", "ключ", "новое");
  EXPECT_EQ(Content(), "[СХЕМА/Отчёт]\nКлюч=новое\n");
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineInPlace) {
  // Starts with the UTF-8 byte order mark and uses CRLF line ends. Both must survive, and the
  // added lines must end in CRLF as well.
  Put("\xEF\xBB\xBF; settings\r\n"
      "[A]\r\n"
      "one = 1\r\n"
      "; about two\r\n"
      "Two=2\r\n"
      "\r\n"
      "[B]\r\n"
      "x=y\r\n");
  TIniFile ini(FName);
  ini.WriteString("a", "TWO", "22");   // existing key keeps its spelling and place
  ini.WriteString("A", "three", "3");  // new key: end of its section, before the blank line
  ini.WriteString("C", "z", "w");      // new section: at the end
  EXPECT_EQ(Content(),
            "\xEF\xBB\xBF; settings\r\n"
            "[A]\r\n"
            "one = 1\r\n"
            "; about two\r\n"
            "Two=22\r\n"
            "three=3\r\n"
            "\r\n"
            "[B]\r\n"
            "x=y\r\n"
            "\r\n"
            "[C]\r\n"
            "z=w\r\n");
}

// A new file gets plain line feeds and no blank line before its first section. A bool is stored as
// 1, the form ReadBool understands.
TEST_F(IniFileTest, WriteCreatesTheFile) {
  TIniFile ini(FName);
  ini.WriteInteger("S", "Int", -5);
  ini.WriteBool("S", "Flag", true);
  EXPECT_EQ(Content(), "[S]\nInt=-5\nFlag=1\n");
  EXPECT_EQ(ini.ReadInteger("S", "Int", 0), -5);
  EXPECT_TRUE(ini.ReadBool("S", "Flag", false));
}

TEST_F(IniFileTest, FloatsAreWrittenWithAPointWhateverTheLocale) {
  TIniFile ini(FName);
  // Makes the comma the decimal sign while the guard lives, so a write that followed the current
  // format would give 1234,5.
  TFormatSettingsGuard russian(TFormatSettings::Russian());
  ini.WriteFloat("S", "F", 1234.5);
  EXPECT_EQ(ini.ReadString("S", "F", ""), "1234.5");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 0), 1234.5);
}

TEST_F(IniFileTest, DatesRoundTrip) {
  TIniFile ini(FName);
  TDateTime day = EncodeDate(2024, 2, 29);
  TDateTime moment = EncodeDateTime(2023, 12, 31, 23, 59, 58, 0);
  ini.WriteDate("P", "CLOSING", day);
  ini.WriteDateTime("P", "STARTING", moment);
  EXPECT_EQ(ini.ReadDate("P", "CLOSING", 0).Value, day.Value);
  // A time of day is a fraction of a day and passes through text, so it is compared with a
  // tolerance of 1e-9 days, about 0.09 milliseconds. The plain date above must match exactly.
  EXPECT_NEAR(ini.ReadDateTime("P", "STARTING", 0).Value, moment.Value, 1e-9);
  // February has no 31st, so the text is no valid date and the default comes back.
  ini.WriteString("P", "ENDING", "31.02.2024");
  EXPECT_EQ(ini.ReadDateTime("P", "ENDING", 7).Value, 7);
}

// Neither object may work from an old copy of the file: if second wrote back what it saw before
// first's write, key A would be lost.
TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
  TIniFile first(FName), second(FName);
  first.WriteString("S", "A", "1");
  second.WriteString("S", "B", "2");
  EXPECT_EQ(first.ReadString("S", "B", ""), "2");
  first.WriteString("S", "B", "3");
  EXPECT_EQ(second.ReadString("S", "B", ""), "3");
  EXPECT_EQ(second.ReadString("S", "A", ""), "1");
}

TEST_F(IniFileTest, ReadOnlyFileRefusesWritesAndKeepsItsContent) {
  Put("[S]\nK=1\n");
  // The read-only mode alone would not stop a rename over the file, as that depends on rights to
  // the folder. The refusal has to hold for each kind of change, including one that would add a
  // new section.
  fs::permissions(FName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TIniFile ini(FName);
  for (auto write : std::initializer_list<std::function<void()>>{
           [&] { ini.WriteString("S", "K", "2"); },
           [&] { ini.WriteInteger("T", "N", 1); },
           [&] { ini.DeleteKey("S", "K"); },
           [&] { ini.EraseSection("S"); }}) {
    try {
      write();
      FAIL() << "no exception";
    } catch (const EIniFileException& e) {
      // The message must name the file; a plain EXPECT_THROW could not check that.
      EXPECT_NE(std::string(e.what()).find(FName), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Content(), "[S]\nK=1\n");
  EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
}

// Missing folders are not created on the way.
TEST_F(IniFileTest, WriteIntoAMissingFolderRaises) {
  TIniFile ini((FDir / "no" / "such.ini").string());
  EXPECT_THROW(ini.WriteString("S", "K", "v"), EIniFileException);
}

TEST_F(IniFileTest, EntriesThatWouldBreakTheFileAreRefused) {
  Put("[S]\nK=1\n");
  TIniFile ini(FName);
  struct Case {
    const char* Section;
    const char* Key;
    const char* Value;
  };
  // Each entry would read back as something else: a line break starts a new line, an equals sign
  // ends the key early, a bracket closes the header, and a leading semicolon makes a comment.
  // Empty names are refused too.
  for (const Case& c : {Case{"S", "K", "two\r\nlines"}, Case{"S", "K=x", "v"}, Case{"S", "", "v"},
                        Case{"S]", "K", "v"}, Case{"S", ";K", "v"}, Case{"", "K", "v"}}) {
    EXPECT_THROW(ini.WriteString(c.Section, c.Key, c.Value), EIniFileException)
        << c.Section << " " << c.Key;
  }
  EXPECT_EQ(Content(), "[S]\nK=1\n");
}

TEST_F(IniFileTest, ErrorTextsNeverCarryTheValue) {
  TIniFile ini(FName);
  try {
    // The line break gets the value refused, which forces an error whose text can be searched.
    ini.WriteString("S", "Wrd", "secret\nword");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
  }
}

TEST_F(IniFileTest, WritesLeaveNoTemporaryFilesBehind) {
  TIniFile ini(FName);
  for (int i = 0; i < 5; ++i) ini.WriteInteger("S", "K" + std::to_string(i), i);
  ini.DeleteKey("S", "K0");
  // After six changes the folder holds one entry, the ini file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, WriteKeepsTheFilesPermissions) {
  Put("[S]\nK=1\n");
  // Mode 0640. A file written anew in place of the old one would take default rights unless the
  // mode is carried over.
  fs::permissions(FName, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TIniFile(FName).WriteString("S", "K", "2");
  EXPECT_EQ(fs::status(FName).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniFileTest, SectionListing) {
  // The first line stands before any header and belongs to no section. [a] repeats [A] in another
  // case: the list names it once, and reading "a" returns the keys of the first block, so k3 is
  // absent. The repeated k1 is listed once, with its first value.
  Put("top=ignored\n"
      "[A]\nk1=1\nK2=\"two\"\nk1=dup\n; note=no\n"
      "[B]\n"
      "[a]\nk3=3\n");
  TIniFile ini(FName);
  TStringList list;
  // Shows that the list is cleared before it is filled.
  list.Add("stale");
  ini.ReadSections(list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "B"}));
  ini.ReadSection("a", list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"k1", "K2"}));
  ini.ReadSectionValues("A", list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"k1=1", "K2=two"}));
  ini.ReadSection("B", list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(ini.SectionExists("b"));
  EXPECT_FALSE(ini.SectionExists("C"));
  EXPECT_TRUE(ini.ValueExists("A", "K1"));
  EXPECT_FALSE(ini.ValueExists("A", "note"));
  EXPECT_FALSE(ini.ValueExists("A", "top"));
}

// Deleting a key or section that is not there changes nothing and raises nothing. Erasing removes
// the header and its lines, including the blank one before [B].
TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
  Put("; head\n[A]\nk1=1\nk2=2\n\n[B]\nx=1\n[a]\nk3=3\n");
  TIniFile ini(FName);
  ini.DeleteKey("A", "K1");
  ini.DeleteKey("A", "none");
  ini.DeleteKey("none", "k2");
  EXPECT_EQ(Content(), "; head\n[A]\nk2=2\n\n[B]\nx=1\n[a]\nk3=3\n");
  ini.EraseSection("a");  // every section of that name
  EXPECT_EQ(Content(), "; head\n[B]\nx=1\n");
  EXPECT_FALSE(ini.SectionExists("A"));
  ini.EraseSection("none");
  EXPECT_EQ(Content(), "; head\n[B]\nx=1\n");
}

TEST_F(IniFileTest, UnreadableFileIsNotOverwritten) {
  // Something exists at the path but cannot be read as a file. Reading falls back to the default,
  // while writing must raise and not treat it as an empty file to replace.
  fs::create_directory(FName);  // a folder where the file should be
  TIniFile ini(FName);
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
  EXPECT_THROW(ini.WriteString("S", "K", "v"), EIniFileException);
  EXPECT_TRUE(fs::is_directory(FName));
}

}  // namespace
