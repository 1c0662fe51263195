// The reports of the clients' card operations over a demo database with a
// fixture firm of known cards, servicings and state changes: the servicings
// of the cards with their totals per holder, card and client; the
// operations with the block per service and price; the state changes with
// their purse columns and state counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <memory>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "EXLCardEPFPRep.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLCardClientsOperations.h"
#include "uEXLClientCardsServices.h"
#include "uEXLStatClientCard.h"
#include "uINIConfig.h"

namespace fs = std::filesystem;

namespace {

constexpr int Firm = 950;
constexpr int CardA = 95001, CardB = 95002;

// The demo centre and a firm of its own with two cards: CardA held by
// "Петров" until February 2024 and by "Иванов" since, CardB by nobody (its
// holder is blanks). The servicings of the first quarter of 2024:
//   CardA  10 Jan service 2: 10  (Петров)    CardB  1 Mar service 2: 7
//          20 Jan service 3: 5   (Петров)           2 Mar service 1: 100
//          10 Feb service 2: 20  (Иванов)
// and a top-up of CardA's money purse by 1000 on 5 Jan. CardA has purses of
// services 1 and 3, CardB of service 1. State changes: CardA issued 5 Jan,
// blocked 1 Feb, unblocked 15 Feb; CardB issued 7 Jan. Fixed-price purses:
// CardA of service 2 gets 200 on 10 Jan, serves 50 on 20 Jan and 30 (online)
// on 5 Feb; of service 3 gets 100 (online) on 1 Feb; CardB of service 2 got
// 100 in December 2023 and serves 40 on 10 Mar.
const TTestDatabase& OperationsDatabase() {
  static const TTestDatabase db("cardoperations", 6, 11);
  static const bool prepared = [] {
    auto c = db.Connect();
    c->ExecSQL(
        "INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, DOGOVOR, IN_WORK, CLIENTTYPE) "
        "SELECT 950, 1, ID_EMITENT, ID_FILIAL, 'Фирма с картами', 'Д-950', 1, 0 FROM CLIENT WHERE ID = 1");
    for (auto [id, owner] : {std::pair{CardA, "Иванов"}, std::pair{CardB, "   "}}) {
      c->ExecSQL(
          "INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI) "
          "VALUES (:ID, :NUM, 'E', 950, :OWNER, 0, 1, :ISSUED)",
          {{"ID", Variant(id)},
           {"NUM", Variant("79" + std::to_string(id))},
           {"OWNER", Variant(owner)},
           {"ISSUED", Variant(TDateTime(EncodeDate(2023, 6, 1)))}});
      c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE) VALUES (:ID, 1, 0)", {{"ID", Variant(id)}});
    }
    c->ExecSQL("INSERT INTO CARD_HOLDER_HISTORY (ID_CARD, DATE_FROM, OWNER) VALUES (95001, :D, 'Петров')",
               {{"D", Variant(TDateTime(EncodeDate(2023, 6, 1)))}});
    c->ExecSQL("INSERT INTO CARD_HOLDER_HISTORY (ID_CARD, DATE_FROM, OWNER) VALUES (95001, :D, 'Иванов')",
               {{"D", Variant(TDateTime(EncodeDate(2024, 2, 1)))}});
    struct TServicing {
      int Card, Month, Day, Service;
      double Amount;
    };
    int id = 9500001;
    for (const TServicing& s :
         {TServicing{CardA, 1, 10, 2, 10}, TServicing{CardA, 1, 20, 3, 5}, TServicing{CardA, 2, 10, 2, 20},
          TServicing{CardB, 3, 1, 2, 7}, TServicing{CardB, 3, 2, 1, 100}})
      c->ExecSQL(
          "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
          "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
          "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, "
          "POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
          "SELECT :ID, :D, 1, :CARD, 950, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, :SERVICE, ID_PAY, "
          "NULL, 0, IS_ONLINE, :AMOUNT, 50, 45, :AMOUNT * 50, :AMOUNT * 5, :AMOUNT * 45, 50, :AMOUNT * 50, "
          "ID_CURRENCY, 50, :AMOUNT * 50 FROM TRN WHERE ID = (SELECT MIN(ID) FROM TRN WHERE OPERATION = 1)",
          {{"ID", Variant(id++)},
           {"D", Variant(TDateTime(EncodeDate(2024, s.Month, s.Day).Value + 0.5))},
           {"CARD", Variant(s.Card)},
           {"SERVICE", Variant(s.Service)},
           {"AMOUNT", Variant(s.Amount)}});
    c->ExecSQL(
        "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
        "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
        "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, "
        "POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
        "SELECT 9500100, :D, 2, 95001, 950, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, 1, ID_PAY, NULL, 0, "
        "IS_ONLINE, 1000, 1, 1, 1000, 0, 1000, 1, 1000, ID_CURRENCY, 1, 1000 FROM TRN "
        "WHERE ID = (SELECT MIN(ID) FROM TRN WHERE OPERATION = 1)",
        {{"D", Variant(TDateTime(EncodeDate(2024, 1, 5).Value + 0.4))}});
    c->ExecSQL("INSERT INTO PURSE (ID_CARD, ID_SERVICE, BALANCE) VALUES (95001, 3, 0)");
    int history = 9500001;
    struct TChange {
      int Card, Month, Day;
      const char* Operation;
    };
    for (const TChange& h : {TChange{CardA, 1, 5, "Выдача"}, TChange{CardA, 2, 1, "Блокировка"},
                             TChange{CardA, 2, 15, "Разблокировка"}, TChange{CardB, 1, 7, "Выдача"}})
      c->ExecSQL(
          "INSERT INTO CARD_STATE_HISTORY (ID, ID_CARD, DATEOF, OPERATION, ID_CLIENT) "
          "VALUES (:ID, :CARD, :D, :OP, 950)",
          {{"ID", Variant(history++)},
           {"CARD", Variant(h.Card)},
           {"D", Variant(TDateTime(EncodeDate(2024, h.Month, h.Day).Value + 0.375))},
           {"OP", Variant(h.Operation)}});
    struct TFixedMove {
      int Card, Currency, Year, Month, Day, Operation;
      double Amount;
    };
    int move = 9500001;
    for (const TFixedMove& f : {TFixedMove{CardA, 2, 2024, 1, 10, 2, 200}, TFixedMove{CardA, 2, 2024, 1, 20, 1, 50},
                                TFixedMove{CardA, 2, 2024, 2, 5, 11, 30}, TFixedMove{CardA, 3, 2024, 2, 1, 24, 100},
                                TFixedMove{CardB, 2, 2023, 12, 20, 2, 100}, TFixedMove{CardB, 2, 2024, 3, 10, 1, 40}})
      c->ExecSQL(
          "INSERT INTO CARD_FP_MOVE (ID, ID_CARD, ID_CLIENT, ID_CURRENCY, ID_SCHEME, DATEOF, OPERATION, "
          "POS_RID, ID_SERVICE, AMOUNT, PRICE, BEFORE_SUMPRICE, DISCONT, AFTER_SUMPRICE) "
          "VALUES (:ID, :CARD, 950, :CUR, 1, :D, :OP, NULL, :CUR, :AMOUNT, 50, :AMOUNT * 50, 0, :AMOUNT * 50)",
          {{"ID", Variant(move++)},
           {"CARD", Variant(f.Card)},
           {"CUR", Variant(f.Currency)},
           {"D", Variant(TDateTime(EncodeDate(f.Year, f.Month, f.Day).Value + 0.5))},
           {"OP", Variant(f.Operation)},
           {"AMOUNT", Variant(f.Amount)}});
    return true;
  }();
  (void)prepared;
  return db;
}

