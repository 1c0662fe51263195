// Turnover by servicings over the demo database: every servicing of the
// period once, the page's filters narrowing the rows as SQL does, the
// totals by service folded after the 14th, the goods rows taking the
// rounding tails, and the workbook's optional cells and columns.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "OutletReportTest.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLPosServiceTrn.h"

namespace {

using namespace OutletReportTest;

const TTestDatabase& Database() {
  static const TTestDatabase db("odsrvtrn", 30, 9);
  return db;
}

// The module with its tail rule in reach.
class TServiceTrnProbe : public TEXLPosServiceTrn {
 public:
  using TEXLPosServiceTrn::TEXLPosServiceTrn;
  using TEXLPosServiceTrn::AddIBSTails;
};

class OutletServiceTrnTest : public TModuleFixture<TServiceTrnProbe> {
 protected:
  OutletServiceTrnTest() : TModuleFixture(Database(), "Оборот по обслуживанию") {}

  TServiceTrnProbe* Make(bool ByGroup = false) {
    TModuleFixture::Make()->SetByGroup(ByGroup);
    return FModule;
  }
  double SQL(const std::string& Expression, const std::string& Where = "") {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + Expression + "), 0) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT"
                 " JOIN EMITENT ce ON ce.ID = c.ID_EMITENT JOIN SERVICE s ON s.ID = v.ID_SERVICE"
                 " WHERE v.DATEOF >= :B AND v.DATEOF <= :E" + Where,
                 {{"B", double(Begin)}, {"E", double(End)}})
        .AsDouble();
  }
};

// Each option narrows the rows as the matching condition over the
// servicings does; the sums and the number of rows agree.
TEST_F(OutletServiceTrnTest, ThePageFiltersNarrowTheServicingsAsSQLDoes) {
  Outlets();
  const int group = FDb->Scalar("SELECT MIN(ID_GROUP) FROM EMITENT_GROUP_ITEM").AsInteger();
  struct TCase {
    const char* Name;
    void (*Set)(TEXLPosServiceTrn*, int);
    std::string Where;
  };
  const TCase cases[] = {
      {"all", [](TEXLPosServiceTrn*, int) {}, ""},
      {"own clients only", [](TEXLPosServiceTrn* m, int) { m->ExtEmitents = false; }, " AND ce.IS_OWN = 1"},
      {"other issuers' clients only", [](TEXLPosServiceTrn* m, int) { m->IntEmitents = false; }, " AND ce.IS_OWN = 0"},
      {"money purses", [](TEXLPosServiceTrn* m, int) { m->TrnPurses = 1; }, " AND s.IS_MONEY = 1"},
      {"other purses", [](TEXLPosServiceTrn* m, int) { m->TrnPurses = 2; }, " AND s.IS_MONEY = 0"},
      {"quantity range",
       [](TEXLPosServiceTrn* m, int) {
         m->AmountFrom = 10;
         m->AmountTo = 30.5;
       },
       " AND ABS(v.AMOUNT) >= 10 AND ABS(v.AMOUNT) <= 30.5"},
      {"issuer group", [](TEXLPosServiceTrn* m, int g) { m->EmitentGroupID = g; },
       " AND c.ID_EMITENT IN (SELECT ID_EMITENT FROM EMITENT_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(group) +
           ")"},
      {"by issuer", [](TEXLPosServiceTrn* m, int) { m->EmitentDetails = true; }, ""},
  };
  for (const TCase& c : cases) {
    Make();
    c.Set(FModule, group);
    Prepare();
    EXPECT_NEAR(DSSum("SUMPRICE"), SQL("v.AFTER_SUMPRICE", c.Where), 0.01) << c.Name;
    EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"), SQL("v.BEFORE_SUMPRICE", c.Where), 0.01) << c.Name;
    EXPECT_NEAR(DSSum("TERMINAL_SUMPRICE"), SQL("v.POS_SUMPRICE", c.Where), 0.01) << c.Name;
    EXPECT_EQ(FModule->DS->RecordCount(), int(SQL("1", c.Where))) << c.Name;
    FReport.reset();
  }
}

