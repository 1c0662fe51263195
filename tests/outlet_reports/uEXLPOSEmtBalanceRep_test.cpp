// Turnover by issuers over the demo database: per outlet the clients'
// issuers (or issuer groups) listed on the server, by service and price,
// against SQL; the address and price columns in the workbook.
#include <gtest/gtest.h>

#include <map>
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
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLPOSEmtBalanceRep.h"

namespace {

using namespace OutletReportTest;

// Checks the report module by summing its dataset per issuer and comparing the sums with SQL run
// straight on V_SERVICING_TRN. A test fills the outlet rows and the server's list kept under
// REP_POS_EMT_BALANCE, makes the module, sets its options and only then calls Prepare, after which
// DS is read. The last test also saves the workbook and reads its headings and total back. The
// database is a function-local static, so the tests share it and SetUp clears the list before each
// one.
const TTestDatabase& Database() {
  static const TTestDatabase db("odemtbal", 30, 9);
  return db;
}

class OutletEmtBalanceTest : public TModuleFixture<TEXLPOSEmtBalance> {
 protected:
  OutletEmtBalanceTest() : TModuleFixture(Database(), "Оборот по эмитентам") {}

  void SetUp() override {
    TModuleFixture::SetUp();
    FPack.SetSession(&FSession);
    FPack.SetPackageName("ZK.POS_BALANCE_PACK");
    FTemp.SetSession(&FSession);
    FTemp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    FTemp.ExecProc("CLEAR_X$TEMP_ID", {Variant("REP_POS_EMT_BALANCE")});
  }
  // Hides the base Make so that the grouping flag is set before a test can reach Prepare.
  TEXLPOSEmtBalance* Make(bool ByGroup = false) {
    TModuleFixture::Make()->SetByGroup(ByGroup);
    return FModule;
  }
  // DS's sums of a field by ID_EMT.
  std::map<int, double> ByIssuer(const char* Field) {
    std::map<int, double> sums;
    // Leaves the cursor at the end, so a later pass over DS has to start with First again.
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next())
      sums[FModule->DS->FieldByName("ID_EMT")->AsInteger()] += FModule->DS->FieldByName(Field)->AsFloat();
    return sums;
  }
  // The same from SQL: Key is the issuer (or group) column, Join what it needs.
  std::map<int, double> SQLByIssuer(const std::string& Key, const std::string& Join, const std::string& Expression) {
    std::map<int, double> sums;
    // The period is bound and includes both ends, while Key, Join and Expression are pasted into
    // the text and so must be constants of the tests. With the group join a servicing counts once
    // in each group that holds its client's issuer.
    auto rows = FDb->OpenQuery("SELECT " + Key + ", SUM(" + Expression + ") FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID ="
                               " v.ID_CLIENT" + Join + " WHERE v.DATEOF >= :B AND v.DATEOF <= :E GROUP BY " + Key,
                               {{"B", double(Begin)}, {"E", double(End)}});
    while (rows->Next()) sums[rows->Value(0).AsInteger()] = rows->Value(1).AsDouble();
    return sums;
  }
  static void ExpectSame(const std::map<int, double>& Actual, const std::map<int, double>& Expected) {
    // Equal sizes plus every expected key being found mean that the key sets are the same. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(Actual.size(), Expected.size());
    for (const auto& [key, sum] : Expected) {
      ASSERT_TRUE(Actual.count(key)) << key;
      EXPECT_NEAR(Actual.at(key), sum, 0.05) << key;
    }
  }

  TOraPackage FPack{nullptr}, FTemp{nullptr};
};

TEST_F(OutletEmtBalanceTest, EveryIssuerOrGroupAddsUpToItsClientsServicings) {
  Outlets();
  struct TCase {
    int IsGrEmt;
    bool PriceTerm;
    std::string Key, Join, Expression;
  };
  const std::string groups = " JOIN EMITENT_GROUP_ITEM gi ON gi.ID_EMITENT = c.ID_EMITENT";
  // Only the first case reads SUMPRICE; the other two read BEFORE_SUMPRICE, which has to follow
  // POS_SUMPRICE when PriceTerminal is on and v.BEFORE_SUMPRICE when it is off.
  for (const TCase& c : {TCase{0, false, "c.ID_EMITENT", "", "v.AFTER_SUMPRICE"},
                         TCase{0, true, "c.ID_EMITENT", "", "v.POS_SUMPRICE"},
                         TCase{1, false, "gi.ID_GROUP", groups, "v.BEFORE_SUMPRICE"}}) {
    // The list of the previous case goes first, as the third case works with group numbers and the
    // earlier ones with issuer numbers.
    FTemp.ExecProc("CLEAR_X$TEMP_ID", {Variant("REP_POS_EMT_BALANCE")});
    FPack.ExecProc("FULL_EMT_ALL", {Variant(c.IsGrEmt), Variant(1)});
    TEXLPOSEmtBalance* m = Make();
    m->IsGrEmt = c.IsGrEmt;
    m->PriceTerminal = c.PriceTerm;
    Prepare();
    const std::map<int, double> expected = SQLByIssuer(c.Key, c.Join, c.Expression);
    // With no servicings two empty maps would agree and prove nothing.
    ASSERT_FALSE(expected.empty()) << c.Key;
    ExpectSame(ByIssuer(c.Expression == "v.AFTER_SUMPRICE" ? "SUMPRICE" : "BEFORE_SUMPRICE"), expected);
    // Without the price split every price is 0 and one line per issuer and service.
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) EXPECT_EQ(m->DS->FieldByName("PRICE")->AsFloat(), 0);
    FReport.reset();
  }
}

