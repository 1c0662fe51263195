// The card acts, PIN envelopes and the reports of the second build over the
// demo database: acts keep clients apart by their key and empty every PIN
// code when PIN_VIEW is 0; the numbered act refuses cards of several
// clients and writes its goods invoice line; the envelopes refuse to print
// without PIN view and fill three slots a row; the layout rules of the
// balance and cost reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EXLCardBalanceReport.h"
#include "EXLCardOperationReport.h"
#include "LangPack.h"
#include "Workbook.h"
#include "uAcceptanceReport.h"
#include "uAcceptanceReport2.h"
#include "uAcceptanceReportRFID.h"
#include "uCardMonthTurnoverServices.h"
#include "udmAcceptanceCardReport.h"
#include "udmAcceptanceReport6.h"
#include "uEXLCardParams.h"
#include "uEXLCardStatByClient.h"
#include "udmEXLPINCardReport.h"
#include "uINIConfig.h"
#include "uPlasticDesk.h"

namespace {

// Each test works on one session, a fake host and the card window. Cards() fills the window's
// report data set, Module() creates a report over it, and Prepare() runs the report.
class CardActsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Open();
  }
  void TearDown() override {
    // Closing first leaves Window null, so SetPinView() only restores the setting and does not
    // open a new window.
    Close();
    SetPinView(true);
  }
  void Open() {
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TCards>("111111111", nullptr, CardServiceList[0], "ICON1");
    Window->Show();
  }
  // Takes things down in the reverse order of their making: the report modules use the window's
  // data set and the session, so they are dropped first and the session last.
  void Close() {
    Modules.clear();
    if (Window) Window->Free();
    Window = nullptr;
    Host.reset();
    Session.reset();
  }
  // PIN_VIEW is read by a session when it first uses PARAM_PACK: the
  // window is opened anew on it.
  void SetPinView(bool On) {
    const bool open = Window != nullptr;
    if (open) Close();
    {
      auto admin = NewTestSession("Admin");
      // The row is deleted in both cases. PIN view is on when no row exists, and removing the old
      // row first keeps a second '0' from being added.
      admin->Connection().ExecSQL("DELETE FROM SETTING WHERE NAME = 'PIN_VIEW'");
      if (!On) admin->Connection().ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('PIN_VIEW', '0')");
    }
    // Reopening replaces the window and its data set and drops the modules. After SetPinView() a
    // test has to call Cards() and Module() again; pointers from before are no longer valid.
    if (open) Open();
  }
  Variant Scalar(const std::string& Sql) { return Session->Connection().Scalar(Sql); }
  int Int(const std::string& Sql) { return Scalar(Sql).AsInteger(); }

  // The report data set of the cards of Where (a condition on CARD k).
  void Cards(const std::string& Where) {
    // Recreating the data set drops the rows of the previous call, so calls replace each other and
    // do not add up.
    Window->DS_TempReport->Close();
    Window->DS_TempReport->CreateDataSet();
    // The condition is pasted in as it stands and must use the alias k. The order by GRAFNUM fixes
    // which card comes last, which the PIN sentence test relies on.
    auto rows = Session->Connection().OpenQuery("SELECT k.GRAFNUM, k.ID_CLIENT, k.OWNER FROM CARD k WHERE " + Where +
                                                " ORDER BY k.GRAFNUM");
    while (rows->Next())
      Window->DS_TempReport->AppendRecord({Variant("+"), rows->Value(0), rows->Value(1), rows->Value(2),
                                           Variant(0), Variant("")});
  }
  template <class T>
  T* Module(const std::string& Title = "Акт") {
    T* m = TEXLBaseMGComReportDM::CreateEx<T>(Window, Session.get(), "ZK", Window->DS_TempReport);
    // The interface pointer stays in Modules until Close(), so a test can hold several modules at
    // once through plain pointers.
    Modules.push_back(m->GetInterface());
    // The end carries the time 23:59:59.999, so operations during 31 March still fall into the
    // period.
    m->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999));
    m->IsAct = true;
    m->SetTitle(Title);
    return m;
  }
  // Gathers the distinct values of a field over all rows, so a size of 1 means every row agrees
  // and an empty data set gives 0. The cursor is left at the end.
  std::set<std::string> Values(TDataSet* DS, const char* Field) {
    std::set<std::string> values;
    for (DS->First(); !DS->Eof(); DS->Next()) values.insert(DS->FieldByName(Field)->AsString());
    return values;
  }

  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TCards* Window = nullptr;
  std::vector<IEXLReportDMPtr> Modules;
};

