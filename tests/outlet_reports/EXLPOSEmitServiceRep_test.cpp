// Servicings by the client's issuer over the demo database: every servicing
// in its issuer's group and in exactly one service column, the columns
// after the 14th service shared by the others, the report's totals by
// service folded to 15 lines, the page's issuers narrowing the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLPOSEmitServiceRep.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "OutletReportTest.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"

namespace {

using namespace OutletReportTest;

const TTestDatabase& Database() {
  static const TTestDatabase db("odemit", 30, 9);
  return db;
}

constexpr int ExtraServices = 16;

class OutletEmitServiceTest : public TModuleFixture<TEXLPOSEmitService> {
 protected:
  OutletEmitServiceTest() : TModuleFixture(Database(), "Оборот по обслуживанию-3") {}

  void SetUp() override {
    TModuleFixture::SetUp();
    // One outlet serves sixteen services more than the demo has: more
    // services than the report has columns.
    static bool extended = false;
    if (!extended) {
      extended = true;
      const int trn = FDb->Scalar("SELECT MIN(ID) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E",
                                  {{"B", double(Begin)}, {"E", double(End)}})
                          .AsInteger();
      for (int k = 1; k <= ExtraServices; ++k) {
        FDb->ExecSQL("INSERT INTO SERVICE (ID, NAME, MEASUREMENT, RACTIVE, IS_MONEY) VALUES (:ID, :NAME, 'шт', 0, 0)",
                     {{"ID", 900 + k}, {"NAME", "Товар " + std::to_string(900 + k)}});
        FDb->ExecSQL(
            "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE,"
            " ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE,"
            " BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY,"
            " POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY)"
            " SELECT (SELECT MAX(ID) FROM TRN) + 1, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS,"
            " NUM_TERMINAL, ID_WORKLINE, :SRV, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, :K, 10, 10, 10 * :K, 0,"
            " 10 * :K, 10, 10 * :K, ID_CURRENCY, POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY FROM TRN WHERE ID = :T",
            {{"SRV", 900 + k}, {"K", k}, {"T", trn}});
      }
    }
    Outlets();
  }

  // The servicings of the period whose client's issuer passes the condition, by service name.
  std::map<std::string, double> SQLByService(const std::string& Where = "") {
    std::map<std::string, double> sums;
    auto rows = FDb->OpenQuery("SELECT v.SERVICE, SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID ="
                               " v.ID_CLIENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" + Where + " GROUP BY v.SERVICE",
                               {{"B", double(Begin)}, {"E", double(End)}});
    while (rows->Next()) sums[VarToStr(rows->Value(0))] = rows->Value(1).AsDouble();
    return sums;
  }
  double SQLTotal(const std::string& Where = "") {
    double total = 0;
    for (const auto& [name, sum] : SQLByService(Where)) total += sum;
    return total;
  }
  TOraPackage& TempTables() {
    if (!FTemp) {
      FTemp = std::make_unique<TOraPackage>(nullptr);
      FTemp->SetSession(&FSession);
      FTemp->SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    }
    return *FTemp;
  }

