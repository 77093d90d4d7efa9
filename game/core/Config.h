// The game's settings store: string keys to string values, seeded with defaults, kept in
// config.json in the writable folder and written back in full after every change.
#pragma once

#include <rapidjson/fwd.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace scripting
{
class CommandManager;
}

namespace core
{

// Moves a file that cannot be read aside, beside it as name + ".damaged" (or ".damaged-1" and on when
// older copies are there), so that whatever is written in its place never replaces what the player may
// still want to mend. kept is the name it moves (or was to move) to; false, with errno set, when it could
// not be moved.
bool keepDamagedFile(const std::string& path, std::string& kept);

class Config
{
public:
  // Called with the changed key after the new value has been stored and saved.
  using Callback = std::function<void(const std::string& key)>;

  // Creates the writable folder when missing, loads config.json from it and fills in the defaults.
  Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;
  // Takes its commands out of the registry, which must outlive the store.
  ~Config();

  // The keys with defaults, in table order, and their default values.
  static const std::vector<std::pair<std::string, std::string>>& defaultTable();
  // Keys that are never written to config.json.
  static const std::unordered_set<std::string>& excludedFromSave();

  // Registers "set" (key, value) and "toggleSetting" (key), owned by this store; only the first
  // call has an effect. Both refer to the store and are removed again when it is destroyed.
  void setCommandManager(scripting::CommandManager& commands);
  // Takes its commands out of the registry and forgets it, for a registry that ends before the store.
  void detachCommandManager();

  // The value, or the empty string when the key is absent.
  std::string getString(const std::string& key) const;
  // Parsed values; an absent key gives false, 0 and 0.0. A value that does not parse is logged and
  // replaced in memory by "0" (or "0.0"), which is what the read returns.
  bool getBool(const std::string& key);
  int getInt(const std::string& key);
  float getFloat(const std::string& key);

  void setString(const std::string& key, const std::string& value);
  // As setString, for text from outside the game's own windows (the "set" command, typed or run by a
  // script): false, with a log line and the value left as it was, for a value the next start would
  // refuse as damaged (no number where the setting is a number, or out of its range: a switch
  // holding 2).
  bool trySetString(const std::string& key, const std::string& value);
  // Does nothing when the key already holds exactly "1" or "0" as asked.
  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void toggle(const std::string& key);
  // A key of the default table gets its default back; any other key is removed.
  void resetToDefault(const std::string& key);

  void addListener(const std::string& key, const void* owner, Callback callback);
  // Removes the first listener of that key registered by the owner.
  void removeListener(const std::string& key, const void* owner);

  // Appends every stored key that begins with the prefix (an empty prefix matches all).
  void keysWithPrefix(const std::string& prefix, std::vector<std::string>& keys) const;

  // Writes config.json (sorted keys, pretty layout) atomically; false, with a log line, when the
  // file could not be written, or when a damaged file could not be moved aside and is kept as it is.
  bool save() const;

  // What the player should be told about the settings file (it could not be read, or held damaged
  // values: out of their ranges, switches neither on nor off, values that are not text; and was kept
  // aside), once: the text the first time, then empty.
  std::string takeLoadNotice();

private:
  struct Listener
  {
    const void* owner;
    Callback callback;
  };

  // Reads config.json; true when the file held a "password" member.
  bool load();
  // Moves a file that cannot be read (or holds damaged values) aside (config.json.damaged), or holds
  // every write when it cannot be moved, and notes what the player is to be told: what, then where the
  // file went. The path it went to, empty when it stayed.
  std::string keepDamagedFile(const std::string& path, const std::string& what);
  // The kept copy of a file that held the password in clear text is written again without it, so that
  // the password leaves the disk as it does when the file is sound.
  static void dropPasswordFromKeptCopy(rapidjson::Document& document, const std::string& kept);
  // The same for a kept copy that does not read as settings (it does not parse, or is no object):
  // the text stays as it was but for the password's value, which is emptied.
  static void dropPasswordFromKeptText(const std::string& text, const std::string& kept);
  // A value of a numeric setting that is no number, or a value out of its setting's range (a switch's
  // range is 0 and 1), is reported and the default kept.
  bool isUsableValue(const std::string& key, const std::string& value) const;
  // Why a read of the file would refuse the value ("not a number", "out of its range"), or null when
  // it would take it.
  static const char* refusalOf(const std::string& key, const std::string& value);
  void storeAndNotify(const std::string& key, std::string value);
  void saveAndNotify(const std::string& key);
  // Reads the key with the given parser; on failure logs, stores the repair text and gives 0.
  template <typename T, typename Parse>
  T parseValue(const std::string& key, Parse parse, const char* repairText);

  std::unordered_map<std::string, std::string> settings_;
  scripting::CommandManager* commandManager_ = nullptr;
  std::unordered_map<std::string, std::vector<Listener>> listeners_;
  std::string loadNotice_;
  bool writesHeld_ = false;
  // Damaged values were replaced by their defaults on load.
  bool repaired_ = false;
  // The "set" command's help text, handed to the registry by setCommandManager.
  std::unique_ptr<std::string> helpText_;
};

} // namespace core
