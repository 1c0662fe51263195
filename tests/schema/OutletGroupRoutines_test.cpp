// The client's turnover in the outlets of one outlet group
// (BALANCEPACK.GET_CLIENT_GRPOS_BALANSE by service and outlet, and
// GET_GRPOS_SRV_BLNS by service): client by client and group by group,
// against the client's servicings and returns in TRN at the group's outlets
// within periods that start and end at exact times, on SQLite and on
// PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"

namespace {

const std::vector<TExactPeriod> Periods{WinterPeriod, SummerPeriod};

struct TFigures {
  double Amount = 0, Sum = 0;
};

// Computes each client's figures from TRN once per group and period and holds both routines to
// them, although one returns rows by outlet and the other by service.
class TGroupChecks {
 public:
  // The centre's sign is read once here and applied to every expected figure: -1 when the first
  // own issuer has MARK set, otherwise 1. The connection must therefore already be open on a
  // filled demo.
  explicit TGroupChecks(TDBConnectionPtr connection) : C(std::move(connection)) {
    Sign = C->Scalar("SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT o "
                     "WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
               .AsDouble();
  }

  // The client's figures in the group by service, from TRN.
  std::map<int, TFigures> Expected(int client, int group, const TExactPeriod& period) {
    // The join on issuer and outlet keeps the servicings at the group's outlets. An outlet in two
    // groups adds its servicings to both, each under its own :G.
    auto rows = C->OpenQuery(
        "SELECT t.ID_SERVICE, SUM(t.AMOUNT), SUM(t.AFTER_SUMPRICE) FROM TRN t "
        "JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS "
        "WHERE gi.ID_GROUP = :G AND t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B "
        "AND t.DATEOF <= :E GROUP BY t.ID_SERVICE",
        {{"G", group}, {"C", client}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    // A service the client did not take in the group has no entry, and the routines must return no
    // row for it either.
    std::map<int, TFigures> figures;
    while (rows->Next())
      figures[rows->Value(0).AsInteger()] = {Sign * rows->Value(1).AsDouble(), Sign * rows->Value(2).AsDouble()};
    return figures;
  }

  // A cursor's figures by service (the outlets' rows of a service summed).
  static std::map<int, TFigures> Figures(IDBCursor& rows) {
    // Works for both routines because it reads only the three columns they have in common.
    std::map<int, TFigures> figures;
    while (rows.Next()) {
      // A new service starts at zero and later rows are added to it: outlets with 10 and 5 of one
      // service give 15, as the expected query does without splitting by outlet.
      TFigures& f = figures[rows.Value(rows.ColumnIndex("ID_SERVICE")).AsInteger()];
      f.Amount += rows.Value(rows.ColumnIndex("AMOUNT")).AsDouble();
      f.Sum += rows.Value(rows.ColumnIndex("AFTER_SUMPRICE")).AsDouble();
    }
    return figures;
  }

  static void Compare(const std::map<int, TFigures>& got, const std::map<int, TFigures>& expected,
                      const std::string& routine) {
    // Equal sizes together with every expected service being present mean that the two sets of
    // services are the same, so a surplus service fails here too.
    ASSERT_EQ(got.size(), expected.size()) << routine;
    for (const auto& [service, figures] : expected) {
      // Must come before at(), which throws for a missing key; the ASSERT ends the comparison with
      // a readable message instead.
      ASSERT_EQ(got.count(service), 1u) << routine << ", service " << service;
      EXPECT_NEAR(got.at(service).Amount, figures.Amount, 0.005) << routine << ", service " << service;
      EXPECT_NEAR(got.at(service).Sum, figures.Sum, 0.05) << routine << ", service " << service;
    }
  }

  // Goes through every client, group and period. Cases without servicings are not skipped: the
  // empty map then requires both routines to return no service at all.
  void Check() {
    std::vector<std::pair<int, int>> clients;
    auto c = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    while (c->Next()) clients.push_back({c->Value(0).AsInteger(), c->Value(1).AsInteger()});
    std::vector<int> groups;
    auto g = C->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID");
    while (g->Next()) groups.push_back(g->Value(0).AsInteger());
    // The names do not depend on the client, so one is enough. It takes the first client and the
    // last group, so the demo must have at least one of each.
    CheckNames(clients.front(), groups);
    for (const auto& [client, who] : clients)
      for (int group : groups)
        for (const TExactPeriod& period : Periods) {
          SCOPED_TRACE("client " + std::to_string(client) + ", group " + std::to_string(group) + ", " + period.Name);
          const std::map<int, TFigures> expected = Expected(client, group, period);
          (expected.empty() ? Empty : Served)++;
          {
            // P_POSDETAIL is 1 here, so a service may come in several rows, one per outlet;
            // Figures adds them up before the comparison.
            TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CLIENT_GRPOS_BALANSE",
                                             {{"PID_CLIENT", client},
                                              {"PWHO", who},
                                              {"PID_GROUP", group},
                                              {"PDATEOFSTART", Variant(period.Begin)},
                                              {"PDATEOFEND", Variant(period.End)},
                                              {"P_GRPSERV", 1},
                                              {"P_POSDETAIL", 1},
                                              {"P_SEPARATE_IBS_TRN", 0}});
            // The cursor is taken by name because this routine also returns single values, which
            // CheckNames reads.
            Compare(Figures(*r.TakeCursor("DATASET")), expected, "GET_CLIENT_GRPOS_BALANSE");
          }
          {
            TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_GRPOS_SRV_BLNS",
                                             {{"P_ID_CLIENT", client},
                                              {"P_WHO", who},
                                              {"P_ID_GROUP", group},
                                              {"P_DATE_OF_START", Variant(period.Begin)},
                                              {"P_DATE_OF_END", Variant(period.End)},
                                              {"P_SEPARATE_IBS_TRN", 0}});
            // Compared with the same map as the routine above, so the two must also agree with
            // each other within the tolerances.
            Compare(Figures(*r.TakeCursor("DATASET")), expected, "GET_GRPOS_SRV_BLNS");
          }
        }
  }

  // The outputs name the group and the firm of its outlets (that of its
  // first issuer); a group that does not exist names none.
  void CheckNames(std::pair<int, int> client, std::vector<int> groups) {
    // The groups come sorted by ID, so the last one plus 1000 is higher than every existing ID and
    // names no group. The vector is a copy, and the added ID does not reach the loops in Check.
    groups.push_back(groups.back() + 1000);
    for (int group : groups) {
      SCOPED_TRACE("group " + std::to_string(group));
      TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CLIENT_GRPOS_BALANSE",
                                       {{"PID_CLIENT", client.first},
                                        {"PWHO", client.second},
                                        {"PID_GROUP", group},
                                        {"PDATEOFSTART", Variant(WinterPeriod.Begin)},
                                        {"PDATEOFEND", Variant(WinterPeriod.End)},
                                        {"P_GRPSERV", 1},
                                        {"P_POSDETAIL", 0},
                                        {"P_SEPARATE_IBS_TRN", 0}});
      // Reads a single output of the call as text; the rows are not needed here.
      auto text = [&](const char* name) { return VarToStr(r.Value(name)); };
      // For the ID that does not exist the query finds no row, and the output must give the same
      // text as that empty result.
      EXPECT_EQ(text("PGROUPNAME"), VarToStr(C->Scalar("SELECT NAME FROM POS_GROUP WHERE ID = :G", {{"G", group}})));
      // For a group without outlets MIN is NULL, the comparison with it matches no issuer, and no
      // row comes. The firm's outputs must then be empty, just as for a group that does not exist.
      auto firm = C->OpenQuery("SELECT e.FIRM_NAME, e.INN, e.ADDRESS FROM EMITENT e WHERE e.ID = "
                               "(SELECT MIN(i.ID_EMITENT) FROM POS_GROUP_ITEM i WHERE i.ID_GROUP = :G)",
                               {{"G", group}});
      const bool has = firm->Next();
      // Adds 1 for a group with a firm and 0 otherwise.
      Named += has;
      EXPECT_EQ(text("PFIRM_NAME"), has ? VarToStr(firm->Value(0)) : "");
      EXPECT_EQ(text("PFIRM_INN"), has ? VarToStr(firm->Value(1)) : "");
      EXPECT_EQ(text("PFIRM_ADRES"), has ? VarToStr(firm->Value(2)) : "");
      EXPECT_EQ(text("PFIRM_OKPO"), "");
    }
  }

