// Service turnover by servicing schemes: the totals block's lines per
// combination and its subtotal lines under each choice of options, and the
// workbook over the demo database (figures against SQL, the columns each
// option removes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "OutletReportTest.h"
#include "SysUtils.h"
#include "Workbook.h"
#include "uEXLPOSServiceTurnoverInSchemesCut.h"

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odschemes", 30, 7);
  return db;
}

std::string Text(TWorksheet& sheet, int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); }

class SchemesCutTest : public OutletReportTest::TFixture {
 protected:
  SchemesCutTest() : TFixture(Database()) {}
  void SetUp() override {
    TFixture::SetUp();
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }

  TdmPOSServiceTurnoverInSchemesCut* Make() {
    FModule = TEXLBaseMGComReportDM::CreateEx<TdmPOSServiceTurnoverInSchemesCut>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    return FModule;
  }
  // One detail row as the procedure gives it, after CountItem's texts.
  void Row(int Service, const char* ServiceName, int Currency, const char* CurrencyName, int Type, const char* TypeName,
           int Scheme, const char* SchemeName, double Amount, double Sum) {
    FModule->DS->AppendRecord({1, 1, 1, 1, 1, "[1,1,1] ТО", Service, ServiceName, Amount, TypeName, SchemeName, "л",
                               Type, Currency, CurrencyName, Sum, 0.0, Sum + 1, 0.0, "", Scheme});
  }
  // Two services; the first served in two currencies, under two scheme
  // types, with both fixed-price schemes; its first combination comes twice.
  void Rows() {
    FModule->DS->CreateDataSet();
    Row(2, "АИ-95 (л)", 1, "Рубль (RUB)", 1, "Предоплатная", 1, "Аванс", 10, 500);
    Row(2, "АИ-95 (л)", 1, "Рубль (RUB)", 1, "Предоплатная", 4, "ФЦ аванс", 5, 240);
    Row(2, "АИ-95 (л)", 2, "Тенге (KZT)", 2, "Кредитная", 7, "ФЦ кредит", 3, 150);
    Row(2, "АИ-95 (л)", 1, "Рубль (RUB)", 2, "Кредитная", 3, "Отсрочка", 2, 100);
    Row(3, "ДТ (л)", 1, "Рубль (RUB)", 1, "Предоплатная", 1, "Аванс", 7, 350);
    Row(2, "АИ-95 (л)", 1, "Рубль (RUB)", 1, "Предоплатная", 1, "Аванс", 1, 50);
  }
  // The block in its order: level (0 for none), quantity and, on subtotal
  // lines, the caption.
  struct TLine {
    int Level;
    double Amount;
    std::string Caption;
    bool operator==(const TLine&) const = default;
  };
  std::vector<TLine> Block() {
    std::vector<TLine> lines;
    TClientDataSet* ds = FModule->DS_2;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const Variant level = ds->FieldByName("BAND_LEVEL")->Value();
      const int n = level.IsEmptyOrNull() ? 0 : level.AsInteger();
      const char* field = n == 5 ? "CURRENCY" : n == 7 ? "SERVICE_NAME" : "SCHEME_TYPE";
      lines.push_back({n, ds->FieldByName("AMOUNT")->AsFloat(), n >= 4 ? ds->FieldByName(field)->AsString() : ""});
    }
    return lines;
  }
  TWorksheet& Build() {
    FModule->SetTitle("Оборот по услугам в разрезе схем обслуживания");
    FReport->SetPeriod(OutletReportTest::Begin, OutletReportTest::End);
    FReport->Prepare();
    const std::string file = TestHostFolder() + "/schemes.xlsx";
    std::string error;
    FReport->SetOnSaveError([&error](const std::string& Message, TObject*) { error = Message; });
    EXPECT_TRUE(FReport->SaveToFile(file)) << error;
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return FBook->Sheet(0);
  }
  // The first row whose cell in the column reads the text; 0 when none.
  int Find(TWorksheet& sheet, int col, const std::string& text) {
    for (int row = 1; row <= sheet.LastRow(); ++row)
      if (Text(sheet, row, col) == text) return row;
    return 0;
  }
  int FindColumn(TWorksheet& sheet, int row, const std::string& text) {
    for (int col = 1; col <= 20; ++col)
      if (Text(sheet, row, col) == text) return col;
    return 0;
  }
  double Scalar(const std::string& Sql) {
    return FDb->Scalar(Sql, {{"B", double(OutletReportTest::Begin)}, {"E", double(OutletReportTest::End)}}).AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  TdmPOSServiceTurnoverInSchemesCut* FModule = nullptr;
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};

