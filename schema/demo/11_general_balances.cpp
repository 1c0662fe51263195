// The general balance reports' part of the demo centre: the city of the
// centre's issuer, the bank side of
// every payment (the day the bank credited it, its purpose, the client's
// payment order for the non-cash ones) and postponed top-ups and write-offs
// of clients' money accounts over 2024.
#include <vector>

#include "DemoSupport.h"

namespace {

struct TPaymentRow {
  int Id;
  TDateTime Date;
  int PayType;
  std::string Number;
};

void GeneralBalancesDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  std::vector<TPaymentRow> payments;
  {
    auto rows = C.OpenQuery("SELECT ID, DATEOF, ID_PAY, DOC_NUM FROM PAYMENT ORDER BY ID");
    while (rows->Next())
      payments.push_back({rows->Value(0).AsInteger(), TDateTime(rows->Value(1).AsDouble()), rows->Value(2).AsInteger(),
                          rows->Value(3).AsString()});
  }
  // The city of the centre's own issuer, as its acts name it.
  {
    const std::string address =
        C.Scalar("SELECT ADDRESS FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)").AsString();
    std::string city = address.substr(0, address.find(','));
    if (city.rfind("г. ", 0) == 0) city = city.substr(std::string("г. ").size());
    TInserter setting(C, "SETTING", {"NAME", "VALUE"});
    setting.Row({"EMITENT_CITY", city});
  }
  std::vector<int> clients;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE IN_WORK = 1 ORDER BY ID");
    while (rows->Next()) clients.push_back(rows->Value(0).AsInteger());
  }

  // Cash comes in with the purpose "Наличные"; a bank payment names the contract
  // and, three times in four, the client's payment order of a day or three
  // before.
  TInserter doc(C, "PAYMENT_DOC", {"ID_PAYMENT", "FROM_BANK", "DESCRIPTION", "ORDER_NUM", "ORDER_DATE"});
  for (const TPaymentRow& p : payments) {
    const bool cash = p.PayType == 2;
    const double day = std::floor(p.Date.Value);
    const bool order = !cash && X.R.Chance(75);
    doc.Row({p.Id, TDateTime(day + X.R.Int(0, 1)), cash ? "Наличные" : "Оплата по договору",
             order ? Variant(p.Number) : Variant::Null(),
             order ? Variant(TDateTime(day - X.R.Int(1, 3))) : Variant::Null()});
  }

  TInserter postponed(C, "POSTPONED_OPERATION", {"ID", "ID_CLIENT", "DATEOF", "KIND", "STATE", "AMOUNT"});
  int id = 0;
  for (int client : clients)
    for (int k = X.R.Int(0, 3); k > 0; --k)
      postponed.Row({++id, client,
                     TDateTime(EncodeDate(2024, X.R.Int(1, 12), X.R.Int(1, 28)).Value + X.R.Int(9 * 60, 18 * 60) / 1440.0),
                     X.R.Chance(70) ? 0 : 1, X.R.Int(0, 3), X.R.Int(10, 200) * 100.0});
}

}  // namespace

ZK_DEMO_STEP("11_general_balances", GeneralBalancesDemo);
