/*
 * Translates texts through a dictionary copied from the resource strings when the module is made,
 * which AddTranslation extends or overrides for that module alone.
 */
#include "Ucomlanguages.h"

#include <utility>

#include "LangPack.h"

TLanguagesDM::TLanguagesDM() {
  // A repeated Russian text keeps its first English.
  for (const TResStringEntry& entry : ResStringTable()) FDictionary.emplace(entry.Russian, entry.English);
}

bool TLanguagesDM::IsNecessaryAplTrans() const { return GetUserLanguage() != TLangId::Russian; }
bool TLanguagesDM::IsNecessaryRepTrans() const { return GetUserLanguage() != TLangId::Russian; }

void TLanguagesDM::RESOURCE_APL_TXT(std::string& Text) const {
  if (GetUserLanguage() == TLangId::Russian) return;
  auto it = FDictionary.find(Text);
  // A text the dictionary lacks is wiped, not kept, so a caller that may need the original must
  // hold a copy.
  Text = it == FDictionary.end() ? std::string() : it->second;
}

void TLanguagesDM::RESOURCE_REP_TXT(std::string& Text) const { RESOURCE_APL_TXT(Text); }

int TLanguagesDM::GET_USER_APL_LANG_ID() const { return static_cast<int>(GetUserLanguage()); }

void TLanguagesDM::AddTranslation(const std::string& Russian, const std::string& Translation) {
  FDictionary[Russian] = Translation;
}

namespace {
TLanguagesDM* Installed = nullptr;
}

TLanguagesDM* GetComLanguages() { return Installed; }

TLanguagesDM* SetComLanguages(TLanguagesDM* languages) { return std::exchange(Installed, languages); }
