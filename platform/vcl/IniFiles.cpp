#include "IniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "SysUtils.h"

namespace {

// ---------------------------------------------------------------------------
// The file as lines. Lines that are neither a section header nor a key
// (comments, blanks, junk) are kept as they are and otherwise ignored.

struct TIniLine {
  enum class TKind { Other, Section, Key };
  std::string Text;  // the line as in the file, without its line break
  TKind Kind = TKind::Other;
  std::string Name;   // section or key, trimmed
  std::string Value;  // of a key, trimmed, quotes kept
};

// A section: the index of its header and the index just past its last line.
struct TIniSection {
  size_t Header;
  size_t End;
};

TIniLine ParseLine(std::string text) {
  TIniLine line;
  line.Text = std::move(text);
  std::string trimmed = Trim(line.Text);
  if (trimmed.empty() || trimmed[0] == ';') return line;
  if (trimmed[0] == '[') {
    size_t close = trimmed.find(']');
    line.Kind = TIniLine::TKind::Section;
    line.Name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return line;
  }
  size_t eq = trimmed.find('=');
  if (eq == std::string::npos) return line;
  line.Name = Trim(trimmed.substr(0, eq));
  if (line.Name.empty()) return line;
  line.Kind = TIniLine::TKind::Key;
  line.Value = Trim(trimmed.substr(eq + 1));
  return line;
}

TIniLine KeyLine(const std::string& name, const std::string& value) {
  return {name + "=" + value, TIniLine::TKind::Key, name, Trim(value)};
}

class TIniText {
 public:
  static TIniText Parse(std::string_view content) {
    TIniText ini;
    if (content.starts_with("\xEF\xBB\xBF")) {
      ini.FBom = true;
      content.remove_prefix(3);
    }
    size_t lf = content.find('\n');
    if (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r') ini.FLineBreak = "\r\n";
    while (!content.empty()) {
      size_t end = content.find('\n');
      std::string_view text = content.substr(0, end);
      if (text.ends_with('\r')) text.remove_suffix(1);
      ini.FLines.push_back(ParseLine(std::string(text)));
      content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    }
    return ini;
  }

  std::string Serialize() const {
    std::string out = FBom ? "\xEF\xBB\xBF" : "";
    for (const TIniLine& line : FLines) out += line.Text + FLineBreak;
    return out;
  }

  // Every section, in file order.
  std::vector<TIniSection> Sections() const {
    std::vector<TIniSection> all;
    for (size_t i = 0; i < FLines.size(); ++i) {
      if (FLines[i].Kind != TIniLine::TKind::Section) continue;
      if (!all.empty()) all.back().End = i;
      all.push_back({i, FLines.size()});
    }
    return all;
  }

  std::vector<TIniSection> Sections(std::string_view name) const {
    std::vector<TIniSection> found;
    for (const TIniSection& s : Sections())
      if (SameText(FLines[s.Header].Name, name)) found.push_back(s);
    return found;
  }

  // The first section of that name.
  std::optional<TIniSection> FindSection(std::string_view name) const {
    std::vector<TIniSection> found = Sections(name);
    if (found.empty()) return std::nullopt;
    return found.front();
  }

  // The line of the first key of that name in the section.
  std::optional<size_t> FindKey(const TIniSection& section, std::string_view key) const {
    for (size_t i = section.Header + 1; i < section.End; ++i)
      if (FLines[i].Kind == TIniLine::TKind::Key && SameText(FLines[i].Name, key)) return i;
    return std::nullopt;
  }

  std::optional<std::string> Lookup(std::string_view section, std::string_view key) const {
    std::optional<TIniSection> s = FindSection(section);
    if (!s) return std::nullopt;
    std::optional<size_t> k = FindKey(*s, key);
    if (!k) return std::nullopt;
    return FLines[*k].Value;
  }

  // The keys of the first section of that name, each once, in file order.
  std::vector<const TIniLine*> Keys(std::string_view section) const {
    std::vector<const TIniLine*> keys;
    std::optional<TIniSection> s = FindSection(section);
    if (!s) return keys;
    for (size_t i = s->Header + 1; i < s->End; ++i)
      if (FLines[i].Kind == TIniLine::TKind::Key && FindKey(*s, FLines[i].Name) == i)
        keys.push_back(&FLines[i]);
    return keys;
  }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    std::optional<TIniSection> s = FindSection(section);
    if (!s) {
      if (!FLines.empty() && !Trim(FLines.back().Text).empty()) FLines.push_back({});
      FLines.push_back(ParseLine("[" + section + "]"));
      FLines.push_back(KeyLine(key, value));
      return;
    }
    if (std::optional<size_t> k = FindKey(*s, key)) {
      FLines[*k] = KeyLine(FLines[*k].Name, value);  // the key keeps the file's spelling
      return;
    }
    // After the section's last non-blank line, so that a blank line before
    // the next section stays where it is.
    size_t at = s->End;
    while (at > s->Header + 1 && Trim(FLines[at - 1].Text).empty()) --at;
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), KeyLine(key, value));
  }

  bool DeleteKey(std::string_view section, std::string_view key) {
    std::optional<TIniSection> s = FindSection(section);
    if (!s) return false;
    std::optional<size_t> k = FindKey(*s, key);
    if (!k) return false;
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(*k));
    return true;
  }

  bool EraseSection(std::string_view section) {
    std::vector<TIniSection> found = Sections(section);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
      FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(it->Header),
                   FLines.begin() + static_cast<std::ptrdiff_t>(it->End));
    return !found.empty();
  }

  const std::vector<TIniLine>& Lines() const { return FLines; }

 private:
  std::vector<TIniLine> FLines;
  std::string FLineBreak = "\n";  // a new file gets the platform's; an old one keeps its own
  bool FBom = false;
};

