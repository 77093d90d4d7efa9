/*
 * Resolves a key code with its modifier bits in a fixed order: a callback, then a parsed command
 * list, then a command text that is parsed on its first press. Loading runs a primary and an
 * alternate pass, each taking the settings first and the defaults second. Both passes share the
 * shortcut tables, which are keyed by code, while held actions have one table per pass, keyed by
 * action. A code sits in the text table or in the parsed table, not in both, so whoever sets a
 * text must erase the parsed form.
 */
#include "game/menuui/KeyMap.h"

#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ConfigurableKeys.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/CommandParser.h"
#include "game/scripting/EvalContext.h"
#include "game/utils/KeyDescriptions.h"

#include <set>
#include <vector>

namespace menuui
{

KeyMap::KeyMap(const scripting::ParserContext& parser, scripting::CommandManager& commands,
               std::string primaryPrefix, std::string alternatePrefix, const core::Config& config,
               const ConfigurableKeys* rebindable, const z2d::utils::KeyDescriptions& keyNames)
    : parser_(parser), commands_(commands), config_(config), keyNames_(keyNames),
      primaryPrefix_(std::move(primaryPrefix)), alternatePrefix_(std::move(alternatePrefix)),
      rebindable_(rebindable)
{
  shortcutTexts_.max_load_factor(1.0f);
  parsedShortcuts_.max_load_factor(1.0f);
  keyHandlers_.max_load_factor(1.0f);
  heldKeys_.max_load_factor(1.0f);
  heldAlternateKeys_.max_load_factor(1.0f);
  // The order decides conflicts: a default alternate gives way to a key the primary pass took,
  // while a configured alternate replaces that binding.
  loadBindings(false);
  loadBindings(true);
}

KeyMap::~KeyMap() = default;

// The prefixes count only in this order. For a key of code 50, "ctrl + cmd + " before its name
// gives 50 + 4096 + 8192 = 12338. Shift has no prefix, so a binding from the settings never
// carries SHIFT_BIT.
std::int32_t KeyMap::readKeyText(const std::string& text) const
{
  static const std::string CTRL = "ctrl + ";
  static const std::string CMD = "cmd + ";
  std::int32_t modifiers = 0;
  std::size_t at = 0;
  if (text.compare(at, CTRL.size(), CTRL) == 0)
  {
    modifiers += CTRL_BIT;
    at += CTRL.size();
  }
  if (text.compare(at, CMD.size(), CMD) == 0)
  {
    modifiers += CMD_BIT;
    at += CMD.size();
  }
  const std::int32_t key = keyNames_.codeOf(text.substr(at));
  // An unknown key name drops the modifiers too; otherwise the result would be a bare modifier bit
  // instead of 0.
  return key == 0 ? 0 : key + modifiers;
}

void KeyMap::loadBindings(bool alternate)
{
  if (rebindable_ == nullptr)
  {
    return;
  }
  const std::string& prefix = alternate ? alternatePrefix_ : primaryPrefix_;
  std::unordered_map<std::int32_t, std::int32_t>& held = alternate ? heldAlternateKeys_ : heldKeys_;
  std::set<std::string> configured;
  if (!prefix.empty())
  {
    std::vector<std::string> keys;
    config_.keysWithPrefix(prefix, keys);
    for (const std::string& key : keys)
    {
      const std::string description = key.substr(prefix.size());
      const std::string text = config_.getString(key);
      const std::int32_t code = readKeyText(text);
      // "none" is a binding the player cleared; any other text that names no key is a damaged setting.
      if (code == 0 && text != "none")
      {
        logger_log(LOG_LEVEL_WARNING, "Key binding '%s' names no key: '%s'; the action has no key",
                   key.c_str(), text.c_str());
      }
      const ConfigurableKeys::Entry* record = rebindable_->find(description);
      if (record == nullptr)
      {
        logger_log(LOG_LEVEL_WARNING, "No configurable key for description '%s'", description.c_str());
        continue;
      }
      if (record->heldAction != 0)
      {
        // Stored even when the code is 0, so a cleared held action reads as 0 and not as the -1 of
        // an unbound one.
        held[record->heldAction] = code;
      }
      else
      {
        // Overwrites whatever held the code, so of two configured actions on one key the later one
        // wins. Cleared bindings all land on code 0.
        shortcutTexts_[code] = record->command;
        parsedShortcuts_.erase(code);
      }
      // Marked even when the text named no key; otherwise the default would bring back a binding
      // the player cleared.
      configured.insert(description);
    }
  }
  // Defaults fill in only what the player left alone, and never take a key that a configured
  // binding or an earlier default already holds.
  for (const ConfigurableKeys::Entry& record : rebindable_->entries())
  {
    if (configured.count(record.description) != 0)
    {
      continue;
    }
    const std::int32_t code = alternate ? record.alternateKey : record.primaryKey;
    if (record.heldAction != 0)
    {
      // No conflict check is needed here: the table is keyed by action, so several held actions
      // may share a key.
      held[record.heldAction] = code;
    }
    else if (shortcutTexts_.count(code) == 0)
    {
      shortcutTexts_[code] = record.command;
    }
  }
}

bool KeyMap::handleKey(std::int32_t key, bool ctrl, bool cmd, bool shift)
{
  // The match is exact: key 50 with ctrl and shift looks up 50 + 4096 + 16384 = 20530, and a
  // binding on plain 50 does not fire. Key codes must stay below 4096 to keep clear of the
  // modifier bits.
  const std::int32_t code = key + (ctrl ? CTRL_BIT : 0) + (cmd ? CMD_BIT : 0) + (shift ? SHIFT_BIT : 0);
  const auto handler = keyHandlers_.find(code);
  if (handler != keyHandlers_.end())
  {
    // The callback may drop this map (its window closes): it runs from a copy, and nothing of the map
    // is touched afterwards.
    const std::function<void()> call = handler->second;
    call();
    return false;
  }
  std::shared_ptr<const scripting::CommandList> commands;
  const auto parsed = parsedShortcuts_.find(code);
  if (parsed != parsedShortcuts_.end())
  {
    commands = parsed->second;
  }
  else
  {
    const auto text = shortcutTexts_.find(code);
    if (text == shortcutTexts_.end())
    {
      return false;
    }
    std::string error;
    scripting::CommandList list = scripting::parseCommandList(parser_, text->second, error);
    // A broken text is reported once and then forgotten.
    shortcutTexts_.erase(text);
    // The text is gone by now in either case: a good one lives on as its parsed list, and a broken
    // one leaves the code unbound, so later presses do nothing.
    if (!error.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Can't parse keyboard shortcut: %s", error.c_str());
      return false;
    }
    commands = std::make_shared<const scripting::CommandList>(std::move(list));
    // Cached before the run, because a command may rebind this code or drop the map; storing
    // afterwards would undo the new binding or touch a dead map.
    parsedShortcuts_[code] = commands;
  }
  commands_.runCommands(*commands, scripting::EvalContext());
  return true;
}

void KeyMap::setShortcut(std::int32_t code, const std::string& text)
{
  parsedShortcuts_.erase(code);
  shortcutTexts_[code] = text;
}

// Takes precedence over a command text on the same code. The handler must be callable, since
// handleKey calls it unchecked and an empty std::function throws.
void KeyMap::setHandler(std::int32_t code, std::function<void()> handler)
{
  keyHandlers_[code] = std::move(handler);
}

// Shortcuts added through setShortcut are lost as well and must be set again by their owner; the
// text handler stays.
void KeyMap::reload()
{
  shortcutTexts_.clear();
  parsedShortcuts_.clear();
  keyHandlers_.clear();
  heldKeys_.clear();
  heldAlternateKeys_.clear();
  loadBindings(false);
  loadBindings(true);
}

std::int32_t KeyMap::heldKey(std::int32_t heldKeyId) const
{
  const auto found = heldKeys_.find(heldKeyId);
  return found == heldKeys_.end() ? -1 : found->second;
}

std::int32_t KeyMap::heldAlternateKey(std::int32_t heldKeyId) const
{
  const auto found = heldAlternateKeys_.find(heldKeyId);
  return found == heldAlternateKeys_.end() ? -1 : found->second;
}

// Reads the settings and not the loaded tables, so a changed setting shows here before reload
// applies it. A setting of "none" is not empty and therefore does not fall back to the default.
std::int32_t KeyMap::boundKey(const ConfigurableKeys::Entry* record, bool alternate) const
{
  if (record == nullptr)
  {
    return 0;
  }
  const std::string value =
      config_.getString((alternate ? alternatePrefix_ : primaryPrefix_) + record->description);
  if (value.empty())
  {
    return alternate ? record->alternateKey : record->primaryKey;
  }
  return readKeyText(value);
}

void KeyMap::typeText(const std::string& text)
{
  if (textHandler_)
  {
    // Runs from a copy, so the handler may replace itself or drop the map during the call.
    const std::function<void(const std::string&)> handler = textHandler_;
    handler(text);
  }
}

} // namespace menuui
