/*
 * Exercises the Director through its public calls: matrix stacks and projections, the mapping from
 * view points to scene points, the order of work inside a frame, pausing, halting and shutting
 * down, and the delivery of touches. Counters in listeners and scheduler callbacks, together with
 * a log that the device writes to as well, serve as witnesses. Nearly all frames are stepped by
 * hand with a given time, so results do not hang on the clock. A shutdown ends the life of the
 * current Director, so a test that goes on must fetch a new one before using the pointer again.
 */
#include "engine/device/Application.h"
#include "engine/device/EngineDirectorCaller.h"
#include "engine/device/GLViewImpl.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Configuration.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Camera.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/render/RenderTestKit.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace engine;
using testsupport::DirectorFixture;
namespace be = engine::backend;

// Counts its own destruction.
class Probe : public Ref
{
public:
  // Holds a reference to the caller's flag, which must outlive the probe. The flag is only ever
  // set, so the caller has to start it as false.
  explicit Probe(bool& gone) : gone(gone) {}
  ~Probe() override { gone = true; }

private:
  bool& gone;
};

// The tolerance is absolute. Neighbouring floats from 128 upwards lie further apart than 1e-5, so
// elements of that size have to match exactly.
void expectMatrixNear(const Matrix4F& actual, const Matrix4F& expected)
{
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
  }
}

// Compares exactly, against a default-constructed matrix, which is the identity. A NaN element
// counts as different.
bool isIdentity(const Matrix4F& matrix)
{
  const Matrix4F identity;
  for (int i = 0; i < 16; ++i)
  {
    if (matrix.m[i] != identity.m[i])
    {
      return false;
    }
  }
  return true;
}

using DirectorMatrixTest = DirectorFixture;

TEST_F(DirectorMatrixTest, StacksPushCopiesPopRestoresAndIgnoreUnknownKinds)
{
  Matrix4F moved;
  Matrix4F::buildTranslation(3.0f, 4.0f, 5.0f, moved);
  director->replaceTopMatrix(Director::ModelView, moved);
  director->duplicateTopMatrix(Director::ModelView);
  expectMatrixNear(director->readTopMatrix(Director::ModelView), moved);
  // Overwrites the pushed copy only. The pop below then has to bring back the translation, which
  // shows that the two entries do not share storage.
  director->replaceTopMatrix(Director::ModelView, Matrix4F());
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::ModelView)));
  director->discardTopMatrix(Director::ModelView);
  expectMatrixNear(director->readTopMatrix(Director::ModelView), moved);
  // The stacks are separate: the work on the model-view stack has not touched the projection.
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::Projection)));

  director->duplicateTopMatrix(5);
  director->replaceTopMatrix(5, Matrix4F());
  director->discardTopMatrix(5);
  // Reading an unknown kind answers with the top of the model-view stack, and after the three
  // calls above that top is still the translation.
  expectMatrixNear(director->readTopMatrix(5), moved);
  expectMatrixNear(director->readTopMatrix(Director::ModelView), moved);

  // An unbalanced pop keeps the bottom matrix readable.
  director->discardTopMatrix(Director::Texture);
  director->discardTopMatrix(Director::Texture);
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::Texture)));

  director->resetMatrixStacks();
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::ModelView)));
}

TEST_F(DirectorMatrixTest, ProjectionWithoutASceneSizeDoesNothing)
{
  int changes = 0;
  // A dispatcher stays disabled until a view is assigned. It is enabled by hand here, since
  // otherwise a count of zero would prove nothing.
  director->readEventDispatcher()->assignEnabled(true);
  director->readEventDispatcher()->addCustomListener("director_projection_changed",
                                                     [&](EventCustom*) { ++changes; });
  director->applyProjection(Director::Flat2D);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::Projection)));
  // Even the requested kind is not stored when there is no scene size.
  EXPECT_EQ(director->readProjectionKind(), Director::Perspective3D);
}

