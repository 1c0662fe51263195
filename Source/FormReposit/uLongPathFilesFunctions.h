// Building a report workbook into a temporary file of the report temporary
// folder and moving it onto its final path.
#pragma once

#include <string>

class TEXLReport;

// Builds the report into a new temporary name in TempFolder (with the
// template's extension) and moves the workbook onto TargetName, replacing
// an existing file only then. On any failure the exception leaves with no
// temporary file behind and the target as it was.
void BuildReportToLongPath(TEXLReport& Report, const std::string& TargetName, const std::string& TempFolder);
// The file TempName's base name with any extension in its folder (the last
// in name order, with its folder); empty when none.
std::string FindProducedFile(const std::string& TempName);
