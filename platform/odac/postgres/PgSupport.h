// The objects a centre's schema needs on PostgreSQL before its own DDL: the
// DUAL view and the Oracle functions and date operators the system's SQL
// calls. The driver creates them in the schema at the first connection.
#pragma once

const char* PgSupportSql();
// Bumped when the text changes, so that an older schema gets them again.
const char* PgSupportVersion();
