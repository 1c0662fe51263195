// Creates the operating centre's schema in an empty database: tables, views,
// the definitions of the session temporary tables and the package sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DBDriver.h"

// The statements of a SQL file (split at ";" outside brackets and quotes).
std::vector<std::string> SplitSqlStatements(std::string_view text);

// Builds every object of schema/ddl and schema/packages in the connection's
// schema and records the schema name. Raises EDBDriverError naming the
// statement that failed.
void CreateSchema(IDBConnection& connection);
