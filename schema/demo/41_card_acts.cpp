// Demo data of the card acts and PIN envelopes: the online PIN codes of the
// online cards, the services' bonus rates, RFID tags of cards, and two private clients of one
// name, so that acts are seen to keep clients apart by their key, not their
// name.
#include "DemoSupport.h"

namespace {

void CardActsDemo(TDemoContext& D) {
  IDBConnection& C = D.C;
  TDemoRandom& R = D.R;

  std::vector<int> online;
  auto rows = C.OpenQuery("SELECT ID FROM CARD WHERE ONLINE_CARDTYPE IS NOT NULL ORDER BY ID");
  while (rows->Next()) online.push_back(rows->Value(0).AsInteger());
  rows.reset();
  TInserter pin(C, "CARD_PIN_ONLINE", {"ID_CARD", "PIN_CODE"});
  for (int card : online) pin.Row({card, R.Digits(6)});

  std::vector<int> services;
  rows = C.OpenQuery("SELECT ID FROM SERVICE ORDER BY ID");
  while (rows->Next()) services.push_back(rows->Value(0).AsInteger());
  rows.reset();
  TInserter rate(C, "CARD_BONUS_RATE", {"ID_SERVICE", "RATE"});
  for (int service : services) rate.Row({service, R.Int(1, 5) / 100.0});

  // RFID tags on some cards (none, one or three), one of them without hours.
  std::vector<int> cards;
  rows = C.OpenQuery("SELECT ID FROM CARD ORDER BY ID");
  while (rows->Next()) cards.push_back(rows->Value(0).AsInteger());
  rows.reset();
  TInserter tag(C, "CARD_RFID_TAG", {"ID", "ID_CARD", "MIFARE_NUM", "DAYS", "TIME_FROM", "TIME_TO", "KALVOR_TANK"});
  const std::array<const char*, 3> days{"1111100", "1111111", "1000100"};
  int tagId = 0;
  for (int card : cards) {
    const int count = R.Chance(60) ? 0 : R.Chance(70) ? 1 : 3;
    for (int i = 0; i < count; ++i) {
      const bool hours = tagId % 5 != 0;
      const Variant from = hours ? Variant(Fmt("%02d:00", R.Int(5, 9))) : Variant::Null();
      const Variant to = hours ? Variant(Fmt("%02d:30", R.Int(17, 22))) : Variant::Null();
      tag.Row({++tagId, card, 100000 + R.Int(0, 899999), R.Pick(days), from, to, Variant(double(R.Int(40, 120)))});
    }
  }

  // Two private clients of one name: the second private client takes the
  // first one's name (the number of clients and cards stays).
  std::vector<int> persons;
  rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 0 AND CLIENTTYPE = 0 "
                     "AND ID IN (SELECT ID_CLIENT FROM CARD) ORDER BY ID");
  while (rows->Next()) persons.push_back(rows->Value(0).AsInteger());
  rows.reset();
  if (persons.size() < 2) return;
  C.ExecSQL("UPDATE CLIENT SET NAME = (SELECT f.NAME FROM CLIENT f WHERE f.ID = :F), "
            "NAME_FOR_REPORT = (SELECT f.NAME_FOR_REPORT FROM CLIENT f WHERE f.ID = :F) WHERE ID = :S",
            {{"F", Variant(persons[0])}, {"S", Variant(persons[1])}});
}

ZK_DEMO_STEP("41_card_acts", CardActsDemo);

}  // namespace
