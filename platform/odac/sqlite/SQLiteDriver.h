// The SQLite driver: "sqlite:PATH[?schema=NAME&user=NAME&mode=create]".
//
// The database file is attached under its schema name (the option, else the
// name the file records in ZK$SETTING SCHEMA_NAME, else the file name in
// upper case), so that both SCHEMA.V_SERVICE and V_SERVICE resolve. The
// schema's session temporary tables (ZK$TEMP_TABLE: the X$... tables) are
// created as TEMP tables of the connection, private to it as Oracle's
// session temporary tables are. mode=create makes a missing file.
//
// Dates are stored as REAL days since 1899-12-30 (TDateTime). A column comes
// back as a date when its declared type is DATE (or TIMESTAMP, DATETIME), or
// when it is a date expression of the outer select list (see
// OracleTranslator.h). Other columns keep their declared type; an expression
// takes the type its text gives (SUM of amounts a float, COUNT or MAX of an
// INTEGER column an integer ...). A column with neither (a view's expression,
// a function of unknown type) is typed by its first value, where a number is
// a float: later rows may carry fractions. An empty text bound as a value
// goes in as NULL, as Oracle has no empty texts.
#pragma once

#include <string>

#include "DBDriver.h"

TDBConnectionPtr SQLiteConnect(const std::string& arguments);
