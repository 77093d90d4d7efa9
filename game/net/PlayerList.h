#pragma once
// The players of a network game as a scenario start receives them: the game's identifier and its
// participants in order, each with the side entity id it plays and its user name. The lobby also
// reads it as the table of known players: the text it shows for a user name.

#include "game/net/Challenge.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace net
{

// A known player: the text the lobby shows in place of the user name.
struct PlayerEntry
{
  std::string displayText;
};

class PlayerList
{
public:
  PlayerList() = default;

  // The text of the entry stored under exactly that user name (same bytes, letter case included),
  // or the user name itself when the list has none.
  static std::string displayName(const PlayerList& list, const std::string& userName)
  {
    const auto entry = list.knownPlayers_.find(userName);
    return entry == list.knownPlayers_.end() || entry->second == nullptr ? userName
                                                                         : entry->second->displayText;
  }
  // Stores the entry (not owned; it must outlive the list) under the user name, replacing any other.
  void attachKnownPlayer(const std::string& userName, const PlayerEntry* entry)
  {
    knownPlayers_[userName] = entry;
  }

  const std::string& identifier() const { return identifier_; }
  void assignIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  void attachParticipant(uint32_t side, std::string userName)
  {
    participants_.push_back(ChallengeParticipant{std::move(userName), side});
  }

  // The sides of the participants, in the participants' order.
  std::vector<uint32_t> sideIndexes() const
  {
    std::vector<uint32_t> sides;
    sides.reserve(participants_.size());
    for (const ChallengeParticipant& participant : participants_)
    {
      sides.push_back(participant.sideIndex);
    }
    return sides;
  }

  // The user name of the first participant who plays the side, or empty.
  std::string userNameOfSide(uint32_t side) const
  {
    for (const ChallengeParticipant& participant : participants_)
    {
      if (participant.sideIndex == side)
      {
        return participant.userName;
      }
    }
    return std::string();
  }

private:
  std::string identifier_;
  std::vector<ChallengeParticipant> participants_;
  std::unordered_map<std::string, const PlayerEntry*> knownPlayers_;
};

} // namespace net
