// The turnover by clients at outlets, all eight variants, over the demo
// database: their figures against the servicing transactions, the client
// kinds, outlet groups, the service totals and the layout switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLClntRep.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odclnt", 30, 9);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 1, 1);
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);
// Holds the WHERE itself and relies on the alias v, so further conditions follow it with a leading
// AND.
const std::string Period = " WHERE v.DATEOF >= :B AND v.DATEOF <= :E";

using TKind = TEXLClntFamily::TKind;
const TKind AllKinds[] = {TEXLClntFamily::kClnt,     TEXLClntFamily::kClntFE,   TEXLClntFamily::kClnt2,
                          TEXLClntFamily::kClnt2FE,  TEXLClntFamily::kClntTRN,  TEXLClntFamily::kClntTrnFE,
                          TEXLClntFamily::kClnt2TRN, TEXLClntFamily::kClnt2TRNFE};

// One fixture for the eight classes: Make turns a kind into its class and the tests work through
// the common TEXLClntFamily pointer. The order is Outlets or a group row, Make, the switches,
// Prepare, and then the data sets or Save.
class OutletClientTurnoverTest : public ::testing::TestWithParam<TKind> {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    // The report's session and the checking connection below open the same database file, so their
    // figures can be compared.
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // AppendRecord fills these fields by position, so their order is binding for Outlets and for
    // the group test.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
  }
  // Adds all outlets as checked rows. The -1 stands in the group ID field and marks that no group
  // is meant.
  void Outlets() {
    auto outlets =
        FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", "[" + VarToStr(outlets->Value(2)) + "] " + VarToStr(outlets->Value(3)),
                           outlets->Value(2), outlets->Value(3), outlets->Value(4), outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  // Each kind has a class of its own, so a new kind needs a case here as well as an entry in
  // AllKinds and in KindName.
  TEXLClntFamily* Make(TKind Kind) {
    switch (Kind) {
      case TEXLClntFamily::kClnt: FModule = New<TEXLClnt>(); break;
      case TEXLClntFamily::kClntFE: FModule = New<TEXLCLNTFE>(); break;
      case TEXLClntFamily::kClnt2: FModule = New<TEXLClnt2>(); break;
      case TEXLClntFamily::kClnt2FE: FModule = New<TEXLClnt2FE>(); break;
      case TEXLClntFamily::kClntTRN: FModule = New<TEXLClntTRN>(); break;
      case TEXLClntFamily::kClntTrnFE: FModule = New<TEXLCLNTTrnFE>(); break;
      case TEXLClntFamily::kClnt2TRN: FModule = New<TEXLClnt2TRN>(); break;
      case TEXLClntFamily::kClnt2TRNFE: FModule = New<TEXLClnt2TRNFE>(); break;
    }
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    return FModule;
  }
  // CreateEx needs the concrete class at compile time, which is why Make can't pass it the kind as
  // a value.
  template <class T>
  T* New() {
    return TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
  }
  // Runs after the switches are set, since the rows, bound parameters and totals that the tests
  // read are there only after Prepare.
  void Prepare(bool ByGroup = false) {
    FModule->SetByGroup(ByGroup);
    FModule->SetTitle("Оборот по клиентам");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  // Takes the data set as an argument because the tests sum both the rows in DS and the service
  // totals in DS_2. The cursor is left at the end.
  static double Sum(TDataSet* DataSet, const std::string& Field) {
    double total = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) total += DataSet->FieldByName(Field)->AsFloat();
    return total;
  }
  // The presence of :B decides for both dates, so a query has to use the two together or not at
  // all.
  double Scalar(const std::string& Sql) {
    if (Sql.find(":B") == std::string::npos) return FDb->Scalar(Sql, {}).AsDouble();
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }
  // Sums an expression over the servicings of the period; the expression "1" gives their count.
  // SERVICE_VAT is joined from the left, so servicings of a service without a rate still count,
  // and expressions over sv need COALESCE. Where is appended to the period and must begin with
  // AND.
  double TrnSum(const std::string& Expression, const std::string& Where = {}) {
    return Scalar("SELECT COALESCE(SUM(" + Expression +
                  "), 0) FROM V_SERVICING_TRN v LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE "
                  "JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT" +
                  Period + Where);
  }
  // The saved workbook's first sheet.
  TWorkbook& Save() {
    const std::string file = TestHostFolder() + "/clients.xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return *FBook;
  }
  static std::string Text(TWorksheet& Sheet, int Row, int Col) { return VarToStr(XLValueToVariant(Sheet.Value(Row, Col))); }
  // Searches heading row 6 and gives 0 if the heading is absent. As columns count from 1, a test
  // for > 0 tells whether a column was kept.
  static int ColumnOf(TWorksheet& Sheet, const std::string& Heading) {
    for (int col = 1; col <= 20; ++col)
      if (Text(Sheet, 6, col) == Heading) return col;
    return 0;
  }
  // Returns the first row whose column B holds exactly the label, or 0 if there is none.
  static int RowOf(TWorksheet& Sheet, const std::string& Label) {
    for (int row = 1; row <= Sheet.LastRow(); ++row)
      if (Text(Sheet, row, 2) == Label) return row;
    return 0;
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TEXLClntFamily* FModule = nullptr;
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};

// Every variant: its rows are the period's servicings, its FE sums the
// sums times the service's weight, its service totals the same again, and
// the report's total on the sheet the clients' payments.
TEST_P(OutletClientTurnoverTest, EveryVariantAddsUpToTheServicingsAndShowsItsTotal) {
  Outlets();
  TEXLClntFamily* m = Make(GetParam());
  // The service totals are needed for DS_2 and for the caption searched below, so they are
  // switched on for every variant.
  m->ShowSRVTotal = true;
  m->ShowVAT = true;
  Prepare();
  const double paid = TrnSum("v.AFTER_SUMPRICE");
  EXPECT_NEAR(Sum(m->DS, "SUMPRICE"), paid, 0.01);
  EXPECT_NEAR(Sum(m->DS, "BEFORE_SUMPRICE"), TrnSum("v.BEFORE_SUMPRICE"), 0.01);
  EXPECT_NEAR(Sum(m->DS, "TERMINAL_SUMPRICE"), TrnSum("v.POS_SUMPRICE"), 0.01);
  EXPECT_NEAR(Sum(m->DS_2, "SUMPRICE"), paid, 0.01);
  EXPECT_NEAR(Sum(m->DS_2, "AMOUNT"), TrnSum("v.AMOUNT"), 0.001);
  // The weighted sums exist in the FE variants only. A service without a SERVICE_VAT row weighs 0
  // in the expected value.
  if (m->WithFE()) {
    EXPECT_NEAR(Sum(m->DS, "SUMPRICE_FE"), TrnSum("v.AFTER_SUMPRICE * COALESCE(sv.FE240, 0)"), 0.01);
    EXPECT_NEAR(Sum(m->DS, "DISCONT_FE"), TrnSum("v.AFTER_DISCOUNT * COALESCE(sv.FE240, 0)"), 0.01);
  }
  // The transaction variants have one row per servicing, so the row count must equal the number of
  // servicings.
  if (m->WithTrn()) {
    EXPECT_EQ(m->DS->RecordCount(), int(TrnSum("1")));
  }
  // The main service names itself once it is met.
  EXPECT_EQ(m->MainItemName.empty(), TrnSum("1", " AND v.ID_SERVICE = 1") == 0);

  TWorksheet& sheet = Save().Sheet(0);
  const int sumCol = ColumnOf(sheet, "Стоимость со скидкой"), total = RowOf(sheet, "Итого по отчету");
  // Both searches give 0 when they fail, which is no valid cell, so the test stops before reading
  // one.
  ASSERT_GT(sumCol, 0);
  ASSERT_GT(total, 0);
  EXPECT_NEAR(sheet.Value(total, sumCol).Number(), paid, 0.01);
  // The service totals follow under their caption, one row per key of DS_2.
  int caption = 0;
  // The search starts at the report total and stops at the first row with the caption; the column
  // isn't fixed, as it is looked for in the first eight.
  for (int row = total; row <= sheet.LastRow() && !caption; ++row)
    for (int col = 1; col <= 8; ++col)
      if (Text(sheet, row, col) == TranslateAplText(rstrSumOfService) + ":") caption = row;
  ASSERT_GT(caption, 0);
  double totals = 0;
  // The totals begin two rows below the caption: with the caption in row 50 and three records in
  // DS_2, rows 52 to 54 are added up.
  for (int row = caption + 2; row < caption + 2 + m->DS_2->RecordCount(); ++row)
    totals += sheet.Value(row, sumCol).Number();
  EXPECT_NEAR(totals, paid, 0.01);
  // Column A must be blank from row 8 through the report total; the kClnt2FE sheet is left out of
  // this check.
  if (m->Kind() != TEXLClntFamily::kClnt2FE) {
    for (int row = 8; row <= total; ++row) EXPECT_TRUE(Text(sheet, row, 1).empty()) << row;  // flags cleared
  }
}

std::string KindName(const ::testing::TestParamInfo<TKind>& info) {
  static const char* const names[] = {"Clnt", "ClntFE", "Clnt2", "Clnt2FE", "ClntTRN", "ClntTrnFE", "Clnt2TRN",
                                      "Clnt2TRNFE"};
  // The index is the numeric value of the kind, not its place in AllKinds, so the names have to
  // follow the numbering of the enum.
  return names[info.param];
}

// Runs the parameterised test once per kind, with the name from KindName as the suffix.
INSTANTIATE_TEST_SUITE_P(Variants, OutletClientTurnoverTest, ::testing::ValuesIn(AllKinds), KindName);

// Gives the tests that choose their own kinds a suite outside the instantiation, so they run once
// instead of eight times. GetParam has no value here; the kind has to be passed to Make.
class OutletClientTurnoverCases : public OutletClientTurnoverTest {};

// Own clients, other issuers' clients or both; with both an outlet whose
// two cursors have rows takes two consecutive numbers. Neither runs nothing.
TEST_F(OutletClientTurnoverCases, TheClientKindsChooseTheStoredFunctions) {
  Outlets();
  // The SQL condition mirrors the switches; 1 = 0 matches nothing, so with both off the sums are 0
  // and DS must be empty.
  const struct {
    bool Own, Other;
    const char* Where;
  } cases[] = {{true, false, " AND ce.IS_OWN = 1"}, {false, true, " AND ce.IS_OWN = 0"}, {true, true, ""},
               {false, false, " AND 1 = 0"}};
  for (const auto& c : cases) {
    TEXLClntFamily* m = Make(TEXLClntFamily::kClnt);
    m->AllowIntClients = c.Own;
    m->AllowExtClients = c.Other;
    Prepare();
    EXPECT_NEAR(Sum(m->DS, "SUMPRICE"), TrnSum("v.AFTER_SUMPRICE", c.Where), 0.01) << c.Where;
    EXPECT_EQ(m->DS->IsEmpty(), TrnSum("1", c.Where) == 0);
    if (c.Own && c.Other) {
      // Own clients' rows first, then the others' under the next number.
      const int outlets = int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS, ce.IS_OWN FROM "
                                     "V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON "
                                     "ce.ID = c.ID_EMITENT" + Period + ") t"));
      // The expected count has one entry per outlet and client sort. An outlet served to both
      // sorts counts twice, so two outlets, one of them with both, give an ItemNo of 3.
      EXPECT_EQ(m->ItemNo, outlets);
    }
    FReport.reset();
  }
}

