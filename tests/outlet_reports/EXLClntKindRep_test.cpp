// The turnover by clients-3 over the demo database: the client kinds and
// the chosen client groups against the servicings, the kind and group sums,
// and the service columns and group rows of both sheets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLClntKindRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "OutletReportTest.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

// The static is built on the first call and then shared by the tests of this file, so they all see
// the same demo data.
const TTestDatabase& Database() {
  static const TTestDatabase db("odclntkind", 30, 9);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;
using OutletReportTest::Number;

// A test fills the checked outlets with AddOutlets, builds and prepares the report with Make, and
// only then reads it through Sum, Save or FModule. The expected figures come from SQL run directly
// on FDb, so they don't depend on the report's own queries.
class OutletClientKindTest : public OutletReportTest::TFixture {
 protected:
  OutletClientKindTest() : TFixture(Database()) {}
  // The period is bound only where the text names it, so a query without dates gets no surplus
  // parameters. The search is for plain substrings: other placeholders must not begin with B or E,
  // which is why the callers use S, W and G. Params is a copy, so the caller's list stays as it
  // was.
  double Scalar(const std::string& Sql, TDBParams Params = {}) {
    if (Sql.find(":B") != std::string::npos) Params.push_back({"B", double(Begin)});
    if (Sql.find(":E") != std::string::npos) Params.push_back({"E", double(End)});
    return FDb->Scalar(Sql, Params).AsDouble();
  }
  // The values go in by position and must keep the field order of FRows. An outlet carries -1 in
  // the place where a group's ID would stand.
  void AddOutlets() {
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  // The switches and group lists are set before Prepare, which builds the data set from them. A
  // null list leaves the module's own FirmGroups or PersonGroups untouched, which the tests treat
  // as no group chosen.
  TEXLClntKind* Make(bool ShowSumprice, bool KindTotals, TDBItemList* Firms = nullptr, TDBItemList* Persons = nullptr) {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLClntKind>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    FModule->ShowSumprice = ShowSumprice;
    FModule->KindTotals = KindTotals;
    if (Firms) FModule->FirmGroups = Firms;
    if (Persons) FModule->PersonGroups = Persons;
    FModule->SetByGroup(false);
    FModule->SetTitle("Оборот по клиентам-3");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return FModule;
  }
  // The DS sum of a field over the rows of the kinds.
  double Sum(const std::string& Field, std::initializer_list<int> Kinds) {
    double total = 0;
    // The walk moves the cursor of DS and leaves it at the end, so a caller that reads fields
    // afterwards has to position it again.
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next())
      for (int kind : Kinds)
        if (FModule->DS->FieldByName("KIND")->AsInteger() == kind) total += FModule->DS->FieldByName(Field)->AsFloat();
    return total;
  }
  // Every text of the saved sheet, (row, column) -> text.
  std::map<std::pair<int, int>, std::string> Save(const std::string& Name) {
    // The name becomes the file name, so each layout saved by one test needs its own. Empty cells
    // are left out of the map: a failed find means a blank cell. Only the first 30 columns are
    // read.
    const std::string file = TestHostFolder() + "/" + Name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      for (int col = 1; col <= 30; ++col) {
        const std::string text = VarToStr(XLValueToVariant(sheet.Value(row, col)));
        if (!text.empty()) cells[{row, col}] = text;
      }
    return cells;
  }
  // Picks the lowest group ID of the given WHO that has at least one member with transactions. The
  // list comes back empty if there is none, so callers assert the count before they use item 0.
  // The keys are the pair (group ID, WHO), in that order.
  std::unique_ptr<TDBItemList> Group(int Who) {
    auto list = std::make_unique<TDBItemList>();
    auto cursor = FDb->OpenQuery("SELECT g.ID, g.NAME FROM CLIENT_GROUP g WHERE g.WHO = :W AND EXISTS (SELECT 1 FROM "
                                 "CLIENT_GROUP_ITEM gi JOIN TRN t ON t.ID_CLIENT = gi.ID_CLIENT WHERE gi.ID_GROUP = g.ID) "
                                 "ORDER BY g.ID",
                                 {{"W", Who}});
    if (cursor->Next()) list->Add(TDBItem::CreateWithName(VarArrayOf({cursor->Value(0), Who}), VarToStr(cursor->Value(1))));
    return list;
  }

  TScriptedMessageBoxes FBoxes;
  // Set by Make together with FReport and replaced by the next Make; the fixture itself doesn't
  // delete it.
  TEXLClntKind* FModule = nullptr;
  IEXLReportDMPtr FReport;
};

// Per service column the rows of the three kinds add up to the outlets'
// servicings, and the kind sums hold the same; every outlet takes a number.
TEST_F(OutletClientKindTest, TheKindsAddUpToTheServicingsPerService) {
  AddOutlets();
  Make(true, true);
  const int services = int(Scalar("SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1"));
  ASSERT_EQ(FModule->ServiceCount, services);
  EXPECT_EQ(FModule->ItemNo, FRows->RecordCount());
  EXPECT_EQ(Sum("CLIENT_ID", {25, 35}), 0);  // no group chosen
  auto active = FDb->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
  // The number i is the service's place among the active ones by ID, not the ID itself: with
  // active IDs 1, 2 and 5, service 5 is in SUMPRICE_3 and AMOUNT_3.
  for (int i = 1; active->Next(); ++i) {
    const double expected = Scalar(
        "SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN WHERE ID_SERVICE = :S AND DATEOF >= :B AND "
        "DATEOF <= :E",
        {{"S", active->Value(0)}});
    const std::string field = "SUMPRICE_" + IntToStr(i);
    EXPECT_NEAR(Sum(field, {20, 30, 99}), expected, 0.01) << field;
    // The first argument picks a total: 7 is the whole report, and 4, 5 and 6 are the parts that
    // add up to it. Totals 1 to 3 belong to the chosen groups.
    EXPECT_NEAR(FModule->Sumprice(7, i), expected, 0.01) << field;
    EXPECT_NEAR(FModule->Sumprice(4, i) + FModule->Sumprice(5, i) + FModule->Sumprice(6, i), expected, 0.01);
    // The amount total is compared with the report's own rows, not with the database, and with a
    // finer tolerance than money.
    EXPECT_NEAR(FModule->Amount(7, i), Sum("AMOUNT_" + IntToStr(i), {20, 30, 99}), 0.001);
  }
  // Other issuers' clients are kind 99.
  EXPECT_NEAR(Sum("SUMPRICE_1", {99}),
              Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = "
                     "v.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT WHERE ce.IS_OWN = 0 AND v.ID_SERVICE = 1 "
                     "AND v.DATEOF >= :B AND v.DATEOF <= :E"),
              0.01);
}