// The sign the servicing turnover gives quantities (the issuer's display sign).
double ServicingSign() {
  return OperationsDatabase().Connect()->Scalar("SELECT AMOUNT FROM V_SERVICING_TRN WHERE ID = 9500001").AsDouble() /
         10;
}

std::string ServiceName(int Service) {
  return OperationsDatabase()
      .Connect()
      ->Scalar("SELECT NAME FROM SERVICE WHERE ID = :S", {{"S", Variant(Service)}})
      .AsString();
}

class ClientCardOperationReportsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(OperationsDatabase());
    NewGrid();
    Grid->AppendRecord({Variant(Firm), Variant("Фирма с картами"), Variant(""), Variant(""), Variant(""),
                        Variant("Д-950"), Variant(1), Variant("+")});
    Grid->First();
  }

  template <class T>
  T* Make(const std::function<void(T&)>& Options = {}) {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    module->Who = 1;
    if (Options) Options(*module);
    Report->SetTitle("Отчет");
    Report->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31).Value + 86399.0 / 86400);
    Report->Prepare();
    return module;
  }
  // The first row whose column A starts with Label, or 0.
  static int RowOf(const TWorksheet& Sheet, const std::string& Label, int From = 1) {
    for (int row = From; row <= Sheet.LastRow(); ++row) {
      const TXLValue v = Sheet.Value(row, 1);
      if (v.IsString() && v.String().rfind(Label, 0) == 0) return row;
    }
    return 0;
  }
  // The service total rows (D, E) from Row on, up to the first row without a service.
  static std::vector<std::pair<std::string, double>> TotalsFrom(const TWorksheet& Sheet, int Row) {
    std::vector<std::pair<std::string, double>> totals;
    for (; Sheet.Value(Row, 4).IsString() && !Sheet.Value(Row, 4).String().empty(); ++Row)
      totals.emplace_back(Sheet.Value(Row, 4).String(), Sheet.Value(Row, 5).Number());
    return totals;
  }

  TScriptedMessageBoxes Boxes;
};

