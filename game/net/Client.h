#pragma once
// The multiplayer client as the game flow and the replay of remote steps use it: the logged-in
// user, the loaded challenge, the numbered steps of the local side waiting to be sent, the request
// for the steps that follow a step index, and the upload of a finished turn. The transport to the
// server is the online-play layer's; without it nothing leaves this machine and no reply arrives.

#include "game/net/Challenge.h"
#include "game/net/StepMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orders
{
class Order;
}

namespace net
{

class Client
{
public:
  using StepsReply = std::function<void(const std::vector<StepMessage>&)>;
  using TurnSent = std::function<void(const std::string& challengeId)>;

  Client() = default;
  virtual ~Client() = default;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  virtual std::string userName() const { return userName_; }
  virtual const Challenge* loadedChallenge() const { return challenge_.get(); }
  // A challenge is loaded and the server holds a game state for it, or a turn upload is under way.
  virtual bool hasServerState() const;
  // Steps are queued or a batch is in flight.
  virtual bool hasUnsentSteps() const { return !unsentSteps_.empty(); }
  // Encodes the order as the numbered step; nothing without a loaded challenge.
  virtual void queueStep(const orders::Order& order, int32_t stepIndex);
  // Asks the server for the steps from that index on; the reply comes on the main thread.
  virtual void checkMessages(int32_t fromStepIndex, StepsReply reply);
  // Uploads the state file (in "savedgames/") with the turn's fields; completion gets the
  // challenge id once the server has it.
  virtual void sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSideIndex,
                        int32_t turnNumber, int32_t winnerSideIndex, bool draw, int32_t stepIndex,
                        TurnSent completion);

protected:
  std::string userName_;
  std::unique_ptr<Challenge> challenge_;
  bool uploadingTurn_ = false;
  std::vector<StepMessage> unsentSteps_;
};

} // namespace net
