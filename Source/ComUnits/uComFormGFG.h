// What the windows remember between sessions, in ComFormGFG.INI in the host
// program's folder: the sort orders of their queries, the last report period,
// the choices of the report settings panel and any named value a window keeps
// for itself.
//
// Everything is kept per schema and per plug-in file (sections
// "SCHEMA/File.so/Kind"), so that users of different schemas and different
// plug-ins never share settings. The file is user-edited: a missing file or
// key reads as the default, a write keeps every other line of the file, and a
// file that cannot be written raises EIniFileException naming it.
#pragma once

#include <cstdint>
#include <string>

#include "DateTime.h"
#include "IniFiles.h"
#include "Variant.h"

class TReportSettings;
class TWinControl;

// The ComFormGFG.INI object, made at first use on the host folder of that time.
TIniFile& GetComFormGFGIni();

// --- Sections --------------------------------------------------------------------

// AnsiUpperCase(Schema) + "/" + FileName + "/" + Kind; an empty FileName
// stands for the file name of the plug-in the code runs in.
std::string BuildSectionName(const std::string& Schema, const std::string& Kind,
                             const std::string& FileName = {});
std::string GetOrderBySection(const std::string& Schema);
std::string GetPeriodSection(const std::string& Schema);
std::string GetSettingsSection(const std::string& Schema, const std::string& FileName = {});
std::string GetReportSettingsSection(const std::string& Schema);

// --- Sort orders -------------------------------------------------------------------

// Whether sort orders are stored: key SAVE of "SCHEMA_ORDERBY", default True.
bool GetSaveOrderBy(const std::string& Schema);

// The designed sort order of a query (key QueryKey + "_def").
void SetDefOrderBy(const std::string& Schema, const std::string& QueryKey, const std::string& Value);
// Whether the key exists; Value is its text, empty when absent.
bool GetDefOrderBy(const std::string& Schema, const std::string& QueryKey, std::string& Value);
void DelDefOrderBy(const std::string& Schema, const std::string& QueryKey);

// The user's sort order of a query (key QueryKey).
void SetOrderBy(const std::string& Schema, const std::string& QueryKey, const std::string& Value);
bool GetOrderBy(const std::string& Schema, const std::string& QueryKey, std::string& Value);
void DelOrderBy(const std::string& Schema, const std::string& QueryKey);

// --- Report period (0 when absent or unreadable) -------------------------------------

void SetPeriodClosing(const std::string& Schema, TDateTime Value);  // the day the period was stored
TDateTime GetPeriodClosing(const std::string& Schema);
bool IsPeriodClosedToday(const std::string& Schema);
void SetPeriodStarting(const std::string& Schema, TDateTime Value);
TDateTime GetPeriodStarting(const std::string& Schema);
void SetPeriodEnding(const std::string& Schema, TDateTime Value);
TDateTime GetPeriodEnding(const std::string& Schema);

// --- Report settings panel -------------------------------------------------------------

// Its e-mail list (ELst, EInd), short style (Shrt) and use-current-address
// switch (AtAdr). Keys of switched-off options are removed.
void SaveReportSettings(const std::string& Schema, const TReportSettings& Settings);
void LoadReportSettings(const std::string& Schema, TReportSettings& Settings);

// Key ActOfRevise of the section ComReport, default 0.
int GetActOfRevise();

// --- Named typed values ------------------------------------------------------------------

// Kinds of GetSetting: what the stored text is read as.
constexpr uint8_t skString = 0;
constexpr uint8_t skBoolean = 1;
constexpr uint8_t skInteger = 2;
constexpr uint8_t skInt64 = 3;
constexpr uint8_t skFloat = 4;
constexpr uint8_t skDateTime = 5;
constexpr uint8_t skDate = 6;
constexpr uint8_t skTime = 7;

// Stores Value under Owner + "/" + Key (Key alone for an empty Owner) in the
// Settings section of Schema and FileName: texts as they are, dates as
// date-time, Booleans as 1/0, other numbers as floats with "." as the decimal
// separator. A value of any other type (Null, Empty, arrays) is refused with
// an error box and nothing is written.
void SetSetting(const std::string& Schema, const std::string& Owner, const std::string& Key,
                const std::string& FileName, const Variant& Value);
// Reads the value stored by SetSetting as Kind (skString...), converting
// Default instead when nothing is stored. A text that does not convert raises
// Exception "uComFormGFG.GetSetting" with the section, the key, the text and
// the conversion error on their own lines.
void GetSetting(const std::string& Schema, const std::string& Owner, const std::string& Key,
                Variant& Value, const std::string& FileName, uint8_t Kind, const Variant& Default);

// The check boxes that Box holds directly, under Box name + "." + box name:
// saved as "True"/"False"; loaded with their present state as the default,
// and every box that ends up checked is clicked, so its OnClick runs.
void SaveGroupBoxChecks(const std::string& Schema, const std::string& Owner, const TWinControl& Box);
void LoadGroupBoxChecks(const std::string& Schema, const std::string& Owner, TWinControl& Box);
