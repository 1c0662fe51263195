// Card transactions over the demo database: the cards listed are exactly
// those whose servicings within an interval reach the thresholds (checked
// against the raw servicings grouped here), the running numbers of the
// outlets with rows, the two orders and their groups in the workbook, the
// conditions of the head and the interval kinds of the page.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "OutletReportTest.h"
#include "StdCtrls.h"
#include "Workbook.h"
#include "uEXLPOSTrnCard.h"

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odtrncard", 30, 4);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;

struct TOptions {
  int Interval = 8;
  int Count = 0;
  double Amount = 0, Sum = 0;
  std::string Order = "GRAPH_NUM";
  bool OnlyDebet = false;
};

class OutletCardTrnTest : public OutletReportTest::TFixture {
 protected:
  OutletCardTrnTest() : TFixture(Database()) {}

  void AddGroups() {
    auto groups = FDb->OpenQuery("SELECT ID, NAME FROM POS_GROUP ORDER BY ID");
    while (groups->Next())
      FRows->AppendRecord({"+", "[" + VarToStr(groups->Value(0)) + "] " + VarToStr(groups->Value(1)), 0,
                           groups->Value(1), "", 0, 0, groups->Value(0), 0});
  }
  TEXLPOSTrnCardDM* Make(const TOptions& O, bool ByGroup = false, TDateTime From = Begin, TDateTime To = End) {
    auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLPOSTrnCardDM>(nullptr, &FSession, "ZK", FRows.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    m->TypeInterval = O.Interval;
    m->CountInDay = O.Count;
    m->Amount = O.Amount;
    m->AfterSumprice = O.Sum;
    m->OrderBy = O.Order;
    m->IsGroup = ByGroup;
    m->ShowOnlyDebet = O.OnlyDebet;
    m->SetByGroup(ByGroup);
    m->SetTitle("Транзакции карт");
    FReport->SetPeriod(From, To);
    FReport->Prepare();
    return m;
  }

  // What the thresholds let through, grouped here from the raw servicings of
  // every outlet: (outlet caption, card) -> (rows, sum after the discount).
  std::map<std::pair<std::string, std::string>, std::pair<int, double>> Expected(const TOptions& O) {
    struct TRow {
      std::string Outlet, Card, Interval;
      int Operation;
      double Amount, Sum, ShownSum;
    };
    std::vector<TRow> rows;
    auto q = FDb->OpenQuery(
        "SELECT p.NAME, k.GRAFNUM, t.DATEOF, t.OPERATION, t.AMOUNT, t.AFTER_SUMPRICE, v.AFTER_SUMPRICE, t.ID_WORKLINE "
        "FROM TRN t JOIN V_SERVICING_TRN v ON v.ID = t.ID JOIN CARD k ON k.ID = t.ID_CARD JOIN POS p ON "
        "p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND "
        "t.DATEOF <= :E",
        {{"B", double(Begin)}, {"E", double(End)}});
    while (q->Next()) {
      if (O.OnlyDebet && q->Value(3).AsInteger() != 1) continue;
      const TDateTime at = q->Value(2).AsDouble();
      std::string interval;
      if (O.Interval == 8) interval = FormatDateTime("yyyymmdd", at);
      else if (O.Interval == 10) interval = FormatDateTime("yyyymmddhh", at);
      else if (O.Interval == 6) interval = FormatDateTime("yyyymm", at);
      else if (O.Interval == 13) interval = VarToStr(q->Value(7));
      rows.push_back({q->Value(0).AsString(), q->Value(1).AsString(), interval, q->Value(3).AsInteger(),
                      q->Value(4).AsDouble(), q->Value(5).AsDouble(), q->Value(6).AsDouble()});
    }
    std::map<std::tuple<std::string, std::string, std::string>, std::tuple<int, double, double>> groups;
    for (const TRow& r : rows) {
      auto& [count, amount, sum] = groups[{r.Outlet, r.Card, r.Interval}];
      count += r.Operation == 1;
      amount += r.Amount;
      sum += r.Sum;
    }
    std::map<std::pair<std::string, std::string>, std::pair<int, double>> result;
    for (const TRow& r : rows) {
      const auto& [count, amount, sum] = groups[{r.Outlet, r.Card, r.Interval}];
      if ((O.Count > 0 && count < O.Count) || (O.Amount > 0 && amount < O.Amount - 1e-9) ||
          (O.Sum > 0 && sum < O.Sum - 0.005))
        continue;
      auto& line = result[{r.Outlet, r.Card}];
      ++line.first;
      line.second += r.ShownSum;
    }
    return result;
  }
  std::map<std::pair<std::string, std::string>, std::pair<int, double>> Listed(TEXLPOSTrnCardDM* m) {
    std::map<std::pair<std::string, std::string>, std::pair<int, double>> result;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      auto& line = result[{m->DS->FieldByName("POS_NAME")->AsString(), m->DS->FieldByName("graph_num")->AsString()}];
      ++line.first;
      line.second += m->DS->FieldByName("SUMPRICE")->AsFloat();
    }
    return result;
  }
  std::map<std::pair<int, int>, std::string> Save(const std::string& Name) {
    const std::string file = TestHostFolder() + "/" + Name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    FSheet = &FBook->Sheet(0);
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= FSheet->LastRow(); ++row)
      for (int col = 1; col <= 16; ++col) {
        const std::string text = VarToStr(XLValueToVariant(FSheet->Value(row, col)));
        if (!text.empty()) cells[{row, col}] = text;
      }
    return cells;
  }

  TScriptedMessageBoxes FBoxes;
  std::unique_ptr<TWorkbook> FBook;
  TWorksheet* FSheet = nullptr;
  IEXLReportDMPtr FReport;
};

