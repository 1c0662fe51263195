// The card turnover: where its footers keep their blocks and how a client's
// totals fill them, and the report over a demo database with a fixture firm
// of known cards: a card served within the period after a top-up, a card
// with money left from before the period and none served, a card that never
// moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "Excel.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLAmountCardBalance.h"
#include "uEXLAmountCardBalance_CellParam.h"

namespace fs = std::filesystem;
using namespace AmountCardBalanceCells;

namespace {

// --- the cell tables and the block rules -----------------------------------------------------------------------

struct TRestorePositions {
  ~TRestorePositions() { CardBalanceCells().RestoreServicePositions(); }
};

// Every block area: the name and value cells of its first and last block.
TEST(CardBalanceCells, BlocksStandWhereTheFootersKeepThem) {
  const TCardBalanceCellParams& p = CardBalanceCells();
  struct TCase {
    const char* Name;
    const TBlockArea& Area;
    int Block;
    std::vector<std::pair<int, TCellPos>> Cells;  // value position, cell
  };
  for (const TCase& c : {
           TCase{"holder 1", p.HolderBlockCells, 0, {{0, {ColF, 44}}, {1, {ColG, 45}}, {3, {ColG, 47}}, {4, {ColK, 45}},
                                                     {9, {ColM, 47}}, {10, {ColQ, 45}}, {11, {ColQ, 46}}}},
           TCase{"holder 16", p.HolderBlockCells, 15, {{0, {ColF, 119}}, {6, {ColK, 122}}}},
           TCase{"all cards 1", p.AllCardsBlockCells, 0, {{0, {ColF, 142}}, {2, {ColG, 144}}, {8, {ColM, 144}}}},
           TCase{"all cards 16", p.AllCardsBlockCells, 15, {{0, {ColF, 217}}, {9, {ColM, 220}}}},
           TCase{"client 1", p.ClientTotalsBlockCells, 0, {{0, {ColF, 223}}, {1, {ColG, 224}}, {2, {ColG, 225}},
                                                          {3, {ColK, 223}}, {7, {ColK, 224}}, {4, {ColK, 225}},
                                                          {5, {ColM, 224}}, {6, {ColM, 225}}, {8, {0, 0}}, {9, {0, 0}},
                                                          {10, {ColQ, 224}}, {11, {ColQ, 225}}}},
           TCase{"client 16", p.ClientTotalsBlockCells, 15, {{0, {ColF, 283}}, {11, {ColQ, 285}}}},
           TCase{"purse scheme 1", p.PurseTotalCells1, 0, {{1, {ColG, 39}}, {6, {ColK, 41}}, {11, {ColQ, 40}}}},
       }) {
    for (const auto& [position, cell] : c.Cells) {
      SCOPED_TRACE(std::string(c.Name) + " P" + std::to_string(position));
      EXPECT_EQ(c.Area.Cells[size_t(c.Block)][size_t(position)].Col, cell.Col);
      EXPECT_EQ(c.Area.Cells[size_t(c.Block)][size_t(position)].Row, cell.Row);
    }
  }
  EXPECT_TRUE(p.PurseTotalCells0[4].Matches(ColK, 35));
  EXPECT_TRUE(p.PurseTotalCells0[5].Matches(ColM, 35));
  EXPECT_TRUE(p.PurseTotalCells0[6].Matches(ColQ, 35));
  EXPECT_TRUE(p.PurseTotalCells0[11].Matches(ColG, 36));
  EXPECT_FALSE(p.PurseTotalCells0[1].Matches(0, 0));
}

// The sums of the service rows follow the columns a build keeps, and go
// back to their plain letters.
TEST(CardBalanceCells, ServiceColumnsFollowTheKeptColumns) {
  TRestorePositions restore;
  struct TCase {
    bool POSPrice, PercentComp, EveryColumn;
    int Before, Discont, After;
  };
  for (const TCase& c : {TCase{false, false, false, ColO, ColP, ColQ}, TCase{true, false, false, ColP, ColQ, 18},
                         TCase{false, true, false, ColO, ColP, 18}, TCase{true, true, false, ColP, ColQ, 19},
                         TCase{false, false, true, ColP, ColQ, 19}}) {
    SCOPED_TRACE(std::to_string(c.POSPrice) + std::to_string(c.PercentComp) + std::to_string(c.EveryColumn));
    TCardBalanceCellParams& p = CardBalanceCells();
    p.SetServicePositions(c.POSPrice, c.PercentComp, c.EveryColumn);
    for (const TServiceArea* area : {&p.PurseServiceCells, &p.ClientServiceCells})
      for (int n : {0, 15}) {
        const auto& row = area->Cells[size_t(n)];
        const int r = area->FirstRow + n;
        EXPECT_TRUE(row[0].Matches(ColL, r));
        EXPECT_TRUE(row[1].Matches(ColM, r));
        EXPECT_TRUE(row[2].Matches(c.Before, r));
        EXPECT_TRUE(row[3].Matches(c.Discont, r));
        EXPECT_TRUE(row[4].Matches(c.After, r));
      }
    EXPECT_TRUE(p.AllCardsBlockCells.Cells[3][10].Matches(c.After, 158));
    EXPECT_TRUE(p.PurseTotalCells0[6].Matches(c.After, 35));
  }
  CardBalanceCells().RestoreServicePositions();
  EXPECT_TRUE(CardBalanceCells().PurseServiceCells.Cells[0][4].Matches(ColQ, 18));
  EXPECT_EQ(CardBalanceCells().PurseServiceCells.LastRow, 33);
  EXPECT_EQ(CardBalanceCells().ClientServiceCells.FirstRow, 126);
}

std::vector<TBlockRecord> Purses(int Count) {
  std::vector<TBlockRecord> records;
  for (int i = 1; i <= Count; ++i) {
    TBlockRecord& r = records.emplace_back();
    r.Name = "Кошелек " + std::to_string(i);
    for (int n = 1; n <= 11; ++n) r.P[size_t(n)] = i * 100 + n;
  }
  return records;
}

// Fills one cell that starts with the template's Value.
Variant Fill(const std::vector<TBlockRecord>& Records, const TBlockArea& Area, const std::array<int, 12>& Shown,
             int Row, int Col, TCellFill* Result = nullptr, Variant Value = Variant(std::string("шаблон"))) {
  const TCellFill fill = FillBlockCell(Records, Area, Shown, Row, Col, Value);
  if (Result) *Result = fill;
  return Value;
}

// 20 purses: blocks 1 to 15 one each, block 16 the names of purses 16 to 20
// each followed by " | " and the sums of their values.
TEST(CardBalanceCells, TheSixteenthBlockGathersTheRest) {
  const TBlockArea& area = CardBalanceCells().AllCardsBlockCells;
  const auto purses = Purses(20);
  TCellFill fill;
  EXPECT_EQ(Fill(purses, area, AllValues(), 142, ColF, &fill).AsString(), "Кошелек 1");
  EXPECT_TRUE(fill.Name);
  EXPECT_EQ(Fill(purses, area, AllValues(), 142 + 5 * 14, ColF).AsString(), "Кошелек 15");
  EXPECT_DOUBLE_EQ(Fill(purses, area, AllValues(), 142 + 5 * 14 + 3, ColM).AsDouble(), 1509);
  EXPECT_EQ(Fill(purses, area, AllValues(), 217, ColF, nullptr, Variant(std::string())).AsString(),
            "Кошелек 16 | Кошелек 17 | Кошелек 18 | Кошелек 19 | Кошелек 20 | ");
  // P2 of purses 16..20: 1602 + 1702 + ... + 2002.
  EXPECT_DOUBLE_EQ(Fill(purses, area, AllValues(), 219, ColG, nullptr, Variant()).AsDouble(), 9010);
  // A cell of a block that is no position keeps the template's value.
  EXPECT_EQ(Fill(purses, area, AllValues(), 143, 8).AsString(), "шаблон");  // H
  EXPECT_FALSE(fill.Blank);
}

// The rows below the blocks in use are emptied and reported for hiding; the
// rows outside the area are not the rule's.
TEST(CardBalanceCells, BlocksNotInUseAreEmptied) {
  struct TCase {
    int Purses, Row, Col;
    bool Blank;
  };
  const TBlockArea& area = CardBalanceCells().HolderBlockCells;
  for (const TCase& c : {TCase{2, 53, ColM, false}, TCase{2, 54, ColF, true}, TCase{2, 54, ColA, true},
                         TCase{2, 122, ColA, true}, TCase{2, 123, ColA, false}, TCase{0, 44, ColF, true},
                         TCase{16, 122, ColA, false}, TCase{1, 43, ColA, false}}) {
    SCOPED_TRACE(std::to_string(c.Purses) + " " + std::to_string(c.Row) + ":" + std::to_string(c.Col));
    TCellFill fill;
    const Variant value = Fill(Purses(c.Purses), area, AllValues(), c.Row, c.Col, &fill);
    EXPECT_EQ(fill.Blank, c.Blank);
    if (c.Blank) {
      EXPECT_EQ(value.AsString(), "");
    }
  }
}

// Amounts only: positions 1 to 4 show P1 to P4, 5 and 6 show P8 and P9, the
// others keep the template's value.
TEST(CardBalanceCells, AmountsOnlyShowTheQuantitiesAndBalances) {
  const TBlockArea& area = CardBalanceCells().AllCardsBlockCells;
  const auto purses = Purses(1);
  struct TCase {
    int Row, Col;
    const char* Expected;
  };
  for (const TCase& c : {TCase{143, ColG, "101"}, TCase{145, ColG, "103"}, TCase{143, ColK, "104"},
                         TCase{144, ColK, "108"}, TCase{145, ColK, "109"}, TCase{143, ColM, "шаблон"},
                         TCase{143, ColQ, "шаблон"}}) {
    SCOPED_TRACE(std::to_string(c.Row) + ":" + std::to_string(c.Col));
    EXPECT_EQ(VarToStr(Fill(purses, area, AmountValues(), c.Row, c.Col)), c.Expected);
  }
}

// A purse with 3 services fills rows 18 to 20; 21 to 33 are emptied from
// column L on; the 16th and later services go into row 33 a line each.
TEST(CardBalanceCells, ServiceRowsTakeAServiceEach) {
  TRestorePositions restore;
  CardBalanceCells().RestoreServicePositions();
  const TServiceArea& area = CardBalanceCells().PurseServiceCells;
  auto services = [](int Count) {
    std::vector<TServiceRecord> records;
    for (int i = 1; i <= Count; ++i)
      records.push_back({std::to_string(i), "Услуга " + std::to_string(i), double(i), 10.0 * i, 1, 10.0 * i - 1});
    return records;
  };
  auto overflow = [](int Field, const TServiceRecord& r) {
    return std::to_string(Field) + "=" + std::to_string(int(r.Amount));
  };
  auto fill = [&](const std::vector<TServiceRecord>& Records, bool OnlyAmount, int Row, int Col, TCellFill* Out) {
    Variant value(std::string("шаблон"));
    *Out = FillServiceCell(Records, area, OnlyAmount, overflow, Row, Col, value);
    return VarToStr(value);
  };
  TCellFill f;
  EXPECT_EQ(fill(services(3), false, 20, ColL, &f), "Услуга 3");
  EXPECT_TRUE(f.Name);
  EXPECT_EQ(fill(services(3), false, 19, ColO, &f), "20");
  EXPECT_EQ(fill(services(3), false, 18, ColQ, &f), "9");
  EXPECT_EQ(fill(services(3), true, 18, ColQ, &f), "шаблон");  // amounts only: no sums
  EXPECT_EQ(fill(services(3), false, 21, ColL, &f), "");
  EXPECT_TRUE(f.Blank);
  EXPECT_EQ(fill(services(3), false, 33, ColM, &f), "");
  EXPECT_TRUE(f.Blank);
  EXPECT_EQ(fill(services(3), false, 21, ColK, &f), "шаблон");  // left of L: not the rule's
  EXPECT_FALSE(f.Blank);
  EXPECT_EQ(fill(services(17), false, 33, ColL, &f), "Услуга 16\nУслуга 17\n");
  EXPECT_EQ(fill(services(17), false, 33, ColM, &f), "1=16\n1=17\n");
  EXPECT_EQ(fill(services(17), false, 33, ColQ, &f), "4=16\n4=17\n");
  EXPECT_FALSE(f.Blank);
  EXPECT_EQ(LineFeeds(Variant(std::string("Услуга 16\nУслуга 17\n"))), 2);
  EXPECT_EQ(LineFeeds(Variant(std::string("Услуга"))), 0);
  EXPECT_EQ(LineFeeds(Variant()), 0);
}

TEST(AmountCardBalance, CaptionsOrderingsAndOperationGroups) {
  for (auto [caption, name] : {std::pair{"[12] ООО Ромашка", "ООО Ромашка"}, {"Без номера", "Без номера"},
                               {"[12]", ""}, {"[7] ] x", "] x"}})
    EXPECT_EQ(TEXLAmountCardBalance::NameWithoutNumber(caption), name) << caption;
  EXPECT_EQ(TEXLAmountCardBalance::NameWithoutNumber("[1] " + std::string(300, 'x')).size(), 255u);
  for (auto [operation, group] : {std::pair{11, 1}, {24, 1}, {25, 1}, {12, 0}, {13, 0}, {0, 0}})
    EXPECT_EQ(TEXLAmountCardBalance::GroupOperation(operation), group) << operation;
  EXPECT_EQ(TEXLAmountCardBalance::SignerName("  "), std::string(19, ' '));
  EXPECT_EQ(TEXLAmountCardBalance::SignerName("Иванов И.И."), "Иванов И.И.");
}

// --- the report over a fixture firm ---------------------------------------------------------------------------------

constexpr int Firm = 951;

constexpr int ColB = 2;

bool Blank(const TXLValue& Value) { return Value.IsEmpty() || (Value.IsString() && Value.String().empty()); }
constexpr int Served = 95101, Idle = 95102, Unmoved = 95103;

// The demo centre and a firm of its own. Served: a top-up of 1000 on 5 Jan
// 2024, servicings of service 2 (10 on 10 Jan, 20 on 10 Feb) and service 3
// (5 on 20 Jan) at 45 a unit after a discount of 5 a unit. Idle: a top-up of
// 300 in December 2023, nothing since. Unmoved: nothing ever.
const TTestDatabase& BalanceDatabase() {
  static const TTestDatabase db("cardbalance", 6, 12);
  static const bool prepared = [] {
    auto c = db.Connect();
    c->ExecSQL(
        "INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, DOGOVOR, IN_WORK, CLIENTTYPE) "
        "SELECT 951, 1, ID_EMITENT, ID_FILIAL, 'Фирма с оборотом', 'Д-951', 1, 0 FROM CLIENT WHERE ID = 1");
    for (int id : {Served, Idle, Unmoved}) {
      c->ExecSQL(
          "INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI) "
          "VALUES (:ID, :NUM, 'E', 951, 'Сидоров', 0, 1, :ISSUED)",
          {{"ID", Variant(id)}, {"NUM", Variant("79" + std::to_string(id))},
           {"ISSUED", Variant(TDateTime(EncodeDate(2023, 6, 1)))}});
      c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE) VALUES (:ID, 1, 0)", {{"ID", Variant(id)}});
    }
    struct TMove {
      int Id, Card, Year, Month, Day, Operation, Service;
      double Amount;
    };
    for (const TMove& m : {TMove{9510001, Served, 2024, 1, 5, 2, 1, 1000}, TMove{9510002, Served, 2024, 1, 10, 1, 2, 10},
                           TMove{9510003, Served, 2024, 1, 20, 1, 3, 5}, TMove{9510004, Served, 2024, 2, 10, 1, 2, 20},
                           TMove{9510005, Idle, 2023, 12, 20, 2, 1, 300}}) {
      const bool topUp = m.Operation == 2;
      c->ExecSQL(
          "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
          "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
          "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, "
          "POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
          "SELECT :ID, :D, :OP, :CARD, 951, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, :SERVICE, ID_PAY, "
          "NULL, 0, IS_ONLINE, :AMOUNT, :BP, :AP, :AMOUNT * :BP, :AMOUNT * :DP, :AMOUNT * :AP, :BP, "
          ":AMOUNT * :BP, ID_CURRENCY, :BP, :AMOUNT * :BP FROM TRN WHERE ID = (SELECT MIN(ID) FROM TRN WHERE "
          "OPERATION = 1)",
          {{"ID", Variant(m.Id)}, {"D", Variant(TDateTime(EncodeDate(m.Year, m.Month, m.Day).Value + 0.5))},
           {"OP", Variant(m.Operation)}, {"CARD", Variant(m.Card)}, {"SERVICE", Variant(m.Service)},
           {"AMOUNT", Variant(m.Amount)}, {"BP", Variant(topUp ? 1.0 : 50.0)}, {"AP", Variant(topUp ? 1.0 : 45.0)},
           {"DP", Variant(topUp ? 0.0 : 5.0)}});
    }
    return true;
  }();
  (void)prepared;
  return db;
}

class AmountCardBalanceTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(BalanceDatabase());
    NewGrid();
    Grid->AppendRecord({Variant(Firm), Variant("Фирма с оборотом"), Variant(""), Variant(""), Variant(""),
                        Variant("Д-951"), Variant(1), Variant("+")});
    Grid->First();
  }

  TEXLAmountCardBalance* Make(const std::function<void(TEXLAmountCardBalance&)>& Options = {}) {
    auto* module = TEXLBaseMGComReportDM::CreateEx<TEXLAmountCardBalance>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    module->Who = 1;
    module->CardsWithoutTrn = true;
    if (Options) Options(*module);
    Report->SetTitle("Оборот по картам");
    Report->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31).Value + 86399.0 / 86400);
    Report->Prepare();
    return module;
  }
  static int RowOf(const TWorksheet& Sheet, int Col, const std::string& Text, int From = 1) {
    for (int row = From; row <= Sheet.LastRow(); ++row) {
      const TXLValue v = Sheet.Value(row, Col);
      if (v.IsString() && v.String() == Text) return row;
    }
    return 0;
  }
  static std::string MoneyName() {
    return BalanceDatabase().Connect()->Scalar("SELECT NAME FROM SERVICE WHERE ID = 1").AsString();
  }

};

// The served card's rows and its balance; the idle card is kept for the
// money it holds, the unmoved one only when zero balances are shown.
TEST_F(AmountCardBalanceTest, CardsAndTheirBalancesOfThePeriod) {
  for (bool zero : {false, true}) {
    SCOPED_TRACE(zero);
    auto* m = Make([&](TEXLAmountCardBalance& r) { r.ShowZeroBalances = zero; });
    std::map<int, int> rows;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      ++rows[m->DS->FieldByName("ID_CARD")->AsInteger()];
      EXPECT_EQ(m->DS->FieldByName("NAME_WITHOUT_NUM")->AsString(), "0");
      EXPECT_EQ(m->DS->FieldByName("CLIENT_NAME")->AsString(), "[951] Фирма с оборотом");
    }
    EXPECT_EQ(rows[Served], 3);
    EXPECT_EQ(rows[Idle], 1);
    EXPECT_EQ(rows.count(Unmoved), zero ? 1u : 0u);
    EXPECT_TRUE(m->HasDiscount);
    ASSERT_EQ(m->DS_OneCardItog[Firm].size(), zero ? 3u : 2u);
    const auto& served = m->DS_OneCardItog[Firm][0];
    EXPECT_EQ(served.GrafNum, "79" + std::to_string(Served));
    EXPECT_DOUBLE_EQ(served.P[1], 1000);
    EXPECT_DOUBLE_EQ(served.P[3], 45 * 35);
    EXPECT_DOUBLE_EQ(served.P[8], 0);
    EXPECT_DOUBLE_EQ(served.P[9], 1000 - 45 * 35);
    EXPECT_DOUBLE_EQ(served.P[11], 0);
    ASSERT_EQ(m->DS_AllCardItog[Firm].size(), 1u);
    const TBlockRecord& all = m->DS_AllCardItog[Firm][0];
    EXPECT_EQ(all.Name, MoneyName());
    EXPECT_DOUBLE_EQ(all.P[8], 300);
    EXPECT_DOUBLE_EQ(all.P[9], 300 + 1000 - 45 * 35);
    EXPECT_EQ(m->AllCardsMoneyName, MoneyName());
    ASSERT_TRUE(m->DS_2->Locate("ID_SERVICE", Variant(std::string("2"))));
    EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("AMOUNT")->AsFloat(), 30);
    EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("AFTER_SUMPRICE")->AsFloat(), 45 * 30);
  }
}

