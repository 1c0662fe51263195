// Demo data of the invoicing (AdvanceDesk): the invoice currencies and
// services (one per service of the centre, VAT 20 %), the firms' payment
// orders and top-ups, and invoices of the four kinds with their lines and
// periods, some with a tax invoice in the sales book and payments attached
// in every link state (free, this invoice, other invoices, both).
#include <algorithm>

#include "DemoSupport.h"

namespace {

void PrepaymentInvoicesDemo(TDemoContext& context) {
  IDBConnection& C = context.C;
  TDemoRandom& R = context.R;

  TInserter service(C, "PBL_SERVICE", {"SERVICE_ID", "SERVICE_NAME", "SERVICE_UNIT", "SERVICE_TITLE", "VAT", "VAT_OFF",
                                       "PRICE_DEFAULT", "ID_SERVICE", "ACTIVATE_FOR_INVOICE", "ACTIVATE_FOR_REPORT"});
  service.Row({1, "Российский рубль", "руб.", "Рубли", 0, 1, Variant(), Variant(), 1, 1});
  service.Row({2, "Доллар США", "USD", "Доллары", 0, 1, Variant(), Variant(), 1, 1});
  std::vector<int> services;
  {
    auto rows = C.OpenQuery("SELECT ID, NAME, MEASUREMENT FROM SERVICE ORDER BY ID");
    while (rows->Next()) {
      const int id = 256 + rows->Value(0).AsInteger();
      const std::string name = rows->Value(1).AsString();
      // The main service is money: invoiced as "advance payment for %contract%".
      const bool money = rows->Value(0).AsInteger() == 1;
      service.Row({id, money ? "Аванс по договору %contract%" : name, rows->Value(2).AsString(), name, 20, 0,
                   money ? Variant() : Variant(Money(R.Int(4000, 6500))), rows->Value(0).AsInteger(), 1, 1});
      services.push_back(id);
    }
  }
  // The default service of amount invoices: the main (money) service.
  C.ExecSQL("UPDATE SETTING SET VALUE = :V WHERE NAME = 'PBL_DEFAULT_SERVICE'", {{"V", std::to_string(257)}});

  std::vector<int> firms;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1 ORDER BY ID");
    while (rows->Next()) firms.push_back(rows->Value(0).AsInteger());
  }
  if (firms.empty() || services.size() < 3) return;

  // Who signs for the firms invoiced: every other one names its controller
  // and its head; the others name nobody.
  TInserter signature(C, "CLIENT_SIGNATURE", {"ID_CLIENT", "WHO", "GENERAL_CONTROLLER_POSITION", "GENERAL_CONTROLLER_FIO",
                                              "HEAD_MANAGER_POSITION", "HEAD_MANAGER_FIO", "HEAD_MANAGER_FIO_RP",
                                              "HEAD_MANAGER_DOC"});
  for (size_t i = 0; i < std::min<size_t>(firms.size(), 8); i += 2)
    signature.Row({firms[i], 1, "Главный контролер", Fmt("Контролева К. %d.", firms[i]), "Генеральный директор",
                   Fmt("Директоров Д. %d.", firms[i]), Fmt("Директорова Д. %d.", firms[i]), "Устава"});

  TInserter payment(C, "PBL_PAYMENT", {"PAYMENT_ID", "PAYMENT_DATE", "CLIENT_ID", "CLIENT_STATUS", "SERVICE_ID",
                                       "AMOUNT_OF_PAYMENT", "COMMENTARY", "PAYAMENT_TYPE", "DELETE_TYPE"});
  TInserter payable(C, "PBL_PAYABLE", {"PAYABLE_ID", "CAPTION_NUMBER", "NUMBER_YEAR", "DATE_PAYABLE", "CLIENT_ID",
                                       "CLIENT_STATUS", "ACCOUNT_TYPE", "USE_CONTRACT", "DOGOVOR", "COMMENTARY",
                                       "CURRENCY_ID", "INVOICE_ID", "USER_ID", "DATE_CREATION"});
  TInserter selling(C, "PBL_SELLING", {"SELLING_ID", "PAYABLE_ID", "SERVICE_ID", "QUANTITY_SOLD", "PRICE",
                                       "AMOUNT_OF_SALE", "DISCOUNT", "AMOUNT_WITH_DISCOUNT"});
  TInserter period(C, "PBL_SELLING_FOR_PERIOD", {"PAYABLE_ID", "BEGIN_DATE", "END_DATE"});
  TInserter link(C, "PBL_PAYABLE_PAYMENT", {"PAYABLE_ID", "PAYMENT_ID", "AMOUNT"});
  TInserter sale(C, "SALEBOOKITEM",
                 {"ID", "FACT_NUM", "DATEOF", "CREATE_DATE", "CLIENT_NAME", "CASH_DATE", "PAYABLE_ID"});
  const int user = C.Scalar("SELECT MIN(ID_CHELOVEKA) FROM EMPLOYE").AsInteger();

