// Demo data of the general turnover reports beyond the base centre: every
// client gets an invoice per month for its servicings and returns of that
// month, issued on the month's last day, up to October (the transactions
// of the last two months stay without an invoice); every second firm that
// is a client proper has the first consignee receive its fuel.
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
                 TDateTime(std::floor(lastDay[key].Value))});
    for (int trn : transactions) covered.Row({id, trn});
  }
  auto consignee = c.OpenQuery("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1 AND CLIENTTYPE = 1");
  const Variant receiver = consignee->Next() ? consignee->Value(0) : Variant();
  consignee.reset();
  if (!receiver.IsNull()) {
    TInserter link(c, "CLIENT_CONSIGNEE", {"ID_CLIENT", "ID_CONSIGNEE"});
    auto firms = c.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1 AND CLIENTTYPE = 0 ORDER BY ID");
    for (int n = 0; firms->Next(); ++n)
      if (n % 2 == 1) link.Row({firms->Value(0), receiver});
  }
  (void)context.R;
}

}  // namespace

ZK_DEMO_STEP("10_general_turnovers", GeneralTurnoversDemo);
