/*
 * Compiles filter conditions and aggregate expressions from text into node trees and evaluates
 * them over rows read through a caller's cell reader. Both parsers share one tokenizer and work by
 * recursive descent, looser operators calling tighter ones; field names are resolved during
 * parsing, so evaluation reads cells by slot. A filter gives a three-valued result for a row. An
 * aggregate expression runs in two stages: its aggregate nodes accumulate over the rows, then the
 * operators around them combine the finished results. Text that breaks the grammar throws
 * EDatabaseError with a 1-based position.
 */
#include "DBExpr.h"

#include <cctype>
#include <cmath>

#include "Decimal.h"
#include "SysUtils.h"

namespace zkdb {

namespace {

// ---------------------------------------------------------------------------
// Tokens

enum class TTok { End, Ident, Number, String, Op };

struct TToken {
  TTok Kind = TTok::End;
  std::string Text;  // identifier, number text, unquoted string or operator
  size_t Pos = 0;    // 1-based position in the text
};

[[noreturn]] void SyntaxError(const std::string& what, size_t pos) {
  throw EDatabaseError(what + " at position " + std::to_string(pos));
}

// How deep parentheses, NOT and unary minus may nest: far beyond any filter a
// person writes, far below what the stack takes.
constexpr int kMaxNesting = 200;

// Counts one level of nesting for the life of the guard; one level too many
// is the parser's syntax error at the position of the token that opened it.
class TNestingGuard {
 public:
  TNestingGuard(int& depth, size_t pos) : FDepth(depth) {
    if (++FDepth > kMaxNesting) {
      // A destructor does not run for an object whose constructor throws, so the count is taken
      // back by hand. Level 200 still passes and level 201 is refused.
      --FDepth;
      SyntaxError("nesting deeper than " + std::to_string(kMaxNesting) + " levels", pos);
    }
  }
  ~TNestingGuard() { --FDepth; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  int& FDepth;
};

// Bytes from 0x80 up are accepted, so UTF-8 letters can stand in a name without brackets. The cast
// matters because isalnum is undefined for negative char values.
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Splits the whole text before any parsing, so a bad character near the end is reported ahead of a
// grammar error near the start. The list ends with one End token and is therefore never empty. "a
// <> 5" gives Ident, Op, Number and End at positions 1, 3, 6 and 7.
std::vector<TToken> Tokenize(std::string_view s) {
  std::vector<TToken> out;
  size_t i = 0;
  while (true) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    TToken t;
    t.Pos = i + 1;
    if (i >= s.size()) {
      out.push_back(t);
      return out;
    }
    char c = s[i];
    if (c == '\'' || c == '"') {
      t.Kind = TTok::String;
      for (++i;; ++i) {
        if (i >= s.size()) SyntaxError("unterminated string", t.Pos);
        if (s[i] == c) {
          // A doubled quote stands for one: 'it''s' yields it's. The other kind of quote needs no
          // doubling and is stored like any character.
          if (i + 1 < s.size() && s[i + 1] == c) { t.Text += c; ++i; continue; }
          ++i;
          break;
        }
        t.Text += s[i];
      }
    } else if (c == '[') {
      // Brackets allow names with blanks or operator characters, as in [Unit Price]. The name ends
      // at the first closing bracket, so it cannot contain one.
      size_t close = s.find(']', i);
      if (close == std::string_view::npos) SyntaxError("unterminated field name", t.Pos);
      t.Kind = TTok::Ident;
      t.Text = Trim(s.substr(i + 1, close - i - 1));
      if (t.Text.empty()) SyntaxError("empty field name", t.Pos);
      i = close + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      t.Kind = TTok::Number;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) t.Text += s[i++];
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        t.Text += s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) t.Text += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) t.Text += s[i++];
      }
      // Refuses "12abc" as a whole instead of splitting it into a number and a name.
      if (i < s.size() && IsIdentChar(s[i])) SyntaxError("bad number", t.Pos);
    } else if (IsIdentChar(c)) {
      t.Kind = TTok::Ident;
      while (i < s.size() && (IsIdentChar(s[i]) || s[i] == '.')) t.Text += s[i++];
    } else {
      t.Kind = TTok::Op;
      // Two-character operators are tried first, otherwise "<=" would split into "<" and "=".
      // Storing "!=" as "<>" leaves the parser one spelling to handle.
      std::string_view two = s.substr(i, 2);
      if (two == "<>" || two == "<=" || two == ">=" || two == "!=") {
        t.Text = two == "!=" ? "<>" : std::string(two);
        i += 2;
      } else if (std::string_view("=<>()+-*/,").find(c) != std::string_view::npos) {
        t.Text = std::string(1, c);
        ++i;
      } else {
        SyntaxError(std::string("unexpected character '") + c + "'", t.Pos);
      }
    }
    out.push_back(std::move(t));
  }
}

