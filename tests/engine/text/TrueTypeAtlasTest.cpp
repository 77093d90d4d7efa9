// TrueType glyphs packed into atlas pages: row and page packing, the definitions' geometry, empty
// glyphs, outlined and distance-field pages, kerning and the shared font bytes, on the bundled font
// and a recording device that keeps each page's pixels.
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "tests/engine/text/FontTestKit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace engine
{
namespace
{

// Fixture whose member order matters: members are destroyed in reverse order after TearDown, so
// the pool goes first and pays the deferred font references while the recording device still
// exists.
class TrueTypeAtlas : public ::testing::Test
{
protected:
  // Destroys the shared FileUtils before installing the Apple one, so a test doesn't start with an
  // instance left by an earlier test.
  void SetUp() override
  {
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
  }
  void TearDown() override
  {
    // The list holds one reference for each atlas, released here before the font caches are
    // purged. A test that drops its atlas itself must keep it out of the list.
    for (FontAtlas* atlas : atlases)
      atlas->dropReference();
    fontkit::purgeFontCaches();
    FileUtils::destroyShared();
    // The shared maker is process-wide, so it is cleared for the tests that run afterwards.
    FileUtils::assignSharedMaker(nullptr);
  }

  // Makes a font from the bundled file and registers its atlas for release in TearDown, so callers
  // must not drop the result. On failure it records a failed expectation and returns null; callers
  // stop on that with ASSERT_NE before using the atlas.
  FontAtlas* atlasOf(float size, GlyphPreset preset, bool distanceField = false, int outline = 0)
  {
    FontFreeType* font =
        FontFreeType::make(fontkit::bundledFontPath(), size, preset, nullptr, distanceField, outline);
    EXPECT_NE(font, nullptr);
    if (font == nullptr)
      return nullptr;
    FontAtlas* atlas = font->makeFontAtlas();
    atlases.push_back(atlas);
    return atlas;
  }

  // Keeps the character beside its definition because definitionsOf skips characters without one,
  // so an index in the result need not match an index in the text.
  struct Placed
  {
    char32_t character;
    LetterDefinition definition;
  };
  // Keeps the order of the text and silently skips undefined characters. Callers compare the
  // result's size with the text's length to notice a missing glyph.
  static std::vector<Placed> definitionsOf(const FontAtlas& atlas, const std::u32string& text)
  {
    std::vector<Placed> placed;
    for (char32_t c : text)
    {
      LetterDefinition definition;
      if (atlas.readLetterDefinition(c, definition))
        placed.push_back({c, definition});
    }
    return placed;
  }
  // Two cells overlap when they share a page and both their u and v ranges cross. The comparisons
  // are strict, so touching cells pass: a cell at u 0 with width 10 and a neighbour at u 10 fail
  // the test 10 < 10 and don't overlap.
  static bool overlaps(const LetterDefinition& a, const LetterDefinition& b)
  {
    return a.textureSlot == b.textureSlot && a.u < b.u + b.width && b.u < a.u + a.width &&
           a.v < b.v + b.height && b.v < a.v + a.height;
  }

  fontkit::ScopedMirrorDevice device;
  std::vector<FontAtlas*> atlases;
  // Pays the fonts' deferred references when the test ends (or when a test drains it).
  DeferredReleasePool pool{"font tests"};
};

// Gives the 95 characters from 0x20 to 0x7E in code order, the space first; the packing test below
// relies on that when it cuts the first one off.
std::u32string printableAscii()
{
  std::u32string text;
  for (char32_t c = 0x20; c <= 0x7E; ++c)
    text.push_back(c);
  return text;
}

TEST_F(TrueTypeAtlas, PrintableAsciiIsPackedWithoutOverlapAndEveryGlyphHasItsInk)
{
  FontAtlas* atlas = atlasOf(32.0f, GlyphPreset::PrintableAscii);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->readLetterCount(), 95u);
  EXPECT_EQ(atlas->readFontName(), "DejaVuSans.ttf");
  ASSERT_EQ(atlas->readPageTextures().size(), 1u);
  Texture2D* page = atlas->readPageTexture(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->readPixelFormat(), backend::PixelFormat::A8);
  EXPECT_EQ(page->pixelWidth(), 512);

  // The space is left out because its cell is empty and would fail the ink check: 95 characters
  // less one leaves 94.
  const auto placed = definitionsOf(*atlas, printableAscii().substr(1));
  ASSERT_EQ(placed.size(), 94u);
  const auto& mirror = fontkit::mirrorOf(page);
  fontkit::writePagePicture("truetype_ascii_32px_page0", mirror);
  // One flag for each pixel of the page, set for every pixel that belongs to a glyph's cell, so
  // ink found at an unset flag afterwards is stray.
  std::vector<bool> covered(512 * 512, false);
  for (std::size_t i = 0; i < placed.size(); ++i)
  {
    const LetterDefinition& d = placed[i].definition;
    SCOPED_TRACE(std::string(1, static_cast<char>(placed[i].character)));
    EXPECT_EQ(d.textureSlot, 0);
    EXPECT_GT(d.xAdvance, 0);
    EXPECT_FALSE(d.rotated);
    EXPECT_GE(d.u, 0.0f);
    EXPECT_LE(d.u + d.width, 512.0f);
    EXPECT_LE(d.v + d.height, 512.0f);
    // Starting at i + 1 compares each pair once and keeps a cell from being compared with itself.
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(overlaps(d, placed[j].definition))
          << "overlaps " << static_cast<char>(placed[j].character);
    int ink = 0;
    // Walks the cell's pixels row by row. An A8 page has one byte per pixel, so pixel (3, 2) is at
    // 2 * 512 + 3 = 1027.
    for (int y = static_cast<int>(d.v); y < static_cast<int>(d.v + d.height); ++y)
      for (int x = static_cast<int>(d.u); x < static_cast<int>(d.u + d.width); ++x)
      {
        covered[std::size_t(y) * 512 + std::size_t(x)] = true;
        ink += mirror.pixels[std::size_t(y) * 512 + std::size_t(x)] > 0;
      }
    EXPECT_GT(ink, 0);
  }
  // No ink lands outside the glyphs' cells.
  std::size_t stray = 0;
  for (std::size_t k = 0; k < covered.size(); ++k)
    stray += !covered[k] && mirror.pixels[k] != 0;
  EXPECT_EQ(stray, 0u);
  // Glyphs fill a row from the left before the next row starts below the tallest of the row.
  const auto byPlace = [](const Placed& a, const Placed& b)
  {
    // Orders by row first and by column within a row, which works because the glyphs of one row
    // share the same v. The front is then the top-left glyph and the back lies in the lowest row.
    return a.definition.v != b.definition.v ? a.definition.v < b.definition.v
                                            : a.definition.u < b.definition.u;
  };
  auto sorted = placed;
  std::sort(sorted.begin(), sorted.end(), byPlace);
  // The space came first: it has no image but moved the pen one pixel.
  EXPECT_EQ(sorted.front().character, U'!');
  EXPECT_EQ(sorted.front().definition.u, 1.0f);
  EXPECT_EQ(sorted.front().definition.v, 0.0f);
  // A last row below zero proves that the text didn't fit in one row, so the row break was really
  // exercised.
  EXPECT_GT(sorted.back().definition.v, 0.0f);
}

TEST_F(TrueTypeAtlas, GlyphCellsCarryTheFaceMetricsAroundTheSpacing)
{
  FontAtlas* atlas = atlasOf(32.0f, GlyphPreset::Dynamic);
  ASSERT_NE(atlas, nullptr);
  // The downcast holds because atlasOf makes its atlases from a FontFreeType.
  auto* font = static_cast<FontFreeType*>(atlas->readFont());
  std::int64_t w = 0, h = 0;
  Box2F box;
  int advance = 0;
  // Reads the glyph straight from the font first, to have the raw box and advance that the atlas's
  // definition is compared with.
  ASSERT_NE(font->readGlyphBitmap('H', w, h, box, advance), nullptr);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"H"));
  LetterDefinition d;
  ASSERT_TRUE(atlas->readLetterDefinition('H', d));
  // The cell has one pixel of spacing on each side, so it is 2 larger than the box and its offset
  // is 1 smaller, which leaves the ink in place. A box 10 wide at x 3 would give a cell 12 wide at
  // offset 2; the advance stays as the face gives it.
  EXPECT_EQ(d.width, box.size.width + 2);
  EXPECT_EQ(d.height, box.size.height + 2);
  EXPECT_EQ(d.offsetX, box.origin.x - 1);
  // The box's y is measured from the baseline with up as negative, and adding the ascender
  // measures it from the top of the line. A glyph reaching 23 above the baseline with an ascender
  // of 30 would get -23 + 30 - 1 = 6.
  EXPECT_EQ(d.offsetY, box.origin.y + static_cast<float>(font->readAscender()) - 1);
  EXPECT_EQ(d.xAdvance, advance);
  EXPECT_EQ(atlas->readLineHeight(), static_cast<float>(font->readMaxHeight()));
}