  int payableId = 0, sellingId = 0, factNum = 0, paymentNo = 0;
  const size_t count = std::min<size_t>(firms.size(), 8);
  for (size_t i = 0; i < count; ++i) {
    const int client = firms[i];
    const int kind = static_cast<int>(i % 4);
    const int month = 1 + static_cast<int>(i % 3);
    const TDateTime date(EncodeDate(2024, month, 5) + 10.0 / 24);
    const int id = ++payableId;
    const bool taxed = i % 3 == 2;
    if (taxed)
      sale.Row({++factNum, factNum, TDateTime(date.Value + 1), TDateTime(date.Value + 1), Variant(),
                i % 2 ? Variant(TDateTime(date.Value + 10)) : Variant(), id});
    payable.Row({id, id, 2024, date, client, 1, kind, kind == 3 ? 1 : 0, Variant(), Fmt("Счет %d", id), 1,
                 taxed ? Variant(factNum) : Variant(), user, date});
    double total = 0;
    if (kind == 0) {
      total = Money(R.Int(1000, 9000) * 100);
      selling.Row({-(id * 1000), id, 257, 1, total, total, 0, total});
    } else if (kind == 2) {
      for (int k = 0; k < 2; ++k) {
        const int srv = services[static_cast<size_t>(1 + (k + static_cast<int>(i)) % (static_cast<int>(services.size()) - 1))];
        const double qty = R.Int(10, 200), price = Money(R.Int(4000, 6000));
        const double amount = Money(RoundCents(qty * price));
        total += amount;
        selling.Row({++sellingId, id, srv, qty, price, amount, 0, amount});
      }
    } else {
      const TDateTime b(EncodeDate(2024, month, 1)), e(EncodeDate(2024, month + 1, 1) - 1.0 / 86400);
      period.Row({id, b, e});
      auto rows = C.OpenQuery(
          "SELECT s.SERVICE_ID, SUM(t.AMOUNT), SUM(t.BEFORE_SUMPRICE), SUM(t.AFTER_DISCOUNT), SUM(t.AFTER_SUMPRICE) "
          "FROM TRN t JOIN PBL_SERVICE s ON s.ID_SERVICE = t.ID_SERVICE "
          "WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E "
          "GROUP BY s.SERVICE_ID HAVING SUM(t.AFTER_SUMPRICE) <> 0 ORDER BY s.SERVICE_ID",
          {{"C", client}, {"B", b}, {"E", e}});
      while (rows->Next()) {
        const double qty = rows->Value(1).AsDouble(), before = rows->Value(2).AsDouble();
        const double discount = rows->Value(3).AsDouble(), after = rows->Value(4).AsDouble();
        total += after;
        selling.Row({-(id * 1000 + rows->Value(0).AsInteger()), id, rows->Value(0), qty,
                     qty == 0 ? 0.0 : std::round(before / qty * 10000) / 10000, before,
                     before == 0 ? 0.0 : std::round(discount * 100 / before * 10000) / 10000, after});
      }
    }
    // Payment orders of the client: one attached to this invoice, one free;
    // every other firm also a top-up, and one order split over two invoices.
    const std::string attached = Fmt("PP%06d", ++paymentNo);
    payment.Row({attached, TDateTime(date.Value + 2), client, 1, 1, Money(RoundCents(total / 2)),
                 Fmt("п/п № %d от %s", paymentNo, DateText(TDateTime(date.Value + 2)).c_str()), 1, i == 1 ? 1 : 0});
    if (total > 0) link.Row({id, attached, Money(RoundCents(total / 2))});
    const std::string free = Fmt("PP%06d", ++paymentNo);
    payment.Row({free, TDateTime(date.Value + 3), client, 1, 1, Money(R.Int(500, 5000) * 100),
                 Fmt("п/п № %d от %s", paymentNo, DateText(TDateTime(date.Value + 3)).c_str()), 1, 0});
    if (i % 2 == 0)
      payment.Row({Fmt("TU%06d", ++paymentNo), TDateTime(date.Value + 4), client, 1, 1, Money(R.Int(100, 900) * 100),
                   " ", 0, 0});
  }
  // A payment of the first firm shared by its invoice and a second one.
  {
    const int id = ++payableId;
    const TDateTime date(EncodeDate(2024, 4, 2) + 9.0 / 24);
    payable.Row({id, id, 2024, date, firms[0], 1, 0, 0, Variant(), "Второй счет", 1, Variant(), user, date});
    selling.Row({-(id * 1000), id, 257, 1, 1000.0, 1000.0, 0, 1000.0});
    link.Row({id, "PP000001", 100.0});
  }
  C.ExecSQL("UPDATE SETTING SET VALUE = :V WHERE NAME = 'PBL_PAYABLE_ID'", {{"V", std::to_string(payableId)}});
  C.ExecSQL("UPDATE SETTING SET VALUE = :V WHERE NAME = 'PBL_SELLING_ID'", {{"V", std::to_string(sellingId)}});
  C.ExecSQL("UPDATE SETTING SET VALUE = :V WHERE NAME = 'FACTNUM'", {{"V", std::to_string(factNum + 1)}});
  // Client groups of the invoicing: the centre's groups on varied schedules,
  // each client in the first of its groups.
  C.ExecSQL(
      "INSERT INTO PBL_CLIENT_GROUP (CLIENT_GROUP_ID, CLIENT_GROUP_NAME, FREQUENCY, DURATION, QUANTITY_DURATION) "
      "SELECT ID, NAME, 1 + ID % 3, ID % 4, 1 + ID % 2 FROM CLIENT_GROUP", {});
  C.ExecSQL(
      "INSERT INTO PBL_CLIENT_OF_GROUP (CLIENT_ID, CLIENT_STATUS, CLIENT_GROUP_ID) "
      "SELECT c.ID, c.WHO, MIN(gi.ID_GROUP) FROM CLIENT_GROUP_ITEM gi JOIN CLIENT c ON c.ID = gi.ID_CLIENT "
      "GROUP BY c.ID, c.WHO", {});
}

}  // namespace

ZK_DEMO_STEP("60_prepayment_invoices", PrepaymentInvoicesDemo);
