// zkconsole: the stand-in for the console that loads the report plug-ins.
// See ConsoleCommands.h for the commands, or run zkconsole --help.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "ConsoleCommands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  TConsoleIO io{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) != 0};
  return RunConsole(args, io);
}
