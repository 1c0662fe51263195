// The turnover routines of the general reports against the demo centre: the
// columns the report modules read, the options, and totals that agree with
// each other and with plain SQL over the transactions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "DateTime.h"
#include "DemoDatabase.h"

namespace {

using TRow = std::map<std::string, Variant>;

// Every row of a cursor, by upper-case column name.
std::vector<TRow> Rows(std::unique_ptr<IDBCursor> cursor) {
  // Takes the cursor over and reads it to the end, so the rows stay usable after later calls on
  // the connection. Two columns of the same name would share one entry, the later value replacing
  // the earlier.
  std::vector<TRow> rows;
  while (cursor->Next()) {
    // The reference holds only until the next emplace_back, which may move the rows, so it is
    // taken anew in each pass.
    TRow& row = rows.emplace_back();
    for (int i = 0; i < cursor->ColumnCount(); ++i) row[cursor->Column(i).Name] = cursor->Value(i);
  }
  return rows;
}

// Gives 0 for no rows. A row without the column makes at() throw, so a misspelt or missing column
// fails the test instead of adding nothing.
double Sum(const std::vector<TRow>& rows, const std::string& column) {
  double sum = 0;
  for (const TRow& row : rows) sum += row.at(column).AsDouble();
  return sum;
}

std::vector<std::string> ColumnNames(IDBCursor& cursor) {
  std::vector<std::string> names;
  for (int i = 0; i < cursor.ColumnCount(); ++i) names.push_back(cursor.Column(i).Name);
  return names;
}

// Read in two ways: the routines get both bounds as they stand, while Direct widens them to whole
// days.
struct TPeriod {
  TDateTime Begin, End;
};

// The year, a month and a fortnight, each ending at the end of its last day
// as the window passes a period (the routines take the exact bounds).
const TPeriod Year{EncodeDate(2024, 1, 1), EncodeDateTime(2024, 12, 31, 23, 59, 59, 999)};
const TPeriod March{EncodeDate(2024, 3, 1), EncodeDateTime(2024, 3, 31, 23, 59, 59, 999)};
// Ends without the 999 milliseconds of the other two. Direct still counts up to midnight, so the
// totals agree as long as no transaction falls within that last fraction of a second.
const TPeriod Fortnight{EncodeDate(2024, 7, 10), EncodeDateTime(2024, 7, 24, 23, 59, 59, 0)};

// The test framework builds a new fixture for each test, so every test starts with its own
// connection and with service lists that SetUp has filled again. The helpers wrap the routines so
// that a test names only the options it changes.
class TurnoverRoutines : public ::testing::Test {
 protected:
  // Both lists must be full before a test runs. The transaction routines follow a list and get no
  // "all services" option from Transactions, so a list left short would quietly shrink their
  // totals.
  void SetUp() override {
    ListAllServices("C$_REP_OBPOUSL_SRV_LIST");
    ListAllServices("C$_REP_POS_SRVS_LIST");
  }

  // The package variable holds the key under which the list's ids are stored, not the ids
  // themselves.
  std::string ListKey(const std::string& variable) {
    return C->PackageVariable("TEMPORARY_TABLES_PACK", variable).AsString();
  }
  void ListServices(const std::string& variable, const std::vector<int>& ids) {
    const std::string key = ListKey(variable);
    // Clearing first makes the call replace the list. Without it, a test that chooses two services
    // would add them to the full list from SetUp; with no ids, the list is simply left empty.
    C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID", {key});
    for (int id : ids) C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {key, id});
  }
  void ListAllServices(const std::string& variable) {
    // The ids are gathered before ListServices writes anything, so reading the view and changing
    // the list don't overlap.
    std::vector<int> ids;
    for (const TRow& row : Rows(C->OpenQuery("SELECT ID FROM V_SERVICE"))) ids.push_back(row.at("ID").AsInteger());
    ListServices(variable, ids);
  }

  std::vector<int> Clients() {
    std::vector<int> ids;
    for (const TRow& row : Rows(C->OpenQuery("SELECT ID FROM CLIENT ORDER BY ID"))) ids.push_back(row.at("ID").AsInteger());
    return ids;
  }
  int Who(int client) { return C->Scalar("SELECT WHO FROM CLIENT WHERE ID = :ID", {{"ID", client}}).AsInteger(); }

  // The four parameters shared by the report routines. CLIENT_SELLING names its own differently,
  // so its callers spell them out.
  TDBParams Base(int client, const TPeriod& p) {
    return {{"PID_CLIENT", client}, {"PWHO", Who(client)}, {"PDATEOFSTART", p.Begin}, {"PDATEOFEND", p.End}};
  }

