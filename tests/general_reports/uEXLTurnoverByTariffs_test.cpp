// Report 38 over the demo database: the quantity by tariff kind, tariff
// and service over all checked clients against the servicings; totals by
// service type that a second build does not double; names with an
// apostrophe; without totals no detail bands.
#include "uEXLTurnoverByTariffs.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColB = 2, ColC = 3, ColE = 5;

class TariffReportTest : public GeneralReportTest {
 protected:
  // Hides the template of the same name in the base, hence the qualified call. Both tariff kinds
  // are on in every test, so only the totals switch differs. The options are set on the new module
  // before the test calls Prepare.
  TEXLTurnoverByTariffs* Make(bool totals) {
    auto* module = GeneralReportTest::Make<TEXLTurnoverByTariffs>();
    module->SetClientTariffs(true);
    module->SetTerminalTariffs(true);
    module->SetTotals(totals);
    return module;
  }
  // The quantity of the checked clients' servicings under a tariff.
  double ByTariff(const std::string& tariff, const std::string& clients) {
    // Adds up by tariff name, not ID, because the sheet is also read by name. The clients text
    // goes straight into IN (...), so it has to be a non-empty comma-separated list of numbers.
    // The period is half open: a servicing late on 31 December 2024 counts, one at midnight of 1
    // January 2025 does not. Without servicings the result is 0.
    return FDb
        ->Scalar("SELECT COALESCE(SUM(v.AMOUNT), 0) FROM V_SERVICING_TRN v JOIN TRN t ON t.ID = v.ID "
                 "JOIN TARIFF f ON f.ID = t.ID_TARIFF WHERE f.NAME = :N AND v.ID_CLIENT IN (" + clients + ") "
                 "AND v.DATEOF >= :B AND v.DATEOF < :E",
                 {{"N", tariff}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsDouble();
  }
  // Sum of the "AmountTotal" lines under each tariff's caption, by tariff name.
  std::map<std::string, double> TotalsByTariff(TWorksheet& sheet) {
    // Reads the sheet top down, remembering the last caption of column B and whether the row lies
    // in a totals block. Amounts are added, not assigned, so several service types of one tariff,
    // or one name under both kinds, end up in a single entry.
    std::map<std::string, double> totals;
    std::string tariff;
    bool inTotals = false;
    for (int row = 1; row <= sheet.LastRow(); ++row) {
      const std::string b = CellText(sheet, row, ColB), c = CellText(sheet, row, ColC);
      if (!b.empty()) {
        // The name is what follows the first ": ", so "Kind: Basic" gives "Basic"; a caption
        // without it is taken whole.
        tariff = b.find(": ") != std::string::npos ? b.substr(b.find(": ") + 2) : b;
        // A new caption closes the previous totals block, otherwise the detail quantities of the
        // next tariff would be counted as totals.
        inTotals = false;
      }
      // The chain keeps the two caption rows themselves out of the sums; inside a block a row
      // counts only with text in C and a number in E.
      if (c == "Итого по типам услуг:") inTotals = true;
      else if (c == "Тип услуги") inTotals = false;
      else if (inTotals && !c.empty() && sheet.Value(row, ColE).IsNumber()) totals[tariff] += sheet.Value(row, ColE).Number();
    }
    return totals;
  }
};

TEST_F(TariffReportTest, TariffTotalsAgreeAndASecondBuildDoesNotDoubleThem) {
  Check({2, 3, 4});
  auto* module = Make(true);
  Prepare("Оборот по услугам в разрезе тарифов");
  const std::string clients = VarToStr(ClientID(2)) + "," + VarToStr(ClientID(3)) + "," + VarToStr(ClientID(4));
  // One record per kind, tariff and service over the three clients.
  const int expected = FDb->Scalar(
      "SELECT COUNT(*) FROM (SELECT DISTINCT f.NAME, v.SERVICE_NAME FROM V_SERVICING_TRN v JOIN TRN t ON t.ID = v.ID "
      "JOIN TARIFF f ON f.ID = t.ID_TARIFF WHERE v.ID_CLIENT IN (" + clients + ") AND v.DATEOF >= :B) q",
      {{"B", double(EncodeDate(2024, 1, 1))}}).AsInteger();
  // The query above pairs tariff and service without a kind, so only records of kind 1 are
  // compared with it; those of the other kind would inflate the count.
  int clientRecords = 0;
  for (module->DS->First(); !module->DS->Eof(); module->DS->Next())
    clientRecords += module->DS->FieldByName("TariffTypeID")->AsInteger() == 1;
  EXPECT_EQ(clientRecords, expected);

  // Both workbooks are saved from the same prepared module, so totals kept from the first build
  // would show in the second: 120 would come out as 240.
  const auto once = TotalsByTariff(Saved("first"));
  ASSERT_FALSE(once.empty());
  auto tariffs = FDb->OpenQuery("SELECT NAME FROM TARIFF");
  int checked = 0;
  while (tariffs->Next()) {
    const std::string name = tariffs->Value(0).AsString();
    const double amount = ByTariff(name, clients);
    // A tariff with no quantity need not appear on the sheet, so it is skipped; the counter then
    // proves that at least one tariff was really compared.
    if (amount == 0) continue;
    ASSERT_TRUE(once.count(name)) << name;
    EXPECT_NEAR(once.at(name), amount, 0.001) << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  TWorksheet& second = Saved("second");
  EXPECT_EQ(TotalsByTariff(second), once);
  EXPECT_EQ(CellText(second, 9, ColB), "Тарифы клиентов");
  for (int row = 1; row <= second.LastRow(); ++row) EXPECT_EQ(CellText(second, row, 7), "") << row;
}

// A tariff named with an apostrophe is merged and totalled like any other.
TEST_F(TariffReportTest, ApostropheInATariffName) {
  const int tariff = FDb->Scalar("SELECT MIN(t.ID_TARIFF) FROM TRN t WHERE t.ID_CLIENT = :C", {{"C", ClientID(2)}})
                         .AsInteger();
  const std::string name = FDb->Scalar("SELECT NAME FROM TARIFF WHERE ID = :T", {{"T", tariff}}).AsString();
  // The doubled quote is SQL escaping: the stored name has a single apostrophe, as the lookups
  // below expect.
  FDb->ExecSQL("UPDATE TARIFF SET NAME = 'O''Нил' WHERE ID = :T", {{"T", tariff}});
  Check({2});
  Make(true);
  Prepare("Оборот по услугам в разрезе тарифов");
  TWorksheet& sheet = Saved();
  // The old name goes back as soon as the sheet is saved, ahead of the ASSERT below, which would
  // leave the test on failure.
  FDb->ExecSQL("UPDATE TARIFF SET NAME = :N WHERE ID = :T", {{"N", name}, {"T", tariff}});
  const auto totals = TotalsByTariff(sheet);
  ASSERT_TRUE(totals.count("O'Нил"));
  // Selected by tariff ID, since the renamed tariff has its old name again and ByTariff would find
  // nothing under the new one.
  EXPECT_NEAR(totals.at("O'Нил"),
              FDb->Scalar("SELECT SUM(v.AMOUNT) FROM V_SERVICING_TRN v JOIN TRN t ON t.ID = v.ID WHERE v.ID_CLIENT = :C "
                          "AND t.ID_TARIFF = :T AND v.DATEOF >= :B",
                          {{"C", ClientID(2)}, {"T", tariff}, {"B", double(EncodeDate(2024, 1, 1))}})
                  .AsDouble(),
              0.001);
}

TEST_F(TariffReportTest, WithoutTotalsNoDetailBands) {
  Check({2});
  auto* module = Make(false);
  Prepare("Оборот по услугам в разрезе тарифов");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(module->FindBand("DetailHeader"), nullptr);
  EXPECT_EQ(module->FindBand("DetailData"), nullptr);
  // The option has to leave the totals data set empty too, not just remove the bands that print
  // it.
  EXPECT_TRUE(module->DSTotal->IsEmpty());
  EXPECT_EQ(FindRow(sheet, ColC, "Итого по типам услуг:"), 0);
}

}  // namespace
