// Filter conditions and aggregate expressions of the data sets.
//
// Filter grammar (keywords and field names in any case):
//   condition  := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | '(' condition ')' | comparison
//   comparison := operand ( ('=' | '<>' | '<' | '>' | '<=' | '>=') operand | IS [NOT] NULL
//                           | [NOT] IN '(' operand { ',' operand } ')' )
//   operand    := number | 'text' | "text" | NULL | TRUE | FALSE | field | [field name]
// Quotes inside a string are doubled. Comparisons with a null value are
// unknown (neither true nor false), as in SQL; "= NULL" and "<> NULL" read
// as IS NULL and IS NOT NULL.
//
// Aggregate grammar: arithmetic (+ - * /, parentheses, numbers) over
// SUM, COUNT, MIN, MAX, AVG of a field, COUNT(*), or of arithmetic over the
// row's fields: "SUM(AMOUNT)", "SUM(AFTER_SUMPRICE)*10/100", "COUNT(ID)".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DBStore.h"
#include "Variant.h"

namespace zkdb {

// What an expression needs to know of a field: where to read it and how to
// read literals compared with it.
struct TFieldRef {
  int Slot = -1;
  TStorageKind Kind = TStorageKind::Int;
  bool IsDate = false;
  bool IsBoolean = false;
};
// Finds a field by name (any case); raises EDatabaseError when there is none.
using TFieldResolver = std::function<TFieldRef(std::string_view name)>;
using TCellReader = std::function<TCell(int slot)>;

class TFilterExpr {
 public:
  // Raises EDatabaseError with the reason and position on bad text.
  static std::shared_ptr<const TFilterExpr> Parse(std::string_view text, const TFieldResolver& resolve);
  bool Accepts(const TCellReader& read) const;
  ~TFilterExpr();

  struct Node;

 private:
  std::unique_ptr<Node> FRoot;
};

class TAggregateExpr {
 public:
  static std::shared_ptr<const TAggregateExpr> Parse(std::string_view text, const TFieldResolver& resolve);
  // The value over the rows that `forEachRow` visits: it calls its argument
  // once per row, with the data set positioned so that `read` sees that row.
  Variant Evaluate(const std::function<void(const std::function<void()>&)>& forEachRow,
                   const TCellReader& read) const;
  ~TAggregateExpr();

  struct Node;

 private:
  std::unique_ptr<Node> FRoot;
};

}  // namespace zkdb