// A client without transactions and without the cards without them adds
// nothing: the report is empty.
TEST_F(AmountCardBalanceTest, NoTransactionsAndNoIdleCardsIsEmpty) {
  Report.reset();
  auto* m = Make([](TEXLAmountCardBalance& r) { r.CardsWithoutTrn = false; });
  EXPECT_EQ(m->DS->RecordCount(), 3);
  Report.reset();
  // The same firm by cards: only the idle card, which has no transactions.
  TDBItemList cards;
  cards.Add(TDBItem::CreateWithName(Variant::ArrayOf({Variant(Idle), Variant("79" + std::to_string(Idle))}), ""));
  m = Make([&](TEXLAmountCardBalance& r) {
    r.CardsWithoutTrn = false;
    r.ByCards = true;
    r.CardList = &cards;
  });
  EXPECT_EQ(m->DS->RecordCount(), 0);
  EXPECT_TRUE(m->IsEmpty());
}

// The client totals: the balance of the money service over the period from
// the account and the cards, the unconfirmed online part 0.
TEST_F(AmountCardBalanceTest, ClientTotalsCarryTheClientsMoney) {
  auto* m = Make([](TEXLAmountCardBalance& r) { r.ClientTotals = true; });
  ASSERT_FALSE(m->DS_ClientItog[Firm].empty());
  const TBlockRecord& money = m->DS_ClientItog[Firm][0];
  EXPECT_EQ(money.Name, MoneyName());
  EXPECT_DOUBLE_EQ(money.P[3], 45 * 35);
  EXPECT_DOUBLE_EQ(money.P[11], 0);
  EXPECT_EQ(m->ClientMoneyName, MoneyName());
}

