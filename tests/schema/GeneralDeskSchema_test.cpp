// What the general-reports window reads and writes besides the turnovers:
// its lists as it queries them, client groups, and the small calls of
// PARAM_PACK and BALANCEPACK.
#include <gtest/gtest.h>

#include "DemoDatabase.h"

namespace {

// Reads any single number, not just a count: tests below also pass it MIN and MAX queries.
int Count(IDBConnection& c, const std::string& sql, const TDBParams& params = {}) {
  return c.Scalar(sql, params).AsInteger();
}

// Written out again inside ClientList, and the two must stay equal; otherwise the mark made under
// this one would join to nothing and every client would show '-'.
const char* const Guid = "0F572AB2-72DA-11D6-B3C3-008048B74763";

// The client list with its marks and its owners' online card types.
const char* const ClientList =
    "SELECT DECODE(x.guid_service, NULL, '-', '+') AS rcheck, 0 AS predcheck, v.id, v.who, v.in_work, v.name, "
    "v.pasport, v.adress, v.dogovor, v.okpo, v.inn, v.kpp, v.contact_face, v.name_for_report, v.e_mail, "
    "v.rowid_query, v.clienttype, v.block_day, v.block_month, v.rcheck AS RCHECK_1, "
    "NVL(crds.online_cardtype_a, 0) AS online_cardtype_a, NVL(crds.online_cardtype_b, 0) AS online_cardtype_b, "
    "NVL(crds.online_cardtype_c, 0) AS online_cardtype_c, NVL(crds.online_cardtype_d, 0) AS online_cardtype_d, "
    "NVL(crds.online_cardtype_f, 0) AS online_cardtype_f "
    "FROM ZK.V_BGLCLIENT v, ZK.X$ORDER_LINES_REPORT x, "
    "(SELECT t.id_vladeltza, t.id_prinadlejnosti, MAX(DECODE(t.olct, 1, 1, 0)) AS online_cardtype_a, "
    "MAX(DECODE(t.olct, 2, 1, 0)) AS online_cardtype_b, MAX(DECODE(t.olct, 3, 1, 0)) AS online_cardtype_c, "
    "MAX(DECODE(t.olct, 4, 1, 0)) AS online_cardtype_d, MAX(DECODE(t.olct, 6, 1, 0)) AS online_cardtype_f "
    "FROM (SELECT DISTINCT c.id_vladeltza, DECODE(c.id_prinadlejnosti, 2, 1, 3, 0) AS id_prinadlejnosti, "
    "ooc.online_cardtype AS olct FROM ZK.v_zk_onl_cards ooc, ZK.v_drzk_ECFIL012 c "
    "WHERE c.id_karty = ooc.id_karty) t GROUP BY t.id_vladeltza, t.id_prinadlejnosti) crds "
    "WHERE '0F572AB2-72DA-11D6-B3C3-008048B74763' = x.guid_service(+) AND 'OraQuery1' = x.name_query(+) "
    "AND v.rowid_query = x.rowid_query(+) AND crds.id_vladeltza(+) = v.id AND crds.id_prinadlejnosti(+) = v.who "
    "ORDER BY ID";

TEST(GeneralDeskSchema, TheClientListShowsMarksAndOnlineCardTypes) {
  const TTestDatabase db("desk_clients", 12, 5);
  auto c = db.Connect();
  // One mark, on client 2, so the list must show a single '+' among the twelve.
  c->CallRoutinePositional("TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT",
                           {Guid, "OraQuery1", c->Scalar("SELECT ROWID_QUERY FROM CLIENT WHERE ID = 2")});
  auto rows = c->OpenQuery(ClientList);
  int clients = 0;
  while (rows->Next()) {
    ++clients;
    const int id = rows->Value(rows->ColumnIndex("ID")).AsInteger();
    EXPECT_EQ(rows->Value(rows->ColumnIndex("RCHECK")).AsString(), id == 2 ? "+" : "-");
    // The letters do not run on with the numbers: F stands for type 6. Each flag is 1 when the
    // client holds at least one card of the type, however many, and 0 when there is none, also for
    // a client whose outer join finds no cards.
    for (auto [column, type] : {std::pair{"ONLINE_CARDTYPE_A", 1}, {"ONLINE_CARDTYPE_B", 2}, {"ONLINE_CARDTYPE_C", 3},
                                {"ONLINE_CARDTYPE_D", 4}, {"ONLINE_CARDTYPE_F", 6}})
      EXPECT_EQ(rows->Value(rows->ColumnIndex(column)).AsInteger(),
                Count(*c, "SELECT COUNT(*) FROM CARD WHERE ID_CLIENT = :ID AND ONLINE_CARDTYPE = :T",
                      {{"ID", id}, {"T", type}}) > 0 ? 1 : 0)
          << column << " of client " << id;
  }
  // The outer joins must neither drop nor repeat a client. The card types are grouped to one row
  // per owner for this; a row for each type would list a client with two types twice.
  EXPECT_EQ(clients, 12);
}

TEST(GeneralDeskSchema, TheWindowsOtherListsOpen) {
  auto c = DemoDatabase().Connect();
  // Queries as the window sends them, in the old outer join form and in mixed case. It is enough
  // that each one opens and gives a first row; their contents are not compared.
  const char* const queries[] = {
      "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, 0 AS PREDCHECK, G.* FROM ZK.V_GROUP G, "
      "ZK.X$ORDER_LINES_REPORT X WHERE 'G' = X.GUID_SERVICE(+) AND 'oqryClientGroups' = X.NAME_QUERY(+) "
      "AND G.ROWID_QUERY = X.ROWID_QUERY(+) ORDER BY NAME",
      "SELECT cl.id, cl.who, cl.id_group, cl.in_work, cl.NAME, cl.dogovor, cl.inn, cl.kpp, cl.okpo, "
      "cl.name_for_report, cl.e_mail, '+' AS rcheck, cl.clienttype, cl.rowid_query, cl.block_day, cl.block_month "
      "FROM ZK.v_grpclient cl WHERE cl.id_group = 1 AND cl.who = 1",
      "SELECT ID FROM ZK.V_SERVICE",
      "SELECT ID_EMITENT AS ID, ID_POS AS SID FROM ZK.V_POS",
      "SELECT vemp.ID_CHELOVEKA AS ID, vemp.F_I_O, vemp.OPISANIE_DOLJNOSTI AS doljnost FROM ZK.V_EMPLOYE vemp "
      "WHERE vemp.ID_CHELOVEKA = 1",
      "SELECT '-' AS RCHECK, t.*, t.FULLNAME FROM ZK.V_MYTERMINAL t ORDER BY NUM_TERMINAL",
      "SELECT ID, MEASUREMENT, NAME FROM ZK.V_SERVICE ORDER BY ID",
  };
  for (const char* sql : queries) {
    auto rows = c->OpenQuery(sql);
    EXPECT_TRUE(rows->Next()) << sql;
  }
  // The view builds the full name from the terminal's number in brackets, its name and its
  // station.
  EXPECT_EQ(c->Scalar("SELECT FULLNAME FROM V_MYTERMINAL WHERE NUM_TERMINAL = 1 AND ID_POS = 1 AND ID_EMITENT = 1")
                .AsString(),
            "[1] Терминал 1 АЗС №1");
}

// Report 2's chosen services with their units, read under the list's key.
TEST(GeneralDeskSchema, ChosenServicesWithTheirUnits) {
  auto c = DemoDatabase().Connect();
  const std::string key = c->PackageVariable("TEMPORARY_TABLES_PACK", "C$_REP_OBPOUSL_SRV_LIST").AsString();
  // The rows belong to this connection's session, so choosing services here does not disturb other
  // tests on the shared demo.
  for (int id : {3, 7}) c->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {key, id});
  // The key must be bound, as the table holds lists for several purposes. The bind is written in
  // lower case and passed in upper case, so names have to match regardless of case. ORDER BY 1
  // sorts by the service's id, which puts 3 before 7.
  auto rows = c->OpenQuery(
      "SELECT s.id_uslugi, s.nazvanie_uslugi || ' (' || s.ed_izmereniya || ')' AS service "
      "FROM ZK.V_DRZK_ECFIL001 s, ZK.X$TEMP_ID x WHERE s.id_uslugi = x.id AND x.type = :srv_type ORDER BY 1",
      {{"SRV_TYPE", key}});
  std::vector<std::string> services;
  while (rows->Next()) services.push_back(rows->Value(1).AsString());
  EXPECT_EQ(services, (std::vector<std::string>{"АИ-95 (л)", "Мойка (шт)"}));
}

