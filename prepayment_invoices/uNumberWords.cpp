/*
 * Writes whole numbers as Russian words and picks the noun endings that agree with them.
 * NumberToWords cuts the value into groups of three digits, Group spells each one with its scale
 * word, and FrequencyText joins such words with endings chosen by Ending. The text is UTF-8 with
 * two-byte Cyrillic letters, so cutting and capitalising go by characters, not bytes.
 */
#include "uNumberWords.h"

#include <cmath>

#include "SysUtils.h"

namespace {

const char* const Units[20] = {"",           "один",        "два",          "три",         "четыре",
                               "пять",       "шесть",       "семь",         "восемь",      "девять",
                               "десять",     "одиннадцать", "двенадцать",   "тринадцать",  "четырнадцать",
                               "пятнадцать", "шестнадцать", "семнадцать",   "восемнадцать", "девятнадцать"};
const char* const Feminine[3] = {"", "одна", "две"};
const char* const Tens[10] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
                              "восемьдесят", "девяносто"};
const char* const Hundreds[10] = {"",          "сто",      "двести",   "триста",    "четыреста",
                                  "пятьсот",   "шестьсот", "семьсот",  "восемьсот", "девятьсот"};
const char* const Scales[4] = {"", "тысяч", "миллион", "миллиард"};

void Join(std::string& Text, const std::string& Word) {
  if (Word.empty()) return;
  if (!Text.empty()) Text += ' ';
  Text += Word;
}

// A group 1..999 of the scale 0 (units) to 3 (billions).
std::string Group(long long N, int Scale) {
  std::string text;
  const long long h = N / 100;
  if (h > 0) Join(text, Hundreds[h]);
  long long t = (N - 100 * h) / 10;
  // Below twenty the ten stays in the remainder, so u runs from 0 to 19 and 12 is looked up as one
  // word; 45 splits into t = 4 and u = 5.
  if (t >= 2)
    Join(text, Tens[t]);
  else
    t = 0;
  const long long u = N - 100 * h - 10 * t;
  // "Тысяча" is feminine, so 1 and 2 take their feminine forms before it. For a round group such
  // as 200, u is 0 and Join skips the empty word.
  Join(text, Scale == 1 && (u == 1 || u == 2) ? Feminine[u] : Units[u]);
  std::string scale = Scales[Scale];
  // The ending follows u, not the last digit: 21 thousand has u = 1 and gives "двадцать одна
  // тысяча", while 11 has u = 11 and keeps the bare "тысяч".
  if (Scale == 1) {
    if (u == 1) scale += "а";
    else if (u >= 2 && u <= 4) scale += "и";
  } else if (Scale >= 2) {
    if (u >= 2 && u <= 4) scale += "а";
    else if (u != 1) scale += "ов";
  }
  Join(text, scale);
  return text;
}

}  // namespace

void ChoosePluralForm(long long Number, const std::string& Form1, const std::string& Form2_4, std::string& Result,
                      const std::string& Form5) {
  const long long n = Number < 0 ? -Number : Number;
  const long long last = n % 10, lastTwo = n % 100;
  // The last two digits single out the teens: 21 takes Form1 and 22 Form2_4, but 11 and 112 take
  // Form5.
  if (last == 1 && lastTwo != 11)
    Result = Form1;
  else if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14))
    Result = Form2_4;
  else
    Result = Form5;
}

bool NumberToWords(double Value, std::string& Text) {
  Text.clear();
  // The negated comparison also refuses NaN. The upper limit keeps the billions group within 999,
  // the most Group can spell.
  if (!(Value >= 1) || Value >= 1e12) return false;
  long long rest = static_cast<long long>(std::trunc(Value));
  std::string text;
  // Goes from billions down to thousands and skips empty groups: 2001005 gives "два миллиона",
  // then "одна тысяча", and leaves 5 for the units.
  for (int scale = 3; scale >= 1; --scale) {
    const long long unit = scale == 3 ? 1000000000LL : scale == 2 ? 1000000LL : 1000LL;
    const long long part = rest / unit;
    if (part > 0) {
      Join(text, Group(part, scale));
      rest -= part * unit;
    }
  }
  if (rest > 0) Join(text, Group(rest, 0));
  text = Trim(AnsiLowerCase(text));
  if (text.empty()) return false;
  // The first letter is a two-byte Cyrillic letter; the upper-casing works on the whole character.
  const size_t first = (static_cast<unsigned char>(text[0]) & 0x80) ? 2 : 1;
  Text = AnsiUpperCase(text.substr(0, first)) + text.substr(first);
  return true;
}

namespace {

// The ending of a (one, few, many) triple for the number.
const std::string& Ending(long long N, const std::string& One, const std::string& Few, const std::string& Many) {
  // A tens digit of 1 covers 11 to 19, so 12 takes Many while 22 takes Few.
  const long long last = N % 10, tens = (N / 10) % 10;
  if (tens == 1 || last == 0 || last >= 5) return Many;
  return last == 1 ? One : Few;
}

std::string Words(long long N) {
  std::string text;
  NumberToWords(static_cast<double>(N), text);
  return text;
}

// Drops the last Count characters (not bytes) of a UTF-8 text.
std::string DropLastCharacters(std::string Text, int Count) {
  while (Count-- > 0 && !Text.empty()) {
    // Steps back over UTF-8 continuation bytes to the lead byte, so that a whole character is
    // erased.
    size_t cut = Text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(Text[cut]) & 0xC0) == 0x80) --cut;
    Text.erase(cut);
  }
  return Text;
}

}  // namespace

std::string FrequencyText(int Frequency, int Duration, int Quantity) {
  // Ending returns a reference to one of its arguments, here temporaries, so its result has to be
  // used within the same expression.
  std::string text = Words(Frequency) + " раз" + Ending(Frequency, "", "а", "") + " в ";
  if (Quantity > 1) {
    // Weeks need feminine numerals, which are borrowed from the thousands: 2 becomes "Две тысячи",
    // and dropping six characters leaves "Две". With 5, "Пять тысяч" loses the space as well. 1000
    // is spelled directly, since a thousand times that would be a million.
    if (Duration == 1)
      text += Quantity == 1000 ? Words(Quantity) : Trim(DropLastCharacters(Words(Quantity * 1000LL), 6));
    else
      text += Words(Quantity);
    text += " ";
  }
  const long long q = Quantity;
  switch (Duration) {
    case 0: text += "д" + Ending(q, "ень", "ня", "ней"); break;
    // A single week takes the accusative, "в неделю", with no numeral before it; 2 gives "недели"
    // and 5 "недель".
    case 1: text += "недел" + Ending(q, q == 1 ? "ю" : "я", "и", "ь"); break;
    case 2: text += "месяц" + Ending(q, "", "а", "ев"); break;
    case 3: text += Ending(q, "год", "года", "лет"); break;
    default: break;
  }
  // Words capitalises each number it spells, including the one in mid-sentence, so the whole text
  // is lowered at the end.
  return AnsiLowerCase(text + ".");
}
