/*
 * Cuts a text held in memory into tokens with a state machine. A begin call resets the state and
 * loads the input; nextToken then skips blanks and comments and lets the current condition decide
 * what the next bytes may be. Inside the loop a type of -1 means that bytes were consumed without
 * giving a token, so scanning goes on. The bytes of the last token stay in text_, which makeToken
 * reads, so a token record has to be made before the next call to nextToken.
 */
#include "game/scripting/Scanner.h"

#include "game/utils/Strings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace scripting
{

namespace
{

// Plain ASCII ranges, independent of the locale; an underscore or a byte above 127 is not a
// letter.
bool isLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Form feed and vertical tab are deliberately not whitespace.
bool isSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// The table is indexed by the enum value, so both must keep the same order. It ends at EXPRESSION,
// so MINUSUNARY gets the fallback text.
const char* tokenTypeName(int32_t type)
{
  static const char* const names[] = {"END",          "INVALID",     "TRIGGERNAME", "EVENTIDENTIFIER",
                                      "CONDITIONS",   "ACTIONS",     "PLUS",        "MINUS",
                                      "TIMES",        "SLASH",       "PERCENT",     "LPAREN",
                                      "RPAREN",       "SEMICOLON",   "COMMA",       "PERIOD",
                                      "EQUAL",        "DOUBLEEQUAL", "NEQUAL",      "LESS",
                                      "GREATER",      "LEQ",         "GEQ",         "COLON",
                                      "LCPAREN",      "RCPAREN",     "DOUBLEAND",   "IDENTIFIER",
                                      "QUOTEDSTRING", "FLOATNUMBER", "INTNUMBER",   "EXPRESSION"};
  if (type < 0 || type > EXPRESSION)
    return "[Unknown DebugTokenType]";
  return names[type];
}

std::string tokenDisplayName(int32_t type)
{
  static const char* const names[] = {"end",
                                      "invalid",
                                      "triggerName",
                                      "eventIdentifier",
                                      "conditions",
                                      "actions",
                                      "+",
                                      "-",
                                      "*",
                                      "/",
                                      "%",
                                      "(",
                                      ")",
                                      ";",
                                      ",",
                                      ".",
                                      "=",
                                      "==",
                                      "!=",
                                      "<",
                                      ">",
                                      "<=",
                                      ">=",
                                      ":",
                                      "{",
                                      "}",
                                      "&&",
                                      "identifier",
                                      "quotedString",
                                      "floatNumber",
                                      "intNumber",
                                      "expression",
                                      "minusUnary"};
  // This table also covers MINUSUNARY; a type of 33 would give "unrecognisedTokenType33".
  if (type < 0 || type > MINUSUNARY)
  {
    std::string name = "unrecognisedTokenType";
    name += std::to_string(type);
    return name;
  }
  return names[type];
}

// Leaves input_ alone; the two begin functions replace it themselves.
void Scanner::reset()
{
  pos_ = 0;
  condition_ = ScanCondition::Initial;
  saved_ = ScanCondition::Initial;
  text_.clear();
  line_ = 1;
  column_ = 0;
  readError_.clear();
}

void Scanner::beginScanText(const char* text)
{
  reset();
  // A null text scans as an empty one, so the first token is END.
  input_.assign(text != nullptr ? text : "");
}

bool Scanner::beginScanFile(std::FILE* file)
{
  reset();
  input_.clear();
  if (file == nullptr)
  {
    readError_ = "no file";
    return false;
  }
  try
  {
    char block[16384];
    for (;;)
    {
      const std::size_t got = std::fread(block, 1, sizeof block, file);
      input_.append(block, got);
      // A short block means either the end of the file or a read error; ferror tells them apart
      // after the loop.
      if (got < sizeof block)
        break;
    }
  }
  catch (const std::bad_alloc&)
  {
    // Clearing alone may keep the large buffer, so the memory is given back as well.
    input_.clear();
    input_.shrink_to_fit();
    readError_ = "out of memory";
    return false;
  }
  if (std::ferror(file) != 0)
  {
    // The part already read is dropped, so a script cut off by an error is not scanned as if it
    // were whole.
    input_.clear();
    readError_ = "read error";
    return false;
  }
  return true;
}

// With the input empty and the position at 0, nextToken returns END. Line, column and readError
// keep their last values.
void Scanner::endScan()
{
  input_.clear();
  input_.shrink_to_fit();
  pos_ = 0;
}

void Scanner::consume(std::size_t n)
{
  for (std::size_t i = 0; i < n; ++i)
  {
    if (input_[pos_ + i] == '\n')
    {
      ++line_;
      column_ = 0;
    }
    else
    {
      ++column_;
    }
  }
  pos_ += n;
}

bool Scanner::startsWith(const char* word) const
{
  const std::size_t n = std::strlen(word);
  // Near the end of the input, compare sees fewer than n bytes and reports a mismatch, so callers
  // need no length check of their own.
  return input_.compare(pos_, n, word) == 0 && input_.size() - pos_ >= n;
}

std::size_t Scanner::identifierLength() const
{
  // Digits may follow but not lead: "a1" has length 2, "1a" has length 0.
  if (!isLetter(input_[pos_]))
    return 0;
  std::size_t end = pos_ + 1;
  while (end < input_.size() && (isLetter(input_[end]) || isDigit(input_[end])))
    ++end;
  return end - pos_;
}

std::size_t Scanner::quotedStringLength() const
{
  // The string runs to the last double quote that can close it: every double quote inside must
  // follow a backslash, so the first one that does not is the last possible end.
  std::size_t close = 0;
  // For the six bytes "a\"b" with pos_ at 0, the quote at 3 follows a backslash and is only
  // remembered, and the one at 5 ends the search, giving length 6. Without a later quote, the
  // remembered one closes the string.
  for (std::size_t i = pos_ + 1; i < input_.size(); ++i)
  {
    if (input_[i] != '"')
      continue;
    close = i;
    if (input_[i - 1] != '\\' || i - 1 == pos_)
      break;
  }
  // The closing quote lies after pos_, so 0 is free to mean that none was found.
  return close == 0 ? 0 : close - pos_ + 1;
}

int32_t Scanner::token(int32_t type, std::size_t length)
{
  text_.resize(length);
  // The copy must come before consume, which moves pos_ past the token.
  std::memcpy(text_.data(), input_.data() + pos_, length);
  consume(length);
  return type;
}

// Takes exactly one byte, so the scan moves on even over input it can't read.
int32_t Scanner::invalidByte()
{
  text_.assign(1, input_[pos_]);
  consume(1);
  return INVALID;
}

// Needs pos_ on a byte that starts neither blanks nor a comment; nextToken has skipped those.
int32_t Scanner::expressionToken()
{
  const char c = input_[pos_];
  if (isLetter(c))
  {
    const std::size_t n = identifierLength();
    // The whole identifier must match, so "triggers" is still an ordinary IDENTIFIER.
    if (n == 7 && input_.compare(pos_, 7, "trigger") == 0)
    {
      text_.assign("trigger");
      consume(n);
      condition_ = ScanCondition::TriggerOpen;
      return -1;
    }
    return token(IDENTIFIER, n);
  }
  if (isDigit(c))
  {
    std::size_t end = pos_;
    while (end < input_.size() && isDigit(input_[end]))
      ++end;
    // The point belongs to the number only when a digit follows: "1.5" is one FLOATNUMBER, while
    // "1." gives INTNUMBER and then PERIOD.
    if (end + 1 < input_.size() && input_[end] == '.' && isDigit(input_[end + 1]))
    {
      end += 1;
      while (end < input_.size() && isDigit(input_[end]))
        ++end;
      return token(FLOATNUMBER, end - pos_);
    }
    return token(INTNUMBER, end - pos_);
  }
  if (c == '"')
  {
    const std::size_t n = quotedStringLength();
    // A quote that can't be closed is one invalid byte, and the text after it is scanned as
    // ordinary tokens.
    return n == 0 ? invalidByte() : token(QUOTEDSTRING, n);
  }
  static const struct
  {
    const char* text;
    int32_t type;
  } pairs[] = {{"==", DOUBLEEQUAL}, {"!=", NEQUAL}, {"<=", LEQ}, {">=", GEQ}, {"&&", DOUBLEAND}};
  // Pairs are tried before single characters; otherwise "<=" would come out as LESS and EQUAL.
  for (const auto& pair : pairs)
  {
    if (startsWith(pair.text))
      return token(pair.type, 2);
  }
  switch (c)
  {
  case '+':
    return token(PLUS, 1);
  case '-':
    return token(MINUS, 1);
  case '*':
    return token(TIMES, 1);
  case '/':
    return token(SLASH, 1);
  case '%':
    return token(PERCENT, 1);
  case '(':
    return token(LPAREN, 1);
  case ')':
    return token(RPAREN, 1);
  case ';':
    return token(SEMICOLON, 1);
  case ',':
    return token(COMMA, 1);
  case '.':
    return token(PERIOD, 1);
  case '=':
    return token(EQUAL, 1);
  case '<':
    return token(LESS, 1);
  case '>':
    return token(GREATER, 1);
  case ':':
    return token(COLON, 1);
  case '{':
    return token(LCPAREN, 1);
  case '}':
    return token(RCPAREN, 1);
  default:
    // A lone "!" or "&" ends up here, since they are known only as parts of a pair.
    return invalidByte();
  }
}

int32_t Scanner::nextToken()
{
  for (;;)
  {
    // Checked on each pass, because the code below reads input_[pos_] and the previous pass may
    // have consumed the last byte.
    if (pos_ >= input_.size())
    {
      text_.clear();
      return END;
    }
    if (condition_ == ScanCondition::LineComment)
    {
      const std::size_t end = input_.find('\n', pos_);
      // The line feed belongs to the comment; a comment on the last line takes what is left.
      consume(end == std::string::npos ? input_.size() - pos_ : end + 1 - pos_);
      condition_ = saved_;
      continue;
    }
    if (condition_ == ScanCondition::BlockComment)
    {
      const std::size_t end = input_.find("*/", pos_);
      consume(end == std::string::npos ? input_.size() - pos_ : end + 2 - pos_);
      condition_ = saved_;
      continue;
    }

    const char c = input_[pos_];
    if (isSpace(c))
    {
      std::size_t end = pos_;
      while (end < input_.size() && isSpace(input_[end]))
        ++end;
      consume(end - pos_);
      continue;
    }
    // Comments may stand between tokens in any condition. A "//" inside a quoted string is not
    // seen here, because the string is taken whole as one token.
    if (startsWith("//") || startsWith("/*"))
    {
      // One saved condition is enough, as comments don't nest.
      saved_ = condition_;
      condition_ = input_[pos_ + 1] == '/' ? ScanCondition::LineComment : ScanCondition::BlockComment;
      consume(2);
      continue;
    }

    // Moves to the next condition on one expected byte; anything else is one invalid byte.
    auto punctuation = [&](char expected, ScanCondition next) -> int32_t
    {
      // The condition stays as it was, so the expected byte is still accepted after some invalid
      // ones.
      if (c != expected)
        return invalidByte();
      consume(1);
      condition_ = next;
      return -1;
    };
    int32_t type = -1;
    // For trigger("t", a) { conditions = { return x } actions = { b } } the reader gets
    // TRIGGERNAME, EVENTIDENTIFIER, CONDITIONS, IDENTIFIER, ACTIONS, IDENTIFIER, RCPAREN; the
    // other words and punctuation only move the condition.
    switch (condition_)
    {
    case ScanCondition::Conditions:
    case ScanCondition::Actions:
      if (c == '}')
      {
        // The brace closing a block gives no token; only the one closing the trigger body is
        // reported, as RCPAREN.
        consume(1);
        condition_ = ScanCondition::TriggerBody;
        break;
      }
      type = expressionToken();
      break;
    case ScanCondition::Initial:
      type = expressionToken();
      break;
    case ScanCondition::TriggerOpen:
      type = punctuation('(', ScanCondition::TriggerName);
      break;
    case ScanCondition::TriggerName:
      if (c == '"')
      {
        const std::size_t n = quotedStringLength();
        // The condition doesn't change here; the comma after the name is what moves on to the
        // events.
        type = n == 0 ? invalidByte() : token(TRIGGERNAME, n);
      }
      else
      {
        type = punctuation(',', ScanCondition::EventName);
      }
      break;
    case ScanCondition::EventName:
      if (const std::size_t n = identifierLength(); n > 0)
      {
        type = token(EVENTIDENTIFIER, n);
        condition_ = ScanCondition::EventSeparator;
      }
      else
      {
        type = invalidByte();
      }
      break;
    case ScanCondition::EventSeparator:
      // A comma goes back to EventName, so a trigger can list several events before its ")".
      type = c == ')' ? punctuation(')', ScanCondition::TriggerBodyOpen)
                      : punctuation(',', ScanCondition::EventName);
      break;
    case ScanCondition::TriggerBodyOpen:
      type = punctuation('{', ScanCondition::TriggerBody);
      break;
    case ScanCondition::TriggerBody:
      if (startsWith("conditions"))
      {
        type = token(CONDITIONS, 10);
        condition_ = ScanCondition::ConditionsAssign;
      }
      else if (startsWith("actions"))
      {
        type = token(ACTIONS, 7);
        condition_ = ScanCondition::ActionsAssign;
      }
      else if (c == '}')
      {
        type = token(RCPAREN, 1);
        condition_ = ScanCondition::Initial;
      }
      else
      {
        type = invalidByte();
      }
      break;
    case ScanCondition::ConditionsAssign:
      type = punctuation('=', ScanCondition::ConditionsOpen);
      break;
    case ScanCondition::ConditionsOpen:
      type = punctuation('{', ScanCondition::ConditionsReturn);
      break;
    case ScanCondition::ConditionsReturn:
      if (startsWith("return"))
      {
        // The word is swallowed, so the next token is already part of the condition's expression.
        consume(6);
        condition_ = ScanCondition::Conditions;
      }
      else
      {
        type = invalidByte();
      }
      break;
    case ScanCondition::ActionsAssign:
      type = punctuation('=', ScanCondition::ActionsOpen);
      break;
    case ScanCondition::ActionsOpen:
      type = punctuation('{', ScanCondition::Actions);
      break;
    // Both are dealt with at the top of the loop and are listed to complete the switch.
    case ScanCondition::LineComment:
    case ScanCondition::BlockComment:
      break;
    }
    // INVALID is not negative, so bad bytes do reach the caller; only -1 loops.
    if (type >= 0)
      return type;
  }
}

// The caller passes the type that nextToken has just returned; another type would read text_ in
// the wrong way.
Token Scanner::makeToken(int32_t type) const
{
  Token out;
  out.type = type;
  switch (type)
  {
  case IDENTIFIER:
    out.text = text_;
    break;
  case QUOTEDSTRING:
  case TRIGGERNAME:
    // The text still has its quotes and backslashes at this point.
    out.text = z2d::utils::unescapeQuoted(text_.c_str());
    break;
  case FLOATNUMBER:
    out.value = std::strtod(text_.c_str(), nullptr);
    break;
  case INTNUMBER:
    // Beyond 64 bits the value saturates rather than wrapping.
    out.value = static_cast<double>(std::strtoll(text_.c_str(), nullptr, 10));
    break;
  // Punctuation and keywords are told by their type alone, so text stays empty and value 0.
  default:
    break;
  }
  return out;
}

} // namespace scripting
