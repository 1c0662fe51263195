// The turnovers by price and service over a demo database with three active
// services (money, АИ-92, АИ-95): the records each module keeps per client
// and line, the options that shape them and the service column groups of
// the built sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "EXLClientPriceRep.h"
#include "EXLClientPriceTotalRep.h"
#include "EXLCorrTrnRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLBalanceFP.h"
#include "uEXLClientServices.h"
#include "uEXLFixedPriceActivities.h"
#include "uEXLFixedPriceRecharge.h"
#include "uTransactionOfServices.h"

namespace fs = std::filesystem;

namespace {

constexpr int Holder = 960;  // a firm of known fixed-price balances

// Balances of the holder: A bought 1000 at 50 and partly sold; B bought
// 500 at 40, partly sold, its rest moved into C on 12 January, C partly
// sold; D bought 300 at 30, partly sold, its rest moved into E on 15
// January, E sold out on 25 January.
const TTestDatabase& PriceDatabase() {
  static const TTestDatabase db("pricereports", 6, 13);
  static const bool prepared = [] {
    auto c = db.Connect();
    c->ExecSQL("UPDATE SERVICE SET RACTIVE = 0 WHERE ID > 3");
    c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, IN_WORK, CLIENTTYPE) "
               "SELECT 960, 1, ID_EMITENT, ID_FILIAL, 'Фирма с ФЦ', 1, 0 FROM CLIENT WHERE ID = 1");
    c->ExecSQL("INSERT INTO PAYMENT (ID, ID_CLIENT, DATEOF, ID_SERVICE, ID_PAY, AMOUNT, DOC_NUM) "
               "VALUES (96001, 960, :D, 1, 1, 777, 'П')",
               {{"D", Variant(TDateTime(EncodeDate(2024, 1, 3)))}});
    int id = 96000;
    for (auto [guid, day, moved, type, price, amount] :
         {std::tuple{"A", 5, 5, 1, 50, 1000}, {"B", 6, 6, 1, 40, 500}, {"D", 7, 7, 1, 30, 300},
          {"B", 6, 12, 2, 40, -400}, {"C", 12, 12, 1, 40, 400}, {"D", 7, 15, 2, 30, -200}, {"E", 15, 15, 1, 30, 200}})
      c->ExecSQL("INSERT INTO FP_BALANCE_RECORD (ID, ID_CLIENT, LINK_GUID, ID_SERVICE, DATE_RECORD, DATE_TRN, "
                 "TYPE_RECORD, PRICE, AMOUNT, SUMMA) VALUES (:ID, 960, :G, 2, :D, :T, :K, :P, :A, :S)",
                 {{"ID", Variant(++id)}, {"G", Variant(std::string(32, *guid))},
                  {"D", Variant(TDateTime(EncodeDate(2024, 1, day)))}, {"T", Variant(TDateTime(EncodeDate(2024, 1, moved)))},
                  {"K", Variant(type)}, {"P", Variant(price)}, {"A", Variant(amount)}, {"S", Variant(amount * price)}});
    for (auto [guid, day, price, amount] :
         {std::tuple{"A", 10, 50, 200}, {"B", 8, 40, 100}, {"C", 20, 40, 100}, {"D", 9, 30, 100}, {"E", 25, 30, 200}})
      c->ExecSQL("INSERT INTO FP_BALANCE_SALE (ID, LINK_GUID, DATEOF, AMOUNT, SUMMA) VALUES (:ID, :G, :D, :A, :S)",
                 {{"ID", Variant(++id)}, {"G", Variant(std::string(32, *guid))},
                  {"D", Variant(TDateTime(EncodeDate(2024, 1, day)))}, {"A", Variant(amount)},
                  {"S", Variant(amount * price)}});
    return true;
  }();
  (void)prepared;
  return db;
}

// The firms with servicings of the active services within the quarter.
std::vector<int> ServedFirms() {
  auto c = PriceDatabase().Connect();
  auto rows = c->OpenQuery(
      "SELECT DISTINCT t.ID_CLIENT FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 "
      "AND t.OPERATION = 1 AND t.ID_SERVICE <= 3 AND t.DATEOF >= :B AND t.DATEOF < :E ORDER BY 1",
      {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))}, {"E", Variant(TDateTime(EncodeDate(2024, 4, 1)))}});
  std::vector<int> ids;
  while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
  return ids;
}

class PriceTurnoverReportsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(PriceDatabase());
    Firms = ServedFirms();
    ASSERT_GE(Firms.size(), 2u);
    NewGrid();
    for (int id : Firms)
      Grid->AppendRecord({Variant(id), Variant("Фирма " + std::to_string(id)), Variant(""), Variant(""), Variant(""),
                          Variant(""), Variant(1), Variant("+")});
    Grid->First();
  }

  // What each firm paid for its servicings of the active services, from SQL.
  std::map<int, double> Paid() const {
    auto c = PriceDatabase().Connect();
    auto rows = c->OpenQuery(
        "SELECT v.ID_CLIENT, SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v WHERE v.WHO = 1 AND v.ID_SERVICE <= 3 "
        "AND v.DATEOF >= :B AND v.DATEOF < :E GROUP BY v.ID_CLIENT",
        {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))}, {"E", Variant(TDateTime(EncodeDate(2024, 4, 1)))}});
    std::map<int, double> paid;
    while (rows->Next()) paid[rows->Value(0).AsInteger()] = rows->Value(1).AsDouble();
    return paid;
  }

  TScriptedMessageBoxes Boxes;
  std::vector<int> Firms;
};

// Report 17 line by line: each line's totals are the sums of its ten
// groups, and a firm's lines add up to what it paid.
TEST_F(PriceTurnoverReportsTest, PriceLinesCarryTheirTotalsAndAddUpPerClient) {
  auto* m = Make<TEXLClientPrice>();
  EXPECT_EQ(m->ServiceCount, 3);
  std::map<int, double> sums;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    double amount = 0, sum = 0;
    int groups = 0;
    for (int n = 1; n <= 10; ++n) {
      amount += m->DS->FieldByName("AMOUNT_" + std::to_string(n))->AsFloat();
      sum += m->DS->FieldByName("SUMPRICE_" + std::to_string(n))->AsFloat();
      groups += m->DS->FieldByName("PRICE_" + std::to_string(n))->AsFloat() != 0;
      if (n > 3) {
        EXPECT_EQ(m->DS->FieldByName("AMOUNT_" + std::to_string(n))->AsFloat(), 0.0);
      }
    }
    EXPECT_EQ(groups, 1);  // one service and price a line
    EXPECT_NEAR(m->DS->FieldByName("TOTAL_AMOUNT")->AsFloat(), amount, 1e-9);
    EXPECT_NEAR(m->DS->FieldByName("TOTAL_SUMPRICE")->AsFloat(), sum, 1e-9);
    EXPECT_EQ(m->DS->FieldByName("DATE_OF")->AsString().size(), 10u);
    sums[m->DS->FieldByName("ID_CLIENT")->AsInteger()] += sum;
  }
  const auto paid = Paid();
  ASSERT_EQ(sums.size(), Firms.size());
  for (const auto& [id, sum] : sums) EXPECT_NEAR(sum, paid.at(id), 0.01) << id;
}

// Report 17 with totals only: the lines of one firm that share a number
// merge into one record, but never with another firm's line of the same
// number; an empty group stays empty.
TEST_F(PriceTurnoverReportsTest, PriceTotalsMergeTheLinesOfOneClientOnly) {
  auto* m = Make<TEXLClientPriceTotal>();
  std::set<std::pair<int, int>> keys;
  std::map<int, double> sums;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const int client = m->DS->FieldByName("ID_CLIENT")->AsInteger();
    EXPECT_TRUE(keys.insert({client, m->DS->FieldByName("NUM_STR")->AsInteger()}).second);
    for (int n = 1; n <= 10; ++n) {
      TField* price = m->DS->FieldByName("PRICE_" + std::to_string(n));
      if (n > 3) {
        EXPECT_TRUE(price->IsNull()) << n;
      }
      if (!price->IsNull()) {
        EXPECT_FALSE(m->DS->FieldByName("PERIOD_" + std::to_string(n))->AsString().empty());
      }
      sums[client] += m->DS->FieldByName("SUMPRICE_" + std::to_string(n))->AsFloat();
    }
  }
  const auto paid = Paid();
  ASSERT_EQ(sums.size(), Firms.size());  // the first lines of every firm are its own
  for (const auto& [id, sum] : sums) EXPECT_NEAR(sum, paid.at(id), 0.01) << id;
}

