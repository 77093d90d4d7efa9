#include "game/utils/InternedString.h"

#include <rapidjson/document.h>

#include <string_view>
#include <unordered_map>

namespace z2d::utils
{

namespace
{

// Transparent, so that a lookup of a known name hashes it once and allocates nothing.
struct TextHash
{
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Node-based: entries never move, so the objects and the keys they point at stay put.
using Pool = std::unordered_map<std::string, InternedString, TextHash, std::equal_to<>>;

Pool& pool()
{
  static Pool instance = []
  {
    Pool made;
    made.max_load_factor(1.0f);
    return made;
  }();
  return instance;
}

} // namespace

const InternedString* InternedString::lookUp(const char* text, std::size_t length)
{
  Pool& entries = pool();
  const std::string_view key(text, length);
  if (auto found = entries.find(key); found != entries.end())
    return &found->second;
  auto [entry, inserted] = entries.try_emplace(std::string(key), PoolKey{});
  entry->second.text_ = &entry->first;
  return &entry->second;
}

const InternedString* InternedString::intern(const char* text)
{
  return lookUp(text, std::char_traits<char>::length(text));
}

const InternedString* InternedString::internString(const std::string& text)
{
  return lookUp(text.data(), text.size());
}

void readInternedStringArray(const rapidjson::Value& value, std::vector<const InternedString*>& out)
{
  if (!value.IsArray())
    return;
  for (const rapidjson::Value& element : value.GetArray())
  {
    if (element.IsString())
      out.push_back(
          InternedString::internString(std::string(element.GetString(), element.GetStringLength())));
  }
}

} // namespace z2d::utils