// The built sheet: the all-cards block of the money purse holds the
// client's servicings and balances; the blocks not in use are hidden; the
// columns left out are deleted right to left, so the kept ones keep their
// captions.
TEST_F(AmountCardBalanceTest, SheetCarriesTheBlocksAndTheKeptColumns) {
  struct TCase {
    bool POSPrice, PercentComp;
    std::vector<std::string> Captions;  // M7 onwards
  };
  for (const TCase& c : {TCase{false, false, {"Количество", "Цена", "Сумма", "Скидка", "К оплате"}},
                         TCase{true, false, {"Количество", "Цена", "Цена ТО", "Сумма", "Скидка", "К оплате"}},
                         TCase{true, true,
                               {"Количество", "Цена", "Цена ТО", "Сумма", "Скидка", "Компенсация, %", "К оплате"}}}) {
    SCOPED_TRACE(std::to_string(c.POSPrice) + std::to_string(c.PercentComp));
    Make([&](TEXLAmountCardBalance& r) {
      r.ShowPOSPrice = c.POSPrice;
      r.ShowPercentComp = c.PercentComp;
    });
    auto book = Saved("turnover" + std::to_string(c.POSPrice) + std::to_string(c.PercentComp));
    const TWorksheet& sheet = book->Sheet(0);
    for (size_t i = 0; i < c.Captions.size(); ++i) EXPECT_EQ(sheet.Value(7, int(13 + i)).String(), c.Captions[i]);
    EXPECT_TRUE(Blank(sheet.Value(7, int(13 + c.Captions.size()))));
    const int block = RowOf(sheet, ColF, MoneyName());
    ASSERT_GT(block, 0);
    EXPECT_DOUBLE_EQ(sheet.Value(block + 1, ColG).Number(), 1000);
    EXPECT_DOUBLE_EQ(sheet.Value(block + 3, ColG).Number(), 45 * 35);
    EXPECT_DOUBLE_EQ(sheet.Value(block + 2, ColM).Number(), 300);
    EXPECT_DOUBLE_EQ(sheet.Value(block + 3, ColM).Number(), 300 + 1000 - 45 * 35);
    // The second block is not in use: emptied and hidden.
    EXPECT_TRUE(Blank(sheet.Value(block + 5, ColF)));
    EXPECT_EQ(TXLRange(const_cast<TWorksheet&>(sheet), TXLArea{block + 5, 1, block + 5, 1}).EntireRow().RowHeight(), 0);
    // Column A, the purse numbers, is cleared.
    for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_TRUE(Blank(sheet.Value(row, ColA))) << row;
  }
}

