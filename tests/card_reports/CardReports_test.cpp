// The card report modules over the demo database: the base's items, titles
// and signing persons, the purse and history reports (PIN codes never reach
// the data when PIN_VIEW is 0), the turnover by servicing (footers grown and
// spare lines hidden), by service and by price.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EXLCardHistoryReport.h"
#include "EXLCardPriceReport.h"
#include "EXLCardServiceReport.h"
#include "EXLCardTrnReport.h"
#include "EXLCardWalletReport.h"
#include "LangPack.h"
#include "Workbook.h"
#include "uINIConfig.h"
#include "uPlasticDesk.h"

namespace {

// Each test runs a TCards window over a new session. Cards fills the window's DS_TempReport with
// the cards to report, Module creates a report module on that data set, and the checks read the
// module's data sets after Prepare or the workbook that Built saves and loads again. Switches such
// as ShowBonusPurse, CostDigits or the sort order are set between Module and Prepare. Close and
// Open can also be called inside a test, to change a setting while no window exists.
class CardReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Open();
  }
  void TearDown() override { Close(); }
  void Open() {
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TCards>("111111111", nullptr, CardServiceList[0], "ICON1");
    Window->Show();
  }
  // The order matters: the modules have the window as owner and report from its DS_TempReport, so
  // they go first, then the window, and the session that all of them use goes last. A second call
  // does no harm, since a null Window is skipped, which lets TearDown follow a test that has
  // already closed.
  void Close() {
    Modules.clear();
    if (Window) Window->Free();
    Window = nullptr;
    Host.reset();
    Session.reset();
  }
  Variant Scalar(const std::string& Sql) { return Session->Connection().Scalar(Sql); }
  int Int(const std::string& Sql) { return Scalar(Sql).AsInteger(); }
  std::string Text(const std::string& Sql) { return VarToStr(Scalar(Sql)); }

  // The report data set of the cards of Where (a condition on CARD k).
  void Cards(const std::string& Where) {
    // Creating the data set anew drops the cards of an earlier call, which the purse test needs
    // because it calls this three times.
    Window->DS_TempReport->Close();
    Window->DS_TempReport->CreateDataSet();
    // Where is pasted into the statement as it stands and must use the alias k. The sort by
    // GRAFNUM fixes the item order, so a test may expect card 1 before card 2.
    auto rows = Session->Connection().OpenQuery("SELECT k.GRAFNUM, k.ID_CLIENT, k.OWNER FROM CARD k WHERE " + Where +
                                                " ORDER BY k.GRAFNUM");
    while (rows->Next())
      Window->DS_TempReport->AppendRecord({Variant("+"), rows->Value(0), rows->Value(1), rows->Value(2),
                                           Variant(0), Variant("")});
  }
  template <class T>
  T* Module(const std::string& Title = "Отчет") {
    // The window has to be the owner, because the modules check the owner's type when they are
    // created.
    T* m = TEXLBaseMGComReportDM::CreateEx<T>(Window, Session.get(), "ZK", Window->DS_TempReport);
    Modules.push_back(m->GetInterface());
    // The period ends at the last millisecond of 31 March. The queries of the tests cover the same
    // days as DATEOF >= 45292 and < 45383: 45292 is 1 January 2024, and 31 + 29 + 31 = 91 days
    // later is 1 April.
    m->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999));
    m->SetTitle(Title);
    return m;
  }
  // The module's workbook, built and read back.
  std::unique_ptr<TWorkbook> Built(TEXLBaseCardReportDM* M) {
    // The process id in the name keeps test programs that run side by side from overwriting each
    // other's file.
    const std::string file = GetTempDir() + "zk_card_" + std::to_string(getpid()) + ".xlsx";
    // The module saved is the one created last, whatever M is, so a test must build a module's
    // workbook before it creates the next module.
    EXPECT_TRUE(Modules.back()->SaveToFile(file));
    auto book = std::make_unique<TWorkbook>();
    book->LoadFromFile(file);
    std::filesystem::remove(file);
    (void)M;
    return book;
  }
  // Finds the first row at or below From whose cell in Col is a string equal to Text; cells of
  // other kinds are passed over. Sheet rows count from 1, so 0 can stand for not found, and
  // passing the last hit + 1 as From continues the search.
  static int RowOf(const TWorksheet& Sheet, int Col, const std::string& Text, int From = 1) {
    for (int r = From; r <= Sheet.LastRow(); ++r)
      if (TXLValue v = Sheet.Value(r, Col); v.IsString() && v.String() == Text) return r;
    return 0;
  }
  // A row that the sheet holds no record of counts as visible.
  static bool Hidden(const TWorksheet& Sheet, int Row) {
    const TXLRow* row = Sheet.FindRow(Row);
    return row && row->Hidden;
  }

  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TCards* Window = nullptr;
  // Close empties this list before it frees the window, and Built saves the last entry.
  std::vector<IEXLReportDMPtr> Modules;
};

