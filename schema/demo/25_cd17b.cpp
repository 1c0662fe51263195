// ClientDesk's client documents in the demo centre: the first persons of
// most firms (their general director and chief accountant sign the
// reconciliation act for them) and the external signer who signs the act
// for the centre where a client has no signer chosen; the firms' bank
// requisites, the employees' names as documents sign them and how the goods
// release form books each service, the month limits of the cards and the
// contracts under which firms bought their fixed-price balances.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoSupport.h"

namespace {

const std::array<const char*, 6> Surnames{"Волков", "Зайцев", "Никитин", "Соколов", "Лебедев", "Морозов"};
const std::array<const char*, 6> Initials{"А. В.", "И. С.", "П. Н.", "Е. А.", "Д. М.", "О. К."};

void ClientDocumentsDemo(TDemoContext& X) {
  IDBConnection& C = X.C;
  TInserter setting(C, "SETTING", {"NAME", "VALUE"});
  setting.Row({"EXT_SIGN_FOR_NEW_CLIENTS", "1"});
  setting.Row({"POSITION_EXT_SIGN", "Представитель по доверенности"});
  setting.Row({"FIO_EXT_SIGN", "Ковалев Н. П."});
  setting.Row({"REASON_EXT_SIGN", "Доверенность № 12 от 10.01.2024"});

  std::vector<int> firms;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1 ORDER BY ID");
    while (rows->Next()) firms.push_back(rows->Value(0).AsInteger());
  }
  TInserter person(C, "CLIENT_FIRST_PERSON", {"ID_CLIENT", "GENDIRPOS", "GENDIRFIO", "MAINBUHPOS", "MAINBUHFIO"});
  for (int firm : firms) {
    if (X.R.Chance(75))
      person.Row({firm, X.R.Chance(70) ? "Генеральный директор" : "Директор",
                  std::string(X.R.Pick(Surnames)) + " " + X.R.Pick(Initials), "Главный бухгалтер",
                  std::string(X.R.Pick(Surnames)) + "а " + X.R.Pick(Initials)});
  }

  TInserter bank(C, "CLIENT_BANK", {"ID_CLIENT", "SETT_ACC", "BANK_NAME", "CORR_ACC"});
  const std::array<const char*, 3> banks{"ПАО «Северный банк»", "АО «Торговый кредит»", "ООО «Банк Развития»"};
  for (int firm : firms)
    bank.Row({firm, "40702810" + X.R.Digits(12), X.R.Pick(banks), "30101810" + X.R.Digits(12)});

