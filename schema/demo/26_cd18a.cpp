// ClientDesk's client documents' part of the demo centre: acts, invoices
// and reconciliation acts given to the clients in work month by month
// around the first half of 2024 (sometimes two of a kind in one month),
// each formed, sent with a register, returned signed or resent; and the
// clients' postal addresses (some have two, some no postal code).
#include <string>
#include <vector>

#include "DemoSupport.h"

namespace {

void ClientDocumentsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  TInserter type(C, "CLIENT_DOC_TYPE", {"ID", "NAME"});
  const char* names[] = {"Акт сдачи-приемки", "Счет-фактура", "Акт сверки"};
  for (int id = 1; id <= 3; ++id) type.Row({id, names[id - 1]});

  std::vector<std::pair<int, std::string>> clients;
  {
    auto rows = C.OpenQuery("SELECT ID, COALESCE(ADRESS, '') FROM CLIENT WHERE IN_WORK = 1 ORDER BY ID");
    while (rows->Next()) clients.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsString());
  }
  TInserter doc(C, "CLIENT_DOC", {"ID", "ID_CLIENT", "ID_TYPE", "DOC_NUMBER", "DOC_DATEOF", "ID_STATUS", "ID_REESTR",
                                  "REGISTER_DT", "RETURN_DT"});
  int docId = 0, reestr = 100;
  for (const auto& [client, address] : clients) {
    if (!X.R.Chance(80)) continue;
    for (int kind = 1; kind <= 3; ++kind) {
      if (kind > 1 && !X.R.Chance(60)) continue;
      for (int month = 12; month <= 18; ++month) {
        if (!X.R.Chance(70)) continue;
        const int count = X.R.Chance(15) ? 2 : 1;
        for (int k = 0; k < count; ++k) {
          const int year = month > 12 ? 2024 : 2023, m = month > 12 ? month - 12 : month;
          const TDateTime dated(EncodeDate(year, m, X.R.Int(1, 28)).Value + X.R.Int(9 * 60, 18 * 60) / 1440.0);
          const int status = X.R.Int(1, 4);
          const TDateTime registered(dated.Value + X.R.Int(1, 5));
          ++docId;
          doc.Row({docId, client, kind, std::to_string(1000 + docId), dated, status,
                   status >= 2 ? Variant(++reestr) : Variant::Null(),
                   status >= 2 ? Variant(registered) : Variant::Null(),
                   status == 3 ? Variant(TDateTime(registered.Value + X.R.Int(3, 25))) : Variant::Null()});
        }
      }
    }
  }

  TInserter post(C, "CLIENT_POST_ADDRESS", {"ID", "ID_CLIENT", "ZIP", "ADDRESS"});
  const char* streets[] = {"ул. Лесная", "пр-т Мира", "ул. Заводская", "Садовая ул."};
  int postId = 0;
  for (const auto& [client, address] : clients) {
    if (!X.R.Chance(85)) continue;
    const int count = X.R.Chance(25) ? 2 : 1;
    for (int k = 0; k < count; ++k) {
      ++postId;
      const std::string text = k == 0 && !address.empty()
                                   ? address
                                   : Fmt("г. Москва, %s, д. %d, офис %d", streets[X.R.Int(0, 3)], X.R.Int(1, 120),
                                         X.R.Int(1, 40));
      post.Row({postId, client, X.R.Chance(80) ? Variant(X.R.Digits(6)) : Variant::Null(), text});
    }
  }
}

}  // namespace

ZK_DEMO_STEP("26_cd18a", ClientDocumentsDemo);
