// ClientDesk's client documents and the turnovers by limits and by
// fixed-price contracts end to end: the console opens ClientDesk over a
// fresh demo database, checks every client and saves the reconciliation
// act, the goods release form and the turnover by contracts of the first
// quarter of 2024 and the turnover by limits of February; each workbook
// opens in openpyxl (a reader that is not ours) and its figures agree with
// SQL over the demo tables.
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

class ClientDeskDocumentsCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_documents");
    ASSERT_EQ(MakeDemoHome(Home, {"out"}, Database), 0) << Log();
    Status = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 35 --report 29 --report 49"
                 " --report 46 --check all" + Quarter +
                 " --set RadioGroupSERVICE=1 --set chkRoundVatSumPrice=0 --set edtOKED=0123456"
                 " --set edtLicense=Л-77 --set dtpTurnoverByLimitPeriod=15.02.2024 --set chkGroupByCardHolder=1"
                 " --set chkShowClientSummary=1 --set chkShowHolderSummary=1 --set chkShowContractWithoutTrn=1"
                 " --mode save --folder '" + (Home / "out").string() + "'");
    RunLog = Log();
    ReaderStatus = ReadWorkbooks(Home, Home / "out", Book);
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static int Run(const std::string& command) { return RunInHome(Home, command); }
  static std::string Log() { return HomeLog(Home); }
  static const TSheetCells& Sheet(const std::string& Name) {
    EXPECT_TRUE(Book.count(Name)) << "no sheet " << Name << "\n" << RunLog;
    return Book[Name];
  }
  // One number from SQL over the quarter (:B, :E).
  static double Quarterly(const std::string& Sql) {
    auto db = DBConnect("sqlite:" + Database);
    return db->Scalar(Sql, {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                            {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}})
        .AsDouble();
  }

  // The firms in work: the clients the window lists and checks.
  static inline const std::string Firms = " JOIN CLIENT c ON c.ID = x.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 ";
  static inline fs::path Home;
  static inline std::string Database, RunLog;
  static inline int Status = -1, ReaderStatus = -1;
  static inline TBook Book;
};

TEST_F(ClientDeskDocumentsCatalogue, EveryDocumentIsSavedAndOpensInOpenpyxl) {
  ASSERT_EQ(Status, 0) << RunLog;
  EXPECT_EQ(ReaderStatus, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Home / "out")) ++files;
  EXPECT_EQ(files, 4) << RunLog;
  for (const char* name : {"ComCheckAct", "TurnoverForBLUBlank", "TurnoverByLimit", "TurnoverByContract"})
    EXPECT_GT(Sheet(name).LastRow, 20) << name;
}

// Report 35: every act adds up (opening + credit - debit = closing, each
// balance written as a debit or a credit), and the credits of all acts
// are the firms' payments of the quarter.
TEST_F(ClientDeskDocumentsCatalogue, ReconciliationActsAddUp) {
  const TSheetCells& s = Sheet("ComCheckAct");
  int acts = 0;
  double credits = 0, opening = 0, debit = 0, credit = 0;
  bool open = false;
  for (int row = 1; row <= s.LastRow; ++row) {
    const std::string label = s.At(row, 1);
    if (label.rfind("Сальдо на ", 0) == 0 && !open) {
      EXPECT_TRUE(s.Num(row, 5) == 0 || s.Num(row, 6) == 0) << row;
      opening = s.Num(row, 6) - s.Num(row, 5);
      open = true;
    } else if (label == "Обороты за период") {
      debit = s.Num(row, 5);
      credit = s.Num(row, 6);
      // The client's side mirrors the centre's.
      EXPECT_EQ(s.Num(row, 7), credit);
      EXPECT_EQ(s.Num(row, 8), debit);
    } else if (label.rfind("Сальдо на ", 0) == 0 && open) {
      EXPECT_TRUE(s.Num(row, 5) == 0 || s.Num(row, 6) == 0) << row;
      EXPECT_NEAR(s.Num(row, 6) - s.Num(row, 5), opening + credit - debit, 0.011) << row;
      credits += credit;
      ++acts;
      open = false;
    }
  }
  EXPECT_GT(acts, 2);
  EXPECT_NEAR(credits, Quarterly("SELECT COALESCE(SUM(x.INCOME), 0) FROM V_CLIENT_MONEY_MOVE x" + Firms +
                                 "AND x.KIND <> 2 AND x.DATEOF >= :B AND x.DATEOF <= :E"),
              0.01 * acts);
}

// Report 35 for a firm without a contract: its name alone, no comma after it.
TEST_F(ClientDeskDocumentsCatalogue, ReconciliationActWithoutAContractHasNoStrayComma) {
  const TSheetCells& s = Sheet("ComCheckAct");
  auto db = DBConnect("sqlite:" + Database);
  const std::string name = db->Scalar("SELECT MIN(c.NAME) FROM CLIENT c WHERE c.WHO = 1 AND c.IN_WORK = 1 "
                                      "AND NOT EXISTS (SELECT 1 FROM CONTRACT k WHERE k.ID_CLIENT = c.ID)")
                               .AsString();
  ASSERT_FALSE(name.empty()) << "the demo has a firm without a contract";
  int named = 0;
  for (int row = 1; row <= s.LastRow; ++row) {
    const std::string text = s.At(row, 2);
    EXPECT_FALSE(text.size() >= 1 && text.back() == ',') << row << ": " << text;
    EXPECT_FALSE(text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0) << row << ": " << text;
    if (text == name) ++named;
  }
  EXPECT_EQ(named, 1);
}

