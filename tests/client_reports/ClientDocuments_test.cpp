// The client documents over a demo database: the reconciliation act (its
// opening and closing balances split into debit and credit, who signs it
// for each side, the power of attorney, the month names, the summary band
// by option) and the goods release form (rounding, the two column sets,
// section and kind names, the client's requisites and totals, the
// heading's fields); the turnovers by limits (the month's bounds, joint
// limits in one line, the summary lines under holders and clients) and by
// fixed-price contracts (contract amounts once per contract, the kinds of
// prepayment, contracts without sales).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLAmountActReport.h"
#include "uEXLTurnoverByContract.h"
#include "uEXLTurnoverByLimit.h"
#include "uTurnoverForBLUBlank.h"

namespace fs = std::filesystem;

namespace {

const TDateTime Begin = EncodeDate(2024, 1, 1);
const TDateTime End = EncodeDate(2024, 3, 31).Value + 86399.0 / 86400;

// Besides the demo: one firm signed by the centre's head (0), one by the
// external signer (1); a power of attorney of the chief accountant.
const TTestDatabase& DocumentsDatabase() {
  static const TTestDatabase db("clientdocs", 10, 21);
  static const bool prepared = [] {
    auto c = db.Connect();
    for (auto [name, value] : {std::pair{"USE_ACCOUNTANT_BY_PROXY", "1"}, {"ACCOUNTANT_BY_PROXY_NUM", "77"},
                               {"ACCOUNTANT_BY_PROXY_DATE", "45300"}, {"ACCOUNTANT_BY_PROXY_NAME", "Петрова А. А."},
                               {"PROXY_DOC_TEXT", "Действует"}})
      c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES (:N, :V)", {{"N", Variant(name)}, {"V", Variant(value)}});
    return true;
  }();
  (void)prepared;
  return db;
}

// Firms with money movements or servicings in the quarter.
std::vector<int> ActiveFirms() {
  auto c = DocumentsDatabase().Connect();
  auto rows = c->OpenQuery(
      "SELECT DISTINCT x.ID_CLIENT FROM V_CLIENT_MONEY_MOVE x JOIN CLIENT c ON c.ID = x.ID_CLIENT "
      "WHERE c.WHO = 1 AND x.DATEOF >= :B AND x.DATEOF <= :E ORDER BY 1",
      {{"B", Variant(Begin)}, {"E", Variant(End)}});
  std::vector<int> ids;
  while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
  return ids;
}

double Scalar(const std::string& Sql, const TDBParams& Params = {}) {
  return DocumentsDatabase().Connect()->Scalar(Sql, Params).AsDouble();
}

class ClientDocumentsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(DocumentsDatabase());
    Firms = ActiveFirms();
    ASSERT_GE(Firms.size(), 3u);
    NewGrid({"NAME", "NAME_FOR_REPORT", "INN", "ADRESS", "DOGOVOR"}, {"SIGN_PERSON"});
    // The first firm has no signer chosen, the second the head, the third the external signer.
    const Variant signs[] = {Variant::Null(), Variant(0), Variant(1)};
    for (size_t i = 0; i < Firms.size(); ++i)
      Grid->AppendRecord({Variant(Firms[i]), Variant("Фирма " + std::to_string(Firms[i])), Variant(""),
                          Variant("77" + std::to_string(Firms[i])), Variant("Адрес"), Variant("Д-1"), Variant(1),
                          Variant("+"), i < 3 ? signs[i] : Variant(0)});
    Grid->First();
  }

  template <class T>
  T* Make(const std::function<void(T&)>& Options = {}) {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &Session, "ZK", Grid.get());
    Report = module->GetInterface();
    module->Who = 1;
    if (Options) Options(*module);
    Report->SetTitle("Документ");
    Report->SetPeriod(Begin, End);
    Report->Prepare();
    return module;
  }
  // Every text of the sheet, one after another.
  static std::string SheetText(const TWorksheet& Sheet) {
    std::string text;
    for (int r = 1; r <= 400; ++r)
      for (int c = 1; c <= 14; ++c)
        if (const TXLCell* cell = Sheet.FindCell(r, c); cell && Sheet.Value(r, c).IsString())
          text += Sheet.Value(r, c).String() + "\n";
    return text;
  }

  TScriptedMessageBoxes Boxes;
  std::vector<int> Firms;
};

