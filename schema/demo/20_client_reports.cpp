// The client reports' part of the demo centre: the reasons of account
// changes, the kinds of transactions and notices, and cards issued in the
// first quarter of 2024 (with empty purses), so that the reports of cards
// issued within a period have rows.
#include "DemoSupport.h"

namespace {

void ClientReportsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  TInserter reason(C, "ACCOUNT_CHANGE_REASON", {"OPERATION", "DISCRIPTION_REASON", "ID_REASON", "ROWID_QUERY"});
  int n = 0;
  for (const char* text : {"Платежное поручение", "Приходный кассовый ордер", "Корректировка счета",
                           "Возврат средств", "Взаимозачет", "Перенос остатка"}) {
    ++n;
    reason.Row({n, text, 100 + n, Fmt("%018d", n)});
  }
  // The client window keeps the marks of its client and group lists on the server.
  TInserter rcheck(C, "RCHECK_QUERY", {"GUID_SERVICE", "NAME_QUERY"});
  for (const char* query : {"OraQuery1", "Q_Group"}) rcheck.Row({"4832D6CC-00BA-42EF-B1FB-B2EF30AC0BE0", query});
  TInserter trnType(C, "TRN_TYPE", {"ID", "NAME"});
  for (auto [id, name] : {std::pair{1, "Обслуживание"}, {2, "Пополнение кошелька"}, {3, "Списание с кошелька"},
                          {4, "Возврат обслуживания"}, {11, "Обслуживание online"}, {24, "Пополнение online"},
                          {25, "Списание online"}})
    trnType.Row({id, name});
  TInserter noticeType(C, "NOTICE_TYPE", {"ID", "NAME"});
  for (auto [id, name] : {std::pair{1, "Превышен информационный порог"}, {2, "Превышен сигнальный порог"},
                          {3, "Задолженность"}})
    noticeType.Row({id, name});

  // Every fifth client in work gets a card in the first quarter of 2024.
  const int firstCard = C.Scalar("SELECT COALESCE(MAX(ID), 0) FROM CARD").AsInteger() + 1;
  std::vector<std::pair<int, int>> clients;
  {
    auto rows = C.OpenQuery("SELECT ID, WHO FROM CLIENT WHERE IN_WORK = 1 ORDER BY ID");
    int i = 0;
    while (rows->Next())
      if (i++ % 5 == 0) clients.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
  }
  TInserter card(C, "CARD", {"ID", "GRAFNUM", "ELNUM", "PAN_COD", "ID_CLIENT", "OWNER", "STATE", "CARDTYPE",
                             "ONLINE_CARDTYPE", "DATA_VYDACHI", "DATA_IZYATIYA", "E_MAIL"});
  TInserter purse(C, "PURSE", {"ID_CARD", "ID_SERVICE", "BALANCE", "LIMIT_DAY", "LIMIT_MONTH"});
  int id = firstCard;
  for (auto [client, who] : clients) {
    const TDateTime issued(EncodeDate(2024, X.R.Int(1, 3), X.R.Int(1, 28)).Value + X.R.Int(9, 17) / 24.0);
    card.Row({id, Fmt("782602%010d", id), Fmt("%08X", static_cast<unsigned>(X.R.Next())), X.R.Digits(16), client,
              who == 1 ? "Новый держатель" : "", 0, X.R.Int(1, 3), Variant::Null(), issued, Variant::Null(),
              Variant::Null()});
    purse.Row({id, 1, 0.0, 15000.0, 300000.0});
    ++id;
  }
}

}  // namespace

ZK_DEMO_STEP("20_client_reports", ClientReportsDemo);
