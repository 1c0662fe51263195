/*
 * Checks the typed readers and writers of Settings.ini against a real file in the test host
 * folder. A test either calls a writer and reads the value back, or puts raw text into the file,
 * as a user would with an editor, and checks what the readers make of it. The fixture empties the
 * folder before each test and makes it the current one. The password has rules of its own: it is
 * stored as hexadecimal text, and reading one typed in plain form rewrites it in the file.
 */
#include "uINIConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "SysUtils.h"
#include "TestHostFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string& Home() { return TestHostFolder(); }

class INIConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    // The default folder for sent reports is created under the current folder, so this must be the
    // test folder as well.
    ASSERT_EQ(chdir(Home().c_str()), 0);
    // Stops the test before it writes if the settings object is bound to a file elsewhere.
    ASSERT_EQ(GetSettingsIni().FileName(), Home() + "/Settings.ini");
  }
  void TearDown() override {
    std::error_code ignored;
    // The read-only test takes the write permission away, and this gives it back even if that test
    // fails. The overload with an error code is used because many tests leave no such file, and
    // the other one would throw.
    fs::permissions(SettingsFile(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  static std::string SettingsFile() { return Home() + "/Settings.ini"; }
  // Replaces the whole file without going through the settings object, so the readers must notice
  // the new content at their next call.
  static void Put(const std::string& content) { std::ofstream(SettingsFile()) << content; }
  // The raw text, for checks that ReadString cannot make: quotes, order of lines, comments and
  // blank lines.
  static std::string Content() {
    std::ifstream in(SettingsFile());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Stored(const std::string& section, const std::string& key) {
    // The fallback text tells an absent key from one stored with an empty value.
    return GetSettingsIni().ReadString(section, key, "(none)");
  }
};

TEST_F(INIConfigTest, MissingFileGivesEveryDefault) {
  struct Case {
    const char* Key;
    // Wrapping each result in a Variant lets numbers, flags and texts share one table.
    std::function<Variant()> Read;
    Variant Expected;
  };
  // The braces around GetDefRepPeriod and GetAskUseRemark turn their results into int, so that the
  // variant type matches the plain 0 expected for them.
  const Case cases[] = {
      {"DefRepPeriod", [] { return Variant(int{GetDefRepPeriod()}); }, 0},
      {"CurrDay", [] { return Variant(GetCurrDay()); }, false},
      {"StoreSelect", [] { return Variant(GetStoreSelectSetting()); }, true},
      {"Apply", [] { return Variant(GetDbgApply()); }, false},
      {"LastPeriod", [] { return Variant(GetDbgLastPeriod()); }, false},
      {"CAN", [] { return Variant(GetDbgCAN()); }, false},
      {"Export_Type", [] { return Variant(GetExportType()); }, 0},
      {"UseData", [] { return Variant(GetFactUseData()); }, true},
      {"UseID", [] { return Variant(GetFactUseID()); }, false},
      {"UseEmtID", [] { return Variant(GetFactUseEmtID()); }, false},
      {"NumCopies", [] { return Variant(GetNumCopies(7)); }, 1},
      {"DivideClient", [] { return Variant(GetDivideClient()); }, 0},
      {"DivideEmitentClient", [] { return Variant(GetDivideEmitentClient()); }, 0},
      {"PrintDogovorNumber", [] { return Variant(GetPrintDogovorNumber()); }, false},
      {"PrintContractType", [] { return Variant(GetPrintContractType()); }, false},
      {"PrintNumberPact", [] { return Variant(GetPrintNumberPact()); }, false},
      {"SplitGoods", [] { return Variant(GetSplitGoods()); }, false},
      {"UseOtherClientForBuyer", [] { return Variant(GetUseOtherClientForBuyer()); }, false},
      {"ShowHolder", [] { return Variant(GetShowHolder()); }, false},
      {"CheckAct_NotOnlyAccount", [] { return Variant(GetCheckAct_NotOnlyAccount()); }, true},
      {"CheckAct_UseCorr", [] { return Variant(GetCheckAct_UseCorr()); }, true},
      {"CheckAct_Service", [] { return Variant(GetCheckAct_Service()); }, 0},
      {"CheckAct_UseBadOP", [] { return Variant(GetCheckAct_UseBadOP()); }, false},
      {"CheckAct_UseFCRest", [] { return Variant(GetCheckAct_UseFCRest()); }, false},
      {"CheckAct_UseRepGSM", [] { return Variant(GetCheckAct_UseRepGSM()); }, false},
      {"AskUseRemark", [] { return Variant(int{GetAskUseRemark()}); }, 0},
      {"FieldVal", [] { return Variant(GetFieldVal()); }, ""},
      {"Precision", [] { return Variant(GetPrecision()); }, 2},
      {"NaklGoodsReleasorTitle", [] { return Variant(GetNaklGoodsReleasorTitle()); }, ""},
      {"NaklGoodsReleasorName", [] { return Variant(GetNaklGoodsReleasorName()); }, ""},
      {"PlaceCounting", [] { return Variant(GetPlaceCounting()); }, ""},
      {"NaklGoodsResolverTitle", [] { return Variant(GetNaklGoodsResolverTitle()); }, ""},
      {"NaklGoodsResolverName", [] { return Variant(GetNaklGoodsResolverName()); }, ""},
      {"cnfPaymentOnlyToEnd", [] { return Variant(GetPaymentOnlyToEnd()); }, false},
      {"Srv", [] { return Variant(GetMailSrv()); }, ""},
      {"Port", [] { return Variant(GetMailPort()); }, 0},
      {"Usr", [] { return Variant(GetMailUsr()); }, ""},
      {"ISPswrd", [] { return Variant(GetMailISPswrd()); }, false},
      {"MD5", [] { return Variant(GetMailMD5()); }, false},
      {"Wrd", [] { return Variant(GetMailWrd()); }, ""},
      {"From", [] { return Variant(GetMailFrom()); }, ""},
      {"Copy", [] { return Variant(GetMailCopy()); }, ""},
      {"Sbct", [] { return Variant(GetMailSbct()); }, ""},
      {"Txt", [] { return Variant(GetMailTxt()); }, ""},
      {"ToPack", [] { return Variant(GetToPack()); }, true},
      {"RecyClear", [] { return Variant(GetRecyClear()); }, true},
      {"SendErrorTimeOut", [] { return Variant(GetSendErrorTimeOut()); }, 30},
      {"SendErrorCount", [] { return Variant(GetSendErrorCount()); }, 3},
      {"LettersCount", [] { return Variant(GetLettersCount()); }, 1},
      {"SessionInterval", [] { return Variant(GetSessionInterval()); }, 0},
  };
  for (const Case& c : cases) {
    Variant value = c.Read();
    // The type is compared as well as the value, so a reader that returns 0 does not pass for one
    // that returns false.
    EXPECT_EQ(value.VarType(), c.Expected.VarType()) << c.Key;
    EXPECT_EQ(value, c.Expected) << c.Key;
  }
  EXPECT_FALSE(fs::exists(SettingsFile()));  // reading writes nothing
}

// The readers create the folders as they return them, which the loop at the end checks.
// GetDefaultReportsFolder gives its path without a trailing delimiter; the other five add one.
TEST_F(INIConfigTest, DefaultFoldersLieInTheHostFolderAndAreCreated) {
  EXPECT_EQ(GetReportTemplatesFolder(), Home() + "/ReportTemplates/");
  EXPECT_EQ(GetReportTempFolder(), Home() + "/ReportTemp/");
  EXPECT_EQ(GetDefaultReportsFolder(), Home() + "/Reports");
  EXPECT_EQ(GetDocSavePath(12), Home() + "/Reports/");
  EXPECT_EQ(GetAutoSaveFolder(), Home() + "/Reports/");
  EXPECT_EQ(GetSendRepFolder(), Home() + "/Out/");  // under the current folder
  for (const char* folder : {"ReportTemplates", "ReportTemp", "Reports", "Out"})
    EXPECT_TRUE(fs::is_directory(Home() + "/" + folder)) << folder;
}

TEST_F(INIConfigTest, WrittenValuesReadBack) {
  // Each value written here differs from its default, so a write that got lost would show up in
  // the reads below.
  SetDefRepPeriod(1);
  SetCurrDay(true);
  SetStoreSelectSetting(false);
  SetDbgApply(true);
  SetDbgLastPeriod(true);
  SetMailSrv("smtp.example.org");
  SetMailPort(587);
  SetMailUsr("reports");
  SetMailISPswrd(true);
  SetMailMD5(true);
  SetMailFrom("ops@example.org");
  SetMailCopy("boss@example.org");
  SetMailSbct("Отчёты");
  SetToPack(false);
  SetRecyClear(false);
  SetSendErrorTimeOut(60);
  SetSendErrorCount(5);
  SetLettersCount(10);
  SetSessionInterval(15);
  EXPECT_EQ(GetDefRepPeriod(), 1);
  EXPECT_TRUE(GetCurrDay());
  EXPECT_FALSE(GetStoreSelectSetting());
  EXPECT_TRUE(GetDbgApply());
  EXPECT_TRUE(GetDbgLastPeriod());
  EXPECT_EQ(GetMailSrv(), "smtp.example.org");
  EXPECT_EQ(GetMailPort(), 587);
  EXPECT_EQ(GetMailUsr(), "reports");
  EXPECT_TRUE(GetMailISPswrd());
  EXPECT_TRUE(GetMailMD5());
  EXPECT_EQ(GetMailFrom(), "ops@example.org");
  EXPECT_EQ(GetMailCopy(), "boss@example.org");
  EXPECT_EQ(GetMailSbct(), "Отчёты");
  EXPECT_FALSE(GetToPack());
  EXPECT_FALSE(GetRecyClear());
  EXPECT_EQ(GetSendErrorTimeOut(), 60);
  EXPECT_EQ(GetSendErrorCount(), 5);
  EXPECT_EQ(GetLettersCount(), 10);
  EXPECT_EQ(GetSessionInterval(), 15);
  // Flags are stored as the digits 1 and 0.
  EXPECT_EQ(Stored("COM_SETTINGS", "CurrDay"), "1");
  EXPECT_EQ(Stored("DBG_SETTINGS", "Apply"), "1");
  EXPECT_EQ(Stored("E-MAIL", "ToPack"), "0");
}

TEST_F(INIConfigTest, ValuesTypedByTheUserAreRead) {
  // Path is typed without its closing delimiter and must come back with one. FieldVal is in
  // quotes, which keep the blanks at both ends.
  Put("[EXPORT_SETTINGS]\nExport_Type=2\n"
      "[FACT_AUTOSAVE]\nUseData=0\nUseID=1\n"
      "[NAKL_AUTOSAVE]\nPath=" + Home() + "/nakl\nNumCopies=3\n"
      "[FACT_SETTINGS]\nPrecision=4\nFieldVal=\"  ИНН  \"\nCheckAct_UseCorr=no\n");
  EXPECT_EQ(GetExportType(), 2);
  EXPECT_FALSE(GetFactUseData());
  EXPECT_TRUE(GetFactUseID());
  // Document kind 1 reads the NAKL_AUTOSAVE section, for the path as for the number of copies
  // below.
  EXPECT_EQ(GetDocSavePath(1), Home() + "/nakl/");
  EXPECT_TRUE(fs::is_directory(Home() + "/nakl"));
  EXPECT_EQ(GetNumCopies(1), 3);
  EXPECT_EQ(GetPrecision(), 4);
  EXPECT_EQ(GetFieldVal(), "  ИНН  ");
  EXPECT_TRUE(GetCheckAct_UseCorr());  // not a number: the default
}

TEST_F(INIConfigTest, AcceptedValueReadersFallBackToTheDefault) {
  struct Case {
    const char* Stored;
    int DefRepPeriod;
    int AskUseRemark;
  };
  // DefRepPeriod accepts 0 and 1, AskUseRemark also 2; anything else gives 0. The row with 257
  // shows that the check comes before the value is narrowed: cut to one byte it would be 1 and be
  // accepted.
  for (const Case& c : {Case{"0", 0, 0}, Case{"1", 1, 1}, Case{"2", 0, 2}, Case{"3", 0, 0},
                        Case{"5", 0, 0}, Case{"257", 0, 0}, Case{"-1", 0, 0}, Case{"x", 0, 0}}) {
    Put(std::string("[COM_SETTINGS]\nDefRepPeriod=") + c.Stored + "\n[FACT_SETTINGS]\nAskUseRemark=" +
        c.Stored + "\n");
    EXPECT_EQ(GetDefRepPeriod(), c.DefRepPeriod) << c.Stored;
    EXPECT_EQ(GetAskUseRemark(), c.AskUseRemark) << c.Stored;
  }
}

TEST_F(INIConfigTest, FolderWritersTrimAddTheDelimiterAndCreateTheFolder) {
  // The outer blanks go first, then the delimiter is added: stored is the path ending in "/temp/".
  SetReportTempFolder("  " + Home() + "/temp  ");
  EXPECT_EQ(Stored("COM_SETTINGS", "RepTempFldr"), Home() + "/temp/");
  EXPECT_TRUE(fs::is_directory(Home() + "/temp"));
  EXPECT_EQ(GetReportTempFolder(), Home() + "/temp/");

  // This path already ends in a delimiter and must not get a second one.
  SetReportTemplatesFolder(Home() + "/tmpl/");
  EXPECT_EQ(Stored("COM_SETTINGS", "RepTmpltFldr"), Home() + "/tmpl/");

  SetSendRepFolder(Home() + "/send");
  EXPECT_EQ(GetSendRepFolder(), Home() + "/send/");
  // Written past the setter, as if typed by hand, so the stored value has no delimiter.
  GetSettingsIni().WriteString("E-MAIL", "SendRepFldr", Home() + "/typed");
  EXPECT_EQ(GetSendRepFolder(), Home() + "/typed/");  // the reader adds the delimiter
}

TEST_F(INIConfigTest, EmptyFolderWritersStoreTheirFallback) {
  // Blanks are trimmed to nothing and the delimiter is still added, which leaves "/". The two
  // template and temp folders store their default path instead and create it.
  SetAutoSaveFolder("   ");
  SetSendRepFolder("");
  SetReportTemplatesFolder("");
  SetReportTempFolder("");
  EXPECT_EQ(Stored("COM_SETTINGS", "AutoSaveFolder"), "/");
  EXPECT_EQ(Stored("E-MAIL", "SendRepFldr"), "/");
  EXPECT_EQ(Stored("COM_SETTINGS", "RepTmpltFldr"), Home() + "/ReportTemplates/");
  EXPECT_EQ(Stored("COM_SETTINGS", "RepTempFldr"), Home() + "/ReportTemp/");
  EXPECT_TRUE(fs::is_directory(Home() + "/ReportTemplates"));
}

TEST_F(INIConfigTest, MailTextKeepsItsBlanks) {
  SetMailTxt("  Добрый день,  ");
  // The writer puts the text in double quotes, which let the leading and trailing blanks survive
  // reading.
  EXPECT_NE(Content().find("Txt=\"  Добрый день,  \""), std::string::npos);
  EXPECT_EQ(GetMailTxt(), "  Добрый день,  ");
  SetMailTxt("");
  EXPECT_EQ(GetMailTxt(), "");
}

TEST_F(INIConfigTest, WritesKeepTheUsersOtherLines) {
  Put("; edited by hand\n[E-MAIL]\nSrv=old\nCustom=keep me\n\n[MY_OWN]\nx=1\n");
  SetMailSrv("new");
  SetMailPort(25);
  SetCurrDay(true);
  // Srv is changed in place. Port is new and goes after the last key of its section, before the
  // blank line. The new section is added at the end of the file, with a blank line in front of it.
  EXPECT_EQ(Content(),
            "; edited by hand\n[E-MAIL]\nSrv=new\nCustom=keep me\nPort=25\n\n[MY_OWN]\nx=1\n\n"
            "[COM_SETTINGS]\nCurrDay=1\n");
}

TEST_F(INIConfigTest, ReadOnlyFileReadsAndRefusesWritesClearly) {
  Put("[E-MAIL]\nSrv=smtp\nWrd=typed by hand\n");
  // Without further options this replaces all permission bits, so reading by the owner is all that
  // remains.
  fs::permissions(SettingsFile(), fs::perms::owner_read);
  EXPECT_EQ(GetMailSrv(), "smtp");
  EXPECT_EQ(GetMailWrd(), "typed by hand");  // the rewrite is skipped, the password still read
  try {
    SetMailSrv("other");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    // The message has to name the file, so the user can tell which one refused the write.
    EXPECT_NE(std::string(e.what()).find(SettingsFile()), std::string::npos) << e.what();
  }
  // The failed write must leave the old content whole, neither emptied nor half written.
  EXPECT_EQ(Content(), "[E-MAIL]\nSrv=smtp\nWrd=typed by hand\n");
}

// --- the password -----------------------------------------------------------------

TEST(PasswordScramble, HexDigits) {
  EXPECT_EQ(ByteToHex(0), "00");
  EXPECT_EQ(ByteToHex(0x0F), "0F");
  EXPECT_EQ(ByteToHex(0xA7), "A7");
  EXPECT_EQ(ByteToHex(255), "FF");
  struct Case {
    const char* Text;
    int Byte;
  };
  // Only the first two characters count, so "0Fxyz" gives 15, and either letter case is read. A
  // wrong digit in either place or a text that is too short gives 0, the same result as "00".
  for (const Case& c : {Case{"ff", 255}, Case{"A7", 0xA7}, Case{"0Fxyz", 15}, Case{"G1", 0},
                        Case{"1G", 0}, Case{"a", 0}, Case{"", 0}})
    EXPECT_EQ(HexToByte(c.Text), c.Byte) << c.Text;
}

TEST(PasswordScramble, EncodingAndDecodingCancel) {
  std::string longPassword;
  // Repeats the 90 characters from '!' to 'z' up to a length of 600, which takes the encoding well
  // past 255 positions.
  for (int i = 0; i < 600; ++i) longPassword += static_cast<char>('!' + i % 90);
  for (const std::string& plain :
       {std::string("a"), std::string("s3cr3t!"), std::string(" blanks "), std::string("Пароль№1"),
        std::string("\x01\xFF\x7F", 3), longPassword}) {
    std::string stored = EncodePassword(plain);
    // Each byte becomes two upper-case hexadecimal digits. Decoding accepts lower case too.
    EXPECT_EQ(stored.size(), plain.size() * 2);
    EXPECT_EQ(stored, UpperCase(stored));
    EXPECT_EQ(DecodePassword(stored), plain);
    EXPECT_EQ(DecodePassword(LowerCase(stored)), plain);
  }
  // The result depends on the position: the same letter gives different digits in first and second
  // place.
  EXPECT_NE(EncodePassword("aaaa").substr(0, 2), EncodePassword("aaaa").substr(2, 2));
}

// Text of even length made up of hexadecimal digits counts as already encoded and is returned as
// it is, letter case included. "ABC" has only such digits but an odd length, so it is encoded.
TEST(PasswordScramble, NormalizingKeepsHexadecimalTextAndEncodesAnythingElse) {
  EXPECT_EQ(NormalizeStoredPassword("0A1b"), "0A1b");
  EXPECT_EQ(NormalizeStoredPassword("ABC"), EncodePassword("ABC"));  // odd length
  EXPECT_EQ(NormalizeStoredPassword("qwerty"), EncodePassword("qwerty"));
}

TEST_F(INIConfigTest, PasswordIsStoredScrambledAndReadsBack) {
  SetMailWrd("Top Secret 1");
  std::string stored = Stored("E-MAIL", "Wrd");
  // Encoding the same password twice gives the same text, so the stored value can be compared
  // directly.
  EXPECT_EQ(stored, EncodePassword("Top Secret 1"));
  EXPECT_EQ(Content().find("Secret"), std::string::npos);
  EXPECT_EQ(GetMailWrd(), "Top Secret 1");
  EXPECT_EQ(Stored("E-MAIL", "Wrd"), stored);  // a sound value is not rewritten
}

TEST_F(INIConfigTest, EmptyPasswordStaysEmpty) {
  SetMailWrd("");
  // An empty password is written as a key with nothing after it, so the key is present in the
  // file.
  EXPECT_NE(Content().find("Wrd=\n"), std::string::npos);
  EXPECT_EQ(GetMailWrd(), "");
}

TEST_F(INIConfigTest, PasswordTypedIntoTheFileIsKeptAndScrambledAtTheFirstRead) {
  for (const char* typed : {"qwerty", "ABC", "пароль"}) {
    Put(std::string("[E-MAIL]\nWrd=") + typed + "\n");
    // This read also writes: it returns the typed text and replaces it in the file with the
    // encoded form. None of the three samples passes for encoded text: two have other characters,
    // and "ABC" has an odd length.
    EXPECT_EQ(GetMailWrd(), typed);
    EXPECT_EQ(Stored("E-MAIL", "Wrd"), EncodePassword(typed));
    EXPECT_EQ(GetMailWrd(), typed);  // and the rewritten form reads the same
  }
}

TEST(DocKinds, SectionNames) {
  // The position in this table is the document kind, so the order must follow the kinds. The loop
  // indexes it up to MaxDocKind without a check, so a new kind needs its entry here too.
  const char* expected[] = {"FACT_AUTOSAVE",          "NAKL_AUTOSAVE",         "ACCOUNT_AUTOSAVE",
                            "AGENT_AUTOSAVE",         "DECAGENT_AUTOSAVE",     "INVOICEUKR_AUTOSAVE",
                            "KAZAKHINVOICE_AUTOSAVE", "BASHINVOICE_AUTOSAVE",  "PREPINVOICE_AUTOSAVE",
                            "ACCEPTANCEREP_AUTOSAVE", "ACTSERVICES_AUTOSAVE",  "MUTSETTL_AUTOSAVE",
                            "CHECKACT_AUTOSAVE",      "ACTSALE_AUTOSAVE",      "CHECKACT2_AUTOSAVE",
                            "ACCEPTANCEREP2_AUTOSAVE", "COMMISSION_AUTOSAVE",  "CDRBLNC_AUTOSAVE",
                            "ACCEPTANCEREP3_AUTOSAVE"};
  for (int kind = 0; kind <= MaxDocKind; ++kind)
    EXPECT_EQ(GetDocSectionName(static_cast<TDocKind>(kind)), expected[kind]);
  // The table covers kinds 0 to 18, which makes 19 the first one outside.
  EXPECT_THROW(GetDocSectionName(19), EAssertionFailed);
}

}  // namespace
