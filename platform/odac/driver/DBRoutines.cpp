/*
 * Runs stored routines that are kept as SQL scripts in a table: a parser turns source text into
 * package definitions, and an engine executes the parsed statements over a connection. A call
 * resolves the dotted name in the schema's catalog, which is read on first use and cached, then
 * picks an overload, converts the given values to the declared types and runs the body inside a
 * savepoint. A call frame holds the values of one running routine, supplies its binds and takes
 * its assignments. Package variables live outside the frames, in one state per schema and package,
 * and so outlast a call. Resolved names point into the cached catalogs, so the catalogs must not
 * be cleared while a call is running.
 */
#include "DBRoutines.h"

#include <cmath>
#include <cstdlib>

#include "SqlLexer.h"
#include "SysUtils.h"

namespace {

// Package-qualified variables travel as binds named PACKAGE$$VARIABLE.
constexpr std::string_view QualifiedSeparator = "$$";
// SAVEPOINT, ROLLBACK TO and RELEASE must all use this same name, or the undo would miss the
// script's own savepoint.
constexpr const char* Savepoint = "ZK_ROUTINE";

[[noreturn]] void CompileError(std::string_view context, const std::string& text) {
  throw EDBDriverError(std::string(context), OraMessage(ora::CompilationError, text), ora::CompilationError);
}

[[noreturn]] void ValueError(const std::string& context, const std::string& text) {
  throw EDBDriverError(context, OraMessage(ora::ValueError, "numeric or value error: " + text),
                       ora::ValueError);
}

// Folds the SQL type names into the few types the engine converts between. A name that is not
// listed gives dtUnknown, which ParseType turns into a compile error.
TDBType TypeByName(std::string_view name) {
  static const std::map<std::string, TDBType> types{
      {"VARCHAR2", TDBType::dtString}, {"VARCHAR", TDBType::dtString}, {"CHAR", TDBType::dtString},
      {"NVARCHAR2", TDBType::dtString}, {"CLOB", TDBType::dtString},   {"NUMBER", TDBType::dtFloat},
      {"FLOAT", TDBType::dtFloat},      {"NUMERIC", TDBType::dtFloat}, {"INTEGER", TDBType::dtInteger},
      {"PLS_INTEGER", TDBType::dtInteger}, {"DATE", TDBType::dtDate},  {"TIMESTAMP", TDBType::dtDate},
      {"BLOB", TDBType::dtBlob},        {"CURSOR", TDBType::dtCursor}, {"SYS_REFCURSOR", TDBType::dtCursor},
      {"ARRAY", TDBType::dtArray}};
  auto it = types.find(SqlUpper(name));
  return it == types.end() ? TDBType::dtUnknown : it->second;
}

// Accepts a comma as the decimal sign and blanks on both sides, but the whole text must be one
// number: "1,5" gives 1.5, while "12abc" and a blank text give false.
bool ParseNumber(std::string text, double& value) {
  for (char& c : text)
    if (c == ',') c = '.';
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

// A value as the declared type of the parameter or variable it goes into.
Variant ConvertValue(TDBType type, const Variant& value, const std::string& context, const std::string& name) {
  // An empty text counts as NULL, as in Oracle. For an ARRAY parameter it is not let through as
  // NULL but goes on to the switch, where it is refused because it is no array.
  if (value.IsEmptyOrNull() || (value.IsStr() && value.AsString().empty() && type != TDBType::dtArray))
    return Variant::Null();
  try {
    // A case that cannot take the value breaks out of the switch and so reaches the error at the
    // end. The two conversion exceptions swallowed below end up there too, so the caller sees one
    // kind of error.
    switch (type) {
      case TDBType::dtString:
      case TDBType::dtBlob:
        if (value.IsArray()) break;
        return Variant(value.AsString());
      case TDBType::dtInteger:
      case TDBType::dtFloat: {
        if (value.IsArray()) break;
        double d;
        if (value.IsStr()) {
          if (!ParseNumber(value.AsString(), d)) break;
        } else {
          d = value.AsDouble();
        }
        // llround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (type == TDBType::dtInteger) return Variant(static_cast<int64_t>(std::llround(d)));
        // An ordinal stays a 64-bit integer even for a float type. A double holds whole numbers
        // exactly only up to 2^53, so 9007199254740993 would otherwise come out as
        // 9007199254740992.
        return value.IsOrdinal() ? Variant(value.AsInt64()) : Variant(d);
      }
      case TDBType::dtDate:
        if (value.IsArray()) break;
        return Variant(value.AsDateTime());
      case TDBType::dtArray:
        if (value.IsArray()) return value;
        break;
      case TDBType::dtCursor:
      case TDBType::dtUnknown:
        return value;
    }
  } catch (const EVariantError&) {
  } catch (const EConvertError&) {
  }
  ValueError(context, name + " cannot take " + VarToStr(value) + " as " + DBTypeName(type));
}

// ---------------------------------------------------------------------------
// Source parser

class TSourceParser {
 public:
  // The parser keeps a view of the source, so the text must outlive it. The definitions it returns
  // own their strings and do not depend on the source afterwards.
  explicit TSourceParser(std::string_view source) : FSource(source), L(source) {}

  // The PACKAGE line is optional, and without it the name stays empty. Variables and routines may
  // be mixed in any order; each sub-parser leaves P just past its closing ";", which is where this
  // loop picks up.
  TDBPackageDef Parse() {
    TDBPackageDef package;
    if (L.IsWord(P, "PACKAGE")) {
      package.Name = Name(P + 1);
      P += 2;
      Expect(";");
    }
    while (P < L.Count()) {
      if (L.IsWord(P, "VARIABLE") || L.IsWord(P, "CONSTANT"))
        package.Variables.push_back(ParseVariable());
      else if (L.IsWord(P, "PROCEDURE") || L.IsWord(P, "FUNCTION"))
        package.Routines.push_back(ParseRoutine(package.Name));
      else
        Fail("PROCEDURE, FUNCTION, VARIABLE or CONSTANT expected");
    }
    return package;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    std::string near = P < L.Count() ? std::string(L.TextOf(P)) : "end of text";
    size_t line = 1;
    if (P < L.Count())
      for (size_t i = 0; i < L[P].Pos; ++i) line += FSource[i] == '\n';
    CompileError(FSource.substr(0, FSource.find('\n')),
                 "line " + std::to_string(line) + ", near \"" + near + "\": " + what);
  }

  std::string Name(size_t i) const {
    if (i >= L.Count() || !L[i].Is(TSqlTokenKind::tkIdent)) {
      // Fail describes the token at P, so P is moved to the offending token first. The name is
      // often looked for ahead of P, as in Name(P + 1).
      const_cast<TSourceParser*>(this)->P = i;
      Fail("name expected");
    }
    return SqlUpper(L.TextOf(i));
  }

  void Expect(std::string_view symbol) {
    if (!L.IsSymbol(P, symbol)) Fail("\"" + std::string(symbol) + "\" expected");
    ++P;
  }

  // Reads the type at P and moves past it, together with any size in parentheses.
  TDBType ParseType() {
    const TDBType type = TypeByName(Name(P));
    if (type == TDBType::dtUnknown) Fail("unknown type");
    ++P;
    if (L.IsSymbol(P, "(")) {  // VARCHAR2(30): the size is not checked
      const int depth = L[P].Depth;
      // Stops at the closing parenthesis with the same depth as the opening one, so nested pairs
      // do not end the skip. If the tokens run out, the Expect below reports it.
      while (++P < L.Count() && !(L.IsSymbol(P, ")") && L[P].Depth == depth)) {}
      Expect(")");
    }
    return type;
  }

  // The index of the next ";" at depth 0 from P.
  size_t StatementEnd() {
    // P stays where it is, and callers use the result as the exclusive end of a token range. A ";"
    // inside parentheses does not end a statement.
    size_t e = P;
    while (e < L.Count() && !(L.IsSymbol(e, ";") && L[e].Depth == 0)) ++e;
    if (e >= L.Count()) Fail("\";\" expected");
    return e;
  }

  TDBPackageVariable ParseVariable() {
    TDBPackageVariable v;
    v.Constant = L.IsWord(P, "CONSTANT");
    v.Name = Name(P + 1);
    P += 2;
    v.Type = ParseType();
    // Package state stores plain values, whereas an open cursor belongs to a call frame and is
    // moved into the call's result.
    if (v.Type == TDBType::dtCursor) Fail("a variable cannot be a cursor");
    if (L.IsSymbol(P, ":=")) {
      ++P;
      const size_t end = StatementEnd();
      if (end == P) Fail("expression expected");
      // Both forms are kept: Evaluate returns the literal when there is one and sends the
      // expression text to the database only otherwise.
      v.InitExpression = Rewrite(P, end).first;
      v.InitLiteral = Literal(P, end);  // known without a statement
      P = end;
    } else if (v.Constant) {
      // Assign refuses constants, so one declared without a value would stay NULL for good.
      Fail("a constant needs a value");
    }
    Expect(";");
    return v;
  }

  TDBRoutineParam ParseParam() {
    TDBRoutineParam p;
    p.Name = Name(P++);
    // IN OUT has to be tested before IN. Otherwise IN would be consumed alone and OUT would be
    // read as the type name.
    if (L.IsWord(P, "IN") && L.IsWord(P + 1, "OUT")) {
      p.Direction = TDBParamDirection::pdInputOutput;
      P += 2;
    } else if (L.IsWord(P, "IN")) {
      ++P;
    } else if (L.IsWord(P, "OUT")) {
      p.Direction = TDBParamDirection::pdOutput;
      ++P;
    }
    p.Type = ParseType();
    // Cursors only travel outwards: Run opens them in the frame and hands them to the result, so
    // there is no way to pass one in.
    if (p.Type == TDBType::dtCursor && p.IsInput()) Fail("a cursor parameter must be OUT");
    return p;
  }

  // A function's result becomes a last parameter named RESULT with its own direction, so Run and
  // its callers treat it like the other outputs.
  TDBRoutineDef ParseRoutine(const std::string& package) {
    TDBRoutineDef r;
    const bool isFunction = L.IsWord(P, "FUNCTION");
    r.Signature.Package = package;
    r.Signature.Name = Name(P + 1);
    P += 2;
    if (L.IsSymbol(P, "(")) {
      ++P;
      for (;;) {
        TDBRoutineParam param = ParseParam();
        // Names are looked up by first match, so a second parameter of the same name could never
        // be reached.
        if (r.Signature.FindParam(param.Name)) Fail("parameter declared twice");
        r.Signature.Params.push_back(std::move(param));
        if (!L.IsSymbol(P, ",")) break;
        ++P;
      }
      Expect(")");
    }
    if (isFunction) {
      if (!L.IsWord(P, "RETURN")) Fail("RETURN expected");
      ++P;
      if (r.Signature.FindParam("RESULT")) Fail("a function cannot declare a parameter RESULT");
      // ParseType also moves P past the return type, which is why the IS, AS or BEGIN tests can
      // follow directly.
      r.Signature.Params.push_back({"RESULT", ParseType(), TDBParamDirection::pdResult});
    }
    if (L.IsWord(P, "IS") || L.IsWord(P, "AS")) ++P;
    if (!L.IsWord(P, "BEGIN")) Fail("BEGIN expected");
    ++P;
    // END is recognised only where a statement would start. The END of a CASE expression lies
    // inside a statement, which StatementEnd carries through to its ";".
    while (!L.IsWord(P, "END")) {
      if (P >= L.Count()) Fail("END expected");
      const size_t end = StatementEnd();
      r.Body.push_back(ParseStatement(P, end));
      P = end + 1;
    }
    ++P;
    // The name after END is skipped without being compared to the routine's name.
    if (P < L.Count() && L[P].Is(TSqlTokenKind::tkIdent)) ++P;  // END name;
    Expect(";");
    return r;
  }

  // The target of an assignment: NAME or PACKAGE.NAME.
  size_t ParseTarget(size_t a, std::string& target) const {
    // Returns the number of tokens the target takes, or 0 if there is none, so the caller knows
    // where to go on. PACK.LAST takes 3 tokens and gives PACK$$LAST, the same form that qualified
    // binds get.
    if (!L[a].Is(TSqlTokenKind::tkIdent)) return 0;
    if (L.IsSymbol(a + 1, ".") && a + 2 < L.Count() && L[a + 2].Is(TSqlTokenKind::tkIdent)) {
      target = SqlUpper(L.TextOf(a)) + std::string(QualifiedSeparator) + SqlUpper(L.TextOf(a + 2));
      return 3;
    }
    target = SqlUpper(L.TextOf(a));
    return 1;
  }

  // Sorts the tokens [a, b) into a kind by their leading words. What matches no script form is
  // taken as plain SQL, so errors in it show up only when the database prepares it. P is moved
  // here only to point an error at a token.
  TDBScriptStatement ParseStatement(size_t a, size_t b) {
    using K = TDBScriptStatement::TKind;
    TDBScriptStatement s;
    std::string target;
    // Only a lone NULL is the empty statement, hence the check on the length.
    if (L.IsWord(a, "NULL") && b == a + 1) {
      s.Kind = K::skNull;
      return s;
    }
    if (L.IsWord(a, "OPEN") && L.IsWord(a + 2, "FOR")) {
      s.Kind = K::skOpen;
      s.Targets.push_back(Name(a + 1));
      std::tie(s.Sql, s.HasMacros) = Rewrite(a + 3, b);
      return s;
    }
    if (L.IsWord(a, "RETURN")) {
      s.Kind = K::skReturn;
      std::tie(s.Sql, s.HasMacros) = Rewrite(a + 1, b);
      s.Literal = Literal(a + 1, b);
      s.Bind = BindAlone(a + 1, b);
      return s;
    }
    // The ":=" decides. In UPDATE T SET ... the word UPDATE passes as a target too, but no ":="
    // follows it, so the statement goes on to the tests below.
    if (size_t n = ParseTarget(a, target); n && L.IsSymbol(a + n, ":=")) {
      s.Kind = K::skAssign;
      s.Targets.push_back(target);
      std::tie(s.Sql, s.HasMacros) = Rewrite(a + n + 1, b);
      if (s.Sql.empty()) Fail("expression expected");
      s.Literal = Literal(a + n + 1, b);
      s.Bind = BindAlone(a + n + 1, b);
      return s;
    }
    if (L.IsWord(a, "SELECT")) {
      // Only an INTO at the depth of the SELECT itself counts, so one inside parentheses is left
      // alone.
      size_t into = a;
      while (into < b && !(L.IsWord(into, "INTO") && L[into].Depth == L[a].Depth)) ++into;
      if (into < b) {
        s.Kind = K::skSelectInto;
        size_t i = into + 1;
        for (;;) {
          const size_t n = ParseTarget(i, target);
          if (!n) { P = i; Fail("INTO target expected"); }
          s.Targets.push_back(target);
          i += n;
          if (!L.IsSymbol(i, ",")) break;
          ++i;
        }
        // The INTO clause is cut out, since the database gets a plain query: SELECT A, B INTO X, Y
        // FROM T is stored as SELECT A, B FROM T with the targets X and Y.
        auto [head, m1] = Rewrite(a, into);
        auto [tail, m2] = Rewrite(i, b);
        s.Sql = head + " " + tail;
        s.HasMacros = m1 || m2;
        return s;
      }
    }
    s.Kind = K::skSql;
    std::tie(s.Sql, s.HasMacros) = Rewrite(a, b);
    return s;
  }

  // The value of tokens [a, b) when they are one literal: a whole number
  // (with its sign), a text or NULL. Such an expression needs no statement:
  // a routine that sets its outputs to 0 costs no round trips to a server.
  std::optional<Variant> Literal(size_t a, size_t b) const {
    if (b == a + 1 && L.IsWord(a, "NULL")) return Variant::Null();
    if (b == a + 1 && L[a].Is(TSqlTokenKind::tkString)) return Variant(AnsiDequotedStr(L.TextOf(a)));
    // The sign is a token of its own, so -5 spans two tokens with the number at a + 1.
    const bool negative = b == a + 2 && L.IsSymbol(a, "-");
    const size_t number = negative ? a + 1 : a;
    if (b != number + 1 || !L[number].Is(TSqlTokenKind::tkNumber)) return std::nullopt;
    const std::string_view digits = L.TextOf(number);
    // Eighteen digits always fit into 64 bits. Longer numbers, and those with a decimal point or
    // an exponent, are left for the database to evaluate.
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    const long long value = std::strtoll(std::string(digits).c_str(), nullptr, 10);
    return Variant(negative ? -value : value);
  }

  // The bind name of tokens [a, b) when they are one bind (:NAME or
  // :PACKAGE.NAME), as the binds of a statement are named; else empty.
  std::string BindAlone(size_t a, size_t b) const {
    // Evaluate passes this name straight to Lookup. A qualified bind must therefore be joined with
    // the same separator that FindVariable splits on.
    if (b == a + 1 && L[a].Is(TSqlTokenKind::tkBind)) return SqlUpper(L.NameOf(a));
    if (b == a + 3 && L[a].Is(TSqlTokenKind::tkBind) && L.IsSymbol(a + 1, ".") && L[a + 2].Is(TSqlTokenKind::tkIdent))
      return SqlUpper(L.NameOf(a)) + std::string(QualifiedSeparator) + SqlUpper(L.TextOf(a + 2));
    return {};
  }

  // The text of tokens [a, b) with :PACKAGE.NAME binds renamed; whether it
  // has &NAME macros.
  std::pair<std::string, bool> Rewrite(size_t a, size_t b) const {
    // Copies the source text unchanged between the renamed binds, which keeps its spacing and
    // quoted texts. For example, ":PACK.LAST + 1" becomes ":PACK$$LAST + 1".
    std::string out;
    bool macros = false;
    // The source offset up to which the text has been copied or replaced.
    size_t copied = a < L.Count() ? L[a].Pos : FSource.size();
    for (size_t i = a; i < b; ++i) {
      macros = macros || L[i].Is(TSqlTokenKind::tkMacro);
      if (L[i].Is(TSqlTokenKind::tkBind) && L.IsSymbol(i + 1, ".") && i + 2 < b &&
          L[i + 2].Is(TSqlTokenKind::tkIdent)) {
        out.append(FSource.substr(copied, L[i].Pos - copied));
        out += ':';
        out += L.NameOf(i);
        out += QualifiedSeparator;
        out += SqlUpper(L.TextOf(i + 2));
        // Continues after the variable's name, and the step of 2 below skips the "." and the name,
        // which the new bind already contains.
        copied = L[i + 2].Pos + L[i + 2].Len;
        i += 2;
      }
    }
    // An empty range must give an empty text; without the guard, L[b - 1] would be the token
    // before the range.
    if (b > a) out.append(FSource.substr(copied, L[b - 1].Pos + L[b - 1].Len - copied));
    return {out, macros};
  }

  std::string_view FSource;
  TSqlLexer L;
  // The index of the next token to read. The helpers that take a range [a, b) work on their own
  // indexes instead.
  size_t P = 0;
};

// Tells Evaluate whether a text is a query already or an expression that needs SELECT put before
// it. A query may also start with WITH.
bool StartsWithSelect(std::string_view sql) {
  TSqlLexer lexer(sql);
  return lexer.Count() > 0 && (lexer.IsWord(0, "SELECT") || lexer.IsWord(0, "WITH"));
}

}  // namespace

TDBPackageDef ParsePackageSource(std::string_view source) { return TSourceParser(source).Parse(); }

void InstallPackageSource(IDBConnection& connection, std::string_view source) {
  // Parsing comes first, so a source with an error throws before the stored one is deleted.
  const TDBPackageDef package = ParsePackageSource(source);
  std::string name = package.Name;
  if (name.empty()) {
    if (package.Routines.empty()) CompileError(source.substr(0, 80), "the source declares nothing");
    // The first routine names the whole source, so a source with several routines is replaced only
    // by one that starts with the same routine.
    name = package.Routines.front().Signature.Name;
  }
  const std::string table = connection.SchemaName() + ".ZK$PACKAGE_SOURCE";
  // Without the delete, two rows could carry one package, and Catalog would merge the old and new
  // routines as overloads.
  connection.ExecSQL("DELETE FROM " + table + " WHERE NAME = :NAME", {{"NAME", name}});
  connection.ExecSQL("INSERT INTO " + table + " (NAME, SOURCE) VALUES (:NAME, :SOURCE)",
                     {{"NAME", name}, {"SOURCE", std::string(source)}});
}

// ---------------------------------------------------------------------------
// Engine

struct TDBRoutineEngine::TCatalog {
  // The map and the finished vectors are not changed once Catalog has stored them, so pointers to
  // packages and routines hold until Reload.
  std::map<std::string, TDBPackageDef> Packages;  // "" holds the routines outside packages
};

// Neither flag is set before the first use and after a failed initialisation; Initialising marks a
// run in progress, and Ready is final. Values is keyed by the variable's name without its package
// and, during initialisation, holds just the variables done so far.
struct TDBRoutineEngine::TPackageState {
  bool Ready = false;
  bool Initialising = false;
  std::map<std::string, Variant> Values;
};

// Package and Overloads borrow from the cached catalog, so a TResolved must not be kept across a
// Reload. FullName is the name as the caller gave it, in upper case, for error texts.
struct TDBRoutineEngine::TResolved {
  std::string Schema;
  const TDBPackageDef* Package = nullptr;
  std::vector<const TDBRoutineDef*> Overloads;
  std::string FullName;
};

// The values of one running routine (or of one package initialisation) and
// the lookup of binds.
class TDBRoutineEngine::TCallFrame {
 public:
  // The package and its state are borrowed. The state is null for a routine outside packages, and
  // such a routine reaches variables only by their qualified names.
  TCallFrame(TDBRoutineEngine& engine, std::string schema, const TDBPackageDef* package,
             TPackageState* state, std::string context)
      : E(engine), FSchema(std::move(schema)), FPackage(package), FState(state), FContext(std::move(context)) {}

