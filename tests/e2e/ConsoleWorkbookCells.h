// Console runs in a home folder of their own, and the cells of the workbooks
// they save as a reader that is not ours sees them (openpyxl through
// xlsx_cells.py): what ClientDesk's end-to-end catalogues share.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct TSheetCells {
  std::map<std::pair<int, int>, std::string> Cells;
  int LastRow = 0;
  std::string At(int Row, int Col) const {
    auto it = Cells.find({Row, Col});
    return it == Cells.end() ? std::string() : it->second;
  }
  double Num(int Row, int Col) const {
    const std::string text = At(Row, Col);
    return text.empty() ? 0.0 : std::stod(text);
  }
};
using TBook = std::map<std::string, TSheetCells>;

// Runs a command with ZK_HOME set to Home, its output into Home/console.log;
// the command's exit status.
inline int RunInHome(const std::filesystem::path& Home, const std::string& Command) {
  const std::string line =
      "ZK_HOME='" + Home.string() + "' " + Command + " > '" + (Home / "console.log").string() + "' 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the last command run in Home printed.
inline std::string HomeLog(const std::filesystem::path& Home) {
  std::ifstream in(Home / "console.log");
  return {std::istreambuf_iterator<char>(in), {}};
}

// A home of this process's own under the temporary folder: Prefix_pid.
inline std::filesystem::path TestHome(const std::string& Prefix) {
  return std::filesystem::temp_directory_path() / (Prefix + "_" + std::to_string(getpid()));
}

// A fresh Home: its Folders, Settings.ini pointing at the built templates
// and the demo database (size 12, seed 7, or the generator's Options) at
// Database; the generator's exit status, HomeLog(Home) telling why it failed.
inline int MakeDemoHome(const std::filesystem::path& Home, std::initializer_list<const char*> Folders,
                        std::string& Database, const std::string& Options = "--size 12 --seed 7") {
  std::filesystem::remove_all(Home);
  std::filesystem::create_directories(Home);
  for (const char* folder : Folders) std::filesystem::create_directories(Home / folder);
  std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" ZK_BINARY_DIR "/bin/ReportTemplates/\n";
  Database = (Home / "demo.db").string();
  return RunInHome(Home, ZK_BINARY_DIR "/bin/zk_demo_db --out '" + Database + "' " + Options);
}

// The files of Folder as shell arguments: " 'a.xlsx' 'b.xlsx'".
inline std::string FilesOf(const std::filesystem::path& Folder) {
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) files += " '" + entry.path().string() + "'";
  return files;
}

// "[12] name": the client ID, else -1.
inline int BracketedClient(const std::string& Text) {
  const size_t close = Text.find(']');
  if (Text.rfind("[", 0) != 0 || close == std::string::npos) return -1;
  return std::stoi(Text.substr(1, close - 1));
}

// Reads every workbook of Folder into Book, a sheet by its title; the
// reader's exit status.
inline int ReadWorkbooks(const std::filesystem::path& Home, const std::filesystem::path& Folder, TBook& Book) {
  const int status = RunInHome(Home, "/usr/bin/python3 '" ZK_SOURCE_DIR "/tests/e2e/xlsx_cells.py'" + FilesOf(Folder));
  std::istringstream in(HomeLog(Home));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> parts;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
    if (parts.size() < 5) {
      if (status != 0) std::cerr << line << "\n";  // what the reader complains of
      continue;
    }
    TSheetCells& sheet = Book[parts[1]];
    const int row = std::stoi(parts[2]);
    sheet.Cells[{row, std::stoi(parts[3])}] = parts[4];
    sheet.LastRow = std::max(sheet.LastRow, row);
  }
  return status;
}
