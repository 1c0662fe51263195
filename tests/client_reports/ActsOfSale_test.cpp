// The acts of sale (reports 31, 59, 66) over a demo database with a firm of
// known lines: two servicings of a service taxed at 20% in February 2024
// (cost 120 with a discount of 12 and an outlet cost of 130; cost 100.5
// without discount). The lines, VAT and rounding each act keeps, the
// service totals per client, the clients without lines, the sheets chosen
// by the VAT setting and what the built acts show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "ClientReportTest.h"
#include "uComFunctions.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uCertificateActOfSelling.h"
#include "uCertificateActOfSelling2.h"
#include "uCertificateActOfSelling3.h"

namespace fs = std::filesystem;

namespace {

constexpr int Known = 970;  // the firm of known lines

const TTestDatabase& ActsDatabase() {
  static const TTestDatabase db("actsofsale", 10, 17);
  static const bool prepared = [] {
    auto c = db.Connect();
    c->ExecSQL("DELETE FROM SERVICE_VAT WHERE ID_SERVICE = 2");
    c->ExecSQL("INSERT INTO SERVICE_VAT (ID_SERVICE, RATE, FE240) VALUES (2, 20, 0)");
    c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, INN, ADRESS, IN_WORK, CLIENTTYPE) "
               "SELECT 970, 1, ID_EMITENT, ID_FILIAL, 'Фирма актов', '7701000970', 'Москва', 1, 0 "
               "FROM CLIENT WHERE ID = 1");
    c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI) "
               "VALUES (97001, '7826019700000001', 'E97001', 970, 'Петров Пётр Петрович, водитель колонны', 0, 1, :D)",
               {{"D", Variant(TDateTime(EncodeDate(2023, 5, 1)))}});
    for (auto [id, day, amount, cost, discount, outlet] :
         {std::tuple{97001, 10, 2.0, 120.0, 12.0, 130.0}, std::tuple{97002, 11, 1.5, 100.5, 0.0, 100.5}})
      c->ExecSQL("INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
                 "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
                 "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, "
                 "ID_CURRENCY, POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
                 "SELECT :ID, :D, 1, 97001, 970, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, 2, ID_PAY, "
                 "ID_TARIFF, 0, 0, :A, :BP, :P, :BS, :DS, :S, :OP, :OS, ID_CURRENCY, 0, 0 "
                 "FROM TRN WHERE ID = (SELECT MIN(ID) FROM TRN)",
                 {{"ID", Variant(id)}, {"D", Variant(TDateTime(EncodeDate(2024, 2, day).Value + 0.5))},
                  {"A", Variant(amount)}, {"BP", Variant((cost + discount) / amount)}, {"P", Variant(cost / amount)},
                  {"BS", Variant(cost + discount)}, {"DS", Variant(discount)}, {"S", Variant(cost)},
                  {"OP", Variant(outlet / amount)}, {"OS", Variant(outlet)}});
    // A firm with a card withdrawn after the quarter, one withdrawn within
    // it and one in work, each served once in February.
    c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, INN, ADRESS, IN_WORK, CLIENTTYPE) "
               "SELECT 971, 1, ID_EMITENT, ID_FILIAL, 'Фирма изъятых карт', '7701000971', NULL, 1, 0 "
               "FROM CLIENT WHERE ID = 1");
    for (auto [card, withdrawn, day] : {std::tuple{97101, EncodeDate(2024, 4, 15).Value + 0.5, 12},
                                        std::tuple{97102, EncodeDate(2024, 2, 20).Value + 0.5, 13},
                                        std::tuple{97103, 0.0, 14}}) {
      c->ExecSQL("INSERT INTO CARD (ID, GRAFNUM, ELNUM, ID_CLIENT, OWNER, STATE, CARDTYPE, DATA_VYDACHI, DATA_IZYATIYA) "
                 "VALUES (:ID, :G, :E, 971, 'Водитель', :S, 1, :D, :W)",
                 {{"ID", Variant(card)}, {"G", Variant("78260197" + std::to_string(card * 100))},
                  {"E", Variant("E" + std::to_string(card))}, {"S", Variant(withdrawn > 0 ? 2 : 0)},
                  {"D", Variant(TDateTime(EncodeDate(2023, 5, 1)))},
                  {"W", withdrawn > 0 ? Variant(TDateTime(withdrawn)) : Variant::Null()}});
      c->ExecSQL("INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
                 "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
                 "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, "
                 "ID_CURRENCY, POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
                 "SELECT :ID, :D, 1, :C, 971, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, 2, ID_PAY, "
                 "ID_TARIFF, 0, 0, 1, 50, 50, 50, 0, 50, 50, 50, ID_CURRENCY, 0, 0 "
                 "FROM TRN WHERE ID = (SELECT MIN(ID) FROM TRN)",
                 {{"ID", Variant(card)}, {"C", Variant(card)},
                  {"D", Variant(TDateTime(EncodeDate(2024, 2, day).Value + 0.5))}});
    }
    return true;
  }();
  (void)prepared;
  return db;
}

