// A multiplayer client that records what the game asks of it: the steps queued for upload, the
// requests for later steps (whose replies the test delivers), and the turn uploads.
#pragma once

#include "game/net/Client.h"
#include "game/orders/Order.h"
#include "game/orders/OrderWire.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

class RecordingClient : public net::Client
{
public:
  struct TurnUpload
  {
    std::string fileName;
    std::string challengeId;
    int32_t phasingSideIndex;
    int32_t turnNumber;
    int32_t winnerSideIndex;
    bool draw;
    int32_t stepIndex;
    TurnSent completion;
  };

  void logIn(const std::string& user) { userName_ = user; }
  net::Challenge& loadChallenge()
  {
    challenge_ = std::make_unique<net::Challenge>();
    return *challenge_;
  }
  void setUploading(bool uploading) { uploadingTurn_ = uploading; }
  void setUnsentSteps(bool unsent) { unsent_ = unsent; }

  bool hasUnsentSteps() const override { return unsent_; }
  void queueStep(const orders::Order& order, int32_t stepIndex) override
  {
    queued.push_back({stepIndex, orders::writeOrderRecord(order)});
  }
  void checkMessages(int32_t fromStepIndex, StepsReply reply) override
  {
    requests.push_back(fromStepIndex);
    lastReply = std::move(reply);
  }
  void sendTurn(const std::string& fileName, const std::string& challengeId, int32_t phasingSideIndex,
                int32_t turnNumber, int32_t winnerSideIndex, bool draw, int32_t stepIndex,
                TurnSent completion) override
  {
    uploads.push_back({fileName, challengeId, phasingSideIndex, turnNumber, winnerSideIndex, draw, stepIndex,
                       std::move(completion)});
  }

  std::vector<net::StepMessage> queued;
  std::vector<int32_t> requests;
  StepsReply lastReply;
  std::vector<TurnUpload> uploads;

private:
  bool unsent_ = false;
};

} // namespace testsupport
