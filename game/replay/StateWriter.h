#pragma once
// Writes the running game as a saved state: one compact JSON object whose members come in a fixed
// order (where the scenario came from, its map and script, who plays which side, every entity, the
// spawnable templates and the replay section). A local game is stored as the text itself; a network
// game only in the compressed form, under the file name less its extension followed by "-n.bin".

#include <rapidjson/stringbuffer.h>

#include <functional>
#include <string>
#include <vector>

namespace state
{
class EntityManager;
class SpawnableManager;
} // namespace state
namespace systems
{
class ReplaySystem;
}
namespace core
{
class PlayerManager;
}

namespace state
{

class StateWriter
{
public:
  StateWriter(EntityManager& store, SpawnableManager& spawnables, systems::ReplaySystem& replay,
              core::PlayerManager& players);
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  // Writes the state to the path (a network game to its "-n.bin" name) through the atomic writer;
  // false, with a log line, when nothing was written and the earlier file stays as it was.
  bool write(const std::string& path, const std::string& originalState, const std::string& worldFile,
             const std::string& scriptFile, bool networkGame);

  // The saved state's text; empty (with a log line) when a value cannot be written as JSON.
  std::string text(const std::string& originalState, const std::string& worldFile,
                   const std::string& scriptFile) const;

  // Where a local game's save takes the battle's event log from, one string per line, so that the
  // loaded game shows the log the saved one showed; none: no log is saved. A network game's state,
  // which the other player reads too, carries none.
  void assignEventLog(std::function<std::vector<std::string>()> lines) { eventLog_ = std::move(lines); }

  // Where a network game's state goes: the folder and the file name less its extension, then "-n.bin".
  static std::string compressedPath(const std::string& path);

private:
  EntityManager& store_;
  SpawnableManager& spawnables_;
  systems::ReplaySystem& replay_;
  core::PlayerManager& players_;
  // The text being written, kept between saves (see text()).
  mutable rapidjson::StringBuffer buffer_;
  std::function<std::vector<std::string>()> eventLog_;
  // Set while a local game's save is written: its text carries the event log.
  mutable bool withEventLog_ = false;
};

} // namespace state