  // Report 2's cursor; options as the module passes them.
  std::vector<TRow> ByService(const std::string& function, int client, const TPeriod& p, TDBParams options = {}) {
    TDBParams params = Base(client, p);
    // By default all services are taken whatever the list says, from own and partner outlets
    // together, with the discount as recorded.
    TDBParams defaults{{"P_SEPARATE_IBS_TRN", 0}, {"P_SEPARATE_FIX_PRICE", 0}, {"P_DISCONT", 0},
                       {"P_ALL_SERVICE", 1}, {"P_TYPE", 0}};
    // An option replaces the default of the same name, so {"P_TYPE", 1} turns the 0 above into 1.
    // A name that isn't among the defaults is dropped without any error, so a new option needs a
    // default here before tests can pass it.
    for (TDBParam& d : defaults)
      for (const TDBParam& o : options)
        if (o.Name == d.Name) d.Value = o.Value;
    params.insert(params.end(), defaults.begin(), defaults.end());
    return Rows(C->CallRoutine("COMMON_REPORTS_PACK." + function, params).TakeCursor("RESULT"));
  }
  std::vector<TRow> ByOutlet(const std::string& function, int client, const TPeriod& p) {
    TDBParams params = Base(client, p);
    params.push_back({"P_SEPARATE_IBS_TRN", 0});
    return Rows(C->CallRoutine("BALANCEPACK." + function, params).TakeCursor("RESULT"));
  }
  std::vector<TRow> Transactions(const std::string& procedure, int client, const TPeriod& p, TDBParams options = {}) {
    TDBParams params = Base(client, p);
    // Here P_ONLINE_TRN_TYPE starts at -1. Options are merged as in ByService, and an unknown name
    // is likewise ignored.
    TDBParams defaults{{"P_SEPARATE_FIX_PRICE", 0}, {"P_CURRENT_CL_CARD", 0}, {"P_SEPARATE_IBS_TRN", 0},
                       {"P_PRICE_TERM", 0}, {"P_CREATE_BY_GENERATOR", 0}, {"P_ONLINE_TRN_TYPE", -1}};
    for (TDBParam& d : defaults)
      for (const TDBParam& o : options)
        if (o.Name == d.Name) d.Value = o.Value;
    params.insert(params.end(), defaults.begin(), defaults.end());
    return Rows(C->CallRoutine("COMMON_REPORTS_PACK." + procedure, params).TakeCursor("DATASET"));
  }

  // Plain SQL over the transactions: servicings and returns, whole days,
  // with the issuer's sign (MARK 1: a servicing is a write-off, "-") unless
  // told otherwise.
  double Direct(const std::string& expression, int client, const TPeriod& p, const std::string& where = "1 = 1",
                bool withSign = true) {
    // With MARK 1, transactions that add up to 40 give -40; with MARK 0, or when the caller wants
    // the stored sign, they stay 40.
    const double sign = withSign && C->PackageVariable("PARAM_PACK", "MARK").AsInteger() != 0 ? -1 : 1;
    // The end is exclusive: 24 July 23:59:59 is floored to 24 July and one day is added, so
    // everything before 25 July counts. COALESCE turns the null sum of a client without
    // transactions into 0. Both the expression and the condition are pasted into the SQL, so they
    // must be valid there and may use the alias t.
    return sign * C->Scalar("SELECT COALESCE(SUM(" + expression + "), 0) FROM TRN t WHERE t.ID_CLIENT = :ID "
                            "AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF < :E AND " + where,
                            {{"ID", client}, {"B", std::floor(p.Begin.Value)}, {"E", std::floor(p.End.Value) + 1}})
                          .AsDouble();
  }

  // Set while the fixture is constructed, thus before SetUp, which already needs it to fill the
  // lists.
  TDBConnectionPtr C = DemoDatabase().Connect();
};

// Half of the smallest money unit: sums added up in a different order may differ by floating-point
// noise, but not by a whole hundredth.
constexpr double Cent = 0.005;

