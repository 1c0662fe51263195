/*
 * Converts, compares and indexes values whose type is known only at run time. FType names the type
 * and decides which alternative of FData is filled; the As methods test FType first and then read
 * FData with std::get, so the two must be set together. A conversion that finds no route ends in
 * CastError, which throws. Arrays keep their elements in a shared ArrayData, which PutElement
 * clones before a write when another Variant holds it too. Compare builds on the conversions, and
 * operator== on Compare.
 */
#include "Variant.h"

#include <cmath>

#include "SysUtils.h"

namespace {

// Brings text comparison results and count differences down to the -1, 0 or 1 that Compare
// promises.
int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Boolean is left out although it is stored as int64_t too, so code that reads FData has to test
// for it separately.
bool IsOrdinalType(TVarType type) {
  switch (type) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

}  // namespace

// FData stays std::monostate, so a std::get on it would throw; the As methods send Null to
// CastError before they read FData.
Variant Variant::Null() {
  Variant v;
  v.FType = varNull;
  return v;
}

// Integer kinds and Booleans keep an int64_t, float kinds and dates a double;
// only those types (and Empty, Null) can be made from a number.
Variant Variant::OfType(TVarType type, double value) {
  // Ordinals go through nearbyint, which in the default rounding mode takes halves to the even
  // neighbour: 2.5 becomes 2 and 3.5 becomes 4. String and array types end in the exception.
  Variant v;
  v.FType = type;
  if (type == varEmpty || type == varNull) return v;
  if (type == varBoolean)
    v.FData = int64_t{value != 0};
  else if (v.IsOrdinal())
    v.FData = static_cast<int64_t>(std::nearbyint(value));
  else if (v.IsFloat() || type == varDate)
    v.FData = value;
  else
    throw EVariantError("Invalid variant type " + TypeName(type) + " for a number");
  return v;
}

Variant Variant::OfType(TVarType type, int64_t value) {
  // The cast selects the double overload; without it this call would pick itself again and recurse
  // without end.
  if (!IsOrdinalType(type)) return OfType(type, static_cast<double>(value));
  Variant v;
  v.FType = type;
  v.FData = value;  // exact, also beyond the 53 bits a double holds
  return v;
}

bool Variant::IsOrdinal() const { return IsOrdinalType(FType); }

bool Variant::IsFloat() const {
  return FType == varSingle || FType == varDouble || FType == varCurrency;
}

bool Variant::IsNumeric() const { return IsOrdinal() || IsFloat(); }

bool Variant::IsStr() const {
  return FType == varUString || FType == varString || FType == varOleStr;
}

std::string Variant::TypeName(TVarType type) {
  // The array flag is tested first because the switch knows plain types only: 0x200C gives "Array
  // " plus the name of 0x000C, "Array Variant".
  if (type & varArray) return "Array " + TypeName(type & varTypeMask);
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    default: return "Unknown";
  }
}

// Being [[noreturn]], it lets the As methods end on this call without a return statement.
void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError("Could not convert variant of type (" + TypeName(FType) +
                              ") into type (" + TypeName(to) + ")");
}

