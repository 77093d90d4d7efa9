// Cuts the text of a particle script or material file into tokens: words, quoted strings,
// variables, braces, colons and line breaks, with comments dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

enum class ScannedTokenKind
{
  OpenBrace,
  CloseBrace,
  Colon,
  Variable,
  Word,
  Quoted,
  LineBreak,
};

struct ScannedToken
{
  std::string text;
  std::string sourceName;
  ScannedTokenKind kind = ScannedTokenKind::Word;
  std::uint32_t line = 1;
};

using ScannedTokenList = std::vector<std::unique_ptr<ScannedToken>>;

class ScriptScanner
{
public:
  // Appends the tokens of the whole text to the list. Never fails: an unterminated quoted string at
  // the end is dropped with a message on standard output.
  static void scanText(std::string_view text, const std::string& sourceName, ScannedTokenList& tokens);
};

} // namespace engine
