/*
 * Fills a database with made-up fuel-card data for one year, from issuers and outlets down to
 * cards, transactions, payments and balances. GenerateDemo runs TDemoBuilder in one transaction;
 * the builder's stages share vectors of issuers, outlets and clients, so later stages need the
 * earlier ones. They draw from one seeded random stream, so an added or removed draw shifts what
 * follows. Registered demo steps run last, each with a stream of its own. A file database is built
 * under a temporary name, stamped with a version and then renamed into place; a server target is
 * filled through its connection.
 */
#include "DemoGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DateTime.h"
#include "DemoSupport.h"
#include "SchemaBuilder.h"
#include "SchemaTexts.h"
#include "SysUtils.h"

namespace {

const std::array<const char*, 10> FirmWords1{"Северный", "Восточный", "Западный", "Южный", "Центральный",
                                             "Сибирский", "Уральский", "Волжский", "Балтийский", "Донской"};
const std::array<const char*, 10> FirmWords2{"Транзит", "Логистик", "Автотранс", "Грузовоз", "Агроснаб",
                                             "Стройресурс", "Промтех", "Энергосервис", "Таксопарк", "Экспедитор"};
const std::array<const char*, 3> FirmForms{"ООО", "АО", "ЗАО"};
const std::array<const char*, 15> Surnames{"Иванов", "Петров", "Сидоров", "Смирнов", "Кузнецов",
                                           "Попов", "Васильев", "Соколов", "Михайлов", "Новиков",
                                           "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев"};
const std::array<const char*, 10> FirstNames{"Александр", "Сергей", "Дмитрий", "Андрей", "Алексей",
                                             "Максим", "Евгений", "Игорь", "Олег", "Николай"};
const std::array<const char*, 8> Patronymics{"Александрович", "Сергеевич", "Дмитриевич", "Андреевич",
                                             "Игоревич", "Николаевич", "Петрович", "Иванович"};
const std::array<const char*, 10> Cities{"Москва", "Санкт-Петербург", "Казань", "Тверь", "Ярославль",
                                         "Владимир", "Рязань", "Тула", "Калуга", "Смоленск"};
const std::array<const char*, 10> Streets{"Ленина", "Гагарина", "Мира", "Советская", "Садовая",
                                          "Лесная", "Заводская", "Московское шоссе", "Кольцевая", "Промышленная"};
// Partner issuers take these names in order without repeats, so the table's length is also the
// upper limit of their number.
const std::array<const char*, 8> PartnerNames{"Нефтьсервис", "Петролсеть", "Автонефть", "ТопливоЛайн",
                                              "Роснефтепродукт", "Газойль", "Трассойл", "Мегаойл"};

// A service's row sits at index Id - 1, and the code looks it up that way. IDs must therefore stay
// consecutive from 1.
struct TServiceDef {
  int Id;
  const char* Name;
  const char* Measurement;
  int Active;
  int PriceCents;  // a typical outlet price
  bool Fuel;
};

// ID 1 is the main service, counted in money.
const std::array<TServiceDef, 9> Services{{{1, "Рубли", "руб", 1, 100, false},
                                          {2, "АИ-92", "л", 1, 4850, true},
                                          {3, "АИ-95", "л", 1, 5230, true},
                                          {4, "АИ-98", "л", 1, 6190, true},
                                          {5, "ДТ", "л", 1, 5870, true},
                                          {6, "Газ пропан", "л", 1, 2590, true},
                                          {7, "Мойка", "шт", 1, 45000, false},
                                          {8, "Масло моторное", "шт", 0, 120000, false},
                                          {9, "Стоянка", "ч", 1, 8000, false}}};

// Also found at index Id - 1. Rate is the money of currency 1 per unit of this one: a price of
// 58.70 at 28.5 becomes 2.06.
struct TCurrencyDef {
  int Id;
  const char* Name;
  const char* Code;
  double Rate;
};
const std::array<TCurrencyDef, 3> Currencies{{{1, "Российский рубль", "RUB", 1.0},
                                              {2, "Белорусский рубль", "BYN", 28.5},
                                              {3, "Казахстанский тенге", "KZT", 0.19}}};

// Also found at index Id - 1. PercentHundredths keeps the discount an integer: 150 is 1.5 %,
// applied as (10000 - 150) / 10000.
struct TTariffDef {
  int Id;
  const char* Name;
  int PercentHundredths;
};
const std::array<TTariffDef, 4> Tariffs{{{1, "Базовый", 0}, {2, "Партнёр", 150}, {3, "Опт", 300}, {4, "Корпоративный", 500}}};

// 366 days make 52 weeks and 2 days, hence a 53rd shift, which opens on 30 December and closes in
// the next year. WorklineId builds on this number too.
constexpr int Weeks = 53;  // shifts per terminal: one a week of the year
constexpr int OwnEmitent = 1;
const char* const GeneralReportsService = "0F572AB2-72DA-11D6-B3C3-008048B74763";

// The map lives inside the function so that it exists at the first use, even when a registrar in
// another source file is constructed before this one's statics. Being ordered, it runs the steps
// by name, not by link order.
std::map<std::string, TDemoStep>& DemoSteps() {
  static std::map<std::string, TDemoStep> steps;
  return steps;
}

// FirstTerminal is the count of terminals made before this outlet, over all issuers; WorklineId
// needs that running index, not the number within the outlet.
struct TOutlet {
  int Emitent, Pos, Filial, Currency, FirstTerminal, Terminals;
  std::array<int64_t, Services.size()> Price[2];  // first and second half of the year, cents
};

// Outlets holds indexes into FOutlets, not outlet numbers, and may name one outlet twice.
// FixService 0 means no fixed price and matches no service, since IDs begin at 1.
struct TClient {
  int Id, Who, Tariff;
  int FixService = 0;
  int64_t FixCents = 0;
  int64_t TopUpCents = 0;    // paid onto the client's cards over the year
  std::vector<int> Outlets;  // the outlets the client's drivers use most
};

class TDemoBuilder {
 public:
  // A size under 1 counts as 1. The options are held by reference and must outlive the builder.
  TDemoBuilder(IDBConnection& connection, const TDemoOptions& options)
      : C(connection), FOptions(options), R(options.Seed), FSize(std::max(1, options.Size)) {}

