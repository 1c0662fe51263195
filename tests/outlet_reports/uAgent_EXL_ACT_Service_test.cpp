// The agent act over the demo database: one outlet record per run of rows of
// an outlet, the act's amount as the outlets' fees (or the base sums less the
// costs) rounded halves to even, its VAT rounded per record, the amounts in
// words only under Russian, the parties' texts in the dictionary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "AgentTestSupport.h"
#include "OutletReportTest.h"
#include "uAgent_EXL_ACT_Service.h"

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odagentact", 30, 11);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;

// To hundredths, an exact half of the decimal (as printed with 15 digits) to even.
double HalfEven(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", x * 100);
  return std::nearbyint(std::strtod(text, nullptr)) / 100;
}

// Whole kopecks n / d rounded halves to even, in integers.
long long DivideHalfEven(long long n, long long d) {
  if (d < 0) n = -n, d = -d;
  long long q = n / d, r = n % d;
  if (r == 0) return q;
  const long long rest = r < 0 ? -r : r, away = n < 0 ? q - 1 : q + 1;
  if (2 * rest > d || (2 * rest == d && q % 2 != 0)) return away;
  return q;
}

TEST(AgentActSums, TheBaseSumIsRoundedHalvesToEven) {
  struct TCase {
    double Before, Percent, Base;
  };
  // 10.25 at 50 % is 5.125: the half goes to the even 5.12; 10.75 gives 5.375 -> 5.38.
  for (const TCase& c : {TCase{10.25, 50, 5.12}, TCase{10.75, 50, 5.38}, TCase{1000, 5, 950}, TCase{0.5, 50, 0.25},
                         TCase{-10.25, 50, -5.12}, TCase{123.45, 0, 123.45}, TCase{99.99, 100, 0}})
    EXPECT_NEAR(TfrmAgent_EXL_ACT_Service::BaseSumOf(c.Before, c.Percent), c.Base, 1e-9) << c.Before << " " << c.Percent;
}

TEST(AgentActSums, AmountsInWordsOnlyUnderRussian) {
  {
    TUserLanguageGuard russian(TLangId::Russian);
    EXPECT_EQ(TfrmAgent_EXL_ACT_Service::AmountInWords(1234.5), "1234 (одна тысяча двести тридцать четыре) рубля 50 копеек")
        << TfrmAgent_EXL_ACT_Service::AmountInWords(1234.5);
    EXPECT_NE(TfrmAgent_EXL_ACT_Service::AmountInWords(0.01).find("копейка"), std::string::npos);
  }
  TUserLanguageGuard english(TLangId::English);
  EXPECT_EQ(TfrmAgent_EXL_ACT_Service::AmountInWords(1234.5), "");
}

