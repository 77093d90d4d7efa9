/*
 * Turns a raw motion sample into an acceleration along the screen axes and sends it to the
 * engine's listeners. The shared dispatcher lives in a function-local slot that both the accessor
 * and destroy() use, so it can be dropped and made anew. A sample is stored first and dispatched
 * afterwards, so the last reading is available even without a Director.
 */
#include "engine/device/EngineAccelerometerDispatcher.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"

#include <memory>

namespace engine
{

namespace
{

std::unique_ptr<EngineAccelerometerDispatcher>& sharedAccelerometerSlot()
{
  static std::unique_ptr<EngineAccelerometerDispatcher> shared;
  return shared;
}

} // namespace

EngineAccelerometerDispatcher* EngineAccelerometerDispatcher::sharedAccelerometerDispatcher()
{
  auto& shared = sharedAccelerometerSlot();
  if (!shared)
    shared.reset(new EngineAccelerometerDispatcher());
  return shared.get();
}

void EngineAccelerometerDispatcher::destroy()
{
  // Pointers handed out earlier dangle after this.
  sharedAccelerometerSlot().reset();
}

Acceleration EngineAccelerometerDispatcher::orientSample(const MotionSample& sample,
                                                         InterfaceOrientation orientation)
{
  // Starts as an unturned copy; z and the timestamp stay as read in all orientations.
  Acceleration turned(sample.x, sample.y, sample.z, sample.timestamp);
  const double t = sample.x;
  switch (orientation)
  {
  case InterfaceOrientation::PortraitUpsideDown:
    // A half turn: both screen axes point the other way. (Swapping the axes here would mirror the
    // device, which no rotation of the screen does.)
    turned.x = -t;
    turned.y = -sample.y;
    break;
  // The landscape cases are opposite quarter turns: a sample of x = 0.5, y = 1 becomes (-1, 0.5)
  // here and (1, -0.5) for LandscapeLeft.
  case InterfaceOrientation::LandscapeRight:
    turned.x = -sample.y;
    turned.y = t;
    break;
  case InterfaceOrientation::LandscapeLeft:
    turned.x = sample.y;
    turned.y = -t;
    break;
  default:
    break;
  }
  return turned;
}

void EngineAccelerometerDispatcher::accelerometer(const MotionSample& sample)
{
  acceleration = orientSample(sample, currentInterfaceOrientation());
  Director* director = Director::readExisting();
  EventDispatcher* dispatcher = director ? director->readEventDispatcher() : nullptr;
  if (!dispatcher)
    return;
  // The event lives on the stack, so a listener must not keep a pointer to it.
  EventAcceleration event(acceleration);
  dispatcher->dispatchEvent(&event);
}

} // namespace engine