// The demo's two private clients of one name: their cards.
const char* const NameSakes =
    "k.ID_CLIENT IN (SELECT c.ID FROM CLIENT c WHERE c.WHO = 0 AND c.NAME IN "
    "(SELECT d.NAME FROM CLIENT d WHERE d.WHO = 0 GROUP BY d.NAME HAVING COUNT(*) > 1)) "
    "AND k.ID IN (SELECT ID_CARD FROM PURSE)";

TEST_F(CardActsTest, ActsKeepClientsOfOneNameApart) {
  Cards(NameSakes);
  ASSERT_GE(Window->DS_TempReport->RecordCount(), 2);
  for (int act : {1, 3, 4, 5}) {
    SCOPED_TRACE(act);
    // The branches give pointers to different classes, which a conditional expression cannot mix.
    // The one cast to the base gives the inner expression that type, and the outer branches
    // convert to it.
    TdmAcceptanceReport* m = act == 1   ? Module<TdmAcceptanceReport>()
                             : act == 3 ? Module<TdmAcceptanceReport3>()
                             : act == 4 ? static_cast<TdmAcceptanceReport*>(Module<TdmAcceptanceReport4>())
                                        : Module<TdmAcceptanceReport5>();
    m->Prepare();
    // One name but two keys: grouping by the name would merge the two clients into one act.
    EXPECT_EQ(Values(m->DS, "client_name").size(), 1u);
    EXPECT_EQ(Values(m->DS, "client_key").size(), 2u);
  }
}

TEST_F(CardActsTest, WithoutPinViewEveryActEmptiesItsPinCodes) {
  const std::string cards = "k.ID IN (SELECT ID_CARD FROM CARD_PIN_ONLINE) AND k.ID IN (SELECT ID_CARD FROM PURSE)";
  struct TCase {
    bool PinView;
    bool Empty;
  };
  // The case with PIN view comes first and shows that the chosen cards do have codes, so the empty
  // values of the second case come from the setting.
  for (const TCase& c : {TCase{true, false}, TCase{false, true}}) {
    SCOPED_TRACE(c.PinView);
    SetPinView(c.PinView);
    Cards(cards);
    ASSERT_GT(Window->DS_TempReport->RecordCount(), 0);
    auto* act4 = Module<TdmAcceptanceReport4>();
    act4->Prepare();
    auto* act6 = Module<TdmAcceptanceReport6>();
    // This act refuses cards of several clients, so the data set is narrowed to one client before
    // its Prepare(). The fourth act is already prepared and keeps its own records.
    Cards(cards + " AND k.ID_CLIENT = (SELECT MIN(m.ID_CLIENT) FROM CARD m WHERE m.ID IN "
                  "(SELECT ID_CARD FROM CARD_PIN_ONLINE))");
    act6->Prepare();
    for (auto [ds, field] : {std::pair{act4->DS, "PIN_COD"}, std::pair{act4->DS, "pin_cod_online"},
                             std::pair{act6->DS, "PIN_COD"}}) {
      const std::set<std::string> pins = Values(ds, field);
      // Emptied means exactly one distinct value, the empty string. A data set without rows has no
      // values and does not count as emptied.
      EXPECT_EQ(pins.size() == 1 && pins.count(""), c.Empty) << field;
    }
  }
}

TEST_F(CardActsTest, TheNumberedActIsMadeOutToOneClient) {
  // The smallest and the largest client ID give cards of two clients, the least that has to be
  // refused.
  Cards("k.ID_CLIENT IN (SELECT MIN(ID_CLIENT) FROM CARD UNION SELECT MAX(ID_CLIENT) FROM CARD) "
        "AND k.ID IN (SELECT ID_CARD FROM PURSE)");
  auto* several = Module<TdmAcceptanceReport6>();
  try {
    several->Prepare();
    FAIL() << "cards of two clients were taken as one act";
  } catch (const Exception& e) {
    const std::string first = VarToStr(Scalar("SELECT NAME FROM CLIENT WHERE ID = (SELECT MIN(ID_CLIENT) FROM CARD)"));
    // The refusal must name a client, so that the user can see whose cards were mixed; the one
    // with the smallest ID is looked for.
    EXPECT_NE(e.Message().find(first), std::string::npos) << e.Message();
  }

  const int client = Int("SELECT MIN(ID_CLIENT) FROM CARD WHERE ID IN (SELECT ID_CARD FROM PURSE)");
  // The second half adds cards without a purse, whoever they belong to. They must neither make the
  // act one of several clients nor be counted in CardCount.
  Cards("k.ID_CLIENT = " + std::to_string(client) + " OR k.ID NOT IN (SELECT ID_CARD FROM PURSE)");
  auto* one = Module<TdmAcceptanceReport6>();
  one->Prepare();
  EXPECT_EQ(one->ActClientID, client);
  EXPECT_EQ(one->CardCount, Int("SELECT COUNT(DISTINCT ID_CARD) FROM PURSE WHERE ID_CARD IN "
                                "(SELECT ID FROM CARD WHERE ID_CLIENT = " + std::to_string(client) + ")"));
}