// The groups past the three services: hidden in the line report, deleted
// in the totals report, so the note follows the third group there.
TEST_F(PriceTurnoverReportsTest, GroupsWithoutAServiceAreHiddenOrDeleted) {
  Make<TEXLClientPrice>();
  {
    auto book = Saved("prices");
    TWorksheet& s = book->Sheet(0);
    EXPECT_EQ(s.Range("F7").Value().String(), "Рубли");
    EXPECT_EQ(s.Range("L7").Value().String(), "АИ-95");
    EXPECT_GT(s.Range("N:N").ColumnWidth(), 0);
    for (const char* column : {"O:O", "AA:AA", "AI:AI"}) EXPECT_EQ(s.Range(column).ColumnWidth(), 0) << column;
    EXPECT_GT(s.Range("AK:AK").ColumnWidth(), 0);
    EXPECT_TRUE(s.Range("O8").Value().IsEmpty());
  }
  Make<TEXLClientPriceTotal>();
  auto book = Saved("pricetotals");
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Range("M7").Value().String(), "АИ-95");
  EXPECT_EQ(s.Range("Q7").Value().String(), "Прим.");
}

// Report 9: write-offs are shown with their sign, empty values stay empty,
// and without servicings only the account footers remain; the totals per
// service gather every client.
TEST_F(PriceTurnoverReportsTest, ClientTurnoverSignsLinesAndGathersServiceTotals) {
  auto* m = Make<TEXLTransactionOfServices>([](TEXLTransactionOfServices& r) { r.ServiceSummary = true; });
  std::map<int, double> services;
  int servicings = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const int mark = m->DS->FieldByName("mark")->AsInteger();
    services[m->DS->FieldByName("service_id")->AsInteger()] += m->DS->FieldByName("amount")->AsFloat();
    if (m->DS->FieldByName("operation")->AsString() != "Обслуживание") continue;
    ++servicings;
    EXPECT_EQ(mark, -1);
    EXPECT_LT(m->DS->FieldByName("sumprice")->AsFloat(), 0);
    // A servicing paid in money is of the money account; one taken from a
    // card's fixed-price purse is of that purse's service.
    const bool fixedPrice = m->DS->FieldByName("scheme")->AsString() == "ФЦ";
    EXPECT_EQ(m->DS->FieldByName("currency_name")->AsString(),
              fixedPrice ? m->DS->FieldByName("service_name")->AsString() : std::string("Рубли"));
  }
  EXPECT_GT(servicings, 0);
  for (m->DS_2->First(); !m->DS_2->Eof(); m->DS_2->Next()) {
    const int service = m->DS_2->FieldByName("ID_SERVICE")->AsInteger();
    if (service != 1) {
      EXPECT_NEAR(m->DS_2->FieldByName("AMOUNT")->AsFloat(), services[service], 1e-6) << service;
    }
  }
  // With the import ID the client is named "[import ID,ID] name".
  m = Make<TEXLTransactionOfServices>([](TEXLTransactionOfServices& r) { r.ShowImportID = true; });
  ASSERT_FALSE(m->DS->IsEmpty());
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const std::string id = m->DS->FieldByName("client_id")->AsString();
    EXPECT_EQ(m->DS->FieldByName("client_name")->AsString(), "[" + id + "," + id + "] Фирма " + id);
  }
  // Online only unconfirmed: the centre confirms all, so no servicing.
  m = Make<TEXLTransactionOfServices>([](TEXLTransactionOfServices& r) { r.OnlineTrnType = 2; });
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    EXPECT_NE(m->DS->FieldByName("operation")->AsString(), "Обслуживание");
  // Without servicing lines the sheet keeps the account footers only: one
  // per client and account (its money account, and each goods account or
  // fixed-price purse service that moved).
  m = Make<TEXLTransactionOfServices>([](TEXLTransactionOfServices& r) { r.NoService = true; });
  std::set<std::pair<double, double>> accounts;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    accounts.insert({m->DS->FieldByName("client_id")->AsFloat(), m->DS->FieldByName("currency_id")->AsFloat()});
  EXPECT_GE(accounts.size(), Firms.size());
  auto book = Saved("noservice");
  TWorksheet& s = book->Sheet(0);
  auto text = [&s](int Row, int Col) {
    const TXLValue v = s.Cells(Row, Col).Value();
    return v.IsString() ? v.String() : std::string();
  };
  int footers = 0, lines = 0;
  for (int row = 7; row < 400; ++row) {
    footers += text(row, 1).rfind("Итого по счету", 0) == 0;
    lines += text(row, 3) == "Обслуживание";
  }
  EXPECT_EQ(footers, static_cast<int>(accounts.size()));
  EXPECT_EQ(lines, 0);
}

