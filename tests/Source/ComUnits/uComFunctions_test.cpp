/*
 * Checks the helpers for message boxes, user aborts, guards, file names and files, bookmarks,
 * access callbacks and sorted text sets by calling them and comparing what they return, raise or
 * leave behind. The fixtures hold what several tests share: a scripted box recorder with three
 * windows, a host folder emptied before each file test, and a data set of five rows. Many tests
 * run a table of inputs and expected outputs, so a new case is usually one more row. State that
 * belongs to the whole process, such as the trace hook, has to be put back by the test that
 * changes it.
 */
#include "uComFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "DBClient.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "SysUtils.h"
#include "TestHostFolder.h"

namespace {

// --- Message boxes -------------------------------------------------------------------

class MessageBoxes : public ::testing::Test {
 protected:
  // Three windows for the owner rule: Shown is the one made visible, Hidden is created but not
  // shown, and Active is left as the active window that serves as the fallback owner.
  void SetUp() override {
    Shown = CreateWindowHandle();
    ShowWindow(Shown, SW_SHOW);
    Hidden = CreateWindowHandle();
    Active = CreateWindowHandle();
    SetActiveWindow(Active);
  }
  void TearDown() override {
    for (HWND wnd : {Shown, Hidden, Active}) DestroyWindow(wnd);
  }
  // The most recent box. At least one box must have been shown in this test, as back() on an empty
  // container is undefined.
  const TMessageBoxInfo& Last() const { return Boxes.Shown.back(); }