TEST(ClientDocumentTexts, MonthNamesOfPeriods) {
  const std::pair<const char*, std::string> cases[] = {
      {"202403", LoadResString("rrstrMonth03")}, {"200812", LoadResString("rrstrMonth12")},
      {"202401", LoadResString("rrstrMonth01")}, {"202400", ""}, {"202413", ""}, {"2024-03", ""}, {"", ""}};
  for (const auto& [period, name] : cases) EXPECT_EQ(TfrmEXLAmountActReport::MonthName(period), name) << period;
}

TEST(ClientDocumentTexts, PowerOfAttorneyByNumberAndDay) {
  const std::string day = FormatDateTime("dd.mm.yyyy", TDateTime(45300));
  struct TCase {
    const char* Number;
    const char* Day;
    std::string Text;
  } cases[] = {
      {"", "", ""},
      {"  ", "29221", ""},
      {"15", "45300", "Действует по доверенности № 15 от " + day},
      {"15", "", "Действует по доверенности № 15"},
      {"15", "29221", "Действует по доверенности № 15"},
      {"15", "не дата", "Действует по доверенности № 15"},
      {"", "45300", "Действует по доверенности от " + day},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TfrmEXLAmountActReport::ProxyText(c.Number, c.Day, "Действует"), c.Text) << c.Number << "|" << c.Day;
}

TEST(ClientDocumentTexts, ServiceKindsAndTheFormsDay) {
  EXPECT_EQ(TdmTurnoverForBLUBlank::ServiceTypeName(1), "по нефтепродуктам");
  EXPECT_EQ(TdmTurnoverForBLUBlank::ServiceTypeName(5), "по дорожным сборам");
  for (int kind : {0, 6, -1}) EXPECT_EQ(TdmTurnoverForBLUBlank::ServiceTypeName(kind), "") << kind;
  EXPECT_EQ(TdmTurnoverForBLUBlank::DayText(EncodeDate(2024, 3, 5).Value + 0.5), "«5» марта 2024г.");
}

// Opening and closing balances split by sign, per client, against SQL over
// the money movements; the contract and the month names of every row.
TEST_F(ClientDocumentsTest, ActBalancesSplitIntoDebitAndCredit) {
  auto* act = Make<TfrmEXLAmountActReport>([](TfrmEXLAmountActReport& m) { m.ServiceDetail = true; });
  TClientDataSet* ds = act->DS;
  ASSERT_GT(ds->RecordCount(), 0);
  std::map<int, int> rows;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const int id = ds->FieldByName("ID")->AsInteger();
    ++rows[id];
    const double opening = std::round(Scalar("SELECT COALESCE(SUM(ACC + CARD), 0) FROM V_CLIENT_MONEY_MOVE "
                                             "WHERE ID_CLIENT = :C AND DATEOF < :B",
                                             {{"C", Variant(id)}, {"B", Variant(Begin)}}) * 100) / 100;
    const double closing = std::round(Scalar("SELECT COALESCE(SUM(ACC + CARD), 0) FROM V_CLIENT_MONEY_MOVE "
                                             "WHERE ID_CLIENT = :C AND DATEOF <= :E",
                                             {{"C", Variant(id)}, {"E", Variant(End)}}) * 100) / 100;
    EXPECT_NEAR(ds->FieldByName("debit_begin")->AsFloat(), opening < 0 ? -opening : 0, 0.005) << id;
    EXPECT_NEAR(ds->FieldByName("credit_begin")->AsFloat(), opening > 0 ? opening : 0, 0.005) << id;
    EXPECT_NEAR(ds->FieldByName("SALDO")->AsFloat(), closing, 0.005) << id;
    EXPECT_NEAR(ds->FieldByName("SALDODEBET")->AsFloat(), closing < 0 ? -closing : 0, 0.005) << id;
    EXPECT_NEAR(ds->FieldByName("SALDOCREDIT")->AsFloat(), closing > 0 ? closing : 0, 0.005) << id;
    const std::string period = ds->FieldByName("SORT_PERIOD")->AsString();
    EXPECT_EQ(ds->FieldByName("NAME_PERIOD")->AsString(), TfrmEXLAmountActReport::MonthName(period));
    EXPECT_FALSE(ds->FieldByName("NAME_PERIOD")->AsString().empty()) << period;
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Фирма " + std::to_string(id));
    // The contract in force in the period; none for the demo's firm without one.
    const bool contracted = Scalar("SELECT COUNT(*) FROM CONTRACT WHERE ID_CLIENT = :C AND DATE_BEGIN <= :E "
                                   "AND (DATE_END IS NULL OR DATE_END >= :B)",
                                   {{"C", Variant(id)}, {"B", Variant(Begin)}, {"E", Variant(End)}}) > 0;
    if (contracted) EXPECT_NE(ds->FieldByName("Dogovor")->AsString().find("№ "), std::string::npos) << id;
    else EXPECT_EQ(ds->FieldByName("Dogovor")->AsString(), "") << id;
  }
  // The title keeps no client kind; the summary band stays with the services itemised.
  EXPECT_EQ(act->GetTitle(), "Документ");
  EXPECT_NE(act->FindBand("Summary"), nullptr);
  EXPECT_EQ(rows.size(), Firms.size());
}

