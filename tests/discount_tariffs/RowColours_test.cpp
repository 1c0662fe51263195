// The colours RebateDesk's grids give their rows: a discount transaction
// by its sign, a card of the top-up creation by what was created of what
// is due and by its client's funds, and the client's balance by its sign.
#include <gtest/gtest.h>

#include "uDisInfoShow.h"
#include "uSelectCardsClient.h"

namespace {

constexpr TColor Rgb(int R, int G, int B) { return R | (G << 8) | (B << 16); }

TEST(RowColours, ADiscountTransactionIsColouredByItsSign) {
  const struct {
    Variant Sgn;
    TColor Expected;
  } cases[] = {
      {Variant(-1), clInfoBk}, {Variant(1), clMoneyGreen}, {Variant(0), clRed},
      {Variant(2), clRed},     {Variant::Null(), clRed},
  };
  for (const auto& c : cases) EXPECT_EQ(TfmDisInfoShow::DiscountRowColor(c.Sgn), c.Expected) << VarToStr(c.Sgn);
}

TEST(RowColours, ACardIsColouredByWhatWasCreatedOfWhatIsDue) {
  const TColor created = Rgb(182, 241, 190), noFunds = Rgb(209, 205, 190);
  const struct {
    const char* What;
    double Made, Due;
    int NoFunds;
    TColor Expected;
  } cases[] = {
      {"nothing created", 0, 100, 0, clWindow},
      {"part of it created", 40, 100, 0, clWindow},
      {"all of it created", 100, 100, 0, created},
      {"more than due created", 120, 100, 0, clRed},
      {"a client without funds, whatever the amounts", 100, 100, 1, noFunds},
      {"a client without funds, nothing created", 0, 100, 1, noFunds},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TfmSelectCardsClient::CardRowColor(c.Made, c.Due, c.NoFunds), c.Expected) << c.What;
  EXPECT_EQ(TfmSelectCardsClient::BalanceColor(10), clWindow);
  EXPECT_EQ(TfmSelectCardsClient::BalanceColor(-0.01), clRed);
  EXPECT_EQ(TfmSelectCardsClient::BalanceColor(0), noFunds);
}

}  // namespace