  std::unique_ptr<TOraPackage> FTemp;
};

TEST_F(OutletEmitServiceTest, EveryServicingLandsInItsIssuerAndInExactlyOneServiceColumn) {
  Make();
  Prepare();
  TClientDataSet* ds = FModule->DS;
  double total = 0;
  int rowsInOthers = 0;
  int lastItem = 0;
  double lastIssuer = -1;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const double sum = ds->FieldByName("SUMPRICE")->AsFloat();
    total += sum;
    int columns = 0;
    double amounts = 0, sums = 0;
    for (int n = 1; n <= TEXLPOSEmitService::ColumnCount; ++n) {
      const double s = ds->FieldByName("SUMPRICE_" + IntToStr(n))->AsFloat();
      const double a = ds->FieldByName("AMOUNT_" + IntToStr(n))->AsFloat();
      if (s != 0 || a != 0) ++columns;
      sums += s;
      amounts += a;
    }
    EXPECT_LE(columns, 1);
    EXPECT_NEAR(sums, sum, 1e-9);
    EXPECT_NEAR(amounts, ds->FieldByName("AMOUNT")->AsFloat(), 1e-9);
    // The extra services after the 14th of the outlet share the others' column.
    const int service = StrToIntDef(ds->FieldByName("ID_SERVICE")->AsString(), 0);
    if (ds->FieldByName("SUMPRICE_15")->AsFloat() != 0) {
      ++rowsInOthers;
      EXPECT_GT(service, 900);
      EXPECT_EQ(ds->FieldByName("SERVICE_15")->AsString(), TranslateAplText(rrstrOthers));
    }
    // Within an item the rows come by the client's issuer.
    const int item = ds->FieldByName("ID")->AsInteger();
    const double issuer = ds->FieldByName("ID_EMITENT_CLIENT")->AsFloat();
    EXPECT_TRUE(item == lastItem || item == lastItem + 1);
    if (item == lastItem) {
      EXPECT_GE(issuer, lastIssuer);
    }
    lastItem = item;
    lastIssuer = issuer;
  }
  EXPECT_EQ(lastItem, FModule->ItemNo);
  EXPECT_NEAR(total, SQLTotal(), 0.01);
  // The outlet's services beyond its 14th (the demo's plus the sixteen
  // extra) have no column of their own.
  const int outletServices =
      FDb->Scalar("SELECT COUNT(DISTINCT v.ID_SERVICE) FROM V_SERVICING_TRN v JOIN V_SERVICING_TRN w ON"
                  " w.ID_EMITENT = v.ID_EMITENT AND w.ID_POS = v.ID_POS WHERE w.ID_SERVICE = 901"
                  " AND v.DATEOF >= :B AND v.DATEOF <= :E",
                  {{"B", double(Begin)}, {"E", double(End)}})
          .AsInteger();
  EXPECT_EQ(rowsInOthers, outletServices - 14);
  // The totals by service are the servicings' before folding.
  const std::map<std::string, double> expected = SQLByService();
  ASSERT_EQ(FModule->DS_2->RecordCount(), int(expected.size()));
  for (FModule->DS_2->First(); !FModule->DS_2->Eof(); FModule->DS_2->Next()) {
    const std::string name = FModule->DS_2->FieldByName("SERVICE")->AsString();
    ASSERT_TRUE(expected.count(name)) << name;
    EXPECT_NEAR(FModule->DS_2->FieldByName("SUMPRICE")->AsFloat(), expected.at(name), 0.01) << name;
  }
}