  // Records each box in place of a user and hands out queued answers. The framework builds a new
  // fixture for each test, so the record starts empty and no answer is carried over.
  TScriptedMessageBoxes Boxes;
  HWND Shown{}, Hidden{}, Active{};
};

TEST_F(MessageBoxes, KindsGiveTheirFlagsAndCaptions) {
  struct Case {
    TMessageKind Kind;
    UINT KindFlags;           // ShowMessageKindWnd
    std::string KindCaption;  // ShowMessageKindWnd
    UINT BoxFlags;            // ShowMessageBoxWnd with its own caption
  };
  // Kind 3 is where the two functions part: ShowMessageKindWnd knows it and gives a topmost
  // information box, while ShowMessageBoxWnd treats it like the unknown kinds 4 and 255 and gives
  // a plain error icon. Unknown kinds also get an empty caption from ShowMessageKindWnd.
  const Case cases[] = {
      {0, MB_TASKMODAL | MB_ICONWARNING, "Подтверждение", MB_TASKMODAL | MB_ICONWARNING},
      {1, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR, "Ошибка", MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR},
      {2, MB_ICONINFORMATION, "Уведомление", MB_ICONINFORMATION},
      {3, MB_TOPMOST | MB_TASKMODAL | MB_ICONINFORMATION, "Подтверждение", MB_ICONERROR},
      {4, MB_ICONERROR, "", MB_ICONERROR},
      {255, MB_ICONERROR, "", MB_ICONERROR},
  };
  for (const Case& c : cases) {
    // The cast makes a failure report the kind as a number, whatever type lies under TMessageKind.
    SCOPED_TRACE(int(c.Kind));
    ShowMessageKindWnd(Shown, "Текст", c.Kind);
    EXPECT_EQ(Last().Flags, c.KindFlags);
    EXPECT_EQ(Last().Caption, c.KindCaption);
    EXPECT_EQ(Last().Text, "Текст");
    ShowMessageBoxWnd(Shown, "Текст", "Свой заголовок", c.Kind);
    EXPECT_EQ(Last().Flags, c.BoxFlags);
    EXPECT_EQ(Last().Caption, "Свой заголовок");
  }
}

TEST_F(MessageBoxes, KindCaptionsAreTranslated) {
  TUserLanguageGuard english(TLangId::English);
  ShowMessageKind("Отчет готов", mkNotification);
  EXPECT_EQ(Last().Caption, "Notification");
  EXPECT_EQ(Last().Text, "Отчет готов");  // the caller translates its own text
  ShowMessageKind("x", mkTopmostConfirmation);
  EXPECT_EQ(Last().Caption, "Confirmation");
}

// A window that is passed in becomes the owner only if it is visible. Hidden and null both fall
// back to the active window, and the variants that take no window use the active one directly.
TEST_F(MessageBoxes, AVisibleWindowOwnsTheBoxElseTheActiveOne) {
  ShowMessageBoxWnd(Shown, "t", "c", mkError);
  EXPECT_EQ(Last().Owner, Shown);
  ShowMessageKindWnd(Hidden, "t", mkError);
  EXPECT_EQ(Last().Owner, Active);
  ShowMessageBoxWnd(nullptr, "t", "c", mkError);
  EXPECT_EQ(Last().Owner, Active);
  ShowMessageBox("t", "c", mkNotification);
  EXPECT_EQ(Last().Owner, Active);
  ShowMessageKind("t", mkNotification);
  EXPECT_EQ(Last().Owner, Active);
}

// This function skips the visibility rule of the other boxes, so a hidden window stays the owner.
TEST_F(MessageBoxes, TranslatedBoxAndTheFieldToFillIn) {
  ShowNeedDataByField(Hidden, "Номер договора");
  EXPECT_EQ(Last().Text, "Необходимо заполнить поле \"Номер договора\"");
  EXPECT_EQ(Last().Caption, "Ошибка");
  EXPECT_EQ(Last().Flags, MB_OK);
  EXPECT_EQ(Last().Owner, Hidden);  // given as it is

  // The language is looked up when the box is shown, so the same call now gives English text. Only
  // the sentence around the field name is translated; the name goes in as it was passed.
  TUserLanguageGuard english(TLangId::English);
  ShowNeedDataByField(Hidden, "Номер договора");
  EXPECT_EQ(Last().Text, "The field \"Номер договора\" must be filled in");
  EXPECT_EQ(Last().Caption, "Error");
  // Both text and caption are translated here, whereas ShowMessageKind translates the caption
  // alone.
  ShowTranslatedMessageBox(Shown, "Нет записей", "Отчеты");
  EXPECT_EQ(Last().Text, "No records");
  EXPECT_EQ(Last().Caption, "Reports");
}

TEST_F(MessageBoxes, AskYesNoIsTrueForYesOnly) {
  // Answers are queued before the calls and used up in order, so the first question gets Yes and
  // the second No.
  Boxes.Answer(IDYES);
  Boxes.Answer(IDNO);
  EXPECT_TRUE(AskYesNo("Удалить группу?", "Подтверждение"));
  EXPECT_FALSE(AskYesNo("Удалить группу?", "Подтверждение"));
  EXPECT_EQ(Last().Flags, MB_ICONQUESTION | MB_YESNO);
  EXPECT_EQ(Last().Owner, Active);
  EXPECT_EQ(Last().Caption, "Подтверждение");

  // With no active window left, the application's own handle is the last fallback. The answer to
  // this call is not looked at, only the owner.
  SetActiveWindow(nullptr);
  AskYesNo("?", "");
  EXPECT_EQ(Last().Owner, GetApplicationHandle());
}

// --- The user abort and guards ----------------------------------------------------

class ENamedOtherwise : public ETerminated {
  // Gives the class its own name. IsUserBreak then no longer matches it by class name, although it
  // still inherits from ETerminated.
  ZK_CLASS(ENamedOtherwise, ETerminated)
  using ETerminated::ETerminated;
};

TEST(UserBreak, IsTheUserBreakTextInAnyCaseOrATerminatedException) {
  EXPECT_TRUE(IsUserBreak(Exception("user break")));
  EXPECT_TRUE(IsUserBreak(Exception("USER Break")));
  EXPECT_TRUE(IsUserBreak(EAbort("User break")));
  EXPECT_TRUE(IsUserBreak(ETerminated("anything at all")));
  EXPECT_FALSE(IsUserBreak(ENamedOtherwise("anything at all")));  // the class's own name counts
  // The whole text has to match: one trailing dot or one leading blank makes it an ordinary error.
  EXPECT_FALSE(IsUserBreak(Exception("user break.")));
  EXPECT_FALSE(IsUserBreak(Exception(" user break")));
  EXPECT_FALSE(IsUserBreak(Exception("")));
  try {
    RaiseUserBreak();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "user break");
    EXPECT_TRUE(IsUserBreak(e));
  }
}

TEST(Guards, CheckAssignedRaisesItsMessageForNull) {
  int value = 0;
  EXPECT_NO_THROW(CheckAssigned(&value, "never"));
  try {
    CheckAssigned(nullptr, "TReport.Run: DataSet = nil");
    // Reached only when nothing was raised, so a guard that lets null through fails the test.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TReport.Run: DataSet = nil");
  }
}