TEST(GeneralDeskSchema, SmallCallsOfTheWindow) {
  auto c = DemoDatabase().Connect();
  // IS_TABLE answers 0 for a name the database does not have, and also for a view such as
  // V_SERVICE below. Tables are found whatever the case of the name, temporary ones included.
  EXPECT_EQ(c->CallRoutine("PARAM_PACK.IS_TABLE", {{"P_TABLE", "ZK_ONL_VCOUPONS_CONFIG"}}).Value("RESULT").AsInteger(), 0);
  for (const char* table : {"client", "X$TEMP_ID", "TRN"})
    EXPECT_EQ(c->CallRoutine("PARAM_PACK.IS_TABLE", {{"P_TABLE", table}}).Value("RESULT").AsInteger(), 1) << table;
  EXPECT_EQ(c->CallRoutine("PARAM_PACK.IS_TABLE", {{"P_TABLE", "V_SERVICE"}}).Value("RESULT").AsInteger(), 0);
  // With no act number stored the routine gives 0, not NULL or an error.
  EXPECT_EQ(c->CallRoutine("BALANCEPACK.get_actual_act_number", {}).Value("RESULT").AsInteger(), 0);
  auto services = c->CallRoutine("PARAM_PACK.GET_ACTIVE_SERVICES", {}).TakeCursor();
  int active = 0;
  while (services->Next()) ++active;
  // The cursor is counted by reading it through, and must hold as many rows as there are services
  // marked active.
  EXPECT_EQ(active, Count(*c, "SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1"));
}

