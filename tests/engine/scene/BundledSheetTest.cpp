// The sample mod's sheet of terrain tiles and unit symbols (drawn by app/sheetgen) loads through the
// sprite-frame cache, and every frame lies inside its page and shows something.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/image/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine
{
namespace
{

// Runs the sprite-frame cache on the real bundle folder through the Apple file utilities, and puts
// the shared state back after each test.
class BundledSheetTest : public testsupport::DirectorFixture
{
protected:
  // The variable is set in the constructor, so it already holds when SetUp installs the file
  // utilities.
  BundledSheetTest() : bundle("BUNDLE_DIR", TARVEL_BUNDLE_DIR) {}
  void SetUp() override
  {
    DirectorFixture::SetUp();
    // The shared instance is dropped first so that the one installed next takes its place.
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    pool.emplace("bundled sheet");
  }
  void TearDown() override
  {
    // The pool is emptied first, so objects waiting in it are released while the cache and the
    // director still exist.
    pool.reset();
    SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    // Clearing the maker keeps later tests from getting the Apple file utilities installed here.
    FileUtils::assignSharedMaker(nullptr);
  }

  testsupport::ScopedEnv bundle;
  std::optional<DeferredReleasePool> pool;
};

TEST_F(BundledSheetTest, EveryFrameLiesInsideThePageAndShowsSomething)
{
  const std::string sheet = "art/sd/units-terrain/units-terrain.plist";
  std::vector<SpriteFrame*> frames;
  testing::internal::CaptureStdout();
  SpriteFrameCache::singleton()->loadSheetCollecting(sheet, &frames);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "") << "nothing refused";
  // Seven terrain tiles and eight unit symbols make 15. The assertion also guards frames.front()
  // below, which needs a list that is not empty.
  ASSERT_EQ(frames.size(), 15u);

  const std::set<std::string> expected = {
      "terrain/open.png",     "terrain/beach.png",       "terrain/water.png",       "terrain/cliff.png",
      "terrain/blocked.png",  "terrain/light-woods.png", "terrain/dense-woods.png", "units/br-infantry.png",
      "units/br-cavalry.png", "units/br-artillery.png",  "units/br-general.png",    "units/fr-infantry.png",
      "units/fr-cavalry.png", "units/fr-artillery.png",  "units/fr-general.png"};
  Image page;
  const Texture2D* texture = frames.front()->readTexture();
  ASSERT_NE(texture, nullptr);
  // The texture cache's key for the page is used as the file to load, so the pixels can be read
  // from memory instead of from the texture.
  ASSERT_TRUE(page.loadFromFile(director->readTextureCache()->keyOfTexture(texture)));
  // Four bytes per pixel is what the alpha lookup below relies on. The cast makes the product 64
  // bits wide.
  ASSERT_EQ(page.readDataLength(), static_cast<std::int64_t>(page.readWidth()) * page.readHeight() * 4);
  for (const std::string& name : expected)
  {
    SCOPED_TRACE(name);
    const SpriteFrame* frame = SpriteFrameCache::singleton()->lookupFrameNamed(name);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->readTexture(), texture) << "one page";
    const Box2F& r = frame->rectInPixels;
    // The loop below takes the rectangle's width and height as they lie on the page, which holds
    // only for a frame that is not rotated.
    ASSERT_FALSE(frame->rotated);
    // This must stop the test on failure, because the loop below indexes the page's bytes without
    // a bounds check.
    ASSERT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.rightEdge() <= texture->pixelWidth() &&
                r.topEdge() <= texture->pixelHeight());
    int opaque = 0;
    for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.topEdge()); ++y)
    {
      for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.rightEdge()); ++x)
      {
        // The fourth byte of a pixel is its alpha. On a page 100 pixels wide, pixel (2, 1) has it
        // at (1 * 100 + 2) * 4 + 3 = 411.
        opaque += page.readData()[(static_cast<std::size_t>(y) * page.readWidth() + x) * 4 + 3] == 255;
      }
    }
    // More than an eighth of the cell must be fully opaque: a 32 x 32 frame needs over 128 such
    // pixels.
    EXPECT_GT(opaque, static_cast<int>(r.size.width * r.size.height) / 8)
        << "a drawn shape, not an empty cell";
  }
}

} // namespace
} // namespace engine
