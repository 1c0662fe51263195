// The issuer report modules over a demo database: the totals block of the
// servicing turnovers (the fold into the others line), the issuer totals
// against the servicings at the issuer's outlets, the services total of
// report 5, the closing letter's sums and the statistics' type totals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLEmitStatBlnsRep.h"
#include "EXLEmitentFamily.h"
#include "EXLEmitentServiceReport.h"
#include "EXLEmitentTrnReport.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"
#include "udmEmitentRevisesClosingLetter.h"

namespace {

// The database is made at the first call and kept until the program ends, so the tests share one
// instead of each generating its own.
const TTestDatabase& ReportsDatabase() {
  static const TTestDatabase db("idreports", 10, 5);
  return db;
}

std::string CellText(TWorksheet& sheet, int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); }

// The first row whose cell in the column starts with the text; 0 when none.
int FindRow(TWorksheet& sheet, int col, const std::string& text) {
  // Rows count from 1, which leaves 0 free for "not found". Searching backwards from position 0
  // can match only at the start of the text.
  for (int row = 1; row <= sheet.LastRow(); ++row)
    if (CellText(sheet, row, col).rfind(text, 0) == 0) return row;
  return 0;
}

// A test picks issuers with Only if it needs fewer than all, then calls Make, sets the module's
// options, and calls Prepare and Saved. Prepare and Saved work on the Report that Make sets, so
// Make has to come first.
class EmitentReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the output folder is made, because that folder lies inside the one
    // cleared here.
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Session.SetConnectString("sqlite:" + ReportsDatabase().Path());
    Db = ReportsDatabase().Connect();
    Out = TestHostFolder() + "/out";
    std::filesystem::create_directories(Out);
    Grid = std::make_unique<TClientDataSet>(nullptr);
    Grid->SetName("DS_TempReport");
    Grid->FieldDefs().Add("RCHECK", ftString, 1);
    Grid->FieldDefs().Add("ID", ftFloat);
    for (const char* name : {"NAME", "FIRM_NAME", "NAME_FOR_REPORT", "CAPTION"}) Grid->FieldDefs().Add(name, ftString, 255);
    Grid->CreateDataSet();
    auto rows = Db->OpenQuery("SELECT ID, NAME, FIRM_NAME, NAME_FOR_REPORT FROM V_EMITENT ORDER BY ID");
    // Each issuer starts with "+", that is, checked, so a test that does not call Only reports on
    // all of them.
    while (rows->Next())
      Grid->AppendRecord({"+", rows->Value(0), rows->Value(1), rows->Value(2), rows->Value(3),
                          "[" + VarToStr(rows->Value(0)) + "] " + VarToStr(rows->Value(1))});
    Temp.SetSession(&Session);
    Temp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    // The list is cleared first, so it holds just the IDs added below. They go in through Session,
    // which Make also gives to the modules, and not through the separate connection Db.
    Temp.ExecProc("CLEAR_X$TEMP_ID", {Variant("EMITENT")});
    for (Grid->First(); !Grid->Eof(); Grid->Next())
      Temp.ExecProc("INS_X$TEMP_ID", {Variant("EMITENT"), Grid->FieldByName("ID")->Value()});
  }
  // Only the issuer of the ID stays checked.
  void Only(int ID) {
    // Changes only the checks in Grid; the ID list written in SetUp still names all issuers.
    for (Grid->First(); !Grid->Eof(); Grid->Next()) {
      Grid->Edit();
      Grid->FieldByName("RCHECK")->SetAsString(Grid->FieldByName("ID")->AsInteger() == ID ? "+" : "-");
      Grid->Post();
    }
  }
  template <class T>
  T* Make() {
    // The returned pointer is for the module's own options and data sets, while Report is the
    // interface of the same module. Calling Make again replaces Report.
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    Report->SetQuiet(true);
    module->SetByGroup(false);
    return module;
  }
  void Prepare(const std::string& Title) {
    Report->SetTitle(Title);
    Report->SetPeriod(Begin, End);
    Report->Prepare();
  }
  // Saves the report and reads it back, so the checks see what is really in the file. The sheet
  // belongs to Book and the reference is valid until the next call, which replaces the workbook.
  TWorksheet& Saved(const std::string& Name) {
    const std::string file = Out + "/" + Name + ".xlsx";
    EXPECT_TRUE(Report->SaveToFile(file));
    Book = std::make_unique<TWorkbook>();
    Book->LoadFromFile(file);
    return Book->Sheet(0);
  }
  double Sql(const std::string& Sql) {
    // The period is bound only when the query names :B; such a query must use :E as well. The
    // dates are the ones Prepare gives the report, so both sides cover the same servicings.
    if (Sql.find(":B") == std::string::npos) return Db->Scalar(Sql).AsDouble();
    return Db->Scalar(Sql, {{"B", Begin}, {"E", End}}).AsDouble();
  }

  TDateTime Begin = EncodeDate(2024, 1, 1);
  // The last millisecond of 31 March, so that a condition with <= :E includes the whole day.
  TDateTime End = EncodeDateTime(2024, 3, 31, 23, 59, 59, 999);
  TScriptedMessageBoxes Boxes;
  TOraSession Session{nullptr};
  TOraPackage Temp{nullptr};
  TDBConnectionPtr Db;
  std::unique_ptr<TClientDataSet> Grid;
  std::string Out;
  // Declared after Session and Grid and therefore released before them, since the module was given
  // pointers to both.
  IEXLReportDMPtr Report;
  std::unique_ptr<TWorkbook> Book;
};

