/*
 * Scans a statement once, in the constructor, and records each token as an offset, a length and a
 * bracket depth; no text is copied. The lexer only views the caller's buffer, so that buffer must
 * stay alive and unchanged for as long as the lexer is used. Scanning either reaches the end of
 * the text or raises an error, so a constructed lexer has a complete token list. The query methods
 * then cut token text out of the buffer on demand and fold letter case only while comparing, which
 * leaves the spelling of the statement untouched.
 */
#include "SqlLexer.h"

#include <cctype>

#include "DBDriver.h"

namespace {

// Bytes from 0x80 up count as letters, so a name written in UTF-8 stays one token instead of
// falling apart into single bytes. The parameter is unsigned char because isalpha is undefined for
// negative values and a signed char would never reach 0x80.
bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// Digits, "$" and "#" are accepted only after the first character: X$TEMP_ID is one identifier,
// while a leading "$" becomes a symbol.
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

[[noreturn]] void LexError(std::string_view text, const char* what) {
  // The error holds its own copy of the whole statement, so it does not depend on the caller's
  // buffer while it travels up; the offset of the failure is not passed on.
  throw EDBDriverError(std::string(text), what, ora::CompilationError);
}

}  // namespace

std::string SqlUpper(std::string_view s) {
  std::string r(s);
  // Works byte by byte, so the result has the length of the input. The cast to unsigned char is
  // needed because toupper is undefined for negative char values.
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool SqlSameName(std::string_view a, std::string_view b) {
  // Case folding here never changes a length, so names of different sizes are told apart without
  // comparing their letters; the loop below relies on equal sizes when it indexes b.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

TSqlLexer::TSqlLexer(std::string_view text) : FText(text) {
  const size_t n = text.size();
  size_t i = 0;
  int depth = 0;
  // The length is taken from the current i, which is captured by reference, so every branch must
  // move i past the token before it calls add.
  auto add = [&](TSqlTokenKind kind, size_t start, int tokenDepth) {
    FTokens.push_back({kind, start, i - start, tokenDepth});
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t start = i;
    if (std::isspace(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) LexError(text, "unterminated comment");
      i = end + 2;
    } else if (c == '\'') {
      // A doubled quote stands for one quote inside the string and does not end it: 'it''s' is a
      // single token of 7 characters. The token keeps its quotes and the doubling as written.
      for (++i;; ++i) {
        if (i >= n) LexError(text, "quoted string not properly terminated");
        if (text[i] == '\'') {
          if (i + 1 < n && text[i + 1] == '\'') { ++i; continue; }
          ++i;
          break;
        }
      }
      add(TSqlTokenKind::tkString, start, depth);
    } else if (c == '"') {
      const size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) LexError(text, "quoted identifier not properly terminated");
      i = end + 1;
      add(TSqlTokenKind::tkQuotedIdent, start, depth);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
      // An exponent is taken only when a digit follows the "e", directly or after a sign. 1.5e-3
      // is one number, while in "2 e" or "2em" the letters are left to become an identifier.
      if (i < n && (text[i] == 'e' || text[i] == 'E') && i + 1 < n &&
          (std::isdigit(static_cast<unsigned char>(text[i + 1])) ||
           ((text[i + 1] == '+' || text[i + 1] == '-') && i + 2 < n &&
            std::isdigit(static_cast<unsigned char>(text[i + 2]))))) {
        // Skips the "e" and the character after it, which is either the sign or the first digit;
        // the loop below takes the digits that are left.
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      }
      add(TSqlTokenKind::tkNumber, start, depth);
    } else if (IsIdentStart(c)) {
      while (i < n && IsIdentChar(static_cast<unsigned char>(text[i]))) ++i;
      add(TSqlTokenKind::tkIdent, start, depth);
    } else if ((c == ':' || c == '&') && i + 1 < n && IsIdentStart(static_cast<unsigned char>(text[i + 1]))) {
      // Steps over the ":" or "&", which is not a name character and would stop the loop below at
      // once. The sign still belongs to the token, because start was set before it.
      ++i;
      while (i < n && IsIdentChar(static_cast<unsigned char>(text[i]))) ++i;
      add(c == ':' ? TSqlTokenKind::tkBind : TSqlTokenKind::tkMacro, start, depth);
    } else if (c == '(') {
      ++i;
      // The depth is raised only after the bracket is recorded, and for ")" it is lowered before.
      // In "f(a)" the depths are 0 for f, 0 for "(", 1 for a and 0 for ")", so a bracket pair can
      // be matched by equal depth.
      add(TSqlTokenKind::tkSymbol, start, depth++);
    } else if (c == ')') {
      ++i;
      // A ")" without an opening bracket leaves the depth at 0, so depths never become negative.
      if (depth > 0) --depth;
      add(TSqlTokenKind::tkSymbol, start, depth);
    } else {
      // Two-character operators are tried first, so that "<=" is not split into "<" and "=". At
      // the last character substr returns just that one, nothing matches and i moves by 1. Any
      // other character becomes a symbol of one byte, which keeps the loop moving; "(+)" therefore
      // gives three tokens.
      const std::string_view two = text.substr(i, 2);
      i += (two == ":=" || two == "||" || two == "<>" || two == "!=" || two == "<=" || two == ">=" || two == "=>")
               ? 2 : 1;
      add(TSqlTokenKind::tkSymbol, start, depth);
    }
  }
}

// Drops the first character without looking at the token's kind, so it suits only bind and macro
// tokens; a plain identifier would lose its first letter.
std::string TSqlLexer::NameOf(size_t i) const { return SqlUpper(TextOf(i).substr(1)); }

bool TSqlLexer::IsWord(size_t i, std::string_view word) const {
  // An index past the end answers false, so callers can look ahead without checking the count. A
  // quoted identifier never matches, even when its letters are the same, because its kind differs.
  return i < FTokens.size() && FTokens[i].Kind == TSqlTokenKind::tkIdent && SqlSameName(TextOf(i), word);
}

bool TSqlLexer::IsSymbol(size_t i, std::string_view symbol) const {
  return i < FTokens.size() && FTokens[i].Kind == TSqlTokenKind::tkSymbol && TextOf(i) == symbol;
}

std::string_view TSqlLexer::Slice(size_t first, size_t last) const {
  // An empty range, or one that starts past the last token, gives an empty view. Otherwise last
  // must not exceed Count(), as the token before it is read unchecked.
  if (first >= last || first >= FTokens.size()) return {};
  const TSqlToken& a = FTokens[first];
  const TSqlToken& b = FTokens[last - 1];
  // Runs from the start of the first token to the end of the last one, so comments and blanks
  // between them are included and those outside are not.
  return FText.substr(a.Pos, b.Pos + b.Len - a.Pos);
}