class AgentActTest : public AgentTest::TModuleFixture {
 protected:
  AgentActTest() : TModuleFixture(Database(), false) {}
  // The group with the most outlets that sold in the period.
  int BusiestGroup() {
    auto q = FDb->OpenQuery(
        "SELECT gi.ID_GROUP, COUNT(DISTINCT v.ID_POS) AS N FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
        "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E "
        "GROUP BY gi.ID_GROUP ORDER BY N DESC, gi.ID_GROUP",
        {{"B", double(Begin)}, {"E", double(End)}});
    return q->Next() ? q->Value(0).AsInteger() : 0;
  }
  TfrmAgent_EXL_ACT_Service* Make(int Group, double Percent, bool BasePrice, TDateTime From = Begin,
                                   TDateTime To = End) {
    FGroups->EmptyDataSet();
    LoadGroups("WHERE ID = :G", {{"G", Variant(Group)}});
    auto* m = TEXLBaseMGComReportDM::CreateEx<TfrmAgent_EXL_ACT_Service>(nullptr, &FSession, "ZK", FGroups.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    m->AgentPercent = Percent;
    m->UseBasePrice = BasePrice;
    m->IncludeOtherClients = true;
    m->PerGroup = true;
    m->ActDate = EncodeDate(2024, 4, 5);
    m->SetByGroup(true);
    FReport->SetPeriod(From, To);
    FReport->Prepare();
    return m;
  }
  std::string Dict(TfrmAgent_EXL_ACT_Service* m, const char* Name) {
    const TEXLReportField* field = m->ExlRep->Dictionary().FindField(Name);
    return field ? field->Value : std::string("(none)");
  }
  // The group's sales by currency and outlet, and its costs before the discount by row of the routine.
  std::map<std::pair<int, std::string>, double> OutletSales(int Group) {
    std::map<std::pair<int, std::string>, double> sales;
    auto q = FDb->OpenQuery(
        "SELECT p.ID_CURRENCY, v.POS_NAME, SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
        "gi.ID_GROUP = :G AND gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN POS p ON p.ID_EMITENT = "
        "v.ID_EMITENT AND p.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E GROUP BY p.ID_CURRENCY, v.POS_NAME",
        {{"G", Variant(Group)}, {"B", double(Begin)}, {"E", double(End)}});
    while (q->Next()) sales[{q->Value(0).AsInteger(), q->Value(1).AsString()}] = q->Value(2).AsDouble();
    return sales;
  }

  TScriptedMessageBoxes FBoxes;
};

// The fee: every outlet's sales at the percent rounded halves to even, then
// summed; its VAT rounded per outlet at the main service's rate.
TEST_F(AgentActTest, TheActAmountIsTheOutletsRoundedFees) {
  const int group = BusiestGroup();
  ASSERT_GT(group, 0);
  auto* m = Make(group, 3.5, false);
  const auto sales = OutletSales(group);
  ASSERT_GT(sales.size(), 1u);
  EXPECT_EQ(m->DS->RecordCount(), int(sales.size()));  // one record per outlet and currency
  double fee = 0, vat = 0;
  const double rate = m->MainServiceVAT;
  for (const auto& [key, amount] : sales) {
    const double f = HalfEven(amount * 3.5 / 100);
    fee += f;
    vat += rate == 0 ? 0 : HalfEven(f * rate / (rate + 100));
  }
  ASSERT_EQ(m->ServiceDS->RecordCount(), 1);
  m->ServiceDS->First();
  EXPECT_NEAR(m->ServiceDS->FieldByName("SumPrice")->AsFloat(), std::fabs(fee), 1e-6);
  EXPECT_NEAR(m->ServiceDS->FieldByName("SumPriceNDS")->AsFloat(), std::fabs(vat), 1e-6);
  EXPECT_EQ(m->ServiceDS->FieldByName("ID")->AsInteger(), group);
  EXPECT_DOUBLE_EQ(m->ServiceDS->FieldByName("AgentPers")->AsFloat(), 3.5);
  // The words follow the digits; the acceptance sentence carries both.
  const std::string words = m->ServiceDS->FieldByName("SumText")->AsString();
  EXPECT_FALSE(words.empty());
  EXPECT_NE(Dict(m, "Party").find(words), std::string::npos) << Dict(m, "Party");
  EXPECT_NE(Dict(m, "Party").find(m->ServiceDS->FieldByName("SumVatText")->AsString()), std::string::npos);
  EXPECT_EQ(Dict(m, "Dates"), "05.04.2024");
  EXPECT_EQ(Dict(m, "Dt1"), DateToStr(Begin));
  EXPECT_EQ(Dict(m, "SubjectAct"), "1.\u00A0Предмет акта");
  EXPECT_EQ(Dict(m, "ActServiceTreaty").rfind("Акт сдачи-приемки Услуг по Договору ", 0), 0u);
  EXPECT_NE(Dict(m, "AgentPrincipal").find("«АГЕНТ»"), std::string::npos);
  EXPECT_EQ(Dict(m, "AgentPrincipal").find("%"), std::string::npos) << "every placeholder filled";
  EXPECT_NE(Dict(m, "PropsPrincipal").find(Dict(m, "Firm_principal")), std::string::npos);
}

// With the base price: the base sums less the costs, and the absolute sum of
// the VAT of each record's difference.
TEST_F(AgentActTest, WithTheBasePriceTheAmountIsTheBaseSumsLessTheCosts) {
  const int group = BusiestGroup();
  auto* m = Make(group, 2, true);
  double sb = 0, ss = 0, sv = 0;
  const double rate = m->MainServiceVAT;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const double b = m->DS->FieldByName("basic_sumprice")->AsFloat(), s = m->DS->FieldByName("SUMPRICE")->AsFloat();
    sb += b;
    ss += s;
    sv += rate == 0 ? 0 : HalfEven((s - b) * rate / (rate + 100));
  }
  ASSERT_EQ(m->ServiceDS->RecordCount(), 1);
  m->ServiceDS->First();
  EXPECT_NEAR(m->ServiceDS->FieldByName("SumPrice")->AsFloat(), HalfEven(std::fabs(sb) - std::fabs(ss)), 1e-6);
  EXPECT_NEAR(m->ServiceDS->FieldByName("SumPriceNDS")->AsFloat(), HalfEven(std::fabs(sv)), 1e-6);
  // The base sum of a record is the sum of its rows' base sums, each rounded.
  auto rows = FDb->OpenQuery(
      "SELECT SUM(v.BEFORE_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_GROUP = :G AND "
      "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E",
      {{"G", Variant(group)}, {"B", double(Begin)}, {"E", double(End)}});
  ASSERT_TRUE(rows->Next());
  EXPECT_NEAR(sb, rows->Value(0).AsDouble() * 0.98, 0.005 * 50);
}