// The client list of the page narrows the own clients only.
TEST_F(OutletClientTurnoverCases, TheChosenOwnClientsNarrowTheOwnRows) {
  Outlets();
  // An own client with servicings in the period, so that the narrowed list still yields rows.
  const int client = int(Scalar("SELECT MIN(v.ID_CLIENT) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT "
                                "JOIN EMITENT ce ON ce.ID = c.ID_EMITENT" + Period + " AND ce.IS_OWN = 1"));
  TOraPackage temp(nullptr);
  // The list is written through the same session that the report reads with.
  temp.SetSession(&FSession);
  temp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
  // Empties the list before the one client goes in, so that nothing left in it widens the choice.
  temp.ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {Variant("REP_CLN_TURN_LIST")});
  temp.ExecProc("INS_X$TEMP_CLIENT_NAME", {Variant("REP_CLN_TURN_LIST"), Variant(client), Variant(2), Variant("x")});
  TEXLClntFamily* m = Make(TEXLClntFamily::kClnt2);
  Prepare();
  // Other issuers' clients stay complete, and among the own ones only the listed client remains.
  EXPECT_NEAR(Sum(m->DS, "SUMPRICE"),
              TrnSum("v.AFTER_SUMPRICE", " AND (ce.IS_OWN = 0 OR v.ID_CLIENT = " + std::to_string(client) + ")"),
              0.01);
  // Leaves the list empty again, as the other tests expect the turnover of all own clients.
  temp.ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {Variant("REP_CLN_TURN_LIST")});
}

