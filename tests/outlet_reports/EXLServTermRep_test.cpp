// The turnover by terminal shifts at the clients' and at the terminals'
// prices, and its narrowing to the clients of the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLServTermRep.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uINIConfig.h"

namespace {

// Checks four shift report modules by adding up the rows of their data sets and comparing them
// with SQL over the same period, and compares row counts with the number of distinct keys. Make is
// a template because the modules differ in type, while Prepare works through the common interface
// in FReport. The tests read figures from the typed pointer that Make returns, and reset FReport
// before making a second module. The client test also fills a server-side list before the report
// is formed.
const TTestDatabase& Database() {
  static const TTestDatabase db("odshift", 30, 13);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 6, 1);
// Reaches the last millisecond of 30 June, as the period's upper bound is inclusive.
const TDateTime End = EncodeDate(2024, 6, 30) + EncodeTime(23, 59, 59, 999);

class ShiftTurnoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
    // The outlets are taken without a filter because the expected sums cover the whole view for
    // the period.
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY RID");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "", outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  template <class T>
  T* Make() {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    return module;
  }
  void Prepare() {
    FReport->SetTitle("Смены");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  // Leaves the data set at its end, so a later walk has to start with First again.
  double Sum(TDataSet* DS, const char* Field) {
    double total = 0;
    for (DS->First(); !DS->Eof(); DS->Next()) total += DS->FieldByName(Field)->AsFloat();
    return total;
  }
  // Adds no COALESCE of its own; a statement that may match no rows has to supply it.
  double Scalar(const std::string& Sql) {
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  // Being the last member, it is released before FRows and FSession, over which the module was
  // made.
  IEXLReportDMPtr FReport;
};

TEST_F(ShiftTurnoverTest, ShiftsAddUpAtBothKindsOfPrice) {
  auto* plain = Make<TEXLServTerm>();
  Prepare();
  const std::string period = " FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E";
  EXPECT_NEAR(Sum(plain->DS, "SUMPRICE"), Scalar("SELECT SUM(AFTER_SUMPRICE)" + period), 0.01);
  EXPECT_NEAR(Sum(plain->DS, "BEFORE_SUMPRICE"), Scalar("SELECT SUM(BEFORE_SUMPRICE)" + period), 0.01);
  for (plain->DS->First(); !plain->DS->Eof(); plain->DS->Next()) EXPECT_TRUE(plain->DS->FieldByName("ID_FILIAL")->IsNull());
  // One row is expected per pair of ID_WORKLINE and ID_SERVICE: two services on one work line and
  // one on another make three rows. TRN is joined to supply the work line.
  EXPECT_EQ(plain->DS->RecordCount(),
            int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT t.ID_WORKLINE, v.ID_SERVICE FROM V_SERVICING_TRN v "
                       "JOIN TRN t ON t.ID = v.ID WHERE v.DATEOF >= :B AND v.DATEOF <= :E) x")));
  // Without this the second module would be created while FReport still held the first.
  FReport.reset();
  auto* terminal = Make<TEXLServTermPrice>();
  Prepare();
  EXPECT_NEAR(Sum(terminal->DS, "BEFORE_SUMPRICE"), Scalar("SELECT SUM(POS_SUMPRICE)" + period), 0.01);
  EXPECT_NEAR(Sum(terminal->DS, "DISCONT"), Scalar("SELECT SUM(POS_DISCOUNT)" + period), 0.01);
}

TEST_F(ShiftTurnoverTest, ShiftsByPriceAddUpAndSplitTheServiceLines) {
  auto* prices = Make<TEXLPriceTerm>();
  Prepare();
  const std::string period = " FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E";
  EXPECT_NEAR(Sum(prices->DS, "SUMPRICE"), Scalar("SELECT SUM(AFTER_SUMPRICE)" + period), 0.01);
  // AFTER_PRICE joins the key, so a service paid at two prices on one work line counts as two rows
  // here and as one in the plain report.
  EXPECT_EQ(prices->DS->RecordCount(),
            int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT t.ID_WORKLINE, v.ID_SERVICE, v.AFTER_PRICE FROM "
                       "V_SERVICING_TRN v JOIN TRN t ON t.ID = v.ID WHERE v.DATEOF >= :B AND v.DATEOF <= :E) x")));
  FReport.reset();
  auto* terminal = Make<TEXLPriceTermPrice>();
  // Read before Prepare, so this is the band's place in the layout as the module was created.
  EXPECT_EQ(terminal->exlrptMain->Bands().Find("GroupHeader3")->Area().Row1, 12);
  Prepare();
  EXPECT_NEAR(Sum(terminal->DS, "BEFORE_SUMPRICE"), Scalar("SELECT SUM(POS_SUMPRICE)" + period), 0.01);
}

TEST_F(ShiftTurnoverTest, TheClientsOfThePageNarrowTheRows) {
  auto c = Database().Connect();
  TOraPackage temp(nullptr);
  // The package runs on the same session that the module is given, not on the FDb connection used
  // for the expected sums.
  temp.SetSession(&FSession);
  temp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
  // Clearing comes before the insert; the other way round the new entry would be cleared too.
  temp.ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {Variant("REP_POS_TRN_WRL_SRV_CLNT")});
  temp.ExecProc("INS_X$TEMP_CLIENT_NAME", {Variant("REP_POS_TRN_WRL_SRV_CLNT"), Variant(1), Variant(2), Variant("x")});
  auto* module = Make<TEXLServTerm>();
  // Has to be set before Prepare, which forms the rows compared below.
  module->SelectType = 2;
  Prepare();
  // COALESCE lets the comparison hold at 0 if client 1 has no servicings in June.
  EXPECT_NEAR(Sum(module->DS, "SUMPRICE"),
              Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND "
                     "DATEOF <= :E AND ID_CLIENT = 1"),
              0.01);
}

}  // namespace