  // Stays null while State evaluates initialisers, so that only package variables can be found
  // then.
  const TDBRoutineSignature* Signature = nullptr;
  std::vector<Variant> Values;  // one per parameter of the signature
  // Owned by the frame until Run moves them into the result, or closes them when the script fails.
  std::vector<std::pair<std::string, std::unique_ptr<IDBCursor>>> Cursors;

  const std::string& Context() const { return FContext; }

  std::unique_ptr<IDBStatement> PrepareBound(const TDBScriptStatement& s, const std::string& sql) {
    // Macros are expanded before the statement is prepared, so binds inside the inserted text are
    // among the reported names and get their values as well.
    auto statement = E.FConnection.PrepareCached(s.HasMacros ? ExpandMacros(sql) : sql);
    for (const std::string& name : statement->ParamNames()) {
      auto [value, type] = Lookup(name);
      statement->Bind(name, value, type);
    }
    return statement;
  }

  // The value of an expression, or of the first column of a query's first row.
  Variant Evaluate(const TDBScriptStatement& s) {
    // Tries the cheapest way first: a literal, then a lone bind, and only then a statement. An
    // expression such as :A + 1 is sent as SELECT :A + 1.
    if (s.Literal) return *s.Literal;
    if (!s.Bind.empty()) return Lookup(s.Bind).first;
    const std::string sql = StartsWithSelect(s.Sql) ? s.Sql : "SELECT " + s.Sql;
    auto cursor = DBOpenCursor(PrepareBound(s, sql));
    // A query without rows gives NULL here, unlike SELECT INTO, which raises an error. Further
    // rows are not looked at.
    return cursor->Next() && cursor->ColumnCount() > 0 ? cursor->Value(0) : Variant::Null();
  }