// Report 23: names without the "[ID] " caption part, one block line per
// service and price over all clients between a heading and a total.
TEST_F(PriceTurnoverReportsTest, ServiceAndPriceLinesGatherAllClientsPerService) {
  auto* m = Make<TdmEXLClientServices>([](TdmEXLClientServices& r) { r.ServiceTotals = true; });
  std::map<std::pair<int, double>, double> lines;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    EXPECT_EQ(m->DS->FieldByName("CLIENT_NAME")->AsString().rfind("Фирма ", 0), 0u);
    lines[{m->DS->FieldByName("ID_SERVICE")->AsInteger(), m->DS->FieldByName("PRICE")->AsFloat()}] +=
        m->DS->FieldByName("AMOUNT")->AsFloat();
  }
  // Saving builds the block: heading, price lines by price, total.
  Saved("services");
  std::map<int, std::vector<int>> levels;
  for (m->DS_2->First(); !m->DS_2->Eof(); m->DS_2->Next()) {
    const int service = m->DS_2->FieldByName("ID_USLUGI")->AsInteger();
    const int level = m->DS_2->FieldByName("BAND_LEVEL")->AsInteger();
    levels[service].push_back(level);
    if (level == 1) {
      EXPECT_NEAR(m->DS_2->FieldByName("AMOUNT")->AsFloat(), (lines[{service, m->DS_2->FieldByName("PRICE")->AsFloat()}]),
                  1e-6);
    }
  }
  ASSERT_FALSE(levels.empty());
  for (const auto& [service, order] : levels) {
    EXPECT_EQ(order.front(), 0) << service;
    EXPECT_EQ(order.back(), 2) << service;
  }
}

// Report 16: the options choose the kinds of change and the date they are
// taken by; each change stands under its servicing with the kind in words.
TEST_F(PriceTurnoverReportsTest, CorrectionsFollowTheirOptions) {
  struct TCase {
    bool Corrections, Compensations, ByProcessing;
    const char* Where;
  };
  const TCase cases[] = {
      {true, true, true, "r.DATE_PROCESSED >= :B AND r.DATE_PROCESSED < :E"},
      {true, false, true, "r.TYPE_CORR = 2 AND r.DATE_PROCESSED >= :B AND r.DATE_PROCESSED < :E"},
      {false, true, false, "r.TYPE_CORR = 1 AND r.DATE_MADE >= :B AND r.DATE_MADE < :E"},
      {false, false, true, "1 = 0 AND :B < :E"},
  };
  auto c = PriceDatabase().Connect();
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Where);
    auto* m = Make<TEXLCorrTrn>([&t](TEXLCorrTrn& r) {
      r.UseCorrections = t.Corrections;
      r.UseCompensations = t.Compensations;
      r.ByProcessingDate = t.ByProcessing;
    });
    double sum = 0;
    int rows = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next(), ++rows) {
      sum += m->DS->FieldByName("DSUMPRICE")->AsFloat();
      const int kind = m->DS->FieldByName("TYPE_CORR")->AsInteger();
      EXPECT_EQ(m->DS->FieldByName("NAME_TYPE_CORR")->AsString(), kind == 1 ? "Компенсация" : "Корректировки");
      EXPECT_EQ(m->DS->FieldByName("VALUE_D")->IsNull(), kind == 2);
    }
    std::string firms;
    for (int id : Firms) firms += (firms.empty() ? "" : ",") + std::to_string(id);
    const TDBParams period{{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                           {"E", Variant(TDateTime(EncodeDate(2024, 4, 1)))}};
    auto want = c->OpenQuery(std::string("SELECT COUNT(*), COALESCE(SUM(r.DSUMPRICE), 0) FROM SERVICING_CHANGE r "
                                         "JOIN TRN t ON t.ID = r.ID_TRN WHERE t.ID_CLIENT IN (") +
                                 firms + ") AND " + t.Where,
                             period);
    ASSERT_TRUE(want->Next());
    EXPECT_EQ(rows, want->Value(0).AsInteger());
    EXPECT_NEAR(sum, want->Value(1).AsDouble(), 0.005);
    if (t.Corrections && t.Compensations) {
      EXPECT_GT(rows, 0);
    }
  }
}