// Each set of thresholds lists exactly the servicings of the (card,
// interval) pairs that reach all of them, at every outlet.
TEST_F(OutletCardTrnTest, ThresholdsListTheCardsThatReachThemWithinTheInterval) {
  Outlets(false);
  const TOptions cases[] = {
      {.Interval = 8},                                  // no threshold: every servicing
      {.Interval = 8, .Count = 2},                      // twice a day
      {.Interval = 10, .Count = 2},                     // twice within an hour
      {.Interval = 6, .Count = 3, .Sum = 500},          // three times and 500 a month
      {.Interval = 13, .Amount = 50},                   // 50 units within a shift
      {.Interval = 8, .Count = 2, .OnlyDebet = true},   // the returns left out
  };
  int narrower = 0;
  const size_t all = Expected(cases[0]).size();
  for (const TOptions& o : cases) {
    SCOPED_TRACE(std::to_string(o.Interval) + "/" + std::to_string(o.Count) + "/" + std::to_string(o.Sum));
    auto* m = Make(o);
    const auto expected = Expected(o);
    const auto listed = Listed(m);
    ASSERT_EQ(listed.size(), expected.size());
    for (const auto& [key, line] : expected) {
      ASSERT_TRUE(listed.count(key)) << key.first << " " << key.second;
      EXPECT_EQ(listed.at(key).first, line.first) << key.first << " " << key.second;
      EXPECT_NEAR(listed.at(key).second, line.second, 0.005) << key.first << " " << key.second;
    }
    narrower += expected.size() < all;
    FReport = nullptr;
  }
  EXPECT_GT(all, 0u);
  EXPECT_GE(narrower, 3) << "the demo gives the thresholds something to leave out";
}

// Outlets without qualifying cards use no running number: the numbers of
// the outlets listed run 1, 2, ... without gaps, one per outlet.
TEST_F(OutletCardTrnTest, OnlyOutletsWithRowsTakeARunningNumber) {
  Outlets(false);
  auto* m = Make({.Interval = 8, .Count = 2});
  std::map<int, std::set<std::string>> outlets;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    outlets[m->DS->FieldByName("ID")->AsInteger()].insert(m->DS->FieldByName("POS_NAME")->AsString());
  ASSERT_FALSE(outlets.empty());
  EXPECT_LT(outlets.size(), size_t(FRows->RecordCount())) << outlets.size();
  int expected = 1;
  for (const auto& [number, names] : outlets) {
    EXPECT_EQ(number, expected++);
    EXPECT_EQ(names.size(), 1u);
  }
}

