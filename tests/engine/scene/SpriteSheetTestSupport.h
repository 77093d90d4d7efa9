// A Director with the platform file service over a temporary bundle holding the hand-written sprite
// sheets of tests/fixtures/sprites and PNG pages drawn here, for the sprite-frame cache's tests.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace spritesheettest
{

using imagefixtures::Bytes;

// An RGBA page whose pixels are all transparent but for the marks a test sets.
struct Page
{
  // The pixel buffer takes four bytes for each pixel, all zero, so a 64 x 32 page starts as 8192
  // zero bytes.
  Page(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 0) {}
  // Marks one pixel with a fixed colour and the given alpha. On a 64-wide page, paint(3, 2) writes
  // from byte (2 * 64 + 3) * 4 = 524. The caller keeps x and y inside the page.
  void paint(int x, int y, unsigned char alpha = 255)
  {
    unsigned char* pixel = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
    pixel[0] = 200;
    pixel[1] = 120;
    pixel[2] = 40;
    pixel[3] = alpha;
  }
  Bytes encode() const { return imagefixtures::encodeRgbaPng(width, height, rgba); }

  int width;
  int height;
  Bytes rgba;
};

class SheetFixture : public testsupport::DirectorFixture
{
protected:
  // The folder is declared before the environment setting, so its path exists when the setting is
  // built from it.
  SheetFixture() : bundle("BUNDLE_DIR", folder.path("")) {}

  void SetUp() override
  {
    DirectorFixture::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TARVEL_FIXTURES_DIR) + "/sprites"))
    {
      // Files land directly in the bundle's root under their own names. The copy throws if a name
      // is already there, so it runs before the pages are written.
      std::filesystem::copy_file(entry.path(), folder.root() / entry.path().filename());
    }
    writePage("page.png", Page(64, 64));
    writePage("other.png", Page(64, 64));
    writePage("format0.png", Page(64, 32));
    // Kept so that a test may choose another default format; TearDown puts this one back.
    savedFormat = engine::Texture2D::defaultPixelFormat();
    pool.emplace("sprite sheet test");
  }

  void TearDown() override
  {
    pool.reset(); // frames let their textures go while the device is still there
    engine::SpriteFrameCache::discardSingleton();
    engine::Texture2D::chooseDefaultPixelFormat(savedFormat);
    DirectorFixture::TearDown();
    // The file service goes after the Director's tear-down, and the maker is cleared so that none
    // is carried over to later tests in the same process.
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  void writePage(const std::string& name, const Page& page)
  {
    const Bytes bytes = page.encode();
    writeBytes(name, std::string(bytes.begin(), bytes.end()));
  }
  // Missing parent folders are made first because a stream does not create them. An existing file
  // is replaced, and the temporary stream closes within the statement, so the file is complete on
  // return.
  void writeBytes(const std::string& name, const std::string& bytes)
  {
    const std::filesystem::path path = folder.path(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string fixture(const std::string& name) const { return folder.readFile(name); }

  engine::SpriteFrameCache* cache() const { return engine::SpriteFrameCache::singleton(); }

  testsupport::TempFolder folder;
  testsupport::ScopedEnv bundle;
  std::optional<engine::DeferredReleasePool> pool;
  engine::backend::PixelFormat savedFormat = engine::backend::PixelFormat::Auto;
};

} // namespace spritesheettest