// Letters the bundled face lacks (Chinese, Japanese, Korean) are drawn from a face of the machine that
// has them, as themselves: each its own shape, not the bundled face's missing-glyph box; with an outline
// too. A character no face has keeps the box.
TEST_F(TrueTypeAtlas, LettersTheFaceLacksAreDrawnFromAFaceThatHasThem)
{
  for (const int outline : {0, 2})
  {
    SCOPED_TRACE(outline);
    FontAtlas* atlas = atlasOf(24.0f, GlyphPreset::Dynamic, false, outline);
    ASSERT_NE(atlas, nullptr);
    auto* font = static_cast<FontFreeType*>(atlas->readFont());
    // Returns a copy of the pixels with the width and the advance, so that glyphs read one after
    // another can be compared without depending on how long the font's own buffer stays unchanged.
    const auto glyph = [&](char32_t c)
    {
      std::int64_t w = 0, h = 0;
      Box2F box;
      int advance = 0;
      unsigned char* pixels = font->readGlyphBitmap(static_cast<std::uint32_t>(c), w, h, box, advance);
      // An outlined bitmap has two bytes per pixel, outline and glyph, and a plain one has one: 10
      // x 12 pixels take 240 or 120 bytes.
      const std::size_t bytes = std::size_t(w) * std::size_t(h) * (outline > 0 ? 2u : 1u);
      // A null bitmap gives the empty range from null to null, hence an empty copy that the
      // emptiness checks can catch.
      std::vector<unsigned char> copy(pixels, pixels == nullptr ? pixels : pixels + bytes);
      // Outlined bitmaps belong to the caller and are allocated with new[]; plain ones stay with
      // the font and must not be deleted here.
      if (outline > 0)
        delete[] pixels;
      return std::make_tuple(copy, w, advance);
    };
    const auto missing = glyph(U'\U000F0000'); // private use: no face draws it
    for (const char32_t letter : {U'\u4E2D', U'\u6587', U'\u3042', U'\u30AB', U'\uAE40', U'\uCCA0'})
    {
      const auto drawn = glyph(letter);
      EXPECT_FALSE(std::get<0>(drawn).empty()) << std::hex << static_cast<int>(letter);
      // Having pixels isn't enough, since the missing-glyph box has pixels too; the shape must
      // also differ from that box.
      EXPECT_NE(std::get<0>(drawn), std::get<0>(missing)) << std::hex << static_cast<int>(letter);
      // A full-width letter: about as wide as the size, wider than the box.
      EXPECT_GE(std::get<2>(drawn), 20) << std::hex << static_cast<int>(letter);
    }
    // Two different letters are two different shapes.
    EXPECT_NE(std::get<0>(glyph(U'\u4E2D')), std::get<0>(glyph(U'\u6587')));
    EXPECT_NE(std::get<0>(glyph(U'\uAE40')), std::get<0>(glyph(U'\uCCA0')));
    // The bundled face keeps its own letters.
    EXPECT_FALSE(std::get<0>(glyph(U'A')).empty());
  }
}