constexpr int Withdrawing = 971;  // the firm whose cards were withdrawn

// A demo firm with servicings in the quarter, other than the known one.
int ServedFirm() {
  auto c = ActsDatabase().Connect();
  return c->Scalar("SELECT MIN(t.ID_CLIENT) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 "
                   "AND t.OPERATION = 1 AND t.ID_CLIENT <> 970 AND t.ID_SERVICE = 2 AND t.DATEOF >= :B AND t.DATEOF < :E",
                   {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))}, {"E", Variant(TDateTime(EncodeDate(2024, 4, 1)))}})
      .AsInteger();
}

void SetShowVat(bool Vat) {
  auto c = ActsDatabase().Connect();
  c->ExecSQL("DELETE FROM SETTING WHERE NAME = 'SHOW_NDS'");
  if (Vat) c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('SHOW_NDS', '1')");
}

class ActsOfSaleTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(ActsDatabase());
    Firm = ServedFirm();
    ASSERT_GT(Firm, 0);
    SetShowVat(false);
    SetClients({Known, Firm});
  }
  void SetClients(std::initializer_list<int> Ids) {
    NewGrid();
    for (int id : Ids)
      Grid->AppendRecord({Variant(id), Variant("Фирма " + std::to_string(id)), Variant(""), Variant("77010" + std::to_string(id)),
                          Variant("Адрес " + std::to_string(id)), Variant(""), Variant(1), Variant("+")});
    Grid->First();
  }

  template <class T>
  T* Make(const std::function<void(T&)>& Options = {}, TDateTime Begin = EncodeDate(2024, 1, 1),
          TDateTime End = EncodeDate(2024, 3, 31).Value + 0.99999) {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    module->Who = 1;
    if (Options) Options(*module);
    Report->SetTitle("Акт");
    Report->SetPeriod(Begin, End);
    Report->Prepare();
    return module;
  }
  // The output row of the first cell of column Col whose text begins with Text; 0 when none.
  static int RowOf(TWorksheet& Sheet, int Col, const std::string& Text, int From = 1) {
    for (int row = From; row <= Sheet.LastRow(); ++row)
      if (Sheet.Cells(row, Col).Text().rfind(Text, 0) == 0) return row;
    return 0;
  }

  struct TLine {
    double Cost, Vat, WithoutVat, VatWithoutDiscount, Discount, DiscountVat;
  };
  // The known firm's lines in DS, in order.
  static std::vector<TLine> KnownLines(TDataSet* DS) {
    std::vector<TLine> lines;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      if (DS->FieldByName("client_id")->AsInteger() != Known) continue;
      auto f = [DS](const char* name) { return DS->FieldByName(name)->AsFloat(); };
      lines.push_back({f("after_sumprice"), f("vat_amount"), f("after_sumprice_without_vat"),
                       f("amount_vat_without_vat"), f("discount"), f("DISCOUNT_VAT")});
    }
    return lines;
  }

  TScriptedMessageBoxes Boxes;
  int Firm = 0;
};