TEST_F(DirectorMatrixTest, PerspectiveFor960x640PutsTheEyeAt554)
{
  attachView(960.0f, 640.0f);
  EXPECT_FLOAT_EQ(director->readZEye(), 554.2563f);
  director->applyProjection(Director::Perspective3D);

  // 1.1547005 is twice the tangent of 30 degrees. From 640 / 1.1547005 = 554.2563 a field of view
  // of 60 degrees takes in exactly 640 units of height at depth 0, so one unit there is one design
  // point.
  const float zEye = 640.0f / 1.1547005f;
  Matrix4F perspective;
  // The aspect is 960 / 640 = 1.5, and the far plane lies half the design height behind depth 0:
  // 554.2563 + 320 = 874.2563.
  Matrix4F::buildPerspective(60.0f, 1.5f, 10.0f, zEye + 320.0f, perspective);
  Matrix4F lookAt;
  Matrix4F::buildLookAt(Vector3F(480.0f, 320.0f, zEye), Vector3F(480.0f, 320.0f, 0.0f),
                        Vector3F(0.0f, 1.0f, 0.0f), lookAt);
  // The look-at matrix is applied to a point first and the perspective second, so the order of the
  // factors matters.
  expectMatrixNear(director->readTopMatrix(Director::Projection), Matrix4F::concatenate(perspective, lookAt));
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::ModelView)));

  // The design centre at depth 0 lands at the clip-space centre; the far plane is 874.2563 away.
  Matrix4F clip;
  director->readClipTransform(clip);
  Vector4F centre;
  clip.transformVector4(Vector4F(480.0f, 320.0f, 0.0f, 1.0f), centre);
  // Clip coordinates have to be divided by w before they can be compared with the range from -1 to
  // 1.
  EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5f);
  Vector4F farPoint;
  // This point has z = 554.2563 - 874.2563 = -320, which is on the far plane, so its depth after
  // the division is 1.
  clip.transformVector4(Vector4F(480.0f, 320.0f, zEye - 874.2563f, 1.0f), farPoint);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-3f);
}

TEST_F(DirectorMatrixTest, FlatProjectionIsTheOrthographicDesignArea)
{
  attachView(960.0f, 640.0f);
  int changes = 0;
  // Added after the view is attached, so that only the projections applied below are counted.
  director->readEventDispatcher()->addCustomListener("director_projection_changed",
                                                     [&](EventCustom*) { ++changes; });
  director->applyProjection(Director::Flat2D);
  Matrix4F ortho;
  Matrix4F::buildOrthoProjection(0.0f, 960.0f, 0.0f, 640.0f, -1024.0f, 1024.0f, ortho);
  expectMatrixNear(director->readTopMatrix(Director::Projection), ortho);
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::ModelView)));
  EXPECT_EQ(director->readProjectionKind(), Director::Flat2D);
  EXPECT_EQ(changes, 1);

  // A custom projection leaves the matrices alone but is still announced.
  director->applyProjection(Director::Custom);
  expectMatrixNear(director->readTopMatrix(Director::Projection), ortho);
  EXPECT_EQ(changes, 2);
}

TEST_F(DirectorMatrixTest, ProjectionSetsTheViewportFromPoints)
{
  // A window twice the design size: the viewport covers the window's pixels.
  GLView* view = GLViewImpl::makeHeadless(Extent2F(1920.0f, 1280.0f));
  // The scale is 1920 / 960 = 1280 / 640 = 2 on both axes, so a viewport of 960 x 640 points
  // becomes 1920 x 1280 pixels.
  view->assignDesignResolution(960.0f, 640.0f, ResolutionPolicy::Stretch);
  director->assignView(view);
  director->applyProjection(Director::Flat2D);
  // The cameras take the viewport in pixels as their default.
  EXPECT_EQ(Camera::readDefaultViewport(), (std::array<std::int32_t, 4>{0, 0, 1920, 1280}));
}

