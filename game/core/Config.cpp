#include "game/core/Config.h"

#include "engine/foundation/JsonNesting.h"
#include "game/core/WritableFolder.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace core
{

namespace
{

// Credentials never go to config.json in clear text; until a keyring holds it, the password lives
// in memory only.
const char* const passwordKey = "password";

std::string configPath()
{
  return z2d::utils::libraryDirectory() + "config.json";
}

int parseInt(const std::string& text)
{
  return std::stoi(text, nullptr, 10);
}

float parseFloat(const std::string& text)
{
  return std::stof(text);
}

const char* const kUnreadable = "Your settings could not be read: the defaults apply";

// Whether the text begins with a finite number, as the typed reads take it ("1x" reads as 1); with
// whole, whether it is nothing but that number.
bool readsAsNumber(const std::string& text, bool whole = false)
{
  std::size_t used = 0;
  try
  {
    return std::isfinite(std::stod(text, &used)) && (!whole || used == text.size());
  }
  catch (const std::exception&)
  {
    return false;
  }
}

// A whole decimal number within the bounds, as a window size's side is written.
bool isWholeBetween(const std::string& text, long least, long most)
{
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return false;
  const long value = std::stol(text);
  return value >= least && value <= most;
}

// The sizes a window can be given: from the smallest the start-up takes to the largest drawable.
bool isWindowSize(const std::string& text)
{
  const std::size_t x = text.find('x');
  return x != std::string::npos && isWholeBetween(text.substr(0, x), 480, 16384) &&
         isWholeBetween(text.substr(x + 1), 320, 16384);
}

// The settings the game reads as on or off.
bool isSwitch(const std::string& key)
{
  static const std::unordered_set<std::string> switches = {"music-enabled",
                                                           "sound-enabled",
                                                           "confirm-end-turn-enabled",
                                                           "full-screen",
                                                           "combat-analysis-enabled",
                                                           "combat-analysis-show-text",
                                                           "no-fog",
                                                           "auto-start-next-scenario",
                                                           "auto-load-test",
                                                           "invert-scroll-x",
                                                           "invert-scroll-y",
                                                           "unlock-all-scenarios",
                                                           "mouse-wheel-zoom",
                                                           "show-event-log",
                                                           "disable-loss-smoothing",
                                                           "show-terrain-view"};
  return switches.count(key) != 0;
}

// Whether a setting with a range holds a value inside it, read as the game reads it. Settings without a
// range pass.
bool isInRange(const std::string& key, const std::string& value)
{
  try
  {
    if (key == "screen-res")
      return isWindowSize(value);
    // On or off, and nothing else: a switch holding 2 or -1 was never written by the game, and reading it
    // as off would hide that the file was changed by hand.
    if (isSwitch(key))
    {
      const int state = parseInt(value);
      return state == 0 || state == 1;
    }
    // The mouse window's sliders run from 1 to 100.
    if (key == "scroll-sensitivity-x" || key == "scroll-sensitivity-y")
    {
      const float sensitivity = parseFloat(value);
      return sensitivity >= 1.0f && sensitivity <= 100.0f;
    }
    // Slow, normal and fast.
    if (key == "game-speed")
    {
      const int speed = parseInt(value);
      return speed >= 0 && speed <= 2;
    }
  }
  catch (const std::exception&)
  {
    return false;
  }
  return true;
}

bool parsesAsOne(const std::string& text)
{
  try
  {
    return parseInt(text) == 1;
  }
  catch (const std::exception&)
  {
    return false;
  }
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& Config::defaultTable()
{
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"music-enabled", "1"},
      {"sound-enabled", "1"},
      {"confirm-end-turn-enabled", "1"},
      {"full-screen", "1"},
      {"screen-res", "1280x800"},
      {"combat-analysis-enabled", "1"},
      {"combat-analysis-show-text", "1"},
      {"no-fog", "0"},
      {"auto-start-next-scenario", "0"},
      {"auto-load-test", "0"},
      {"last-loaded-scenario", ""},
      {"invert-scroll-x", "0"},
      {"invert-scroll-y", "0"},
      {"scroll-sensitivity-x", "4"},
      {"scroll-sensitivity-y", "4"},
      {"unlock-all-scenarios", "0"},
      {"mouse-wheel-zoom", "1"},
      {"show-event-log", "1"},
      {"texture-res", "high"},
      {"last-run-version", "-1"},
      {"disable-loss-smoothing", "0"},
      {"show-terrain-view", "1"},
      {"game-speed", "1"},
  };
  return table;
}

const std::unordered_set<std::string>& Config::excludedFromSave()
{
  static const std::unordered_set<std::string> excluded = {"force-hd", passwordKey};
  return excluded;
}

Config::Config()
{
  settings_.max_load_factor(1.0f);
  listeners_.max_load_factor(1.0f);
  std::string folder;
  if (!prepareWritableFolder(folder))
    logger_log(LOG_LEVEL_ERROR, "Config: cannot create the writable folder '%s'", folder.c_str());
  const bool passwordInFile = load();
  for (const auto& [key, value] : defaultTable())
    settings_.try_emplace(key, value);
  // An older file may still carry the password in clear text: it stays in memory, and the file is
  // rewritten without it at once. Settings mended on load are written at once too, so that the usable
  // ones stay on file beside the damaged copy.
  if (passwordInFile && save())
    logger_log(LOG_LEVEL_INFO, "Config: removed the clear-text password from '%s'", configPath().c_str());
  else if (repaired_)
    save();

  helpText_ = std::make_unique<std::string>("set(key, value)\n available keys:\n");
  for (const auto& row : defaultTable())
    *helpText_ += "  " + row.first + "\n";
}

bool Config::load()
{
  const std::string path = configPath();
  // The file is looked for where save writes it. The engine's lookup would take a relative path (a
  // relative HOME) through the bundle's search folders, never find it, and let the defaults overwrite it.
  std::error_code unused;
  if (!std::filesystem::exists(path, unused))
    return false;
  const std::string text = z2d::utils::readTextFile(path);
  rapidjson::Document document;
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, text);
  if (!parsed.ok() || !document.IsObject())
  {
    if (parsed.tooDeep)
      logger_log(LOG_LEVEL_WARNING, "Config: %s (at offset %zu); the defaults apply",
                 engine::jsonNestingRefusal(path).c_str(), parsed.parse.Offset());
    else if (!parsed.ok())
      logger_log(LOG_LEVEL_WARNING, "Config: Error parsing '%s': %u at offset %zu", path.c_str(),
                 static_cast<unsigned>(parsed.parse.Code()), parsed.parse.Offset());
    else
      logger_log(LOG_LEVEL_WARNING, "Config: '%s' does not hold a JSON object", path.c_str());
    const std::string kept = keepDamagedFile(path, kUnreadable);
    if (!kept.empty())
      dropPasswordFromKeptText(text, kept);
    return false;
  }

  bool passwordInFile = false;
  std::string damaged;
  for (const auto& member : document.GetObject())
  {
    const std::string key(member.name.GetString(), member.name.GetStringLength());
    passwordInFile = passwordInFile || key == passwordKey;
    if (!member.value.IsString())
    {
      // Settings are text, and the game writes nothing else: a value of another type is damaged, and the
      // key keeps its default.
      logger_log(LOG_LEVEL_WARNING, "Config: '%s' in '%s' is not a string and is ignored", key.c_str(),
                 path.c_str());
      damaged += (damaged.empty() ? "" : ", ") + key;
      continue;
    }
    std::string value(member.value.GetString(), member.value.GetStringLength());
    if (key == "force-hd")
    {
      // The old switch only chooses the art set when the newer key is not there yet.
      if (settings_.find("texture-res") == settings_.end())
        settings_["texture-res"] = parsesAsOne(value) ? "high" : "auto";
      continue;
    }
    if (!isUsableValue(key, value))
    {
      damaged += (damaged.empty() ? "" : ", ") + key;
      continue;
    }
    settings_[key] = std::move(value);
  }
  if (!damaged.empty())
  {
    // The file is kept as the player left it, less a clear-text password; what is written in its
    // place has the defaults.
    const std::string kept = keepDamagedFile(path, "Damaged settings were reset: " + damaged);
    if (passwordInFile && !kept.empty())
      dropPasswordFromKeptCopy(document, kept);
    repaired_ = true;
  }
  return passwordInFile;
}