TEST_F(CardActsTest, TheGoodsInvoiceLine) {
  Cards("1 = 0");
  auto* m = Module<TdmAcceptanceReport6>();
  EXPECT_EQ(m->GetGoodsInvoiceText(), "");
  // The spaces around the number are trimmed in the text. Before number and date are set, the line
  // is empty, with no bare caption.
  m->SetGoodsInvoiceNum("  15 ");
  m->SetGoodsInvoiceDate(EncodeDate(2010, 3, 5));
  EXPECT_EQ(m->GetGoodsInvoiceText(), "товарная накладная №15 от 05.03.2010 г.");
}

TEST_F(CardActsTest, EnvelopesAreNotMadeWithoutPinView) {
  SetPinView(false);
  Cards("k.ID IN (SELECT ID_CARD FROM CARD_PIN)");
  auto* m = Module<TdmEXLPINCardReport>();
  try {
    m->Prepare();
    FAIL() << "envelopes prepared without PIN view";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("PIN_VIEW"), std::string::npos) << e.Message();
  }
  // The refusal comes before any envelope is written: the data set can be read but holds no
  // records.
  EXPECT_EQ(m->DS->RecordCount(), 0);
}

TEST_F(CardActsTest, SettableEnvelopesFillThreeSlotsARow) {
  // Four cards at three slots a row need two rows, and the second has only its first slot filled.
  Cards("k.ID IN (SELECT ID_CARD FROM CARD_PIN ORDER BY ID_CARD LIMIT 4)");
  auto* m = Module<TdmEXLPINCardReport>();
  m->SetSettableTemplate(true);
  // Only the PIN is switched on. The client name is not, so its slot stays null even for a card
  // that is present.
  m->ShowPIN = true;
  m->Prepare();
  ASSERT_EQ(m->DS_2->RecordCount(), 2);
  m->DS_2->Last();
  EXPECT_FALSE(m->DS_2->FieldByName("GRAFNUM_1")->IsNull());
  EXPECT_TRUE(m->DS_2->FieldByName("GRAFNUM_2")->IsNull());
  EXPECT_FALSE(m->DS_2->FieldByName("PIN_COD_1")->IsNull());
  EXPECT_TRUE(m->DS_2->FieldByName("CLIENT_NAME_1")->IsNull());  // not chosen
}

TEST_F(CardActsTest, RowUpSplitsIntoRowsOfAtMost400Points) {
  struct TCase {
    int RowUp;
    std::vector<double> Heights;
  };
  // Full rows of 400 come first and the rest goes last: 999 gives 400, 400 and 199. An exact
  // multiple such as 800 leaves no row of height 0, and 0 gives no rows.
  for (const TCase& c : {TCase{0, {}}, TCase{1, {1}}, TCase{400, {400}}, TCase{401, {400, 1}},
                         TCase{800, {400, 400}}, TCase{999, {400, 400, 199}}})
    EXPECT_EQ(TdmEXLPINCardReport::RowUpHeights(c.RowUp), c.Heights) << c.RowUp;
}

TEST_F(CardActsTest, BalanceMarkerFollowsTheDeletedBlocks) {
  Cards("1 = 0");
  auto* m = Module<TEXLCardBalanceReportDM>();
  struct TCase {
    bool OP, OS;
    const char* Marker;
  };
  // Each hidden block moves the marker six columns to the left, from U to O and from O to I. It
  // does not matter which of the two is hidden.
  for (const TCase& c : {TCase{true, true, "U"}, TCase{true, false, "O"}, TCase{false, true, "O"},
                         TCase{false, false, "I"}}) {
    m->ShowOP = c.OP;
    m->ShowOS = c.OS;
    EXPECT_EQ(m->MarkerColumn(), c.Marker);
  }
}

