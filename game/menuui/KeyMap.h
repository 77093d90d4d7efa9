#pragma once
// Turns key presses into script commands: per key code (modifier bits included) either a command
// text, run through the command manager, or a direct callback. Maps built with a rebindable list take
// the player's bindings from the settings under two prefixes and answer which key a held action
// (camera panning) is bound to.

#include "game/menuui/ConfigurableKeys.h"
#include "game/scripting/Command.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace core
{
class Config;
}

namespace scripting
{
class CommandManager;
class QueryManager;
using ParserContext = QueryManager;
} // namespace scripting

namespace z2d::utils
{
class KeyDescriptions;
}

namespace menuui
{

class KeyMap
{
public:
  // Modifier bits on top of a key code.
  static constexpr std::int32_t CTRL_BIT = 4096;
  static constexpr std::int32_t CMD_BIT = 8192;
  static constexpr std::int32_t SHIFT_BIT = 16384;

  // Loads the primary and then the alternate bindings. With empty prefixes and no rebindable list
  // the map holds only the bindings set on it later.
  KeyMap(const scripting::ParserContext& parser, scripting::CommandManager& commands,
         std::string primaryPrefix, std::string alternatePrefix, const core::Config& config,
         const ConfigurableKeys* rebindable, const z2d::utils::KeyDescriptions& keyNames);
  ~KeyMap();
  KeyMap(const KeyMap&) = delete;
  KeyMap& operator=(const KeyMap&) = delete;

  // Runs what is bound to the key with its modifiers. True when a command text ran (the press is
  // consumed); a callback runs and answers false, so the press may go on to the next map.
  bool handleKey(std::int32_t key, bool ctrl, bool cmd, bool shift);
  // Binds the command text to the code, replacing an earlier text and its parsed form.
  void setShortcut(std::int32_t code, const std::string& text);
  void setHandler(std::int32_t code, std::function<void()> handler);

  const std::string& primaryPrefix() const { return primaryPrefix_; }
  const std::string& alternatePrefix() const { return alternatePrefix_; }

  // Forgets every binding, callbacks included, and loads the settings' bindings again.
  void reload();

  // The code bound to a held action; -1 when the action has no binding.
  std::int32_t heldKey(std::int32_t heldKeyId) const;
  std::int32_t heldAlternateKey(std::int32_t heldKeyId) const;
  // The code configured for the record (its default when the setting is empty); 0 for no record.
  std::int32_t boundKey(const ConfigurableKeys::Entry* record, bool alternate) const;

  // Typed text while this map takes text entry; goes to the text handler when one is set.
  void typeText(const std::string& text);
  void setTextHandler(std::function<void(const std::string&)> handler) { textHandler_ = std::move(handler); }

private:
  // A key text of the settings ("ctrl + ", then "cmd + ", then a key name) as a code; 0 when the
  // key name is not in the table.
  std::int32_t readKeyText(const std::string& text) const;
  void loadBindings(bool alternate);

  std::unordered_map<std::int32_t, std::string> shortcutTexts_;
  // Shared, so that a command that drops or rebinds this map while its list runs leaves the list
  // alive until the run ends.
  std::unordered_map<std::int32_t, std::shared_ptr<const scripting::CommandList>> parsedShortcuts_;
  std::unordered_map<std::int32_t, std::function<void()>> keyHandlers_;
  std::unordered_map<std::int32_t, std::int32_t> heldKeys_;
  std::unordered_map<std::int32_t, std::int32_t> heldAlternateKeys_;
  const scripting::ParserContext& parser_;
  scripting::CommandManager& commands_;
  const core::Config& config_;
  const z2d::utils::KeyDescriptions& keyNames_;
  std::string primaryPrefix_;
  std::string alternatePrefix_;
  const ConfigurableKeys* rebindable_;
  std::function<void(const std::string&)> textHandler_;
};

} // namespace menuui
