// The outlet report base and the services report over the demo database:
// items of outlets and of outlet groups, the figures against the servicing
// transactions, the numbering of items with data, the zero rows of unserved
// services, the overall total by services and the layout switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLService.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

// Forms the services report for chosen outlets or groups and compares its data sets and saved
// workbook with queries on the servicing view. Unlike a fixture that lists everything, SetUp
// leaves FRows empty, and each test adds the items it needs before Make and Prepare. Sum gives the
// expected figure for a condition and DSSum the reported one. Saved writes the formed report to a
// file and reads it back, so it comes after Prepare. The last test checks the text helpers without
// a database.
const TTestDatabase& Database() {
  static const TTestDatabase db("odservice", 40, 3);
  return db;
}

// Goes through a variant so that text, numeric and empty cells can all be compared as strings.
std::string CellText(TWorksheet& sheet, int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); }

const TDateTime Begin = EncodeDate(2024, 1, 1);
// The upper bound is inclusive, so it has to reach the last millisecond of the quarter.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

class OutletServiceReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FOut = TestHostFolder() + "/out";
    std::filesystem::create_directories(FOut);
    FRows = std::make_unique<TClientDataSet>(nullptr);
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
  }

  // The row takes its name, address and branch from POS. Its ID is -1, where a group row carries
  // the group's number.
  void AddOutlet(int Emitent, int Pos) {
    auto row = FDb->OpenQuery("SELECT ID_FILIALA, NAME, ADRES FROM POS WHERE ID_EMITENT = :E AND ID_POS = :P",
                              {{"E", Emitent}, {"P", Pos}});
    // A failed assertion leaves only this helper: the row is not added and the calling test goes
    // on.
    ASSERT_TRUE(row->Next());
    FRows->AppendRecord({"+", "[" + std::to_string(Emitent) + "," + std::to_string(Pos) + "] " + VarToStr(row->Value(1)),
                         Pos, row->Value(1), row->Value(2), Emitent, row->Value(0), -1, 0});
  }
  // The reverse of an outlet row: issuer and outlet are 0 and the number goes into ID. Whether the
  // module reads it as a group depends on the ByGroup argument of Make.
  void AddGroup(int Group) {
    FRows->AppendRecord({"+", "[" + std::to_string(Group) + "]  Группа", 0, "Группа", "", 0, 0, Group, 0});
  }

  TEXLServiceDM* Make(bool ByGroup = false) {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLServiceDM>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    FModule->SetByGroup(ByGroup);
    return FModule;
  }
  void Prepare() {
    FModule->SetTitle("Оборот по услугам");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  // The sheet belongs to FBook, so the reference holds until the next call replaces the book.
  // EXPECT is used because ASSERT needs a function that returns void.
  TWorksheet& Saved() {
    const std::string file = FOut + "/services.xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return FBook->Sheet(0);
  }

  // A sum over the servicings of the quarter at the outlets that the condition picks.
  double Sum(const std::string& Expression, const std::string& Where, const TDBParams& Params = {}) {
    // Copied because the caller's list is const. B and E are taken by the period, so a condition
    // must name its own parameters differently, such as PE and PP.
    TDBParams params = Params;
    params.push_back({"B", double(Begin)});
    params.push_back({"E", double(End)});
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + Expression + "), 0) FROM V_SERVICING_TRN v WHERE v.DATEOF >= :B AND "
                 "v.DATEOF <= :E AND " + Where, params)
        .AsDouble();
  }
  // With ID at 0 the rows of every item are added; another value keeps the rows that carry that
  // item number. The data set is left at its end.
  double DSSum(const std::string& Field, int ID = 0) {
    double total = 0;
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next())
      if (ID == 0 || FModule->DS->FieldByName("ID")->AsInteger() == ID) total += FModule->DS->FieldByName(Field)->AsFloat();
    return total;
  }
  // An outlet with servicings in the quarter and one without any.
  std::pair<int, int> ServedOutlet() {
    // The busiest outlet comes first, which gives the tests the most servicings to compare.
    auto row = FDb->OpenQuery("SELECT ID_EMITENT, ID_POS FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E "
                              "GROUP BY ID_EMITENT, ID_POS ORDER BY COUNT(*) DESC",
                              {{"B", double(Begin)}, {"E", double(End)}});
    EXPECT_TRUE(row->Next());
    return {row->Value(0).AsInteger(), row->Value(1).AsInteger()};
  }
  std::pair<int, int> UnservedOutlet() {
    auto row = FDb->OpenQuery("SELECT p.ID_EMITENT, p.ID_POS FROM POS p WHERE NOT EXISTS (SELECT 1 FROM V_SERVICING_TRN v "
                              "WHERE v.ID_EMITENT = p.ID_EMITENT AND v.ID_POS = p.ID_POS AND v.DATEOF >= :B "
                              "AND v.DATEOF <= :E)",
                              {{"B", double(Begin)}, {"E", double(End)}});
    // A pair of zeros means that every outlet was served in the quarter; the caller checks for it
    // before adding a row.
    if (!row->Next()) return {0, 0};
    return {row->Value(0).AsInteger(), row->Value(1).AsInteger()};
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::string FOut;
  std::unique_ptr<TClientDataSet> FRows;
  TEXLServiceDM* FModule = nullptr;
  // Declared after the session and the rows so that it is released before them.
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};