// Tags and purse lines of a card pair up in order; more tags than purses
// add lines without a service.
TEST_F(CardActsTest, RfidTagsPairWithTheCardsPurseLines) {
  // Exactly three tags are asked for because the counts below are built on 3.
  const int card = Int("SELECT MIN(t.ID_CARD) FROM CARD_RFID_TAG t GROUP BY t.ID_CARD HAVING COUNT(*) = 3 "
                       "ORDER BY 1 LIMIT 1");
  ASSERT_GT(card, 0);
  const int purses = Int("SELECT COUNT(*) FROM PURSE WHERE ID_CARD = " + std::to_string(card));
  Cards("k.ID = " + std::to_string(card));
  for (bool tags : {false, true}) {
    SCOPED_TRACE(tags);
    auto* m = Module<TdmAcceptanceReportRFID>();
    m->ShowRFIDTimeRestrict = tags;
    m->Prepare();
    // Without tags there is a record per purse. With tags the longer list decides: two purses and
    // three tags give three records, the last without a service.
    EXPECT_EQ(m->DS->RecordCount(), tags ? std::max(purses, 3) : purses);
    int withTag = 0, withoutService = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      withTag += !m->DS->FieldByName("RFIDNum")->IsNull();
      withoutService += m->DS->FieldByName("service_id")->IsNull();
      EXPECT_NE(m->DS->FieldByName("PIN_CODE")->AsString().size(), 4u);  // a flag, never the code
    }
    EXPECT_EQ(withTag, tags ? 3 : 0);
    EXPECT_EQ(withoutService, tags ? std::max(0, 3 - purses) : 0);
  }
}

TEST_F(CardActsTest, RfidDaysAndHours) {
  struct TCase {
    const char* Days;
    const char* Marks;
  };
  // Only a string of all seven days is read here: "11111" gives no marks at all. The day marks of
  // the card parameters report, tested further down, do accept a shorter string.
  for (const TCase& c : {TCase{"1000100", "+...+.."}, TCase{"1111111", "+++++++"}, TCase{"11111", "......."},
                         TCase{"", "......."}}) {
    std::string marks;
    for (int day = 1; day <= 7; ++day) marks += TdmAcceptanceReportRFID::DayMark(day, c.Days).empty() ? "." : "+";
    EXPECT_EQ(marks, c.Marks) << c.Days;
  }
  EXPECT_EQ(TdmAcceptanceReportRFID::TagTime(Variant::Null(), Variant::Null()), "00:00-00:00");
  EXPECT_EQ(TdmAcceptanceReportRFID::TagTime(Variant("07:00"), Variant("18:30")), "07:00-18:30");
}

TEST_F(CardActsTest, CardGroupTextOfTheCostAndOperationsReports) {
  struct TCase {
    double Group;
    const char* Name;
    const char* Text;
  };
  // Group 0 means no group, and the text is the card number. Otherwise it is the group's number in
  // brackets and its name.
  for (const TCase& c : {TCase{0, "", "7826010000000001"}, TCase{5, "Дальние", "[5] Дальние"}}) {
    TDBItem item(VarArrayOf({Variant("7826010000000001"), Variant(""), Variant(c.Group), Variant(c.Name)}));
    EXPECT_EQ(TdmEXLCardOperation2Report::GroupCardText(&item), c.Text);
  }
}

// --- The card transfer acts ------------------------------------------------------------------------

TEST_F(CardActsTest, TransferActsNumberTheCardsOfEachClientByItsKey) {
  Cards(NameSakes);
  ASSERT_GE(Window->DS_TempReport->RecordCount(), 2);
  for (int act : {14, 15, 27, 30}) {
    SCOPED_TRACE(act);
    TdmAcceptanceCardReport* m = act == 14   ? Module<TdmAcceptanceCardReport>()
                                 : act == 15 ? Module<TEXLDepositReceptionCardDM>()
                                 : act == 27 ? static_cast<TdmAcceptanceCardReport*>(Module<TdmAcceptanceCardReport2>())
                                             : Module<TAcceptanceReportD>();
    m->Prepare();
    EXPECT_EQ(Values(m->DS, "CLIENT_NAME").size(), 1u);
    EXPECT_EQ(Values(m->DS, "client_key").size(), 2u);
    // Numbers run from 1 within each client, one per card.
    std::map<std::string, std::map<std::string, int>> numbers;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      const int n = m->DS->FieldByName("CardNum")->AsInteger();
      auto& cards = numbers[m->DS->FieldByName("client_key")->AsString()];
      // emplace() keeps the number first seen for a card, so further rows of that card are
      // compared with it. For a new card the map has just grown, and its size is the number
      // expected: 1, 2, 3 and so on.
      auto [at, added] = cards.emplace(m->DS->FieldByName("GR_NOMER")->AsString(), n);
      EXPECT_EQ(at->second, n);
      if (added) {
        EXPECT_EQ(n, static_cast<int>(cards.size()));
      }
    }
    if (act == 27) {  // each client's own introduction
      for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
        EXPECT_NE(m->DS->FieldByName("Comment")->AsString().find(m->DS->FieldByName("CLIENT_NAME")->AsString()),
                  std::string::npos);
      }
    }
  }
}