  // The order is fixed by the data: Outlets and Clients need the branch counts from Emitents,
  // Clients picks from the outlets, Payments needs the top-up totals that CardsAndTransactions
  // adds to each client, and Balances sums the rows of both. The steps come last and find the base
  // data complete.
  TDemoStats Build() {
    CreateSchema(C);
    Dictionaries();
    Emitents();
    Outlets();
    Clients();
    CardsAndTransactions();
    Payments();
    Balances();
    RunDemoSteps();
    return FStats;
  }

 private:
  std::string PersonName() {
    return std::string(R.Pick(Surnames)) + " " + R.Pick(FirstNames) + " " + R.Pick(Patronymics);
  }
  std::string Address() {
    return Fmt("г. %s, ул. %s, д. %d", R.Pick(Cities), R.Pick(Streets), R.Int(1, 150));
  }

  void Dictionaries() {
    TInserter setting(C, "SETTING", {"NAME", "VALUE"});
    for (auto [name, value] : {std::pair{"DIGITS_AFTER_POINT_AMOUNT", "2"}, {"DIGITS_AFTER_POINT_CURRENCY", "2"},
                               {"DIGITS_AFTER_POINT_COST", "2"}, {"ONLINE", "1"}})
      setting.Row({name, value});
    TInserter service(C, "SERVICE", {"ID", "NAME", "MEASUREMENT", "RACTIVE", "IS_MONEY"});
    for (const TServiceDef& s : Services) service.Row({s.Id, s.Name, s.Measurement, s.Active, s.Id == 1 ? 1 : 0});
    TInserter currency(C, "CURRENCY", {"ID", "NAME", "CODE", "RATE"});
    for (const TCurrencyDef& c : Currencies) currency.Row({c.Id, c.Name, c.Code, c.Rate});
    TInserter payType(C, "PAY_TYPE", {"ID", "NAME"});
    for (auto [id, name] : {std::pair{1, "Безналичный"}, {2, "Наличный"}, {3, "Кредит"}}) payType.Row({id, name});
    TInserter tariff(C, "TARIFF", {"ID", "NAME", "DISCOUNT_PERCENT", "DATE_FROM"});
    for (const TTariffDef& t : Tariffs)
      tariff.Row({t.Id, t.Name, t.PercentHundredths / 100.0, TDateTime(EncodeDate(2023, 1, 1))});
    TInserter employe(C, "EMPLOYE", {"ID_CHELOVEKA", "F_I_O", "OPISANIE_DOLJNOSTI", "LOGIN"});
    const std::array<const char*, 5> posts{"Оператор процессингового центра", "Главный бухгалтер", "Бухгалтер",
                                           "Менеджер по работе с клиентами", "Директор"};
    for (int i = 0; i < 5; ++i)
      employe.Row({i + 1, PersonName(), posts[static_cast<size_t>(i)], i == 0 ? C.SchemaName() : Fmt("OPER%d", i + 1)});
    // The second employee may not run the reconciliation act.
    C.ExecSQL("INSERT INTO REPORT_RIGHT (GUID_REPORT, ID_CHELOVEKA, ACTIVE) "
              "VALUES ('2B3E3F4C-56F3-4CC6-9B86-C79E39CC0DD0', 2, 0)");
    TInserter rcheck(C, "RCHECK_QUERY", {"GUID_SERVICE", "NAME_QUERY"});
    for (const char* query : {"OraQuery1", "oqryClientGroups"}) rcheck.Row({GeneralReportsService, query});
  }