const char* Config::refusalOf(const std::string& key, const std::string& value)
{
  const auto& table = defaultTable();
  const auto row =
      std::find_if(table.begin(), table.end(), [&key](const auto& entry) { return entry.first == key; });
  if (row == table.end())
    return nullptr;
  // Settings whose default is a number hold numbers (switches, speeds, sensitivities): a text that reads
  // as none would be taken as 0, which stops the map scrolling or slows the game to its least speed.
  if (readsAsNumber(row->second, true) && !readsAsNumber(value))
    return "not a number";
  // A value outside what the game can show or set (a window no display has, a speed it does not offer)
  // is as damaged as one that is no number.
  if (!isInRange(key, value))
    return "out of its range";
  return nullptr;
}

bool Config::isUsableValue(const std::string& key, const std::string& value) const
{
  const char* refusal = refusalOf(key, value);
  if (refusal == nullptr)
    return true;
  const auto& table = defaultTable();
  const auto row =
      std::find_if(table.begin(), table.end(), [&key](const auto& entry) { return entry.first == key; });
  logger_log(LOG_LEVEL_WARNING, "Config: '%s' in '%s' is '%s', %s; the default '%s' is used", key.c_str(),
             configPath().c_str(), value.c_str(), refusal, row->second.c_str());
  return false;
}

