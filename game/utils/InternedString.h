// The process-wide string pool: every distinct text gets one permanent InternedString, so names
// read from data files are held, compared and hashed as pointers. Main thread only.
#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <vector>

namespace z2d::utils
{

class InternedString
{
  struct PoolKey
  {
  };

public:
  // The pool's object for the text, made on the first request; valid until the process ends.
  static const InternedString* intern(const char* text);
  static const InternedString* internString(const std::string& text);

  const std::string& str() const { return *text_; }
  const char* cStr() const { return text_->c_str(); }

  // Only the pool makes these; the key keeps others from doing so.
  explicit InternedString(PoolKey) {}
  InternedString(const InternedString&) = delete;
  InternedString& operator=(const InternedString&) = delete;

private:
  static const InternedString* lookUp(const char* text, std::size_t length);

  const std::string* text_ = nullptr;
};

// When value is an array, appends the interned object of every string element in order, skipping
// the others; any other value appends nothing.
void readInternedStringArray(const rapidjson::Value& value, std::vector<const InternedString*>& out);

} // namespace z2d::utils