// Report 43 for the holder: on 1 February A and B stand with their rests,
// B's move links to C, and D goes with E, which is sold out; on 11
// January, before the moves, A, B and D stand.
TEST_F(PriceTurnoverReportsTest, FixedPriceBalancesLinkMovesAndDropUsedUpChains) {
  Grid->EmptyDataSet();
  Grid->AppendRecord({Variant(Holder), Variant("Фирма с ФЦ"), Variant(""), Variant(""), Variant(""), Variant(""),
                      Variant(1), Variant("+")});
  const std::string a(32, 'A'), b(32, 'B'), c(32, 'C'), d(32, 'D');
  struct TCase {
    TDateTime Date;
    std::vector<std::vector<std::string>> Rows;  // LINK_GUID, AMOUNT_END, SUM, LINK
  };
  const TCase cases[] = {
      {TDateTime(EncodeDate(2024, 2, 1)),
       {{a, "800", "40000", ""}, {b, "400", "16000", ""}, {b, "0", "-16000", c}, {c, "300", "12000", ""}}},
      {TDateTime(EncodeDate(2024, 1, 11)), {{a, "800", "40000", ""}, {b, "400", "16000", ""}, {d, "200", "6000", ""}}},
  };
  for (const TCase& t : cases) {
    auto* m = Make<TEXLBalanceFP>([&t](TEXLBalanceFP& r) { r.BalanceDate = t.Date; });
    std::vector<std::vector<std::string>> rows;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      rows.push_back({m->DS->FieldByName("LINK_GUID")->AsString(), FloatToStr(m->DS->FieldByName("AMOUNT_END")->AsFloat()),
                      FloatToStr(m->DS->FieldByName("SUM")->AsFloat()), m->DS->FieldByName("LINK")->AsString()});
      // The client's money sits beside its balances, not beside a move.
      if (m->DS->FieldByName("LINK")->AsString().empty()) {
        EXPECT_EQ(m->DS->FieldByName("balance")->AsFloat(), 777.0);
      }
    }
    EXPECT_EQ(rows, t.Rows);
  }
}

// Report 24 for the holder over the quarter: every balance with its state
// and movements; the quantity adds back the moves out unless the option
// keeps it; the kinds of rest choose the lines; the cards are asked once.
TEST_F(PriceTurnoverReportsTest, FixedPriceIndicatorsFollowStatesAndMoves) {
  Grid->EmptyDataSet();
  Grid->AppendRecord({Variant(Holder), Variant("Фирма с ФЦ"), Variant(""), Variant(""), Variant(""), Variant(""),
                      Variant(1), Variant("+")});
  struct TCase {
    std::string Kinds;
    bool KeepQuantity;
    std::vector<std::vector<std::string>> Rows;  // state, AMOUNT, ACCOUNT_OUT, SERVICING, OUT_REST
  };
  const TCase cases[] = {
      {"111", false,
       {{"Сформирован", "1000", "0", "200", "800"}, {"Возвращен", "500", "400", "100", "0"},
        {"Возвращен", "300", "200", "100", "0"}, {"Сформирован", "400", "0", "100", "300"},
        {"Использован", "200", "0", "200", "0"}}},
      {"011", true,
       {{"Возвращен", "100", "400", "100", "0"}, {"Возвращен", "100", "200", "100", "0"},
        {"Использован", "200", "0", "200", "0"}}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Kinds);
    auto* m = Make<TEXLFixedPriceActivities>([&t](TEXLFixedPriceActivities& r) {
      r.RestKinds = t.Kinds;
      r.ChangeBeginRest = t.KeepQuantity;
      r.ServiceTotals = true;
    });
    std::vector<std::vector<std::string>> rows;
    double outRest = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      rows.push_back({m->DS->FieldByName("REST_STATE")->AsString(), FloatToStr(m->DS->FieldByName("AMOUNT")->AsFloat()),
                      FloatToStr(m->DS->FieldByName("ACCOUNT_OUT")->AsFloat()),
                      FloatToStr(m->DS->FieldByName("SERVICING")->AsFloat()),
                      FloatToStr(m->DS->FieldByName("OUT_REST")->AsFloat())});
      outRest += m->DS->FieldByName("OUT_REST")->AsFloat();
    }
    EXPECT_EQ(rows, t.Rows);
    EXPECT_EQ(m->RestOnCardsCalls, 1);  // one service of one client
    ASSERT_EQ(m->DS_2->RecordCount(), 1);
    m->DS_2->First();
    EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("OUT_REST")->AsFloat(), outRest);
  }
}

}  // namespace
