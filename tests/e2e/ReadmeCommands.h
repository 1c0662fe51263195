// The zkconsole commands README.md gives: what the README test runs, and
// the report runs the hostile-text catalogue repeats over its own demo.
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadmeText() {
  std::ifstream in(ZK_SOURCE_DIR "/README.md");
  return {std::istreambuf_iterator<char>(in), {}};
}

// The lines of the README's sh blocks that start with "zkconsole", and the
// code spans of its text that start with "zkconsole" and give options.
inline std::vector<std::string> CommandsOf(const std::string& Readme) {
  std::vector<std::string> commands;
  std::istringstream lines(Readme);
  bool shell = false;
  std::string text;  // outside the blocks, with the line breaks as blanks
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) {
      shell = !shell && line == "```sh";
      continue;
    }
    if (shell) {
      if (line.rfind("zkconsole ", 0) == 0) commands.push_back(line.substr(0, line.find("  #")));
    } else {
      text += line + " ";
    }
  }
  const std::regex span("`(zkconsole [^`]*--[^`]*)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), span); it != std::sregex_iterator(); ++it)
    commands.push_back(std::regex_replace(it->str(1), std::regex(" +"), " "));
  // Forms with placeholders ("zkconsole run PLUGIN --report N …") are no commands.
  std::erase_if(commands, [](const std::string& command) {
    return command.find("…") != std::string::npos || command.find(" ...") != std::string::npos;
  });
  return commands;
}
