// Agent report form 6 over the demo database: a record per client, outlet,
// service and price; the own and other issuers' clients by their switches;
// the services' summary from the summed sums; the records numbered in the
// order client, outlet, service; the signatories' defaults.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "MessageBoxService.h"
#include "AgentTestSupport.h"
#include "OutletReportTest.h"
#include "uAgent6.h"

namespace {

// The function-local static is built on the first call and kept until the process ends, so the
// cost of making the demo database is paid once however many tests run.
const TTestDatabase& Database() {
  static const TTestDatabase db("odagent6", 30, 11);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;

// Sets a prepared report against figures read straight from the tables through FDb, so the
// expected values do not pass through the module under test.
class Agent6Test : public AgentTest::TModuleFixture {
 protected:
  Agent6Test() : TModuleFixture(Database()) {}
  // The client switches, the grouping and the period are all set before Prepare, and the tests
  // read DS right after it. Each call points FReport at the newest module, so use the pointer
  // returned last.
  TdmAgent6* Make(bool Own, bool Other) {
    auto* m = TEXLBaseMGComReportDM::CreateEx<TdmAgent6>(nullptr, &FSession, "ZK", FGroups.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    m->IncludeOwnClients = Own;
    m->IncludeOtherClients = Other;
    m->SetByGroup(true);
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return m;
  }
  // Where is glued on behind the last condition, so it must be empty or begin with " AND"; it may
  // use the aliases v, gi, c and e. The join to POS_GROUP_ITEM counts a sale once per group its
  // outlet belongs to. IS_OWN is that of the client's issuer, not the outlet's.
  double Sales(const std::string& Where) {
    auto q = FDb->OpenQuery(
        "SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
        "v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT e ON e.ID = "
        "c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" + Where,
        {{"B", double(Begin)}, {"E", double(End)}});
    return q->Next() ? q->Value(0).AsDouble() : 0;
  }
  // Walks DS from the first record and leaves it at Eof, so call First again before reading
  // fields.
  static double Total(TDataSet* DS, const char* Field) {
    double total = 0;
    for (DS->First(); !DS->Eof(); DS->Next()) total += DS->FieldByName(Field)->AsFloat();
    return total;
  }
  // A field missing from the dictionary gives "(none)", which keeps it apart from one that is
  // present but empty.
  std::string Dict(TdmAgent6* m, const char* Name) {
    const TEXLReportField* field = m->exlrptMain->Dictionary().FindField(Name);
    return field ? field->Value : std::string("(none)");
  }

  TScriptedMessageBoxes FBoxes;
};

// Own clients, other issuers' clients or both: the sales of those clients
// at the groups' outlets.
TEST_F(Agent6Test, TheClientSwitchesChooseTheSales) {
  struct TCase {
    bool Own, Other;
    const char* Where;
  };
  // The same period is run three times with a new module each time; only the switches and the
  // matching SQL condition differ.
  for (const TCase& c : {TCase{true, true, ""}, TCase{true, false, " AND e.IS_OWN = 1"},
                         TCase{false, true, " AND e.IS_OWN = 0"}}) {
    auto* m = Make(c.Own, c.Other);
    EXPECT_NEAR(Total(m->DS, "SUMPRICE"), Sales(c.Where), 0.005) << c.Own << c.Other;
  }
  // Without such sales the third case would compare zero with zero, and the first two would expect
  // the same figure.
  EXPECT_NE(Sales(" AND e.IS_OWN = 0"), 0) << "the demo has other issuers' clients at the outlets";
}

// The summary: one record per group, currency and service, its discount
// percentage from the summed sums; the records numbered in DS's order.
TEST_F(Agent6Test, TheSummaryAddsUpPerServiceAndTheRecordsAreNumbered) {
  auto* m = Make(true, true);
  ASSERT_GT(m->DS->RecordCount(), 1);
  // Called before either data set is walked, as the loops below move the cursors of both DS and
  // cdsServiceDS.
  m->BuildServiceSummary();
  std::map<std::tuple<int, double, std::string>, std::tuple<double, double, double>> expected;
  int number = 0;
  std::string previous;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    // operator[] starts a new key with three zeros, and the names are references into the map, so
    // the additions below accumulate in place.
    auto& [amount, before, after] = expected[{m->DS->FieldByName("ID")->AsInteger(),
                                              m->DS->FieldByName("CURRENCY_CODE")->AsFloat(),
                                              m->DS->FieldByName("ID_USLUGI")->AsString()}];
    amount += m->DS->FieldByName("AMOUNT")->AsFloat();
    before += m->DS->FieldByName("BEFORE_SUMPRICE")->AsFloat();
    after += m->DS->FieldByName("SUMPRICE")->AsFloat();
    // The numbers start at 1 and run on without a gap, not starting again at a new group.
    EXPECT_EQ(m->DS->FieldByName("id_record")->AsInteger(), ++number);
    // In the order group, client (name, then key), outlet (number, then issuer), service.
    char key[400];
    // Zero padding makes the text order of the keys follow the numeric one: 00000009 sorts before
    // 00000010, while "9" would sort after "10". Equal neighbours are allowed below, because
    // records that differ only in price share a key.
    std::snprintf(key, sizeof key, "%08d|%s|%08d|%08d|%08d|%s", m->DS->FieldByName("ID")->AsInteger(),
                  m->DS->FieldByName("Client_name")->AsString().c_str(), m->DS->FieldByName("ID_CLIENT")->AsInteger(),
                  m->DS->FieldByName("ID_POS")->AsInteger(), m->DS->FieldByName("ID_EMITENT")->AsInteger(),
                  m->DS->FieldByName("ID_USLUGI")->AsString().c_str());
    EXPECT_LE(previous, std::string(key));
    previous = key;
  }
  // A service left out of the summary shows in this count; a line with no records behind it fails
  // the key lookup below.
  EXPECT_EQ(m->cdsServiceDS->RecordCount(), int(expected.size()));
  for (m->cdsServiceDS->First(); !m->cdsServiceDS->Eof(); m->cdsServiceDS->Next()) {
    const auto key = std::make_tuple(m->cdsServiceDS->FieldByName("ID")->AsInteger(),
                                     m->cdsServiceDS->FieldByName("ID_CURRENCY")->AsFloat(),
                                     m->cdsServiceDS->FieldByName("ID_Uslugi")->AsString());
    // Stops the test here, since at() would throw on an unknown key.
    ASSERT_TRUE(expected.count(key));
    const auto [amount, before, after] = expected.at(key);
    EXPECT_NEAR(m->cdsServiceDS->FieldByName("Amount")->AsFloat(), amount, 1e-6);
    EXPECT_NEAR(m->cdsServiceDS->FieldByName("After_Sumprice")->AsFloat(), after, 1e-6);
    // Worked from the sums, not averaged over records: 300 before and 290 after give 3.333
    // percent, scaled to 333.3, rounded to 333 and returned as 3.33. A zero sum before the
    // discount counts as 0 percent. The tolerance lets the last hundredth differ by one.
    const double discount = before == 0 ? 0 : std::nearbyint((before - after) / before * 100 * 100) / 100;
    EXPECT_NEAR(m->cdsServiceDS->FieldByName("Discont")->AsFloat(), discount, 0.0100001);
    // With a zero amount there is no average price to work out, so the division is skipped.
    if (amount != 0) {
      EXPECT_NEAR(m->cdsServiceDS->FieldByName("after_price")->AsFloat(), std::nearbyint(after / amount * 100) / 100,
                  1e-6);
    }
  }
}

// The signatories: each record carries its group's head and chief
// accountant as the demo names them.
TEST_F(Agent6Test, TheRecordsCarryTheirGroupsSignatories) {
  auto* m = Make(true, true);
  ASSERT_GT(m->DS->RecordCount(), 0);
  std::set<int> seen;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const int group = m->DS->FieldByName("ID")->AsInteger();
    // The values are read by position below, so the order of the columns here must match the
    // indexes 0 to 5.
    auto g = FDb->OpenQuery(
        "SELECT COALESCE(HEAD_MANAGER_POSITION, ''), COALESCE(HEAD_MANAGER_FIO, ''), "
        "COALESCE(HEAD_MANAGER_FIO_RP, ''), COALESCE(HEAD_MANAGER_DOC, ''), "
        "COALESCE(GENERAL_CONTROLLER_POSITION, ''), COALESCE(GENERAL_CONTROLLER_FIO, '') FROM V_POSGROUP WHERE ID = :G",
        {{"G", Variant(group)}});
    ASSERT_TRUE(g->Next());
    // A blank name would be replaced by a default, as the next test shows, and the comparison with
    // the table would no longer hold.
    ASSERT_FALSE(g->Value(1).AsString().empty()) << "the demo names every group's head";
    EXPECT_EQ(m->DS->FieldByName("job_Principal")->AsString(), g->Value(0).AsString()) << group;
    // The two name fields carry a closing slash after the stored name; the other four are expected
    // exactly as stored.
    EXPECT_EQ(m->DS->FieldByName("PrincipalName")->AsString(), g->Value(1).AsString() + "/") << group;
    EXPECT_EQ(m->DS->FieldByName("mng_Principal")->AsString(), g->Value(2).AsString()) << group;
    EXPECT_EQ(m->DS->FieldByName("dgv_principal")->AsString(), g->Value(3).AsString()) << group;
    EXPECT_EQ(m->DS->FieldByName("buh_job_principal")->AsString(), g->Value(4).AsString()) << group;
    EXPECT_EQ(m->DS->FieldByName("buh_principal")->AsString(), g->Value(5).AsString() + "/") << group;
    seen.insert(group);
  }
  // With one group alone, a report that gave every record the same signatories would pass.
  EXPECT_GT(seen.size(), 1u);
}

// The signatories: blanks take their defaults (the groups' signatories
// blanked for this run).
TEST_F(Agent6Test, BlankSignatoriesTakeTheirDefaults) {
  // The demo's signatories come back after the run whatever it ends with.
  static constexpr std::array<const char*, 6> Columns{"HEAD_MANAGER_FIO", "HEAD_MANAGER_POSITION", "HEAD_MANAGER_FIO_RP",
                                                      "HEAD_MANAGER_DOC", "GENERAL_CONTROLLER_FIO",
                                                      "GENERAL_CONTROLLER_POSITION"};
  // The destructor also runs when a failed ASSERT returns early. Db refers to the fixture's own
  // connection, which outlives this local object.
  struct TRestore {
    TDBConnectionPtr& Db;
    std::vector<std::pair<int, std::vector<std::string>>> Rows;
    ~TRestore() {
      for (const auto& [id, values] : Rows)
        for (size_t i = 0; i < Columns.size(); ++i)
          Db->ExecSQL(std::string("UPDATE POS_GROUP_INFO SET ") + Columns[i] + " = :V WHERE ID_GROUP = :G",
                      {{"V", values[i]}, {"G", id}});
    }
  } restore{FDb, {}};
  // Builds both lists from Columns: "ID_GROUP, COALESCE(HEAD_MANAGER_FIO, ''), ..." for the SELECT
  // and "HEAD_MANAGER_FIO = '', ..." for the UPDATE, with no comma before its first item.
  std::string list = "ID_GROUP", blank;
  for (const char* c : Columns) {
    list += std::string(", COALESCE(") + c + ", '')";
    blank += std::string(blank.empty() ? "" : ", ") + c + " = ''";
  }
  auto saved = FDb->OpenQuery("SELECT " + list + " FROM POS_GROUP_INFO");
  while (saved->Next()) {
    std::vector<std::string> values;
    // Column 0 is the group's key, so the saved values start at 1; they keep the order of Columns,
    // which the destructor relies on to write each one back to its place.
    for (size_t i = 0; i < Columns.size(); ++i) values.push_back(saved->Value(int(i) + 1).AsString());
    restore.Rows.emplace_back(saved->Value(0).AsInteger(), values);
  }
  // There is no WHERE, so every group is blanked. This must come after the loop that saves the
  // rows and before Make, which prepares the report from them.
  FDb->ExecSQL("UPDATE POS_GROUP_INFO SET " + blank);
  auto* m = Make(true, true);
  EXPECT_EQ(m->GetTitle().rfind("Отчет Агента", 0), 0u) << m->GetTitle();
  EXPECT_EQ(m->BuhJobPrincipal, "Главный бухгалтер");
  EXPECT_EQ(m->JobPrincipal, "Руководитель");
  // With no name stored, thirty spaces stand in front of the slash.
  EXPECT_EQ(m->BuhPrincipal, std::string(30, ' ') + "/");
  EXPECT_FALSE(Dict(m, "buh_job").empty());
  EXPECT_NE(Dict(m, "MNG_JOB"), "");
  EXPECT_EQ(Dict(m, "BeginDate"), DateToStr(Begin));
  EXPECT_EQ(Dict(m, "AgentName").back(), '/');
}

}  // namespace