  void Emitents() {
    // One partner per 200 clients, at least one and at most as many as there are names: size 1000
    // gives 5, size 100 gives 1.
    const int partners = std::clamp(FSize / 200, 1, static_cast<int>(PartnerNames.size()));
    TInserter emitent(C, "EMITENT", {"ID", "FIRM_NAME", "SHORT_NAME", "ADDRESS", "INN", "KPP", "BIC", "SETTL_ACCOUNT",
                                     "PHONE", "E_MAIL", "IS_OWN", "MARK"});
    TInserter filial(C, "FILIAL", {"ID_EMITENT", "ID_FILIAL", "NAME", "ADDRESS"});
    // ID 1 is the centre itself, so partner names start at index id - 2. FBranches is filled in
    // the same order and is later read at index ID - 1.
    for (int id = 1; id <= partners + 1; ++id) {
      const bool own = id == OwnEmitent;
      const std::string shortName = own ? "ТПЦ" : Fmt("%s", PartnerNames[static_cast<size_t>(id - 2)]);
      const std::string firm = own ? "ООО «Топливный процессинговый центр»" : "АО «" + shortName + "»";
      emitent.Row({id, firm, shortName, Address(), R.Digits(10), R.Digits(9), "04" + R.Digits(7), "407028" + R.Digits(14),
                   "+7 (495) " + R.Digits(3) + "-" + R.Digits(2) + "-" + R.Digits(2), Fmt("office@emitent%d.ru", id),
                   own ? 1 : 0, 1});
      const int branches = own ? 3 : R.Int(1, 2);
      for (int b = 1; b <= branches; ++b) filial.Row({id, b, Fmt("Филиал %d %s", b, shortName.c_str()), Address()});
      FBranches.push_back(branches);
    }
    FStats.Emitents = partners + 1;
  }

  void Outlets() {
    const int count = std::clamp(FSize / 5, 3, 2000);
    TInserter pos(C, "POS", {"ID_EMITENT", "ID_FILIALA", "ID_POS", "NAME", "ADRES", "E_MAIL", "ID_CURRENCY",
                             "USE_ALTERN_MEASUREMENT"});
    TInserter terminal(C, "TERMINAL", {"ID_EMITENT", "ID_FILIAL", "ID_POS", "NUM_TERMINAL", "NAME"});
    TInserter workline(C, "WORKLINE", {"ID", "ID_EMITENT", "ID_POS", "NUM_TERMINAL", "DATE_OPEN", "DATE_CLOSE", "NAME"});
    TInserter price(C, "POS_PRICE", {"ID_EMITENT", "ID_POS", "ID_SERVICE", "DATE_FROM", "PRICE"});
    std::vector<int> nextPos(FBranches.size(), 1);
    const TDateTime midYear = EncodeDate(2024, 7, 1);
    int terminals = 0;
    for (int k = 0; k < count; ++k) {
      TOutlet o{};
      // Two outlets in three belong to the centre outright; each third one draws its issuer, and
      // the draw may fall on the centre as well.
      o.Emitent = k % 3 == 2 ? R.Int(1, static_cast<int>(FBranches.size())) : OwnEmitent;
      o.Pos = nextPos[static_cast<size_t>(o.Emitent - 1)]++;
      o.Filial = R.Int(1, FBranches[static_cast<size_t>(o.Emitent - 1)]);
      o.Currency = o.Emitent == OwnEmitent || R.Chance(60) ? 1 : R.Int(2, 3);
      o.FirstTerminal = terminals;
      o.Terminals = R.Int(1, 2);
      pos.Row({o.Emitent, o.Filial, o.Pos, Fmt("АЗС №%d", o.Pos) + (o.Emitent == OwnEmitent ? "" : Fmt(" (эмитент %d)", o.Emitent)),
               Address(), Fmt("azs%d_%d@demo.ru", o.Emitent, o.Pos), o.Currency, R.Chance(10) ? 1 : 0});
      for (int t = 1; t <= o.Terminals; ++t) {
        terminal.Row({o.Emitent, o.Filial, o.Pos, t, Fmt("Терминал %d АЗС №%d", t, o.Pos)});
        const int index = terminals++;
        for (int w = 0; w < Weeks; ++w) {
          const TDateTime open(DemoPeriodBegin().Value + w * 7);
          // Date values count in days, so a shift closes one second (1/86400 of a day) before the
          // terminal's next one opens, and its shifts do not overlap.
          workline.Row({WorklineId(index, w), o.Emitent, o.Pos, t, open, TDateTime(open.Value + 7 - 1.0 / 86400),
                        Fmt("Смена %d с %s, терминал %d", w + 1, DateText(open).c_str(), t)});
        }
      }
      for (size_t s = 0; s < Services.size(); ++s) {
        // The price lies within 3 % either way of the typical one and rises by 4 % in July;
        // integer division drops fractions of a cent. For 4850 with a factor of 97 that is 4704,
        // then 4892. Money stays at 100 cents and gets no price row.
        const int64_t base = Services[s].Id == 1 ? 100 : Services[s].PriceCents * (97 + R.Int(0, 6)) / 100;
        o.Price[0][s] = base;
        o.Price[1][s] = Services[s].Id == 1 ? 100 : base * 104 / 100;
        if (Services[s].Id == 1) continue;
        price.Row({o.Emitent, o.Pos, Services[s].Id, DemoPeriodBegin(), Money(o.Price[0][s])});
        price.Row({o.Emitent, o.Pos, Services[s].Id, midYear, Money(o.Price[1][s])});
      }
      FOutlets.push_back(o);
    }
    TInserter group(C, "POS_GROUP", {"ID", "NAME"});
    TInserter item(C, "POS_GROUP_ITEM", {"ID_GROUP", "ID_EMITENT", "ID_POS"});
    // Outlets are dealt round the groups in turn: with 20 groups, group 3 gets indexes 2, 22, 42
    // and so on, which puts each outlet in exactly one group.
    const int groups = std::clamp(count / 10, 2, 50);
    for (int g = 1; g <= groups; ++g) {
      group.Row({g, Fmt("Группа ТО %d", g)});
      for (size_t k = static_cast<size_t>(g - 1); k < FOutlets.size(); k += static_cast<size_t>(groups))
        item.Row({g, FOutlets[k].Emitent, FOutlets[k].Pos});
    }
    FStats.Outlets = count;
  }

