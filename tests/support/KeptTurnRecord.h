// The bytes of a turn kept for a network game as the first version of the program wrote them, for tests
// of kept orders that an earlier version left behind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

// A record of the first version (no position of the turn), integers little-endian: the user's turn
// handing the game to the slot at the turn number with that state, its step index 11, and the steps
// (each an index and its bytes).
inline std::string firstVersionRecord(const std::string& user, int32_t phasingSlot, int32_t turn,
                                      const std::string& state,
                                      const std::vector<std::pair<uint32_t, std::string>>& steps)
{
  const auto put = [](std::string& out, uint32_t value, int bytes)
  {
    for (int i = 0; i < bytes; ++i)
    {
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
  };
  std::string out = "TVUN";
  out.push_back(1);
  put(out, static_cast<uint32_t>(user.size()), 2);
  out += user;
  out.push_back(1);
  put(out, static_cast<uint32_t>(phasingSlot), 4);
  put(out, static_cast<uint32_t>(turn), 4);
  put(out, static_cast<uint32_t>(-1), 4);
  out.push_back(0);
  put(out, 11, 4);
  put(out, static_cast<uint32_t>(state.size()), 4);
  out += state;
  put(out, static_cast<uint32_t>(steps.size()), 4);
  for (const auto& [index, bytes] : steps)
  {
    put(out, index, 4);
    put(out, static_cast<uint32_t>(bytes.size()), 2);
    out += bytes;
  }
  return out;
}

} // namespace testsupport
