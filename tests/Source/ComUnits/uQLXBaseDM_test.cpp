// The root of the report modules: creation order, progress and quiet mode.
#include "uQLXBaseDM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageBoxService.h"

namespace {

// Logs each lifecycle hook in the order it fires, with the quiet and progress flags as they stand
// when AfterCreate runs. The log belongs to the test and must outlive the module, because FreeData
// still writes to it during Free.
class TOrderDM : public TQLXBaseDM {
 public:
  explicit TOrderDM(TComponent* owner, std::vector<std::string>& log) : TQLXBaseDM(owner), Log(log) {
    // Assigned after the base constructor has returned, so the entry can only appear if OnCreate
    // is fired later than that.
    OnCreate = [this](TObject*) { Log.push_back("OnCreate"); };
  }
  void AfterCreate() override { Log.push_back(std::string("AfterCreate") + (Quiet ? " quiet" : "") + (ShowProgress ? " progress" : "")); }
  void FreeData() override { Log.push_back("FreeData"); }
  std::vector<std::string>& Log;
};

// Returns the message of the assertion that action raises, or a fixed text if it raises none;
// other exceptions pass through to the test.
std::string AssertText(auto action) {
  try {
    action();
  } catch (const EAssertionFailed& e) {
    return e.Message();
  }
  return "no assertion";
}

TEST(QLXBaseDM, OnCreateRunsBeforeAfterCreateAndFreeDataOnce) {
  std::vector<std::string> log;
  TOrderDM* dm = CreateComponent<TOrderDM>(nullptr, log);
  dm->Free();
  EXPECT_EQ(log, (std::vector<std::string>{"OnCreate", "AfterCreate progress", "FreeData"}));
}

// With progress switched off, CreateProgress makes no window. Advance and reset still answer true
// so that a report carries on, while SetProgressText answers false.
TEST(QLXBaseDM, WithoutProgressEveryStepSucceedsSilently) {
  TQLXBaseDM* dm = CreateComponent<TQLXBaseDM>(nullptr);
  dm->SetShowProgress(false);
  dm->CreateProgress("Отчет", 10);
  EXPECT_EQ(dm->progress, nullptr);
  EXPECT_TRUE(dm->AdvanceProgress("a"));
  EXPECT_TRUE(dm->ResetProgress("b", 5));
  EXPECT_FALSE(dm->SetProgressText("c"));
  dm->Free();
}

// ShowProgress is left on here but CreateProgress is not called, and that combination is what
// raises the assertions.
TEST(QLXBaseDM, ProgressStepsWithoutAWindowAreProgrammingErrors) {
  TQLXBaseDM* dm = CreateComponent<TQLXBaseDM>(nullptr);
  EXPECT_TRUE(AssertText([&] { dm->ResetProgress("a", 1); }).starts_with("TQLXBaseDM: FIProgress is not created"));
  EXPECT_TRUE(AssertText([&] { dm->SetProgressText("a"); }).starts_with("TQLXBaseDM: FIProgress is not created"));
  EXPECT_TRUE(AssertText([&] { dm->AdvanceProgress("a"); }).starts_with("TQLXBaseDM: FIProgresss is not created"));
  dm->Free();
}

TEST(QLXBaseDM, CancelledProgressAnswersFalse) {
  TQLXBaseDM* dm = CreateComponent<TQLXBaseDM>(nullptr);
  dm->CreateProgress("Отчет", 3);
  ASSERT_NE(dm->progress, nullptr);
  EXPECT_TRUE(dm->AdvanceProgress("1"));
  CancelProgress();
  EXPECT_FALSE(dm->AdvanceProgress("2"));
  dm->FreeProgress();
  EXPECT_EQ(dm->progress, nullptr);
  dm->Free();
}

TEST(QLXBaseDM, QuietModuleShowsNoBoxesAndPeriodTakesAnyOrder) {
  TScriptedMessageBoxes boxes;
  TQLXBaseDM* dm = CreateComponent<TQLXBaseDM>(nullptr);
  dm->ShowMsg("a", mkError);
  dm->SetQuiet(true);
  dm->ShowMsg("b", mkError);
  dm->ShowMsgBox("c", "d", mkNotification);
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Text, "a");
  // The later date goes in first and BeginDate keeps it: the period is neither swapped nor
  // rejected.
  dm->SetPeriod(EncodeDate(2024, 2, 1), EncodeDate(2024, 1, 1));
  EXPECT_EQ(dm->BeginDate, EncodeDate(2024, 2, 1));
  EXPECT_THROW(dm->UserBreak(), Exception);
  dm->Free();
}

}  // namespace