TEST_F(CardActsTest, TransferActLimitColumnAndTexts) {
  struct TCase {
    int Scheme;
    bool Limit, Balance;
    const char* Expected;
  };
  // Scheme 2 gives the limit text whatever the balance flag says. Under scheme 1 the limit flag is
  // looked at before the balance flag, and with neither set the cell is empty.
  for (const TCase& c : {TCase{2, false, false, "500 сут."}, TCase{1, false, false, ""}, TCase{1, false, true, "12.5"},
                         TCase{1, true, false, "500 сут."}, TCase{1, true, true, "500 сут."},
                         TCase{2, false, true, "500 сут."}})
    EXPECT_EQ(TdmAcceptanceCardReport::LimitValue(c.Scheme, c.Limit, c.Balance, "500 сут.", "12.5"), c.Expected)
        << c.Scheme << c.Limit << c.Balance;
  // Only the line breaks change: each CR LF pair becomes a single LF.
  EXPECT_EQ(TdmAcceptanceCardReport::CommentText("first\r\nsecond\r\nthird"), "first\nsecond\nthird");
  const std::vector<std::string> eight{"Эмитент", "Иванов", "7", "01.02.2024", "Клиент", "Петров", "9", "03.04.2024"};
  // The placeholders pick arguments by a number counted from 0, so a user's text may use them in
  // its own order: 4 is "Клиент" and 0 is "Эмитент".
  const std::string own = TdmAcceptanceCardReport::IntroductionText("%4:s от %0:s", eight);
  EXPECT_EQ(own, "Клиент от Эмитент");
  // A text of spaces counts as not given, and the standard wording, which uses all eight values,
  // takes its place.
  const std::string standard = TdmAcceptanceCardReport::IntroductionText("  ", eight);
  for (const std::string& text : eight) EXPECT_NE(standard.find(text), std::string::npos) << text;
  // Eight values are numbered 0 to 7, so 8 is out of range and raises an exception.
  EXPECT_THROW(TdmAcceptanceCardReport::IntroductionText("%8:s", eight), Exception);
}

// The PIN sentence belongs to a client when any of its cards has a PIN
// code, whichever card was read last; a client without any gets none.
TEST_F(CardActsTest, TransferActsDecideThePinSentencePerClient) {
  // The client needs at least two cards with purses, so that one can lose its PIN code while
  // another keeps it.
  const int some = Int("SELECT MIN(k.ID_CLIENT) FROM CARD k WHERE k.ID IN (SELECT ID_CARD FROM PURSE) "
                       "GROUP BY k.ID_CLIENT HAVING COUNT(*) >= 2 ORDER BY 1 LIMIT 1");
  const int none = Int("SELECT MAX(k.ID_CLIENT) FROM CARD k WHERE k.ID IN (SELECT ID_CARD FROM PURSE) "
                       "AND k.ID_CLIENT <> " + std::to_string(some));
  ASSERT_GT(some, 0);
  auto& db = Session->Connection();
  // The codes are copied before the deletions and put back at the end, because the later tests
  // read the same table.
  db.ExecSQL("CREATE TABLE PIN_SAVED AS SELECT * FROM CARD_PIN");
  // The client's last card (in the act's order) loses its PIN; the other
  // client loses them all.
  db.ExecSQL("DELETE FROM CARD_PIN WHERE ID_CARD = (SELECT k.ID FROM CARD k WHERE k.ID_CLIENT = " +
             std::to_string(some) + " AND k.ID IN (SELECT ID_CARD FROM PURSE) ORDER BY k.GRAFNUM DESC LIMIT 1) "
             "OR ID_CARD IN (SELECT ID FROM CARD WHERE ID_CLIENT = " + std::to_string(none) + ")");
  Cards("k.ID_CLIENT IN (" + std::to_string(some) + ", " + std::to_string(none) + ") AND k.ID IN (SELECT ID_CARD FROM PURSE)");
  for (int act : {14, 30}) {
    SCOPED_TRACE(act);
    TdmAcceptanceCardReport* m = act == 14 ? Module<TdmAcceptanceCardReport>()
                                           : static_cast<TdmAcceptanceCardReport*>(Module<TAcceptanceReportD>());
    m->Prepare();
    std::map<std::string, std::set<std::string>> sentences;
    // Collects the different sentences per client. The comparison with a set of one element also
    // proves that all the rows of a client agree.
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
      sentences[m->DS->FieldByName("client_key")->AsString()].insert(m->DS->FieldByName("PINEnable")->AsString());
    const std::string pins = TranslateAplText(rrstrPINCard);
    // client_key is the client's WHO, a colon and its ID: client 7 with WHO 0 has the key "0:7".
    EXPECT_EQ(sentences[VarToStr(Scalar("SELECT WHO FROM CLIENT WHERE ID = " + std::to_string(some))) + ":" +
                        std::to_string(some)],
              std::set<std::string>{pins});
    EXPECT_EQ(sentences[VarToStr(Scalar("SELECT WHO FROM CLIENT WHERE ID = " + std::to_string(none))) + ":" +
                        std::to_string(none)],
              std::set<std::string>{""});
  }
  db.ExecSQL("DELETE FROM CARD_PIN");
  db.ExecSQL("INSERT INTO CARD_PIN SELECT * FROM PIN_SAVED");
  db.ExecSQL("DROP TABLE PIN_SAVED");
}