  // Parameters come before package variables, in the same order as Lookup, so a name means the
  // same thing when read and when written.
  void Assign(const std::string& target, const Variant& value) {
    if (Signature) {
      for (size_t i = 0; i < Signature->Params.size(); ++i) {
        const TDBRoutineParam& p = Signature->Params[i];
        if (p.Name != target) continue;
        // A match that cannot be assigned is an error at once; the search does not go on to a
        // package variable of the same name. Cursor outputs are set by OPEN or RETURN instead.
        if (!p.IsOutput() || p.Type == TDBType::dtCursor)
          CompileError(FContext, "PLS-00363: expression '" + target + "' cannot be used as an assignment target");
        Values[i] = ConvertValue(p.Type, value, FContext, target);
        return;
      }
    }
    auto [package, state, variable] = FindVariable(target);
    if (!variable) CompileError(FContext, "PLS-00201: identifier '" + target + "' must be declared");
    if (variable->Constant)
      CompileError(FContext, "PLS-00363: expression '" + target + "' cannot be used as an assignment target");
    state->Values[variable->Name] = ConvertValue(variable->Type, value, FContext, target);
  }

 private:
  std::tuple<const TDBPackageDef*, TPackageState*, const TDBPackageVariable*> FindVariable(
      const std::string& name) {
    const TDBPackageDef* package = FPackage;
    TPackageState* state = FState;
    std::string variableName = name;
    // PACK$$LAST is split into the package PACK and the variable LAST, looked up in the schema of
    // the running routine.
    if (size_t sep = name.find(QualifiedSeparator); sep != std::string::npos) {
      TCatalog& catalog = E.Catalog(FSchema);
      auto it = catalog.Packages.find(name.substr(0, sep));
      if (it == catalog.Packages.end() || it->first.empty()) return {nullptr, nullptr, nullptr};
      package = &it->second;
      // This may initialise the other package, and so run statements of its own, before the value
      // is available.
      state = &E.State(FSchema, *package);
      variableName = name.substr(sep + QualifiedSeparator.size());
    }
    if (!package || !state) return {nullptr, nullptr, nullptr};
    for (const TDBPackageVariable& v : package->Variables)
      if (v.Name == variableName && state->Values.count(v.Name)) return {package, state, &v};
    return {package, state, nullptr};
  }

