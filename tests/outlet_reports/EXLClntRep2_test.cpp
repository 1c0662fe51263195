// The turnover by clients with VAT over the demo database: its rows and VAT
// against the servicing transactions, the client kinds, the fixed-price
// split and the outlet-group caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLClntRep2.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odclntvat", 30, 9);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 1, 1);
// The last millisecond of the day, so that the inclusive DATEOF <= :E takes in all of 31 March.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);
// The text already ends in its WHERE conditions. Further conditions are appended with a leading
// AND, while an extra join has to be put in before " WHERE".
const std::string From =
    " FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT"
    " WHERE v.DATEOF >= :B AND v.DATEOF <= :E";

// Outlets or a single group row fills FRows, Make creates the module, the test sets its switches,
// and Prepare builds DS from them. The report reads through FSession and the expected figures
// through FDb, both on the same database file.
class OutletClientVATTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // The order of these definitions is the order in which AppendRecord takes its values, so a
    // change here must be followed in Outlets and in the group test.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
  }
  // Every outlet is added as checked, with the caption "[ID_POS] NAME" and -1 for the group ID.
  void Outlets() {
    auto outlets =
        FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", "[" + VarToStr(outlets->Value(2)) + "] " + VarToStr(outlets->Value(3)),
                           outlets->Value(2), outlets->Value(3), outlets->Value(4), outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  // Doesn't prepare the report, unlike SetUp-style helpers, so that a test can still change the
  // client kinds or the price split first.
  TEXLCln2Rep* Make() {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLCln2Rep>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    return FModule;
  }
  void Prepare(bool ByGroup = false) {
    FModule->SetByGroup(ByGroup);
    FModule->SetTitle("Оборот по клиентам с отображением НДС");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  // Runs over all rows and leaves DS at its end.
  double Sum(const std::string& Field) {
    double total = 0;
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next())
      total += FModule->DS->FieldByName(Field)->AsFloat();
    return total;
  }
  // Looks for :B only and then binds both dates, so a query must name both or neither.
  double Scalar(const std::string& Sql) {
    if (Sql.find(":B") == std::string::npos) return FDb->Scalar(Sql, {}).AsDouble();
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TEXLCln2Rep* FModule = nullptr;
  IEXLReportDMPtr FReport;
};

// The client kinds choose the functions; neither runs none and numbers nothing.
TEST_F(OutletClientVATTest, TheClientKindsChooseTheFunctions) {
  Outlets();
  // Each Where repeats in SQL what the two switches should let through. The last one matches no
  // row, which makes the expected sums 0.
  const struct {
    bool Own, Other;
    const char* Where;
  } cases[] = {{true, false, " AND ce.IS_OWN = 1"}, {false, true, " AND ce.IS_OWN = 0"}, {true, true, ""},
               {false, false, " AND 1 = 0"}};
  for (const auto& c : cases) {
    TEXLCln2Rep* m = Make();
    m->OwnClients = c.Own;
    m->OtherClients = c.Other;
    Prepare();
    EXPECT_NEAR(Sum("SUMPRICE"), Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0)" + From + c.Where), 0.01);
    EXPECT_NEAR(Sum("DISCONT"), Scalar("SELECT COALESCE(SUM(v.AFTER_DISCOUNT), 0)" + From + c.Where), 0.01);
    if (!c.Own && !c.Other) {
      EXPECT_EQ(m->ItemNo, 0);
    }
    // Releases the report before the next case makes a new one.
    FReport.reset();
  }
}

// The VAT of a row is what its client paid for the service times rate /
// (rate + 100), rounded to kopecks; a price that varied stays empty.
TEST_F(OutletClientVATTest, EachRowCarriesTheVATContainedAndItsOnePrice) {
  Outlets();
  TEXLCln2Rep* m = Make();
  Prepare();
  // The VAT is rounded per row and summed afterwards, as rounding the total would differ. At a
  // rate of 20, two rows of 0.10 contain 0.0167 each and give 0.02 + 0.02 = 0.04, while 0.20 taken
  // at once gives 0.03. MIN only makes the rate usable in the grouped query. The SERVICE_VAT join
  // is inserted between the two halves of From.
  const double vat = Scalar(
      "SELECT SUM(VAT) FROM (SELECT ROUND(SUM(v.AFTER_SUMPRICE) * MIN(sv.RATE) / (MIN(sv.RATE) + 100), 2) AS VAT" +
      From.substr(0, From.find(" WHERE")) + " JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE" +
      From.substr(From.find(" WHERE")) + " GROUP BY v.ID_EMITENT, v.ID_POS, c.NAME, v.ID_SERVICE) t");
  EXPECT_NEAR(Sum("AFTER_SUMNDS"), vat, 0.01);
  int empty = 0, priced = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const bool null = m->DS->FieldByName("PRICE")->IsNull();
    empty += null;
    priced += !null;
    if (!null) {
      EXPECT_GT(m->DS->FieldByName("PRICE")->AsFloat(), 0);
    }
  }
  // Both sorts of row must occur, or the loop would have checked only one side.
  EXPECT_GT(empty, 0);
  EXPECT_GT(priced, 0);
  // SeparateFixPrice isn't set here, so this checks the value bound by default, and the hidden
  // column H below depends on the same default.
  EXPECT_EQ(m->spBalance->ParamByName("P_SEPARATE_FIX_PRICE")->Value().AsInteger(), 0);
  // Without the fixed-price split the price column is hidden.
  const std::string file = TestHostFolder() + "/vat.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  EXPECT_EQ(book.Sheet(0).Range("H1").ColumnWidth(), 0);
}

