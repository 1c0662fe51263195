// Demo data of the issuer reports: mutual servicing with the partner
// issuers and issuer groups.
//
// Every partner gets an outlet when it has none, and a client firm of its
// own with one card. A share of the centre's servicings of 2024 is repeated
// at the partners' outlets (the centre's cards served by partners) and with
// the partner's card at the centre's outlets (partners' cards served by the
// centre), so that the reconciliation letter and the allowed outlets have
// figures. Two issuer groups: the partners, and every issuer with the
// centre's first firm as the group's firm.
#include <algorithm>

#include "DemoSupport.h"

namespace {

struct TPartner {
  int Id = 0;
  int Outlet = 0;     // ID_POS of its outlet
  int Workline = 0;   // the outlet's terminal shift of 2024
  int Client = 0;
  int Card = 0;
};

int MaxOf(IDBConnection& C, const char* Sql) { return C.Scalar(Sql).AsInteger(); }

void IssuerStatisticsDemo(TDemoContext& context) {
  IDBConnection& C = context.C;
  std::vector<TPartner> partners;
  {
    auto rows = C.OpenQuery("SELECT ID FROM EMITENT WHERE IS_OWN = 0 ORDER BY ID");
    while (rows->Next()) partners.push_back({rows->Value(0).AsInteger()});
  }
  TInserter pos(C, "POS", {"ID_EMITENT", "ID_FILIALA", "ID_POS", "NAME", "ADRES", "E_MAIL", "ID_CURRENCY",
                           "USE_ALTERN_MEASUREMENT"});
  TInserter terminal(C, "TERMINAL", {"ID_EMITENT", "ID_FILIAL", "ID_POS", "NUM_TERMINAL", "NAME"});
  TInserter workline(C, "WORKLINE", {"ID", "ID_EMITENT", "ID_POS", "NUM_TERMINAL", "DATE_OPEN", "DATE_CLOSE", "NAME"});
  TInserter client(C, "CLIENT", {"ID", "WHO", "ID_EMITENT", "ID_FILIAL", "NAME", "NAME_FOR_REPORT", "ADRESS", "DOGOVOR",
                                 "INN", "IN_WORK", "CLIENTTYPE"});
  TInserter card(C, "CARD", {"ID", "GRAFNUM", "ELNUM", "ID_CLIENT", "OWNER", "STATE", "CARDTYPE", "DATA_VYDACHI"});
  const int currency = MaxOf(C, "SELECT MIN(ID) FROM CURRENCY");
  int nextWorkline = MaxOf(C, "SELECT COALESCE(MAX(ID), 0) FROM WORKLINE");
  int nextClient = MaxOf(C, "SELECT COALESCE(MAX(ID), 0) FROM CLIENT");
  int nextCard = MaxOf(C, "SELECT COALESCE(MAX(ID), 0) FROM CARD");
  const TDateTime yearBegin(EncodeDate(2024, 1, 1)), yearEnd(EncodeDate(2024, 12, 31));
  for (TPartner& p : partners) {
    const Variant outlet = C.Scalar("SELECT MIN(ID_POS) FROM POS WHERE ID_EMITENT = :E", {{"E", p.Id}});
    if (outlet.IsEmptyOrNull()) {
      p.Outlet = 1;
      pos.Row({p.Id, 1, 1, Fmt("АЗС партнера %d", p.Id), Fmt("г. Тверь, ул. Партнерская, д. %d", p.Id),
               Fmt("pos%d@emitent%d.ru", 1, p.Id), currency, 0});
      terminal.Row({p.Id, 1, 1, 1, "Терминал 1"});
    } else {
      p.Outlet = outlet.AsInteger();
      if (C.Scalar("SELECT COUNT(*) FROM TERMINAL WHERE ID_EMITENT = :E AND ID_POS = :P AND NUM_TERMINAL = 1",
                   {{"E", p.Id}, {"P", p.Outlet}})
              .AsInteger() == 0)
        terminal.Row({p.Id, 1, p.Outlet, 1, "Терминал 1"});
    }
    p.Workline = ++nextWorkline;
    workline.Row({p.Workline, p.Id, p.Outlet, 1, yearBegin, yearEnd, Fmt("Смена 2024 АЗС партнера %d", p.Id)});
    p.Client = ++nextClient;
    const std::string name = Fmt("ООО «Клиент партнера %d»", p.Id);
    client.Row({p.Client, 1, p.Id, 1, name, name, Fmt("г. Тверь, ул. Партнерская, д. %d", p.Id + 10),
                Fmt("№ %d/24", p.Client), context.R.Digits(10), 1, 0});
    p.Card = ++nextCard;
    card.Row({p.Card, Fmt("782699%010d", p.Card), Fmt("%08X", static_cast<unsigned>(context.R.Next())), p.Client,
              "Водитель партнера", 0, 1, TDateTime(EncodeDate(2023, 12, 1))});
  }

  // The centre's servicings of 2024 at its own outlets, in order.
  struct TServicing {
    std::vector<Variant> Values;
  };
  const char* const columns[] = {"DATEOF", "OPERATION", "ID_CARD", "ID_CLIENT", "ID_EMITENT", "ID_POS",
                                 "NUM_TERMINAL", "ID_WORKLINE", "ID_SERVICE", "ID_PAY", "ID_TARIFF", "IS_FIX_PRICE",
                                 "IS_ONLINE", "AMOUNT", "BEFORE_PRICE", "AFTER_PRICE", "BEFORE_SUMPRICE",
                                 "AFTER_DISCOUNT", "AFTER_SUMPRICE", "POS_PRICE", "POS_SUMPRICE", "ID_CURRENCY",
                                 "POS_PRICE_IN_CURRENCY", "POS_SUM_IN_CURRENCY"};
  std::string list;
  for (const char* c : columns) list += ", t." + std::string(c);
  std::vector<TServicing> servicings;
  {
    auto rows = C.OpenQuery("SELECT " + list.substr(2) +
                                " FROM TRN t JOIN EMITENT e ON e.ID = t.ID_EMITENT JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                                "WHERE t.OPERATION = 1 AND e.IS_OWN = 1 AND c.ID_EMITENT = t.ID_EMITENT "
                                "AND t.DATEOF >= :B AND t.DATEOF < :E ORDER BY t.ID",
                            {{"B", yearBegin}, {"E", TDateTime(EncodeDate(2025, 1, 1))}});
    while (rows->Next()) {
      TServicing s;
      for (int i = 0; i < rows->ColumnCount(); ++i) s.Values.push_back(rows->Value(i));
      servicings.push_back(std::move(s));
    }
  }
  if (partners.empty() || servicings.empty()) return;
  std::string names = "ID", binds = ":ID";
  for (const char* c : columns) {
    names += std::string(", ") + c;
    binds += std::string(", :") + c;
  }
  auto trn = C.Prepare("INSERT INTO TRN (" + names + ") VALUES (" + binds + ")");
  int nextTrn = MaxOf(C, "SELECT COALESCE(MAX(ID), 0) FROM TRN");
  enum { ID_CARD = 2, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE };
  for (size_t i = 0; i < servicings.size(); ++i) {
    const TPartner& p = partners[i % partners.size()];
    std::vector<Variant> v = servicings[i].Values;
    if (i % 6 == 0) {  // the centre's card at the partner's outlet
      v[ID_EMITENT] = p.Id;
      v[ID_POS] = p.Outlet;
      v[NUM_TERMINAL] = 1;
      v[ID_WORKLINE] = p.Workline;
    } else if (i % 6 == 3) {  // the partner's card at the centre's outlet
      v[ID_CARD] = p.Card;
      v[ID_CLIENT] = p.Client;
    } else {
      continue;
    }
    trn->Bind("ID", Variant(++nextTrn));
    for (size_t k = 0; k < v.size(); ++k) trn->Bind(columns[k], v[k]);
    trn->Execute();
  }

  TInserter group(C, "EMITENT_GROUP", {"ID", "NAME", "DESCRIPTION", "ID_FIRM"});
  TInserter item(C, "EMITENT_GROUP_ITEM", {"ID_GROUP", "ID_EMITENT"});
  const Variant firm = C.Scalar("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1");
  group.Row({1, "Партнеры", "Эмитенты-партнеры центра", Variant::Null()});
  group.Row({2, "Все эмитенты", "Центр и его партнеры", firm});
  auto issuers = C.OpenQuery("SELECT ID, IS_OWN FROM EMITENT ORDER BY ID");
  std::vector<std::pair<int, int>> rows;
  while (issuers->Next()) rows.emplace_back(issuers->Value(0).AsInteger(), issuers->Value(1).AsInteger());
  for (const auto& [id, own] : rows) {
    if (own == 0) item.Row({1, id});
    item.Row({2, id});
  }
}

}  // namespace

ZK_DEMO_STEP("50_issuer_statistics", IssuerStatisticsDemo);