  // Returns the value together with the type to bind it as. Parameters hide package variables, and
  // both hide the entries of ARRAY parameters.
  std::pair<Variant, TDBType> Lookup(const std::string& name) {
    if (Signature)
      for (size_t i = 0; i < Signature->Params.size(); ++i)
        if (Signature->Params[i].Name == name) return {Values[i], Signature->Params[i].Type};
    if (auto [package, state, variable] = FindVariable(name); variable)
      return {state->Values[variable->Name], variable->Type};
    if (Signature)
      for (size_t i = 0; i < Signature->Params.size(); ++i) {
        if (Signature->Params[i].Type != TDBType::dtArray || !Values[i].IsArray()) continue;
        const Variant& list = Values[i];
        // Entries are name and value in turn: with bounds 0 to 3, the names are at 0 and 2 and the
        // values at 1 and 3. A last name without a value is ignored, and the first matching name
        // wins.
        for (int k = list.ArrayLowBound(); k + 1 <= list.ArrayHighBound(); k += 2)
          if (SqlSameName(VarToStr(list[k]), name)) return {list[k + 1], TDBType::dtUnknown};
      }
    CompileError(FContext, "PLS-00201: identifier '" + name + "' must be declared");
  }

  // Walks the tokens of the original text only, so an &NAME inside an inserted text is not
  // expanded again.
  std::string ExpandMacros(const std::string& sql) {
    TSqlLexer lexer(sql);
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < lexer.Count(); ++i) {
      if (!lexer[i].Is(TSqlTokenKind::tkMacro)) continue;
      const std::string name = lexer.NameOf(i);
      const TDBRoutineParam* p = Signature ? Signature->FindParam(name) : nullptr;
      if (!p || p->Type != TDBType::dtString || !p->IsInput())
        CompileError(FContext, "PLS-00201: identifier '&" + name + "' must be a text input");
      out.append(sql, copied, lexer[i].Pos - copied);
      // FindParam returns a pointer into Params, so its distance from the start is also the index
      // into Values.
      out += VarToStr(Values[p - Signature->Params.data()]);
      copied = lexer[i].Pos + lexer[i].Len;
    }
    out.append(sql, copied);
    return out;
  }

