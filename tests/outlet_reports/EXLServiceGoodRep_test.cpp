// The goods variant of the services report: how text service numbers sort
// and which of them names the main service.
#include <gtest/gtest.h>

#include "EXLServiceGoodRep.h"

namespace {

TEST(ServiceGoodNumbers, MainServiceIsZerosFollowedByOne) {
  const struct {
    const char* number;
    bool main;
  } cases[] = {{"1", true},   {"01", true},  {"0001", true}, {"10", false}, {"11", false},
               {"", false},   {"0", false},  {"a1", false},  {"0 1", false}, {"21", false}};
  for (const auto& c : cases) EXPECT_EQ(IsMainServiceNumber(c.number), c.main) << '"' << c.number << '"';
}

TEST(ServiceGoodNumbers, PaddedNumbersSortAsNumbersAndMatchAcrossWidths) {
  EXPECT_EQ(ServiceSortKey("7"), "00000000000000000007");
  EXPECT_EQ(ServiceSortKey("07"), ServiceSortKey("7").substr(0, 18) + "07");
  EXPECT_EQ(ServiceSortKey("01"), ServiceSortKey("1"));
  EXPECT_LT(ServiceSortKey("9"), ServiceSortKey("10"));
  EXPECT_LT(ServiceSortKey("02"), ServiceSortKey("3"));
  const std::string wide(25, '5');
  EXPECT_EQ(ServiceSortKey(wide), wide);
}

}  // namespace
