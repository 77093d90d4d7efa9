#include "game/net/Client.h"

#include "game/core/log/Logger.h"
#include "game/orders/OrderWire.h"

namespace net
{

bool Client::hasServerState() const
{
  return challenge_ != nullptr && (challenge_->gameStateId != -1 || uploadingTurn_);
}

void Client::queueStep(const orders::Order& order, int32_t stepIndex)
{
  if (challenge_ == nullptr)
  {
    return;
  }
  unsentSteps_.push_back({stepIndex, orders::writeOrderRecord(order)});
}

void Client::checkMessages(int32_t fromStepIndex, StepsReply reply)
{
  (void)fromStepIndex;
  (void)reply;
  if (challenge_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't check messages as no challenge is loaded.");
  }
}

void Client::sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSideIndex,
                      int32_t turnNumber, int32_t winnerSideIndex, bool draw, int32_t stepIndex,
                      TurnSent completion)
{
  (void)fileName;
  (void)challengeId;
  (void)phasingSideIndex;
  (void)turnNumber;
  (void)winnerSideIndex;
  (void)draw;
  (void)stepIndex;
  (void)completion;
}

} // namespace net