TEST_F(TrueTypeAtlas, ASpaceIsValidWithoutImageAndMovesThePenOnePixel)
{
  FontAtlas* atlas = atlasOf(32.0f, GlyphPreset::Dynamic);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U" "));
  LetterDefinition space;
  ASSERT_TRUE(atlas->readLetterDefinition(' ', space));
  // An empty glyph still counts as defined: it is marked valid and has an advance for layout,
  // though its cell is 0 x 0.
  EXPECT_TRUE(space.valid);
  EXPECT_EQ(space.width, 0.0f);
  EXPECT_EQ(space.height, 0.0f);
  EXPECT_EQ(space.u, 0.0f);
  EXPECT_GT(space.xAdvance, 0);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"A"));
  LetterDefinition a;
  ASSERT_TRUE(atlas->readLetterDefinition('A', a));
  // The space was placed at u 0 and moved the pen to 1, and the next glyph's cell starts there.
  EXPECT_EQ(a.u, 1.0f);
}

TEST_F(TrueTypeAtlas, KnownCharactersRenderNothingAndUnknownOnesLeaveTheOutputAlone)
{
  FontAtlas* atlas = atlasOf(24.0f, GlyphPreset::Dynamic);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"AB"));
  // The count is taken after the first render, so any later growth would come from the calls that
  // are expected to render nothing.
  const std::size_t uploads = device.log().count("uploadRegion");
  // False means that no new character was found, not that something failed. The reversed order
  // shows that the lookup goes by character and not by whole text.
  EXPECT_FALSE(atlas->ensureLetterDefinitions(U"BA"));
  EXPECT_FALSE(atlas->ensureLetterDefinitions(U""));
  EXPECT_EQ(device.log().count("uploadRegion"), uploads);
  // Only the new character is rendered when old and new are mixed.
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"ABC"));
  EXPECT_EQ(atlas->readLetterCount(), 3u);

  LetterDefinition untouched;
  // Recognisable values are set beforehand, so that a failed lookup that wrote to its output would
  // be noticed.
  untouched.u = 7.0f;
  untouched.xAdvance = 99;
  EXPECT_FALSE(atlas->readLetterDefinition('Z', untouched));
  EXPECT_EQ(untouched.u, 7.0f);
  EXPECT_EQ(untouched.xAdvance, 99);
}

