// Text work on the system's SQL before it goes to the driver: macros
// ("&NAME"), bind names (":NAME"), the server-side filter added to the WHERE
// clause, the ORDER BY clause, and the call blocks that run a stored routine
// (":RESULT := PACK.FN(:P1, :P2)", "begin PACK.PROC(:P, :DATASET); end;").
// Quoted strings and comments are never touched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The distinct macro names ("&NAME" without "&") as written, in order.
std::vector<std::string> SQLMacroNames(std::string_view sql);
// The distinct bind names (":NAME" without ":") as written, in order.
std::vector<std::string> SQLBindNames(std::string_view sql);

// Replaces every "&NAME" by the text `value` gives for the name.
std::string SQLExpandMacros(std::string_view sql,
                            const std::function<std::string(const std::string& name)>& value);

// Adds `condition` to the WHERE clause of the outer select: "WHERE (old) AND
// (condition)", or a new "WHERE (condition)" before GROUP BY, ORDER BY, a set
// operator or the end. A blank condition leaves the text as it is.
std::string SQLAddCondition(std::string_view sql, std::string_view condition);

// Replaces the outer ORDER BY clause by "ORDER BY fields", or removes it when
// `fields` is blank.
std::string SQLSetOrderBy(std::string_view sql, std::string_view fields);

// A call block: the routine, the bind that takes a function's result, and
// the arguments (by position, or by name with "=>"), each a bind.
struct TSQLCallArg {
  std::string Formal;  // "P_ID" of "P_ID => :ID"; empty for a positional argument
  std::string Bind;    // "ID"
};
struct TSQLCall {
  std::string Routine;     // "PACK.FN" as written
  std::string ResultBind;  // "RESULT" of ":RESULT := ..."; empty for a procedure
  std::vector<TSQLCallArg> Args;
};
// The call when the text is one, with or without "begin ... end;"; nothing
// for any other text.
std::optional<TSQLCall> SQLParseCall(std::string_view sql);
