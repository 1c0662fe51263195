// Demo data of the outlet client reports: every service's VAT rate (most
// at 20 %, every third at 10 %) and its FE240 weight (0, 1 or 2); postponed
// top-ups registered an hour after one servicing in about twelve, at the
// same card, terminal and service.
#include "DemoSupport.h"

namespace {

void OutletClientsDemo(TDemoContext& d) {
  std::vector<int> services;
  {
    auto rows = d.C.OpenQuery("SELECT ID FROM SERVICE ORDER BY ID", {});
    while (rows->Next()) services.push_back(rows->Value(0).AsInteger());
  }
  TInserter vat(d.C, "SERVICE_VAT", {"ID_SERVICE", "RATE", "FE240"});
  for (int service : services) vat.Row({service, service % 3 == 0 ? 10.0 : 20.0, d.R.Int(0, 2)});

  TInserter postponed(d.C, "POSTPONED_ADD", {"ID", "DATEOF", "ID_CARD", "ID_EMITENT", "ID_POS", "NUM_TERMINAL",
                                             "ID_SERVICE", "AMOUNT", "PRICE", "SUMPRICE"});
  auto trn = d.C.OpenQuery("SELECT DATEOF, ID_CARD, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_SERVICE, AFTER_PRICE FROM TRN "
                           "WHERE OPERATION = 1 ORDER BY ID",
                           {});
  int id = 0;
  while (trn->Next()) {
    if (!d.R.Chance(8)) continue;
    const double amount = d.R.Int(5, 50);
    const double price = trn->Value(6).AsDouble();
    postponed.Row({++id, TDateTime(trn->Value(0).AsDouble() + 1.0 / 24), trn->Value(1), trn->Value(2), trn->Value(3), trn->Value(4),
                   trn->Value(5), amount, price, Money(RoundCents(amount * price))});
  }
}

}  // namespace

ZK_DEMO_STEP("31_outlet_clients", OutletClientsDemo);
