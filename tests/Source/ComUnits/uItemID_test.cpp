/*
 * Exercises a database item, whose keys sit in a variant array, and the lists that hold such
 * items. Items come from a small helper or from the item's own factories and are handed to a list,
 * which answers with an index when it took the item and -1 when it refused a duplicate. The plain
 * list compares the keys themselves, while the extended one compares CRC checksums held in a
 * sorted list of unsigned values, so that sorted list is tested on its own in between. A key that
 * is not an array makes the item's constructor show a message, so the scripted message boxes must
 * be in place before such an item is built.
 */
#include "uItemID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExceptionText.h"
#include "MessageBoxService.h"
#include "SysUtils.h"

namespace {

// Wraps the keys in a variant array, so even a single key takes the normal path and the
// constructor shows no message.
std::unique_ptr<TDBItem> Item(std::initializer_list<Variant> keys, const std::string& name = "") {
  return TDBItem::CreateWithName(VarArrayOf(keys), name);
}

// --- TDBItem ---------------------------------------------------------------------

TEST(TDBItemTest, FullCaptionPutsABlankAfterEveryKey) {
  // The blank follows each key, the last one too, hence "5 ]". CreateByID gives the same form, so
  // it stores its ID as an array element as well.
  EXPECT_EQ(Item({5}, "Apple")->GetFullCaption(), "[5 ] Apple");
  EXPECT_EQ(Item({5, "x7"}, "Apple")->GetFullCaption(), "[5 x7 ] Apple");
  EXPECT_EQ(TDBItem::CreateByID("Груша", 12)->GetFullCaption(), "[12 ] Груша");
}

TEST(TDBItemTest, PlainKeyIsKeptAfterAMessage) {
  // Must exist before the item: the message is shown from inside the constructor and is recorded
  // in Shown.
  TScriptedMessageBoxes boxes;
  TDBItem item(Variant(5));
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Text, "TDBItem.Create(const mas: Variant): \r mas is not an array");
  item.Name = "Apple";
  // A plain key is written without the trailing blank that array elements get: "[5]" here against
  // "[5 ]" for Item({5}).
  EXPECT_EQ(item.GetFullCaption(), "[5] Apple");

  Item({5});
  EXPECT_EQ(boxes.Shown.size(), 1u) << "an array key shows nothing";
}

// The order of choice is the explicit Caption, then "[ID] Name" for an item made by ID, then the
// bare Name. Unlike GetFullCaption, the ID form has no blank before the bracket.
TEST(TDBItemTest, CaptionPrefersTheExplicitOneThenTheIDForm) {
  auto byID = TDBItem::CreateByID("Apple", 12);
  EXPECT_EQ(byID->GetCaption(), "[12] Apple");
  EXPECT_TRUE(byID->ByID);
  EXPECT_FALSE(byID->IsEmptyItem);

  auto named = Item({12}, "Apple");
  EXPECT_EQ(named->GetCaption(), "Apple");
  named->Caption = "Яблоко";
  EXPECT_EQ(named->GetCaption(), "Яблоко");

  // The ID is shown with the user's decimal separator.
  EXPECT_EQ(TDBItem::CreateByID("Apple", 12.5)->GetCaption(), "[12,5] Apple");
}

TEST(TDBItemTest, EmptyItemHasIDMinusOne) {
  auto item = TDBItem::CreateEmpty();
  // ByID is set here too, so IsEmptyItem is the flag that tells an empty item from an ordinary one
  // made by ID.
  EXPECT_TRUE(item->IsEmptyItem);
  EXPECT_TRUE(item->ByID);
  EXPECT_EQ(item->GetID(), -1);
  EXPECT_EQ(item->Name, "");
}

TEST(TDBItemTest, GetIDReadsKeyZeroAsANumber) {
  // Further keys are ignored, and a text key is converted, so "42" reads as 42.
  EXPECT_EQ(Item({7, "x"})->GetID(), 7);
  EXPECT_EQ(Item({"42"})->GetID(), 42);
}

