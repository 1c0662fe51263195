#include "uBaseAgent_EXL_Rep.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Classes.h"
#include "IniFiles.h"
#include "SysUtils.h"

namespace {

constexpr const char* FunctionNamesFile = "ExlFunc_names.ini";
constexpr int EnglishUS = 1033;

std::string Lower(std::string Text) { return AnsiLowerCase(Text); }

}  // namespace

double AgentRoundMoney(double Amount) {
  // nearbyint rounds halves to even under the default rounding mode.
  return std::nearbyint(Amount / 0.01) * 0.01;
}

double AgentVatContained(double Amount, double Rate) {
  if (Rate == 0) return 0;
  return AgentRoundMoney(Amount * Rate / (Rate + 100));
}

std::string AgentSignatureLine(const std::string& NameOrText) {
  const std::string s = Trim(NameOrText);
  if (s.empty() || s == "/") return std::string(30, ' ') + "/";
  return s.back() == '/' ? s : s + "/";
}

TExcelFunctionNames LoadExcelFunctionNames(int Language, const std::string& Folder) {
  TExcelFunctionNames names;
  if (Language == EnglishUS) return names;
  const std::filesystem::path path = std::filesystem::path(Folder) / FunctionNamesFile;
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    out << "[1049]\r\n   SUMM=СУММА\r\n   ROUND=ОКРУГЛ\r\n   DOLLAR=РУБЛЬ\r\n";
    if (!out) throw Exception("Cannot write " + path.string());
  }
  TIniFile ini(path.string());
  TStringList keys;
  const std::string section = IntToStr(Language);
  ini.ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    const std::string key = Trim(keys[i]);
    names.emplace_back(key, Trim(ini.ReadString(section, key, "")));
  }
  return names;
}

std::string LocalizeFormula(const std::string& Formula, const TExcelFunctionNames& Names) {
  std::string result = Formula;
  for (const auto& [key, local] : Names) {
    if (key.empty()) continue;
    const std::string k = Lower(key);
    std::string out;
    std::string lower = Lower(result);
    size_t from = 0;
    for (size_t at = lower.find(k); at != std::string::npos; at = lower.find(k, from)) {
      out += result.substr(from, at - from) + local;
      from = at + k.size();
    }
    result = out + result.substr(from);
  }
  return result;
}
