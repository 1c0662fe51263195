// LangPack's language module: whether the user's language needs the texts
// of windows and reports translated, the dictionary that translates them,
// the texts it leaves alone, and the session of the translation database.
//
// Windows find the module through GetComLanguages; without one installed
// (nullptr) nothing is translated. The host installs it; tests install
// their own.
#pragma once

#include <map>
#include <set>
#include <string>

class TOraSession;

class TLanguagesDM {
 public:
  // The dictionary starts with the Russian and English texts of the
  // package's resource strings.
  TLanguagesDM();

  // Texts need translating when the user's language is not the source
  // language (Russian).
  bool IsNecessaryAplTrans() const;
  bool IsNecessaryRepTrans() const;
  // The text in the user's language, in place; an empty text when the
  // dictionary does not know it.
  void RESOURCE_APL_TXT(std::string& Text) const;
  void RESOURCE_REP_TXT(std::string& Text) const;
  // The platform's id of the user's language (25 Russian, 9 English).
  int GET_USER_APL_LANG_ID() const;

  void AddTranslation(const std::string& Russian, const std::string& Translation);
  // Texts the module leaves alone: never translated.
  void LeaveAlone(const std::string& Text) { FLeftAlone.insert(Text); }
  bool IsLeftAlone(const std::string& Text) const { return FLeftAlone.count(Text) != 0; }

  // The session of the translation database (the developer's phrase tool).
  TOraSession* Session = nullptr;

 private:
  std::map<std::string, std::string, std::less<>> FDictionary;
  std::set<std::string, std::less<>> FLeftAlone;
};

// The installed module, nullptr when there is none.
TLanguagesDM* GetComLanguages();
// Installs a module (not owned; nullptr: none) and returns the previous one.
TLanguagesDM* SetComLanguages(TLanguagesDM* languages);
