/*
 * Checks how texts follow the user's language and that the table behind them is consistent. The
 * current language is state shared by the tests: they expect Russian at the start and switch to
 * English through a guard, whose end puts Russian back. LoadResString and FindResString look a
 * text up by its identifier, whatever the language, while TranslateAplText goes from a Russian
 * text to its English one. The table tests walk through the entries and compare the format
 * specifiers of both languages, since the same arguments are passed to either text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "LangPack.h"
#include "SysUtils.h"

namespace {

TEST(LangPack, RussianIsTheDefaultLanguage) { EXPECT_EQ(GetUserLanguage(), TLangId::Russian); }

TEST(LangPack, CaseMessageTxtFollowsTheUserLanguage) {
  EXPECT_EQ(CaseMessageTxt("Проверка версии", "Check version"), "Проверка версии");
  // In force until the test ends, so what is expected in Russian has to be checked before this
  // line.
  TUserLanguageGuard english(TLangId::English);
  EXPECT_EQ(CaseMessageTxt("Проверка версии", "Check version"), "Check version");
}

TEST(LangPack, TheLanguageGuardRestoresTheLanguage) {
  {
    TUserLanguageGuard english(TLangId::English);
    EXPECT_EQ(GetUserLanguage(), TLangId::English);
  }
  EXPECT_EQ(GetUserLanguage(), TLangId::Russian);
}

TEST(LangPack, ResourceStringsAreTheirRussianText) {
  EXPECT_EQ(LoadResString("rstrError"), "Ошибка");
  EXPECT_EQ(std::string(rstrConfirmation), "Подтверждение");
  EXPECT_STREQ(rstrNotification.Id(), "rstrNotification");
  EXPECT_EQ(rrstrTotal + ":", "Итого:");
  EXPECT_EQ("(" + rrstrFirms + ")", "(Юридические лица)");
  TUserLanguageGuard english(TLangId::English);
  EXPECT_EQ(std::string(rstrError), "Ошибка");  // the value never changes; translation does
}

// The two lookups differ on a miss: LoadResString returns the identifier as the text,
// FindResString returns a null pointer that its caller must check.
TEST(LangPack, AnUnknownIdentifierGivesItselfBack) {
  EXPECT_EQ(LoadResString("rstrNoSuchText"), "rstrNoSuchText");
  EXPECT_EQ(FindResString("rstrNoSuchText"), nullptr);
  EXPECT_EQ(LoadResString(""), "");
}

TEST(LangPack, TranslateAplTextTranslatesOnlyInEnglish) {
  EXPECT_EQ(TranslateAplText(rstrError), "Ошибка");
  TUserLanguageGuard english(TLangId::English);
  EXPECT_EQ(TranslateAplText(rstrError), "Error");
  EXPECT_EQ(TranslateAplText("Ошибка"), "Error");
  EXPECT_EQ(TranslateAplText("Неизвестная фраза"), "Неизвестная фраза");  // no translation: kept
  EXPECT_EQ(TranslateAplText("Excel"), "Excel");
  EXPECT_EQ(TranslateAplText(""), "");
}

TEST(LangPack, FormatStringsWorkInBothLanguages) {
  EXPECT_EQ(Format(TranslateAplText(rstr_fmt_NeedDataByField), {"Клиент"}), "Необходимо заполнить поле \"Клиент\"");
  EXPECT_EQ(Format(rrstr_fmt_Period, {"01.01.2024", "31.01.2024"}), "за период с 01.01.2024 по 31.01.2024");
  TUserLanguageGuard english(TLangId::English);
  EXPECT_EQ(Format(TranslateAplText(rstr_msg_DelClientFromGroup), {"ООО Ромашка", "Опт"}),
            "Remove the client \"ООО Ромашка\" from the group \"Опт\"?");
}

// The conversion specifiers of a format text ("%s", "%d", "%.4d"...), in order.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Flags, width and precision lie between the percent sign and the letter, so "%.4d" is taken
    // whole. A second percent sign also ends the search, which makes "%%" a literal sign and not a
    // specifier.
    size_t end = text.find_first_of("sdufegmnxp%", i + 1);
    if (end == std::string::npos) break;
    if (text[end] != '%') found.push_back(text.substr(i, end - i + 1));
    // Continues after the specifier. Otherwise the second sign of "%%" would be taken for the
    // start of another one.
    i = end;
  }
  return found;
}

TEST(LangPackTable, EveryEntryIsCompleteAndConsistent) {
  const auto& table = ResStringTable();
  // Keeps the loop below from passing on an empty or badly cut table.
  ASSERT_GT(table.size(), 300u);
  std::map<std::string, std::string> englishOf;
  for (const TResStringEntry& entry : table) {
    SCOPED_TRACE(entry.Id);
    // Identifiers added by one helper carry its upper-case tag first ("CD17A_rstr...").
    std::string name = entry.Id;
    // Only a prefix of capitals and digits counts as a tag: "CD17A_rstrX" becomes "rstrX", but
    // "rstr_fmt_X" keeps its "rstr".
    const size_t tag = name.find('_');
    if (tag != std::string::npos && tag > 0 &&
        std::all_of(name.begin(), name.begin() + tag, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
      name = name.substr(tag + 1);
    EXPECT_TRUE(StartsText("rstr", name) || StartsText("rrstr", name));
    EXPECT_FALSE(Trim(entry.Russian).empty());
    EXPECT_FALSE(Trim(entry.English).empty());
    EXPECT_EQ(Placeholders(entry.Russian), Placeholders(entry.English));
    // Compares addresses, so a repeated identifier fails here: the lookup can return only one of
    // the two entries.
    EXPECT_EQ(FindResString(entry.Id), &entry);
    // A Russian text has one translation, whichever identifier carries it.
    auto [it, added] = englishOf.emplace(entry.Russian, entry.English);
    // emplace keeps the first translation it was given, so a repeated Russian text passes only
    // with the same English one. TranslateAplText gets nothing but the text and could not choose
    // between two.
    EXPECT_TRUE(added || it->second == entry.English) << entry.Russian;
  }
}

TEST(LangPackTable, HoldsTheTextsTheMessageBoxesNeed) {
  for (const char* id : {"rstrConfirmation", "rstrError", "rstrNotification", "rstr_fmt_NeedDataByField",
                         "rstrAll", "rrstrOthers", "rstr_fmtmsg_ServiceIsNotFound"}) {
    EXPECT_NE(FindResString(id), nullptr) << id;
  }
  // An unknown identifier would come back as itself, with no specifiers, so the three found here
  // also show that the entry exists.
  EXPECT_EQ(Placeholders(LoadResString("rstr_fmtmsg_IncorrectSortingField")).size(), 3u);
  EXPECT_EQ(Placeholders(LoadResString("rstr_fmtmsg_DateMustBeGreater")).size(), 0u);  // shown unformatted
}

}  // namespace
