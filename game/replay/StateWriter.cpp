/*
 * Builds the saved state in one pass over the live game and hands the finished text to the atomic
 * file writer. text() writes the scenario names and the side tables itself, then passes the same
 * JSON writer to the entity store, the spawnable manager and the replay system for their sections,
 * so one check at the end covers them all. write() calls text() with the event log switched on or
 * off, and compresses a network game's text before touching a file. The buffer and the event log
 * flag are members shared by both, so calls on one object must not overlap.
 */
#include "game/replay/StateWriter.h"

#include "game/components/ComponentFactory.h"
#include "game/core/log/Logger.h"
#include "game/orders/PlayerManager.h"
#include "game/replay/CompressedState.h"
#include "game/replay/ReplaySystem.h"
#include "game/state/EntityManager.h"
#include "game/state/SpawnableManager.h"
#include "game/utils/Paths.h"

#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <vector>

namespace state
{

StateWriter::StateWriter(EntityManager& store, SpawnableManager& spawnables, systems::ReplaySystem& replay,
                         core::PlayerManager& players)
    : store_(store), spawnables_(spawnables), replay_(replay), players_(players)
{
}

std::string StateWriter::text(const std::string& originalState, const std::string& worldFile,
                              const std::string& scriptFile) const
{
  // The buffer is kept from one save to the next: a battle's state is some hundred kilobytes, and
  // growing a fresh buffer to that size on every save, then handing it back, cost several times the
  // writing itself (the heap was grown and trimmed again each time).
  rapidjson::StringBuffer& buffer = buffer_;
  // Drops the last save's text but keeps its memory; without this the new object would be appended
  // to the old one.
  buffer.Clear();
  components::JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("originalstate");
  writer.String(originalState.c_str(), static_cast<rapidjson::SizeType>(originalState.size()));
  writer.Key("world");
  writer.String(worldFile.c_str(), static_cast<rapidjson::SizeType>(worldFile.size()));
  // A scenario without a trigger script names none; an empty name would make the save unreadable.
  if (!scriptFile.empty())
  {
    writer.Key("script");
    writer.String(scriptFile.c_str(), static_cast<rapidjson::SizeType>(scriptFile.size()));
  }

  std::vector<uint32_t> sides;
  for (const auto& entry : store_.componentMap(components::Side))
  {
    sides.push_back(entry.first);
  }
  writer.Key("aiSides");
  writer.StartArray();
  for (const uint32_t side : sides)
  {
    if (players_.isAISide(side))
    {
      writer.Uint(side);
    }
  }
  writer.EndArray();

  // Sorted only now, so aiSides above follows the component map's order while netSides runs in
  // ascending numeric order, 2 before 10.
  std::sort(sides.begin(), sides.end());
  writer.Key("netSides");
  writer.StartObject();
  for (const uint32_t side : sides)
  {
    const std::string user = players_.netUserOfSide(side);
    // A side without a network user gets no entry; when no side has one, the object is still
    // written, empty.
    if (!user.empty())
    {
      writer.Key(std::to_string(side).c_str());
      writer.String(user.c_str(), static_cast<rapidjson::SizeType>(user.size()));
    }
  }
  writer.EndObject();

  const std::string& instance = players_.netInstanceId();
  if (!instance.empty())
  {
    writer.Key("netInstanceID");
    writer.String(instance.c_str(), static_cast<rapidjson::SizeType>(instance.size()));
  }
  writer.Key("entities");
  writer.StartArray();
  store_.writeEntities(writer);
  writer.EndArray();
  writer.Key("spawnable");
  writer.StartObject();
  spawnables_.write(writer);
  writer.EndObject();
  writer.Key("replay");
  replay_.write(writer);
  // Only write() raises the flag, so a direct call of text() yields no event log even when a
  // source is assigned.
  if (withEventLog_ && eventLog_)
  {
    const std::vector<std::string> lines = eventLog_();
    if (!lines.empty())
    {
      writer.Key("eventLog");
      writer.StartArray();
      for (const std::string& line : lines)
      {
        writer.String(line.c_str(), static_cast<rapidjson::SizeType>(line.size()));
      }
      writer.EndArray();
    }
  }
  writer.EndObject();
  // The buffer may hold half an object here. The caller gets an empty string instead, which a good
  // state cannot be, since it has at least its braces.
  if (writer.failed() || !writer.IsComplete())
  {
    logger_log(LOG_LEVEL_ERROR, "Can't write the state: a value cannot be stored as JSON");
    return std::string();
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Only a dot inside the file name starts an extension: "saves/a.b.json" gives "saves/a.b-n.bin",
// while in "my.mod/save" the dot lies before the name, so nothing is cut and the result is
// "my.mod/save-n.bin".
std::string StateWriter::compressedPath(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of('.');
  const size_t stemEnd = dot == std::string::npos || dot < nameStart ? path.size() : dot;
  return path.substr(0, stemEnd) + "-n.bin";
}

bool StateWriter::write(const std::string& path, const std::string& originalState,
                        const std::string& worldFile, const std::string& scriptFile, bool networkGame)
{
  withEventLog_ = !networkGame;
  const std::string state = text(originalState, worldFile, scriptFile);
  withEventLog_ = false;
  if (state.empty())
  {
    return false;
  }
  if (!networkGame)
  {
    return z2d::utils::writeFileAtomically(path, state);
  }
  const std::optional<std::string> compressed = compressState(state);
  if (!compressed)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't compress state");
    return false;
  }
  return z2d::utils::writeFileAtomically(compressedPath(path), *compressed);
}

} // namespace state
