// Parses JSON from outside (the player's folder, the bundle and mods, server replies) and stops at the
// first array or object nested deeper than MAX_NESTING_DEPTH. The parser recurses once per level, but
// the bracket that would go past the limit is refused before the parser descends into it, so the
// parse itself stays within MAX_NESTING_DEPTH frames; a text that gets through holds no tree deeper
// than the limit, so the recursive walks that later copy, hash or write what was read stay far from
// the end of the call stack too.
//
// A whole UTF-8 byte-order mark at the very start of a text is passed over; any other byte of one
// (a lone 0xEF, 0xBB or 0xBF, a mark cut short, a mark further on) is left to the parser, which
// refuses it as it refuses any byte that starts no value.
#pragma once

#include "engine/foundation/NestingLimit.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

namespace engine
{

// What one limited parse came to: the parser's own result (kParseErrorTermination, at the offset of
// the bracket that went too deep, when the nesting stopped it) and whether the nesting did. Offsets
// count from the start of the text as given, byte-order mark included.
struct JsonNestingResult
{
  rapidjson::ParseResult parse;
  bool tooDeep = false;

  bool ok() const { return !parse.IsError(); }
};

// The one sentence every reader logs for a text refused for its nesting: "'<name>' nests deeper
// than 256 levels".
std::string jsonNestingRefusal(const std::string& name);

// 3 when the NUL-terminated text starts with a whole UTF-8 byte-order mark (EF BB BF), else 0.
inline std::size_t byteOrderMarkLength(const char* text)
{
  return static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
                 static_cast<unsigned char>(text[2]) == 0xBF
             ? 3
             : 0;
}

// Hands every event on to the inner handler, and fails the parse when arrays and objects open
// deeper than the limit.
template <typename Handler> class NestingLimitedHandler
{
public:
  NestingLimitedHandler(Handler& inner, std::size_t limit) : inner_(inner), limit_(limit) {}

  bool Null() { return inner_.Null(); }
  bool Bool(bool b) { return inner_.Bool(b); }
  bool Int(int i) { return inner_.Int(i); }
  bool Uint(unsigned u) { return inner_.Uint(u); }
  bool Int64(std::int64_t i) { return inner_.Int64(i); }
  bool Uint64(std::uint64_t u) { return inner_.Uint64(u); }
  bool Double(double d) { return inner_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
  {
    return inner_.RawNumber(text, length, copy);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy)
  {
    return inner_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return inner_.Key(text, length, copy); }
  bool StartObject() { return open() && inner_.StartObject(); }
  bool StartArray() { return open() && inner_.StartArray(); }
  bool EndObject(rapidjson::SizeType count)
  {
    --depth_;
    return inner_.EndObject(count);
  }
  bool EndArray(rapidjson::SizeType count)
  {
    --depth_;
    return inner_.EndArray(count);
  }

  bool tooDeep() const { return tooDeep_; }

private:
  bool open()
  {
    if (++depth_ > limit_)
    {
      tooDeep_ = true;
      return false;
    }
    return true;
  }

  Handler& inner_;
  std::size_t limit_;
  std::size_t depth_ = 0;
  bool tooDeep_ = false;
};

// One parse of the stream into a SAX handler, within the limit. The parse is RapidJSON's recursive
// one (an iterative flag is dropped): it is the faster of the two, reads every text as the readers
// did before the limit, and goes no deeper than the handler lets it.
template <unsigned ParseFlags = rapidjson::kParseDefaultFlags, typename InputStream, typename Handler>
JsonNestingResult parseJsonWithinLimit(InputStream& stream, Handler& handler,
                                       std::size_t limit = MAX_NESTING_DEPTH)
{
  NestingLimitedHandler<Handler> limited(handler, limit);
  rapidjson::Reader reader;
  JsonNestingResult outcome;
  outcome.parse = reader.Parse<ParseFlags & ~rapidjson::kParseIterativeFlag>(stream, limited);
  outcome.tooDeep = limited.tooDeep();
  if (outcome.tooDeep)
  {
    // The parser has taken the bracket before it hears that it goes too deep.
    outcome.parse.Set(rapidjson::kParseErrorTermination, outcome.parse.Offset() - 1);
  }
  return outcome;
}

// One parse of the NUL-terminated text into a SAX handler, within the limit; the parse ends at the
// first NUL byte, and a whole byte-order mark at the text's start is passed over. The text is read
// through RapidJSON's string stream, which checks no length on every byte as a memory stream would.
template <unsigned ParseFlags = rapidjson::kParseDefaultFlags, typename Handler>
JsonNestingResult parseJsonTextWithinLimit(const char* text, Handler& handler)
{
  const std::size_t mark = byteOrderMarkLength(text);
  rapidjson::StringStream stream(text + mark);
  JsonNestingResult outcome = parseJsonWithinLimit<ParseFlags>(stream, handler);
  if (!outcome.ok())
  {
    outcome.parse.Set(outcome.parse.Code(), outcome.parse.Offset() + mark);
  }
  return outcome;
}

// Parses the NUL-terminated text into the document as the document's own Parse does, within the
// limit and up to the first NUL byte. On failure the document is left null; its own error fields are
// not set, so callers read the returned result.
template <unsigned ParseFlags = rapidjson::kParseDefaultFlags>
JsonNestingResult parseJsonDocument(rapidjson::Document& document, const char* text)
{
  JsonNestingResult outcome;
  auto generate = [&](rapidjson::Document& target)
  {
    outcome = parseJsonTextWithinLimit<ParseFlags>(text, target);
    return outcome.ok();
  };
  document.Populate(generate);
  if (!outcome.ok())
  {
    document.SetNull();
  }
  return outcome;
}

// The text up to its first NUL byte; callers that must refuse what follows one look for it themselves.
inline JsonNestingResult parseJsonDocument(rapidjson::Document& document, const std::string& text)
{
  return parseJsonDocument(document, text.c_str());
}

} // namespace engine
