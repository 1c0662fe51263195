// ClientDesk's acts of sale end to end: the console opens ClientDesk over a
// fresh demo database, checks every client and saves the three acts of the
// first quarter of 2024; each workbook opens in openpyxl (a reader that is
// not ours) and every client's act agrees with SQL over the demo tables. A
// second run over the same centre showing VAT checks the VAT columns and the
// discount VAT column that act 3 takes out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const char* const Quarter = " --period '01.01.2024 00:00:00;31.03.2024 23:59:59'";

double AwayFromZero(double X) { return X > 0 ? std::ceil(X) : std::floor(X); }

// One act as read back: its client, the row of its total and the values
// of its account lines.
struct TAct {
  int Row = 0, TotalRow = 0;
  double AmountOnEnd = 0;
  int Lines = 0;         // rows with a date in B
  int CardHeads = 0;     // rows of B that begin with "Карта " (act 3: "КАРТА ")
};

class ClientDeskActsCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_acts");
    ASSERT_EQ(MakeDemoHome(Home, {"plain", "vat"}, Database), 0) << Log();
    const std::string console = Bin + "zkconsole --db '" + Database + "' run ClientDesk";
    PlainStatus = Run(console + " --report 31 --report 59 --report 66 --check all" + Quarter +
                      " --mode save --folder '" + (Home / "plain").string() + "'");
    PlainLog = Log();
    ReadSheets(Home / "plain", Plain);
    DBConnect("sqlite:" + Database)->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('SHOW_NDS', '1')");
    VatStatus = Run(console + " --report 31 --report 66 --check all" + Quarter +
                    " --set chkIsRound=0 --set chkShowVATDiscount=0 --mode save --folder '" + (Home / "vat").string() + "'");
    VatLog = Log();
    ReadSheets(Home / "vat", Vat);
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static void ReadSheets(const fs::path& Folder, TBook& Book) { ReaderStatus += ReadWorkbooks(Home, Folder, Book); }
  static int Run(const std::string& command) { return RunInHome(Home, command); }
  static std::string Log() { return HomeLog(Home); }

  // The sheet whose title begins with Prefix.
  static const TSheetCells& SheetOf(const TBook& Book, const std::string& Prefix, const std::string& RunLog) {
    for (const auto& [title, sheet] : Book)
      if (title.rfind(Prefix, 0) == 0) return sheet;
    ADD_FAILURE() << "no sheet " << Prefix << "\n" << RunLog;
    static const TSheetCells none;
    return none;
  }

  // The acts of a sheet by client: "Покупатель: [id] name" in column B, the
  // act's total below it and its closing balance.
  static std::map<int, TAct> Acts(const TSheetCells& Sheet) {
    std::map<int, TAct> acts;
    TAct* current = nullptr;
    for (int row = 1; row <= Sheet.LastRow; ++row) {
      const std::string text = Sheet.At(row, 2);
      if (text.rfind("Покупатель: [", 0) == 0) {
        const size_t close = text.find(']');
        current = &acts[std::stoi(text.substr(std::string("Покупатель: [").size(), close))];
        current->Row = row;
      } else if (current && text == "Итого по акту") {
        current->TotalRow = row;
      } else if (current && current->TotalRow == 0 && text.size() > 10 && text.rfind("20", 0) == 0 && text[10] == 'T') {
        ++current->Lines;
      } else if (current && current->TotalRow == 0 && (text.rfind("Карта ", 0) == 0 || text.rfind("КАРТА ", 0) == 0)) {
        ++current->CardHeads;
      } else if (current && text.rfind("Остаток на счете на конец периода", 0) == 0) {
        current->AmountOnEnd = Sheet.Num(row, 5);
      }
    }
    return acts;
  }

  // Per client of the checked kind: its lines' costs (on the cards it held
  // at the period's end: not withdrawn, or withdrawn after it) and their VAT
  // at the service's rate, rounded to the kopeck; its cards and its pairs of
  // card and service.
  struct TLines {
    std::vector<double> Costs, Vats;
    std::set<std::string> Cards, CardServices;
  };
  static std::map<int, TLines> SqlLines(int Who) {
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery(
        "SELECT t.ID_CLIENT, t.AFTER_SUMPRICE, ROUND(t.AFTER_SUMPRICE * COALESCE(v.RATE, 0) / (100 + COALESCE(v.RATE, 0)), 2), "
        "k.GRAFNUM, t.ID_SERVICE "
        "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN CARD k ON k.ID = t.ID_CARD "
        "LEFT JOIN SERVICE_VAT v ON v.ID_SERVICE = t.ID_SERVICE "
        "WHERE c.WHO = :W AND t.OPERATION IN (1, 4) AND (k.DATA_IZYATIYA IS NULL OR k.DATA_IZYATIYA > :E) "
        "AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"W", Variant(Who)}, {"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
         {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}});
    std::map<int, TLines> lines;
    while (rows->Next()) {
      TLines& l = lines[rows->Value(0).AsInteger()];
      l.Costs.push_back(rows->Value(1).AsDouble());
      l.Vats.push_back(rows->Value(2).AsDouble());
      l.Cards.insert(rows->Value(3).AsString());
      l.CardServices.insert(rows->Value(3).AsString() + "/" + rows->Value(4).AsString());
    }
    return lines;
  }
  static int KindOf(int Client) {
    return DBConnect("sqlite:" + Database)->Scalar("SELECT WHO FROM CLIENT WHERE ID = :I", {{"I", Variant(Client)}}).AsInteger();
  }

  static inline fs::path Home;
  static inline std::string Database, PlainLog, VatLog;
  static inline int PlainStatus = -1, VatStatus = -1, ReaderStatus = 0;
  static inline TBook Plain, Vat;
};

