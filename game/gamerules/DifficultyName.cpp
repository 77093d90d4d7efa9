/*
 * Maps a difficulty index to an English word that serves as the key for the message catalogue,
 * translating afresh on each call.
 */
#include "game/gamerules/DifficultyName.h"

#include "game/staticmodel/MessageCatalogue.h"

#include <array>

namespace gamerules
{

std::string difficultyName(int32_t index)
{
  static constexpr std::array<const char*, 3> names = {"Casual", "Standard", "Hard"};
  if (index < 0 || static_cast<std::size_t>(index) >= names.size())
  {
    return "";
  }
  return MessageCatalogue::translate(names[static_cast<std::size_t>(index)]);
}

} // namespace gamerules