// The kind test keeps quoted text apart from keywords: 'null' in quotes is a string, while null
// without them is the keyword in any letter case.
bool IsKeyword(const TToken& t, std::string_view word) {
  return t.Kind == TTok::Ident && SameText(t.Text, word);
}

double NumberValue(const TToken& t) {
  // Numbers in an expression use the invariant format, so the same filter text means the same
  // under any locale.
  static const TFormatSettings invariant = TFormatSettings::Invariant();
  double v;
  if (!TryStrToFloat(t.Text, v, invariant)) SyntaxError("bad number '" + t.Text + "'", t.Pos);
  return v;
}

class TTokenStream {
 public:
  explicit TTokenStream(std::string_view text) : FTokens(Tokenize(text)) {}
  const TToken& Peek() const { return FTokens[FPos]; }
  // Returns a copy and does not step past the last token, so End can be taken repeatedly and Peek
  // stays in range.
  TToken Take() { return FTokens[FPos == FTokens.size() - 1 ? FPos : FPos++]; }
  bool TakeOp(std::string_view op) {
    // Advancing needs no bounds check here, because a matching operator is never the last token;
    // End is.
    if (Peek().Kind == TTok::Op && Peek().Text == op) { ++FPos; return true; }
    return false;
  }
  bool TakeKeyword(std::string_view word) {
    if (IsKeyword(Peek(), word)) { ++FPos; return true; }
    return false;
  }
  void Expect(std::string_view op) {
    if (!TakeOp(op)) SyntaxError("'" + std::string(op) + "' expected", Peek().Pos);
  }
  void ExpectEnd() {
    if (Peek().Kind != TTok::End) SyntaxError("unexpected '" + Peek().Text + "'", Peek().Pos);
  }

 private:
  std::vector<TToken> FTokens;
  size_t FPos = 0;
};

bool IsReserved(const TToken& t) {
  for (const char* w : {"AND", "OR", "NOT", "IS", "IN", "NULL", "TRUE", "FALSE"})
    if (IsKeyword(t, w)) return true;
  return false;
}

enum class TTri { False, True, Unknown };

}  // namespace

// ---------------------------------------------------------------------------
// Filters

struct TFilterExpr::Node {
  // K decides which members count: Or and And use Items, Not and IsNull use L, In uses L for the
  // operand and Items for the list, and Compare uses L, R and Op.
  enum class Kind { Or, And, Not, Compare, IsNull, In, Literal, Field } K;
  std::string Op;  // comparison operator
  bool Negate = false;  // IS NOT NULL
  std::unique_ptr<Node> L, R;
  // The operands of Or and And, in order: a flat list, so that a long chain
  // of conditions is no deep tree to evaluate or free.
  std::vector<std::unique_ptr<Node>> Items;
  TOwnedCell Value;  // literal
  TFieldRef Field;
  bool NumberLiteral = false;
  std::string LiteralText;  // the literal as written, for conversions

