// The clients' documents' part of the demo centre: a firm without a contract
// and without a post address whose cards were withdrawn within the first
// quarter of 2024 (15.02.2024 14:00), after it (20.05.2024 10:00) and not at
// all, and a private person without a contract and without an address with
// one card. Their servicings are copies of other clients' offline servicings
// at the regular tariff (outlet, terminal, shift, service and prices of the
// day), so that the acts of sale and the documents meet every such card.
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoSupport.h"

namespace {

struct TDocCard {
  int Id;
  Variant Withdrawn;   // null: in work
  TDateTime Until;     // the card serves before this moment
  int Count;           // servicings to copy
};

void ClientDocumentsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  const int tariff = C.Scalar("SELECT MIN(ID) FROM TARIFF").AsInteger();
  const int firm = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM CLIENT").AsInteger() + 1, person = firm + 1;
  const Variant none = Variant::Null();
  for (auto [id, who, name, inn] : {std::tuple{firm, 1, "ООО «Без договора и адреса»", X.R.Digits(10)},
                                    std::tuple{person, 0, "Бездомный Илья Петрович", X.R.Digits(12)}})
    C.ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, NAME_FOR_REPORT, ADRESS, REAL_ADDRESS, "
              "DOGOVOR, INN, E_MAIL, IN_WORK, CLIENTTYPE) "
              "SELECT :ID, :WHO, ID_EMITENT, ID_FILIAL, :NAME, :NAME, NULL, NULL, NULL, :INN, NULL, 1, 0 "
              "FROM CLIENT WHERE ID = (SELECT MIN(ID) FROM CLIENT)",
              {{"ID", Variant(id)}, {"WHO", Variant(who)}, {"NAME", Variant(name)}, {"INN", Variant(inn)}});
  TInserter clientTariff(C, "CLIENT_TARIFF", {"ID_CLIENT", "ID_TARIFF", "DATE_FROM"});
  TInserter account(C, "ACCOUNT", {"ID_CLIENT", "ID_SERVICE", "NUM", "BALANCE"});
  for (int id : {firm, person}) {
    clientTariff.Row({id, tariff, TDateTime(EncodeDate(2023, 1, 1))});
    account.Row({id, 1, "40702810" + X.R.Digits(12), 0.0});
  }

  const int first = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM CARD").AsInteger() + 1;
  const TDateTime quarter = EncodeDate(2024, 1, 1), yearEnd = EncodeDate(2025, 1, 1);
  const std::vector<std::pair<int, TDocCard>> cards = {
      {firm, {first, Variant(TDateTime(EncodeDate(2024, 2, 15).Value + 14.0 / 24)),
              TDateTime(EncodeDate(2024, 2, 15).Value + 14.0 / 24), 8}},
      {firm, {first + 1, Variant(TDateTime(EncodeDate(2024, 5, 20).Value + 10.0 / 24)),
              TDateTime(EncodeDate(2024, 5, 20).Value + 10.0 / 24), 10}},
      {firm, {first + 2, none, yearEnd, 10}},
      {person, {first + 3, none, yearEnd, 6}},
  };
  {
    TInserter card(C, "CARD", {"ID", "GRAFNUM", "ELNUM", "PAN_COD", "ID_CLIENT", "OWNER", "STATE", "CARDTYPE",
                               "ONLINE_CARDTYPE", "DATA_VYDACHI", "DATA_IZYATIYA", "E_MAIL"});
    TInserter purse(C, "PURSE", {"ID_CARD", "ID_SERVICE", "BALANCE", "LIMIT_DAY", "LIMIT_MONTH"});
    for (const auto& [client, c] : cards) {
      card.Row({c.Id, Fmt("782603%010d", c.Id), Fmt("%08X", static_cast<unsigned>(X.R.Next())), X.R.Digits(16), client,
                client == firm ? "Водитель без договора" : "", c.Withdrawn.IsNull() ? 0 : 2, 1, none,
                TDateTime(EncodeDate(2023, 6, 1)), c.Withdrawn, none});
      purse.Row({c.Id, 1, 0.0, 15000.0, 300000.0});
    }
  }

  // The servicings to copy: other clients' offline ones at the regular
  // tariff, from the quarter on, spread over the span each card serves.
  int trnId = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM TRN").AsInteger();
  for (const auto& [client, c] : cards) {
    std::vector<int> sources;
    {
      auto rows = C.OpenQuery("SELECT ID FROM TRN WHERE OPERATION = 1 AND IS_FIX_PRICE = 0 AND IS_ONLINE = 0 "
                              "AND ID_SERVICE <> 1 AND ID_TARIFF = :T AND DATEOF >= :B AND DATEOF < :E ORDER BY ID",
                              {{"T", Variant(tariff)}, {"B", Variant(quarter)}, {"E", Variant(c.Until)}});
      while (rows->Next()) sources.push_back(rows->Value(0).AsInteger());
    }
    if (sources.empty()) continue;
    const size_t step = std::max<size_t>(1, sources.size() / static_cast<size_t>(c.Count));
    for (size_t i = 0, n = 0; i < sources.size() && n < static_cast<size_t>(c.Count); i += step, ++n)
      C.ExecSQL("INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, "
                "ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, "
                "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, "
                "ID_CURRENCY, POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY) "
                "SELECT :ID, DATEOF, OPERATION, :CARD, :CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, "
                "ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, "
                "BEFORE_SUMPRICE, AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, "
                "POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY FROM TRN WHERE ID = :SRC",
                {{"ID", Variant(++trnId)}, {"CARD", Variant(c.Id)}, {"CLIENT", Variant(client)},
                 {"SRC", Variant(sources[i])}});
  }
}

}  // namespace

ZK_DEMO_STEP("27_cd38_documents", ClientDocumentsDemo);
