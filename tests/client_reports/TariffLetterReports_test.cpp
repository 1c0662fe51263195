// The offtake dynamics, the tariff reports, the card acceptance application
// and the warning letters over a demo database with fixture clients of
// known servicings, tariffs, cards and thresholds: what each module
// gathers and how it shapes its sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "Excel.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLAcceptanceReport.h"
#include "uEXLClientDinamicsSelection.h"
#include "uEXLClientTarifHistory.h"
#include "uEXLClientTarifOnDateDM.h"
#include "uEXLClientThreshold.h"

namespace fs = std::filesystem;

namespace {

constexpr int Fixture = 960, Silent = 961;

Variant At(int Year, int Month, int Day, int Hour, int Minute = 0) {
  return Variant(TDateTime(EncodeDate(Year, Month, Day).Value + (Hour * 60 + Minute) / 1440.0));
}

// The demo centre and two firms of its own. Fixture: servicings of service
// 2 on 15 and 31 January (10 and 5), of service 3 on 2 March (7), of
// service 2 on 3 April (4) and 4 April (100), of money on 1 February;
// tariffs of service 2 from 1 December 2023 (50), 10 February 2024 12:00
// (52), 31 March 23:00 (53) and 5 April (54), of service 3 from 20 January
// (60); three cards, one withdrawn; a money account of 100 under an
// information threshold of 300 and above a signal threshold of 50; a
// manager, a phone and a fax. Silent: one card, an empty account under
// both its thresholds, nothing else.
const TTestDatabase& LetterDatabase() {
  static const TTestDatabase db("cd18b_reports", 6, 5);
  static const bool prepared = [] {
    auto c = db.Connect();
    for (auto [id, name] : {std::pair{Fixture, "Клиент с тарифами"}, std::pair{Silent, "Клиент без данных"}})
      c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, CONTACT_FACE, IN_WORK, CLIENTTYPE) "
                 "SELECT :ID, 1, ID_EMITENT, ID_FILIAL, :NAME, 'Иванов И. И.', 1, 0 FROM CLIENT WHERE ID = 1",
                 {{"ID", Variant(id)}, {"NAME", Variant(name)}});
    for (auto [id, client, state] : {std::tuple{96001, Fixture, 0}, {96002, Fixture, 2}, {96003, Fixture, 1},
                                     {96101, Silent, 0}})
      c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI) "
                 "VALUES (:ID, :N, 'E', :C, 'Держатель', :S, 1, 45000)",
                 {{"ID", Variant(id)}, {"N", Variant("78260100000" + std::to_string(id))}, {"C", Variant(client)},
                  {"S", Variant(state)}});
    int trn = 960001;
    for (auto [when, service, amount] :
         {std::tuple{At(2024, 1, 15, 10), 2, 10.0}, {At(2024, 1, 31, 23, 30), 2, 5.0}, {At(2024, 3, 2, 9), 3, 7.0},
          {At(2024, 4, 3, 18), 2, 4.0}, {At(2024, 4, 4, 9), 2, 100.0}, {At(2024, 2, 1, 9), 1, 1000.0}})
      c->ExecSQL("INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
                 "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
                 "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, "
                 "POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
                 "SELECT :ID, :D, 1, 96001, 960, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, :S, ID_PAY, ID_TARIFF, "
                 "0, IS_ONLINE, :A, 1, 1, :A, 0, :A, 1, :A, ID_CURRENCY, 1, :A FROM TRN WHERE ID = "
                 "(SELECT MIN(ID) FROM TRN WHERE OPERATION = 1)",
                 {{"ID", Variant(trn++)}, {"D", when}, {"S", Variant(service)}, {"A", Variant(amount)}});
    int tariff = 960001;
    for (auto [service, from, price] : {std::tuple{2, At(2023, 12, 1, 10), 50.0}, {2, At(2024, 2, 10, 12), 52.0},
                                        {2, At(2024, 3, 31, 23), 53.0}, {2, At(2024, 4, 5, 9), 54.0},
                                        {3, At(2024, 1, 20, 8), 60.0}})
      c->ExecSQL("INSERT INTO CLIENT_SRV_TARIFF (ID, ID_CLIENT, ID_SERVICE, DATE_FROM, PRICE) VALUES (:ID, 960, :S, :F, :P)",
                 {{"ID", Variant(tariff++)}, {"S", Variant(service)}, {"F", from}, {"P", Variant(price)}});
    c->ExecSQL("INSERT INTO ACCOUNT (ID, ID_CLIENT, ID_SERVICE, NUM, BALANCE) VALUES (96001, 960, 1, 'A1', 100)");
    c->ExecSQL("INSERT INTO ACCOUNT (ID, ID_CLIENT, ID_SERVICE, NUM, BALANCE) VALUES (96101, 961, 1, 'A2', 0)");
    c->ExecSQL("INSERT INTO ACCOUNT_BARRIER (ID_CLIENT, ID_SERVICE, OVERDRAFT, DL_INFORM, DL_ALARM, WL_INFORM, "
               "WL_ALARM, ML_INFORM, ML_ALARM) VALUES (960, 1, 0, 300, 50, 0, 0, 0, 0)");
    c->ExecSQL("INSERT INTO ACCOUNT_BARRIER (ID_CLIENT, ID_SERVICE, OVERDRAFT, DL_INFORM, DL_ALARM, WL_INFORM, "
               "WL_ALARM, ML_INFORM, ML_ALARM) VALUES (961, 1, 0, 10, 5, 0, 0, 0, 0)");
    c->ExecSQL("INSERT INTO CLIENT_MANAGER (ID_CLIENT, ID_CHELOVEKA) VALUES (960, 1)");
    c->ExecSQL("INSERT INTO CLIENT_PHONE (ID_CLIENT, PHONE, FAX) VALUES (960, '+7 222', '+7 333')");
    return true;
  }();
  (void)prepared;
  return db;
}

