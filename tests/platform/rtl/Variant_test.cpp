// Variant: conversions, comparisons and arrays.
#include <gtest/gtest.h>

#include "SysUtils.h"
#include "Variant.h"

namespace {

// Fixes how the stored type of a value decides what it reads as, how two values compare and how
// arrays hold their elements. Conversions use the Russian defaults, so 1.5 reads as "1,5", and
// they throw when a value has no meaning in the wanted type. Comparison looks at both sides: a
// text that holds a number meets a number as a number, otherwise both are texts. Arrays are
// created with bounds or from a list, then read by index and changed through PutElement, and a
// copy does not see later changes to its source.
TEST(VariantTypes, WhatEachConstructorHolds) {
  EXPECT_EQ(Variant().VarType(), varEmpty);
  EXPECT_EQ(Null.VarType(), varNull);
  EXPECT_EQ(Variant(1).VarType(), varInteger);
  EXPECT_EQ(Variant(int64_t{1}).VarType(), varInt64);
  EXPECT_EQ(Variant(1u).VarType(), varLongWord);
  EXPECT_EQ(Variant(1.5).VarType(), varDouble);
  EXPECT_EQ(Variant(true).VarType(), varBoolean);
  EXPECT_EQ(Variant("x").VarType(), varUString);
  EXPECT_EQ(Variant(TDateTime(1)).VarType(), varDate);
  EXPECT_TRUE(Variant(1).IsOrdinal());
  EXPECT_TRUE(Variant(1.5).IsFloat());
  EXPECT_FALSE(Variant(true).IsNumeric());
  EXPECT_TRUE(Variant::OfType(varCurrency, 2.5).IsFloat());
  EXPECT_EQ(Variant::OfType(varSmallint, 2.5).AsInteger(), 2);  // to the even neighbour
  EXPECT_EQ(Variant::OfType(varInt64, int64_t{1} << 60).AsInt64(), int64_t{1} << 60);
  EXPECT_TRUE(Variant::OfType(varBoolean, 1.0).AsBoolean());
  EXPECT_THROW(Variant::OfType(varUString, 1.0), EVariantError);
  EXPECT_EQ(Variant::TypeName(varArray | varVariant), "Array Variant");
}

TEST(VariantConversions, Numbers) {
  EXPECT_EQ(Variant(42).AsString(), "42");
  EXPECT_EQ(Variant(1.5).AsString(), "1,5");
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // banker's rounding, as the class library's casts
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(-2.5).AsInt64(), -2);
  EXPECT_DOUBLE_EQ(Variant("1,25").AsDouble(), 1.25);
  EXPECT_EQ(Variant(" 17").AsInteger(), 17);
  // A text with a fraction is read as a number and then rounded like one, with ties going to the
  // even neighbour: 2,5 gives 2.
  EXPECT_EQ(Variant("2,5").AsInteger(), 2);
  // True is -1 as a number, the same value that BoolToStr writes.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_DOUBLE_EQ(Variant(false).AsDouble(), 0);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), "");
  // 4000000000 minus 4294967296 is -294967296. The same number held as Int64 throws on the next
  // line, so the stored type decides between wrapping and an error.
  EXPECT_EQ(Variant(4000000000u).AsInteger(), -294967296);  // LongWord wraps
  EXPECT_THROW(Variant(int64_t{4000000000}).AsInteger(), EVariantOverflowError);
}

TEST(VariantConversions, BooleansAndDates) {
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
  EXPECT_TRUE(Variant(2).AsBoolean());
  EXPECT_FALSE(Variant().AsBoolean());
  TDateTime d = EncodeDateTime(2024, 5, 9, 10, 30, 0, 0);
  EXPECT_EQ(Variant(d).AsString(), "09.05.2024 10:30:00");
  // A date without a time part is written without the time, while the value above shows its
  // seconds even though they are zero.
  EXPECT_EQ(Variant(EncodeDate(2024, 5, 9)).AsString(), "09.05.2024");
  EXPECT_DOUBLE_EQ(Variant("09.05.2024 10:30").AsDateTime(), d);
  // A plain number is taken as a count of days, the unit in which a date is stored.
  EXPECT_DOUBLE_EQ(Variant(45000).AsDateTime(), 45000);
  EXPECT_DOUBLE_EQ(Variant(d).AsDouble(), d.Value);
}