// An item's rows come together under one number, by issuer with the
// issuer detail; the totals by service are the rows' sums.
TEST_F(OutletServiceTrnTest, RowsComeByItemAndTheTotalsByServiceAreTheirSums) {
  Outlets();
  Make();
  FModule->EmitentDetails = true;
  FModule->ServiceTotal = true;
  Prepare();
  TClientDataSet* ds = FModule->DS;
  int lastItem = 0;
  std::string lastIssuer;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const int item = ds->FieldByName("ID")->AsInteger();
    EXPECT_TRUE(item == lastItem || item == lastItem + 1);
    const std::string issuer = ds->FieldByName("emitent")->AsString();
    EXPECT_FALSE(issuer.empty());
    if (item == lastItem && ds->FieldByName("POS_NAME")->AsString() != "") {
      EXPECT_GE(issuer, lastIssuer);
    }
    lastItem = item;
    lastIssuer = issuer;
  }
  EXPECT_EQ(lastItem, FModule->ItemNo);
  for (FModule->DS_2->First(); !FModule->DS_2->Eof(); FModule->DS_2->Next()) {
    const std::string where = " AND v.ID_SERVICE = " + FModule->DS_2->FieldByName("ID_SERVICE")->AsString();
    EXPECT_NEAR(FModule->DS_2->FieldByName("AMOUNT")->AsFloat(), SQL("v.AMOUNT", where), 0.001) << where;
    EXPECT_NEAR(FModule->DS_2->FieldByName("SUMPRICE")->AsFloat(), SQL("v.AFTER_SUMPRICE", where), 0.01) << where;
    EXPECT_NEAR(FModule->DS_2->FieldByName("TERMINAL_SUMPRICE")->AsFloat(), SQL("v.POS_SUMPRICE", where), 0.01)
        << where;
  }
  EXPECT_EQ(FModule->DS_2->RecordCount(), int(FDb->Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM V_SERVICING_TRN"
                                                          " WHERE DATEOF >= :B AND DATEOF <= :E",
                                                          {{"B", double(Begin)}, {"E", double(End)}})
                                                  .AsDouble()));
}

// Sixteen services: 14 stay, the 15th and 16th become one others' line
// numbered 99 (placed by its number), or vanish when their quantities
// sum to 0.
TEST_F(OutletServiceTrnTest, TheTotalsAfterTheFourteenthFoldIntoOneOthersLine) {
  struct TCase {
    double Fifteenth, Sixteenth;
    bool Others;
  };
  for (const TCase& c : {TCase{2, 3, true}, TCase{2, -2, false}}) {
    Make();
    TClientDataSet* totals = FModule->DS_2;
    for (int n = 1; n <= 16; ++n) {
      const double amount = n == 15 ? c.Fifteenth : n == 16 ? c.Sixteenth : n;
      totals->AppendRecord({n * 10, "Услуга " + std::to_string(n), amount, 100.0 * n, 1.0 * n, 99.0 * n, 110.0 * n});
    }
    FModule->FoldOtherServices();
    ASSERT_EQ(totals->RecordCount(), c.Others ? 15 : 14);
    int n = 0;
    for (totals->First(); !totals->Eof(); totals->Next(), ++n) {
      const int id = totals->FieldByName("ID_SERVICE")->AsInteger();
      if (c.Others && n == 9) {
        // 10, 20, ..., 90, then 99 before 100.
        EXPECT_EQ(id, 99);
        EXPECT_EQ(totals->FieldByName("SERVICE_NAME")->AsString(), TranslateAplText(rrstrOthers));
        EXPECT_DOUBLE_EQ(totals->FieldByName("AMOUNT")->AsFloat(), c.Fifteenth + c.Sixteenth);
        EXPECT_DOUBLE_EQ(totals->FieldByName("BEFORE_SUMPRICE")->AsFloat(), 3100);
        EXPECT_DOUBLE_EQ(totals->FieldByName("TERMINAL_SUMPRICE")->AsFloat(), 3410);
      } else {
        EXPECT_LE(id, 140);
      }
    }
    FReport.reset();
  }
}

