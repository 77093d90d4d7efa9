// Parses JSON from outside (the player's folder, the bundle and mods, server replies) without
// recursion, and stops at the first array or object nested deeper than MAX_NESTING_DEPTH. A text
// that gets through therefore holds no tree deeper than the limit, so the recursive walks that
// later copy, hash or write what was read stay far from the end of the call stack.
#pragma once

#include "engine/foundation/NestingLimit.h"

#include <cstddef>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace engine
{

// What one limited parse came to: the parser's own result (kParseErrorTermination, at the offset of
// the bracket that went too deep, when the nesting stopped it) and whether the nesting did.
struct JsonNestingResult
{
  rapidjson::ParseResult parse;
  bool tooDeep = false;

  bool ok() const { return !parse.IsError(); }
};

// The one sentence every reader logs for a text refused for its nesting: "'<name>' nests deeper
// than 256 levels".
std::string jsonNestingRefusal(const std::string& name);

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

// One iterative parse of the stream into a SAX handler, within the limit.
template <unsigned ParseFlags = rapidjson::kParseDefaultFlags, typename InputStream, typename Handler>
JsonNestingResult parseJsonWithinLimit(InputStream& stream, Handler& handler,
                                       std::size_t limit = MAX_NESTING_DEPTH)
{
  NestingLimitedHandler<Handler> limited(handler, limit);
  rapidjson::Reader reader;
  JsonNestingResult outcome;
  outcome.parse = reader.Parse<ParseFlags | rapidjson::kParseIterativeFlag>(stream, limited);
  outcome.tooDeep = limited.tooDeep();
  return outcome;
}

// The iterative parser calls any fault of the first value "The document is empty."; the recursive
// one, which the messages of every reader were written for, says what is wrong with it. The text
// decides which of the two it is.
inline void nameTheFirstValuesFault(JsonNestingResult& outcome, const char* text, std::size_t length)
{
  const std::size_t at = outcome.parse.Offset();
  if (outcome.parse.Code() == rapidjson::kParseErrorDocumentEmpty && at < length && text[at] != '\0')
  {
    outcome.parse.Set(rapidjson::kParseErrorValueInvalid, at);
  }
}

// One iterative parse of the text (up to its length, or its first NUL byte) into a SAX handler,
// within the limit.
template <unsigned ParseFlags = rapidjson::kParseDefaultFlags, typename Handler>
JsonNestingResult parseJsonTextWithinLimit(const char* text, std::size_t length, Handler& handler,
                                           std::size_t limit = MAX_NESTING_DEPTH)
{
  rapidjson::MemoryStream bytes(text, length);
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  JsonNestingResult outcome = parseJsonWithinLimit<ParseFlags>(stream, handler, limit);
  nameTheFirstValuesFault(outcome, text, length);
  return outcome;
}

// Parses the text into the document as the document's own Parse does, iteratively and within the
// limit. On failure the document is left null; its own error fields are not set, so callers read
// the returned result.
template <unsigned ParseFlags = rapidjson::kParseDefaultFlags>
JsonNestingResult parseJsonDocument(rapidjson::Document& document, const char* text, std::size_t length,
                                    std::size_t limit = MAX_NESTING_DEPTH)
{
  rapidjson::MemoryStream bytes(text, length);
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  JsonNestingResult outcome;
  auto generate = [&](rapidjson::Document& target)
  {
    outcome = parseJsonWithinLimit<ParseFlags>(stream, target, limit);
    return outcome.ok();
  };
  document.Populate(generate);
  nameTheFirstValuesFault(outcome, text, length);
  if (!outcome.ok())
  {
    document.SetNull();
  }
  return outcome;
}

inline JsonNestingResult parseJsonDocument(rapidjson::Document& document, const std::string& text,
                                           std::size_t limit = MAX_NESTING_DEPTH)
{
  return parseJsonDocument(document, text.data(), text.size(), limit);
}

} // namespace engine