using TRows = std::vector<std::vector<std::string>>;

class TariffLetterReportsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(LetterDatabase());
    NewGrid({"NAME", "NAME_FOR_REPORT", "INN", "ADRESS", "DOGOVOR", "CONTACT_FACE"});
    for (int id : {Fixture, Silent})
      Grid->AppendRecord({Variant(id), Variant("Клиент " + std::to_string(id)), Variant(""), Variant(""), Variant(""),
                          Variant(""), Variant("Иванов И. И."), Variant(1), Variant("+")});
    Grid->First();
    Temp.SetSession(&Session);
    Temp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
    Dynamics = Temp.VariableByName("C$_DINAMICS_SELECTION").AsString();
    Temp.ExecProc("CLEAR_X$TEMP_ID", {Variant(Dynamics)});
    auto c = LetterDatabase().Connect();
    Sign = c->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                     "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)").AsInteger();
  }
  template <class T>
  T* Make(const std::function<void(T&)>& Options = {}, TDateTime Begin = EncodeDate(2024, 1, 1),
          TDateTime End = TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400)) {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    module->Who = 1;
    if (Options) Options(*module);
    Report->SetTitle("Отчет");
    Report->SetPeriod(Begin, End);
    Report->Prepare();
    return module;
  }
  std::string Num(double Value) const { return FloatToStr(Sign * Value); }

  TScriptedMessageBoxes Boxes;
  TOraPackage Temp{nullptr};
  std::string Dynamics;
  int Sign = 1;
};

