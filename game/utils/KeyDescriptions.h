#pragma once
// The table of key names: one name for each engine key code from 0 to 165. Key bindings are stored
// and shown by name, and the key maps, the keyboard settings and the console turn names into codes
// and back through it.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace z2d::utils
{

class KeyDescriptions
{
public:
  // The highest engine key code that has a name.
  static constexpr std::int32_t LAST_KEY_CODE = 165;

  KeyDescriptions();
  KeyDescriptions(const KeyDescriptions&) = delete;
  KeyDescriptions& operator=(const KeyDescriptions&) = delete;

  // The code stored for the name; 0 ("none") when the name is not in the table.
  std::int32_t codeOf(const std::string& name) const;
  // The name stored for the code; null when no entry holds it (codes out of range, and the keypad
  // codes whose names belong to the main keyboard's keys).
  const std::string* nameOf(std::int32_t code) const;

private:
  std::unordered_map<std::string, std::int32_t> codes_;
};

} // namespace z2d::utils
