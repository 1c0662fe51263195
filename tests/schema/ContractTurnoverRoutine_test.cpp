// The turnover by fixed-price contracts of a client against its balances'
// own records and sales: per contract, service and price what was bought,
// sold up to the period's end, sold within it and in the last day, week and
// month of it, each summed here balance by balance from FP_BALANCE_RECORD
// and FP_BALANCE_SALE, for every client and every option, on SQLite and on
// PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"

namespace {

// Each balance of a client's contracts in force, with its own figures; the
// contract's options applied here as the routine is to apply them.
const char* const BalancesOfContracts =
    "SELECT f.GUID, "
    "       (SELECT MIN(r.ID_SERVICE) FROM FP_BALANCE_RECORD r "
    "        WHERE r.LINK_GUID = i.LINK_GUID AND r.ID_CLIENT = f.ID_CLIENT AND r.DATE_TRN <= :E), "
    "       (SELECT MIN(r.PRICE) FROM FP_BALANCE_RECORD r "
    "        WHERE r.LINK_GUID = i.LINK_GUID AND r.ID_CLIENT = f.ID_CLIENT AND r.DATE_TRN <= :E), "
    "       (SELECT SUM(r.AMOUNT) FROM FP_BALANCE_RECORD r "
    "        WHERE r.LINK_GUID = i.LINK_GUID AND r.ID_CLIENT = f.ID_CLIENT AND r.DATE_TRN <= :E), "
    "       (SELECT SUM(r.SUMMA) FROM FP_BALANCE_RECORD r "
    "        WHERE r.LINK_GUID = i.LINK_GUID AND r.ID_CLIENT = f.ID_CLIENT AND r.DATE_TRN <= :E), "
    "       (SELECT COALESCE(SUM(s.AMOUNT), 0) FROM FP_BALANCE_SALE s WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF <= :E), "
    "       (SELECT COALESCE(SUM(s.SUMMA), 0) FROM FP_BALANCE_SALE s WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF <= :E), "
    "       (SELECT COALESCE(SUM(s.AMOUNT), 0) FROM FP_BALANCE_SALE s "
    "        WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF >= :B AND s.DATEOF <= :E), "
    "       (SELECT COALESCE(SUM(s.SUMMA), 0) FROM FP_BALANCE_SALE s "
    "        WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF >= :B AND s.DATEOF <= :E), "
    "       (SELECT COALESCE(SUM(s.AMOUNT), 0) FROM FP_BALANCE_SALE s "
    "        WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF > :DAY AND s.DATEOF <= :E), "
    "       (SELECT COALESCE(SUM(s.AMOUNT), 0) FROM FP_BALANCE_SALE s "
    "        WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF > :WEEK AND s.DATEOF <= :E), "
    "       (SELECT COALESCE(SUM(s.AMOUNT), 0) FROM FP_BALANCE_SALE s "
    "        WHERE s.LINK_GUID = i.LINK_GUID AND s.DATEOF > :MONTH AND s.DATEOF <= :E) "
    "FROM FP_CONTRACT f JOIN FP_CONTRACT_ITEM i ON i.CONTRACT_GUID = f.GUID "
    "WHERE f.ID_CLIENT = :C AND f.DATE_BEGIN <= :E AND (f.DATE_END IS NULL OR f.DATE_END >= :B) "
    "  AND (:P = 0 OR f.PREPAYMENT_TYPE = :P) "
    "  AND (:W = 1 OR (SELECT COUNT(*) FROM FP_CONTRACT_ITEM j JOIN FP_BALANCE_SALE s ON s.LINK_GUID = j.LINK_GUID "
    "                  WHERE j.CONTRACT_GUID = f.GUID AND s.DATEOF >= :B AND s.DATEOF <= :E) > 0)";

// The figures of a line, in the order of the routine's columns below.
const char* const Figures[] = {"OFP_AMOUNT", "OFP_SUMM",   "OFP_SUMM_SERVED", "OFP_AMOUNT_SERVED",
                               "RLZ_AMOUNT", "RLZ_SUMM",   "ALARM_DAY",       "ALARM_WEEK",
                               "ALARM_MONTH"};
// The order of Figures is shared by position: Expected fills its more[] in this order and
// EveryClient reads index 4 as RLZ_AMOUNT. A figure added or moved above has to be added or moved
// there too.
constexpr size_t FigureCount = std::size(Figures);
using TKey = std::tuple<std::string, int, double>;  // contract, service, price
using TLine = std::vector<double>;

// The two choices a caller of the routine has. Prepayment 0 takes contracts of any prepayment
// type, another value those of that type alone. WithoutTrn 1 keeps contracts that sold nothing
// within the period, 0 drops them.
struct TOption {
  int Prepayment, WithoutTrn;
};
// Not the full product of the two choices: the first two pairs differ just in WithoutTrn, the last
// two filter by a prepayment type, once with idle contracts kept and once without.
const TOption Options[] = {{0, 0}, {0, 1}, {2, 1}, {3, 0}};

// Computes the expected lines with plain SQL and compares the routine's cursor with them. It knows
// nothing of the database behind the connection, so both tests below run the same checks.
class TContractTurnoverChecks {
 public:
  explicit TContractTurnoverChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  // The query gives one row per contract item; several items may share contract, service and
  // price, and the map adds those into one line. The key has no client, since the query is bound
  // to one.
  std::map<TKey, TLine> Expected(int client, const TExactPeriod& period, const TOption& option) {
    // DAY, WEEK and MONTH are exclusive lower bounds, compared with > in the query, while B and E
    // are inclusive. An End of 31 January 23:59:59 gives a DAY of 30 January 23:59:59, so a sale
    // at exactly that second falls outside the last day.
    const TDBParams params = {{"C", Variant(client)},
                              {"B", Variant(period.Begin)},
                              {"E", Variant(period.End)},
                              {"DAY", Variant(TDateTime(period.End - 1))},
                              {"WEEK", Variant(TDateTime(period.End - 7))},
                              {"MONTH", Variant(IncMonth(period.End, -1))},
                              {"P", Variant(option.Prepayment)},
                              {"W", Variant(option.WithoutTrn)}};
    std::map<TKey, TLine> lines;
    auto rows = C->OpenQuery(BalancesOfContracts, params);
    while (rows->Next()) {
      // SUM over no rows is NULL, and this column has no COALESCE to hide it. The service and
      // price would be NULL as well, so such a row has no key and must be left before one is
      // built.
      if (rows->Value(3).IsNull()) continue;  // a balance with no record by the period's end
      // The price is compared as an exact double within the key, so the routine has to return it
      // just as the record holds it; a rounded price would find no line.
      TLine& line = lines[{rows->Value(0).AsString(), rows->Value(1).AsInteger(), rows->Value(2).AsDouble()}];
      // Fills a new line with zeros; on a line already there it changes nothing and keeps the sums
      // so far.
      line.resize(FigureCount);
      const double bought = rows->Value(3).AsDouble(), boughtSum = rows->Value(4).AsDouble();
      const double served = rows->Value(5).AsDouble(), servedSum = rows->Value(6).AsDouble();
      // The served sum goes before the served amount here, as in Figures, although the query
      // returns them the other way round, amount in column 5 and sum in column 6.
      const double more[] = {bought, boughtSum, servedSum, served, rows->Value(7).AsDouble(),
                             rows->Value(8).AsDouble(), rows->Value(9).AsDouble(), rows->Value(10).AsDouble(),
                             rows->Value(11).AsDouble()};
      // Two balances of 100 and 50 bought under one key make a line of 150.
      for (size_t i = 0; i < FigureCount; ++i) line[i] += more[i];
    }
    return lines;
  }

