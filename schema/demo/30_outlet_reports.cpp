// Demo data of the outlet reports: the outlet groups' firms, contracts and
// addresses, and the outlet window's lists whose marks the server keeps.
#include "DemoSupport.h"

namespace {

constexpr const char* OutletReportsService = "70EC556C-1905-4291-ADC1-A6BFFE9D232E";

void OutletReportsDemo(TDemoContext& d) {
  std::vector<int> emitents;
  {
    auto rows = d.C.OpenQuery("SELECT ID FROM EMITENT ORDER BY ID", {});
    while (rows->Next()) emitents.push_back(rows->Value(0).AsInteger());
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
    const bool firm = i % 4 != 3 && !emitents.empty();
    info.Row({group, Fmt("Торговые точки группы %d", group),
              firm ? Variant(emitents[i % emitents.size()]) : Variant::Null(),
              firm ? Variant(Fmt("ТО-%d/%02d", group, 20 + d.R.Int(0, 4))) : Variant::Null(),
              Fmt("group%d@demo.ru", group), d.R.Chance(50) ? 1 : 0});
  }
  TInserter rcheck(d.C, "RCHECK_QUERY", {"GUID_SERVICE", "NAME_QUERY"});
  for (const char* query : {"OraQuery1", "V_POSGROUP"}) rcheck.Row({OutletReportsService, query});
}

}  // namespace

ZK_DEMO_STEP("30_outlet_reports", OutletReportsDemo);
