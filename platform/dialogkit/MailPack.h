// Packing the files of one letter into a zip archive.
#pragma once

#include <string>
#include <vector>

// Packs `files` into the archive `archiveName`; an archive of that name is
// replaced only by a complete new one. Entries are named after the files; a
// name met twice gets the name of its file's folder before it ("2024-05-01/
// Report.xlsx"). Raises Exception naming the archive or the file that could
// not be packed.
void PackFiles(const std::vector<std::string>& files, const std::string& archiveName);
