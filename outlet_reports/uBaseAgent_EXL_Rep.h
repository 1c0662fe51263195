// What the agent reports of the outlet service share, below their module
// base: money rounded as the agent documents round it, the VAT contained in
// an amount, the signature line, and the spreadsheet function names of the
// user's language with the formulas put into it.
#pragma once

#include <string>
#include <utility>
#include <vector>

// To hundredths: x / 0.01 rounded to the nearest integer, an exact half to
// the even neighbour, times 0.01.
double AgentRoundMoney(double Amount);
// The VAT contained in an amount at a rate in percent: amount x rate /
// (rate + 100), rounded as above; 0 at rate 0.
double AgentVatContained(double Amount, double Rate);

// A signature line from a name (or the text of a dictionary field): the
// name with "/" appended unless it ends with one; for an empty name or a
// lone "/", 30 blanks and "/".
std::string AgentSignatureLine(const std::string& NameOrText);

// English function name -> its name in the user's language, in file order.
using TExcelFunctionNames = std::vector<std::pair<std::string, std::string>>;

// The names of a language from "ExlFunc_names.ini" in the folder: nothing
// for English (1033), else the keys of the section named by the language id.
// A missing file is written first with the Russian defaults.
TExcelFunctionNames LoadExcelFunctionNames(int Language, const std::string& Folder);

// Every occurrence of every key (case-insensitive, plain substrings, in list
// order) replaced by its local name.
std::string LocalizeFormula(const std::string& Formula, const TExcelFunctionNames& Names);