// The purse's services: the servicings of purse 1 per service under the
// purse, the rows not in use hidden; the services summary of the whole
// report after the last client.
TEST_F(AmountCardBalanceTest, PurseServicesAndTheServicesSummary) {
  Make([](TEXLAmountCardBalance& r) {
    r.PurseServiceTotals = true;
    r.ServiceSummary = true;
  });
  auto book = Saved("services");
  const TWorksheet& sheet = book->Sheet(0);
  const std::string two = BalanceDatabase().Connect()->Scalar("SELECT NAME FROM SERVICE WHERE ID = 2").AsString();
  const int header = RowOf(sheet, ColE, "Услуги кошелька:");
  ASSERT_GT(header, 0);
  const int purse = RowOf(sheet, ColL, two, header);
  EXPECT_EQ(purse, header + 1);
  ASSERT_GT(purse, 0);
  EXPECT_DOUBLE_EQ(sheet.Value(purse, ColM).Number(), 30);
  EXPECT_DOUBLE_EQ(sheet.Value(purse, ColQ).Number(), 45 * 30);
  EXPECT_FALSE(Blank(sheet.Value(purse + 1, ColL)));  // service 3
  EXPECT_TRUE(Blank(sheet.Value(purse + 2, ColL)));
  EXPECT_EQ(TXLRange(const_cast<TWorksheet&>(sheet), TXLArea{purse + 2, 1, purse + 2, 1}).EntireRow().RowHeight(), 0);
  // The summary: the last row naming service 2 is the whole report's.
  int summary = 0;
  for (int row = purse + 1; row <= sheet.LastRow(); ++row)
    if (sheet.Value(row, ColL).IsString() && sheet.Value(row, ColL).String() == two) summary = row;
  ASSERT_GT(summary, purse);
  EXPECT_DOUBLE_EQ(sheet.Value(summary, ColM).Number(), 30);
}

