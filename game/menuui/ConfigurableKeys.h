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

struct ConfigurableKey
{
  std::int32_t defaultKey = 0;
  // 0 when the command has no second key.
  std::int32_t defaultAlternateKey = 0;
  // Empty for a held key.
  std::string command;
  // Shown to the player; also the suffix of the binding's settings keys.
  std::string description;
  // 0 for a command key; otherwise the id that the camera polls while the key is held.
  std::int32_t heldKeyId = 0;
};

class ConfigurableKeys
{
public:
  // The two facing keys exist only in the eras whose units face in steps (Space, Modern).
  explicit ConfigurableKeys(const staticmodel::Mod& mod);

  // The first record with exactly that description; null when none.
  const ConfigurableKey* find(const std::string& description) const;
  const std::vector<ConfigurableKey>& keys() const { return keys_; }

private:
  std::vector<ConfigurableKey> keys_;
};

} // namespace menuui