using TTotals = std::vector<std::pair<std::string, double>>;

// Holders from their history: each holder of a card is a group of its own
// with its totals; without it the card's holder is the card's, and blanks
// are no holder.
TEST_F(ClientCardOperationReportsTest, CardServicesListEveryServicingWithItsHolder) {
  const double sign = ServicingSign();
  const std::string a = "79" + std::to_string(CardA), b = "79" + std::to_string(CardB);
  struct TCase {
    bool History;
    std::vector<std::vector<std::string>> Rows;
  };
  for (const TCase& c :
       {TCase{false, {{a, "Иванов", "2"}, {a, "Иванов", "2"}, {a, "Иванов", "3"}, {b, "", "1"}, {b, "", "2"}}},
        TCase{true, {{a, "Иванов", "2"}, {a, "Петров", "2"}, {a, "Петров", "3"}, {b, "", "1"}, {b, "", "2"}}}}) {
    SCOPED_TRACE(c.History);
    auto* m = Make<TdmEXLClientCardsServices>([&](auto& r) { r.UseHolderHistory = c.History; });
    EXPECT_EQ(Rows(m->DS, {"GRAFNUM", "DERJATEL", "ID_SERVICE"}), c.Rows);
    ASSERT_TRUE(m->DS->Locate("ID_SERVICE", Variant(1)));
    EXPECT_NEAR(m->DS->FieldByName("AMOUNT")->AsFloat(), 100 * sign, 1e-9);
    EXPECT_EQ(m->DS->FieldByName("CLIENT_NAME")->AsString(), "[950] Фирма с картами");
    EXPECT_EQ(m->DS->FieldByName("WHO")->AsInteger(), 1);
  }
}

