// Reading and writing the .xlsx package of a workbook.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TWorkbook;

void ReadXlsx(TWorkbook& book, const std::string& fileName);
void WriteXlsx(const TWorkbook& book, const std::string& fileName);

// Told how far the writing of a workbook has come: the sheet rows written so
// far and the rows of all its sheets. Set by the program around a save;
// called on the saving thread every few hundred rows. Empty: nobody is told.
using TXlsxWriteProgress = std::function<void(int64_t rowsDone, int64_t rowsTotal)>;
void SetXlsxWriteProgress(TXlsxWriteProgress progress);