// By card the sheet has card headers and no day headers; by date the day
// headers (written "dd mmmm yyyy") come first with the cards under them.
// The report's total is the sum of the rows either way.
TEST_F(OutletCardTrnTest, TheOrderChoosesTheGroupsOfTheSheet) {
  Outlets(false);
  for (const std::string order : {"GRAPH_NUM", "DATEOF"}) {
    SCOPED_TRACE(order);
    auto* m = Make({.Interval = 8, .Count = 2, .Order = order});
    double rows = 0;
    TDateTime last = 0;
    std::string lastCard;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      rows += m->DS->FieldByName("SUMPRICE")->AsFloat();
      const TDateTime at = m->DS->FieldByName("FORMATING_DATE")->AsDateTime();
      const std::string card = m->DS->FieldByName("graph_num")->AsString();
      if (order == "DATEOF" && m->DS->FieldByName("ID")->AsInteger() == 1 && last.Value != 0) {
        EXPECT_GE(std::floor(at.Value), std::floor(last.Value));
      }
      if (order == "GRAPH_NUM" && m->DS->FieldByName("ID")->AsInteger() == 1 && !lastCard.empty()) {
        EXPECT_GE(card, lastCard);
      }
      if (m->DS->FieldByName("ID")->AsInteger() == 1) {
        last = at;
        lastCard = card;
      }
    }
    const auto cells = Save(order);
    EXPECT_EQ(cells.at({8, 2}), order == "DATEOF" ? "Время" : "Дата");
    int dayHeaders = 0, cardHeaders = 0;
    double total = 0;
    for (const auto& [at, text] : cells) {
      if (at.second != 2) continue;
      if (text.rfind("Карта ", 0) == 0) ++cardHeaders;
      if (text.find(" 2024") != std::string::npos && text.size() < 30 && text.find('.') == std::string::npos) ++dayHeaders;
      if (text == "Итого по отчету") total = OutletReportTest::Number(cells.at({at.first, 13}));
    }
    EXPECT_GT(cardHeaders, 0);
    if (order == "DATEOF") {
      EXPECT_GT(dayHeaders, 0);
    } else {
      EXPECT_EQ(dayHeaders, 0);
    }
    EXPECT_NEAR(total, rows, 0.01);
    FReport = nullptr;
  }
}

// By outlet groups the group's outlets are searched together.
TEST_F(OutletCardTrnTest, ByGroupsTheGroupsOutletsCount) {
  AddGroups();
  auto* m = Make({.Interval = 0}, true);
  const double expected =
      FDb->Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v WHERE v.DATEOF >= :B AND "
                  "v.DATEOF <= :E AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_EMITENT = v.ID_EMITENT AND "
                  "gi.ID_POS = v.ID_POS AND gi.ID_GROUP = :G)",
                  {{"B", double(Begin)}, {"E", double(End)}, {"G", FRows->FieldByName("ID")->Value()}})
          .AsDouble();
  double first = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    if (m->DS->FieldByName("ID_POS")->AsInteger() == FRows->FieldByName("ID")->AsInteger())
      first += m->DS->FieldByName("SUMPRICE")->AsFloat();
  EXPECT_NEAR(first, expected, 0.005);
  EXPECT_NE(expected, 0);
  m->DS->First();
  EXPECT_EQ(m->DS->FieldByName("TIME_INTERVAL")->AsString(), "Весь период");
}

// The head: the interval's line (none for the whole period, year, month and
// shift), then one line per threshold; the count of lines sizes row 6.
TEST_F(OutletCardTrnTest, TheHeadListsTheConditions) {
  Outlets(false);
  struct TCase {
    TOptions Options;
    std::vector<std::string> Lines;
    int Count;  // the interval counts as one condition with or without its line
  };
  const TCase cases[] = {
      {{.Interval = 0}, {}, 1},
      {{.Interval = 13}, {}, 1},
      {{.Interval = 6, .Count = 4}, {"Количество обслуживаний не менее: 4"}, 2},
      {{.Interval = 8}, {"В течение дня"}, 1},
      {{.Interval = 11, .Amount = 1234.5}, {"В течение 10 минут", "Количество услуги не менее: 1\u00A0234,50"}, 2},
      {{.Interval = 8, .Count = 2, .Sum = 500},
       {"В течение дня", "Количество обслуживаний не менее: 2", "Стоимость со скидкой не менее: 500,00 р"}, 3},
  };
  for (const TCase& c : cases) {
    auto* m = Make(c.Options);
    std::string expected;
    for (const std::string& line : c.Lines) expected += (expected.empty() ? "" : "\n") + line;
    const std::string text = m->BuildConditionText();
    SCOPED_TRACE(text);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(m->ConditionCount(), c.Count);
    FReport = nullptr;
  }
}

// Row 6 is as high as its lines.
TEST_F(OutletCardTrnTest, TheHeadRowGrowsWithItsLines) {
  Outlets(false);
  Make({.Interval = 8});
  Save("one");
  const double one = FSheet->Range("A6").RowHeight();
  FReport = nullptr;
  Make({.Interval = 8, .Count = 2, .Sum = 500});
  const auto cells = Save("three");
  EXPECT_NEAR(FSheet->Range("A6").RowHeight(), 3 * one, 0.01);
  EXPECT_NE(cells.at({6, 2}).find("500"), std::string::npos);
}

