/*
 * Inspects and rewrites SQL text by its tokens instead of searching the raw string. Each function
 * lexes the text it is given, finds positions by token index and copies the untouched stretches
 * from the original, so nothing is kept between calls. The rewriting functions look for clause
 * words only at depth 0, which leaves nested queries alone. SQLParseCall recognises a text that is
 * nothing but one routine call and returns its parts.
 */
#include "OraSQL.h"

#include <algorithm>
#include <array>

#include "DBDriver.h"
#include "SqlLexer.h"
#include "SysUtils.h"

namespace {

// Names of one token kind, distinct (letter case ignored), as first written.
std::vector<std::string> NamesOf(std::string_view sql, TSqlTokenKind kind) {
  std::vector<std::string> names;
  try {
    TSqlLexer lexer(sql);
    for (size_t i = 0; i < lexer.Count(); ++i) {
      if (!lexer[i].Is(kind)) continue;
      // The first character is the token's prefix, so "&NAME" gives "NAME".
      std::string name(lexer.TextOf(i).substr(1));
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SqlSameName(n, name); }))
        names.push_back(std::move(name));
    }
  } catch (const EDBDriverError&) {
    // A text that does not lex yet (being edited) has no names; running it reports the fault.
  }
  return names;
}

bool IsWordOf(const TSqlLexer& lexer, size_t i, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return lexer.IsWord(i, w); });
}

// The first outer token at or after `from` that ends a WHERE clause; Count() when none.
size_t ClauseEnd(const TSqlLexer& lexer, size_t from) {
  for (size_t i = from; i < lexer.Count(); ++i) {
    if (lexer[i].Depth != 0) continue;
    // FOR ends the clause only when UPDATE follows it; the other words end it by themselves.
    if (lexer.IsSymbol(i, ";") ||
        IsWordOf(lexer, i, {"GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START"}) ||
        (lexer.IsWord(i, "FOR") && lexer.IsWord(i + 1, "UPDATE")))
      return i;
  }
  return lexer.Count();
}

size_t OuterWord(const TSqlLexer& lexer, std::string_view word, size_t from = 0) {
  for (size_t i = from; i < lexer.Count(); ++i)
    if (lexer[i].Depth == 0 && lexer.IsWord(i, word)) return i;
  return lexer.Count();
}

size_t PosOf(const TSqlLexer& lexer, size_t token) {
  // A search that found nothing returns Count(), which maps to the end of the text, so callers can
  // cut there without a special case.
  return token < lexer.Count() ? lexer[token].Pos : lexer.Text().size();
}

}  // namespace

std::vector<std::string> SQLMacroNames(std::string_view sql) { return NamesOf(sql, TSqlTokenKind::tkMacro); }

std::vector<std::string> SQLBindNames(std::string_view sql) { return NamesOf(sql, TSqlTokenKind::tkBind); }

std::string SQLExpandMacros(std::string_view sql,
                            const std::function<std::string(const std::string& name)>& value) {
  TSqlLexer lexer(sql);
  std::string out;
  size_t copied = 0;
  for (size_t i = 0; i < lexer.Count(); ++i) {
    if (!lexer[i].Is(TSqlTokenKind::tkMacro)) continue;
    // `copied` is the end of the last macro replaced. In "select * from &T" the macro is at 14
    // with length 2: 14 characters are copied, the value is added and `copied` becomes 16.
    // Inserted text is not scanned again, so a macro inside a value stays as written.
    out.append(sql, copied, lexer[i].Pos - copied);
    out += value(std::string(lexer.TextOf(i).substr(1)));
    copied = lexer[i].Pos + lexer[i].Len;
  }
  out.append(sql, copied);
  return out;
}

std::string SQLAddCondition(std::string_view sql, std::string_view condition) {
  if (Trim(condition).empty()) return std::string(sql);
  TSqlLexer lexer(sql);
  const size_t from = OuterWord(lexer, "FROM");
  const size_t where = OuterWord(lexer, "WHERE", from);
  // A WHERE beyond the clause end, such as one in the second select of a UNION, does not belong to
  // the first select, which then gets a WHERE of its own.
  const bool hasWhere = where < ClauseEnd(lexer, from);
  const size_t end = PosOf(lexer, ClauseEnd(lexer, hasWhere ? where : from));
  const std::string rest(sql.substr(end));
  const std::string tail = rest.empty() ? std::string() : " " + rest;
  if (!hasWhere)
    return TrimRight(sql.substr(0, end)) + " WHERE (" + std::string(condition) + ")" + tail;
  const size_t start = PosOf(lexer, where + 1);
  // The old condition needs its own parentheses because AND binds tighter than OR: "where x=1 or
  // y=2 order by a" with z=3 becomes "where (x=1 or y=2) AND (z=3) order by a".
  return std::string(sql.substr(0, start)) + "(" + TrimRight(sql.substr(start, end - start)) + ") AND (" +
         std::string(condition) + ")" + tail;
}