  TTri Eval(const TCellReader& read) const;
  TCell Read(const TCellReader& read) const { return K == Kind::Field ? read(Field.Slot) : Value.View(); }
};

namespace {

using FNode = TFilterExpr::Node;

std::unique_ptr<FNode> MakeNode(FNode::Kind k) {
  auto n = std::make_unique<FNode>();
  n->K = k;
  return n;
}

// Converts a literal compared with a field to the field's kind, so that each
// row compares values of one kind ("ID = '5'", "D >= '01.02.2024'").
void BindLiteral(FNode& lit, const TFieldRef& field, size_t pos) {
  if (lit.Value.Null) return;
  if (field.Kind == TStorageKind::Str) {
    // A number compared with a text field keeps its spelling: Code = 007 compares with "007", not
    // with "7".
    if (lit.Value.Kind != TStorageKind::Str) {
      lit.Value.Kind = TStorageKind::Str;
      lit.Value.S = lit.LiteralText;
    }
    return;
  }
  if (lit.Value.Kind != TStorageKind::Str) return;
  const std::string text = Trim(lit.Value.S);
  double d;
  TDateTime dt;
  bool b;
  static const TFormatSettings invariant = TFormatSettings::Invariant();
  // A Boolean text becomes 1 or 0, a date text its day number, and other text a float. Text that
  // fails the Boolean or date try still gets the numeric one, so a date field also takes a quoted
  // day number. The default format settings are tried before the invariant ones.
  if (field.IsBoolean && TryStrToBool(text, b)) {
    lit.Value = TOwnedCell(TCell::OfInt(b ? 1 : 0));
  } else if (field.IsDate && (TryStrToDateTime(text, dt) || TryStrToDateTime(text, dt, invariant))) {
    lit.Value = TOwnedCell(TCell::OfFloat(dt.Value));
  } else if (TryStrToFloat(text, d) || TryStrToFloat(text, d, invariant)) {
    lit.Value = TOwnedCell(TCell::OfFloat(d));
  } else {
    SyntaxError("'" + lit.Value.S + "' does not match the field's type", pos);
  }
}

// Precedence follows from the call chain: Condition handles OR, Term handles AND, Factor handles
// NOT and parentheses, and below them come Comparison and Operand. A = 1 OR B = 2 AND C = 3 thus
// becomes an Or of A = 1 and an And of the other two.
class TFilterParser {
 public:
  TFilterParser(std::string_view text, const TFieldResolver& resolve) : FTokens(text), FResolve(resolve) {}

  std::unique_ptr<FNode> Parse() {
    if (FTokens.Peek().Kind == TTok::End) SyntaxError("empty condition", 1);
    auto root = Condition();
    // Without this check "A = 1 B" would be accepted as A = 1 and the rest dropped.
    FTokens.ExpectEnd();
    return root;
  }

 private:
  std::unique_ptr<FNode> Condition() {
    auto first = Term();
    // A lone operand is returned unwrapped, so an Or node holds at least two items; Term does the
    // same for And.
    if (!FTokens.TakeKeyword("OR")) return first;
    auto n = MakeNode(FNode::Kind::Or);
    n->Items.push_back(std::move(first));
    do n->Items.push_back(Term());
    while (FTokens.TakeKeyword("OR"));
    return n;
  }
  std::unique_ptr<FNode> Term() {
    auto first = Factor();
    if (!FTokens.TakeKeyword("AND")) return first;
    auto n = MakeNode(FNode::Kind::And);
    n->Items.push_back(std::move(first));
    do n->Items.push_back(Factor());
    while (FTokens.TakeKeyword("AND"));
    return n;
  }
  std::unique_ptr<FNode> Factor() {
    // The guard lives until this call returns, so it counts open parentheses and NOTs. A long
    // chain of ANDs does not add up, as each factor has returned before the next starts.
    TNestingGuard nesting(FDepth, FTokens.Peek().Pos);
    if (FTokens.TakeKeyword("NOT")) {
      auto n = MakeNode(FNode::Kind::Not);
      // NOT takes just the next factor: NOT A = 1 AND B = 2 negates A = 1 alone.
      n->L = Factor();
      return n;
    }
    if (FTokens.TakeOp("(")) {
      auto inner = Condition();
      FTokens.Expect(")");
      return inner;
    }
    return Comparison();
  }

