#pragma once
// What the multiplayer client's requests and the replies to them share, whichever half of the client
// sends them: reply bodies read as JSON within a bound, tags and path segments as they travel, and the
// files the client keeps in the saved-games folder.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace net::wire
{

// A path segment as it goes into a URL: anything but unreserved characters is percent-encoded, so no
// text of the server or the mod can change the path of a request.
std::string pathSegment(const std::string& text);
// The integer of a whole decimal tag; the fallback for anything else.
int64_t tagNumber(const std::string& tag, int64_t fallback);
// The object's integer "result"; -1 when it has none.
int32_t resultOf(const rapidjson::Value& object);
// Parses a reply body; false, with the message logged when one is given, for text that is not JSON or a
// body beyond the client's limit.
bool parseReply(rapidjson::Document& document, const std::string& body, const char* message);
// Written whole or not at all.
bool writeBytes(const std::string& path, const std::string& bytes);
// The whole of a file of 1 to limit bytes; false otherwise.
bool readBoundedFile(const std::string& path, std::string& bytes, std::uintmax_t limit);

} // namespace net::wire
