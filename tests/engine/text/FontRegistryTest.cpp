// Character-map fonts and the shared atlas registry: definitions of a cell image, the keys that make
// requests share an atlas, giving atlases back and emptying the registry (with the reset of atlases
// that labels still hold and the events that tell them).
#include "engine/foundation/Value.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/TrueTypeConfig.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/engine/text/FontTestKit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

// Drives fonts and the atlas registry through real files: a test writes images or font
// descriptions to its temporary folder or uses the bundled TrueType font, makes an atlas and
// compares letters, keys and reference counts. Atlases made straight from a font belong to the
// test, which drops them itself. Atlases obtained from the registry are held by it and go when the
// teardown purges the caches. The registry, the shared file utilities and the FreeType data are
// process-wide, so setup installs them afresh and teardown clears them before the next test.
class FontRegistry : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
  }
  // The caches are emptied first, while the base fixture is still up, because atlases own
  // textures. A test that has already called shutDown() passes through here again with empty
  // caches. Clearing the shared maker last keeps the Apple file utilities from reaching tests of
  // other fixtures.
  void TearDown() override
  {
    fontkit::purgeFontCaches();
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }
  // Encodes an opaque white RGBA image, four bytes of 255 per pixel, and returns the full path.
  // Only the dimensions matter to the tests that use it, since cells are cut by size and not by
  // content.
  std::string writeImage(const std::string& name, int width, int height)
  {
    const auto png = imagefixtures::encodeRgbaPng(
        width, height, imagefixtures::Bytes(std::size_t(width) * std::size_t(height) * 4, 255));
    return folder.writeFile(name, std::string(png.begin(), png.end()));
  }
  TrueTypeConfig trueType(float size, int outline = 0, bool distanceField = false) const
  {
    TrueTypeConfig config;
    config.fontFilePath = fontkit::bundledFontPath();
    config.fontSize = size;
    config.outlineSize = outline;
    config.distanceFieldEnabled = distanceField;
    return config;
  }

  testsupport::TempFolder folder;
};

TEST_F(FontRegistry, CharacterMapCellsBecomeDefinitionsRowByRow)
{
  // A 256 by 64 image with 32-pixel cells gives 8 columns and 2 rows, so 16 letters from character
  // 32 to 47.
  FontCharMap* font = FontCharMap::makeFromFile(writeImage("digits.png", 256, 64), 32, 32, 32);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->readMaxHeight(), 0);
  int count = -1;
  EXPECT_EQ(font->readHorizontalKernings(U"AB", count), nullptr);
  FontAtlas* atlas = font->makeFontAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->readLetterCount(), 16u);
  EXPECT_EQ(atlas->readLineHeight(), 32.0f);
  // The corners of the grid: 39 is index 7, the end of the first row at u = 7 * 32 = 224; 40 is
  // index 8 and wraps to u = 0, v = 32; 47 is the last cell.
  const struct
  {
    char32_t character;
    float u, v;
  } cells[] = {{32, 0, 0}, {39, 224, 0}, {40, 0, 32}, {47, 224, 32}};
  for (const auto& cell : cells)
  {
    LetterDefinition d;
    ASSERT_TRUE(atlas->readLetterDefinition(cell.character, d)) << static_cast<int>(cell.character);
    EXPECT_EQ(d.u, cell.u);
    EXPECT_EQ(d.v, cell.v);
    EXPECT_EQ(d.width, 32.0f);
    EXPECT_EQ(d.height, 32.0f);
    EXPECT_EQ(d.xAdvance, 32);
    EXPECT_EQ(d.offsetX, 0.0f);
    EXPECT_FALSE(d.rotated);
  }
  LetterDefinition none;
  // One past the last cell (32 + 16), so the lookup must fail rather than wrap or clamp.
  EXPECT_FALSE(atlas->readLetterDefinition(48, none));
  EXPECT_EQ(atlas->readPageTexture(0)->pixelWidth(), 256);
  EXPECT_EQ(atlas->readFontName(), "");
  atlas->dropReference();
}

