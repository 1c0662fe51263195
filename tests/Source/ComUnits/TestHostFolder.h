// A host program folder of the test process's own (ZK_HOME), made at first
// use and removed at exit: Settings.ini lives there, so that tests running in
// parallel never share it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

inline const std::string& TestHostFolder() {
  struct Folder {
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "zkhome_XXXXXX").string();
      if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
      Dir = pattern;
      setenv("ZK_HOME", Dir.c_str(), 1);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(Dir, ignored);
    }
    std::string Dir;
  };
  static Folder folder;
  return folder.Dir;
}

// Empties the folder, so that a test starts without Settings.ini.
inline void ClearTestHostFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(TestHostFolder()))
    std::filesystem::remove_all(entry);
}
