/*
 * Routes message boxes to a replaceable service and works out which answers a box offers and which
 * is its default. A scripted service records the box and takes a queued answer; a console service
 * prints it and then asks the operator or takes a queued answer. Both draw on NextAnswer, which
 * accepts only an answer the box offers. Installed services are held by plain pointer, so they
 * must be replaced before they are destroyed.
 */
#include "MessageBoxService.h"

#include <iostream>

#include "SysUtils.h"

// --- TMessageBoxInfo -------------------------------------------------------------

std::vector<int> TMessageBoxInfo::Answers() const {
  switch (Buttons()) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    // MB_OK and unlisted types land here, so the list is never empty and DefaultAnswer can rely on
    // front().
    default: return {IDOK};
  }
}

int TMessageBoxInfo::DefaultAnswer() const {
  std::vector<int> answers = Answers();
  // The shift turns the default-button flag into an index: MB_DEFBUTTON2 is 0x100 and gives 1,
  // which is IDNO in an MB_YESNO box. MB_DEFBUTTON3 gives 2 there, out of range, so IDYES is
  // taken.
  size_t index = (Flags & MB_DEFMASK) >> 8;
  return index < answers.size() ? answers[index] : answers.front();
}

std::string AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

namespace {

std::string ButtonList(const TMessageBoxInfo& box) {
  std::string list;
  for (int answer : box.Answers()) list += (list.empty() ? "" : "/") + AnswerName(answer);
  return list;
}

const char* IconName(UINT icon) {
  switch (icon) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    default: return nullptr;
  }
}

TConsoleMessageBoxes& DefaultService() {
  // Built on first use and not interactive, so it never reads std::cin.
  static TConsoleMessageBoxes service(std::cerr, std::cin, false);
  return service;
}

IMessageBoxService* CurrentService = nullptr;  // nullptr: the default one

}  // namespace

// --- The current service -----------------------------------------------------------

IMessageBoxService& MessageBoxService() { return CurrentService ? *CurrentService : DefaultService(); }

IMessageBoxService* SetMessageBoxService(IMessageBoxService* service) {
  IMessageBoxService* previous = CurrentService;
  CurrentService = service;
  return previous;
}

// --- TMessageBoxAnswers ----------------------------------------------------------

int TMessageBoxAnswers::NextAnswer(const TMessageBoxInfo& box) {
  if (FQueue.empty()) return box.DefaultAnswer();
  int answer = FQueue.front();
  // Removed before it is checked: an answer that does not fit the box is used up even though it
  // raises.
  FQueue.pop_front();
  for (int offered : box.Answers())
    if (offered == answer) return answer;
  throw Exception("MessageBox: the answer " + AnswerName(answer) + " (" + std::to_string(answer) +
                  ") is not one of the buttons " + ButtonList(box) + " of the box \"" + box.Caption +
                  "\"");
}

// --- TScriptedMessageBoxes ----------------------------------------------------------

TScriptedMessageBoxes::TScriptedMessageBoxes() : FPrevious(SetMessageBoxService(this)) {}

// Scripted services may nest, but must be destroyed in reverse order of creation for the right one
// to come back.
TScriptedMessageBoxes::~TScriptedMessageBoxes() { SetMessageBoxService(FPrevious); }

int TScriptedMessageBoxes::Show(const TMessageBoxInfo& box) {
  // Recorded before answering, so the box is in Shown even when NextAnswer raises.
  Shown.push_back(box);
  return NextAnswer(box);
}

// --- TConsoleMessageBoxes -----------------------------------------------------------

TConsoleMessageBoxes::TConsoleMessageBoxes(std::ostream& out, std::istream& in, bool interactive)
    : FOut(out), FIn(in), FInteractive(interactive) {}

int TConsoleMessageBoxes::Show(const TMessageBoxInfo& box) {
  FOut << "[" << box.Caption << "]";
  if (const char* icon = IconName(box.Icon())) FOut << " (" << icon << ")";
  FOut << "\n" << StringReplace(box.Text, "\r\n", "\n") << "\n";
  // A one-button box still takes a queued answer, in interactive mode too, so a script must count
  // it.
  if (box.Answers().size() == 1) return NextAnswer(box);  // nothing to choose
  int answer = FInteractive ? Ask(box) : NextAnswer(box);
  if (!FInteractive) FOut << "-> " << AnswerName(answer) << "\n";
  FOut.flush();
  return answer;
}

// Asks until the operator names one of the buttons (by name or first letter).
int TConsoleMessageBoxes::Ask(const TMessageBoxInfo& box) {
  const std::vector<int> answers = box.Answers();
  for (;;) {
    FOut << ButtonList(box) << " [" << AnswerName(box.DefaultAnswer()) << "]? " << std::flush;
    std::string line;
    // The end of input has to leave the loop here, as no later read could supply an answer.
    if (!std::getline(FIn, line)) return box.DefaultAnswer();
    line = Trim(line);
    if (line.empty()) return box.DefaultAnswer();
    for (int answer : answers) {
      std::string name = AnswerName(answer);
      // Case does not matter, and first letters are unique within each button set: "y" picks Yes.
      // Any other text asks again.
      if (SameText(line, name) || SameText(line, name.substr(0, 1))) return answer;
    }
  }
}

void TConsoleMessageBoxes::Beep(UINT) {
  if (FInteractive) FOut << '\a' << std::flush;
}