TEST(TDBItemTest, GetIDNamesWhatIsWrongWithTheKey) {
  TScriptedMessageBoxes boxes;
  struct Case {
    Variant Keys;
    std::string Message;
  };
  // Each way a key can fail has its own text: no value at all, a value that is not an array, and
  // an array with bounds 0 to -1, which has no elements.
  const std::vector<Case> cases = {
      {Unassigned, "TDBItem.GetID: \rVarIsEmpty"},
      {Variant(5), "TDBItem.GetID: Param is not array"},
      {VarArrayCreate(0, -1), "TDBItem.GetID: no elements in array"},
  };
  for (const Case& c : cases) {
    // Construction accepts a bad key, at most with a message; the exception comes when the ID is
    // read.
    TDBItem item(c.Keys);
    EXPECT_EQ(ExceptionText([&] { item.GetID(); }), c.Message);
  }
}

// --- TDBItemList -------------------------------------------------------------------

TEST(TDBItemListTest, StartsEmptyWithKeyFieldID) {
  TDBItemList list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.KeyField, "ID");
  EXPECT_FALSE(list.All);
  EXPECT_EQ(list.KeyFields.Count(), 0);
}

TEST(TDBItemListTest, AddAppendsAndOwns) {
  TDBItemList list;
  EXPECT_EQ(list.Add(Item({1}, "a")), 0);
  EXPECT_EQ(list.Add(Item({2}, "b")), 1);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetItem(1)->Name, "b");
  // Add sets the back pointer to the list that now owns the item.
  EXPECT_EQ(list.GetItem(1)->Owner, &list);
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);
}