  // Gives shift IDs without a lookup, the same to Outlets, which inserts them, and to
  // Transactions, which refers to them. Terminal index 2 in week 0 has 2 * 53 + 0 + 1 = 107. A
  // week outside 0 to 52 would land on another terminal's shift.
  static int WorklineId(int terminal, int week) { return terminal * Weeks + week + 1; }

  void Clients() {
    TInserter client(C, "CLIENT", {"ID", "WHO", "ID_EMITENT", "ID_FILIAL", "NAME", "NAME_FOR_REPORT", "PASPORT", "ADRESS",
                                   "REAL_ADDRESS", "DOGOVOR", "OKPO", "INN", "KPP", "CONTACT_FACE", "E_MAIL", "IN_WORK",
                                   "CLIENTTYPE", "BLOCK_DAY", "BLOCK_MONTH", "BLOCK_WEEK", "SIGN_PERSON",
                                   "WARRANT_USE_VIEW"});
    TInserter contract(C, "CONTRACT", {"ID", "ID_CLIENT", "NUM", "DATE_BEGIN"});
    TInserter tariff(C, "CLIENT_TARIFF", {"ID_CLIENT", "ID_TARIFF", "DATE_FROM"});
    TInserter fix(C, "FIX_PRICE", {"ID_CLIENT", "ID_SERVICE", "PRICE", "DATE_FROM", "DATE_TO"});
    TInserter account(C, "ACCOUNT", {"ID_CLIENT", "ID_SERVICE", "NUM", "BALANCE"});
    for (int id = 1; id <= FSize; ++id) {
      TClient c;
      c.Id = id;
      c.Who = R.Chance(70) ? 1 : 0;
      const bool firm = c.Who == 1;
      const int emitent = R.Chance(80) ? OwnEmitent : R.Int(1, static_cast<int>(FBranches.size()));
      const std::string name = firm ? std::string(R.Pick(FirmForms)) + " «" + R.Pick(FirmWords1) + " " +
                                          R.Pick(FirmWords2) + Fmt("-%d", id) + "»"
                                    : PersonName();
      // Contracts date from 2020 to 2023, before the demo year. Days stop at 28 so that they exist
      // in each month. Client 17 signed in 2021 gets the number 17/21.
      const TDateTime signedOn(EncodeDate(2020 + R.Int(0, 3), R.Int(1, 12), R.Int(1, 28)));
      const std::string number = Fmt("%d/%02d", id, YearOf(signedOn) % 100);
      const std::string yesNo[2] = {"Нет", "Да"};
      client.Row({id, c.Who, emitent, R.Int(1, FBranches[static_cast<size_t>(emitent - 1)]), name, name,
                  firm ? Variant::Null() : Variant("паспорт " + R.Digits(4) + " " + R.Digits(6)), Address(), Address(),
                  "№ " + number + " от " + DateText(signedOn), firm ? Variant(R.Digits(8)) : Variant::Null(),
                  R.Digits(firm ? 10 : 12), firm ? Variant(R.Digits(9)) : Variant::Null(),
                  firm ? Variant(PersonName()) : Variant::Null(), Fmt("client%d@demo.ru", id), R.Chance(90) ? 1 : 0,
                  firm ? R.Int(0, 2) : 0, yesNo[R.Int(0, 1)], yesNo[R.Int(0, 1)], yesNo[R.Int(0, 1)],
                  firm ? Variant(PersonName()) : Variant::Null(), firm ? Variant("доверенность") : Variant::Null()});
      contract.Row({id, id, number, signedOn});
      c.Tariff = R.Int(1, static_cast<int>(Tariffs.size()));
      tariff.Row({id, c.Tariff, TDateTime(EncodeDate(2023, 1, 1))});
      account.Row({id, 1, "40702810" + R.Digits(12), 0.0});
      // About a tenth of the firms get a fixed price on one of services 2 to 6, 2 % under the
      // typical price: 5230 gives 5125.
      if (firm && R.Chance(10)) {
        c.FixService = R.Int(2, 6);
        c.FixCents = Services[static_cast<size_t>(c.FixService - 1)].PriceCents * 98 / 100;
        fix.Row({id, c.FixService, Money(c.FixCents), DemoPeriodBegin(), DemoPeriodEnd()});
      }
      for (int k = R.Int(1, 3); k > 0; --k) c.Outlets.push_back(R.Int(0, static_cast<int>(FOutlets.size()) - 1));
      FClients.push_back(std::move(c));
    }
    TInserter group(C, "CLIENT_GROUP", {"ID", "NAME", "WHO"});
    TInserter member(C, "CLIENT_GROUP_ITEM", {"ID_GROUP", "ID_CLIENT"});
    const int groups = std::clamp(FSize / 20, 2, 200);
    for (int g = 1; g <= groups; ++g) {
      // Odd groups collect firms, even ones persons. The 3 to 15 draws are candidates: those of
      // the other kind and repeats are dropped, so a group can end up smaller than that or empty.
      const int who = g % 2;
      group.Row({g, Fmt(who ? "Группа фирм %d" : "Группа частных лиц %d", g), who});
      std::vector<int> members;
      for (int k = R.Int(3, 15); k > 0; --k) {
        const TClient& c = FClients[static_cast<size_t>(R.Int(0, FSize - 1))];
        if (c.Who == who && std::find(members.begin(), members.end(), c.Id) == members.end()) members.push_back(c.Id);
      }
      for (int id : members) member.Row({g, id});
    }
    FStats.Clients = FSize;
  }