  // Every client with contracts, every period and option: the routine's
  // lines are the balances' lines, no more and no fewer.
  void EveryClient() {
    // The clients are read to the end into a vector first, because the loops below go through them
    // again for each period and option.
    std::vector<std::pair<int, int>> clients;
    auto rows = C->OpenQuery(
        "SELECT DISTINCT c.ID, c.WHO FROM CLIENT c JOIN FP_CONTRACT f ON f.ID_CLIENT = c.ID ORDER BY c.ID");
    while (rows->Next()) clients.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
    // Without clients the loops below would compare nothing and still pass. An ASSERT returns from
    // the function it stands in, which is why this one returns void.
    ASSERT_GT(clients.size(), 3u) << "the demo's clients hold contracts";
    int lines = 0, sold = 0;
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const TOption& option : Options)
        for (auto [client, who] : clients) {
          SCOPED_TRACE("client " + std::to_string(client) + ", " + period.Name + ", prepayment " +
                       std::to_string(option.Prepayment) + ", without sales " + std::to_string(option.WithoutTrn));
          // Worked out anew for each combination, as the period and the option change both the
          // contracts chosen and the figures.
          std::map<TKey, TLine> expected = Expected(client, period, option);
          auto cursor = C->CallRoutine("BALANCEPACK.GET_TURNOVER_BY_CONTRACT",
                                       {{"PID_CLIENT", Variant(client)},
                                        {"PWHO", Variant(who)},
                                        {"PDATEOFSTART", Variant(period.Begin)},
                                        {"PDATEOFEND", Variant(period.End)},
                                        {"PPREPAYMENT", Variant(option.Prepayment)},
                                        {"PWITHOUT_TRN", Variant(option.WithoutTrn)}})
                            .TakeCursor();
          size_t seen = 0;
          while (cursor->Next()) {
            // Columns are looked up by name, so their order in the cursor is free but their names
            // must match Figures.
            auto value = [&](const char* name) { return cursor->Value(cursor->ColumnIndex(name)); };
            const TKey key{value("CONTRACT_GUID").AsString(), value("ID_SERVICE").AsInteger(),
                           value("OFP_PRICE").AsDouble()};
            SCOPED_TRACE("contract " + std::get<0>(key) + ", service " + std::to_string(std::get<1>(key)));
            // find and not operator[], which would add an empty line for an unknown key and so
            // spoil the count compared below.
            auto it = expected.find(key);
            // Ends the whole run at the first unknown line: there would be nothing for the
            // iterator to point at in the comparison that follows.
            ASSERT_NE(it, expected.end()) << "a line no balance of the contract gives";
            // A figure rounded to two decimals is at most 0.005 off, so 12.35 passes against
            // 12.345, while a difference of 0.01 fails.
            for (size_t i = 0; i < FigureCount; ++i)
              EXPECT_NEAR(value(Figures[i]).AsDouble(), it->second[i], 0.0051) << Figures[i];
            // Index 4 is RLZ_AMOUNT, the amount sold within the period; the comparison adds 1 for
            // a line that has any.
            sold += it->second[4] != 0;
            ++seen;
          }
          // The loop above catches a line too many; a line the routine leaves out shows here as a
          // count too low.
          EXPECT_EQ(seen, expected.size());
          lines += static_cast<int>(seen);
        }
    // Empty cursors against empty maps would satisfy all the comparisons above, so the totals must
    // show that lines and sales were really met.
    EXPECT_GT(lines, 0);
    EXPECT_GT(sold, 0) << "some line sold within a period";
  }

  TDBConnectionPtr C;
};

// The demo of these tests: 12 clients, seed 7, as the catalogues'.
const TTestDatabase& ContractDatabase() {
  // Built on the first call and kept until the program ends, so later calls connect to the same
  // database.
  static const TTestDatabase db("contract_turnover", 12, 7);
  return db;
}

TEST(ContractTurnoverRoutine, EveryLineSumsItsBalances) {
  TContractTurnoverChecks(ContractDatabase().Connect()).EveryClient();
}

TEST(ContractTurnoverRoutinePostgres, EveryLineSumsItsBalances) {
  // The macro introduces uri, which the lines below use, so it has to come first.
  ZK_REQUIRE_PG(uri);
  // The schema outlives the checks: they are a temporary, gone at the end of the next statement,
  // before schema leaves scope.
  TPgTestSchema schema(uri, "CT");
  TContractTurnoverChecks(WritePgDemo(uri, schema, 12, 7)).EveryClient();
}

}  // namespace