// Whatever the options shape, the sheet is built and the all-cards block of
// the money purse keeps the client's servicings; amounts only take their
// own sheet, where no column is deleted.
TEST_F(AmountCardBalanceTest, EveryShapeKeepsTheMoneyBlock) {
  struct TCase {
    const char* Name;
    std::function<void(TEXLAmountCardBalance&)> Options;
    const char* Sheet;
  };
  const std::vector<TCase> cases = {
      {"amounts only", [](TEXLAmountCardBalance& r) { r.OnlyAmount = true; }, "CardBalance"},
      {"amounts only with services",
       [](TEXLAmountCardBalance& r) {
         r.OnlyAmount = true;
         r.PurseServiceTotals = true;
         r.ServiceSummary = true;
       },
       "CardBalance"},
      {"no transactions", [](TEXLAmountCardBalance& r) { r.ShowTransactions = false; }, "AmountCardBalance"},
      {"by holders",
       [](TEXLAmountCardBalance& r) {
         r.GroupByHolder = true;
         r.ClientTotals = true;
       },
       "AmountCardBalance"},
      {"by purse name", [](TEXLAmountCardBalance& r) { r.SortByPurseName = true; }, "AmountCardBalance"},
      {"holders' history, signers, contract, by name",
       [](TEXLAmountCardBalance& r) {
         r.UseHolderHistory = true;
         r.ShowSigners = true;
         r.ShowContract = true;
         r.SortClientsByName = true;
         r.ShowVirtCoupons = true;
       },
       "AmountCardBalance"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* m = Make(c.Options);
    auto book = Saved(std::string("shape_") + std::to_string(&c - cases.data()));
    const TWorksheet& sheet = book->Sheet(0);
    EXPECT_EQ(sheet.Name(), c.Sheet);
    int block = RowOf(sheet, ColF, MoneyName());
    // With holders the holder block comes first: the client's is the last.
    for (int next = block; next > 0; next = RowOf(sheet, ColF, MoneyName(), next + 1))
      if (next < RowOf(sheet, ColB, "Остатки клиента:") || !m->ClientTotals) block = next;
    ASSERT_GT(block, 0);
    EXPECT_DOUBLE_EQ(sheet.Value(block + 3, ColG).Number(), 45 * 35);
  }
}

// A page break after each client but the last: none for one client, one
// for two.
TEST_F(AmountCardBalanceTest, EveryClientButTheLastEndsAPage) {
  const int other = BalanceDatabase()
                        .Connect()
                        ->Scalar("SELECT MIN(t.ID_CLIENT) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                                 "WHERE c.WHO = 1 AND t.OPERATION = 1 AND t.ID_CLIENT <> 951 "
                                 "AND t.DATEOF >= :B AND t.DATEOF <= :E",
                                 {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                                  {"E", Variant(TDateTime(EncodeDate(2024, 3, 31)))}})
                        .AsInteger();
  ASSERT_GT(other, 0);
  for (int clients : {1, 2}) {
    SCOPED_TRACE(clients);
    if (clients == 2) {
      Grid->AppendRecord({Variant(other), Variant("Другая фирма"), Variant(""), Variant(""), Variant(""),
                          Variant(""), Variant(1), Variant("+")});
      Grid->First();
    }
    Make([](TEXLAmountCardBalance& r) {
      r.ClientNewPage = true;
      r.PurseServiceTotals = true;
    });
    auto book = Saved("pages" + std::to_string(clients));
    TWorksheet& sheet = book->Sheet(0);
    EXPECT_EQ(sheet.HPageBreaks().Count(), clients - 1);
  }
}

// Without any discount in the data and without zero discounts shown, the
// sum and discount columns are hidden and the price and cost captions
// named; a discount anywhere, or zero discounts shown, keeps them.
TEST_F(AmountCardBalanceTest, DiscountColumnsHideWithoutDiscounts) {
  struct TCase {
    int Month;  // December 2023: only the idle card's top-up; else the first quarter of 2024
    bool ShowZero, Hidden;
  };
  for (const TCase& c : {TCase{12, false, true}, TCase{12, true, false}, TCase{3, false, false}}) {
    SCOPED_TRACE(std::to_string(c.Month) + " " + std::to_string(c.ShowZero));
    auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLAmountCardBalance>(nullptr, &Session, "ZK", Grid.get());
    Report = m->GetInterface();
    m->Who = 1;
    m->CardsWithoutTrn = true;
    m->ShowZeroDiscount = c.ShowZero;
    Report->SetTitle("Оборот по картам");
    if (c.Month == 12)
      Report->SetPeriod(EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31).Value + 86399.0 / 86400);
    else
      Report->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31).Value + 86399.0 / 86400);
    Report->Prepare();
    EXPECT_EQ(m->HasDiscount, c.Month != 12);
    auto book = Saved("discounts" + std::to_string(c.Month) + std::to_string(c.ShowZero));
    TWorksheet& sheet = book->Sheet(0);
    // After the deletions: N price, O sum, P discount, Q to pay.
    EXPECT_EQ(sheet.Value(7, 14).String(), "Цена");
    EXPECT_EQ(sheet.Value(7, 15).String(), c.Hidden ? "Стоимость" : "Сумма");
    EXPECT_EQ(sheet.Range("O1").EntireColumn().Hidden(), c.Hidden);
    EXPECT_EQ(sheet.Range("P1").EntireColumn().Hidden(), c.Hidden);
    EXPECT_FALSE(sheet.Range("Q1").EntireColumn().Hidden());
    EXPECT_FALSE(sheet.Range("N1").EntireColumn().Hidden());
  }
}


