// Variant: the dynamically typed value the system passes between data sets,
// parameters, reports and the database.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DateTime.h"

using TVarType = uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;   // ANSI string
constexpr TVarType varUString = 0x0102;  // the native string
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

class Variant {
 public:
  Variant() = default;  // Unassigned
  Variant(int v) : FType(varInteger), FData(int64_t{v}) {}
  Variant(long v) : FType(varInt64), FData(int64_t{v}) {}
  Variant(long long v) : FType(varInt64), FData(int64_t{v}) {}
  Variant(unsigned v) : FType(varLongWord), FData(int64_t{v}) {}
  Variant(double v) : FType(varDouble), FData(v) {}
  Variant(TDateTime v) : FType(varDate), FData(v.Value) {}
  Variant(bool v) : FType(varBoolean), FData(int64_t{v ? 1 : 0}) {}
  Variant(const char* v) : FType(varUString), FData(std::string(v ? v : "")) {}
  Variant(std::string v) : FType(varUString), FData(std::move(v)) {}
  Variant(std::string_view v) : FType(varUString), FData(std::string(v)) {}

  // A value of an explicit numeric variant type (smallint, byte, currency...).
  static Variant OfType(TVarType type, double value);
  static Variant OfType(TVarType type, int64_t value);
  static Variant Null();
  static Variant Unassigned() { return Variant(); }

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsEmptyOrNull() const { return FType == varEmpty || FType == varNull; }
  bool IsArray() const { return (FType & varArray) != 0; }
  bool IsNumeric() const;  // integer and float kinds (not dates, not Booleans)
  bool IsOrdinal() const;  // integer kinds
  bool IsFloat() const;    // single, double, currency
  bool IsStr() const;      // any string kind
  // The text of a string variant, without a copy; nullptr for other kinds.
  const std::string* IfStr() const { return std::get_if<std::string>(&FData); }

  // Conversions, as the class library's variant casts: strings are parsed
  // (numbers with the locale's decimal separator), Empty gives 0 / "" /
  // False, Null raises EVariantTypeCastError.
  int AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  std::string AsString() const;
  TDateTime AsDateTime() const;

  explicit operator int() const { return AsInteger(); }
  explicit operator double() const { return AsDouble(); }
  explicit operator bool() const { return AsBoolean(); }
  explicit operator std::string() const { return AsString(); }

  // Arrays (one dimension, any bounds). Copies share the elements until one
  // of them writes (copy on write), so arrays behave as values.
  static Variant ArrayCreate(int low, int high, TVarType elementType = varVariant);
  static Variant ArrayOf(std::initializer_list<Variant> items);
  static Variant ArrayOf(const std::vector<Variant>& items);
  int ArrayLowBound() const;   // raises EVariantError when not an array
  int ArrayHighBound() const;
  int ArrayCount() const { return ArrayHighBound() - ArrayLowBound() + 1; }
  const Variant& GetElement(int index) const;  // raises EVariantBadIndexError
  void PutElement(int index, const Variant& value);
  const Variant& operator[](int index) const { return GetElement(index); }

  // Variant equality and order: numbers (and dates, Booleans) by value,
  // strings by text, a number against a numeric text as numbers; Null equals
  // only Null, Unassigned only Unassigned.
  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }
  // -1, 0, 1; Null and Unassigned sort first.
  static int Compare(const Variant& a, const Variant& b, bool caseInsensitive = false);

  // The name of a variant type as the class library's error texts give it.
  static std::string TypeName(TVarType type);

 private:
  struct ArrayData {
    int Low = 0;
    TVarType ElementType = varVariant;
    std::vector<Variant> Items;
  };

  [[noreturn]] void CastError(TVarType to) const;
  const ArrayData& Array() const;

  // Integer kinds and Booleans keep int64_t, float kinds and dates double,
  // strings std::string, arrays a shared ArrayData.
  using Storage = std::variant<std::monostate, int64_t, double, std::string, std::shared_ptr<ArrayData>>;
  TVarType FType = varEmpty;
  Storage FData;
};

inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline TVarType VarType(const Variant& v) { return v.VarType(); }
inline Variant VarArrayOf(std::initializer_list<Variant> items) { return Variant::ArrayOf(items); }
inline Variant VarArrayCreate(int low, int high, TVarType type = varVariant) {
  return Variant::ArrayCreate(low, high, type);
}
inline int VarArrayLowBound(const Variant& v) { return v.ArrayLowBound(); }
inline int VarArrayHighBound(const Variant& v) { return v.ArrayHighBound(); }
// Null and Unassigned give "", other values their text.
std::string VarToStr(const Variant& v);
// Null and Unassigned give the default.
Variant VarToDefault(const Variant& v, const Variant& def);
inline const Variant Null = Variant::Null();
inline const Variant Unassigned = Variant();