int64_t Variant::AsInt64() const {
  if (IsOrdinal()) return std::get<int64_t>(FData);
  if (IsFloat() || FType == varDate) {
    double d = std::get<double>(FData);
    // The limit lies just under 2^63 (about 9.223e18), beyond which the cast to int64_t would be
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) CastError(varInt64);
    return static_cast<int64_t>(std::nearbyint(d));
  }
  switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return std::get<int64_t>(FData) ? -1 : 0;
    default: break;
  }
  if (IsStr()) {
    const std::string& s = std::get<std::string>(FData);
    int64_t i;
    // The integer parse comes first because a double would lose digits beyond 53 bits. Text such
    // as "2.5" fails it and is rounded from the float parse; a NaN fails the < test and so reaches
    // CastError.
    if (TryStrToInt64(s, i)) return i;
    double d;
    if (TryStrToFloat(s, d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(std::nearbyint(d));
  }
  CastError(varInt64);
}

int Variant::AsInteger() const {
  int64_t v;
  try {
    v = AsInt64();
  } catch (const EVariantTypeCastError&) {
    // Thrown again so that the message names Integer, the type the caller asked for, instead of
    // Int64.
    CastError(varInteger);
  }
  // LongWord values above the Integer range wrap as the class library does.
  int64_t high = FType == varLongWord ? int64_t{UINT32_MAX} : int64_t{INT32_MAX};
  if (v < INT32_MIN || v > high)
    throw EVariantOverflowError("Overflow while converting variant of type (" + TypeName(FType) +
                                ") into type (Integer)");
  // Going through uint32_t keeps the low 32 bits: the LongWord 4294967295 becomes -1, while 5
  // stays 5.
  return static_cast<int>(static_cast<uint32_t>(v));
}

double Variant::AsDouble() const {
  if (IsOrdinal()) return static_cast<double>(std::get<int64_t>(FData));
  if (IsFloat() || FType == varDate) return std::get<double>(FData);
  switch (FType) {
    case varEmpty: return 0;
    // True is -1 as a number, here and in AsInt64, although FData holds 1.
    case varBoolean: return std::get<int64_t>(FData) ? -1 : 0;
    default: break;
  }
  if (IsStr()) {
    double d;
    if (TryStrToFloat(std::get<std::string>(FData), d)) return d;
  }
  CastError(varDouble);
}

bool Variant::AsBoolean() const {
  if (FType == varBoolean || IsOrdinal()) return std::get<int64_t>(FData) != 0;
  if (IsFloat() || FType == varDate) return std::get<double>(FData) != 0;
  if (FType == varEmpty) return false;
  if (IsStr()) {
    bool b;
    if (TryStrToBool(std::get<std::string>(FData), b)) return b;
  }
  CastError(varBoolean);
}

std::string Variant::AsString() const {
  if (IsStr()) return std::get<std::string>(FData);
  if (IsOrdinal()) return IntToStr(std::get<int64_t>(FData));
  if (IsFloat()) return FloatToStr(std::get<double>(FData));
  switch (FType) {
    case varEmpty: return {};
    case varDate: return DateTimeToStr(TDateTime(std::get<double>(FData)));
    case varBoolean: return std::get<int64_t>(FData) ? "True" : "False";
    // Null and arrays arrive here, as neither has a text; VarToStr tests for Null beforehand.
    default: CastError(varUString);
  }
}

TDateTime Variant::AsDateTime() const {
  if (FType == varDate || IsFloat()) return TDateTime(std::get<double>(FData));
  if (IsOrdinal()) return TDateTime(static_cast<double>(std::get<int64_t>(FData)));
  if (FType == varEmpty) return TDateTime(0);
  if (IsStr()) {
    TDateTime d;
    if (TryStrToDateTime(std::get<std::string>(FData), d)) return d;
  }
  CastError(varDate);
}

// --- arrays ----------------------------------------------------------------

Variant Variant::ArrayCreate(int low, int high, TVarType elementType) {
  // high may be low - 1, which makes an empty array: bounds 0 and -1 give 0 elements.
  if (high < low - 1) throw EVariantError("Invalid variant array bounds");
  auto data = std::make_shared<ArrayData>();
  data->Low = low;
  data->ElementType = elementType;
  // Typed elements start as that type's zero, as the class library's arrays do.
  Variant zero;
  // varVariant elements stay Empty. The 0.0 below must be a double, since a plain 0 would fit both
  // OfType overloads equally well.
  if (elementType == varUString || elementType == varString || elementType == varOleStr)
    zero = Variant(std::string());
  else if (elementType != varVariant)
    zero = OfType(elementType, 0.0);
  data->Items.assign(static_cast<size_t>(high - low + 1), zero);
  Variant v;
  v.FType = varArray | elementType;
  v.FData = std::move(data);
  return v;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> items) {
  return ArrayOf(std::vector<Variant>(items));
}

Variant Variant::ArrayOf(const std::vector<Variant>& items) {
  // An empty list gives the bounds 0 and -1, which ArrayCreate accepts. The new ArrayData has no
  // other holder yet, so its Items can be replaced without a clone.
  Variant v = ArrayCreate(0, static_cast<int>(items.size()) - 1);
  std::get<std::shared_ptr<ArrayData>>(v.FData)->Items = items;
  return v;
}

const Variant::ArrayData& Variant::Array() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return *std::get<std::shared_ptr<ArrayData>>(FData);
}

int Variant::ArrayLowBound() const { return Array().Low; }

