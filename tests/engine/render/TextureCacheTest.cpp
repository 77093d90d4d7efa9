/*
 * Runs the director's texture cache on real files written to a temporary folder that BUNDLE_DIR
 * points to. Tests ask for textures by relative name and check which object comes back, who holds
 * references and what a failed load leaves behind. Asynchronous requests are decoded on a loader
 * thread and handed over by a scheduled per-frame step, so a test must run director frames before
 * it can expect a callback. The last test leaves the cache out and gives decoded images straight
 * to a texture.
 */
#include "engine/render/TextureCache.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Scheduler.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace engine
{
namespace
{

using imagefixtures::Bytes;

// The base fixture supplies the director, whose cache is under test. The constructor sets the
// environment variable, so it is in place before SetUp installs the file utilities.
class TextureCacheTest : public testsupport::DirectorFixture
{
protected:
  TextureCacheTest() : bundle("BUNDLE_DIR", folder.path("")) {}

  void SetUp() override
  {
    DirectorFixture::SetUp();
    // The previous shared instance is destroyed first so that the Apple kind takes its place.
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    cache = director->readTextureCache();
    ASSERT_NE(cache, nullptr);
  }
  void TearDown() override
  {
    // The director is torn down while the shared file utilities still exist. Clearing the maker
    // afterwards keeps later tests from inheriting this choice.
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }

  // Returns the relative name, not the path, ready to hand to the cache. The temporary stream
  // closes at the end of its statement, so the file is complete on return.
  std::string write(const std::string& name, const Bytes& bytes)
  {
    std::ofstream(folder.path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return name;
  }
  std::string writePng(const std::string& name, int width = 4, int height = 4)
  {
    return write(name, imagefixtures::encodeRgbaPng(
                           width, height, Bytes(static_cast<std::size_t>(width * height * 4), 200)));
  }

  // Runs frames until the condition holds (the loader works on its own thread).
  template <typename Condition> bool runFramesUntil(Condition done)
  {
    // The deadline turns a load that never finishes into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
      director->runFrameWithStep(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, so a condition met by the very last frame still counts.
    return done();
  }
  // The scheduler finds a timer by method and target together, so this sees only the delivery step
  // of the fixture's cache.
  bool deliveryScheduled() const
  {
    return director->readScheduler()->hasMethodTimer(makeTimerMethod(&TextureCache::deliverAsyncResults),
                                                     cache);
  }

  // Must stay above bundle, whose initialiser already asks it for a path; members are built in
  // declaration order.
  testsupport::TempFolder folder;
  testsupport::ScopedEnv bundle;
  // Borrowed from the director: the fixture takes no reference and drops none.
  TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, OneTexturePerFullPath)
{
  writePng("a.png", 8, 4);
  Texture2D* first = cache->textureForFile("a.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache->textureForFile("a.png"), first);
  EXPECT_EQ(cache->readTextureCount(), 1u);
  const std::string full = folder.path("a.png");
  EXPECT_EQ(cache->keyOfTexture(first), full);
  EXPECT_EQ(cache->findTexture("a.png"), first) << "a relative name finds the full-path entry";
  EXPECT_EQ(first->pixelWidth(), 8);
  EXPECT_EQ(first->readPixelFormat(), backend::PixelFormat::RGBA8888);
  EXPECT_TRUE(first->alphaIsPremultiplied());
  EXPECT_EQ(cache->describe(), "<TextureCache | Number of textures = 1>");
  // Searching for the summary skips any lines before it. The one texture has 8 * 4 * 4 = 128
  // bytes, which shows as 0 KB.
  EXPECT_EQ(cache->describeCachedTextures().substr(cache->describeCachedTextures().find("TextureCache dump")),
            "TextureCache dumpDebugInfo: 1 textures, for 0 KB (0.00 MB)\n");

  EXPECT_EQ(cache->textureForFile("missing.png"), nullptr);
  // A valid PNG signature followed by a cut-off chunk: the file is found, but decoding fails.
  // Neither this nor the missing file may leave an entry.
  write("broken.png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0});
  EXPECT_EQ(cache->textureForFile("broken.png"), nullptr);
  EXPECT_EQ(cache->readTextureCount(), 1u);
}

TEST_F(TextureCacheTest, DroppingTextures)
{
  writePng("kept.png");
  writePng("unused.png");
  writePng("other.png");
  Texture2D* kept = cache->textureForFile("kept.png");
  cache->textureForFile("unused.png");
  // With this reference the texture is held by more than the cache, so the sweep keeps it, while
  // the other one, held by the cache alone, goes.
  kept->addReference(); // a sprite holds it
  cache->dropUnusedTextures();
  EXPECT_EQ(cache->readTextureCount(), 1u);
  EXPECT_EQ(cache->findTexture("kept.png"), kept);
  Texture2D* other = cache->textureForFile("other.png");
  cache->dropTextureForKey("other.png");
  EXPECT_EQ(cache->findTexture("other.png"), nullptr);
  // Removal by pointer releases only the cache's reference; the object stays valid through the one
  // added above.
  cache->dropTexture(kept);
  EXPECT_EQ(kept->readReferenceCount(), 1u) << "the sprite's reference is all that is left";
  kept->dropReference();
  cache->dropTexture(nullptr);
  (void)other;
  EXPECT_EQ(cache->readTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncCallsBackAtOnceForCachedAndMissingFiles)
{
  writePng("a.png");
  Texture2D* cached = cache->textureForFile("a.png");
  Texture2D* seen = nullptr;
  bool called = false;
  // No frame is run in this test, so the callback can only have come from inside the request. The
  // missing file gets the same treatment with a null texture.
  cache->loadTextureAsync("a.png", [&](Texture2D* texture) { seen = texture, called = true; });
  EXPECT_TRUE(called) << "before the request returns";
  EXPECT_EQ(seen, cached);
  called = false;
  cache->loadTextureAsync("none.png", [&](Texture2D* texture) { seen = texture, called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(seen, nullptr);
  EXPECT_FALSE(deliveryScheduled());
}

TEST_F(TextureCacheTest, AsyncLoadsArriveInRequestOrderOnTheMainThread)
{
  // The first image is the larger one, so delivery by decoding time could swap the two; the order
  // of requests must win.
  writePng("one.png", 16, 16);
  writePng("two.png", 2, 2);
  write("bad.png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2});
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> order;
  bool offThread = false;
  auto record = [&](const char* name)
  {
    // The name is captured by value because the outer call has returned by the time the callback
    // runs. The other captures refer to locals of the test, which outlive it.
    return [&, name](Texture2D* texture)
    {
      // Or-ing keeps the flag set once any callback has run on another thread.
      offThread |= std::this_thread::get_id() != mainThread;
      order.push_back(std::string(name) + (texture != nullptr ? "" : " null"));
    };
  };
  cache->loadTextureAsync("one.png", record("one"));
  cache->loadTextureAsync("two.png", record("two"));
  cache->loadTextureAsync("bad.png", record("bad"));
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(deliveryScheduled());
  // A file that cannot be decoded still calls back, with null, so three calls are expected from
  // two good files.
  ASSERT_TRUE(runFramesUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "bad null"}));
  EXPECT_FALSE(offThread);
  EXPECT_FALSE(deliveryScheduled()) << "the per-frame step ends with the last delivery";
  EXPECT_NE(cache->findTexture("one.png"), nullptr);
  EXPECT_EQ(cache->findTexture("bad.png"), nullptr);
}

TEST_F(TextureCacheTest, ForgottenCallbacksDoNotRunButTheTexturesAreCached)
{
  writePng("a.png");
  writePng("b.png");
  int calls = 0;
  cache->loadTextureAsync(
      "a.png", [&](Texture2D*) { ++calls; }, "menu");
  cache->loadTextureAsync(
      "b.png", [&](Texture2D*) { ++calls; }, "game");
  cache->forgetAsyncCallback("menu");
  // Waits for the delivery step to end rather than for a call count, since the forgotten callback
  // never reports. One call then comes from b.png, and a.png is cached all the same.
  ASSERT_TRUE(runFramesUntil([&] { return !deliveryScheduled(); }));
  EXPECT_EQ(calls, 1);
  EXPECT_NE(cache->findTexture("a.png"), nullptr);
  // The missing file calls back at once and makes the count 2, so the later check for 2 shows that
  // d.png's callback stayed silent.
  cache->loadTextureAsync("c.png", [&](Texture2D*) { ++calls; });
  EXPECT_EQ(calls, 2) << "missing file";
  writePng("d.png");
  cache->loadTextureAsync("d.png", [&](Texture2D*) { ++calls; });
  cache->forgetAllAsyncCallbacks();
  ASSERT_TRUE(runFramesUntil([&] { return !deliveryScheduled(); }));
  EXPECT_EQ(calls, 2);
}

TEST_F(TextureCacheTest, CacheDestroyedBeforeDeliveryNeverCallsBack)
{
  for (int i = 0; i < 20; ++i)
    writePng("t" + std::to_string(i) + ".png", 64, 64);
  // A separate cache, because the test destroys it and the director still needs its own.
  auto* own = new TextureCache();
  int calls = 0;
  for (int i = 0; i < 20; ++i)
    own->loadTextureAsync("t" + std::to_string(i) + ".png", [&](Texture2D*) { ++calls; });
  own->dropReference(); // gone while the loader works and the delivery step is scheduled
  // Gives a delivery step left behind in the scheduler the chance to run; it must not touch the
  // destroyed cache.
  for (int frame = 0; frame < 5; ++frame)
    director->runFrameWithStep(1.0f / 60.0f);
  EXPECT_EQ(calls, 0);
}

TEST_F(TextureCacheTest, EtcImagesTakeTheirAlphaCompanion)
{
  // ETC stores 4 x 4 pixels in 8 bytes, so an 8 x 8 image is 2 x 2 blocks, 32 bytes.
  const Bytes blocks(2 * 2 * 8, 0x11);
  write("tree.pkm", imagefixtures::pkm(8, 8, blocks));
  // The companion is found by the full file name with @alpha appended; rock.pkm has none and must
  // still load.
  write("tree.pkm@alpha", imagefixtures::pkm(8, 8, blocks));
  write("rock.pkm", imagefixtures::pkm(8, 8, blocks));
  Texture2D* tree = cache->textureForFile("tree.pkm");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->alphaTexture(), nullptr);
  EXPECT_TRUE(tree->alphaIsPremultiplied());
  Texture2D* rock = cache->textureForFile("rock.pkm");
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->alphaTexture(), nullptr);

  // Without this the request below would be answered from the cache and the loader's way of
  // finding the companion would go untested.
  cache->dropAllTextures();
  Texture2D* delivered = nullptr;
  cache->loadTextureAsync("tree.pkm", [&](Texture2D* texture) { delivered = texture; });
  ASSERT_TRUE(runFramesUntil([&] { return delivered != nullptr; }));
  EXPECT_NE(delivered->alphaTexture(), nullptr);
}

TEST_F(TextureCacheTest, NinePatchNamesRecordTheirCapInsets)
{
  // 10 x 10: top row marked at columns 3-6, left column at rows 2-7.
  Bytes pixels(10 * 10 * 4, 0);
  // Offset 3 is the alpha byte of a pixel. Columns 3 to 6 give origin 3 and width 6 - 3 + 1 = 4;
  // rows 2 to 7 give origin 2 and height 6.
  for (int x = 3; x <= 6; ++x)
    pixels[static_cast<std::size_t>(x) * 4 + 3] = 255;
  for (int y = 2; y <= 7; ++y)
    pixels[static_cast<std::size_t>(y) * 10 * 4 + 3] = 255;
  write("button.9.png", imagefixtures::encodeRgbaPng(10, 10, pixels));
  // The same pixels under a plain name must yield no insets: the .9 in the name decides, not the
  // image.
  write("button.png", imagefixtures::encodeRgbaPng(10, 10, pixels));
  Texture2D* patch = cache->textureForFile("button.9.png");
  ASSERT_NE(patch, nullptr);
  ASSERT_TRUE(patch->hasNinePatchInfo());
  const Box2F insets = patch->frameCapInsets(nullptr);
  EXPECT_EQ(insets.origin.x, 3.0f);
  EXPECT_EQ(insets.origin.y, 2.0f);
  EXPECT_EQ(insets.size.width, 4.0f);
  EXPECT_EQ(insets.size.height, 6.0f);
  EXPECT_FALSE(cache->textureForFile("button.png")->hasNinePatchInfo());

  Texture2D* delivered = nullptr;
  cache->dropAllTextures();
  cache->loadTextureAsync("button.9.png", [&](Texture2D* texture) { delivered = texture; });
  ASSERT_TRUE(runFramesUntil([&] { return delivered != nullptr; }));
  EXPECT_TRUE(delivered->hasNinePatchInfo());
}

TEST(TextureFromImage, FormatsAndRefusals)
{
  // This test has no director fixture, so it sets up the recording device itself.
  testsupport::ScopedRecordingDevice device;
  struct Case
  {
    const char* name;
    backend::PixelFormat imageFormat;
    backend::PixelFormat requested;
    bool accepted;
    backend::PixelFormat uploaded;
  };
  const Case cases[] = {
      {"I8 becomes RGBA8888", backend::PixelFormat::I8, backend::PixelFormat::Auto, true,
       backend::PixelFormat::RGBA8888},
      {"RGB888 as is", backend::PixelFormat::RGB888, backend::PixelFormat::Auto, true,
       backend::PixelFormat::RGB888},
      {"DXT1 is not a texture format", backend::PixelFormat::DXT1, backend::PixelFormat::Auto, false,
       backend::PixelFormat::Auto},
  };
  for (const Case& c : cases)
  {
    Image image;
    Bytes pixels;
    if (c.imageFormat == backend::PixelFormat::DXT1)
    {
      // Support is claimed so that the DXT1 data loads as it is and the refusal comes from the
      // texture. The setting is shared by all images, so it is reset right after the load.
      ImageDeviceSupport support;
      support.s3tc = true;
      Image::assignDeviceSupport(support);
      const Bytes dds = imagefixtures::dds(4, 4, 1, "DXT1", Bytes(8, 0));
      ASSERT_TRUE(image.loadFromMemory(dds.data(), static_cast<std::int64_t>(dds.size())));
      Image::assignDeviceSupport(ImageDeviceSupport{});
    }
    else
    {
      imagefixtures::PngSpec spec;
      spec.width = 2;
      spec.height = 2;
      spec.colourType = c.imageFormat == backend::PixelFormat::I8 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
      // A 2 x 2 image takes 4 bytes in grey and 12 in RGB.
      spec.rows = Bytes(c.imageFormat == backend::PixelFormat::I8 ? 4 : 12, 9);
      const Bytes png = imagefixtures::encodePng(spec);
      ASSERT_TRUE(image.loadFromMemory(png.data(), static_cast<std::int64_t>(png.size())));
    }
    auto* texture = new Texture2D();
    EXPECT_EQ(texture->prepareFromImage(&image, c.requested), c.accepted) << c.name;
    // The uploaded format in the refused row is only a filler and is not compared.
    if (c.accepted)
    {
      EXPECT_EQ(texture->readPixelFormat(), c.uploaded) << c.name;
    }
    texture->dropReference();
  }
}

} // namespace
} // namespace engine
