/*
 * Turns Oracle SQL into SQL for SQLite or PostgreSQL, and works out the kinds of value that
 * select-list items give. TranslateOracleSql runs its passes in order: token edits once, then one
 * (+) query block at a time, then DECODE and its like for PostgreSQL or the row lock for SQLite. A
 * pass lexes the text it gets, collects positions in it and rebuilds the string, so token indices
 * hold only until that change. SelectListKinds is a separate path: TSelectListReader walks the
 * select list twice, with column types probed in between. Both paths rest on token Depth: a "("
 * and its ")" carry the level outside them, their contents one more.
 */
#include "OracleTranslator.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "DBDriver.h"
#include "SqlLexer.h"

namespace {

constexpr int OuterJoinError = 1416;  // ORA-01416: two tables cannot be outer-joined to each other

// Callers count on this not returning: TranslateOneOuterJoin dereferences the FROM item it looked
// up right after the check that may end here.
[[noreturn]] void JoinError(std::string_view sql, const std::string& what) {
  throw EDBDriverError(std::string(sql), OraMessage(OuterJoinError, "cannot translate the (+) join: " + what),
                       OuterJoinError);
}

// Replaces Len characters at Pos, counted in the unedited text. Len 0 inserts, an empty Text
// deletes.
struct TEdit {
  size_t Pos;
  size_t Len;
  std::string Text;
};

// Edits may come in any order but must not overlap: once one edit reaches past the start of the
// next, e.Pos - copied wraps around and the text between them is copied wrongly.
std::string ApplyEdits(std::string_view text, std::vector<TEdit> edits) {
  std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.Pos < b.Pos; });
  std::string out;
  size_t copied = 0;
  for (const TEdit& e : edits) {
    out.append(text.substr(copied, e.Pos - copied));
    out += e.Text;
    copied = e.Pos + e.Len;
  }
  out.append(text.substr(copied));
  return out;
}

// Called with indices up to and past Count(), as IsOuterMarker and QueryBlockAt do with IsWord and
// IsSymbol: they count on the lexer answering false there. Direct L[i] access is guarded by the
// callers instead.
bool IsAnyWord(const TSqlLexer& L, size_t i, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (L.IsWord(i, w)) return true;
  return false;
}

// The index of the ")" matching the "(" at i (or Count()).
size_t MatchingParen(const TSqlLexer& L, size_t i) {
  const int depth = L[i].Depth;
  for (size_t j = i + 1; j < L.Count(); ++j)
    if (L.IsSymbol(j, ")") && L[j].Depth == depth) return j;
  return L.Count();
}