TEST(GeneralDeskSchema, TheActNumberFollowsTheLastAct) {
  // The setting is written, so this needs a database of its own; in the shared one the test above,
  // which expects 0, could fail depending on the order of the tests.
  const TTestDatabase db("desk_acts", 2, 1);
  auto c = db.Connect();
  c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('LAST_ACT_NUMBER', '41')");
  // The number is stored as text and comes back as a number, and it is the last act's own 41, not
  // the next one.
  EXPECT_EQ(c->CallRoutine("BALANCEPACK.get_actual_act_number", {}).Value("RESULT").AsInteger(), 41);
}

// Each test gets a new database, since groups are added, renamed and deleted in it. Group ids and
// members left by one test therefore never reach another.
class ClientGroups : public ::testing::Test {
 protected:
  int Members(int group) { return Count(*C, "SELECT COUNT(*) FROM CLIENT_GROUP_ITEM WHERE ID_GROUP = :G", {{"G", group}}); }
  // Returns the new group's id, which the routine hands back as RESULT and the tests use for all
  // later calls.
  int AddGroup(const std::string& name, int who) {
    return C->CallRoutine("CLIENT_GROUP_PACK.INS_CLIENTGROUP", {{"PWHO", who}, {"PNAME", name}, {"POTMETKA", 0}})
        .Value("RESULT")
        .AsInteger();
  }
  // Any positive answer counts as found; the exact number is not relied on.
  bool Exists(const std::string& name) {
    return C->CallRoutine("CLIENT_GROUP_PACK.CLIENTGROUP_EXIST", {{"PNAME", name}}).Value("RESULT").AsInteger() > 0;
  }
  // A client of the kind in no group, or 0.
  int Loose(int who) {
    // MIN over no rows is NULL, which VarToDefault turns into 0. Callers assert a result above 0
    // before using it, so a demo without such a client fails there and not in a later call.
    return VarToDefault(C->Scalar("SELECT MIN(ID) FROM CLIENT c WHERE WHO = :W AND NOT EXISTS "
                                  "(SELECT 1 FROM CLIENT_GROUP_ITEM gi WHERE gi.ID_CLIENT = c.ID)",
                                  {{"W", who}}),
                        0)
        .AsInteger();
  }