// Who signs for the centre: the client's choice, else the centre's default
// (external); who signs for the client: its first persons, else defaults.
TEST_F(ClientDocumentsTest, ActSignersOfBothSides) {
  auto* act = Make<TfrmEXLAmountActReport>();
  TClientDataSet* ds = act->DS;
  const std::string manager =
      DocumentsDatabase().Connect()->Scalar("SELECT MIN(F_I_O) FROM EMPLOYE WHERE OPISANIE_DOLJNOSTI = 'Директор'").AsString();
  const std::string external = "Ковалев Н. П.";
  const std::pair<int, std::string> signers[] = {{Firms[0], external}, {Firms[1], manager}, {Firms[2], external}};
  for (const auto& [firm, fio] : signers) {
    ASSERT_TRUE(ds->Locate("ID", Variant(static_cast<double>(firm)))) << firm;
    EXPECT_EQ(ds->FieldByName("FIO_SIGN_PERSON")->AsString(), fio) << firm;
    EXPECT_EQ(ds->FieldByName("REASON_SIGN_PERSON")->AsString().empty(), fio == manager) << firm;
  }
  for (int firm : Firms) {
    ASSERT_TRUE(ds->Locate("ID", Variant(static_cast<double>(firm))));
    auto c = DocumentsDatabase().Connect();
    const Variant fio = c->Scalar("SELECT GENDIRFIO FROM CLIENT_FIRST_PERSON WHERE ID_CLIENT = :C", {{"C", Variant(firm)}});
    EXPECT_EQ(ds->FieldByName("GoodsReceiver_GenDirFIO")->AsString(),
              fio.IsEmptyOrNull() ? std::string(14, '_') : fio.AsString()) << firm;
    if (fio.IsEmptyOrNull()) {
      EXPECT_EQ(ds->FieldByName("GoodsReceiver_GenDirPos")->AsString(), LoadResString("rrstrChief"));
    }
  }
  // Without itemised services or documents the summary band goes.
  EXPECT_EQ(act->FindBand("Summary"), nullptr);
  // The chief accountant's power of attorney reaches the signatures.
  auto book = Saved("act");
  const std::string text = SheetText(book->Sheet(0));
  EXPECT_NE(text.find("Петрова А. А. Действует по доверенности № 77 от " +
                      FormatDateTime("dd.mm.yyyy", TDateTime(45300))), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("Сальдо на"), std::string::npos);
}