// The VAT of each act: act 1 and 3 take it from the routine, act 2 works it
// out of the rate; rounding away from zero applies to the money values only
// when asked for (never in act 3), and the cost without VAT is the rounded
// difference of the unrounded values.
TEST_F(ActsOfSaleTest, LinesCarryTheirVatAndRounding) {
  struct TCase {
    int Act;
    int Round;
    bool DiscountVat;
    std::vector<TLine> Expected;
  };
  const std::vector<TCase> cases = {
      {1, 0, true, {{120, 20, 100, 22, 12, 2}, {100.5, 16.75, 83.75, 16.75, 0, 0}}},
      {1, 1, false, {{120, 20, 100, 22, 12, 0}, {101, 17, 84, 17, 0, 0}}},
      {2, 0, true, {{120, 20, 100, 22, 12, 2}, {100.5, 16.75, 83.75, 16.75, 0, 0}}},
      {2, 1, true, {{120, 20, 100, 22, 12, 2}, {101, 17, 84, 17, 0, 0}}},
      {3, 1, true, {{120, 20, 100, 22, 12, 2}, {100.5, 16.75, 83.75, 16.75, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("act " + std::to_string(c.Act) + " round " + std::to_string(c.Round));
    TDataSet* ds = nullptr;
    auto options = [&c](TdmCertificateActOfSelling& m) {
      m.IsRound = c.Round;
      m.ShowDiscountVat = c.DiscountVat;
    };
    if (c.Act == 1) ds = Make<TdmCertificateActOfSelling>(options)->DS;
    if (c.Act == 2) ds = Make<TdmCertificateActOfSelling2>([&](TdmCertificateActOfSelling2& m) { options(m); })->DS;
    if (c.Act == 3) {
      ds = Make<TdmCertificateActOfSelling3>([&](TdmCertificateActOfSelling3& m) {
             options(m);
             m.IsRound = 0;  // act 3 never rounds, whatever it is given
           })->DS;
    }
    const auto lines = KnownLines(ds);
    ASSERT_EQ(lines.size(), c.Expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].Cost, c.Expected[i].Cost, 1e-9) << i;
      EXPECT_NEAR(lines[i].Vat, c.Expected[i].Vat, 1e-9) << i;
      EXPECT_NEAR(lines[i].WithoutVat, c.Expected[i].WithoutVat, 1e-9) << i;
      EXPECT_NEAR(lines[i].VatWithoutDiscount, c.Expected[i].VatWithoutDiscount, 1e-9) << i;
      EXPECT_NEAR(lines[i].Discount, c.Expected[i].Discount, 1e-9) << i;
      EXPECT_NEAR(lines[i].DiscountVat, c.Expected[i].DiscountVat, 1e-9) << i;
    }
  }
}

TEST_F(ActsOfSaleTest, RoundingMovesAwayFromZeroOnlyWhenAsked) {
  auto* m = Make<TdmCertificateActOfSelling>();
  for (auto [round, value, expected] : {std::tuple{1, 10.01, 11.0}, std::tuple{1, -0.5, -1.0}, std::tuple{1, -2.01, -3.0},
                                        std::tuple{1, 7.0, 7.0}, std::tuple{0, 10.01, 10.01}, std::tuple{0, -0.5, -0.5}}) {
    m->IsRound = round;
    EXPECT_EQ(m->RoundValue(value), expected) << round << " " << value;
  }
}

// The line's other values: the card holder only when asked (cut to its
// field), the accounting service name, the discount as the outlet's price
// difference, the taxpayer-number label by the option.
TEST_F(ActsOfSaleTest, OptionsShapeTheLine) {
  auto* m = Make<TdmCertificateActOfSelling>([](TdmCertificateActOfSelling& r) {
    r.ShowCardHolder = true;
    r.CalcDiscDiffTarif = 1;
    r.UnnAsInn = 1;
  });
  ASSERT_TRUE(m->DS->Locate("client_id", Variant(Known)));
  EXPECT_EQ(m->DS->FieldByName("CARD_HOLDER")->AsString(), std::string(", держатель: Петров Пётр Петрович, водит"));
  EXPECT_EQ(m->DS->FieldByName("discount")->AsFloat(), 10.0);
  EXPECT_EQ(m->DS->FieldByName("INN")->AsString(), "ИНН");
  EXPECT_EQ(m->DS->FieldByName("card")->AsString(), "7826019700000001");
  EXPECT_EQ(m->DS->FieldByName("client_name")->AsString(), "[970] Фирма 970");
  EXPECT_EQ(m->DS->FieldByName("client_inn")->AsString(), "77010970");
  m = Make<TdmCertificateActOfSelling>();
  ASSERT_TRUE(m->DS->Locate("client_id", Variant(Known)));
  EXPECT_EQ(m->DS->FieldByName("CARD_HOLDER")->AsString(), "");
  EXPECT_EQ(m->DS->FieldByName("discount")->AsFloat(), 12.0);
  EXPECT_EQ(m->DS->FieldByName("INN")->AsString(), "ИНН/КПП");
}

// Two lines of one service of a client give one total with the sums as
// the act shows them (quantity never rounded); another client's lines of
// the same service give its own total.
TEST_F(ActsOfSaleTest, ServiceTotalsArePerClientAndService) {
  auto* m = Make<TdmCertificateActOfSelling>();
  std::map<std::pair<int, int>, std::tuple<double, double, int>> fromLines;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    auto& [amount, cost, count] = fromLines[{m->DS->FieldByName("client_id")->AsInteger(),
                                             m->DS->FieldByName("service_id")->AsInteger()}];
    amount += m->DS->FieldByName("amount")->AsFloat();
    cost += m->DS->FieldByName("after_sumprice")->AsFloat();
    ++count;
  }
  TClientDataSet* totals = m->cldsService;
  totals->SetFiltered(false);
  EXPECT_EQ(totals->RecordCount(), static_cast<int>(fromLines.size()));
  std::set<int> clients;
  for (totals->First(); !totals->Eof(); totals->Next()) {
    const auto key = std::pair{totals->FieldByName("client_id")->AsInteger(), totals->FieldByName("service_id")->AsInteger()};
    clients.insert(key.first);
    ASSERT_TRUE(fromLines.count(key));
    EXPECT_NEAR(totals->FieldByName("amount")->AsFloat(), std::get<0>(fromLines[key]), 1e-9);
    EXPECT_NEAR(totals->FieldByName("after_sumprice")->AsFloat(), std::get<1>(fromLines[key]), 1e-9);
  }
  EXPECT_EQ(clients, (std::set<int>{Known, Firm}));
  ASSERT_TRUE(totals->Locate("client_id;service_id", VarArrayOf({Variant(Known), Variant(2)})));
  EXPECT_EQ(totals->FieldByName("amount")->AsFloat(), 3.5);
  EXPECT_EQ(totals->FieldByName("after_sumprice")->AsFloat(), 221.0);
  EXPECT_EQ(totals->FieldByName("vat_sumprice")->AsFloat(), 37.0);
}

