/*
 * Wraps interval actions in eases and checks what that does to progress, reversal, copying,
 * halting and bad input. An ease takes its length from the inner action, bends the elapsed share
 * of it with a curve and passes the result inward, so the node's position, colour or opacity shows
 * the curve's value. The tests drive this by hand: start on a target, advance by 0, then advance
 * by chosen seconds. Tests that look at movement put the fixture's node back to a known place
 * before starting.
 */
#include "tests/engine/scene/ActionTestSupport.h"

#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/Easing.h"
#include "engine/scene/PropertyActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace actiontest
{
namespace
{

using engine::ActionInterval;
using engine::Vector2F;
using engine::Vector3F;

class EaseActionsTest : public testing::Test
{
protected:
  // Members are destroyed in reverse order of declaration, so the node goes while the pool still
  // exists. Keep the pool first.
  engine::DeferredReleasePool pool{"test"};
  Held<engine::Node> node;
};

template <typename T> bool isA(engine::Action* action)
{
  return dynamic_cast<T*>(action) != nullptr;
}

template <typename T> std::function<engine::ActionEase*(ActionInterval*)> maker()
{
  return [](ActionInterval* inner) { return T::make(inner); };
}

TEST_F(EaseActionsTest, EachEaseReversesToItsPartnerAroundTheReversedInnerAction)
{
  struct Case
  {
    const char* name;
    std::function<engine::ActionEase*(ActionInterval*)> make;
    std::function<bool(engine::Action*)> isReverse;
    float curveAtQuarter; // the curve's value at progress 0.25
  };
  using namespace engine;
  // In the exponential, sine, bounce and back families In and Out reverse into one another; the
  // quadratic to circle families, and the InOut rows throughout, reverse to their own class. The
  // expected value comes from evaluateEasing by number, so a row fails if the action class and the
  // dispatcher disagree at 0.25.
  const Case cases[] = {
      {"ExponentialIn", maker<EaseExponentialIn>(), isA<EaseExponentialOut>,
       evaluateEasing(16, nullptr, 0.25f)},
      {"ExponentialOut", maker<EaseExponentialOut>(), isA<EaseExponentialIn>,
       evaluateEasing(17, nullptr, 0.25f)},
      {"ExponentialInOut", maker<EaseExponentialInOut>(), isA<EaseExponentialInOut>,
       evaluateEasing(18, nullptr, 0.25f)},
      {"SineIn", maker<EaseSineIn>(), isA<EaseSineOut>, evaluateEasing(1, nullptr, 0.25f)},
      {"SineOut", maker<EaseSineOut>(), isA<EaseSineIn>, evaluateEasing(2, nullptr, 0.25f)},
      {"SineInOut", maker<EaseSineInOut>(), isA<EaseSineInOut>, evaluateEasing(3, nullptr, 0.25f)},
      {"BounceIn", maker<EaseBounceIn>(), isA<EaseBounceOut>, evaluateEasing(28, nullptr, 0.25f)},
      {"BounceOut", maker<EaseBounceOut>(), isA<EaseBounceIn>, evaluateEasing(29, nullptr, 0.25f)},
      {"BounceInOut", maker<EaseBounceInOut>(), isA<EaseBounceInOut>, evaluateEasing(30, nullptr, 0.25f)},
      {"BackIn", maker<EaseBackIn>(), isA<EaseBackOut>, evaluateEasing(25, nullptr, 0.25f)},
      {"BackOut", maker<EaseBackOut>(), isA<EaseBackIn>, evaluateEasing(26, nullptr, 0.25f)},
      {"BackInOut", maker<EaseBackInOut>(), isA<EaseBackInOut>, evaluateEasing(27, nullptr, 0.25f)},
      {"QuadraticIn", maker<EaseQuadraticActionIn>(), isA<EaseQuadraticActionIn>,
       evaluateEasing(4, nullptr, 0.25f)},
      {"QuadraticOut", maker<EaseQuadraticActionOut>(), isA<EaseQuadraticActionOut>,
       evaluateEasing(5, nullptr, 0.25f)},
      {"QuadraticInOut", maker<EaseQuadraticActionInOut>(), isA<EaseQuadraticActionInOut>,
       evaluateEasing(6, nullptr, 0.25f)},
      {"CubicIn", maker<EaseCubicActionIn>(), isA<EaseCubicActionIn>, evaluateEasing(7, nullptr, 0.25f)},
      {"CubicOut", maker<EaseCubicActionOut>(), isA<EaseCubicActionOut>, evaluateEasing(8, nullptr, 0.25f)},
      {"CubicInOut", maker<EaseCubicActionInOut>(), isA<EaseCubicActionInOut>,
       evaluateEasing(9, nullptr, 0.25f)},
      {"QuarticIn", maker<EaseQuarticActionIn>(), isA<EaseQuarticActionIn>,
       evaluateEasing(10, nullptr, 0.25f)},
      {"QuarticInOut", maker<EaseQuarticActionInOut>(), isA<EaseQuarticActionInOut>,
       evaluateEasing(12, nullptr, 0.25f)},
      {"QuinticIn", maker<EaseQuinticActionIn>(), isA<EaseQuinticActionIn>,
       evaluateEasing(13, nullptr, 0.25f)},
      {"QuinticOut", maker<EaseQuinticActionOut>(), isA<EaseQuinticActionOut>,
       evaluateEasing(14, nullptr, 0.25f)},
      {"QuinticInOut", maker<EaseQuinticActionInOut>(), isA<EaseQuinticActionInOut>,
       evaluateEasing(15, nullptr, 0.25f)},
      {"CircleIn", maker<EaseCircleActionIn>(), isA<EaseCircleActionIn>, evaluateEasing(19, nullptr, 0.25f)},
      {"CircleOut", maker<EaseCircleActionOut>(), isA<EaseCircleActionOut>,
       evaluateEasing(20, nullptr, 0.25f)},
      {"CircleInOut", maker<EaseCircleActionInOut>(), isA<EaseCircleActionInOut>,
       evaluateEasing(21, nullptr, 0.25f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    engine::ActionEase* ease = c.make(MoveBy::make3D(2.0f, Vector3F(10.0f, 0.0f, 0.0f)));
    ASSERT_NE(ease, nullptr);
    EXPECT_EQ(ease->readDuration(), 2.0f);

    auto* reversed = dynamic_cast<engine::ActionEase*>(ease->makeReversed());
    ASSERT_NE(reversed, nullptr);
    EXPECT_TRUE(c.isReverse(reversed));
    auto* innerBack = dynamic_cast<MoveBy*>(reversed->readInnerAction());
    ASSERT_NE(innerBack, nullptr);
    EXPECT_EQ(innerBack->readDelta().x, -10.0f);

    // The copy is of the same class around a copy of the inner action.
    engine::Action* copy = ease->makeCopy();
    EXPECT_EQ(typeid(*copy), typeid(*ease));
    EXPECT_NE(static_cast<engine::ActionEase*>(copy)->readInnerAction(), ease->readInnerAction());

    // The ease hands its curve of the progress to the inner action.
    node->assignPosition3D(Vector3F());
    // MoveBy counts from where the node stands at the start, so the reset to the origin must come
    // first; otherwise the previous row's offset would add to x.
    ease->startWithTarget(node);
    ease->advance(0.0f);
    // Half a second of 2 gives progress 0.25. QuadraticIn then hands on 0.0625 and x is 0.625;
    // BackIn hands on about -0.064 and x is about -0.64, behind the start.
    ease->advance(0.5f);
    EXPECT_NEAR(node->readPosition3D().x, 10.0f * c.curveAtQuarter, 1e-5f);
  }
}

TEST_F(EaseActionsTest, ElasticAndBezierEasesCarryTheirParametersIntoTheReverse)
{
  auto* elastic = engine::EaseElasticIn::make(ProgressRecorder::make(1.0f), 0.45f);
  ASSERT_NE(elastic, nullptr);
  auto* out = dynamic_cast<engine::EaseElasticOut*>(elastic->makeReversed());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->readPeriod(), 0.45f);
  auto* in = dynamic_cast<engine::EaseElasticIn*>(out->makeReversed());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->readPeriod(), 0.45f);
  auto* inOut = engine::EaseElasticInOut::make(ProgressRecorder::make(1.0f), 0.6f);
  auto* inOutBack = dynamic_cast<engine::EaseElasticInOut*>(inOut->makeReversed());
  ASSERT_NE(inOutBack, nullptr);
  EXPECT_EQ(inOutBack->readPeriod(), 0.6f);
  auto* inOutCopy = dynamic_cast<engine::EaseElasticInOut*>(inOut->makeCopy());
  ASSERT_NE(inOutCopy, nullptr);
  EXPECT_EQ(inOutCopy->readPeriod(), 0.6f);

  engine::EaseBezierAction* bezier = engine::EaseBezierAction::make(ProgressRecorder::make(1.0f));
  // Four different values make their order visible. The reverse holds them as 1, 0.9, 0.2, 0,
  // which describes the same Bezier run backwards: its value at t is the original's at 1 - t.
  bezier->assignBezierControls(0.0f, 0.2f, 0.9f, 1.0f);
  auto* reversed = dynamic_cast<engine::EaseBezierAction*>(bezier->makeReversed());
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(reversed->readControl(0), 1.0f);
  EXPECT_EQ(reversed->readControl(1), 0.9f);
  EXPECT_EQ(reversed->readControl(2), 0.2f);
  EXPECT_EQ(reversed->readControl(3), 0.0f);
  auto* copy = dynamic_cast<engine::EaseBezierAction*>(bezier->makeCopy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->readControl(1), 0.2f);
}

TEST_F(EaseActionsTest, EasedMovesAtHalfTimeAndAtTheEnd)
{
  struct Case
  {
    const char* name;
    std::function<engine::ActionEase*(ActionInterval*)> make;
    float atHalf;
    float atEnd;
  };
  // Expected x is 100 times the curve's value: BackIn at 0.5 is -0.08769751, hence -8.769751, and
  // ExponentialIn ends at 0.999, hence 99.9.
  const Case cases[] = {
      {"SineIn", maker<engine::EaseSineIn>(), 29.289323f, 100.0f},
      // Shifted down by 0.001: it stops just short of the end point.
      {"ExponentialIn", maker<engine::EaseExponentialIn>(), 3.025f, 99.9f},
      // Overshoots behind the start.
      {"BackIn", maker<engine::EaseBackIn>(), -8.769751f, 100.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The previous row leaves the node near x = 100, where a MoveTo to 100 would have next to
    // nothing left to travel and the curve would not show.
    node->assignPosition3D(Vector3F());
    engine::ActionEase* ease = c.make(engine::MoveTo::make(2.0f, Vector2F(100.0f, 0.0f)));
    ease->startWithTarget(node);
    ease->advance(0.0f);
    ease->advance(1.0f);
    EXPECT_NEAR(node->readPosition3D().x, c.atHalf, 1e-4f);
    EXPECT_FALSE(ease->isFinished());
    ease->advance(1.0f);
    EXPECT_NEAR(node->readPosition3D().x, c.atEnd, 1e-4f);
    // Being finished depends on the elapsed 2 seconds, not on the node's place: the ExponentialIn
    // row is finished at 99.9.
    EXPECT_TRUE(ease->isFinished());
  }
}

// A back ease carries a tint below its start; the level must stop at 0, not wrap to a bright value.
TEST_F(EaseActionsTest, OvershootingEasesKeepColourAndOpacityInRange)
{
  node->assignColour(engine::ByteRGB(0, 0, 0));
  engine::ActionEase* tint = engine::EaseBackIn::make(engine::TintTo::make(1.0f, 255, 255, 255));
  tint->startWithTarget(node);
  tint->advance(0.0f);
  // BackIn is about -0.064 at 0.25, which asks for a level of about -16; wrapped into a byte that
  // would come out as 240.
  tint->advance(0.25f);
  EXPECT_EQ(node->readColour(), engine::ByteRGB(0, 0, 0));

  node->assignOpacity(0);
  engine::ActionEase* fade = engine::EaseBackOut::make(engine::FadeTo::make(1.0f, 255));
  fade->startWithTarget(node);
  fade->advance(0.0f);
  // BackOut is about 1.088 at 0.5, so the fade asks for about 277; a wrapped byte would read 21.
  fade->advance(0.5f);
  EXPECT_EQ(node->readOpacity(), 255);
  fade->advance(0.5f);
  EXPECT_EQ(node->readOpacity(), 255);
}

TEST_F(EaseActionsTest, ElasticEaseWithPeriodZeroStaysFinite)
{
  node->assignPosition3D(Vector3F());
  engine::ActionEase* ease =
      engine::EaseElasticOut::make(engine::MoveTo::make(1.0f, Vector2F(100.0f, 0.0f)), 0.0f);
  ease->startWithTarget(node);
  ease->advance(0.0f);
  // With the default period 0.3 the curve is 1 + 2^(-10t) * sin((t - 0.075) * 2pi / 0.3). At 0.1
  // the angle is pi/6, which gives 1 + 0.5 * 0.5 = 1.25.
  ease->advance(0.1f);
  // The default period's value at 0.1, 1.25 of the way.
  EXPECT_NEAR(node->readPosition3D().x, 125.0f, 1e-3f);
}

TEST_F(EaseActionsTest, MissingPiecesAndActionsWithoutReverse)
{
  // Opened before the factories run, so the empty text checked below covers them and both
  // makeReversed calls: the null result is their sole report.
  LogCapture log;
  EXPECT_EQ(engine::EaseSineIn::make(nullptr), nullptr);
  EXPECT_EQ(engine::EaseElasticIn::make(nullptr, 0.3f), nullptr);
  EXPECT_EQ(engine::EaseBezierAction::make(nullptr), nullptr);
  // Around an action without reverse, the ease has none either.
  EXPECT_EQ(engine::EaseSineIn::make(engine::MoveTo::make(1.0f, Vector2F()))->makeReversed(), nullptr);
  EXPECT_EQ(engine::EaseElasticIn::make(engine::MoveTo::make(1.0f, Vector2F()), 0.3f)->makeReversed(),
            nullptr);
  EXPECT_EQ(log.text(), "");

  LogCapture startLog;
  engine::ActionEase* ease = engine::EaseSineIn::make(engine::MoveTo::make(1.0f, Vector2F()));
  ease->startWithTarget(nullptr);
  EXPECT_EQ(startLog.text(), "ActionEase::startWithTarget error: target or _inner is nullptr!\n");
  EXPECT_EQ(ease->readTarget(), nullptr);
}

TEST_F(EaseActionsTest, HaltingTheEaseHaltsItsInnerAction)
{
  std::vector<std::string> events;
  // The recorder writes its start, the progress it receives and its halt into events. The advance
  // by 0 leaves the entry "a 0", since the quadratic curve maps 0 to 0.
  engine::ActionEase* ease = engine::EaseQuadraticActionIn::make(ProgressRecorder::make(1.0f, &events, "a"));
  ease->startWithTarget(node);
  ease->advance(0.0f);
  ease->halt();
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "a 0", "a halt"}));
  EXPECT_EQ(ease->readTarget(), nullptr);
  EXPECT_EQ(ease->readInnerAction()->readTarget(), nullptr);
}

TEST_F(EaseActionsTest, AnEaseAroundARepeatForeverEndsAtOnce)
{
  node->assignPosition3D(Vector3F());
  engine::RepeatForever* repeat =
      engine::RepeatForever::make(engine::MoveBy::make3D(1.0f, Vector3F(10.0f, 0.0f, 0.0f)));
  // The repeat counts as an interval of length 0 for the ease. The first step of 0.5 therefore
  // finishes it, and the move by 10 leaves no trace in the node's x.
  engine::ActionEase* ease = engine::EaseSineIn::make(repeat);
  EXPECT_EQ(ease->readDuration(), 0.0f);
  ease->startWithTarget(node);
  ease->advance(0.5f);
  EXPECT_TRUE(ease->isFinished());
  EXPECT_EQ(node->readPosition3D().x, 0.0f);
}

} // namespace
} // namespace actiontest
