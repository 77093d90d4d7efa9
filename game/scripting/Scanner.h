// The scanner of the scripting language: turns trigger-script files and command texts into tokens.
// Much of the trigger syntax lives here, in start conditions: the words and punctuation of a trigger
// head and of its two blocks are consumed, so readers see a short stream of tokens.
//
// Each scan is an object of its own, so a command text can be scanned while a script is being read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace scripting
{

// Token types; the numbers and names appear in parse messages.
enum DebugTokenType : int32_t
{
  END = 0,
  INVALID = 1,
  TRIGGERNAME = 2,
  EVENTIDENTIFIER = 3,
  CONDITIONS = 4,
  ACTIONS = 5,
  PLUS = 6,
  MINUS = 7,
  TIMES = 8,
  SLASH = 9,
  PERCENT = 10,
  LPAREN = 11,
  RPAREN = 12,
  SEMICOLON = 13,
  COMMA = 14,
  PERIOD = 15,
  EQUAL = 16,
  DOUBLEEQUAL = 17,
  NEQUAL = 18,
  LESS = 19,
  GREATER = 20,
  LEQ = 21,
  GEQ = 22,
  COLON = 23,
  LCPAREN = 24,
  RCPAREN = 25,
  DOUBLEAND = 26,
  IDENTIFIER = 27,
  QUOTEDSTRING = 28,
  FLOATNUMBER = 29,
  INTNUMBER = 30,
  // Never scanned: a node already built inside the expression parser.
  EXPRESSION = 31,
  // Never scanned: the expression parser's unary minus.
  MINUSUNARY = 32
};

// The upper-case name of a token type ("[Unknown DebugTokenType]" above 31).
const char* tokenTypeName(int32_t type);
// The name the expression parser uses in its messages ("+", "identifier", ...).
std::string tokenDisplayName(int32_t type);

enum class ScanCondition : int32_t
{
  Initial = 0,
  LineComment = 1,
  BlockComment = 2,
  TriggerOpen = 3,
  TriggerName = 4,
  EventName = 5,
  EventSeparator = 6,
  TriggerBodyOpen = 7,
  TriggerBody = 8,
  ConditionsAssign = 9,
  ConditionsOpen = 10,
  ConditionsReturn = 11,
  Conditions = 12,
  ActionsAssign = 13,
  ActionsOpen = 14,
  Actions = 15
};

// One token as the parsers consume it.
struct Token
{
  int32_t type = END;
  // IDENTIFIER: the identifier; QUOTEDSTRING (and TRIGGERNAME): the decoded text; else empty.
  std::string text;
  // FLOATNUMBER, INTNUMBER: the number; else 0.
  double value = 0.0;
};

class Scanner
{
public:
  Scanner() = default;
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Scans a copy of the text up to its first zero byte.
  void beginScanText(const char* text);
  // Reads the open file whole (the caller keeps and closes it) and scans it. False, with nothing to
  // scan and readError() telling why, when the file cannot be read into memory.
  bool beginScanFile(std::FILE* file);
  // The next token type, skipping whitespace and comments; END at the end, and on every call after.
  int32_t nextToken();
  // Drops the input.
  void endScan();

  // The exact bytes of the last token (quoted strings with their quotes and escapes).
  const std::string& tokenText() const { return text_; }
  // The position after the last scanned run: line from 1, 1-based byte column of its last byte (0
  // after a line feed).
  int32_t scanLine() const { return line_; }
  int32_t scanColumn() const { return column_; }
  ScanCondition condition() const { return condition_; }
  const std::string& readError() const { return readError_; }

  // The token record of the last scanned token of the given type.
  Token makeToken(int32_t type) const;

private:
  void reset();
  // Consumes n bytes from the current position, moving line and column.
  void consume(std::size_t n);
  // Length of the identifier starting here (0 when none).
  std::size_t identifierLength() const;
  // Length of the quoted string starting here (0 when it cannot be closed).
  std::size_t quotedStringLength() const;
  bool startsWith(const char* word) const;
  // One token of the expression set, or -1 when the run gave none (moved condition or invalid).
  int32_t expressionToken();
  int32_t invalidByte();
  int32_t token(int32_t type, std::size_t length);

  std::string input_;
  std::size_t pos_ = 0;
  ScanCondition condition_ = ScanCondition::Initial;
  ScanCondition saved_ = ScanCondition::Initial;
  std::string text_;
  int32_t line_ = 1;
  int32_t column_ = 0;
  std::string readError_;
};

} // namespace scripting