bool keepDamagedFile(const std::string& path, std::string& kept)
{
  return z2d::utils::keepDamagedFile(path, kept);
}

void Config::dropPasswordFromKeptCopy(rapidjson::Document& document, const std::string& kept)
{
  while (document.RemoveMember(passwordKey))
  {
  }
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  if (!z2d::utils::writeFileAtomically(kept, buffer.GetString()))
    logger_log(LOG_LEVEL_ERROR, "Config: could not take the clear-text password out of '%s'", kept.c_str());
}

void Config::dropPasswordFromKeptText(const std::string& text, const std::string& kept)
{
  const std::string key = std::string("\"") + passwordKey + "\"";
  std::string scrubbed = text;
  bool found = false;
  for (std::size_t at = scrubbed.find(key); at != std::string::npos; at = scrubbed.find(key, at + 1))
  {
    std::size_t i = scrubbed.find_first_not_of(" \t\r\n", at + key.size());
    if (i == std::string::npos || scrubbed[i] != ':')
      continue;
    found = true;
    i = scrubbed.find_first_not_of(" \t\r\n", i + 1);
    if (i == std::string::npos)
      break;
    if (scrubbed[i] != '"')
    {
      // Not text as an older version wrote it: whatever stands up to the next member goes.
      const std::size_t end = std::min(scrubbed.find_first_of(",}]", i), scrubbed.size());
      scrubbed.replace(i, end - i, "\"\"");
      continue;
    }
    std::size_t end = i + 1;
    while (end < scrubbed.size() && scrubbed[end] != '"')
      end += scrubbed[end] == '\\' ? 2 : 1;
    if (end >= scrubbed.size())
    {
      // The text breaks off inside the password: nothing after its first quote is kept.
      scrubbed.resize(i + 1);
      break;
    }
    scrubbed.erase(i + 1, end - i - 1);
  }
  if (found && !z2d::utils::writeFileAtomically(kept, scrubbed))
    logger_log(LOG_LEVEL_ERROR, "Config: could not take the clear-text password out of '%s'", kept.c_str());
}

std::string Config::keepDamagedFile(const std::string& path, const std::string& what)
{
  // The defaults written later must never replace the damaged settings.
  std::string kept;
  if (!core::keepDamagedFile(path, kept))
  {
    // Where it cannot move, it stays untouched: nothing is written over it in this run.
    logger_log(LOG_LEVEL_ERROR,
               "Config: could not keep the damaged '%s' as '%s' (%s); settings changes "
               "are not saved in this run",
               path.c_str(), kept.c_str(), std::strerror(errno));
    writesHeld_ = true;
    loadNotice_ = what + ", and changes are not saved so that the file stays as it is.";
    return std::string();
  }
  logger_log(LOG_LEVEL_WARNING, "Config: kept the damaged settings file as '%s'; the defaults apply",
             kept.c_str());
  loadNotice_ = what + ". The damaged file was kept as " + kept.substr(kept.rfind('/') + 1) + ".";
  return kept;
}

std::string Config::takeLoadNotice()
{
  std::string notice;
  notice.swap(loadNotice_);
  return notice;
}

Config::~Config()
{
  if (commandManager_ != nullptr)
    commandManager_->removeOwner(this);
}

void Config::detachCommandManager()
{
  if (commandManager_ != nullptr)
    commandManager_->removeOwner(this);
  commandManager_ = nullptr;
}

void Config::setCommandManager(scripting::CommandManager& commands)
{
  if (commandManager_)
    return;
  commandManager_ = &commands;
  commands.registerCommandSS(
      "set", [this](const std::string& key, const std::string& value) { trySetString(key, value); },
      helpText_ ? *helpText_ : std::string(), this);
  commands.registerCommandS(
      "toggleSetting", [this](const std::string& key) { toggle(key); }, std::string(), this);
  helpText_.reset();
}

std::string Config::getString(const std::string& key) const
{
  const auto it = settings_.find(key);
  return it == settings_.end() ? std::string() : it->second;
}

