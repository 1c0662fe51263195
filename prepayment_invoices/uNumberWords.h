// Russian number words: a whole number written out ("Двадцать одна
// тысяча") and the plural form of a word for a number. Used by the
// invoicing frequency texts of client groups.
#pragma once

#include <string>

// The form for 1 when the number ends in 1 but not 11; the form for 2 to 4
// when it ends in 2, 3 or 4 but not 12 to 14; else the form for 5 and more.
void ChoosePluralForm(long long Number, const std::string& Form1, const std::string& Form2_4, std::string& Result,
                      const std::string& Form5);

// The whole part of Value in words, first letter upper-cased. Values below 1
// and from 10^12 on are refused (False, Text empty): the tables end at
// billions and there is nothing to write for zero.
bool NumberToWords(double Value, std::string& Text);

// The invoicing frequency of a client group in words, lower case: so many
// times in so many units (0 day, 1 week, 2 month, 3 year), e.g. "один раз в
// две недели."
std::string FrequencyText(int Frequency, int Duration, int Quantity);
