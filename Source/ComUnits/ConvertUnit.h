// Numbers and amounts in Russian words, the forms of "рубль" and "копейка",
// surnames with initials, and four-digit years in the short date format.
//
// Word-form texts are "stem|form 1|form 2|form 3": form 1 for numbers ending
// in 1 (not 11), form 2 for 2 to 4 (not 12 to 14), form 3 for the others; a
// text without "|" serves every number. A unit name may carry its gender in
// round brackets: "(Ж)" or "(F)" feminine, "(С)" or "(U)" neuter, anything
// else masculine; without brackets the unit is masculine.
#pragma once

#include <string>
#include <string_view>

// Genders of the counted unit.
constexpr int genderMasculine = 0;
constexpr int genderFeminine = 1;
constexpr int genderNeuter = 2;

// The value rounded to an integer, in words: NumberToWords(1, 2001) is
// "две тысячи одна".
std::string NumberToWords(int gender, double value);
// The words of a number given as text ("-1234.5": the fraction is ignored).
// A whole number of thousands, millions... keeps the blank after the group
// name ("один миллион "). Non-digits raise EConvertError.
std::string NumberTextToWords(std::string_view text, int gender);
// The words of one to three digits ("105": "сто пять").
std::string TripleToWords(std::string_view digits, int gender);

// 1, 2 or 3: the word form for a number given as text.
int PluralIndex(std::string_view text);
// The stem followed by form n of a word-form text.
std::string PickWordForm(std::string_view forms, int n);
// The gender marked in the unit name; the marker is removed from the name.
int ExtractGenderMarker(std::string& unitName);
// form1 for 1, 21...; form2 for 2-4, 22-24...; form5 for 0, 5-20, 25-30...
std::string PluralForm(int n, const std::string& form1, const std::string& form2,
                       const std::string& form5);

// The integer part in words, the fraction (digits decimals) in digits:
// AmountToWords(2, "руб.", "коп.", 123.45) is "Сто двадцать три руб. 45 коп.".
// A negative amount reads "Минус ..." even under one unit; NaN, infinities and
// magnitudes of 10^18 and more raise EConvertError in every amount function.
std::string AmountToWords(int digits, std::string unitName, std::string fractionName, double value);
std::string MoneyToWords(double value);
// "123 (сто двадцать три) руб. 45 коп.", no capital letter forced.
std::string AmountToDigitsAndWords(int digits, std::string unitName, std::string fractionName,
                                   double value);

// "рубль", "рубля" or "рублей" for the whole roubles of an amount.
std::string GetRoubleWord(double amount);
// The word for the kopecks of an amount, rounded as MoneyToWords rounds it;
// gramCase 1 gives the accusative
// "копейку" where the nominative is "копейка".
std::string GetKopeckWord(int gramCase, double amount);

// Trims blanks and the delimiters . , / | \ : ; and double quote at both ends.
std::string TrimNameDelimiters(std::string_view text);
// "иванов иван иванович" gives "Иванов И.И."; a single word comes back as it is.
std::string SurnameWithInitials(const std::string& fullName);

// Makes the process's short date format show four-digit years ("dd.mm.yy"
// becomes "DD.MM.YYYY"). Runs once when the unit is loaded.
void UseFourDigitYears();
