#include "SchemaBuilder.h"

#include <cctype>

#include "DBRoutines.h"
#include "SchemaTexts.h"
#include "SqlLexer.h"

namespace {

// "CREATE [UNIQUE] TABLE|VIEW|INDEX name" with the schema put before the
// name, since unqualified objects would go to the connection's own main
// database; the index of the name token, or 0 for other statements.
size_t CreatedNameToken(const TSqlLexer& L) {
  if (!L.IsWord(0, "CREATE")) return 0;
  size_t i = 1;
  if (L.IsWord(i, "UNIQUE")) ++i;
  return L.IsWord(i, "TABLE") || L.IsWord(i, "VIEW") || L.IsWord(i, "INDEX") ? i + 1 : 0;
}

bool IsTemporaryTable(const TSqlLexer& L) {
  return L.IsWord(0, "CREATE") && L.IsWord(1, "GLOBAL") && L.IsWord(2, "TEMPORARY") && L.IsWord(3, "TABLE");
}

void RunDDL(IDBConnection& connection, const std::string& schema, const std::string& statement) {
  TSqlLexer L(statement);
  if (IsTemporaryTable(L)) {
    connection.ExecSQL("INSERT INTO " + schema + ".ZK$TEMP_TABLE (NAME, DDL) VALUES (:NAME, :DDL)",
                       {{"NAME", SqlUpper(L.TextOf(4))}, {"DDL", statement}});
    return;
  }
  const size_t name = CreatedNameToken(L);
  if (!name) {
    connection.ExecSQL(statement);
    return;
  }
  const size_t at = L[name].Pos;
  connection.ExecSQL(statement.substr(0, at) + schema + "." + statement.substr(at));
}

// The engine a statement is written for: the word after a "-- dialect:"
// comment line just before it (a dialect variant of a statement that cannot
// be written for both), or empty for every engine.
std::string DialectBefore(std::string_view gap) {
  const size_t at = gap.rfind("-- dialect:");
  if (at == std::string_view::npos) return {};
  size_t i = at + 11;
  while (i < gap.size() && gap[i] == ' ') ++i;
  size_t end = i;
  while (end < gap.size() && (std::isalnum(static_cast<unsigned char>(gap[end])) || gap[end] == '_')) ++end;
  return SqlUpper(gap.substr(i, end - i));
}

// The statements of a file that the connection's engine runs.
std::vector<std::string> StatementsFor(std::string_view text, const std::string& driver) {
  TSqlLexer L(text);
  std::vector<std::string> statements;
  size_t first = 0;
  size_t gapStart = 0;
  for (size_t i = 0; i <= L.Count(); ++i) {
    if (i < L.Count() && !(L.IsSymbol(i, ";") && L[i].Depth == 0)) continue;
    if (i > first) {
      const std::string dialect = DialectBefore(text.substr(gapStart, L[first].Pos - gapStart));
      if (dialect.empty() || dialect == SqlUpper(driver)) statements.emplace_back(L.Slice(first, i));
    }
    if (i < L.Count()) gapStart = L[i].Pos + 1;
    first = i + 1;
  }
  return statements;
}

}  // namespace

std::vector<std::string> SplitSqlStatements(std::string_view text) {
  TSqlLexer L(text);
  std::vector<std::string> statements;
  size_t first = 0;
  for (size_t i = 0; i < L.Count(); ++i) {
    if (!(L.IsSymbol(i, ";") && L[i].Depth == 0)) continue;
    if (i > first) statements.emplace_back(L.Slice(first, i));
    first = i + 1;
  }
  if (first < L.Count()) statements.emplace_back(L.Slice(first, L.Count()));
  return statements;
}

void CreateSchema(IDBConnection& connection) {
  const std::string schema = connection.SchemaName();
  for (const TSchemaText& file : SchemaDDLTexts())
    for (const std::string& statement : StatementsFor(file.Text, connection.DriverName()))
      RunDDL(connection, schema, statement);
  connection.ExecSQL("INSERT INTO " + schema + ".ZK$SETTING (NAME, VALUE) VALUES ('SCHEMA_NAME', :NAME)",
                     {{"NAME", schema}});
  for (const TSchemaText& file : SchemaPackageTexts()) InstallPackageSource(connection, file.Text);
}