  void CardsAndTransactions() {
    TInserter card(C, "CARD", {"ID", "GRAFNUM", "ELNUM", "PAN_COD", "ID_CLIENT", "OWNER", "STATE", "CARDTYPE",
                               "ONLINE_CARDTYPE", "DATA_VYDACHI", "DATA_IZYATIYA", "E_MAIL"});
    TInserter purse(C, "PURSE", {"ID_CARD", "ID_SERVICE", "BALANCE", "LIMIT_DAY", "LIMIT_MONTH"});
    TInserter group(C, "CARD_GROUP", {"ID", "ID_CLIENT", "NAME"});
    TInserter member(C, "CARD_GROUP_ITEM", {"ID_GROUP", "ID_CARD"});
    TInserter trn(C, "TRN", {"ID", "DATEOF", "OPERATION", "ID_CARD", "ID_CLIENT", "ID_EMITENT", "ID_POS",
                             "NUM_TERMINAL", "ID_WORKLINE", "ID_SERVICE", "ID_PAY", "ID_TARIFF", "IS_FIX_PRICE",
                             "IS_ONLINE", "AMOUNT", "BEFORE_PRICE", "AFTER_PRICE", "BEFORE_SUMPRICE", "AFTER_DISCOUNT",
                             "AFTER_SUMPRICE", "POS_PRICE", "POS_SUMPRICE", "ID_CURRENCY", "POS_PRICE_IN_CURRENCY",
                             "POS_SUM_IN_CURRENCY"});
    const std::array<int, 5> onlineTypes{1, 2, 3, 4, 6};
    int cardId = 0, groupId = 0;
    for (TClient& c : FClients) {
      const int cards = c.Who == 1 ? R.Int(1, 4) : R.Int(1, 2);
      const std::string person = c.Who == 1 ? std::string() : PersonName();
      std::vector<int> ids;
      for (int k = 0; k < cards; ++k) {
        const int id = ++cardId;
        ids.push_back(id);
        // The second draw applies to the remaining tenth, so states 0, 1 and 2 come out at about
        // 90, 7 and 3 in 100. Only state 2 has a DATA_IZYATIYA date.
        const int state = R.Chance(90) ? 0 : R.Chance(70) ? 1 : 2;
        const bool online = R.Chance(40);
        card.Row({id, Fmt("782601%010d", id), Fmt("%08X", static_cast<unsigned>(R.Next())), R.Digits(16), c.Id,
                  c.Who == 1 ? PersonName() : person, state, R.Int(1, 3),
                  online ? Variant(R.Pick(onlineTypes)) : Variant::Null(),
                  TDateTime(EncodeDate(2023, R.Int(1, 12), R.Int(1, 28))),
                  state == 2 ? Variant(TDateTime(EncodeDate(2024, 12, 31))) : Variant::Null(),
                  Fmt("card%d@demo.ru", id)});
        // The money purse starts at 0 and is set by Balances. The optional purse in litres keeps
        // its starting balance, 100 to 1000 in steps of 50, because Balances touches service 1
        // only.
        purse.Row({id, 1, 0.0, 15000.0, 300000.0});
        if (R.Chance(20)) {
          const double litres = R.Int(2, 20) * 50.0;
          purse.Row({id, R.Int(2, 5), litres, 100.0, litres});
        }
        Transactions(trn, c, id, online);
      }
      if (ids.size() >= 3) {
        group.Row({++groupId, c.Id, "Группа карт 1"});
        for (size_t k = 0; k < ids.size(); k += 2) member.Row({groupId, ids[k]});
      }
    }
    FStats.Cards = cardId;
  }

