// Corrections and compensations of some servicings over 2024: a
// compensation gives back a share of what the client paid, a correction
// takes back part of the quantity at the client's price. Each is made a
// day or two after the servicing and processed up to four days later.
#include <algorithm>
#include <vector>

#include "DemoSupport.h"

namespace {

void ClientCorrectionsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  struct TServicing {
    int ID;
    TDateTime When;
    double Amount, Price, PosPrice, Sum;
  };
  std::vector<TServicing> servicings;
  {
    auto rows = C.OpenQuery("SELECT ID, DATEOF, AMOUNT, AFTER_PRICE, POS_PRICE, AFTER_SUMPRICE FROM TRN "
                            "WHERE OPERATION = 1 ORDER BY ID");
    while (rows->Next())
      servicings.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsDateTime(), rows->Value(2).AsDouble(),
                            rows->Value(3).AsDouble(), rows->Value(4).AsDouble(), rows->Value(5).AsDouble()});
  }
  TInserter corr(C, "SERVICING_CHANGE", {"ID", "ID_TRN", "TYPE_CORR", "DATE_MADE", "DATE_PROCESSED", "DAMOUNT",
                                       "DPRICETRM", "DPRICECLN", "DSUMPRICE", "TYPE_D", "VALUE_D"});
  int id = 0;
  for (const TServicing& s : servicings) {
    if (!X.R.Chance(6)) continue;
    const TDateTime made(s.When.Value + X.R.Int(1, 2) + X.R.Int(0, 600) / 1440.0);
    const TDateTime processed(made.Value + X.R.Int(0, 4) + X.R.Int(0, 300) / 1440.0);
    ++id;
    if (X.R.Chance(50)) {
      const int percent = X.R.Int(1, 5);
      corr.Row({id, s.ID, 1, made, processed, 0.0, 0.0, 0.0, -Money(RoundCents(s.Sum * percent / 100.0)),
                "Компенсация по тарифу", static_cast<double>(percent)});
    } else {
      const double amount = -std::min(s.Amount, X.R.Int(1, 20) / 10.0);
      corr.Row({id, s.ID, 2, made, processed, amount, 0.0, 0.0, Money(RoundCents(amount * s.Price)),
                "Корректировка количества", Variant::Null()});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("22_client_corrections", ClientCorrectionsDemo);