TEST_F(TrueTypeAtlas, AFullPageOpensTheNextAndLaterGlyphsCarryItsNumber)
{
  // At this size the 52 letters need more than one 512-pixel page, which the page count below
  // confirms before anything else is checked.
  FontAtlas* atlas = atlasOf(96.0f, GlyphPreset::Dynamic);
  ASSERT_NE(atlas, nullptr);
  std::u32string text;
  for (char32_t c = 'A'; c <= 'Z'; ++c)
    text.push_back(c);
  for (char32_t c = 'a'; c <= 'z'; ++c)
    text.push_back(c);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(text));
  ASSERT_GE(atlas->readPageTextures().size(), 2u);
  const auto placed = definitionsOf(*atlas, text);
  ASSERT_EQ(placed.size(), text.size());
  // Holds the highest page seen so far. This works because definitionsOf keeps the order of the
  // text, which is also the order in which the glyphs are expected to be packed.
  int lastPage = 0;
  for (std::size_t i = 0; i < placed.size(); ++i)
  {
    const LetterDefinition& d = placed[i].definition;
    EXPECT_GE(d.textureSlot, lastPage) << "pages never go back";
    if (d.textureSlot > lastPage)
    {
      // The first glyph of a new page sits at its top-left corner.
      EXPECT_EQ(d.u, 0.0f);
      EXPECT_EQ(d.v, 0.0f);
      lastPage = d.textureSlot;
    }
    EXPECT_LE(d.v + d.height, 512.0f);
    EXPECT_NE(atlas->readPageTexture(d.textureSlot), nullptr);
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(overlaps(d, placed[j].definition));
  }
  // Pages count from 0, so with two pages the last number is 1. Equality also rules out a page
  // opened at the end that no glyph uses.
  EXPECT_EQ(lastPage + 1, static_cast<int>(atlas->readPageTextures().size()));
  // The second page holds the later glyphs' ink, and the first page kept its own.
  const auto& second = fontkit::mirrorOf(atlas->readPageTexture(1));
  EXPECT_GT(std::count_if(second.pixels.begin(), second.pixels.end(), [](unsigned char v) { return v > 0; }),
            0);
  fontkit::writePagePicture("truetype_96px_page1", second);
}