// Report 69: a month column per calendar month of the period, the months'
// offtake and their total, a client without servicings left out.
TEST_F(TariffLetterReportsTest, OfftakeByMonthOfThePeriod) {
  auto* m = Make<TEXLClientDinamicsSelection>(
      [](auto& r) {
        r.FMonthCount = 4;
        r.FTotals = true;
      },
      TDateTime(EncodeDate(2024, 1, 15).Value), TDateTime(EncodeDate(2024, 4, 3).Value + 86399.0 / 86400));
  EXPECT_EQ(Rows(m->DS, {"ID", "CLIENT_NAME", "MONTH_1", "MONTH_2", "MONTH_3", "MONTH_4", "TOTAL"}),
            (TRows{{"960", "[960] Клиент 960", Num(15), "", Num(7), Num(4), Num(26)}}));
  std::unique_ptr<TWorkbook> book = Saved("dynamics");
  TWorksheet& s = book->Sheet(0);
  for (auto [address, text] : {std::pair{"C5", "01.01.2024"}, {"D5", "01.02.2024"}, {"E5", "01.03.2024"},
                                {"F5", "01.04.2024"}, {"G5", "Итого"}})
    EXPECT_EQ(s.Range(address).Text(), text) << address;
  for (auto [address, value] : {std::pair{"C6", 15.0}, {"E6", 7.0}, {"F6", 4.0}, {"G6", 26.0}, {"G7", 26.0}})
    EXPECT_EQ(s.Range(address).Value().Number(), Sign * value) << address;
  for (const char* column : {"C1", "D1", "E1", "F1"}) EXPECT_EQ(s.Range(column).ColumnWidth(), 10) << column;
  EXPECT_EQ(s.Range("H1").ColumnWidth(), 2);
  EXPECT_GT(s.Range("G1").ColumnWidth(), 0);
}

// Without totals the total column and line are hidden, the months that
// come after keep their width; a period within one month keeps the
// template's one column; the chosen services only.
TEST_F(TariffLetterReportsTest, OfftakeWithoutTotalsAndOfChosenServices) {
  Temp.ExecProc("INS_X$TEMP_ID", {Variant(Dynamics), Variant(3)});
  auto* m = Make<TEXLClientDinamicsSelection>([](auto& r) { r.FMonthCount = 3; });
  EXPECT_EQ(Rows(m->DS, {"MONTH_1", "MONTH_2", "MONTH_3", "TOTAL"}), (TRows{{"", "", Num(7), Num(7)}}));
  std::unique_ptr<TWorkbook> book = Saved("dynamics_chosen");
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Range("F1").ColumnWidth(), 0) << "the total column";
  for (const char* column : {"C1", "D1", "E1"}) EXPECT_EQ(s.Range(column).ColumnWidth(), 10) << column;
  EXPECT_EQ(s.Range("7:7").RowHeight(), 0);
  Temp.ExecProc("CLEAR_X$TEMP_ID", {Variant(Dynamics)});

  auto* january = Make<TEXLClientDinamicsSelection>([](auto& r) { r.FMonthCount = 1; }, EncodeDate(2024, 1, 1),
                                                     TDateTime(EncodeDate(2024, 1, 31).Value + 0.99999));
  EXPECT_EQ(Rows(january->DS, {"MONTH_1", "TOTAL"}), (TRows{{Num(15), Num(15)}}));
  std::unique_ptr<TWorkbook> one = Saved("dynamics_january");
  EXPECT_EQ(one->Sheet(0).Range("D5").Text(), "Итого");
  EXPECT_EQ(one->Sheet(0).Range("E1").ColumnWidth(), 2);
}

// Report 33: the tariff in force at the moment, to the second.
TEST_F(TariffLetterReportsTest, TariffsInForceAtTheMoment) {
  struct TCase {
    Variant Moment;
    TRows Expected;
  };
  for (const TCase& c : {TCase{At(2024, 2, 10, 11, 59), {{"2", "50"}, {"3", "60"}}},
                         TCase{At(2024, 2, 10, 12), {{"2", "52"}, {"3", "60"}}},
                         TCase{At(2024, 1, 20, 7), {{"2", "50"}}}, TCase{At(2023, 11, 30, 12), {}}}) {
    SCOPED_TRACE(DateTimeToStr(c.Moment.AsDateTime()));
    auto* m = Make<TEXLClientTarifOnDateDM>([&](auto& r) { r.FTariffDate = c.Moment.AsDateTime(); });
    EXPECT_EQ(Rows(m->DS, {"SERVICE_ID", "price"}), c.Expected);
  }
  auto* m = Make<TEXLClientTarifOnDateDM>([](auto& r) { r.FTariffDate = At(2024, 2, 10, 12, 30).AsDateTime(); });
  EXPECT_EQ(m->DS->FieldByName("Client")->AsString(), "[960] Клиент 960");
  std::unique_ptr<TWorkbook> book = Saved("tariffs");
  EXPECT_EQ(book->Sheet(0).Range("C5").Text(), "10.02.2024 12:30:00");
}