// The price split gives one line per price before the discount; the picked
// issuers narrow the lines.
TEST_F(OutletEmtBalanceTest, ThePriceSplitAndThePickedIssuers) {
  Outlets();
  // The issuer is taken from the period's servicings, so it is sure to have a sum to compare.
  const int issuer = FDb->Scalar("SELECT MIN(c.ID_EMITENT) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT"
                                 " WHERE v.DATEOF >= :B AND v.DATEOF <= :E",
                                 {{"B", double(Begin)}, {"E", double(End)}})
                         .AsInteger();
  // The only entry in the list, which SetUp left cleared; FULL_EMT_ALL is not called here.
  FTemp.ExecProc("INS_X$TEMP_ID", {Variant("REP_POS_EMT_BALANCE"), Variant(issuer)});
  TEXLPOSEmtBalance* m = Make();
  m->PriceBreakdown = true;
  Prepare();
  const std::map<int, double> all = SQLByIssuer("c.ID_EMITENT", "", "v.AFTER_SUMPRICE");
  const std::map<int, double> sums = ByIssuer("SUMPRICE");
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_NEAR(sums.at(issuer), all.at(issuer), 0.05);
  // v.ID_EMITENT with v.ID_POS identifies the outlet, while c.ID_EMITENT is the client's issuer
  // that was picked. Two servicings of one service at one outlet with the same BEFORE_PRICE make
  // one line, and a second price adds another.
  const int lines = FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS, v.ID_SERVICE, v.BEFORE_PRICE"
                                " FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT WHERE c.ID_EMITENT = :I"
                                " AND v.DATEOF >= :B AND v.DATEOF <= :E) t",
                                {{"I", issuer}, {"B", double(Begin)}, {"E", double(End)}})
                        .AsInteger();
  EXPECT_EQ(m->DS->RecordCount(), lines);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) EXPECT_GT(m->DS->FieldByName("PRICE")->AsFloat(), 0);
}

// The address column goes for outlet groups or without the address, the
// price column without the price split; the service name moves with them.
TEST_F(OutletEmtBalanceTest, TheAddressAndPriceColumnsGoWhenNotAsked) {
  FPack.ExecProc("FULL_EMT_ALL", {Variant(0), Variant(1)});
  const int group = FDb->Scalar("SELECT MIN(ID_GROUP) FROM POS_GROUP_ITEM").AsInteger();
  struct TCase {
    bool ByGroup, Address, Prices;
    int ServiceNameCol;
  };
  // The service name stands in column 5 after the address and the number, and in column 4 once the
  // address is gone. The third case asks for the address but loses it to the grouping; the fourth
  // keeps 5 because the price lies to the right.
  for (const TCase& c : {TCase{false, true, true, 5}, TCase{false, false, true, 4}, TCase{true, true, false, 4},
                         TCase{false, true, false, 5}}) {
    FRows->EmptyDataSet();
    // A group's row carries the group number in the eighth value and zeros for the outlet's own
    // numbers.
    if (c.ByGroup) FRows->AppendRecord({"+", "Группа", 0, "Группа", "", 0, 0, group, 0});
    else Outlets();
    TEXLPOSEmtBalance* m = Make(c.ByGroup);
    m->ShowPOSAddress = c.Address;
    m->PriceBreakdown = c.Prices;
    Prepare();
    const std::string file = TestHostFolder() + "/issuers.xlsx";
    ASSERT_TRUE(FReport->SaveToFile(file));
    EXPECT_EQ(m->ServiceNameCol, c.ServiceNameCol);
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    auto text = [&](int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); };
    // The empty heading is a column of its own and counts in the positions below.
    std::vector<std::string> heads = {"Адрес", "№", "Услуга", "", "Количество", "Цена", "Стоимость без скидки",
                                      "Скидка", "Стоимость со скидкой"};
    // The price goes first because index 5 is its place in the full list; with the address erased
    // before it, index 5 would be the cost without discount.
    if (!c.Prices) heads.erase(heads.begin() + 5);
    if (!c.Address || c.ByGroup) heads.erase(heads.begin());
    for (size_t i = 0; i < heads.size(); ++i) EXPECT_EQ(text(6, int(3 + i)), heads[i]) << i;
    // Nine headings fill columns 3 to 11, so column 12 must be blank; a column that was not
    // removed would show up here.
    EXPECT_TRUE(text(6, int(3 + heads.size())).empty());
    int total = 0;
    // The caption is looked for in several columns because removed columns may shift it; 0 stays
    // when it is not found, as rows start at 1.
    for (int row = 1; row <= sheet.LastRow(); ++row)
      for (int col = 2; col <= 5; ++col)
        if (text(row, col) == "Итого по отчету") total = row;
    ASSERT_GT(total, 0);
    double paid = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) paid += m->DS->FieldByName("SUMPRICE")->AsFloat();
    // The last heading is the cost with discount: column 11 with all nine headings, 9 with seven.
    const int paidCol = int(3 + heads.size() - 1);
    EXPECT_NEAR(sheet.Value(total, paidCol).Number(), paid, 0.01);
    FReport.reset();
  }
}

}  // namespace