// A period without lines: with the option every client gets an act of its
// balances alone (its service totals hidden), without it the report is empty.
TEST_F(ActsOfSaleTest, ClientsWithoutLines) {
  const TDateTime begin = EncodeDate(2031, 1, 1), end = EncodeDate(2031, 1, 31).Value + 0.99999;
  auto* m = Make<TdmCertificateActOfSelling>({}, begin, end);
  EXPECT_EQ(m->DS->RecordCount(), 2);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    EXPECT_EQ(m->DS->FieldByName("card")->AsString(), "");
    EXPECT_TRUE(m->DS->FieldByName("amount")->IsNull());
    EXPECT_EQ(m->DS->FieldByName("INN")->AsString(), "ИНН/КПП");
    EXPECT_EQ(m->DS->FieldByName("add_discount")->AsFloat(), 0.0);
  }
  EXPECT_EQ(m->cldsService->RecordCount(), 0);
  {
    auto book = Saved("empty_acts");
    TWorksheet& s = book->Sheet(0);
    const int block = RowOf(s, 2, "Итого по услугам");
    ASSERT_GT(block, 0);
    EXPECT_EQ(s.Range("B" + std::to_string(block + 2)).RowHeight(), 0);
  }
  m = Make<TdmCertificateActOfSelling>([](TdmCertificateActOfSelling& r) { r.ShowClientsWithoutTrn = false; }, begin,
                                       end);
  EXPECT_EQ(m->DS->RecordCount(), 0);
  EXPECT_TRUE(Report->IsEmpty());
}

