/*
 * Exercises a collection of named parameters, each holding a variant value, a type, read-only
 * flags and two event handlers. Tests get a parameter from the collection, which owns it, then
 * write and read it. A write first passes the read-only checks, may fix the type, and then runs
 * the after-set handler; a read runs the before-get handler first, so that handler can refresh the
 * value. Refused writes and missing names raise assertions, whose texts are compared without the
 * source position.
 */
#include "uParams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The text of the assertion raised, without the source position it ends with.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EAssertionFailed& e) {
    // Cuts at the last " (" because the messages contain brackets of their own, such as "(Error
    // 2000)"; cutting at the first would lose most of the text.
    return e.Message().substr(0, e.Message().rfind(" ("));
  }
  return "(no error)";
}

TEST(TMyParam, TakesItsTypeFromTheFirstTypedValue) {
  struct Case {
    Variant Value;
    TMyParamType Expected;
  };
  // Some numeric types are less obvious: an unsigned 32-bit value becomes a float, while currency
  // and 64-bit integers leave the type unknown, as do arrays, Null and Unassigned.
  const Case cases[] = {
      {Variant(5), ptInteger},
      {Variant::OfType(varSmallint, int64_t{5}), ptInteger},
      {Variant::OfType(varByte, int64_t{5}), ptInteger},
      {Variant::OfType(varWord, int64_t{5}), ptInteger},
      {Variant(2.5), ptFloat},
      {Variant::OfType(varSingle, 2.5), ptFloat},
      {Variant(5u), ptFloat},  // longword
      {Variant(TDateTime(45000.5)), ptDateTime},
      {Variant("text"), ptString},
      {Variant(true), ptBoolean},
      {Variant::OfType(varCurrency, 2.5), ptUnknown},
      {Variant::OfType(varInt64, int64_t{5}), ptUnknown},
      {VarArrayOf({1, 2}), ptUnknown},
      {Null, ptUnknown},
      {Unassigned, ptUnknown},
  };
  for (const Case& c : cases) {
    // A new parameter for each case, because a type once taken is not changed by later values.
    TMyParams params;
    TMyParam* p = params.AddParam(ptUnknown, "P");
    p->SetValue(c.Value);
    EXPECT_EQ(p->GetDataType(), c.Expected) << Variant::TypeName(c.Value.VarType());
  }
}

TEST(TMyParam, KeepsItsTypeWhateverIsWrittenLater) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptUnknown, "P");
  p->SetValue(5);
  // The value is stored unconverted, so a parameter typed as integer can hold text; the type does
  // not vouch for the content.
  p->SetValue("five");
  EXPECT_EQ(p->GetDataType(), ptInteger);
  EXPECT_EQ(p->GetValue(), Variant("five"));
  TMyParam* typed = params.AddParam(ptString, "S");
  typed->SetValue(7);
  EXPECT_EQ(typed->GetDataType(), ptString);
}

TEST(TMyParam, NullAndUnassignedAreEmpty) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptInteger, "P");
  EXPECT_TRUE(p->IsEmpty());  // a new parameter
  p->SetValue(3);
  EXPECT_FALSE(p->IsEmpty());
  // Both kinds of empty read as "", 0 and false instead of raising a conversion error.
  for (const Variant& empty : {Null, Unassigned}) {
    p->SetValue(empty);
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(p->GetAsString(), "");
    EXPECT_EQ(p->GetAsInteger(), 0);
    EXPECT_FALSE(p->GetAsBoolean());
  }
}

TEST(TMyParam, ReadsAsTypedValues) {
  TMyParams params;
  TMyParam* flag = params.AddParam(ptBoolean, "Flag");
  flag->SetValue(true);
  EXPECT_EQ(flag->GetAsString(), "True");
  flag->SetValue(false);
  EXPECT_EQ(flag->GetAsString(), "False");
  TMyParam* number = params.AddParam(ptUnknown, "N");
  number->SetValue("42");
  EXPECT_EQ(number->GetAsInteger(), 42);
  EXPECT_EQ(number->GetAsString(), "42");
  number->SetAsInteger(1);
  EXPECT_TRUE(number->GetAsBoolean());
}

TEST(TMyParam, ConversionErrorsPassOn) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptString, "P");
  p->SetValue("not a number");
  EXPECT_THROW(p->GetAsInteger(), EVariantError);
  EXPECT_THROW(p->GetAsBoolean(), EVariantError);
}

TEST(TMyParam, SetAsIntegerMakesTheParameterAnInteger) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptString, "P");
  // Overrides the declared type, whereas SetValue(7) on a string parameter leaves it a string.
  p->SetAsInteger(9);
  EXPECT_EQ(p->GetDataType(), ptInteger);
  EXPECT_EQ(p->GetAsInteger(), 9);
}