// Rounding away from zero, the column set by is_physic, the section and
// kind names, the client's bank requisites; totals against SQL.
TEST_F(ClientDocumentsTest, ReleaseFormRowsAndTotals) {
  for (bool round : {true, false}) {
    auto* form = Make<TdmTurnoverForBLUBlank>([round](TdmTurnoverForBLUBlank& m) { m.IsRound = round; });
    TClientDataSet* ds = form->DS;
    ASSERT_GT(ds->RecordCount(), 0);
    std::map<int, double> totals;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const int client = ds->FieldByName("client_id")->AsInteger();
      const double cost = ds->FieldByName("vat_sumprice")->AsFloat();
      totals[client] += cost;
      if (round) {
        EXPECT_EQ(cost, std::trunc(cost));
      }
      const int physic = ds->FieldByName("is_physic")->AsInteger();
      EXPECT_EQ(ds->FieldByName("clc_amount_ph")->AsString().empty(), physic != 1);
      EXPECT_EQ(ds->FieldByName("clc_amount_srv")->AsString().empty(), physic != 0);
      EXPECT_EQ(ds->FieldByName("clc_sumprice_ph")->AsFloat(), physic == 1 ? ds->FieldByName("sumprice")->AsFloat() : 0.0);
      EXPECT_EQ(ds->FieldByName("clc_sumprice_srv")->AsFloat(), physic == 0 ? ds->FieldByName("sumprice")->AsFloat() : 0.0);
      EXPECT_EQ(ds->FieldByName("clc_part_number")->AsString(),
                ds->FieldByName("is_foreign_emitent")->AsInteger() == 0 ? "I." : "II.");
      EXPECT_EQ(ds->FieldByName("service_type_name")->AsString(),
                TdmTurnoverForBLUBlank::ServiceTypeName(ds->FieldByName("service_type_id")->AsInteger()));
      const Variant account =
          DocumentsDatabase().Connect()->Scalar("SELECT SETT_ACC FROM CLIENT_BANK WHERE ID_CLIENT = :C", {{"C", Variant(client)}});
      EXPECT_EQ(ds->FieldByName("CLIENT_SETT_ACC")->AsString(), VarToStr(account));
    }
    for (const auto& [client, total] : totals) {
      // Sales positive, returns negative (the view shows them with the centre's sign).
      const double paid = Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM TRN WHERE ID_CLIENT = :C "
                                 "AND OPERATION IN (1, 4) AND DATEOF >= :B AND DATEOF <= :E",
                                 {{"C", Variant(client)}, {"B", Variant(Begin)}, {"E", Variant(End)}});
      const int lines = static_cast<int>(Scalar(
          "SELECT COUNT(*) FROM (SELECT DISTINCT ID_SERVICE, AFTER_PRICE, IS_OWN_POS FROM V_SERVICING_TRN "
          "WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF <= :E) q",
          {{"C", Variant(client)}, {"B", Variant(Begin)}, {"E", Variant(End)}}));
      // Rounding moves each line by less than one.
      EXPECT_NEAR(total, paid, round ? lines : 0.01 * lines + 0.001) << client;
    }
    auto book = Saved(round ? "form_round" : "form");
    const std::string text = SheetText(book->Sheet(0));
    EXPECT_NE(text.find("БЛАНК ОТПУСКА ТОВАРОВ № " + std::to_string(totals.begin()->first) + "/03/2024"),
              std::string::npos);
    EXPECT_NE(text.find("за период 01.01.2024 - 31.03.2024"), std::string::npos);
    EXPECT_NE(text.find("Дата: «31» марта 2024г."), std::string::npos);
  }
}

TEST(ClientDocumentTexts, LimitMonthBoundsAndContractKinds) {
  struct TCase {
    TDateTime Day, Begin, End;
  } cases[] = {
      {EncodeDate(2024, 2, 15), EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29).Value + 86398.999 / 86400},
      {EncodeDate(2023, 2, 1).Value + 0.7, EncodeDate(2023, 2, 1), EncodeDate(2023, 2, 28).Value + 86398.999 / 86400},
      {EncodeDate(2024, 12, 31), EncodeDate(2024, 12, 1), EncodeDate(2024, 12, 31).Value + 86398.999 / 86400},
  };
  for (const TCase& c : cases) {
    const auto [begin, end] = TEXLTurnoverByLimit::MonthBounds(c.Day);
    EXPECT_DOUBLE_EQ(begin.Value, c.Begin.Value);
    EXPECT_NEAR(end.Value, c.End.Value, 0.0005 / 86400);
  }
  const std::pair<int, std::string> kinds[] = {{0, "Договоры: все"}, {2, "Договоры: с частичной предоплатой"},
                                               {3, "Договоры: с полной предоплатой"}, {7, "Договоры: "}};
  for (const auto& [kind, text] : kinds) EXPECT_EQ(TEXLTurnoverByContract::TypeOfContracts(kind), text) << kind;
}