// --- the totals block ------------------------------------------------------------------------------

struct FoldCase {
  const char* Name;
  // The IDs run from 1 to this number. The first 14 services always get the sums 1, 2, 3 and 4.
  int Services;
  std::vector<double> Tail;  // AMOUNT, BEFORE_SUMPRICE, DISCONT, SUMPRICE of each service from the 15th on
  int Rows;                  // rows left
  std::vector<double> Others;  // the others line's sums, when there is one
};

class FoldTest : public EmitentReportTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(FoldTest, FourteenServicesAndTheOthers) {
  const FoldCase& c = GetParam();
  auto* m = Make<TEXLEmitTrn>();
  for (int id = c.Services; id >= 1; --id) {  // out of order: the totals keep the order of the IDs
    const bool tail = id >= 15;
    const std::vector<double> sums = tail ? c.Tail : std::vector<double>{1, 2, 3, 4};
    m->AddToTotals(m->DS_Itog, id, "Услуга " + std::to_string(id), sums);
  }
  // In the case Twenty, services 15 to 20 are folded: six times 1, 2, 3, 4 gives 6, 12, 18, 24,
  // and 14 services plus the others line make 15 rows.
  m->FoldTotals();
  EXPECT_EQ(m->DS_Itog->RecordCount(), c.Rows);
  m->DS_Itog->First();
  // Service 1 was added last, so finding it first shows that the rows are ordered by ID and not by
  // arrival.
  EXPECT_EQ(m->DS_Itog->FieldByName("ID_SERVICE")->AsInteger(), 1);
  m->DS_Itog->Last();
  // Without expected sums there must be no others line, so the last row has to be an ordinary
  // service.
  if (c.Others.empty()) {
    EXPECT_NE(m->DS_Itog->FieldByName("ID_SERVICE")->AsInteger(), TEXLEmitTrnBaseDM::OthersServiceID);
    return;
  }
  EXPECT_EQ(m->DS_Itog->FieldByName("ID_SERVICE")->AsInteger(), TEXLEmitTrnBaseDM::OthersServiceID);
  EXPECT_EQ(m->DS_Itog->FieldByName("SERVICE")->AsString(), TranslateAplText(rrstrOthers));
  const char* fields[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE"};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(m->DS_Itog->FieldByName(fields[i])->AsFloat(), c.Others[size_t(i)]);
}

// Fourteen has nothing to fold. In FoldedZero, services 15 to 17 add up to zero in each column, so
// the line is dropped and 14 rows remain. In QuantityZeroMoneyNot, two services of 5 give 10,
// which keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldTest,
    ::testing::Values(FoldCase{"Twenty", 20, {1, 2, 3, 4}, 15, {6, 12, 18, 24}},
                      FoldCase{"Fourteen", 14, {}, 14, {}},
                      FoldCase{"FoldedZero", 17, {0, 0, 0, 0}, 14, {}},
                      // the quantity sums to 0 but the money does not: the line stays
                      FoldCase{"QuantityZeroMoneyNot", 16, {0, 5, 0, 5}, 15, {0, 10, 0, 10}}),
    [](const auto& info) { return std::string(info.param.Name); });

