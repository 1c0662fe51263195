// The card and purse list reports and the card count reports over a demo
// database with a fixture client of known cards: the records each module
// appends, the options that shape them and the sheets they build.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "EXLChargeCardsRep.h"
#include "EXLPurseCardRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uEXLAmountCardClient.h"
#include "uEXLAmountCardsClient.h"
#include "uEXLCardExpenseRep.h"
#include "uEXLCashsCardClient.h"
#include "uEXLClientCardCount.h"

namespace fs = std::filesystem;

namespace {

// Clients 900 and 901 are inserted under these ids, so the demo data must not already use them.
// The expected texts further down spell the same numbers out, such as "[900] Клиент 900" and card
// "7990001".
constexpr int Fixture = 900, Quiet = 901;
// Stays 0 until CardDatabase() has run once, so read it only after that call.
int Firm = 0;  // a firm of the demo centre with served cards

// The demo centre and two clients of its own: Fixture holds three cards
// (in work, blocked, in work) with a money purse of day limit 0 and a purse
// of a service without a unit; Quiet holds one card withdrawn long ago.
const TTestDatabase& CardDatabase() {
  // One database serves every test in the process. The static initialiser beside it runs its
  // inserts a single time, since a second run would repeat the same ids. Tests should therefore
  // only read from it, or a later test would see their changes.
  static const TTestDatabase db("cardreports", 6, 5);
  static const bool prepared = [] {
    auto c = db.Connect();
    // Taking the lowest id keeps the choice stable between runs. The join on TRN guarantees that
    // the client has transactions.
    Firm = c->Scalar("SELECT MIN(t.ID_CLIENT) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1")
               .AsInteger();
    // The emitent and the filial are copied from client 1, so both new clients belong to existing
    // ones. If client 1 were missing, the INSERT ... SELECT would add no row.
    for (auto [id, name] : {std::pair{Fixture, "Клиент с картами"}, std::pair{Quiet, "Клиент без движения"}})
      c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, DOGOVOR, IN_WORK, CLIENTTYPE) "
                 "SELECT :ID, 1, ID_EMITENT, ID_FILIAL, :NAME, 'Д-900', 1, 0 FROM CLIENT WHERE ID = 1",
                 {{"ID", Variant(id)}, {"NAME", Variant(name)}});
    // The empty MEASUREMENT is deliberate: the issued cards test expects a blank currency for
    // service 90.
    c->ExecSQL("INSERT INTO SERVICE (ID, NAME, MEASUREMENT, RACTIVE, IS_MONEY) VALUES (90, 'Мойка', '', 1, 0)");
    int id = 90001;
    // Gives cards 90001, 90002 and 90003 the states 0, 1 and 0. The blocked card sits in the
    // middle so that ordering by state differs from ordering by number alone: 90001, 90003, 90002.
    for (int state : {0, 1, 0}) {
      c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI) "
                 "VALUES (:ID, :NUM, 'E', :CLIENT, 'Держатель', :STATE, 1, :ISSUED)",
                 {{"ID", Variant(id)}, {"NUM", Variant("79" + std::to_string(id))}, {"CLIENT", Variant(Fixture)},
                  {"STATE", Variant(state)}, {"ISSUED", Variant(TDateTime(EncodeDate(2024, 2, 1)))}});
      // Each card gets this purse with day limit 0 and the next one with day limit 5, so the
      // reports can be checked on both a zero and a real limit. Three cards with two purses make
      // the six records expected later.
      c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE, LIMIT_DAY) VALUES (:ID, 1, 100, 0)",
                 {{"ID", Variant(id)}});
      c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE, LIMIT_DAY) VALUES (:ID, 90, 3, 5)",
                 {{"ID", Variant(id)}});
      ++id;
    }
    // This card gets no purse, so reports built on purses have nothing to list for Quiet. Both of
    // its dates lie years before the 2024 dates used elsewhere, which leaves it without movement.
    c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, STATE, CARDTYPE, DATA_VYDACHI, DATA_IZYATIYA) "
               "VALUES (90100, '7990100', 'E', :CLIENT, 2, 1, :ISSUED, :GONE)",
               {{"CLIENT", Variant(Quiet)},
                {"ISSUED", Variant(TDateTime(EncodeDate(2020, 1, 1)))},
                {"GONE", Variant(TDateTime(EncodeDate(2021, 1, 1)))}});
    return true;
  }();
  (void)prepared;
  return db;
}

class AmountCardReportsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    // Must come before the loop below, because the call to CardDatabase() is what sets Firm.
    OpenHost(CardDatabase());
    NewGrid();
    // The grid names are made from the id and differ from the names stored in CLIENT. Reports that
    // show "Клиент 900" therefore took the name from the grid.
    for (int id : {Fixture, Quiet, Firm})
      Grid->AppendRecord({Variant(id), Variant("Клиент " + std::to_string(id)), Variant(""), Variant(""), Variant(""),
                          Variant("Д-900"), Variant(1), Variant("+")});
    Grid->First();
  }

  // The records of the client in DS, each as the values of the fields.
  static std::vector<std::vector<std::string>> Rows(TDataSet* DS, const char* ClientField, int Client,
                                                    std::initializer_list<const char*> Fields) {
    // Walks the whole dataset and leaves it at the end, so a test that reads fields directly
    // afterwards has to position it again. Records keep their dataset order, which lets the
    // callers check sorting.
    std::vector<std::vector<std::string>> rows;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      if (DS->FieldByName(ClientField)->AsInteger() != Client) continue;
      std::vector<std::string>& row = rows.emplace_back();
      for (const char* f : Fields) row.push_back(DS->FieldByName(f)->AsString());
    }
    return rows;
  }

  TScriptedMessageBoxes Boxes;
};

TEST_F(AmountCardReportsTest, CardsAreNumberedWithinTheClientWithARunningCountInWork) {
  TEXLAmountCardsClient* m = Make<TEXLAmountCardsClient>([](auto& r) { r.CardSortOrder = CardsSortByCard; });
  // The cards come by state (in work first), then by number.
  EXPECT_EQ(Rows(m->DS, "ID", Fixture, {"GRAFNUM", "STATE", "CrdCount", "CrdCountInWork"}),
            (std::vector<std::vector<std::string>>{{"7990001", "Активна", "1", "1"},
                                                   {"7990003", "Активна", "2", "2"},
                                                   {"7990002", "Заблокирована", "3", "2"}}));
  // The next client starts again.
  const auto quiet = Rows(m->DS, "ID", Quiet, {"CrdCount", "CrdCountInWork"});
  // The withdrawn card still takes number 1 but adds nothing to the count in work.
  EXPECT_EQ(quiet, (std::vector<std::vector<std::string>>{{"1", "0"}}));
  const auto first = Rows(m->DS, "ID", Firm, {"CrdCount"});
  // front() on an empty vector is undefined, so the test has to stop here if the client has no
  // cards.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().front(), "1");
}

TEST_F(AmountCardReportsTest, PurseListKeepsTheLimitTypeAndTheIssuedCardsDropIt) {
  TEXLCashsCardClient* purses = Make<TEXLCashsCardClient>();
  const auto listed = Rows(purses->DS, "ID_CLIENT", Fixture, {"ID_CURRENCY", "DAY_LIMIT", "TYPE_LIMIT", "CLIENT_CONTRACT"});
  ASSERT_EQ(listed.size(), 6u);
  // The zero limit is shown blank, yet its type remains. The issued cards report below clears both
  // for the same purse.
  EXPECT_EQ(listed[0], (std::vector<std::string>{"1", "", "Суточный", "Договор:Д-900"}));
  EXPECT_EQ(listed[1], (std::vector<std::string>{"90", "5", "Суточный", "Договор:Д-900"}));

  TEXLPurseCard* issued = Make<TEXLPurseCard>();
  const auto rows = Rows(issued->DS, "ID_CLIENT", Fixture, {"ID_CURRENCY", "CURRENCY", "DAY_LIMIT", "TYPE_LIMIT"});
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "(руб)", "", ""}));  // day limit 0: no limit at all
  EXPECT_EQ(rows[1], (std::vector<std::string>{"90", "", "5", "Суточный"}));  // "()" is no currency
  EXPECT_TRUE(Rows(issued->DS, "ID_CLIENT", Quiet, {"ID_CURRENCY"}).empty());
}