// --- Statistics by clients' cards --------------------------------------------------------------

TEST_F(CardActsTest, StatisticsPurseListsAndColumns) {
  struct TCase {
    const char* Text;
    std::vector<int> Numbers;
  };
  for (const TCase& c : {TCase{"1,3", {1, 3}}, TCase{"", {}}, TCase{" 2 , 5", {2, 5}}, TCase{"7", {7}}})
    EXPECT_EQ(TdmEXLCardStatByClient::SplitPurses(c.Text), c.Numbers) << c.Text;
  // Letters, fractions and negative numbers raise an exception and are not skipped; the spaces
  // around a number are accepted above.
  for (const char* bad : {"x", "1.5", "1,-2"}) EXPECT_THROW(TdmEXLCardStatByClient::SplitPurses(bad), Exception) << bad;
  // The index is an offset from column G: 0 is G itself, and 7 is seven columns further, N.
  EXPECT_EQ(TdmEXLCardStatByClient::GetPurseColumn(0), "G");
  EXPECT_EQ(TdmEXLCardStatByClient::GetPurseColumn(7), "N");
}

// A card whose only purse is of a service other than 1 gets the pair of
// that purse number; the data set has a pair for every purse number met and
// no other.
TEST_F(CardActsTest, StatisticsGiveOnePairPerPurseNumberMet) {
  // The card must have entries in the state history, from which the report gets its rows, and a
  // purse of a service above 1.
  const int card = Int("SELECT MIN(h.ID_CARD) FROM CARD_STATE_HISTORY h "
                       "WHERE h.ID_CARD IN (SELECT ID_CARD FROM PURSE WHERE ID_SERVICE > 1)");
  ASSERT_GT(card, 0);
  const int service = Int("SELECT MAX(ID_SERVICE) FROM PURSE WHERE ID_CARD = " + std::to_string(card));
  auto& db = Session->Connection();
  db.ExecSQL("CREATE TABLE PURSE_SAVED AS SELECT * FROM PURSE WHERE ID_CARD = " + std::to_string(card));
  // All purses but the one of the highest service go, so a pair for purse 1 could not come from
  // the data.
  db.ExecSQL("DELETE FROM PURSE WHERE ID_SERVICE <> " + std::to_string(service) + " AND ID_CARD = " +
             std::to_string(card));
  Cards("k.ID = " + std::to_string(card));
  auto* m = Module<TdmEXLCardStatByClient>("Статистика");
  // The wide period makes sure that the card's history falls into it, whatever its dates in the
  // demo data.
  m->SetPeriod(EncodeDate(2000, 1, 1), EncodeDate(2030, 12, 31));
  m->Prepare();
  m->Prepare();  // a second run makes the same fields
  const std::string n = std::to_string(service);
  EXPECT_EQ(m->UsedPurses, std::vector<int>{service});
  ASSERT_GT(m->DS->RecordCount(), 0);
  EXPECT_NE(m->DS->FindField("ID_PURSE_" + n), nullptr);
  EXPECT_EQ(m->DS->FindField("ID_PURSE_1"), nullptr);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    EXPECT_EQ(m->DS->FieldByName("ID_PURSE_" + n)->AsInteger(), service);
    EXPECT_EQ(m->DS->FieldByName("PURSE_" + n)->AsString(), VarToStr(Scalar("SELECT NAME FROM SERVICE WHERE ID = " + n)));
    // rfind with position 0 looks only at the start of the string, so this checks that the client
    // name begins with a bracket.
    EXPECT_EQ(m->DS->FieldByName("CLIENT_NAME")->AsString().rfind("[", 0), 0u);
  }
  // The purse that was kept is also in the saved table, so it is deleted before the copy is put
  // back; otherwise it would be there twice.
  db.ExecSQL("DELETE FROM PURSE WHERE ID_CARD = " + std::to_string(card));
  db.ExecSQL("INSERT INTO PURSE SELECT * FROM PURSE_SAVED");
  db.ExecSQL("DROP TABLE PURSE_SAVED");

  // Cards without purses: no pair at all.
  Cards("k.ID NOT IN (SELECT ID_CARD FROM PURSE)");
  auto* bare = Module<TdmEXLCardStatByClient>("Статистика");
  bare->Prepare();
  EXPECT_TRUE(bare->UsedPurses.empty());
}

