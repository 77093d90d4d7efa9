#include "game/net/OutgoingGame.h"

#include "game/net/Challenge.h"
#include "game/net/Request.h"

#include <algorithm>

namespace net
{

KeptTurnStanding standingOfKeptTurn(const UnsentTurn& kept, const Challenge& listed)
{
  const bool ended =
      listed.stage == ServerChallengeStage::Complete || listed.winnerSlot() >= 0 || listed.isDraw();
  if (listed.hasGameState() && listed.phasingSlot() == kept.phasingSlot &&
      listed.turnNumber() == kept.turnNumber && listed.winnerSlot() == kept.winnerSlot &&
      listed.isDraw() == kept.draw)
  {
    return KeptTurnStanding::AlreadyTaken;
  }
  if (ended)
  {
    return KeptTurnStanding::Ended;
  }
  if (!listed.hasGameState())
  {
    // Nothing was uploaded over the place the turn was played from.
    return KeptTurnStanding::Current;
  }
  if (kept.playedFrom.has_value())
  {
    // A state the server holds that was uploaded after the turn began, and is not the turn itself, came
    // from the opponent playing on.
    const GamePosition& from = *kept.playedFrom;
    return !from.hasState || listed.turnNumber() > from.turnNumber ? KeptTurnStanding::Older
                                                                   : KeptTurnStanding::Current;
  }
  // A record that does not say where its turn was played from has the turn number alone. A game behind
  // the turn's number is where the turn was played from. A game at that number and not the turn itself
  // is either where a player who moves first in a game turn played it from, or the opponent's next turn
  // over a player who moves second: it cannot tell, and sending would put the game back in the second
  // case, so the turn is kept aside as one that cannot be matched; past that number the game has gone on.
  if (listed.turnNumber() > kept.turnNumber)
  {
    return KeptTurnStanding::Older;
  }
  return listed.turnNumber() == kept.turnNumber ? KeptTurnStanding::Unmatched : KeptTurnStanding::Current;
}

std::vector<std::pair<int32_t, std::vector<uint8_t>>> stepsOfBatch(const std::vector<uint8_t>& bytes)
{
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> steps;
  std::size_t at = 0;
  while (bytes.size() - at >= 6)
  {
    uint32_t index = 0;
    for (int i = 0; i < 4; ++i)
    {
      index |= static_cast<uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    const std::size_t length = bytes[at + 4] | static_cast<std::size_t>(bytes[at + 5]) << 8;
    if (bytes.size() - at - 6 < length)
    {
      break;
    }
    steps.emplace_back(static_cast<int32_t>(index),
                       std::vector<uint8_t>(bytes.begin() + static_cast<long>(at + 6),
                                            bytes.begin() + static_cast<long>(at + 6 + length)));
    at += 6 + length;
  }
  return steps;
}

void OutgoingGame::noteLoaded(const Challenge& listed, const std::string& userName, int32_t firstSlot)
{
  userSlot_ = -1;
  nextTurnFrom_.reset();
  battleStanding_ = GamePosition{listed.phasingSlot(), listed.turnNumber(), listed.hasGameState()};
  for (std::size_t slot = 0; slot < listed.participants.size(); ++slot)
  {
    if (!userName.empty() && listed.participants[slot].userName == userName)
    {
      userSlot_ = static_cast<int32_t>(slot);
      break;
    }
  }
  if (userSlot_ < 0)
  {
    return;
  }
  if (listed.phasingSlot() == userSlot_)
  {
    nextTurnFrom_ = GamePosition{listed.phasingSlot(), listed.turnNumber(), listed.hasGameState()};
    return;
  }
  // Opened at the opponent's move: the user's turn is played from the state the opponent uploads at the
  // end of this one. Of two sides, the turn number goes up when the move passes back to the one that moves
  // first in a game turn.
  const auto slots = static_cast<int32_t>(listed.participants.size());
  if (slots == 2 && firstSlot >= 0 && firstSlot < slots && listed.phasingSlot() >= 0 &&
      listed.phasingSlot() < slots)
  {
    const bool userMovesFirst = firstSlot == userSlot_;
    nextTurnFrom_ =
        GamePosition{userSlot_, userMovesFirst ? listed.turnNumber() + 1 : listed.turnNumber(), true};
  }
}

std::optional<GamePosition> OutgoingGame::turnEnded(int32_t phasingSlot, int32_t turnNumber)
{
  battleStanding_ = GamePosition{phasingSlot, turnNumber, true};
  if (!nextTurnFrom_.has_value())
  {
    return std::nullopt;
  }
  const GamePosition from = *nextTurnFrom_;
  if (phasingSlot == userSlot_)
  {
    // The opening state of a new game, uploaded before its first player moves: that player's turn is
    // played from the place it makes.
    nextTurnFrom_ = GamePosition{phasingSlot, turnNumber, true};
    return from;
  }
  // Two sides take turns: the user's next turn comes a whole game turn after this one. Whether the turn
  // number went up as the move passed says whether the user moves first in a game turn; the player who
  // opens a game does.
  bool movesFirst = !from.hasState || from.turnNumber == turnNumber;
  if (from.hasState && from.turnNumber != turnNumber && from.turnNumber + 1 != turnNumber)
  {
    // The game is not where this run thought it was: it cannot tell where the next turn starts.
    nextTurnFrom_.reset();
    return std::nullopt;
  }
  nextTurnFrom_ = GamePosition{userSlot_, movesFirst ? turnNumber + 1 : turnNumber, true};
  return from;
}

void OutgoingGame::openedOnHeldTurn(const Challenge& listed)
{
  if (turn == nullptr || !nextTurnFrom_.has_value())
  {
    return;
  }
  // A record of an earlier version does not say where its turn was played from: a server's game that is
  // not at the slot the turn hands the game to has not taken it.
  const bool before = turn->playedFrom.has_value() ? *turn->playedFrom == *nextTurnFrom_
                                                   : turn->phasingSlot != listed.phasingSlot();
  if (before)
  {
    turnEnded(turn->phasingSlot, turn->turnNumber);
  }
}

void OutgoingGame::stepQueued()
{
  // The user's steps belong to the turn the user plays now, which is where the next one is played from
  // until it ends.
  if (nextTurnFrom_.has_value())
  {
    battleStanding_ = *nextTurnFrom_;
  }
}

UnsentRecord OutgoingGame::unsentRecord(const std::string& userName) const
{
  UnsentRecord record;
  record.userName = userName;
  for (const auto& [number, batch] : awaiting)
  {
    for (auto& step : stepsOfBatch(batch.bytes))
    {
      record.steps.push_back(std::move(step));
    }
  }
  for (const OutgoingStep& step : queue)
  {
    if (!step.bytes.empty() && step.bytes.size() <= MAX_UNSENT_STEP_BYTES)
    {
      record.steps.emplace_back(step.stepIndex, step.bytes);
    }
  }
  if (turn != nullptr)
  {
    record.turn = UnsentTurn{turn->phasingSlot, turn->turnNumber, turn->winnerSlot, turn->draw,
                             turn->stepIndex,   turn->state,      turn->playedFrom};
  }
  return record;
}

bool OutgoingGame::keepsRefusedStepsAfter(int32_t stepIndex) const
{
  if (!isRefused())
  {
    return false;
  }
  const auto after = [stepIndex](int32_t index) { return index > stepIndex; };
  for (const auto& [number, batch] : awaiting)
  {
    for (const auto& [index, bytes] : stepsOfBatch(batch.bytes))
    {
      if (after(index))
      {
        return true;
      }
    }
  }
  return std::any_of(queue.begin(), queue.end(),
                     [&after](const OutgoingStep& step) { return after(step.stepIndex); });
}

void OutgoingGame::dropOrders()
{
  queue.clear();
  awaiting.clear();
  turn.reset();
  if (heldTurn != nullptr)
  {
    heldTurn->abandon();
    heldTurn.reset();
  }
  refusal.clear();
}

} // namespace net
