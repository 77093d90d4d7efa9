/*
 * Drives the director's frame loop with synthetic display refreshes and checks which of them
 * become frames and what time step each frame carries. The fixture starts the application and the
 * loop and then keeps its own clock; refresh() moves that clock on, delivers it, and recognises a
 * frame by the director's total frame count having changed. The language tests at the end need no
 * frames and check what an application makes of language codes and its environment.
 */
#include "engine/device/Application.h"
#include "engine/device/EngineDirectorCaller.h"
#include "engine/runtime/Director.h"
#include "platform/uikit/DisplayLink.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine
{
namespace
{

class FrameDriverTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    platform::uikit::assignApplicationActive(true);
    application.run();
    director->beginFrameLoop();
    // Read last, so that the first synthetic refresh lies one 60th after the host time at which
    // the loop started.
    clock = platform::uikit::hostClockSeconds();
  }
  void TearDown() override
  {
    // The caller goes before the base fixture is torn down, and the active flag is set back
    // because it outlives the fixture object.
    EngineDirectorCaller::destroy();
    platform::uikit::assignApplicationActive(true);
    DirectorFixture::TearDown();
  }

  // Display refreshes at 60 Hz from the test's clock; the steps of the frames that ran.
  std::vector<float> refresh(int count)
  {
    std::vector<float> steps;
    for (int i = 0; i < count; ++i)
    {
      clock += 1.0 / 60.0;
      // A refresh that runs no frame leaves the count alone and adds nothing, so the size returned
      // is the number of frames: at interval 2, 60 refreshes give 30 steps.
      const std::uint32_t before = director->readTotalFrames();
      platform::uikit::deliverDisplayRefresh(clock);
      if (director->readTotalFrames() != before)
        steps.push_back(director->readDeltaTime());
    }
    return steps;
  }

  testsupport::IdleApplication application;
  double clock = 0.0;
};

TEST_F(FrameDriverTest, FrameIntervalsRunEveryNthRefreshWithTheTimeBetweenThem)
{
  struct Case
  {
    float seconds;
    std::int32_t interval;
    std::size_t framesIn60;
  };
  // The interval is the seconds times 60: 0.25 x 60 = 15, and 60 refreshes / 15 = 4 frames.
  const Case cases[] = {{1.0f / 60.0f, 1, 60}, {1.0f / 30.0f, 2, 30}, {0.25f, 15, 4}};
  for (const Case& c : cases)
  {
    director->assignFrameInterval(c.seconds);
    EXPECT_EQ(EngineDirectorCaller::sharedDirectorCaller()->interval(), c.interval) << c.seconds;
    refresh(60); // the first frame after a restart has no step: let it pass
    // Sixty is a multiple of each interval in the table, so the count does not depend on where in
    // its cycle this batch begins.
    const std::vector<float> steps = refresh(60);
    ASSERT_EQ(steps.size(), c.framesIn60) << c.seconds;
    EXPECT_NEAR(steps.back(), c.interval / 60.0f, 1e-4f) << c.seconds;
  }
}

TEST_F(FrameDriverTest, InactiveApplicationRunsNoFrameAndResumesWithoutAHugeStep)
{
  refresh(3);
  EngineDirectorCaller* caller = EngineDirectorCaller::sharedDirectorCaller();
  platform::uikit::assignApplicationActive(false);
  EXPECT_FALSE(caller->isAppActive());
  const double last = caller->readLastDisplayTime();
  EXPECT_TRUE(refresh(600).empty()) << "ten seconds inactive";
  EXPECT_EQ(caller->readLastDisplayTime(), last);

  // Becoming active sets the previous frame one interval back from now; the display's clock runs
  // on from there.
  platform::uikit::assignApplicationActive(true);
  // The 600 refreshes left the test clock ten seconds ahead; without this reading the next step
  // would contain them.
  clock = platform::uikit::hostClockSeconds();
  const std::vector<float> steps = refresh(1);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_GT(steps[0], 1.0f / 60.0f);
  EXPECT_LT(steps[0], 0.1f) << "not the ten seconds spent inactive";
}

TEST_F(FrameDriverTest, NegativeStepCountsAsNone)
{
  refresh(2);
  // refresh() adds 1/60 again, so the time delivered is still about 0.98 s in the past; the frame
  // runs all the same.
  clock -= 1.0; // a display clock that went back
  const std::vector<float> steps = refresh(1);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], 0.0f);
}

TEST_F(FrameDriverTest, ShutdownStopsTheDriver)
{
  // Proves the loop was running, so that the silence afterwards comes from destroy(). TearDown
  // calls destroy() once more.
  EXPECT_EQ(refresh(2).size(), 2u);
  EngineDirectorCaller::destroy();
  EXPECT_TRUE(refresh(5).empty());
}

TEST(ApplicationLanguages, CodesMapToLanguages)
{
  struct Case
  {
    const char* code;
    Language language;
  };
  const Case cases[] = {{"en", Language::English}, {"fr", Language::French},    {"sv", Language::English},
                        {"zh", Language::Chinese}, {"nb", Language::Norwegian}, {"be", Language::Belarusian},
                        {"", Language::English}};
  for (const Case& c : cases)
    EXPECT_EQ(languageFromCode(c.code), c.language) << c.code;
}

TEST(ApplicationLanguages, PreferredLanguageOfTheEnvironment)
{
  struct Case
  {
    const char* language;
    Language expected;
    const char* code;
  };
  // Region and later list entries are dropped. For sv_SE the code stays sv although the language
  // falls back to English.
  const Case cases[] = {{"en_GB", Language::English, "en"},
                        {"fr_CA", Language::French, "fr"},
                        {"sv_SE", Language::English, "sv"},
                        {"pt_BR:en", Language::Portuguese, "pt"}};
  testsupport::IdleApplication application;
  for (const Case& c : cases)
  {
    testsupport::ScopedEnv language("LANGUAGE", c.language);
    EXPECT_EQ(application.readCurrentLanguage(), c.expected) << c.language;
    EXPECT_STREQ(application.readCurrentLanguageCode(), c.code) << c.language;
  }
  EXPECT_EQ(application.readTargetPlatform(), Platform::Tablet);
  EXPECT_EQ(application.readVersion(), "0.1.0") << "the bundle's Info.plist";
  EXPECT_FALSE(application.openUrl("-x")) << "no scheme: never handed to the opener";
  EXPECT_FALSE(application.openUrl("no scheme here"));
}

} // namespace
} // namespace engine
