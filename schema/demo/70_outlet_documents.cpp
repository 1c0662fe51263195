// Demo data of the outlets' documents (reconciliation act, agent reports): a
// servicing given back in full a day later, the only movement of its
// outlet, service and price in the first quarter of 2024. The act and the
// agent's forms must leave out the line where the two cancel.
#include "DemoSupport.h"

namespace {

void OutletDocumentsDemo(TDemoContext& d) {
  const Variant quarter(TDateTime(EncodeDate(2024, 1, 1))), march(TDateTime(EncodeDate(2024, 3, 1))),
      april(TDateTime(EncodeDate(2024, 4, 1)));
  // A servicing of an own client at an outlet of a group, before March, with
  // no other servicing or return of its outlet, service and prices in the quarter.
  const Variant id = d.C.Scalar(
      "SELECT MIN(t.ID) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN EMITENT ce ON ce.ID = c.ID_EMITENT "
      "WHERE t.OPERATION = 1 AND t.DATEOF >= :Q AND t.DATEOF < :M AND ce.IS_OWN = 1 "
      "AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS) "
      "AND NOT EXISTS (SELECT 1 FROM TRN o WHERE o.ID <> t.ID AND o.OPERATION IN (1, 4) "
      "AND o.ID_EMITENT = t.ID_EMITENT AND o.ID_POS = t.ID_POS AND o.ID_SERVICE = t.ID_SERVICE "
      "AND (o.AFTER_PRICE = t.AFTER_PRICE OR o.BEFORE_PRICE = t.BEFORE_PRICE OR o.POS_PRICE = t.POS_PRICE) "
      "AND o.DATEOF >= :Q AND o.DATEOF < :A)",
      {{"Q", quarter}, {"M", march}, {"A", april}});
  if (id.IsEmptyOrNull()) return;
  const Variant next = d.C.Scalar("SELECT MAX(ID) + 1 FROM TRN", {});
  const Variant day(TDateTime(d.C.Scalar("SELECT DATEOF FROM TRN WHERE ID = :ID", {{"ID", id}}).AsDateTime() + 1));
  // The return: the servicing's row with its quantity and sums negated.
  d.C.ExecSQL(
      "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, "
      "ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE, "
      "AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY, "
      "POS_SUM_IN_CURRENCY) "
      "SELECT :NEXT, :DAY, 4, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, ID_SERVICE, "
      "ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, -AMOUNT, BEFORE_PRICE, AFTER_PRICE, -BEFORE_SUMPRICE, "
      "-AFTER_DISCOUNT, -AFTER_SUMPRICE, POS_PRICE, -POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY, "
      "-POS_SUM_IN_CURRENCY FROM TRN WHERE ID = :ID",
      {{"NEXT", next}, {"DAY", day}, {"ID", id}});
  // The money comes back to the card's purse.
  d.C.ExecSQL(
      "UPDATE PURSE SET BALANCE = BALANCE + (SELECT AFTER_SUMPRICE FROM TRN WHERE ID = :ID) "
      "WHERE ID_SERVICE = 1 AND ID_CARD = (SELECT ID_CARD FROM TRN WHERE ID = :ID)",
      {{"ID", id}});
}

}  // namespace

ZK_DEMO_STEP("70_outlet_documents", OutletDocumentsDemo);