TEST_F(OutletServiceReportTest, AnOutletsFiguresAreItsServicingsOfThePeriod) {
  const auto [emitent, pos] = ServedOutlet();
  AddOutlet(emitent, pos);
  Make();
  Prepare();
  // Stops the test here, since sums over an empty data set would all be 0 and say nothing about
  // the report.
  ASSERT_FALSE(FModule->DS->IsEmpty());
  const std::string at = "v.ID_EMITENT = :PE AND v.ID_POS = :PP";
  const TDBParams p = {{"PE", emitent}, {"PP", pos}};
  EXPECT_NEAR(DSSum("SUMPRICE"), Sum("v.AFTER_SUMPRICE", at, p), 0.005);
  EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"), Sum("v.BEFORE_SUMPRICE", at, p), 0.005);
  EXPECT_NEAR(DSSum("DISCONT"), Sum("v.AFTER_DISCOUNT", at, p), 0.005);
  EXPECT_NEAR(DSSum("AMOUNT"), Sum("v.AMOUNT", at, p), 0.0005);
  // Summing the constant 1 counts the servicings of service 1. The main item's name has to be
  // empty exactly when that count is 0.
  EXPECT_EQ(FModule->MainItemName.empty(), Sum("1", at + " AND v.ID_SERVICE = 1", p) == 0);
  // At the outlet's prices the cost and the discount change, what was paid does not.
  FReport.reset();
  // FRows still holds the outlet, so the second module reports on the same servicings and only the
  // price basis differs.
  Make()->PriceTerm = true;
  Prepare();
  EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"), Sum("v.POS_SUMPRICE", at, p), 0.005);
  EXPECT_NEAR(DSSum("DISCONT"), Sum("v.POS_DISCOUNT", at, p), 0.005);
  EXPECT_NEAR(DSSum("SUMPRICE"), Sum("v.AFTER_SUMPRICE", at, p), 0.005);
}

TEST_F(OutletServiceReportTest, AGroupSumsItsOutletsAndTheTitleSaysGroups) {
  AddGroup(1);
  Make(true);
  Prepare();
  // Refers to the alias v that Sum gives the view. EXISTS counts a servicing once even if the
  // outlet were listed in the group twice, which a join would not.
  const std::string inGroup =
      "EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = 1 AND gi.ID_EMITENT = v.ID_EMITENT "
      "AND gi.ID_POS = v.ID_POS)";
  EXPECT_NEAR(DSSum("SUMPRICE"), Sum("v.AFTER_SUMPRICE", inGroup), 0.005);
  // Group 1 is the sole item, so the row on which DSSum stopped must carry its number.
  EXPECT_EQ(FModule->DS->FieldByName("ID_POS")->AsInteger(), 1);  // the group's number
  EXPECT_EQ(FModule->GetTitle(), "Оборот по услугам (" + TranslateAplText(rstrPOSGroups) + ")");
  EXPECT_TRUE(FModule->SummarySet.test(2));
  // Switching grouping off is expected to leave bit 2 of SummarySet as it was.
  FModule->SetByGroup(false);
  EXPECT_TRUE(FModule->SummarySet.test(2));  // the legend element stays
}

TEST_F(OutletServiceReportTest, OnlyItemsWithDataAreNumberedAndUnservedServicesGetZeroRows) {
  const auto unserved = UnservedOutlet();
  const auto served = ServedOutlet();
  // Added ahead of the served outlet, so a number given to an item without data would show as 2 on
  // the rows below.
  if (unserved.first != 0) AddOutlet(unserved.first, unserved.second);
  AddOutlet(served.first, served.second);
  AddGroup(1);  // read as an outlet: nothing is served at outlet 1 of issuer 0
  Make()->ShowEmptyServices = true;
  Prepare();
  // Up to three items are listed, but only the served outlet may raise the counter.
  EXPECT_EQ(FModule->ItemNo, 1);
  const int active = FDb->Scalar("SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1").AsInteger();
  int rows = 0;
  for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next()) {
    EXPECT_EQ(FModule->DS->FieldByName("ID")->AsInteger(), 1);
    ++rows;
  }
  // The end of the period is bound as X here because E already stands for the issuer.
  const int served_services =
      FDb->Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM V_SERVICING_TRN WHERE ID_EMITENT = :E AND ID_POS = :P "
                  "AND DATEOF >= :B AND DATEOF <= :X",
                  {{"E", served.first}, {"P", served.second}, {"B", double(Begin)}, {"X", double(End)}})
          .AsInteger();
  const int servedActive =
      FDb->Scalar("SELECT COUNT(DISTINCT v.ID_SERVICE) FROM V_SERVICING_TRN v JOIN SERVICE s ON s.ID = v.ID_SERVICE "
                  "WHERE s.RACTIVE = 1 AND v.ID_EMITENT = :E AND v.ID_POS = :P AND v.DATEOF >= :B AND v.DATEOF <= :X",
                  {{"E", served.first}, {"P", served.second}, {"B", double(Begin)}, {"X", double(End)}})
          .AsInteger();
  // Served services plus the active ones not served. With 5 served, 4 of them active, and 10
  // active in all, that is 5 + 10 - 4 = 11 rows; an inactive service appears only if it was
  // served.
  EXPECT_EQ(rows, served_services + active - servedActive);
  // The data set by services has as many rows as the main one, because a single item has data.
  EXPECT_EQ(FModule->DS_2->RecordCount(), served_services + active - servedActive);
}