// --- The base -----------------------------------------------------------------------------------------------

TEST_F(CardReportsTest, ItemsTitlesAndSigningPersonsFollowTheirSwitches) {
  Cards("k.ID IN (1, 2)");
  Window->DS_TempReport->First();
  Window->DS_TempReport->Edit();
  // Three blanks replace the owner in the report data only; the CARD table keeps its value, so
  // card 2 can still be compared with the database below.
  Window->DS_TempReport->FieldByName("OWNER")->SetAsString("   ");
  Window->DS_TempReport->Post();
  auto* m = Module<TEXLCardHistoryReportDM>("Кошельки карт");
  // A name is set for both persons, but only the emitent's switch is on: the client's name must
  // come back empty and the emitent's without its outer blanks.
  m->UseClientSign = false;
  m->ClientSignPerson = "Иванов";
  m->UseEmitentSign = true;
  m->EmitentSignPerson = "  Петров  ";
  m->Prepare();
  // An ordinary report adds the word for cards in brackets to its title, while the act further
  // down must return its title unchanged.
  EXPECT_EQ(m->GetTitle(), "Кошельки карт (" + TranslateAplText(rrstrCards) + ")");
  EXPECT_EQ(m->GetClientSignPerson(), "");
  EXPECT_EQ(m->GetEmitentSignPerson(), "Петров");
  ASSERT_EQ(m->GetItemList()->GetCount(), 2);
  const TDBItem* first = m->GetItemList()->GetItem(0);
  EXPECT_EQ(first->Keys[0].AsString(), Text("SELECT GRAFNUM FROM CARD WHERE ID = 1"));
  EXPECT_EQ(first->Keys[1].AsString(), "   ");  // a blank owner gets no holder label
  EXPECT_EQ(first->Name, TranslateAplText(rrstrCard) + ": " + first->Keys[0].AsString());
  EXPECT_EQ(m->GetItemList()->GetItem(1)->Keys[1].AsString(),
            TranslateAplText(rrstrHolder) + ":  " + Text("SELECT OWNER FROM CARD WHERE ID = 2"));

  // IsAct is set before the title, so that the title is taken as that of an act.
  auto* act = Module<TEXLCardHistoryReportDM>();
  act->IsAct = true;
  act->SetTitle("Акт приема-сдачи смарт-карт");
  EXPECT_EQ(act->GetTitle(), "Акт приема-сдачи смарт-карт");
}

TEST_F(CardReportsTest, DigitsTextsOfValues) {
  auto* m = Module<TEXLCardHistoryReportDM>();
  // Kind 1 writes with CostDigits and kind 2 with AmountDigits. Both pad on the left to eight
  // characters, so 12.5 becomes three blanks and 12.50 for kind 1, but two blanks and 12.500 for
  // kind 2.
  m->CostDigits = 2;
  m->AmountDigits = 3;
  EXPECT_EQ(TEXLBaseCardReportDM::FormatDigitsValue(m, 1, 0), "");
  // The local decimal separator, as Format writes it.
  const std::string sep = FormatSettings().DecimalSeparator;
  EXPECT_EQ(TEXLBaseCardReportDM::FormatDigitsValue(m, 1, 12.5), "   12" + sep + "50");
  EXPECT_EQ(TEXLBaseCardReportDM::FormatDigitsValue(m, 2, 12.5), "  12" + sep + "500");
  // With a unit a zero is still written, without padding or a blank before the unit, whereas the
  // plain text of a zero is empty.
  EXPECT_EQ(TEXLBaseCardReportDM::FormatDigitsValueUnit(m, 1, "л", 0), "0л");
  EXPECT_EQ(TEXLBaseCardReportDM::FormatDigitsValueUnit(m, 1, "л", 12.5), "   12" + sep + "50 л");
}