TEST_F(DirectorMatrixTest, ScreenPointsMapToScenePoints)
{
  attachView(960.0f, 640.0f);
  struct Case
  {
    std::int32_t projection;
    Vector2F view;
    Vector2F scene;
  };
  // View points have y running down and scene points have it running up, so a view y of 40 becomes
  // 640 - 40 = 600. The perspective rows expect the same flip, because at depth 0 that projection
  // shows exactly the design area.
  const Case cases[] = {
      {Director::Flat2D, {0.0f, 0.0f}, {0.0f, 640.0f}},
      {Director::Flat2D, {960.0f, 640.0f}, {960.0f, 0.0f}},
      {Director::Flat2D, {100.0f, 40.0f}, {100.0f, 600.0f}},
      {Director::Perspective3D, {0.0f, 0.0f}, {0.0f, 640.0f}},
      {Director::Perspective3D, {480.0f, 320.0f}, {480.0f, 320.0f}},
      {Director::Perspective3D, {960.0f, 640.0f}, {960.0f, 0.0f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.projection << " (" << c.view.x << ", " << c.view.y << ")");
    director->applyProjection(c.projection);
    const Vector2F scene = director->mapScreenToScene(c.view);
    EXPECT_NEAR(scene.x, c.scene.x, 0.01f);
    EXPECT_NEAR(scene.y, c.scene.y, 0.01f);
  }

  Touch* touch = new Touch();
  touch->assignTouchInfo(3, 0.0f, 0.0f);
  // A second call with the same id moves the touch: (0, 0) becomes the previous point and stays
  // the start point. In the scene the current y is 640 - 640 = 0 and the previous one 640 - 0 =
  // 640.
  touch->assignTouchInfo(3, 960.0f, 640.0f);
  director->applyProjection(Director::Flat2D);
  EXPECT_NEAR(touch->currentPointInScene().x, 960.0f, 0.01f);
  EXPECT_NEAR(touch->currentPointInScene().y, 0.0f, 0.01f);
  EXPECT_NEAR(touch->previousPointInScene().y, 640.0f, 0.01f);
  EXPECT_EQ(touch->readStartPoint().x, 0.0f);
  touch->dropReference();
}

TEST_F(DirectorMatrixTest, WithoutAViewConversionAndReportsAreZero)
{
  const Vector2F scene = director->mapScreenToScene(Vector2F(10.0f, 20.0f));
  EXPECT_EQ(scene.x, 0.0f);
  EXPECT_EQ(scene.y, 0.0f);
  EXPECT_EQ(director->readVisibleSize().width, 0.0f);
  EXPECT_EQ(director->readVisibleOrigin().x, 0.0f);
  // A touch on the stack is fine here, as nothing in this test takes or drops a reference to it.
  Touch touch;
  touch.assignTouchInfo(0, 5.0f, 5.0f);
  EXPECT_EQ(touch.currentPointInScene().y, 0.0f);

  // A degenerate projection (all zero) has no inverse: still a defined answer.
  attachView(960.0f, 640.0f);
  Matrix4F zero;
  for (float& element : zero.m)
  {
    element = 0.0f;
  }
  director->replaceTopMatrix(Director::Projection, zero);
  const Vector2F degenerate = director->mapScreenToScene(Vector2F(10.0f, 20.0f));
  // Only the absence of NaN is required; no particular point is promised for such a projection.
  EXPECT_FALSE(std::isnan(degenerate.x));
  EXPECT_FALSE(std::isnan(degenerate.y));
}

using DirectorFrameTest = DirectorFixture;

TEST_F(DirectorFrameTest, FrameStepRunsInItsFixedOrder)
{
  attachView(960.0f, 640.0f);
  recordEvents({"director_before_update", "director_after_update", "director_before_draw",
                "director_after_visit", "director_after_draw"});
  // The scheduler's tick goes into the same log as the events and device calls, so that its place
  // among them can be compared.
  director->readScheduler()->addFrameCallback(
      [this](float) {
        log().add({"tick", nullptr, nullptr, {}});
      },
      this, 0, false);
  // A count that one frame cannot produce, so the check further down also fails if the callback
  // does not run.
  std::uint32_t presentedAtAfterDraw = 99;
  director->readEventDispatcher()->addCustomListener(
      "director_after_draw", [&](EventCustom*)
      { presentedAtAfterDraw = static_cast<GLViewImpl*>(director->readView())->readPresentedFrames(); });
  // Leaves out whatever attaching the view has logged.
  log().clear();
  director->runFrameWithStep(1.0f / 60.0f);

  std::vector<std::string> sequence;
  for (const std::string& name : log().names())
  {
    // Keeps only the names that mark the order, so other device calls may come and go without
    // breaking the test. Finding "director_" with rfind at position 0 is a test for a prefix.
    if (name == "openFrame" || name == "closeFrame" || name == "tick" || name == "openRenderPass" ||
        name.rfind("director_", 0) == 0)
    {
      sequence.push_back(name);
    }
  }
  // The clear is queued before "director_before_draw" and executed with the queued commands.
  EXPECT_EQ(sequence, (std::vector<std::string>{"openFrame", "director_before_update", "tick",
                                                "director_after_update", "director_before_draw",
                                                "openRenderPass", "director_after_draw", "closeFrame"}));
  const auto passes = log().named("openRenderPass");
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.front().numbers[0], 1) << "colour cleared";
  EXPECT_EQ(passes.front().numbers[1], 1) << "depth cleared";
  EXPECT_EQ(passes.front().numbers[2], 1) << "stencil cleared";
  // The frame is presented after "director_after_draw": a listener still reads 0, and the count is
  // 1 once the step has returned.
  EXPECT_EQ(presentedAtAfterDraw, 0u);
  EXPECT_EQ(static_cast<GLViewImpl*>(director->readView())->readPresentedFrames(), 1u);
  EXPECT_EQ(director->readTotalFrames(), 1u);
  EXPECT_TRUE(isIdentity(director->readTopMatrix(Director::ModelView))) << "push and pop balanced";
}

