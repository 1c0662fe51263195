// Fixed-price purses of cards: every card with a purse of a goods service
// has litres put onto it at the client's fixed price over 2024 (a few
// top-ups, some online) and servicings paid from it at the client's outlets
// (some online), never more than the purse holds; now and then the rest is
// written off.
#include <algorithm>
#include <cmath>
#include <vector>

#include "DemoSupport.h"

namespace {

struct TFuelPurse {
  int Card, Client, Service;
};

void CardFixedPricePursesDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  std::vector<TFuelPurse> purses;
  {
    auto rows = C.OpenQuery(
        "SELECT p.ID_CARD, k.ID_CLIENT, p.ID_SERVICE FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD "
        "JOIN SERVICE s ON s.ID = p.ID_SERVICE WHERE s.IS_MONEY = 0 ORDER BY p.ID_CARD, p.ID_SERVICE");
    while (rows->Next())
      purses.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger(), rows->Value(2).AsInteger()});
  }
  std::vector<int> outlets;
  {
    auto rows = C.OpenQuery("SELECT RID FROM POS ORDER BY RID");
    while (rows->Next()) outlets.push_back(rows->Value(0).AsInteger());
  }
  if (outlets.empty()) return;
  const int prices[] = {4650, 5020, 5950, 5640, 2480};  // cents per litre of the fuels 2 to 6
  TInserter move(C, "CARD_FP_MOVE",
                 {"ID", "ID_CARD", "ID_CLIENT", "ID_CURRENCY", "ID_SCHEME", "DATEOF", "OPERATION", "POS_RID",
                  "ID_SERVICE", "AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"});
  int id = 0;
  for (const TFuelPurse& p : purses) {
    const int64_t price = p.Service >= 2 && p.Service <= 6 ? prices[p.Service - 2] : 5000;
    const int discountPercent = X.R.Int(0, 3);
    int64_t held = 0;  // litres on the purse
    double day = EncodeDate(2024, 1, 1).Value + X.R.Int(0, 30);
    const int steps = X.R.Int(4, 12);
    for (int k = 0; k < steps; ++k) {
      day = std::floor(day) + X.R.Int(2, 25) + X.R.Int(8 * 60, 20 * 60) / 1440.0;
      const bool online = X.R.Chance(30);
      int operation;
      int64_t litres;
      if (held < 20 || X.R.Chance(25)) {
        operation = online ? 24 : 2;
        litres = X.R.Int(2, 6) * 50;
        held += litres;
      } else if (X.R.Chance(8)) {
        operation = 25;
        litres = held;
        held = 0;
      } else {
        operation = online ? 11 : 1;
        litres = std::min<int64_t>(held, X.R.Int(10, 60));
        held -= litres;
      }
      const int64_t before = litres * price;
      const int64_t discount = operation == 1 || operation == 11 ? before * discountPercent / 100 : 0;
      const bool served = operation == 1 || operation == 11;
      move.Row({++id, p.Card, p.Client, p.Service, 1, TDateTime(day), operation,
                served ? Variant(outlets[static_cast<size_t>(X.R.Int(0, static_cast<int>(outlets.size()) - 1))])
                       : Variant::Null(),
                p.Service, static_cast<double>(litres), Money(price), Money(before), Money(discount),
                Money(before - discount)});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("25_cd16", CardFixedPricePursesDemo);
