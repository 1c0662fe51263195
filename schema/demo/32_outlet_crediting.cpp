// Demo data of the outlet crediting reports: about one servicing in ten is
// preceded, an hour earlier at the same terminal, by a crediting of the
// card or of its client's account (half of them card top-ups), paid from
// the emission of an operator card of the outlet's issuer; a card's first
// crediting is marked.
#include <map>
#include <set>

#include "DemoSupport.h"

namespace {

void OutletCreditingDemo(TDemoContext& d) {
  std::map<int, int> operatorCard;  // issuer -> its operator card
  {
    auto rows = d.C.OpenQuery("SELECT c.ID_EMITENT, MIN(k.ID) FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT "
                              "GROUP BY c.ID_EMITENT",
                              {});
    while (rows->Next()) operatorCard[rows->Value(0).AsInteger()] = rows->Value(1).AsInteger();
  }
  std::map<int, int64_t> emission;  // operator card -> cents left
  std::set<int> credited;
  TInserter crediting(d.C, "POS_CREDITING",
                      {"ID", "DATEOF", "TYPE_TRN", "ID_CARD", "ID_CLIENT", "ID_EMITENT", "ID_POS", "NUM_TERMINAL",
                       "ID_SERVICE", "AMOUNT", "PRICE", "SUMPRICE", "ID_OPER_CARD", "EMISSION", "IS_FIRST"});
  auto trn = d.C.OpenQuery("SELECT DATEOF, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_SERVICE, AFTER_PRICE "
                           "FROM TRN WHERE OPERATION = 1 ORDER BY DATEOF, ID",
                           {});
  int id = 0;
  while (trn->Next()) {
    if (!d.R.Chance(10)) continue;
    const int roll = d.R.Int(0, 9);
    const int type = roll < 5 ? 15 : roll < 7 ? 18 : roll < 9 ? 17 : 19;
    const double amount = d.R.Int(10, 200);
    const double price = trn->Value(7).AsDouble();
    const int64_t cents = RoundCents(amount * price);
    const int issuer = trn->Value(3).AsInteger();
    Variant operCard, left;
    if (auto found = operatorCard.find(issuer); found != operatorCard.end()) {
      int64_t& rest = emission.try_emplace(found->second, int64_t(100000000)).first->second;
      rest += (type == 15 || type == 17) ? -cents : cents;
      operCard = found->second;
      left = Money(rest);
    }
    const int card = trn->Value(1).AsInteger();
    const bool first = credited.insert(card).second;
    crediting.Row({++id, TDateTime(trn->Value(0).AsDouble() - 1.0 / 24), type, card, trn->Value(2), issuer,
                   trn->Value(4), trn->Value(5), trn->Value(6), amount, price, Money(cents), operCard, left,
                   first ? 1 : 0});
  }
}

}  // namespace

ZK_DEMO_STEP("32_outlet_crediting", OutletCreditingDemo);
