// A multiplayer client that records what the game asks of it: the steps queued for upload, the
// requests for later steps (whose replies the test delivers), and the turn uploads. Nothing of it
// reaches a server.
#pragma once

#include "game/net/Client.h"
#include "game/orders/Order.h"
#include "game/orders/OrderWire.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/CampaignList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

// What a client is built from, made before the client itself.
struct RecordingClientParts
{
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::Timer timer{commands};
  staticmodel::CampaignList campaigns;
  net::ChallengeStore store{campaigns};
  z2d::utils::VersionNumber version{1, 0, 0};
};

class RecordingClient : private RecordingClientParts, public net::Client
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

  RecordingClient() : net::Client(store, timer, "test", version) {}

  void logIn(const std::string& user) { assignUserName(user); }
  net::Challenge& loadChallenge()
  {
    challenge_ = std::make_unique<net::Challenge>();
    setLoadedChallenge(challenge_.get());
    return *challenge_;
  }
  void setUploading(bool uploading) { uploading_ = uploading; }
  void setUnsentSteps(bool unsent) { unsent_ = unsent; }
  // The loaded game's orders are refused and it keeps steps up to the index (NO_STEP: none).
  void setRefusedStepsUpTo(int32_t last) { refusedUpTo_ = last; }

  bool loadedChallengeHasServerState() const override
  {
    return challenge_ != nullptr && (challenge_->hasGameState() || uploading_);
  }
  bool hasPendingSteps() const override { return unsent_; }
  bool keepsRefusedStepsAfter(int32_t stepIndex) const override { return refusedUpTo_ > stepIndex; }
  void queueOutgoingStep(const orders::Order& order, int32_t stepIndex) override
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
  std::unique_ptr<net::Challenge> challenge_;
  bool uploading_ = false;
  bool unsent_ = false;
  int32_t refusedUpTo_ = -1;
};

} // namespace testsupport