TEST_F(AmountCardReportsTest, PurseSheetWithoutLimitsOrTotalsOrContract) {
  Make<TEXLCashsCardClient>([](auto& r) {
    r.ShowLimit = false;
    r.ShowClientTotals = false;
    r.ShowContract = false;
  });
  std::unique_ptr<TWorkbook> book = Saved("purses");
  const TWorksheet& sheet = book->Sheet(0);
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    for (int col = 9; col <= 12; ++col) {
      const TXLValue v = sheet.Value(row, col);
      EXPECT_FALSE(v.IsNumber()) << row << ":" << col;  // neither limits nor currency ids
    }
    // The cell type is checked first because only text cells can hold the totals caption or the
    // contract.
    const TXLValue label = sheet.Value(row, 1);
    if (label.IsString()) {
      EXPECT_NE(label.String(), "Итого по клиенту");
      EXPECT_EQ(label.String().find("Договор:"), std::string::npos);
    }
  }
}

TEST_F(AmountCardReportsTest, FirstServiceRestOnlyWhenAsked) {
  TEXLCardExpense* without = Make<TEXLCardExpense>();
  for (without->DS->First(); !without->DS->Eof(); without->DS->Next())
    EXPECT_EQ(without->DS->FieldByName("REST")->AsFloat(), 0.0);
  TEXLCardExpense* with = Make<TEXLCardExpense>([](auto& r) { r.ShowFirstServiceRest = true; });
  // Leaves the dataset on a record of Firm, and the REST compared below is read from that record.
  ASSERT_TRUE(with->DS->Locate("ID_CLIENT", Variant(Firm)));
  auto db = CardDatabase().Connect();
  // Works the rest out independently of the report: payments, less transactions of operation 2,
  // plus purse moves. Adding 0.99999 of a day moves the bound to 23:59:59 on 31 March, so that
  // whole day is included.
  const double expected =
      db->Scalar("SELECT (SELECT COALESCE(SUM(AMOUNT), 0) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF <= :E) - "
                 "(SELECT COALESCE(SUM(AMOUNT), 0) FROM TRN WHERE ID_CLIENT = :C AND OPERATION = 2 AND DATEOF <= :E) + "
                 "(SELECT COALESCE(SUM(DELTA), 0) FROM V_PURSE_MOVE WHERE ID_CLIENT = :C AND DATEOF <= :E)",
                 {{"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 0.99999))}, {"C", Variant(Firm)}})
          .AsDouble();
  EXPECT_NEAR(with->DS->FieldByName("REST")->AsFloat(), expected, 0.005);
  // Withdrawn cards count only with their history.
  EXPECT_TRUE(Rows(with->DS, "ID_CLIENT", Quiet, {"Graf_num"}).empty());
  TEXLCardExpense* history = Make<TEXLCardExpense>([](auto& r) { r.ConsiderHistory = true; });
  EXPECT_EQ(Rows(history->DS, "ID_CLIENT", Quiet, {"Graf_num"}).size(), 0u);  // its card has no purse
}

TEST_F(AmountCardReportsTest, CardCountsOmitClientsWithoutMovementUnlessAllAreShown) {
  // Built in the form the report gives Client_Name, the id in brackets followed by the grid name.
  const std::string quiet = "[" + std::to_string(Quiet) + "] Клиент " + std::to_string(Quiet);
  TEXLClientCardCount* moved = Make<TEXLClientCardCount>();
  EXPECT_FALSE(moved->DS->Locate("Client_Name", Variant(quiet)));
  ASSERT_TRUE(moved->DS->Locate("Client_Name", Variant("[900] Клиент 900")));
  EXPECT_EQ(moved->DS->FieldByName("CardCountAtBegin")->AsInteger(), 0);
  // All three cards were issued on 1 February 2024, inside the period, so the count goes from 0 to
  // 3.
  EXPECT_EQ(moved->DS->FieldByName("GivedCardCount")->AsInteger(), 3);
  EXPECT_EQ(moved->DS->FieldByName("CardCountAtEnd")->AsInteger(), 3);

  TEXLClientCardCount* all = Make<TEXLClientCardCount>([](auto& r) { r.ShowAllClients = true; });
  // One record for each of the three grid rows.
  EXPECT_EQ(all->DS->RecordCount(), 3);
  ASSERT_TRUE(all->DS->Locate("Client_Name", Variant(quiet)));
  for (const char* field : {"CardCountAtBegin", "GivedCardCount", "ReturnedCardCount", "DeltaCount", "CardCountAtEnd"})
    EXPECT_EQ(all->DS->FieldByName(field)->AsInteger(), 0) << field;
  // The balance must hold for every client; for Fixture it is 0 + 3 - 0 = 3.
  for (all->DS->First(); !all->DS->Eof(); all->DS->Next())
    EXPECT_EQ(all->DS->FieldByName("CardCountAtEnd")->AsInteger(),
              all->DS->FieldByName("CardCountAtBegin")->AsInteger() + all->DS->FieldByName("GivedCardCount")->AsInteger() -
                  all->DS->FieldByName("ReturnedCardCount")->AsInteger());
}

TEST_F(AmountCardReportsTest, ClientsWithoutCardsInUseGetNoNumber) {
  TEXLAmountCardClient* m = Make<TEXLAmountCardClient>();
  ASSERT_EQ(m->DS->RecordCount(), 2);  // the quiet client's only card is withdrawn
  m->DS->First();
  EXPECT_EQ(m->DS->FieldByName("ID")->AsInteger(), Fixture);
  EXPECT_EQ(m->DS->FieldByName("NUM_ORDER")->AsInteger(), 1);
  // States 0, 1, 0 give two cards in work and one blocked, and ALL_TK is their sum.
  EXPECT_EQ(m->DS->FieldByName("TKO")->AsInteger(), 2);
  EXPECT_EQ(m->DS->FieldByName("TKOBL")->AsInteger(), 1);
  EXPECT_EQ(m->DS->FieldByName("ALL_TK")->AsInteger(), 3);
  m->DS->Next();
  EXPECT_EQ(m->DS->FieldByName("ID")->AsInteger(), Firm);
  // Firm is third in the grid but gets number 2, because the skipped client uses none up.
  // RowNumber then stands at 3, one past the last number given.
  EXPECT_EQ(m->DS->FieldByName("NUM_ORDER")->AsInteger(), 2);
  EXPECT_EQ(m->RowNumber, 3);
}

// One folding case: how many currencies go in, whether those after the fourteenth have zero
// amounts, how many records should remain, and whether the last of them is the gathered one.
struct FoldCase {
  int Currencies;
  bool ZeroBeyond14;
  int Slots;
  bool Others;
};

class ChargeFoldTest : public AmountCardReportsTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(ChargeFoldTest, FifteenthSlotGathersTheFurtherCurrencies) {
  const FoldCase c = GetParam();
  auto* m = Make<TEXLChargeCards>();
  // Drops the records the report produced itself, so that only the currencies appended below are
  // folded.
  m->DS_2->Close();
  m->DS_2->CreateDataSet();
  for (int i = 1; i <= c.Currencies; ++i) {
    m->DS_2->Append();
    m->DS_2->FieldByName("ID_CURRENCY")->SetAsFloat(100 + i);
    m->DS_2->FieldByName("NAME_CURRENCY")->SetAsString("c" + std::to_string(i));
    // Each currency's amount equals its index, so a sum shows which currencies went into it.
    const double amount = c.ZeroBeyond14 && i > 14 ? 0 : i;
    // INC_CARD is not filled here, so the value checked at the end has to be worked out by the
    // report.
    for (const char* name : {"INC_ACCOUNT", "POSTPONED_ADD_FORM", "INC_CARD_ZK", "POSTPONED_ADD_REAL", "TERMINAL_ADD_CARD"})
      m->DS_2->FieldByName(name)->SetAsFloat(amount);
    m->DS_2->Post();
  }
  m->FoldCurrencies();
  EXPECT_EQ(m->DS_2->RecordCount(), c.Slots);
  m->DS_2->First();
  EXPECT_EQ(m->DS_2->FieldByName("NAME_CURRENCY")->AsString(), "c1");
  m->DS_2->Last();
  if (c.Others) {
    EXPECT_EQ(m->DS_2->FieldByName("ID_CURRENCY")->AsInteger(), TEXLChargeCards::OthersCurrency);
    // Currencies 15 and 16 are gathered, giving 31 here and 62 in INC_CARD.
    EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("INC_ACCOUNT")->AsFloat(), 15 + 16);
    EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("INC_CARD")->AsFloat(), 2 * (15 + 16));
  } else {
    EXPECT_NE(m->DS_2->FieldByName("ID_CURRENCY")->AsInteger(), TEXLChargeCards::OthersCurrency);
  }
}

// Fourteen currencies keep a record each. Sixteen become fourteen plus the gathered one. With zero
// amounts in the last two there is nothing to gather, so fourteen remain.
INSTANTIATE_TEST_SUITE_P(Currencies, ChargeFoldTest,
                         ::testing::Values(FoldCase{14, false, 14, false}, FoldCase{16, false, 15, true},
                                           FoldCase{16, true, 14, false}));

}  // namespace