// By outlet group: the group's outlets together, issuer and branch 0, the
// terminal group gone and the title naming outlet groups.
TEST_F(OutletClientTurnoverCases, AnOutletGroupCountsItsOutletsTogether) {
  const int group = int(Scalar("SELECT MIN(ID_GROUP) FROM POS_GROUP_ITEM"));
  // The group ID goes into the ID field, and outlet, issuer and branch are 0. Prepare(true) has to
  // go with such a row.
  FRows->AppendRecord({"+", "Группа", 0, "Группа", "", 0, 0, group, 0});
  TEXLClntFamily* m = Make(TEXLClntFamily::kClntTRN);
  Prepare(true);
  EXPECT_NEAR(Sum(m->DS, "SUMPRICE"),
              TrnSum("v.AFTER_SUMPRICE", " AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = " +
                                             std::to_string(group) +
                                             " AND gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS)"),
              0.01);
  // The fields below are read from the first row, so an empty result must stop the test here.
  ASSERT_FALSE(m->DS->IsEmpty());
  m->DS->First();
  EXPECT_EQ(m->DS->FieldByName("ID_EMITENT")->AsInteger(), 0);
  // For a group the ID_POS of the rows carries the group ID instead of an outlet number.
  EXPECT_EQ(m->DS->FieldByName("ID_POS")->AsInteger(), group);
  EXPECT_EQ(m->spBalance->ParamByName("IS_GROUP")->Value().AsInteger(), 1);
  EXPECT_NE(m->GetTitle().find(TranslateAplText(rstrPOSGroups)), std::string::npos);
}

