#pragma once
// The clock between display frames and simulation steps: once per frame it runs as many fixed steps
// as the configured game speed and the fast mode ask for, advancing the step-counted timers after
// each step and the frame-counted timers once per frame.

#include <cstdint>
#include <string>

namespace systems
{
class SystemManager;
}

namespace scripting
{
class Timer;
}

namespace core
{

class Config;

class SpeedController
{
public:
  // Reads "game-speed" and follows its changes.
  SpeedController(systems::SystemManager& systems, scripting::Timer& timer, Config& config);
  ~SpeedController();
  SpeedController(const SpeedController&) = delete;
  SpeedController& operator=(const SpeedController&) = delete;

  // Takes the game speed from "game-speed": 0, 1 or 2; a value out of range is clamped and the
  // clamped value written back. Other keys are ignored.
  void gameSpeedChanged(const std::string& key);

  void setFastMode(bool fast) { fastMode_ = fast; }
  bool fastMode() const { return fastMode_; }
  int32_t gameSpeed() const { return gameSpeed_; }

  // One display frame. With runSteps false no step runs; the frame timers advance either way.
  // Steps per frame: speed 0 one every second frame (2 in fast mode), speed 1 one (4), speed 2 two (8).
  void tick(bool runSteps);

private:
  Config& config_;
  bool fastMode_ = false;
  systems::SystemManager& systems_;
  scripting::Timer& timer_;
  int32_t gameSpeed_ = 2;
  // At speed 0 without fast mode: set in the frames that run no step.
  bool halfRatePhase_ = false;
};

} // namespace core
