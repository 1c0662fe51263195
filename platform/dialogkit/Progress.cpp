/*
 * Shows progress as one line redrawn in place on a terminal, or as occasional plain lines
 * elsewhere. Each change of a TProgressWindow ends in Draw, which limits how often it writes and
 * sends the text to the installed sink or to stderr. The sink, the context and the plain-line
 * switch are shared by all windows under GSinkLock. A cancel request is a separate atomic flag
 * that the next update takes over, and the caller learns of it from a false return.
 */
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "DialogKit.h"
#include "SysUtils.h"

namespace {

std::atomic<bool> GCancelRequested{false};

constexpr int kBarWidth = 30;
constexpr int kTextWidth = 60;  // characters of the item text, so the line does not wrap

std::mutex GSinkLock;
std::optional<TProgressSink> GSink;
std::string GContext;
bool GPlainLines = false;

TProgressSink StderrSink() {
  TProgressSink sink;
  sink.Write = [](const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  };
  sink.Seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  return sink;
}

// The sink now; whether stderr is a terminal is asked only when a window
// opens.
TProgressSink Sink(bool askTerminal = false) {
  // The sink is returned as a copy, so it is called after the lock is released and may itself call
  // the setters here; the mutex is not recursive.
  std::lock_guard guard(GSinkLock);
  if (GSink) return *GSink;
  static const TProgressSink standard = StderrSink();
  TProgressSink sink = standard;
  sink.Terminal = askTerminal && isatty(STDERR_FILENO) == 1;
  return sink;
}

}  // namespace

void CancelProgress() { GCancelRequested.store(true); }

void SetProgressSink(std::optional<TProgressSink> sink) {
  std::lock_guard guard(GSinkLock);
  GSink = std::move(sink);
}

void SetProgressPlainLines(bool on) {
  std::lock_guard guard(GSinkLock);
  GPlainLines = on;
}

void SetProgressContext(const std::string& context) {
  std::lock_guard guard(GSinkLock);
  GContext = context;
}

TProgressWindow::TProgressWindow(const std::string& text, const std::string& caption, int max)
    : FCaption(caption), FText(text), FMax(max), FOnTerminal(Sink(true).Terminal) {
  // A request left over from earlier work must not cancel the new window.
  GCancelRequested.store(false);
  Draw(true);
}

TProgressWindow::~TProgressWindow() {
  if (FOnTerminal && FDrawn) Sink().Write("\r\x1b[K");
}

bool TProgressWindow::SetText(const std::string& text) {
  FText = text;
  return Update();
}

bool TProgressWindow::Restart(const std::string& caption, int max) {
  FCaption = caption;
  FMax = max;
  FPosition = 0;
  // The exchange consumes the request, while FCancelled stays set for the rest of the window's
  // life, so each later update also returns false.
  if (GCancelRequested.exchange(false)) FCancelled = true;
  Draw(true);  // a new phase is always told
  return !FCancelled;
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

// On a terminal one line redrawn in place: caption, bar, count and text. On
// anything else a plain line now and then: context, caption, count, text.
void TProgressWindow::Draw(bool force) {
  const TProgressSink sink = Sink();
  const double now = sink.Seconds();
  const bool finished = FMax > 0 && FPosition >= FMax;
  const double every = FOnTerminal ? ProgressRedrawSeconds : ProgressLineSeconds;
  // Four things get past the time limit: a forced draw, the finished state on a terminal, a first
  // draw while FLastDraw is still negative, and an interval that has run out. In plain lines the
  // finished state gets no exception.
  if (!force && !(FOnTerminal && finished) && FLastDraw >= 0 && now - FLastDraw < every) return;
  FLastDraw = now;
  if (FOnTerminal) {
    std::string line = "\r\x1b[K" + FCaption;
    if (FMax > 0) {
      // With FMax 200 and FPosition 50 this gives 50 * 30 / 200 = 7 marks and 23 dots. The product
      // is taken in 64 bits because a large position times 30 can overflow an int.
      const auto filled = static_cast<int>(int64_t{std::clamp(FPosition, 0, FMax)} * kBarWidth / FMax);
      line += " [" + std::string(static_cast<size_t>(filled), '#') +
              std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] " + std::to_string(FPosition) + "/" +
              std::to_string(FMax);
    }
    if (!FText.empty()) line += " " + Utf8Copy(FText, 0, kTextWidth);
    sink.Write(line);
    FDrawn = true;
    return;
  }
  std::string context;
  {
    std::lock_guard guard(GSinkLock);
    // Without a terminal nothing is written unless plain lines were switched on or a sink was
    // installed.
    if (!GPlainLines && !GSink) return;
    context = GContext;
  }
  std::string line = context.empty() ? FCaption : context + ": " + FCaption;
  if (FMax > 0) line += " " + std::to_string(std::clamp(FPosition, 0, FMax)) + " of " + std::to_string(FMax);
  if (!FText.empty() && FText != FCaption) line += ": " + Utf8Copy(FText, 0, kTextWidth);
  sink.Write(line + "\n");
}
