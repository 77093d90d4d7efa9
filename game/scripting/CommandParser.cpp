#include "game/scripting/CommandParser.h"

#include "game/utils/Strings.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace scripting
{

namespace
{

enum class TokenType
{
  End,
  Invalid,
  LParen,
  RParen,
  Semicolon,
  Comma,
  Identifier,
  QuotedString,
  FloatNumber,
  IntNumber,
};

// The token's name in parse messages.
const char* typeName(TokenType type)
{
  switch (type)
  {
  case TokenType::End:
    return "END";
  case TokenType::Invalid:
    return "INVALID";
  case TokenType::LParen:
    return "LPAREN";
  case TokenType::RParen:
    return "RPAREN";
  case TokenType::Semicolon:
    return "SEMICOLON";
  case TokenType::Comma:
    return "COMMA";
  case TokenType::Identifier:
    return "IDENTIFIER";
  case TokenType::QuotedString:
    return "QUOTEDSTRING";
  case TokenType::FloatNumber:
    return "FLOATNUMBER";
  case TokenType::IntNumber:
    return "INTNUMBER";
  }
  return "[Unknown DebugTokenType]";
}

// The token's name inside expression messages.
const char* displayName(TokenType type)
{
  switch (type)
  {
  case TokenType::End:
    return "end";
  case TokenType::Invalid:
    return "invalid";
  case TokenType::LParen:
    return "(";
  case TokenType::RParen:
    return ")";
  case TokenType::Semicolon:
    return ";";
  case TokenType::Comma:
    return ",";
  case TokenType::Identifier:
    return "identifier";
  case TokenType::QuotedString:
    return "quotedString";
  case TokenType::FloatNumber:
    return "floatNumber";
  case TokenType::IntNumber:
    return "intNumber";
  }
  return "unrecognisedTokenType";
}

struct Token
{
  TokenType type = TokenType::End;
  std::string text;
  double value = 0.0;
};

bool isLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Scans the tokens of a command text, keeping the line and the 1-based byte column of the last
// byte consumed (0 right after a line feed).
class Scanner
{
public:
  explicit Scanner(std::string_view text) : input(text) {}

  int line() const { return currentLine; }
  int column() const { return currentColumn; }

  Token next()
  {
    std::size_t blanks = 0;
    while (position + blanks < input.size() && isBlank(input[position + blanks]))
      ++blanks;
    consume(blanks);
    if (position >= input.size())
      return {};

    const char c = input[position];
    const std::size_t start = position;
    Token token;
    if (isLetter(c))
    {
      std::size_t end = start + 1;
      while (end < input.size() && (isLetter(input[end]) || isDigit(input[end])))
        ++end;
      token.type = TokenType::Identifier;
      token.text = std::string(input.substr(start, end - start));
      consume(end - start);
      return token;
    }
    if (isDigit(c))
      return number();
    if (c == '"')
    {
      std::size_t length = quotedLength();
      if (length > 0)
      {
        token.type = TokenType::QuotedString;
        token.text = z2d::utils::unescapeQuoted(std::string(input.substr(start, length)).c_str());
        consume(length);
        return token;
      }
    }
    switch (c)
    {
    case '(':
      token.type = TokenType::LParen;
      break;
    case ')':
      token.type = TokenType::RParen;
      break;
    case ';':
      token.type = TokenType::Semicolon;
      break;
    case ',':
      token.type = TokenType::Comma;
      break;
    default:
      token.type = TokenType::Invalid;
      break;
    }
    consume(1);
    return token;
  }

private:
  void consume(std::size_t count)
  {
    for (std::size_t i = 0; i < count; ++i)
    {
      if (input[position + i] == '\n')
      {
        ++currentLine;
        currentColumn = 0;
      }
      else
      {
        ++currentColumn;
      }
    }
    position += count;
  }

  // Digits, or digits, a point and digits.
  Token number()
  {
    std::size_t end = position;
    while (end < input.size() && isDigit(input[end]))
      ++end;
    Token token;
    token.type = TokenType::IntNumber;
    if (end + 1 < input.size() && input[end] == '.' && isDigit(input[end + 1]))
    {
      ++end;
      while (end < input.size() && isDigit(input[end]))
        ++end;
      token.type = TokenType::FloatNumber;
    }
    const std::string digits(input.substr(position, end - position));
    token.value = token.type == TokenType::FloatNumber
                      ? std::strtod(digits.c_str(), nullptr)
                      : static_cast<double>(std::strtoll(digits.c_str(), nullptr, 10));
    consume(end - position);
    return token;
  }

  // The length of the longest quoted string starting here, 0 when no quote closes it. Inside, an
  // item is a backslash with any byte but a line feed, or any byte but a quote; a backslash may
  // also stand alone, so an escaped quote can close the string when nothing later does.
  std::size_t quotedLength() const
  {
    const std::size_t n = input.size();
    std::vector<bool> reachable(n + 2, false);
    std::size_t longest = 0;
    reachable[position + 1] = true;
    for (std::size_t p = position + 1; p < n; ++p)
    {
      if (!reachable[p])
        continue;
      if (input[p] == '"')
      {
        longest = p + 1 - position;
        continue;
      }
      reachable[p + 1] = true;
      if (input[p] == '\\' && p + 1 < n && input[p + 1] != '\n')
        reachable[p + 2] = true;
    }
    return longest;
  }

  std::string_view input;
  std::size_t position = 0;
  int currentLine = 1;
  int currentColumn = 0;
};

std::unique_ptr<Expr> parseParameter(const std::vector<Token>& tokens, std::string& error)
{
  if (tokens.size() == 1)
  {
    const Token& token = tokens.front();
    switch (token.type)
    {
    case TokenType::Identifier:
      return std::make_unique<VariableExpr>(token.text);
    case TokenType::QuotedString:
      return std::make_unique<StringExpr>(token.text);
    case TokenType::FloatNumber:
    case TokenType::IntNumber:
      return std::make_unique<FloatExpr>(token.value);
    default:
      error = std::string("While parsing Command: Can't parse expression: unexpected operator ") +
              displayName(token.type);
      return nullptr;
    }
  }
  error = "While parsing Command: Can't parse expression: unsupported expression";
  return nullptr;
}

// One statement: a name, "(", parameters separated by commas, ")". Reading goes on after an error;
// the last error is the one reported.
std::unique_ptr<Command> parseStatement(const std::vector<Token>& tokens, std::string& error)
{
  enum class State
  {
    ExpectName,
    ExpectOpen,
    InParameters,
    AfterClose,
  };
  State state = State::ExpectName;
  std::vector<std::unique_ptr<Expr>> parameters;
  std::vector<Token> current;
  int depth = 0;

  auto finishParameter = [&]()
  {
    if (auto parameter = parseParameter(current, error))
      parameters.push_back(std::move(parameter));
    current.clear();
  };

  for (const Token& token : tokens)
  {
    switch (state)
    {
    case State::ExpectName:
      if (token.type != TokenType::Identifier)
      {
        // Nothing after a bad first token can make a command, and the message names that token.
        error = std::string("Command: first token was ") + typeName(token.type) + ", not an identifier.";
        return std::make_unique<Command>(tokens.front().text, std::move(parameters));
      }
      state = State::ExpectOpen;
      break;
    case State::ExpectOpen:
      if (token.type == TokenType::LParen)
      {
        state = State::InParameters;
        current.clear();
        depth = 0;
      }
      else
      {
        error = "Command: Expected ( after identifier";
      }
      break;
    case State::InParameters:
      if (token.type == TokenType::RParen && depth == 0)
      {
        if (!current.empty())
          finishParameter();
        state = State::AfterClose;
      }
      else if (token.type == TokenType::Comma && depth == 0)
      {
        if (current.empty())
          parameters.push_back(std::make_unique<StringExpr>(std::string()));
        else
          finishParameter();
      }
      else
      {
        if (token.type == TokenType::LParen)
          ++depth;
        else if (token.type == TokenType::RParen)
          --depth;
        current.push_back(token);
      }
      break;
    case State::AfterClose:
      error = std::string("Command: had token ") + typeName(token.type) + " after the end.";
      break;
    }
  }
  return std::make_unique<Command>(tokens.front().text, std::move(parameters));
}

} // namespace

CommandList parseCommandList(ParserContext&, const std::string& text, std::string& error)
{
  error.clear();
  CommandList commands;
  // Like every scripting text, a command text ends at its first zero byte.
  Scanner scanner{std::string_view(text.c_str())};
  std::vector<Token> statement;

  auto endStatement = [&]()
  {
    if (statement.empty())
      return;
    std::string message;
    std::unique_ptr<Command> command = parseStatement(statement, message);
    if (message.empty())
      commands.push_back(std::move(command));
    else
      error = "Line " + std::to_string(scanner.line()) + ", col " + std::to_string(scanner.column()) + ": " +
              message;
    statement.clear();
  };

  for (;;)
  {
    Token token = scanner.next();
    if (token.type == TokenType::End)
    {
      endStatement();
      break;
    }
    if (token.type == TokenType::Semicolon)
      endStatement();
    else
      statement.push_back(std::move(token));
  }
  return commands;
}

} // namespace scripting
