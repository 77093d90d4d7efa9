#pragma once
// The commands of the battle screen that the player may bind to keys of their choice, with their
// default keys; the pan keys are held keys that the camera polls.

#include <cstdint>
#include <string>
#include <vector>

namespace staticmodel
{
class Mod;
}

namespace menuui
{

class ConfigurableKeys
{
public:
  struct Entry
  {
    std::int32_t primaryKey = 0;
    // 0 when the command has no second key.
    std::int32_t alternateKey = 0;
    // Empty for a held key.
    std::string command;
    // Shown to the player; also the suffix of the binding's settings keys.
    std::string description;
    // 0 for a command key; otherwise the action number the camera polls while the key is held.
    std::int32_t heldAction = 0;
  };

  // The two facing keys exist only in the eras whose units face in steps (Space, Modern); the unit
  // information key only in the others.
  explicit ConfigurableKeys(const staticmodel::Mod& mod);

  // The first entry with exactly that description (case-sensitive); null when none.
  const Entry* find(const std::string& description) const;
  const std::vector<Entry>& entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
};

} // namespace menuui
