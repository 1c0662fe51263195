/*
 * Stores and reads the windows' remembered choices through one shared INI object. The section
 * helpers build a section name from schema, plug-in file and kind, and the accessors for sort
 * orders, periods, report settings and named values go through them, so writer and reader of a
 * value meet in the same section. Named values are written in a form picked by the Variant's type
 * and read back by a kind that the caller gives. The group box functions are built on top of these
 * named values.
 */
#include "uComFormGFG.h"

#include <functional>

#include "ReportSettings.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "uComFuncOfServices.h"
#include "uComFunctions.h"
#include "uINIConfig.h"

namespace {

const char* const kOrderBy = "OrderBy";
const char* const kPeriod = "Period";
const char* const kSettings = "Settings";
const char* const kReportSettings = "ReportSettings";
const char* const kDefSuffix = "_def";

// Numbers go to and from the file with "." as the decimal separator,
// whatever the user's locale, so that files move between users.
TFormatSettings PointSettings() {
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = ".";
  return settings;
}

// Owner "Main" and Key "Width" give "Main/Width". The slash is part of the key text, not a nested
// section.
std::string SettingKey(const std::string& Owner, const std::string& Key) {
  return Owner.empty() ? Key : Owner + "/" + Key;
}

bool ReadKey(const std::string& Section, const std::string& Key, std::string& Value) {
  // Existence is asked separately because a key may be there with an empty text. The caller can
  // then tell an order stored as empty from one never stored.
  const TIniFile& ini = GetComFormGFGIni();
  const bool exists = ini.ValueExists(Section, Key);
  Value = exists ? ini.ReadString(Section, Key, "") : std::string();
  return exists;
}

// The stored text converted by kind, under "." as the decimal separator.
Variant ConvertStored(const std::string& Text, uint8_t Kind) {
  switch (Kind) {
    case skString: return Variant(Text);
    case skBoolean: return Variant(StrToBool(Text));
    case skInteger: return Variant(StrToInt(Text));
    case skInt64: return Variant(static_cast<long long>(StrToInt64(Text)));
    case skFloat: return Variant(StrToFloat(Text));
    case skDateTime: return Variant(StrToDateTime(Text));
    // SetSetting stores each date with its time, so the date and time kinds parse the whole text
    // first and then keep one half: 14:30 on some day gives that day at midnight for skDate, and
    // 14:30 alone for skTime.
    case skDate: return Variant(DateOf(StrToDateTime(Text)));
    case skTime: return Variant(TimeOf(StrToDateTime(Text)));
    default: throw EConvertError("unknown kind of value " + IntToStr(Kind));
  }
}

// The default, for a key that holds nothing, converted by the same kind.
Variant ConvertDefault(const Variant& Default, uint8_t Kind) {
  // Mirrors ConvertStored case by case, so the caller receives the same Variant type whether or
  // not a value was stored. A new kind has to be added to both switches.
  switch (Kind) {
    case skString: return Variant(VarToStr(Default));
    case skBoolean: return Variant(Default.AsBoolean());
    case skInteger: return Variant(Default.AsInteger());
    case skInt64: return Variant(static_cast<long long>(Default.AsInt64()));
    case skFloat: return Variant(Default.AsDouble());
    case skDateTime: return Variant(Default.AsDateTime());
    case skDate: return Variant(DateOf(Default.AsDateTime()));
    case skTime: return Variant(TimeOf(Default.AsDateTime()));
    default: throw EConvertError("unknown kind of value " + IntToStr(Kind));
  }
}

// Calls Visit for each check box that Box holds directly, with its key.
void ForEachCheckBox(const TWinControl& Box,
                     const std::function<void(TCustomCheckBox& CheckBox, const std::string& Key)>& Visit) {
  // Only the first level is walked: a check box inside a panel within Box is not visited. The key
  // joins both names, as in "GroupBox1.CheckBox2", so renaming either control loses the stored
  // state.
  for (int i = 0; i < Box.ControlCount(); ++i)
    if (auto* checkBox = dynamic_cast<TCustomCheckBox*>(Box.Controls(i)))
      Visit(*checkBox, Box.Name() + "." + checkBox->Name());
}

}  // namespace

TIniFile& GetComFormGFGIni() {
  static TIniFile ini(GetHostProgramPath() + "ComFormGFG.INI");
  return ini;
}

// --- Sections --------------------------------------------------------------------

std::string BuildSectionName(const std::string& Schema, const std::string& Kind,
                             const std::string& FileName) {
  // Schema "main" with kind "Period" in a plug-in /opt/app/Rep.so gives "MAIN/Rep.so/Period". Only
  // the schema is put in upper case; the file name keeps its own.
  const std::string file = FileName.empty() ? ExtractFileName(GetServiceModuleName()) : FileName;
  return AnsiUpperCase(Schema) + "/" + file + "/" + Kind;
}

