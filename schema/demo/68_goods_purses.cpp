// Goods purses follow their moves: a card's purse of a goods service holds
// what its fixed-price moves (CARD_FP_MOVE) put onto it less what they took
// off. A purse the statistics' step left overdrawn (below what its moves
// hold, or with no moves at all) was overdrawn by a servicing: that
// servicing is added as a move after the purse's last one, at an outlet of
// the client's, so that the purse's moves give its balance. Every goods
// purse's BALANCE is then the sum of its moves. Half the clients holding
// fixed-price purses of a service without a goods account of it buy some
// of it onto a goods account in January.
#include <utility>
#include <vector>

#include "DemoSupport.h"

namespace {

struct TGoodsPurse {
  int Card, Client, Service;
  double Balance, Held, Last;
};

void GoodsPursesDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  std::vector<TGoodsPurse> purses;
  {
    auto rows = C.OpenQuery(
        "SELECT p.ID_CARD, k.ID_CLIENT, p.ID_SERVICE, p.BALANCE, "
        "COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m WHERE m.ID_CARD = p.ID_CARD "
        "AND m.ID_SERVICE = p.ID_SERVICE), 0), "
        "(SELECT MAX(m.DATEOF) FROM V_GOODS_PURSE_MOVE m WHERE m.ID_CARD = p.ID_CARD AND m.ID_SERVICE = p.ID_SERVICE) "
        "FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD JOIN SERVICE s ON s.ID = p.ID_SERVICE "
        "WHERE s.IS_MONEY = 0 ORDER BY p.ID_CARD, p.ID_SERVICE");
    while (rows->Next())
      purses.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger(), rows->Value(2).AsInteger(),
                        rows->Value(3).AsDouble(), rows->Value(4).AsDouble(),
                        rows->Value(5).IsNull() ? 0.0 : rows->Value(5).AsDouble()});
  }
  std::vector<int> outlets;
  {
    auto rows = C.OpenQuery("SELECT RID FROM POS ORDER BY RID");
    while (rows->Next()) outlets.push_back(rows->Value(0).AsInteger());
  }
  const int prices[] = {4650, 5020, 5950, 5640, 2480};  // cents per litre of the fuels 2 to 6, as the purses' moves
  int id = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM CARD_FP_MOVE").AsInteger();
  TInserter move(C, "CARD_FP_MOVE",
                 {"ID", "ID_CARD", "ID_CLIENT", "ID_CURRENCY", "ID_SCHEME", "DATEOF", "OPERATION", "POS_RID",
                  "ID_SERVICE", "AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"});
  for (const TGoodsPurse& p : purses) {
    const int64_t overdraw = RoundCents(p.Held - p.Balance);
    if (overdraw <= 0 || outlets.empty()) continue;
    const int64_t price = p.Service >= 2 && p.Service <= 6 ? prices[p.Service - 2] : 5000;
    const double after = p.Last > 0 ? p.Last : EncodeDate(2024, 1, 1).Value;
    const TDateTime when(std::floor(after) + X.R.Int(1, 10) + X.R.Int(8 * 60, 20 * 60) / 1440.0);
    const int64_t sum = RoundCents(Money(overdraw) * Money(price));
    move.Row({++id, p.Card, p.Client, p.Service, 1, when, 1,
              outlets[static_cast<size_t>(X.R.Int(0, static_cast<int>(outlets.size()) - 1))], p.Service,
              Money(overdraw), Money(price), Money(sum), 0.0, Money(sum)});
  }
  // A client with fixed-price purses of a service and no goods account of
  // it buys some of it onto a goods account early in the year, so that its
  // goods of the service lie on its cards and on its account.
  {
    std::vector<std::pair<int, int>> owners;
    auto rows = C.OpenQuery(
        "SELECT DISTINCT f.ID_CLIENT, f.ID_CURRENCY FROM CARD_FP_MOVE f WHERE NOT EXISTS (SELECT 1 FROM ACCOUNT_MOVE m "
        "WHERE m.ID_CLIENT = f.ID_CLIENT AND m.ID_SERVICE = f.ID_CURRENCY) ORDER BY f.ID_CLIENT, f.ID_CURRENCY");
    while (rows->Next()) owners.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
    rows.reset();
    int moveId = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM ACCOUNT_MOVE").AsInteger();
    const int employees = C.Scalar("SELECT COUNT(*) FROM EMPLOYE").AsInteger();
    TInserter account(C, "ACCOUNT_MOVE", {"ID", "ID_CLIENT", "ID_SERVICE", "DATEOF", "MARK", "AMOUNT", "PRICE", "KIND",
                                          "OPERATION", "ID_EMPLOYE", "KOMMENT"});
    for (const auto& [client, service] : owners) {
      if (!X.R.Chance(50)) continue;
      const int64_t price = service >= 2 && service <= 6 ? prices[service - 2] : 5000;
      ++moveId;
      account.Row({moveId, client, service,
                   TDateTime(EncodeDate(2024, 1, X.R.Int(2, 28)).Value + X.R.Int(9 * 60, 18 * 60) / 1440.0), 1,
                   X.R.Int(10, 60) * 10.0, Money(price), 0, 1, employees > 0 ? Variant(1) : Variant::Null(),
                   Fmt("Документ № %d", 9000 + moveId)});
    }
  }
  C.ExecSQL(
      "UPDATE PURSE SET BALANCE = ROUND(COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m "
      "WHERE m.ID_CARD = PURSE.ID_CARD AND m.ID_SERVICE = PURSE.ID_SERVICE), 0), 2) "
      "WHERE ID_SERVICE IN (SELECT ID FROM SERVICE WHERE IS_MONEY = 0)");
}

}  // namespace

ZK_DEMO_STEP("68_goods_purses", GoodsPursesDemo);