// An issuer's turnover is the servicings at its outlets; the slots carry numbers.
TEST_F(EmitentReportTest, ServicingTurnoverTotalsAgreeWithTheOutletsServicings) {
  Only(1);
  auto* m = Make<TEXLEmitentTrnReportDM>();
  m->ShowClients = true;
  m->TotalsOfQuantity = true;
  Prepare("Оборот по обслуживанию");
  ASSERT_FALSE(Report->IsEmpty());
  TWorksheet& sheet = Saved("trn");
  const int total = FindRow(sheet, 2, TranslateAplText(rrstrTotalEmitent));
  ASSERT_GT(total, 0);
  const double expected = Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE ID_EMITENT = 1 "
                              "AND DATEOF >= :B AND DATEOF <= :E");
  // The tolerance is half a hundredth, so the sums must agree to the second decimal.
  EXPECT_NEAR(sheet.Value(total, 15).Number(), expected, 0.005);
  // The totals block: a caption, then the services with numbers, unused slots hidden.
  const int caption = FindRow(sheet, 9, TranslateAplText(rrstrTotalOfService));
  ASSERT_GT(caption, 0);
  EXPECT_TRUE(sheet.Value(caption + 1, 10).IsNumber());
  double sum = 0;
  // Covers the 15 rows below the caption: up to 14 services and the others line. Slots without a
  // number are skipped.
  for (int row = caption + 1; row < caption + 16; ++row)
    if (sheet.Value(row, 15).IsNumber()) sum += sheet.Value(row, 15).Number();
  EXPECT_NEAR(sum, expected, 0.01);
  EXPECT_EQ(CellText(sheet, 1, 17), "");  // the flag column is cleared
}

TEST_F(EmitentReportTest, ServiceTurnoverByIssuerEqualsItsOutletsTurnover) {
  Only(1);
  auto* m = Make<TEXLEmitentServiceReportDM>();
  m->TotalByServices = true;
  Prepare("Оборот по услугам");
  TWorksheet& sheet = Saved("service");
  const int total = FindRow(sheet, 5, TranslateAplText(rrstrTotalEmitent));
  ASSERT_GT(total, 0);
  // Columns 7 and 9 carry two different sums of the same servicings, so each is compared with its
  // own field of the view.
  EXPECT_NEAR(sheet.Value(total, 7).Number(),
              Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE ID_EMITENT = 1 AND DATEOF >= :B AND DATEOF <= :E"),
              0.005);
  EXPECT_NEAR(sheet.Value(total, 9).Number(),
              Sql("SELECT SUM(POS_SUMPRICE) FROM V_SERVICING_TRN WHERE ID_EMITENT = 1 AND DATEOF >= :B AND DATEOF <= :E"),
              0.005);
}