TEST_F(DirectorFrameTest, AFrameRateThatIsNotPositiveIsRefusedWithALogLine)
{
  struct Case
  {
    Value rate;
    float interval;
    bool refused;
  };
  // Zero is tried both as an integer and as a float, since either would otherwise give an infinite
  // interval.
  const Case cases[] = {
      {Value(0), 1.0f / 60.0f, true},
      {Value(0.0f), 1.0f / 60.0f, true},
      {Value(-30), 1.0f / 60.0f, true},
      {Value(30), 1.0f / 30.0f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rate.stringValue());
    // The rate is read when the Director is made, so each case makes a fresh one.
    shutDown();
    Configuration::singleton()->assignValue("engine.fps", c.rate);
    // The capture spans only the making of the Director, so the searched text holds nothing from
    // the shutdown before it.
    testing::internal::CaptureStdout();
    director = Director::singleton();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(director->readFrameInterval(), c.interval);
    EXPECT_TRUE(std::isfinite(director->readFrameInterval()));
    // Compares the presence of the line with the expectation, so the accepted rate of 30 also has
    // to leave it out.
    EXPECT_EQ(log.find("Director: the frame rate \"" + c.rate.stringValue() +
                       "\" of \"engine.fps\" is refused; using 60 frames a second") != std::string::npos,
              c.refused)
        << log;
  }
}

TEST_F(DirectorFrameTest, TimeStepIsZeroAfterBeginAndResumeAndNeverNegative)
{
  std::vector<float> steps;
  director->readScheduler()->addFrameCallback([&](float dt) { steps.push_back(dt); }, this, 0, false);
  director->beginFrameLoop();
  director->runFrameWithStep(0.5f);
  director->runFrameWithStep(0.5f);
  director->runFrameWithStep(-2.0f);
  director->pauseFrames();
  director->runFrameWithStep(0.25f);
  director->resumeFrames();
  director->runFrameWithStep(0.1f);
  director->runFrameWithStep(0.1f);
  // Begin turns the first 0.5 into 0 and the second passes unchanged. The -2 is raised to 0, the
  // paused step does not tick at all, and resume turns the first 0.1 into 0 before the last one
  // passes.
  EXPECT_EQ(steps, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.0f, 0.1f}));
  EXPECT_EQ(director->readDeltaTime(), 0.1f);
}

