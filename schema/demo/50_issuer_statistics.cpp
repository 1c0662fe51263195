// Demo data of the issuer reports: mutual servicing with the partner
// issuers and issuer groups.
//
// Every partner gets an outlet when it has none, and a share of the
// servicings of 2024 moves to the partners' outlets (the centre's cards
// served by partners), so that the partners and the reconciliation letter
// have figures; each partner may be served at every outlet of the centre.
// Two issuer groups: the partners, and every issuer with the centre's first
// firm as the group's firm.
#include <algorithm>

#include "DemoSupport.h"

namespace {

struct TPartner {
  int Id = 0;
  int Outlet = 0;     // ID_POS of its outlet
  int Workline = 0;   // the outlet's terminal shift of 2024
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
  const int currency = MaxOf(C, "SELECT MIN(ID) FROM CURRENCY");
  int nextWorkline = MaxOf(C, "SELECT COALESCE(MAX(ID), 0) FROM WORKLINE");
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
  }

  // Every sixth servicing of 2024 at the centre's outlets moves to a
  // partner's outlet: the same card, client and sums, so every balance
  // stays as it was.
  std::vector<int> moved;
  {
    auto rows = C.OpenQuery("SELECT t.ID FROM TRN t JOIN EMITENT e ON e.ID = t.ID_EMITENT "
                            "WHERE t.OPERATION = 1 AND e.IS_OWN = 1 AND t.DATEOF >= :B AND t.DATEOF < :E ORDER BY t.ID",
                            {{"B", yearBegin}, {"E", TDateTime(EncodeDate(2025, 1, 1))}});
    for (int i = 0; rows->Next(); ++i)
      if (i % 6 == 0) moved.push_back(rows->Value(0).AsInteger());
  }
  if (!partners.empty()) {
    auto move = C.Prepare("UPDATE TRN SET ID_EMITENT = :E, ID_POS = :P, NUM_TERMINAL = 1, ID_WORKLINE = :W WHERE ID = :ID");
    for (size_t i = 0; i < moved.size(); ++i) {
      const TPartner& p = partners[i % partners.size()];
      move->Bind("E", Variant(p.Id));
      move->Bind("P", Variant(p.Outlet));
      move->Bind("W", Variant(p.Workline));
      move->Bind("ID", Variant(moved[i]));
      move->Execute();
    }
  }

  // Each partner's cards may be served at every outlet of the centre from the start of 2024.
  TInserter allow(C, "EMITENT_ALLOW_POS", {"ID_EMITENT", "POS_ID_EMITENT", "ID_POS", "DATE_OF"});
  std::vector<std::pair<int, int>> ownOutlets;
  {
    auto rows = C.OpenQuery("SELECT p.ID_EMITENT, p.ID_POS FROM POS p JOIN EMITENT e ON e.ID = p.ID_EMITENT "
                            "WHERE e.IS_OWN = 1 ORDER BY p.ID_EMITENT, p.ID_POS");
    while (rows->Next()) ownOutlets.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
  }
  for (const TPartner& p : partners)
    for (const auto& [issuer, outlet] : ownOutlets) allow.Row({p.Id, issuer, outlet, yearBegin});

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