// A column's text appears with the first row of its service and stays for
// the item's later rows; the columns follow the server's list of services.
TEST_F(OutletEmitServiceTest, ColumnTextsAppearWithTheirFirstRowAndStay) {
  Make();
  Prepare();
  TClientDataSet* ds = FModule->DS;
  int item = 0;
  std::map<int, std::string> seen;  // column -> text set so far in the item
  int checked = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (ds->FieldByName("ID")->AsInteger() != item) {
      item = ds->FieldByName("ID")->AsInteger();
      seen.clear();
    }
    for (int n = 1; n <= TEXLPOSEmitService::ColumnCount; ++n) {
      const std::string text = ds->FieldByName("SERVICE_" + IntToStr(n))->AsString();
      const bool own = ds->FieldByName("SUMPRICE_" + IntToStr(n))->AsFloat() != 0;
      if (own) {
        EXPECT_FALSE(text.empty()) << n;
      }
      if (seen.count(n)) {
        EXPECT_EQ(text, seen[n]) << n;
      }
      if (!text.empty()) seen[n] = text;
      if (own && n < TEXLPOSEmitService::ColumnCount) {
        EXPECT_EQ(text, ds->FieldByName("SERVICE_NAME")->AsString());
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
  // The last item's columns: the first 14 by service number, then the others.
  FModule->LoadServiceColumns(0, 0, 0, double(Begin), double(End));
  EXPECT_EQ(FModule->ServiceColumns[0].ID, TEXLPOSEmitService::FreeColumnID);
  EXPECT_TRUE(FModule->IsOtherService("1"));
}

TEST_F(OutletEmitServiceTest, ThePickedIssuersNarrowTheRowsAndTheColumns) {
  const int issuer = FDb->Scalar("SELECT MAX(c.ID_EMITENT) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT"
                                 " WHERE v.DATEOF >= :B AND v.DATEOF <= :E",
                                 {{"B", double(Begin)}, {"E", double(End)}})
                         .AsInteger();
  TempTables().ExecProc("CLEAR_X$TEMP_ID", {Variant("GET_POS_TRN_3")});
  TempTables().ExecProc("INS_X$TEMP_ID", {Variant("GET_POS_TRN_3"), Variant(issuer)});
  Make();
  Prepare();
  const std::string where = " AND c.ID_EMITENT = " + std::to_string(issuer);
  double total = 0;
  for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next()) {
    EXPECT_EQ(FModule->DS->FieldByName("ID_EMITENT_CLIENT")->AsInteger(), issuer);
    total += FModule->DS->FieldByName("SUMPRICE")->AsFloat();
  }
  EXPECT_NEAR(total, SQLTotal(where), 0.01);
  EXPECT_LT(std::fabs(total), std::fabs(SQLTotal()));
  TempTables().ExecProc("CLEAR_X$TEMP_ID", {Variant("GET_POS_TRN_3")});
}

// The totals after the 14th (in the order of their index) are folded into
// one record of the others, kept only when its quantity is not 0.
TEST_F(OutletEmitServiceTest, TotalsBeyondTheFourteenthFoldIntoTheOthers) {
  struct TCase {
    std::vector<double> Amounts;
    int Records;
    double OthersAmount;
  };
  for (const TCase& c : {TCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 15, 31},
                         TCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 5, -5}, 14, 0},
                         TCase{{1, 2, 3}, 3, 0},
                         TCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 14, 0}}) {
    Make();
    TClientDataSet* totals = FModule->DS_2;
    // Two-digit numbers keep the index's text order that of the numbers.
    for (size_t i = 0; i < c.Amounts.size(); ++i)
      totals->AppendRecord({std::to_string(10 + i), "Услуга " + std::to_string(10 + i), c.Amounts[i], 2 * c.Amounts[i],
                            0.0, 3 * c.Amounts[i]});
    FModule->FoldOtherServices();
    EXPECT_EQ(totals->RecordCount(), c.Records) << c.Amounts.size();
    const bool others = totals->Locate("ID_SERVICE", Variant("99"));
    EXPECT_EQ(others, c.OthersAmount != 0);
    if (others) {
      EXPECT_EQ(totals->FieldByName("SERVICE")->AsString(), TranslateAplText(rrstrOthers));
      EXPECT_DOUBLE_EQ(totals->FieldByName("AMOUNT")->AsFloat(), c.OthersAmount);
      EXPECT_DOUBLE_EQ(totals->FieldByName("SUMPRICE")->AsFloat(), 3 * c.OthersAmount);
    }
    FReport.reset();
  }
}

// The workbook: the flag column cleared, the report's total and its lines by
// service, the outlet footers' unused service lines hidden.
TEST_F(OutletEmitServiceTest, TheWorkbookShowsTheTotalsByServiceAndHidesUnusedLines) {
  Make();
  Prepare();
  const std::string file = TestHostFolder() + "/emit.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  TWorksheet& sheet = book.Sheet(0);
  auto text = [&](int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); };
  int total = 0, hidden = 0, footers = 0;
  for (int row = 8; row <= sheet.LastRow(); ++row) {
    EXPECT_TRUE(text(row, 1).empty()) << row;
    if (text(row, 2) == "Итого по отчету") total = row;
    if (text(row, 2) == TranslateAplText(rrstrTotalIncServices) + ":") ++footers;
    const TXLRow* r = sheet.FindRow(row);
    if (r && r->Hidden) {
      ++hidden;
      EXPECT_TRUE(text(row, 6).empty()) << row;
    }
  }
  ASSERT_GT(total, 0);
  EXPECT_EQ(footers, FModule->ItemNo);
  EXPECT_GT(hidden, 0);
  EXPECT_NEAR(sheet.Value(total, 12).Number(), SQLTotal(), 0.01);
  // The report's lines by service: 14 services and the others.
  EXPECT_EQ(text(total + 1, 2), TranslateAplText(rstrSumOfService) + ":");
  double lines = 0;
  int named = 0;
  for (int row = total + 1; row <= total + 15; ++row) {
    if (text(row, 6).empty()) continue;
    ++named;
    lines += Number(text(row, 12));
  }
  EXPECT_EQ(named, 15);
  EXPECT_EQ(text(total + 15, 6), TranslateAplText(rrstrOthers));
  EXPECT_NEAR(lines, SQLTotal(), 0.05);
}

}  // namespace