// One card's joint limits (kind 0) make one line naming their services with
// what they used together; limits per service stay apart.
TEST_F(ClientDocumentsTest, JointLimitsMakeOneLinePerCard) {
  auto* limits = Make<TEXLTurnoverByLimit>([](TEXLTurnoverByLimit& m) { m.LimitMonth = EncodeDate(2024, 2, 10); });
  TClientDataSet* ds = limits->DS;
  ASSERT_GT(ds->RecordCount(), 0);
  const TDBParams month = {{"B", Variant(EncodeDate(2024, 2, 1))},
                           {"E", Variant(TDateTime(EncodeDate(2024, 2, 29).Value + 86398.0 / 86400))}};
  std::map<std::string, int> joint;
  int separate = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (ds->FieldByName("KIND_LIMIT")->AsInteger() != 0) {
      ++separate;
      continue;
    }
    // The card's number as printed, every digit of it.
    ASSERT_EQ(ds->FieldByName("CARD_NUMBER")->DataType(), ftString);
    const std::string card = ds->FieldByName("CARD_NUMBER")->AsString();
    ++joint[card];
    TDBParams p = month;
    const Variant grafnum(card);
    p.push_back({"G", grafnum});
    auto c = DocumentsDatabase().Connect();
    auto rows = c->OpenQuery(
        "SELECT s.NAME FROM CARD_LIMIT_SET l JOIN CARD k ON k.ID = l.ID_CARD JOIN SERVICE s ON s.ID = l.ID_SERVICE "
        "WHERE k.GRAFNUM = :G AND l.KIND_LIMIT = 0 ORDER BY l.ID_SERVICE, l.ID", {{"G", grafnum}});
    std::string names;
    while (rows->Next()) names += (names.empty() ? "" : ", ") + rows->Value(0).AsString();
    EXPECT_EQ(ds->FieldByName("SERVICE_NAME")->AsString(), names);
    const double used = Scalar("SELECT COALESCE(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
                               "WHERE k.GRAFNUM = :G AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E "
                               "AND t.ID_SERVICE IN "
                               "(SELECT l.ID_SERVICE FROM CARD_LIMIT_SET l WHERE l.ID_CARD = k.ID AND l.KIND_LIMIT = 0)", p);
    EXPECT_NEAR(ds->FieldByName("REALIZED")->AsFloat(), used, 0.02) << card;
    EXPECT_NEAR(ds->FieldByName("LIMIT_REST")->AsFloat(), ds->FieldByName("LIMIT")->AsFloat() - used, 0.02) << card;
  }
  EXPECT_FALSE(joint.empty());
  for (const auto& [card, lines] : joint) EXPECT_EQ(lines, 1) << card;
  EXPECT_GT(separate, 0);
}

