// Demo data of the outlet client reports: every service's VAT rate (most
// at 20 %, every third at 10 %) and its FE240 weight (0, 1 or 2).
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
}

}  // namespace

ZK_DEMO_STEP("31_outlet_clients", OutletClientsDemo);
