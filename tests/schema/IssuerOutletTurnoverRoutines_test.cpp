// The issuers' turnover routines at outlets over the demo, record by record:
// the quantity each issuer's clients took at an outlet (or an outlet group)
// by service, the turnover of the listed outlets of an issuer by outlet, card
// and service, and the servicing statistics of the client groups. Each figure
// is summed here from the base tables (TRN, CLIENT, CARD, the group tables),
// on SQLite and on PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <string>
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

// The sign of the centre's quantities and sums: a write-off when the first own
// issuer marks its servicings.
const char* const Sign =
    "(SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT o "
    " WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1))";

// Gives the text of a subquery, to be put in brackets and named t. The caller must bind :B and :E,
// and both ends of the period are included. SGN repeats the centre's sign on every row, so the
// outer queries can sum SGN * AMOUNT directly.
std::string Servicings() {
  return std::string("SELECT t.*, ") + Sign +
         " AS SGN FROM TRN t WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E";
}

// NULL must meet NULL: a missing figure is not accepted as 0, nor the reverse. The ASSERT leaves
// only this function, so the caller goes on with its next column.
void ExpectSame(const Variant& Actual, const Variant& Expected, const char* What) {
  ASSERT_EQ(Actual.IsNull(), Expected.IsNull()) << What;
  if (!Expected.IsNull()) {
    EXPECT_NEAR(Actual.AsDouble(), Expected.AsDouble(), 0.0051) << What;
  }
}

// Each check builds one query text with flag parameters, calls the routine for every combination
// of inputs, and recomputes each returned row with that query. The counters record that real
// figures were compared, not just empty results.
class TIssuerOutletChecks {
 public:
  explicit TIssuerOutletChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  // Reads the first two columns of each row as integers and keeps the query's order, on which
  // ListEveryOtherOutlet depends.
  std::vector<std::pair<int, int>> Pairs(const char* sql) {
    std::vector<std::pair<int, int>> pairs;
    auto rows = C->OpenQuery(sql);
    while (rows->Next()) pairs.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
    return pairs;
  }
  // Reads the first column of each row and keeps the query's order; TurnoverOnPos compares the
  // services by position.
  std::vector<int> Ids(const char* sql) {
    std::vector<int> ids;
    auto rows = C->OpenQuery(sql);
    while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
    return ids;
  }

  // An outlet (IS_GROUP 0: issuer, outlet) or an outlet group (1: 0, group),
  // against an issuer (P_IS_EMIT_GR 0) or an issuer group (1).
  struct TItem {
    // For a group, Emitent is 0 and Pos holds the group's ID. The expected query binds Pos to :PP
    // in both cases and :G decides how it is read.
    int IsGroup, Emitent, Pos;
  };