TEST(TDBItemListTest, RefusesAnItemWithEqualKeysAndLeavesItToTheCaller) {
  TScriptedMessageBoxes boxes;  // plain keys show a message
  struct Case {
    const char* What;
    Variant Stored;
    Variant Fresh;
    bool Refused;
  };
  // The comparison is not symmetric. A stored {5} refuses a new {5, "x"}, since the stored keys
  // match the start of the new ones, but a stored {5, "x"} lets a new {5} in. Numbers compare by
  // value, so 5 equals 5.0, and an array does not equal a plain value.
  const std::vector<Case> cases = {
      {"equal array keys", VarArrayOf({5}), VarArrayOf({5}), true},
      {"integer and float", VarArrayOf({5}), VarArrayOf({5.0}), true},
      {"equal texts", VarArrayOf({"A1"}), VarArrayOf({"A1"}), true},
      {"different keys", VarArrayOf({5}), VarArrayOf({6}), false},
      {"equal plain keys", Variant(5), Variant(5), true},
      {"different plain keys", Variant(5), Variant(6), false},
      {"new key holds the stored one", VarArrayOf({5}), VarArrayOf({5, "x"}), true},
      {"stored key longer than the new one", VarArrayOf({5, "x"}), VarArrayOf({5}), false},
      {"array against plain", VarArrayOf({5}), Variant(5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TDBItemList list;
    ASSERT_EQ(list.Add(std::make_unique<TDBItem>(c.Stored)), 0);
    auto fresh = std::make_unique<TDBItem>(c.Fresh);
    // Asking first is harmless in this list: the items with different keys are still accepted by
    // the Add below. TDBItemListEx behaves differently.
    EXPECT_EQ(list.ItemExists(*fresh), c.Refused);
    // Add takes the pointer by reference and empties it only on success, so after -1 the caller
    // still owns the item and can use it.
    const int index = list.Add(fresh);
    EXPECT_EQ(index, c.Refused ? -1 : 1);
    EXPECT_EQ(fresh != nullptr, c.Refused) << "a refused item stays with the caller";
    EXPECT_EQ(list.GetCount(), c.Refused ? 1 : 2);
  }
}

TEST(TDBItemListTest, ClearFreesTheItemsAndTheAllFlag) {
  TDBItemList list;
  list.Add(Item({1}));
  list.All = true;
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(list.All);
  // The same key is accepted again at index 0, because the item it would have clashed with is
  // gone.
  EXPECT_EQ(list.Add(Item({1})), 0);
}

TEST(TDBItemListTest, IDListUsesAPointWhateverTheUserSeparator) {
  TDBItemList list;
  EXPECT_EQ(list.GetsIDList(), "");
  list.Add(TDBItem::CreateByID("a", 5));
  list.Add(TDBItem::CreateByID("b", 12));
  EXPECT_EQ(list.GetsIDList(), "5,12");
  // With the user's comma, 2.5 would come out as "2,5" and read as two IDs, so the list has to be
  // written with a point.
  list.Add(TDBItem::CreateByID("c", 2.5));
  EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
  EXPECT_EQ(list.GetsIDList(), "5,12,2.5");
  EXPECT_EQ(FormatSettings().DecimalSeparator, ",") << "the user's separator is left alone";
}

TEST(TDBItemListTest, IDListRaisesForAnItemWithoutID) {
  TDBItemList list;
  list.Add(TDBItem::CreateByID("a", 5));
  // An item with no key elements can be added without complaint; it fails later, when the list
  // asks it for its ID.
  list.Add(std::make_unique<TDBItem>(VarArrayCreate(0, -1)));
  EXPECT_EQ(ExceptionText([&] { list.GetsIDList(); }), "TDBItem.GetID: no elements in array");
}

TEST(TDBItemListTest, ParamListJoinsOneKeyColumn) {
  TDBItemList list;
  list.Add(Item({1, "Иванов И.И.", 10.25}));
  list.Add(Item({2, "Петров", 3}));
  // The argument picks the same key position from each item. Texts are joined as they are, without
  // quotes, and 10.25 is written with a point.
  EXPECT_EQ(list.GetsParamList(0), "1,2");
  EXPECT_EQ(list.GetsParamList(1), "Иванов И.И.,Петров");
  EXPECT_EQ(list.GetsParamList(2), "10.25,3");
  EXPECT_EQ(TDBItemList().GetsParamList(0), "");
}

TEST(TDBItemListTest, ParamListAssertsOnABadKeyOrIndex) {
  TDBItemList list;
  list.Add(Item({1, "a"}));
  EXPECT_THROW(list.GetsParamList(2), EAssertionFailed);
  // rfind with start 0 returns 0 exactly when the text begins with the given prefix, so whatever
  // the assertion appends after it is not compared.
  EXPECT_EQ(ExceptionText([&] {
              list.GetsParamList(2);
            }).rfind("TDBItemList.GetsParamList: Incorrect index ind = 2\r\n", 0),
            0u);
  EXPECT_THROW(list.GetsParamList(-1), EAssertionFailed);

  // Installed before the plain key is built, because its constructor shows a message. The first
  // item is valid at position 0, so the failure below comes from the second.
  TScriptedMessageBoxes boxes;
  list.Add(std::make_unique<TDBItem>(Variant(7)));
  EXPECT_EQ(ExceptionText([&] {
              list.GetsParamList(0);
            }).rfind("TDBItemList.GetsParamList: Param is not VarArray", 0),
            0u);
}

TEST(TDBItemListTest, ParamListPassesConversionErrorsOn) {
  TDBItemList list;
  // Null cannot be turned into text; the variant error reaches the caller as it is and is not
  // replaced by the list's own assertion.
  list.Add(Item({1, Null}));
  EXPECT_THROW(list.GetsParamList(1), EVariantError);
}

TEST(TDBItemListTest, TextListAppendsFullCaptions) {
  TDBItemList list;
  list.Add(TDBItem::CreateByID("Альфа", 1));
  list.Add(TDBItem::CreateByID("Бета", 2));
  std::string text = "Клиенты: ";
  // Appends to what the caller's string already holds, and "; " follows the last item too.
  list.GetsTextList(text);
  EXPECT_EQ(text, "Клиенты: [1 ] Альфа; [2 ] Бета; ");
}

TEST(TDBItemListTest, CommaTextGivesItemsByID) {
  // The second 3 is refused by the duplicate check, which leaves 3 and 7 in their order of
  // appearance.
  auto list = TDBItemList::CreateFromCommaText("3,7,3");
  ASSERT_EQ(list->GetCount(), 2) << "the repeated ID is dropped";
  EXPECT_EQ(list->GetItem(0)->GetID(), 3);
  EXPECT_EQ(list->GetItem(1)->GetID(), 7);
  EXPECT_TRUE(list->GetItem(1)->ByID);
  EXPECT_EQ(list->GetItem(1)->Name, "");
  EXPECT_FALSE(list->All);

  EXPECT_EQ(TDBItemList::CreateFromCommaText("")->GetCount(), 0);
  // One bad element fails the whole call, and a fraction counts as bad because the elements are
  // read as integers.
  EXPECT_THROW(TDBItemList::CreateFromCommaText("3,x"), EConvertError);
  EXPECT_THROW(TDBItemList::CreateFromCommaText("3.5"), EConvertError);
}

TEST(TDBItemListTest, TheAllTextGivesAnEmptyListStandingForAll) {
  const std::string all = TDBItemList::GetAllText();
  ASSERT_FALSE(all.empty());
  // The text is recognised in any letter case. The resulting list has no items, so a count of 0
  // must be read together with All.
  for (const std::string& text : {all, AnsiUpperCase(all), AnsiLowerCase(all)}) {
    auto list = TDBItemList::CreateFromCommaText(text);
    EXPECT_TRUE(list->All) << text;
    EXPECT_EQ(list->GetCount(), 0);
  }
}

// --- TCardinalList -----------------------------------------------------------------

std::vector<uint32_t> Values(const TCardinalList& list) {
  std::vector<uint32_t> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(list.Items(i));
  return values;
}

TEST(TCardinalListTest, KeepsValuesSortedUnsignedWithoutDuplicates) {
  // The returned index is the place in sorted order at that moment: 1 goes in front of 0xFFFFFFFF
  // at 0, 0x80000000 lands between them at 1, and 0 moves them all up. Repeating 0x80000000
  // inserts nothing and gives its present place, 2. A signed comparison would put the two large
  // values before 0.
  TCardinalList list;
  bool found;
  EXPECT_EQ(list.Add(0xFFFFFFFFu, found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.Add(1, found), 0);
  EXPECT_EQ(list.Add(0x80000000u, found), 1);
  EXPECT_EQ(list.Add(0, found), 0);
  EXPECT_EQ(list.Add(0x80000000u, found), 2);
  EXPECT_TRUE(found);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{0, 1, 0x80000000u, 0xFFFFFFFFu}));
  EXPECT_THROW(list.Items(4), EListError);
}

TEST(TCardinalListTest, FindGivesThePositionOrTheInsertPlace) {
  TCardinalList list;
  bool found;
  for (uint32_t v : {10u, 20u, 30u}) list.Add(v, found);
  struct Case {
    uint32_t Value;
    bool Found;
    int Index;
  };
  // On a miss the index is the number of smaller values, which is where the value would be
  // inserted: 15 gives 1, and 31 gives 3, one past the end.
  for (const Case& c : std::vector<Case>{{5, false, 0},
                                         {10, true, 0},
                                         {15, false, 1},
                                         {20, true, 1},
                                         {30, true, 2},
                                         {31, false, 3}}) {
    // Starts at -1, which no case expects, so a Find that failed to set the index on a miss would
    // show.
    int index = -1;
    EXPECT_EQ(list.Find(c.Value, index), c.Found) << c.Value;
    EXPECT_EQ(index, c.Index) << c.Value;
  }
  int index = -1;
  EXPECT_FALSE(TCardinalList().Find(7, index));
  EXPECT_EQ(index, 0);
}

TEST(TCardinalListTest, GrowsByFourThenSixteenThenAQuarter) {
  TCardinalList list;
  std::vector<int> capacities;
  bool found;
  for (uint32_t v = 0; v < 95; ++v) {
    list.Add(v * 7919u, found);  // values in no particular order of insertion
    if (capacities.empty() || capacities.back() != list.Capacity())
      capacities.push_back(list.Capacity());
  }
  // The capacity grows by 4 from 0 to 12, by 16 from 12 to 76, and then by a quarter: 76 / 4 = 19
  // gives 95, which the 95 distinct values fill exactly.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
  EXPECT_EQ(list.Count(), 95);
  const std::vector<uint32_t> values = Values(list);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

  // Clear gives the storage back as well, so growth starts again from 0.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(TCardinalListTest, StaysSortedUnderMixedInsertions) {
  TCardinalList list;
  bool found;
  uint32_t x = 12345;
  std::vector<uint32_t> expected;
  for (int i = 0; i < 500; ++i) {
    // The arithmetic wraps at 32 bits and the seed is fixed, so each run sees the same sequence.
    x = x * 1103515245u + 12345u;
    // With 300 possible values and 500 rounds, at least 200 insertions are repeats.
    const uint32_t v = x % 300;  // many repeats
    list.Add(v, found);
    const bool known = std::find(expected.begin(), expected.end(), v) != expected.end();
    EXPECT_EQ(found, known);
    if (!known) expected.push_back(v);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Values(list), expected);
}

// --- TDBItemListEx -----------------------------------------------------------------

TEST(TDBItemListExTest, KeepsOneOfEqualKeysUntilCleared) {
  TDBItemListEx list;
  EXPECT_EQ(list.Add(Item({1, "a"})), 0);
  EXPECT_EQ(list.Add(Item({2, "a"})), 1);
  EXPECT_EQ(list.Add(Item({1, "a"})), -1);
  EXPECT_EQ(list.GetCount(), 2);
  // One checksum is stored for each accepted item; the refused one adds none.
  EXPECT_EQ(list.Checksums.Count(), 2);

  list.All = true;
  // The checksums must go together with the items, or the key added again below would be refused
  // although the list is empty.
  list.Clear();
  EXPECT_EQ(list.Checksums.Count(), 0);
  EXPECT_FALSE(list.All);
  EXPECT_EQ(list.Add(Item({1, "a"})), 0) << "cleared checksums are forgotten";
}

// Reference values: zlib.crc32(bytes) ^ 0xFFFFFFFF (the reflected CRC-32 from
// FFFFFFFF without the final inversion).
TEST(TDBItemListExTest, ChecksumIsTheCrcOfTheKeyBytesByType) {
  struct Case {
    const char* What;
    Variant Keys;
    uint32_t Checksum;
  };
  // The running value starts at 0xFFFFFFFF, so an empty key array leaves it there, and so does
  // Null, which makes the two equal for this list. Each FF byte of a Boolean true cancels the low
  // byte and shifts: 0x00FFFFFF, then 0x0000FFFF. Currency 5.0 goes in as the integer 50000.
  const std::vector<Case> cases = {
      {"text", VarArrayOf({"123456789"}), 0x340BC6D9u},
      {"no keys", VarArrayCreate(0, -1), 0xFFFFFFFFu},
      {"integer, 4 bytes", VarArrayOf({1}), 0x66074786u},
      {"double and text", VarArrayOf({5.0, "Иванов"}), 0xA590900Bu},
      {"Boolean, 2 bytes", VarArrayOf({true}), 0x0000FFFFu},
      {"smallint -1, 2 bytes", VarArrayOf({Variant::OfType(varSmallint, int64_t{-1})}),
       0x0000FFFFu},
      {"currency as ten-thousandths", VarArrayOf({Variant::OfType(varCurrency, 5.0)}), 0x320E5646u},
      {"Null adds nothing", VarArrayOf({Null}), 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TDBItemListEx list;
    list.Add(std::make_unique<TDBItem>(c.Keys));
    ASSERT_EQ(list.Checksums.Count(), 1);
    EXPECT_EQ(list.Checksums.Items(0), c.Checksum);
  }
}

TEST(TDBItemListExTest, KeyTypesCountAndEqualChecksumsAreDuplicates) {
  TDBItemListEx list;
  EXPECT_EQ(list.Add(Item({5})), 0);
  // The plain list refuses this very pair, because it compares values and not bytes.
  EXPECT_EQ(list.Add(Item({5.0})), 1) << "an integer and a double differ in their bytes";
  // true and smallint -1 have the same two bytes: the second counts as present.
  EXPECT_EQ(list.Add(Item({true})), 2);
  EXPECT_EQ(list.Add(Item({Variant::OfType(varSmallint, int64_t{-1})})), -1);
}

TEST(TDBItemListExTest, ChecksumIsRememberedEvenForARefusedItem) {
  TDBItemListEx list;
  auto item = Item({9});
  // The test has a side effect: it stores the checksum. Asking before adding therefore makes the
  // following Add refuse an item the list does not hold.
  EXPECT_FALSE(list.ItemExists(*item));
  EXPECT_TRUE(list.ItemExists(*item)) << "the first test already remembered the key";
  EXPECT_EQ(list.Add(item), -1);
}

TEST(TDBItemListExTest, PlainKeyCountsAsItsOneElement) {
  TScriptedMessageBoxes boxes;
  TDBItemListEx list;
  EXPECT_EQ(list.Add(std::make_unique<TDBItem>(Variant(1))), 0);
  // The same checksum as for the array {1} in the table above, so a plain key and a one-element
  // array of the same type and value count as duplicates here.
  EXPECT_EQ(list.Checksums.Items(0), 0x66074786u);
  EXPECT_EQ(list.Add(std::make_unique<TDBItem>(Variant(1))), -1);
}

TEST(TDBItemListExTest, ManyItemsStayDistinct) {
  TDBItemListEx list;
  // The index equals i as long as no two of the 2000 keys share a checksum, since a collision
  // would return -1.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(list.Add(TDBItem::CreateByID("", i)), i);
  for (int i = 0; i < 2000; i += 97) EXPECT_EQ(list.Add(TDBItem::CreateByID("", i)), -1);
  EXPECT_EQ(list.GetCount(), 2000);
}

}  // namespace
