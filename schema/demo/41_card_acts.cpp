// Demo data of the card acts and PIN envelopes: the online PIN codes of the
// online cards, the services' bonus rates, and two private clients of one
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