  std::unique_ptr<FNode> Comparison() {
    // Remembers where the comparison starts; a literal that does not fit the field's type is
    // reported there, even when it is the right operand.
    size_t pos = FTokens.Peek().Pos;
    auto left = Operand();
    if (FTokens.TakeKeyword("IS")) {
      auto n = MakeNode(FNode::Kind::IsNull);
      n->Negate = FTokens.TakeKeyword("NOT");
      if (!FTokens.TakeKeyword("NULL")) SyntaxError("NULL expected", FTokens.Peek().Pos);
      n->L = std::move(left);
      return n;
    }
    // After an operand, NOT can only begin NOT IN. It is consumed before IN is seen, hence the
    // separate error further down when IN does not follow.
    const bool notIn = FTokens.Peek().Kind == TTok::Ident && IsKeyword(FTokens.Peek(), "NOT");
    if (notIn) FTokens.Take();
    if (FTokens.TakeKeyword("IN")) {
      // IN (a, b, ...): equal to one of the values; NOT IN: to none.
      FTokens.Expect("(");
      auto n = MakeNode(FNode::Kind::In);
      do {
        const size_t at = FTokens.Peek().Pos;
        auto item = Operand();
        // Each literal in the list is converted on its own, so ID IN ('1', 2) may mix quoted and
        // plain numbers.
        if (left->K == FNode::Kind::Field && item->K == FNode::Kind::Literal) BindLiteral(*item, left->Field, at);
        n->Items.push_back(std::move(item));
      } while (FTokens.TakeOp(","));
      FTokens.Expect(")");
      n->L = std::move(left);
      if (!notIn) return n;
      // Wrapping the In node keeps its null rules: for A = 2, A NOT IN (1, NULL) is Unknown, and
      // so the row is not accepted.
      auto negation = MakeNode(FNode::Kind::Not);
      negation->L = std::move(n);
      return negation;
    }
    if (notIn) SyntaxError("IN expected", FTokens.Peek().Pos);
    const TToken& t = FTokens.Peek();
    static const char* ops[] = {"=", "<>", "<=", ">=", "<", ">"};
    std::string op;
    for (const char* o : ops)
      if (t.Kind == TTok::Op && t.Text == o) op = o;
    if (op.empty()) SyntaxError("comparison expected", t.Pos);
    FTokens.Take();
    auto right = Operand();
    const bool nullLeft = left->K == FNode::Kind::Literal && left->Value.Null;
    const bool nullRight = right->K == FNode::Kind::Literal && right->Value.Null;
    // Equality with the word NULL becomes a null test, since an ordinary comparison would be
    // Unknown for every row. The ordering operators are not rewritten, so A < NULL stays Unknown.
    if ((op == "=" || op == "<>") && (nullLeft || nullRight)) {
      auto n = MakeNode(FNode::Kind::IsNull);
      n->Negate = op == "<>";
      // Keeps the side that is not the NULL literal. For NULL = NULL the left literal is kept and
      // the test is True.
      n->L = nullRight ? std::move(left) : std::move(right);
      return n;
    }
    if (left->K == FNode::Kind::Field && right->K == FNode::Kind::Literal) BindLiteral(*right, left->Field, pos);
    if (right->K == FNode::Kind::Field && left->K == FNode::Kind::Literal) BindLiteral(*left, right->Field, pos);
    auto n = MakeNode(FNode::Kind::Compare);
    n->Op = op;
    n->L = std::move(left);
    n->R = std::move(right);
    return n;
  }

