// The control reports over a demo database with fixture clients of known
// notices, postponed operations, cards and contacts: what each module
// appends for the cases its options and data make, and the sheets they
// shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLAmountBalLastNotice.h"
#include "uEXLBalanceOfAccount.h"
#include "uEXLCardsClientParams.h"
#include "uEXLClientNotices.h"
#include "uEXLClientOP.h"
#include "uEXLOdometrControl.h"
#include "uEXLTemporaryCredits.h"

namespace fs = std::filesystem;

namespace {

constexpr int Fixture = 950, Silent = 951;

// The demo centre and two firms of its own. Fixture: contact person
// "Иванов И. И.", a fax and no phone; a manager; two notices of 2024 (one
// to its own contact person, one not yet given); postponed top-ups in
// every state and a write-off; a card whose purses are: money without
// limits, service 2 with day and month limits, service 90 without limits.
// Silent: nothing but an account.
const TTestDatabase& ControlDatabase() {
  static const TTestDatabase db("controlreports", 6, 5);
  static const bool prepared = [] {
    auto c = db.Connect();
    for (auto [id, name] : {std::pair{Fixture, "Клиент с оповещениями"}, std::pair{Silent, "Клиент без оповещений"}})
      c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, CONTACT_FACE, IN_WORK, CLIENTTYPE) "
                 "SELECT :ID, 1, ID_EMITENT, ID_FILIAL, :NAME, 'Иванов И. И.', 1, 0 FROM CLIENT WHERE ID = 1",
                 {{"ID", Variant(id)}, {"NAME", Variant(name)}});
    c->ExecSQL("INSERT INTO CLIENT_MANAGER (ID_CLIENT, ID_CHELOVEKA) VALUES (950, 1)");
    c->ExecSQL("INSERT INTO CLIENT_PHONE (ID_CLIENT, PHONE, FAX) VALUES (950, NULL, '+7 111')");
    c->ExecSQL("INSERT INTO ACCOUNT (ID, ID_CLIENT, ID_SERVICE, NUM, BALANCE) VALUES (95001, 950, 1, 'A1', 100)");
    c->ExecSQL("INSERT INTO ACCOUNT (ID, ID_CLIENT, ID_SERVICE, NUM, BALANCE) VALUES (95101, 951, 1, 'A2', 0)");
    c->ExecSQL("INSERT INTO ACCOUNT_BARRIER (ID_CLIENT, ID_SERVICE, OVERDRAFT, DL_INFORM, DL_ALARM, WL_INFORM, "
               "WL_ALARM, ML_INFORM, ML_ALARM) VALUES (950, 1, 0, 300, 200, 0, 0, 0, 0)");
    const auto at = [](int m, int d) { return Variant(TDateTime(EncodeDate(2024, m, d).Value + 0.5)); };
    c->ExecSQL("INSERT INTO CLIENT_NOTICE (ID, ID_CLIENT, ID_TYPE, DATE_CREATE, DATE_PLANE, DATE_CLOSE, ID_CREATOR, "
               "ID_NOTICER, CONTACT_FACE, DESCRIPTION) VALUES (95001, 950, 1, :C, :P, :D, 1, 1, 'Иванов И. И.', 'Первое')",
               {{"C", at(1, 10)}, {"P", at(1, 11)}, {"D", at(1, 12)}});
    c->ExecSQL("INSERT INTO CLIENT_NOTICE (ID, ID_CLIENT, ID_TYPE, DATE_CREATE, DATE_PLANE, ID_CREATOR, "
               "CONTACT_FACE, DESCRIPTION, REASON) VALUES (95002, 950, 3, :C, :P, 1, 'Петров П. П.', 'Второе', 'Долг')",
               {{"C", at(2, 10)}, {"P", at(2, 11)}});
    int id = 95001;
    for (auto [kind, state, amount] : {std::tuple{0, 0, 10.0}, {0, 1, 20.0}, {0, 2, 40.0}, {0, 3, 80.0}, {1, 2, 7.0}})
      c->ExecSQL("INSERT INTO POSTPONED_OPERATION (ID, ID_CLIENT, DATEOF, KIND, STATE, AMOUNT) "
                 "VALUES (:ID, 950, :D, :K, :S, :A)",
                 {{"ID", Variant(id++)}, {"D", at(3, 1)}, {"K", Variant(kind)}, {"S", Variant(state)},
                  {"A", Variant(amount)}});
    c->ExecSQL("INSERT INTO SERVICE (ID, NAME, MEASUREMENT, RACTIVE, IS_MONEY) VALUES (90, 'Мойка', 'шт', 1, 0)");
    c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, ONLINE_CARDTYPE, "
               "DATA_VYDACHI) VALUES (95001, '7995001', 'E', 950, 'Держатель', 0, 1, 1, :D)",
               {{"D", at(1, 5)}});
    c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE) VALUES (95001, 1, 100)");
    c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE, LIMIT_DAY, LIMIT_MONTH) VALUES (95001, 2, 5, 50, 900)");
    c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE) VALUES (95001, 90, 3)");
    return true;
  }();
  (void)prepared;
  return db;
}

class ControlReportsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(ControlDatabase());
    NewGrid({"NAME", "NAME_FOR_REPORT", "INN", "ADRESS", "DOGOVOR", "CONTACT_FACE"});
    for (int id : {Fixture, Silent})
      Grid->AppendRecord({Variant(id), Variant("Клиент " + std::to_string(id)), Variant(""), Variant(""), Variant(""),
                          Variant(""), Variant("Иванов И. И."), Variant(1), Variant("+")});
    Grid->First();
    // The lists the window fills: every notice type, creator and notifier, the money account.
    Temp.SetSession(&Session);
    Temp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    Balance.SetSession(&Session);
    Balance.SetPackageName("ZK.BALANCEPACK");
    for (const char* fill : {"FILL_NOTICE_TYPE", "FILL_NOTICE_NOTICER", "FILL_NOTICE_CREATOR"}) Balance.ExecProc(fill);
    Temp.ExecProc("INS_X$TEMP_ID", {Variant(Temp.VariableByName("C$_BLNC_ACC_SECOND").AsString()), Variant(1)});
  }
  TScriptedMessageBoxes Boxes;
  TOraPackage Temp{nullptr}, Balance{nullptr};
};

using TRows = std::vector<std::vector<std::string>>;

// Report 37: the sums of a record follow its operation (53, a sending,
// counts in none of them).
TEST_F(ControlReportsTest, PostponedOperationSumsFollowTheOperation) {
  TEXLClientOP* m = Make<TEXLClientOP>([](auto& r) { r.TypeOI = 2; });
  EXPECT_EQ(Rows(m->DS, {"OPERATION_ID", "AMOUNT", "SUM_FORMED", "SUM_RETURN", "SUM_REALIZED", "TypeOIName"}),
            (TRows{{"50", "10", "10", "0", "0", "Отложенные пополнения"},
                   {"50", "20", "20", "0", "0", "Отложенные пополнения"},
                   {"53", "20", "0", "0", "0", "Отложенные пополнения"},
                   {"50", "40", "40", "0", "0", "Отложенные пополнения"},
                   {"52", "40", "0", "0", "40", "Отложенные пополнения"},
                   {"50", "80", "80", "0", "0", "Отложенные пополнения"},
                   {"51", "80", "0", "80", "0", "Отложенные пополнения"},
                   {"60", "7", "7", "0", "0", "Отложенное списание"},
                   {"62", "7", "0", "0", "7", "Отложенное списание"}}));
  TEXLClientOP* writeOffs = Make<TEXLClientOP>([](auto& r) { r.TypeOI = 1; });
  EXPECT_EQ(Rows(writeOffs->DS, {"OPERATION_ID"}), (TRows{{"60"}, {"62"}}));
}