TEST_F(DirectorFrameTest, WithoutADriverTheStepIsMeasuredOnTheMonotonicClock)
{
  director->beginFrameLoop();
  director->runFrame();
  // The first frame after begin has nothing to measure from, so its step is exactly zero.
  EXPECT_EQ(director->readDeltaTime(), 0.0f);
  director->runFrame();
  EXPECT_GE(director->readDeltaTime(), 0.0f);
  // A generous bound, so that a slow machine does not fail the test.
  EXPECT_LT(director->readDeltaTime(), 5.0f);
}

TEST_F(DirectorFrameTest, PauseDrawsAtFourFramesASecondWithoutUpdates)
{
  testsupport::IdleApplication application;
  attachView(960.0f, 640.0f);
  int ticks = 0;
  int updateEvents = 0;
  director->readScheduler()->addFrameCallback([&](float) { ++ticks; }, this, 0, false);
  director->readEventDispatcher()->addCustomListener("director_before_update",
                                                     [&](EventCustom*) { ++updateEvents; });
  const float normal = director->readFrameInterval();
  EXPECT_FLOAT_EQ(normal, 1.0f / 60.0f);

  director->pauseFrames();
  director->pauseFrames(); // a second pause must not save the paused interval
  EXPECT_EQ(director->readFrameInterval(), 0.25f);
  // The caller counts in sixtieths of a second: 0.25 * 60 = 15. At the normal rate the count is 1.
  EXPECT_EQ(EngineDirectorCaller::sharedDirectorCaller()->interval(), 15);
  director->runFrameWithStep(0.25f);
  director->runFrameWithStep(0.25f);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(updateEvents, 0);
  EXPECT_EQ(static_cast<GLViewImpl*>(director->readView())->readPresentedFrames(), 2u)
      << "paused frames are still drawn";

  director->resumeFrames();
  // If the second pause had saved the interval in force, 0.25 would come back here.
  EXPECT_FLOAT_EQ(director->readFrameInterval(), normal);
  EXPECT_EQ(EngineDirectorCaller::sharedDirectorCaller()->interval(), 1);
  director->runFrameWithStep(0.1f);
  // The first step after resuming is shortened to zero seconds, yet it still runs the callbacks.
  EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorFrameTest, IntervalWhileHaltedWaitsForTheNextBegin)
{
  testsupport::IdleApplication application;
  director->beginFrameLoop();
  const std::int32_t before = EngineDirectorCaller::sharedDirectorCaller()->interval();
  director->haltFrameLoop();
  director->assignFrameInterval(0.5f);
  // The new interval is only stored while the loop is halted. Beginning again hands it on, as 0.5
  // * 60 = 30.
  EXPECT_EQ(EngineDirectorCaller::sharedDirectorCaller()->interval(), before);
  EXPECT_TRUE(director->isLoopHalted());
  director->beginFrameLoop();
  EXPECT_EQ(EngineDirectorCaller::sharedDirectorCaller()->interval(), 30);
}

TEST_F(DirectorFrameTest, HaltedLoopNeitherDrawsNorDrainsThePool)
{
  bool gone = false;
  auto* probe = new Probe(gone);
  // The pool now holds the only reference, so the flag tells exactly when the pool is drained.
  probe->deferRelease();
  director->haltFrameLoop();
  director->runFrameWithStep(0.1f);
  // A halted step returns without ending a frame, so deferred objects live on and the frame count
  // stays at 0.
  EXPECT_FALSE(gone);
  EXPECT_EQ(director->readTotalFrames(), 0u);
  director->beginFrameLoop();
  director->runFrameWithStep(0.1f);
  EXPECT_TRUE(gone) << "objects deferred before the frame die when it ends";
  EXPECT_EQ(director->readTotalFrames(), 1u);
}

