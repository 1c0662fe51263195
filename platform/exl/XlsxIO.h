// Reading and writing the .xlsx package of a workbook.
#pragma once

#include <string>

class TWorkbook;

void ReadXlsx(TWorkbook& book, const std::string& fileName);
void WriteXlsx(const TWorkbook& book, const std::string& fileName);
