// Report output paths and document captions of uComFunctions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uComFunctions.h"

namespace fs = std::filesystem;

namespace {

class ReportPaths : public ::testing::Test {
 protected:
  // Out is only a path here; the folder does not exist until a call or a test creates it.
  void SetUp() override {
    ClearTestHostFolder();
    Out = TestHostFolder() + "/out/";
  }
  static void Setting(const char* section, const char* key, int value) {
    GetSettingsIni().WriteInteger(section, key, value);
  }
  // The temporary stream closes at the end of the statement, so the file is on disk when the next
  // line runs.
  static void Touch(const std::string& name) { std::ofstream(name) << "x"; }

  std::string Out;
};

// A blank number drops the date as well and puts the substitute text in its place. A null date
// keeps the word before it, so that caption ends in a space.
TEST(MakeDocCaption, JoinsPrefixNumberAndDate) {
  const TDateTime date = EncodeDate(2024, 3, 5);
  struct Case {
    std::string Prefix, Number;
    Variant Date;
    std::string Expected;
  };
  const Case cases[] = {
      {"Счет", "17", Variant(date), "Счет № 17 от " + DateToStr(date)},
      {"", "17", Variant(date), "№ 17 от " + DateToStr(date)},
      {"Счет", "17", Variant::Null(), "Счет № 17 от "},
      {"Счет", " ", Variant(date), "Счет Без номера"},
      {"  ", "", Variant(date), "Без номера"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeDocCaption(c.Prefix, c.Number, c.Date, "Без номера"), c.Expected) << c.Prefix << "|" << c.Number;
}

TEST_F(ReportPaths, PrepareReportFolderMakesTheNameSubFolder) {
  // The square brackets become round ones, the colon and the space after it leave a single
  // underscore, and the final asterisk leaves nothing. The base folder gains its missing slash.
  const std::string folder = PrepareReportFolder("ООО [Ромашка]: отчет*", true, Out + "a");
  EXPECT_EQ(folder, Out + "a/ООО_(Ромашка)_отчет/");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(PrepareReportFolder("ignored", false, Out + "b/"), Out + "b/");
}

// A blank base followed by a slash would mean the root of the file system, so the call has to
// throw before it creates anything.
TEST_F(ReportPaths, BlankFolderIsAnErrorNotARoot) {
  for (const char* blank : {"", "   "})
    EXPECT_THROW(PrepareReportFolder("Отчет", true, blank), Exception) << '"' << blank << '"';
}

TEST_F(ReportPaths, GetReportFolderTakesTheKindsFolderForABlankOne) {
  GetSettingsIni().WriteString("NAKL_AUTOSAVE", "Path", Out + "nakl");
  // Kind 1 reads its folder from NAKL_AUTOSAVE, and a folder passed by the caller takes precedence
  // over it.
  EXPECT_EQ(GetReportFolder("x", false, 1, ""), Out + "nakl/");
  EXPECT_EQ(GetReportFolder("x", false, 1, Out + "own"), Out + "own/");
}

TEST_F(ReportPaths, IssuerAndClientSubFolders) {
  struct Case {
    int Divide;
    bool UseNameFolder, NoIssuerFolders;
    int ClientKind;
    std::string Expected;
  };
  // Issuer 12 with 3 is padded to 0012_03 and client 456 to 00456, followed by 2 for client kind 0
  // and 1 for kind 1. With the split on, NoIssuerFolders removes both levels and the name folder
  // does not come back in their place.
  const Case cases[] = {
      {1, true, false, 0, "0012_03/00456_2/"},  // the name folder never with the issuer split
      {1, false, false, 1, "0012_03/00456_1/"},
      {1, true, true, 1, ""},
      {0, true, false, 0, "Клиент/"},
      {0, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    Setting("FACT_SETTINGS", "DivideEmitentClient", c.Divide);
    const std::string path = GetReportFilePath("Клиент", c.UseNameFolder, 0, 456, c.ClientKind, 12, 3,
                                               c.NoIssuerFolders, Out);
    EXPECT_EQ(path, Out + c.Expected) << c.Divide << c.UseNameFolder << c.NoIssuerFolders << c.ClientKind;
    EXPECT_TRUE(fs::is_directory(path));
  }
}

TEST_F(ReportPaths, ExportExtensionFollowsTheSetting) {
  EXPECT_EQ(SetExportFileExt("/r/Отчет.xls"), "/r/Отчет.xlsx");
  // The setting is changed between two calls and takes effect at once, so it is not remembered
  // from the first.
  Setting("EXPORT_SETTINGS", "Export_Type", 1);
  EXPECT_EQ(SetExportFileExt("/r/Отчет.xls"), "/r/Отчет.xlsm");
}

TEST(ShortenFilePath, KeepsShortNamesAndCutsTheBaseName) {
  std::string shortName = "/r/" + std::string(90, 'a') + ".xlsx";
  const std::string before = shortName;
  ShortenFilePath(shortName);
  EXPECT_EQ(shortName, before);

  const std::string folder = "/r/" + std::string(100, 'f') + "/";
  std::string longName = folder + std::string(200, 'b') + ".xlsx";
  ShortenFilePath(longName);
  EXPECT_EQ(Utf8Length(longName), MaxReportFileNameLength);
  // The limit covers the whole path: 104 characters of folder (3 + 100 + 1) and 5 of extension are
  // taken off, and the base name gets the rest.
  EXPECT_EQ(longName, folder + std::string(MaxReportFileNameLength - 104 - 5, 'b') + ".xlsx");
}

// Each of these letters takes two bytes in UTF-8, so the name has 205 characters but 405 bytes,
// and the byte limit of 255 decides the cut.
TEST(ShortenFilePath, CutsWholeCharactersWithinTheFileSystemsNameLimit) {
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "ж";
  std::string name = "/r/" + cyrillic + ".xlsx";
  ShortenFilePath(name);
  const std::string file = ExtractFileName(name);
  EXPECT_LE(file.size(), 255u);
  EXPECT_EQ(file.substr(file.size() - 5), ".xlsx");
  EXPECT_EQ(Utf8Encode(Utf8Decode(file)), file);  // no broken sequence
}

TEST(ShortenFilePath, AFolderWithoutRoomIsAnError) {
  std::string name = "/" + std::string(212, 'f') + "/report.xlsx";
  EXPECT_THROW(ShortenFilePath(name), Exception);
  // A failed call leaves the caller's path as it was.
  EXPECT_EQ(name, "/" + std::string(212, 'f') + "/report.xlsx");
}

TEST_F(ReportPaths, GetUniqueFileNameCountsFromZero) {
  fs::create_directories(Out);
  const std::string name = Out + "a.xlsx";
  EXPECT_EQ(GetUniqueFileName(name), name);
  Touch(name);
  EXPECT_EQ(GetUniqueFileName(name), Out + "a0.xlsx");
  Touch(Out + "a0.xlsx");
  EXPECT_EQ(GetUniqueFileName(name), Out + "a1.xlsx");
  // Only a free name is returned and no file is made, so the name stays free for others until the
  // caller writes it.
  EXPECT_FALSE(fs::exists(Out + "a1.xlsx"));
}

}  // namespace

namespace {

// --- The name a report is written under ----------------------------------------------------------

TEST(FinalReportFileName, CleansTheNamePartLikeTheSaveAndKeepsTheFolder) {
  struct Case {
    std::string Name;
    std::string Expected;
  };
  const Case cases[] = {
      {"/r/Акт_№ 10_21 от 01.03.2024.xlsx", "/r/Акт_№_10_21_от_01.03.2024.xlsx"},
      {"/r/a b/c d.xlsx", "/r/a b/c_d.xlsx"},  // the folder part stays as chosen
      {"/r/a:b*c?.xlsx", "/r/a_b_c_.xlsx"},
      {"/r/..", "/r/__"},
      {"/r/.", "/r/_"},
      {"/r/...", "/r/___"},
      {"/r/a\nb\x01.xlsx", "/r/a_b_.xlsx"},
      {"/r/..x.xlsx", "/r/..x.xlsx"},  // dots inside a name are harmless
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FinalReportFileName(c.Name), c.Expected) << c.Name;
    // Cleaning a cleaned name changes nothing, so it does no harm when a path passes through
    // twice.
    EXPECT_EQ(FinalReportFileName(FinalReportFileName(c.Name)), c.Expected) << "twice: " << c.Name;
  }
}

TEST(FinalReportFileName, CutsTheNameTo255BytesKeepingTheExtension) {
  std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += "ж";
  const std::string folder = "/r/" + std::string(300, 'f') + "/";  // deep folders are fine here
  // With 5 bytes for the extension, 250 remain for the base. 251 letters are one too many, and 250
  // letters plus a two-byte one must lose that last character whole, not half of it.
  for (const std::string& base : {std::string(300, 'a'), "Отчет_" + std::string(300, '7'), cyrillic,
                                  std::string(251, 'b'), std::string(250, 'c') + "ж"}) {
    const std::string name = FinalReportFileName(folder + base + ".xlsx");
    const std::string file = ExtractFileName(name);
    EXPECT_LE(file.size(), 255u) << base;
    EXPECT_EQ(ExtractFilePath(name), folder);
    EXPECT_EQ(file.substr(file.size() - 5), ".xlsx") << base;
    EXPECT_EQ(Utf8Encode(Utf8Decode(file)), file) << base;  // no broken sequence
    EXPECT_EQ(FinalReportFileName(name), name);
  }
  const std::string fits = "/r/" + std::string(250, 'b') + ".xlsx";
  EXPECT_EQ(FinalReportFileName(fits), fits);
}

TEST(NumberedFileName, TheNumberStaysWhenTheNameIsAtTheLimit) {
  EXPECT_EQ(NumberedFileName("/r/a.xlsx", 0), "/r/a0.xlsx");
  EXPECT_EQ(NumberedFileName("/r/a", 12), "/r/a12");
  const std::string full = "/r/" + std::string(250, 'b') + ".xlsx";
  // 250 + 2 + 5 would be 257 bytes, so two letters give way: 248 + 2 + 5 = 255.
  EXPECT_EQ(NumberedFileName(full, 17), "/r/" + std::string(248, 'b') + "17.xlsx");
}

// Separators become underscores, which already keeps the name in one folder. Dots are replaced
// only when the name consists of nothing else; "a." and a name merely ending in dots keep them.
TEST(CorrectFileName, ANameOfDotsNeverLeavesItsFolder) {
  struct Case {
    const char* Name;
    const char* Expected;
  };
  const Case cases[] = {{"..", "__"}, {".", "_"}, {"../x", ".._x"}, {"a/../b", "a_.._b"}, {"..\\", ".._"},
                        {"...", "___"}, {"a.", "a."}, {"ООО ..", "ООО .."}};
  for (const Case& c : cases) {
    const std::string name = CorrectFileName(c.Name, false);
    EXPECT_EQ(name, c.Expected) << c.Name;
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name, "..");
  }
}

TEST_F(ReportPaths, UniqueNamesAtTheLimitStayWithin255Bytes) {
  fs::create_directories(Out);
  const std::string name = Out + std::string(250, 'b') + ".xlsx";
  Touch(name);
  const std::string unique = GetUniqueFileName(name);
  // The digit costs one letter: 249 + 1 + 5 = 255.
  EXPECT_EQ(ExtractFileName(unique), std::string(249, 'b') + "0.xlsx");
  Touch(unique);  // the name can be written
  EXPECT_TRUE(FileExists(unique));
}

}  // namespace
