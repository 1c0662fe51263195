// The outlet turnover routines of POS_BALANCE_PACK over the demo, record by
// record: the client groups' turnover at every outlet group
// (GET_GROUP_POS_GROUP_CLIENT), the postponed top-ups at every outlet and
// outlet group (GET_POS_POSTPONED_ADD) and the clients' servicings there
// (GET_POS_CLIENT_BALANCE, GET_POS_EXTCLIENT_BALANCE) and by client kind
// (GET_POS_CLIENT_BALANCE_3), by the first ten services
// (GET_POS_CLIENT_BALANCE_2) and by terminal shift (GET_POS_WITH_WORK), and
// the agent's form 6 per outlet group (ZK_AGENT_PACK), each line against TRN
// or POSTPONED_ADD and the group tables, within periods that start and end at
// exact times, on SQLite and on PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgTestDatabase.h"
#include "SysUtils.h"

namespace {

// The sign the turnovers carry: a servicing is a write-off when the centre's
// own issuer marks it so.
const char* const Sign =
    "(SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT o "
    "WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1))";

// One choice of client groups to run the report with. Name goes into failure messages, while
// Listed is pasted as text behind a WHERE on CLIENT_GROUP in two places: the INSERT that fills the
// routine's list and the subquery of the expected SQL. Its columns therefore stand without an
// alias.
struct TGroupCase {
  const char* Name;
  const char* Listed;  // the client groups listed, as SQL over CLIENT_GROUP
};

// The two middle cases split the groups between them, and the last leaves the list empty, so the
// routine must then return no line: the expected query gives none and the closing check on the
// cursor fails on any.
const TGroupCase GroupCases[] = {
    {"every client group", "1 = 1"},
    {"all but the first", "ID > (SELECT MIN(ID) FROM CLIENT_GROUP)"},
    {"the first alone", "ID = (SELECT MIN(ID) FROM CLIENT_GROUP)"},
    {"none", "1 = 0"},
};

// Compares routines with plain SQL on one connection. A check fills the selection lists a routine
// reads, opens its own query over the source tables, calls the routine and walks both cursors in
// step, so the order of rows is tested as well as their values. Lines counts the rows compared,
// which lets a test tell a real match from two empty results.
class TOutletChecks {
 public:
  explicit TOutletChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  // An outlet (Group 0) or an outlet group (Group 1, its key as Pos).
  struct TPlace {
    // Places() fills these by position, so their order matters. An outlet is known by Emitent and
    // Pos together. A group leaves Emitent and Filial at 0 and carries POS_GROUP.ID in Pos.
    int Group, Emitent, Filial, Pos;
  };

