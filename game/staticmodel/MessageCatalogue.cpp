/*
 * Loads a catalogue file into one shared table and looks texts up in it. load() picks the file for
 * the language and hands its bytes to parse(), a scanner that goes through them once, character by
 * character, without splitting lines first. An id or translation is stored only when the following
 * keyword or comment, or the end of the input, shows that its strings are complete. Until load()
 * has added entries, translate() gives back the text it was asked for.
 */
#include "game/staticmodel/MessageCatalogue.h"

#include "game/staticmodel/SafeName.h"
#include "game/utils/DeviceQueries.h"
#include "game/utils/Paths.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Keyword lasts from the first character of an unquoted word to the next whitespace.
// BetweenStrings is the space after a keyword or a closed string, where another string may
// continue the same text.
enum class State
{
  LineStart,
  Comment,
  Keyword,
  BetweenStrings,
  InString,
  AfterBackslash,
  SkipLine,
};

bool isWhitespace(char c)
{
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
bool isLineEnd(char c)
{
  return c == '\n' || c == '\r';
}
bool isLetter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The start is compared with the size before the subtraction, which is unsigned and would
// otherwise wrap to a huge number.
bool tokenStartsWith(const char* bytes, std::size_t size, std::size_t start, const char* word)
{
  const std::size_t length = std::strlen(word);
  return start <= size && size - start >= length && std::memcmp(bytes + start, word, length) == 0;
}

} // namespace

MessageCatalogue::Table& MessageCatalogue::table()
{
  static Table entries;
  return entries;
}

void MessageCatalogue::load(const std::string& language)
{
  const std::string name = language.empty() ? z2d::utils::preferredLanguage() : language;
  // The language names a file; a name that could leave the messages folder is refused.
  if (!staticmodel::acceptPlainResourceName(name, "language"))
  {
    return;
  }
  const std::string folder = z2d::utils::bundleDirectory() + "data/messages/";
  std::string path = folder + name + ".po";
  // A regional language ("en-US") with no catalogue of its own reads its base language's ("en").
  const std::size_t region = name.find_first_of("-_");
  // The cut is at the first separator, so "zh-Hans-CN" falls back to "zh" and not to "zh-Hans". A
  // separator in first place leaves no base language, and the path stays as it is.
  if (!z2d::utils::fileExists(path) && region != std::string::npos && region > 0)
  {
    path = folder + name.substr(0, region) + ".po";
  }
  if (!z2d::utils::fileExists(path))
  {
    return;
  }
  std::size_t size = 0;
  unsigned char* bytes = z2d::utils::readFileBytes(path, size);
  if (bytes != nullptr && size > 0)
  {
    parse(reinterpret_cast<const char*>(bytes), size, table());
  }
  // parse() has copied what it keeps into strings, so the buffer can go. Freeing null does
  // nothing, which covers a failed read.
  std::free(bytes);
}

const char* MessageCatalogue::translate(const char* text)
{
  if (text == nullptr)
  {
    return text;
  }
  const Table& entries = table();
  auto found = entries.find(text);
  return found != entries.end() ? found->second.c_str() : text;
}

void MessageCatalogue::parse(const char* bytes, std::size_t size, Table& table)
{
  State state = State::LineStart;
  bool collectingMsgstr = false;
  std::string messageId;
  std::string collected;
  // Offset of the current keyword's first character. Skipped whitespace and line ends move it
  // forward, so that it is right when the Keyword state begins.
  std::size_t tokenStart = 0;

  for (std::size_t i = 0; i < size; ++i)
  {
    const char c = bytes[i];
    const auto restart = [&tokenStart, i]() { tokenStart = i + 1; };
    switch (state)
    {
    case State::LineStart:
      if (isWhitespace(c))
      {
        restart();
      }
      else if (c == '#')
      {
        state = State::Comment;
      }
      else if (c >= 'A' && c <= '~')
      {
        state = State::Keyword;
      }
      break;
    case State::Comment:
      if (isLineEnd(c))
      {
        restart();
        state = State::LineStart;
      }
      break;
    case State::Keyword:
      if (!isWhitespace(c))
      {
        break;
      }
      if (tokenStartsWith(bytes, size, tokenStart, "msgid"))
      {
        collectingMsgstr = false;
        // A new id starts: an empty one (the header) must not inherit the previous entry's id,
        // or its msgstr would overwrite that entry's translation.
        messageId.clear();
        state = State::BetweenStrings;
      }
      else if (tokenStartsWith(bytes, size, tokenStart, "msgstr"))
      {
        collectingMsgstr = true;
        state = State::BetweenStrings;
      }
      else
      {
        state = State::SkipLine;
      }
      if (isLineEnd(c))
      {
        restart();
      }
      break;
    case State::BetweenStrings:
      if (c == '\t' || c == ' ')
      {
        break;
      }
      // A line end does not leave this state, so a string on the next line is appended to
      // collected and the lines join into one text.
      if (isLineEnd(c))
      {
        restart();
      }
      else if (c == '"')
      {
        state = State::InString;
      }
      else if (c == '#' || isLetter(c))
      {
        // With nothing collected there is nothing to store. That is the case after the header's
        // empty id, where the next keyword must still be read.
        if (collected.empty())
        {
          state = State::Keyword;
          break;
        }
        // For msgid "Yes" followed by msgstr "Ja", the m of msgstr stores "Yes" as the id, and the
        // next keyword or comment then stores "Ja" under it.
        if (!collectingMsgstr)
        {
          messageId = collected;
        }
        else if (!messageId.empty())
        {
          table[messageId] = collected;
        }
        collected.clear();
        state = c == '#' ? State::Comment : State::Keyword;
      }
      else
      {
        state = State::SkipLine;
      }
      break;
    case State::InString:
      if (c == '\\')
      {
        state = State::AfterBackslash;
      }
      else if (c == '"')
      {
        state = State::BetweenStrings;
      }
      else
      {
        collected.push_back(c);
      }
      break;
    // An escape other than these four adds nothing: both the backslash and the character after it
    // are dropped.
    case State::AfterBackslash:
      if (c == 'n')
      {
        collected.push_back('\n');
      }
      else if (c == 't')
      {
        collected.push_back('\t');
      }
      else if (c == '"' || c == '\\')
      {
        collected.push_back(c);
      }
      state = State::InString;
      break;
    case State::SkipLine:
      if (isLineEnd(c))
      {
        restart();
        state = State::LineStart;
      }
      break;
    }
  }
  // The last entry has no keyword after it to trigger the store. A string still open at the end of
  // the input is not kept.
  if (state == State::BetweenStrings && collectingMsgstr && !messageId.empty() && !collected.empty())
  {
    table[messageId] = collected;
  }
}
