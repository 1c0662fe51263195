// The client documents' own rules: the months of a period, how a client's
// documents are laid out into rows of month slots and counted, and which
// third phrase of the debt notice carries the total debt.
#include <gtest/gtest.h>

#include "DateTime.h"
#include "uContractPhysicClient.h"
#include "uEXLAmountArrearsOnAccDate.h"
#include "uEXLDocumentReturn.h"

namespace {

TDateTime D(int Year, int Month, int Day, double Hours = 0) {
  return TDateTime(EncodeDate(Year, Month, Day).Value + Hours / 24);
}

struct TMonthsCase {
  TDateTime Begin, End;
  int Months;
};

TEST(ClientDocuments, MonthsOfThePeriodCountBothEndsMonths) {
  const TMonthsCase cases[] = {
      {D(2024, 3, 15), D(2024, 3, 20), 1},         {D(2024, 1, 1), D(2024, 3, 31, 23.99), 3},
      {D(2024, 1, 31, 23), D(2024, 2, 1), 2},      {D(2024, 1, 1), D(2024, 12, 31), 12},
      {D(2023, 11, 15), D(2024, 2, 10), 4},        {D(2024, 2, 29), D(2025, 2, 28), 13},
  };
  for (const TMonthsCase& c : cases) EXPECT_EQ(MonthsInPeriod(c.Begin, c.End), c.Months) << c.Begin.Value;
}

// Two documents of a kind in one month make two rows; a third in another
// month goes into the first row; a date before the period falls into the
// first month, one after it is not stored.
TEST(ClientDocuments, DocumentsFillTheFirstRowWithAFreeMonth) {
  TClient client(D(2024, 1, 1), D(2024, 3, 31, 23.99));
  client.AddDoc(1, "a", D(2024, 1, 6), D(2024, 1, 5), 10, TDateTime(), 1, "Акт");
  client.AddDoc(1, "b", D(2024, 1, 21), D(2024, 1, 20, 18), 11, D(2024, 2, 1), 3, "Акт");
  client.AddDoc(1, "c", D(2024, 2, 12), D(2024, 2, 10), 12, TDateTime(), 2, "Акт");
  client.AddDoc(2, "d", D(2024, 3, 2), D(2024, 3, 31, 23.5), 13, TDateTime(), 4, "Счет");
  ASSERT_EQ(client.Count(), 3);
  EXPECT_EQ(client.GetRow(0).GetItem(0).Caption, "a");
  EXPECT_EQ(client.GetRow(0).GetItem(1).Caption, "c");
  EXPECT_EQ(client.GetRow(1).GetItem(0).Caption, "b");
  EXPECT_EQ(client.GetRow(1).GetItem(0).Reestr, 11);
  EXPECT_TRUE(client.GetRow(1).GetItem(1).Caption.empty());
  EXPECT_EQ(client.GetRow(2).TypeID(), 2);
  EXPECT_EQ(client.GetRow(2).GetItem(2).Status, 4);
  EXPECT_TRUE(client.HasType(2));
  EXPECT_FALSE(client.HasType(3));

  TClientRow row(D(2024, 1, 1), D(2024, 3, 31), 1, "Акт");
  EXPECT_EQ(row.MonthIndex(D(2023, 12, 31)), 0);
  EXPECT_EQ(row.MonthIndex(D(2024, 2, 29, 23.9)), 1);
  EXPECT_EQ(row.MonthIndex(D(2024, 4, 1)), -1);
  EXPECT_FALSE(row.SetItem("late", 1, 1, TDateTime(), D(2024, 4, 2), TDateTime()));
  EXPECT_TRUE(row.SetItem("x", 1, 1, TDateTime(), D(2024, 3, 3), TDateTime()));
  EXPECT_FALSE(row.SetItem("y", 1, 1, TDateTime(), D(2024, 3, 9), TDateTime()));
}

// A month without a document of the kind counts once, whatever the number
// of its rows; each filled slot counts by its state.
TEST(ClientDocuments, CountsOfAKindByStateAndEmptyMonths) {
  TClient client(D(2024, 1, 1), D(2024, 4, 30));
  client.AddDoc(1, "a", TDateTime(), D(2024, 1, 5), 0, TDateTime(), 1, "Акт");
  client.AddDoc(1, "b", TDateTime(), D(2024, 1, 20), 0, TDateTime(), 3, "Акт");
  client.AddDoc(1, "c", TDateTime(), D(2024, 2, 10), 0, TDateTime(), 2, "Акт");
  client.AddDoc(1, "d", TDateTime(), D(2024, 4, 10), 0, TDateTime(), 4, "Акт");
  client.AddDoc(2, "e", TDateTime(), D(2024, 3, 10), 0, TDateTime(), 5, "Счет");
  const TTypeCounts acts = client.GetTypeCounts(1);
  EXPECT_EQ(acts.NoData, 1);
  EXPECT_EQ(acts.Formed, 1);
  EXPECT_EQ(acts.Returned, 1);
  EXPECT_EQ(acts.Sent, 1);
  EXPECT_EQ(acts.Resent, 1);
  // A state outside 1-4 fills its month but counts nowhere.
  const TTypeCounts invoices = client.GetTypeCounts(2);
  EXPECT_EQ(invoices.NoData, 3);
  EXPECT_EQ(invoices.Formed + invoices.Sent + invoices.Returned + invoices.Resent, 0);
}

TEST(ClientDocuments, OnlyAnIndexedTextArgumentCarriesTheTotalDebt) {
  const std::pair<const char*, bool> cases[] = {{"Долг %0:s руб.", true},  {"Долг %0:S руб.", true},
                                                {"Долг %s руб.", false},   {"Долг 0:s руб.", false},
                                                {"Без долга", false},      {"", false}};
  for (auto [phrase, total] : cases) EXPECT_EQ(IsTotalDebtPhrase(phrase), total) << phrase;
}

// The contract's date: the day in quotation marks, the month in the
// genitive case, the year and the word "год"; no month outside 1..12.
TEST(ClientDocuments, ContractDateIsWrittenWithTheMonthInTheGenitive) {
  EXPECT_EQ(TContractPhysicClient::ContractDateText(D(2012, 3, 5)), "\"5\" марта 2012 год");
  EXPECT_EQ(TContractPhysicClient::ContractDateText(D(2024, 12, 31, 23.5)), "\"31\" декабря 2024 год");
  EXPECT_EQ(TContractPhysicClient::GetMonthName(1), "января");
  EXPECT_EQ(TContractPhysicClient::GetMonthName(0), "");
  EXPECT_EQ(TContractPhysicClient::GetMonthName(13), "");
}

}  // namespace