int Variant::ArrayHighBound() const {
  const ArrayData& a = Array();
  // With Low 1 and 3 items this is 3; for an empty array it is Low - 1, which makes ArrayCount 0.
  return a.Low + static_cast<int>(a.Items.size()) - 1;
}

const Variant& Variant::GetElement(int index) const {
  const ArrayData& a = Array();
  // With Low 5 and 3 items, the indexes 5 to 7 pass and map to the positions 0 to 2.
  if (index < a.Low || index - a.Low >= static_cast<int>(a.Items.size()))
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  return a.Items[static_cast<size_t>(index - a.Low)];
}

void Variant::PutElement(int index, const Variant& value) {
  GetElement(index);  // bounds check
  // A copy first: `value` may be this very array, which must not end up
  // holding itself.
  Variant copy = value;
  auto& data = std::get<std::shared_ptr<ArrayData>>(FData);
  // When value is this array, the copy above has raised the count to 2, so the write goes to a
  // clone and the new element keeps the old contents.
  if (data.use_count() > 1) data = std::make_shared<ArrayData>(*data);
  data->Items[static_cast<size_t>(index - data->Low)] = std::move(copy);
}

// --- comparison --------------------------------------------------------------

int Variant::Compare(const Variant& a, const Variant& b, bool caseInsensitive) {
  bool aNone = a.IsEmptyOrNull(), bNone = b.IsEmptyOrNull();
  if (aNone || bNone) {
    // Null sorts before Empty, and both before any other value.
    if (aNone && bNone) return a.FType == b.FType ? 0 : (a.IsNull() ? -1 : 1);
    return aNone ? -1 : 1;
  }
  if (a.IsArray() || b.IsArray()) {
    if (!(a.IsArray() && b.IsArray())) return a.IsArray() ? 1 : -1;
    // Elements are paired by position, not by index, so arrays with different low bounds can be
    // equal. If the common part ties, the shorter array comes first.
    int n = std::min(a.ArrayCount(), b.ArrayCount());
    for (int i = 0; i < n; ++i) {
      int c = Compare(a[a.ArrayLowBound() + i], b[b.ArrayLowBound() + i], caseInsensitive);
      if (c) return c;
    }
    return Sign(a.ArrayCount() - b.ArrayCount());
  }
  if (a.IsStr() && b.IsStr()) {
    const auto& sa = std::get<std::string>(a.FData);
    const auto& sb = std::get<std::string>(b.FData);
    return Sign(caseInsensitive ? AnsiCompareText(sa, sb) : AnsiCompareStr(sa, sb));
  }
  // A number against a text compares as numbers when the text is one,
  // otherwise as texts.
  double da, db;
  // TryStrToFloat fills da or db for a text only; the number of a non-text operand is fetched
  // below, once both sides are known to be numeric.
  bool na = !a.IsStr() || TryStrToFloat(std::get<std::string>(a.FData), da);
  bool nb = !b.IsStr() || TryStrToFloat(std::get<std::string>(b.FData), db);
  if (na && nb) {
    if (!a.IsStr()) da = a.AsDouble();
    if (!b.IsStr()) db = b.AsDouble();
    // Two ordinals are compared as int64_t, because 2^53 and 2^53 + 1 would be the same double. A
    // Boolean takes the double route, where True counts as -1.
    if (a.IsOrdinal() && b.IsOrdinal()) {
      int64_t ia = a.AsInt64(), ib = b.AsInt64();
      return ia < ib ? -1 : ia > ib ? 1 : 0;
    }
    return da < db ? -1 : da > db ? 1 : 0;
  }
  // Just one side is a text here, and it is no number: 5 against "abc" compares "5" with "abc".
  return Sign(caseInsensitive ? AnsiCompareText(a.AsString(), b.AsString())
                              : AnsiCompareStr(a.AsString(), b.AsString()));
}

bool Variant::operator==(const Variant& other) const {
  // Null and Empty are settled before Compare, so Null differs from Empty and neither equals 0 or
  // "".
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
  return Compare(*this, other) == 0;
}

// The test comes first because AsString throws for Null.
std::string VarToStr(const Variant& v) { return v.IsEmptyOrNull() ? std::string() : v.AsString(); }

// 0, False and "" count as values and are returned, not replaced by def.
Variant VarToDefault(const Variant& v, const Variant& def) { return v.IsEmptyOrNull() ? def : v; }