  // Must stand before C: members are built in the order they are declared, and C connects to Db.
  // They are destroyed in reverse, so the connection goes first.
  TTestDatabase Db{"desk_groups", 40, 11};
  TDBConnectionPtr C = Db.Connect();
};

TEST_F(ClientGroups, AddRenameAndFindGroups) {
  // Taken before the group is added, as the new id must be the next after the largest.
  const int before = Count(*C, "SELECT MAX(ID) FROM CLIENT_GROUP");
  const int id = AddGroup("Новая группа", 1);
  EXPECT_EQ(id, before + 1);
  // Names are compared without regard to case, for Cyrillic letters too, and without the blanks
  // around them.
  EXPECT_TRUE(Exists("новая ГРУППА"));
  EXPECT_TRUE(Exists("  Новая группа "));
  EXPECT_FALSE(Exists("Другая группа"));
  // A rename keeps the id: the new name must be found, the old one must not, and the view still
  // shows the kind.
  C->CallRoutine("CLIENT_GROUP_PACK.UPD_CLIENTGROUP", {{"PID_GROUP", id}, {"PWHO", 1}, {"PNAME", "Другая группа"}, {"POTMETKA", 0}});
  EXPECT_TRUE(Exists("Другая группа"));
  EXPECT_FALSE(Exists("Новая группа"));
  EXPECT_EQ(C->Scalar("SELECT WHO FROM V_GROUP WHERE ID = :ID", {{"ID", id}}).AsInteger(), 1);
}

TEST_F(ClientGroups, AClientBelongsToOneGroupOfItsKind) {
  const int group = AddGroup("Фирмы А", 1);
  // A firm in no group is needed, because one that already has a group would be refused.
  const int firm = Loose(1);
  ASSERT_GT(firm, 0);
  // Gives back the number of clients not added, so 0 is the good answer and 1 a refusal.
  auto add = [&](int client, int who) {
    return C->CallRoutine("CLIENT_GROUP_PACK.ADD_IN_GROUP",
                          {{"PID_GROUP", group}, {"PID_CLIENT", client}, {"PWHO", who}})
        .Value("PNOT_ADDED")
        .AsInteger();
  };
  EXPECT_EQ(add(firm, 1), 0);
  EXPECT_EQ(add(firm, 1), 0);  // already there
  EXPECT_EQ(Members(group), 1);
  // A firm that the generator put into some other group; the group made above is excluded, since
  // firm is now in it.
  const int taken = Count(*C, "SELECT MIN(gi.ID_CLIENT) FROM CLIENT_GROUP_ITEM gi JOIN CLIENT c ON c.ID = gi.ID_CLIENT "
                              "WHERE c.WHO = 1 AND gi.ID_GROUP <> :G",
                          {{"G", group}});
  EXPECT_EQ(add(taken, 1), 1);  // in another group
  const int person = Loose(0);
  ASSERT_GT(person, 0);
  // The answer is 0 here although nobody was added, so it does not tell the kinds apart; the count
  // of members that follows does.
  EXPECT_EQ(add(person, 0), 0);  // another kind: not added
  EXPECT_EQ(Members(group), 1);

  C->CallRoutine("CLIENT_GROUP_PACK.REMOVE_FROM_GROUP", {{"PID_GROUP", group}, {"PID_CLIENT", firm}, {"PWHO", 0}});
  EXPECT_EQ(Members(group), 1);  // the kind must match
  C->CallRoutine("CLIENT_GROUP_PACK.REMOVE_FROM_GROUP", {{"PID_GROUP", group}, {"PID_CLIENT", firm}, {"PWHO", 1}});
  EXPECT_EQ(Members(group), 0);
}