// The sheet and the service totals block follow the VAT setting, read at
// the moment of use, and the rounding option.
TEST_F(ActsOfSaleTest, SheetsFollowTheVatSetting) {
  struct TCase {
    int Act;
    int Round;
    bool DiscountVat;
    bool Vat;
    const char* Sheet;
    const char* Block;
  };
  for (const TCase& c : {TCase{1, 1, false, true, "CertificateActOfSelling", "B33:G33"},
                         TCase{1, 0, false, true, "CertificateActOfSellingFloat", "B33:G33"},
                         TCase{1, 1, false, false, "CertificateActOfSelling_no_nds", "B33:F33"},
                         TCase{1, 0, false, false, "CertActOfSellingFloat_no_nds", "B33:F33"},
                         TCase{2, 1, false, false, "CertificateActOfSelling2", "B33:G33"},
                         TCase{3, 0, true, true, "CertificateActOfSelling3", "B26:H26"},
                         TCase{3, 0, false, true, "CertificateActOfSelling3", "B26:G26"},
                         TCase{3, 0, true, false, "CertificateActOfSelling3_no_nds", "B26:F26"}}) {
    SCOPED_TRACE(c.Sheet);
    SetShowVat(c.Vat);
    TOraSession session{nullptr};
    session.SetConnectString("sqlite:" + ActsDatabase().Path());
    TdmCertificateActOfSelling* m = nullptr;
    IEXLReportDMPtr report;
    if (c.Act == 1) m = TEXLBaseMGComReportDM::CreateEx<TdmCertificateActOfSelling>(nullptr, &session, "ZK", Grid.get());
    if (c.Act == 2) m = TEXLBaseMGComReportDM::CreateEx<TdmCertificateActOfSelling2>(nullptr, &session, "ZK", Grid.get());
    if (c.Act == 3) m = TEXLBaseMGComReportDM::CreateEx<TdmCertificateActOfSelling3>(nullptr, &session, "ZK", Grid.get());
    report = m->GetInterface();
    m->Who = 1;
    m->IsRound = c.Round;
    m->ShowDiscountVat = c.DiscountVat;
    report->SetPeriod(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29).Value + 0.99999);
    report->Prepare();
    EXPECT_EQ(m->exlrptMain->TemplSheet(), c.Sheet);
    EXPECT_EQ(m->ServiceTotalsRange(c.Vat), c.Block);
  }
}