// Report 35: each act names its firm's contract in force within the quarter
// (the one begun last), as CONTRACT holds it; a firm without one its name alone.
TEST_F(ClientDeskDocumentsCatalogue, ReconciliationActNamesEachFirmsContract) {
  const TSheetCells& s = Sheet("ComCheckAct");
  auto db = DBConnect("sqlite:" + Database);
  std::map<std::string, std::string> expected;
  auto firms = db->OpenQuery("SELECT c.NAME FROM CLIENT c WHERE c.WHO = 1 AND c.IN_WORK = 1");
  while (firms->Next()) expected[firms->Value(0).AsString()] = firms->Value(0).AsString();
  auto contracts = db->OpenQuery(
      "SELECT c.NAME, '№ ' || k.NUM || ' от ' || strftime('%d.%m.%Y', k.DATE_BEGIN + 2415018.5) FROM CONTRACT k "
      "JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 AND k.DATE_BEGIN <= :E "
      "AND (k.DATE_END IS NULL OR k.DATE_END >= :B) ORDER BY c.ID, k.DATE_BEGIN DESC",
      {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
       {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}});
  std::set<std::string> named;
  while (contracts->Next()) {
    const std::string name = contracts->Value(0).AsString();
    if (named.insert(name).second) expected[name] = name + ", " + contracts->Value(1).AsString();
  }
  ASSERT_FALSE(named.empty());
  int acts = 0, withContract = 0;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (s.At(row, 1) != "и") continue;
    const std::string text = s.At(row, 2);
    const std::string name = text.substr(0, text.find(", № "));
    ASSERT_TRUE(expected.count(name)) << row << ": " << text;
    EXPECT_EQ(text, expected.at(name)) << row;
    ++acts;
    withContract += named.count(name) ? 1 : 0;
  }
  EXPECT_GT(acts, 2);
  EXPECT_GT(withContract, 1);
}

// Report 29 of a centre that names no firm of its own: the seller's INN/KPP,
// address and account are the issuer's; the form's day has its month in the
// genitive.
TEST_F(ClientDeskDocumentsCatalogue, ReleaseFormsNameTheIssuerAsSeller) {
  const TSheetCells& s = Sheet("TurnoverForBLUBlank");
  auto db = DBConnect("sqlite:" + Database);
  ASSERT_EQ(db->Scalar("SELECT COUNT(*) FROM SETTING WHERE NAME = 'ID_FIRMY'").AsInteger(), 0);
  auto rows = db->OpenQuery("SELECT INN, ADDRESS, SETTL_ACCOUNT FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)");
  ASSERT_TRUE(rows->Next());
  const std::string inn = rows->Value(0).AsString(), address = rows->Value(1).AsString(),
                    account = rows->Value(2).AsString();
  ASSERT_FALSE(inn.empty());
  int innCells = 0, addressCells = 0, accountCells = 0, genitive = 0;
  for (const auto& [cell, text] : s.Cells) {
    innCells += text.find(inn) != std::string::npos;
    addressCells += !address.empty() && text.find(address) != std::string::npos;
    accountCells += !account.empty() && text.find(account) != std::string::npos;
    genitive += text.find("» марта 2024") != std::string::npos;
    EXPECT_EQ(text.find("» Март"), std::string::npos) << text;
  }
  EXPECT_GT(innCells, 0);
  EXPECT_GT(addressCells, 0);
  EXPECT_GT(accountCells, 0);
  EXPECT_GT(genitive, 0);
}

// Report 49 writes each card's number as its printed text, every digit of
// it (a number cell keeps only 15 significant digits).
TEST_F(ClientDeskDocumentsCatalogue, LimitsNameTheCardsByTheirExactNumbers) {
  const TSheetCells& s = Sheet("TurnoverByLimit");
  std::set<std::string> numbers;
  auto rows = DBConnect("sqlite:" + Database)->OpenQuery("SELECT GRAFNUM FROM CARD");
  while (rows->Next()) numbers.insert(rows->Value(0).AsString());
  int cards = 0;
  for (int row = 1; row <= s.LastRow; ++row) {
    const std::string text = s.At(row, 2);
    if (text.rfind("78", 0) != 0) continue;
    ++cards;
    EXPECT_TRUE(numbers.count(text)) << row << ": " << text;
  }
  EXPECT_GT(cards, 0);
}

