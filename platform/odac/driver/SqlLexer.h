// Splits SQL text into tokens without losing the text between them, so that
// the translation and script steps can change single tokens and keep the
// rest of a statement as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class TSqlTokenKind {
  tkIdent,        // NAME, X$TEMP_ID (also keywords)
  tkQuotedIdent,  // "Name"
  tkString,       // 'text' with '' inside
  tkNumber,
  tkBind,         // :NAME
  tkSymbol,       // ( ) , ; . := || and single operator characters
  tkMacro,        // &NAME
};

struct TSqlToken {
  TSqlTokenKind Kind;
  size_t Pos;  // offset in the text
  size_t Len;
  int Depth;   // parenthesis depth; a "(" and its ")" have the outer depth

  bool Is(TSqlTokenKind kind) const { return Kind == kind; }
};

class TSqlLexer {
 public:
  // Comments and blanks are skipped (they stay in the text). Raises
  // EDBDriverError for an unterminated string or comment.
  explicit TSqlLexer(std::string_view text);

  std::string_view Text() const { return FText; }
  const std::vector<TSqlToken>& Tokens() const { return FTokens; }
  size_t Count() const { return FTokens.size(); }
  const TSqlToken& operator[](size_t i) const { return FTokens[i]; }

  std::string_view TextOf(const TSqlToken& t) const { return FText.substr(t.Pos, t.Len); }
  std::string_view TextOf(size_t i) const { return TextOf(FTokens[i]); }
  // The bind or macro name without its ":" or "&", upper-cased.
  std::string NameOf(size_t i) const;
  // Identifier (or keyword) test, letter case ignored.
  bool IsWord(size_t i, std::string_view word) const;
  bool IsSymbol(size_t i, std::string_view symbol) const;
  // The source text from token first up to (not including) token last.
  std::string_view Slice(size_t first, size_t last) const;

 private:
  std::string_view FText;
  std::vector<TSqlToken> FTokens;
};

std::string SqlUpper(std::string_view s);  // ASCII upper case, for names
bool SqlSameName(std::string_view a, std::string_view b);