// Report 34: the changes within the period, and with the incoming tariff
// the one in force at its begin.
TEST_F(TariffLetterReportsTest, TariffHistoryWithAndWithoutTheIncomingTariff) {
  struct TCase {
    int ShowEntering;
    TRows Expected;
  };
  for (const TCase& c : {TCase{0, {{"52", "10.02.2024 12:00:00"}, {"53", "31.03.2024 23:00:00"}, {"60", "20.01.2024 08:00:00"}}},
                         TCase{1, {{"50", "01.12.2023 10:00:00"}, {"52", "10.02.2024 12:00:00"},
                                   {"53", "31.03.2024 23:00:00"}, {"60", "20.01.2024 08:00:00"}}}}) {
    SCOPED_TRACE(c.ShowEntering);
    auto* m = Make<TEXLClientTarifHistory>([&](auto& r) { r.FShowEnteringTariff = c.ShowEntering; });
    TRows rows;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
      rows.push_back({m->DS->FieldByName("price")->AsString(),
                      FormatDateTime("dd.mm.yyyy hh:nn:ss", m->DS->FieldByName("dateof")->AsDateTime())});
    EXPECT_EQ(rows, c.Expected);
  }
}

// Report 41: the client's cards not withdrawn, numbered; the date line to
// fill in; a new name for every client; a page break after each letter.
TEST_F(TariffLetterReportsTest, AcceptanceApplicationPerClient) {
  auto* m = Make<TEXLAcceptanceReport>([](auto& r) {
    r.FDateText = TEXLAcceptanceReport::HandDateLine();
    r.FSystemName = "ZK";
  });
  EXPECT_EQ(Rows(m->DS, {"CLIENT_ID", "CLIENT_NAME", "ROWNUM", "GR_NOMER"}),
            (TRows{{"960", "Клиент 960", "1", "7826010000096001"},
                   {"960", "Клиент 960", "2", "7826010000096003"},
                   {"961", "Клиент 961", "1", "7826010000096101"}}));
  EXPECT_EQ(TEXLAcceptanceReport::HandDateLine(), "\"____\"_______________        г.");
  std::unique_ptr<TWorkbook> book = Saved("acceptance");
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.RowBreaks().size(), 2u);
  bool dateLine = false, body = false;
  for (int row = 1; row <= s.LastRow(); ++row) {
    dateLine |= s.Range("B" + std::to_string(row)).Text() == TEXLAcceptanceReport::HandDateLine();
    body |= s.Range("A" + std::to_string(row)).Text().find("в системе ZK следующие") != std::string::npos;
  }
  EXPECT_TRUE(dateLine);
  EXPECT_TRUE(body);

  auto* renamed = Make<TEXLAcceptanceReport>([](auto& r) { r.FNewClientName = "ООО Новое имя"; });
  for (const auto& row : Rows(renamed->DS, {"CLIENT_NAME"})) EXPECT_EQ(row[0], "ООО Новое имя");
}

