// The clients' service tariffs: most clients in work get a price for some
// goods services from 2023 on, and some of the prices change during the
// first half of 2024, at a time of day.
#include <string>
#include <vector>

#include "DemoSupport.h"

namespace {

void ClientTariffsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  std::vector<int> clients, services;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE IN_WORK = 1 ORDER BY ID");
    while (rows->Next()) clients.push_back(rows->Value(0).AsInteger());
    rows = C.OpenQuery("SELECT ID FROM SERVICE WHERE IS_MONEY = 0 ORDER BY ID");
    while (rows->Next()) services.push_back(rows->Value(0).AsInteger());
  }
  TInserter tariff(C, "CLIENT_SRV_TARIFF", {"ID", "ID_CLIENT", "ID_SERVICE", "DATE_FROM", "PRICE"});
  int id = 0;
  for (int client : clients) {
    if (!X.R.Chance(80)) continue;
    for (int service : services) {
      if (!X.R.Chance(60)) continue;
      int cents = X.R.Int(4200, 6200);
      const TDateTime first(EncodeDate(2023, X.R.Int(1, 12), X.R.Int(1, 28)).Value + X.R.Int(8, 18) / 24.0);
      tariff.Row({++id, client, service, first, Money(cents)});
      const int changes = X.R.Int(0, 3);
      for (int k = 0; k < changes; ++k) {
        cents += X.R.Int(-150, 300);
        const int month = 1 + 2 * k;  // January, March, May
        tariff.Row({++id, client, service,
                    TDateTime(EncodeDate(2024, month + X.R.Int(0, 1), X.R.Int(1, 28)).Value + X.R.Int(8, 18) / 24.0),
                    Money(cents)});
      }
    }
  }
}

}  // namespace

ZK_DEMO_STEP("25_cd18b", ClientTariffsDemo);
