/*
 * Supplies answers for dialogs, from a scenario text or from the operator's input. Text is cut
 * into tokens, and the tokens become a TModalAnswer or entries of a TScenario; ReadScenario first
 * has ReadConsoleFile check and load the file. When a dialog comes, TConsoleModalDriver::Operate
 * uses the next prepared answer, otherwise asks on the input stream when interactive, otherwise
 * leaves the dialog unanswered. Bad input is reported as EScenarioError, with source and line for
 * a scenario.
 */
#include "ConsoleAnswers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "MessageBoxService.h"
#include "SysUtils.h"

namespace {

// Blank-separated tokens up to a '#'; double quotes keep blanks and '#'
// inside a token.
std::vector<std::string> Tokens(const std::string& Line) {
  std::vector<std::string> tokens;
  std::string token;
  // The flag any tells an empty quoted token from no token at all: a "" b gives three tokens, the
  // middle one empty.
  bool quoted = false, any = false;
  for (char c : Line) {
    if (c == '#' && !quoted) break;
    // A quote only switches the mode and is not kept, so Edit1="a b" becomes the one token Edit1=a
    // b; a quote itself cannot be part of a token.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) tokens.push_back(std::exchange(token, {}));
      any = false;
    } else {
      token += c;
      any = true;
    }
  }
  if (quoted) throw EScenarioError("unterminated quote in \"" + Line + "\"");
  if (any) tokens.push_back(token);
  return tokens;
}

const std::vector<std::pair<const char*, int>>& ResultNames() {
  static const std::vector<std::pair<const char*, int>> names = {
      {"OK", mrOk},   {"Cancel", mrCancel}, {"Abort", mrAbort},       {"Retry", mrRetry},
      {"Ignore", mrIgnore}, {"Yes", mrYes}, {"No", mrNo},             {"All", mrAll},
      {"NoToAll", mrNoToAll}, {"YesToAll", mrYesToAll}, {"Close", mrClose}};
  return names;
}

int ResultByName(const std::string& Name) {
  for (const auto& [name, value] : ResultNames())
    if (SameText(name, Name)) return value;
  throw EScenarioError("unknown button \"" + Name + "\"");
}

int BoxAnswerByName(const std::string& Name) {
  // IDOK to IDNO are the consecutive codes 1 to 7, so the loop covers the seven buttons named in
  // the error.
  for (int answer = IDOK; answer <= IDNO; ++answer)
    if (SameText(AnswerName(answer), Name)) return answer;
  throw EScenarioError("unknown box button \"" + Name + "\" (OK, Cancel, Yes, No, Abort, Retry, Ignore)");
}

// First is the number of leading tokens that belong to the caller: 0 for an operator's line, 2
// after dialog FORM.
TModalAnswer ModalAnswerOf(const std::vector<std::string>& Tokens, size_t First) {
  TModalAnswer answer;
  for (size_t i = First; i < Tokens.size(); ++i) {
    const std::string& token = Tokens[i];
    size_t eq = token.find('=');
    // An empty value is accepted, so Edit1= gives Edit1 an empty text, but a missing name is not.
    if (eq == std::string::npos || eq == 0) throw EScenarioError("\"" + token + "\" is no NAME=VALUE");
    std::string name = token.substr(0, eq), value = token.substr(eq + 1);
    if (SameText(name, "click"))
      answer.Click = value;
    else if (SameText(name, "result"))
      answer.Result = ResultByName(value);
    else
      answer.Values.emplace_back(name, value);
  }
  return answer;
}

bool FormMatches(const TCustomForm& Form, const std::string& Expected) {
  return Expected == "*" || SameText(Form.ClassName(), Expected) || SameText(Form.Name(), Expected);
}

std::string Describe(const TCustomForm& Form) {
  return "\"" + Form.Caption() + "\" (" + Form.ClassName() + (Form.Name().empty() ? "" : " " + Form.Name()) + ")";
}

}  // namespace

// --- The scenario ---------------------------------------------------------------

TModalAnswer ParseModalAnswer(const std::string& Line) {
  if (const size_t bad = Utf8InvalidAt(Line); bad != std::string::npos)
    throw EScenarioError("the answer is not UTF-8 at byte " + std::to_string(bad + 1) + " (0x" +
                         IntToHex(static_cast<unsigned char>(Line[bad]), 2) + "): type it in UTF-8");
  return ModalAnswerOf(Tokens(Line), 0);
}

