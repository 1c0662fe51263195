// Demo data of the servicing schemes: three scheme types, seven schemes
// (4 and 7 at a fixed price) and the scheme of every client's contract for
// each service it took. A client that bought a service at a fixed price has
// a fixed-price scheme for it; a few pairs keep no row and fall back to
// scheme 1.
#include "DemoSupport.h"

namespace {

void ServicingSchemesDemo(TDemoContext& D) {
  IDBConnection& C = D.C;
  TDemoRandom& R = D.R;

  TInserter type(C, "SERVICING_SCHEME_TYPE", {"ID", "NAME"});
  for (auto [id, name] : {std::pair{1, "Предоплатная"}, {2, "Кредитная"}, {3, "Лимитная"}}) type.Row({id, name});
  struct TScheme {
    int Id;
    const char* Name;
    int Type;
  };
  TInserter scheme(C, "SERVICING_SCHEME", {"ID", "NAME", "ID_TYPE"});
  for (const TScheme& s : {TScheme{1, "Аванс", 1}, TScheme{2, "Аванс с бонусом", 1}, TScheme{3, "Отсрочка 30 дн.", 2},
                           TScheme{4, "ФЦ аванс", 1}, TScheme{5, "Лимит на месяц", 3}, TScheme{6, "Лимит на сутки", 3},
                           TScheme{7, "ФЦ кредит", 2}})
    scheme.Row({s.Id, s.Name, s.Type});

  struct TPair {
    int Client, Service, FixPrice;
  };
  std::vector<TPair> pairs;
  auto rows = C.OpenQuery(
      "SELECT ID_CLIENT, ID_SERVICE, MAX(IS_FIX_PRICE) FROM TRN GROUP BY ID_CLIENT, ID_SERVICE "
      "ORDER BY ID_CLIENT, ID_SERVICE");
  while (rows->Next()) pairs.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger(), rows->Value(2).AsInteger()});
  rows.reset();

  static constexpr std::array<int, 5> Other = {1, 2, 3, 5, 6};
  TInserter contract(C, "CLIENT_SERVICING_SCHEME", {"ID_CLIENT", "ID_SERVICE", "ID_SCHEME"});
  for (const TPair& p : pairs) {
    const int id = p.FixPrice != 0 ? (R.Chance(50) ? 4 : 7) : R.Pick(Other);
    if (p.FixPrice == 0 && R.Chance(5)) continue;
    contract.Row({p.Client, p.Service, id});
  }
}

}  // namespace

ZK_DEMO_STEP("34_od19", ServicingSchemesDemo);
