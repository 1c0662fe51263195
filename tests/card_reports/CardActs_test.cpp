// The card acts, PIN envelopes and the reports of the second build over the
// demo database: acts keep clients apart by their key and empty every PIN
// code when PIN_VIEW is 0; the numbered act refuses cards of several
// clients and writes its goods invoice line; the envelopes refuse to print
// without PIN view and fill three slots a row; the layout rules of the
// balance and cost reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EXLCardBalanceReport.h"
#include "EXLCardOperationReport.h"
#include "LangPack.h"
#include "Workbook.h"
#include "uAcceptanceReport.h"
#include "uAcceptanceReportRFID.h"
#include "uCardMonthTurnoverServices.h"
#include "udmAcceptanceReport6.h"
#include "udmEXLPINCardReport.h"
#include "uINIConfig.h"
#include "uPlasticDesk.h"

namespace {

class CardActsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Open();
  }
  void TearDown() override {
    Close();
    SetPinView(true);
  }
  void Open() {
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TCards>("111111111", nullptr, CardServiceList[0], "ICON1");
    Window->Show();
  }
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
      admin->Connection().ExecSQL("DELETE FROM SETTING WHERE NAME = 'PIN_VIEW'");
      if (!On) admin->Connection().ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('PIN_VIEW', '0')");
    }
    if (open) Open();
  }
  Variant Scalar(const std::string& Sql) { return Session->Connection().Scalar(Sql); }
  int Int(const std::string& Sql) { return Scalar(Sql).AsInteger(); }

  // The report data set of the cards of Where (a condition on CARD k).
  void Cards(const std::string& Where) {
    Window->DS_TempReport->Close();
    Window->DS_TempReport->CreateDataSet();
    auto rows = Session->Connection().OpenQuery("SELECT k.GRAFNUM, k.ID_CLIENT, k.OWNER FROM CARD k WHERE " + Where +
                                                " ORDER BY k.GRAFNUM");
    while (rows->Next())
      Window->DS_TempReport->AppendRecord({Variant("+"), rows->Value(0), rows->Value(1), rows->Value(2),
                                           Variant(0), Variant("")});
  }
  template <class T>
  T* Module(const std::string& Title = "Акт") {
    T* m = TEXLBaseMGComReportDM::CreateEx<T>(Window, Session.get(), "ZK", Window->DS_TempReport);
    Modules.push_back(m->GetInterface());
    m->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999));
    m->IsAct = true;
    m->SetTitle(Title);
    return m;
  }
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
    TdmAcceptanceReport* m = act == 1   ? Module<TdmAcceptanceReport>()
                             : act == 3 ? Module<TdmAcceptanceReport3>()
                             : act == 4 ? static_cast<TdmAcceptanceReport*>(Module<TdmAcceptanceReport4>())
                                        : Module<TdmAcceptanceReport5>();
    m->Prepare();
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
  for (const TCase& c : {TCase{true, false}, TCase{false, true}}) {
    SCOPED_TRACE(c.PinView);
    SetPinView(c.PinView);
    Cards(cards);
    ASSERT_GT(Window->DS_TempReport->RecordCount(), 0);
    auto* act4 = Module<TdmAcceptanceReport4>();
    act4->Prepare();
    auto* act6 = Module<TdmAcceptanceReport6>();
    Cards(cards + " AND k.ID_CLIENT = (SELECT MIN(m.ID_CLIENT) FROM CARD m WHERE m.ID IN "
                  "(SELECT ID_CARD FROM CARD_PIN_ONLINE))");
    act6->Prepare();
    for (auto [ds, field] : {std::pair{act4->DS, "PIN_COD"}, std::pair{act4->DS, "pin_cod_online"},
                             std::pair{act6->DS, "PIN_COD"}}) {
      const std::set<std::string> pins = Values(ds, field);
      EXPECT_EQ(pins.size() == 1 && pins.count(""), c.Empty) << field;
    }
  }
}

TEST_F(CardActsTest, TheNumberedActIsMadeOutToOneClient) {
  Cards("k.ID_CLIENT IN (SELECT MIN(ID_CLIENT) FROM CARD UNION SELECT MAX(ID_CLIENT) FROM CARD) "
        "AND k.ID IN (SELECT ID_CARD FROM PURSE)");
  auto* several = Module<TdmAcceptanceReport6>();
  try {
    several->Prepare();
    FAIL() << "cards of two clients were taken as one act";
  } catch (const Exception& e) {
    const std::string first = VarToStr(Scalar("SELECT NAME FROM CLIENT WHERE ID = (SELECT MIN(ID_CLIENT) FROM CARD)"));
    EXPECT_NE(e.Message().find(first), std::string::npos) << e.Message();
  }

  const int client = Int("SELECT MIN(ID_CLIENT) FROM CARD WHERE ID IN (SELECT ID_CARD FROM PURSE)");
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
  EXPECT_EQ(m->DS->RecordCount(), 0);
}

TEST_F(CardActsTest, SettableEnvelopesFillThreeSlotsARow) {
  Cards("k.ID IN (SELECT ID_CARD FROM CARD_PIN ORDER BY ID_CARD LIMIT 4)");
  auto* m = Module<TdmEXLPINCardReport>();
  m->SetSettableTemplate(true);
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
  for (const TCase& c : {TCase{0, "", "7826010000000001"}, TCase{5, "Дальние", "[5] Дальние"}}) {
    TDBItem item(VarArrayOf({Variant("7826010000000001"), Variant(""), Variant(c.Group), Variant(c.Name)}));
    EXPECT_EQ(TdmEXLCardOperation2Report::GroupCardText(&item), c.Text);
  }
}

}  // namespace