// The module's OnCreate fails; as every OnCreate failure it is shown.
TEST_F(CardReportsTest, AModuleOfAnotherOwnerFailsItsAssertion) {
  TComponent owner(nullptr);
  // The result is not put into Modules, as the failure is looked for in the recorded message boxes
  // and not in the module.
  TEXLBaseMGComReportDM::CreateEx<TEXLCardWalletReportDM>(&owner, Session.get(), "ZK", Window->DS_TempReport);
  // Stops the test here if no box was shown, because back() on an empty list is undefined.
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_NE(Boxes.Shown.back().Text.find("TEXLBaseCardReportDM Owner <> TCards"), std::string::npos);
}

// --- Purses and history -------------------------------------------------------------------------------------

TEST_F(CardReportsTest, PursesAreListedByDayLimitAndBonusSwitch) {
  // The lowest card id with a bonus purse that has a day limit, and below it the lowest one whose
  // bonus purse has a limit of zero. The check for an id above 0 stops the test when the demo data
  // has no such card.
  const std::string bonusCard = "SELECT MIN(ID_CARD) FROM CARD_BONUS_PURSE WHERE LIMIT_DAY > 0";
  const std::string noLimitCard = "SELECT MIN(ID_CARD) FROM CARD_BONUS_PURSE WHERE LIMIT_DAY = 0";
  // Card "b" stands for the card with a bonus limit and "z" for the one with a zero limit.
  struct TCase {
    const char* Card;
    bool Bonus;
    int Extra;  // rows beyond the service purses with a limit
  };
  // The bonus purse adds a row only when the switch is on and its day limit is above zero: switch
  // off gives 0 extra rows, switch on with a limit gives 1, switch on with a zero limit gives 0.
  for (const TCase& c : {TCase{"b", false, 0}, TCase{"b", true, 1}, TCase{"z", true, 0}}) {
    SCOPED_TRACE(std::string(c.Card) + (c.Bonus ? " bonus" : ""));
    const int card = Int(c.Card[0] == 'b' ? bonusCard : noLimitCard);
    ASSERT_GT(card, 0);
    Cards("k.ID = " + std::to_string(card));
    const int purses = Int("SELECT COUNT(*) FROM PURSE WHERE LIMIT_DAY > 0 AND ID_CARD = " + std::to_string(card));
    // Both purse modules must follow the same rule. ShowBonusPurse is set through each module's
    // own type before the common base pointer takes over.
    for (bool small : {false, true}) {
      TEXLBaseCardReportDM* m;
      if (small) {
        auto* r = Module<TEXLCardRollAroundReportDM>();
        r->ShowBonusPurse = c.Bonus;
        m = r;
      } else {
        auto* w = Module<TEXLCardWalletReportDM>();
        w->ShowBonusPurse = c.Bonus;
        m = w;
      }
      m->Prepare();
      EXPECT_EQ(m->DS->RecordCount(), purses + c.Extra);
    }
  }
}

TEST_F(CardReportsTest, SmallPursesShowTheClientTheOwnerAndThePinLine) {
  Cards("k.ID = 2");
  auto* m = Module<TEXLCardRollAroundReportDM>();
  m->Prepare();
  ASSERT_GT(m->DS->RecordCount(), 0);
  // The field names differ from the table's here: OWNER carries the client's name, while HOLDER
  // carries the OWNER column of CARD.
  EXPECT_EQ(m->DS->FieldByName("OWNER")->AsString(),
            Text("SELECT c.NAME FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE k.ID = 2"));
  EXPECT_EQ(m->DS->FieldByName("HOLDER")->AsString(), Text("SELECT OWNER FROM CARD WHERE ID = 2"));
  EXPECT_EQ(m->DS->FieldByName("PIN_COD")->AsString(), Text("SELECT PIN_CODE FROM CARD_PIN WHERE ID_CARD = 2"));
  auto book = Built(m);
  const TWorksheet& sheet = book->Sheet(0);
  // The caption in column 1 gives the row, and the code itself is read from column 2 of that row.
  const int pin = RowOf(sheet, 1, "PIN-код");
  ASSERT_GT(pin, 0);
  EXPECT_FALSE(Hidden(sheet, pin));
  EXPECT_EQ(sheet.Value(pin, 2).String(), Text("SELECT PIN_CODE FROM CARD_PIN WHERE ID_CARD = 2"));
}