// --- Card parameters ------------------------------------------------------------------------------

// Rows of a card give a record each, but an empty-named row gives way to the
// next row of its card and stays only as the card's last row.
TEST_F(CardActsTest, CardParametersSkipEmptyNamedRowsButTheLast) {
  auto row = [](int Card, const char* Name) {
    return TEXLCardParams::TRow{{"ID_KARTY", Variant(Card)}, {"LIMIT_NAME", Variant(std::string(Name))}};
  };
  using TRecords = std::vector<std::pair<size_t, size_t>>;
  struct TCase {
    const char* Name;
    std::vector<TEXLCardParams::TRow> Rows;
    TRecords Records;  // (row, the card's first row)
  };
  // Each pair is the index of the row that gives a record and the index of its card's first row.
  // In the first case row 0 is skipped, but the named row 1 still points back to it.
  const std::vector<TCase> cases = {
      {"empty first, named second", {row(1, ""), row(1, "Бензин")}, {{1, 0}}},
      {"named first, empty last", {row(1, "Бензин"), row(1, "")}, {{0, 0}, {1, 0}}},
      {"empty last row of a card before another card", {row(1, "Бензин"), row(1, ""), row(2, "")}, {{0, 0}, {1, 0}, {2, 2}}},
      {"two cards", {row(1, "А"), row(2, "Б"), row(2, "В")}, {{0, 0}, {1, 1}, {2, 1}}},
      {"nothing", {}, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(TEXLCardParams::RecordRows(c.Rows), c.Records) << c.Name;
  std::string marks;
  for (const char* days : {"1010100", "", "11"})
    for (int day = 1; day <= 7; ++day) marks += TEXLCardParams::DayMark(day, days).empty() ? "." : "+";
  // The three parts belong to "1010100", "" and "11". The short string marks the days it covers
  // and leaves the rest blank.
  EXPECT_EQ(marks, "+.+.+.." ".......""++.....");
}

TEST_F(CardActsTest, CardParametersGiveARecordPerPurseAndTheCardsDays) {
  // Online card type 1 is chosen because the checks below expect the values the demo gives such a
  // card, among them the letter "A".
  const int card = Int("SELECT MIN(ID) FROM CARD WHERE ONLINE_CARDTYPE = 1 AND ID IN (SELECT ID_CARD FROM PURSE)");
  ASSERT_GT(card, 0);
  Cards("k.ID = " + std::to_string(card));
  auto* m = Module<TEXLCardParams>("Параметры карт");
  m->Prepare();
  EXPECT_EQ(m->DS->RecordCount(), Int("SELECT COUNT(*) FROM PURSE WHERE ID_CARD = " + std::to_string(card)));
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    EXPECT_EQ(m->DS->FieldByName("FRI")->AsString(), "+");
    EXPECT_EQ(m->DS->FieldByName("SAT")->AsString(), "");
    EXPECT_EQ(m->DS->FieldByName("TIME")->AsString(), "07:00 - 21:00");
    EXPECT_EQ(m->DS->FieldByName("CARD_TYPE")->AsString(), "A");
  }
}

// --- The fuel card act ----------------------------------------------------------------------------

TEST_F(CardActsTest, FuelCardActCountsCardsAndTotalsPerClientKey) {
  Cards(NameSakes);
  ASSERT_GE(Window->DS_TempReport->RecordCount(), 2);
  auto* m = Module<TdmAcceptanceReport2>();
  m->ShowCardsCount = 1;
  m->ShowTotalRemainder = true;
  m->Prepare();
  EXPECT_EQ(Values(m->DS, "client_name").size(), 1u);
  EXPECT_EQ(Values(m->DS, "client_key").size(), 2u);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const std::string key = m->DS->FieldByName("client_key")->AsString();
    // The client's ID is the part of the key after the colon, and the queries below need it alone.
    const std::string id = key.substr(key.find(':') + 1);
    // The condition on purses matches the one in NameSakes, which takes every such card of these
    // clients, so the number printed must equal this count.
    const int cards = Int("SELECT COUNT(*) FROM CARD WHERE ID IN (SELECT ID_CARD FROM PURSE) AND ID_CLIENT = " + id);
    EXPECT_EQ(m->DS->FieldByName("cardCount")->AsString(),
              TranslateAplText(rrstrTotalTKPassed) + " " + std::to_string(cards));
  }
  // The totals: per client and service, the purses' balances, none of 0.
  int totals = 0;
  for (m->cdsTotal->First(); !m->cdsTotal->Eof(); m->cdsTotal->Next(), ++totals) {
    const std::string key = m->cdsTotal->FieldByName("client_key")->AsString();
    const double expected = Scalar("SELECT SUM(p.BALANCE) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD WHERE k.ID_CLIENT = " +
                                   key.substr(key.find(':') + 1) + " AND p.ID_SERVICE = " +
                                   m->cdsTotal->FieldByName("service_id")->AsString())
                                .AsDouble();
    EXPECT_NEAR(m->cdsTotal->FieldByName("Remainder")->AsFloat(), expected, 0.001);
    // A service whose balances add up to 0 must have no total. The check after the loop makes sure
    // that at least one total was compared.
    EXPECT_NE(expected, 0);
  }
  EXPECT_GT(totals, 0);
}