  TDBRoutineEngine& E;
  std::string FSchema;
  const TDBPackageDef* FPackage;
  TPackageState* FState;
  std::string FContext;
};

TDBRoutineEngine::TDBRoutineEngine(IDBConnection& connection) : FConnection(connection) {}
// Defined here because the maps own TCatalog and TPackageState, which are incomplete types in the
// header and could not be deleted there.
TDBRoutineEngine::~TDBRoutineEngine() = default;

// Package states are kept apart from the catalogs and survive. A state that is already Ready is
// not initialised again from the sources read next.
void TDBRoutineEngine::Reload() { FCatalogs.clear(); }

TDBRoutineEngine::TCatalog& TDBRoutineEngine::Catalog(const std::string& schema) {
  auto& slot = FCatalogs[schema];
  if (slot) return *slot;
  auto catalog = std::make_unique<TCatalog>();
  std::unique_ptr<IDBCursor> cursor;
  try {
    cursor = FConnection.OpenQuery("SELECT NAME, SOURCE FROM " + schema + ".ZK$PACKAGE_SOURCE");
  } catch (const EDBDriverError& e) {
    // A schema without the source table simply has no routines; its empty catalog is cached too,
    // so the query is not repeated. Other errors go to the caller.
    if (e.ErrorCode() != ora::TableNotFound) throw;
  }
  while (cursor && cursor->Next()) {
    TDBPackageDef package = ParsePackageSource(VarToStr(cursor->Value(1)));
    // Sources with the same package name are merged. This is how the separately stored routines
    // outside packages all come together under the empty name.
    TDBPackageDef& into = catalog->Packages[package.Name];
    into.Name = package.Name;
    for (auto& v : package.Variables) into.Variables.push_back(std::move(v));
    for (auto& r : package.Routines) into.Routines.push_back(std::move(r));
  }
  for (auto& [name, package] : catalog->Packages) {  // number the overloads
    for (size_t i = 0; i < package.Routines.size(); ++i) {
      // Counts the earlier routines of the same name: A, B, A get the numbers 1, 1, 2.
      int overload = 1;
      for (size_t j = 0; j < i; ++j)
        overload += package.Routines[j].Signature.Name == package.Routines[i].Signature.Name;
      package.Routines[i].Signature.Overload = overload;
    }
  }
  // Stored only when complete. If a source fails to parse, the slot stays empty and the next call
  // reads the table again.
  slot = std::move(catalog);
  return *slot;
}