TEST_F(CardReportsTest, WithoutPinViewNoPinReachesTheDataAndTheLineIsHidden) {
  // The setting is changed while no window is open, and the window opened afterwards has to work
  // with it.
  Close();
  {
    // The inner block ends the Admin session before the window is opened again.
    auto admin = NewTestSession("Admin");
    admin->Connection().ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('PIN_VIEW', '0')");
  }
  Open();
  Cards("k.ID IN (1, 2, 3)");
  auto* m = Module<TEXLCardRollAroundReportDM>();
  m->Prepare();
  ASSERT_GT(m->DS->RecordCount(), 0);
  // Checking the data set as well as the sheet matters: a hidden row would still carry its value
  // in the saved file.
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) EXPECT_TRUE(m->DS->FieldByName("PIN_COD")->IsNull());
  auto book = Built(m);
  const TWorksheet& sheet = book->Sheet(0);
  // Counts every hidden row of the sheet, so a hidden row other than the three PIN lines would
  // also fail the test.
  int lines = 0;
  for (int r = 1; r <= sheet.LastRow(); ++r)
    if (Hidden(sheet, r)) {
      ++lines;
      EXPECT_TRUE(sheet.Value(r, 2).IsEmpty());
    }
  EXPECT_EQ(lines, 3);  // one PIN line per card block
  EXPECT_FALSE(Window->RepItemBox->ItemEnabled(24));  // no PIN envelopes either
  Close();
  {
    // Takes the setting out again, so that it does not stay in the database for later tests.
    auto admin = NewTestSession("Admin");
    admin->Connection().ExecSQL("DELETE FROM SETTING WHERE NAME = 'PIN_VIEW'");
  }
  Open();
}

TEST_F(CardReportsTest, HistoryPassesTheCurrentStateSwitchAndDropsTheReasonColumn) {
  // Cards with at least two states are chosen so that the two cases give different counts: one row
  // per card with the switch on, the whole history with it off. A switch that was ignored would
  // show up.
  Cards("k.ID IN (SELECT ID_CARD FROM CARD_STATE_HISTORY GROUP BY ID_CARD HAVING COUNT(*) > 1)");
  const int cards = Window->DS_TempReport->RecordCount();
  ASSERT_GT(cards, 0);
  struct TCase {
    int Current;
    bool Reason;
  };
  for (const TCase& c : {TCase{0, true}, TCase{1, false}}) {
    auto* m = Module<TEXLCardHistoryReportDM>();
    m->OnlyCurrentState = c.Current;
    m->ShowReason = c.Reason;
    m->Prepare();
    EXPECT_EQ(m->DS->RecordCount(),
              c.Current ? cards
                        : Int("SELECT COUNT(*) FROM CARD_STATE_HISTORY WHERE ID_CARD IN (SELECT ID_CARD FROM "
                              "CARD_STATE_HISTORY GROUP BY ID_CARD HAVING COUNT(*) > 1)"));
    auto book = Built(m);
    // The caption is looked for in column 6, and RowOf's 0 for not found turns the comparison into
    // present or absent.
    EXPECT_EQ(RowOf(book->Sheet(0), 6, "Причина") > 0, c.Reason);
  }
}

// --- Turnovers -------------------------------------------------------------------------------------------------

TEST_F(CardReportsTest, ServicingSortOrdersChooseTheirSheetsAndAnUnknownOneRaises) {
  auto* m = Module<TEXLCardTrnReportDM>();
  m->SetSortOrder(1);
  // Order 1 groups by service, so it has a GroupHeader4 band with the service name as its key;
  // order 2 goes by date and has no such band.
  EXPECT_EQ(m->SortField, "SERVICE");
  EXPECT_EQ(m->FindBand("GroupHeader4")->KeyField, "Service_Name");
  m->SetSortOrder(2);
  EXPECT_EQ(m->SortField, "DATE");
  EXPECT_EQ(m->FindBand("GroupHeader4"), nullptr);
  // The exception is caught by hand because its text is checked too: it must name the method and
  // the rejected number.
  try {
    m->SetSortOrder(3);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("TEXLCardTrnReportDM.SetSortOrder:"), std::string::npos);
    EXPECT_NE(std::string(e.Message()).find("= 3"), std::string::npos);
  }
}

