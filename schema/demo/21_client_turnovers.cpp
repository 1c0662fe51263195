// The account turnover reports' part of the demo centre: goods accounts of
// some clients with top-ups, write-offs, corrections, postponed top-ups and
// returns over 2024, each with its reason, and the reason under which money
// goes from a client's account onto its cards.
#include "DemoSupport.h"

namespace {

void ClientTurnoversDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  TInserter reason(C, "ACCOUNT_CHANGE_REASON", {"OPERATION", "DISCRIPTION_REASON", "ID_REASON", "ROWID_QUERY"});
  reason.Row({7, "Пополнение карты", 107, Fmt("%018d", 7)});

  // Typical prices per litre of the fuels 2 to 6 (in cents).
  const int prices[] = {4850, 5230, 6190, 5870, 2590};
  std::vector<int> clients;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE IN_WORK = 1 ORDER BY ID");
    while (rows->Next()) clients.push_back(rows->Value(0).AsInteger());
  }
  const int employees = C.Scalar("SELECT COUNT(*) FROM EMPLOYE").AsInteger();
  TInserter move(C, "ACCOUNT_MOVE", {"ID", "ID_CLIENT", "ID_SERVICE", "DATEOF", "MARK", "AMOUNT", "PRICE", "KIND",
                                     "OPERATION", "ID_EMPLOYE", "KOMMENT"});
  int id = 0;
  for (int client : clients) {
    if (!X.R.Chance(45)) continue;
    const int count = X.R.Int(3, 12);
    double balance[7] = {};
    for (int k = 0; k < count; ++k) {
      const int service = X.R.Int(2, 6);
      const TDateTime when(EncodeDate(2024, X.R.Int(1, 12), X.R.Int(1, 28)).Value + X.R.Int(8 * 60, 19 * 60) / 1440.0);
      const int roll = X.R.Int(0, 99);
      const int kind = roll < 70 ? 0 : roll < 80 ? 1 : roll < 90 ? 2 : 3;
      // Write-offs never take more than the account holds.
      const double amount = X.R.Int(5, 200) * 10.0;
      const int mark = kind != 2 && balance[service] >= amount && X.R.Chance(35) ? -1 : 1;
      balance[service] += mark * amount;
      const int why = kind == 1 ? 3 : kind == 3 ? 4 : X.R.Chance(80) ? 1 : X.R.Chance(50) ? 2 : 5;
      ++id;
      move.Row({id, client, service, when, mark, amount, Money(prices[service - 2] * 98 / 100), kind, why,
                employees > 0 ? Variant(X.R.Int(1, employees)) : Variant::Null(),
                Fmt("Документ № %d", 5000 + id)});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("21_client_turnovers", ClientTurnoversDemo);
