// Demo data of the outlet reports: the outlet groups' firms, contracts and
// addresses, and the outlet window's lists whose marks the server keeps.
#include "DemoSupport.h"

namespace {

constexpr const char* OutletReportsService = "70EC556C-1905-4291-ADC1-A6BFFE9D232E";

struct TTerminalKey {
  int Emitent, Pos, Terminal;
};

std::vector<TTerminalKey> Terminals(TDemoContext& d) {
  std::vector<TTerminalKey> terminals;
  auto rows = d.C.OpenQuery("SELECT ID_EMITENT, ID_POS, NUM_TERMINAL FROM TERMINAL ORDER BY RID", {});
  while (rows->Next())
    terminals.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger(), rows->Value(2).AsInteger()});
  return terminals;
}

// Every terminal takes its outlet's prices, and every fourth service at a
// terminal changes its price once more in the spring; a few services are no
// longer attached to their terminal.
void TerminalTariffs(TDemoContext& d) {
  TInserter tariff(d.C, "TERMINAL_TARIFF",
                   {"ID_EMITENT", "ID_POS", "NUM_TERMINAL", "ID_SERVICE", "DATE_FROM", "PRICE", "ATTACHED"});
  const TDateTime spring = EncodeDate(2024, 4, 15);
  for (const TTerminalKey& t : Terminals(d)) {
    auto prices = d.C.OpenQuery("SELECT ID_SERVICE, DATE_FROM, PRICE FROM POS_PRICE WHERE ID_EMITENT = :E AND ID_POS = :P "
                                "ORDER BY ID_SERVICE, DATE_FROM",
                                {{"E", t.Emitent}, {"P", t.Pos}});
    int last = -1;
    double lastPrice = 0;
    bool attached = true;
    auto springChange = [&](int service) {
      if (service >= 0 && d.R.Chance(25))
        tariff.Row({t.Emitent, t.Pos, t.Terminal, service, spring, Money(RoundCents(lastPrice * 1.02)), attached ? 1 : 0});
    };
    while (prices->Next()) {
      const int service = prices->Value(0).AsInteger();
      if (service != last) {
        springChange(last);
        attached = !d.R.Chance(10);
      }
      last = service;
      lastPrice = prices->Value(2).AsDouble();
      tariff.Row({t.Emitent, t.Pos, t.Terminal, service, prices->Value(1), lastPrice, attached ? 1 : 0});
    }
    springChange(last);
  }
}

// One terminal in ten is out of work; every outlet of the own issuer locks
// the cards of one partner issuer on some of its terminals.
void LockedEmitents(TDemoContext& d, const std::vector<int>& Emitents) {
  TInserter work(d.C, "TERMINAL_WORK", {"ID_EMITENT", "ID_POS", "NUM_TERMINAL", "IN_WORK"});
  TInserter locked(d.C, "LOCKED_EMITENT", {"ID_EMITENT", "ID_POS", "NUM_TERMINAL", "ID_LOCKED_EMITENT", "CLIENT_COND"});
  const std::array<const char*, 2> conditions{"Все", "Оффлайн"};
  for (const TTerminalKey& t : Terminals(d)) {
    work.Row({t.Emitent, t.Pos, t.Terminal, d.R.Chance(10) ? 0 : 1});
    for (int emitent : Emitents)
      if (emitent != t.Emitent && d.R.Chance(60)) locked.Row({t.Emitent, t.Pos, t.Terminal, emitent, d.R.Pick(conditions)});
  }
}

void OutletReportsDemo(TDemoContext& d) {
  std::vector<int> emitents;
  {
    auto rows = d.C.OpenQuery("SELECT ID FROM EMITENT ORDER BY ID", {});
    while (rows->Next()) emitents.push_back(rows->Value(0).AsInteger());
  }
  std::vector<int> firms;
  {
    auto rows = d.C.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1 ORDER BY ID", {});
    while (rows->Next() && firms.size() < 20) firms.push_back(rows->Value(0).AsInteger());
  }
  std::vector<int> groups;
  {
    auto rows = d.C.OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID", {});
    while (rows->Next()) groups.push_back(rows->Value(0).AsInteger());
  }
  TInserter info(d.C, "POS_GROUP_INFO",
                 {"ID_GROUP", "DESCRIPTION", "ID_FIRM", "DOGOVOR", "E_MAIL", "USE_IN_EXP_INVOICE"});
  for (size_t i = 0; i < groups.size(); ++i) {
    const int group = groups[i];
    // Every fourth group has no firm of its own.
    const bool firm = i % 4 != 3 && !firms.empty();
    info.Row({group, Fmt("Торговые точки группы %d", group),
              firm ? Variant(firms[i % firms.size()]) : Variant::Null(),
              firm ? Variant(Fmt("ТО-%d/%02d", group, 20 + d.R.Int(0, 4))) : Variant::Null(),
              Fmt("group%d@demo.ru", group), d.R.Chance(50) ? 1 : 0});
  }
  TerminalTariffs(d);
  LockedEmitents(d, emitents);
  TInserter rcheck(d.C, "RCHECK_QUERY", {"GUID_SERVICE", "NAME_QUERY"});
  for (const char* query : {"OraQuery1", "V_POSGROUP"}) rcheck.Row({OutletReportsService, query});
}

}  // namespace

ZK_DEMO_STEP("30_outlet_reports", OutletReportsDemo);
