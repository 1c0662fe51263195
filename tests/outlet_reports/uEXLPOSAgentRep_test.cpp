// The agent turnover report over the demo database: its rows against the
// servicings of the group's outlets, the agent's fee per outlet with and
// without compensations, the fee in words and the saved sheet.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLPOSAgentRep.h"
#include "uINIConfig.h"

namespace {

// Checks an agent's fee report for the first quarter against SQL over a database shared by the
// tests here. SetUp lists the outlet groups in FRows, and Make takes the percent and the choice of
// base, then prepares the report, so both are fixed before the rows exist. The fee belongs to an
// outlet but is repeated on each of its rows, so the tests first gather rows by group, issuer and
// outlet number. A separate test covers the words for amounts, which the dataset check uses as
// well.
const TTestDatabase& Database() {
  static const TTestDatabase db("odagent", 30, 11);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 1, 1);
// Runs to the last millisecond of 31 March, because the queries compare with <= and would
// otherwise lose that day's servicings.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

// The tail of a query, to be put after a SELECT list. An outlet is matched to its group by issuer
// and number together, since the number alone does not identify it.
const char* const GroupSales =
    " FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS"
    " WHERE gi.ID_GROUP = :G AND v.DATEOF >= :B AND v.DATEOF <= :E";

class AgentTurnoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    for (auto [name, type, size] :
         {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 160}, {"ID", ftInteger, 0}, {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
    auto groups = FDb->OpenQuery("SELECT ID, NAME, ID_FIRM FROM V_POSGROUP ORDER BY ID");
    // The caption is the ID in brackets followed by the name, so group 3 called North becomes "[3]
    // North".
    while (groups->Next()) {
      FRows->AppendRecord({"+", "[" + VarToStr(groups->Value(0)) + "] " + VarToStr(groups->Value(1)), groups->Value(0),
                           groups->Value(2)});
      FGroups.push_back(groups->Value(0).AsInteger());
    }
  }
  // Binds the group along with the period, so it suits queries that end in GroupSales.
  double Scalar(const std::string& Sql, int Group) {
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}, {"G", double(Group)}}).AsDouble();
  }
  // The rows in FRows are groups and not single outlets, hence SetByGroup(true). The new report
  // replaces the one in FReport, and the returned pointer is to be used only while that holds it.
  TEXLPOSAgentRep* Make(double Percent, bool WithoutCompensations) {
    auto* module = TEXLBaseMGComReportDM::CreateEx<TEXLPOSAgentRep>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    module->AgentPercent = Percent;
    module->WithoutCompensations = WithoutCompensations;
    module->SetByGroup(true);
    module->SetTitle("Отчет агента");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return module;
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  std::vector<int> FGroups;
  IEXLReportDMPtr FReport;
};

// Per group its rows add up to the group's sales; every row of an outlet
// carries the outlet's fee: the percent of its sales, or of its own costs
// without compensations, and of their VAT.
TEST_F(AgentTurnoverTest, FeePerOutletFollowsTheSalesOrTheOutletsOwnCosts) {
  ASSERT_GE(FGroups.size(), 1u);
  // False takes the fee from the sales, true from the outlet's own costs.
  for (bool own : {false, true}) {
    SCOPED_TRACE(own);
    auto* m = Make(5, own);
    TDataSet* ds = m->DS;
    ASSERT_GT(ds->RecordCount(), 0);
    // An outlet is its issuer and number within its group.
    std::map<std::tuple<int, int, int>, double> sales, vat;
    std::map<int, double> groupSales;
    // Two passes are needed: each row carries the fee of the whole outlet, and that base is known
    // only after all rows are added up. Rows of 100 and 300 for one outlet give a base of 400, so
    // at 5 percent both must show 20.
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const std::tuple key{ds->FieldByName("id_group")->AsInteger(), ds->FieldByName("ID_EMITENT")->AsInteger(),
                           ds->FieldByName("ID_POS")->AsInteger()};
      sales[key] += ds->FieldByName(own ? "SUMPRICE_POS" : "AFTER_SUMPRICE")->AsFloat();
      vat[key] += ds->FieldByName(own ? "NDS_SUMPRICE_POS" : "NDS_AFTER_SUMPRICE")->AsFloat();
      // Group totals use the sales column in both passes, because the control query sums the sales
      // whatever the fee is based on.
      groupSales[std::get<0>(key)] += ds->FieldByName("AFTER_SUMPRICE")->AsFloat();
      // The number is issuer, branch and outlet in brackets: issuer 1, branch 2 and outlet 7 give
      // "[1 2 7]". The branch is looked up in POS by the other two.
      EXPECT_EQ(ds->FieldByName("NUMBER_POS")->AsString(),
                "[" + ds->FieldByName("ID_EMITENT")->AsString() + " " +
                    VarToStr(FDb->Scalar("SELECT ID_FILIALA FROM POS WHERE ID_EMITENT = :A AND ID_POS = :P",
                                         {{"A", double(ds->FieldByName("ID_EMITENT")->AsInteger())},
                                          {"P", double(std::get<2>(key))}})) +
                    " " + ds->FieldByName("ID_POS")->AsString() + "]");
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const std::tuple key{ds->FieldByName("id_group")->AsInteger(), ds->FieldByName("ID_EMITENT")->AsInteger(),
                           ds->FieldByName("ID_POS")->AsInteger()};
      // The tolerance is far below a kopeck, so a fee already rounded in the dataset would fail
      // wherever the percentage leaves a smaller fraction.
      EXPECT_NEAR(ds->FieldByName("AgentSumPrice")->AsFloat(), sales[key] * 0.05, 1e-6);
      EXPECT_NEAR(ds->FieldByName("AgentNDS")->AsFloat(), vat[key] * 0.05, 1e-6);
      EXPECT_EQ(ds->FieldByName("AgentSumPrice_Words")->AsString(),
                TEXLPOSAgentRep::SignedWords(ds->FieldByName("AgentSumPrice")->AsFloat()));
    }
    for (const auto& [group, total] : groupSales)
      EXPECT_NEAR(total, Scalar(std::string("SELECT SUM(v.AFTER_SUMPRICE)") + GroupSales, group), 0.01);
    // The report is released before the next pass makes one with the other base; m must not be
    // used after this.
    FReport = nullptr;
  }
}