std::string GetOrderBySection(const std::string& Schema) { return BuildSectionName(Schema, kOrderBy); }
std::string GetPeriodSection(const std::string& Schema) { return BuildSectionName(Schema, kPeriod); }
std::string GetSettingsSection(const std::string& Schema, const std::string& FileName) {
  return BuildSectionName(Schema, kSettings, FileName);
}
std::string GetReportSettingsSection(const std::string& Schema) {
  return BuildSectionName(Schema, kReportSettings);
}

// --- Sort orders -------------------------------------------------------------------

bool GetSaveOrderBy(const std::string& Schema) {
  // This section name is not made by BuildSectionName and holds no plug-in file, so one switch
  // covers the whole schema.
  return GetComFormGFGIni().ReadBool(UpperCase(Schema) + "_ORDERBY", "SAVE", true);
}

void SetDefOrderBy(const std::string& Schema, const std::string& QueryKey, const std::string& Value) {
  // Designed and user orders share a section and differ only by the suffix: query "Q1" uses
  // "Q1_def" and "Q1". A query key that ends in "_def" itself would collide with another query's
  // designed order.
  SetOrderBy(Schema, QueryKey + kDefSuffix, Value);
}
bool GetDefOrderBy(const std::string& Schema, const std::string& QueryKey, std::string& Value) {
  return GetOrderBy(Schema, QueryKey + kDefSuffix, Value);
}
void DelDefOrderBy(const std::string& Schema, const std::string& QueryKey) {
  DelOrderBy(Schema, QueryKey + kDefSuffix);
}

void SetOrderBy(const std::string& Schema, const std::string& QueryKey, const std::string& Value) {
  GetComFormGFGIni().WriteString(GetOrderBySection(Schema), QueryKey, Value);
}
bool GetOrderBy(const std::string& Schema, const std::string& QueryKey, std::string& Value) {
  return ReadKey(GetOrderBySection(Schema), QueryKey, Value);
}
void DelOrderBy(const std::string& Schema, const std::string& QueryKey) {
  GetComFormGFGIni().DeleteKey(GetOrderBySection(Schema), QueryKey);
}

// --- Report period -------------------------------------------------------------------

void SetPeriodClosing(const std::string& Schema, TDateTime Value) {
  GetComFormGFGIni().WriteDate(GetPeriodSection(Schema), "CLOSING", Value);
}
TDateTime GetPeriodClosing(const std::string& Schema) {
  return GetComFormGFGIni().ReadDate(GetPeriodSection(Schema), "CLOSING", 0);
}
// Closing is written as a date without time, so it can be compared with today directly. An absent
// key reads as 0, which is never today.
bool IsPeriodClosedToday(const std::string& Schema) { return GetPeriodClosing(Schema) == Date(); }

// Start and end keep their time of day, unlike the closing date, because a period may end at the
// last moment of a day.
void SetPeriodStarting(const std::string& Schema, TDateTime Value) {
  GetComFormGFGIni().WriteDateTime(GetPeriodSection(Schema), "STARTING", Value);
}
TDateTime GetPeriodStarting(const std::string& Schema) {
  return GetComFormGFGIni().ReadDateTime(GetPeriodSection(Schema), "STARTING", 0);
}
void SetPeriodEnding(const std::string& Schema, TDateTime Value) {
  GetComFormGFGIni().WriteDateTime(GetPeriodSection(Schema), "ENDING", Value);
}
TDateTime GetPeriodEnding(const std::string& Schema) {
  return GetComFormGFGIni().ReadDateTime(GetPeriodSection(Schema), "ENDING", 0);
}

// --- Report settings panel -------------------------------------------------------------

void SaveReportSettings(const std::string& Schema, const TReportSettings& Settings) {
  const std::string section = GetReportSettingsSection(Schema);
  TIniFile& ini = GetComFormGFGIni();
  // An empty list removes the index as well, so no index is left pointing into a list that is
  // gone.
  if (Settings.EmailList.Count() == 0) {
    ini.DeleteKey(section, "ELst");
    ini.DeleteKey(section, "EInd");
  } else {
    // Quoted, so that the quotes of addresses with blanks survive the read.
    ini.WriteString(section, "ELst", "\"" + Settings.EmailList.DelimitedText() + "\"");
    ini.WriteInteger(section, "EInd", Settings.EmailIndex());
  }
  const auto writeSwitch = [&](const char* key, bool on) {
    on ? ini.WriteInteger(section, key, 1) : ini.DeleteKey(section, key);
  };
  writeSwitch("Shrt", Settings.ShortStyle);
  writeSwitch("AtAdr", Settings.UseCurrentAddress);
}