// A quantity (goods) purse's footer shows its balance at the period's end
// beside the label "Количественный остаток:", as the purse's moves give it.
TEST_F(AmountCardBalanceTest, QuantityPurseFooterShowsItsBalance) {
  constexpr int Goods = 952, GoodsCard = 95201;
  {
    auto c = BalanceDatabase().Connect();
    if (c->Scalar("SELECT COUNT(*) FROM CLIENT WHERE ID = 952").AsInteger() == 0) {
      c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, IN_WORK, CLIENTTYPE) "
                 "SELECT 952, 1, ID_EMITENT, ID_FILIAL, 'Фирма с талонами', 1, 0 FROM CLIENT WHERE ID = 1");
      c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI) "
                 "VALUES (95201, '7995201', 'E', 952, 'Кузнецов', 0, 1, :ISSUED)",
                 {{"ISSUED", Variant(TDateTime(EncodeDate(2023, 6, 1)))}});
      c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE) VALUES (95201, 3, 120.5)");
      // A goods purse holds what its fixed-price moves put on it: one top-up before the period.
      c->ExecSQL("INSERT INTO CARD_FP_MOVE (ID, ID_CARD, ID_CLIENT, ID_CURRENCY, ID_SCHEME, DATEOF, OPERATION, ID_SERVICE,"
                 " AMOUNT, PRICE, BEFORE_SUMPRICE, DISCONT, AFTER_SUMPRICE) SELECT COALESCE(MAX(ID), 0) + 1, 95201, 952,"
                 " 3, 1, :D, 2, 3, 120.5, 50, 6025, 0, 6025 FROM CARD_FP_MOVE",
                 {{"D", Variant(TDateTime(EncodeDate(2023, 7, 1)))}});
    }
  }
  NewGrid();
  Grid->AppendRecord({Variant(Goods), Variant("Фирма с талонами"), Variant(""), Variant(""), Variant(""), Variant(""),
                      Variant(1), Variant("+")});
  Grid->First();
  const double balance = BalanceDatabase()
                             .Connect()
                             ->Scalar("SELECT SUM(CASE WHEN OPERATION IN (2, 24) THEN AMOUNT ELSE -AMOUNT END)"
                                      " FROM CARD_FP_MOVE WHERE ID_CARD = :C AND ID_CURRENCY = 3",
                                      {{"C", Variant(GoodsCard)}})
                             .AsDouble();
  for (bool onlyAmount : {false, true}) {
    SCOPED_TRACE(onlyAmount);
    Make([&](TEXLAmountCardBalance& r) {
      r.ShowZeroBalances = true;
      r.OnlyAmount = onlyAmount;
    });
    auto book = Saved(std::string("goods") + (onlyAmount ? "1" : "0"));
    const TWorksheet& sheet = book->Sheet(0);
    const int row = RowOf(sheet, 6, "Количественный остаток:");
    ASSERT_GT(row, 0);
    ASSERT_TRUE(sheet.Value(row, 7).IsNumber());
    EXPECT_DOUBLE_EQ(sheet.Value(row, 7).Number(), balance);
  }
}
}  // namespace