  // Last name and initials from "Last First Patronymic".
  TInserter shortName(C, "EMPLOYE_SHORT_NAME", {"ID_CHELOVEKA", "LAST_NAME", "INITIALS"});
  {
    auto rows = C.OpenQuery("SELECT ID_CHELOVEKA, F_I_O FROM EMPLOYE ORDER BY ID_CHELOVEKA");
    std::vector<std::pair<int, std::string>> people;
    while (rows->Next()) people.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsString());
    for (const auto& [id, name] : people) {
      std::vector<std::string> words;
      for (size_t at = 0; at < name.size();) {
        const size_t blank = name.find(' ', at);
        const size_t end = blank == std::string::npos ? name.size() : blank;
        if (end > at) words.push_back(name.substr(at, end - at));
        at = end + 1;
      }
      if (words.empty()) continue;
      std::string initials;
      for (size_t i = 1; i < words.size(); ++i) {
        // The first letter (two bytes for a Cyrillic one).
        const size_t len = (static_cast<unsigned char>(words[i][0]) & 0x80) ? 2 : 1;
        initials += (initials.empty() ? "" : " ") + words[i].substr(0, len) + ".";
      }
      shortName.Row({id, words[0], initials});
    }
  }

  // Kinds: 1 oil products, 2 gas, 3 goods, 4 services, 5 travel fees.
  TInserter accounting(C, "SERVICE_ACCOUNTING", {"ID_SERVICE", "ID_TYPE", "BUX_NAME", "VAT", "IS_PHYSIC"});
  {
    auto rows = C.OpenQuery("SELECT ID, NAME, MEASUREMENT FROM SERVICE WHERE IS_MONEY = 0 ORDER BY ID");
    std::vector<std::tuple<int, std::string, std::string>> services;
    while (rows->Next())
      services.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsString(), rows->Value(2).AsString());
    for (const auto& [id, name, unit] : services) {
      const bool gas = name.find("Газ") != std::string::npos;
      const int type = gas ? 2 : unit == "л" ? 1 : name.find("Мойка") != std::string::npos ? 4
                                            : name.find("Стоянка") != std::string::npos ? 5 : 3;
      accounting.Row({id, type, (type <= 2 ? "Нефтепродукт " : "") + name, 20, type <= 3 ? 1 : 0});
    }
  }

  // Card limits: per fuel, joint over several fuels, on the money purse.
  TInserter limit(C, "CARD_LIMIT_SET", {"ID", "ID_CARD", "KIND_LIMIT", "TYPE_LIMIT", "ID_SERVICE", "LIMIT_VALUE",
                                        "IS_PURSE"});
  std::vector<int> cards;
  {
    auto rows = C.OpenQuery("SELECT ID FROM CARD ORDER BY ID");
    while (rows->Next()) cards.push_back(rows->Value(0).AsInteger());
  }
  int limitId = 0;
  for (int card : cards) {
    if (X.R.Chance(60)) {
      const int first = X.R.Int(2, 5);
      for (int service = first; service <= std::min(first + X.R.Int(0, 1), 6); ++service)
        limit.Row({++limitId, card, 1, 1, service, X.R.Int(10, 50) * 10.0, 0});
    }
    if (X.R.Chance(35)) {
      const double value = X.R.Int(20, 60) * 1000.0;
      const int last = X.R.Int(3, 5);
      for (int service = 2; service <= last; ++service) limit.Row({++limitId, card, 0, 2, service, value, 0});
    }
    if (X.R.Chance(30)) limit.Row({++limitId, card, 1, 2, 1, X.R.Int(5, 30) * 1000.0, 1});
  }

  // Fixed-price contracts: the balances a firm bought in 2023 under one
  // contract, those of 2024 under another; every kind of prepayment.
  struct TBalance {
    int Client;
    std::string Guid;
    TDateTime Date;
    double Sum;
  };
  std::vector<TBalance> balances;
  {
    auto rows = C.OpenQuery("SELECT ID_CLIENT, LINK_GUID, DATE_RECORD, SUMMA FROM FP_BALANCE_RECORD "
                            "ORDER BY ID_CLIENT, LINK_GUID, DATE_RECORD, ID");
    while (rows->Next()) {
      const int client = rows->Value(0).AsInteger();
      const std::string guid = rows->Value(1).AsString();
      if (balances.empty() || balances.back().Client != client || balances.back().Guid != guid)
        balances.push_back({client, guid, rows->Value(2).AsDateTime(), 0.0});
      balances.back().Sum += rows->Value(3).AsDouble();
    }
  }
  // A client's balances by their date.
  std::stable_sort(balances.begin(), balances.end(), [](const TBalance& a, const TBalance& b) {
    return a.Client != b.Client ? a.Client < b.Client : a.Date.Value < b.Date.Value;
  });
  TInserter contract(C, "FP_CONTRACT", {"GUID", "ID_CLIENT", "NUM", "DATE_BEGIN", "DATE_END", "SUMMA",
                                        "PREPAYMENT_TYPE", "PAYMENT", "PAYD_SUMM"});
  TInserter item(C, "FP_CONTRACT_ITEM", {"CONTRACT_GUID", "LINK_GUID"});
  static const char hex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < balances.size();) {
    const int client = balances[i].Client;
    const int year = YearOf(balances[i].Date);
    size_t j = i;
    double sum = 0;
    while (j < balances.size() && balances[j].Client == client && YearOf(balances[j].Date) == year)
      sum += balances[j++].Sum;
    std::string guid;
    for (int k = 0; k < 32; ++k) guid += hex[X.R.Int(0, 15)];
    const int type = X.R.Int(1, 3);
    const double due = type == 1 ? 0 : type == 2 ? std::round(sum * 50) / 100 : sum;
    const double paid = std::min(sum, due + std::round(X.R.Int(0, 40) * sum) / 100);
    int y, m, d;
    DecodeDate(balances[i].Date, y, m, d);
    const TDateTime begin = EncodeDate(y, m, 1);
    contract.Row({guid, client, Fmt("ФЦ-%d/%d", client, year % 100), begin,
                  X.R.Chance(30) ? Variant::Null() : Variant(TDateTime(EncodeDate(y + 1, m, 1).Value - 1)),
                  std::round(sum * 100) / 100, type, due, paid});
    for (; i < j; ++i) item.Row({guid, balances[i].Guid});
  }
}

}  // namespace

ZK_DEMO_STEP("25_cd17b", ClientDocumentsDemo);