TEST(TMyParam, EventsRunAroundReadsAndWrites) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptInteger, "P");
  int reads = 0, writes = 0;
  p->OnBeforeGetParam = [&](TObject* sender) {
    EXPECT_EQ(sender, p);
    ++reads;
    // Writing from inside a read also fires the after-set handler, so three reads give the values
    // 101, 102 and 103 and three writes.
    p->SetValue(100 + reads);  // backed by a setting: refreshed before each read
  };
  p->OnAfterSetParam = [&](TObject* sender) {
    EXPECT_EQ(sender, p);
    ++writes;
  };
  EXPECT_EQ(p->GetValue(), Variant(101));
  EXPECT_EQ(p->GetAsInteger(), 102);
  EXPECT_EQ(p->GetAsString(), "103");
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(writes, 3);
}

TEST(TMyParam, AfterSetHandlerThatWritesTheParameterRunsOncePerWrite) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptInteger, "P");
  int calls = 0;
  p->OnAfterSetParam = [&](TObject*) {
    ++calls;
    // The nested write must not start the handler again, or it would recurse without end. Writing
    // 5 runs it once and leaves 10.
    p->SetValue(p->GetAsInteger() * 2);  // normalises the value it was given
  };
  p->SetValue(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p->GetAsInteger(), 10);
  p->SetValue(1);
  EXPECT_EQ(calls, 2);
}

TEST(TMyParam, AfterSetHandlerRunsAgainAfterItRaised) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptInteger, "P");
  int calls = 0;
  p->OnAfterSetParam = [&](TObject*) {
    // Whatever blocks nested calls must be released when the handler throws, or the second write
    // would skip the handler and calls would stay at 1.
    if (++calls == 1) throw Exception("disk full");
  };
  EXPECT_THROW(p->SetValue(1), Exception);
  p->SetValue(2);
  EXPECT_EQ(calls, 2);
}

TEST(TMyParam, ReadOnlyParameterRefusesWrites) {
  TMyParams params;
  TMyParam* p = params.AddParam(ptInteger, "Limit");
  p->SetValue(1);
  p->SetReadOnLy(true);
  EXPECT_EQ(ErrorOf([&] { p->SetValue(2); }),
            "uParams.TMyParam._ShowError (Error 2000) by operation \"Limit\" : parameter\r\n"
            "Parameter is ReadOnly (FReadOnly=True), for writing value execute SetReadOnLy(False).");
  EXPECT_EQ(p->GetAsInteger(), 1);
  p->SetReadOnLy(false);
  p->SetValue(2);
  EXPECT_EQ(p->GetAsInteger(), 2);

  // The permanent flag outranks the ordinary one: SetReadOnLy(false) no longer opens the
  // parameter, and the error text differs.
  p->SetReadOnlyAlways();
  p->SetReadOnLy(false);
  EXPECT_EQ(ErrorOf([&] { p->SetValue(3); }),
            "uParams.TMyParam._ShowError (Error 2000) by operation \"Limit\" : parameter\r\n"
            "Parameter always is ReadOnly(FReadOnlyAlways=True).");
  EXPECT_EQ(p->GetAsInteger(), 2);
}

TEST(TMyParams, FindsParametersIgnoringCase) {
  TMyParams params;
  TMyParam* srv = params.AddParam(ptString, "E-MAIL&Srv");
  params.AddParam(ptString, "Имя");
  EXPECT_EQ(params.FindParam("e-mail&SRV"), srv);
  EXPECT_EQ(params.ParamByName("E-MAIL&srv"), srv);
  // Case is ignored for Cyrillic letters too.
  EXPECT_EQ(params.FindParam("имя"), params.Items(1));
  EXPECT_EQ(params.FindParam("none"), nullptr);
}

TEST(TMyParams, ParamByNameOfAMissingNameRaisesAndLeavesTheCollection) {
  TMyParams params;
  params.AddParam(ptString, "A");
  EXPECT_EQ(ErrorOf([&] { params.ParamByName("Missing"); }),
            "uParams.TMyParam._ShowError (Error 2001) by operation \"Missing\" : parameter\r\n"
            "\"Missing\" parameter is not exists");
  // The failed lookup must not leave an additional parameter behind in the collection.
  EXPECT_EQ(params.Count(), 1);
}

TEST(TMyParams, RemoveParamHandsTheParameterOver) {
  TMyParams params;
  TMyParam* a = params.AddParam(ptString, "A");
  params.AddParam(ptString, "B");
  // Ownership passes to the caller, so the pointer a stays valid for as long as removed lives.
  std::unique_ptr<TMyParam> removed = params.RemoveParam(a);
  EXPECT_EQ(removed.get(), a);
  EXPECT_EQ(params.Count(), 1);
  EXPECT_EQ(params.FindParam("A"), nullptr);
  TMyParams other;
  // A parameter of another collection gives null and stays with its owner.
  EXPECT_EQ(other.RemoveParam(params.Items(0)), nullptr);  // not in that collection
  EXPECT_EQ(params.Count(), 1);
}

}  // namespace