// Pass 1: single-token changes.
TTranslatedSql TranslateTokens(std::string_view sql, const TOracleSqlContext& context) {
  TSqlLexer L(sql);
  std::vector<TEdit> edits;
  TTranslatedSql result;
  // One flag per parenthesis depth: true from a SELECT at that depth until its FROM.
  std::vector<bool> inSelectList(1, false);

  // Grows the vector on demand, which invalidates earlier references, so the result must be read
  // or written at once and not kept.
  auto levelOf = [&](size_t i) -> std::vector<bool>::reference {
    const size_t d = static_cast<size_t>(L[i].Depth);
    if (inSelectList.size() <= d) inSelectList.resize(d + 1, false);
    return inSelectList[d];
  };
  // A bare select-list item: nothing but this expression between the
  // separators, so that it needs a column name of its own.
  auto isBareItem = [&](size_t first, size_t last) {
    // Tokens [first, last) are the expression. SYSDATE in "SELECT SYSDATE FROM DUAL" is bare; in
    // "SELECT SYSDATE + 1" or "SELECT SYSDATE D" it is not, and there a second alias would break
    // the expression or clash with D.
    if (!levelOf(first)) return false;
    const int d = L[first].Depth;
    const bool before = first > 0 && (L.IsSymbol(first - 1, ",") || IsAnyWord(L, first - 1, {"SELECT", "DISTINCT"})) &&
                        L[first - 1].Depth == d;
    // The item may end at the end of the text, at a comma, at its FROM, or at the ")" that closes
    // its block, whose Depth is one less.
    const bool after = last >= L.Count() || (L.IsSymbol(last, ",") && L[last].Depth == d) ||
                       (L.IsWord(last, "FROM") && L[last].Depth == d) || L[last].Depth < d;
    return before && after;
  };

  for (size_t i = 0; i < L.Count(); ++i) {
    const TSqlToken& t = L[i];
    const bool qualified = i > 0 && L.IsSymbol(i - 1, ".");
    if (L.IsSymbol(i, "(")) {
      if (inSelectList.size() <= static_cast<size_t>(t.Depth + 1)) inSelectList.resize(t.Depth + 2, false);
      // A new parenthesis must not inherit the flag of an earlier one at the same depth. In
      // "SELECT (SELECT 1), F(1, SYSDATE)" the subquery has no FROM to clear it, and SYSDATE would
      // get an alias inside the call.
      inSelectList[t.Depth + 1] = false;
      continue;
    }
    if (L.IsWord(i, "SELECT")) {
      levelOf(i) = true;
      continue;
    }
    if (L.IsWord(i, "FROM") && levelOf(i)) {
      levelOf(i) = false;
      continue;
    }
    // Oracle divides as decimals (7/2 is 3.5), SQLite truncates integers.
    if (L.IsSymbol(i, "/")) {
      // Inserted in front of the slash, so 7/2 becomes 7* 1.0 /2, which is evaluated from the left
      // as 7.0/2. Putting the factor after the division would come too late, as the fraction would
      // already be lost.
      edits.push_back({t.Pos, 0, "* 1.0 "});
      continue;
    }
    if (!t.Is(TSqlTokenKind::tkIdent)) continue;
    const std::string word = SqlUpper(L.TextOf(i));

    // SCHEMA.FUNCTION( and SCHEMA.X$TABLE
    if (!qualified && L.IsSymbol(i + 1, ".") && i + 2 < L.Count() && L[i + 2].Is(TSqlTokenKind::tkIdent) &&
        context.IsSchema && context.IsSchema(word)) {
      // A call, not a table with its column list (CREATE TABLE, INSERT INTO ...).
      const bool namesTable = i > 0 && IsAnyWord(L, i - 1, {"TABLE", "INTO", "VIEW", "INDEX", "EXISTS", "ON",
                                                            "UPDATE", "JOIN", "FROM", "TRIGGER"});
      const bool sqlite = context.Dialect == TSqlDialect::sdSQLite;
      // Token i is the schema, i + 1 the dot, i + 2 the name. The "(" alone does not prove a call,
      // since "INSERT INTO S.T (A, B)" has one too; the word in front of the schema decides.
      if (L.IsSymbol(i + 3, "(") && !namesTable) {
        // Cuts the schema and the dot, so S.F(X) becomes F(X). For PostgreSQL the qualified call
        // stays as it is.
        if (sqlite) edits.push_back({t.Pos, L[i + 2].Pos - t.Pos, ""});
      } else if (context.IsTempTable && context.IsTempTable(SqlUpper(L.TextOf(i + 2)))) {
        // Only the schema word is replaced, so the dot and the table name stay. Tables that are
        // not temporary keep their schema.
        edits.push_back({t.Pos, t.Len, sqlite ? "temp" : "pg_temp"});
      }
      continue;
    }
    // An existing SYSDATE( is left alone, or it would end up with two pairs of parentheses.
    if (word == "SYSDATE" && !qualified && !L.IsSymbol(i + 1, "(")) {
      edits.push_back({t.Pos, t.Len, isBareItem(i, i + 1) ? "SYSDATE() AS SYSDATE" : "SYSDATE()"});
      continue;
    }
    if (word == "ROWID" && !L.IsSymbol(i + 1, "(")) {
      // With a table in front, the edit starts at the table's name, so that the function encloses
      // both: T.ROWID becomes ROWIDTOCHAR(T.ROWID) for SQLite and ROWIDTOCHAR(T.ctid) for
      // PostgreSQL.
      const size_t first = qualified && i >= 2 ? i - 2 : i;
      // PostgreSQL has no ROWID: the row's physical address stands for it.
      const std::string inner = context.Dialect == TSqlDialect::sdSQLite
                                    ? std::string(L.Slice(first, i + 1))
                                    : std::string(L.Slice(first, i)) + "ctid";
      // The alias keeps the result column's name ROWID, which the call would otherwise change.
      edits.push_back({L[first].Pos, t.Pos + t.Len - L[first].Pos,
                       "ROWIDTOCHAR(" + inner + ")" + (isBareItem(first, i + 1) ? " AS ROWID" : "")});
    }
  }
  result.Sql = ApplyEdits(sql, std::move(edits));
  return result;
}

// The "(+)" marker starting at token i.
bool IsOuterMarker(const TSqlLexer& L, size_t i) {
  return L.IsSymbol(i, "(") && L.IsSymbol(i + 1, "+") && L.IsSymbol(i + 2, ")");
}

// First and Last are tokens [First, Last) of the lexer in TranslateOneOuterJoin and mean nothing
// once the statement is rebuilt.
struct TFromItem {
  size_t First, Last;
  std::string Alias;
  std::vector<std::string> Conditions;  // ON conditions when outer-joined
  bool Outer = false;
};

