// The one place where message boxes meet the operator.
//
// Every MessageBox and MessageBeep of the process goes to the current
// service. Tests install a TScriptedMessageBoxes that records each box and
// answers from a queue; the console host installs a TConsoleMessageBoxes that
// prints to the terminal and asks only when it runs interactively. Until one
// is installed, boxes are printed to stderr and take their default answer, so
// that no code path ever waits on a terminal by accident.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "Windows.h"

// One box as the caller asked for it.
struct TMessageBoxInfo {
  HWND Owner = nullptr;
  std::string Text;
  std::string Caption;
  UINT Flags = MB_OK;

  UINT Buttons() const { return Flags & MB_TYPEMASK; }
  UINT Icon() const { return Flags & MB_ICONMASK; }
  UINT Modality() const { return Flags & MB_MODEMASK; }
  bool Topmost() const { return (Flags & MB_TOPMOST) != 0; }
  // The answers the box offers, in the order of its buttons (IDOK, IDYES...).
  std::vector<int> Answers() const;
  // The answer of the default button (MB_DEFBUTTONn, the first when out of range).
  int DefaultAnswer() const;
};

// "OK", "Cancel", "Yes"...; "?" for a value that is no answer.
std::string AnswerName(int answer);

class IMessageBoxService {
 public:
  virtual ~IMessageBoxService() = default;
  virtual int Show(const TMessageBoxInfo& box) = 0;
  virtual void Beep(UINT type) = 0;
};

// The service in use.
IMessageBoxService& MessageBoxService();
// Installs a service (nullptr: back to the default one) and returns the
// previous one, or nullptr when that was the default. The caller keeps
// ownership and must reinstall the previous service before freeing its own.
IMessageBoxService* SetMessageBoxService(IMessageBoxService* service);

// Answers queued in advance, shared by the scripted and the console service.
class TMessageBoxAnswers {
 public:
  void Answer(int answer) { FQueue.push_back(answer); }
  bool HasAnswers() const { return !FQueue.empty(); }

 protected:
  // The next queued answer, or the box's default when the queue is empty.
  // Raises Exception when the queued answer is not one of the box's buttons.
  int NextAnswer(const TMessageBoxInfo& box);

 private:
  std::deque<int> FQueue;
};

// For tests: records every box and beep and answers from the queue. While it
// lives it is the process's service; it puts the previous one back when
// destroyed.
class TScriptedMessageBoxes : public IMessageBoxService, public TMessageBoxAnswers {
 public:
  TScriptedMessageBoxes();
  ~TScriptedMessageBoxes() override;
  TScriptedMessageBoxes(const TScriptedMessageBoxes&) = delete;
  TScriptedMessageBoxes& operator=(const TScriptedMessageBoxes&) = delete;

  int Show(const TMessageBoxInfo& box) override;
  void Beep(UINT type) override { Beeps.push_back(type); }

  std::vector<TMessageBoxInfo> Shown;
  std::vector<UINT> Beeps;

 private:
  IMessageBoxService* FPrevious;
};

// For the console host: prints every box to `out`. When interactive, a box
// with a choice asks on `in` (an empty line or the end of input takes the
// default button); otherwise it takes the queued answer or the default.
class TConsoleMessageBoxes : public IMessageBoxService, public TMessageBoxAnswers {
 public:
  TConsoleMessageBoxes(std::ostream& out, std::istream& in, bool interactive);

  int Show(const TMessageBoxInfo& box) override;
  void Beep(UINT type) override;

 private:
  int Ask(const TMessageBoxInfo& box);

  std::ostream& FOut;
  std::istream& FIn;
  bool FInteractive;
};
