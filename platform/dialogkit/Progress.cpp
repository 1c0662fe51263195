#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "DialogKit.h"
#include "SysUtils.h"

namespace {

std::atomic<bool> GCancelRequested{false};

constexpr int kBarWidth = 30;
constexpr int kTextWidth = 60;  // characters of the item text, so the line does not wrap

}  // namespace

void CancelProgress() { GCancelRequested.store(true); }

TProgressWindow::TProgressWindow(const std::string& text, const std::string& caption, int max)
    : FCaption(caption), FText(text), FMax(max), FOnTerminal(isatty(STDERR_FILENO) == 1) {
  GCancelRequested.store(false);
  Draw();
}

TProgressWindow::~TProgressWindow() {
  if (FOnTerminal) std::fputs("\r\x1b[K", stderr);
}

bool TProgressWindow::SetText(const std::string& text) {
  FText = text;
  return Update();
}

bool TProgressWindow::Restart(const std::string& caption, int max) {
  FCaption = caption;
  FMax = max;
  FPosition = 0;
  return Update();
}

bool TProgressWindow::StepIt(const std::string& text) {
  FText = text;
  return Advance(1);
}

bool TProgressWindow::Advance(int step) {
  FPosition += step;
  return Update();
}

bool TProgressWindow::Update() {
  if (GCancelRequested.exchange(false)) FCancelled = true;
  Draw();
  return !FCancelled;
}

// One line on the terminal, redrawn in place: caption, bar, count and text.
void TProgressWindow::Draw() const {
  if (!FOnTerminal) return;
  std::string line = "\r\x1b[K" + FCaption;
  if (FMax > 0) {
    const auto filled =
        static_cast<int>(int64_t{std::clamp(FPosition, 0, FMax)} * kBarWidth / FMax);
    line += " [" + std::string(static_cast<size_t>(filled), '#') +
            std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] " +
            std::to_string(FPosition) + "/" + std::to_string(FMax);
  }
  if (!FText.empty()) line += " " + Utf8Copy(FText, 0, kTextWidth);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
