// Fixed-price balances of some firms: litres of a fuel bought in advance at
// a fixed price between October 2023 and March 2024, sold off over the
// following weeks; some are used up, some have their rest moved into a new
// balance at the same price, which is then sold from.
#include <algorithm>
#include <vector>

#include "DemoSupport.h"

namespace {

std::string Guid(TDemoRandom& R) {
  static const char hex[] = "0123456789ABCDEF";
  std::string g;
  for (int i = 0; i < 32; ++i) g += hex[R.Int(0, 15)];
  return g;
}

void FixedPriceBalancesDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  std::vector<int> firms;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1 ORDER BY ID");
    while (rows->Next()) firms.push_back(rows->Value(0).AsInteger());
  }
  const int prices[] = {4650, 5020, 5950, 5640, 2480};  // cents per litre of the fuels 2 to 6
  TInserter record(C, "FP_BALANCE_RECORD", {"ID", "ID_CLIENT", "LINK_GUID", "ID_SERVICE", "DATE_RECORD", "DATE_TRN",
                                            "TYPE_RECORD", "PRICE", "AMOUNT", "SUMMA"});
  TInserter sale(C, "FP_BALANCE_SALE", {"ID", "LINK_GUID", "DATEOF", "AMOUNT", "SUMMA"});
  int recordId = 0, saleId = 0;
  for (int firm : firms) {
    if (!X.R.Chance(40)) continue;
    const int balances = X.R.Int(1, 3);
    for (int b = 0; b < balances; ++b) {
      const int service = X.R.Int(2, 6);
      const int64_t price = prices[service - 2];
      std::string guid = Guid(X.R);
      TDateTime when(EncodeDate(X.R.Chance(50) ? 2023 : 2024, 1, 1).Value + X.R.Int(0, 89) +
                     X.R.Int(9 * 60, 18 * 60) / 1440.0);
      if (when.Value > EncodeDate(2024, 3, 20).Value) when = TDateTime(when.Value - 120);
      int64_t litres = X.R.Int(5, 30) * 100;
      record.Row({++recordId, firm, guid, service, when, when, 1, Money(price), static_cast<double>(litres),
                  Money(litres * price)});
      const int roll = X.R.Int(0, 99);
      const bool usedUp = roll < 25, moved = roll >= 25 && roll < 45;
      TDateTime day = when;
      // Sales: a few portions, the last one the whole rest when used up.
      const int portions = X.R.Int(1, 5);
      for (int k = 0; k < portions && litres > 0; ++k) {
        day = TDateTime(day.Value + X.R.Int(3, 20) + X.R.Int(0, 600) / 1440.0);
        const int64_t take = usedUp && k == portions - 1 ? litres : std::min<int64_t>(litres, X.R.Int(1, 8) * 50);
        sale.Row({++saleId, guid, day, static_cast<double>(take), Money(take * price)});
        litres -= take;
      }
      if (moved && litres > 0) {
        // The rest goes into a new balance at the same price, sold from later.
        day = TDateTime(day.Value + X.R.Int(1, 10) + 0.5);
        const std::string next = Guid(X.R);
        record.Row({++recordId, firm, guid, service, when, day, 2, Money(price), -static_cast<double>(litres),
                    -Money(litres * price)});
        record.Row({++recordId, firm, next, service, day, day, 1, Money(price), static_cast<double>(litres),
                    Money(litres * price)});
        const int64_t take = std::min<int64_t>(litres, X.R.Int(1, 4) * 50);
        day = TDateTime(day.Value + X.R.Int(2, 15) + 0.25);
        sale.Row({++saleId, next, day, static_cast<double>(take), Money(take * price)});
      }
    }
  }
}

}  // namespace

ZK_DEMO_STEP("23_fixed_price_balances", FixedPriceBalancesDemo);
