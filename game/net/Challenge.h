#pragma once
// A multiplayer game as the server describes it: its stage and its participants in the server's
// order, each with the side entity id it plays.

#include <cstdint>
#include <string>
#include <vector>

namespace net
{

enum class ServerChallengeStage : int32_t
{
  Pregame = 0,
  Playing = 1,
  Complete = 2
};

struct ChallengeParticipant
{
  std::string userName;
  uint32_t sideIndex = 0;
};

class Challenge
{
public:
  ServerChallengeStage stage = ServerChallengeStage::Pregame;
  std::vector<ChallengeParticipant> participants;
  // The server's id of the game state it holds for the challenge; -1 when it holds none.
  int64_t gameStateId = -1;

  // The position of the participant who plays the side, -1 when none does.
  int32_t sideIndexOf(uint32_t side) const
  {
    for (size_t i = 0; i < participants.size(); ++i)
    {
      if (participants[i].sideIndex == side)
      {
        return static_cast<int32_t>(i);
      }
    }
    return -1;
  }

  // The user name of the participant who plays the side, or empty.
  std::string userNameOfSide(uint32_t side) const
  {
    const int32_t index = sideIndexOf(side);
    return index < 0 ? std::string() : participants[static_cast<size_t>(index)].userName;
  }
};

} // namespace net
