// The accelerometer glue: turns motion samples into acceleration events of the Director's event
// dispatcher, with the axes turned to the interface orientation. A desktop host has no
// accelerometer: switching updates on and off and the update interval are kept, but the host never
// delivers a sample; samples reach the engine only through `accelerometer`.
#pragma once

#include "engine/device/motion/Acceleration.h"

#include <cstdint>

namespace engine
{

// The interface orientations as the platform numbers them.
enum class InterfaceOrientation : std::int32_t
{
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

// One reading of the device's accelerometer: acceleration along the device axes in units of gravity,
// and the time of the reading in seconds.
struct MotionSample
{
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double timestamp = 0.0;
};

class EngineAccelerometerDispatcher
{
public:
  static constexpr float kDefaultInterval = 0.02f;

  // The shared dispatcher, made on first use.
  static EngineAccelerometerDispatcher* sharedAccelerometerDispatcher();
  // Forgets the shared dispatcher; the next request makes a new one.
  static void destroy();

  EngineAccelerometerDispatcher(const EngineAccelerometerDispatcher&) = delete;
  EngineAccelerometerDispatcher& operator=(const EngineAccelerometerDispatcher&) = delete;

  void setAccelerometerEnabled(bool on) { enabled = on; }
  void setAccelerometerInterval(float seconds) { interval = seconds; }
  bool isAccelerometerEnabled() const { return enabled; }
  float accelerometerInterval() const { return interval; }

  // Fills the dispatcher's acceleration from the sample, turned to the current interface
  // orientation, and dispatches a copy through the Director's event dispatcher (nothing happens
  // while there is no Director).
  void accelerometer(const MotionSample& sample);
  const Acceleration& readAcceleration() const { return acceleration; }

  // The sample with x and y following the screen as the user sees it; an unknown orientation keeps
  // the axes as read.
  static Acceleration orientSample(const MotionSample& sample, InterfaceOrientation orientation);
  // A desktop window is always upright.
  static InterfaceOrientation currentInterfaceOrientation() { return InterfaceOrientation::Portrait; }

private:
  EngineAccelerometerDispatcher() = default;

  Acceleration acceleration;
  bool enabled = false;
  float interval = kDefaultInterval;
};

} // namespace engine
