// What a progress window writes, on a terminal and elsewhere, against a
// clock the test moves.
#include <gtest/gtest.h>

#include "DialogKit.h"

namespace {

class ProgressOutputTest : public ::testing::Test {
 protected:
  void Use(bool terminal) {
    SetProgressSink(TProgressSink{[this](const std::string& text) { Written.push_back(text); },
                                  [this] { return Now; }, terminal});
  }
  void TearDown() override {
    SetProgressSink(std::nullopt);
    SetProgressContext("");
  }
  std::vector<std::string> Written;
  double Now = 100.0;
};

TEST_F(ProgressOutputTest, WithoutATerminalAPlainLineComesEveryFewSeconds) {
  Use(false);
  SetProgressContext("report 2 of 3");
  TProgressWindow window("", "Подсчёт данных", 500);
  ASSERT_EQ(Written.size(), 1u);
  EXPECT_EQ(Written[0], "report 2 of 3: Подсчёт данных 0 of 500\n");
  for (int i = 1; i <= 100; ++i) {
    Now += 0.01;
    window.StepIt("Клиент " + std::to_string(i));
  }
  EXPECT_EQ(Written.size(), 1u);  // one second: nothing more
  Now += ProgressLineSeconds;
  window.StepIt("Клиент 101");
  ASSERT_EQ(Written.size(), 2u);
  EXPECT_EQ(Written[1], "report 2 of 3: Подсчёт данных 101 of 500: Клиент 101\n");
  window.Restart("Сохранение", 0);  // a new phase is told at once
  ASSERT_EQ(Written.size(), 3u);
  EXPECT_EQ(Written[2], "report 2 of 3: Сохранение: Клиент 101\n");
  for (const std::string& line : Written) EXPECT_EQ(line.find('\x1b'), std::string::npos);
}

TEST_F(ProgressOutputTest, OnATerminalTheBarIsRedrawnAtMostTenTimesASecond) {
  Use(true);
  {
    TProgressWindow window("", "Загрузка", 1000);
    for (int i = 1; i <= 1000; ++i) {
      Now += 0.001;
      window.StepIt("item");
    }
    // The opening, about ten in the second, and the last step.
    EXPECT_GE(Written.size(), 10u);
    EXPECT_LE(Written.size(), 13u);
    EXPECT_NE(Written.back().find("1000/1000"), std::string::npos);
    EXPECT_EQ(Written.back().rfind("\r\x1b[K", 0), 0u);
  }
  EXPECT_EQ(Written.back(), "\r\x1b[K");  // the line is wiped when the window closes
}

// The wait window tells its text on one line, its line breaks as blanks,
// and (on a terminal) wipes the line when it is freed.
TEST_F(ProgressOutputTest, TheWaitWindowTellsItsTextOnOneLine) {
  const struct {
    bool Terminal;
    std::string Opened, Closed;
  } cases[] = {
      {false, "Подождите... Это займет время\n", "Подождите... Это займет время\n"},
      {true, "\r\x1b[KПодождите... Это займет время", "\r\x1b[K"},
  };
  for (const auto& c : cases) {
    Written.clear();
    Use(c.Terminal);
    std::unique_ptr<TObject> wait = DialogKit::ShowGIF("Подождите...\r\nЭто займет время");
    ASSERT_EQ(Written.size(), 1u) << c.Terminal;
    EXPECT_EQ(Written[0], c.Opened);
    wait.reset();
    EXPECT_EQ(Written.back(), c.Closed) << c.Terminal;
  }
}

}  // namespace