// The chosen groups' members come again as kinds 25 and 35, named after
// the group; their sums are the members' turnover.
TEST_F(OutletClientKindTest, TheChosenGroupsTotalTheirMembers) {
  AddOutlets();
  // WHO is 1 for firms and 0 for persons.
  auto firms = Group(1), persons = Group(0);
  ASSERT_EQ(firms->GetCount(), 1);
  ASSERT_EQ(persons->GetCount(), 1);
  Make(true, true, firms.get(), persons.get());
  // The expected turnover of one group for service 1. The join on c.WHO keeps out members of the
  // other sort, so a firm group counts firms only. Both values come from the keys that Group
  // stored.
  const auto members = [&](const TDBItemList& List) {
    return Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN CLIENT_GROUP_ITEM gi ON "
                  "gi.ID_CLIENT = v.ID_CLIENT JOIN CLIENT c ON c.ID = v.ID_CLIENT AND c.WHO = :W WHERE gi.ID_GROUP = :G "
                  "AND v.ID_SERVICE = 1 AND v.DATEOF >= :B AND v.DATEOF <= :E",
                  {{"G", List.GetItem(0)->Keys.GetElement(0)}, {"W", List.GetItem(0)->Keys.GetElement(1)}});
  };
  EXPECT_NEAR(Sum("SUMPRICE_1", {25}), members(*firms), 0.01);
  EXPECT_NEAR(FModule->Sumprice(1, 1), members(*firms), 0.01);
  EXPECT_NEAR(FModule->Sumprice(2, 1), members(*persons), 0.01);
  // Total 3 is the sum of the firm group total 1 and the person group total 2.
  EXPECT_NEAR(FModule->Sumprice(3, 1), members(*firms) + members(*persons), 0.01);
  for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next())
    if (FModule->DS->FieldByName("KIND")->AsInteger() == 25) {
      EXPECT_EQ(FModule->DS->FieldByName("NAME_KIND")->AsString(), "Группа фирм " + firms->GetItem(0)->Name);
      break;
    }
  const auto cells = Save("groups");
  bool firmRow = false, personRow = false;
  // The captions are looked for anywhere on the sheet, so the test doesn't depend on the row where
  // a group block lands.
  for (const auto& [at, text] : cells) {
    firmRow |= text == "Группа фирм " + firms->GetItem(0)->Name;
    personRow |= text == "Группа ЧЛ " + persons->GetItem(0)->Name;
  }
  EXPECT_TRUE(firmRow);
  EXPECT_TRUE(personRow);
}

