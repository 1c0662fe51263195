// The language package: the user's language, the choice between a Russian
// and an English text, translation of Russian texts, and the resource
// strings of messages and reports.
//
// Russian is the source language. A resource string's value is its Russian
// text; TranslateAplText gives the English one when the user's language is
// English. The texts live in LangPackTexts.txt, compiled into the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// The user's language (a process setting; Russian until changed)

enum class TLangId : int { English = 9, Russian = 25 };  // the platform's language ids

TLangId GetUserLanguage();
void SetUserLanguage(TLangId language);

// Switches the language for a scope and restores it afterwards.
class TUserLanguageGuard {
 public:
  explicit TUserLanguageGuard(TLangId language) : FSaved(GetUserLanguage()) { SetUserLanguage(language); }
  ~TUserLanguageGuard() { SetUserLanguage(FSaved); }
  TUserLanguageGuard(const TUserLanguageGuard&) = delete;
  TUserLanguageGuard& operator=(const TUserLanguageGuard&) = delete;

 private:
  TLangId FSaved;
};

// ---------------------------------------------------------------------------
// Texts

// The Russian or the English text, by the user's language.
std::string CaseMessageTxt(std::string_view rusText, std::string_view engText);

// A Russian text in the user's language: its translation when the language
// is English and the package knows the text, else the text itself.
std::string TranslateAplText(std::string_view text);
// Whether the text holds a Cyrillic letter (Russian texts are the ones the
// language module translates).
bool RusCharExists(std::string_view text);

// ---------------------------------------------------------------------------
// Resource strings

struct TResStringEntry {
  std::string Id;
  std::string Russian;
  std::string English;
};

// Every resource string of the package, in the order of its table.
const std::vector<TResStringEntry>& ResStringTable();
// The entry of an identifier, nullptr when the package has none.
const TResStringEntry* FindResString(std::string_view id);
// The value (Russian text) of an identifier; an unknown identifier gives the
// identifier itself, so that a missing text shows up without breaking anything.
std::string LoadResString(std::string_view id);

// A resource string used by its identifier, as code names them: converts to
// its (Russian) text wherever a string is expected.
class TResString {
 public:
  constexpr explicit TResString(const char* id) : FId(id) {}
  const char* Id() const { return FId; }
  const std::string& Text() const;
  operator const std::string&() const { return Text(); }
  operator std::string_view() const { return Text(); }

 private:
  const char* FId;
};

std::string operator+(const TResString& a, std::string_view b);
std::string operator+(std::string_view a, const TResString& b);

// One constant per identifier of the table: rstrConfirmation, rrstrTotal...
#define ZK_RESSTRING(Name) inline constexpr TResString Name{#Name};
#include "LangPackStrings.inc"
#undef ZK_RESSTRING