// The totals per service stand under each group's footer, by service; the
// client's add up its cards' services.
TEST_F(ClientCardOperationReportsTest, CardServicesTotalsStandUnderEveryFooter) {
  const double s = ServicingSign();
  const std::string one = ServiceName(1), two = ServiceName(2), three = ServiceName(3);
  for (bool history : {false, true}) {
    SCOPED_TRACE(history);
    Make<TdmEXLClientCardsServices>([&](auto& r) {
      r.UseHolderHistory = history;
      r.ShowContract = true;
    });
    auto book = Saved(history ? "services_holders" : "services");
    const TWorksheet& sheet = book->Sheet(0);
    const int cardA = RowOf(sheet, "Итого по карте"), cardB = RowOf(sheet, "Итого по карте", cardA + 1);
    const int client = RowOf(sheet, "Итого по клиенту");
    ASSERT_GT(cardA, 0);
    ASSERT_GT(cardB, cardA);
    ASSERT_GT(client, cardB);
    EXPECT_EQ(TotalsFrom(sheet, cardA + 2), (TTotals{{two, 30 * s}, {three, 5 * s}}));
    EXPECT_EQ(TotalsFrom(sheet, cardB + 2), (TTotals{{one, 100 * s}, {two, 7 * s}}));
    EXPECT_EQ(TotalsFrom(sheet, client + 2), (TTotals{{one, 100 * s}, {two, 37 * s}, {three, 5 * s}}));
    // The contract row of the client header.
    EXPECT_GT(RowOf(sheet, "Договор: Д-950"), 0);
    const int holder = RowOf(sheet, "Итого по держателю");
    if (!history) {
      EXPECT_EQ(holder, 0);
      EXPECT_EQ(RowOf(sheet, "Держатель:"), 0);
      continue;
    }
    // Иванов, then Петров on CardA, then the empty holder of CardB.
    ASSERT_GT(holder, 0);
    const int second = RowOf(sheet, "Итого по держателю", holder + 1);
    const int third = RowOf(sheet, "Итого по держателю", second + 1);
    EXPECT_EQ(TotalsFrom(sheet, holder + 2), (TTotals{{two, 20 * s}}));
    EXPECT_EQ(TotalsFrom(sheet, second + 2), (TTotals{{two, 10 * s}, {three, 5 * s}}));
    EXPECT_EQ(TotalsFrom(sheet, third + 2), (TTotals{{one, 100 * s}, {two, 7 * s}}));
    EXPECT_LT(third, cardB);
  }
}

// Without the contract the client header is one row.
TEST_F(ClientCardOperationReportsTest, CardServicesWithoutContractHaveNoContractRow) {
  Make<TdmEXLClientCardsServices>();
  auto book = Saved("services_nocontract");
  const TWorksheet& sheet = book->Sheet(0);
  EXPECT_EQ(RowOf(sheet, "Договор:"), 0);
  EXPECT_GT(RowOf(sheet, "Клиент: [950]"), 0);
  // The service ids are cleared after the build.
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_TRUE(sheet.Value(row, 7).IsEmpty()) << row;
}

// --- Operations on the cards -------------------------------------------------------------------------------

TEST_F(ClientCardOperationReportsTest, VatContainedInAGrossSum) {
  EXPECT_DOUBLE_EQ(TdmEXLCardClientsOperations::GetVatPart(120, 20), 20);
  EXPECT_DOUBLE_EQ(TdmEXLCardClientsOperations::GetVatPart(110, 10), 10);
  EXPECT_DOUBLE_EQ(TdmEXLCardClientsOperations::GetVatPart(50, 0), 0);
}

