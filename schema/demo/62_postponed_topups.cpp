// Demo data of the postponed top-ups: for the cards of the tariff clients
// and a few others, top-ups of the first quarter of 2024 in every state
// (formed, sent, realised, returned; some realised in part), formed ones
// whose validity has ended, and a few postponed write-offs.
#include "DemoSupport.h"

namespace {

void PostponedTopUpsDemo(TDemoContext& D) {
  IDBConnection& C = D.C;
  TDemoRandom& R = D.R;

  struct TCard {
    int Id, Client;
  };
  std::vector<TCard> cards;
  auto rows = C.OpenQuery(
      "SELECT k.ID, k.ID_CLIENT FROM CARD k WHERE k.ID_CLIENT IN (SELECT ID_CLIENT FROM DTARIF_CLIENT) "
      "OR k.ID IN (SELECT MIN(ID) FROM CARD GROUP BY ID_CLIENT) ORDER BY k.ID");
  while (rows->Next()) cards.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
  rows.reset();

  TInserter op(C, "CARD_OP", {"ID", "ID_CARD", "ID_CLIENT", "ID_SERVICE", "KIND", "STATE", "CREATE_TIME",
                              "BEGIN_PERIOD", "END_PERIOD", "INITIAL_SUMM", "SERVICE_COUNT", "OPERATION_DATE"});
  int id = 0;
  for (const TCard& card : cards) {
    const int count = R.Int(1, 3);
    for (int i = 0; i < count; ++i) {
      const int state = (id + card.Id) % 4;
      const bool writeOff = id % 9 == 8;
      const double created = EncodeDate(2024, R.Int(1, 3), R.Int(1, 28)).Value + R.Int(8 * 60, 19 * 60) / 1440.0;
      const double begin = std::floor(created) + 1;
      // Every fifth formed or sent one had a validity of two days only: overdue.
      const double end = begin + (id % 5 == 0 ? 2 : R.Int(30, 120));
      const double initial = Money(RoundCents(R.Int(100, 5000) + R.Int(0, 99) / 100.0)) * (writeOff ? -1 : 1);
      const bool partly = state == 2 && id % 3 == 0;
      const double count2 = partly ? Money(RoundCents(initial / 2)) : initial;
      const Variant done = state >= 2 ? Variant(TDateTime(begin + R.Int(0, 1))) : Variant::Null();
      op.Row({++id, card.Id, card.Client, 1, writeOff ? 1 : 0, state, TDateTime(created), TDateTime(begin),
              TDateTime(end), initial, count2, done});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("62_postponed_topups", PostponedTopUpsDemo);