// Pass 2: rewrites the query block holding the first "(+)"; false when none.
bool TranslateOneOuterJoin(std::string& sql) {
  // "SELECT * FROM A, B WHERE A.ID = B.ID(+) AND A.X = 1" becomes "SELECT * FROM A LEFT JOIN B ON
  // A.ID = B.ID WHERE A.X = 1", with line breaks before LEFT JOIN and WHERE. The string is
  // assigned only in the last step, because all positions refer to the text as lexed.
  TSqlLexer L(sql);
  size_t marker = 0;
  while (marker < L.Count() && !IsOuterMarker(L, marker)) ++marker;
  if (marker >= L.Count()) return false;
  // The marker's "(" carries the level of the block it stands in, so this is also the depth of
  // that block's SELECT, FROM and WHERE.
  const int depth = L[marker].Depth;

  size_t select = marker;
  while (select > 0 && !(L.IsWord(select, "SELECT") && L[select].Depth == depth)) --select;
  // The walk back stops at token 0 whether or not it found a SELECT, hence the second look.
  if (!L.IsWord(select, "SELECT")) JoinError(sql, "no SELECT");
  auto atDepth = [&](size_t i) { return L[i].Depth == depth; };
  // Ends the WHERE clause: a clause word or ";" at the block's own level, or the ")" that closes
  // the block. The same words inside a subquery are deeper and do not count.
  auto isEnd = [&](size_t i) {
    return L[i].Depth < depth || (L.IsSymbol(i, ";") && atDepth(i)) ||
           (atDepth(i) && IsAnyWord(L, i, {"GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                                           "CONNECT", "START"}));
  };
  size_t from = select;
  while (from < L.Count() && !(L.IsWord(from, "FROM") && atDepth(from))) ++from;
  size_t where = from;
  while (where < L.Count() && !(L.IsWord(where, "WHERE") && atDepth(where)) && !isEnd(where)) ++where;
  // A missing FROM also ends here, because from and then where run to Count(). A marker before
  // WHERE stands in the select list or the FROM list, where it cannot become a join condition.
  if (where >= L.Count() || !L.IsWord(where, "WHERE") || marker < where) JoinError(sql, "outside a WHERE clause");
  size_t end = where + 1;
  while (end < L.Count() && !isEnd(end)) ++end;

  // FROM items.
  std::vector<TFromItem> items;
  for (size_t i = from + 1, start = from + 1; i <= where; ++i) {
    if (i < where && L.IsWord(i, "JOIN") && atDepth(i)) JoinError(sql, "ANSI joins in the same FROM");
    // The WHERE token serves as the last separator. Commas inside an inline view are deeper and do
    // not split it.
    if (i == where || (L.IsSymbol(i, ",") && atDepth(i))) {
      if (start == i) JoinError(sql, "empty FROM item");
      TFromItem item{start, i, std::string(), {}, false};
      // The last token names the item: E for "EMP E", EMP for "EMP" alone. The table in front of a
      // marked column must match this name.
      item.Alias = SqlUpper(L.TextOf(i - 1));
      items.push_back(item);
      start = i + 1;
    }
  }

  // WHERE conditions joined by AND.
  std::vector<std::pair<size_t, size_t>> conditions;
  bool between = false;
  for (size_t i = where + 1, start = where + 1; i <= end; ++i) {
    // Only an OR at the block's level is refused, since it would make the pieces between the ANDs
    // wrong. An OR inside parentheses travels whole within its condition.
    if (i < end && atDepth(i) && L.IsWord(i, "OR")) JoinError(sql, "OR beside an outer join");
    if (i < end && atDepth(i) && L.IsWord(i, "BETWEEN")) between = true;
    if (i == end || (atDepth(i) && L.IsWord(i, "AND"))) {
      // The first AND after BETWEEN belongs to it: "X BETWEEN 1 AND 5 AND Y = 2" gives two
      // conditions, "X BETWEEN 1 AND 5" and "Y = 2".
      if (i < end && between) {
        between = false;
        continue;
      }
      conditions.emplace_back(start, i);
      start = i + 1;
    }
  }

  std::vector<std::string> remaining;
  for (auto [first, last] : conditions) {
    std::string alias;
    std::string text;
    size_t copied = L[first].Pos;
    for (size_t i = first; i < last; ++i) {
      if (!IsOuterMarker(L, i)) continue;
      // Read backwards from the marker: i - 1 is the column, i - 2 the dot, i - 3 the alias.
      // Without an alias nothing here could tell which table is the optional one.
      if (i < 3 || !L.IsSymbol(i - 2, ".") || !L[i - 3].Is(TSqlTokenKind::tkIdent))
        JoinError(sql, "the column before (+) must be written as alias.column");
      const std::string a = SqlUpper(L.TextOf(i - 3));
      // Several markers in one condition are fine as long as they name the same table, as in
      // B.X(+) = B.Y(+).
      if (!alias.empty() && alias != a) JoinError(sql, "one condition joins two tables");
      alias = a;
      text.append(sql, copied, L[i].Pos - copied);
      // Copies up to the marker and resumes behind its ")", so the marker vanishes and the rest
      // keeps its spelling. The i += 2 below skips the marker's other two tokens.
      copied = L[i + 2].Pos + 1;
      i += 2;
    }
    text.append(sql, copied, L[last - 1].Pos + L[last - 1].Len - copied);
    if (alias.empty()) {
      remaining.push_back(text);
      continue;
    }
    auto item = std::find_if(items.begin(), items.end(), [&](const TFromItem& it) { return it.Alias == alias; });
    if (item == items.end()) JoinError(sql, "unknown alias " + alias);
    item->Outer = true;
    // A marked filter such as B.KIND(+) = 1 belongs in ON as well: in WHERE it would drop the rows
    // for which B has no match.
    item->Conditions.push_back(text);
  }

  std::string rebuilt;
  for (const TFromItem& item : items) {
    // Plain items come first, in their old order, because a LEFT JOIN needs something on its left.
    // That is also why a list without a plain item is refused below.
    if (item.Outer) continue;
    if (!rebuilt.empty()) rebuilt += ", ";
    rebuilt += L.Slice(item.First, item.Last);
  }
  if (rebuilt.empty()) JoinError(sql, "every table is outer-joined");
  for (const TFromItem& item : items) {
    if (!item.Outer) continue;
    rebuilt += "\n  LEFT JOIN " + std::string(L.Slice(item.First, item.Last)) + " ON ";
    for (size_t k = 0; k < item.Conditions.size(); ++k)
      rebuilt += (k ? " AND " : "") + item.Conditions[k];
  }
  for (size_t k = 0; k < remaining.size(); ++k) rebuilt += (k ? " AND " : "\nWHERE ") + remaining[k];
  // Replaces everything from the first FROM item up to the token that ended the WHERE clause. The
  // line break goes in front of that token, because the rebuilt text stops right at its last
  // condition.
  const size_t head = L[from + 1].Pos;
  const size_t tail = end < L.Count() ? L[end].Pos : sql.size();
  sql = sql.substr(0, head) + rebuilt + (end < L.Count() ? "\n" : "") + sql.substr(tail);
  return true;
}

// ---------------------------------------------------------------------------
// Select-list kinds

using TRange = std::pair<size_t, size_t>;  // tokens [first, last)

// The clause words (or the close of the block) that end a FROM list.
bool EndsFromList(const TSqlLexer& L, size_t i, int depth) {
  // Reads L[i], so i must be below Count(). WHERE is in the list, unlike in isEnd of
  // TranslateOneOuterJoin, because here the FROM list itself is measured.
  return L[i].Depth < depth ||
         (L[i].Depth == depth &&
          (L.IsSymbol(i, ";") || IsAnyWord(L, i, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS",
                                                  "EXCEPT", "CONNECT", "START", "LIMIT"})));
}

struct TQueryBlock {
  std::vector<TRange> Items;  // the select list
  std::string From;           // the FROM list's text; empty without one
};

// The query block whose SELECT is token s.
TQueryBlock QueryBlockAt(const TSqlLexer& L, size_t s) {
  TQueryBlock block;
  const int depth = L[s].Depth;
  size_t i = s + 1;
  if (IsAnyWord(L, i, {"DISTINCT", "ALL", "UNIQUE"})) ++i;
  size_t start = i;
  auto isFrom = [&](size_t k) { return L.IsWord(k, "FROM") && L[k].Depth == depth; };
  // Only commas at the SELECT's own level separate items: "NVL(A, 0), B" gives two. Without a
  // FROM, the list ends at the next clause word, at ";" or where the block closes.
  for (; i < L.Count() && !isFrom(i) && !EndsFromList(L, i, depth); ++i)
    if (L.IsSymbol(i, ",") && L[i].Depth == depth) {
      block.Items.emplace_back(start, i);
      start = i + 1;
    }
  // Added unconditionally, so Items has at least one entry, though its range may be empty.
  // Subquery takes Items[0] on the strength of this.
  block.Items.emplace_back(start, i);
  if (isFrom(i)) {
    size_t end = i + 1;
    while (end < L.Count() && !EndsFromList(L, end, depth)) ++end;
    block.From = L.Slice(i + 1, end);
  }
  return block;
}

// The arguments of the call whose "(" is token open.
std::vector<TRange> Arguments(const TSqlLexer& L, size_t open) {
  const size_t close = MatchingParen(L, open);
  std::vector<TRange> args;
  size_t start = open + 1;
  for (size_t i = start; i < close; ++i)
    if (L.IsSymbol(i, ",") && L[i].Depth == L[open].Depth + 1) {
      args.emplace_back(start, i);
      start = i + 1;
    }
  // F() has no arguments, not one empty one.
  if (start < close) args.emplace_back(start, close);
  return args;
}

TValueKind KindOf(TDBType type) {
  switch (type) {
    case TDBType::dtInteger: return TValueKind::vkInteger;
    case TDBType::dtFloat: return TValueKind::vkFloat;
    case TDBType::dtDate: return TValueKind::vkDate;
    case TDBType::dtString: return TValueKind::vkString;
    // Blobs and types not recognised have no kind of their own.
    default: return TValueKind::vkOpen;
  }
}

bool IsNumber(TValueKind k) { return k == TValueKind::vkInteger || k == TValueKind::vkFloat; }

// The kind of a value that is one of two (NVL, CASE, DECODE, MAX ...). NULL
// takes the other's; a date stays a date beside a value of unknown type (as
// in NVL(date, :default)); an integer beside a float is a float.
TValueKind Either(TValueKind a, TValueKind b) {
  // Two NULLs stay vkNull, so a fold can start from vkNull and give exactly the kind of its first
  // real value. Case and Call do that.
  if (a == b || b == TValueKind::vkNull) return a;
  if (a == TValueKind::vkNull) return b;
  if (a == TValueKind::vkDate || b == TValueKind::vkDate) {
    const TValueKind other = a == TValueKind::vkDate ? b : a;
    // A date beside a bind stays a date; a date beside a number or a string is left open.
    return other == TValueKind::vkOpen || other == TValueKind::vkSameRows ? TValueKind::vkDate : TValueKind::vkOpen;
  }
  if (IsNumber(a) && IsNumber(b)) return TValueKind::vkFloat;
  // Also reached by a number beside a bind or an open value: the kind is left open, not taken from
  // the number.
  return TValueKind::vkOpen;
}

// Reads the kinds of select-list items. Column references inside an
// expression are typed by their declared type, asked of the engine with a
// probe over the FROM list of their query block: a first reading collects
// them, one probe per FROM list answers, and a second reading uses that.
class TSelectListReader {
 public:
  // Keeps references only, so the lexer and the probe must outlive the reader.
  TSelectListReader(const TSqlLexer& lexer, const TColumnTypeProbe& probe) : L(lexer), FProbe(probe) {}

  std::vector<TValueKind> Read() {
    // The first result is thrown away; the call matters for filling FWanted. Both readings must
    // visit the same expressions, so no branch may depend on a kind found: a column first met in
    // the second reading has no probed type and stays vkOpen.
    OuterList();
    for (const auto& [from, columns] : FWanted) ProbeColumns(from, columns);
    FCollecting = false;
    return OuterList();
  }

 private:
  // The outer select list; of a UNION (MINUS ...), what all its branches give.
  std::vector<TValueKind> OuterList() {
    std::vector<TValueKind> kinds;
    bool firstBranch = true;
    for (size_t s = 0; s < L.Count(); ++s) {
      // Selects in parentheses, such as subqueries or those of a WITH clause, are deeper and are
      // not branches. Without a SELECT at level 0 the result is empty.
      if (!L.IsWord(s, "SELECT") || L[s].Depth != 0) continue;
      const std::vector<TValueKind> branch = BlockList(QueryBlockAt(L, s));
      if (firstBranch) {
        kinds = branch;
        firstBranch = false;
        continue;
      }
      // Branches may differ in length when one of them stops at a "*"; only positions known in all
      // of them are kept.
      kinds.resize(std::min(kinds.size(), branch.size()));
      // "SELECT 1 ... UNION SELECT 1.5 ..." gives vkInteger and vkFloat, together vkFloat.
      for (size_t k = 0; k < kinds.size(); ++k) kinds[k] = Either(kinds[k], branch[k]);
    }
    return kinds;
  }

  std::vector<TValueKind> BlockList(const TQueryBlock& block) {
    FFrom = block.From;
    std::vector<TValueKind> kinds;
    for (auto [first, last] : block.Items) {
      // A "*" stands for an unknown number of columns, so later items could not be matched by
      // position. The list stops here and may be shorter than the statement's columns.
      if (L.IsSymbol(last - 1, "*")) break;
      const TRange expr = WithoutAlias(first, last);
      // A plain column: the statement itself declares its type.
      kinds.push_back(IsColumn(expr.first, expr.second) ? TValueKind::vkOpen : Expr(expr.first, expr.second));
    }
    return kinds;
  }

  // The item without "AS NAME" or a bare trailing alias.
  TRange WithoutAlias(size_t first, size_t last) const {
    if (last - first > 2 && L.IsWord(last - 2, "AS")) return {first, last - 2};
    // A trailing name is an alias only if an operand ends right before it. In "NVL(A, 0) N" N is
    // dropped; in "T.ID" and "A + B" the last name follows a symbol and belongs to the expression,
    // as does the END of a CASE.
    const bool named = last - first > 1 &&
                       (L[last - 1].Is(TSqlTokenKind::tkIdent) || L[last - 1].Is(TSqlTokenKind::tkQuotedIdent)) &&
                       !L.IsWord(last - 1, "END") &&
                       (!L[last - 2].Is(TSqlTokenKind::tkSymbol) || L.IsSymbol(last - 2, ")"));
    return named ? TRange{first, last - 1} : TRange{first, last};
  }

  // [schema.][table.]column, not a word with a meaning of its own.
  bool IsColumn(size_t first, size_t last) const {
    const size_t n = last - first;
    // Names and dots alternate, so a column has 1, 3 or 5 tokens.
    if (n == 0 || n % 2 == 0 || n > 5) return false;
    for (size_t i = first; i < last; ++i) {
      const bool name = L[i].Is(TSqlTokenKind::tkIdent) || L[i].Is(TSqlTokenKind::tkQuotedIdent);
      if ((i - first) % 2 == 0 ? !name : !L.IsSymbol(i, ".")) return false;
    }
    return !IsAnyWord(L, last - 1, {"ROWID", "NULL", "SYSDATE", "CURRENT_DATE"});
  }

  // Operands joined by + - * / ||.
  TValueKind Expr(size_t first, size_t last) {
    if (first >= last) return TValueKind::vkOpen;
    // Splits at the operators of this level only; deeper tokens belong to an operand and are read
    // when Operand recurses. Precedence is ignored, as the rules below look only at which kinds
    // and operators occur.
    const int depth = L[first].Depth;
    std::vector<TRange> operands;
    std::vector<std::string_view> operators;
    size_t start = first;
    bool expectOperand = true;  // a sign here is unary
    int cases = 0;              // CASE ... END open at this depth
    for (size_t i = first; i < last; ++i) {
      if (L[i].Depth != depth) continue;
      if (L.IsWord(i, "CASE")) ++cases;
      if (L.IsWord(i, "END")) --cases;
      const bool sign = L.IsSymbol(i, "+") || L.IsSymbol(i, "-");
      // In "A * -1" the "*" splits and an operand is expected, so the "-" stays with the 1.
      // Operators between CASE and END belong to that operand and do not split either.
      if (cases == 0 && !expectOperand &&
          (sign || L.IsSymbol(i, "*") || L.IsSymbol(i, "/") || L.IsSymbol(i, "||"))) {
        operands.emplace_back(start, i);
        operators.push_back(L.TextOf(i));
        start = i + 1;
        expectOperand = true;
      } else if (!sign) {
        expectOperand = false;
      }
    }
    operands.emplace_back(start, last);
    if (operands.size() == 1) return Operand(first, last);

    std::vector<TValueKind> kinds;
    for (auto [a, b] : operands) kinds.push_back(Operand(a, b));
    auto hasOperator = [&](std::string_view op) {
      return std::find(operators.begin(), operators.end(), op) != operators.end();
    };
    if (hasOperator("||")) return TValueKind::vkString;
    bool date = false, dateSubtracted = false;  // date - date is a number of days
    for (size_t k = 0; k < kinds.size(); ++k)
      if (kinds[k] == TValueKind::vkDate) {
        date = true;
        // operators[k - 1] stands in front of operand k. SYSDATE - 1 has its date at k = 0 and
        // stays a date; SYSDATE - HIRED, with a date column, has one at k = 1 behind a "-" and is
        // a number.
        dateSubtracted = dateSubtracted || (k > 0 && operators[k - 1] == "-");
      }
    if (date) return dateSubtracted ? TValueKind::vkFloat : TValueKind::vkDate;
    const bool integers = std::all_of(kinds.begin(), kinds.end(), [](TValueKind k) { return k == TValueKind::vkInteger; });
    // COUNT(*) + 1 is an integer. A division is a float even between integers, in line with the
    // 1.0 that TranslateTokens puts in. One operand that is not known to be an integer, a bind for
    // instance, makes the result a float.
    return integers && !hasOperator("/") ? TValueKind::vkInteger : TValueKind::vkFloat;
  }

  TValueKind Operand(size_t first, size_t last) {
    if (first >= last) return TValueKind::vkOpen;
    if (L.IsSymbol(first, "+") || L.IsSymbol(first, "-")) return Operand(first + 1, last);
    if (last - first == 1) return Single(first);
    if (IsColumn(first, last)) return Column(first, last);
    // The parentheses must enclose the whole operand; otherwise their content does not decide its
    // kind.
    if (L.IsSymbol(first, "(") && MatchingParen(L, first) == last - 1)
      return L.IsWord(first + 1, "SELECT") ? Subquery(first + 1) : Expr(first + 1, last - 1);
    if (L.IsWord(first, "CASE") && L.IsWord(last - 1, "END")) return Case(first, last);
    // The call's ")" must be the last token, so COUNT(*) OVER (...) is not taken for a plain
    // COUNT. A function with a schema in front does not match either, and both end as vkOpen.
    if (L[first].Is(TSqlTokenKind::tkIdent) && L.IsSymbol(first + 1, "(") && MatchingParen(L, first + 1) == last - 1)
      return Call(SqlUpper(L.TextOf(first)), first + 1);
    return TValueKind::vkOpen;
  }

  TValueKind Single(size_t i) {
    const std::string_view text = L.TextOf(i);
    switch (L[i].Kind) {
      case TSqlTokenKind::tkNumber:
        // 10 is an integer, 1.5 and 1e3 are floats.
        return text.find_first_of(".eE") == std::string_view::npos ? TValueKind::vkInteger : TValueKind::vkFloat;
      case TSqlTokenKind::tkString: return TValueKind::vkString;
      case TSqlTokenKind::tkBind: return TValueKind::vkSameRows;
      case TSqlTokenKind::tkIdent:
        if (L.IsWord(i, "NULL")) return TValueKind::vkNull;
        if (IsAnyWord(L, i, {"SYSDATE", "CURRENT_DATE"})) return TValueKind::vkDate;
        if (L.IsWord(i, "ROWID")) return TValueKind::vkString;
        return Column(i, i + 1);
      case TSqlTokenKind::tkQuotedIdent: return Column(i, i + 1);
      default: return TValueKind::vkOpen;
    }
  }

  TValueKind Column(size_t first, size_t last) {
    if (L.IsWord(last - 1, "ROWID")) return TValueKind::vkString;
    if (FFrom.empty()) return TValueKind::vkOpen;
    // The key is the text as written, so the same column name under two FROM lists is two entries.
    const std::pair<std::string, std::string> key(FFrom, L.Slice(first, last));
    if (FCollecting) {
      // First reading: note the column once for the probe. The kind returned here is only a
      // placeholder, as Read drops the result.
      std::vector<std::string>& wanted = FWanted[key.first];
      if (std::find(wanted.begin(), wanted.end(), key.second) == wanted.end()) wanted.push_back(key.second);
      return TValueKind::vkOpen;
    }
    const auto known = FProbed.find(key);
    return known == FProbed.end() ? TValueKind::vkOpen : known->second;
  }

  // The declared types of columns of one FROM list; one by one when a
  // column does not resolve there (a correlated one).
  void ProbeColumns(const std::string& from, const std::vector<std::string>& columns) {
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    // The answers are matched to the columns by position, so they are used only if there is one
    // for each. Nothing here catches an exception: a probe that throws ends Read.
    std::vector<TDBType> types = FProbe("SELECT " + list + " FROM " + from);
    for (size_t k = 0; k < columns.size(); ++k) {
      if (types.size() != columns.size()) {
        // One bad column spoils the common probe for its neighbours, so each is asked alone. With
        // A and O.ID wanted from "EMP E", A still gets its type and O.ID, which belongs to an
        // outer block, stays vkOpen.
        const std::vector<TDBType> one = FProbe("SELECT " + columns[k] + " FROM " + from);
        FProbed[{from, columns[k]}] = one.size() == 1 ? KindOf(one[0]) : TValueKind::vkOpen;
      } else {
        FProbed[{from, columns[k]}] = KindOf(types[k]);
      }
    }
  }

  // A scalar subquery: its first item, its columns found in its own FROM.
  TValueKind Subquery(size_t select) {
    const TQueryBlock block = QueryBlockAt(L, select);
    // Columns below are looked up under the subquery's own FROM text. The outer one must be back
    // before returning, since the rest of the outer expression is still to be read.
    const std::string outer = std::exchange(FFrom, block.From);
    const TRange expr = WithoutAlias(block.Items[0].first, block.Items[0].second);
    const TValueKind kind = Expr(expr.first, expr.second);
    FFrom = outer;
    return kind;
  }

  // CASE ... END: the values after THEN and ELSE.
  TValueKind Case(size_t first, size_t last) {
    const int depth = L[first].Depth;
    // CASE WHEN X THEN 1 ELSE 0.5 END goes from vkNull to vkInteger at ELSE and to vkFloat at END.
    // A missing ELSE adds nothing, as its NULL would not change the kind.
    TValueKind kind = TValueKind::vkNull;
    size_t start = first + 1;
    bool inValue = false;
    int nested = 0;
    for (size_t i = first + 1; i < last; ++i) {
      if (L[i].Depth != depth) continue;
      if (L.IsWord(i, "CASE")) ++nested;
      // The keywords of a nested CASE are skipped, or its THEN would cut the outer value short.
      // The nested CASE is read whole when its value goes through Expr.
      if (nested > 0) {
        if (L.IsWord(i, "END")) --nested;
        continue;
      }
      if (!IsAnyWord(L, i, {"WHEN", "THEN", "ELSE", "END"})) continue;
      // A value is read when the next keyword closes it, so the range passed in must include the
      // final END.
      if (inValue) kind = Either(kind, Expr(start, i));
      inValue = IsAnyWord(L, i, {"THEN", "ELSE"});
      start = i + 1;
    }
    return kind;
  }

  TValueKind Call(const std::string& name, size_t open) {
    const std::vector<TRange> args = Arguments(L, open);
    // Arguments are read only when a rule asks for them, so columns in the others, such as the
    // first one of DECODE or NVL2, are not probed.
    auto arg = [&](size_t k) { return k < args.size() ? Expr(args[k].first, args[k].second) : TValueKind::vkOpen; };
    auto either = [&](size_t from, size_t step) {
      TValueKind kind = TValueKind::vkNull;
      for (size_t k = from; k < args.size(); k += step) kind = Either(kind, arg(k));
      return kind;
    };
    if (name == "COUNT") return TValueKind::vkInteger;
    if (name == "SUM") return arg(0) == TValueKind::vkInteger ? TValueKind::vkInteger : TValueKind::vkFloat;
    if (name == "AVG") return TValueKind::vkFloat;
    if (name == "TO_DATE" || name == "ADD_MONTHS" || name == "LAST_DAY" || name == "NEXT_DAY" || name == "SYSDATE")
      return TValueKind::vkDate;
    if (name == "CAST") return CastKind(open);
    if (name == "TRUNC" || name == "ROUND") return arg(0);  // digits do not make a whole number a fraction
    if (name == "NVL" || name == "COALESCE" || name == "MIN" || name == "MAX" || name == "GREATEST" ||
        name == "LEAST" || name == "ABS")
      return either(0, 1);
    if (name == "NVL2") return either(1, 1);
    if (name == "DECODE") {  // DECODE(x, match, value, ..., [default])
      const TValueKind values = either(2, 2);
      // An even number of arguments means a default at the end. DECODE(X, 1, 10, 0.5) has four:
      // the value 10 is an integer, the default 0.5 a float, together a float.
      return args.size() % 2 == 0 ? Either(values, arg(args.size() - 1)) : values;
    }
    return TValueKind::vkOpen;
  }

  // CAST(x AS type): the type named.
  TValueKind CastKind(size_t open) {
    const size_t close = MatchingParen(L, open);
    // Searches backwards for the last AS at the call's own level, which leaves out any AS within a
    // nested CAST. For CAST(X AS NUMBER(10,2)) the text handed on is NUMBER(10,2), which gives a
    // float.
    for (size_t i = close; i > open + 1; --i)
      if (L.IsWord(i - 1, "AS") && L[i - 1].Depth == L[open].Depth + 1)
        return KindOf(ColumnOfDeclaredType("", L.Slice(i, close)).Type);
    return TValueKind::vkOpen;
  }

  const TSqlLexer& L;
  const TColumnTypeProbe& FProbe;
  std::string FFrom;  // the FROM list of the query block being read
  bool FCollecting = true;
  std::map<std::string, std::vector<std::string>> FWanted;  // columns by FROM list
  std::map<std::pair<std::string, std::string>, TValueKind> FProbed;
};

// PostgreSQL: the first DECODE(...) becomes a CASE, NVL(...) COALESCE
// (both type their arguments the way the server's CASE and COALESCE do,
// which polymorphic functions cannot: a NULL or a bind beside a number),
// GREATEST and LEAST the schema's functions that are NULL beside a NULL as
// Oracle's are; false when none is left.
bool TranslateOneDecode(std::string& sql) {
  TSqlLexer L(sql);
  for (size_t i = 0; i + 1 < L.Count(); ++i) {
    // A name behind a dot is some schema's own function and is left alone.
    if (!L.IsSymbol(i + 1, "(") || (i > 0 && L.IsSymbol(i - 1, "."))) continue;
    if (L.IsWord(i, "NVL")) {
      sql.replace(L[i].Pos, L[i].Len, "COALESCE");
      return true;
    }
    if (L.IsWord(i, "GREATEST") || L.IsWord(i, "LEAST")) {
      // Relies on the lexer reading the new name as one word: if the next call found LEAST in it
      // again, the loop in TranslateOracleSql would not end.
      sql.replace(L[i].Pos, L[i].Len, L.IsWord(i, "LEAST") ? "ZK$LEAST" : "ZK$GREATEST");
      return true;
    }
    if (!L.IsWord(i, "DECODE")) continue;
    const size_t close = MatchingParen(L, i + 1);
    std::vector<std::string> args;
    size_t start = i + 2;
    // The closing ")" acts as the last separator. A DECODE nested in an argument is copied as it
    // is and translated by a later call.
    for (size_t k = start; k <= close && k < L.Count(); ++k)
      if (k == close || (L.IsSymbol(k, ",") && L[k].Depth == L[i + 1].Depth + 1)) {
        args.emplace_back(L.Slice(start, k));
        start = k + 1;
      }
    if (args.size() < 3 || close >= L.Count()) return false;
    std::string text = "CASE";
    size_t k = 1;
    // DECODE treats two NULLs as equal, which "=" does not. DECODE(A, 1, 'X', 'Y') becomes CASE
    // WHEN (A) IS NOT DISTINCT FROM (1) THEN 'X' ELSE 'Y' END. The first argument is repeated for
    // each match, parenthesised so that its own operators cannot mix with the comparison.
    for (; k + 1 < args.size(); k += 2)
      text += " WHEN (" + args[0] + ") IS NOT DISTINCT FROM (" + args[k] + ") THEN " + args[k + 1];
    if (k < args.size()) text += " ELSE " + args[k];
    text += " END";
    sql.replace(L[i].Pos, L[close].Pos + 1 - L[i].Pos, text);
    return true;
  }
  return false;
}

// SQLite: a row lock "FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED]"
// at the end of a query is dropped (the engine has one writer at a time,
// whose transaction holds the whole database); false when none is there.
bool DropRowLock(std::string& sql) {
  TSqlLexer L(sql);
  for (size_t i = 0; i + 1 < L.Count(); ++i)
    if (L.IsWord(i, "FOR") && L.IsWord(i + 1, "UPDATE") && L[i].Depth == 0) {
      // Everything up to the ";" goes, whatever options follow UPDATE; the ";" itself stays.
      size_t end = i + 2;
      while (end < L.Count() && !L.IsSymbol(end, ";")) ++end;
      sql.erase(L[i].Pos, (end < L.Count() ? L[end].Pos : sql.size()) - L[i].Pos);
      return true;
    }
  return false;
}

}  // namespace

bool HasRowLock(std::string_view sql) {
  // Uses the same test as DropRowLock, and the two should change together. Ask it of the Oracle
  // text: after a translation for SQLite the clause is gone.
  TSqlLexer L(sql);
  for (size_t i = 0; i + 1 < L.Count(); ++i)
    if (L.IsWord(i, "FOR") && L.IsWord(i + 1, "UPDATE") && L[i].Depth == 0) return true;
  return false;
}

TTranslatedSql TranslateOracleSql(std::string_view sql, const TOracleSqlContext& context) {
  // Must run exactly once: a second run would multiply by 1.0 again at each division and wrap
  // ROWID in another call. The passes after it work on its output and are repeated until they find
  // nothing more.
  TTranslatedSql result = TranslateTokens(sql, context);
  while (TranslateOneOuterJoin(result.Sql)) {
  }
  if (context.Dialect == TSqlDialect::sdPostgreSQL)
    while (TranslateOneDecode(result.Sql)) {
    }
  else
    DropRowLock(result.Sql);
  return result;
}

TDBColumn ColumnOfDeclaredType(std::string name, std::string_view declared) {
  // The tests below look for parts of names and the first hit wins, so the place of a new test
  // matters. A type that matches none stays dtUnknown.
  TDBColumn c{std::move(name), TDBType::dtUnknown, 0};
  const std::string d = SqlUpper(declared);
  const size_t open = d.find('(');
  const std::string base = d.substr(0, open);
  int size = 0, scale = 0;
  bool hasScale = false;
  if (open != std::string::npos) {
    // atoi stops at the first character that is no digit, so VARCHAR2(30 CHAR) gives 30.
    size = std::atoi(d.c_str() + open + 1);
    if (const size_t comma = d.find(',', open); comma != std::string::npos) {
      scale = std::atoi(d.c_str() + comma + 1);
      hasScale = true;
    }
  }
  if (base.find("CHAR") != std::string::npos || base.find("TEXT") != std::string::npos ||
      base.find("CLOB") != std::string::npos) {
    c.Type = TDBType::dtString;
    // Only strings get a size; one declared without a length, such as TEXT or CLOB, counts as
    // 4000.
    c.Size = size > 0 ? size : 4000;
  } else if (base.find("DATE") != std::string::npos || base.find("TIME") != std::string::npos) {
    c.Type = TDBType::dtDate;
  } else if (base.find("INT") != std::string::npos) {
    c.Type = TDBType::dtInteger;
  } else if (base.find("NUMBER") != std::string::npos || base.find("NUMERIC") != std::string::npos ||
             base.find("DECIMAL") != std::string::npos) {
    // NUMBER(10) and NUMBER(10,0) are integers, NUMBER(10,2) is a float. A plain NUMBER may hold
    // fractions and is a float too.
    c.Type = open != std::string::npos && (!hasScale || scale == 0) ? TDBType::dtInteger : TDBType::dtFloat;
  } else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
             base.find("DOUB") != std::string::npos) {
    c.Type = TDBType::dtFloat;
  } else if (base.find("BLOB") != std::string::npos || base.find("RAW") != std::string::npos) {
    c.Type = TDBType::dtBlob;
  }
  return c;
}

// The k-th kind belongs to the k-th item. Callers must allow for fewer kinds than result columns,
// since the list ends at a "*".
std::vector<TValueKind> SelectListKinds(std::string_view sql, const TColumnTypeProbe& probe) {
  const TSqlLexer lexer(sql);
  return TSelectListReader(lexer, probe).Read();
}