  std::unique_ptr<FNode> Operand() {
    TToken t = FTokens.Take();
    auto lit = MakeNode(FNode::Kind::Literal);
    lit->LiteralText = t.Text;
    bool negative = false;
    if (t.Kind == TTok::Op && (t.Text == "-" || t.Text == "+")) {
      negative = t.Text == "-";
      // A sign belongs to a number literal here, so "-5" is accepted while "-Amount" and "--5" are
      // syntax errors.
      t = FTokens.Take();
      if (t.Kind != TTok::Number) SyntaxError("number expected", t.Pos);
      lit->LiteralText = (negative ? "-" : "") + t.Text;
    }
    switch (t.Kind) {
      case TTok::Number: {
        double v = NumberValue(t) * (negative ? -1 : 1);
        // The limit lies below 2^53, where a double still holds every whole number exactly, so the
        // cast to int64_t loses nothing. 42 becomes an integer cell; 42.0 and 1e3 become floats.
        const bool whole = t.Text.find_first_of(".eE") == std::string::npos && std::fabs(v) < 9e15;
        lit->Value = TOwnedCell(whole ? TCell::OfInt(static_cast<int64_t>(v)) : TCell::OfFloat(v));
        return lit;
      }
      case TTok::String:
        lit->Value = TOwnedCell(TCell::OfStr(t.Text));
        return lit;
      case TTok::Ident:
        if (IsKeyword(t, "NULL")) return lit;  // a null literal
        if (IsKeyword(t, "TRUE") || IsKeyword(t, "FALSE")) {
          lit->Value = TOwnedCell(TCell::OfInt(IsKeyword(t, "TRUE") ? 1 : 0));
          return lit;
        }
        // AND, OR, NOT, IS and IN fall through to the syntax error instead of being looked up as
        // fields.
        if (!IsReserved(t)) {
          auto f = MakeNode(FNode::Kind::Field);
          f->Field = FResolve(t.Text);
          return f;
        }
        [[fallthrough]];
      default:
        SyntaxError(t.Kind == TTok::End ? std::string("value expected") : "unexpected '" + t.Text + "'", t.Pos);
    }
  }

  TTokenStream FTokens;
  const TFieldResolver& FResolve;
  int FDepth = 0;
};

}  // namespace

TTri FNode::Eval(const TCellReader& read) const {
  switch (K) {
    case Kind::Or:
    case Kind::And: {
      // Or: the first True decides; And: the first False. Otherwise an
      // Unknown operand leaves the whole Unknown.
      const TTri decisive = K == Kind::Or ? TTri::True : TTri::False;
      bool unknown = false;
      for (const auto& item : Items) {
        const TTri v = item->Eval(read);
        // Returning at once leaves the later operands unread for this row.
        if (v == decisive) return v;
        unknown |= v == TTri::Unknown;
      }
      return unknown ? TTri::Unknown : K == Kind::Or ? TTri::False : TTri::True;
    }
    case Kind::Not: {
      TTri a = L->Eval(read);
      // Unknown stays Unknown, so NOT (A = 1) does not accept a row whose A is null.
      return a == TTri::Unknown ? a : (a == TTri::True ? TTri::False : TTri::True);
    }
    case Kind::IsNull:
      // Comparing the two flags covers both forms: a null cell gives True for IS NULL and False
      // for IS NOT NULL. The result is never Unknown.
      return (L->Read(read).Null != Negate) ? TTri::True : TTri::False;
    case Kind::In: {
      // As in SQL: True when one value is equal, Unknown when none is but
      // a value (or the operand) is null, else False.
      const TCell a = L->Read(read);
      if (a.Null) return TTri::Unknown;
      bool unknown = false;
      for (const auto& item : Items) {
        const TCell b = item->Read(read);
        // A null item is only noted, because a later equal one still wins: 5 IN (NULL, 5) is True.
        if (b.Null) unknown = true;
        else if (CompareCells(a, b) == 0) return TTri::True;
      }
      return unknown ? TTri::Unknown : TTri::False;
    }
    case Kind::Compare: {
      TCell a = L->Read(read), b = R->Read(read);
      // This holds for "<>" too: A <> 5 does not accept a row whose A is null.
      if (a.Null || b.Null) return TTri::Unknown;
      int c = CompareCells(a, b);
      // The last branch stands for ">=", the one operator left of the six that Comparison stores.
      bool r = Op == "=" ? c == 0 : Op == "<>" ? c != 0 : Op == "<" ? c < 0 : Op == ">" ? c > 0 : Op == "<=" ? c <= 0 : c >= 0;
      return r ? TTri::True : TTri::False;
    }
    default:
      return TTri::Unknown;  // a bare operand is no condition; the parser never builds one
  }
}

