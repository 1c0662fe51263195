#include "uLongPathFilesFunctions.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/file.h>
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

namespace {

constexpr std::string_view kRunFolderPrefix = "run-";
constexpr const char* kRunLockName = ".lock";

// Whether the run that made Folder is gone: its lock file can be locked.
// A folder without a lock file is one whose run died while making it, once
// it is older than a run needs to make its lock.
bool RunFolderIsOrphaned(const fs::path& Folder) {
  const int fd = open((Folder / kRunLockName).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return false;
    std::error_code ec;
    const auto made = fs::last_write_time(Folder, ec);
    return !ec && fs::file_time_type::clock::now() - made > std::chrono::minutes(1);
  }
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);  // releases the lock taken just now
  return free;
}

struct TRunFolder {
  std::string Path;  // with the trailing delimiter
  int LockFd = -1;   // held open, locked, for the life of the process
};

// The run folders of this process by temporary folder. When the process
// ends normally (or the library is unloaded) they are removed with their
// files; a killed process leaves them to the next run.
struct TRunFolders : std::map<std::string, TRunFolder> {
  ~TRunFolders() {
    for (auto& [base, run] : *this) {
      std::error_code ec;
      fs::remove_all(ExcludeTrailingPathDelimiter(run.Path), ec);
      if (run.LockFd >= 0) close(run.LockFd);
    }
  }
};

std::mutex GRunFoldersLock;
TRunFolders& RunFolders() {
  static TRunFolders folders;
  return folders;
}

TRunFolder MakeRunFolder(const std::string& Base) {
  std::string pattern = Base + std::string(kRunFolderPrefix) + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw EInOutError("Cannot create a temporary folder in \"" + Base + "\": " + std::strerror(errno));
  TRunFolder run{IncludeTrailingPathDelimiter(pattern), -1};
  const std::string lock = run.Path + kRunLockName;
  run.LockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (run.LockFd < 0 || flock(run.LockFd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (run.LockFd >= 0) close(run.LockFd);
    std::error_code ec;
    fs::remove_all(pattern, ec);
    throw EInOutError("Cannot lock \"" + lock + "\": " + std::strerror(error));
  }
  return run;
}

}  // namespace

void RemoveOrphanedRunFolders(const std::string& TempFolder) {
  std::string own;
  {
    std::lock_guard<std::mutex> guard(GRunFoldersLock);
    auto found = RunFolders().find(IncludeTrailingPathDelimiter(TempFolder));
    if (found != RunFolders().end()) own = ExcludeTrailingPathDelimiter(found->second.Path);
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(TempFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kRunFolderPrefix) || !entry.is_directory(ec) || entry.path().string() == own) continue;
    if (RunFolderIsOrphaned(entry.path())) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

std::string RunTempFolder(const std::string& TempFolder) {
  const std::string base = IncludeTrailingPathDelimiter(TempFolder.empty() ? GetTempDir() : TempFolder);
  {
    std::lock_guard<std::mutex> guard(GRunFoldersLock);
    auto found = RunFolders().find(base);
    if (found != RunFolders().end() && LongDirectoryExists(found->second.Path)) return found->second.Path;
  }
  if (!LongForceDirectories(base))
    throw EInOutError("Cannot create the folder \"" + base + "\": " + std::strerror(errno));
  RemoveOrphanedRunFolders(base);
  TRunFolder run = MakeRunFolder(base);
  std::lock_guard<std::mutex> guard(GRunFoldersLock);
  TRunFolder& slot = RunFolders()[base];
  if (slot.LockFd >= 0) close(slot.LockFd);  // its folder was removed under it
  slot = run;
  return slot.Path;
}

namespace {

// Builds into a temporary file of this run's temporary folder; the produced
// file, moved by `place` onto its final name. The name written.
template <class Place>
std::string BuildThenPlace(TEXLReport& Report, const std::string& TempFolder, Place place) {
  // The name without extension stays reserved until the end, so no other
  // build picks the same temporary name meanwhile.
  const std::string folder = RunTempFolder(TempFolder);
  std::string reserved = folder + "XXXXXX";
  int fd = mkstemp(reserved.data());
  if (fd < 0)
    throw EInOutError("BuildReportToLongPath: cannot create a temporary file in \"" + folder +
                      "\": " + std::strerror(errno));
  close(fd);
  std::string ext = ExtractFileExt(Report.Template());
  std::string temp = reserved + (ext.empty() ? ".xlsx" : ext);
  std::string produced;
  std::string written;
  try {
    Report.Show(temp);
    produced = FindProducedFile(temp);
    if (produced.empty()) throw Exception("BuildReportToLongPath: the workbook was not written into \"" + temp + "\"");
    written = place(produced);
  } catch (...) {
    if (!produced.empty()) LongDeleteFile(produced);
    LongDeleteFile(temp);
    LongDeleteFile(reserved);
    throw;
  }
  LongDeleteFile(reserved);
  return written;
}

}  // namespace

void BuildReportToLongPath(TEXLReport& Report, const std::string& TargetName, const std::string& TempFolder) {
  BuildThenPlace(Report, TempFolder, [&](const std::string& produced) {
    if (!LongMoveFile(produced, TargetName))
      throw EInOutError("BuildReportToLongPath: cannot move the workbook to \"" + TargetName +
                        "\": " + std::strerror(errno));
    return TargetName;
  });
}

std::string BuildReportToFreeName(TEXLReport& Report, const std::string& TargetName, const std::string& TempFolder) {
  return BuildThenPlace(Report, TempFolder,
                        [&](const std::string& produced) { return LongMoveToFreeName(produced, TargetName); });
}