  // Reads the groups into memory, so the cursor is gone before the callers run their own
  // statements in a loop over the result. The name is kept because the client group check compares
  // it with the one the routine returns.
  std::vector<std::pair<int, std::string>> OutletGroups() {
    std::vector<std::pair<int, std::string>> groups;
    auto rows = C->OpenQuery("SELECT ID, NAME FROM POS_GROUP ORDER BY ID");
    while (rows->Next()) groups.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsString()});
    return groups;
  }

  // Per outlet group, the listed client groups' members' servicings and
  // returns at its outlets by client group and service.
  void CheckClientGroups() {
    const auto groups = OutletGroups();
    for (const TGroupCase& c : GroupCases) {
      // The list outlives one pass of the loop, so the rows of the previous case must go before
      // the next are put in. The TYPE condition leaves the other lists in the table alone.
      C->ExecSQL("DELETE FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GROUP_CLIENT'");
      // SID takes the group's WHO, so the list holds the kind of each group next to its key.
      C->ExecSQL(std::string("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID, SID) "
                             "SELECT 'REP_GROUP_CLIENT', ID, WHO FROM CLIENT_GROUP WHERE ") + c.Listed);
      // Both ends of a period are inclusive in the expected SQL (>= and <=), so a servicing at
      // exactly Begin or End belongs to it.
      for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
        for (const auto& [group, groupName] : groups) {
          SCOPED_TRACE(std::string(period.Name) + ", " + c.Name + ", outlet group " + std::to_string(group));
          const TDBParams binds{{"G", Variant(group)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
          // A membership counts only when the group's WHO equals the client's, and a client in two
          // listed groups gives its turnover to both. The discount is the outlet's sum less the
          // sum after discount: with 100 and 95 and a sign of -1 the line reads -100, -5 and -95.
          // Groups sort by name, with the ID parting equal names so that the order is fixed.
          auto want = C->OpenQuery(
              std::string("SELECT g.ID, t.ID_SERVICE, s.NAME || ' (' || s.MEASUREMENT || ')', ") +
                  "SUM(t.AMOUNT) * " + Sign + ", SUM(t.POS_SUMPRICE) * " + Sign +
                  ", SUM(t.POS_SUMPRICE - t.AFTER_SUMPRICE) * " + Sign + ", SUM(t.AFTER_SUMPRICE) * " + Sign +
                  " FROM TRN t JOIN CLIENT k ON k.ID = t.ID_CLIENT"
                  " JOIN CLIENT_GROUP_ITEM ci ON ci.ID_CLIENT = t.ID_CLIENT"
                  " JOIN CLIENT_GROUP g ON g.ID = ci.ID_GROUP AND g.WHO = k.WHO"
                  " JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS"
                  " JOIN SERVICE s ON s.ID = t.ID_SERVICE"
                  " WHERE gi.ID_GROUP = :G AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E"
                  " AND g.ID IN (SELECT ID FROM CLIENT_GROUP WHERE " + c.Listed + ")"
                  " GROUP BY g.ID, g.NAME, t.ID_SERVICE, s.NAME, s.MEASUREMENT ORDER BY g.NAME, g.ID, t.ID_SERVICE",
              binds);
          // The call passes just the outlet group and the period. The client groups have no
          // parameter here and are given through the REP_GROUP_CLIENT rows, which is why those are
          // written first.
          TDBCallResult r = C->CallRoutine("POS_BALANCE_PACK.GET_GROUP_POS_GROUP_CLIENT",
                                           {{"PID_GRPOS", Variant(group)}, {"PDATEOFSTART", Variant(period.Begin)},
                                            {"PDATEOFEND", Variant(period.End)}});
          // Checked outside the loop over lines, so the name must come back even when the group
          // has no turnover or no client group is listed.
          EXPECT_EQ(r.Value("P_POSGROUPNAME").AsString(), groupName);
          auto got = r.TakeCursor();
          // Columns are found by name, so the routine may return them in another order without
          // upsetting the comparison.
          auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
          while (want->Next()) {
            // ASSERT leaves the whole method here, since without a current row the reads below
            // would have nothing to compare. The EXPECT lines let the walk go on and report
            // further differences.
            ASSERT_TRUE(got->Next()) << "a line is missing";
            EXPECT_EQ(value("ID_GROUP_CLIENT").AsInteger(), want->Value(0).AsInteger());
            EXPECT_EQ(value("ID_SERVICE").AsInteger(), want->Value(1).AsInteger());
            EXPECT_EQ(value("SERVICE").AsString(), want->Value(2).AsString());
            // The slack is half of the last decimal plus a little: 0.00051 for quantities to three
            // decimals, 0.0051 for money to two. An expected 1.2345 matches a returned 1.235, but
            // not 1.236.
            EXPECT_NEAR(value("AMOUNT").AsDouble(), want->Value(3).AsDouble(), 0.00051);
            EXPECT_NEAR(value("BEFORE_SUMPRICE").AsDouble(), want->Value(4).AsDouble(), 0.0051);
            EXPECT_NEAR(value("DISCONT").AsDouble(), want->Value(5).AsDouble(), 0.0051);
            EXPECT_NEAR(value("AFTER_SUMPRICE").AsDouble(), want->Value(6).AsDouble(), 0.0051);
            ++Lines;
          }
          // The loop stops at the end of the expected rows, so this extra step is what catches
          // lines the routine adds after them.
          EXPECT_FALSE(got->Next()) << "a line too many";
        }
    }
  }

  // Per outlet (IS_GROUP 0) and per outlet group (1), its postponed top-ups.
  void CheckPostponed() {
    const std::vector<TPlace> places = Places();
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const TPlace& p : places) {
        // A group prints as 0 and its key, for example "outlet group 0/3", because its Emitent is
        // 0.
        SCOPED_TRACE(std::string(period.Name) + (p.Group ? ", outlet group " : ", outlet ") +
                     std::to_string(p.Emitent) + "/" + std::to_string(p.Pos));
        const std::string where = OutletOf(p, "a");
        TDBParams binds{{"P", Variant(p.Pos)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
        // The condition for a group has no :M placeholder, so the issuer is bound for a single
        // outlet alone. The other checks that use OutletOf do the same.
        if (!p.Group) binds.push_back({"M", Variant(p.Emitent)});
        // The client is taken from the card, not from the top-up row. Neither Sign nor a filter on
        // the operation applies: amounts are compared as POSTPONED_ADD stores them. The row ID
        // comes last in the order to part top-ups of one service at one terminal and time.
        auto want = C->OpenQuery(
            "SELECT k.ID_CLIENT, a.DATEOF, a.NUM_TERMINAL, k.GRAFNUM, a.ID_SERVICE, a.AMOUNT, a.PRICE, a.SUMPRICE "
            "FROM POSTPONED_ADD a JOIN CARD k ON k.ID = a.ID_CARD WHERE " + where +
                " AND a.DATEOF >= :B AND a.DATEOF <= :E ORDER BY a.NUM_TERMINAL, a.ID_SERVICE, a.DATEOF, a.ID",
            binds);
        // One routine serves both sorts of place: IS_GROUP tells whether PID_POS is an outlet's
        // number or a group's key, and for a group the issuer and branch go in as 0.
        TDBCallResult r = C->CallRoutine(
            "POS_BALANCE_PACK.GET_POS_POSTPONED_ADD",
            {{"PID_EMITENT", Variant(p.Emitent)}, {"PID_FILIAL", Variant(p.Filial)}, {"PID_POS", Variant(p.Pos)},
             {"IS_GROUP", Variant(p.Group)}, {"PDATEOFSTART", Variant(period.Begin)},
             {"PDATEOFEND", Variant(period.End)}});
        auto got = r.TakeCursor();
        auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
        while (want->Next()) {
          ASSERT_TRUE(got->Next()) << "a top-up is missing";
          EXPECT_EQ(value("ID_CLIENT").AsInteger(), want->Value(0).AsInteger());
          // Times come back as doubles through two different paths, so they are compared with a
          // small slack and not for equality.
          EXPECT_NEAR(value("DATEOF").AsDateTime(), want->Value(1).AsDateTime(), 1e-6);
          EXPECT_EQ(value("TERMINAL").AsInteger(), want->Value(2).AsInteger());
          EXPECT_EQ(value("CARDGRAFNUM").AsString(), want->Value(3).AsString());
          EXPECT_EQ(value("ID_SERVICE").AsInteger(), want->Value(4).AsInteger());
          EXPECT_NEAR(value("AMOUNT").AsDouble(), want->Value(5).AsDouble(), 0.00051);
          EXPECT_NEAR(value("PRICE").AsDouble(), want->Value(6).AsDouble(), 0.0051);
          EXPECT_NEAR(value("SUMPRICE").AsDouble(), want->Value(7).AsDouble(), 0.0051);
          ++Lines;
        }
        EXPECT_FALSE(got->Next()) << "a top-up too many";
      }
  }

  // Per outlet and per outlet group, every servicing and return of the own
  // clients (GET_POS_CLIENT_BALANCE) and of the other issuers' clients
  // (GET_POS_EXTCLIENT_BALANCE), in either order; and each outlet's rows of
  // the query for every outlet listed (GET_POS_CLIENT_BALANCE_RANGE). In the
  // winter the own clients are also narrowed to the one of the page's list.
  void CheckClientTurnover() {
    std::vector<TPlace> places = Places();
    // The outlet list is written once and serves each period, routine and sort below. Groups are
    // left out of it because a row is an issuer and outlet pair (ID and SID), which a group does
    // not have.
    C->ExecSQL("DELETE FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_POS_TRN_LIST'");
    for (const TPlace& p : places)
      if (!p.Group)
        C->ExecSQL("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID, SID) VALUES ('REP_POS_TRN_LIST', :M, :P)",
                   {{"M", Variant(p.Emitent)}, {"P", Variant(p.Pos)}});
    // The smallest own client with at least one row in TRN, so that the narrowed pass does not
    // pick a client who was never serviced.
    const int listed = C->Scalar("SELECT MIN(c.ID) FROM CLIENT c JOIN EMITENT ce ON ce.ID = c.ID_EMITENT "
                                 "WHERE ce.IS_OWN = 1 AND EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CLIENT = c.ID)")
                           .AsInteger();
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const bool narrowed : {false, true}) {
        // Leaves three passes: winter with no list, winter narrowed, and summer with no list.
        if (narrowed && std::string(period.Name) != WinterPeriod.Name) continue;
        // Cleared in each pass, because an empty list stands for no narrowing: the expected query
        // then has no condition on the client.
        C->ExecSQL("DELETE FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLN_TURN_LIST'");
        if (narrowed)
          C->ExecSQL("INSERT INTO X$TEMP_CLIENT_NAME (TYPE, ID, NAME) VALUES ('REP_CLN_TURN_LIST', :C, 'x')",
                     {{"C", Variant(listed)}});
        for (const char* routine : {"GET_POS_CLIENT_BALANCE", "GET_POS_EXTCLIENT_BALANCE"})
          for (const char* sort : {"SERVICE", "CLIENT"}) {
            // Kept as text since it is pasted into the SQL as the value of IS_OWN; the range query
            // gets the same choice as a number through P_OWN.
            const std::string own = std::string(routine) == "GET_POS_CLIENT_BALANCE" ? "1" : "0";
            // One cursor per routine and sort, opened at the first outlet and then read on across
            // the loop over places, so each outlet continues where the one before it stopped.
            std::unique_ptr<IDBCursor> range;
            for (const TPlace& p : places) {
              SCOPED_TRACE(std::string(period.Name) + (narrowed ? ", one own client listed, " : ", ") + routine +
                           " by " + sort + (p.Group ? ", outlet group " : ", outlet ") + std::to_string(p.Emitent) +
                           "/" + std::to_string(p.Pos));
              // The caption is both an output column and a sort key, so services sort by their
              // text and not by ID. A service A measured in l reads "A (l)".
              const std::string service = "s.NAME || ' (' || s.MEASUREMENT || ')'";
              const std::string order = std::string(sort) == "CLIENT" ? "c.NAME, " + service : service + ", c.NAME";
              TDBParams binds{{"P", Variant(p.Pos)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
              if (!p.Group) binds.push_back({"M", Variant(p.Emitent)});
              // A function and not a cursor, because an outlet's expected rows are needed twice,
              // for the routine's own cursor and for its part of the range cursor, and reading
              // them through uses a cursor up.
              auto want = [&] {
                // The last column is the tax contained in the price: 120 at a rate of 20 gives 120
                // * 20 / 120 = 20, before the sign. A service with no row in SERVICE_VAT stays in
                // through the LEFT JOIN and gives 0. The listed client narrows the own clients'
                // query alone, so the list must leave the other issuers' routine unaffected.
                return C->OpenQuery(
                    "SELECT t.ID_SERVICE, " + service + ", t.AMOUNT * " + Sign + ", t.AFTER_PRICE, t.BEFORE_SUMPRICE * " +
                        Sign + ", t.AFTER_DISCOUNT * " + Sign + ", t.AFTER_SUMPRICE * " + Sign +
                        ", t.POS_SUMPRICE * " + Sign + ", c.NAME, k.OWNER, t.NUM_TERMINAL, t.DATEOF, t.OPERATION, "
                        "k.GRAFNUM, t.AFTER_SUMPRICE * " + Sign + " * COALESCE(v.RATE, 0) / (COALESCE(v.RATE, 0) + 100) "
                        "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN CARD k ON k.ID = t.ID_CARD "
                        "JOIN SERVICE s ON s.ID = t.ID_SERVICE JOIN EMITENT ce ON ce.ID = c.ID_EMITENT "
                        "LEFT JOIN SERVICE_VAT v ON v.ID_SERVICE = t.ID_SERVICE WHERE " + OutletOf(p, "t") +
                        " AND t.OPERATION IN (1, 4) AND ce.IS_OWN = " + own +
                        (narrowed && own == "1" ? " AND t.ID_CLIENT = " + std::to_string(listed) : std::string()) +
                        " AND t.DATEOF >= :B AND t.DATEOF <= :E ORDER BY " + order + ", t.DATEOF, t.ID",
                    binds);
              };
              TDBCallResult r = C->CallRoutine(
                  std::string("POS_BALANCE_PACK.") + routine,
                  {{"PID_EMITENT", Variant(p.Emitent)}, {"PID_FILIAL", Variant(p.Filial)}, {"PID_POS", Variant(p.Pos)},
                   {"IS_GROUP", Variant(p.Group)}, {"PDATEOFSTART", Variant(period.Begin)},
                   {"PDATEOFEND", Variant(period.End)}, {"PSORT", Variant(std::string(sort))},
                   {"P_ORDER_BY", Variant(1)}});
              // With no place given, the whole cursor must match this place's rows. The temporary
              // cursors live until the end of the statement, so the references stay valid during
              // the call.
              CheckServicings(*want(), *r.TakeCursor(), nullptr);
              if (p.Group) continue;
              // The range query's rows come outlet by outlet, in the order
              // of the places.
              if (!range) {
                // A row held over from the previous cursor must not count for the new one, or the
                // first step would read a current row before any had been fetched.
                FHeld = false;
                range = C->CallRoutine("POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE_RANGE",
                                       {{"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                                        {"PSORT", Variant(std::string(sort))}, {"P_OWN", Variant(std::stoi(own))}})
                            .TakeCursor();
              }
              // Compares the same outlet again within the shared cursor, so an outlet's servicing
              // adds to Lines twice.
              CheckServicings(*want(), *range, &p);
            }
            // The cursor is opened at an outlet and not at a group, so it is null here if the
            // database has no outlets.
            ASSERT_TRUE(range);
            // After the last outlet nothing may be left, neither a row already fetched and held
            // nor one still to fetch. The held flag is tested first, so no further row is fetched
            // when one is waiting.
            EXPECT_FALSE(FHeld || range->Next()) << "a servicing of no listed outlet";
          }
      }
    // The client list is emptied so that it does not narrow what is run later on this connection.
    C->ExecSQL("DELETE FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLN_TURN_LIST'");
  }

  // The rows of Got (of the place At alone, its rows next in Got, when
  // given) are those of Want.
  void CheckServicings(IDBCursor& Want, IDBCursor& Got, const TPlace* At) {
    // Looks at the current row of Got, so it also serves to peek at a row before it is known whose
    // it is.
    auto value = [&Got](const char* name) { return Got.Value(Got.ColumnIndex(name)); };
    // Steps to the next row of this place. Say the range cursor holds two rows of outlet A and one
    // of C, with B between them empty. For A the third step meets C's row, holds it and returns
    // false. For B the held row is looked at, does not match and is held again, so B counts as
    // empty. For C the held row is taken as its first.
    auto next = [&] {
      if (!At) return Got.Next();
      // Peek the range cursor: a row of the next outlet stays for it.
      if (FHeld) {
        FHeld = false;
      } else if (!Got.Next()) {
        return false;
      }
      // Both numbers are compared, since outlets of two issuers may share an ID_POS.
      if (value("ID_EMITENT").AsInteger() == At->Emitent && value("ID_POS").AsInteger() == At->Pos) return true;
      FHeld = true;
      return false;
    };
    while (Want.Next()) {
      // Leaves just this method, so the caller goes on to its next comparison.
      ASSERT_TRUE(next()) << "a servicing is missing";
      EXPECT_EQ(value("ID_SERVICE").AsInteger(), Want.Value(0).AsInteger());
      EXPECT_EQ(value("SERVICE").AsString(), Want.Value(1).AsString());
      EXPECT_NEAR(value("AMOUNT").AsDouble(), Want.Value(2).AsDouble(), 0.00051);
      EXPECT_NEAR(value("PRICE").AsDouble(), Want.Value(3).AsDouble(), 0.0051);
      EXPECT_NEAR(value("BEFORE_SUMPRICE").AsDouble(), Want.Value(4).AsDouble(), 0.0051);
      EXPECT_NEAR(value("DISCONT").AsDouble(), Want.Value(5).AsDouble(), 0.0051);
      EXPECT_NEAR(value("AFTER_SUMPRICE").AsDouble(), Want.Value(6).AsDouble(), 0.0051);
      EXPECT_NEAR(value("TERMINAL_SUMPRICE").AsDouble(), Want.Value(7).AsDouble(), 0.0051);
      EXPECT_EQ(value("CLIENT_NAME").AsString(), Want.Value(8).AsString());
      EXPECT_EQ(value("CARD_HOLDER").AsString(), Want.Value(9).AsString());
      EXPECT_EQ(value("ID_TERMINAL").AsInteger(), Want.Value(10).AsInteger());
      EXPECT_NEAR(value("DATEOF").AsDateTime(), Want.Value(11).AsDateTime(), 1e-6);
      // The expected query keeps operations 1 and 4 alone, so whatever is not 1 here is a return.
      EXPECT_EQ(value("OPERATION").AsString(), Want.Value(12).AsInteger() == 1 ? "Обслуживание" : "Возврат");
      EXPECT_EQ(value("GRAF_NUM").AsString(), Want.Value(13).AsString());
      EXPECT_NEAR(value("AFTER_SUMNDS").AsDouble(), Want.Value(14).AsDouble(), 0.0051);
      ++Lines;
    }
    // For the range cursor this step does more than check for surplus rows: it moves on to the
    // next outlet's first row and holds it. It therefore runs for an outlet with no servicings
    // too.
    EXPECT_FALSE(next()) << "a servicing too many";
  }

  // Per outlet and outlet group and service, each client's quantity and
  // cost under its kind (20 own firms, 30 own private persons, 99 the other
  // issuers'), and again under 25 or 35 for the members of the firm group or
  // the group of private persons chosen.
  void CheckClientKinds() {
    const std::vector<TPlace> places = Places();
    std::vector<int> services;
    // Services are taken from the turnover itself, so one that was never sold is not tried.
    auto rows = C->OpenQuery("SELECT DISTINCT ID_SERVICE FROM TRN ORDER BY ID_SERVICE");
    while (rows->Next()) services.push_back(rows->Value(0).AsInteger());
    // The chosen groups are the smallest key of each kind, WHO 1 for firms and 0 for private
    // persons.
    const int firms = int(C->Scalar("SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 1").AsInteger());
    const int persons = int(C->Scalar("SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 0").AsInteger());
    const TExactPeriod& period = SummerPeriod;
    for (int service : services)
      for (const TPlace& p : places) {
        SCOPED_TRACE("service " + std::to_string(service) + (p.Group ? ", outlet group " : ", outlet ") +
                     std::to_string(p.Emitent) + "/" + std::to_string(p.Pos));
        TDBParams binds{{"P", Variant(p.Pos)}, {"S", Variant(service)}, {"F", Variant(firms)},
                        {"R", Variant(persons)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
        if (!p.Group) binds.push_back({"M", Variant(p.Emitent)});
        // Both halves of the UNION use this text, so a client's line by kind and its line by group
        // membership cover the same servicings. The named binds occur twice in the statement for
        // that reason.
        const std::string mine = "t.ID_SERVICE = :S AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E AND " +
                                 OutletOf(p, "t");
        // An own firm in the chosen firm group with quantities 10 and 5 gets two lines of 15, one
        // under 20 and one under 25. Another issuer's member of that group gets 99 and 25, since
        // the second half does not ask about the issuer. UNION ALL is needed because UNION would
        // merge servicings with equal figures into one.
        auto want = C->OpenQuery(
            "SELECT r.ID, r.KIND, SUM(r.AMOUNT) * " + std::string(Sign) + ", SUM(r.SUMPRICE) * " + Sign +
                " FROM (SELECT c.ID, CASE WHEN e.IS_OWN = 0 THEN 99 WHEN c.WHO = 1 THEN 20 ELSE 30 END AS KIND, "
                "c.NAME, t.AMOUNT, t.AFTER_SUMPRICE AS SUMPRICE FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                "JOIN EMITENT e ON e.ID = c.ID_EMITENT WHERE " + mine +
                " UNION ALL SELECT c.ID, CASE WHEN c.WHO = 1 THEN 25 ELSE 35 END, c.NAME, t.AMOUNT, t.AFTER_SUMPRICE "
                "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN CLIENT_GROUP_ITEM gc ON gc.ID_CLIENT = c.ID "
                "WHERE " + mine + " AND ((c.WHO = 1 AND gc.ID_GROUP = :F) OR (c.WHO = 0 AND gc.ID_GROUP = :R))"
                " AND EXISTS (SELECT 1 FROM CLIENT_GROUP g WHERE g.ID = gc.ID_GROUP AND g.WHO = c.WHO)) r"
                " GROUP BY r.ID, r.KIND, r.NAME ORDER BY r.KIND, r.NAME, r.ID",
            binds);
        TDBCallResult r = C->CallRoutine(
            "POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE_3",
            {{"PID_EMITENT", Variant(p.Emitent)}, {"PID_FILIAL", Variant(p.Filial)}, {"PID_POS", Variant(p.Pos)},
             {"IS_GROUP", Variant(p.Group)}, {"PID_UCLIENT", Variant(firms)}, {"PID_FCLIENT", Variant(persons)},
             {"PID_SERVICE", Variant(service)}, {"PDATEOFSTART", Variant(period.Begin)},
             {"PDATEOFEND", Variant(period.End)}});
        auto got = r.TakeCursor();
        auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
        while (want->Next()) {
          ASSERT_TRUE(got->Next()) << "a client is missing";
          EXPECT_EQ(value("CLIENT_ID").AsInteger(), want->Value(0).AsInteger());
          EXPECT_EQ(value("KIND").AsInteger(), want->Value(1).AsInteger());
          EXPECT_NEAR(value("AMOUNT").AsDouble(), want->Value(2).AsDouble(), 0.00051);
          EXPECT_NEAR(value("SUMPRICE").AsDouble(), want->Value(3).AsDouble(), 0.0051);
          ++Lines;
        }
        EXPECT_FALSE(got->Next()) << "a client too many";
      }
  }

  // Per outlet and outlet group, each client's quantity and cost in the
  // first ten active services (the n-th by number), paid from the service's
  // own purse and otherwise (GET_POS_CLIENT_BALANCE_2), for own clients,
  // other issuers' clients or both.
  void CheckClientsByService() {
    const std::vector<TPlace> places = Places();
    std::map<int, int> place;  // active service -> its place among them
    // Places follow the ID among active services: active IDs 3, 5 and 9 take places 1, 2 and 3. An
    // inactive service gets no place and does not shift the others.
    auto services = C->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    while (services->Next()) place.emplace(services->Value(0).AsInteger(), int(place.size()) + 1);
    const std::pair<int, int> kinds[] = {{1, 0}, {0, 1}, {1, 1}};  // own, other
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const auto& [own, other] : kinds)
        for (const TPlace& p : places) {
          SCOPED_TRACE(std::string(period.Name) + ", own " + std::to_string(own) + ", other " +
                       std::to_string(other) + (p.Group ? ", outlet group " : ", outlet ") +
                       std::to_string(p.Emitent) + "/" + std::to_string(p.Pos));
          TDBParams binds{{"P", Variant(p.Pos)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
          if (!p.Group) binds.push_back({"M", Variant(p.Emitent)});
          // Gives "1" for own clients, "0" for the other issuers' and "0, 1" for both, as the
          // contents of an IN list.
          std::string issuers = own && other ? "0, 1" : own ? "1" : "0";
          // Payments are folded into two sorts, ID_PAY 1 and all the rest, so a client has at most
          // two rows per service. Sorting by client name and ID keeps a client's rows together,
          // which the loop below relies on.
          auto rows = C->OpenQuery(
              "SELECT c.ID, t.ID_SERVICE, CASE WHEN t.ID_PAY = 1 THEN 1 ELSE 0 END, SUM(t.AMOUNT) * " +
                  std::string(Sign) + ", SUM(t.AFTER_SUMPRICE) * " + Sign +
                  " FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT"
                  " WHERE " + OutletOf(p, "t") + " AND t.OPERATION IN (1, 4) AND ce.IS_OWN IN (" + issuers +
                  ") AND t.DATEOF >= :B AND t.DATEOF <= :E"
                  " GROUP BY c.ID, c.NAME, t.ID_SERVICE, CASE WHEN t.ID_PAY = 1 THEN 1 ELSE 0 END"
                  " ORDER BY c.NAME, c.ID",
              binds);
          // Per client in the routine's order, its 40 figures: quantity and
          // cost by place, from its own purse and then otherwise.
          std::vector<std::pair<int, std::vector<double>>> want;
          while (rows->Next()) {
            const auto n = place.find(rows->Value(1).AsInteger());
            // Skipped before the client is entered, so a client who used nothing but inactive
            // services or ones beyond the tenth is not expected in the routine's result at all.
            if (n == place.end() || n->second > 10) continue;
            const int client = rows->Value(0).AsInteger();
            // A change of client starts a new set of zeros, so services the client did not use are
            // expected as 0.
            if (want.empty() || want.back().first != client) want.push_back({client, std::vector<double>(40, 0.0)});
            // The 40 figures lie in four tens: cost and then quantity from the own purse, cost and
            // then quantity otherwise. Place 3 paid otherwise gives 20 + 3 - 1 = 22, so its cost
            // goes to 22 and its quantity to 32, where the comparison below reads them as n + 19
            // and n + 29.
            const int at = (rows->Value(2).AsInteger() == 1 ? 0 : 20) + n->second - 1;
            want.back().second[at + 10] += rows->Value(3).AsDouble();
            want.back().second[at] += rows->Value(4).AsDouble();
          }
          TDBCallResult r = C->CallRoutine(
              "POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE_2",
              {{"PID_EMITENT", Variant(p.Emitent)}, {"PID_FILIAL", Variant(p.Filial)}, {"PID_POS", Variant(p.Pos)},
               {"IS_GROUP", Variant(p.Group)}, {"PDATEOFSTART", Variant(period.Begin)},
               {"PDATEOFEND", Variant(period.End)}, {"P_USE_OWN_CLIENTS", Variant(own)},
               {"P_USE_OTHER_CLIENTS", Variant(other)}});
          auto got = r.TakeCursor();
          auto value = [&got](const std::string& name) { return got->Value(got->ColumnIndex(name.c_str())); };
          for (const auto& [client, figures] : want) {
            ASSERT_TRUE(got->Next()) << "client " << client << " is missing";
            // Stops on a different client, since comparing forty figures of two different clients
            // would only bury the real difference.
            ASSERT_EQ(value("CLIENT_ID").AsInteger(), client);
            for (int n = 1; n <= 10; ++n) {
              const std::string k = std::to_string(n);
              // The columns with L hold what was paid from the own purse, those without it the
              // rest.
              EXPECT_NEAR(value("SUMPRICE_L" + k).AsDouble(), figures[n - 1], 0.0051) << "service " << n;
              EXPECT_NEAR(value("AMOUNT_L" + k).AsDouble(), figures[n + 9], 0.00051) << "service " << n;
              EXPECT_NEAR(value("SUMPRICE_" + k).AsDouble(), figures[n + 19], 0.0051) << "service " << n;
              EXPECT_NEAR(value("AMOUNT_" + k).AsDouble(), figures[n + 29], 0.00051) << "service " << n;
            }
            ++Lines;
          }
          EXPECT_FALSE(got->Next()) << "a client too many";
        }
  }

  // Per outlet and outlet group, every servicing and return by terminal and
  // shift (GET_POS_WITH_WORK): own clients (2) or all (3), and only the
  // listed clients when some are listed by kind and name.
  void CheckShifts() {
    const std::vector<TPlace> places = Places();
    struct TListCase {
      // Goes into failure messages only.
      const char* Name;
      // Null means no list. The text is used in both the INSERT and the expected query, so both
      // must call the table l.
      const char* Listed;  // clients listed, as SQL over CLIENT l
    };
    // The second case takes the firms whose ID is at most 12 above the smallest client ID: if that
    // is 1, IDs 1 to 13.
    const TListCase lists[] = {{"no list", nullptr},
                               {"the first firms listed", "l.WHO = 1 AND l.ID <= (SELECT MIN(ID) + 12 FROM CLIENT)"}};
    const TExactPeriod& period = SummerPeriod;
    for (const TListCase& list : lists) {
      C->ExecSQL("DELETE FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_POS_TRN_WRLPR_CL'");
      // In these rows ID is a code of the kind, 2 for a firm and 3 for a private person, and not
      // the client's key. The client itself is given by NAME.
      if (list.Listed)
        C->ExecSQL(std::string("INSERT INTO X$TEMP_CLIENT_NAME (TYPE, ID, NAME) SELECT 'REP_POS_TRN_WRLPR_CL', "
                               "CASE WHEN l.WHO = 1 THEN 2 ELSE 3 END, l.NAME FROM CLIENT l WHERE ") + list.Listed);
      for (int type : {2, 3})
        for (const TPlace& p : places) {
          SCOPED_TRACE(std::string(list.Name) + ", type " + std::to_string(type) +
                       (p.Group ? ", outlet group " : ", outlet ") + std::to_string(p.Emitent) + "/" +
                       std::to_string(p.Pos));
          TDBParams binds{{"P", Variant(p.Pos)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
          if (!p.Group) binds.push_back({"M", Variant(p.Emitent)});
          const std::string service = "s.NAME || ' (' || s.MEASUREMENT || ')'";
          // A listed client is matched by kind and name, as the window lists it.
          const std::string listed =
              list.Listed ? std::string(" AND EXISTS (SELECT 1 FROM CLIENT l WHERE l.NAME = c.NAME AND l.WHO = c.WHO"
                                        " AND ") + list.Listed + ")"
                          : "";
          // Two clients of one kind and name both match a listed one, and EXISTS keeps a servicing
          // single even then. A servicing needs a shift to appear, as WORKLINE is an inner join.
          // Shifts sort by opening time within a terminal, and their ID parts those opened at the
          // same moment. Quantities and sums carry the sign, prices do not.
          auto want = C->OpenQuery(
              "SELECT t.ID_CLIENT, c.WHO, t.ID_SERVICE, " + service + ", t.AFTER_PRICE, t.AMOUNT * " + Sign +
                  ", t.BEFORE_SUMPRICE * " + Sign + ", t.AFTER_DISCOUNT * " + Sign + ", t.AFTER_SUMPRICE * " + Sign +
                  ", t.NUM_TERMINAL, w.ID, w.NAME, t.DATEOF, k.GRAFNUM, t.POS_PRICE, t.POS_SUMPRICE * " + Sign +
                  ", t.OPERATION FROM TRN t JOIN WORKLINE w ON w.ID = t.ID_WORKLINE"
                  " JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT"
                  " JOIN CARD k ON k.ID = t.ID_CARD JOIN SERVICE s ON s.ID = t.ID_SERVICE WHERE " +
                  OutletOf(p, "t") + " AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E" +
                  (type == 2 ? " AND ce.IS_OWN = 1" : "") + listed +
                  " ORDER BY t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, w.DATE_OPEN, w.ID, " + service +
                  ", t.DATEOF, t.ID",
              binds);
          // Unlike the other outlet routines called here, this one is passed no branch.
          TDBCallResult r = C->CallRoutine(
              "POS_BALANCE_PACK.GET_POS_WITH_WORK",
              {{"PID_EMITENT", Variant(p.Emitent)}, {"PID_POS", Variant(p.Pos)}, {"IS_GROUP", Variant(p.Group)},
               {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
               {"PSELECT_TYPE", Variant(type)}, {"P_SHOW_PRICE", Variant(1)}});
          auto got = r.TakeCursor("DATASET");
          auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
          while (want->Next()) {
            ASSERT_TRUE(got->Next()) << "a servicing is missing";
            EXPECT_EQ(value("ID_CLIENT").AsInteger(), want->Value(0).AsInteger());
            EXPECT_EQ(value("WHO").AsInteger(), want->Value(1).AsInteger());
            EXPECT_EQ(value("ID_SERVICE").AsInteger(), want->Value(2).AsInteger());
            EXPECT_EQ(value("SERVICE").AsString(), want->Value(3).AsString());
            EXPECT_NEAR(value("PRICE").AsDouble(), want->Value(4).AsDouble(), 0.0051);
            EXPECT_NEAR(value("AMOUNT").AsDouble(), want->Value(5).AsDouble(), 0.00051);
            EXPECT_NEAR(value("BEFORE_SUMPRICE").AsDouble(), want->Value(6).AsDouble(), 0.0051);
            EXPECT_NEAR(value("DISCOUNT").AsDouble(), want->Value(7).AsDouble(), 0.0051);
            EXPECT_NEAR(value("AFTER_SUMPRICE").AsDouble(), want->Value(8).AsDouble(), 0.0051);
            EXPECT_EQ(value("TERMINAL").AsInteger(), want->Value(9).AsInteger());
            EXPECT_EQ(value("ID_WORKLINE").AsInteger(), want->Value(10).AsInteger());
            EXPECT_EQ(value("WORKLINE_NAME").AsString(), want->Value(11).AsString());
            EXPECT_NEAR(value("TRN_DATETIME").AsDateTime(), want->Value(12).AsDateTime(), 1e-6);
            EXPECT_EQ(value("CARD_NUMBER").AsString(), want->Value(13).AsString());
            EXPECT_NEAR(value("TERM_PRICE").AsDouble(), want->Value(14).AsDouble(), 0.0051);
            EXPECT_NEAR(value("POS_SUMPRICE").AsDouble(), want->Value(15).AsDouble(), 0.0051);
            EXPECT_EQ(value("OPERATION").AsString(), want->Value(16).AsInteger() == 1 ? "Обслуживание" : "Возврат");
            ++Lines;
          }
          EXPECT_FALSE(got->Next()) << "a servicing too many";
        }
    }
    // Emptied for the same reason as before the first case: rows left here would stand for a
    // choice of clients.
    C->ExecSQL("DELETE FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_POS_TRN_WRLPR_CL'");
  }

  // Per outlet group, the agent's form 6 (ZK_AGENT_PACK): sales by client,
  // outlet, service and prices, for own clients, other issuers' clients or
  // both, at the outlets' or the clients' prices before the discount, and
  // only the listed own clients when some are listed.
  void CheckAgentForm6() {
    struct TCase {
      int Other, Self, PosPrice;
      // Pasted into two statements that both name the table c. It restricts own clients alone, so
      // in the last case the other issuers' firms still appear.
      const char* Listed;  // own clients listed (private persons), as SQL over CLIENT c
    };
    const TCase cases[] = {{0, 1, 0, nullptr},
                           {1, 1, 1, nullptr},
                           {1, 0, 0, nullptr},
                           {1, 1, 0, "c.WHO = 0"}};
    const TExactPeriod& period = SummerPeriod;
    // The service list is emptied as well, because the expected query takes every service.
    C->ExecSQL("DELETE FROM X$SELECT_OBJECT WHERE NAME IN ('AGENT_ZK_CLIENTS', 'AGENT_ZK_SRV_LIST')");
    for (const TCase& k : cases) {
      C->ExecSQL("DELETE FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'");
      if (k.Listed)
        C->ExecSQL(std::string("INSERT INTO X$SELECT_OBJECT (NAME, ID, KIND) SELECT 'AGENT_ZK_CLIENTS', c.ID, c.WHO "
                               "FROM CLIENT c WHERE ") + k.Listed);
      for (const auto& [group, groupName] : OutletGroups()) {
        SCOPED_TRACE("other " + std::to_string(k.Other) + ", self " + std::to_string(k.Self) + ", outlet price " +
                     std::to_string(k.PosPrice) + (k.Listed ? ", listed" : "") + ", outlet group " +
                     std::to_string(group));
        // The chosen column is selected, grouped and sorted by, so the three uses must share one
        // text. Sales at two prices before the discount make two lines even for the same client,
        // outlet and service.
        const std::string before = k.PosPrice ? "t.POS_PRICE" : "t.BEFORE_PRICE";
        const std::string beforeSum = k.PosPrice ? "t.POS_SUMPRICE" : "t.BEFORE_SUMPRICE";
        // The sums of money in kopecks: a line's sum is exactly the double
        // nearest the decimal, from either engine.
        auto kopecks = [](const std::string& column) { return "SUM(ROUND(" + column + " * 100))"; };
        // At the outlet's prices the discount is a difference of two sums, so the query puts it in
        // brackets before applying the sign. With 10000 and 9500 and a sign of -1 that gives -500;
        // without the brackets the sign would reach the second sum alone and give 19500.
        const std::string discount = k.PosPrice ? kopecks("t.POS_SUMPRICE") + " - " + kopecks("t.AFTER_SUMPRICE")
                                                : kopecks("t.AFTER_DISCOUNT");
        // The two flags become constant comparisons such as 1 = 1 or 0 = 1, which switch each half
        // of the OR on or off. The query wraps the whole in brackets so that the OR does not
        // escape the conditions on group and period.
        std::string clients = "(ce.IS_OWN = 1 AND " + std::to_string(k.Self) + " = 1" +
                              (k.Listed ? std::string(" AND ") + k.Listed : "") + ") OR (ce.IS_OWN = 0 AND " +
                              std::to_string(k.Other) + " = 1)";
        // The rate is taken through MAX because it is not among the grouped columns, while the
        // service is, so a line has one service's rate. Outlets sort by ID_POS before ID_EMITENT
        // here, the reverse of Places().
        auto want = C->OpenQuery(
            "SELECT c.ID, t.ID_EMITENT, t.ID_POS, t.ID_SERVICE, " + before + ", t.AFTER_PRICE, SUM(t.AMOUNT) * " +
                Sign + ", " + kopecks(beforeSum) + " * " + Sign + ", " + kopecks("t.AFTER_SUMPRICE") + " * " + Sign +
                ", (" + discount + ") * " + Sign + ", p.NAME, SUM(t.AFTER_SUMPRICE) * " + Sign +
                " * MAX(COALESCE(sv.RATE, 0)) / (MAX(COALESCE(sv.RATE, 0)) + 100)"
                " FROM TRN t JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS"
                " JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS"
                " JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT"
                " LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = t.ID_SERVICE"
                " WHERE gi.ID_GROUP = :G AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E AND (" +
                clients + ") GROUP BY c.ID, c.NAME, t.ID_EMITENT, t.ID_POS, p.NAME, t.ID_SERVICE, " + before +
                ", t.AFTER_PRICE ORDER BY c.NAME, c.ID, t.ID_POS, t.ID_EMITENT, t.ID_SERVICE, " + before +
                ", t.AFTER_PRICE",
            {{"G", Variant(group)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
        TDBCallResult r = C->CallRoutine(
            "ZK_AGENT_PACK.GET_GRPOS_PRICE_BALANCE_FORM_6",
            {{"PID_GROUP", Variant(group)}, {"PID_GROUP_EMIT", Variant(-1)}, {"STARTDATE", Variant(period.Begin)},
             {"FINISHDATE", Variant(period.End)}, {"P_INCLUDE_OTHER", Variant(k.Other)},
             {"P_INCLUDE_SELF", Variant(k.Self)}, {"P_USE_POS_PRICE", Variant(k.PosPrice)}});
        auto got = r.TakeCursor("DATASET");
        auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
        while (want->Next()) {
          ASSERT_TRUE(got->Next()) << "a line is missing";
          EXPECT_EQ(value("ID_CLIENT").AsInteger(), want->Value(0).AsInteger());
          EXPECT_EQ(value("ID_EMITENT").AsInteger(), want->Value(1).AsInteger());
          EXPECT_EQ(value("ID_POS").AsInteger(), want->Value(2).AsInteger());
          EXPECT_EQ(value("ID_SERVICE").AsInteger(), want->Value(3).AsInteger());
          EXPECT_NEAR(value("BEFORE_PRICE").AsDouble(), want->Value(4).AsDouble(), 0.0051);
          EXPECT_NEAR(value("PRICE").AsDouble(), want->Value(5).AsDouble(), 0.0051);
          EXPECT_NEAR(value("AMOUNT").AsDouble(), want->Value(6).AsDouble(), 0.00051);
          // Exact equality is meant for these three sums, unlike the prices and the tax: whole
          // kopecks divided by 100 give the double nearest the decimal, and the routine must
          // return that same double.
          EXPECT_EQ(value("BEFORE_SUMPRICE").AsDouble(), want->Value(7).AsDouble() / 100);
          EXPECT_EQ(value("SUMPRICE").AsDouble(), want->Value(8).AsDouble() / 100);
          EXPECT_EQ(value("DISCONT").AsDouble(), want->Value(9).AsDouble() / 100);
          EXPECT_EQ(value("POS_NAME").AsString(), want->Value(10).AsString());
          EXPECT_NEAR(value("SUM_NDS").AsDouble(), want->Value(11).AsDouble(), 0.0051);
          ++Lines;
        }
        EXPECT_FALSE(got->Next()) << "a line too many";
      }
    }
    // Leaves no chosen clients behind, as an empty list stands for all own clients.
    C->ExecSQL("DELETE FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'");
  }

  TDBConnectionPtr C;
  // Grows over all checks run on one object and is not reset between them, so a test that runs
  // several must compare it before and after each.
  int Lines = 0;
  bool FHeld = false;  // the range cursor's current row is the next place's, not read yet

 private:
  // Every outlet (Group 0) and every outlet group (Group 1, its key as Pos).
  std::vector<TPlace> Places() {
    std::vector<TPlace> places;
    // The range cursor in CheckClientTurnover is read in step with this order. If the two
    // differed, a row would be held for a later place and the outlets passed over would seem to
    // have servicings missing.
    auto outlets = C->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      places.push_back({0, outlets->Value(0).AsInteger(), outlets->Value(1).AsInteger(), outlets->Value(2).AsInteger()});
    // Groups come after the outlets, with the group's key where an outlet has its number.
    for (const auto& [group, name] : OutletGroups()) places.push_back({1, 0, 0, group});
    return places;
  }
  // The condition that a row of Alias stands at the place (binds :M, :P).
  static std::string OutletOf(const TPlace& p, const std::string& Alias) {
    // Alias is put in as text and must name a table with ID_EMITENT and ID_POS. EXISTS is used for
    // a group instead of a join, so the condition filters rows and cannot multiply them. Both
    // forms contain no OR at the top level and can be joined to other conditions with AND. For an
    // outlet with Emitent 2 and Pos 7 the condition on t is "t.ID_EMITENT = :M AND t.ID_POS = :P",
    // with 2 and 7 bound.
    return p.Group ? "EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P AND gi.ID_EMITENT = " + Alias +
                         ".ID_EMITENT AND gi.ID_POS = " + Alias + ".ID_POS)"
                   : Alias + ".ID_EMITENT = :M AND " + Alias + ".ID_POS = :P";
  }
};

const TTestDatabase& OutletDatabase() {
  // Built on the first call and then shared by the SQLite tests of this program run, each of which
  // opens a connection of its own. The numbers 30 and 11 are the Size and Seed the PostgreSQL test
  // gives its demo, and should change together with them.
  static const TTestDatabase db("outlet_routines", 30, 11);
  return db;
}

TEST(OutletTurnoverRoutines, ClientGroupsTakeTheirMembersTurnoverAtEveryOutletGroup) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckClientGroups();
  // Without this the test would also pass if both the query and the routine returned nothing.
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutines, EveryOutletAndOutletGroupListsItsPostponedTopUps) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckPostponed();
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutines, EveryOutletAndOutletGroupListsItsClientsServicings) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckClientTurnover();
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutines, EveryOutletAndServiceListsItsClientsByKind) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckClientKinds();
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutines, EveryOutletAndOutletGroupListsItsClientsByTheFirstTenServices) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckClientsByService();
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutines, EveryOutletAndOutletGroupListsItsServicingsByShift) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckShifts();
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutines, EveryOutletGroupListsTheAgentsSalesByClient) {
  TOutletChecks checks(OutletDatabase().Connect());
  checks.CheckAgentForm6();
  EXPECT_GT(checks.Lines, 0);
}

TEST(OutletTurnoverRoutinesPostgres, TheClientGroupsTopUpsAndServicingsAsOnSQLite) {
  // The macro brings uri into scope, so it has to stand before everything that uses it.
  ZK_REQUIRE_PG(uri);
  // Declared before the checks, so it is destroyed after them and their hold on the connection is
  // released first.
  TPgTestSchema schema(uri, "OTR");
  TDemoOptions options;
  options.Size = 30;
  options.Seed = 11;
  options.Schema = schema.Name();
  WriteDemoDatabase(uri, options);
  // The schema goes into the connection's URI, which lets the same unqualified table names in the
  // checks find the demo just written there.
  TOutletChecks checks(DBConnect(PgUriWith(uri, "schema=" + schema.Name())));
  checks.CheckClientGroups();
  // Lines keeps growing, so the count is saved after each check and the next must exceed it. If a
  // check compared nothing, the count would stay the same and the strict comparison would fail,
  // which a single test against 0 at the end would miss.
  const int groupLines = checks.Lines;
  EXPECT_GT(groupLines, 0);
  checks.CheckPostponed();
  const int topUpLines = checks.Lines;
  EXPECT_GT(topUpLines, groupLines);
  checks.CheckClientTurnover();
  const int servicingLines = checks.Lines;
  EXPECT_GT(servicingLines, topUpLines);
  checks.CheckClientKinds();
  const int kindLines = checks.Lines;
  EXPECT_GT(kindLines, servicingLines);
  checks.CheckClientsByService();
  const int serviceLines = checks.Lines;
  EXPECT_GT(serviceLines, kindLines);
  checks.CheckShifts();
  const int shiftLines = checks.Lines;
  EXPECT_GT(shiftLines, serviceLines);
  checks.CheckAgentForm6();
  EXPECT_GT(checks.Lines, shiftLines);
}

}  // namespace