TEST_F(OutletServiceReportTest, TheWorkbookCarriesTheTotalsByServiceAndHidesWhatIsOff) {
  const auto [emitent, pos] = ServedOutlet();
  AddOutlet(emitent, pos);
  // Both switches are set before Prepare, which forms the blocks that are looked for in the saved
  // sheet.
  Make()->ShowServiceTotal = true;
  FModule->SortTypeClient = 1;
  Prepare();
  TWorksheet& sheet = Saved();
  EXPECT_EQ(CellText(sheet, 1, 1), "Оборот по услугам (" + TranslateAplText(rstr_abr_POS) + ")");
  int caption = 0;
  // Searches by text because the block's row depends on how many rows come before it. The last
  // match is kept.
  for (int row = 1; row <= sheet.LastRow(); ++row)
    if (CellText(sheet, row, 9) == TranslateAplText(rstrSumOfService) + ":") caption = row;
  ASSERT_GT(caption, 0);
  // One line per service after the block's header, in the order of service numbers.
  double total = 0;
  int lines = 0;
  // Skips the caption and one header row, then runs to the first empty cell in column 9: with the
  // caption in row 40 the lines start in row 42.
  for (int row = caption + 2; !CellText(sheet, row, 9).empty(); ++row, ++lines) total += sheet.Value(row, 14).Number();
  EXPECT_EQ(lines, FModule->DS_2->RecordCount());
  const TDBParams p = {{"PE", emitent}, {"PP", pos}};
  EXPECT_NEAR(total, Sum("v.AFTER_SUMPRICE", "v.ID_EMITENT = :PE AND v.ID_POS = :PP", p), 0.005);
  // Client types head their rows when asked for.
  bool typeHeader = false;
  // One match anywhere in column 2 is enough, as the flag stays true once set.
  for (int row = 1; row <= sheet.LastRow(); ++row)
    typeHeader = typeHeader || CellText(sheet, row, 2) == TranslateAplText(rrstrFirms);
  EXPECT_TRUE(typeHeader);
  // Currency and fixed-price columns are hidden when off.
  EXPECT_TRUE(sheet.Range("F:F").EntireColumn().Hidden());
  EXPECT_TRUE(sheet.Range("L:L").EntireColumn().Hidden());
  // The visible column shows that the hiding is selective and does not cover the whole sheet.
  EXPECT_FALSE(sheet.Range("K:K").EntireColumn().Hidden());
}

TEST_F(OutletServiceReportTest, WithoutDataTheReportIsEmpty) {
  // No outlet or group was added, so the module is made over a data set that has columns but no
  // records.
  Make();
  Prepare();
  EXPECT_TRUE(FReport->IsEmpty());
}

TEST(OutletServiceTexts, PricesAndClientTypes) {
  EXPECT_EQ(PriceText(0), "");
  const std::string separator = FormatSettings().DecimalSeparator;
  // The separator comes from the settings, so the check holds in any locale: 12.5 reads "12,5"
  // where it is a comma.
  EXPECT_EQ(PriceText(12.5), "12" + separator + "5");
  EXPECT_EQ(PriceText(48), "48");
  // Only 3 and 4 have captions of their own; 1, 2, 5 and Null share the caption for firms.
  const std::pair<Variant, std::string> kinds[] = {
      {Variant(2), TranslateAplText(rrstrFirms)},          {Variant(3), TranslateAplText(rrstrPrivatePersons)},
      {Variant(4), TranslateAplText(rrstrOthersClients)},  {Variant(1), TranslateAplText(rrstrFirms)},
      {Variant(5), TranslateAplText(rrstrFirms)},          {Variant::Null(), TranslateAplText(rrstrFirms)}};
  for (const auto& [kind, name] : kinds) EXPECT_EQ(ClientTypeName(kind), name);
}

}  // namespace