std::shared_ptr<const TFilterExpr> TFilterExpr::Parse(std::string_view text, const TFieldResolver& resolve) {
  auto expr = std::make_shared<TFilterExpr>();
  // The parser is a temporary, so its reference to the resolver ends with this statement.
  expr->FRoot = TFilterParser(text, resolve).Parse();
  return expr;
}

// Unknown counts as a refusal, the same as False.
bool TFilterExpr::Accepts(const TCellReader& read) const { return FRoot->Eval(read) == TTri::True; }

// Defined after Node is complete, which destroying a std::unique_ptr to it requires.
TFilterExpr::~TFilterExpr() = default;

// ---------------------------------------------------------------------------
// Aggregates

struct TAggregateExpr::Node {
  // Field and Star occur just inside an aggregate call, Aggregate just outside one, and the other
  // kinds on either side. RowValue evaluates the inside for one row, Combine the outside after all
  // rows.
  enum class Kind { Number, Field, Star, Neg, Binary, Aggregate } K;
  char Op = 0;             // + - * /
  std::string Func;        // SUM COUNT MIN MAX AVG
  double Number = 0;
  TFieldRef Field;
  std::unique_ptr<Node> L, R;

  // Accumulator of an aggregate node, reset for each evaluation.
  mutable TDecimalSum Sum;  // exact over the decimals the values stand for
  // The accumulators are mutable because Evaluate works on a const tree. They belong to one
  // evaluation at a time, so two evaluations of the same expression must not overlap.
  mutable int64_t Count = 0;
  mutable TOwnedCell Best;

  // Row-level value of the inner expression; null propagates.
  TCell RowValue(const TCellReader& read) const;
  void Accumulate(const TCellReader& read) const;
  Variant Result() const;
  void CollectAggregates(std::vector<const Node*>& out) const {
    // Stops at an aggregate because the parser allows none inside it.
    if (K == Kind::Aggregate) { out.push_back(this); return; }
    if (L) L->CollectAggregates(out);
    if (R) R->CollectAggregates(out);
  }
};

namespace {

using ANode = TAggregateExpr::Node;

std::unique_ptr<ANode> MakeANode(ANode::Kind k) {
  auto n = std::make_unique<ANode>();
  n->K = k;
  return n;
}

class TAggregateParser {
 public:
  TAggregateParser(std::string_view text, const TFieldResolver& resolve) : FTokens(text), FResolve(resolve) {}

  std::unique_ptr<ANode> Parse() {
    if (FTokens.Peek().Kind == TTok::End) SyntaxError("empty expression", 1);
    auto root = Sum(false);
    FTokens.ExpectEnd();
    return root;
  }

