/*
 * Turns a stored speed setting into simulation steps. A config listener keeps the cached speed
 * current, and tick() reads that cache once per frame to choose its step count. The listener
 * captures this object, so the destructor has to remove it.
 */
#include "game/systems/SpeedController.h"

#include "game/core/Config.h"
#include "game/scripting/Timer.h"
#include "game/systems/SystemManager.h"

namespace core
{

namespace
{
const std::string kGameSpeed = "game-speed";
}

SpeedController::SpeedController(systems::SystemManager& systems, scripting::Timer& timer, Config& config)
    : config_(config), systems_(systems), timer_(timer)
{
  gameSpeedChanged(kGameSpeed);
  config_.addListener(kGameSpeed, this, [this](const std::string& key) { gameSpeedChanged(key); });
}

SpeedController::~SpeedController()
{
  config_.removeListener(kGameSpeed, this);
}

void SpeedController::gameSpeedChanged(const std::string& key)
{
  if (key != kGameSpeed)
  {
    return;
  }
  const int speed = config_.getInt(kGameSpeed);
  if (speed < 0)
  {
    gameSpeed_ = 0;
    // The cached speed is set before the write, so a notification caused by the write finds 0,
    // already in range, and goes no deeper.
    config_.setInt(kGameSpeed, 0);
  }
  else if (speed >= 3)
  {
    gameSpeed_ = 2;
    config_.setInt(kGameSpeed, 2);
  }
  else
  {
    gameSpeed_ = speed;
  }
}

void SpeedController::tick(bool runSteps)
{
  if (runSteps)
  {
    int32_t steps = fastMode_ ? 4 : 1;
    switch (gameSpeed_)
    {
    case 0:
      if (fastMode_)
      {
        steps = 2;
        halfRatePhase_ = false;
      }
      else
      {
        halfRatePhase_ = !halfRatePhase_;
        // The phase flips first: from false, one frame runs 0 steps and the next runs 1.
        steps = halfRatePhase_ ? 0 : 1;
      }
      break;
    case 1:
      halfRatePhase_ = false;
      break;
    default:
      steps *= 2;
      halfRatePhase_ = false;
      break;
    }
    for (int32_t i = 0; i < steps; ++i)
    {
      // The flag is true while more steps follow: four steps pass true, true, true, false.
      systems_.update(i < steps - 1, systems::STEP_LENGTH);
      timer_.tickGameStep();
    }
  }
  timer_.tickFrame();
}

} // namespace core