TEST_F(TrueTypeAtlas, OutlinedPagesKeepTheOutlineInRedAndTheGlyphInAlpha)
{
  FontAtlas* atlas = atlasOf(32.0f, GlyphPreset::Dynamic, false, 2);
  ASSERT_NE(atlas, nullptr);
  auto* font = static_cast<FontFreeType*>(atlas->readFont());
  // FreeType takes the stroker's radius in 64ths of a pixel: an outline of 2 gives 2 * 64 = 128.
  EXPECT_EQ(font->readStrokerRadius(), 128);
  EXPECT_EQ(font->readOutlineSize(), 2.0f);
  // The outline adds its 2 pixels above and below the line, hence 4 in total.
  EXPECT_EQ(atlas->readLineHeight(), static_cast<float>(font->readMaxHeight() + 4));
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"OIg"));
  Texture2D* page = atlas->readPageTexture(0);
  EXPECT_EQ(page->readPixelFormat(), backend::PixelFormat::RGBA8888);
  const auto& mirror = fontkit::mirrorOf(page);
  fontkit::writePagePicture("truetype_outline2_page0", mirror);
  LetterDefinition o;
  ASSERT_TRUE(atlas->readLetterDefinition('O', o));
  int outlineOnly = 0, glyph = 0, greenOrBlue = 0;
  for (int y = static_cast<int>(o.v); y < static_cast<int>(o.v + o.height); ++y)
    for (int x = static_cast<int>(o.u); x < static_cast<int>(o.u + o.width); ++x)
    {
      // Four bytes per pixel in the order red, green, blue, alpha: pixel (10, 1) starts at (512 +
      // 10) * 4 = 2088.
      const unsigned char* p = &mirror.pixels[(std::size_t(y) * 512 + std::size_t(x)) * 4];
      // Strong red with no alpha is a pixel that the stroke covers and the glyph doesn't. Counting
      // these apart from the glyph's own pixels shows that the two shapes stay separable.
      outlineOnly += p[0] > 128 && p[3] == 0;
      glyph += p[3] > 128;
      greenOrBlue += p[1] != 0 || p[2] != 0;
    }
  EXPECT_GT(outlineOnly, 0) << "the band around the glyph is outline only";
  EXPECT_GT(glyph, 0);
  EXPECT_EQ(greenOrBlue, 0);
}

TEST_F(TrueTypeAtlas, AnOutlineWidensTheGlyphBoxByTheStrokeOnEachSide)
{
  // Neither font is dropped in this test: make hands out deferred references, and the fixture's
  // pool pays them.
  FontFreeType* plain =
      FontFreeType::make(fontkit::bundledFontPath(), 32.0f, GlyphPreset::Dynamic, nullptr, false, 0);
  FontFreeType* outlined =
      FontFreeType::make(fontkit::bundledFontPath(), 32.0f, GlyphPreset::Dynamic, nullptr, false, 2);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(outlined, nullptr);
  // Both fonts are open on the same file, so its shared bytes have two users.
  EXPECT_EQ(FontFreeType::readSharedUseCount(fontkit::bundledFontPath()), 2);
  std::int64_t w = 0, h = 0, ow = 0, oh = 0;
  Box2F box, outlinedBox;
  int advance = 0, outlinedAdvance = 0;
  ASSERT_NE(plain->readGlyphBitmap('I', w, h, box, advance), nullptr);
  unsigned char* pixels = outlined->readGlyphBitmap('I', ow, oh, outlinedBox, outlinedAdvance);
  ASSERT_NE(pixels, nullptr);
  // Only the outlined bitmap is deleted, since the plain one still belongs to its font.
  delete[] pixels;
  // A stroke of 2 on both sides adds 4, so a stem 4 pixels wide becomes about 8. The tolerance of
  // 1 allows for edges that round to whole pixels differently.
  EXPECT_NEAR(static_cast<double>(ow), static_cast<double>(w + 4), 1.0);
  EXPECT_NEAR(static_cast<double>(oh), static_cast<double>(h + 4), 1.0);
  EXPECT_EQ(outlinedBox.size.width, static_cast<float>(ow));
  // The stroke reaches 2 pixels further left, so the box starts 2 earlier.
  EXPECT_NEAR(outlinedBox.origin.x, box.origin.x - 2.0f, 1.0);
  // The box's y is the outline size minus the top of the union of outline and glyph.
  EXPECT_NEAR(outlinedBox.origin.y, 2.0f + (box.origin.y - 2.0f), 1.0);
  // The outline widens the image but not the step to the next letter.
  EXPECT_EQ(outlinedAdvance, advance);
}