TEST_F(CardReportsTest, ServicingFootersGrowToTheLargestCardAndHideTheSpareLines) {
  // Cards without servicing in the period are left out, so each chosen card has a footer and the
  // number of cards met in DS_CARD can be compared with DS_TempReport at the end.
  Cards("k.ID IN (SELECT ID_CARD FROM TRN WHERE DATEOF >= 45292 AND DATEOF < 45383 GROUP BY ID_CARD) AND k.ID <= 12");
  auto* m = Module<TEXLCardTrnReportDM>();
  m->SetSortOrder(0);
  m->TotalsByServices = true;
  m->Prepare();
  ASSERT_GT(m->DS->RecordCount(), 0);
  auto book = Built(m);
  // Every card's footer has MaxCardServices lines: those beyond its services hidden.
  int spare = 0, cards = 0;
  // The filter is lifted because the report narrows DS_CARD to one card while it writes a footer.
  // The rows come one per service with a card's rows together, so the inner loop counts one card
  // and also moves the data set on, which is why this loop has no step of its own.
  for (m->DS_CARD->SetFiltered(false), m->DS_CARD->First(); !m->DS_CARD->Eof();) {
    const std::string card = m->DS_CARD->FieldByName("GRAFNUM")->AsString();
    int services = 0;
    for (; !m->DS_CARD->Eof() && m->DS_CARD->FieldByName("GRAFNUM")->AsString() == card; m->DS_CARD->Next()) ++services;
    // With a maximum of 3, for example, a card with 1 service leaves 2 spare lines and a card with
    // 3 leaves none.
    spare += m->MaxCardServices - services;
    ++cards;
  }
  EXPECT_GT(m->MaxCardServices, 1);
  // HiddenRows holds output row numbers, one for each spare line over all cards.
  EXPECT_EQ(static_cast<int>(m->HiddenRows.size()), spare);
  const TWorksheet& sheet = book->Sheet(0);
  for (int row : m->HiddenRows) EXPECT_TRUE(Hidden(sheet, row)) << row;
  // The report's totals by service add up to the report's cost after discount.
  double byService = 0;
  for (m->DS_2->First(); !m->DS_2->Eof(); m->DS_2->Next()) byService += m->DS_2->FieldByName("AFTER_SUMPRICE")->AsFloat();
  EXPECT_NEAR(byService,
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= 45292 AND DATEOF < 45383 AND "
                     "ID_CARD <= 12")
                  .AsDouble(),
              0.01);
  EXPECT_EQ(cards, Window->DS_TempReport->RecordCount());
}

// The servicing report's cell handler, reached by a test.
class TOpenCardTrnReportDM : public TEXLCardTrnReportDM {
 public:
  using TEXLCardTrnReportDM::TEXLCardTrnReportDM;
  using TEXLCardTrnReportDM::exlrptMainSetCellValue;
};

// A report longer than the old sheet's 66,000 rows still flags and hides
// the spare lines of its footers there.
TEST_F(CardReportsTest, ServicingHidesSpareLinesBeyondTheOldSheetSize) {
  Cards("k.ID <= 6");
  auto* m = Module<TOpenCardTrnReportDM>();
  m->SetSortOrder(0);
  m->TotalsByServices = true;
  m->Prepare();
  auto book = Built(m);
  ASSERT_GT(m->MaxCardServices, 1);
  // The card footer of a card with one service, written at output row 90,000.
  m->DS_CARD->SetFiltered(false);
  // The first row decides whose footer is written below. That card must have fewer services than
  // the maximum, or there is no spare line to check.
  m->DS->First();
  TEXLReportBand* footer = m->FindBand("GroupFooter2 - GH2");
  Variant value;
  // This call for the footer's caption row narrows DS_CARD to the current card, so the record
  // count read next is the number of that card's services.
  m->exlrptMainSetCellValue(footer, 17, 90000, 10, value);
  const int services = m->DS_CARD->RecordCount();
  for (int line = 0; line < m->MaxCardServices; ++line)
    for (int col = 10; col <= 14; ++col) m->exlrptMainSetCellValue(footer, 19 + line, 90002 + line, col, value);
  const int spare = m->MaxCardServices - services;
  ASSERT_GT(spare, 0);
  for (int line = services; line < m->MaxCardServices; ++line) {
    EXPECT_TRUE(m->HiddenRows.count(90002 + line)) << line;
    EXPECT_TRUE(Hidden(m->exlrptMain->Sheet(), 90002 + line)) << line;
  }
}