TEST_F(FontRegistry, CharacterMapsFollowTheContentScaleAndRefuseEmptyCells)
{
  // Set before the font is made, because the cell positions and sizes checked below are divided by
  // this scale.
  director->assignContentScale(2.0f);
  FontCharMap* font = FontCharMap::makeFromFile(writeImage("cells.png", 64, 32), 16, 16, 65);
  ASSERT_NE(font, nullptr);
  FontAtlas* atlas = font->makeFontAtlas();
  LetterDefinition d;
  // The 64-pixel width holds 4 cells a row, so index 5 is column 1, row 1. Its pixel origin (16,
  // 16) becomes (8, 8) in points at scale 2.
  ASSERT_TRUE(atlas->readLetterDefinition(65 + 5, d));
  EXPECT_EQ(d.u, 8.0f);
  EXPECT_EQ(d.v, 8.0f);
  EXPECT_EQ(d.width, 8.0f);
  EXPECT_EQ(d.xAdvance, 16) << "advances stay in pixels";
  atlas->dropReference();

  // An image narrower than a cell: no definitions, but the image is page 0.
  font = FontCharMap::makeFromFile(writeImage("narrow.png", 8, 64), 16, 16, 65);
  ASSERT_NE(font, nullptr);
  atlas = font->makeFontAtlas();
  // 8 / 16 gives 0 columns, so the 4 rows that fit in the height contribute nothing.
  EXPECT_EQ(atlas->readLetterCount(), 0u);
  EXPECT_NE(atlas->readPageTexture(0), nullptr);
  atlas->dropReference();

  fontkit::RefusalLines refusals;
  EXPECT_EQ(FontCharMap::makeFromFile(folder.path("cells.png"), 0, 16, 65), nullptr);
  EXPECT_EQ(FontCharMap::makeFromFile(folder.path("cells.png"), 16, -1, 65), nullptr);
  // Counted before the missing file is tried, so the total covers just the zero width and the
  // negative height.
  EXPECT_EQ(refusals.lines.size(), 2u);
  EXPECT_EQ(FontCharMap::makeFromFile(folder.path("missing.png"), 16, 16, 65), nullptr);
}

TEST_F(FontRegistry, CharacterMapPropertyListsNameTheImageBesideThem)
{
  writeImage("map.png", 64, 16);
  ValueStringMap description;
  description["textureFilename"] = Value("map.png");
  // Width is stored as a string and height as an integer on purpose: both forms have to be read as
  // 16.
  description["itemWidth"] = Value("16");
  description["itemHeight"] = Value(16);
  description["firstChar"] = Value(48);
  ASSERT_TRUE(FileUtils::shared()->writeValueMapToFile(description, folder.path("map.plist")));
  FontAtlas* atlas = FontAtlasRegistry::atlasForCharMapPlist(folder.path("map.plist"));
  ASSERT_NE(atlas, nullptr);
  // 64 / 16 is 4 columns in a single row, covering '0' to '3'; '3' is index 3 and so starts at u =
  // 48.
  EXPECT_EQ(atlas->readLetterCount(), 4u);
  LetterDefinition d;
  ASSERT_TRUE(atlas->readLetterDefinition('3', d));
  EXPECT_EQ(d.u, 48.0f);
  EXPECT_EQ(FontAtlasRegistry::findAtlas(folder.path("map.plist")), atlas) << "the key is the file as passed";
  EXPECT_EQ(FontAtlasRegistry::atlasForCharMapPlist(folder.path("missing.plist")), nullptr);
}

