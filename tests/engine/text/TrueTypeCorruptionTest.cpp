// Damaged font files: cuts of the bundled font at many lengths and seeded mutations of its tables are
// refused with a log line, or open and render, measure and kern glyphs without any memory fault.
#include "engine/runtime/memory/Ref.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "tests/engine/text/FontTestKit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace engine
{
namespace
{

class TrueTypeCorruption : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
  }
  void TearDown() override
  {
    fontkit::purgeFontCaches();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }
  fontkit::ScopedMirrorDevice device;
  DeferredReleasePool pool{"font corruption tests"};
};

TEST_F(TrueTypeCorruption, CutAndMutatedFontsAreRefusedOrUsedSafely)
{
  const std::string original = testsupport::readFile(fontkit::bundledFontPath());
  ASSERT_GT(original.size(), 100000u);
  testsupport::TempFolder folder;
  const std::string path = folder.path("damaged.ttf");
  std::mt19937 random(151226);

  std::vector<std::string> inputs;
  // Every cut inside the table directory and the first tables, then cuts across the whole file.
  for (std::size_t length = 0; length <= 1500; length += 1)
    inputs.push_back(original.substr(0, length));
  for (std::size_t length = 1501; length < original.size(); length += 19997)
    inputs.push_back(original.substr(0, length));
  // Mutations of the table directory and of the bytes the tables point at.
  for (int i = 0; i < 160; ++i)
  {
    std::string mutated = original;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e)
    {
      // Most edits land in the directory and the small tables at the front; some anywhere.
      const std::size_t span = random() % 3 == 0 ? mutated.size() : 4096;
      const std::size_t at = random() % span;
      switch (random() % 3)
      {
      case 0:
        mutated[at] = static_cast<char>(mutated[at] ^ (1 << (random() % 8)));
        break;
      case 1: // a 16- or 32-bit field (offset, length, count) set to 0, all ones or its signed maximum
      {
        const char fill = std::array<char, 3>{'\0', '\xFF', '\x7F'}[random() % 3];
        for (std::size_t k = at; k < std::min(at + 2 + 2 * (random() % 2), mutated.size()); ++k)
          mutated[k] = fill;
        break;
      }
      default:
        mutated[at] = static_cast<char>(random() % 256);
        break;
      }
    }
    inputs.push_back(mutated);
  }

  int opened = 0, refused = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i)
  {
    testsupport::writeFile(path, inputs[i]);
    fontkit::RefusalLines refusals;
    const int outline = i % 3 == 1 ? 1 : 0;
    const bool distanceField = i % 5 == 2;
    FontFreeType* font =
        FontFreeType::make(path, 20.0f, GlyphPreset::Dynamic, nullptr, distanceField, outline);
    if (font == nullptr)
    {
      ++refused;
      EXPECT_TRUE(inputs[i].empty() || !refusals.lines.empty()) << "input " << i << " refused without a line";
    }
    else
    {
      ++opened;
      FontAtlas* atlas = font->makeFontAtlas();
      atlas->ensureLetterDefinitions(U"AVg\u00E9\u20AC W");
      int count = 0;
      font->readHorizontalKernings(U"AVAW", count);
      for (const auto& [page, texture] : atlas->readPageTextures())
        EXPECT_NE(texture, nullptr);
      atlas->dropReference();
    }
    // Each input is read afresh: the fonts of one file name share its bytes while any lives.
    pool.drain();
    ASSERT_EQ(FontFreeType::readSharedUseCount(path), 0);
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

} // namespace
} // namespace engine