TEST_F(DirectorFrameTest, ShutdownResetsCancelsDropsListenersAndCallsTheExitHook)
{
  attachView(960.0f, 640.0f);
  int resets = 0;
  int ticks = 0;
  director->readEventDispatcher()->addCustomListener("director_reset", [&](EventCustom*) { ++resets; });
  director->readScheduler()->addFrameCallback([&](float) { ++ticks; }, this, 0, false);
  // Only asks for the shutdown; the next frame step carries it out in place of updating and
  // drawing.
  director->requestShutdown();
  director->runFrameWithStep(0.1f);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(ticks, 0) << "the shutdown frame draws nothing";
  EXPECT_EQ(exitStatuses, (std::vector<int>{0}));
  // Has to be asked this way, because singleton() would make a new Director and hide that the old
  // one is gone.
  EXPECT_EQ(Director::readExisting(), nullptr);

  // The next use makes a fresh Director.
  director = Director::singleton();
  EXPECT_FALSE(director->isShutdownRequested());
  EXPECT_EQ(director->readTotalFrames(), 0u);

  // A failure's status reaches the exit hook.
  attachView(960.0f, 640.0f);
  director->assignExitStatus(3);
  director->requestShutdown();
  director->runFrameWithStep(0.1f);
  // The list belongs to the fixture and not to a Director, so it still holds the 0 from the first
  // shutdown.
  EXPECT_EQ(exitStatuses, (std::vector<int>{0, 3}));
  // Replaces the pointer to the Director that has just gone.
  director = Director::singleton();
}

TEST_F(DirectorFrameTest, AssigningTheViewGathersDeviceFactsAndEnablesEvents)
{
  // Without a view the dispatcher drops events, so tests that count them attach one first or
  // enable it themselves.
  EXPECT_FALSE(director->readEventDispatcher()->isEnabled());
  attachView(960.0f, 640.0f);
  EXPECT_TRUE(director->readEventDispatcher()->isEnabled());
  EXPECT_GT(Configuration::singleton()->readMaxTextureSize(), 0)
      << "the device's facts reach the configuration";
  EXPECT_FALSE(director->readRenderer()->depthTestEnabled());
  EXPECT_EQ(director->readRenderer()->depthComparison(), backend::CompareRule::LessEqual);
  EXPECT_EQ(director->readSceneExtent().width, 960.0f);
  EXPECT_EQ(director->readVisibleSize().height, 640.0f);
}

TEST_F(DirectorFrameTest, TheContentScaleReachesTexturesAndANewDirectorStartsAtOne)
{
  auto* texture = new Texture2D;
  const std::vector<unsigned char> texels(std::size_t{64} * 32 * 4, 7);
  ASSERT_TRUE(texture->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                                       be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, 64, 32, {},
                                       false));
  const struct
  {
    float scale;
    float width, height;
  } steps[] = {{2.0f, 32.0f, 16.0f}, {4.0f, 16.0f, 8.0f}, {1.0f, 64.0f, 32.0f}, {2.0f, 32.0f, 16.0f}};
  // The size in points is worked out from the 64 x 32 pixels each time and does not build on the
  // last result: going from scale 2 to 4 gives 64 / 4 = 16 and not 32 / 4 = 8.
  for (const auto& step : steps)
  {
    director->assignContentScale(step.scale);
    EXPECT_EQ(texture->sizeInPoints().width, step.width) << "scale " << step.scale;
    EXPECT_EQ(texture->sizeInPoints().height, step.height) << "scale " << step.scale;
  }
  shutDown();
  director = Director::singleton();
  EXPECT_EQ(director->readContentScale(), 1.0f);
  // The last step left the scale at 2, so a width of 32 here would mean the old scale had outlived
  // its Director. The texture lives through the shutdown on the test's own reference.
  EXPECT_EQ(texture->sizeInPoints().width, 64.0f) << "a new Director's scale reaches textures too";
  texture->dropReference();
}

} // namespace

