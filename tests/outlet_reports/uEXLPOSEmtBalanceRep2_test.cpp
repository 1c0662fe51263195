// Turnover by issuers-2 over the demo database: a row per outlet and issuer
// (or issuer group) with a column per active service, laid out at run time,
// against SQL.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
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
#include "uEXLPOSEmtBalanceRep2.h"

namespace {

using namespace OutletReportTest;

// Checks a turnover report whose service columns depend on which services are active, against SQL
// over a database shared by the tests here. SetUp lists the outlets and connects the two packages,
// and Make refills the issuer selection and prepares the report for issuers or for issuer groups.
// ActiveServices fixes the order of the columns: the service at index i is field AMOUNT_ plus i +
// 1 and sheet column 4 + i. SQLAmounts gives the expected quantities under the same outlet
// captions that SetUp writes.
const TTestDatabase& Database() {
  static const TTestDatabase db("odemtbal2", 30, 9);
  return db;
}

class OutletEmtBalance2Test : public TFixture {
 protected:
  OutletEmtBalance2Test() : TFixture(Database()) {}

  void SetUp() override {
    TFixture::SetUp();
    // Each package needs its session and name before the first ExecProc.
    FPack.SetSession(&FSession);
    FPack.SetPackageName("ZK.POS_BALANCE_PACK");
    FTemp.SetSession(&FSession);
    FTemp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    FTemp.ExecProc("CLEAR_X$TEMP_ID", {Variant("REP_POS_EMT_BALANCE2")});
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      // The caption names the outlet by issuer and number: numbers repeat over the issuers.
      FRows->AppendRecord({"+", VarToStr(outlets->Value(0)) + "/" + VarToStr(outlets->Value(2)),
                           outlets->Value(2), outlets->Value(3), outlets->Value(4), outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  // The module's mode and the filled selection must agree, so the same IsGrEmt goes to both, and
  // the selection is filled before Prepare.
  TEXLPOSEmtBalanceRep2* Make(int IsGrEmt) {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLPOSEmtBalanceRep2>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    FModule->IsGrEmt = IsGrEmt;
    // The tests call Make once per mode, so the earlier selection is cleared; otherwise issuer IDs
    // and group IDs would mix in one list.
    FTemp.ExecProc("CLEAR_X$TEMP_ID", {Variant("REP_POS_EMT_BALANCE2")});
    FPack.ExecProc("FULL_EMT_ALL2", {Variant(IsGrEmt), Variant(1)});
    FModule->SetTitle("Оборот по эмитентам-2");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return FModule;
  }
  // The order by ID matters: the tests turn a position in this list into a field name and a sheet
  // column.
  std::vector<int> ActiveServices() {
    std::vector<int> ids;
    auto rows = FDb->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
    return ids;
  }
  // ("issuer/outlet", card issuer or group, service) -> quantity.
  std::map<std::tuple<std::string, int, int>, double> SQLAmounts(int IsGrEmt) {
    // In group mode the join counts a servicing once for every group its card issuer is in, so a
    // quantity of 10 from an issuer in two groups appears as 10 under each.
    const std::string key = IsGrEmt ? "gi.ID_GROUP" : "c.ID_EMITENT";
    const std::string join = IsGrEmt ? " JOIN EMITENT_GROUP_ITEM gi ON gi.ID_EMITENT = c.ID_EMITENT" : "";
    std::map<std::tuple<std::string, int, int>, double> sums;
    // Issuer 2 and outlet 5 make the key "2/5", the same text SetUp puts in the caption and the
    // dataset returns as POS_NAME.
    auto rows = FDb->OpenQuery("SELECT v.ID_EMITENT || '/' || v.ID_POS, " + key + ", v.ID_SERVICE, SUM(v.AMOUNT) FROM V_SERVICING_TRN v JOIN"
                               " CLIENT c ON c.ID = v.ID_CLIENT" + join + " WHERE v.DATEOF >= :B AND v.DATEOF <= :E"
                               " GROUP BY v.ID_EMITENT, v.ID_POS, " + key + ", v.ID_SERVICE",
                               {{"B", double(Begin)}, {"E", double(End)}});
    while (rows->Next())
      sums[{VarToStr(rows->Value(0)), rows->Value(1).AsInteger(), rows->Value(2).AsInteger()}] = rows->Value(3).AsDouble();
    return sums;
  }

  TScriptedMessageBoxes FBoxes;
  TOraPackage FPack{nullptr}, FTemp{nullptr};
  TEXLPOSEmtBalanceRep2* FModule = nullptr;
  IEXLReportDMPtr FReport;
};

// Runs for both modes and checks every cell, including those that have to stay empty.
TEST_F(OutletEmtBalance2Test, ARowPerOutletAndIssuerWithAColumnPerActiveService) {
  const std::vector<int> services = ActiveServices();
  ASSERT_GT(services.size(), 1u);
  for (int isGrEmt : {0, 1}) {
    TEXLPOSEmtBalanceRep2* m = Make(isGrEmt);
    EXPECT_EQ(m->ServiceNumbers.size(), services.size());
    // The last column must exist and the one after it must not: six active services give AMOUNT_6
    // but no AMOUNT_7.
    ASSERT_NE(m->DS->FindField("AMOUNT_" + IntToStr(int(services.size()))), nullptr);
    EXPECT_EQ(m->DS->FindField("AMOUNT_" + IntToStr(int(services.size()) + 1)), nullptr);
    const auto expected = SQLAmounts(isGrEmt);
    std::set<std::pair<std::string, int>> pairs;
    std::map<std::string, int> blocks;
    // Drops the service from the key, leaving one pair per expected row. Inactive services are not
    // filtered out, so an outlet and issuer with sales of those alone still count as a row.
    for (const auto& [key, sum] : expected) pairs.insert({std::get<0>(key), std::get<1>(key)});
    EXPECT_EQ(m->DS->RecordCount(), int(pairs.size())) << isGrEmt;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      const std::string outlet = m->DS->FieldByName("POS_NAME")->AsString();
      // In group mode this field holds the issuer group's ID, in line with the key SQLAmounts
      // uses.
      const int issuer = m->DS->FieldByName("ID_EMITENT")->AsInteger();
      // The block's key is the item's number: one per outlet, whatever its number.
      EXPECT_EQ(m->DS->FieldByName("ID")->AsInteger(), blocks.emplace(outlet, int(blocks.size()) + 1).first->second);
      for (size_t i = 0; i < services.size(); ++i) {
        TField* field = m->DS->FieldByName("AMOUNT_" + IntToStr(int(i + 1)));
        auto found = expected.find({outlet, issuer, services[i]});
        // No servicings must leave the field null, not zero.
        if (found == expected.end()) {
          EXPECT_TRUE(field->IsNull()) << outlet << "/" << issuer << "/" << services[i];
        } else {
          EXPECT_NEAR(field->AsFloat(), found->second, 0.001) << outlet << "/" << issuer << "/" << services[i];
        }
      }
    }
    // Releases the report before the loop builds the next one; m is not valid past this point.
    FReport.reset();
  }
}

// The workbook: one service column per active service from D on, its name
// over it, the report's total per service, and the issuers' heading.
TEST_F(OutletEmtBalance2Test, TheServiceColumnsAreLaidOutAtRunTime) {
  const std::vector<int> services = ActiveServices();
  const int n = int(services.size());
  for (int isGrEmt : {0, 1}) {
    Make(isGrEmt);
    const std::string file = TestHostFolder() + "/issuers2.xlsx";
    ASSERT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    auto text = [&](int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); };
    EXPECT_NE(text(5, 2).find(TranslateAplText(isGrEmt ? rstrEmitentGroups : rstrEmitents)), std::string::npos);
    // Names stand in row 8 from column 4, which is D. With three services D, E and F are filled,
    // and the check after the loop wants G empty.
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(text(8, 4 + i), FDb->Scalar("SELECT NAME FROM SERVICE WHERE ID = :I", {{"I", services[size_t(i)]}}).AsString());
    EXPECT_TRUE(text(8, 4 + n).empty());
    int total = 0;
    // The search starts below the row with the service names; 0 means that no total line was
    // found.
    for (int row = 9; row <= sheet.LastRow(); ++row)
      if (text(row, 2) == "Итого по отчету") total = row;
    ASSERT_GT(total, 0);
    const auto expected = SQLAmounts(isGrEmt);
    // Adds the service over all outlets and issuers. In group mode overlapping groups repeat a
    // servicing here just as they do in the rows.
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      for (const auto& [key, value] : expected)
        if (std::get<2>(key) == services[size_t(i)]) sum += value;
      EXPECT_NEAR(sheet.Value(total, 4 + i).Number(), sum, 0.01) << i;
    }
    FReport.reset();
  }
}

// Without an active service the report still builds: a row per outlet and
// issuer, no service column filled.
TEST_F(OutletEmtBalance2Test, WithoutActiveServicesTheReportHasNoServiceColumns) {
  // The formula undoes itself: 1 becomes -2, and -2 becomes 1 again, while 0 goes to -1 and back.
  // After the first run no service that was active has 1, and the second run restores the old
  // values without a saved copy.
  FDb->ExecSQL("UPDATE SERVICE SET RACTIVE = -RACTIVE - 1");
  TEXLPOSEmtBalanceRep2* m = Make(0);
  EXPECT_TRUE(m->ServiceNumbers.empty());
  EXPECT_EQ(m->DS->FindField("AMOUNT_1"), nullptr);
  // The rows come from outlets and issuers with servicings, so they remain even when there is no
  // service column to show.
  EXPECT_GT(m->DS->RecordCount(), 0);
  const std::string file = TestHostFolder() + "/issuers2-none.xlsx";
  // The result is kept and asserted only after the services are restored: a failed ASSERT leaves
  // the test at once, and the other tests using this database would then find no active service.
  const bool saved = FReport->SaveToFile(file);
  FDb->ExecSQL("UPDATE SERVICE SET RACTIVE = -RACTIVE - 1");
  ASSERT_TRUE(saved);
  TWorkbook book;
  book.LoadFromFile(file);
  // D8 is where the first service's name would stand, so it must be blank.
  EXPECT_TRUE(VarToStr(XLValueToVariant(book.Sheet(0).Value(8, 4))).empty());
}

}  // namespace
