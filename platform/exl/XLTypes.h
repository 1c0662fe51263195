// Cell values, locale separators and the spreadsheet constants the report code
// passes around.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "System.h"

// Every failure of the spreadsheet layer: unreadable or broken workbooks,
// unknown sheets, addresses that do not parse, writes that fail.
ZK_EXCEPTION(EEXLError, Exception)

// ---------------------------------------------------------------------------
// A cell value: empty, number (dates are serial numbers), text, boolean or
// an error code such as "#REF!".

enum class TXLValueKind : uint8_t { Empty, Number, String, Boolean, Error };

struct TXLError {
  std::string Code;
  bool operator==(const TXLError&) const = default;
};

class TXLValue {
 public:
  TXLValue() = default;
  TXLValue(double number) : FData(number) {}
  TXLValue(int number) : FData(double(number)) {}
  TXLValue(std::string text) : FData(std::move(text)) {}
  TXLValue(const char* text) : FData(std::string(text)) {}
  TXLValue(bool value) : FData(value) {}
  TXLValue(TXLError error) : FData(std::move(error)) {}
  static TXLValue Error(std::string code) { return TXLValue(TXLError{std::move(code)}); }

  TXLValueKind Kind() const { return TXLValueKind(FData.index()); }
  bool IsEmpty() const { return Kind() == TXLValueKind::Empty; }
  bool IsNumber() const { return Kind() == TXLValueKind::Number; }
  bool IsString() const { return Kind() == TXLValueKind::String; }
  bool IsBoolean() const { return Kind() == TXLValueKind::Boolean; }
  bool IsError() const { return Kind() == TXLValueKind::Error; }

  double Number() const { return std::get<double>(FData); }
  const std::string& String() const { return std::get<std::string>(FData); }
  bool Boolean() const { return std::get<bool>(FData); }
  const std::string& ErrorCode() const { return std::get<TXLError>(FData).Code; }

  bool operator==(const TXLValue&) const = default;

 private:
  std::variant<std::monostate, double, std::string, bool, TXLError> FData;
};

// Compares names (sheets, defined names, functions) as the spreadsheet does:
// case-insensitive for Latin and Cyrillic letters.
bool XLSameText(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// The user's locale as the spreadsheet shows numbers and dates and as the
// report code builds number formats and address lists. Filled from the
// process settings by the report component; the defaults are the Russian
// locale the system runs in.

struct TXLLocale {
  std::string DecimalSeparator = ",";
  std::string ThousandSeparator = "\xC2\xA0";  // no-break space
  std::string ListSeparator = ";";
  std::string ShortDateFormat = "dd.mm.yyyy";  // built-in date format 14
  std::string GeneralName = "Основной";  // the General format's local name
  std::string TrueText = "ИСТИНА";
  std::string FalseText = "ЛОЖЬ";
  std::array<std::string, 12> ShortMonthNames{"янв", "фев", "мар", "апр", "май", "июн",
                                              "июл", "авг", "сен", "окт", "ноя", "дек"};
  std::array<std::string, 12> LongMonthNames{"Январь", "Февраль", "Март",     "Апрель",
                                             "Май",    "Июнь",    "Июль",     "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  std::array<std::string, 7> ShortDayNames{"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  std::array<std::string, 7> LongDayNames{"воскресенье", "понедельник", "вторник", "среда",
                                          "четверг",     "пятница",     "суббота"};
  // The letters the local form of a date format uses for year, month, day,
  // hour, minute and second, each entry listing the letter in both cases,
  // the one written back first. Empty entries: the format's own y m d h m s.
  std::array<std::string, 6> DateLetters{"Гг", "Мм", "Дд", "чЧ", "мМ", "сС"};

  static TXLLocale Russian() { return {}; }
  static TXLLocale English();
};

// ---------------------------------------------------------------------------
// Constants of the automation interface, under the names the report code uses.

enum : int {
  xlShiftDown = -4121,
  xlShiftToLeft = -4159,
  xlShiftUp = -4162,
  xlShiftToRight = -4161,
  xlTop = -4160,  // passed for inserts of whole rows, where the shift is not used

  xlNone = -4142,
  xlContinuous = 1,
  xlDash = -4115,
  xlDashDot = 4,
  xlDashDotDot = 5,
  xlDot = -4118,
  xlDouble = -4119,
  xlSlantDashDot = 13,
  xlLineStyleNone = -4142,

  xlHairline = 1,
  xlThin = 2,
  xlMedium = -4138,
  xlThick = 4,

  xlDiagonalDown = 5,
  xlDiagonalUp = 6,
  xlEdgeLeft = 7,
  xlEdgeTop = 8,
  xlEdgeBottom = 9,
  xlEdgeRight = 10,
  xlInsideVertical = 11,
  xlInsideHorizontal = 12,

  xlGeneral = 1,
  xlLeft = -4131,
  xlCenter = -4108,
  xlRight = -4152,
  xlJustify = -4130,
  xlBottom = -4107,
  xlDistributed = -4117,
  xlCenterAcrossSelection = 7,

  xlSolid = 1,
  xlPatternNone = -4142,
  xlGray75 = -4126,
  xlGray50 = -4125,
  xlGray25 = -4124,
  xlAutomatic = -4105,

  xlLandscape = 2,
  xlPortrait = 1,
};