// One column per active service on either sheet; without a chosen group the
// group block goes, and without kind totals the kind block too.
TEST_F(OutletClientKindTest, TheSheetsTakeAColumnPerServiceAndDropTheUnusedBlocks) {
  AddOutlets();
  struct TCase {
    bool Cost, Totals;
  };
  // The trace text gives the failing pair, for example 10 for cost without kind totals.
  for (const TCase c : {TCase{false, false}, TCase{false, true}, TCase{true, false}, TCase{true, true}}) {
    SCOPED_TRACE(std::to_string(c.Cost) + std::to_string(c.Totals));
    Make(c.Cost, c.Totals);
    const int services = FModule->ServiceCount;
    const auto cells = Save("kinds" + std::to_string(c.Cost) + std::to_string(c.Totals));
    // Headings: the service names from F on, row 8.
    auto names = FDb->OpenQuery("SELECT NAME FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    // The names come in the same ID order that numbers the service columns, so the first active
    // service is expected in column 6.
    for (int col = 6; names->Next(); ++col) {
      auto at = cells.find({8, col});
      // Stops the test before the iterator is dereferenced when a heading is missing.
      ASSERT_NE(at, cells.end()) << col;
      EXPECT_EQ(at->second, VarToStr(names->Value(0)));
    }
    EXPECT_EQ(FModule->ColumnAfterServices, TEXLClntKind::GetServiceColumn(services));
    bool groups = false, kinds = false;
    // Stays -1 if the report total's label isn't found, so a missing label can't pass for a total
    // of 0.
    double total = -1;
    for (const auto& [at, text] : cells) {
      groups |= text.rfind("Группа фирм", 0) == 0 || text == "Итого по группам";
      kinds |= text == "Итого по типам клиентов";
      if (text == "Итого по отчету") {
        total = 0;
        // With costs shown the sums stand one row below the label: a label in row 40 means sums in
        // row 41.
        const int row = at.first + (c.Cost ? 1 : 0);
        // With three services this reads columns 6, 7 and 8. A blank cell has no entry in the map
        // and adds nothing.
        for (int col = 6; col < 6 + services; ++col)
          if (auto v = cells.find({row, col}); v != cells.end()) {
            total += Number(v->second);
          }
      }
    }
    EXPECT_FALSE(groups);
    EXPECT_EQ(kinds, c.Totals);
    if (c.Cost) {
      // The sheet has columns for active services only, so the expected sum leaves out servicings
      // of inactive ones.
      EXPECT_NEAR(total, Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN SERVICE s ON "
                                "s.ID = v.ID_SERVICE WHERE s.RACTIVE = 1 AND DATEOF >= :B AND DATEOF <= :E"),
                  0.01);
    }
    // Lets go of this round's report before the next Make creates another.
    FReport = nullptr;
  }
}

}  // namespace