namespace
{

using namespace engine;
using DirectorTouchTest = testsupport::DirectorFixture;

TEST_F(DirectorTouchTest, ScriptedTouchesReachListenersAtTheirScenePoint)
{
  attachView(960.0f, 640.0f);
  director->applyProjection(Director::Flat2D);
  std::vector<Vector2F> began;
  std::vector<Vector2F> ended;
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  listener->onBegan = [&](Touch* touch, Event*)
  {
    began.push_back(touch->currentPointInScene());
    // Claims the touch, without which its end would not be reported to this listener.
    return true;
  };
  listener->onEnded = [&](Touch* touch, Event*) { ended.push_back(touch->currentPointInScene()); };
  // A fixed priority needs no node, so this works without a running scene.
  director->readEventDispatcher()->addListenerWithPriority(listener, 1);

  // Scripted touches wait until a frame step delivers them. The view point (100, 40) reaches the
  // listener as (100, 640 - 40 = 600), and the end at y 600 as 40.
  platform::uikit::pushScriptedTouch({7, 100.0f, 40.0f, platform::uikit::TouchPhase::Began});
  director->runFrameWithStep(0.0f);
  platform::uikit::pushScriptedTouch({7, 300.0f, 600.0f, platform::uikit::TouchPhase::Ended});
  platform::uikit::pushScriptedTouch({8, 1.0f, 1.0f, platform::uikit::TouchPhase::Ended}); // never began
  director->runFrameWithStep(0.0f);

  ASSERT_EQ(began.size(), 1u);
  EXPECT_NEAR(began[0].x, 100.0f, 0.01f);
  EXPECT_NEAR(began[0].y, 600.0f, 0.01f);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_NEAR(ended[0].x, 300.0f, 0.01f);
  EXPECT_NEAR(ended[0].y, 40.0f, 0.01f);
  // The ended touch has to leave the listener's held list as well.
  EXPECT_TRUE(listener->heldTouches.empty());
}

} // namespace

namespace
{

using namespace engine;
using ViewTouchTest = testsupport::DirectorFixture;

TEST_F(ViewTouchTest, WindowPointsBecomeDesignPointsAndIdsAreReused)
{
  GLView* view = GLViewImpl::makeHeadless(Extent2F(1920.0f, 1280.0f));
  view->assignDesignResolution(960.0f, 640.0f, ResolutionPolicy::Stretch);
  view->assignDesignResolution(0.0f, 100.0f, ResolutionPolicy::Stretch); // ignored
  director->assignView(view);
  std::vector<std::pair<std::int32_t, Vector2F>> began;
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  listener->onBegan = [&](Touch* touch, Event*)
  {
    // Reads the point in the view's design space, where y still runs down, so no flip is expected
    // here, only the scaling.
    began.emplace_back(touch->readId(), touch->readPoint());
    // The listener refuses the touch, but the view goes on tracking it as down, so its id stays
    // taken until the touch ends.
    return false;
  };
  director->readEventDispatcher()->addListenerWithPriority(listener, 1);

  // The platform's ids can be any numbers; the view maps them to the smallest free ones, here 500
  // to 0 and 501 to 1.
  const std::intptr_t ids[] = {500, 501};
  const float xs[] = {200.0f, 20.0f};
  const float ys[] = {80.0f, 40.0f};
  // The window is twice the design size on both axes, so (200, 80) arrives as (100, 40).
  view->deliverTouchesBegan(2, ids, xs, ys);
  view->deliverTouchesBegan(1, ids, xs, ys); // already down: not a second touch
  // Ends 500 alone. Id 0 becomes free while 501 still holds 1, so the next begin gets 0 again.
  view->deliverTouchesEnded(1, ids, xs, ys);
  view->deliverTouchesBegan(1, ids, xs, ys);
  // Two touches from the first call and one from the last; the repeated begin adds none.
  ASSERT_EQ(began.size(), 3u);
  EXPECT_EQ(began[0].first, 0);
  EXPECT_EQ(began[0].second.x, 100.0f);
  EXPECT_EQ(began[0].second.y, 40.0f);
  EXPECT_EQ(began[1].first, 1);
  EXPECT_EQ(began[2].first, 0) << "the ended touch's id is free again";
  // Lifts both touches, so that none is left down when the test ends.
  view->deliverTouchesCancelled(2, ids, xs, ys);
}

} // namespace