// Boxes, dialogs and picks go into separate lists, so order matters within a kind but not between
// kinds.
TScenario ParseScenario(const std::string& Text, const std::string& Source) {
  TScenario scenario;
  std::istringstream lines(Text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    try {
      std::vector<std::string> tokens = Tokens(line);
      // Blank and comment lines are skipped but still counted, so the number in an error matches
      // the file.
      if (tokens.empty()) continue;
      if (SameText(tokens[0], "box") && tokens.size() == 2) {
        scenario.Boxes.push_back(BoxAnswerByName(tokens[1]));
      } else if (SameText(tokens[0], "dialog") && tokens.size() >= 2) {
        scenario.Dialogs.push_back({tokens[1], ModalAnswerOf(tokens, 2)});
      } else if (SameText(tokens[0], "picker") && tokens.size() == 2) {
        if (tokens[1] == "-")
          scenario.Picks.emplace_back(std::nullopt);
        else
          scenario.Picks.emplace_back(SplitString(tokens[1], ","));
      } else {
        throw EScenarioError("expected \"box BUTTON\" or \"dialog FORM ...\"");
      }
    } catch (const EScenarioError& e) {
      // Raised again with source and line in front, since the helpers know only the text at fault.
      throw EScenarioError(Source + ":" + std::to_string(number) + ": " + e.Message());
    }
  }
  return scenario;
}

// Returns the whole text of a regular file or throws; NUL characters, invalid UTF-8 and more than
// MaxConsoleFileSize bytes are refused, so the parser never sees part of a file.
std::string ReadConsoleFile(const std::string& FileName, const std::string& What) {
  const std::string name = "the " + What + " \"" + FileName + "\"";
  // Opened without waiting (a pipe would block the open), then looked at.
  const int fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw EScenarioError("Cannot read " + name + ": " + std::strerror(errno));
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } closer{fd};
  struct stat info {};
  // Asks about the open descriptor, not the name, so the file examined is the one that is read.
  if (::fstat(fd, &info) != 0) throw EScenarioError("Cannot read " + name + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    throw EScenarioError("Cannot read " + name + ": " +
                         (S_ISDIR(info.st_mode) ? "it is a folder" : "it is no regular file") +
                         " (give a text file)");
  if (static_cast<uintmax_t>(info.st_size) > MaxConsoleFileSize)
    throw EScenarioError("Cannot read " + name + ": it is larger than " +
                         std::to_string(MaxConsoleFileSize / 1024) + " KiB");
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EScenarioError("Cannot read " + name + ": " + std::strerror(errno));
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > MaxConsoleFileSize)  // it grew while being read
      throw EScenarioError("Cannot read " + name + ": it is larger than " +
                           std::to_string(MaxConsoleFileSize / 1024) + " KiB");
  }
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    throw EScenarioError("The " + What + " \"" + FileName + "\" holds a NUL character (line " +
                         std::to_string(line) + "): it is refused rather than cut there");
  }
  if (const size_t bad = Utf8InvalidAt(text); bad != std::string::npos) {
    const size_t lineStart = text.rfind('\n', bad == 0 ? 0 : bad - 1);
    const size_t column = bad - (lineStart == std::string::npos || bad == 0 ? 0 : lineStart + 1) + 1;
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n');
    throw EScenarioError("The " + What + " \"" + FileName + "\" is not UTF-8 at line " + std::to_string(line) +
                         ", byte " + std::to_string(column) + " (0x" +
                         IntToHex(static_cast<unsigned char>(text[bad]), 2) + "): save it in UTF-8");
  }
  return text;
}

TScenario ReadScenario(const std::string& FileName) {
  return ParseScenario(ReadConsoleFile(FileName, "answers file"), FileName);
}

// --- TConsoleModalDriver ----------------------------------------------------------

TConsoleModalDriver::TConsoleModalDriver(std::ostream& Out, std::istream& In, bool Interactive)
    : FOut(Out), FIn(In), FInteractive(Interactive) {}

// Returns true when an answer was applied and false when the dialog is to be left without one.
// Prepared answers are used strictly in order, before the operator is asked.
bool TConsoleModalDriver::Operate(TCustomForm& Form) {
  FOut << "[dialog] " << Describe(Form) << "\n";
  if (!FAnswers.empty()) {
    TDialogAnswer next = std::move(FAnswers.front());
    FAnswers.pop_front();
    // A mismatch means the script and the program have parted, so later answers would land on the
    // wrong dialogs; the exception ends it here.
    if (!FormMatches(Form, next.Form))
      throw EScenarioError("The answers expected the dialog " + next.Form + ", but " + Describe(Form) + " came");
    ApplyModalAnswer(Form, next.Answer);
    return true;
  }
  if (FInteractive) return Ask(Form);
  FOut << "-> no answer: closed\n";
  return false;
}

// Asks until the operator's line applies; an empty line or the end of input
// leaves the dialog.
bool TConsoleModalDriver::Ask(TCustomForm& Form) {
  for (;;) {
    FOut << "NAME=VALUE click=NAME result=NAME (empty: cancel)> " << std::flush;
    std::string line;
    if (!std::getline(FIn, line) || Trim(line).empty()) return false;
    // An error in a typed line is shown and the prompt returns, whereas in Operate an error in a
    // prepared answer goes up to the caller.
    try {
      ApplyModalAnswer(Form, ParseModalAnswer(line));
      return true;
    } catch (const Exception& e) {
      FOut << e.Message() << "\n";
    }
  }
}
