/*
 * Splits script text into tokens in a single pass over its bytes. scanText() runs a state machine
 * that collects the current token in pending and looks back one byte through previous, which is
 * enough to recognise comments, escapes and paired line endings. Finished text goes to
 * TokenEmitter, which derives the kind from the text itself and appends the token. The line
 * counter runs along with the bytes in every state, so tokens after a comment or a long string
 * still carry the right line.
 */
#include "engine/particles/script/ScriptScanner.h"

#include <cstdio>

namespace engine
{

namespace
{

enum class ScanState
{
  Ready,
  LineComment,
  BlockComment,
  Word,
  Quoted,
  Variable,
  // One slash has been read at the start of a token; the next byte decides between a comment and a
  // word.
  SlashSeen,
};

bool scanIsBlank(int c)
{
  return c == ' ' || c == '\t';
}

bool scanIsLineBreak(int c)
{
  return c == '\n' || c == '\r';
}

// Classifies by the whole text: a brace or colon counts as such only when it is the entire token,
// while a dollar sign needs only to come first.
ScannedTokenKind scanKindOf(const std::string& text)
{
  if (text == "{")
    return ScannedTokenKind::OpenBrace;
  if (text == "}")
    return ScannedTokenKind::CloseBrace;
  if (text == ":")
    return ScannedTokenKind::Colon;
  if (!text.empty() && text.front() == '$')
    return ScannedTokenKind::Variable;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return ScannedTokenKind::Quoted;
  return ScannedTokenKind::Word;
}

class TokenEmitter
{
public:
  TokenEmitter(const std::string& sourceName, ScannedTokenList& tokens)
      : sourceName(sourceName), tokens(tokens)
  {
  }

  void emit(const std::string& text, std::uint32_t line)
  {
    ScannedTokenKind kind;
    if (text.size() == 1 && scanIsLineBreak(static_cast<unsigned char>(text[0])))
    {
      // Blank lines and comment-only lines collapse into the line break already there.
      if (!tokens.empty() && tokens.back()->kind == ScannedTokenKind::LineBreak)
        return;
      kind = ScannedTokenKind::LineBreak;
    }
    else
    {
      kind = scanKindOf(text);
    }
    auto token = std::make_unique<ScannedToken>();
    token->text = text;
    token->sourceName = sourceName;
    token->kind = kind;
    token->line = line;
    tokens.push_back(std::move(token));
  }

private:
  const std::string& sourceName;
  ScannedTokenList& tokens;
};

} // namespace

void ScriptScanner::scanText(std::string_view text, const std::string& sourceName, ScannedTokenList& tokens)
{
  TokenEmitter emitter(sourceName, tokens);
  ScanState state = ScanState::Ready;
  std::string pending;
  std::uint32_t line = 1;
  // No byte compares equal to -1, because bytes are widened through unsigned char to 0 to 255. The
  // first byte therefore has no predecessor.
  int previous = -1;

  for (const char byte : text)
  {
    const int c = static_cast<unsigned char>(byte);
    const int p = previous;
    switch (state)
    {
    case ScanState::Ready:
      if (p == '/' && c == '/')
      {
        pending.clear();
        state = ScanState::LineComment;
      }
      else if (p == '/' && c == '*')
      {
        pending.clear();
        state = ScanState::BlockComment;
      }
      else if (scanIsBlank(c))
      {
      }
      else if (scanIsLineBreak(c))
      {
        emitter.emit(std::string(1, byte), line);
      }
      else if (c == '"')
      {
        pending.assign(1, byte);
        state = ScanState::Quoted;
      }
      else if (c == '$')
      {
        pending.assign(1, byte);
        state = ScanState::Variable;
      }
      else
      {
        pending.assign(1, byte);
        // A brace or colon met here starts out as a word too, and scanKindOf() gives it its kind
        // when it is emitted.
        state = c == '/' ? ScanState::SlashSeen : ScanState::Word;
      }
      break;
    case ScanState::LineComment:
      // The line break that ends the comment belongs to it: no token for it.
      if (scanIsLineBreak(c))
        state = ScanState::Ready;
      break;
    case ScanState::BlockComment:
      if (c == '/' && p == '*')
        state = ScanState::Ready;
      break;
    case ScanState::SlashSeen:
      if (c == '/')
      {
        pending.clear();
        state = ScanState::LineComment;
        break;
      }
      if (c == '*')
      {
        pending.clear();
        state = ScanState::BlockComment;
        break;
      }
      // The slash was an ordinary character. It is already in pending, so the current byte is
      // handled as the next one of the word: "/tex" stays one token.
      state = ScanState::Word;
      [[fallthrough]];
    case ScanState::Word:
    case ScanState::Variable:
      if (scanIsBlank(c))
      {
        emitter.emit(pending, line);
        state = ScanState::Ready;
      }
      else if (scanIsLineBreak(c) || c == ':' || c == '{' || c == '}')
      {
        // These characters end a word without a blank and are tokens themselves: "system{" gives
        // "system" and "{". Slashes are not among them, so "a//b" remains one word.
        emitter.emit(pending, line);
        emitter.emit(std::string(1, byte), line);
        state = ScanState::Ready;
      }
      else
      {
        pending.push_back(byte);
      }
      break;
    case ScanState::Quoted:
      if (c == '\\')
      {
        // Held back until the next byte says whether it escapes a quotation mark.
      }
      else if (c == '"' && p == '\\')
      {
        pending.push_back(byte);
      }
      else if (c == '"')
      {
        pending.push_back(byte);
        emitter.emit(pending, line);
        state = ScanState::Ready;
      }
      else if (p == '\\')
      {
        // The held-back backslash is restored, because it escaped nothing: a\b keeps both
        // characters, while a backslash before a quotation mark is dropped and the mark kept.
        pending.push_back('\\');
        pending.push_back(byte);
      }
      else
      {
        pending.push_back(byte);
      }
      break;
    }
    // Counted after the switch, so a break token carries the number of the line it ends. A line
    // feed right after a carriage return is not counted again.
    if (c == '\r' || (c == '\n' && p != '\r'))
      ++line;
    previous = c;
  }

  // A word is normally emitted by the byte after it, so one that ends the text, such as a final
  // closing brace without a line break, has to be emitted here.
  if ((state == ScanState::Word || state == ScanState::Variable) && !pending.empty())
  {
    emitter.emit(pending, line);
  }
  else if (state == ScanState::Quoted)
  {
    std::printf("Exception\n");
  }
}

} // namespace engine
