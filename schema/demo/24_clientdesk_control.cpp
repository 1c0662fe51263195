// ClientDesk's control reports' part of the demo centre: notices planned
// and given around the first half of 2024 (some to another contact person
// than the client's, some of a type the centre added itself), temporary
// credits, phones and faxes, thresholds of accounts, phones of employees
// and postponed day-limit changes of cards in every state.
#include <cmath>
#include <string>
#include <tuple>

#include "DemoSupport.h"

namespace {

TDateTime Moment(TDemoRandom& R, int Year, int MonthFrom, int MonthTo) {
  return TDateTime(EncodeDate(Year, R.Int(MonthFrom, MonthTo), R.Int(1, 28)).Value + R.Int(8 * 60, 19 * 60) / 1440.0);
}

void ClientDeskControlDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  const int employees = C.Scalar("SELECT COUNT(*) FROM EMPLOYE").AsInteger();
  if (employees == 0) return;
  // A notice type of the centre's own (numbered from 100: not translated).
  TInserter noticeType(C, "NOTICE_TYPE", {"ID", "NAME"});
  noticeType.Row({101, "Звонок по договору"});
  const int types[] = {1, 2, 3, 101};

  std::vector<std::tuple<int, std::string>> clients;
  {
    auto rows = C.OpenQuery("SELECT ID, COALESCE(CONTACT_FACE, '') FROM CLIENT WHERE IN_WORK = 1 ORDER BY ID");
    while (rows->Next()) clients.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsString());
  }
  TInserter notice(C, "CLIENT_NOTICE", {"ID", "ID_CLIENT", "ID_TYPE", "DATE_CREATE", "DATE_PLANE", "DATE_CLOSE",
                                        "ID_CREATOR", "ID_NOTICER", "CONTACT_FACE", "PHONE_NUM", "DESCRIPTION",
                                        "COMMENTARY", "PRIMECHANIE", "REASON"});
  TInserter credit(C, "TEMP_CREDIT", {"ID", "ID_CLIENT", "ID_SERVICE", "AMOUNT", "DATE_BEGIN", "DATE_END"});
  const char* others[] = {"Сидоров П. А.", "Кузнецова Е. В.", "Орлов Д. С."};
  int noticeId = 0, creditId = 0;
  for (const auto& [client, contact] : clients) {
    if (X.R.Chance(65)) {
      const int count = X.R.Int(1, 4);
      for (int k = 0; k < count; ++k) {
        const TDateTime created = Moment(X.R, 2024, 1, 5);
        const TDateTime planned(created.Value + X.R.Int(1, 10));
        const bool given = X.R.Chance(60);
        const std::string face = X.R.Chance(50) || contact.empty() ? std::string(others[X.R.Int(0, 2)]) : contact;
        ++noticeId;
        notice.Row({noticeId, client, types[X.R.Int(0, 3)], created, planned,
                    given ? Variant(TDateTime(planned.Value + X.R.Int(0, 48) / 24.0)) : Variant::Null(),
                    X.R.Int(1, employees), given ? Variant(X.R.Int(1, employees)) : Variant::Null(), face,
                    "+7 (495) " + X.R.Digits(3) + "-" + X.R.Digits(2) + "-" + X.R.Digits(2),
                    Fmt("Оповещение № %d", noticeId), given ? "Клиент оповещен по телефону" : "Ожидает звонка",
                    X.R.Chance(40) ? "Повторить через неделю" : "", X.R.Chance(50) ? "Остаток ниже порога" : "Долг"});
      }
    }
    if (creditId == 0 || X.R.Chance(50)) {
      const int count = X.R.Int(1, 2);
      for (int k = 0; k < count; ++k) {
        const TDateTime begin = Moment(X.R, 2024, 1, 4);
        ++creditId;
        credit.Row({creditId, client, k == 0 ? 1 : X.R.Int(2, 6), X.R.Int(5, 300) * 100.0, begin,
                    TDateTime(begin.Value + X.R.Int(7, 60))});
      }
    }
  }

  // Phones and faxes, and the thresholds of the accounts.
  TInserter phone(C, "CLIENT_PHONE", {"ID_CLIENT", "PHONE", "FAX"});
  for (const auto& [client, contact] : clients) {
    if (!X.R.Chance(75)) continue;
    const bool fax = X.R.Chance(50);
    phone.Row({client, X.R.Chance(85) ? Variant("+7 (495) " + X.R.Digits(7)) : Variant::Null(),
               fax ? Variant("+7 (495) " + X.R.Digits(7)) : Variant::Null()});
  }
  TInserter barrier(C, "ACCOUNT_BARRIER", {"ID_CLIENT", "ID_SERVICE", "OVERDRAFT", "DL_INFORM", "DL_ALARM", "WL_INFORM",
                                           "WL_ALARM", "ML_INFORM", "ML_ALARM"});
  {
    auto rows = C.OpenQuery("SELECT ID_CLIENT, ID_SERVICE, BALANCE FROM ACCOUNT ORDER BY ID");
    // Every third account is at or below its alarm threshold, the next one
    // at or below its information threshold only.
    for (int i = 0; rows->Next(); ++i) {
      if (i % 5 == 4) continue;
      const double balance = rows->Value(2).AsDouble();
      const int share = i % 3 == 0 ? X.R.Int(101, 130) : i % 3 == 1 ? X.R.Int(70, 99) : X.R.Int(20, 60);
      const double alarm = std::floor(balance * share / 100.0);
      barrier.Row({rows->Value(0).AsInteger(), rows->Value(1).AsInteger(), X.R.Chance(30) ? X.R.Int(1, 50) * 100.0 : 0.0,
                   alarm * 1.5, alarm, alarm * 3, alarm * 2, alarm * 9, alarm * 6});
    }
  }

  TInserter employePhone(C, "EMPLOYE_PHONE", {"ID_EMPLOYE", "PHONE"});
  for (int e = 1; e <= employees; ++e) employePhone.Row({e, "+7 (495) 700-" + X.R.Digits(2) + "-" + X.R.Digits(2)});

  // The readings are there for a centre that controls them (the setting
  // ODOMETR_OFFLINE 1 shows the odometer reports; the demo centre leaves it off).
  // Vehicles of most cards, and the odometer readings of their fillings:
  // the distance a filling allows at 7 to 16 litres per 100 km.
  TInserter vehicle(C, "CARD_VEHICLE", {"ID_CARD", "MAX_CONSUMPTION", "PETROLTANK"});
  TInserter odometer(C, "TRN_ODOMETER", {"ID_TRN", "ODOMETR", "CHECK_NUM"});
  {
    std::vector<int> fuelled;
    {
      auto rows = C.OpenQuery("SELECT DISTINCT ID_CARD FROM TRN WHERE OPERATION = 1 AND ID_SERVICE <> 1 ORDER BY ID_CARD");
      while (rows->Next()) fuelled.push_back(rows->Value(0).AsInteger());
    }
    for (int card : fuelled) {
      if (!X.R.Chance(70)) continue;
      vehicle.Row({card, X.R.Chance(85) ? Variant(X.R.Int(80, 140) / 10.0) : Variant::Null(),
                   X.R.Chance(85) ? Variant(X.R.Chance(30) ? 15.0 : X.R.Int(40, 70) * 1.0) : Variant::Null()});
      double reading = X.R.Chance(20) ? X.R.Int(70000, 190000) : X.R.Int(5000, 60000);
      auto rows = C.OpenQuery("SELECT ID, AMOUNT FROM TRN WHERE ID_CARD = :C AND OPERATION = 1 AND ID_SERVICE <> 1 "
                              "ORDER BY DATEOF, ID", {{"C", Variant(card)}});
      while (rows->Next()) {
        reading += rows->Value(1).AsDouble() * 100.0 / X.R.Int(7, 16);
        if (X.R.Chance(90))
          odometer.Row({rows->Value(0).AsInteger(), static_cast<int>(reading), Fmt("%06d", X.R.Int(1, 999999))});
      }
    }
  }

  // Postponed day-limit changes of the cards in work.
  std::vector<int> cards;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CARD WHERE STATE = 0 ORDER BY ID");
    while (rows->Next()) cards.push_back(rows->Value(0).AsInteger());
  }
  TInserter change(C, "CARD_LIMIT_CHANGE", {"ID", "ID_CARD", "ID_SERVICE", "DATE_CREATE", "STATE", "BEGIN_PERIOD",
                                            "END_PERIOD", "DEADLINE", "DAY_LIMIT", "LIMIT_OIL", "OPERATION_DATE"});
  int changeId = 0;
  for (int card : cards) {
    if (!X.R.Chance(30)) continue;
    const int count = X.R.Int(1, 3);
    for (int k = 0; k < count; ++k) {
      const TDateTime created = Moment(X.R, 2024, 1, 3);
      const int state = X.R.Int(0, 3);
      const TDateTime begin(created.Value + X.R.Int(1, 5));
      const TDateTime deadline(created.Value + X.R.Int(1, 20));
      const int service = X.R.Chance(40) ? 1 : X.R.Int(2, 6);
      ++changeId;
      change.Row({changeId, card, service, created, state, TDateTime(std::floor(begin.Value)),
                  TDateTime(std::floor(begin.Value) + X.R.Int(7, 30)), deadline, X.R.Int(10, 200) * 10.0,
                  X.R.Int(10, 200) * 10.0,
                  state == 2 ? Variant(TDateTime(created.Value + X.R.Int(1, 25))) : Variant::Null()});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("24_clientdesk_control", ClientDeskControlDemo);