TEST_F(ClientGroups, AddAllRemoveAllAndDelete) {
  const int group = AddGroup("Все частные", 0);
  // Both counts are taken before anything is added, because adding the loose clients makes them
  // grouped and would change the expected numbers.
  const int loose = Count(*C, "SELECT COUNT(*) FROM CLIENT c WHERE WHO = 0 AND NOT EXISTS "
                              "(SELECT 1 FROM CLIENT_GROUP_ITEM gi WHERE gi.ID_CLIENT = c.ID)");
  const int grouped = Count(*C, "SELECT COUNT(DISTINCT gi.ID_CLIENT) FROM CLIENT_GROUP_ITEM gi "
                                "JOIN CLIENT c ON c.ID = gi.ID_CLIENT WHERE c.WHO = 0");
  // With no loose or no grouped clients one half of the rule would go untested.
  ASSERT_GT(loose, 0);
  ASSERT_GT(grouped, 0);
  auto addAll = [&] {
    return C->CallRoutine("CLIENT_GROUP_PACK.ADD_ALL_IN_GROUP", {{"PID_GROUP", group}, {"PWHO", 0}})
        .Value("PNOT_ADDED")
        .AsInteger();
  };
  // Only loose clients of the kind go in. With 12 loose and 5 in other groups the answer is 5 not
  // added and the group has 12 members.
  EXPECT_EQ(addAll(), grouped);
  EXPECT_EQ(Members(group), loose);
  // The group's own members are not counted as refused: in the same example the answer is again 5,
  // not 17.
  EXPECT_EQ(addAll(), grouped);  // a second time changes nothing
  EXPECT_EQ(Members(group), loose);
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM v_grpclient WHERE ID_GROUP = :G AND WHO = 0", {{"G", group}}), loose);

  C->CallRoutine("CLIENT_GROUP_PACK.REMOVE_ALL_FROM_GROUP", {{"PID_GROUP", group}, {"PWHO", 1}});
  EXPECT_EQ(Members(group), loose);  // the group's kind must match
  C->CallRoutine("CLIENT_GROUP_PACK.REMOVE_ALL_FROM_GROUP", {{"PID_GROUP", group}, {"PWHO", 0}});
  EXPECT_EQ(Members(group), 0);

  // Group 1 comes from the generator and has members, so its deletion shows what happens to them.
  const int other = 1;
  ASSERT_GT(Members(other), 0);
  const int who = C->Scalar("SELECT WHO FROM CLIENT_GROUP WHERE ID = 1").AsInteger();
  // The kind is 0 or 1, so 1 - who is the other one, and a deletion under the wrong kind must
  // leave the group whole.
  C->CallRoutine("CLIENT_GROUP_PACK.DEL_CLIENTGROUP", {{"PID_GROUP", other}, {"PWHO", 1 - who}});
  EXPECT_GT(Members(other), 0);
  C->CallRoutine("CLIENT_GROUP_PACK.DEL_CLIENTGROUP", {{"PID_GROUP", other}, {"PWHO", who}});
  // Deleting a group takes its membership rows with it, then the next check shows that the group's
  // own row is gone too.
  EXPECT_EQ(Members(other), 0);
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM CLIENT_GROUP WHERE ID = 1"), 0);
}

}  // namespace
