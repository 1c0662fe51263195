// The codes and words of the tariff model: the dialogs' mappings (with
// their defaults for an index outside the items), the editor's computed
// texts and client filter, and the row keys of the tariff reports.
#include <gtest/gtest.h>

#include "SysUtils.h"
#include "uDTarifWords.h"

// One loop serves all the mappings because each row carries a pointer to its function. The
// fallback belongs to the mapping: CompTypeCode gives PRICESERV for both -1 and 3, while
// ItemKindCode gives an empty code for 4.
TEST(DTarifWords, RadioIndexesMapToCodesWithTheirDefaults) {
  struct {
    std::string (*Map)(int);
    int Index;
    const char* Code;
  } cases[] = {
      {CompTypeCode, 0, "SUMSERVICE"},  {CompTypeCode, 2, "PRICESERV"},  {CompTypeCode, -1, "PRICESERV"},
      {CompTypeCode, 3, "PRICESERV"},   {CompRoundCode, 0, "ROUNDCOST"}, {CompRoundCode, 2, "TRIMDISC"},
      {CompRoundCode, 7, "ROUNDDISC"},  {PeriodFinishCode, 1, "EPR"},    {PeriodFinishCode, 3, "MEPR"},
      {PeriodFinishCode, 4, "MSPR"},    {PeriodMeasurementCode, 0, "D"}, {PeriodMeasurementCode, -1, "M"},
      {ItemKindCode, 3, "CL"},          {ItemKindCode, 4, ""},           {CancelKindCode, 2, "UNDF"},
  };
  // Indexes repeat among the rows, so in a failure it is the expected code, not the printed index,
  // that tells which row broke.
  for (const auto& c : cases) EXPECT_EQ(c.Map(c.Index), c.Code) << c.Index;
  EXPECT_EQ(CompTypeIndex("ONESERVICE"), 1);
  EXPECT_EQ(CompRoundIndex("ROUND"), -1);  // an unknown code leaves the dialog's default
  EXPECT_EQ(CompTypeText("XX"), "");
  EXPECT_TRUE(IsCancelCode("UNDS"));
  EXPECT_FALSE(IsCancelCode("CL"));
}

TEST(DTarifWords, WordTablesAreLowerCasedAndAnUnknownCodeHasNoWord) {
  const TTariffWords words = FillTariffWords();
  EXPECT_EQ(WordOfCode(words.DiscountKind, "FP"), "фикс. цена");
  EXPECT_EQ(WordOfCode(words.PeriodEnd, "MEPR"), "1-е число месяца от конца отчетного периода");
  EXPECT_EQ(WordOfCode(words.PeriodUnit, "Y"), "год");
  // A code missing from the table gives an empty word and no exception.
  EXPECT_EQ(WordOfCode(words.DiscountKind, "UNDA"), "");
}

TEST(DTarifWords, ComputedTextsOfParameterValuesAndClients) {
  EXPECT_EQ(PeriodLengthStr("M", 3), "месяцев : 3");
  EXPECT_EQ(PeriodLengthStr("Q", 3), "3");
  // Null stands for no upper limit. The expected number goes through FormatFloat too, so the test
  // does not depend on the separators in force.
  EXPECT_EQ(MaxValStr(Variant::Null(), 2), "Неограничен");
  EXPECT_EQ(MaxValStr(Variant(1234.5), 2), FormatFloat("#,##0.00", 1234.5));
  // With kind P the sign is dropped and a percent sign added, with C the signed number stays, and
  // without a kind nothing is shown.
  EXPECT_EQ(AddDiscountDisplay(Variant(-5.0), Variant("P")), "5 %");
  EXPECT_EQ(AddDiscountDisplay(Variant(-0.3), Variant("C")), FloatToStr(-0.3));
  EXPECT_EQ(AddDiscountDisplay(Variant(-5.0), Variant::Null()), "");
}

TEST(DTarifWords, RowKeysWidenForLongIds) {
  EXPECT_EQ(MakeClientRowKey(2, 15), "CLNT_0002_000015_0000_0000");
  // The fraction is cut, not rounded: 123456.7 gives 123456. Six digits are a minimum width, so
  // the seven digits of 1234567 below stay whole.
  EXPECT_EQ(MakeClientRowKey(3, 123456.7), "CLNT_0003_123456_0000_0000");
  EXPECT_EQ(MakeClientRowKey(2, 1234567), "CLNT_0002_1234567_0000_0000");
  EXPECT_EQ(MakePOSRowKey(1, 42), "POS_0001_000042_0000_0000");
}

TEST(DTarifWords, ClientFilterJoinsItsPartsAndTheFirmTypes) {
  // The value that drops a condition differs by position: 2 in the first two arguments, 0 in the
  // last two. That is why (2, 2, 0, 0) gives an empty filter.
  EXPECT_EQ(ClientFilterText(0, 0, 0, 0), "IN_WORK=1 AND WHO=2");
  EXPECT_EQ(ClientFilterText(2, 2, 2, 1), "active = 0 AND ADD_DTARIF_TYPE = \"C\" OR ADD_DTARIF_TYPE = \"P\"");
  EXPECT_EQ(ClientFilterText(2, 1, 0, 2), "WHO=3 AND ADD_DTARIF_TYPE <> \"C\" AND ADD_DTARIF_TYPE <> \"P\"");
  EXPECT_EQ(ClientFilterText(2, 2, 0, 0), "");
  // Firms with no type checked show nobody; "all kinds" keeps private persons (type 3).
  EXPECT_EQ(FirmTypeCondition(false, false, false, 0, true), " AND (CLIENTTYPE = 123)");
  // The last argument decides whether the text starts with " AND ", for joining to a condition
  // already there.
  EXPECT_EQ(FirmTypeCondition(false, false, false, 2, false), "( (CLIENTTYPE = 3))");
  EXPECT_EQ(FirmTypeCondition(true, false, true, 0, true), " AND ( (CLIENTTYPE = 0) OR  (CLIENTTYPE = 2))");
  EXPECT_EQ(FirmTypeCondition(true, true, true, 1, true), "");
}

TEST(DTarifWords, TypedNumbersTakeEitherSeparator) {
  EXPECT_DOUBLE_EQ(TypedNumber(" 55.5 "), 55.5);
  EXPECT_DOUBLE_EQ(TypedNumber("55,5"), 55.5);
  // Trailing text raises an exception; the leading 5 is not taken alone.
  EXPECT_THROW(TypedNumber("5x"), Exception);
}