void LoadReportSettings(const std::string& Schema, TReportSettings& Settings) {
  const std::string section = GetReportSettingsSection(Schema);
  const TIniFile& ini = GetComFormGFGIni();
  // The list is filled before the index that refers to it. Without a stored list the present one
  // is kept, and without a stored index -1 is set.
  Settings.EmailList.SetDelimitedText(ini.ReadString(section, "ELst", Settings.EmailList.DelimitedText()));
  Settings.SetEmailIndex(ini.ReadInteger(section, "EInd", -1));
  // A missing key leaves the switch as Settings already has it; any stored number other than 1
  // reads as off.
  Settings.ShortStyle = ini.ReadInteger(section, "Shrt", Settings.ShortStyle) == 1;
  Settings.UseCurrentAddress = ini.ReadInteger(section, "AtAdr", Settings.UseCurrentAddress) == 1;
}

// The section carries neither schema nor plug-in, so this one value applies to all of them.
int GetActOfRevise() { return GetComFormGFGIni().ReadInteger("ComReport", "ActOfRevise", 0); }

// --- Named typed values ------------------------------------------------------------------

void SetSetting(const std::string& Schema, const std::string& Owner, const std::string& Key,
                const std::string& FileName, const Variant& Value) {
  const std::string section = GetSettingsSection(Schema, FileName);
  const std::string key = SettingKey(Owner, Key);
  TIniFile& ini = GetComFormGFGIni();
  // Dates and Booleans are picked out by exact type ahead of the general numeric branch, so they
  // cannot end up in the float form.
  if (Value.IsStr()) {
    ini.WriteString(section, key, Value.AsString());
  } else if (Value.VarType() == varDate) {
    ini.WriteDateTime(section, key, Value.AsDateTime());
  } else if (Value.VarType() == varBoolean) {
    ini.WriteBool(section, key, Value.AsBoolean());
  } else if (Value.IsNumeric()) {
    ini.WriteFloat(section, key, Value.AsDouble());  // "." as the separator
  } else {
    // Reported in a box rather than raised: the caller carries on, and a value stored earlier
    // under the key remains.
    ShowMessageBox("uComFormGFG.SetSetting:\r\nSection: " + section + "\r\nKey: " + key +
                       "\r\nIncorrect type of written value",
                   "Error", mkError);
  }
}

void GetSetting(const std::string& Schema, const std::string& Owner, const std::string& Key,
                Variant& Value, const std::string& FileName, uint8_t Kind, const Variant& Default) {
  const std::string section = GetSettingsSection(Schema, FileName);
  const std::string key = SettingKey(Owner, Key);
  // An empty text counts as nothing stored, so a string saved as "" comes back as the default.
  const std::string stored = GetComFormGFGIni().ReadString(section, key, "");
  // Stands outside the try block so that it covers both the stored text and the default.
  const TFormatSettingsGuard point(PointSettings());
  try {
    Value = stored.empty() ? ConvertDefault(Default, Kind) : ConvertStored(stored, Kind);
  } catch (const Exception& E) {
    // An unknown Kind ends here too, since the converters report it with an exception of the same
    // family. Value is assigned only after a successful conversion and so keeps its old content.
    throw Exception("uComFormGFG.GetSetting\nсекция: " + section + "\nключ: " + key +
                    "\nНеверный тип считываемого значения: <" + stored + ">\nОшибка:" +
                    Trim(E.Message()));
  }
}

void SaveGroupBoxChecks(const std::string& Schema, const std::string& Owner, const TWinControl& Box) {
  ForEachCheckBox(Box, [&](TCustomCheckBox& CheckBox, const std::string& Key) {
    // Passed as text, so SetSetting takes its string branch and the file holds a word instead of 1
    // or 0.
    SetSetting(Schema, Owner, Key, "", Variant(CheckBox.Checked() ? "True" : "False"));
  });
}

void LoadGroupBoxChecks(const std::string& Schema, const std::string& Owner, TWinControl& Box) {
  ForEachCheckBox(Box, [&](TCustomCheckBox& CheckBox, const std::string& Key) {
    Variant checked;
    // With nothing stored the box keeps its present state, yet a box that is checked by design is
    // still clicked below.
    GetSetting(Schema, Owner, Key, checked, "", skBoolean, CheckBox.Checked());
    CheckBox.SetChecked(checked.AsBoolean());
    if (CheckBox.Checked()) CheckBox.Click();
  });
}
