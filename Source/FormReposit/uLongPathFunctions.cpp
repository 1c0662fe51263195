#include "uLongPathFunctions.h"

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "SysUtils.h"
#include "uComFunctions.h"

namespace fs = std::filesystem;

bool LongMoveFile(const std::string& Source, const std::string& Target) {
  std::error_code ec;
  fs::rename(Source, Target, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) return false;
  // Another file system: a copy beside the target, renamed over it, so the
  // target is never half written.
  std::string temp = Target + ".~move";
  if (!fs::copy_file(Source, temp, fs::copy_options::overwrite_existing, ec)) return false;
  fs::rename(temp, Target, ec);
  if (ec) return fs::remove(temp, ec), false;
  fs::remove(Source, ec);
  return true;
}

bool LongCreateDir(const std::string& Dir) { return mkdir(Dir.c_str(), 0777) == 0; }

bool LongDirectoryExists(const std::string& Dir) {
  struct stat st;
  return stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LongForceDirectories(const std::string& Dir) {
  if (Dir.empty()) throw Exception("Unable to create directory");
  std::string dir = Dir;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (dir == "/" || LongDirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  if (parent == dir) return true;
  return (parent.empty() || LongForceDirectories(parent)) && LongCreateDir(dir);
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
  std::string ext = ExtractFileExt(Name);
  std::string base = Name.substr(0, Name.size() - ext.size());
  for (int i = 0;; ++i)
    if (std::string candidate = base + std::to_string(i) + ext; !LongFileExists(candidate)) return candidate;
}

std::string LongExpandFileName(const std::string& Name) {
  if (Name.empty()) return {};
  std::error_code ec;
  fs::path full = fs::absolute(Name, ec);
  return ec ? std::string() : full.lexically_normal().string();
}

std::string LongExpandUNCFileName(const std::string& Name) { return LongExpandFileName(Name); }
