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
// The same, but an existing file is never replaced: the workbook takes
// TargetName or, when that is taken, the first free numbered name, reserved
// atomically (two processes never get one name). The name written.
std::string BuildReportToFreeName(TEXLReport& Report, const std::string& TargetName, const std::string& TempFolder);

// This process's own folder inside TempFolder ("run-<pid>-XXXXXX/", with the
// delimiter), holding a locked ".lock" file while the process lives; made on
// first use, after the folders of runs that died are removed. Temporary
// files of a build go there, so a killed run's leftovers are recognised and
// removed by the next run.
std::string RunTempFolder(const std::string& TempFolder);
// Removes the run folders in TempFolder whose process is gone (their lock is
// free); this process's own folder stays.
void RemoveOrphanedRunFolders(const std::string& TempFolder);
// The file TempName's base name with any extension in its folder (the last
// in name order, with its folder); empty when none.
std::string FindProducedFile(const std::string& TempName);
