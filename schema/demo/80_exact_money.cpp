// Demo data of amounts that binary arithmetic gets wrong: a card of a client
// at an outlet of an outlet group buys, on one November morning, a thousand
// times 0,100 litres and a few odd quantities (0,030; 1,230; 10,110; 0,050;
// 2,675 litres) at 2,68, so that its quantities add up to 114,095 and its
// sums are runs of small amounts, and once 433,478 litres at 50,00 (21 673,90,
// whose base sum less 5 % is the half kopeck 20 590,205). A top-up of the
// same card and a payment of the client cover the purchases, so that the
// card's purse and the client's account keep their balances. Centres of
// ten clients and more have them.
#include "Decimal.h"
#include "DemoSupport.h"

namespace {

void ExactMoneyDemo(TDemoContext& D) {
  // The smallest centres (a client or a few, for quick tests) stay small.
  if (D.Options.Size < 10) return;
  IDBConnection& C = D.C;
  // A rouble sale of fuel at an outlet of a group, in November, after 8 a.m.:
  // the new rows take its card, outlet, terminal and shift.
  auto model = C.OpenQuery(
      "SELECT t.ID, t.DATEOF, t.ID_CARD, t.ID_CLIENT, t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, t.ID_WORKLINE, "
      "t.ID_SERVICE, t.ID_PAY, t.ID_TARIFF, t.IS_ONLINE FROM TRN t "
      "WHERE t.OPERATION = 1 AND t.ID_CURRENCY = 1 AND t.IS_FIX_PRICE = 0 AND t.ID_SERVICE BETWEEN 2 AND 6 "
      "AND t.DATEOF >= :B AND t.DATEOF < :E "
      "AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM g WHERE g.ID_EMITENT = t.ID_EMITENT AND g.ID_POS = t.ID_POS) "
      "ORDER BY t.ID",
      {{"B", Variant(TDateTime(EncodeDate(2024, 11, 1)))}, {"E", Variant(TDateTime(EncodeDate(2024, 12, 1)))}});
  std::vector<Variant> m;
  while (m.empty() && model->Next()) {
    const double time = model->Value(1).AsDouble() - std::floor(model->Value(1).AsDouble());
    if (time > 8.0 / 24)
      for (int i = 0; i < 12; ++i) m.push_back(model->Value(i));
  }
  model.reset();
  if (m.empty()) return;  // a centre too small to have one
  const double when = m[1].AsDouble();
  int id = C.Scalar("SELECT MAX(ID) FROM TRN").AsInteger();

  TInserter trn(C, "TRN",
                {"ID", "DATEOF", "OPERATION", "ID_CARD", "ID_CLIENT", "ID_EMITENT", "ID_POS", "NUM_TERMINAL",
                 "ID_WORKLINE", "ID_SERVICE", "ID_PAY", "ID_TARIFF", "IS_FIX_PRICE", "IS_ONLINE", "AMOUNT",
                 "BEFORE_PRICE", "AFTER_PRICE", "BEFORE_SUMPRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE", "POS_PRICE",
                 "POS_SUMPRICE", "ID_CURRENCY", "POS_PRICE_IN_CURRENCY", "POS_SUM_IN_CURRENCY"});
  TDecimalSum total;
  int second = 0;  // each row a second before the last, so that they keep within the shift
  auto add = [&](int operation, double quantity, double price) {
    const double sum = RoundQuotient(quantity, price, 1, 2, TRoundRule::HalfAwayFromZero);
    if (operation == 1) total.Add(sum);
    trn.Row({++id, TDateTime(when - ++second / 86400.0), operation, m[2], m[3], m[4], m[5], m[6], m[7],
             operation == 2 ? Variant(1) : m[8], m[9], m[10], 0, m[11], quantity, price, price, sum, 0.0, sum, price,
             sum, 1, price, sum});
  };
  for (int k = 0; k < 1000; ++k) add(1, 0.1, 2.68);
  for (double litres : {0.03, 1.23, 10.11, 0.05, 2.675}) add(1, litres, 2.68);
  add(1, 433.478, 50.00);
  const double covered = total.Value();
  add(2, covered, 1.00);
  const int payment = C.Scalar("SELECT MAX(ID) FROM PAYMENT").AsInteger() + 1;
  TInserter pay(C, "PAYMENT", {"ID", "ID_CLIENT", "DATEOF", "ID_SERVICE", "ID_PAY", "AMOUNT", "DOC_NUM"});
  pay.Row({payment, m[3], TDateTime(std::floor(when)), 1, 1, covered, Fmt("%d", 1000 + payment)});
}

}  // namespace

ZK_DEMO_STEP("80_exact_money", ExactMoneyDemo);
