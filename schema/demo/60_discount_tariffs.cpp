// Demo data of the discount tariffs (RebateDesk): three tariffs over the
// servicings of the demo centre.
//
// "Объем топлива" measures the client's litres of the month before the
// period (intervals with a gap), compensates per unit price, and has every
// item kind: an amount for any service, percents for diesel, a fixed price
// for the car wash, no compensation for parking, an outlet of its own with
// only the additional discount, the partner's outlet cancelled and an
// outlet group with a markup-guarded amount; it has a time correction for
// the night, additional discounts and a minimum price. "Стоимость
// обслуживаний" measures the cost of three months by service over all its
// clients (a client group among them), and holds two of the centre's
// outlets that the first tariff holds too. "Тариф отмены" cancels what the
// processing centre gave. The compensation itself is left to the run.
#include <algorithm>

#include "DemoSupport.h"

namespace {

std::vector<int> Ids(IDBConnection& C, const char* Sql) {
  std::vector<int> ids;
  auto rows = C.OpenQuery(Sql);
  while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
  return ids;
}

double Scalar(IDBConnection& C, const std::string& Sql) {
  const Variant v = C.Scalar(Sql);
  return v.IsEmptyOrNull() ? 0 : v.AsDouble();
}

void DiscountTariffsDemo(TDemoContext& context) {
  IDBConnection& C = context.C;
  const std::vector<int> firms = Ids(C, "SELECT ID FROM CLIENT WHERE WHO = 1 ORDER BY ID");
  const std::vector<int> persons = Ids(C, "SELECT ID FROM CLIENT WHERE WHO = 0 ORDER BY ID");
  const std::vector<int> ownOutlets =
      Ids(C, "SELECT p.ID_POS FROM POS p JOIN EMITENT e ON e.ID = p.ID_EMITENT WHERE e.IS_OWN = 1 ORDER BY p.ID_POS");
  const int own = static_cast<int>(Scalar(C, "SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1"));
  const int partner = static_cast<int>(Scalar(C, "SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 0"));
  const int partnerOutlet =
      partner > 0 ? static_cast<int>(Scalar(C, Fmt("SELECT MIN(ID_POS) FROM POS WHERE ID_EMITENT = %d", partner))) : 0;
  const int posGroup = static_cast<int>(Scalar(C, "SELECT MAX(ID) FROM POS_GROUP"));
  const int firmGroup = static_cast<int>(Scalar(C, "SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 1"));
  if (firms.size() < 4 || ownOutlets.size() < 2) return;

  TInserter param(C, "DTARIF_PARAM", {"ID_DTARIF_PARAM", "NAME", "DESCRIPTION", "PERIOD_FINISH", "PERIOD_LENGTH",
                                      "PERIOD_MEASUREMENT", "ESTIMATE_SUMPRICE", "WITH_DPOS", "WITH_DBASE",
                                      "SUM_CLIENT", "DIVIDE_BY_SERVICE"});
  param.Row({1, "Литры за месяц", "Объем топлива за прошлый месяц", "MSPR", 1, "M", 0, 0, 0, 0, 0});
  param.Row({2, "Стоимость за квартал", "Стоимость по услугам за три месяца", "EPR", 3, "M", 1, 1, 0, 1, 1});
  TInserter value(C, "DTARIF_PARAM_VAL",
                  {"ID_DTARIF_PARAM_VAL", "ID_DTARIF_PARAM", "SERVICE_ID", "MIN_VAL", "MAX_VAL", "CLIENT_VAL"});
  value.Row({1, 1, Variant::Null(), 0, 100, -0.2});
  value.Row({2, 1, Variant::Null(), 100, 300, -0.5});
  value.Row({3, 1, Variant::Null(), 500, Variant::Null(), -1.0});  // 300..500 is a gap
  value.Row({4, 2, 2, 0, 5000, -1});
  value.Row({5, 2, 2, 5000, Variant::Null(), -2});
  value.Row({6, 2, 3, 0, 1000, -0.5});
  value.Row({7, 2, 3, 2000, Variant::Null(), -1.5});
  value.Row({8, 2, 5, 0, Variant::Null(), -1});
  TInserter link(C, "DTARIF_PARAM_SRV", {"ID_PARAM_LINK", "ID_DTARIF_PARAM", "ID_SERVICE"});
  link.Row({1, 2, 2});
  link.Row({2, 2, 3});
  link.Row({3, 2, 5});

  TInserter period(C, "DTARIF_PERIOD_PARAM", {"ID_DTARIF_PERIOD_PARAM", "NAME", "DESCRIPTION"});
  period.Row({1, "Ночные часы", "Скидка с 0 до 6 часов"});
  period.Row({2, "Праздники", "Скидка в праздничные дни"});
  TInserter periodValue(C, "DTARIF_PERIOD_PARAM_VAL", {"ID_DTARIF_PERIOD_PARAM_VAL", "ID_DTARIF_PERIOD_PARAM",
                                                       "PARAM_VAL_TYPE", "DATE_BEGIN", "DATE_END", "DAY_OF_WEEK", "VAL"});
  periodValue.Row({1, 1, "T", TDateTime(0.0), TDateTime(0.25), Variant::Null(), -1});
  periodValue.Row({2, 2, "D", TDateTime(EncodeDate(2024, 3, 8)), Variant::Null(), Variant::Null(), -2});
  // The holidays also hold a period (the May days, after the demo's servicings) and a weekday
  // (Sunday), so that every kind of value is there; the night correction keeps its hours only.
  const TDateTime mayEnd(EncodeDate(2024, 5, 10).Value + 86399.0 / 86400);
  periodValue.Row({3, 2, "P", TDateTime(EncodeDate(2024, 5, 1)), mayEnd, Variant::Null(), -3});
  periodValue.Row({4, 2, "W", Variant::Null(), Variant::Null(), 7, -1});

  TInserter tariff(C, "DTARIF", {"ID_DTARIF", "NAME", "DESCRIPTION", "COMP_ROUND", "COMP_TYPE", "COMP_SEND_SELF",
                                 "COMP_SEND_FORIENG", "ID_DTARIF_PARAM", "ID_DTARIF_PERIOD_PARAM", "CLIENT_TYPE_VAL"});
  tariff.Row({1, "Объем топлива", "Скидка по литрам прошлого месяца", "ROUNDDISC", "PRICESERV", 1, 0, 1, 1,
              Variant::Null()});
  tariff.Row({2, "Стоимость обслуживаний", "Скидка по стоимости за квартал", "ROUNDCOST", "SUMSERVICE", 1, 1, 2,
              Variant::Null(), Variant::Null()});
  tariff.Row({3, "Тариф отмены", "Отмена компенсации из ПЦ", "TRIMDISC", "ONESERVICE", 0, 0, Variant::Null(),
              Variant::Null(), "UNDF"});

  TInserter section(C, "DTARIF_SECTION", {"ID_DTARIF_SECTION", "NAME", "ID_DTARIF", "ID_DTARIF_PARAM"});
  section.Row({1, "Свои АЗС", 1, Variant::Null()});
  section.Row({2, "Партнеры", 1, Variant::Null()});
  section.Row({3, "Группа ТО", 1, Variant::Null()});
  section.Row({4, "АЗС города", 2, Variant::Null()});
  section.Row({5, "Отмена", 3, Variant::Null()});
  TInserter sectionPos(C, "DTARIF_SECTION_POS", {"ID_DTARIF_SECTION_POS", "ID_DTARIF_SECTION", "ID_DTARIF",
                                                 "ID_POS_EMITENT", "ID_POS_FILIAL", "ID_POS"});
  const int last = ownOutlets.back();
  sectionPos.Row({1, 1, 1, own, 1, last});
  if (partnerOutlet > 0) sectionPos.Row({2, 2, 1, partner, 1, partnerOutlet});
  sectionPos.Row({3, 4, 2, own, 1, ownOutlets[0]});
  sectionPos.Row({4, 4, 2, own, 1, ownOutlets[1]});
  if (posGroup > 0) {
    TInserter sectionGroup(C, "DTARIF_SECTION_GRPOS",
                           {"ID_DTARIF_SECTION_GRPOS", "ID_DTARIF_SECTION", "ID_DTARIF", "ID_POS_GR"});
    sectionGroup.Row({1, 3, 1, posGroup});
  }
  TInserter issuer(C, "DTARIF_DFLT_POS_EMITENT",
                   {"ID_DEFAULT_POS_EMITENT", "ID_DTARIF_SECTION", "ID_DTARIF", "ID_POS_EMITENT"});
  issuer.Row({1, 1, 1, own});
  if (partner > 0) issuer.Row({2, 5, 3, partner});

  TInserter item(C, "DTARIF_ITEMS", {"ID_DTARIF_ITEMS", "ID_DTARIF_SECTION", "ID_DTARIF_SECTION_POS",
                                     "ID_DTARIF_SECTION_GRPOS", "ID_SERVICE", "CLIENT_TYPE_VAL", "CLIENT_VAL", "USE_TYPE",
                                     "NO_NEGATIVE_ADD_DISC"});
  const Variant none = Variant::Null();
  item.Row({1, 1, none, none, none, "C", -0.5, 1, 0});
  item.Row({2, 1, none, none, 5, "P", -3, 0, 0});
  item.Row({3, 1, none, none, 7, "FP", 430, 0, 0});
  item.Row({4, 1, none, none, 9, "CL", 0, 0, 0});
  item.Row({5, 1, 1, none, none, "P", -5, 2, 0});
  if (partnerOutlet > 0) item.Row({6, 2, 2, none, none, "UNDA", 0, 0, 0});
  if (posGroup > 0) {
    item.Row({7, 3, none, 1, 2, "C", 0.4, 1, 1});
    item.Row({8, 3, none, none, none, "UNDS", 0, 0, 0});
  }
  item.Row({9, 4, none, none, none, "P", -1, 0, 0});
  item.Row({10, 4, 3, none, 3, "P", -2, 1, 0});
  item.Row({11, 5, none, none, none, "UNDF", 0, 0, 0});

  // Clients: the first firms and a private person in the first tariff (the
  // fourth firm suspended); two firms and a firm group in the second.
  TInserter client(C, "DTARIF_CLIENT", {"ID_DTARIF_CLIENT", "ID_DTARIF", "ID_CLIENT", "WHO", "ACTIVE"});
  int linkId = 0;
  for (size_t i = 0; i < 4; ++i) client.Row({++linkId, 1, firms[i], 2, i == 3 ? 0 : 1});
  if (!persons.empty()) client.Row({++linkId, 1, persons[0], 3, 1});
  for (size_t i = 4; i < std::min<size_t>(6, firms.size()); ++i) client.Row({++linkId, 2, firms[i], 2, 1});
  TInserter addItem(C, "DTARIF_ADD_ITEMS", {"ITEM_ID", "ID_DTARIF_CLIENT", "DTARIF_VALUE", "TARIF_TYPE"});
  addItem.Row({1, 1, -2, "P"});
  addItem.Row({2, 2, -0.3, "C"});
  if (firmGroup > 0) {
    TInserter group(C, "DTARIF_GROUP_CLNT", {"ID_DTARIF_GROUP_CLNT", "ID_DTARIF", "ID_GROUP", "WHO", "ACTIVE"});
    group.Row({1, 2, firmGroup, 2, 1});
  }

  // Minimum prices a little under the usual client price.
  TInserter limit(C, "DTARIF_SRV_LIMIT", {"ID_DTARIF", "ID_SERVICE", "PRICE_LIMIT"});
  auto usual = [&C](int Service) {
    return Scalar(C, Fmt("SELECT MIN(BEFORE_PRICE) FROM TRN WHERE ID_SERVICE = %d AND OPERATION = 1", Service));
  };
  auto cents = [](double v) { return Money(RoundCents(v)); };
  if (double p = usual(5); p > 0) limit.Row({1, 5, cents(p * 0.985)});
  if (double p = usual(3); p > 0) limit.Row({2, 3, cents(p * 0.995)});
}

}  // namespace

ZK_DEMO_STEP("60_discount_tariffs", DiscountTariffsDemo);