TEST_F(TrueTypeAtlas, DistanceMapsAreSpreadThreePixelsAndHighInside)
{
  const unsigned char full = 255;
  // A spread of 3 on each side turns one pixel into a map of 7 x 7 = 49 bytes. The source pixel
  // lands in row 3, column 3, which is byte 3 * 7 + 3 = 24, the only one expected above the middle
  // value.
  unsigned char* map = FontFreeType::makeDistanceMap(&full, 1, 1);
  ASSERT_NE(map, nullptr);
  for (int k = 0; k < 49; ++k)
  {
    if (k == 24)
      EXPECT_GT(map[k], 128);
    else
      EXPECT_LT(map[k], 128) << "byte " << k;
  }
  // The caller owns the map and releases it with free, unlike outlined bitmaps, which take
  // delete[].
  std::free(map);

  // A 4 x 4 block: values fall with the distance from it, row by row.
  std::vector<unsigned char> block(16, 255);
  map = FontFreeType::makeDistanceMap(block.data(), 4, 4);
  ASSERT_NE(map, nullptr);
  // The map is 4 + 3 + 3 = 10 wide and the block fills rows and columns 3 to 6. Row 4 is therefore
  // inside, while rows 2, 1 and 0 lie one, two and three pixels above it, with falling values.
  const int w = 10;
  EXPECT_GT(map[4 * w + 4], 128);
  EXPECT_LT(map[2 * w + 4], 128);
  EXPECT_GT(map[2 * w + 4], map[1 * w + 4]);
  EXPECT_GT(map[1 * w + 4], map[0 * w + 4]);
  std::free(map);
}

TEST_F(TrueTypeAtlas, DistanceFieldGlyphsGrowByTheSpreadOnEverySide)
{
  FontAtlas* atlas = atlasOf(32.0f, GlyphPreset::Dynamic, true);
  ASSERT_NE(atlas, nullptr);
  auto* font = static_cast<FontFreeType*>(atlas->readFont());
  std::int64_t w = 0, h = 0;
  Box2F box;
  int advance = 0;
  ASSERT_NE(font->readGlyphBitmap('o', w, h, box, advance), nullptr);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"o"));
  LetterDefinition d;
  ASSERT_TRUE(atlas->readLetterDefinition('o', d));
  // The spread of 3 and the spacing of 1 add 4 pixels on each side: 8 to the width, and 4 taken
  // off the offset so that the glyph stays where it was.
  EXPECT_EQ(d.width, box.size.width + 8);
  EXPECT_EQ(d.offsetX, box.origin.x - 4);
  const auto& mirror = fontkit::mirrorOf(atlas->readPageTexture(0));
  fontkit::writePagePicture("truetype_distance_field_o", mirror);
  // The ring of the "o" is inside (above the middle) and its hole and the margin are outside.
  const int top = static_cast<int>(d.v) + 1;
  // Adding 1 steps over the spacing, so at(0, 0) is the first pixel of the distance map itself.
  const int left = static_cast<int>(d.u) + 1;
  const auto at = [&](int x, int y)
  { return mirror.pixels[std::size_t(top + y) * 512 + std::size_t(left + x)]; };
  EXPECT_LT(at(0, 0), 128);
  // The middle of the map falls in the hole of the letter. For a glyph 18 wide the map is 24 wide
  // and its middle column is 12.
  EXPECT_LT(at(static_cast<int>(w + 6) / 2, static_cast<int>(h + 6) / 2), 128);
  int inside = 0;
  // The middle row crosses the ring on both sides of the hole, so some of its pixels must be above
  // the middle value.
  for (int x = 0; x < w + 6; ++x)
    inside += at(x, static_cast<int>(h + 6) / 2) > 128;
  EXPECT_GT(inside, 0);
}

