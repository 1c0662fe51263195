// zkconsole: the stand-in for the console that loads the report plug-ins.
// See ConsoleCommands.h for the commands, or run zkconsole --help.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ConsoleCommands.h"
#include "DialogKit.h"

namespace {

// The last handler: whatever still escapes (from a destructor, a window
// freed while the console ends) is told and ends the console with 1,
// never with an abort.
[[noreturn]] void LastHandler() {
  std::string text = "unknown failure";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
    }
  }
  std::fflush(stdout);
  std::fprintf(stderr, "zkconsole: %s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(ExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(LastHandler);
  try {
    SetProgressPlainLines(true);  // a run with its output in a log still tells how far it is
    std::vector<std::string> args(argv + 1, argv + argc);
    TConsoleIO io{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) != 0};
    const int code = RunConsole(args, io);
    std::cout.flush();
    return code;
  } catch (...) {
    LastHandler();
  }
}