// The fixed-price split gives fixed-price transactions rows of their own.
TEST_F(OutletClientVATTest, TheFixedPriceSplitKeepsFixedPricesApart) {
  Outlets();
  int rows[2] = {0, 0};
  // The bool serves as the index too: rows[0] is the count without the split and rows[1] the count
  // with it.
  for (bool split : {false, true}) {
    TEXLCln2Rep* m = Make();
    m->OtherClients = false;
    m->SeparateFixPrice = split;
    Prepare();
    rows[split] = m->DS->RecordCount();
    // The split may only spread the money over more rows, so the total is the same in both rounds.
    EXPECT_NEAR(Sum("SUMPRICE"), Scalar("SELECT SUM(v.AFTER_SUMPRICE)" + From + " AND ce.IS_OWN = 1"), 0.01);
    FReport.reset();
  }
  const int fixedPairs = int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS, c.NAME, v.ID_SERVICE" +
                                    From + " AND ce.IS_OWN = 1 AND v.IS_FIX_PRICE = 1) t"));
  // Counts the outlet, client and service keys with both fixed and ordinary prices. Only these
  // gain a row: with one ordinary, one fixed and one mixed key, 3 rows become 4.
  const int bothKinds = int(Scalar(
      "SELECT COUNT(*) FROM (SELECT v.ID_EMITENT, v.ID_POS, c.NAME, v.ID_SERVICE" + From +
      " AND ce.IS_OWN = 1 GROUP BY v.ID_EMITENT, v.ID_POS, c.NAME, v.ID_SERVICE HAVING MIN(v.IS_FIX_PRICE) = 0 AND "
      "MAX(v.IS_FIX_PRICE) = 1) t"));
  EXPECT_EQ(rows[1] - rows[0], bothKinds);
  // A mixed key has at least one fixed-price transaction, so it is among the fixed pairs as well.
  EXPECT_LE(bothKinds, fixedPairs);
}

// By outlet group: IS_GROUP 1 and the caption of the object column.
TEST_F(OutletClientVATTest, AnOutletGroupIsNamedInTheHeading) {
  const int group = int(Scalar("SELECT MIN(ID_GROUP) FROM POS_GROUP_ITEM"));
  // A group row has its ID in the eighth field, where outlets have -1, and 0 for outlet, issuer
  // and branch.
  FRows->AppendRecord({"+", "Группа", 0, "Группа", "", 0, 0, group, 0});
  TEXLCln2Rep* m = Make();
  Prepare(true);
  // The commands for own and for other issuers' clients are bound separately, so both are checked.
  EXPECT_EQ(m->spBalance->ParamByName("IS_GROUP")->Value().AsInteger(), 1);
  EXPECT_EQ(m->spExtBalance->ParamByName("IS_GROUP")->Value().AsInteger(), 1);
  const std::string file = TestHostFolder() + "/vatgroup.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  EXPECT_EQ(VarToStr(XLValueToVariant(book.Sheet(0).Value(7, 2))), TranslateAplText(rrstrPOSGroup));
}

}  // namespace