TEST_F(TrueTypeAtlas, KerningComesFromTheFaceAndStartsAtZero)
{
  FontFreeType* font =
      FontFreeType::make(fontkit::bundledFontPath(), 32.0f, GlyphPreset::Dynamic, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  // Entry i is the adjustment between letter i - 1 and letter i, so entry 0 has no partner and is
  // 0. For "AVA" the pairs AV and VA each give -2, hence 0, -2, -2.
  const struct
  {
    std::u32string text;
    std::vector<int> expected;
  } cases[] = {
      {U"AV", {0, -2}}, {U"VA", {0, -2}},         {U"AVA", {0, -2, -2}},
      {U"HH", {0, 0}},  {U"A\u4E00V", {0, 0, 0}}, // a character the face lacks kerns with nothing
      {U"A", {0}},
  };
  for (const auto& c : cases)
  {
    // Starts at -1 so that a call that left the count unwritten would be noticed.
    int count = -1;
    const auto kernings = font->readHorizontalKernings(c.text, count);
    ASSERT_NE(kernings, nullptr);
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(kernings[i], c.expected[std::size_t(i)]) << "letter " << i;
  }
  int count = -1;
  // An empty text has no array at all: the result is null and the count is set to 0, so callers
  // must go by the count before indexing.
  EXPECT_EQ(font->readHorizontalKernings(U"", count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(TrueTypeAtlas, FontsOfOneFileShareItsBytesUntilTheLastGoes)
{
  const std::string path = fontkit::bundledFontPath();
  FontFreeType* first = FontFreeType::make(path, 20.0f, GlyphPreset::Dynamic, nullptr, false, 0);
  FontFreeType* second = FontFreeType::make(path, 40.0f, GlyphPreset::Dynamic, nullptr, false, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 2);
  // The extra reference carries the second font through the drain, which pays the deferred
  // reference of both. The first has no other and is destroyed, so the use count falls from 2 to
  // 1.
  second->addReference();
  pool.drain();
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 1);
  second->dropReference();
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 0);
}

TEST_F(TrueTypeAtlas, AFontOutlivingALibraryShutdownLeavesTheNextLibraryAlone)
{
  const std::string path = fontkit::bundledFontPath();
  FontFreeType* old = FontFreeType::make(path, 20.0f, GlyphPreset::Dynamic, nullptr, false, 2);
  ASSERT_NE(old, nullptr);
  FontFreeType::shutdownLibrary();
  std::int64_t w = 0, h = 0;
  Box2F box;
  int advance = 0;
  // A font made before the shutdown still exists but has lost its face, so it answers with null.
  EXPECT_EQ(old->readGlyphBitmap('A', w, h, box, advance), nullptr) << "no face after the shutdown";
  FontFreeType* current = FontFreeType::make(path, 20.0f, GlyphPreset::Dynamic, nullptr, false, 0);
  ASSERT_NE(current, nullptr);
  // Keeps the new font alive through the drain below, which is meant to destroy only the old one.
  current->addReference();
  // The count is 1 and not 2: the old font no longer counts as a user after the shutdown.
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 1);
  pool.drain(); // destroys the old font, made before the shutdown
  // Had the old font's end released the new entry for the same path, the count would be 0 here and
  // the bytes would be gone under the new face.
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 1);
  EXPECT_NE(current->readGlyphBitmap('A', w, h, box, advance), nullptr);
  EXPECT_GT(w, 0);
  current->dropReference();
  EXPECT_EQ(FontFreeType::readSharedUseCount(path), 0);
}