 private:
  // inRow: inside an aggregate call, where fields are allowed and calls are not.
  std::unique_ptr<ANode> Sum(bool inRow) {
    auto left = Product(inRow);
    while (FTokens.Peek().Kind == TTok::Op && (FTokens.Peek().Text == "+" || FTokens.Peek().Text == "-")) {
      char op = FTokens.Take().Text[0];
      // Folding into the left operand makes the operators left-associative: 10 - 4 - 3 is (10 - 4)
      // - 3 = 3. Product does the same for "*" and "/".
      left = Binary(op, std::move(left), Product(inRow));
    }
    return left;
  }
  std::unique_ptr<ANode> Product(bool inRow) {
    auto left = Unary(inRow);
    while (FTokens.Peek().Kind == TTok::Op && (FTokens.Peek().Text == "*" || FTokens.Peek().Text == "/")) {
      char op = FTokens.Take().Text[0];
      left = Binary(op, std::move(left), Unary(inRow));
    }
    return left;
  }
  static std::unique_ptr<ANode> Binary(char op, std::unique_ptr<ANode> l, std::unique_ptr<ANode> r) {
    auto n = MakeANode(ANode::Kind::Binary);
    n->Op = op;
    n->L = std::move(l);
    n->R = std::move(r);
    return n;
  }
  std::unique_ptr<ANode> Unary(bool inRow) {
    // The body of an aggregate call is parsed while this guard is alive, so a call counts as a
    // level like a minus or a parenthesis.
    TNestingGuard nesting(FDepth, FTokens.Peek().Pos);
    if (FTokens.TakeOp("-")) {
      auto n = MakeANode(ANode::Kind::Neg);
      n->L = Unary(inRow);
      return n;
    }
    if (FTokens.TakeOp("(")) {
      auto inner = Sum(inRow);
      FTokens.Expect(")");
      return inner;
    }
    TToken t = FTokens.Take();
    if (t.Kind == TTok::Number) {
      auto n = MakeANode(ANode::Kind::Number);
      n->Number = NumberValue(t);
      return n;
    }
    if (t.Kind != TTok::Ident) SyntaxError(t.Kind == TTok::End ? std::string("value expected") : "unexpected '" + t.Text + "'", t.Pos);
    std::string func = UpperCase(t.Text);
    const bool isFunc = func == "SUM" || func == "COUNT" || func == "MIN" || func == "MAX" || func == "AVG";
    // A function name counts as a call only when a parenthesis follows, so SUM(Count) can read a
    // field named Count.
    if (isFunc && FTokens.Peek().Kind == TTok::Op && FTokens.Peek().Text == "(") {
      if (inRow) SyntaxError("aggregate inside an aggregate", t.Pos);
      FTokens.Take();
      auto n = MakeANode(ANode::Kind::Aggregate);
      n->Func = func;
      // The star gives 1 for every row, so COUNT(*) counts all rows while COUNT(F) skips those
      // where F is null.
      if (func == "COUNT" && FTokens.TakeOp("*")) n->L = MakeANode(ANode::Kind::Star);
      else n->L = Sum(true);
      FTokens.Expect(")");
      return n;
    }
    // Outside an aggregate there is no current row from which a field could be read.
    if (!inRow) SyntaxError("field '" + t.Text + "' outside an aggregate", t.Pos);
    auto n = MakeANode(ANode::Kind::Field);
    n->Field = FResolve(t.Text);
    return n;
  }

  TTokenStream FTokens;
  const TFieldResolver& FResolve;
  int FDepth = 0;
};

double Apply(char op, double a, double b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
  }
}

}  // namespace

TCell ANode::RowValue(const TCellReader& read) const {
  switch (K) {
    case Kind::Number: return TCell::OfFloat(Number);
    case Kind::Field: return read(Field.Slot);
    case Kind::Star: return TCell::OfInt(1);
    case Kind::Neg: {
      TCell v = L->RowValue(read);
      return v.Null ? v : TCell::OfFloat(-v.AsDouble());
    }
    case Kind::Binary: {
      TCell a = L->RowValue(read), b = R->RowValue(read);
      // Null is tested before the text check, so a null operand gives null even when the other one
      // is text.
      if (a.Null || b.Null) return TCell{};
      if (a.Kind == TStorageKind::Str || b.Kind == TStorageKind::Str) throw EDatabaseError("arithmetic on text");
      return TCell::OfFloat(Apply(Op, a.AsDouble(), b.AsDouble()));
    }
    default: return TCell{};
  }
}