TEST_F(CardReportsTest, ServicingWithoutTotalsHasNoServiceLines) {
  Cards("k.ID <= 6");
  // TotalsByServices is left as it is created, since this test is about a report without those
  // totals.
  auto* m = Module<TEXLCardTrnReportDM>();
  m->SetSortOrder(2);
  m->Prepare();
  auto book = Built(m);
  const TWorksheet& sheet = book->Sheet(0);
  // The footers' service captions and lines are out of view; the summary has none.
  int captions = 0;
  // Visits each caption in column 10 by searching again from the row below the last hit, until
  // RowOf returns 0.
  for (int r = RowOf(sheet, 10, "Итоги по услугам:"); r > 0; r = RowOf(sheet, 10, "Итоги по услугам:", r + 1)) {
    ++captions;
    EXPECT_TRUE(Hidden(sheet, r)) << r;
    EXPECT_TRUE(Hidden(sheet, r + 1)) << r + 1;
  }
  // Without this check the loop above would pass on a sheet with no captions at all.
  EXPECT_GT(captions, 0);
  const int total = RowOf(sheet, 3, "Итого по отчету");
  ASSERT_GT(total, 0);
  EXPECT_EQ(RowOf(sheet, 10, "Итоги по услугам:", total), 0);
  // These rows are hidden by other means than the spare lines, so the set stays empty although
  // rows are out of view.
  EXPECT_TRUE(m->HiddenRows.empty());
}

TEST_F(CardReportsTest, ServiceTurnoverHidesClientAndImportColumnsAndTotalsTheReport) {
  Cards("k.ID <= 6");
  auto* m = Module<TEXLCardServiceReportDM>();
  m->TotalsByServices = true;
  m->Prepare();
  ASSERT_GT(m->DS->RecordCount(), 0);
  // In this report HOLDER is the client's name. The card is found again by its number, which
  // GraphicNumberText turns into the text used in the query.
  EXPECT_EQ(m->DS->FieldByName("HOLDER")->AsString(),
            Text("SELECT c.NAME FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE k.GRAFNUM = '" +
                 GraphicNumberText(m->DS->FieldByName("GRAFNUM")->Value()) + "'"));
  auto book = Built(m);
  const TWorksheet& sheet = book->Sheet(0);
  const TXLColumn* client = sheet.FindColumn(4);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->Hidden);
  const int totals = RowOf(sheet, 5, "Итоги по услугам:");
  ASSERT_GT(totals, 0);
  double sum = 0;
  // Adds up the numbers of column 10 from the caption to the end of the sheet. This works only
  // while the block holds nothing but the lines by service there; a grand total in that column
  // would count everything twice.
  for (int r = totals + 1; r <= sheet.LastRow(); ++r)
    if (TXLValue v = sheet.Value(r, 10); v.IsNumber()) sum += v.Number();
  EXPECT_NEAR(sum,
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= 45292 AND DATEOF < 45383 AND "
                     "ID_CARD <= 6")
                  .AsDouble(),
              0.01);
}

TEST_F(CardReportsTest, PriceTurnoverAddsUpByServiceAndPrice) {
  Cards("k.ID <= 6");
  auto* m = Module<TEXLCardPriceReportDM>();
  // Set before Prepare, which fills DS_ReportTotal.
  m->SetReportTotals(true);
  m->Prepare();
  ASSERT_GT(m->DS_ReportTotal->RecordCount(), 0);
  // One total row is expected for each pair of service and price before discount, so a service
  // sold at two prices gives two rows.
  EXPECT_EQ(m->DS_ReportTotal->RecordCount(),
            Int("SELECT COUNT(*) FROM (SELECT DISTINCT SERVICE, BEFORE_PRICE FROM V_SERVICING_TRN WHERE DATEOF >= 45292 "
                "AND DATEOF < 45383 AND ID_CARD <= 6) q"));
  auto book = Built(m);
  const TWorksheet& sheet = book->Sheet(0);
  // The caption stands in column 7 and its amount in column 10 of the same row.
  const int sumRow = RowOf(sheet, 7, "Итого:");
  ASSERT_GT(sumRow, 0);
  EXPECT_NEAR(sheet.Value(sumRow, 10).Number(),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= 45292 AND DATEOF < 45383 AND "
                     "ID_CARD <= 6")
                  .AsDouble(),
              0.01);
}

}  // namespace