TEST(VariantConversions, FailuresNameBothTypes) {
  // Returns the text of the cast error so that it can be compared. Only that exception type is
  // caught; another one leaves the lambda and fails the test.
  auto message = [](auto&& convert) {
    try {
      convert();
    } catch (const EVariantTypeCastError& e) {
      return e.Message();
    }
    // Can't match any expected message, so a conversion that wrongly succeeds shows up in the
    // comparison.
    return std::string("no error");
  };
  EXPECT_EQ(message([] { Variant("abc").AsInteger(); }),
            "Could not convert variant of type (UnicodeString) into type (Integer)");
  // Null refuses to become a number or a text, unlike an unassigned value, which reads as 0 or "".
  EXPECT_EQ(message([] { Null.AsDouble(); }), "Could not convert variant of type (Null) into type (Double)");
  EXPECT_EQ(message([] { Null.AsString(); }), "Could not convert variant of type (Null) into type (UnicodeString)");
  EXPECT_EQ(message([] { Variant("x").AsBoolean(); }),
            "Could not convert variant of type (UnicodeString) into type (Boolean)");
  // The text has the form of a date, but February has no 31st, so the calendar check has to refuse
  // it.
  EXPECT_EQ(message([] { Variant("31.02.2024").AsDateTime(); }),
            "Could not convert variant of type (UnicodeString) into type (Date)");
  EXPECT_EQ(message([] { Variant(1e300).AsInt64(); }), "Could not convert variant of type (Double) into type (Int64)");
}

TEST(VariantConversions, NullAndEmptyHelpers) {
  // VarToStr gives an empty text for Null, where AsString throws.
  EXPECT_EQ(VarToStr(Null), "");
  EXPECT_EQ(VarToStr(Variant()), "");
  EXPECT_EQ(VarToStr(Variant(3)), "3");
  EXPECT_EQ(VarToDefault(Null, Variant(5)).AsInteger(), 5);
  EXPECT_EQ(VarToDefault(Variant(1), Variant(5)).AsInteger(), 1);
  EXPECT_TRUE(VarIsNull(Null));
  EXPECT_TRUE(VarIsEmpty(Unassigned));
  EXPECT_TRUE(Null.IsEmptyOrNull());
}

TEST(VariantCompare, Equality) {
  EXPECT_EQ(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant(int64_t{5}), Variant(5));
  EXPECT_EQ(Variant("10"), Variant(10));  // a numeric text against a number: as numbers
  EXPECT_EQ(Variant("1,5"), Variant(1.5));
  EXPECT_NE(Variant("abc"), Variant("ABC"));
  EXPECT_EQ(Variant(true), Variant(-1));
  EXPECT_EQ(Null, Null);
  EXPECT_EQ(Variant(), Variant());
  // Null and unassigned are two different states, and neither equals zero or an empty text, even
  // though an unassigned value converts to both.
  EXPECT_NE(Null, Variant());
  EXPECT_NE(Null, Variant(0));
  EXPECT_NE(Variant(), Variant(0));
  EXPECT_NE(Variant(), Variant(""));
  EXPECT_EQ(Variant(EncodeDate(2024, 1, 1)), Variant(EncodeDate(2024, 1, 1).Value));
}