  // The card's transactions over the year: servicings, top-ups, write-offs
  // and returns, priced at the outlet's price of the day.
  void Transactions(TInserter& trn, TClient& c, int card, bool online) {
    const int count = c.Who == 1 ? R.Int(20, 60) : R.Int(15, 40);
    const int discount = Tariffs[static_cast<size_t>(c.Tariff - 1)].PercentHundredths;
    const int days = static_cast<int>(DemoPeriodEnd().Value - DemoPeriodBegin().Value) + 1;
    // Ends below zero when the card spent more than it was topped up. An extra top-up then covers
    // the shortfall in whole thousands, with 1 to 5 thousand on top: 23456.78 gives 24000 to
    // 28000.
    int64_t purse = 0;  // the card's money purse, in cents
    // Writes one row and keeps the running sums. For 40 litres at 48.50 under a 1.5 % tariff the
    // discounted price is 47.77, so the sums are 1940.00 before, 1910.80 after and 29.20 of
    // discount. Sums are taken from the rounded price, so a row's own figures agree.
    auto add = [&](TDateTime when, int operation, const TOutlet& o, int terminal, int service, int pay, bool fixed,
                   double quantity, int64_t clientCents, int64_t afterCents, int64_t posCents) {
      const int64_t before = RoundCents(quantity * Money(clientCents));
      const int64_t after = RoundCents(quantity * Money(afterCents));
      const double rate = Currencies[static_cast<size_t>(o.Currency - 1)].Rate;
      const int64_t priceInCurrency = RoundCents(Money(posCents) / rate);
      const int week = std::min(static_cast<int>(when.Value - DemoPeriodBegin().Value) / 7, Weeks - 1);
      // Top-ups add, all else subtracts. A return has a negative quantity and so a negative sum,
      // and subtracting it puts the money back.
      purse += operation == 2 ? after : -after;
      if (operation == 2) c.TopUpCents += after;
      trn.Row({++FTrnId, when, operation, card, c.Id, o.Emitent, o.Pos, terminal,
               WorklineId(o.FirstTerminal + terminal - 1, week), service, pay, c.Tariff, fixed ? 1 : 0,
               online ? 1 : 0, quantity, Money(clientCents), Money(afterCents), Money(before), Money(before - after),
               Money(after), Money(posCents), Money(RoundCents(quantity * Money(posCents))), o.Currency,
               Money(priceInCurrency), Money(RoundCents(quantity * Money(priceInCurrency)))});
    };
    for (int k = 0; k < count; ++k) {
      const size_t outlet = R.Chance(80) ? static_cast<size_t>(c.Outlets[static_cast<size_t>(R.Int(0, static_cast<int>(c.Outlets.size()) - 1))])
                                         : static_cast<size_t>(R.Int(0, static_cast<int>(FOutlets.size()) - 1));
      const TOutlet& o = FOutlets[outlet];
      const int day = R.Int(0, days - 1);
      const TDateTime when(DemoPeriodBegin().Value + day + R.Int(6 * 60, 23 * 60 - 1) / 1440.0);
      const int terminal = R.Int(1, o.Terminals);
      const int roll = R.Int(0, 99);
      const int operation = roll < 85 ? 1 : roll < 93 ? 2 : roll < 95 ? 3 : 4;
      int service = 1;
      int64_t hundredths;  // the quantity in hundredths of the unit
      if (operation == 2) {
        // For money a unit is one rouble: a top-up is 1000 to 30000 and a write-off 100 to 2000,
        // both in steps of 100.
        hundredths = R.Int(10, 300) * 10000;
      } else if (operation == 3) {
        hundredths = R.Int(1, 20) * 10000;
      } else {
        // About nine in ten concern fuel, the rest service 7 or 9; 8 is left out, being inactive
        // in the table.
        service = R.Chance(90) ? R.Int(2, 6) : (R.Chance(50) ? 7 : 9);
        const bool pieces = !Services[static_cast<size_t>(service - 1)].Fuel;
        hundredths = pieces ? R.Int(1, 3) * 100 : R.Int(1000, 6000);
        if (operation == 4) hundredths = -(pieces ? 100 : R.Int(500, 2000));
      }
      // Day 182 counted from 0 is 1 July in a leap year, the date from which Outlets stores the
      // second price.
      const int64_t posCents = o.Price[day >= 182 ? 1 : 0][static_cast<size_t>(service - 1)];
      const bool fixed = service != 1 && service == c.FixService;
      const int64_t clientCents = fixed ? c.FixCents : posCents;
      // The discount applies to a fixed price as well, but not to money. Adding 5000 before the
      // division rounds half up: 4850 at 150 gives 4777.25, kept as 4777.
      const int64_t afterCents = service == 1 ? clientCents : (clientCents * (10000 - discount) + 5000) / 10000;
      add(when, operation, o, terminal, service, operation == 1 && R.Chance(20) ? R.Int(2, 3) : 1, fixed,
          hundredths / 100.0, clientCents, afterCents, posCents);
    }
    // The year opens with a top-up that covers what the card spends.
    if (purse < 0)
      add(TDateTime(DemoPeriodBegin().Value + 8.0 / 24), 2, FOutlets[static_cast<size_t>(c.Outlets.front())], 1, 1, 1,
          false, static_cast<double>(-purse / 100000 + R.Int(1, 5)) * 1000, 100, 100, 100);
    FStats.Transactions = FTrnId;
  }