// Report 29: the forms' totals with VAT are what the firms paid for their
// servicings; the codes typed on the page are printed.
TEST_F(ClientDeskDocumentsCatalogue, ReleaseFormsTotalWhatTheFirmsPaid) {
  const TSheetCells& s = Sheet("TurnoverForBLUBlank");
  double total = 0;
  int forms = 0;
  bool oked = false;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (s.At(row, 2) == "Всего по бланку") {
      total += s.Num(row, 10);
      ++forms;
    }
    oked |= s.At(row, 1) == "ОКЮЛП" && s.At(row, 3) == "0123456";
  }
  EXPECT_GT(forms, 2);
  EXPECT_TRUE(oked);
  const double lines = Quarterly("SELECT COUNT(*) FROM (SELECT DISTINCT x.ID_CLIENT, x.ID_SERVICE, x.AFTER_PRICE, "
                                 "x.IS_OWN_POS FROM V_SERVICING_TRN x" + Firms +
                                 "AND x.DATEOF >= :B AND x.DATEOF <= :E) q");
  // Sales positive, returns negative, as the form shows them.
  EXPECT_NEAR(total, Quarterly("SELECT COALESCE(SUM(x.AFTER_SUMPRICE), 0) FROM TRN x" + Firms +
                               "AND x.OPERATION IN (1, 4) AND x.DATEOF >= :B AND x.DATEOF <= :E"),
              0.01 * lines + 0.001);
}

// Report 49: what the sum limits of February show as realised is what the
// firms' cards spent on the limited services (purse limits left out).
TEST_F(ClientDeskDocumentsCatalogue, SumLimitsShowWhatTheCardsSpent) {
  const TSheetCells& s = Sheet("TurnoverByLimit");
  double shown = 0;
  int lines = 0;
  for (int row = 9; row <= s.LastRow; ++row)
    if (!s.At(row, 4).empty() && s.At(row, 7) == "Сумма в месяц") {
      shown += s.Num(row, 10);
      ++lines;
    }
  EXPECT_GT(lines, 0);
  auto db = DBConnect("sqlite:" + Database);
  const double spent =
      db->Scalar("SELECT COALESCE(SUM(ROUND(COALESCE(u.S, 0), 2)), 0) FROM CARD_LIMIT_SET l JOIN CARD k ON k.ID = l.ID_CARD "
                 "JOIN CLIENT c ON c.ID = k.ID_CLIENT LEFT JOIN (SELECT ID_CARD, ID_SERVICE, SUM(AFTER_SUMPRICE) AS S "
                 "FROM TRN WHERE OPERATION IN (1, 4) AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CARD, ID_SERVICE) u "
                 "ON u.ID_CARD = l.ID_CARD AND u.ID_SERVICE = l.ID_SERVICE "
                 "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND l.IS_PURSE = 0 AND l.TYPE_LIMIT = 2",
                 {{"B", Variant(TDateTime(EncodeDate(2024, 2, 1)))},
                  {"E", Variant(TDateTime(EncodeDate(2024, 2, 29).Value + 86398.0 / 86400))}})
          .AsDouble();
  EXPECT_NEAR(shown, spent, 0.01 * lines);
  // Holder and client summary lines are written below their headings.
  int holderHeadings = 0, clientHeadings = 0;
  for (int row = 9; row <= s.LastRow; ++row) {
    holderHeadings += s.At(row, 5) == "Итого по держателю";
    clientHeadings += s.At(row, 5) == "Итого по клиенту";
  }
  EXPECT_GT(holderHeadings, 0);
  EXPECT_GT(clientHeadings, 0);
}

// Report 46: what the contracts in force bought at fixed prices, line by line.
TEST_F(ClientDeskDocumentsCatalogue, ContractsShowWhatTheirBalancesBought) {
  const TSheetCells& s = Sheet("TurnoverByContract");
  double bought = 0, contractSums = 0;
  int lines = 0;
  for (int row = 9; row <= s.LastRow; ++row) {
    if (!s.At(row, 10).empty() && s.At(row, 10) != "Итого по договору" && !s.At(row, 11).empty()) {
      bought += s.Num(row, 13);
      ++lines;
    }
    if (s.At(row, 1).rfind("№ ", 0) == 0) contractSums += s.Num(row, 7);
  }
  EXPECT_GT(lines, 0);
  const std::string contracts = " FROM FP_CONTRACT f JOIN CLIENT c ON c.ID = f.ID_CLIENT WHERE c.WHO = 1 AND "
                                "c.IN_WORK = 1 AND f.DATE_BEGIN <= :E AND (f.DATE_END IS NULL OR f.DATE_END >= :B)";
  EXPECT_NEAR(bought, Quarterly("SELECT COALESCE(SUM(r.SUMMA), 0) FROM FP_BALANCE_RECORD r JOIN FP_CONTRACT_ITEM i "
                                "ON i.LINK_GUID = r.LINK_GUID WHERE r.DATE_TRN <= :E AND i.CONTRACT_GUID IN "
                                "(SELECT f.GUID" + contracts + ")"),
              0.01 * lines);
  EXPECT_NEAR(contractSums, Quarterly("SELECT COALESCE(SUM(f.SUMMA), 0)" + contracts), 0.01);
}

}  // namespace