TEST(VariantCompare, Order) {
  EXPECT_EQ(Variant::Compare(Variant(1), Variant(2)), -1);
  EXPECT_EQ(Variant::Compare(Variant(2.5), Variant(2)), 1);
  EXPECT_EQ(Variant::Compare(Variant("9"), Variant(10)), -1);  // numbers, not texts
  EXPECT_EQ(Variant::Compare(Variant("abc"), Variant(5)), 1);  // texts when one is no number
  EXPECT_EQ(Variant::Compare(Variant("Ёж"), Variant("жук")), -1);
  // The third argument ignores case; without it, as on the next line, case makes a difference.
  EXPECT_EQ(Variant::Compare(Variant("abc"), Variant("ABC"), true), 0);
  EXPECT_NE(Variant::Compare(Variant("abc"), Variant("ABC")), 0);
  // Null sorts before even a negative number, so it is not treated as zero.
  EXPECT_EQ(Variant::Compare(Null, Variant(-1000)), -1);
  EXPECT_EQ(Variant::Compare(Variant(), Variant("")), -1);
  EXPECT_EQ(Variant::Compare(Null, Null), 0);
  // 9007199254740993 is 2^53 + 1, which double can't hold; it would become 9007199254740992 and
  // the two would look equal. Two Int64 values therefore have to be compared as integers.
  EXPECT_EQ(Variant::Compare(Variant(int64_t{9007199254740993}), Variant(int64_t{9007199254740992})), 1);
}

TEST(VariantArrays, BoundsAndElements) {
  // Both bounds are included, so 1 to 3 makes three elements, and the indexes 0 and 4 below are
  // errors.
  Variant a = VarArrayCreate(1, 3);
  EXPECT_TRUE(VarIsArray(a));
  EXPECT_EQ(VarArrayLowBound(a), 1);
  EXPECT_EQ(VarArrayHighBound(a), 3);
  EXPECT_EQ(a.ArrayCount(), 3);
  EXPECT_TRUE(a[1].IsEmpty());
  a.PutElement(2, Variant("x"));
  EXPECT_EQ(a[2].AsString(), "x");
  EXPECT_THROW(a.GetElement(0), EVariantBadIndexError);
  EXPECT_THROW(a.PutElement(4, Variant(1)), EVariantBadIndexError);
  EXPECT_THROW(Variant(1).ArrayLowBound(), EVariantError);
  EXPECT_THROW(VarArrayCreate(5, 3), EVariantError);
  // A high bound one below the low one makes an empty array; 5 to 3 above goes further down and
  // throws.
  EXPECT_EQ(VarArrayCreate(0, -1).ArrayCount(), 0);
  // Typed arrays start with that type's zero.
  Variant ints = VarArrayCreate(0, 1, varInteger);
  EXPECT_EQ(ints[0].VarType(), varInteger);
  EXPECT_EQ(ints[1].AsInteger(), 0);
}

TEST(VariantArrays, CopiesAreValues) {
  Variant a = VarArrayOf({1, "two", 3.0});
  Variant b = a;
  // Writing to the copy must leave the source alone, and the write to a below must leave b alone,
  // so both directions are checked.
  b.PutElement(0, Variant(100));
  EXPECT_EQ(a[0].AsInteger(), 1);
  EXPECT_EQ(b[0].AsInteger(), 100);
  a.PutElement(1, Variant("changed"));
  EXPECT_EQ(b[1].AsString(), "two");
  EXPECT_NE(a, b);
  Variant c = a;
  EXPECT_EQ(a, c);
  // An array put into itself holds the old copy, not itself.
  a.PutElement(2, a);
  EXPECT_TRUE(a[2].IsArray());
  EXPECT_EQ(a[2][1].AsString(), "changed");
  // Inside the copy, element 2 is still the 3.0 from before the call. If it were the array itself,
  // following it would never end.
  EXPECT_TRUE(a[2][2].IsFloat());
}

TEST(VariantArrays, CompareElementWise) {
  EXPECT_EQ(Variant::Compare(VarArrayOf({1, 2}), VarArrayOf({1, 3})), -1);
  // When all shared elements are equal, the shorter array sorts first.
  EXPECT_EQ(Variant::Compare(VarArrayOf({1, 2}), VarArrayOf({1, 2, 0})), -1);
  // Elements follow the rules for single values, so the integer 1 equals the double 1.0.
  EXPECT_EQ(VarArrayOf({1, "a"}), VarArrayOf({1.0, "a"}));
  EXPECT_THROW(VarArrayOf({1}).AsString(), EVariantTypeCastError);
}

}  // namespace