TEST(Guards, DoTraceCallsTheHookOnlyWhenSet) {
  // The hook is shared by the whole process, so this also fails if an earlier test left one set.
  ASSERT_FALSE(TraceHook);  // empty at load
  EXPECT_NO_THROW(DoTrace("nobody listens"));
  std::vector<std::string> lines;
  TraceHook = [&lines](const std::string& text) { lines.push_back(text); };
  DoTrace("_AddRef 2");
  // The hook holds a reference to the local vector, so it must be cleared before the vector goes
  // out of scope. It also leaves the second DoTrace with no listener, which is why "after" is not
  // in the expected lines.
  TraceHook = nullptr;
  DoTrace("after");
  EXPECT_EQ(lines, std::vector<std::string>{"_AddRef 2"});
}

TEST(Guards, HasNonAsciiChars) {
  EXPECT_FALSE(HasNonAsciiChars(""));
  // 0x7F is the last ASCII code, so it must not count; the bytes of Cyrillic letters and of the
  // number sign lie above it.
  EXPECT_FALSE(HasNonAsciiChars("Excel 2010 ~!@#\x7f"));
  EXPECT_TRUE(HasNonAsciiChars("Отчет"));
  EXPECT_TRUE(HasNonAsciiChars("Report №5"));
}

TEST(Guards, RoundAwayFromZero) {
  // Any fraction moves the value to the next whole number away from zero: 2.1 gives 3 and -0.0001
  // gives -1, while whole numbers stay. At 1e15 doubles are 0.125 apart, so the added 0.5 is held
  // exactly and still has to round up.
  const std::pair<double, double> cases[] = {{2.1, 3},   {-2.1, -3}, {2, 2},   {-2, -2},       {0, 0},
                                             {0.5, 1},   {-0.0001, -1}, {99.999, 100}, {1e15 + 0.5, 1e15 + 1}};
  for (auto [x, expected] : cases) EXPECT_EQ(RoundAwayFromZero(x), expected) << x;
}

// --- File names --------------------------------------------------------------------