TEST_F(CardActsTest, FuelCardActProxyAndSignTexts) {
  Cards("1 = 0");
  auto* m = Module<TdmAcceptanceReport2>();
  struct TCase {
    bool Sign;
    const char *Num, *Delivered, *Person;
    std::string NumText, DateText, DeliveredText, PersonText;
  };
  const std::string date = DateToStr(EncodeDate(2024, 2, 3));
  // With signing off, the values given are ignored and lines to fill in by hand are printed. With
  // it on, the texts are trimmed; a blank number or name still gives a line, while the date is
  // printed.
  for (const TCase& c : {TCase{false, "12", "Иванову", "Петров", std::string(9, '_'), std::string(10, '_'),
                               std::string(31, '_'), ""},
                         TCase{true, " 12 ", " Иванову ", " Петров ", "12", date, "Иванову", "/Петров/"},
                         TCase{true, "  ", "", "", std::string(9, '_'), date, std::string(31, '_'),
                               "/" + std::string(33, ' ') + "/"}}) {
    m->UseClientSign = m->UseEmitentSign = c.Sign;
    m->ProxyNum = c.Num;
    m->ProxyDelivered = c.Delivered;
    m->ProxyDate = EncodeDate(2024, 2, 3);
    m->ClientSignPerson = c.Person;
    EXPECT_EQ(m->GetProxyNumText(), c.NumText);
    EXPECT_EQ(m->GetProxyDateText(), c.DateText);
    EXPECT_EQ(m->GetProxyDeliveredText(), c.DeliveredText);
    EXPECT_EQ(m->GetClientSignPersonFramed(), c.PersonText);
  }
  // The signing flags are still on from the last case, so the underscores here come from the date
  // of 0 alone.
  m->ProxyDate = 0;  // never chosen
  EXPECT_EQ(m->GetProxyDateText(), std::string(10, '_'));
}

TEST_F(CardActsTest, FuelCardActEmptiesBothPinsWithoutPinView) {
  const std::string cards = "k.ID IN (SELECT ID_CARD FROM CARD_PIN_ONLINE) AND k.ID IN (SELECT ID_CARD FROM PURSE)";
  for (bool view : {true, false}) {
    SCOPED_TRACE(view);
    SetPinView(view);
    Cards(cards);
    // The module is made inside the loop because SetPinView() reopens the window and drops the one
    // from the previous pass.
    auto* m = Module<TdmAcceptanceReport2>();
    m->Prepare();
    for (const char* field : {"PIN_COD", "PIN_COD_ONLINE"}) {
      const std::set<std::string> pins = Values(m->DS, field);
      EXPECT_EQ(pins.size() == 1 && pins.count(""), !view) << field;
    }
  }
}

}  // namespace