// P_ORDER_BY is bound in the two plain classes only; PSORT follows the order.
TEST_F(OutletClientTurnoverCases, TheSortAndOrderParametersFollowTheClass) {
  Outlets();
  // Sort is the value expected in PSORT; OrderBy tells whether P_ORDER_BY must be bound or stay
  // null.
  const struct {
    TKind Kind;
    const char* Sort;
    bool OrderBy;
  } cases[] = {{TEXLClntFamily::kClnt, "SERVICE", true},      {TEXLClntFamily::kClnt2, "CLIENT", true},
               {TEXLClntFamily::kClntFE, "SERVICE", false},   {TEXLClntFamily::kClnt2FE, "CLIENT", false},
               {TEXLClntFamily::kClntTRN, "SERVICE", false},  {TEXLClntFamily::kClnt2TRNFE, "CLIENT", false}};
  for (const auto& c : cases) {
    TEXLClntFamily* m = Make(c.Kind);
    // Only the own clients' command spBalance is examined, so the other issuers' clients are
    // switched off.
    m->AllowExtClients = false;
    Prepare();
    EXPECT_EQ(m->spBalance->ParamByName("PSORT")->Value().AsString(), c.Sort);
    EXPECT_EQ(m->spBalance->ParamByName("P_ORDER_BY")->IsNull(), !c.OrderBy) << c.Sort;
    FReport.reset();
  }
}

