// Demo data of the issuer reports: issuer groups over the centre's issuers
// (the partners together, and every issuer with the centre's largest firm
// as the group's firm), so that every issuer report has groups to run for.
#include "DemoSupport.h"

namespace {

void IssuerStatisticsDemo(TDemoContext& context) {
  IDBConnection& C = context.C;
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