// Every outlet group of the demo: the act's amount, its VAT and the amount in
// words agree with the fee recomputed in whole kopecks (each outlet's sales
// x 3.5 % to even, its VAT at the rate to even, summed).
TEST_F(AgentActTest, EveryGroupsActAgreesWithTheFeesInWholeKopecks) {
  auto groups = FDb->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID");
  std::vector<int> ids;
  while (groups->Next()) ids.push_back(groups->Value(0).AsInteger());
  groups.reset();
  int acts = 0;
  TUserLanguageGuard russian(TLangId::Russian);
  for (int group : ids) {
    SCOPED_TRACE(group);
    auto* m = Make(group, 3.5, false);
    if (m->ServiceDS->RecordCount() == 0) continue;
    ++acts;
    const long long rate = std::llround(m->MainServiceVAT);
    ASSERT_EQ(double(rate), m->MainServiceVAT);
    long long fee = 0, vat = 0;
    for (const auto& [key, amount] : OutletSales(group)) {
      const long long kopecks = std::llround(amount * 100), f = DivideHalfEven(kopecks * 35, 1000);
      fee += f;
      vat += rate == 0 ? 0 : DivideHalfEven(f * rate, rate + 100);
    }
    fee = std::llabs(fee), vat = std::llabs(vat);
    m->ServiceDS->First();
    EXPECT_EQ(std::llround(m->ServiceDS->FieldByName("SumPrice")->AsFloat() * 100), fee);
    EXPECT_EQ(m->ServiceDS->FieldByName("SumPrice")->AsFloat(), double(fee) / 100);
    EXPECT_EQ(m->ServiceDS->FieldByName("SumPriceNDS")->AsFloat(), double(vat) / 100);
    // "213763 (двести тринадцать ...) рублей 11 копеек": the roubles and the kopecks of the same figure.
    for (const auto& [field, kopecks] : {std::pair{"SumText", fee}, std::pair{"SumVatText", vat}}) {
      const std::string words = m->ServiceDS->FieldByName(field)->AsString();
      EXPECT_EQ(words.rfind(std::to_string(kopecks / 100) + " (", 0), 0u) << words;
      char cents[32];
      std::snprintf(cents, sizeof cents, " %02lld копе", kopecks % 100);
      EXPECT_NE(words.find(cents), std::string::npos) << words;
      EXPECT_EQ(words.find("  "), std::string::npos) << words;
    }
  }
  EXPECT_GT(acts, 1);
}

