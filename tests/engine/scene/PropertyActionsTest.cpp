/*
 * Starts property actions on a node, moves them along and compares the node's values with numbers
 * worked out by hand. An action meets its node only in startWithTarget, so the start values must
 * be set before that call and progress may be applied only after it. Most tests pass a fraction
 * straight to applyProgress; the MoveBy test uses advance, which works from elapsed time. The
 * later tests cover levels pushed beyond their range, and copies and reversals of the actions.
 */
#include "tests/engine/scene/ActionTestSupport.h"

#include "engine/scene/CompositeActions.h"
#include "engine/scene/PropertyActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace actiontest
{
namespace
{

using engine::ByteRGB;
using engine::Vector2F;
using engine::Vector3F;

class PropertyActionsTest : public testing::Test
{
protected:
  void expectPosition(float x, float y, float z)
  {
    const Vector3F position = node->readPosition3D();
    EXPECT_FLOAT_EQ(position.x, x);
    EXPECT_FLOAT_EQ(position.y, y);
    EXPECT_FLOAT_EQ(position.z, z);
  }

  // Members are destroyed in reverse order, so the node is released while the pool declared before
  // it still exists. Keep this order.
  engine::DeferredReleasePool pool{"test"};
  Held<engine::Node> node;
};

TEST_F(PropertyActionsTest, MoveToCarriesAllThreeCoordinates)
{
  // The destination is given in two dimensions, so its z is 0: z falls from 5 through 2.5 to 0
  // instead of staying where it was.
  node->assignPosition3D(Vector3F(0.0f, 0.0f, 5.0f));
  engine::MoveTo* move = engine::MoveTo::make(1.0f, Vector2F(100.0f, 0.0f));
  move->startWithTarget(node);
  move->applyProgress(0.5f);
  expectPosition(50.0f, 0.0f, 2.5f);
  move->applyProgress(1.0f);
  expectPosition(100.0f, 0.0f, 0.0f);
}

TEST_F(PropertyActionsTest, MoveByFollowsOutsideMoves)
{
  node->assignPosition3D(Vector3F(1.0f, 2.0f, 3.0f));
  engine::MoveBy* move = engine::MoveBy::make3D(1.0f, Vector3F(10.0f, 0.0f, 0.0f));
  move->startWithTarget(node);
  move->advance(0.5f);
  // The first advance only starts the clock. Two calls of half a second therefore reach progress
  // 0.5, which gives x = 1 + 10 * 0.5 = 6.
  move->advance(0.5f);
  expectPosition(6.0f, 2.0f, 3.0f);
  // Other code moves the node between two steps: the rest of the path shifts with it.
  const Vector3F moved = node->readPosition3D();
  // The y shift of 7 must survive the last step, ending at 2 + 7 = 9. An action that placed the
  // node from its remembered start alone would pull y back to 2.
  node->assignPosition3D(Vector3F(moved.x, moved.y + 7.0f, moved.z));
  move->advance(0.5f);
  expectPosition(11.0f, 9.0f, 3.0f);
  EXPECT_TRUE(move->isFinished());

  auto* back = dynamic_cast<engine::MoveBy*>(move->makeReversed());
  // makeReversed returns a base pointer, so a null here means either no reverse or one of another
  // kind. The assertion stops the test before the pointer is used.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->readDelta().x, -10.0f);
  EXPECT_EQ(back->readDuration(), 1.0f);
}

TEST_F(PropertyActionsTest, RotateToTurnsAtMostHalfATurnFromTheReducedStart)
{
  // One turn: the angle set on the node, the destination, and the angles expected at progress 0
  // and 1. The expected values are raw, so an end of 450 is not folded back to 90.
  struct Case
  {
    float from;
    float to;
    float atStart;
    float atEnd;
  };
  const Case cases[] = {
      // Change -260 becomes 100: forward through 360 to 450.
      {350.0f, 90.0f, 350.0f, 450.0f},
      {-10.0f, 90.0f, -10.0f, 90.0f},
      // fmod(540, 360) = 180, and a change of exactly -180 is kept.
      {540.0f, 0.0f, 180.0f, 0.0f},
      {-370.0f, 0.0f, -10.0f, 0.0f},
      // Only one correction: a destination more than 540 degrees away still turns far.
      {0.0f, 720.0f, 0.0f, 360.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.from);
    // The action turns the X and Y angles separately; equal values stand for a plain rotation, and
    // both must follow the same path.
    node->assignRotationSkewX(c.from);
    node->assignRotationSkewY(c.from);
    engine::RotateTo* rotate = engine::RotateTo::make(1.0f, c.to);
    rotate->startWithTarget(node);
    // Progress 0 already changes the node when the start lies outside one turn: 540 is written
    // back as 180, and -370 as -10 with its sign kept.
    rotate->applyProgress(0.0f);
    EXPECT_FLOAT_EQ(node->readRotationSkewX(), c.atStart);
    EXPECT_FLOAT_EQ(node->readRotationSkewY(), c.atStart);
    rotate->applyProgress(1.0f);
    EXPECT_FLOAT_EQ(node->readRotationSkewX(), c.atEnd);
    EXPECT_FLOAT_EQ(node->readRotationSkewY(), c.atEnd);
  }
}

TEST_F(PropertyActionsTest, RotateByTurnsBothAnglesAndReverses)
{
  node->assignRotationSkewX(10.0f);
  node->assignRotationSkewY(10.0f);
  engine::RotateBy* rotate = engine::RotateBy::make(1.0f, 30.0f);
  rotate->startWithTarget(node);
  rotate->applyProgress(1.0f);
  EXPECT_FLOAT_EQ(node->readRotationSkewX(), 40.0f);
  EXPECT_FLOAT_EQ(node->readRotationSkewY(), 40.0f);
  engine::Action* back = rotate->makeReversed();
  ASSERT_NE(back, nullptr);
  // The reverse starts from the node's present angle, 40, and turns by -30 to arrive at 10 again.
  back->startWithTarget(node);
  back->applyProgress(1.0f);
  EXPECT_FLOAT_EQ(node->readRotationSkewX(), 10.0f);
  EXPECT_FLOAT_EQ(node->readRotationSkewY(), 10.0f);

  // Opposite amounts show that the axes are independent. From 10 on both, half way gives 10 + 10 =
  // 20 and 10 - 10 = 0.
  engine::RotateBy* skew = engine::RotateBy::makeXY(1.0f, 20.0f, -20.0f);
  skew->startWithTarget(node);
  skew->applyProgress(0.5f);
  EXPECT_FLOAT_EQ(node->readRotationSkewX(), 20.0f);
  EXPECT_FLOAT_EQ(node->readRotationSkewY(), 0.0f);
}

TEST_F(PropertyActionsTest, ScaleToBringsZToOne)
{
  node->assignScaleX(1.0f);
  node->assignScaleY(1.0f);
  // Only x and y are passed to the factory below. Starting z away from 1 makes its move to 1
  // visible: half way it is 4 - 3 * 0.5 = 2.5.
  node->assignScaleZ(4.0f);
  engine::ScaleTo* scale = engine::ScaleTo::make(1.0f, 2.0f, 3.0f);
  scale->startWithTarget(node);
  scale->applyProgress(0.5f);
  EXPECT_FLOAT_EQ(node->readScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(node->readScaleY(), 2.0f);
  EXPECT_FLOAT_EQ(node->readScaleZ(), 2.5f);
  scale->applyProgress(1.0f);
  EXPECT_FLOAT_EQ(node->readScaleZ(), 1.0f);
}

TEST_F(PropertyActionsTest, FadeAndTintTruncateTheirLevels)
{
  node->assignOpacity(255);
  engine::FadeTo* fade = engine::FadeTo::make(1.0f, 0);
  fade->startWithTarget(node);
  fade->applyProgress(0.5f);
  // Half way from 255 to 0 is 127.5. The fraction is cut off, where rounding would give 128.
  EXPECT_EQ(node->readOpacity(), 127);

  node->assignColour(ByteRGB(255, 255, 255));
  engine::TintTo* tint = engine::TintTo::make(1.0f, 255, 0, 0);
  tint->startWithTarget(node);
  tint->applyProgress(0.5f);
  EXPECT_EQ(node->readColour(), ByteRGB(255, 127, 127));
  tint->applyProgress(1.0f);
  EXPECT_EQ(node->readColour(), ByteRGB(255, 0, 0));
}

// An overshooting ease hands progress beyond 0..1: the levels stay at the nearer end instead of
// wrapping into their low eight bits, which would flash.
TEST_F(PropertyActionsTest, OvershootingLevelsAreHeldTo8Bits)
{
  struct Case
  {
    std::uint8_t from;
    std::uint8_t to;
    float progress;
    std::uint8_t level;
  };
  // The products behind the rows are simple: 255 * 1.1 = 280.5 is held to 255, while 100 + 100 *
  // 0.55 = 155 lies in range and must pass through unchanged.
  const Case cases[] = {
      {0, 255, 1.1f, 255}, // 280 would wrap to 24
      {255, 0, 1.1f, 0},   // -25 would wrap to 231
      {0, 255, -0.1f, 0},  // -25
      {255, 0, -0.1f, 255}, {100, 200, 0.55f, 155}, {0, 255, 1.0f, 255},
  };
  for (const Case& c : cases)
  {
    // The casts matter because a std::uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << int(c.from) << " to " << int(c.to) << " at " << c.progress);
    EXPECT_EQ(engine::levelAt(c.from, c.to, c.progress), c.level);

    node->assignOpacity(c.from);
    engine::FadeTo* fade = engine::FadeTo::make(1.0f, c.to);
    fade->startWithTarget(node);
    fade->applyProgress(c.progress);
    EXPECT_EQ(node->readOpacity(), c.level);

    // Only red changes. Green has the same start and destination and must keep its value even at
    // progress 1.1 or -0.1.
    node->assignColour(ByteRGB(c.from, c.from, 0));
    engine::TintTo* tint = engine::TintTo::make(1.0f, c.to, c.from, 0);
    tint->startWithTarget(node);
    tint->applyProgress(c.progress);
    EXPECT_EQ(node->readColour(), ByteRGB(c.level, c.from, 0));
  }
}

TEST_F(PropertyActionsTest, CopiesKeepTheirSettingsAndOnlyTheByKindsReverse)
{
  using Make = std::function<engine::ActionInterval*()>;
  struct Case
  {
    const char* name;
    // A factory instead of a finished action, so that each row's action is created inside the
    // loop.
    Make make;
    bool reverses;
  };
  const Case cases[] = {
      {"MoveBy", [] { return engine::MoveBy::make3D(2.0f, Vector3F(1.0f, 2.0f, 3.0f)); }, true},
      {"MoveTo", [] { return engine::MoveTo::make(2.0f, Vector2F(4.0f, 5.0f)); }, false},
      {"RotateBy", [] { return engine::RotateBy::makeXY(2.0f, 30.0f, 40.0f); }, true},
      {"RotateTo", [] { return engine::RotateTo::make(2.0f, 75.0f); }, false},
      {"ScaleTo", [] { return engine::ScaleTo::make(2.0f, 3.0f, 0.5f); }, false},
      {"FadeTo", [] { return engine::FadeTo::make(2.0f, 40); }, false},
      {"TintTo", [] { return engine::TintTo::make(2.0f, 10, 20, 30); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Run the original and its copy on two fresh nodes: they must leave them alike.
    Held<engine::Node> first;
    Held<engine::Node> second;
    engine::ActionInterval* original = c.make();
    // The copy is taken before the original starts, so it can carry only settings. Each action
    // then reads its start from its own node.
    auto* copy = dynamic_cast<engine::ActionInterval*>(original->makeCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->readDuration(), 2.0f);
    original->startWithTarget(first);
    copy->startWithTarget(second);
    original->applyProgress(0.5f);
    copy->applyProgress(0.5f);
    EXPECT_EQ(first->readPosition3D().x, second->readPosition3D().x);
    EXPECT_EQ(first->readPosition3D().z, second->readPosition3D().z);
    EXPECT_EQ(first->readRotationSkewY(), second->readRotationSkewY());
    EXPECT_EQ(first->readScaleY(), second->readScaleY());
    EXPECT_EQ(first->readOpacity(), second->readOpacity());
    EXPECT_EQ(first->readColour(), second->readColour());
    // The kinds that move to a fixed value have no reverse and return null.
    EXPECT_EQ(original->makeReversed() != nullptr, c.reverses);
  }

  // A composite asked to reverse an action without reverse logs and gives nothing.
  LogCapture log;
  // The null from MoveTo reaches the new repeat, which refuses it. Comparing the whole text also
  // proves that nothing else was logged.
  EXPECT_EQ(engine::RepeatForever::make(engine::MoveTo::make(1.0f, Vector2F()))->makeReversed(), nullptr);
  EXPECT_EQ(log.text(), "RepeatForever::initWithAction error:action is nullptr!\n");
}

} // namespace
} // namespace actiontest