  void Payments() {
    TInserter payment(C, "PAYMENT", {"ID", "ID_CLIENT", "DATEOF", "ID_SERVICE", "ID_PAY", "AMOUNT", "DOC_NUM"});
    int id = 0;
    // Monthly payments that cover the client's top-ups.
    for (const TClient& c : FClients) {
      // A twelfth of the year's top-ups, raised to the next whole 1000 roubles, so that twelve
      // payments cover them. Top-ups of 50000 give 4166 a month, hence 5000, or 60000 in the year;
      // up to 20000 more is added to each payment.
      const int64_t monthly = (c.TopUpCents / 12 / 100000 + 1) * 100000;
      for (int month = 1; month <= 12; ++month) {
        ++id;
        payment.Row({id, c.Id, TDateTime(EncodeDate(2024, month, R.Int(1, 28))), 1, R.Chance(85) ? 1 : 2,
                     Money(monthly + R.Int(0, 20) * 100000), Fmt("%d", 1000 + id)});
      }
    }
    FStats.Payments = id;
  }

  // Purses follow their card's transactions; a client's money account holds
  // its payments less the top-ups of its cards.
  void Balances() {
    // Repeats in SQL the sum Transactions keeps in purse: returns carry a negative AFTER_SUMPRICE,
    // so subtracting it credits them. COALESCE turns a sum over no rows into 0, and purses of
    // other services are left alone.
    C.ExecSQL("UPDATE PURSE SET BALANCE = ROUND((SELECT COALESCE(SUM(CASE t.OPERATION WHEN 2 THEN t.AMOUNT "
              "WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END), 0) FROM TRN t WHERE t.ID_CARD = PURSE.ID_CARD), 2) "
              "WHERE ID_SERVICE = 1");
    C.ExecSQL("UPDATE ACCOUNT SET BALANCE = ROUND("
              "(SELECT COALESCE(SUM(p.AMOUNT), 0) FROM PAYMENT p WHERE p.ID_CLIENT = ACCOUNT.ID_CLIENT) - "
              "(SELECT COALESCE(SUM(t.AMOUNT), 0) FROM TRN t WHERE t.ID_CLIENT = ACCOUNT.ID_CLIENT "
              "AND t.OPERATION = 2), 2) WHERE ID_SERVICE = 1");
  }

  // Steps run in the order of their names, so one that reads another's rows must sort after it.
  // Each gets its own generator, so adding a step leaves the random streams of the others as they
  // were.
  void RunDemoSteps() {
    for (const auto& [name, step] : DemoSteps()) {
      TDemoContext context{C, FOptions, TDemoRandom(FOptions.Seed ^ NameHash(name))};
      step(context);
    }
  }

  // FNV-1a: a step's random stream depends on its name only.
  static uint64_t NameHash(const std::string& name) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char ch : name) h = (h ^ ch) * 0x100000001B3ULL;
    return h;
  }

  IDBConnection& C;
  const TDemoOptions& FOptions;
  TDemoRandom R;
  int FSize;
  TDemoStats FStats;
  std::vector<int> FBranches;  // per issuer
  std::vector<TOutlet> FOutlets;
  std::vector<TClient> FClients;
  int FTrnId = 0;
};

}  // namespace

// emplace keeps the first step under a name and ignores the second, whose data would then silently
// be absent. Stopping the program makes the clash visible at once.
TDemoStepRegistrar::TDemoStepRegistrar(const char* name, TDemoStep step) {
  if (DemoSteps().emplace(name, step).second) return;
  std::fprintf(stderr, "demo step \"%s\" is registered twice\n", name);
  std::abort();
}

bool IsServerDatabase(const std::string& target) {
  return target.rfind("postgresql:", 0) == 0 || target.rfind("postgres:", 0) == 0;
}

// Both dates are inclusive. The year cannot be changed here alone: the July price date, the day
// 182 in Transactions, the payment dates and Weeks are written for the leap year 2024.
TDateTime DemoPeriodBegin() { return EncodeDate(2024, 1, 1); }
TDateTime DemoPeriodEnd() { return EncodeDate(2024, 12, 31); }

// Schema and data go in under one transaction; on failure it is rolled back and the exception goes
// on to the caller.
TDemoStats GenerateDemo(IDBConnection& connection, const TDemoOptions& options) {
  connection.StartTransaction();
  try {
    TDemoStats stats = TDemoBuilder(connection, options).Build();
    connection.Commit();
    return stats;
  } catch (...) {
    connection.Rollback();
    throw;
  }
}

// Identifies the schema by its content: a changed DDL or package text, or a step added, removed or
// renamed, changes the hash, while new code inside a step does not. It is worked out once, at the
// first call.
int DemoSchemaVersion() {
  static const int version = [] {
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a over every text, each closed by a 0
    auto add = [&hash](std::string_view text) {
      for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
      // The closing 0 keeps the boundaries apart: without it "ab", "c" and "a", "bc" would hash
      // alike.
      hash = (hash ^ 0u) * 1099511628211ULL;
    };
    for (const TSchemaText& t : SchemaDDLTexts()) add(t.Name), add(t.Text);
    for (const TSchemaText& t : SchemaPackageTexts()) add(t.Name), add(t.Text);
    for (const auto& [name, step] : DemoSteps()) add(name);
    // Brought into 1 to 2147483646, which fits SQLite's signed 32-bit user_version. It is never 0,
    // the value of a file that was not stamped.
    return static_cast<int>(hash % 0x7FFFFFFEULL) + 1;
  }();
  return version;
}

