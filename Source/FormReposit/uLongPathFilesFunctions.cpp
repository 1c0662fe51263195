#include "uLongPathFilesFunctions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "EXLReport.h"
#include "SysUtils.h"
#include "uLongPathFunctions.h"

namespace fs = std::filesystem;

std::string FindProducedFile(const std::string& TempName) {
  fs::path temp(TempName);
  std::string prefix = temp.stem().string() + ".";
  std::string found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp.parent_path().empty() ? "." : temp.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && !entry.is_directory(ec) && name > found) found = name;
  }
  return found.empty() ? found : (temp.parent_path() / found).string();
}

void BuildReportToLongPath(TEXLReport& Report, const std::string& TargetName, const std::string& TempFolder) {
  // The name without extension stays reserved until the end, so no other
  // build picks the same temporary name meanwhile.
  std::string reserved = IncludeTrailingPathDelimiter(TempFolder.empty() ? GetTempDir() : TempFolder) + "XXXXXX";
  int fd = mkstemp(reserved.data());
  if (fd < 0)
    throw Exception("BuildReportToLongPath: cannot create a temporary file in \"" + TempFolder +
                    "\": " + std::strerror(errno));
  close(fd);
  std::string ext = ExtractFileExt(Report.Template());
  std::string temp = reserved + (ext.empty() ? ".xlsx" : ext);
  std::string produced;
  try {
    Report.Show(temp);
    produced = FindProducedFile(temp);
    if (produced.empty()) throw Exception("BuildReportToLongPath: the workbook was not written into \"" + temp + "\"");
    if (!LongMoveFile(produced, TargetName))
      throw Exception("BuildReportToLongPath: cannot move the workbook to \"" + TargetName + "\"");
  } catch (...) {
    if (!produced.empty()) LongDeleteFile(produced);
    LongDeleteFile(temp);
    LongDeleteFile(reserved);
    throw;
  }
  LongDeleteFile(reserved);
}
