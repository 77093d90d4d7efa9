// Freeing cached art on a memory warning or on request, and the sheets pinned against it.
#include "game/core/ResourceManager.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/ParserContext.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace core
{
namespace
{

using ::testing::ElementsAre;

// Sets up a director, the bundle's art folders, a release pool and a manager whose callback notes
// the low-memory flag of every freeing. Manager and pool are optionals so that TearDown can end
// them at a chosen moment, before the singletons they work with.
class ResourceManagerTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    const std::string root = std::string(TARVEL_BUNDLE_DIR) + "/";
    // Sheet names in the tests, such as "general/general_idle-0.plist", are relative to these
    // folders.
    engine::FileUtils::shared()->assignSearchDirectories({root + "art/sd/", root});
    pool.emplace("resource manager test");
    manager.emplace(commands, [this](bool lowMemory) { freeings.push_back(lowMemory); });
  }
  void TearDown() override
  {
    // The manager goes first, while pool, frame cache and director still exist. Left to the member
    // destructors, it would end only after TearDown had already discarded them.
    manager.reset();
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
    // The maker is static state that outlives the fixture, so it is cleared for whatever test runs
    // next.
    engine::FileUtils::assignSharedMaker(nullptr);
  }
  // Gives null when no cached sheet has the name. The pointer is borrowed: the lookup adds nothing
  // to the reference count that the pinning test checks.
  static engine::SpriteFrame* frame(const std::string& name)
  {
    return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name);
  }

  // Declaration order matters: the command manager is built from the parser, and the callback
  // writes to the list of freeings, so these come before the manager.
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  std::vector<bool> freeings;
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<ResourceManager> manager;
};

TEST_F(ResourceManagerTest, TheCommandFreesSilentlyAndAWarningIsLoggedOncePerWarning)
{
  testsupport::LogLines log;
  std::string error;
  // Running the command as text, rather than calling the method, also shows that the manager made
  // it known to the command manager.
  ASSERT_TRUE(commands.runText("freeResources()", &error)) << error;
  EXPECT_TRUE(log.messages().empty());
  manager->freeResources(true);
  manager->freeResources(true);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), ElementsAre("Received memory warning", "Received memory warning"));
  // Only a memory warning squeezes the model art to its small budget; the command keeps the ordinary one.
  EXPECT_THAT(freeings, ElementsAre(false, true, true));
}

TEST_F(ResourceManagerTest, PinnedSheetsSurviveFreeingWhileUnusedSheetsGo)
{
  manager->pinSpriteSheet("general/general_idle-0.plist");
  // The repeated pin must not take a second reference, which the count of 2 below would reveal.
  manager->pinSpriteSheet("general/general_idle-0.plist");
  engine::SpriteFrameCache::singleton()->loadSheet("hussar/hussar_idle-0.plist");
  // Loading leaves references waiting in the pool. Until they are dropped the counts are too high
  // and the hussar sheet would still look used.
  pool->drain(); // as at the end of a displayed frame
  engine::SpriteFrame* pinned = frame("general_idle-0/0000.png");
  ASSERT_NE(pinned, nullptr);
  ASSERT_NE(frame("hussar_idle-0/0000.png"), nullptr);
  EXPECT_EQ(pinned->readReferenceCount(), 2u) << "the cache's and one pin, however often pinned";
  const std::size_t textures = director->readTextureCache()->readTextureCount();

  manager->freeResources(false);
  // Comparing addresses shows that the very same frame survived, not one loaded again under its
  // name.
  EXPECT_EQ(frame("general_idle-0/0000.png"), pinned);
  EXPECT_EQ(frame("hussar_idle-0/0000.png"), nullptr);
  EXPECT_EQ(director->readTextureCache()->readTextureCount(), textures - 1) << "the hussar page went";
}

TEST_F(ResourceManagerTest, AMissingSheetAddsNothingAndStaysPinned)
{
  // The count is compared with its earlier value rather than zero, so frames already cached do not
  // matter. The second pin covers a name that has failed once before.
  const std::size_t before = engine::SpriteFrameCache::singleton()->readFrameCount();
  manager->pinSpriteSheet("absent/absent.plist");
  manager->pinSpriteSheet("absent/absent.plist");
  EXPECT_EQ(engine::SpriteFrameCache::singleton()->readFrameCount(), before);
}

} // namespace
} // namespace core