// Under every client as many summary lines as its distinct kind, service
// and type of limit, each adding up the client's lines; the spare lines of
// shorter lists stay empty.
TEST_F(ClientDocumentsTest, LimitSummaryLinesUnderEachClient) {
  auto* limits = Make<TEXLTurnoverByLimit>([](TEXLTurnoverByLimit& m) {
    m.LimitMonth = EncodeDate(2024, 2, 10);
    m.ShowClientSummary = true;
    m.GroupByCardHolder = true;
    m.ShowHolderSummary = true;
  });
  std::map<int, std::map<std::string, double>> expected;
  for (limits->DS->First(); !limits->DS->Eof(); limits->DS->Next()) {
    auto* d = limits->DS;
    expected[d->FieldByName("CLIENT_ID")->AsInteger()][d->FieldByName("KIND_LIMIT_STR")->AsString() + "|" +
                                                       d->FieldByName("SERVICE_NAME")->AsString() + "|" +
                                                       d->FieldByName("TYPE_LIMIT_STR")->AsString()] +=
        d->FieldByName("REALIZED")->AsFloat();
  }
  auto book = Saved("limits");
  const TWorksheet& sheet = book->Sheet(0);
  EXPECT_GE(limits->ClientSummaryMax, 1);
  size_t clients = 0;
  for (int row = 1; row <= 2000; ++row) {
    if (!sheet.Value(row, 5).IsString() || sheet.Value(row, 5).String() != "Итого по клиенту") continue;
    // The client is the one of the last client heading above.
    int id = -1;
    for (int up = row; up > 0 && id < 0; --up)
      if (sheet.Value(up, 1).IsString() && sheet.Value(up, 1).String().rfind("[", 0) == 0)
        id = std::stoi(sheet.Value(up, 1).String().substr(1));
    ASSERT_TRUE(expected.count(id)) << row;
    std::map<std::string, double> shown;
    for (int line = row + 1; line <= row + limits->ClientSummaryMax; ++line) {
      if (!sheet.Value(line, 5).IsString() || Trim(sheet.Value(line, 5).String()).empty()) continue;
      shown[sheet.Value(line, 5).String() + "|" + sheet.Value(line, 6).String() + "|" + sheet.Value(line, 7).String()] +=
          sheet.Value(line, 10).IsNumber() ? sheet.Value(line, 10).Number() : 0;
    }
    ASSERT_EQ(shown.size(), expected[id].size()) << id;
    for (const auto& [key, used] : expected[id]) EXPECT_NEAR(shown[key], used, 0.005) << id << " " << key;
    ++clients;
  }
  EXPECT_EQ(clients, expected.size());
}

// A contract's sum, prepayment, payment and debt stand on its first line
// only; the kinds of prepayment and contracts without sales by option.
TEST_F(ClientDocumentsTest, ContractAmountsOncePerContract) {
  size_t all = 0;
  for (auto [kind, withoutSales] : {std::pair{0, true}, std::pair{0, false}, std::pair{2, true}}) {
    auto* contracts = Make<TEXLTurnoverByContract>([&](TEXLTurnoverByContract& m) {
      m.PrepaymentType = kind;
      m.WithoutTrn = withoutSales;
    });
    TClientDataSet* ds = contracts->DS;
    std::map<std::string, int> lines;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const std::string guid = ds->FieldByName("CONTRACT_GUID")->AsString();
      auto c = DocumentsDatabase().Connect();
      auto rows = c->OpenQuery("SELECT SUMMA, PREPAYMENT_TYPE, PAYD_SUMM FROM FP_CONTRACT WHERE GUID = :G",
                               {{"G", Variant(guid)}});
      ASSERT_TRUE(rows->Next()) << guid;
      const bool first = lines[guid]++ == 0;
      EXPECT_NEAR(ds->FieldByName("CONTRACT_SUM")->AsFloat(), first ? rows->Value(0).AsDouble() : 0, 0.005);
      EXPECT_NEAR(ds->FieldByName("PAYD_SUMM")->AsFloat(), first ? rows->Value(2).AsDouble() : 0, 0.005);
      if (kind != 0) {
        EXPECT_EQ(rows->Value(1).AsInteger(), kind);
      }
      EXPECT_NEAR(ds->FieldByName("OFP_AMOUNT_REST")->AsFloat(),
                  ds->FieldByName("OFP_AMOUNT")->AsFloat() - ds->FieldByName("OFP_AMOUNT_SERVED")->AsFloat(), 0.001);
    }
    if (kind == 0 && withoutSales) all = lines.size();
    if (kind == 0 && !withoutSales) {
      EXPECT_LE(lines.size(), all);
    }
    // Clients checked one by one: no client-group level.
    if (ds->RecordCount() > 0) {
      Saved("contracts");
      EXPECT_EQ(contracts->FindBand("GroupHeader1"), nullptr);
    }
  }
  EXPECT_GT(all, 0u);
}


