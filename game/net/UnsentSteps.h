#pragma once
// What a running network game has not yet got onto the server, kept on disk beside the saved games
// so that closing the program while the server is away loses none of it: the local side's numbered
// steps not yet acknowledged and the turn upload not yet taken, with the state it uploads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net
{

// A place in a game as the server lists it: the participant slot whose move it is, the turn number, and
// whether the server holds a state of the game at all.
struct GamePosition
{
  int32_t phasingSlot = 0;
  int32_t turnNumber = 0;
  bool hasState = false;

  bool operator==(const GamePosition& other) const = default;
};

struct UnsentTurn
{
  int32_t phasingSlot = 0;
  int32_t turnNumber = 0;
  int32_t winnerSlot = -1;
  bool draw = false;
  int32_t stepIndex = 0;
  // The saved state the upload carries (the compressed file's bytes).
  std::string state;
  // Where the server's game stood when the local side began the turn this upload ends; absent in records
  // of earlier versions and where this run could not tell.
  std::optional<GamePosition> playedFrom;
};

struct UnsentRecord
{
  // The user whose session queued them: another user's log-in never sends them.
  std::string userName;
  // Step index and the step's order record, in the order they were queued.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> steps;
  std::optional<UnsentTurn> turn;

  bool empty() const { return steps.empty() && !turn.has_value(); }
};

// Bounds a record must keep: steps, bytes of one step, bytes of the state.
inline constexpr std::size_t MAX_UNSENT_STEPS = 65536;
inline constexpr std::size_t MAX_UNSENT_STEP_BYTES = 32767;
inline constexpr std::size_t MAX_UNSENT_STATE_BYTES = 4 * 1024 * 1024;
inline constexpr std::size_t MAX_UNSENT_USER_BYTES = 256;

// The name in the saved-games folder of the record of a challenge.
inline std::string unsentFileName(const std::string& challengeId)
{
  return "unsent-" + challengeId + ".bin";
}

// The bytes of the record: "TVUN", version 2, the user name (16-bit length, bytes), a turn flag, the turn
// (slots, turn number, draw, step index, the state with its length, then a flag and the position it was
// played from: phasing slot, turn number, a state flag), the step count, then each step as a batch holds
// it (index, 16-bit length, bytes); integers little-endian. Records of version 1 (no position) still read.
std::string writeUnsent(const UnsentRecord& record);
// The record of those bytes, or nothing after a warning naming what is wrong.
std::optional<UnsentRecord> readUnsent(const std::string& bytes);
// Whether bytes (a file's first UNSENT_RECORD_MAGIC_BYTES are enough) begin as every record does: what
// tells a record from any other file of the saved-games folder.
inline constexpr std::size_t UNSENT_RECORD_MAGIC_BYTES = 4;
bool isUnsentRecord(const std::string& bytes);

} // namespace net
