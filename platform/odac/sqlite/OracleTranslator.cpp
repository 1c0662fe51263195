/*
 * Rewrites Oracle SQL by editing its text at token positions, with no syntax tree, so whatever no
 * edit touches comes through as written. The first pass makes the small replacements (SYSDATE,
 * ROWID, schema prefixes) and notes which outer select-list items are dates. The join pass then
 * runs on that result, re-lexing it each round and turning one query block with "(+)" into LEFT
 * JOINs, until none is found. Joins change only the text from the FROM items on, so the date flags
 * of the first pass still match the select list. A join that cannot be expressed raises an error
 * and gives no SQL.
 */
#include "OracleTranslator.h"

#include <algorithm>
#include <set>

#include "DBDriver.h"
#include "SqlLexer.h"

namespace {

constexpr int OuterJoinError = 1416;  // ORA-01416: two tables cannot be outer-joined to each other

// The join pass works on text the first pass has already changed, so the SQL carried by this error
// shows SYSDATE() or ROWIDTOCHAR(...) where the caller wrote the Oracle form.
[[noreturn]] void JoinError(std::string_view sql, const std::string& what) {
  throw EDBDriverError(std::string(sql), OraMessage(OuterJoinError, "cannot translate the (+) join: " + what),
                       OuterJoinError);
}

// Pos and Len refer to the unedited text, so edits can be collected in any order without shifting
// each other. An empty Text deletes the range.
struct TEdit {
  size_t Pos;
  size_t Len;
  std::string Text;
};

// Edits must not overlap: e.Pos - copied is unsigned, and an edit starting inside the previous one
// would wrap it to a huge length. For "SELECT SYSDATE" with the edit {7, 7, "SYSDATE()"}, 7
// characters are copied, the new text is added and copying resumes at 14.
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

bool IsAnyWord(const TSqlLexer& L, size_t i, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (L.IsWord(i, w)) return true;
  return false;
}

// The index of the ")" matching the "(" at i (or Count()).
size_t MatchingParen(const TSqlLexer& L, size_t i) {
  // A parenthesis has the depth of the text around it and its contents are one deeper, so the
  // first ")" of equal depth is the partner. In "(A(B))" the inner pair has depth 1 and is passed
  // over.
  const int depth = L[i].Depth;
  for (size_t j = i + 1; j < L.Count(); ++j)
    if (L.IsSymbol(j, ")") && L[j].Depth == depth) return j;
  return L.Count();
}

// Whether the expression starting at token i yields a date.
bool IsDateExpression(const TSqlLexer& L, size_t i) {
  // Judges by the leading token alone. A function that hands on the type of its argument is
  // decided by its first argument: NVL(TRUNC(SYSDATE), X) goes from NVL to TRUNC to SYSDATE and is
  // a date.
  if (i >= L.Count()) return false;
  if (IsAnyWord(L, i, {"SYSDATE", "TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "CURRENT_DATE"})) return true;
  if (!L.IsSymbol(i + 1, "(")) return false;
  if (L.IsWord(i, "CAST")) {
    const size_t close = MatchingParen(L, i + 1);
    // The type is the last token before the closing parenthesis and AS stands before it, so this
    // looks backwards from the end and need not parse the expression being cast.
    return close < L.Count() && IsAnyWord(L, close - 1, {"DATE", "TIMESTAMP"}) && L.IsWord(close - 2, "AS");
  }
  if (IsAnyWord(L, i, {"TRUNC", "ROUND", "NVL", "GREATEST", "LEAST", "MIN", "MAX", "COALESCE"}))
    return IsDateExpression(L, i + 2);
  return false;
}

// A select-list item [first, last): a date unless a date is subtracted from
// it (date - date is a number of days).
bool IsDateItem(const TSqlLexer& L, size_t first, size_t last) {
  // SYSDATE - 1 stays a date because 1 is none, while SYSDATE - TO_DATE(...) is a number. A minus
  // inside parentheses is deeper than the item's first token and is not considered.
  if (!IsDateExpression(L, first)) return false;
  for (size_t i = first; i < last; ++i)
    if (L.IsSymbol(i, "-") && L[i].Depth == L[first].Depth && IsDateExpression(L, i + 1)) return false;
  return true;
}

// Pass 1: single-token changes and the shape of the outer select list.
TTranslatedSql TranslateTokens(std::string_view sql, const TOracleSqlContext& context) {
  TSqlLexer L(sql);
  std::vector<TEdit> edits;
  TTranslatedSql result;
  // One flag per parenthesis depth: whether the scan is between a SELECT of that depth and its
  // FROM.
  std::vector<bool> inSelectList(1, false);
  bool outerListDone = false;
  std::vector<size_t> outerItems;
  size_t outerEnd = L.Count();

  // Returns a proxy into the vector, so it must be used at once: a later resize would leave it
  // dangling.
  auto levelOf = [&](size_t i) -> std::vector<bool>::reference {
    const size_t d = static_cast<size_t>(L[i].Depth);
    if (inSelectList.size() <= d) inSelectList.resize(d + 1, false);
    return inSelectList[d];
  };
  // A bare select-list item: nothing but this expression between the
  // separators, so that it needs a column name of its own.
  auto isBareItem = [&](size_t first, size_t last) {
    if (!levelOf(first)) return false;
    const int d = L[first].Depth;
    const bool before = first > 0 && (L.IsSymbol(first - 1, ",") || IsAnyWord(L, first - 1, {"SELECT", "DISTINCT"})) &&
                        L[first - 1].Depth == d;
    // The item may end at the end of the text, at a comma or FROM of its own depth, or at the
    // parenthesis that closes its subquery. An alias or operator after it makes it not bare.
    const bool after = last >= L.Count() || (L.IsSymbol(last, ",") && L[last].Depth == d) ||
                       (L.IsWord(last, "FROM") && L[last].Depth == d) || L[last].Depth < d;
    return before && after;
  };

  for (size_t i = 0; i < L.Count(); ++i) {
    const TSqlToken& t = L[i];
    const bool qualified = i > 0 && L.IsSymbol(i - 1, ".");
    if (L.IsSymbol(i, "(")) {
      // Each opening parenthesis starts with the flag off, so a subquery before it at the same
      // depth leaves no trace.
      if (inSelectList.size() <= static_cast<size_t>(t.Depth + 1)) inSelectList.resize(t.Depth + 2, false);
      inSelectList[t.Depth + 1] = false;
      continue;
    }
    if (L.IsWord(i, "SELECT")) {
      levelOf(i) = true;
      if (t.Depth == 0 && !outerListDone) outerItems.push_back(i + 1);
      continue;
    }
    // A FROM closes a list only where the flag of its depth is on. In EXTRACT(YEAR FROM D) the
    // parenthesis has turned it off for the inside, so the outer list stays open.
    if (L.IsWord(i, "FROM") && levelOf(i)) {
      levelOf(i) = false;
      if (t.Depth == 0 && !outerListDone) {
        // The first FROM at depth 0 settles the columns. The SELECT of a later UNION arm adds no
        // items.
        outerListDone = true;
        outerEnd = i;
      }
      continue;
    }
    if (L.IsSymbol(i, ",") && t.Depth == 0 && levelOf(i) && !outerListDone) {
      outerItems.push_back(i + 1);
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
      if (L.IsSymbol(i + 3, "(") && !namesTable) {
        // Deletes from the schema name up to the function name, dot included: APP.F(1) becomes
        // F(1).
        edits.push_back({t.Pos, L[i + 2].Pos - t.Pos, ""});
      } else if (context.IsTempTable && context.IsTempTable(SqlUpper(L.TextOf(i + 2)))) {
        // Only the schema name is replaced and the dot stays: APP.X$T becomes temp.X$T.
        edits.push_back({t.Pos, t.Len, "temp"});
      }
      continue;
    }
    if (word == "SYSDATE" && !qualified && !L.IsSymbol(i + 1, "(")) {
      // The alias is added only in a select list. In WHERE D < SYSDATE it would be a syntax error.
      edits.push_back({t.Pos, t.Len, isBareItem(i, i + 1) ? "SYSDATE() AS SYSDATE" : "SYSDATE()"});
      continue;
    }
    if (word == "ROWID" && !L.IsSymbol(i + 1, "(")) {
      // For T.ROWID the edit starts two tokens back, so the alias moves inside the call:
      // ROWIDTOCHAR(T.ROWID).
      const size_t first = qualified && i >= 2 ? i - 2 : i;
      const std::string inner(L.Slice(first, i + 1));
      edits.push_back({L[first].Pos, t.Pos + t.Len - L[first].Pos,
                       "ROWIDTOCHAR(" + inner + ")" + (isBareItem(first, i + 1) ? " AS ROWID" : "")});
    }
  }
  for (size_t k = 0; k < outerItems.size(); ++k) {
    // The next item starts just after a comma, so one less is that comma, the exclusive end of
    // this item. The last item ends at the outer FROM, or at the end of the text when there is
    // none.
    const size_t last = k + 1 < outerItems.size() ? outerItems[k + 1] - 1 : outerEnd;
    result.DateColumns.push_back(IsDateItem(L, outerItems[k], last));
  }
  result.Sql = ApplyEdits(sql, std::move(edits));
  return result;
}

// The "(+)" marker starting at token i.
bool IsOuterMarker(const TSqlLexer& L, size_t i) {
  return L.IsSymbol(i, "(") && L.IsSymbol(i + 1, "+") && L.IsSymbol(i + 2, ")");
}

// The token range [First, Last) includes the alias, so a slice of it can be put back unchanged
// into the new FROM clause.
struct TFromItem {
  size_t First, Last;
  std::string Alias;
  std::vector<std::string> Conditions;  // ON conditions when outer-joined
  bool Outer = false;
};

// Pass 2: rewrites the query block holding the first "(+)"; false when none.
bool TranslateOneOuterJoin(std::string& sql) {
  TSqlLexer L(sql);
  size_t marker = 0;
  while (marker < L.Count() && !IsOuterMarker(L, marker)) ++marker;
  if (marker >= L.Count()) return false;
  const int depth = L[marker].Depth;

  // Walks back to the nearest SELECT of the marker's own depth, which skips subqueries standing in
  // between.
  size_t select = marker;
  while (select > 0 && !(L.IsWord(select, "SELECT") && L[select].Depth == depth)) --select;
  // The walk stops at token 0 without testing it, so it is tested here.
  if (!L.IsWord(select, "SELECT")) JoinError(sql, "no SELECT");
  auto atDepth = [&](size_t i) { return L[i].Depth == depth; };
  // The block ends at a shallower token (the parenthesis closing a subquery), at a semicolon, or
  // at a clause that follows WHERE.
  auto isEnd = [&](size_t i) {
    return L[i].Depth < depth || (L.IsSymbol(i, ";") && atDepth(i)) ||
           (atDepth(i) && IsAnyWord(L, i, {"GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                                           "CONNECT", "START"}));
  };
  size_t from = select;
  while (from < L.Count() && !(L.IsWord(from, "FROM") && atDepth(from))) ++from;
  size_t where = from;
  while (where < L.Count() && !(L.IsWord(where, "WHERE") && atDepth(where)) && !isEnd(where)) ++where;
  if (where >= L.Count() || !L.IsWord(where, "WHERE") || marker < where) JoinError(sql, "outside a WHERE clause");
  size_t end = where + 1;
  while (end < L.Count() && !isEnd(end)) ++end;

  // FROM items.
  std::vector<TFromItem> items;
  // Runs up to and including WHERE, which closes the last item as a comma closes the others.
  for (size_t i = from + 1, start = from + 1; i <= where; ++i) {
    if (i < where && L.IsWord(i, "JOIN") && atDepth(i)) JoinError(sql, "ANSI joins in the same FROM");
    if (i == where || (L.IsSymbol(i, ",") && atDepth(i))) {
      if (start == i) JoinError(sql, "empty FROM item");
      TFromItem item{start, i, std::string(), {}, false};
      // The last token of an item names it: E for "EMP E", and EMP for a plain "APP.EMP", so
      // tables without an alias are found by table name.
      item.Alias = SqlUpper(L.TextOf(i - 1));
      items.push_back(item);
      start = i + 1;
    }
  }

  // WHERE conditions joined by AND.
  std::vector<std::pair<size_t, size_t>> conditions;
  bool between = false;
  // The first AND after BETWEEN belongs to it. "A.D BETWEEN 1 AND 2 AND A.ID = B.ID(+)" gives two
  // conditions, not three.
  for (size_t i = where + 1, start = where + 1; i <= end; ++i) {
    // An OR inside parentheses is deeper and stays within its single condition, so only one at the
    // block's depth is refused.
    if (i < end && atDepth(i) && L.IsWord(i, "OR")) JoinError(sql, "OR beside an outer join");
    if (i < end && atDepth(i) && L.IsWord(i, "BETWEEN")) between = true;
    if (i == end || (atDepth(i) && L.IsWord(i, "AND"))) {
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
      // The markers are dropped while copying, and the alias three tokens back decides which table
      // the condition belongs to: "A.ID = B.ID(+)" becomes "A.ID = B.ID" for B.
      if (i < 3 || !L.IsSymbol(i - 2, ".") || !L[i - 3].Is(TSqlTokenKind::tkIdent))
        JoinError(sql, "the column before (+) must be written as alias.column");
      const std::string a = SqlUpper(L.TextOf(i - 3));
      if (!alias.empty() && alias != a) JoinError(sql, "one condition joins two tables");
      alias = a;
      text.append(sql, copied, L[i].Pos - copied);
      copied = L[i + 2].Pos + 1;
      i += 2;
    }
    text.append(sql, copied, L[last - 1].Pos + L[last - 1].Len - copied);
    // A condition without a marker stays in WHERE even if it names an outer-joined table, so it
    // filters after the join, as in Oracle.
    if (alias.empty()) {
      remaining.push_back(text);
      continue;
    }
    auto item = std::find_if(items.begin(), items.end(), [&](const TFromItem& it) { return it.Alias == alias; });
    if (item == items.end()) JoinError(sql, "unknown alias " + alias);
    item->Outer = true;
    item->Conditions.push_back(text);
  }

  // Plain tables come first, so that the ON conditions after them can refer to them. FROM A, B, C
  // WHERE A.ID = B.ID(+) AND A.X = C.X becomes A, C LEFT JOIN B ON A.ID = B.ID WHERE A.X = C.X.
  std::string rebuilt;
  for (const TFromItem& item : items) {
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
  const size_t head = L[from + 1].Pos;
  const size_t tail = end < L.Count() ? L[end].Pos : sql.size();
  // The newline keeps the last condition apart from the ORDER, GROUP or other word that follows.
  sql = sql.substr(0, head) + rebuilt + (end < L.Count() ? "\n" : "") + sql.substr(tail);
  return true;
}

}  // namespace

TTranslatedSql TranslateOracleSql(std::string_view sql, const TOracleSqlContext& context) {
  TTranslatedSql result = TranslateTokens(sql, context);
  // One round handles one query block, so markers in both arms of a UNION take two rounds.
  while (TranslateOneOuterJoin(result.Sql)) {
  }
  return result;
}