// The day, week and month alarms of the contracts go back from the period's
// exact end: a sale on the evening before an afternoon end falls in its day,
// one on the Sunday six days before in its week; a sale after the end in none.
TEST_F(ClientDocumentsTest, ContractAlarmsGoBackFromTheExactEnd) {
  const TDateTime begin = EncodeDate(2024, 2, 15).Value + 10.5 / 24, end = EncodeDate(2024, 3, 17).Value + 14.25 / 24;
  {
    auto c = DocumentsDatabase().Connect();
    c->ExecSQL("DELETE FROM FP_BALANCE_SALE WHERE LINK_GUID = 'CD38LINK'");
    c->ExecSQL("DELETE FROM FP_BALANCE_RECORD WHERE LINK_GUID = 'CD38LINK'");
    c->ExecSQL("DELETE FROM FP_CONTRACT_ITEM WHERE CONTRACT_GUID = 'CD38GUID'");
    c->ExecSQL("DELETE FROM FP_CONTRACT WHERE GUID = 'CD38GUID'");
    c->ExecSQL("INSERT INTO FP_CONTRACT (GUID, ID_CLIENT, NUM, DATE_BEGIN, DATE_END, SUMMA, PREPAYMENT_TYPE, PAYMENT, "
               "PAYD_SUMM) VALUES ('CD38GUID', :C, 'ФЦ-38', :B, NULL, 50000, 1, 0, 0)",
               {{"C", Variant(Firms[0])}, {"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))}});
    c->ExecSQL("INSERT INTO FP_CONTRACT_ITEM (CONTRACT_GUID, LINK_GUID) VALUES ('CD38GUID', 'CD38LINK')");
    c->ExecSQL("INSERT INTO FP_BALANCE_RECORD (ID, ID_CLIENT, LINK_GUID, ID_SERVICE, DATE_RECORD, DATE_TRN, TYPE_RECORD, "
               "PRICE, AMOUNT, SUMMA) VALUES (938001, :C, 'CD38LINK', 2, :D, :D, 1, 50, 1000, 50000)",
               {{"C", Variant(Firms[0])}, {"D", Variant(TDateTime(EncodeDate(2024, 1, 5)))}});
    int id = 938000;
    for (auto [day, month, hours, amount] : {std::tuple{16, 3, 18.5, 1.0}, std::tuple{17, 3, 15.0, 2.0},
                                             std::tuple{10, 3, 16.0, 4.0}, std::tuple{10, 3, 12.0, 8.0},
                                             std::tuple{17, 2, 16.0, 16.0}, std::tuple{17, 2, 12.0, 32.0}})
      c->ExecSQL("INSERT INTO FP_BALANCE_SALE (ID, LINK_GUID, DATEOF, AMOUNT, SUMMA) VALUES (:ID, 'CD38LINK', :D, :A, :S)",
                 {{"ID", Variant(++id)}, {"D", Variant(TDateTime(EncodeDate(2024, month, day).Value + hours / 24))},
                  {"A", Variant(amount)}, {"S", Variant(amount * 50)}});
  }
  auto* contracts = TEXLBaseMGComReportDM::CreateEx<TEXLTurnoverByContract>(nullptr, &Session, "ZK", Grid.get());
  Report = contracts->GetInterface();
  contracts->Who = 1;
  Report->SetTitle("Договоры");
  Report->SetPeriod(begin, end);
  Report->Prepare();
  TClientDataSet* ds = contracts->DS;
  ASSERT_TRUE(ds->Locate("CONTRACT_GUID", Variant("CD38GUID")));
  auto back = [&](const TDateTime& From) {
    return Scalar("SELECT COALESCE(SUM(AMOUNT), 0) FROM FP_BALANCE_SALE WHERE LINK_GUID = 'CD38LINK' "
                  "AND DATEOF > :F AND DATEOF <= :E",
                  {{"F", Variant(From)}, {"E", Variant(end)}});
  };
  const double day = back(TDateTime(end.Value - 1)), week = back(TDateTime(end.Value - 7)),
               month = back(IncMonth(end, -1));
  EXPECT_EQ(day, 1.0);
  EXPECT_EQ(week, 1.0 + 4.0);
  EXPECT_EQ(month, 1.0 + 4.0 + 8.0 + 16.0);
  EXPECT_NEAR(ds->FieldByName("ALARM_DAY")->AsFloat(), day, 1e-9);
  EXPECT_NEAR(ds->FieldByName("ALARM_WEEK")->AsFloat(), week, 1e-9);
  EXPECT_NEAR(ds->FieldByName("ALARM_MONTH")->AsFloat(), month, 1e-9);
}
}  // namespace