// The service totals: one row per service (the price of its first row), or
// per service and price with the price split; names at most 20 characters.
TEST_F(OutletClientTurnoverCases, TheServiceTotalsKeyFollowsThePriceSplit) {
  Outlets();
  for (bool split : {false, true}) {
    TEXLClntFamily* m = Make(TEXLClntFamily::kClnt);
    m->ShowSRVTotal = true;
    m->PriceGroup = split;
    Prepare();
    const int services = int(Scalar("SELECT COUNT(DISTINCT v.ID_SERVICE) FROM V_SERVICING_TRN v" + Period));
    // Counts each service once per distinct price: a service sold at two prices gives two pairs
    // but only one service.
    const int pairs = int(Scalar(
        "SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_SERVICE, v.AFTER_PRICE FROM V_SERVICING_TRN v" + Period + ") t"));
    // Without the split a second price must not add a row; with it, each pair has its own.
    EXPECT_EQ(m->DS_2->RecordCount(), split ? pairs : services);
    m->DS->First();
    // With the split several rows can share the service ID. Any of them will do, as only the name
    // is compared.
    ASSERT_TRUE(m->DS_2->Locate("ID_SERVICE", m->DS->FieldByName("ID_SERVICE")->Value()));
    EXPECT_EQ(m->DS_2->FieldByName("SERVICE")->AsString(), Utf8Copy(m->DS->FieldByName("SERVICE_NAME")->AsString(), 0, 20));
    FReport.reset();
  }
}

// The transaction sheets lose the terminal-price and card-holder columns
// when they are off; with VAT off the VAT rows stay, empty.
TEST_F(OutletClientTurnoverCases, TheTransactionSheetsDropTheirSwitchedOffColumns) {
  Outlets();
  const struct {
    bool TermPrice, CardHolder, VAT;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, true}, {false, false, false}};
  // Every case builds and saves a new report, so a column dropped in one can't affect the next.
  for (const auto& c : cases) {
    TEXLClntFamily* m = Make(TEXLClntFamily::kClntTRN);
    m->TermPrice = c.TermPrice;
    m->ShowCardHolder = c.CardHolder;
    m->ShowVAT = c.VAT;
    Prepare();
    TWorksheet& sheet = Save().Sheet(0);
    EXPECT_EQ(ColumnOf(sheet, "Цена ТО") > 0, c.TermPrice);
    EXPECT_EQ(ColumnOf(sheet, "Держатель карты") > 0, c.CardHolder);
    // The sum column is 14 when nothing is dropped. The terminal price takes two columns with it
    // and the card holder one, so with both off it moves to 11.
    EXPECT_EQ(ColumnOf(sheet, "Стоимость со скидкой"), 14 - (c.TermPrice ? 0 : 2) - (c.CardHolder ? 0 : 1));
    int vatRows = 0;
    // Counts the VAT labels from row 8 down in any of the first 15 columns, so their exact place
    // doesn't matter.
    for (int row = 8; row <= sheet.LastRow(); ++row)
      for (int col = 1; col <= 15; ++col) vatRows += Text(sheet, row, col) == "в т.ч. НДС";
    EXPECT_EQ(vatRows > 0, c.VAT);
    FReport.reset();
  }
}

// The plain sheets: the VAT and terminal-price columns go when off.
TEST_F(OutletClientTurnoverCases, ThePlainSheetsDropVATAndTerminalPrices) {
  Outlets();
  for (TKind kind : {TEXLClntFamily::kClnt, TEXLClntFamily::kClntFE}) {
    // Both switches change together here, so each kind is tried with the two column groups present
    // and with both gone.
    for (bool on : {false, true}) {
      TEXLClntFamily* m = Make(kind);
      m->TermPrice = on;
      m->ShowVAT = on;
      Prepare();
      TWorksheet& sheet = Save().Sheet(0);
      EXPECT_EQ(ColumnOf(sheet, "в т.ч. НДС") > 0, on);
      EXPECT_EQ(ColumnOf(sheet, "Стоимость по ценам ТО") > 0, on);
      // The sum column is found by its heading because dropped columns shift it to the left.
      const int total = RowOf(sheet, "Итого по отчету"), sumCol = ColumnOf(sheet, "Стоимость со скидкой");
      ASSERT_GT(total, 0);
      // Hiding columns must not change the money: the total is the same with the switches on and
      // off.
      EXPECT_NEAR(sheet.Value(total, sumCol).Number(), TrnSum("v.AFTER_SUMPRICE"), 0.01);
      FReport.reset();
    }
  }
}

}  // namespace