// Report 40's phrases: every "%s" filled, or the first with one value and
// the rest with another, cut at 900 characters.
TEST(ClientThresholdPhrases, PlaceholdersAndLength) {
  struct TCase {
    std::string Phrase, Filled, Filled2;
  };
  for (const TCase& c : {TCase{"До %s осталось, срок %s.", "До X осталось, срок X.", "До M осталось, срок P."},
                         TCase{"Без подстановки", "Без подстановки", "Без подстановки"},
                         TCase{"%s%s%s", "XXX", "MPP"}, TCase{"", "", ""}}) {
    EXPECT_EQ(TEXLClientThreshold::FillPhrase(c.Phrase, "X"), c.Filled) << c.Phrase;
    EXPECT_EQ(TEXLClientThreshold::FillPhrase2(c.Phrase, "M", "P"), c.Filled2) << c.Phrase;
  }
  std::string longText;
  for (int i = 0; i < 950; ++i) longText += "ж";
  EXPECT_EQ(Utf8Length(TEXLClientThreshold::FillPhrase(longText, "X")), 900);
  EXPECT_EQ(Utf8Length(TEXLClientThreshold::FillPhrase2("%s" + longText, "M", "P")), 900);
  EXPECT_EQ(TEXLClientThreshold::FillPhrase2("%s" + longText, "M", "P").rfind("Mж", 0), 0u);
}

// Report 40: the accounts past the chosen threshold, a letter per client
// with a page break after it (none when each client has a workbook); the
// frame of the template is deleted; the phone and fax only when chosen.
TEST_F(TariffLetterReportsTest, WarningLettersPerThreshold) {
  struct TCase {
    int NoticeType;
    TRows Expected;
  };
  for (const TCase& c : {TCase{0, {{"960", "Клиент 960", "100", "300", "+7 222"}, {"961", "Клиент 961", "0", "10", ""}}},
                         TCase{1, {{"961", "Клиент 961", "0", "5", ""}}}}) {
    SCOPED_TRACE(c.NoticeType);
    auto* m = Make<TEXLClientThreshold>([&](auto& r) { r.NoticeType = c.NoticeType; });
    EXPECT_EQ(Rows(m->DS, {"CLN_ID", "CLN_NAME", "REMAINS", "THRESHOLD", "CLN_PHONE"}), c.Expected);
  }
  auto* m = Make<TEXLClientThreshold>([](auto& r) {
    r.Phrases = {"Уважаемый клиент!", "Сегодня %s", "%s сообщает", "Оплатите до %s", "Через %s дня", "Звоните %s, тел. %s или %s"};
    r.EndDay = At(2024, 4, 10, 18, 30).AsDateTime();
    r.CountDay = "5";
    r.ShowPhone = true;
  });
  m->DS->First();
  const std::string manager = m->DS->FieldByName("CLN_MANAGER")->AsString();
  const std::string phone = m->DS->FieldByName("EMT_FIRM_PHONE")->AsString();
  EXPECT_FALSE(manager.empty());
  EXPECT_EQ(m->DS->FieldByName("PHRASE_5")->AsString(), "Звоните " + manager + ", тел. " + phone + " или " + phone);
  std::unique_ptr<TWorkbook> book = Saved("warnings");
  TWorksheet& s = book->Sheet(0);
  EXPECT_EQ(s.Shapes().Count(), 0);
  EXPECT_EQ(s.RowBreaks().size(), 2u);
  std::string text;
  for (int row = 1; row <= s.LastRow(); ++row)
    for (const char* col : {"A", "E"}) text += s.Range(col + std::to_string(row)).Text() + "\n";
  for (const std::string& part : {std::string("Оплатите до 10.04.2024 18:30"), std::string("Через 5 дня"),
                                  std::string("+7 222\n"), std::string("Уважаемый клиент!")})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_EQ(text.find("+7 333"), std::string::npos) << "the fax is not chosen";

  // The template itself carries the frame.
  TWorkbook templ;
  templ.LoadFromFile(ZK_BINARY_DIR "/bin/ReportTemplates/AmountReport_ZK.xlsx");
  EXPECT_EQ(templ.SheetByName("ClientThreshold").Shapes().Count(), 1);

  Make<TEXLClientThreshold>([](auto& r) { r.SplitByRecords = true; });
  EXPECT_TRUE(Saved("warnings_split")->Sheet(0).RowBreaks().empty());
}

}  // namespace