TEST(FileNames, CorrectFileName) {
  struct Case {
    std::string Name;
    // True exempts the first three characters. With the eleven listed characters as input, three
    // are kept and eight become underscores. In "Отч:ет" the colon is the fourth character and is
    // replaced; in "О:т" it is the second and stays.
    bool KeepFirst;
    std::string Expected;
  };
  const Case cases[] = {
      {"отчет:итог*март", false, "отчет_итог_март"},
      {"C:\\Отчеты:1", true, "C:\\Отчеты_1"},  // the drive prefix survives
      {"C:\\Отчеты:1", false, "C__Отчеты_1"},
      {"\"*/:<>?[\\]|", false, "___________"},
      {"\"*/:<>?[\\]|", true, "\"*/________"},
      {"Отч:ет", true, "Отч_ет"},  // positions count characters, not bytes
      {"О:т", true, "О:т"},
      {"a b\r\tc;,.№ё", false, "a b\r\tc;,.№ё"},  // only the listed characters change
      {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CorrectFileName(c.Name, c.KeepFirst), c.Expected) << c.Name;
}

// Only the part after the last slash or backslash is cleaned, so the blank in "my reports" stays.
// In that part blanks and carriage returns become underscores too, which CorrectFileName leaves
// alone. A path that ends in a separator has no name to clean and comes back unchanged.
TEST(FileNames, CorrectFileNameOfPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Мои отчеты\\итог за март?.xls", "C:\\Мои отчеты\\итог_за_март_.xls"},
      {"/home/op/my reports/a b|c\r.xlsx", "/home/op/my reports/a_b_c_.xlsx"},
      {"report <1>.xlsx", "report__1_.xlsx"},
      {"/tmp/dir/", "/tmp/dir/"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(CorrectFileNameOfPath(path), expected) << path;
}

// Unwanted characters are dropped, not replaced, so removing the ampersand leaves two blanks side
// by side. Square brackets turn into round ones. Ё and ё are dropped although the letters from А
// to я are kept.
TEST(FileNames, FilterNameChars) {
  EXPECT_EQ(FilterNameChars("[АЗС №5] Ёлка; ёж Test-1_(2),x"), "(АЗС №5) лка ж Test-1_(2),x");
  EXPECT_EQ(FilterNameChars("ООО \"Ромашка\" & Co."), "ООО Ромашка  Co");
  EXPECT_EQ(FilterNameChars("АаЯя"), "АаЯя");
  EXPECT_EQ(FilterNameChars("a/b\\c:d"), "abcd");
  EXPECT_EQ(FilterNameChars(""), "");
}

// Cleans folder names as well as the last part but keeps the separators, so a bar inside a folder
// name becomes an underscore.
TEST(FileNames, CorrectPathName) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Отчеты|2024\\март", "C:\\Отчеты_2024\\март"},
      {"||x|", "||x_"},  // the first three characters always stay
      {"\\\\server\\share\\a?b", "\\\\server\\share\\a_b"},
      {"/home/op/отчеты*", "/home/op/отчеты_"},
      {"D:\\a\"b<c>d[e]f:g", "D:\\a_b_c_d_e_f_g"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(CorrectPathName(path), expected) << path;
}

// --- Files ---------------------------------------------------------------------------

class Files : public ::testing::Test {
 protected:
  // A file left by an earlier test, such as Debug.ini, would change the answers of the next one.
  void SetUp() override { ClearTestHostFolder(); }
  std::string Make(const std::string& name) {
    std::string path = TestHostFolder() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete and no
    // longer open when a test deletes it.
    std::ofstream(path) << "x";
    return path;
  }
};

TEST_F(Files, DeleteFileListDeletesWhatItCanAndSkipsTheRest) {
  TStringList files;
  files.Add(Make("a.xlsx"));
  // Never created, and placed between two real files: the failed deletion must not stop the loop
  // before the last one.
  files.Add(TestHostFolder() + "/missing.xlsx");
  files.Add(Make("отчет б.xlsx"));
  DeleteFileList(&files);
  for (int i = 0; i < files.Count(); ++i) EXPECT_FALSE(FileExists(files[i])) << files[i];
}

TEST_F(Files, DeleteFileListAssertsAList) {
  try {
    DeleteFileList(nullptr);
    FAIL();
  } catch (const EAssertionFailed& e) {
    // The message is the given text followed by the source position in brackets, hence a check of
    // its start and of the file name instead of the full text.
    EXPECT_TRUE(StartsText("pFiles=nil (", e.Message())) << e.Message();
    EXPECT_TRUE(ContainsText(e.Message(), "uComFunctions.cpp")) << e.Message();
  }
}

TEST_F(Files, CommaListsAndDeleteCommaFiles) {
  std::string a = Make("a.xlsx");
  std::string b = Make("b c.xlsx");
  // Both paths are quoted because one holds a blank, and it must come back as a single item.
  auto list = CreateCommaList("\"" + a + "\",\"" + b + "\"");
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ((*list)[1], b);
  DeleteCommaFiles(list->CommaText());
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(FileExists(b));
  // An empty string gives no items, not one empty item.
  EXPECT_EQ(CreateCommaList("")->Count(), 0);
}

TEST_F(Files, DebugIniInTheHostProgramFolder) {
  EXPECT_EQ(GetExeDir(), TestHostFolder());
  // The answer is not remembered: the same call has to return true as soon as the file exists.
  EXPECT_FALSE(DebugIniExists());
  Make("Debug.ini");
  EXPECT_TRUE(DebugIniExists());
}

// --- Data sets ------------------------------------------------------------------------

class Bookmarks : public ::testing::Test {
 protected:
  void SetUp() override {
    Data.FieldDefs().Add("ID", ftInteger);
    Data.CreateDataSet();
    // IDs 1 to 5 equal the record numbers at first. After a deletion the two differ, which lets
    // the tests tell a row from its position.
    for (int i = 1; i <= 5; ++i) Data.AppendRecord({i});
  }
  TBookmark MarkRecord(int recNo) {
    Data.SetRecNo(recNo);
    TBookmark mark = Data.GetBookmark();
    // Leaves the marked row, so that a later jump has to move the cursor to succeed.
    Data.First();
    return mark;
  }
  void DeleteFirst() {
    Data.First();
    Data.Delete();
  }
  int Id() { return Data.FieldByName("ID")->AsInteger(); }
  TClientDataSet Data{nullptr};
};

TEST_F(Bookmarks, GoesToTheBookmarkedRow) {
  GotoBookmarkEx(&Data, MarkRecord(3));
  EXPECT_EQ(Id(), 3);
}

// The row is found first, then the old record number wins if it is below the record count. After
// the deletion four rows remain with IDs 2 to 5; the old number 3 is below 4, so the cursor ends
// on record 3, which holds ID 4.
TEST_F(Bookmarks, KeepsTheRecordNumberWhenTheRowMoved) {
  TBookmark third = MarkRecord(3);
  DeleteFirst();  // the row of ID 3 is now record 2
  GotoBookmarkEx(&Data, third);
  EXPECT_EQ(Data.RecNo(), 3);
  EXPECT_EQ(Id(), 4);
}

// Here the old number 5 is not below the count of 4, so the cursor stays on the marked row, now
// record 4.
TEST_F(Bookmarks, StaysOnTheRowWhenItsOldNumberIsNotBelowRecordCount) {
  TBookmark last = MarkRecord(5);
  DeleteFirst();
  GotoBookmarkEx(&Data, last);
  EXPECT_EQ(Id(), 5);
}

TEST_F(Bookmarks, NullOrUnknownBookmarksChangeNothing) {
  TBookmark first = MarkRecord(1);
  Data.SetRecNo(2);
  GotoBookmarkEx(&Data, TBookmark());
  EXPECT_EQ(Data.RecNo(), 2);
  DeleteFirst();
  Data.SetRecNo(3);
  // The old number 1 would be in range, yet the cursor stays put: the number is used only once the
  // row itself has been found.
  GotoBookmarkEx(&Data, first);  // its row is gone
  EXPECT_EQ(Data.RecNo(), 3);
}

// --- TAccessList ---------------------------------------------------------------------

TEST(AccessList, GrowsByTenAndKeepsTheOrder) {
  TAccessList list;
  EXPECT_EQ(list.AccessCount(), 0);
  EXPECT_EQ(list.AccessItems().size(), 0u);
  std::string calls;
  for (int i = 0; i < 11; ++i) {
    // Each callback writes its own index and a sign for the flag, so the collected text shows
    // which ones ran, in what order and with what argument.
    list.Add([&calls, i](bool enabled) { calls += std::to_string(i) + (enabled ? "+" : "-"); });
    EXPECT_EQ(list.AccessCount(), i + 1);
    // AccessItems is the whole array with its unused places, AccessCount the part in use. The
    // eleventh Add is the first that needs a second block of ten.
    EXPECT_EQ(list.AccessItems().size(), i < 10 ? 10u : 20u);
  }
  list.GetItems(0)(true);
  list.GetItems(10)(false);
  EXPECT_EQ(calls, "0+10-");
}

TEST(AccessList, AnIndexOutsideTheListIsAProgrammingError) {
  TAccessList list;
  list.Add([](bool) {});
  // The limit is the count in use, not the array size: with one item, index 1 is already outside.
  for (int i : {-1, 1, 9}) {  // 9 is inside the array but not in use
    try {
      list.GetItems(i);
      FAIL() << i;
    } catch (const EAssertionFailed& e) {
      EXPECT_TRUE(StartsText("uComFunctions;TAccessList.GetItems: Incorrect index: i = " + std::to_string(i) + " (",
                             e.Message()))
          << e.Message();
    }
  }
}

// --- TSDF ----------------------------------------------------------------------------

TEST(SDF, ASortedSetWithoutDuplicatesOrEmptyTexts) {
  TSDF empty("");
  EXPECT_EQ(empty.Items().Count(), 0);
  EXPECT_EQ(empty.GetCommaText(), "");

  // Five texts go in, one of them a duplicate and one empty, so three remain. They come out
  // sorted, whatever the order of adding, and the name with a blank is quoted.
  TSDF files("b.xlsx");
  files.Add("a.xlsx");
  files.Add("b.xlsx");
  files.Add("");
  files.Add("c d.xlsx");
  EXPECT_EQ(files.Items().Count(), 3);
  EXPECT_EQ(files.GetCommaText(), "a.xlsx,b.xlsx,\"c d.xlsx\"");
  EXPECT_TRUE(files.InheritsFrom(TObject::StaticClass()));
}

}  // namespace
