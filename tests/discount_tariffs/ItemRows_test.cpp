// The item rows one entry of the section item dialog writes: one per
// combination of the chosen outlets, groups and services, a dimension
// marked "any" (its list's "all" flag) passing Null.
#include <gtest/gtest.h>

#include "Content_Edit.h"

namespace {

void Fill(TDBItemList& List, std::initializer_list<int> Ids) {
  for (int id : Ids) List.Add(TDBItem::CreateWithName(VarArrayOf({id, 0}), ""));
  List.All = Ids.size() == 0;
}

std::string Text(const Variant& v) { return v.IsEmptyOrNull() ? "-" : v.AsString(); }

}  // namespace

TEST(ItemRows, OneRowPerCombinationWithNullForAny) {
  const struct {
    std::initializer_list<int> POS, Groups, Services;
    std::vector<std::string> Rows;  // "outlet/group/service"
  } cases[] = {
      {{}, {}, {}, {"-/-/-"}},
      {{}, {}, {2, 3}, {"-/-/2", "-/-/3"}},
      {{11, 12}, {}, {}, {"11/-/-", "12/-/-"}},
      {{11, 12}, {}, {2, 3, 5}, {"11/-/2", "11/-/3", "11/-/5", "12/-/2", "12/-/3", "12/-/5"}},
      {{}, {7, 8, 9}, {}, {"-/7/-", "-/8/-", "-/9/-"}},
      {{}, {7}, {2, 3}, {"-/7/2", "-/7/3"}},
      {{11}, {7, 8}, {}, {"11/7/-", "11/8/-"}},
  };
  for (const auto& c : cases) {
    TDBItemList pos, groups, services;
    Fill(pos, c.POS);
    Fill(groups, c.Groups);
    Fill(services, c.Services);
    std::vector<std::string> rows;
    for (const TItemRow& row : ItemRows(pos, groups, services))
      rows.push_back(Text(row.POS) + "/" + Text(row.Group) + "/" + Text(row.Service));
    EXPECT_EQ(rows, c.Rows);
  }
}