TEST_F(TurnoverRoutines, CursorsHaveTheColumnsTheReportsRead) {
  // The columns that the four variants by service share; what a variant adds for cards or payment
  // goes into Extra.
  const std::vector<std::string> service{"ID_SERVICE", "SERVICE", "AMOUNT", "AFTER_PRICE", "BEFORE_SUMPRICE_CL",
                                         "BEFORE_SUMPRICE_TO", "DISCONT", "AFTER_SUMPRICE_CL", "AFTER_SUMPRICE_TO"};
  const std::vector<std::string> outlet{"ID_POS", "POS_NAME", "POS_ADDRESS", "ID_SERVICE", "SERVICE",
                                        "AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"};
  const std::vector<std::string> trn{"DATEOF", "CARDGRAFNUM", "VC_NUMBER_VIEW", "POS_FULL_NAME", "TERMINAL",
                                     "POS_ADDRESS", "SERVICE_NAME", "OPERATION", "AMOUNT", "BEFORE_PRICE",
                                     "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE",
                                     "CURRENCY_NAME", "CARD_OWNER", "ID_SERVICE", "SEL", "POS_PRICE_IN_CURRENCY",
                                     "POS_SUM_IN_CURRENCY", "POS_CURRENCY"};
  struct TCase {
    std::string Routine;
    std::vector<std::string> Columns, Extra;
  };
  const std::vector<TCase> cases{
      {"COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE", service, {}},
      {"COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE_2", service, {"ID_PAY", "NAME_PAY"}},
      {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE", service, {"GRAF_NUM", "OWNER"}},
      {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE_2", service, {"GRAF_NUM", "OWNER", "ID_PAY", "NAME_PAY"}},
      {"BALANCEPACK.GET_CLIENT_POS_BALANSE", outlet, {}},
      {"BALANCEPACK.GET_CLIENT_CARD_POS_BALANSE", outlet, {"GRAF_NUM"}},
      {"BALANCEPACK.GET_CLIENT_POS_PRICE_BALANCE", outlet, {"PRICE", "BEFORE_PRICE"}},
      {"BALANCEPACK.GET_CLIENT_CARD_POS_PRICE_BLC", outlet, {"GRAF_NUM", "PRICE", "BEFORE_PRICE"}},
      {"COMMON_REPORTS_PACK.GET_CLIENT_TRN", trn, {}},
      {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_TRN", trn, {}},
      {"BALANCEPACK.GET_CLIENT_SERVICE", {"ID_SERVICE", "NAME_SERVICE"}, {}},
      {"BALANCEPACK.CLIENT_SELLING",
       {"CURRENCY_ID", "CURRENCY_NAME", "AMOUNT_ON_BEGIN", "AMOUNT_ON_END", "AMOUNT_ON_NOW", "AMOUNT_WRITTEN_ON",
        "AMOUNT_WRITTEN_OFF", "AMOUNT_SELLING", "AMOUNT_TERMINAL_CREDIT", "AMOUNT_POSPONED", "AMOUNT_OS"},
       {}},
  };
  for (const TCase& c : cases) {
    // Inputs are built from the routine's own description, so one loop can call routines whose
    // parameters differ in name, number and order. The first signature is the one used.
    const TDBRoutineSignature signature = C->DescribeRoutine(c.Routine).front();
    std::vector<Variant> inputs;
    for (const TDBRoutineParam& p : signature.Params) {
      // Outputs are skipped because the positional call is given input values alone, in the order
      // in which they are declared.
      if (!p.IsInput()) continue;
      if (p.Name == "PID_CLIENT" || p.Name == "P_CLIENT_ID") {
        inputs.push_back(1);
      } else if (p.Name == "PWHO" || p.Name == "P_WHO") {
        inputs.push_back(Who(1));
      } else if (p.Type == TDBType::dtDate) {
        // A date is taken as the end when its name contains END, as in PDATEOFEND or P_END_DATE.
        // P_BEGIN_DATE doesn't contain it and gets the start of the year.
        inputs.push_back(p.Name.find("END") == std::string::npos ? Year.Begin : Year.End);
      } else {
        // Zero turns the remaining options off. P_ALL_SERVICE is the exception, so that the
        // services don't depend on the list.
        inputs.push_back(p.Name == "P_ALL_SERVICE" ? 1 : 0);
      }
    }
    auto cursor = C->CallRoutinePositional(c.Routine, inputs).TakeCursor();
    const std::vector<std::string> names = ColumnNames(*cursor);
    std::vector<std::string> expected = c.Columns;
    expected.insert(expected.end(), c.Extra.begin(), c.Extra.end());
    // Further columns are allowed and order doesn't matter. EXPECT rather than ASSERT lets one run
    // name every missing column.
    for (const std::string& name : expected)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << c.Routine << " lacks " << name;
    // An empty result would prove little, so client 1 must have at least one row in each routine.
    ASSERT_TRUE(cursor->Next()) << c.Routine;
    for (const char* money : {"AMOUNT", "DISCONT", "AFTER_SUMPRICE", "AFTER_SUMPRICE_CL", "AMOUNT_ON_END"}) {
      // The index is negative when the cursor lacks the column, so each routine is checked for
      // those names it does return. The type must be fractional even where the value happens to be
      // whole.
      if (int i = cursor->ColumnIndex(money); i >= 0) {
        EXPECT_EQ(cursor->Column(i).Type, TDBType::dtFloat) << c.Routine << "." << money;
      }
    }
  }
}

// A client's turnover is the same by service (each variant), by outlet
// (each variant), by transaction and by plain SQL, for every client and
// period.
TEST_F(TurnoverRoutines, TurnoversAgreeByServiceOutletAndTransaction) {
  for (const TPeriod& p : {Year, March, Fortnight})
    for (int client : Clients()) {
      // Names the client and the start of the period, as a day number, in any failure below; the
      // loops would otherwise leave it unclear which case broke.
      SCOPED_TRACE("client " + std::to_string(client) + " from " + std::to_string(p.Begin.Value));
      // Three yardsticks straight from TRN: the quantity, what the client pays and the cost at the
      // outlet's prices. They carry the same sign as the routines' figures.
      const double amount = Direct("t.AMOUNT", client, p);
      const double paid = Direct("t.AFTER_SUMPRICE", client, p);
      const double atOutlet = Direct("t.POS_SUMPRICE", client, p);
      for (const char* f : {"GET_CLIENT_SERVICE_BALANSE", "GET_CLIENT_SERVICE_BALANSE_2",
                            "GET_CLIENT_CARD_SRV_BALANSE", "GET_CLIENT_CARD_SRV_BALANSE_2"}) {
        const auto rows = ByService(f, client, p);
        EXPECT_NEAR(Sum(rows, "AMOUNT"), amount, Cent) << f;
        EXPECT_NEAR(Sum(rows, "AFTER_SUMPRICE_CL"), paid, Cent) << f;
        // The turnover by service has two costs before discount: the _TO column must match the
        // outlet's prices, while the _CL column less the discount must give what the client pays.
        EXPECT_NEAR(Sum(rows, "BEFORE_SUMPRICE_TO"), atOutlet, Cent) << f;
        EXPECT_NEAR(Sum(rows, "BEFORE_SUMPRICE_CL") - Sum(rows, "DISCONT"), paid, Cent) << f;
      }
      for (const char* f : {"GET_CLIENT_POS_BALANSE", "GET_CLIENT_CARD_POS_BALANSE", "GET_CLIENT_POS_PRICE_BALANCE",
                            "GET_CLIENT_CARD_POS_PRICE_BLC"}) {
        const auto rows = ByOutlet(f, client, p);
        EXPECT_NEAR(Sum(rows, "AMOUNT"), amount, Cent) << f;
        EXPECT_NEAR(Sum(rows, "AFTER_SUMPRICE"), paid, Cent) << f;
        EXPECT_NEAR(Sum(rows, "BEFORE_SUMPRICE"), atOutlet, Cent) << f;
        // By outlet there is one cost, so the discount is whatever separates it from the client's
        // sum. Signs run through all three: -100 less a discount of -5 leaves -95.
        EXPECT_NEAR(Sum(rows, "BEFORE_SUMPRICE") - Sum(rows, "DISCONT"), paid, Cent) << f;
      }
      for (const char* f : {"GET_CLIENT_TRN", "GET_CLIENT_CARD_TRN"}) {
        const auto rows = Transactions(f, client, p);
        // Sums alone could hide lost rows, since a servicing and its return may cancel out. The
        // count, over the same whole days as Direct, demands one row per transaction.
        EXPECT_EQ(rows.size(), size_t(C->Scalar("SELECT COUNT(*) FROM TRN WHERE ID_CLIENT = :ID AND OPERATION IN (1, 4) "
                                                 "AND DATEOF >= :B AND DATEOF < :E",
                                                 {{"ID", client}, {"B", std::floor(p.Begin.Value)},
                                                  {"E", std::floor(p.End.Value) + 1}})
                                           .AsInteger()))
            << f;
        EXPECT_NEAR(Sum(rows, "AMOUNT"), amount, Cent) << f;
        EXPECT_NEAR(Sum(rows, "AFTER_SUMPRICE"), paid, Cent) << f;
        EXPECT_NEAR(Sum(rows, "BEFORE_SUMPRICE") - Sum(rows, "AFTER_DISCOUNT"), paid, Cent) << f;
      }
    }
}

TEST_F(TurnoverRoutines, ServicingsAreWriteOffsUnderTheIssuersMark) {
  // The signs below rest on this setting, so the test stops here if the demo issuer has another.
  ASSERT_EQ(C->PackageVariable("PARAM_PACK", "MARK").AsInteger(), 1);
  const auto rows = ByService("GET_CLIENT_SERVICE_BALANSE", 1, Year);
  ASSERT_FALSE(rows.empty());
  // Returns have the opposite sign, so a total below zero also needs the client's servicings to
  // outweigh them.
  EXPECT_LT(Sum(rows, "AMOUNT"), 0);
  EXPECT_LT(Sum(rows, "AFTER_SUMPRICE_CL"), 0);
  // Checked in both directions: a servicing must be negative, and a row with any other operation
  // must not be.
  for (const TRow& row : Transactions("GET_CLIENT_TRN", 1, Year))
    EXPECT_EQ(row.at("AMOUNT").AsDouble() < 0, row.at("OPERATION").AsString() == "Обслуживание");
}

TEST(TurnoverSigns, AnIssuerWithoutMarkCountsServicingsPositive) {
  // Has a database of its own because it changes the issuer's row; in the shared one, the tests
  // that count on MARK 1 would then see the change.
  const TTestDatabase db("nomark", 3, 8);
  db.Connect()->ExecSQL("UPDATE EMITENT SET MARK = 0 WHERE IS_OWN = 1");
  // Connected after the update, so this session starts with the issuer already changed.
  auto c = db.Connect();
  // Summed without dates, so it can equal the routine's total only while all of the client's
  // servicings and returns lie within Year.
  const double raw = c->Scalar("SELECT SUM(AMOUNT) FROM TRN WHERE ID_CLIENT = 1 AND OPERATION IN (1, 4)").AsDouble();
  double amount = 0;
  auto rows = c->CallRoutine("BALANCEPACK.GET_CLIENT_POS_BALANSE",
                             {{"PID_CLIENT", 1}, {"PWHO", c->Scalar("SELECT WHO FROM CLIENT WHERE ID = 1")},
                              {"PDATEOFSTART", Year.Begin}, {"PDATEOFEND", Year.End}, {"P_SEPARATE_IBS_TRN", 0}})
                  .TakeCursor();
  while (rows->Next()) amount += rows->Value(rows->ColumnIndex("AMOUNT")).AsDouble();
  // With a raw sum of 0 either sign would pass the comparison that follows.
  EXPECT_GT(raw, 0);
  EXPECT_NEAR(amount, raw, Cent);
}

TEST_F(TurnoverRoutines, ServiceListsChooseTheServices) {
  const std::set<int> chosen{2, 5};
  // Both lists are replaced, as the turnover by service and the transactions are each compared
  // below with the same two services.
  ListServices("C$_REP_OBPOUSL_SRV_LIST", {2, 5});
  ListServices("C$_REP_POS_SRVS_LIST", {2, 5});
  for (int client : Clients()) {
    const double amount = Direct("t.AMOUNT", client, Year, "t.ID_SERVICE IN (2, 5)");
    // P_ALL_SERVICE 0 is what makes the list count here.
    const auto listed = ByService("GET_CLIENT_SERVICE_BALANSE", client, Year, {{"P_ALL_SERVICE", 0}});
    for (const TRow& row : listed) EXPECT_TRUE(chosen.count(row.at("ID_SERVICE").AsInteger()));
    // The loop above proves that no other service slips in; the total proves that nothing of the
    // two chosen ones is missing.
    EXPECT_NEAR(Sum(listed, "AMOUNT"), amount, Cent);
    // No option is passed for this one: the transactions follow the list in any case.
    EXPECT_NEAR(Sum(Transactions("GET_CLIENT_TRN", client, Year), "AMOUNT"), amount, Cent);
    // "All services" ignores the list.
    EXPECT_NEAR(Sum(ByService("GET_CLIENT_SERVICE_BALANSE", client, Year), "AMOUNT"),
                Direct("t.AMOUNT", client, Year), Cent);
  }
  // An empty list means no services, not all of them.
  ListServices("C$_REP_OBPOUSL_SRV_LIST", {});
  EXPECT_TRUE(ByService("GET_CLIENT_SERVICE_BALANSE", 1, Year, {{"P_ALL_SERVICE", 0}}).empty());
}

TEST_F(TurnoverRoutines, ServicingKindsSplitOwnAndPartnerOutlets) {
  for (int client : Clients()) {
    const double all = Sum(ByService("GET_CLIENT_SERVICE_BALANSE", client, Year), "AMOUNT");
    const double own = Sum(ByService("GET_CLIENT_SERVICE_BALANSE", client, Year, {{"P_TYPE", 1}}), "AMOUNT");
    const double partners = Sum(ByService("GET_CLIENT_SERVICE_BALANSE", client, Year, {{"P_TYPE", 2}}), "AMOUNT");
    // P_TYPE 1 and 2 must split the turnover with no overlap and no gap: a servicing counted in
    // both, or in neither, would shift the sum away from the total for type 0.
    EXPECT_NEAR(own + partners, all, Cent);
    // Ties type 1 to the own issuer's outlets; the sum above would also hold if the two kinds were
    // swapped.
    EXPECT_NEAR(own, Direct("t.AMOUNT", client, Year, "t.ID_EMITENT IN (SELECT ID FROM EMITENT WHERE IS_OWN = 1)"),
                Cent);
  }
}

TEST_F(TurnoverRoutines, OutletsAreKeptApartAcrossIssuers) {
  // Outlet numbers repeat between issuers; the turnover keeps them apart.
  for (int client : Clients()) {
    std::set<std::pair<int, int>> keys;
    const auto rows = ByOutlet("GET_CLIENT_POS_BALANSE", client, Year);
    for (const TRow& row : rows) keys.insert({row.at("ID_POS").AsInteger(), row.at("ID_SERVICE").AsInteger()});
    // A set drops repeats, so equal sizes mean that no pair of outlet and service takes up two
    // rows.
    EXPECT_EQ(keys.size(), rows.size());
    // Outlet 5 of issuer 1 and outlet 5 of issuer 2 count as "1/5" and "2/5". The slash is needed:
    // without it, issuer 1 with outlet 11 and issuer 11 with outlet 1 would both read "111".
    const int outlets = C->Scalar("SELECT COUNT(DISTINCT ID_EMITENT || '/' || ID_POS) FROM TRN WHERE ID_CLIENT = :ID "
                                  "AND OPERATION IN (1, 4)",
                                  {{"ID", client}})
                            .AsInteger();
    std::set<int> seen;
    for (const TRow& row : rows) seen.insert(row.at("ID_POS").AsInteger());
    // The cursor must therefore give different ID_POS values to outlets that share a number in
    // TRN; plain numbers would yield fewer distinct values than there are outlets.
    EXPECT_EQ(int(seen.size()), outlets);
  }
}

TEST_F(TurnoverRoutines, ClientServicesAreThoseOfTheTurnover) {
  for (int client : Clients()) {
    TDBParams params = Base(client, March);
    params.push_back({"P_CURRENT_CL_CARD", 0});
    params.push_back({"P_SEPARATE_IBS_TRN", 0});
    // Compared as vectors, so the services must match in order as well, and a service listed twice
    // on one side alone fails.
    std::vector<int> services, turnover;
    for (const TRow& row : Rows(C->CallRoutine("BALANCEPACK.GET_CLIENT_SERVICE", params).TakeCursor()))
      services.push_back(row.at("ID_SERVICE").AsInteger());
    for (const TRow& row : ByService("GET_CLIENT_SERVICE_BALANSE", client, March))
      turnover.push_back(row.at("ID_SERVICE").AsInteger());
    EXPECT_EQ(services, turnover);
  }
}

// Demo data with fixed prices: a larger centre.
class FixedPriceTurnover : public TurnoverRoutines {
 protected:
  // One database for the tests of this class, built when the first of them asks for it.
  static const TTestDatabase& Database() {
    static const TTestDatabase db("fixprice", 60, 3);
    return db;
  }
  void SetUp() override {
    // The connection must be swapped before the base SetUp runs, because that fills the service
    // lists through C; the other way round, they would be filled over the connection that is then
    // dropped.
    C = Database().Connect();
    TurnoverRoutines::SetUp();
    // The first client with a fixed-price transaction. If the data had none, the assertion below
    // would fail and the test body would not run.
    Client = C->Scalar("SELECT MIN(ID_CLIENT) FROM TRN WHERE IS_FIX_PRICE = 1").AsInteger();
    ASSERT_GT(Client, 0);
  }
  int Client = 0;
};

TEST_F(FixedPriceTurnover, FixedPricesApartWithTheirPrice) {
  const auto together = ByService("GET_CLIENT_SERVICE_BALANSE", Client, Year);
  const auto apart = ByService("GET_CLIENT_SERVICE_BALANSE", Client, Year, {{"P_SEPARATE_FIX_PRICE", 1}});
  // A row that merges fixed and ordinary prices has no single price to show, so it must report 0.
  for (const TRow& row : together) EXPECT_EQ(row.at("AFTER_PRICE").AsDouble(), 0);
  // Apart, the client's fixed-price service comes with its price, the others
  // without.
  const double fixed = C->Scalar("SELECT MIN(AFTER_PRICE) FROM TRN WHERE ID_CLIENT = :ID AND IS_FIX_PRICE = 1",
                                 {{"ID", Client}})
                           .AsDouble();
  int priced = 0;
  for (const TRow& row : apart)
    if (row.at("AFTER_PRICE").AsDouble() != 0) {
      // A unit price is compared more closely than the totals.
      EXPECT_NEAR(row.at("AFTER_PRICE").AsDouble(), fixed, 0.001);
      ++priced;
    }
  // Exactly one priced row: none would mean that nothing was set apart, and more would mean that
  // the service was split too far.
  EXPECT_EQ(priced, 1);
  // Setting rows apart may change their number, but not what they add up to.
  EXPECT_NEAR(Sum(apart, "AMOUNT"), Sum(together, "AMOUNT"), Cent);
  EXPECT_NEAR(Sum(apart, "AFTER_SUMPRICE_CL"), Sum(together, "AFTER_SUMPRICE_CL"), Cent);
}

TEST_F(FixedPriceTurnover, DiscountAsTheDifferenceOfPrices) {
  const auto tariff = ByService("GET_CLIENT_SERVICE_BALANSE", Client, Year);
  const auto byPrices = ByService("GET_CLIENT_SERVICE_BALANSE", Client, Year, {{"P_DISCONT", 1}});
  // By default the discount is the one recorded with the transaction. With P_DISCONT 1 it is
  // worked out from the prices: an outlet cost of 100 and a client's sum of 93 give 7, whatever
  // was recorded, and the issuer's sign then applies.
  EXPECT_NEAR(Sum(tariff, "DISCONT"), Direct("t.AFTER_DISCOUNT", Client, Year), Cent);
  EXPECT_NEAR(Sum(byPrices, "DISCONT"), Direct("t.POS_SUMPRICE - t.AFTER_SUMPRICE", Client, Year), Cent);
  // Whichever way the discount is counted, each row must balance by itself, which is stricter than
  // comparing totals, where errors could cancel out.
  for (const auto* rows : {&tariff, &byPrices})
    for (const TRow& row : *rows)
      EXPECT_NEAR(row.at("BEFORE_SUMPRICE_TO").AsDouble() - row.at("DISCONT").AsDouble(),
                  row.at("AFTER_SUMPRICE_TO").AsDouble(), Cent);
  // Counted by the prices, the outlet's cost less the discount is what the
  // client pays, as in the outlet turnover.
  EXPECT_NEAR(Sum(byPrices, "AFTER_SUMPRICE_TO"), Sum(byPrices, "AFTER_SUMPRICE_CL"), Cent);
  EXPECT_NEAR(Sum(byPrices, "DISCONT"), Sum(ByOutlet("GET_CLIENT_POS_BALANSE", Client, Year), "DISCONT"), Cent);
}

TEST_F(FixedPriceTurnover, TransactionOptions) {
  const auto plain = Transactions("GET_CLIENT_TRN", Client, Year);
  const auto marked = Transactions("GET_CLIENT_TRN", Client, Year, {{"P_SEPARATE_FIX_PRICE", 1}});
  const auto terminal = Transactions("GET_CLIENT_TRN", Client, Year, {{"P_PRICE_TERM", 1}});
  // These two options may change values in the rows but not which rows come back. A different
  // count would make the sums below meaningless, so the test stops here.
  ASSERT_EQ(plain.size(), marked.size());
  ASSERT_EQ(plain.size(), terminal.size());
  // SEL marks the fixed-price rows when asked to, and stays 0 otherwise.
  EXPECT_GT(Sum(marked, "SEL"), 0);
  EXPECT_EQ(Sum(plain, "SEL"), 0);
  EXPECT_NEAR(Sum(terminal, "BEFORE_SUMPRICE"), Direct("t.POS_SUMPRICE", Client, Year), Cent);
  // Pricing by the terminal moves the starting cost and the discount together, so what the client
  // pays must remain that of the plain call.
  EXPECT_NEAR(Sum(terminal, "BEFORE_SUMPRICE") - Sum(terminal, "AFTER_DISCOUNT"), Sum(plain, "AFTER_SUMPRICE"), Cent);
  // The last three calls show what the filters do on this data: generated transactions and online
  // type 2 give nothing, while type 1 gives as many rows as the default -1.
  EXPECT_TRUE(Transactions("GET_CLIENT_TRN", Client, Year, {{"P_CREATE_BY_GENERATOR", 1}}).empty());
  EXPECT_TRUE(Transactions("GET_CLIENT_TRN", Client, Year, {{"P_ONLINE_TRN_TYPE", 2}}).empty());
  EXPECT_EQ(Transactions("GET_CLIENT_TRN", Client, Year, {{"P_ONLINE_TRN_TYPE", 1}}).size(), plain.size());
}

TEST_F(FixedPriceTurnover, CurrentCardsOnly) {
  // Picks a client who has a withdrawn card with a servicing on it. Without such a card the option
  // would have nothing to remove, and the test could not tell whether it works.
  const int client = C->Scalar("SELECT MIN(k.ID_CLIENT) FROM CARD k WHERE k.DATA_IZYATIYA IS NOT NULL "
                               "AND EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION = 1)")
                         .AsInteger();
  ASSERT_GT(client, 0);
  const auto current = Transactions("GET_CLIENT_TRN", client, Year, {{"P_CURRENT_CL_CARD", 1}});
  EXPECT_NEAR(Sum(current, "AMOUNT"),
              Direct("t.AMOUNT", client, Year, "t.ID_CARD IN (SELECT ID FROM CARD WHERE DATA_IZYATIYA IS NULL)"), Cent);
  // Strictly fewer rows, so the filter must really have dropped the withdrawn card's transactions.
  EXPECT_LT(current.size(), Transactions("GET_CLIENT_TRN", client, Year).size());
}

TEST_F(TurnoverRoutines, CardTransactionsComeByCardAndService) {
  const auto rows = Transactions("GET_CLIENT_CARD_TRN", 1, Year);
  // With fewer than two rows there would be no neighbours to compare.
  ASSERT_GT(rows.size(), 1u);
  for (size_t i = 1; i < rows.size(); ++i) {
    // Tuples compare field by field: the card decides first, then the service, and the time only
    // when both are equal. Strings compare by their character codes here, so the routine has to
    // sort them the same way.
    const auto key = [&](size_t k) {
      return std::tuple(rows[k].at("CARDGRAFNUM").AsString(), rows[k].at("SERVICE_NAME").AsString(),
                        rows[k].at("DATEOF").AsDouble());
    };
    // Equal keys are allowed, as two transactions may share card, service and moment.
    EXPECT_LE(key(i - 1), key(i));
  }
  // The routine without cards is ordered by time alone, across cards and services.
  const auto byDate = Transactions("GET_CLIENT_TRN", 1, Year);
  for (size_t i = 1; i < byDate.size(); ++i)
    EXPECT_LE(byDate[i - 1].at("DATEOF").AsDouble(), byDate[i].at("DATEOF").AsDouble());
}

TEST_F(TurnoverRoutines, ClientIndicatorsBalance) {
  for (int client : Clients()) {
    for (const TPeriod& p : {Year, March}) {
      const auto rows = Rows(C->CallRoutine("BALANCEPACK.CLIENT_SELLING",
                                            {{"P_CLIENT_ID", client}, {"P_WHO", Who(client)},
                                             {"P_BEGIN_DATE", p.Begin}, {"P_END_DATE", p.End}})
                                 .TakeCursor());
      // One row, thus a single currency; it also protects the front() that follows.
      ASSERT_EQ(rows.size(), 1u);
      const TRow& r = rows.front();
      EXPECT_EQ(r.at("CURRENCY_ID").AsInteger(), 1);
      // Opening balance plus what came in, less what went out, must be the closing one: 0 + 500 -
      // 420 = 80.
      EXPECT_NEAR(r.at("AMOUNT_ON_BEGIN").AsDouble() + r.at("AMOUNT_WRITTEN_ON").AsDouble() -
                      r.at("AMOUNT_WRITTEN_OFF").AsDouble(),
                  r.at("AMOUNT_ON_END").AsDouble(), Cent);
      // Served: a decrease of the account, whatever the issuer's sign.
      EXPECT_NEAR(r.at("AMOUNT_SELLING").AsDouble(), -Direct("t.AFTER_SUMPRICE", client, p, "1 = 1", false), Cent);
    }
    // The whole year is fetched again because it allows two further checks that a single month
    // would not.
    const auto year = Rows(C->CallRoutine("BALANCEPACK.CLIENT_SELLING",
                                          {{"P_CLIENT_ID", client}, {"P_WHO", Who(client)},
                                           {"P_BEGIN_DATE", Year.Begin}, {"P_END_DATE", Year.End}})
                               .TakeCursor());
    // Everything happened in the demo's year.
    EXPECT_EQ(year.front().at("AMOUNT_ON_BEGIN").AsDouble(), 0);
    // Nothing follows the end of the year, so the closing balance must be the present one.
    EXPECT_NEAR(year.front().at("AMOUNT_ON_END").AsDouble(), year.front().at("AMOUNT_ON_NOW").AsDouble(), Cent);
  }
  // The wrong client kind has no indicators.
  EXPECT_TRUE(Rows(C->CallRoutine("BALANCEPACK.CLIENT_SELLING", {{"P_CLIENT_ID", 1}, {"P_WHO", 1 - Who(1)},
                                                                 {"P_BEGIN_DATE", Year.Begin}, {"P_END_DATE", Year.End}})
                       .TakeCursor())
                  .empty());
}

}  // namespace
