#pragma once
// The players of a network game as a scenario start receives them: the game's identifier and its
// participants in order, each with the side entity id it plays and its user name.

#include "game/net/Challenge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net
{

class PlayerList
{
public:
  PlayerList() = default;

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
};

} // namespace net
