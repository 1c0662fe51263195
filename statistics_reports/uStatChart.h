// The spreadsheet automation the questionnaire report asks for, done
// natively: the version text of "a second spreadsheet application" (the
// setting ExcelVersion of COM_SETTINGS in Settings.ini, "16.0" when unset)
// and the template's macros, run on the report's sheet.
#pragma once

#include <string>
#include <vector>

#include "Variant.h"

class TWorksheet;

std::string SpreadsheetVersion();
// Runs the macro of the report's template by its name ("Book.xls!Macro");
// raises Exception naming it when the template has no such macro.
void RunTemplateMacro(TWorksheet& Sheet, const std::string& Name, const std::vector<Variant>& Args);
