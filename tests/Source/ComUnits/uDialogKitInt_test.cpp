/*
 * Checks the wrappers around DialogKit.dll: a missing library or procedure raises an exception
 * that names it, and a later call succeeds once it is there. The tests share one loaded library
 * and one export table, so the order of the first test matters and a removed export must be
 * registered again. The last tests cover the mail settings the library reads and the tag made from
 * a set of field operations.
 */
#include "uDialogKitInt.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ExceptionText.h"
#include "MailSender.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uINIConfig.h"

namespace {

// First in the file: once the library is loaded it stays loaded.
TEST(DialogKitBindingTest, MissingLibraryIsNamedAndLookedForAgain) {
  DialogKit::SetInstalled(false);
  const std::string expected =
      "uDialogKitInt.LoadLib: \"" + GetModuleDir() + "/DialogKit.dll\" library is not found";
  // Two calls in a row give the same text, so a failed load leaves nothing behind that would stop
  // the next attempt.
  EXPECT_EQ(ExceptionText([] { ShowProgressEx("", "", 1, 0); }), expected);
  EXPECT_EQ(ExceptionText([] { LoadLib(); }), expected);
  DialogKit::SetInstalled(true);
  EXPECT_NE(ShowProgressEx("", "", 1, 0), nullptr);
}

TEST(DialogKitBindingTest, WrapperCallsTheLibrary) {
  std::unique_ptr<TProgressWindow> indicator = ShowProgressEx("текст", "Загрузка", 10, 0);
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(AdvanceProgress(indicator.get(), 2));
  EXPECT_EQ(indicator->Position(), 2);
}

TEST(DialogKitBindingTest, MissingProcedureFailsOnlyWhereItIsUsed) {
  TProcRegistry& exports = DialogKit::Exports();
  exports.Unregister("ShowProgressEx");
  const std::string text = ExceptionText([] { ShowProgressEx("", "", 1, 0); });
  // rfind with position 0 matches only at the start of the text; the source position that follows
  // is checked separately.
  EXPECT_EQ(text.rfind("uDialogKitInt: \"ShowProgressEx\" procedure not found in DialogKit.dll", 0),
            0u)
      << text;
  EXPECT_NE(text.find("uDialogKitInt.cpp"), std::string::npos) << "carries the source position";
  EXPECT_THROW(ShowProgressEx("", "", 1, 0), EAssertionFailed);

  // The other wrappers still reach the library.
  TSMTPConnectInfo smtp;
  TEMailMessageComInfo message;
  TEMailMessageToInfo to;
  TStringList addresses, attachments;
  // This error comes from the library itself, raised because smtp was left unfilled, which proves
  // that the call got through.
  EXPECT_EQ(ExceptionText([&] {
              _RunMailSenderEx(addresses, smtp, message, to, "Reports.zip", attachments);
            }),
            "DialogKit._RunMailSenderEx: the SMTP server is not set");

  // Procedures are looked up on every call.
  exports.Register("ShowProgressEx", &DialogKit::ShowProgressEx);
  EXPECT_NE(ShowProgressEx("", "", 1, 0), nullptr);
}

TEST(DialogKitBindingTest, TheMailSenderReadsItsSwitchesFromTheSettingsFile) {
  TestHostFolder();
  ClearTestHostFolder();
  LoadLib();
  // The values differ from the defaults, so the library must have read what the setters wrote.
  SetToPack(false);
  SetRecyClear(false);
  SetMailMD5(true);
  SetSendErrorTimeOut(5);
  SetSendErrorCount(7);
  SetLettersCount(4);
  SetSessionInterval(2);
  const TMailSendSettings settings = DialogKit::MailSendSettings();
  EXPECT_FALSE(settings.ToPack);
  EXPECT_FALSE(settings.RecyClear);
  EXPECT_TRUE(settings.MD5);
  EXPECT_EQ(settings.SendErrorTimeOut, 5);
  EXPECT_EQ(settings.SendErrorCount, 7);
  EXPECT_EQ(settings.LettersCount, 4);
  EXPECT_EQ(settings.SessionInterval, 2);
}

TEST(DialogKitBindingTest, FieldOperationsTag) {
  struct Case {
    std::set<int> Operations;
    uint16_t Tag;
  };
  // An empty set or one that contains 0 gives 0. Otherwise the tag is 248 plus 1 for operation 1,
  // 2 for operation 2 and 4 for operation 3: {1, 2} gives 251 and {1, 2, 3} gives 255.
  const std::vector<Case> cases = {{{1, 2}, 251}, {{0, 3}, 0}, {{1, 2, 3}, 255}, {{3}, 252},
                                   {{1}, 249},    {{2}, 250},  {{0}, 0},         {{}, 0}};
  for (const Case& c : cases) EXPECT_EQ(MakeFieldOperationsTag(c.Operations), c.Tag);
}

}  // namespace
