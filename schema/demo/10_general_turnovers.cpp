// Demo data of the general turnover reports beyond the base centre: every
// client gets an invoice per month for its servicings and returns of that
// month, issued on the month's last day, up to October; the transactions
// of the last two months stay without an invoice.
#include <map>
#include <utility>

#include "DemoSupport.h"

namespace {

void GeneralTurnoversDemo(TDemoContext& context) {
  IDBConnection& c = context.C;
  // (client, month) -> the transactions of that month.
  std::map<std::pair<int, int>, std::vector<int>> months;
  std::map<std::pair<int, int>, TDateTime> lastDay;
  auto rows = c.OpenQuery("SELECT ID, ID_CLIENT, DATEOF FROM TRN WHERE OPERATION IN (1, 4) ORDER BY ID");
  while (rows->Next()) {
    const TDateTime date = rows->Value(2).AsDouble();
    int year, month, day;
    DecodeDate(date, year, month, day);
    if (month > 10) continue;
    const std::pair<int, int> key{rows->Value(1).AsInteger(), year * 100 + month};
    months[key].push_back(rows->Value(0).AsInteger());
    lastDay[key] = EndOfTheMonth(date);
  }
  rows.reset();
  TInserter invoice(c, "INVOICE", {"ID", "ID_CLIENT", "NUM", "DATEOF"});
  TInserter covered(c, "INVOICE_TRN", {"ID_INVOICE", "ID_TRN"});
  int id = 0;
  for (const auto& [key, transactions] : months) {
    ++id;
    invoice.Row({id, key.first, Fmt("%d/%02d-%03d", key.second / 100 % 100, key.second % 100, key.first),
                 std::floor(lastDay[key].Value)});
    for (int trn : transactions) covered.Row({id, trn});
  }
  (void)context.R;
}

}  // namespace

ZK_DEMO_STEP("10_general_turnovers", GeneralTurnoversDemo);