TEST_F(FontRegistry, RequestsWithTheSameKeyShareOneAtlas)
{
  FontAtlas* first = FontAtlasRegistry::atlasForTrueType(trueType(24));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FontAtlasRegistry::atlasForTrueType(trueType(24)), first);
  // The single reference is the registry's own, even after two requests. Whoever keeps the atlas
  // has to add a reference, or it can vanish when the registry lets go.
  EXPECT_EQ(first->readReferenceCount(), 1u) << "the registry adds no reference for a shared atlas";
  EXPECT_NE(FontAtlasRegistry::atlasForTrueType(trueType(24, 1)), first);
  FontAtlas* distance = FontAtlasRegistry::atlasForTrueType(trueType(24, 0, true));
  EXPECT_NE(distance, first);
  EXPECT_TRUE(static_cast<FontFreeType*>(distance->readFont())->isDistanceFieldEnabled());

  const std::string path = fontkit::bundledFontPath();
  const struct
  {
    TrueTypeConfig config;
    std::string key;
  } keys[] = {
      {trueType(24), "24.00 0 " + path},
      {trueType(12.5f, 2), "12.50 2 " + path},
      {trueType(24, 0, true), "df 24.00 0 " + path},
      // Distance fields are turned off by an outline.
      {trueType(24, 3, true), "24.00 3 " + path},
  };
  // Sizes are written with two decimals, so 12.5 becomes "12.50", followed by the outline and the
  // path. The "df " prefix keeps a distance-field atlas apart from a plain one of the same size.
  for (const auto& k : keys)
    EXPECT_EQ(FontAtlasRegistry::trueTypeKey(k.config), k.key);
  FontAtlas* outlined = FontAtlasRegistry::atlasForTrueType(trueType(24, 3, true));
  ASSERT_NE(outlined, nullptr);
  EXPECT_EQ(FontAtlasRegistry::findAtlas("24.00 3 " + path), outlined);
  EXPECT_FALSE(static_cast<FontFreeType*>(outlined->readFont())->isDistanceFieldEnabled());
}

TEST_F(FontRegistry, BitmapFontAndCharacterMapKeysHoldWhatTheyAreMadeFrom)
{
  const auto sheet = imagefixtures::encodeRgbaPng(64, 64, imagefixtures::Bytes(64 * 64 * 4, 200));
  folder.writeFile("sheet.png", std::string(sheet.begin(), sheet.end()));
  const std::string fnt = folder.writeFile("f.fnt", "common lineHeight=8\npage id=0 file=\"sheet.png\"\n"
                                                    "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 "
                                                    "xadvance=4\n");
  FontAtlas* whole = FontAtlasRegistry::atlasForBitmapFont(fnt);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(FontAtlasRegistry::findAtlas("0.00 0.00 " + fnt), whole);
  // The key holds only the region's origin and the file, here "8.00 4.00 " and the path. The
  // whole-font request above uses the origin 0, 0.
  FontAtlas* region = FontAtlasRegistry::atlasForBitmapFontAt(fnt, Box2F(8, 4, 32, 32), false);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(FontAtlasRegistry::findAtlas("8.00 4.00 " + fnt), region);
  // Same origin, other size and rotation: the atlas registered first.
  EXPECT_EQ(FontAtlasRegistry::atlasForBitmapFontAt(fnt, Box2F(8, 4, 16, 16), true), region);

  const std::string image = writeImage("cells.png", 32, 32);
  FontAtlas* fromFile = FontAtlasRegistry::atlasForCharMapFile(image, 16, 16, 48);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(FontAtlasRegistry::findAtlas("16 16 48 " + image), fromFile);
  Texture2D* texture = director->readTextureCache()->textureForFile(image);
  FontAtlas* fromTexture = FontAtlasRegistry::atlasForCharMapTexture(texture, 16, 16, 48);
  ASSERT_NE(fromTexture, nullptr);
  // Room enough: a 64-bit pointer prints in about 18 characters, and the fixed text with the three
  // numbers adds 14.
  char key[64];
  // A texture has no path to use here, so the address of its GPU texture identifies it. That makes
  // this key differ from the file's, and the same image yields two atlases.
  std::snprintf(key, sizeof key, "name:%p_16_16_48", static_cast<const void*>(texture->gpuTexture()));
  EXPECT_EQ(FontAtlasRegistry::findAtlas(key), fromTexture);
  EXPECT_NE(fromTexture, fromFile);
  EXPECT_EQ(FontAtlasRegistry::atlasForCharMapFile(folder.path("none.png"), 16, 16, 48), nullptr);
  // A failed request must not leave an entry behind, or later lookups would find an atlas that was
  // never made.
  EXPECT_EQ(FontAtlasRegistry::findAtlas("16 16 48 " + folder.path("none.png")), nullptr);
}

