/*
 * Holds no state between calls: the checks report bad input through their return value, as false,
 * -1 or the caller's fallback. A reply body goes through parseReply for size, depth and syntax
 * before resultOf looks into the document.
 */
#include "game/net/ClientWire.h"

#include "game/net/Client.h"

#include "engine/foundation/JsonNesting.h"

#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"

#include <rapidjson/error/en.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace net::wire
{

std::string pathSegment(const std::string& text)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text)
  {
    // A byte such as 0xE9 may be a negative char, whose shift would index before hex; as 233 it
    // gives 14 and 9, so "%E9".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain)
    {
      out += c;
    }
    else
    {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

int64_t tagNumber(const std::string& tag, int64_t fallback)
{
  // Twenty characters fit the longest int64_t, 19 digits and a minus sign.
  if (tag.empty() || tag.size() > 20)
  {
    return fallback;
  }
  char* end = nullptr;
  const long long value = std::strtoll(tag.c_str(), &end, 10);
  // For "12a" end stops at the 'a', so the fallback is returned, not 12.
  return end != nullptr && *end == '\0' ? value : fallback;
}

int32_t resultOf(const rapidjson::Value& object)
{
  // HasMember needs a JSON object, so callers check IsObject first; a "result" of another type
  // also gives -1.
  return object.HasMember("result") && object["result"].IsInt() ? object["result"].GetInt() : -1;
}

bool parseReply(rapidjson::Document& document, const std::string& body, const char* message)
{
  if (body.size() > Client::MAX_REPLY_BYTES)
  {
    logger_log(LOG_LEVEL_WARNING, "Server reply of %zu bytes refused as too large", body.size());
    return false;
  }
  // A reply nested deeper than any real one must not exhaust the call stack.
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, body);
  if (parsed.tooDeep)
  {
    logger_log(LOG_LEVEL_WARNING, "Server reply refused: it nests deeper than %zu levels",
               engine::MAX_NESTING_DEPTH);
    return false;
  }
  if (!parsed.ok())
  {
    // The message is a printf format taking an int, then a string. Null silences syntax errors
    // only, not the two refusals above.
    if (message != nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, message, static_cast<int>(parsed.parse.Code()),
                 rapidjson::GetParseError_En(parsed.parse.Code()));
    }
    return false;
  }
  return true;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
  return z2d::utils::writeFileAtomically(path, bytes);
}

bool readBoundedFile(const std::string& path, std::string& bytes, std::uintmax_t limit)
{
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > limit)
  {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A failed open sets failbit, so neither test holds.
  return in.good() || in.eof();
}

} // namespace net::wire