// Every operation of the cards in order; a top-up has no outlet and no
// service; the client's money at the start is on every row.
TEST_F(ClientCardOperationReportsTest, OperationsListEveryOperationOfTheCards) {
  auto* m = Make<TdmEXLCardClientsOperations>([](auto& r) {
    r.ShowContract = true;
    r.ShowAddress = true;
  });
  const std::string a = "79" + std::to_string(CardA), b = "79" + std::to_string(CardB);
  EXPECT_EQ(Rows(m->DS, {"GRAFNUM", "ID_OPERATION", "ID_SERVICE", "AMOUNT"}),
            (std::vector<std::vector<std::string>>{{a, "2", "1", "1000"},
                                                   {a, "1", "2", "10"},
                                                   {a, "1", "3", "5"},
                                                   {a, "1", "2", "20"},
                                                   {b, "1", "2", "7"},
                                                   {b, "1", "1", "100"}}));
  m->DS->First();
  EXPECT_EQ(m->DS->FieldByName("AFTER_SUMPRICE_1")->AsFloat(), 1000);
  EXPECT_TRUE(m->DS->FieldByName("AFTER_SUMPRICE_3")->IsNull());
  EXPECT_EQ(m->DS->FieldByName("ID_POS")->AsString(), "");  // no outlet without a servicing's sums
  EXPECT_EQ(m->DS->FieldByName("POS_ADDRESS")->AsString(), "");
  EXPECT_EQ(m->DS->FieldByName("CONTRACT")->AsString(), "Договор: Д-950");
  const double rest = m->DS->FieldByName("REST")->AsFloat();
  m->DS->Next();
  EXPECT_EQ(m->DS->FieldByName("AFTER_SUMPRICE_3")->AsFloat(), 450);
  EXPECT_FALSE(m->DS->FieldByName("ID_POS")->AsString().empty());  // the outlet's name with addresses
  EXPECT_EQ(m->DS->FieldByName("REST")->AsFloat(), rest);
  EXPECT_EQ(m->DS->FieldByName("sel")->AsInteger(), 0);
  // The money at the start is the money balance routine's.
  TOraStoredProc balance(nullptr);
  balance.SetSession(&Session);
  balance.SetStoredProcName("ZK.BALANCEPACK.BALANCE_OF_CLIENT");
  balance.Prepare();
  for (auto [name, value] : {std::pair{"P_CLIENT_ID", Variant(Firm)},
                             {"P_WHO", Variant(1)},
                             {"P_BEGIN_DATE", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                             {"P_END_DATE", Variant(TDateTime(EncodeDate(2024, 3, 31)))},
                             {"P_SERVICE_ID", Variant(1)},
                             {"P_BALANCE_TYPE", Variant(1)},
                             {"P_ONLY_ACCOUNT", Variant(0)},
                             {"P_IS_PROCESSING", Variant(0)}})
    balance.ParamByName(name)->SetValue(value);
  balance.ExecProc();
  EXPECT_NEAR(rest, balance.ParamByName("P_AMOUNT_ON_BEGIN")->AsFloat(), 0.005);
}

// The block per service and price: a header, the price lines and a total
// per service, then the period's total; the VAT contained in each.
TEST_F(ClientCardOperationReportsTest, ServicesBlockHeadsAndTotalsEveryService) {
  auto* m = Make<TdmEXLCardClientsOperations>([](auto& r) { r.IsServicesTotal = true; });
  m->BuildServicesSummary();
  const std::string one = ServiceName(1), two = ServiceName(2), three = ServiceName(3);
  const std::string total = TranslateAplText(rrstrTotal) + ":", period = TranslateAplText(rrstrTotalForPeriod) + ":";
  EXPECT_EQ(Rows(m->DS_2, {"BAND_LEVEL", "SERVICE", "AMOUNT", "AFTER_SUMPRICE_3"}),
            (std::vector<std::vector<std::string>>{{"0", one, "", ""},
                                                   {"1", "", "100", "4500"},
                                                   {"2", total, "100", "4500"},
                                                   {"0", two, "", ""},
                                                   {"1", "", "37", "1665"},
                                                   {"2", total, "37", "1665"},
                                                   {"0", three, "", ""},
                                                   {"1", "", "5", "225"},
                                                   {"2", total, "5", "225"},
                                                   {"2", period, "142", "6390"}}));
  auto db = OperationsDatabase().Connect();
  double vat = 0;
  for (int service : {1, 2, 3}) {
    const double rate =
        db->Scalar("SELECT COALESCE(MAX(RATE), 0) FROM SERVICE_VAT WHERE ID_SERVICE = :S", {{"S", Variant(service)}})
            .AsDouble();
    ASSERT_TRUE(m->DS_2->Locate("ID_SERVICE;BAND_LEVEL", VarArrayOf({Variant(service), Variant(1)})));
    const double sum = m->DS_2->FieldByName("AFTER_SUMPRICE_3")->AsFloat();
    EXPECT_NEAR(m->DS_2->FieldByName("SUM_NDS")->AsFloat(), sum * rate / (rate + 100), 1e-6) << service;
    vat += sum * rate / (rate + 100);
  }
  m->DS_2->Last();
  EXPECT_NEAR(m->DS_2->FieldByName("SUM_NDS")->AsFloat(), vat, 1e-6);
}

// The four shapes of the block: with or without VAT and discounts.
TEST_F(ClientCardOperationReportsTest, ServicesBlockKeepsTheColumnsOfItsOptions) {
  struct TCase {
    bool Nds, Discount;
    std::vector<std::string> Heads;
  };
  const std::vector<TCase> cases{
      {true,
       true,
       {"Услуга", "Цена ТО", "Цена", "Количество", "Сумма", "Возвращено", "Скидка", "Стоимость по ценам ТО",
        "в т.ч. НДС"}},
      {true, false, {"Услуга", "Цена", "Количество", "Сумма", "Возвращено", "в т.ч. НДС"}},
      {false,
       true,
       {"Услуга", "Цена ТО", "Цена", "Количество", "Сумма", "Возвращено", "Скидка", "Стоимость по ценам ТО"}},
      {false, false, {"Услуга", "Цена", "Количество", "Сумма", "Возвращено"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Nds) + std::to_string(c.Discount));
    Make<TdmEXLCardClientsOperations>([&](auto& r) {
      r.IsServicesTotal = true;
      r.ShowNDS = c.Nds;
      r.ShowDiscount = c.Discount;
      r.ShowAddress = true;
    });
    auto book = Saved("block" + std::to_string(c.Nds) + std::to_string(c.Discount));
    const TWorksheet& sheet = book->Sheet(0);
    int row = 0;  // the block's column heads, under its caption
    for (int r = 1; r <= sheet.LastRow() && !row; ++r)
      if (sheet.Value(r, 4).IsString() && sheet.Value(r, 4).String() == "Итоги по услугам за период") row = r + 1;
    ASSERT_GT(row, 0);
    std::vector<std::string> shown;
    for (int col = 4; col <= 13; ++col)
      if (sheet.Value(row, col).IsString()) shown.push_back(sheet.Value(row, col).String());
    EXPECT_EQ(shown, c.Heads);
    // The first line of the block heads the first service; the period's total closes it.
    ASSERT_TRUE(sheet.Value(row + 1, 4).IsString());
    EXPECT_EQ(sheet.Value(row + 1, 4).String(), ServiceName(1));
    int last = row + 1;
    while (sheet.Value(last + 1, 4).IsString() || sheet.Value(last + 1, 5).IsNumber()) ++last;
    ASSERT_TRUE(sheet.Value(last, 4).IsString());
    EXPECT_EQ(sheet.Value(last, 4).String(), TranslateAplText(rrstrTotalForPeriod) + ":");
  }
}

// Without the address the outlet's column shows its number and the sheet is
// one column narrower; the format markers are cleared either way.
TEST_F(ClientCardOperationReportsTest, OperationsWithoutAddressDropTheAddressColumn) {
  for (bool discount : {false, true})
    for (bool address : {false, true}) {
      SCOPED_TRACE(std::to_string(discount) + std::to_string(address));
      Make<TdmEXLCardClientsOperations>([&](auto& r) {
        r.ShowDiscount = discount;
        r.ShowAddress = address;
        r.UseHolderHistory = address;
      });
      auto book = Saved("ops" + std::to_string(discount) + std::to_string(address));
      const TWorksheet& sheet = book->Sheet(0);
      EXPECT_EQ(sheet.Value(7, 8).String(), TranslateAplText(address ? rrstr_cd16_POSName : rrstrPOSNum));
      EXPECT_EQ(sheet.Value(7, 9).String(), address ? "Адрес ТО" : "Обслуживание");
      const int note = (discount ? 18 : 15) - (address ? 0 : 1);
      EXPECT_EQ(sheet.Value(7, note).String(), "Прим.");
      EXPECT_TRUE(sheet.Value(7, note + 1).IsEmpty());
      for (int row = 1; row <= sheet.LastRow(); ++row)
        for (int col = 20; col <= 26; ++col) EXPECT_TRUE(sheet.Value(row, col).IsEmpty()) << row << ":" << col;
      // The client's money at the start stays in I10's place.
      const int client = RowOf(sheet, "Клиент: [950]");
      ASSERT_GT(client, 0);
      EXPECT_TRUE(sheet.Value(client, 9).IsNumber());
      // The holder's group only with the holders' history.
      EXPECT_EQ(RowOf(sheet, "Держатель:") > 0, address);
    }
}

// --- State changes of the cards ----------------------------------------------------------------------------

// Purses 1 and 3 in use: two columns headed 1 and 2; under the client one
// row per state met with its count.
TEST_F(ClientCardOperationReportsTest, CardStatisticsHaveAColumnPerPurseInUseAndStateCounts) {
  for (bool employee : {false, true}) {
    SCOPED_TRACE(employee);
    auto* m = Make<TEXLStatClientCard>([&](auto& r) { r.ShowEmployee = employee; });
    EXPECT_EQ(m->MaxPurseCount, 3);
    const std::string a = "79" + std::to_string(CardA), b = "79" + std::to_string(CardB);
    EXPECT_EQ(Rows(m->DS, {"GR_NOMER", "ID_STATE", "PURSE_1", "ID_PURSE_3", "ID_PURSE_2"}),
              (std::vector<std::vector<std::string>>{{a, "1", ServiceName(1), "3", ""},
                                                     {a, "5", ServiceName(1), "3", ""},
                                                     {a, "1", ServiceName(1), "3", ""},
                                                     {b, "1", ServiceName(1), "", ""}}));
    auto book = Saved(employee ? "stat_staff" : "stat");
    const TWorksheet& sheet = book->Sheet(0);
    const int shift = employee ? 0 : 1;  // the employee's column F goes without staff
    EXPECT_EQ(sheet.Value(6, 7 - shift).String(), TranslateAplText(rrstrPurse) + " 1");
    EXPECT_EQ(sheet.Value(6, 8 - shift).String(), TranslateAplText(rrstrPurse) + " 2");
    EXPECT_EQ(sheet.Value(6, 6).String(), employee ? "Сотрудник" : TranslateAplText(rrstrPurse) + " 1");
    const int card = RowOf(sheet, "Карта: " + a);
    ASSERT_GT(card, 0);
    EXPECT_EQ(sheet.Value(card + 1, 8 - shift).String(), ServiceName(3));
    const int footer = RowOf(sheet, "Итого по клиенту");
    ASSERT_GT(footer, 0);
    EXPECT_EQ(sheet.Value(footer + 1, 4).String(), TranslateAplText(rstr_st_InWork));
    EXPECT_EQ(sheet.Value(footer + 1, 5).Number(), 3);
    EXPECT_EQ(sheet.Value(footer + 2, 4).String(), TranslateAplText(rstr_cd16_st_Blocked));
    EXPECT_EQ(sheet.Value(footer + 2, 5).Number(), 1);
    EXPECT_FALSE(sheet.Value(footer + 3, 4).IsString());
  }
}

// --- Fixed-price purses of the cards -----------------------------------------------------------------------

TEST_F(ClientCardOperationReportsTest, OnlineOperationsFormTheirOwnGroup) {
  for (auto [operation, group] : {std::pair{24, 1}, {11, 1}, {25, 1}, {12, 0}, {1, 0}, {2, 0}})
    EXPECT_EQ(TEXLCardEPFP::GroupOperation(operation), group) << operation;
}

// Each purse's incoming, outgoing and balance; the client's per service
// with the account's balance; the outgoing amounts shown by the issuer's sign.
TEST_F(ClientCardOperationReportsTest, FixedPricePursesBalanceEveryPurseAndService) {
  auto* m = Make<TEXLCardEPFP>();
  const bool reversed =
      OperationsDatabase()
          .Connect()
          ->Scalar("SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
          .AsInteger() == 0;
  const std::string out80 = reversed ? "80" : "-80", out40 = reversed ? "40" : "-40",
                    out120 = reversed ? "120" : "-120";
  const std::string a = "79" + std::to_string(CardA), b = "79" + std::to_string(CardB);
  EXPECT_EQ(Rows(m->DS, {"GRAF_NUM", "ID_CURRENCY", "ID_OPERATION", "GroupOperation"}),
            (std::vector<std::vector<std::string>>{
                {a, "2", "2", "0"}, {a, "2", "1", "0"}, {a, "2", "11", "1"}, {a, "3", "24", "1"}, {b, "2", "1", "0"}}));
  m->DS_OneCardItog->SetIndexFieldNames("");
  EXPECT_EQ(Rows(m->DS_OneCardItog, {"Graf_Num", "ID_Currency", "P1", "P2", "P3"}),
            (std::vector<std::vector<std::string>>{
                {a, "2", "200", out80, "120"}, {a, "3", "100", "0", "100"}, {b, "2", "0", out40, "60"}}));
  EXPECT_EQ(Rows(m->DS_AllCardItog, {"ID_Currency", "P1", "P2", "P3", "P4", "P5"}),
            (std::vector<std::vector<std::string>>{{"2", "200", out120, "180", "0", "180"},
                                                   {"3", "100", "0", "100", "0", "100"}}));

  auto book = Saved("epfp");
  TWorksheet& sheet = book->Sheet(0);
  const int purse = RowOf(sheet, "Итого по кошельку");
  ASSERT_GT(purse, 0);
  EXPECT_EQ(sheet.Value(purse + 1, 7).Number(), 200);
  EXPECT_EQ(sheet.Value(purse + 1, 11).Number(), 120);
  const int client = RowOf(sheet, "Итого по клиенту");
  ASSERT_GT(client, 0);
  EXPECT_EQ(sheet.Value(client + 2, 6).String(), ServiceName(2));
  EXPECT_EQ(sheet.Value(client + 3, 13).Number(), 180);
  EXPECT_EQ(sheet.Value(client + 5, 6).String(), ServiceName(3));
  EXPECT_EQ(sheet.Value(client + 6, 11).Number(), 100);
  // Two slots shown, the other fourteen hidden.
  for (int row = client + 2; row <= client + 48; ++row)
    EXPECT_EQ(sheet.Range("A" + std::to_string(row)).RowHeight() == 0, row >= client + 8) << row;
  // The purse services of column O are cleared.
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_TRUE(sheet.Value(row, 15).IsEmpty()) << row;
}


// "№ ТО" of the card operations (21) and the card services (22) is the
// outlet's number at its issuer, not the outlet's own row number: over a
// demo firm served at an outlet whose row number differs from its number.
TEST_F(ClientCardOperationReportsTest, OutletColumnsShowTheOutletsNumber) {
  auto db = OperationsDatabase().Connect();
  const TDBParams quarter = {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                             {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}};
  const int firm = db->Scalar("SELECT MIN(t.ID_CLIENT) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                              "JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS "
                              "WHERE c.WHO = 1 AND t.OPERATION IN (1, 4) AND p.RID <> p.ID_POS "
                              "AND t.DATEOF >= :B AND t.DATEOF <= :E", quarter)
                       .AsInteger();
  ASSERT_GT(firm, 0);
  NewGrid();
  Grid->AppendRecord({Variant(firm), Variant("Фирма"), Variant(""), Variant(""), Variant(""), Variant(""), Variant(1),
                      Variant("+")});
  Grid->First();
  std::multiset<std::string> expected;
  {
    TDBParams p = quarter;
    p.push_back({"C", Variant(firm)});
    auto rows = db->OpenQuery("SELECT t.ID_POS FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) "
                              "AND t.DATEOF >= :B AND t.DATEOF <= :E", p);
    while (rows->Next()) expected.insert(rows->Value(0).AsString());
  }
  auto* services = Make<TdmEXLClientCardsServices>();
  std::multiset<std::string> shown;
  for (services->DS->First(); !services->DS->Eof(); services->DS->Next())
    shown.insert(services->DS->FieldByName("ID_POS")->AsString());
  EXPECT_EQ(shown, expected);
  auto* operations = Make<TdmEXLCardClientsOperations>();
  shown.clear();
  for (operations->DS->First(); !operations->DS->Eof(); operations->DS->Next())
    if (!operations->DS->FieldByName("ID_POS")->AsString().empty())
      shown.insert(operations->DS->FieldByName("ID_POS")->AsString());
  EXPECT_EQ(shown, expected);
}
}  // namespace