  TDBConnectionPtr C;
  // The initial 1 is replaced in the constructor by the value from EMITENT.
  double Sign = 1;
  int Served = 0, Empty = 0;  // client-group-period cases with servicings and without
  int Named = 0;              // groups with a firm
};

const TTestDatabase& GroupDatabase() {
  // Created on the first call; Check only reads from it and calls the routines.
  static const TTestDatabase db("outlet_groups", 12, 7);
  return db;
}

// Requires that the demo gave both kinds of case: without served clients no figure would be
// compared, and without unserved ones the empty result would go untested.
void ExpectBothKinds(const TGroupChecks& checks) {
  EXPECT_GT(checks.Served, 0) << "a client served in a group";
  EXPECT_GT(checks.Empty, 0) << "a client not served in a group";
  EXPECT_GT(checks.Named, 0) << "a group with a firm";
}

TEST(OutletGroupRoutines, EachGroupHoldsTheClientsServicingsAtItsOutlets) {
  TGroupChecks checks(GroupDatabase().Connect());
  checks.Check();
  ExpectBothKinds(checks);
}

TEST(OutletGroupRoutinesPostgres, EachGroupHoldsTheClientsServicingsAtItsOutlets) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "OGR");
  // Takes over the connection returned for the filled schema; the settings 12 and 7 match those of
  // GroupDatabase.
  TGroupChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.Check();
  ExpectBothKinds(checks);
}

}  // namespace