int DatabaseSchemaVersion(const std::string& path) {
  auto connection = DBConnect("sqlite:" + path);
  return connection->Scalar("PRAGMA " + connection->SchemaName() + ".user_version").AsInteger();
}

namespace {

// The demo file built into the temporary file, stamped when complete.
TDemoStats BuildDemoFile(const std::string& temporary, const TDemoOptions& options) {
  auto connection = DBConnect("sqlite:" + temporary + "?mode=create&schema=" + options.Schema);
  // The file is written once, start to end: no journal is needed.
  connection->ExecSQL("PRAGMA " + connection->SchemaName() + ".journal_mode = OFF");
  // Not waiting for the disk is acceptable as only a temporary file is at stake. Without a journal
  // SQLite cannot roll back either, which is why the callers delete the file on failure.
  connection->ExecSQL("PRAGMA " + connection->SchemaName() + ".synchronous = OFF");
  TDemoStats stats = GenerateDemo(*connection, options);
  connection->ExecSQL("PRAGMA " + connection->SchemaName() + ".user_version = " +
                      std::to_string(DemoSchemaVersion()));
  return stats;
}

// A temporary name of this process's own beside the target.
std::string OwnTemporaryName(const std::string& path) {
  // The process ID separates programs, the counter separates calls within one:
  // "demo.db.tmp.4711.1". Staying in the target's directory keeps the rename within one file
  // system.
  static int counter = 0;
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

}  // namespace

// True means this call's file is now in place, false that another current file was found and kept.
// The build runs in full before the target is looked at.
bool MakeDemoDatabase(const std::string& path, const TDemoOptions& options) {
  const std::string temporary = OwnTemporaryName(path);
  try {
    BuildDemoFile(temporary, options);
  } catch (...) {
    DeleteFile(temporary);
    throw;
  }
  // The first program to finish puts its file in place; a later one keeps
  // that file when it is current.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Saved at once, because later calls may overwrite errno.
  const int error = errno;
  bool current = false;
  if (error == EEXIST) {
    try {
      current = DatabaseSchemaVersion(path) == DemoSchemaVersion();
    } catch (const Exception&) {
      current = false;
    }
  }
  // Three ways on: a current file is kept and the new one dropped; an error other than these three
  // is reported; an outdated file, or a system that does not know the exclusive rename, goes on to
  // the ordinary rename.
  if (current || (error != EEXIST && error != EINVAL && error != ENOSYS)) {
    DeleteFile(temporary);
    if (current) return false;
    throw EInOutError("MakeDemoDatabase: cannot write \"" + path + "\": " + std::string(std::strerror(error)));
  }
  if (!RenameFile(temporary, path)) {  // an older file, or a file system without the exclusive rename
    DeleteFile(temporary);
    throw EInOutError("MakeDemoDatabase: cannot write \"" + path + "\"");
  }
  return true;
}

TDemoStats WriteDemoDatabase(const std::string& path, const TDemoOptions& options) {
  if (IsServerDatabase(path)) {
    // On a server the schema is replaced in one transaction: a failed run
    // leaves the one before.
    auto connection = DBConnect(path + (path.find('?') == std::string::npos ? "?" : "&") + "mode=create&schema=" +
                                options.Schema);
    connection->StartTransaction();
    try {
      // The name was checked as a name when the connection opened.
      connection->ExecSQL("DROP SCHEMA IF EXISTS " + connection->SchemaName() + " CASCADE");
      connection->ExecSQL("CREATE SCHEMA " + connection->SchemaName());
      connection->Commit();
    } catch (...) {
      connection->Rollback();
      throw;
    }
    connection.reset();
    // A new connection makes the schema's support objects again.
    connection = DBConnect(path + (path.find('?') == std::string::npos ? "?" : "&") + "mode=create&schema=" +
                           options.Schema);
    const TDemoStats stats = GenerateDemo(*connection, options);
    // The server plans from its statistics: the centre's tables get theirs
    // now, not when the autovacuum comes round to them.
    std::vector<std::string> tables;
    auto list = connection->Prepare("SELECT tablename FROM pg_tables WHERE schemaname = :P_SCHEMA");
    // An unquoted schema name is folded to lower case by PostgreSQL, so the catalogue has to be
    // searched in that form.
    list->Bind("P_SCHEMA", Variant(LowerCase(connection->SchemaName())));
    for (auto row = list->Open(); row->Next();) tables.push_back(row->Value(0).AsString());
    for (const std::string& table : tables) connection->ExecSQL("ANALYZE " + connection->SchemaName() + "." + table);
    return stats;
  }
  // The old file stays untouched until the new one is complete, and is then replaced whatever its
  // version. A failure in between removes only the temporary file.
  const std::string temporary = OwnTemporaryName(path);
  TDemoStats stats;
  try {
    stats = BuildDemoFile(temporary, options);
  } catch (...) {
    DeleteFile(temporary);
    throw;
  }
  if (!RenameFile(temporary, path)) {
    DeleteFile(temporary);
    throw EInOutError("WriteDemoDatabase: cannot write \"" + path + "\"");
  }
  return stats;
}