// The goods row of the item with the smallest discount (the first of two
// equal ones) takes the tails, rounded on the server, even tails of 0; the
// other rows and the other items' goods rows stay as they were.
TEST_F(OutletServiceTrnTest, TheSmallestDiscountGoodsRowTakesTheRoundedTails) {
  struct TCase {
    const char* Name;
    double Tails[5];
  };
  const TCase cases[] = {{"tails", {0.004, 0.013, -0.007, 0.021, 0.0049}}, {"zero tails", {0, 0, 0, 0, 0}}};
  for (const TCase& c : cases) {
    Make();
    TClientDataSet* ds = FModule->DS;
    ds->CreateDataSet();
    // ID, keys, caption, service, name, amount, before, discount, sum, ..., terminal price and sum, is_ibs.
    auto row = [ds](int id, int pos, double discount, int ibs) {
      ds->AppendRecord({id, 1, 1, pos, "ТО", 5, "Товар", 1.0, 10.1234, discount, 9.5678, Variant::Null(), Now(), 1.0,
                        "", "", 10.0, "", 10.3333, 10.5555, "", "", ibs, "", "", 0.0, 0.0, ""});
    };
    row(1, 7, 0.5, 1);
    row(2, 7, 0.2555, 1);  // the smallest discount: takes the tails
    row(3, 7, 0.2555, 1);  // as small, but second
    row(4, 7, 0.1, 0);     // not goods
    row(5, 8, 0.0, 1);     // another item
    FModule->AddIBSTails(1, 1, 7, c.Tails);
    EXPECT_FALSE(ds->Filtered()) << c.Name;
    EXPECT_TRUE(ds->IndexFieldNames().empty()) << c.Name;
    auto at = [ds](int id, const char* field) {
      EXPECT_TRUE(ds->Locate("ID", id));
      return ds->FieldByName(field)->AsFloat();
    };
    auto round2 = [](double v) { return std::round(v * 100) / 100; };
    EXPECT_NEAR(at(2, "DISCONT"), round2(0.2555 + c.Tails[0]), 1e-9) << c.Name;
    EXPECT_NEAR(at(2, "SUMPRICE"), round2(9.5678 + c.Tails[1]), 1e-9) << c.Name;
    EXPECT_NEAR(at(2, "TERMINAL_SUMPRICE"), round2(10.5555 + c.Tails[2]), 1e-9) << c.Name;
    EXPECT_NEAR(at(2, "BEFORE_SUMPRICE"), round2(10.1234 + c.Tails[3]), 1e-9) << c.Name;
    EXPECT_NEAR(at(2, "TERMINAL_PRICE"), round2(10.3333 + c.Tails[4]), 1e-9) << c.Name;
    for (int id : {1, 3, 4, 5}) {
      EXPECT_DOUBLE_EQ(at(id, "SUMPRICE"), 9.5678) << c.Name << " " << id;
      EXPECT_DOUBLE_EQ(at(id, "TERMINAL_PRICE"), 10.3333) << c.Name << " " << id;
    }
    FReport.reset();
  }
}

// The address cells follow the item kind; without the terminal prices their
// two columns go; the flag column is cleared.
TEST_F(OutletServiceTrnTest, TheWorkbookKeepsTheAddressOfTheItemKindAndDropsTheTerminalColumns) {
  const int group = FDb->Scalar("SELECT MIN(ID_GROUP) FROM POS_GROUP_ITEM").AsInteger();
  struct TCase {
    bool ByGroup, PriceTerm;
    int Columns;  // the last column of the headings
  };
  for (const TCase& c : {TCase{false, true, 22}, TCase{true, false, 20}}) {
    FRows->EmptyDataSet();
    if (c.ByGroup) FRows->AppendRecord({"+", "Группа", 0, "Группа", "", 0, 0, group, 0});
    else Outlets();
    Make(c.ByGroup);
    FModule->ShowPOSAddress = true;
    FModule->DetailOnPOS = true;
    FModule->PriceTerm = c.PriceTerm;
    FModule->ServiceTotal = true;
    Prepare();
    const std::string file = TestHostFolder() + "/servicings.xlsx";
    ASSERT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    auto text = [&](int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); };
    const int address = c.Columns;  // the address column is the last
    EXPECT_EQ(text(6, c.Columns), "Стоимость со скидкой");
    EXPECT_EQ(text(6, 17), c.PriceTerm ? "Цена терминала" : "Стоимость без скидки");
    int addresses = 0, total = 0;
    for (int row = 1; row <= sheet.LastRow(); ++row) {
      EXPECT_TRUE(text(row, 1).empty()) << row;
      if (text(row, 2).rfind("ТО: ", 0) == 0 || text(row, 2).rfind(TranslateAplText(rstrPOSGroup), 0) == 0) {
        // A group report shows the outlets' addresses on their own lines, an
        // outlet report the outlet's under its heading.
        if (!text(row + 1, address).empty() || !text(row, address).empty()) ++addresses;
      }
      if (text(row, 2) == "Итого по отчету") total = row;
    }
    EXPECT_GT(addresses, 0);
    ASSERT_GT(total, 0);
    EXPECT_NEAR(sheet.Value(total, c.Columns).Number(), DSSum("SUMPRICE"), 0.01);
    FReport.reset();
  }
}

}  // namespace