// The rows the sheet takes, from the raw servicings of the period (every
// servicing listed by day): the head (8 rows) and the totals (15); per
// outlet with servicings a header and a footer; by card a header and a
// footer per card and per card's day; by date a header per day, and a
// header and a footer per card of the day and per its interval. The count
// made before the build is that figure, and so is the built sheet.
TEST_F(OutletCardTrnTest, TheRowsCountedBeforeTheBuildAreTheRowsOfTheSheet) {
  Outlets(false);
  const TDateTime from = EncodeDate(2024, 2, 15) + EncodeTime(10, 30, 0, 0);
  const TDateTime to = EncodeDate(2024, 3, 20) + EncodeTime(14, 15, 0, 0);
  std::set<std::string> outlets, outletDays;
  std::set<std::tuple<std::string, std::string>> outletCards;
  std::set<std::tuple<std::string, std::string, std::string>> outletCardDays;
  int lines = 0;
  auto q = FDb->OpenQuery(
      "SELECT t.ID_EMITENT || '/' || t.ID_POS, k.GRAFNUM, t.DATEOF FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
      "JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS "
      "WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E",
      {{"B", double(from)}, {"E", double(to)}});
  while (q->Next()) {
    const std::string outlet = q->Value(0).AsString(), card = q->Value(1).AsString();
    const std::string day = FormatDateTime("yyyymmdd", TDateTime(q->Value(2).AsDouble()));
    outlets.insert(outlet);
    outletDays.insert(outlet + " " + day);
    outletCards.insert({outlet, card});
    outletCardDays.insert({outlet, card, day});
    ++lines;
  }
  ASSERT_GT(outletCardDays.size(), outletCards.size()) << "cards serviced on several days";
  const int head = 8, totals = 15;
  const struct {
    std::string Order;
    int Rows;
  } cases[] = {
      {"GRAPH_NUM", head + 2 * int(outlets.size()) + 2 * int(outletCards.size()) + 2 * int(outletCardDays.size()) +
                        lines + totals},
      {"DATEOF", head + 2 * int(outlets.size()) + int(outletDays.size()) + 2 * 2 * int(outletCardDays.size()) + lines +
                     totals},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Order);
    auto* m = Make({.Interval = 8, .Order = c.Order}, false, from, to);
    ASSERT_EQ(m->DS->RecordCount(), lines);
    EXPECT_EQ(m->exlRep->CountRows(), c.Rows);
    Save(c.Order);
    EXPECT_EQ(m->exlRep->LastRow(), c.Rows);
    // The totals' last rows are blank: the file ends with the last row written on.
    EXPECT_LE(FSheet->LastRow(), c.Rows);
    EXPECT_GT(FSheet->LastRow(), c.Rows - totals);
    FReport = nullptr;
  }
}

// A run that needs one row more than the sheet may take is refused before
// the build, naming the rows, the limit and what to narrow, and writes no
// file; the same run with exactly its rows is built. (The limit is cut down
// here; a sheet's is 1,048,576 rows.)
TEST_F(OutletCardTrnTest, ARunThatDoesNotFitTheSheetIsRefusedBeforeTheBuild) {
  Outlets(false);
  for (const bool byGroup : {false, true}) {
    SCOPED_TRACE(byGroup);
    if (byGroup) {
      FRows->EmptyDataSet();
      AddGroups();
    }
    auto* m = Make({.Interval = 8}, byGroup);
    const int rows = m->exlRep->CountRows();
    ASSERT_GT(rows, 1000) << "a limit with thousands separators";
    m->exlRep->MaxRows = rows - 1;
    const std::string file = TestHostFolder() + "/long" + std::to_string(byGroup) + ".xlsx";
    std::string message;
    try {
      FReport->SaveToFile(file);
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(m->exlRep->Built());
    EXPECT_NE(message.find("не помещается на лист: строк в нем " + FormatFloat("#,##0", rows) + ","), std::string::npos) << message;
    EXPECT_NE(message.find("не больше " + FormatFloat("#,##0", rows - 1) + "."), std::string::npos) << message;
    EXPECT_NE(message.find(byGroup ? "меньше групп торговых точек" : "Задайте период короче или отметьте меньше торговых точек"),
              std::string::npos)
        << message;
    m->exlRep->MaxRows = rows;
    EXPECT_TRUE(FReport->SaveToFile(file));
    EXPECT_EQ(m->exlRep->LastRow(), rows);
    FReport = nullptr;
  }
}

TEST(OutletCardTrnIntervals, TheBoxOffersEightKindsAndStartsOnTheDay) {
  TComboBox box(nullptr);
  box.AddItem("старый");
  FillIntervalTypes(&box);
  ASSERT_EQ(box.Items().Count(), 8);
  EXPECT_EQ(box.ItemIndex(), 3);
  EXPECT_EQ(box.Items()[0], "Весь период");
  EXPECT_EQ(box.Items()[3], "День");
  EXPECT_EQ(box.Items()[7], "Смена");
  const int codes[] = {0, 4, 6, 8, 10, 11, 12, 13};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(CardTrnIntervalCode(i), codes[i]);
  EXPECT_EQ(CardTrnIntervalCode(-1), 8);
}

}  // namespace
