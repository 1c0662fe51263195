// The postponed top-ups at outlets over the demo database: the rows of
// each outlet or group against the table, the numbering and the sheet.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLPOSPostponedAddRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

// The static keeps one database for both tests, which only read from it directly.
const TTestDatabase& Database() {
  static const TTestDatabase db("odpostponed", 30, 9);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 1, 1);
// Reaches the last millisecond of 31 March, so that comparing with <= takes in the whole final
// day. A bare date would mean midnight and drop what happened later that day.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

// Sets up its own session, connection and row set. Each test first fills FRows with outlets or a
// group, then calls Make, which prepares the report at once, and finally compares FModule->DS with
// the table.
class OutletPostponedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    // The report's session and the test's own connection are opened on the same database, which is
    // what makes their figures comparable.
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // The tests append records by position, so the order here is the order of their values. The
    // fields have to be defined before CreateDataSet builds the set from them.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
  }
  double Scalar(const std::string& Sql) {
    // The lookup of a group has no period, so B and E are bound only when the text names :B. A
    // query with :E alone would go out unbound.
    if (Sql.find(":B") == std::string::npos) return FDb->Scalar(Sql, {}).AsDouble();
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }
  // Rows appended to FRows after this call come too late for the report, since Prepare has already
  // run.
  TEXLPOSPostponedAdd* Make(bool ByGroup = false) {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLPOSPostponedAdd>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    FModule->SetByGroup(ByGroup);
    FModule->SetTitle("Отложенные пополнения на ТО");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return FModule;
  }
  // Walks the module's data set to its end, so it can be called only after Make and leaves no
  // current record.
  double Sum(const std::string& Field) {
    double total = 0;
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next()) total += FModule->DS->FieldByName(Field)->AsFloat();
    return total;
  }

  // Members are destroyed in reverse order, so FReport lets go of the report before the row set
  // and the session that the module was given are gone. Keep FReport last.
  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TEXLPOSPostponedAdd* FModule = nullptr;
  IEXLReportDMPtr FReport;
};

// Every outlet with top-ups takes the next number; one without takes none.
TEST_F(OutletPostponedTest, EachOutletWithTopUpsIsNumberedAndAddsUp) {
  auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
  int withTopUps = 0;
  while (outlets->Next()) {
    FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                         outlets->Value(0), outlets->Value(1), -1, 0});
    // Adds the result of the comparison, not the count: an outlet with five top-ups adds 1 and one
    // with none adds 0. In this query :E is the issuer, and the end of the period is bound as :F.
    withTopUps += FDb->Scalar("SELECT COUNT(*) FROM POSTPONED_ADD WHERE ID_EMITENT = :E AND ID_POS = :P AND DATEOF >= :B "
                              "AND DATEOF <= :F",
                              {{"E", outlets->Value(0)}, {"P", outlets->Value(2)}, {"B", double(Begin)}, {"F", double(End)}})
                      .AsInteger() > 0;
  }
  // An outlet that has none: the one of another issuer's number.
  FRows->AppendRecord({"+", "Нет", 999, "Нет", "", 1, 1, -1, 0});
  Make();
  EXPECT_EQ(FModule->ItemNo, withTopUps);
  // The expected sum has no filter by outlet. That works because a row was appended for each
  // outlet in POS, and the added outlet 999 should contribute nothing.
  EXPECT_NEAR(Sum("SUMPRICE"), Scalar("SELECT SUM(SUMPRICE) FROM POSTPONED_ADD WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);
  EXPECT_EQ(FModule->DS->RecordCount(),
            int(Scalar("SELECT COUNT(*) FROM POSTPONED_ADD WHERE DATEOF >= :B AND DATEOF <= :E")));
  const std::string file = TestHostFolder() + "/postponed.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  TWorksheet& sheet = book.Sheet(0);
  double total = 0;
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    EXPECT_TRUE(VarToStr(XLValueToVariant(sheet.Value(row, 1))).empty()) << row;  // the flags are cleared
    // Finds the total by its caption in column 2, as its row depends on how many top-ups were
    // listed.
    if (VarToStr(XLValueToVariant(sheet.Value(row, 2))) == "Итого по отчету") total = sheet.Value(row, 11).Number();
  }
  EXPECT_NEAR(total, Sum("SUMPRICE"), 0.01);
}

// An outlet group takes its outlets' top-ups together.
TEST_F(OutletPostponedTest, AnOutletGroupTakesItsOutlets) {
  const int group = int(Scalar("SELECT MIN(ID_GROUP) FROM POS_GROUP_ITEM"));
  // For a group the outlet and issuer are 0, and the group's number goes into the ID field, where
  // single outlets have -1.
  FRows->AppendRecord({"+", "Группа", 0, "Группа", "", 0, 0, group, 0});
  Make(true);
  // Membership is matched by issuer and outlet number together. COALESCE turns the null sum of a
  // group without top-ups into 0, the same as Sum gives for an empty set.
  EXPECT_NEAR(Sum("SUMPRICE"),
              Scalar("SELECT COALESCE(SUM(a.SUMPRICE), 0) FROM POSTPONED_ADD a JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
                     "a.ID_EMITENT AND gi.ID_POS = a.ID_POS AND gi.ID_GROUP = " +
                     std::to_string(group) + " WHERE a.DATEOF >= :B AND a.DATEOF <= :E"),
              0.01);
  EXPECT_EQ(FModule->spPostponed->ParamByName("IS_GROUP")->Value().AsInteger(), 1);
}

}  // namespace