TEST_F(TrueTypeAtlas, AGlyphLargerThanAPageKeepsItsAdvanceButHasNoImage)
{
  FontAtlas* atlas = atlasOf(800.0f, GlyphPreset::Dynamic);
  ASSERT_NE(atlas, nullptr);
  // Must exist before the render, because it collects the refusal lines logged from then on.
  fontkit::RefusalLines refusals;
  // True although no image fits: the letter is new and gets a definition, which keeps layout
  // working with its real advance.
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"W"));
  LetterDefinition w;
  ASSERT_TRUE(atlas->readLetterDefinition('W', w));
  EXPECT_GT(w.xAdvance, 512);
  EXPECT_EQ(w.width, 0.0f);
  EXPECT_EQ(w.height, 0.0f);
  ASSERT_EQ(refusals.lines.size(), 1u);
  EXPECT_TRUE(refusals.contains("larger than a 512-pixel page"));
  // The refused glyph doesn't open another page, since an empty page would be too small for it as
  // well.
  EXPECT_EQ(atlas->readPageTextures().size(), 1u);
}

TEST_F(TrueTypeAtlas, AnOutlineTurnsDistanceFieldsOff)
{
  // Asks for both a distance field and an outline of 1; the outline wins, and the pages below have
  // the outlined format.
  FontFreeType* font =
      FontFreeType::make(fontkit::bundledFontPath(), 20.0f, GlyphPreset::Dynamic, nullptr, true, 1);
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->isDistanceFieldEnabled());
  FontAtlas* atlas = font->makeFontAtlas();
  atlases.push_back(atlas);
  ASSERT_TRUE(atlas->ensureLetterDefinitions(U"Wg"));
  EXPECT_EQ(atlas->readPageTexture(0)->readPixelFormat(), backend::PixelFormat::RGBA8888);
}

TEST_F(TrueTypeAtlas, AFontWhoseAtlasWentMakesANewOne)
{
  FontFreeType* font =
      FontFreeType::make(fontkit::bundledFontPath(), 16.0f, GlyphPreset::Dynamic, nullptr, false, 0);
  ASSERT_NE(font, nullptr);
  // This reference keeps the font alive when its first atlas goes, so the second call is made on a
  // living font.
  font->addReference();
  // The first atlas is dropped at once. The font must forget it then, or the next call would hand
  // out a destroyed atlas.
  font->makeFontAtlas()->dropReference();
  FontAtlas* again = font->makeFontAtlas();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->ensureLetterDefinitions(U"Ok"));
  EXPECT_EQ(again->readFont(), font);
  // Dropped here because this atlas was not put in the fixture's list.
  again->dropReference();
  font->dropReference();
}

// The counts are read before any text is asked for. The custom text has five characters, but its
// repeated "l" is stored once, giving 4; the extended preset adds 94 characters to the 95 of
// ASCII.
TEST_F(TrueTypeAtlas, PresetsRenderTheirCharactersInAdvance)
{
  const struct
  {
    GlyphPreset preset;
    const char* custom;
    std::size_t count;
  } cases[] = {{GlyphPreset::Dynamic, nullptr, 0},
               {GlyphPreset::PrintableAscii, nullptr, 95},
               {GlyphPreset::ExtendedLatin, nullptr, 95 + 94},
               {GlyphPreset::Custom, "h\xC3\xA9llo", 4}};
  for (const auto& c : cases)
  {
    FontFreeType* font = FontFreeType::make(fontkit::bundledFontPath(), 16.0f, c.preset, c.custom, false, 0);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->makeFontAtlas();
    atlases.push_back(atlas);
    EXPECT_EQ(font->makeFontAtlas(), atlas) << "a TrueType font keeps its one atlas";
    EXPECT_EQ(atlas->readLetterCount(), c.count);
  }
}

// Covers three separate failures: a file that isn't there, one without bytes, and one whose bytes
// are no font. Each gives null.
TEST_F(TrueTypeAtlas, MissingOrUnreadableFilesGiveNoFont)
{
  testsupport::TempFolder folder;
  folder.writeFile("empty.ttf", "");
  folder.writeFile("text.ttf", "not a font at all");
  for (const std::string& path :
       {folder.path("missing.ttf"), folder.path("empty.ttf"), folder.path("text.ttf")})
    EXPECT_EQ(FontFreeType::make(path, 16.0f, GlyphPreset::Dynamic, nullptr, false, 0), nullptr) << path;
}

} // namespace
} // namespace engine
