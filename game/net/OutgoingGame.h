#pragma once
// What one network game has not got onto the server yet: the local side's steps waiting to leave, the
// batches of them awaiting acknowledgement, the turn upload with the place in the game it was played
// from, and the server's refusal, which holds this game's orders and no other's.

#include "game/net/UnsentSteps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net
{

class Challenge;
class Request;

struct OutgoingStep
{
  const Challenge* challenge = nullptr;
  std::vector<uint8_t> bytes;
  int32_t stepIndex = 0;
};

struct OutgoingStepBatch
{
  const Challenge* challenge = nullptr;
  std::string challengeId;
  std::vector<uint8_t> bytes;
};

// The arguments of a turn upload, kept until the server has taken it.
struct TurnUpload
{
  // The saved state as it was when the turn ended (a later autosave may rewrite the file).
  std::string state;
  std::string challengeId;
  int32_t phasingSlot = 0;
  int32_t turnNumber = 0;
  int32_t winnerSlot = -1;
  bool draw = false;
  int32_t stepIndex = 0;
  std::optional<GamePosition> playedFrom;
};

// How a turn kept from an earlier session stands against the game the server lists now.
enum class KeptTurnStanding
{
  // The server's game is where the turn was played from (or behind it): the turn is still to go.
  Current,
  // The server's game is where the turn would bring it: it was taken before its answer was lost.
  AlreadyTaken,
  // The game went on past the turn: sending it would put the game back.
  Older,
  // The game is over, and not by this turn.
  Ended,
  // A record that does not say where its turn was played from, at the turn's own number: the game may
  // wait for it or have gone past it, and which cannot be told.
  Unmatched,
};
KeptTurnStanding standingOfKeptTurn(const UnsentTurn& kept, const Challenge& listed);

// The steps a batch's bytes hold (index, 16-bit length, bytes, one after another), in batch order; a cut
// last step is left out.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> stepsOfBatch(const std::vector<uint8_t>& bytes);

class OutgoingGame
{
public:
  explicit OutgoingGame(std::string id) : id_(std::move(id)) {}
  OutgoingGame(const OutgoingGame&) = delete;
  OutgoingGame& operator=(const OutgoingGame&) = delete;

  const std::string& id() const { return id_; }

  bool hasPendingSteps() const { return !queue.empty() || !awaiting.empty(); }
  // Steps on their way to the server in this session: a refused game's wait for the next log-in.
  bool hasStepsOnTheirWay() const { return hasPendingSteps() && !isRefused(); }
  // The game is refused and keeps steps after the index: steps of a turn the server never took.
  bool keepsRefusedStepsAfter(int32_t stepIndex) const;
  bool hasUnsentOrders() const { return hasPendingSteps() || turn != nullptr; }
  bool isRefused() const { return !refusal.empty(); }

  // The game was opened as the server lists it: when it is the user's move there, the user's next turn
  // is played from that place; at the opponent's move, from the place the opponent's turn ends in, which
  // the slot that moves first in each game turn (-1 when not known) tells.
  void noteLoaded(const Challenge& listed, const std::string& userName, int32_t firstSlot);
  // A turn upload that hands the game to the slot at the turn number: the place the ending turn was played
  // from (nothing where this run cannot tell), and the place the user's next turn will be played from.
  std::optional<GamePosition> turnEnded(int32_t phasingSlot, int32_t turnNumber);
  // The game was opened on the turn that waits to leave: when the server's game still stands where that
  // turn was played from, the user's next turn comes after it.
  void openedOnHeldTurn(const Challenge& listed);

  // A step of the local side was queued: the battle is in the user's turn.
  void stepQueued();
  // Where the running battle of the game stands as far as its orders tell: as listed when it was opened,
  // in the user's turn while the user gives orders, and where the user's last ended turn handed the game
  // on. Nothing before it was opened in this run.
  const std::optional<GamePosition>& battleStanding() const { return battleStanding_; }

  // What of this game is unsent, as it is kept on disk for the user.
  UnsentRecord unsentRecord(const std::string& userName) const;
  // Lets go of every step, batch and turn (the held upload is abandoned); the refusal goes with them.
  void dropOrders();

  // Steps not packed into a batch yet, in queueing order.
  std::vector<OutgoingStep> queue;
  // Batches sent and not acknowledged, by number.
  std::map<int32_t, OutgoingStepBatch> awaiting;
  std::unique_ptr<TurnUpload> turn;
  // The upload of the turn, held until every step of the game is acknowledged.
  std::shared_ptr<Request> heldTurn;
  // Counts turn uploads, so that a resend or a late reply finds whether a newer turn replaced its own.
  uint64_t turnUploads = 0;
  // Why the server refused the game's orders in this session, in the player's words; empty while not.
  std::string refusal;

private:
  std::string id_;
  // The user's slot in the game, -1 when not known.
  int32_t userSlot_ = -1;
  std::optional<GamePosition> nextTurnFrom_;
  std::optional<GamePosition> battleStanding_;
};

} // namespace net