std::string SQLSetOrderBy(std::string_view sql, std::string_view fields) {
  TSqlLexer lexer(sql);
  size_t order = lexer.Count();
  // The loop runs on to the last outer ORDER BY. With none, `order` stays Count() and the whole
  // text is kept as the head.
  for (size_t i = 0; i + 1 < lexer.Count(); ++i)
    if (lexer[i].Depth == 0 && lexer.IsWord(i, "ORDER") && lexer.IsWord(i + 1, "BY")) order = i;
  size_t end = order;
  while (end < lexer.Count() && !(lexer[end].Depth == 0 && lexer.IsSymbol(end, ";"))) ++end;
  std::string head = TrimRight(sql.substr(0, PosOf(lexer, order)));
  const std::string rest(sql.substr(PosOf(lexer, end)));
  // Blank fields just remove the old ordering; "select a from t order by a" becomes "select a from
  // t".
  if (!Trim(fields).empty()) head += " ORDER BY " + Trim(fields);
  return rest.empty() ? head : head + " " + rest;
}

std::optional<TSQLCall> SQLParseCall(std::string_view sql) {
  static constexpr std::array kStatements = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH",   "MERGE",
                                             "NULL",   "COMMIT", "ROLLBACK", "CREATE", "DROP", "ALTER"};
  TSqlLexer lexer(sql);
  TSQLCall call;
  size_t i = 0;
  const bool block = lexer.IsWord(0, "BEGIN");
  if (block) ++i;
  if (i < lexer.Count() && lexer[i].Is(TSqlTokenKind::tkBind) && lexer.IsSymbol(i + 1, ":=")) {
    call.ResultBind = std::string(lexer.TextOf(i).substr(1));
    i += 2;
  }
  const size_t name = i;
  if (i >= lexer.Count() || !lexer[i].Is(TSqlTokenKind::tkIdent)) return std::nullopt;
  // These words lex as identifiers too, so without this test a block such as "begin null; end;"
  // would pass for a call of a routine named NULL.
  for (const char* word : kStatements)
    if (lexer.IsWord(i, word)) return std::nullopt;
  ++i;
  while (lexer.IsSymbol(i, ".") && i + 1 < lexer.Count() && lexer[i + 1].Is(TSqlTokenKind::tkIdent)) i += 2;
  call.Routine = std::string(lexer.Slice(name, i));
  bool hasArgs = false;
  if (lexer.IsSymbol(i, "(")) {
    hasArgs = true;
    ++i;
    while (!lexer.IsSymbol(i, ")")) {
      TSQLCallArg arg;
      if (i + 1 < lexer.Count() && lexer[i].Is(TSqlTokenKind::tkIdent) && lexer.IsSymbol(i + 1, "=>")) {
        arg.Formal = std::string(lexer.TextOf(i));
        i += 2;
      }
      // Arguments must be binds; a literal or expression makes the text plain SQL. The bounds test
      // also ends the loop when the list is never closed.
      if (i >= lexer.Count() || !lexer[i].Is(TSqlTokenKind::tkBind)) return std::nullopt;
      arg.Bind = std::string(lexer.TextOf(i++).substr(1));
      call.Args.push_back(std::move(arg));
      if (lexer.IsSymbol(i, ",")) ++i;
      else if (!lexer.IsSymbol(i, ")")) return std::nullopt;
    }
    ++i;
  }
  if (lexer.IsSymbol(i, ";")) ++i;
  if (block) {
    if (!lexer.IsWord(i, "END")) return std::nullopt;
    ++i;
    if (lexer.IsSymbol(i, ";")) ++i;
  }
  // Leftover tokens, such as a second statement in the block, mean this is not a single call.
  if (i != lexer.Count()) return std::nullopt;
  // A bare name is too ambiguous to be a call; it needs BEGIN, an argument list or a result bind.
  if (!block && !hasArgs && call.ResultBind.empty()) return std::nullopt;
  return call;
}