void ANode::Accumulate(const TCellReader& read) const {
  TCell v = L->RowValue(read);
  // Nulls are left out of the count as well as the sum: AVG over 10, null and 20 is 30 / 2 = 15.
  if (v.Null) return;
  ++Count;
  if (Func == "SUM" || Func == "AVG") {
    if (v.Kind == TStorageKind::Str) throw EDatabaseError(Func + " of a text field");
    Sum.Add(v.AsDouble());
  } else if (Func == "MIN" || Func == "MAX") {
    // A null Best means no value has been seen, so the first one is taken. The strict comparison
    // then keeps the earlier of two equal values.
    int c = Best.Null ? 0 : CompareCells(v, Best.View());
    if (Best.Null || (Func == "MIN" ? c < 0 : c > 0)) Best = TOwnedCell(v);
  }
}

Variant ANode::Result() const {
  // COUNT answers before the zero test, so without any counted rows it gives 0 where the other
  // functions give Null.
  if (Func == "COUNT") return Variant(static_cast<int>(Count));
  if (Count == 0) return Null;
  if (Func == "SUM") return Variant(Sum.Value());
  if (Func == "AVG") return Variant(Sum.Average(Count));
  // MIN and MAX return the value in its stored kind, so text stays text and integers stay
  // integers.
  switch (Best.Kind) {
    case TStorageKind::Int: return Variant(static_cast<long long>(Best.I));
    case TStorageKind::Float: return Variant(Best.F);
    default: return Variant(Best.S);
  }
}

namespace {

// The counterpart of RowValue for the part outside the aggregates, working on finished results. It
// may run only after the accumulation is complete.
Variant Combine(const ANode& n) {
  switch (n.K) {
    case ANode::Kind::Number: return Variant(n.Number);
    case ANode::Kind::Aggregate: return n.Result();
    case ANode::Kind::Neg: {
      Variant v = Combine(*n.L);
      return v.IsNull() ? v : Variant(-v.AsDouble());
    }
    case ANode::Kind::Binary: {
      Variant a = Combine(*n.L), b = Combine(*n.R);
      if (a.IsNull() || b.IsNull()) return Null;
      // With a zero divisor the result is Null: SUM(A) / COUNT(B) is Null when no row has a value
      // in B.
      if (n.Op == '/' && b.AsDouble() == 0) return Null;
      return Variant(Apply(n.Op, a.AsDouble(), b.AsDouble()));
    }
    default: return Null;
  }
}

}  // namespace

std::shared_ptr<const TAggregateExpr> TAggregateExpr::Parse(std::string_view text, const TFieldResolver& resolve) {
  auto expr = std::make_shared<TAggregateExpr>();
  expr->FRoot = TAggregateParser(text, resolve).Parse();
  return expr;
}

Variant TAggregateExpr::Evaluate(const std::function<void(const std::function<void()>&)>& forEachRow,
                                 const TCellReader& read) const {
  std::vector<const Node*> aggregates;
  FRoot->CollectAggregates(aggregates);
  for (const Node* a : aggregates) {
    // Clears what an earlier evaluation left in the nodes; without it a second call would add to
    // the old totals.
    a->Sum = TDecimalSum();
    a->Count = 0;
    a->Best = TOwnedCell();
  }
  // The caller drives the loop and must have the reader on the current row at each callback. All
  // aggregates share the single pass: SUM(A) / COUNT(*) over 10, null and 20 collects 30 and 3,
  // and Combine gives 10.
  forEachRow([&] {
    for (const Node* a : aggregates) a->Accumulate(read);
  });
  return Combine(*FRoot);
}

TAggregateExpr::~TAggregateExpr() = default;

}  // namespace zkdb
