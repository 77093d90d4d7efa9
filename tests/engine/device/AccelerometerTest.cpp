// The accelerometer glue: axes turned to the interface orientation, and each sample dispatched as an
// acceleration event through the Director.
#include "engine/device/EngineAccelerometerDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using engine::EngineAccelerometerDispatcher;
using engine::InterfaceOrientation;

// A listener under the acceleration listener id that keeps what it hears.
class AccelerationProbe : public engine::EventListener
{
public:
  // The vector is held by reference and must outlive the listener.
  explicit AccelerationProbe(std::vector<engine::Acceleration>& heard)
  {
    // The cast is unchecked and relies on events under this id being EventAcceleration. The sample
    // is copied out, so nothing points into the event afterwards.
    prepare(engine::EventListener::Custom, engine::kAccelerationListenerId,
            [&heard](engine::Event* event)
            { heard.push_back(static_cast<engine::EventAcceleration*>(event)->sample); });
  }
  bool checkValidity() override { return true; }
  engine::EventListener* makeCopy() override { return nullptr; }
};

TEST(AccelerometerAxes, EachOrientationTurnsTheAxesByARotation)
{
  // The two magnitudes differ, so swapped axes show up. Turning only swaps and negates, which
  // loses no precision, so exact comparison is right.
  const engine::MotionSample sample{0.25, -0.5, 0.75, 3.5};
  // LandscapeRight maps (x, y) to (-y, x), so (0.25, -0.5) becomes (0.5, 0.25), and LandscapeLeft
  // is the opposite turn. Unknown and out-of-range values leave the axes as they are.
  const struct
  {
    InterfaceOrientation orientation;
    double x, y;
  } cases[] = {
      {InterfaceOrientation::Portrait, 0.25, -0.5},
      {InterfaceOrientation::PortraitUpsideDown, -0.25, 0.5},
      {InterfaceOrientation::LandscapeRight, 0.5, 0.25},
      {InterfaceOrientation::LandscapeLeft, -0.5, -0.25},
      {InterfaceOrientation::Unknown, 0.25, -0.5},
      {static_cast<InterfaceOrientation>(9), 0.25, -0.5},
  };
  for (const auto& c : cases)
  {
    const engine::Acceleration turned = EngineAccelerometerDispatcher::orientSample(sample, c.orientation);
    EXPECT_EQ(turned.x, c.x) << static_cast<int>(c.orientation);
    EXPECT_EQ(turned.y, c.y) << static_cast<int>(c.orientation);
    EXPECT_EQ(turned.z, 0.75);
    EXPECT_EQ(turned.timestamp, 3.5);
    // A turn of the screen keeps the axes' handedness: the cross product of the turned unit axes
    // stays +1 (a mirror would make it -1).
    const auto ex = EngineAccelerometerDispatcher::orientSample({1, 0, 0, 0}, c.orientation);
    // For LandscapeRight, ex is (0, 1) and ey is (-1, 0), so the product is 0 * 0 - 1 * (-1) = 1.
    const auto ey = EngineAccelerometerDispatcher::orientSample({0, 1, 0, 0}, c.orientation);
    EXPECT_EQ(ex.x * ey.y - ex.y * ey.x, 1.0) << static_cast<int>(c.orientation);
  }
}

TEST(AccelerometerSwitches, UpdatesStartOffAtTheDefaultInterval)
{
  // The dispatcher is shared by the whole program, so one left by an earlier test must go before
  // defaults can be checked.
  EngineAccelerometerDispatcher::destroy();
  auto* dispatcher = EngineAccelerometerDispatcher::sharedAccelerometerDispatcher();
  EXPECT_EQ(dispatcher, EngineAccelerometerDispatcher::sharedAccelerometerDispatcher());
  EXPECT_FALSE(dispatcher->isAccelerometerEnabled());
  EXPECT_FLOAT_EQ(dispatcher->accelerometerInterval(), 0.02f);
  dispatcher->setAccelerometerEnabled(true);
  dispatcher->setAccelerometerInterval(0.1f);
  EXPECT_TRUE(dispatcher->isAccelerometerEnabled());
  EXPECT_FLOAT_EQ(dispatcher->accelerometerInterval(), 0.1f);
  EngineAccelerometerDispatcher::destroy();
  // The next access after destroy() makes a new dispatcher, and the settings made above do not
  // carry over.
  EXPECT_FALSE(EngineAccelerometerDispatcher::sharedAccelerometerDispatcher()->isAccelerometerEnabled());
  // Without a Director a sample is kept but goes nowhere.
  EngineAccelerometerDispatcher::sharedAccelerometerDispatcher()->accelerometer({1, 2, 3, 4});
  // The sample is kept with its axes as delivered.
  EXPECT_EQ(EngineAccelerometerDispatcher::sharedAccelerometerDispatcher()->readAcceleration().y, 2.0);
  EngineAccelerometerDispatcher::destroy();
}

class AccelerometerEvents : public testsupport::DirectorFixture
{
};

TEST_F(AccelerometerEvents, EachSampleReachesAccelerationListenersAsACopy)
{
  // The view is wider than it is tall, yet the samples below are expected with their axes
  // unturned.
  attachView(480.0f, 320.0f);
  std::vector<engine::Acceleration> heard;
  auto* probe = new AccelerationProbe(heard);
  director->readEventDispatcher()->addListenerWithPriority(probe, 1);
  // Gives up the creator's reference. The registration has to keep the probe alive from here on.
  probe->dropReference();
  auto* dispatcher = EngineAccelerometerDispatcher::sharedAccelerometerDispatcher();
  dispatcher->accelerometer({0.1, 0.2, -0.98, 10.0});
  dispatcher->accelerometer({0.3, 0.4, -0.9, 10.02});
  // Both samples have arrived as soon as the calls return, with no frame of the Director run in
  // between.
  ASSERT_EQ(heard.size(), 2u);
  // The first entry still has its own values after the second sample, so listeners do not share
  // one changing object.
  EXPECT_EQ(heard[0].x, 0.1);
  EXPECT_EQ(heard[0].y, 0.2);
  EXPECT_EQ(heard[0].z, -0.98);
  EXPECT_EQ(heard[0].timestamp, 10.0);
  EXPECT_EQ(heard[1].timestamp, 10.02);
  // The dispatcher itself remembers only the latest sample.
  EXPECT_EQ(dispatcher->readAcceleration().x, 0.3);
  EngineAccelerometerDispatcher::destroy();
}

} // namespace