TEST_F(FontRegistry, GivingBackDropsOneReferenceAndForgetsAtlasesNobodyHolds)
{
  FontAtlas* atlas = FontAtlasRegistry::atlasForTrueType(trueType(18));
  ASSERT_NE(atlas, nullptr);
  atlas->addReference(); // a label's
  // The count goes from 2 to 1. The registry can still hand the atlas out, as the next request
  // shows, and that request does not raise the count.
  EXPECT_TRUE(FontAtlasRegistry::releaseAtlas(atlas));
  EXPECT_EQ(atlas->readReferenceCount(), 1u);
  EXPECT_EQ(FontAtlasRegistry::atlasForTrueType(trueType(18)), atlas) << "still registered";
  EXPECT_TRUE(FontAtlasRegistry::releaseAtlas(atlas));
  // The second release took the count from 1 to 0, so the check goes through the key and no longer
  // touches the old pointer.
  EXPECT_EQ(FontAtlasRegistry::findAtlas(FontAtlasRegistry::trueTypeKey(trueType(18))), nullptr);

  FontFreeType* font =
      FontFreeType::make(fontkit::bundledFontPath(), 10, GlyphPreset::Dynamic, nullptr, false, 0);
  FontAtlas* stranger = font->makeFontAtlas();
  // An atlas the registry does not know is refused with its count untouched, so its owner still
  // has to drop it. Null is refused the same way.
  EXPECT_FALSE(FontAtlasRegistry::releaseAtlas(stranger));
  EXPECT_EQ(stranger->readReferenceCount(), 1u);
  EXPECT_FALSE(FontAtlasRegistry::releaseAtlas(nullptr));
  stranger->dropReference();
}

TEST_F(FontRegistry, EmptyingDestroysUnheldAtlasesAndResetsHeldOnesWithTheirEvents)
{
  attachView(480, 320); // the Director's dispatcher delivers events once it has a view
  std::vector<std::pair<std::string, void*>> events;
  for (const char* name : {FontAtlas::purgeEventName, FontAtlas::resetEventName})
    director->readEventDispatcher()->addCustomListener(name, [&events, name](EventCustom* event)
                                                       { events.emplace_back(name, event->userData); });

  const std::string path = fontkit::bundledFontPath();
  FontAtlas* held = FontAtlasRegistry::atlasForTrueType(trueType(20));
  ASSERT_NE(held, nullptr);
  held->addReference(); // a label keeps it
  ASSERT_TRUE(held->ensureLetterDefinitions(U"Hello"));
  ASSERT_TRUE(FontAtlasRegistry::atlasForTrueType(trueType(30))->ensureLetterDefinitions(U"Big"));
  // Two sizes of one file are two fonts sharing the same font data, hence a use count of 2.
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 2);
  // Without this the pool would keep the second font alive after its atlas is destroyed, and the
  // use count below would stay at 2.
  DeferredReleasePoolStack::singleton()->readTopPool()->drain(); // only the atlases hold the fonts now

  FontAtlasRegistry::purgeAll();
  // The unheld atlas went, and with it its font.
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 1);
  // The registry gave up its reference, leaving the one added above for the label. The letters are
  // gone, but one new page stands ready for rendering.
  EXPECT_EQ(held->readReferenceCount(), 1u);
  EXPECT_EQ(held->readLetterCount(), 0u);
  ASSERT_EQ(held->readPageTextures().size(), 1u);
  EXPECT_NE(held->readPageTexture(0), nullptr);
  // Both events come from the held atlas, purge before reset, with the atlas as user data. The
  // destroyed one sends none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], std::make_pair(std::string(FontAtlas::purgeEventName), static_cast<void*>(held)));
  EXPECT_EQ(events[1], std::make_pair(std::string(FontAtlas::resetEventName), static_cast<void*>(held)));
  // No longer registered: the same request makes a new atlas.
  FontAtlas* fresh = FontAtlasRegistry::atlasForTrueType(trueType(20));
  EXPECT_NE(fresh, held);
  // The reset atlas still renders.
  EXPECT_TRUE(held->ensureLetterDefinitions(U"Hi"));
  // The registry no longer knows this atlas, so the teardown purge would not free it; this drops
  // the last reference.
  held->dropReference();
}

