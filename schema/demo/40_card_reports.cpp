// Demo data of the card reports: the card window's card groups (the
// clients' own groups of cards, described, and two groups across clients),
// each card's state history and PIN code, holder changes of some cards and
// bonus purses, one of them without a day limit.
#include "DemoSupport.h"

namespace {

const std::array<const char*, 6> Surnames{"Орлов", "Соколов", "Лебедев", "Козлов", "Новиков", "Морозов"};
const std::array<const char*, 4> Initials{"А. В.", "И. С.", "П. Н.", "Е. М."};

std::string PersonName(TDemoRandom& R) { return std::string(R.Pick(Surnames)) + " " + R.Pick(Initials); }

struct TCardRow {
  int Id, Client, State;
  std::string Owner;
  double Issued;
};

void CardReportsDemo(TDemoContext& D) {
  IDBConnection& C = D.C;
  TDemoRandom& R = D.R;
  std::vector<TCardRow> cards;
  auto rows = C.OpenQuery("SELECT ID, ID_CLIENT, STATE, OWNER, DATA_VYDACHI FROM CARD ORDER BY ID");
  while (rows->Next())
    cards.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger(), rows->Value(2).AsInteger(),
                     VarToStr(rows->Value(3)), rows->Value(4).AsDouble()});
  rows.reset();

  // The clients' groups of cards, as the base centre made them.
  TInserter group(C, "CARD_SET", {"ID", "NAME", "DESCRIPTION"});
  TInserter member(C, "CARD_SET_ITEM", {"ID_GROUP", "ID_CARD"});
  int groupId = 0;
  auto groups = C.OpenQuery(
      "SELECT g.ID, c.NAME FROM CARD_GROUP g JOIN CLIENT c ON c.ID = g.ID_CLIENT ORDER BY g.ID");
  std::vector<std::pair<int, std::string>> clientGroups;
  while (groups->Next()) clientGroups.emplace_back(groups->Value(0).AsInteger(), VarToStr(groups->Value(1)));
  groups.reset();
  for (const auto& [id, client] : clientGroups) {
    group.Row({++groupId, Fmt("Карты клиента %d", groupId), "Карты водителей: " + client.substr(0, 70)});
    C.ExecSQL("INSERT INTO CARD_SET_ITEM (ID_GROUP, ID_CARD) SELECT :G, ID_CARD FROM CARD_GROUP_ITEM WHERE ID_GROUP = :S",
              {{"G", Variant(groupId)}, {"S", Variant(id)}});
  }
  // Two groups across clients: the first card of every third client, and
  // the online cards (a card may stand in both).
  const int fuel = ++groupId, online = ++groupId;
  group.Row({fuel, "Топливные карты", "Первая карта каждого третьего клиента"});
  group.Row({online, "Online-карты", "Карты с online-обслуживанием"});
  int lastClient = -1, clientNo = 0;
  for (const TCardRow& k : cards) {
    if (k.Client == lastClient) continue;
    lastClient = k.Client;
    if (clientNo++ % 3 == 0) member.Row({fuel, k.Id});
  }
  C.ExecSQL("INSERT INTO CARD_SET_ITEM (ID_GROUP, ID_CARD) SELECT :G, ID FROM CARD WHERE ONLINE_CARDTYPE IS NOT NULL",
            {{"G", Variant(online)}});

  // State histories, PIN codes, holder changes and bonus purses.
  TInserter history(C, "CARD_STATE_HISTORY", {"ID", "ID_CARD", "DATEOF", "OPERATION", "ID_CLIENT", "INFO"});
  TInserter pin(C, "CARD_PIN", {"ID_CARD", "PIN_CODE"});
  TInserter holder(C, "CARD_HOLDER_HISTORY", {"ID_CARD", "DATE_FROM", "OWNER"});
  TInserter bonus(C, "CARD_BONUS_PURSE", {"ID_CARD", "BALANCE", "LIMIT_DAY"});
  const std::array<const char*, 3> blockReasons{"Утеря карты", "Заявление клиента", "Превышение лимита"};
  int historyId = 0;
  for (const TCardRow& k : cards) {
    history.Row({++historyId, k.Id, TDateTime(k.Issued), "Выдача", k.Client, "Выдана клиенту"});
    if (k.State >= 1 || R.Chance(15)) {
      const TDateTime blocked(EncodeDate(2024, R.Int(1, 11), R.Int(1, 28)) + R.Int(8, 18) / 24.0);
      history.Row({++historyId, k.Id, blocked, "Блокировка", k.Client, R.Pick(blockReasons)});
      if (k.State == 0)
        history.Row({++historyId, k.Id, TDateTime(blocked.Value + R.Int(1, 20)), "Разблокировка", k.Client,
                     "Заявление клиента"});
    }
    if (k.State == 2)
      history.Row({++historyId, k.Id, TDateTime(EncodeDate(2024, 12, 31)), "Изъятие", k.Client, "Окончание договора"});
    pin.Row({k.Id, R.Digits(4)});
    if (k.Owner.find_first_not_of(" ") != std::string::npos && R.Chance(20)) {
      holder.Row({k.Id, TDateTime(k.Issued), PersonName(R)});
      holder.Row({k.Id, TDateTime(EncodeDate(2024, R.Int(2, 11), R.Int(1, 28))), k.Owner});
    }
    if (R.Chance(30)) bonus.Row({k.Id, R.Int(0, 500000) / 100.0, R.Chance(80) ? 1000.0 : 0.0});
  }
}

ZK_DEMO_STEP("40_card_reports", CardReportsDemo);

}  // namespace
