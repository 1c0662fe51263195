// The checked reports of a run and the result lists it files.
#include "uDecoratedMainBaseForm1_Items.h"

#include <gtest/gtest.h>

#include "LangPack.h"
#include "uReportObject.h"

namespace {

// Copies the list into a vector so that one comparison covers the number, order and text of its
// lines, and a failure prints them whole.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

TEST(TReportObject, TakesTheRowOrItsTranslation) {
  const TReportEntry row{"{G-1}", "Оборот", "Оборот по услугам"};
  TReportObject plain(row, nullptr, 4);
  EXPECT_EQ(plain.ReportGUID(), "{G-1}");
  EXPECT_EQ(plain.Caption(), "Оборот");
  EXPECT_EQ(plain.ListCaption(), "Оборот");
  EXPECT_EQ(plain.Hint(), "Оборот по услугам");
  EXPECT_EQ(plain.ReportIndex(), 4);

  std::vector<int> kinds;
  // The translator may replace caption and hint together. It is called twice with kind 2, and the
  // list caption comes out translated as well.
  TReportObject translated(row, [&](const TReportEntry& r, int, std::string& caption, std::string& hint, int kind) {
    kinds.push_back(kind);
    caption = std::string("T:") + r.Name;
    hint = std::string("T:") + r.Hint;
  }, 4);
  EXPECT_EQ(translated.Caption(), "T:Оборот");
  EXPECT_EQ(translated.ListCaption(), "T:Оборот");
  EXPECT_EQ(translated.Hint(), "T:Оборот по услугам");
  EXPECT_EQ(kinds, (std::vector<int>{2, 2}));
}

TEST(TRepCaptionItemList, KeepsItemsInOrder) {
  TRepCaptionItemList list;
  list.Add(0, 3, "Первый", "{A}");
  // The arguments are the item index, then the report index. This item sits at position 1 in the
  // list but has item index 2, and the bracketed caption shows the item index.
  TRepCaptionItem* second = list.Add(2, 7, "Второй", "{B}");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1), second);
  EXPECT_EQ(second->ReportIndex, 7);
  EXPECT_EQ(second->ReportGUID, "{B}");
  EXPECT_TRUE(second->RecordCaption.empty());
  EXPECT_EQ(second->GetIndexedCaption(), "[2] Второй");
  EXPECT_THROW(list.GetItem(2), EAssertionFailed);
}

class Results : public ::testing::Test {
 protected:
  TRepCaptionItem Item{"{A}", "Отчет", 0, 0};
  TReportResults R;

  void Add(int kind, const std::string& record, const std::string& text, bool perRecord) {
    // One item is reused for all the lines of a test, so the results must take its record caption
    // during the call; the next Add overwrites it.
    Item.RecordCaption = record;
    R.Add(kind, Item, text, perRecord);
  }
};

TEST_F(Results, FlatLinesCarryCaptionRecordAndTag) {
  // The text is trimmed and put in angle brackets, and the saved list comes out sorted: b.xlsx is
  // added first but listed second. An empty text gives no brackets and leaves the space after the
  // record.
  Add(rrkSaved, "", "  /out/b.xlsx ", false);
  Add(rrkSaved, "", "/out/a.xlsx", true);  // saved lines are never grouped
  Add(rrkNotCreated, "Клиент 1", "", false);
  EXPECT_EQ(Lines(R.List(rrkSaved)), (std::vector<std::string>{"Отчет\t </out/a.xlsx>", "Отчет\t </out/b.xlsx>"}));
  EXPECT_EQ(Lines(R.List(rrkNotCreated)), (std::vector<std::string>{"Отчет\tКлиент 1 "}));
}

TEST_F(Results, PerRecordLinesShareTheirHeader) {
  Add(rrkRefused, "Клиент 1", "нет адреса", true);
  Add(rrkRefused, "Клиент 2", "нет адреса", true);
  Add(rrkRefused, "Клиент 3", "закрыт", true);
  // Grouping looks at the preceding header alone. "нет адреса" returns after "закрыт", so its
  // header is written again instead of the line joining the first group.
  Add(rrkRefused, "Клиент 4", "нет адреса", true);
  EXPECT_EQ(Lines(R.List(rrkRefused)),
            (std::vector<std::string>{"Отчет <нет адреса>", "\tКлиент 1", "\tКлиент 2", "Отчет <закрыт>", "\tКлиент 3",
                                      "Отчет <нет адреса>", "\tКлиент 4"}));
}

TEST_F(Results, UnknownKindsGoToTheGeneralList) {
  // An unknown kind must not lose its line or raise an error.
  Add(9, "", "x", false);
  EXPECT_EQ(R.List(rrkGeneral).Count(), 1);
}

// The sections come in a fixed order (saved, no data, refused) whatever the order of adding: here
// the refusal goes in first and comes out last. A blank line precedes each section, kinds without
// lines get no header, and taking the summary empties the lists so that nothing reaches the next
// one.
TEST_F(Results, SummaryOrdersTheSectionsAndEmptiesTheLists) {
  TUserLanguageGuard english(TLangId::English);
  Add(rrkRefused, "К", "r", false);
  Add(rrkSaved, "", "/s.xlsx", false);
  Add(rrkNoData, "", "", false);
  TStringList summary;
  R.TakeSummary(summary);
  const std::string sep = TReportResults::Separator;
  EXPECT_EQ(sep, " " + std::string(45, '.') + "  ");
  EXPECT_EQ(Lines(summary),
            (std::vector<std::string>{"", sep + TranslateAplText(rstrSavedReps) + ":", "Отчет\t </s.xlsx>", "",
                                      sep + TranslateAplText(rstrNoDataOnReps) + ":", "Отчет\t ", "",
                                      sep + TranslateAplText(rstrRefusedRepsCreation) + ":", "Отчет\tК <r>"}));
  EXPECT_TRUE(R.Empty());
}

}  // namespace
