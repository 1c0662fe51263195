// The schema's SQL files, built into the program: the DDL in order of file
// name, then the package sources.
#pragma once

#include <span>

struct TSchemaText {
  const char* Name;  // file name, "02_tables.sql"
  const char* Text;
};

std::span<const TSchemaText> SchemaDDLTexts();
std::span<const TSchemaText> SchemaPackageTexts();