// The agent's requisites carry the bank lines only when the group's firm has
// bank requisites; under English the amounts in words stay empty.
TEST_F(AgentActTest, BankLinesFollowTheFirmsBankAndWordsTheLanguage) {
  auto groups = FDb->OpenQuery(
      "SELECT g.ID, (SELECT COUNT(*) FROM CLIENT_BANK b JOIN CLIENT c ON c.ID = b.ID_CLIENT AND c.WHO = 1 "
      "WHERE b.ID_CLIENT = g.ID_FIRM) FROM V_POSGROUP g ORDER BY g.ID");
  int checked = 0;
  while (groups->Next()) {
    const int group = groups->Value(0).AsInteger();
    const bool bank = groups->Value(1).AsInteger() > 0;
    TUserLanguageGuard english(TLangId::English);
    auto* m = Make(group, 5, false);
    const std::string agent = Dict(m, "PropsAgents");
    EXPECT_EQ(agent.back(), '\n') << group;
    EXPECT_EQ(agent.find(TranslateAplText(rrstrBIC)) != std::string::npos, bank) << group << agent;
    const std::string principal = Dict(m, "PropsPrincipal");
    EXPECT_NE(principal.back(), '\n') << group;
    if (m->ServiceDS->RecordCount() == 0) continue;
    m->ServiceDS->First();
    EXPECT_EQ(m->ServiceDS->FieldByName("SumText")->AsString(), "") << group;
    EXPECT_NE(Dict(m, "Party").find("на сумму , в том числе НДС "), std::string::npos) << Dict(m, "Party");
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Who signs: the issuer's director in the genitive; the group's head as the
// group keeps the whole clause, else made of the position, the name and the
// document. Both kinds of group are in the demo; every group that sold is
// checked against its row.
TEST_F(AgentActTest, TheSignatoriesComeFromTheIssuerAndTheGroup) {
  auto issuer = FDb->OpenQuery("SELECT COALESCE(MGR_JOBTITLE_RP, ''), COALESCE(MANAGER_RP, '') FROM EMITENT "
                               "WHERE ID = (SELECT MIN(ID) FROM EMITENT "
                               "WHERE IS_OWN = 1)");
  ASSERT_TRUE(issuer->Next());
  ASSERT_FALSE(issuer->Value(1).AsString().empty());
  const std::string seller =
      issuer->Value(0).AsString() + " " + issuer->Value(1).AsString() + ", действующего на основании Устава,";
  auto groups = FDb->OpenQuery(
      "SELECT g.ID, COALESCE(g.HEAD_MANAGER_FIO_RP, ''), COALESCE(g.HEAD_MANAGER_POSITION, ''), "
      "COALESCE(g.HEAD_MANAGER_FIO, ''), COALESCE(g.HEAD_MANAGER_DOC, '') "
      "FROM V_POSGROUP g WHERE EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi JOIN V_SERVICING_TRN v ON v.ID_EMITENT = "
      "gi.ID_EMITENT AND v.ID_POS = gi.ID_POS WHERE gi.ID_GROUP = g.ID AND v.DATEOF >= :B AND v.DATEOF <= :E) "
      "ORDER BY g.ID",
      {{"B", double(Begin)}, {"E", double(End)}});
  int kept = 0, made = 0;
  while (groups->Next()) {
    const int group = groups->Value(0).AsInteger();
    const std::string rp = groups->Value(1).AsString();
    const bool whole = !Trim(rp).empty();
    (whole ? kept : made)++;
    const std::string principal =
        whole ? rp
              : groups->Value(2).AsString() + " " + groups->Value(3).AsString() + ", действующего на основании " +
                    groups->Value(4).AsString() + ",";
    auto* m = Make(group, 5, false);
    EXPECT_EQ(m->GetSellerSignatory(), seller);
    EXPECT_EQ(m->GetPrincipalSignatory(), principal) << group;
    const std::string parties = Dict(m, "AgentPrincipal");
    EXPECT_NE(parties.find("в лице " + seller + " с одной стороны"), std::string::npos) << parties;
    EXPECT_NE(parties.find("в лице " + principal + " с другой стороны"), std::string::npos) << parties;
    EXPECT_EQ(parties.find("в лице  "), std::string::npos) << parties;
    // The agent's address line: country, city, address.
    auto country =
        FDb->Scalar("SELECT COALESCE(COUNTRY, '') FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)");
    EXPECT_NE(Dict(m, "PropsAgents").find("\n" + country.AsString() + ","), std::string::npos) << Dict(m, "PropsAgents");
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(made, 0);
}

// A group without sales in the period makes no act: the busiest group of the
// quarter over a month years before the demo's sales.
TEST_F(AgentActTest, AGroupWithoutSalesMakesNoAct) {
  const int group = BusiestGroup();
  ASSERT_NE(group, 0);
  const TDateTime from = EncodeDate(2010, 1, 1), to = EncodeDate(2010, 1, 31) + 1 - 1.0 / 86400000;
  auto sales = FDb->OpenQuery(
      "SELECT COUNT(*) FROM POS_GROUP_ITEM gi JOIN V_SERVICING_TRN v ON v.ID_EMITENT = gi.ID_EMITENT AND "
      "v.ID_POS = gi.ID_POS WHERE gi.ID_GROUP = :G AND v.DATEOF >= :B AND v.DATEOF <= :E",
      {{"G", Variant(group)}, {"B", double(from)}, {"E", double(to)}});
  ASSERT_TRUE(sales->Next());
  ASSERT_EQ(sales->Value(0).AsInteger(), 0);
  auto* m = Make(group, 5, false, from, to);
  EXPECT_EQ(m->ServiceDS->RecordCount(), 0);
  EXPECT_TRUE(FReport->IsEmpty());
}

}  // namespace