// Amounts in words: roubles with their form, two-digit kopecks, a minus in
// front of a negative amount's words.
TEST(AgentTurnoverWords, RoublesAndKopecksWithTheSign) {
  // The whole amounts 150, 1 and 22 call for the three Russian forms рублей, рубль and рубля, and
  // the kopecks keep two digits even when they are 00 or 01.
  const struct {
    double Amount;
    const char* Words;
  } cases[] = {{150, "Сто пятьдесят рублей 00 копеек"},
               {-150, "-Сто пятьдесят рублей 00 копеек"},
               {1.01, "Один рубль 01 копейка"},
               {22.5, "Двадцать два рубля 50 копеек"}};
  for (const auto& c : cases) EXPECT_EQ(TEXLPOSAgentRep::SignedWords(c.Amount), c.Words) << c.Amount;
}

// The saved sheet: the fee of every outlet under its total, the service
// table with one row per service and its empty rows hidden, no flags left.
TEST_F(AgentTurnoverTest, SheetShowsTheFeesAndTheServiceTable) {
  auto* m = Make(5, false);
  const std::string file = TestHostFolder() + "/agent.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  TWorksheet& sheet = book.Sheet(0);
  double fees = 0;
  int services = 0, tableHeader = 0, hidden = 0;
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    EXPECT_TRUE(VarToStr(XLValueToVariant(sheet.Value(row, 1))).empty()) << "flag left at row " << row;
    const std::string b = VarToStr(XLValueToVariant(sheet.Value(row, 2)));
    const std::string e = VarToStr(XLValueToVariant(sheet.Value(row, 5)));
    // The sheet has one such line per outlet, so adding up column 9 counts each fee once.
    if (b == "Вознаграждение агента") fees += XLValueToVariant(sheet.Value(row, 9)).AsDouble();
    // The same word higher up in column 5 is not the service table's heading, so the search counts
    // only matches below row 20.
    if (e == "Услуга" && row > 20) tableHeader = row;
    // The table has 16 rows under its heading: with the heading in row 40 these are rows 41 to 56.
    if (tableHeader && row > tableHeader && row <= tableHeader + 16) {
      if (!e.empty()) ++services;
      // A hidden row is recognised by its zero height.
      if (sheet.Range("A" + IntToStr(row)).RowHeight() == 0) ++hidden;
    }
  }
  double expected = 0;
  TDataSet* ds = m->DS;
  // Values are assigned and not added, because an outlet's rows repeat the same fee: two rows
  // showing 20 must count as 20, not 40.
  std::map<std::tuple<int, int, int>, double> fee;
  for (ds->First(); !ds->Eof(); ds->Next())
    fee[{ds->FieldByName("id_group")->AsInteger(), ds->FieldByName("ID_EMITENT")->AsInteger(),
         ds->FieldByName("ID_POS")->AsInteger()}] =
        ds->FieldByName("AgentSumPrice")->AsFloat();
  for (const auto& [key, value] : fee) expected += value;
  EXPECT_NEAR(fees, expected, 0.01);
  ASSERT_GT(tableHeader, 0);
  // Counts pairs of group and service, so a service sold in two groups counts twice. The query has
  // no :G, so it binds its own parameters instead of going through Scalar.
  const int distinct = int(FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT gi.ID_GROUP, v.ID_SERVICE"
                                       " FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = v.ID_EMITENT"
                                       " AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E) q",
                                       {{"B", double(Begin)}, {"E", double(End)}})
                               .AsDouble());
  // Five pairs fill five rows and leave eleven hidden; twenty fill all 16 and leave none hidden.
  EXPECT_EQ(services, std::min(distinct, 16));
  EXPECT_EQ(hidden, 16 - std::min(distinct, 16));
}

}  // namespace