// The price column of the services total is the sum over the quantity.
TEST_F(EmitentReportTest, SaleServicesTotalShowsSumOverQuantityAsThePrice) {
  Only(1);
  auto* m = Make<TEXLEmitentSale>();
  m->TotalByServices = true;
  Prepare("Реализация");
  TWorksheet& sheet = Saved("sale");
  const int caption = FindRow(sheet, 5, TranslateAplText(rrstrTotalOfService));
  ASSERT_GT(caption, 0);
  int rows = 0;
  // The block has no fixed length: it ends at the first row without a number in the quantity
  // column.
  for (int row = caption + 1; row <= sheet.LastRow() && sheet.Value(row, 6).IsNumber(); ++row, ++rows) {
    const double amount = sheet.Value(row, 6).Number(), price = sheet.Value(row, 7).Number(),
                 sum = sheet.Value(row, 8).Number();
    // For example, a quantity of 20 and a sum of 300 must show a price of 15.
    EXPECT_NEAR(price, sum / amount, 1e-6) << CellText(sheet, row, 5);
  }
  // Makes sure the loop really compared rows; with none it would pass without checking anything.
  EXPECT_GT(rows, 1);
}

// Report 3 without outlet groups fails before any call.
TEST_F(EmitentReportTest, OutletGroupReportNeedsItsGroups) {
  auto* m = Make<TEXLEmitentPosGrpReportDM>();
  // A single space instead of an empty string: a list of blanks has to count as no groups too.
  m->POSGroupList = " ";
  Report->SetTitle("Группы ТО");
  Report->SetPeriod(Begin, End);
  try {
    Report->Prepare();
    // Reached only if Prepare does not throw. FAIL then leaves the test at once.
    FAIL() << "prepared without outlet groups";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), TranslateAplText(rstrNotSetPOSGroupList));
  }
  EXPECT_TRUE(m->DS->IsEmpty());
}

TEST_F(EmitentReportTest, ClosingLetterSumsThePartnersWithDataWithoutSigns) {
  auto* m = Make<TdmEmitentRevisesClosingLetter>();  // every issuer checked: the centre's own has no data
  Prepare("Письмо");
  ASSERT_FALSE(Report->IsEmpty());
  // One record per issuer that is not the centre's own, which also shows that each of them has
  // data.
  EXPECT_EQ(m->DS->RecordCount(), Sql("SELECT COUNT(*) FROM EMITENT WHERE IS_OWN = 0"));
  const double own = Sql("SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1");
  // Servicings of other issuers' clients at the centre's own outlets.
  const double toCentre = Sql("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT "
                              "WHERE c.ID_EMITENT <> v.ID_EMITENT AND v.ID_EMITENT = " + FloatToStr(own) +
                              " AND v.DATEOF >= :B AND v.DATEOF <= :E");
  ASSERT_LT(toCentre, 0);  // servicings are written off: negative
  TWorksheet& sheet = Saved("letter");
  const int row = FindRow(sheet, 2, "стоимость");
  ASSERT_GT(row, 0);
  // The letter shows the amount without its sign, so the negative database sum is compared by its
  // absolute value.
  EXPECT_NEAR(sheet.Value(row, 5).Number(), std::fabs(toCentre), 0.005);
}

TEST_F(EmitentReportTest, StatisticsTypeTotalsAddUpToTheGrandTotals) {
  auto* m = Make<TEXLEmitStatClntBlnsRepDM>();
  Prepare("Статистика");
  ASSERT_FALSE(m->DS->IsEmpty());
  double amount = 0;
  // DS2 holds one row per type; their quantities are added up here independently of the module's
  // own total.
  for (m->DS2->First(); !m->DS2->Eof(); m->DS2->Next()) amount += m->DS2->FieldByName("AMOUNT")->AsFloat();
  EXPECT_NEAR(amount, m->Totals[3], 1e-6);
  // Ties the grand total to the database. The query has no issuer condition because all issuers
  // are still checked.
  EXPECT_NEAR(m->Totals[3], Sql("SELECT SUM(AMOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.001);
  TWorksheet& sheet = Saved("stat");
  EXPECT_EQ(FindRow(sheet, 3, "Фирмы") > 0, true);
}

}  // namespace