template <typename T, typename Parse>
T Config::parseValue(const std::string& key, Parse parse, const char* repairText)
{
  const auto it = settings_.find(key);
  if (it == settings_.end())
    return T{};
  try
  {
    return parse(it->second);
  }
  catch (const std::exception& error)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't parse value '%s' ==> '%s': %s", key.c_str(), it->second.c_str(),
               error.what());
    // Repaired in memory only: the file keeps the old text until the next change is saved.
    it->second = repairText;
    return T{};
  }
}

bool Config::getBool(const std::string& key)
{
  const int value = parseValue<int>(key, parseInt, "0");
  if (key == "auto-start-next-scenario" || key == "no-fog")
    return false;
  return value == 1;
}

int Config::getInt(const std::string& key)
{
  return parseValue<int>(key, parseInt, "0");
}

float Config::getFloat(const std::string& key)
{
  return parseValue<float>(key, parseFloat, "0.0");
}

void Config::storeAndNotify(const std::string& key, std::string value)
{
  settings_[key] = std::move(value);
  saveAndNotify(key);
}

void Config::saveAndNotify(const std::string& key)
{
  save();
  const auto it = listeners_.find(key);
  if (it == listeners_.end())
    return;
  // A copy, so that a listener may add or remove listeners while being called.
  const std::vector<Listener> listeners = it->second;
  for (const Listener& listener : listeners)
    listener.callback(key);
}

void Config::setString(const std::string& key, const std::string& value)
{
  storeAndNotify(key, value);
}

bool Config::trySetString(const std::string& key, const std::string& value)
{
  if (const char* refusal = refusalOf(key, value))
  {
    logger_log(LOG_LEVEL_WARNING, "Config: '%s' cannot be set to '%s', %s; it stays '%s'", key.c_str(),
               value.c_str(), refusal, getString(key).c_str());
    return false;
  }
  storeAndNotify(key, value);
  return true;
}

void Config::setBool(const std::string& key, bool value)
{
  const char* text = value ? "1" : "0";
  const auto it = settings_.find(key);
  if (it != settings_.end() && it->second == text)
    return;
  storeAndNotify(key, text);
}

void Config::setInt(const std::string& key, int value)
{
  storeAndNotify(key, std::to_string(value));
}

void Config::setFloat(const std::string& key, float value)
{
  storeAndNotify(key, std::to_string(value));
}

void Config::toggle(const std::string& key)
{
  setBool(key, !getBool(key));
}

void Config::resetToDefault(const std::string& key)
{
  const auto& table = defaultTable();
  const auto row =
      std::find_if(table.begin(), table.end(), [&key](const auto& entry) { return entry.first == key; });
  const auto it = settings_.find(key);
  if (row != table.end())
  {
    if (it != settings_.end() && it->second == row->second)
      return;
    storeAndNotify(key, row->second);
    return;
  }
  if (it == settings_.end())
    return;
  settings_.erase(it);
  saveAndNotify(key);
}

void Config::addListener(const std::string& key, const void* owner, Callback callback)
{
  listeners_[key].push_back({owner, std::move(callback)});
}

void Config::removeListener(const std::string& key, const void* owner)
{
  const auto it = listeners_.find(key);
  if (it == listeners_.end())
    return;
  std::vector<Listener>& list = it->second;
  const auto found =
      std::find_if(list.begin(), list.end(), [owner](const Listener& entry) { return entry.owner == owner; });
  if (found != list.end())
    list.erase(found);
}

void Config::keysWithPrefix(const std::string& prefix, std::vector<std::string>& keys) const
{
  for (const auto& entry : settings_)
    if (entry.first.compare(0, prefix.size(), prefix) == 0)
      keys.push_back(entry.first);
}

bool Config::save() const
{
  if (writesHeld_)
  {
    logger_log(LOG_LEVEL_WARNING,
               "Config: '%s' is damaged and kept as it is; the change is kept in memory only",
               configPath().c_str());
    return false;
  }
  std::vector<const std::string*> keys;
  keys.reserve(settings_.size());
  for (const auto& entry : settings_)
    keys.push_back(&entry.first);
  std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const std::string* key : keys)
  {
    if (excludedFromSave().count(*key) != 0)
      continue;
    const std::string& value = settings_.at(*key);
    writer.Key(key->data(), static_cast<rapidjson::SizeType>(key->size()));
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  }
  writer.EndObject();

  const std::string path = configPath();
  if (z2d::utils::writeFileAtomically(path, std::string(buffer.GetString(), buffer.GetSize())))
    return true;
  logger_log(LOG_LEVEL_ERROR, "Config: could not write '%s'; the settings change is kept in memory only",
             path.c_str());
  return false;
}

} // namespace core
