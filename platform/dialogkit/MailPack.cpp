#include "MailPack.h"

#include <zip.h>

#include <memory>
#include <set>

#include "SysUtils.h"

namespace {

struct TZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;

[[noreturn]] void Fail(const std::string& archiveName, const std::string& reason) {
  throw Exception("DialogKit.PackFiles: \"" + archiveName + "\" could not be made: " + reason);
}

TZipPtr OpenNewArchive(const std::string& archiveName) {
  int code = 0;
  TZipPtr archive(zip_open(archiveName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    Fail(archiveName, reason);
  }
  return archive;
}

// The entry name of a file: its name, or its folder's name and its name when
// the name is taken already.
std::string EntryName(const std::string& file, std::set<std::string>& taken) {
  std::string name = ExtractFileName(file);
  if (!taken.insert(name).second) {
    name = ExtractFileName(ExcludeTrailingPathDelimiter(ExtractFileDir(file))) + "/" + name;
    if (!taken.insert(name).second) throw Exception("DialogKit.PackFiles: \"" + name + "\" is packed twice");
  }
  return name;
}

}  // namespace

void PackFiles(const std::vector<std::string>& files, const std::string& archiveName) {
  // libzip writes no file for an empty archive (and removes an old one).
  if (files.empty()) Fail(archiveName, "there are no files to pack");
  TZipPtr archive = OpenNewArchive(archiveName);
  std::set<std::string> taken;
  for (const std::string& file : files) {
    if (!FileExists(file)) Fail(archiveName, "the file \"" + file + "\" does not exist");
    const std::string entry = EntryName(file, taken);
    zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, -1);
    if (!source) Fail(archiveName, zip_strerror(archive.get()));
    if (zip_file_add(archive.get(), entry.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      Fail(archiveName, zip_strerror(archive.get()));
    }
  }
  // zip_close writes a temporary file and renames it over the archive.
  if (zip_close(archive.get()) != 0) Fail(archiveName, zip_strerror(archive.get()));
  archive.release();
}