// Accepts ROUTINE, PACKAGE.ROUTINE, SCHEMA.ROUTINE and SCHEMA.PACKAGE.ROUTINE. With more parts the
// routine name stays empty, which ends in the "must be declared" error.
TDBRoutineEngine::TResolved TDBRoutineEngine::Resolve(std::string_view name) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t dot = name.find('.', start);
    parts.push_back(SqlUpper(name.substr(start, dot - start)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  TResolved r;
  r.FullName = SqlUpper(name);
  std::string packageName, routineName;
  r.Schema = SqlUpper(FConnection.SchemaName());
  if (parts.size() == 3) {
    r.Schema = parts[0];
    packageName = parts[1];
    routineName = parts[2];
  } else if (parts.size() == 2 && FConnection.HasSchema(parts[0]) &&
             Catalog(parts[0]).Packages.count("")) {
    r.Schema = parts[0];
    routineName = parts[1];
  } else if (parts.size() == 2) {
    packageName = parts[0];
    routineName = parts[1];
  } else if (parts.size() == 1) {
    routineName = parts[0];
  }
  // For a three-part name the schema has not been checked yet, so this keeps Catalog from querying
  // one that does not exist.
  if (!routineName.empty() && (parts.size() < 3 || FConnection.HasSchema(r.Schema))) {
    TCatalog& catalog = Catalog(r.Schema);
    auto it = catalog.Packages.find(packageName);
    if (it != catalog.Packages.end()) {
      r.Package = &it->second;
      for (const TDBRoutineDef& routine : it->second.Routines)
        if (routine.Signature.Name == routineName) r.Overloads.push_back(&routine);
    }
  }
  if (r.Overloads.empty())
    CompileError(r.FullName, "PLS-00201: identifier '" + r.FullName + "' must be declared");
  return r;
}

TDBRoutineEngine::TPackageState& TDBRoutineEngine::State(const std::string& schema, const TDBPackageDef& package) {
  // The schema is part of the key, so packages of the same name in two schemas keep separate
  // variables.
  auto& slot = FStates[schema + "." + package.Name];
  if (!slot) slot = std::make_unique<TPackageState>();
  TPackageState& state = *slot;
  if (state.Ready) return state;
  // Happens when initialisers form a circle: A needs :B.X, B needs :A.Y, and the second request
  // for A arrives while the first is still running.
  if (state.Initialising)
    CompileError(package.Name, "ORA-04068: package " + package.Name + " uses itself while it is initialised");
  state.Initialising = true;
  try {
    TCallFrame frame(*this, schema, &package, &state, package.Name);
    for (const TDBPackageVariable& v : package.Variables) {
      Variant value = Variant::Null();
      if (!v.InitExpression.empty()) {
        TDBScriptStatement s;
        s.Sql = v.InitExpression;
        s.Literal = v.InitLiteral;
        value = ConvertValue(v.Type, frame.Evaluate(s), package.Name, v.Name);
      }
      // Stored right away, so that the initialisers after this one can use the value.
      state.Values[v.Name] = value;
    }
  } catch (...) {
    state.Initialising = false;
    // Drops the partial values, so the next use starts again from the first variable.
    state.Values.clear();
    throw;
  }
  state.Initialising = false;
  state.Ready = true;
  return state;
}

// Gives one signature per overload, as copies that stay valid after a Reload. An unknown name
// raises an error in Resolve, so the list is never empty.
std::vector<TDBRoutineSignature> TDBRoutineEngine::Describe(std::string_view name) {
  std::vector<TDBRoutineSignature> result;
  for (const TDBRoutineDef* r : Resolve(name).Overloads) result.push_back(r->Signature);
  return result;
}

TDBCallResult TDBRoutineEngine::Call(std::string_view name, const TDBParams& params) {
  const TResolved where = Resolve(name);
  // The overload that declares every given name and leaves the fewest of
  // its own parameters unset.
  const TDBRoutineDef* best = nullptr;
  size_t bestUnset = 0;
  std::string unknown;
  for (const TDBRoutineDef* r : where.Overloads) {
    bool covers = true;
    for (const TDBParam& p : params)
      if (!r->Signature.FindParam(p.Name)) {
        covers = false;
        unknown = SqlUpper(p.Name);
        break;
      }
    if (!covers) continue;
    const size_t unset = r->Signature.Params.size() - params.size();
    // With two names given, an overload of 2 parameters (0 unset) beats one of 4 (2 unset). On a
    // tie the one declared first stays.
    if (!best || unset < bestUnset) {
      best = r;
      bestUnset = unset;
    }
  }
  if (!best)
    CompileError(where.FullName, "PLS-00306: " + where.FullName + " has no parameter " + unknown);
  std::vector<Variant> values(best->Signature.Params.size(), Variant::Null());
  for (const TDBParam& p : params) {
    const TDBRoutineParam* declared = best->Signature.FindParam(p.Name);
    const size_t index = declared - best->Signature.Params.data();
    // A value given for a pure output is accepted but ignored, so that output starts as NULL.
    if (declared->IsInput()) values[index] = ConvertValue(declared->Type, p.Value, where.FullName, declared->Name);
  }
  return Run(where, *best, std::move(values));
}

TDBCallResult TDBRoutineEngine::CallPositional(std::string_view name, const std::vector<Variant>& inputs) {
  const TResolved where = Resolve(name);
  const TDBRoutineDef* best = nullptr;
  size_t bestInputs = 0;
  for (const TDBRoutineDef* r : where.Overloads) {
    size_t count = 0;
    for (const TDBRoutineParam& p : r->Signature.Params) count += p.IsInput();
    // Fewer values than inputs are allowed, and the rest stay NULL. Given 2 values, an overload
    // with 3 inputs is chosen over one with 4, while one with a single input is ruled out.
    if (count >= inputs.size() && (!best || count < bestInputs)) {
      best = r;
      bestInputs = count;
    }
  }
  if (!best)
    CompileError(where.FullName, "PLS-00306: wrong number of arguments (" + std::to_string(inputs.size()) +
                                     ") in call to " + where.FullName);
  std::vector<Variant> values(best->Signature.Params.size(), Variant::Null());
  size_t next = 0;
  // Outputs are passed over without using up a value: for (A IN, B OUT, C IN) and the values 1, 2,
  // A gets 1 and C gets 2.
  for (size_t i = 0; i < values.size() && next < inputs.size(); ++i) {
    const TDBRoutineParam& p = best->Signature.Params[i];
    if (p.IsInput()) values[i] = ConvertValue(p.Type, inputs[next++], where.FullName, p.Name);
  }
  return Run(where, *best, std::move(values));
}

// The package may be given as SCHEMA.PACKAGE. Reading a variable counts as a use of the package,
// so it may run the initialisers first.
Variant TDBRoutineEngine::Variable(std::string_view package, std::string_view name) {
  std::string schema = SqlUpper(FConnection.SchemaName());
  std::string packageName = SqlUpper(package);
  if (size_t dot = packageName.find('.'); dot != std::string::npos) {
    schema = packageName.substr(0, dot);
    packageName = packageName.substr(dot + 1);
  }
  const std::string fullName = packageName + "." + SqlUpper(name);
  TCatalog& catalog = Catalog(schema);
  auto it = catalog.Packages.find(packageName);
  if (packageName.empty() || it == catalog.Packages.end())
    CompileError(fullName, "PLS-00201: identifier '" + packageName + "' must be declared");
  TPackageState& state = State(schema, it->second);
  auto value = state.Values.find(SqlUpper(name));
  if (value == state.Values.end())
    CompileError(fullName, "PLS-00302: component '" + SqlUpper(name) + "' must be declared");
  return value->second;
}

void TDBRoutineEngine::UndoScript() {
  try {
    FConnection.ExecSQL(std::string("ROLLBACK TO ") + Savepoint);
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it has to be released
    // as well.
    FConnection.ExecSQL(std::string("RELEASE ") + Savepoint);
  } catch (const EDBDriverError&) {
    // The engine already rolled the whole transaction back (and the
    // savepoint with it): nothing of the script is left to undo.
  }
}

// Executes the body statement by statement; values holds one entry per parameter, in the order of
// the signature. The script takes effect as a whole or its database changes are undone.
TDBCallResult TDBRoutineEngine::Run(const TResolved& where, const TDBRoutineDef& routine,
                                    std::vector<Variant> values) {
  using K = TDBScriptStatement::TKind;
  const std::string name = routine.Signature.FullName();
  // The routine's own package is initialised before the savepoint is set, so a later failure of
  // the script does not undo what the initialisers did.
  TPackageState* state = where.Package && !where.Package->Name.empty() ? &State(where.Schema, *where.Package) : nullptr;
  TCallFrame frame(*this, where.Schema, where.Package, state, name);
  frame.Signature = &routine.Signature;
  frame.Values = std::move(values);
  // Stays null for a procedure, whose RETURN then only ends the body.
  const TDBRoutineParam* result = nullptr;
  for (const TDBRoutineParam& p : routine.Signature.Params)
    if (p.Direction == TDBParamDirection::pdResult) result = &p;

  FConnection.ExecSQL(std::string("SAVEPOINT ") + Savepoint);
  try {
    for (const TDBScriptStatement& s : routine.Body) {
      if (s.Kind == K::skNull) continue;
      if (s.Kind == K::skSql) {
        frame.PrepareBound(s, s.Sql)->ExecuteDeferred();
      } else if (s.Kind == K::skAssign) {
        frame.Assign(s.Targets[0], frame.Evaluate(s));
      } else if (s.Kind == K::skSelectInto) {
        auto cursor = DBOpenCursor(frame.PrepareBound(s, s.Sql));
        if (!cursor->Next())
          throw EDBDriverError(name, OraMessage(ora::NoDataFound, "no data found"), ora::NoDataFound);
        if (cursor->ColumnCount() != static_cast<int>(s.Targets.size()))
          CompileError(name, "PL/SQL: ORA-00947: not enough values");
        // The row is copied before the second Next, which moves the cursor on. The targets are
        // assigned only after both row checks, so a failed fetch leaves them unchanged.
        std::vector<Variant> row;
        for (int i = 0; i < cursor->ColumnCount(); ++i) row.push_back(cursor->Value(i));
        if (cursor->Next())
          throw EDBDriverError(name, OraMessage(ora::TooManyRows, "exact fetch returns more than requested number of rows"),
                               ora::TooManyRows);
        for (size_t i = 0; i < row.size(); ++i) frame.Assign(s.Targets[i], row[i]);
      } else if (s.Kind == K::skOpen) {
        const TDBRoutineParam* p = routine.Signature.FindParam(s.Targets[0]);
        if (!p || p->Type != TDBType::dtCursor)
          CompileError(name, "PLS-00201: cursor parameter '" + s.Targets[0] + "' must be declared");
        frame.Cursors.emplace_back(p->Name, DBOpenCursor(frame.PrepareBound(s, s.Sql)));
      } else if (s.Kind == K::skReturn) {
        if (result && result->Type == TDBType::dtCursor)
          frame.Cursors.emplace_back(result->Name, DBOpenCursor(frame.PrepareBound(s, s.Sql)));
        else if (result)
          frame.Values[result - routine.Signature.Params.data()] =
              ConvertValue(result->Type, frame.Evaluate(s), name, result->Name);
        // Leaves the statement loop, not just this branch. The savepoint is still released below.
        break;
      }
    }
    // Inside the guard: a data change sent with the release fails there.
    FConnection.ExecSQL(std::string("RELEASE ") + Savepoint);
  } catch (const EDBDriverError& e) {
    // Closes the script's cursors before the rollback, so that none is still open on data about to
    // be undone.
    frame.Cursors.clear();
    // Only database changes are undone. Values already assigned to package variables stay, since
    // they live in memory.
    UndoScript();
    // Errors raised under the routine's own name, such as a failed conversion, pass unchanged.
    // Others get the routine's name put on a line before their context, so the message tells which
    // routine was running.
    if (e.Context() == name) throw;
    throw EDBDriverError(name + "\r\n" + e.Context(), e.DriverMessage(), e.ErrorCode());
  } catch (...) {
    frame.Cursors.clear();
    UndoScript();
    throw;
  }

  TDBCallResult out;
  out.SetRoutineName(name);
  for (size_t i = 0; i < routine.Signature.Params.size(); ++i) {
    const TDBRoutineParam& p = routine.Signature.Params[i];
    // An output that was never assigned is returned as NULL, or as the passed value if it is IN
    // OUT.
    if (p.IsOutput() && p.Type != TDBType::dtCursor) out.SetValue(p.Name, frame.Values[i]);
  }
  // Ownership of the open cursors passes to the result, so the caller can read them after the
  // routine has ended. A cursor output that was never opened has no entry.
  for (auto& [cursorName, cursor] : frame.Cursors) out.SetCursor(cursorName, std::move(cursor));
  return out;
}
