#include "uLongPathFunctions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"

namespace fs = std::filesystem;

namespace {

// A new empty file in Target's folder, for a copy that is then moved onto
// Target; empty (errno set) when it cannot be made. The short name keeps
// within the file system's limit whatever Target's length.
std::string CopyNameBeside(const std::string& Target) {
  std::string folder = ExtractFilePath(Target);
  std::string name = (folder.empty() ? std::string("./") : folder) + ".zk~move.XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  close(fd);
  return name;
}

// Copies Source beside Target; the name of the complete copy, or empty with
// errno set, no partial copy left behind.
std::string CopyBeside(const std::string& Source, const std::string& Target) {
  std::string temp = CopyNameBeside(Target);
  if (temp.empty()) return {};
  std::error_code ec;
  fs::copy_file(Source, temp, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    errno = ec.value();
    return {};
  }
  // The copy gets the source's permissions, not the private ones of a new
  // temporary file.
  struct stat st;
  if (stat(Source.c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
  return temp;
}

// rename(2) that never replaces: renameat2 with RENAME_NOREPLACE, or a hard
// link and an unlink where the file system does not offer it. False with
// errno set (EEXIST when Target is taken).
bool RenameNoReplace(const std::string& Source, const std::string& Target) {
  if (renameat2(AT_FDCWD, Source.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  if (link(Source.c_str(), Target.c_str()) != 0) return false;
  unlink(Source.c_str());
  return true;
}

// The folders ForceRecorded made, so that a failed attempt can take them back.
bool ForceRecorded(const std::string& Dir, std::vector<std::string>& made) {
  std::string dir = Dir;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (dir == "/" || LongDirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  if (parent == dir) return true;
  if (!parent.empty() && !ForceRecorded(parent, made)) return false;
  if (!LongCreateDir(dir)) return false;
  made.push_back(dir);
  return true;
}

}  // namespace

bool LongMoveFile(const std::string& Source, const std::string& Target) {
  if (rename(Source.c_str(), Target.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another file system: a copy beside the target, renamed over it, so the
  // target is never half written and a failed copy leaves nothing behind.
  const std::string temp = CopyBeside(Source, Target);
  if (temp.empty()) return false;
  if (rename(temp.c_str(), Target.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    errno = error;
    return false;
  }
  unlink(Source.c_str());
  return true;
}

bool LongMoveFileNoReplace(const std::string& Source, const std::string& Target) {
  if (RenameNoReplace(Source, Target)) return true;
  if (errno != EXDEV) return false;
  const std::string temp = CopyBeside(Source, Target);
  if (temp.empty()) return false;
  if (!RenameNoReplace(temp, Target)) {
    const int error = errno;
    unlink(temp.c_str());
    errno = error;
    return false;
  }
  unlink(Source.c_str());
  return true;
}

std::string LongMoveToFreeName(const std::string& Source, const std::string& Target) {
  std::string from = Source;
  bool copied = false;
  auto failure = [&](const std::string& name) {
    const int error = errno;
    if (copied) unlink(from.c_str());
    return EInOutError("Cannot move \"" + Source + "\" to \"" + name + "\": " + std::strerror(error));
  };
  if (RenameNoReplace(from, Target)) return Target;
  if (errno == EXDEV) {
    // Copied once beside the target; the copy then takes the first free name.
    from = CopyBeside(Source, Target);
    if (from.empty()) throw failure(Target);
    copied = true;
    if (RenameNoReplace(from, Target)) return unlink(Source.c_str()), Target;
  }
  if (errno != EEXIST) throw failure(Target);
  for (int i = 0; i < 1000000; ++i) {
    const std::string candidate = NumberedFileName(Target, i);
    if (RenameNoReplace(from, candidate)) {
      if (copied) unlink(Source.c_str());
      return candidate;
    }
    if (errno != EEXIST) throw failure(candidate);
  }
  errno = EEXIST;
  throw failure(Target);
}

bool LongCreateDir(const std::string& Dir) { return mkdir(Dir.c_str(), 0777) == 0; }

bool LongDirectoryExists(const std::string& Dir) {
  struct stat st;
  return stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LongDirectoryWritable(const std::string& Dir) {
  return LongDirectoryExists(Dir) && access(Dir.c_str(), W_OK | X_OK) == 0;
}

std::string LongFolderProblem(const std::string& Dir) {
  if (LongDirectoryWritable(Dir)) return {};
  if (LongDirectoryExists(Dir))
    return CaseMessageTxt("Папка \"" + Dir + "\" недоступна для записи: ", "The folder \"" + Dir + "\" is not writable: ") +
           std::strerror(errno);
  struct stat st;
  const int error = stat(Dir.c_str(), &st) == 0 ? ENOTDIR : errno;
  return CaseMessageTxt("Папка \"" + Dir + "\" не существует и не может быть создана: ",
                        "The folder \"" + Dir + "\" does not exist and cannot be created: ") +
         std::strerror(error);
}

bool LongForceDirectories(const std::string& Dir) {
  if (Dir.empty()) throw Exception("Unable to create directory");
  std::vector<std::string> made;
  if (ForceRecorded(Dir, made)) return true;
  const int error = errno;
  for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
  errno = error;
  return false;
}

int LongFileAge(const std::string& Name) {
  struct stat st;
  if (stat(Name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  std::tm local;
  if (!localtime_r(&st.st_mtime, &local) || local.tm_year < 80) return -1;
  unsigned date = unsigned(local.tm_year - 80) << 9 | unsigned(local.tm_mon + 1) << 5 | unsigned(local.tm_mday);
  unsigned time = unsigned(local.tm_hour) << 11 | unsigned(local.tm_min) << 5 | unsigned(local.tm_sec / 2);
  return int(date << 16 | time);
}

bool LongFileExists(const std::string& Name) { return LongFileAge(Name) != -1; }

bool LongDeleteFile(const std::string& Name) { return std::remove(Trim(Name).c_str()) == 0; }

bool LongCopyFile(const std::string& Source, const std::string& Target, bool FailIfExists) {
  std::error_code ec;
  auto options = FailIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  return fs::copy_file(Source, Target, options, ec) && !ec;
}

void LongCopyFiles(const std::string& Sources, const std::string& Targets) {
  std::unique_ptr<TStringList> sources = CreateCommaList(Sources), targets = CreateCommaList(Targets);
  for (int i = 0; i < sources->Count() && i < targets->Count(); ++i) {
    std::string folder = ExtractFileDir((*targets)[i]);
    if (!folder.empty()) LongForceDirectories(folder);
    LongCopyFile((*sources)[i], (*targets)[i], false);
  }
}

std::string GetUniqueLongFileName(const std::string& Name) {
  if (!LongFileExists(Name)) return Name;
  for (int i = 0;; ++i)
    if (std::string candidate = NumberedFileName(Name, i); !LongFileExists(candidate)) return candidate;
}

std::string LongExpandFileName(const std::string& Name) {
  if (Name.empty()) return {};
  std::error_code ec;
  fs::path full = fs::absolute(Name, ec);
  return ec ? std::string() : full.lexically_normal().string();
}

std::string LongExpandUNCFileName(const std::string& Name) { return LongExpandFileName(Name); }