// ---------------------------------------------------------------------------
// Reading and writing the file

[[noreturn]] void RaiseWriteError(const std::string& fileName, const std::string& reason) {
  throw EIniFileException("Unable to write to " + fileName + ": " + reason);
}

// The file's content, or nothing when it cannot be read (a missing file
// included): reads then give their defaults.
std::optional<std::string> LoadContent(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

TIniText ReadText(const std::string& fileName) {
  return TIniText::Parse(LoadContent(fileName).value_or(std::string()));
}

// The file as a write starts from: empty when the file does not exist yet;
// a file that exists but cannot be read is refused, or its keys would be lost.
TIniText ReadTextForUpdate(const std::string& fileName, mode_t& mode) {
  struct stat st {};
  if (stat(fileName.c_str(), &st) != 0) {
    if (errno != ENOENT) RaiseWriteError(fileName, std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
    return {};
  }
  if (!S_ISREG(st.st_mode)) RaiseWriteError(fileName, "not a regular file");
  // A file without write permission is read-only, whoever runs us; the
  // rename below would otherwise replace it regardless.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(fileName.c_str(), W_OK) != 0)
    RaiseWriteError(fileName, "the file is read-only");
  std::optional<std::string> content = LoadContent(fileName);
  if (!content) RaiseWriteError(fileName, "the file cannot be read");
  mode = st.st_mode & 07777;
  return TIniText::Parse(*content);
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the whole file through a temporary file beside it and a rename, so
// that a reader sees the old file or the new one, never a part of it.
void SaveText(const std::string& fileName, const TIniText& ini, mode_t mode) {
  std::string temp = fileName + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) RaiseWriteError(fileName, std::strerror(errno));
  int err = 0;
  if (fchmod(fd, mode) != 0 || !WriteAll(fd, ini.Serialize()) || fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temp.c_str(), fileName.c_str()) != 0) err = errno;
  if (err == 0) return;
  ::unlink(temp.c_str());
  RaiseWriteError(fileName, std::strerror(err));
}

// A name or value that would break the file's lines is refused.
void CheckEntry(const std::string& fileName, const std::string& section, const std::string& ident,
                const std::string& value) {
  auto hasBreak = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
  std::string reason;
  if (Trim(section).empty() || hasBreak(section) || section.find(']') != std::string::npos)
    reason = "invalid section name \"" + section + "\"";
  else if (Trim(ident).empty() || hasBreak(ident) || ident.find('=') != std::string::npos ||
           Trim(ident)[0] == ';' || Trim(ident)[0] == '[')
    reason = "invalid key name \"" + ident + "\" in [" + section + "]";
  else if (hasBreak(value))
    reason = "the value of " + ident + " in [" + section + "] holds a line break";
  if (!reason.empty()) RaiseWriteError(fileName, reason);
}

template <class Edit>
void Update(const std::string& fileName, Edit edit) {
  mode_t mode = 0;
  TIniText ini = ReadTextForUpdate(fileName, mode);
  if (edit(ini)) SaveText(fileName, ini, mode);
}

std::string StripQuotes(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
  std::optional<std::string> value = ReadText(FFileName).Lookup(Trim(section), Trim(ident));
  return value ? StripQuotes(*value) : def;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
  int value = 0;
  return TryStrToInt(ReadString(section, ident, ""), value) ? value : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) const {
  std::string text = ReadString(section, ident, "");
  double value = 0;
  if (TryStrToFloat(text, value, TFormatSettings::Invariant()) || TryStrToFloat(text, value))
    return value;
  return def;
}

TDateTime TIniFile::ReadDate(const std::string& section, const std::string& ident,
                             TDateTime def) const {
  TDateTime value;
  return TryStrToDate(ReadString(section, ident, ""), value) ? value : def;
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& ident,
                                 TDateTime def) const {
  TDateTime value;
  return TryStrToDateTime(ReadString(section, ident, ""), value) ? value : def;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  CheckEntry(FFileName, section, ident, value);
  Update(FFileName, [&](TIniText& ini) {
    ini.Set(Trim(section), Trim(ident), value);
    return true;
  });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
  WriteString(section, ident, FloatToStr(value, TFormatSettings::Invariant()));
}

void TIniFile::WriteDate(const std::string& section, const std::string& ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& ident,
                             TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

void TIniFile::ReadSection(const std::string& section, TStringList& strings) const {
  strings.Clear();
  TIniText ini = ReadText(FFileName);
  for (const TIniLine* key : ini.Keys(Trim(section))) strings.Add(key->Name);
}

void TIniFile::ReadSections(TStringList& strings) const {
  strings.Clear();
  TIniText ini = ReadText(FFileName);
  for (const TIniSection& s : ini.Sections()) {
    const std::string& name = ini.Lines()[s.Header].Name;
    if (strings.IndexOf(name) < 0) strings.Add(name);  // a repeated section counts once
  }
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& strings) const {
  strings.Clear();
  TIniText ini = ReadText(FFileName);
  for (const TIniLine* key : ini.Keys(Trim(section)))
    strings.Add(key->Name + "=" + StripQuotes(key->Value));
}

bool TIniFile::SectionExists(const std::string& section) const {
  return ReadText(FFileName).FindSection(Trim(section)).has_value();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  return ReadText(FFileName).Lookup(Trim(section), Trim(ident)).has_value();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  if (!ValueExists(section, ident)) return;
  Update(FFileName, [&](TIniText& ini) { return ini.DeleteKey(Trim(section), Trim(ident)); });
}

void TIniFile::EraseSection(const std::string& section) {
  if (!SectionExists(section)) return;
  Update(FFileName, [&](TIniText& ini) { return ini.EraseSection(Trim(section)); });
}