  // Crosses every outlet and outlet group with every issuer and issuer group in both periods. For
  // each combination the routine must return one row per active service, including those nobody
  // took.
  void TurnoverOnPos() {
    std::vector<TItem> items;
    for (auto [e, p] : Pairs("SELECT ID_EMITENT, ID_POS FROM POS ORDER BY 1, 2")) items.push_back({0, e, p});
    for (int g : Ids("SELECT ID FROM POS_GROUP ORDER BY 1")) items.push_back({1, 0, g});
    // The order by ID is part of the check: row n of the routine must carry services[n].
    const std::vector<int> services = Ids("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    // One text serves all four combinations: :G chooses between one outlet and a group's outlets,
    // :EG between one issuer and a group's issuers. AND binds tighter than OR, so the branch whose
    // flag does not match is false. EXISTS and IN test membership without joining, so a servicing
    // is summed once.
    const std::string expected =
        "SELECT ROUND(SUM(t.SGN * t.AMOUNT), 3) FROM (" + Servicings() +
        ") t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE t.ID_SERVICE = :S "
        "  AND (:G = 0 AND t.ID_EMITENT = :PE AND t.ID_POS = :PP "
        "       OR :G = 1 AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PP "
        "                              AND gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS)) "
        "  AND (:EG = 0 AND c.ID_EMITENT = :EM "
        "       OR :EG = 1 AND c.ID_EMITENT IN (SELECT ID_EMITENT FROM EMITENT_GROUP_ITEM WHERE ID_GROUP = :EM))";
    for (const TExactPeriod& period : Periods)
      for (const TItem& item : items)
        for (int emitGroup : {0, 1})
          for (int emitent : Ids(emitGroup ? "SELECT ID FROM EMITENT_GROUP ORDER BY 1" : "SELECT ID FROM EMITENT ORDER BY 1")) {
            SCOPED_TRACE(std::string(period.Name) + ", item " + std::to_string(item.IsGroup) + "/" +
                         std::to_string(item.Emitent) + "/" + std::to_string(item.Pos) + ", issuer " +
                         std::to_string(emitGroup) + "/" + std::to_string(emitent));
            TDBCallResult r = C->CallRoutine(
                "POS_BALANCE_PACK.get_emitents_turnover_on_pos",
                {{"PID_EMITENT", Variant(item.Emitent)}, {"PID_POS", Variant(item.Pos)},
                 {"IS_GROUP", Variant(item.IsGroup)}, {"PDATEOFSTART", Variant(period.Begin)},
                 {"PDATEOFEND", Variant(period.End)}, {"P_IS_EMIT_GR", Variant(emitGroup)},
                 {"P_EMITENT", Variant(emitent)}});
            auto rows = r.TakeCursor();
            size_t n = 0;
            for (; rows->Next(); ++n) {
              // Stops before services[n] would be read past its end if the routine returns too
              // many rows.
              ASSERT_LT(n, services.size());
              const int service = rows->Value(rows->ColumnIndex("ID_SERVICE")).AsInteger();
              EXPECT_EQ(service, services[n]);
              // SUM over no rows is NULL, so for a service without servicings here the routine's
              // AMOUNT must be NULL as well.
              const Variant want = C->Scalar(
                  expected, {{"B", Variant(period.Begin)}, {"E", Variant(period.End)}, {"S", Variant(service)},
                             {"G", Variant(item.IsGroup)}, {"PE", Variant(item.Emitent)}, {"PP", Variant(item.Pos)},
                             {"EG", Variant(emitGroup)}, {"EM", Variant(emitent)}});
              ExpectSame(rows->Value(rows->ColumnIndex("AMOUNT")), want, "AMOUNT");
              // Counts only rows with a figure, apart for outlets (0) and groups (1), so that the
              // final checks can tell that both kinds were really summed.
              if (!want.IsNull()) ++Amounts[item.IsGroup];
            }
            // The loop alone would not notice missing rows at the end of the list.
            EXPECT_EQ(n, services.size());
          }
    EXPECT_GT(Amounts[0], 0) << "some outlet's servicings";
    EXPECT_GT(Amounts[1], 0) << "some outlet group's servicings";
  }

  // The listed outlets: every second one.
  void ListEveryOtherOutlet(const char* type) {
    // Rows of this type are removed first, so a repeated call does not list an outlet twice. Lists
    // of other types stay as they are.
    C->ExecSQL("DELETE FROM X$TEMP_SECONDARY_ID WHERE TYPE = :T", {{"T", Variant(std::string(type))}});
    int k = 0;
    // With outlets A, B, C, D, E, F in this order, k is even for A, C and E, and these are listed.
    // The rest stay unlisted, so a routine that ignored the list would give other figures wherever
    // they have servicings.
    for (auto [e, p] : Pairs("SELECT ID_EMITENT, ID_POS FROM POS ORDER BY 1, 2"))
      if (k++ % 2 == 0)
        C->ExecSQL("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID, SID) VALUES (:T, :I, :S)",
                   {{"T", Variant(std::string(type))}, {"I", Variant(e)}, {"S", Variant(p)}});
  }

  void PosTurnover() {
    // The list must be written before the comparisons, because the expected queries read it under
    // this same type.
    ListEveryOtherOutlet("REP_EMT_POS");
    // Shared by the line count and the sums, so both cover the same servicings: those at the
    // listed outlets of the issuer or issuer group. Here :EM is the outlet's issuer, not the
    // issuer of the card.
    const std::string from =
        " FROM (" + Servicings() +
        ") t JOIN CARD k ON k.ID = t.ID_CARD "
        "WHERE (:G = 0 AND t.ID_EMITENT = :EM "
        "       OR :G = 1 AND t.ID_EMITENT IN (SELECT ID_EMITENT FROM EMITENT_GROUP_ITEM WHERE ID_GROUP = :EM)) "
        "  AND EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID s WHERE s.TYPE = 'REP_EMT_POS' "
        "              AND s.ID = t.ID_EMITENT AND s.SID = t.ID_POS)";
    // Counts the lines the routine should return. With :D = 0 the CASE gives NULL for every card,
    // and DISTINCT treats these as equal, so two cards at one outlet for one service make one
    // line; with :D = 1 they make two.
    const std::string lines =
        "SELECT COUNT(*) FROM (SELECT DISTINCT t.ID_EMITENT, t.ID_POS, t.ID_SERVICE, "
        "CASE WHEN :D = 1 THEN k.GRAFNUM END" + from + ") q";
    // Narrows the same servicings to one returned line. With :D = 0 the card condition is true for
    // every card, so the empty card number in :K does no harm.
    const std::string sums =
        "SELECT ROUND(SUM(t.SGN * t.AMOUNT), 3), ROUND(SUM(t.SGN * t.AFTER_SUMPRICE), 2), "
        "ROUND(SUM(t.SGN * t.AFTER_DISCOUNT), 2), ROUND(SUM(t.SGN * t.POS_SUMPRICE), 2)" + from +
        " AND t.ID_POS = :P AND t.ID_SERVICE = :S AND t.ID_EMITENT = :PE AND (:D = 0 OR k.GRAFNUM = :K)";
    for (const TExactPeriod& period : Periods)
      for (int group : {0, 1})
        for (int detail : {0, 1})
          for (int emitent : Ids(group ? "SELECT ID FROM EMITENT_GROUP ORDER BY 1" : "SELECT ID FROM EMITENT ORDER BY 1")) {
            SCOPED_TRACE(std::string(period.Name) + ", issuer " + std::to_string(group) + "/" +
                         std::to_string(emitent) + ", by card " + std::to_string(detail));
            // These suffice for the line count. Each returned line copies them and adds its own
            // outlet, service, issuer and card for the sums.
            const TDBParams base{{"B", Variant(period.Begin)}, {"E", Variant(period.End)},
                                 {"G", Variant(group)},        {"EM", Variant(emitent)},
                                 {"D", Variant(detail)}};
            TDBCallResult r = C->CallRoutine(
                "EMITENT_BALANCE_PACK.GET_EMITENT_POS_TRN",
                {{"PID_EMITENT", Variant(emitent)}, {"IS_GROUP", Variant(group)},
                 {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                 {"P_DETAIL_CARD", Variant(detail)}, {"P_ONLINE_TRN_TYPE", Variant(0)}});
            auto rows = r.TakeCursor();
            int n = 0;
            while (rows->Next()) {
              ++n;
              auto value = [&](const char* name) { return rows->Value(rows->ColumnIndex(name)); };
              const std::string issuer = value("POS_EMT_ID").AsString();
              // The issuer's ID is read from the brackets that open POS_EMT_ID: in "[12] ..." the
              // closing bracket is at position 3, so substr(1, 2) gives 12. Outlet IDs are matched
              // together with the issuer, as POS is read by both.
              const int pe = std::stoi(issuer.substr(1, issuer.find(']') - 1));
              TDBParams params = base;
              params.push_back({"P", Variant(value("POS_ID").AsInteger())});
              params.push_back({"S", Variant(value("SERVICE_ID").AsInteger())});
              params.push_back({"PE", Variant(pe)});
              // Passed on as it came, NULL included; the next check requires NULL exactly when the
              // lines are not split by card.
              params.push_back({"K", value("CARD_NUM")});
              EXPECT_EQ(value("CARD_NUM").IsNull(), detail == 0);
              auto want = C->OpenQuery(sums, params);
              ASSERT_TRUE(want->Next());
              ExpectSame(value("AMOUNT"), want->Value(0), "AMOUNT");
              ExpectSame(value("SUMPRICE"), want->Value(1), "SUMPRICE");
              ExpectSame(value("DISCONT"), want->Value(2), "DISCONT");
              ExpectSame(value("POS_SUMPRICE"), want->Value(3), "POS_SUMPRICE");
            }
            // The sums above check only the lines that came. The count finds a line that is
            // missing, or one returned twice.
            EXPECT_EQ(n, C->Scalar(lines, base).AsInteger());
            PosLines += n;
          }
    EXPECT_GT(PosLines, 0);
  }

  // A client of two groups is counted in both; its first listed group takes
  // its servicings once.
  void JoinSecondGroup() {
    // Copies the first group's members into the last group, skipping those already there.
    // GroupStatistics needs such clients: if nobody belonged to two groups, the ONCE_ figures
    // could not differ from the plain ones. Call it first.
    C->ExecSQL(
        "INSERT INTO CLIENT_GROUP_ITEM (ID_GROUP, ID_CLIENT) "
        "SELECT (SELECT MAX(ID) FROM CLIENT_GROUP), i.ID_CLIENT FROM CLIENT_GROUP_ITEM i "
        "WHERE i.ID_GROUP = (SELECT MIN(ID) FROM CLIENT_GROUP) "
        "  AND NOT EXISTS (SELECT 1 FROM CLIENT_GROUP_ITEM j WHERE j.ID_CLIENT = i.ID_CLIENT "
        "                  AND j.ID_GROUP = (SELECT MAX(ID) FROM CLIENT_GROUP))");
    ASSERT_GT(C->Scalar("SELECT COUNT(*) FROM (SELECT ID_CLIENT FROM CLIENT_GROUP_ITEM GROUP BY ID_CLIENT "
                        "HAVING COUNT(*) > 1) q")
                  .AsInteger(),
              0);
  }

  struct TStatCase {
    const char* Name;
    bool ListLastGroup;  // only the last client group is listed
    bool DeleteOutlets;  // every other outlet left out
  };

  // Compares each returned line, a client group and a kind of client, with the servicings of its
  // members. Every line is checked twice: the plain figures count a client in each of its groups,
  // the ONCE_ figures only in one.
  void GroupStatistics() {
    C->ExecSQL("DELETE FROM X$TEMP_ID WHERE TYPE = 'EMITENT'");
    // Every issuer is listed, which is why the expected query has no condition on the issuer.
    C->ExecSQL("INSERT INTO X$TEMP_ID (TYPE, ID) SELECT 'EMITENT', ID FROM EMITENT");
    // Written once for all cases; the expected query leaves the listed outlets out only when :D is
    // 1.
    ListEveryOtherOutlet("REP_GR_CLN_STAT_TO_D");
    // The servicings of a line: the group's members (group 0: the clients of
    // no group, none when groups are listed) of the kind; FIRST keeps those
    // whose first listed group it is.
    const std::string from =
        " FROM (" + Servicings() +
        ") t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE c.WHO = :W "
        "  AND (:D = 0 OR NOT EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID s WHERE s.TYPE = 'REP_GR_CLN_STAT_TO_D' "
        "                             AND s.ID = t.ID_EMITENT AND s.SID = t.ID_POS)) "
        "  AND (:G = 0 AND :L = 0 AND NOT EXISTS (SELECT 1 FROM CLIENT_GROUP_ITEM i WHERE i.ID_CLIENT = c.ID) "
        "       OR :G <> 0 AND EXISTS (SELECT 1 FROM CLIENT_GROUP_ITEM i WHERE i.ID_CLIENT = c.ID "
        "                              AND i.ID_GROUP = :G)) "
        "  AND (:FIRST = 0 OR :G = 0 "
        "       OR :G = (SELECT MIN(i.ID_GROUP) FROM CLIENT_GROUP_ITEM i WHERE i.ID_CLIENT = c.ID "
        "                AND (:L = 0 OR i.ID_GROUP = (SELECT MAX(ID) FROM CLIENT_GROUP))))";
    // Take a client of groups 1 and 3, where 3 is the last. With :L = 0 the smallest group is 1,
    // so :FIRST = 1 keeps the client's servicings in group 1 and drops them from group 3. With :L
    // = 1 only group 3 is considered, so they count there.
    const std::string figures =
        "SELECT COUNT(DISTINCT t.ID_CLIENT), COUNT(DISTINCT t.ID_CARD), COUNT(*), ROUND(SUM(t.SGN * t.AMOUNT), 3), "
        "ROUND(SUM(t.SGN * t.BEFORE_SUMPRICE), 2), ROUND(SUM(t.SGN * t.AFTER_DISCOUNT), 2), "
        "ROUND(SUM(t.SGN * t.AFTER_SUMPRICE), 2)" + from;
    // The order must follow the columns of the query above, since k indexes both. The ONCE_
    // columns have the same names after the prefix.
    const char* const names[] = {"COUNT_CLIENT", "CARD_COUNT", "TRN_COUNT", "AMOUNT", "BEFORE_SUMPRICE", "DISCONT",
                                 "AFTER_SUMPRICE"};
    const std::vector<TStatCase> cases{
        {"every group", false, false}, {"the last group listed", true, false}, {"outlets left out", false, true}};
    int onceDiffers = 0;
    for (const TStatCase& c : cases)
      for (const TExactPeriod& period : Periods) {
        SCOPED_TRACE(std::string(c.Name) + ", " + period.Name);
        // The group list is rebuilt for every call, so the case that lists the last group does not
        // affect the next one. An empty list stands for every group.
        C->ExecSQL("DELETE FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GR_CLN_STAT'");
        if (c.ListLastGroup)
          C->ExecSQL("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID) SELECT 'REP_GR_CLN_STAT', MAX(ID) FROM CLIENT_GROUP");
        TDBCallResult r = C->CallRoutine(
            "EMITENT_BALANCE_PACK.GET_STAT_EMITENT_CLNT_BLNC",
            {{"IS_GROUP", Variant(0)}, {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
             {"P_DELETE_POS", Variant(c.DeleteOutlets ? 1 : 0)}, {"P_ONLINE_TRN_TYPE", Variant(0)}});
        auto rows = r.TakeCursor();
        int lines = 0, trns = 0;
        while (rows->Next()) {
          ++lines;
          auto value = [&](const std::string& name) { return rows->Value(rows->ColumnIndex(name)); };
          const int group = value("ID_GROUP").AsInteger();
          const int who = value("TYPE_GROUP").AsInteger();
          SCOPED_TRACE("group " + std::to_string(group) + ", kind " + std::to_string(who));
          // Pass 0 checks the plain columns, pass 1 the ONCE_ columns, with the same query and
          // only :FIRST changed.
          for (int first : {0, 1}) {
            auto want = C->OpenQuery(figures, {{"B", Variant(period.Begin)}, {"E", Variant(period.End)},
                                               {"W", Variant(who)}, {"D", Variant(c.DeleteOutlets ? 1 : 0)},
                                               {"G", Variant(group)}, {"L", Variant(c.ListLastGroup ? 1 : 0)},
                                               {"FIRST", Variant(first)}});
            ASSERT_TRUE(want->Next());
            for (int k = 0; k < 7; ++k) {
              const std::string name = (first ? "ONCE_" : "") + std::string(names[k]);
              const Variant expected = want->Value(k);
              // COUNT gives 0 over no rows but SUM gives NULL, for example when every served
              // member of the last group is counted in an earlier one. The routine's figure must
              // then read as 0, unlike in the outlet checks, where NULL is required.
              if (expected.IsNull())
                EXPECT_NEAR(value(name).AsDouble(), 0, 0.0051) << name;
              else
                ExpectSame(value(name), expected, name.c_str());
            }
            // Column 2 is COUNT(*). Only the plain pass adds to it, or the servicings would be
            // added again from the ONCE_ pass.
            if (first == 0) trns += want->Value(2).AsInteger();
          }
          if (value("ONCE_TRN_COUNT").AsInteger() != value("TRN_COUNT").AsInteger()) ++onceDiffers;
        }
        EXPECT_GT(lines, 0);
        // Every servicing of a listed line's client is on some line.
        EXPECT_GT(trns, 0);
      }
    // Shows that the two sets of columns were told apart: if no line differed, a routine that
    // merely repeated the plain count as ONCE_TRN_COUNT would go unnoticed.
    EXPECT_GT(onceDiffers, 0) << "a client of two groups counts once in the first";
  }

  TDBConnectionPtr C;
  // Indexed by TItem::IsGroup: 0 for single outlets, 1 for outlet groups.
  int Amounts[2] = {0, 0};
  int PosLines = 0;
};

// The demo of these tests: 30 clients, seed 7 (two issuers with clients, six outlets).
const TTestDatabase& TurnoverDatabase() {
  // Built once on the first call and shared by the two tests that do not change the client groups.
  static const TTestDatabase db("issuer_outlet_turnover", 30, 7);
  return db;
}

TEST(IssuerOutletTurnoverRoutines, AnIssuersQuantityAtAnOutletFollowsItsServicings) {
  TIssuerOutletChecks(TurnoverDatabase().Connect()).TurnoverOnPos();
}

TEST(IssuerOutletTurnoverRoutines, TheListedOutletsTurnoverFollowsTheirServicings) {
  TIssuerOutletChecks(TurnoverDatabase().Connect()).PosTurnover();
}

TEST(IssuerOutletTurnoverRoutines, ClientGroupStatisticsFollowTheMembersServicings) {
  // This test has a database of its own, because JoinSecondGroup adds memberships that would
  // otherwise stay in the shared demo.
  TTestDatabase db("issuer_group_statistics", 30, 7);
  TIssuerOutletChecks checks(db.Connect());
  checks.JoinSecondGroup();
  checks.GroupStatistics();
}

TEST(IssuerOutletTurnoverRoutinesPostgres, EveryFigureFollowsTheServicings) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "IOT");
  // All checks run on one schema. JoinSecondGroup comes after the two turnover checks and must
  // come before GroupStatistics.
  TIssuerOutletChecks checks(WritePgDemo(uri, schema, 30, 7));
  checks.TurnoverOnPos();
  checks.PosTurnover();
  checks.JoinSecondGroup();
  checks.GroupStatistics();
}

}  // namespace