TEST_F(ClientDeskActsCatalogue, RunsAndOpens) {
  EXPECT_EQ(PlainStatus, 0) << PlainLog;
  EXPECT_EQ(VatStatus, 0) << VatLog;
  EXPECT_EQ(ReaderStatus, 0);
}

// Every client of the checked kind has an act (those without lines too);
// the total of each act is what its lines cost: rounded up away from zero
// line by line in acts 1 and 2, as they are in act 3; act 1's closing
// balance is act 3's rounded.
TEST_F(ClientDeskActsCatalogue, EachActAddsUpItsLines) {
  const TSheetCells& act1 = SheetOf(Plain, "CertificateActOfSelling_no_nds", PlainLog);
  const TSheetCells& act2 = SheetOf(Plain, "CertificateActOfSelling2", PlainLog);
  const TSheetCells& act3 = SheetOf(Plain, "CertificateActOfSelling3_no_nds", PlainLog);
  const auto acts1 = Acts(act1), acts2 = Acts(act2), acts3 = Acts(act3);
  ASSERT_FALSE(acts1.empty());
  const int who = KindOf(acts1.begin()->first);
  const auto lines = SqlLines(who);
  const int clients =
      DBConnect("sqlite:" + Database)->Scalar("SELECT COUNT(*) FROM CLIENT WHERE WHO = :W", {{"W", Variant(who)}}).AsInteger();
  EXPECT_EQ(static_cast<int>(acts1.size()), clients);
  EXPECT_EQ(acts2.size(), acts1.size());
  EXPECT_EQ(acts3.size(), acts1.size());
  int withLines = 0;
  for (const auto& [client, l] : lines) {
    SCOPED_TRACE("client " + std::to_string(client));
    double rounded = 0, exact = 0;
    for (double cost : l.Costs) {
      rounded += AwayFromZero(cost);
      exact += cost;
    }
    ASSERT_TRUE(acts1.count(client) && acts2.count(client) && acts3.count(client));
    ++withLines;
    EXPECT_NEAR(act1.Num(acts1.at(client).TotalRow, 11), rounded, 1e-6);  // K: the cost
    EXPECT_NEAR(act2.Num(acts2.at(client).TotalRow, 12), rounded, 1e-6);  // L: the cost
    EXPECT_NEAR(act3.Num(acts3.at(client).TotalRow, 11), exact, 0.005);   // K: the cost
    EXPECT_EQ(acts1.at(client).AmountOnEnd, AwayFromZero(acts3.at(client).AmountOnEnd));
    // Every line, and each card's header once per service (act 2: once per card).
    const int count = static_cast<int>(l.Costs.size()), pairs = static_cast<int>(l.CardServices.size());
    EXPECT_EQ(acts1.at(client).Lines, count);
    EXPECT_EQ(acts2.at(client).Lines, count);
    EXPECT_EQ(acts3.at(client).Lines, count);
    EXPECT_EQ(acts1.at(client).CardHeads, pairs);
    EXPECT_EQ(acts3.at(client).CardHeads, pairs);
    EXPECT_EQ(acts2.at(client).CardHeads, static_cast<int>(l.Cards.size()));
  }
  EXPECT_GT(withLines, 0);
  // The demo holds a firm's card withdrawn after the quarter (and within the
  // year) that served in the quarter: the acts keep its lines.
  auto servicings = [who](const std::string& Withdrawn) {
    return DBConnect("sqlite:" + Database)
        ->Scalar("SELECT COUNT(*) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                 "WHERE c.WHO = :W AND t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E AND " + Withdrawn,
                 {{"W", Variant(who)}, {"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                  {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))},
                  {"Y", Variant(TDateTime(EncodeDate(2025, 1, 1)))}})
        .AsInteger();
  };
  EXPECT_GT(servicings("k.DATA_IZYATIYA > :E AND k.DATA_IZYATIYA < :Y"), 0);
  // A client without lines: its act's total is nothing.
  for (const auto& [client, act] : acts1)
    if (!lines.count(client)) {
      EXPECT_EQ(act1.Num(act.TotalRow, 11), 0.0) << client;
    }
}

// With VAT shown: act 1's VAT per act is the sum of its lines' VAT (rounded
// away from zero only with rounding on, here off), its cost in M; act 3
// without the discount VAT column has the VAT where that column was.
TEST_F(ClientDeskActsCatalogue, VatColumnsFollowTheSetting) {
  const TSheetCells& act1 = SheetOf(Vat, "CertificateActOfSellingFloat", VatLog);
  const TSheetCells& act3 = SheetOf(Vat, "CertificateActOfSelling3", VatLog);
  const auto acts1 = Acts(act1);
  ASSERT_FALSE(acts1.empty());
  const auto lines = SqlLines(KindOf(acts1.begin()->first));
  for (const auto& [client, l] : lines) {
    SCOPED_TRACE("client " + std::to_string(client));
    double cost = 0, vat = 0;
    for (size_t i = 0; i < l.Costs.size(); ++i) {
      cost += l.Costs[i];
      vat += l.Vats[i];
    }
    ASSERT_TRUE(acts1.count(client));
    EXPECT_NEAR(act1.Num(acts1.at(client).TotalRow, 13), cost, 0.005);  // M: the cost
    EXPECT_NEAR(act1.Num(acts1.at(client).TotalRow, 12), vat, 0.005);   // L: the VAT
  }
  int heads = 0;
  for (int row = 1; row <= act3.LastRow; ++row)
    if (act3.At(row, 2) == "Услуга") {
      ++heads;
      EXPECT_EQ(act3.At(row, 6), "НДС") << row;
      EXPECT_EQ(act3.At(row, 7), "Скидка") << row;
      EXPECT_EQ(act3.At(row, 8), "") << row;
    }
  EXPECT_GT(heads, 0);
}

}  // namespace
