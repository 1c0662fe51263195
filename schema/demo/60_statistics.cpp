// Demo data of the statistical reports: firms in the stop list, managers of
// clients, contracts that end in 2024, the history of online cards,
// servicings to be corrected and the clients' questionnaires.
//
// Nothing here changes a balance or a transaction: the statistics read the
// base centre's figures.
#include <algorithm>

#include "DemoSupport.h"

namespace {

std::vector<int> Ids(IDBConnection& C, const char* Sql) {
  std::vector<int> ids;
  auto rows = C.OpenQuery(Sql);
  while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
  return ids;
}

void StatisticsDemo(TDemoContext& context) {
  IDBConnection& C = context.C;
  TDemoRandom& R = context.R;
  const std::vector<int> employees = Ids(C, "SELECT ID_CHELOVEKA FROM EMPLOYE ORDER BY ID_CHELOVEKA");
  const std::vector<int> clients = Ids(C, "SELECT ID FROM CLIENT ORDER BY ID");
  const std::vector<int> firms = Ids(C, "SELECT ID FROM CLIENT WHERE WHO = 1 ORDER BY ID");
  const TDateTime year(EncodeDate(2024, 1, 1));

  // Every third firm (at least one) is in the stop list.
  TInserter stop(C, "FIRM_STOP_LIST", {"ID_CLIENT", "DATE_FROM", "REASON"});
  for (size_t i = 0; i < firms.size(); i += 3)
    stop.Row({firms[i], TDateTime(year.Value + R.Int(0, 300)), "Задолженность по договору"});

  // Each client has a manager.
  TInserter manager(C, "CLIENT_MANAGER", {"ID_CLIENT", "ID_CHELOVEKA", "PHONE"});
  if (!employees.empty())
    for (size_t i = 0; i < clients.size(); ++i)
      manager.Row({clients[i], employees[i % employees.size()], Fmt("+7 495 %03d-%02d-%02d", R.Int(100, 999),
                                                                    R.Int(10, 99), R.Int(10, 99))});

  // Every second contract ends in 2024.
  {
    auto end = C.Prepare("UPDATE CONTRACT SET DATE_END = :D WHERE ID = :ID");
    const std::vector<int> contracts = Ids(C, "SELECT ID FROM CONTRACT ORDER BY ID");
    for (size_t i = 0; i < contracts.size(); i += 2) {
      end->Bind("D", Variant(TDateTime(year.Value + R.Int(0, 365))));
      end->Bind("ID", Variant(contracts[i]));
      end->Execute();
    }
  }

  // Online cards: issued, then some changes of limits and states.
  TInserter history(C, "ONL_CARD_HISTORY",
                    {"ID", "ID_CARD", "DATA_CHANGES", "ID_TYPE", "OPERATION_NAME", "DETAIL", "ID_CHELOVEKA"});
  const std::array<const char*, 3> operations{"Изменение лимита", "Смена типа карты", "Блокировка"};
  int historyId = 0;
  {
    auto rows = C.OpenQuery("SELECT ID, DATA_VYDACHI, ONLINE_CARDTYPE FROM CARD WHERE ONLINE_CARDTYPE IS NOT NULL "
                            "ORDER BY ID");
    while (rows->Next()) {
      const int card = rows->Value(0).AsInteger();
      const double issued = rows->Value(1).AsDouble();
      const Variant who = employees.empty() ? Variant::Null() : Variant(employees[size_t(card) % employees.size()]);
      history.Row({++historyId, card, TDateTime(issued), rows->Value(2).AsInteger(), "Выпуск online-карты",
                   "Тип " + rows->Value(2).AsString(), who});
      const int changes = R.Int(0, 2);
      for (int i = 0; i < changes; ++i) {
        const int op = R.Int(0, 2);
        history.Row({++historyId, card, TDateTime(issued + R.Int(1, 300) + R.Int(0, 86399) / 86400.0),
                     rows->Value(2).AsInteger(), operations[size_t(op)],
                     op == 0 ? Fmt("Суточный лимит %d", R.Int(1, 20) * 1000) : std::string("По заявлению клиента"),
                     who});
      }
    }
  }

  // One servicing in forty of 2024 was charged at a price to be corrected.
  TInserter correction(C, "TRN_CORRECTION", {"ID_TRN", "NEW_PRICE"});
  {
    auto rows = C.OpenQuery("SELECT ID, AFTER_PRICE FROM TRN WHERE OPERATION = 1 AND DATEOF >= :B ORDER BY ID",
                            {{"B", Variant(year)}});
    for (int i = 0; rows->Next(); ++i)
      if (i % 40 == 0)
        correction.Row({rows->Value(0).AsInteger(),
                        Money(RoundCents(rows->Value(1).AsDouble()) + (R.Chance(50) ? 1 : -1) * R.Int(50, 300))});
  }

  // Debts: purses of goods overdrawn (a client's balance of a good is the
  // sum of its cards' purses of it; the money accounts stay as the base
  // centre has them).
  {
    // Three cards that took goods early in 2024 without a purse of them
    // get an overdrawn one.
    std::vector<std::pair<int, int>> early;
    {
      auto rows = C.OpenQuery("SELECT DISTINCT t.ID_CARD, t.ID_SERVICE FROM TRN t WHERE t.OPERATION = 1 "
                              "AND t.ID_SERVICE > 1 AND t.DATEOF >= :B AND t.DATEOF < :E AND NOT EXISTS "
                              "(SELECT 1 FROM PURSE p WHERE p.ID_CARD = t.ID_CARD AND p.ID_SERVICE = t.ID_SERVICE) "
                              "ORDER BY t.ID_CARD, t.ID_SERVICE",
                              {{"B", Variant(year)}, {"E", Variant(TDateTime(EncodeDate(2024, 3, 1)))}});
      while (rows->Next() && early.size() < 8) early.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
    }
    int purseId = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM PURSE").AsInteger();
    TInserter purse(C, "PURSE", {"ID", "ID_CARD", "ID_SERVICE", "BALANCE", "LIMIT_DAY", "LIMIT_MONTH"});
    for (const auto& [card, service] : early)
      purse.Row({++purseId, card, service, -Money(R.Int(50, 9000) * 100), Variant::Null(), Variant::Null()});
    auto overdraw = C.Prepare("UPDATE PURSE SET BALANCE = :B WHERE ID = :ID");
    const std::vector<int> purses = Ids(C, "SELECT ID FROM PURSE WHERE ID_SERVICE > 1 ORDER BY ID");
    for (size_t i = 0; i < purses.size(); i += 2) {
      overdraw->Bind("B", Variant(-Money(R.Int(50, 9000) * 100)));
      overdraw->Bind("ID", Variant(purses[i]));
      overdraw->Execute();
    }
  }

  // Two questionnaires; most clients answered their questions.
  TInserter question(C, "FORM_QUESTION", {"ID_FORM", "ID_QUESTION", "QUESTION"});
  TInserter answer(C, "FORM_ANSWER", {"ID_FORM", "ID_QUESTION", "ID_CLIENT", "ANSWER"});
  struct TQuestion {
    int Form, Id;
    const char* Text;
    std::array<const char*, 4> Answers;
  };
  const std::array<TQuestion, 3> questions{{
      {1, 1, "Как вы узнали о наших картах?", {"Реклама", "Знакомые", "Интернет", "На АЗС"}},
      {1, 2, "Сколько автомобилей в вашем парке?", {"1", "2-5", "6-20", "Больше 20"}},
      {2, 1, "Довольны ли вы обслуживанием?", {"Да", "Скорее да", "Скорее нет", "Нет"}},
  }};
  for (const TQuestion& q : questions) {
    question.Row({q.Form, q.Id, q.Text});
    for (int client : clients) {
      // The first client is content, so the answer "Да" is always there.
      if (q.Form == 2 && client == clients.front())
        answer.Row({q.Form, q.Id, client, q.Answers[0]});
      else if (R.Chance(80))
        answer.Row({q.Form, q.Id, client, q.Answers[size_t(R.Int(0, 3))]});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("60_statistics", StatisticsDemo);