TEST_F(FontRegistry, TheDirectorsPurgeEmptiesTheFontCaches)
{
  const std::string path = fontkit::bundledFontPath();
  FontAtlas* atlas = FontAtlasRegistry::atlasForTrueType(trueType(22));
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"Purge"));
  DeferredReleasePoolStack::singleton()->readTopPool()->drain();
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 1);
  // Called in the middle of the test so that the caches can be examined before the teardown purges
  // them itself.
  shutDown();
  EXPECT_EQ(FontAtlasRegistry::findAtlas(FontAtlasRegistry::trueTypeKey(trueType(22))), nullptr)
      << "the atlas cache is empty";
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 0) << "the rasteriser's font data is gone";
}

TEST_F(FontRegistry, PurgingABitmapAtlasChangesNothing)
{
  FontCharMap* font = FontCharMap::makeFromFile(writeImage("cells.png", 32, 32), 16, 16, 48);
  FontAtlas* atlas = font->makeFontAtlas();
  const std::size_t letters = atlas->readLetterCount();
  // Letters cut from an image cannot be rendered again, so the purge has to leave all 4 in place.
  // Even '0', which the map defines, makes ensureLetterDefinitions return false.
  atlas->purgePageTextures();
  EXPECT_EQ(atlas->readLetterCount(), letters);
  EXPECT_FALSE(atlas->ensureLetterDefinitions(U"0")) << "only TrueType atlases render";
  atlas->dropReference();
}

TEST_F(FontRegistry, TrueTypeSizesAndOutlinesFollowTheContentScale)
{
  director->assignContentScale(2.0f);
  FontFreeType* scaled =
      FontFreeType::make(fontkit::bundledFontPath(), 16, GlyphPreset::Dynamic, nullptr, false, 2);
  ASSERT_NE(scaled, nullptr);
  // An outline of 2 points at scale 2 is 4 pixels, and FreeType takes the stroker radius in 64ths
  // of a pixel: 4 * 64 = 256.
  EXPECT_EQ(scaled->readStrokerRadius(), 256);
  EXPECT_EQ(scaled->readOutlineSize(), 4.0f);
  // The first font keeps the pixel size it was made with, so changing the scale now affects only
  // the next font, whose 32 points are 32 pixels.
  director->assignContentScale(1.0f);
  FontFreeType* plain =
      FontFreeType::make(fontkit::bundledFontPath(), 32, GlyphPreset::Dynamic, nullptr, false, 0);
  EXPECT_EQ(scaled->readMaxHeight(), plain->readMaxHeight()) << "16 points at scale 2 are 32 pixels";

  director->assignContentScale(2.0f);
  FontAtlas* atlas = FontAtlasRegistry::atlasForTrueType(trueType(16));
  // A is rendered before B, which puts them side by side on the page. The one-pixel gap between
  // them is 0.5 points at scale 2.
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"AB"));
  LetterDefinition a, b;
  ASSERT_TRUE(atlas->readLetterDefinition('A', a));
  ASSERT_TRUE(atlas->readLetterDefinition('B', b));
  // Page positions and sizes in points: the pen moved by the cell and one pixel, in pixels.
  EXPECT_EQ(b.u, a.u + a.width + 0.5f);
}

} // namespace
} // namespace engine