TEST_F(SchemesCutTest, TotalsBlockLinesAndSubtotalsFollowTheOptions) {
  const std::string by = TranslateAplText(rrstrTotalBy) + " ";
  struct TCase {
    const char* Name;
    bool SchemaDetail, IsNeedCurr, FPTotals;
    std::vector<TLine> Expected;
  };
  const std::vector<TCase> cases = {
      // One line per service and scheme type, the others than the first without level; a total per service.
      {"no option", false, false, false,
       {{1, 16, ""}, {0, 5, ""}, {7, 21, by + "АИ-95 (л)"}, {1, 7, ""}, {7, 7, by + "ДТ (л)"}}},
      // A level-2 line opens the second currency; each currency gets its subtotal; the service total sums both.
      {"by currency", false, true, false,
       {{1, 16, ""},
        {3, 2, ""},
        {5, 18, by + "Рубль (RUB)"},
        {2, 3, ""},
        {5, 3, by + "Тенге (KZT)"},
        {7, 21, by + "АИ-95 (л)"},
        {1, 7, ""},
        {5, 7, by + "Рубль (RUB)"},
        {7, 7, by + "ДТ (л)"}}},
      // Schemes with their type's subtotal; the fixed-price line before the service total, only where there are
      // fixed-price schemes.
      {"by scheme with the fixed-price total", true, false, true,
       {{1, 11, ""},
        {3, 5, ""},
        {4, 16, by + "Предоплатная"},
        {2, 3, ""},
        {3, 2, ""},
        {4, 5, by + "Кредитная"},
        {6, 8, by + TranslateAplText(rrstrOD19_FP)},
        {7, 21, by + "АИ-95 (л)"},
        {1, 7, ""},
        {4, 7, by + "Предоплатная"},
        {7, 7, by + "ДТ (л)"}}},
      // The same without the fixed-price total.
      {"by scheme", true, false, false,
       {{1, 11, ""},
        {3, 5, ""},
        {4, 16, by + "Предоплатная"},
        {2, 3, ""},
        {3, 2, ""},
        {4, 5, by + "Кредитная"},
        {7, 21, by + "АИ-95 (л)"},
        {1, 7, ""},
        {4, 7, by + "Предоплатная"},
        {7, 7, by + "ДТ (л)"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Make();
    FModule->SchemaDetail = c.SchemaDetail;
    FModule->IsNeedCurr = c.IsNeedCurr;
    FModule->FPTotals = c.FPTotals;
    Rows();
    FModule->CountTotals();
    const std::vector<TLine> lines = Block();
    ASSERT_EQ(lines.size(), c.Expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].Level, c.Expected[i].Level) << i;
      EXPECT_NEAR(lines[i].Amount, c.Expected[i].Amount, 1e-9) << i;
      EXPECT_EQ(lines[i].Caption, c.Expected[i].Caption) << i;
    }
    // The service totals carry the sums of all their rows.
    ASSERT_TRUE(FModule->DS_2->Locate("ID_SERVICE;BAND_LEVEL", VarArrayOf({2, 7})));
    EXPECT_NEAR(FModule->DS_2->FieldByName("SUMPRICE")->AsFloat(), 1040, 1e-9);
    EXPECT_NEAR(FModule->DS_2->FieldByName("BEFORE_SUMPRICE")->AsFloat(), 1045, 1e-9);
    EXPECT_EQ(FModule->DS_2->FieldByName("check")->AsInteger(), 1);
    FReport = nullptr;
    FModule = nullptr;
  }
}

// The first line of a service names it; the further lines of the service
// carry only what changes at their level.
TEST_F(SchemesCutTest, NewLinesCarryOnlyTheTextsOfTheirLevel) {
  Make();
  FModule->SchemaDetail = true;
  FModule->IsNeedCurr = true;
  Rows();
  FModule->CountTotals();
  TClientDataSet* ds = FModule->DS_2;
  auto texts = [ds] {
    return ds->FieldByName("SERVICE")->AsString() + "|" + ds->FieldByName("SERVICE_NAME")->AsString() + "|" +
           ds->FieldByName("CURRENCY")->AsString() + "|" + ds->FieldByName("SCHEME_TYPE")->AsString() + "|" +
           ds->FieldByName("SCHEME_NAME")->AsString();
  };
  struct TCase {
    int Currency, Type, Level;
    std::string Texts;
    int Outlet;
  };
  for (const TCase& c : {TCase{1, 1, 1, "АИ-95 (л)|АИ-95 (л)|Рубль (RUB)|Предоплатная|Аванс", 1},
                         TCase{1, 1, 3, "||||ФЦ аванс", 0},  // a further scheme of the type
                         TCase{1, 2, 3, "|||Кредитная|Отсрочка", 0},  // a further type in the currency
                         TCase{2, 2, 2, "АИ-95 (л)||Тенге (KZT)|Кредитная|ФЦ кредит", 0}}) {
    ASSERT_TRUE(ds->Locate("ID_SERVICE;ID_CURRENCY;SCHEME_TYPE_ID;BAND_LEVEL;check",
                           VarArrayOf({2, c.Currency, c.Type, c.Level, 0})))
        << c.Texts;
    EXPECT_EQ(texts(), c.Texts);
    EXPECT_EQ(ds->FieldByName("ID_POS")->AsInteger(), c.Outlet) << c.Texts;
  }
}

TEST_F(SchemesCutTest, WorkbookAgreesWithTheDatabaseAndDropsTheColumnsOfUnusedOptions) {
  const double paid = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
  ASSERT_NE(paid, 0);
  struct TCase {
    const char* Name;
    bool SchemaDetail, IsNeedCurr, PriceSeparate, OnlyAmount;
    std::vector<const char*> Present, Absent;
  };
  for (const TCase& c :
       {TCase{"no option", false, false, false, false, {"Тип схемы", "Количество", "Стоимость"}, {"Валюта", "Схема", "Цена"}},
        TCase{"all columns", true, true, true, false, {"Валюта", "Схема", "Цена", "Стоимость"}, {}},
        TCase{"quantities only", true, false, true, true, {"Схема", "Количество"},
              {"Цена", "Стоимость", "Стоимость без скидки", "Валюта"}}}) {
    SCOPED_TRACE(c.Name);
    Make();
    FModule->SchemaDetail = c.SchemaDetail;
    FModule->IsNeedCurr = c.IsNeedCurr;
    FModule->PriceSeparate = c.PriceSeparate;
    FModule->OnlyAmount = c.OnlyAmount;
    TWorksheet& sheet = Build();
    for (const char* name : c.Present) EXPECT_GT(FindColumn(sheet, 6, name), 0) << name;
    for (const char* name : c.Absent) EXPECT_EQ(FindColumn(sheet, 6, name), 0) << name;
    EXPECT_EQ(Text(sheet, 1, 2).rfind("Оборот по услугам в разрезе схем обслуживания", 0), 0u) << Text(sheet, 1, 2);
    const int total = Find(sheet, 5, "Итого по отчету");
    ASSERT_GT(total, 0);
    if (!c.OnlyAmount) {
      const int sumCol = FindColumn(sheet, 6, "Стоимость");
      EXPECT_NEAR(sheet.Value(total, sumCol).Number(), paid, 0.01);
      // The service totals of the block add up to the report's total.
      double services = 0;
      for (int row = total + 1; row <= sheet.LastRow(); ++row)
        if (Text(sheet, row, 5).rfind(TranslateAplText(rrstrTotalBy) + " ", 0) == 0 &&
            Text(sheet, row, 5) != "Итого по отчету")
          services += sheet.Value(row, sumCol).Number();
      EXPECT_NEAR(services, paid, 0.01);
    }
    // The auxiliary column is cleared: no service numbers left in column A.
    for (int row = 8; row <= sheet.LastRow(); ++row) EXPECT_EQ(Text(sheet, row, 1), "") << row;
    FReport = nullptr;
    FModule = nullptr;
  }
}

}  // namespace