// Report 39: the notice to the client's own contact person leaves the
// contact column empty; the manager only when asked; not-notified clients
// hide the notifying columns.
TEST_F(ControlReportsTest, NoticesNameOtherContactsAndTheManager) {
  TEXLClientNotices* all = Make<TEXLClientNotices>([](auto& r) {
    r.NoticeState = 2;
    r.ShowManager = true;
  });
  const TRows rows = Rows(all->DS, {"ID", "NAME", "CONTACT_FACE", "NOTICE_CONTACT_FACE", "NOTICE_DESC", "MANAGER"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "[950] Клиент 950");
  EXPECT_EQ(rows[0][2], "Иванов И. И.");
  EXPECT_EQ(rows[0][3], "");
  EXPECT_EQ(rows[1][3], "Петров П. П.");
  EXPECT_EQ(rows[0][5].rfind("Менеджер: ", 0), 0u);
  TEXLClientNotices* open = Make<TEXLClientNotices>([](auto& r) { r.NoticeState = 0; });
  EXPECT_EQ(Rows(open->DS, {"NOTICE_DESC", "MANAGER"}), (TRows{{"Второе", ""}}));
  std::unique_ptr<TWorkbook> book = Saved("notices");
  for (const char* column : {"E1", "F1"}) EXPECT_EQ(book->Sheet(0).Range(column).ColumnWidth(), 0) << column;
  EXPECT_GT(book->Sheet(0).Range("G1").ColumnWidth(), 0);
}

// Report 51: one record per client, with or without a notice; the last
// notice by the moment counts.
TEST_F(ControlReportsTest, BalanceWithTheLastNoticeByTheMoment) {
  struct TCase {
    TDateTime OnDate;
    TRows Expected;
  };
  for (const TCase& c :
       {TCase{EncodeDate(2024, 1, 31), {{"[950] Клиент 950", "Оповещен", "Иванов И. И.", ""}, {"[951] Клиент 951", "", "", ""}}},
        TCase{EncodeDate(2024, 2, 28), {{"[950] Клиент 950", "Не оповещен", "Петров П. П.", "Долг"},
                                        {"[951] Клиент 951", "", "", ""}}},
        TCase{EncodeDate(2023, 12, 31), {{"[950] Клиент 950", "", "", ""}, {"[951] Клиент 951", "", "", ""}}}}) {
    SCOPED_TRACE(DateToStr(c.OnDate));
    TEXLAmountBalLastNotice* m = Make<TEXLAmountBalLastNotice>([&](auto& r) { r.OnDate = c.OnDate; });
    EXPECT_EQ(Rows(m->DS, {"CLIENT_NAME", "NOTICE_STATE", "CONTACT_PERSON", "REASON"}), c.Expected);
  }
}

// Report 56: the client's name, not its caption, heads its credits.
TEST_F(ControlReportsTest, TemporaryCreditsUnderTheClientsName) {
  auto c = ControlDatabase().Connect();
  c->ExecSQL("DELETE FROM TEMP_CREDIT WHERE ID_CLIENT = 950");
  c->ExecSQL("INSERT INTO TEMP_CREDIT (ID, ID_CLIENT, ID_SERVICE, AMOUNT, DATE_BEGIN, DATE_END) "
             "VALUES (95001, 950, 1, 500, 45300, 45330)");
  TEXLTemporaryCredits* m = Make<TEXLTemporaryCredits>();
  EXPECT_EQ(Rows(m->DS, {"CLIENT_ID", "CLIENT_NAME", "TEMP_CREDIT"}), (TRows{{"950", "Клиент 950", "500"}}));
}

// Report 8: the caption's warning and contact lines.
TEST_F(ControlReportsTest, AccountCaptionTellsTheThresholdAndTheContact) {
  struct TCase {
    bool ShowContactInfo;
    std::string Caption;
  };
  for (const TCase& c : {TCase{false, "[950] Клиент 950"},
                         TCase{true, "[950] Клиент 950\nПревышен СП \nКонтактное лицо: Иванов И. И. факс: +7 111"}}) {
    TEXLBalanceOfAccount* m = Make<TEXLBalanceOfAccount>([&](auto& r) { r.ShowContactInfo = c.ShowContactInfo; });
    ASSERT_TRUE(m->DS->Locate("client", Variant(c.Caption))) << c.Caption;
    EXPECT_EQ(m->DS->FieldByName("signal_status")->AsInteger(), 1);
  }
}

// Report 57: a nameless row gives way to the card's next row, and the
// card's last row stays though nameless; a first row of another kind
// leaves the first-limit mark empty.
TEST_F(ControlReportsTest, CardParametersReplaceNamelessRows) {
  TEXLCardsClientParams* m = Make<TEXLCardsClientParams>();
  EXPECT_EQ(Rows(m->DS, {"CARD_NUMBER", "LIMIT_NAME", "LIMIT_SERV", "LIMIT_SERV_FIRST", "MON", "SAT", "TIME"}),
            (TRows{{"7995001", "АИ-92", "Сумма обслуживания", "", "+", "", "07:00 - 21:00"},
                   {"7995001", "АИ-92", "", "", "+", "", "07:00 - 21:00"},
                   {"7995001", "", "", "", "+", "", "07:00 - 21:00"}}));
}

// Report 54: the excess tests.
TEST_F(ControlReportsTest, OdometerExcessTests) {
  TEXLOdometrControl* m = Make<TEXLOdometrControl>();
  const Variant null = Variant::Null();
  struct TCase {
    bool OverRate, CardNorm, OverTank;
    Variant Rate, MaxConsumption;
    double Amount;
    Variant Tank;
    bool Kept;
  };
  for (const TCase& c : {
           TCase{false, false, false, Variant(99.0), null, 500, Variant(1.0), true},    // no test asked: kept
           TCase{true, false, false, Variant(12.0), null, 10, null, true},              // above the common norm 10
           TCase{true, false, false, Variant(9.0), null, 10, null, false},
           TCase{true, true, false, Variant(12.0), Variant(13.0), 10, null, false},     // the card's norm is higher
           TCase{true, true, false, Variant(12.0), null, 10, null, false},              // no card norm: never above
           TCase{true, false, true, null, null, -60, Variant(50.0), true},              // no rate: the tank decides
           TCase{false, false, true, null, null, -60, null, false},                     // no tank: never above
           TCase{false, false, true, null, null, 40, Variant(50.0), false},
       }) {
    m->NormOfFuelRate = 10;
    m->ShowOnlyOverFuelRate = c.OverRate;
    m->UseCardMaxConsumption = c.CardNorm;
    m->ShowOnlyOverTank = c.OverTank;
    EXPECT_EQ(m->Keep(c.Rate, c.MaxConsumption, c.Amount, c.Tank), c.Kept)
        << c.OverRate << c.CardNorm << c.OverTank << " " << VarToStr(c.Rate) << " " << c.Amount;
  }
}

}  // namespace