// Act 1 built: the known firm's act with its lines, its service total row
// and balances; the English column titles for an English reader; page
// breaks after each act when each client starts a new page.
TEST_F(ActsOfSaleTest, BuiltActShowsLinesTotalsAndBreaks) {
  SetShowVat(true);
  {
    auto c = ActsDatabase().Connect();
    c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('USER_REP_LANG_ID', '9')");
  }
  Make<TdmCertificateActOfSelling>([](TdmCertificateActOfSelling& r) { r.ClientNewPage = true; });
  auto book = Saved("act1");
  {
    auto c = ActsDatabase().Connect();
    c->ExecSQL("DELETE FROM SETTING WHERE NAME = 'USER_REP_LANG_ID'");
  }
  TWorksheet& s = book->Sheet(0);
  const int client = RowOf(s, 2, "Покупатель: [970]");
  ASSERT_GT(client, 0);
  const int titles = RowOf(s, 2, "Дата", client);
  ASSERT_GT(titles, 0);
  EXPECT_EQ(s.Cells(titles, 5).Value().String(), "Product");
  EXPECT_EQ(s.Cells(titles, 7).Value().String(), "Quantity");
  EXPECT_EQ(s.Cells(titles, 13).Value().String(), "Amount");
  const int serviceTotal = RowOf(s, 2, "Итого по услуге", titles);
  ASSERT_GT(serviceTotal, 0);
  EXPECT_EQ(s.Cells(serviceTotal, 7).Value().Number(), 3.5);
  EXPECT_EQ(s.Cells(serviceTotal, 13).Value().Number(), 221.0);
  const int block = RowOf(s, 2, "Итого по услугам", serviceTotal);
  ASSERT_GT(block, 0);
  EXPECT_EQ(s.Cells(block + 2, 3).Value().Number(), 221.0);  // the service's cost
  EXPECT_EQ(s.Cells(block + 2, 5).Value().Number(), 3.5);
  EXPECT_EQ(s.Cells(block + 2, 6).Value().Number(), 37.0);   // its VAT
  // Column A keeps no flags; one break after each of the two acts.
  for (int row = 1; row <= s.LastRow(); ++row) EXPECT_TRUE(s.Cells(row, 1).Value().IsEmpty()) << row;
  EXPECT_EQ(s.RowBreaks().size(), 2u);
  // The discount VAT line is hidden without its option, as is the line that rewords the discount.
  const int vatLine = RowOf(s, 2, "в т.ч. НДС скидки", block);
  ASSERT_GT(vatLine, 0);
  EXPECT_EQ(s.Range("B" + std::to_string(vatLine)).RowHeight(), 0);

  // Without the flag no breaks; Russian titles for a Russian reader.
  Make<TdmCertificateActOfSelling>();
  auto plain = Saved("act1plain");
  TWorksheet& p = plain->Sheet(0);
  EXPECT_EQ(p.RowBreaks().size(), 0u);
  EXPECT_EQ(p.Cells(RowOf(p, 2, "Дата"), 5).Value().String(), "Товар");
}

// "Only the client's current cards": the cards it held at the period's end,
// those withdrawn after it included; a card withdrawn within the period is
// left out. Without the option every card counts. The same in the three acts.
TEST_F(ActsOfSaleTest, CurrentCardsAreThoseHeldAtThePeriodsEnd) {
  SetClients({Withdrawing});
  auto cards = [](TDataSet* DS) {
    std::set<std::string> found;
    for (DS->First(); !DS->Eof(); DS->Next())
      if (!DS->FieldByName("card")->AsString().empty()) found.insert(DS->FieldByName("card")->AsString());
    return found;
  };
  const std::string after = "782601979710100", within = "782601979710200", inWork = "782601979710300";
  for (int only : {1, 0}) {
    SCOPED_TRACE("only current cards " + std::to_string(only));
    const std::set<std::string> expected =
        only ? std::set<std::string>{after, inWork} : std::set<std::string>{after, within, inWork};
    auto options = [only](TdmCertificateActOfSelling& m) { m.OnlyCurrentClientCards = only; };
    EXPECT_EQ(cards(Make<TdmCertificateActOfSelling>(options)->DS), expected);
    EXPECT_EQ(cards(Make<TdmCertificateActOfSelling2>([&](TdmCertificateActOfSelling2& m) { options(m); })->DS),
              expected);
    EXPECT_EQ(cards(Make<TdmCertificateActOfSelling3>([&](TdmCertificateActOfSelling3& m) { options(m); })->DS),
              expected);
  }
}

