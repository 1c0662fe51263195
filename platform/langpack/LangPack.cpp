/*
 * Answers text lookups from a table built into the library, parsed once on the first lookup into a
 * vector and two hash indexes, by identifier and by Russian text. The user's language is one
 * variable of the process, read at each CaseMessageTxt and TranslateAplText call, so a change
 * shows only in texts asked for later. LoadResString and TResString::Text give Russian in either
 * language; the English comes from passing that text on to TranslateAplText.
 */
#include "LangPack.h"

#include <unordered_map>

#include "SysUtils.h"

extern const char* const LangPackTable;  // LangPackTexts.txt, built into the library

namespace {

TLangId UserLanguage = TLangId::Russian;

// "\r", "\n", "\t" and "\\" of the table's texts.
std::string Unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end escapes nothing and is kept; the test also keeps ++i below
    // within the text.
    if (text[i] != '\\' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'r': result += '\r'; break;
      case 'n': result += '\n'; break;
      case 't': result += '\t'; break;
      default: result += text[i]; break;  // "\\" and any other escaped character
    }
  }
  return result;
}

// The table as parsed once, with its two indexes. A malformed line is a
// fault of the package's own data: it stops the process's first lookup with
// a message naming the line.
struct TLangPackData {
  // Owns the strings that the indexes' views and pointers refer to, so it must not change once
  // they are filled.
  std::vector<TResStringEntry> Entries;
  std::unordered_map<std::string_view, const TResStringEntry*> ById;
  std::unordered_map<std::string_view, const TResStringEntry*> ByRussian;

  TLangPackData() {
    int lineNo = 0;
    for (std::string line : SplitString(LangPackTable, "\n")) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields = SplitString(line, "\t");
      if (fields.size() != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty())
        throw Exception("LangPack: line " + std::to_string(lineNo) +
                        " of the text table is not \"identifier<TAB>Russian<TAB>English\": " + line);
      Entries.push_back({fields[0], Unescape(fields[1]), Unescape(fields[2])});
    }
    // Indexing waits for a loop of its own: push_back above can move the entries, which would
    // leave pointers taken earlier dangling.
    for (const TResStringEntry& entry : Entries) {
      if (!ById.emplace(entry.Id, &entry).second)
        throw Exception("LangPack: the identifier " + entry.Id + " occurs twice in the text table");
      // Identifiers may share a Russian text; emplace keeps the first, so the earliest line's
      // English is the one used.
      ByRussian.emplace(entry.Russian, &entry);
    }
  }
};

const TLangPackData& Data() {
  static const TLangPackData data;
  return data;
}

}  // namespace

TLangId GetUserLanguage() { return UserLanguage; }
void SetUserLanguage(TLangId language) { UserLanguage = language; }

std::string CaseMessageTxt(std::string_view rusText, std::string_view engText) {
  return std::string(UserLanguage == TLangId::English ? engText : rusText);
}

std::string TranslateAplText(std::string_view text) {
  if (UserLanguage == TLangId::English) {
    const auto& byRussian = Data().ByRussian;
    auto it = byRussian.find(text);
    if (it != byRussian.end()) return it->second->English;
  }
  return std::string(text);
}

const std::vector<TResStringEntry>& ResStringTable() { return Data().Entries; }

const TResStringEntry* FindResString(std::string_view id) {
  const auto& byId = Data().ById;
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

std::string LoadResString(std::string_view id) {
  const TResStringEntry* entry = FindResString(id);
  return entry ? entry->Russian : std::string(id);
}

const std::string& TResString::Text() const {
  // The constants are made from the table itself, so their entry exists.
  return FindResString(FId)->Russian;
}

std::string operator+(const TResString& a, std::string_view b) {
  std::string result = a.Text();
  result += b;
  return result;
}

std::string operator+(std::string_view a, const TResString& b) {
  std::string result(a);
  result += b.Text();
  return result;
}

bool RusCharExists(std::string_view text) {
  // Ё and ё lie outside the run from А to я, hence their own tests.
  for (char32_t c : Utf8Decode(text))
    if ((c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё') return true;
  return false;
}
