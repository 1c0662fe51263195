// Number formats: the text a cell shows for its value, and the two forms of
// a format code (the file's form with "." and ",", and the user's local
// form with the locale's separators and date letters).
#pragma once

#include <string>
#include <string_view>

#include "XLTypes.h"

// A number as the General format shows it: at most 11 significant
// characters, the locale's decimal separator, scientific form when needed.
std::string FormatGeneral(double value, const TXLLocale& locale);

// The displayed text of a value under a format code of the file's form.
// Supported: sections (positive; negative; zero; text), literals, digit
// placeholders 0 # ?, grouping and scaling commas, percent, exponents,
// General, @, dates and times (y m d h s, AM/PM, elapsed [h] [m] [s]).
// Colours and conditions in brackets are not applied.
std::string FormatValue(const TXLValue& value, std::string_view code, const TXLLocale& locale);

// The file's form of a local format code: the locale's decimal and thousands
// separators and date letters ("# ##0,00", "ДД.ММ.ГГГГ") become "." "," and
// y m d ("#,##0.00", "dd.mm.yyyy"). Quoted texts are kept.
std::string FormatCodeFromLocal(std::string_view local, const TXLLocale& locale);
// The reverse: the local form of a file's format code.
std::string FormatCodeToLocal(std::string_view code, const TXLLocale& locale);