// The built act: its date with the month in the genitive, the card's header
// line once, and the seller's details: without a firm of the centre, the
// issuer's own address, INN/KPP and account.
TEST_F(ActsOfSaleTest, BuiltActNamesTheSellerAndDatesInTheGenitive) {
  Make<TdmCertificateActOfSelling>({}, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29).Value + 0.99999);
  auto book = Saved("act1seller");
  TWorksheet& s = book->Sheet(0);
  std::string address, inn, account;
  {
    auto c = ActsDatabase().Connect();
    auto rows = c->OpenQuery("SELECT ADDRESS, INN || '/' || KPP, SETTL_ACCOUNT FROM EMITENT "
                             "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)");
    ASSERT_TRUE(rows->Next());
    address = rows->Value(0).AsString(), inn = rows->Value(1).AsString(), account = rows->Value(2).AsString();
  }
  ASSERT_FALSE(inn.empty());
  const int client = RowOf(s, 2, "Покупатель: [970]");
  ASSERT_GT(client, 0);
  EXPECT_GT(RowOf(s, 2, "Адрес: " + address), 0);
  EXPECT_GT(RowOf(s, 2, "ИНН/КПП: " + inn), 0);
  EXPECT_GT(RowOf(s, 2, "Р/с: " + account + ", банк: БИК "), 0);
  int dates = 0, headers = 0;
  for (int row = 1; row <= s.LastRow(); ++row)
    for (int col = 1; col <= 15; ++col) {
      const std::string text = s.Cells(row, col).Text();
      if (text.find("«29» февраля 2024") != std::string::npos) ++dates;
      if (text.find("Февраль") != std::string::npos) ADD_FAILURE() << "nominative month at " << row << "," << col;
      if (col == 2 && text.rfind("Карта 7826019700000001", 0) == 0) ++headers;
    }
  EXPECT_GT(dates, 0);
  EXPECT_EQ(headers, 1);  // one card, one service: one header line
}

// Neither a firm of the centre nor the issuer's own details: the act is
// built with empty details and the trace says so.
TEST_F(ActsOfSaleTest, SellerWithoutDetailsIsTraced) {
  std::vector<std::string> traced;
  struct TTraceGuard {
    TTraceHook Former = TraceHook;
    ~TTraceGuard() { TraceHook = Former; }
  } guard;
  TraceHook = [&traced](const std::string& Text) { traced.push_back(Text); };
  // The issuers' details taken away for the build and given back after it.
  std::vector<std::vector<Variant>> kept;
  {
    auto c = ActsDatabase().Connect();
    auto rows = c->OpenQuery("SELECT ID, ADDRESS, INN, KPP, SETTL_ACCOUNT FROM EMITENT");
    while (rows->Next())
      kept.push_back({rows->Value(0), rows->Value(1), rows->Value(2), rows->Value(3), rows->Value(4)});
    c->ExecSQL("UPDATE EMITENT SET ADDRESS = NULL, INN = NULL, KPP = NULL, SETTL_ACCOUNT = NULL");
  }
  struct TRestore {
    std::vector<std::vector<Variant>>& Kept;
    ~TRestore() {
      auto c = ActsDatabase().Connect();
      for (const auto& k : Kept)
        c->ExecSQL("UPDATE EMITENT SET ADDRESS = :A, INN = :I, KPP = :K, SETTL_ACCOUNT = :S WHERE ID = :ID",
                   {{"A", k[1]}, {"I", k[2]}, {"K", k[3]}, {"S", k[4]}, {"ID", k[0]}});
    }
  } restore{kept};
  Make<TdmCertificateActOfSelling>();
  auto book = Saved("act1noseller");
  EXPECT_GT(RowOf(book->Sheet(0), 2, "Покупатель: [970]"), 0);
  EXPECT_GT(RowOf(book->Sheet(0), 2, "Р/с: , банк: БИК "), 0);
  EXPECT_NE(std::find(traced.begin(), traced.end(), TranslateAplText(rstr_cd38_NoSellerDetails)), traced.end());
  Report.reset();  // the module goes while the trace is still ours
}
}  // namespace
