// Bitmap fonts (.fnt) in the text and the binary form: what a file gives (padding order, sizes, the
// sheet of the last page line, kerning blocks), the atlas made over the sheet or a rotated frame of
// it, kerning arrays, and the refusal of malformed files with a log line, fuzzed.
#include "engine/render/Texture2D.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/FontFNT.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/engine/text/FontTestKit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace engine
{
namespace
{

// Sets up a temporary folder with two image files in it. Tests write their .fnt files into the
// same folder, because a page name is looked up beside the font file.
class BitmapFont : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    // The shared file service is replaced after the base fixture has set itself up, so the fonts
    // and images below are read through the platform's service.
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    // Four bytes per pixel make a 128 x 64 sheet in which every byte is 200. The contents do not
    // matter to the tests; the size does, as glyph rectangles are checked against it.
    const auto sheet = imagefixtures::encodeRgbaPng(128, 64, imagefixtures::Bytes(128 * 64 * 4, 200));
    folder.writeFile("sheet.png", std::string(sheet.begin(), sheet.end()));
    // The larger 256 x 256 image plays the texture in which a 64 x 128 sheet lies as a frame,
    // upright or turned.
    const auto frame = imagefixtures::encodeRgbaPng(256, 256, imagefixtures::Bytes(256 * 256 * 4, 90));
    folder.writeFile("frame.png", std::string(frame.begin(), frame.end()));
  }
  void TearDown() override
  {
    // The font caches are emptied while the base fixture is still up, and the file service goes
    // last.
    fontkit::purgeFontCaches();
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }

  static std::string fixture(const std::string& name)
  {
    // Reads a stored sample without placing it. To be loaded with its sheet it must first be
    // written into the temporary folder by place, which returns the full path.
    return testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/fonts/" + name);
  }
  std::string place(const std::string& name, const std::string& content)
  {
    return folder.writeFile(name, content);
  }
  // A fresh read of the content (the cache is keyed by file name).
  BMFontConfiguration* loadContent(const std::string& content)
  {
    // Each call writes the same name, font.fnt. Without the purge, load would answer from the
    // cache and a test would see the configuration of the previous content.
    BMFontConfiguration::purgeCache();
    return BMFontConfiguration::load(place("font.fnt", content));
  }

  // GoogleTest builds a new fixture object for every test, so each test gets its own folder and no
  // .fnt file carries over to the next one.
  testsupport::TempFolder folder;
};

TEST_F(BitmapFont, TextFormGivesPaddingSizesSheetCharactersAndKerning)
{
  BMFontConfiguration* configuration = BMFontConfiguration::load(place("sample.fnt", fixture("sample.fnt")));
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(configuration->readFontSize(), 32);
  // The four paddings are 1, 2, 3 and 4, in the order top, right, bottom, left. As they all
  // differ, two fields read in the wrong order would show.
  EXPECT_EQ(configuration->readPaddingTop(), 1);
  EXPECT_EQ(configuration->readPaddingRight(), 2);
  EXPECT_EQ(configuration->readPaddingBottom(), 3);
  EXPECT_EQ(configuration->readPaddingLeft(), 4);
  EXPECT_EQ(configuration->readCommonHeight(), 36);
  // Two page lines: the second names the sheet.
  EXPECT_EQ(configuration->readAtlasName(), folder.path("sheet.png"));
  ASSERT_NE(configuration->readCharacterSet(), nullptr);
  // The set includes 65536, one more than 16 bits can hold. The configuration keeps such an id; it
  // is the atlas that leaves it out, as a later test shows.
  EXPECT_EQ(*configuration->readCharacterSet(), (BMFontConfiguration::CharacterSet{32, 65, 86, 65536}));
  const BMFontCharacter& v = configuration->readCharacters().at(86);
  EXPECT_EQ(v.x, 20.0f);
  EXPECT_EQ(v.y, 8.0f);
  EXPECT_EQ(v.width, 20.0f);
  EXPECT_EQ(v.height, 24.0f);
  EXPECT_EQ(v.yOffset, 5);
  EXPECT_EQ(v.xAdvance, 20);
  EXPECT_EQ(configuration->readCharacters().at(65536).yOffset, -3);
  // The key is built from the pair in reading order, here A followed by V. The reverse pair has a
  // key of its own.
  EXPECT_EQ(configuration->readKerning().at(BMFontConfiguration::kerningKey(65, 86)), -2);
  // A cached name is never read again.
  std::remove(folder.path("sample.fnt").c_str());
  // The file has just been deleted, so only the cache can answer, and the same pointer shows that
  // nothing was parsed again.
  EXPECT_EQ(BMFontConfiguration::load(folder.path("sample.fnt")), configuration);
}

TEST_F(BitmapFont, BinaryFormGivesTheSameFieldsFromItsBlocks)
{
  BMFontConfiguration* configuration =
      BMFontConfiguration::load(place("binary.fnt", fixture("sample-binary.fnt")));
  ASSERT_NE(configuration, nullptr);
  // The binary sample stores a negative size and the sign is kept, where the text sample gives a
  // positive 32. Code that uses the size must allow for both.
  EXPECT_EQ(configuration->readFontSize(), -32);
  EXPECT_EQ(configuration->readPaddingTop(), 1);
  EXPECT_EQ(configuration->readPaddingRight(), 2);
  EXPECT_EQ(configuration->readPaddingBottom(), 3);
  EXPECT_EQ(configuration->readPaddingLeft(), 4);
  EXPECT_EQ(configuration->readCommonHeight(), 36);
  EXPECT_EQ(configuration->readAtlasName(), folder.path("sheet.png"));
  // The character ids come out as the same kind of set as in the text form, but this sample has no
  // id beyond 16 bits.
  EXPECT_EQ(*configuration->readCharacterSet(), (BMFontConfiguration::CharacterSet{32, 65, 86}));
  const BMFontCharacter& a = configuration->readCharacters().at(65);
  EXPECT_EQ(a.width, 20.0f);
  EXPECT_EQ(a.xOffset, 1);
  EXPECT_EQ(a.xAdvance, 21);
  // The kerning block of 30 bytes holds three pairs.
  EXPECT_EQ(configuration->readKerning().size(), 3u);
  // V before A has its own amount of -3, which checks that the two letters of a record are not
  // swapped when the key is made.
  EXPECT_EQ(configuration->readKerning().at(BMFontConfiguration::kerningKey(86, 65)), -3);
}

TEST_F(BitmapFont, AtlasTakesTheSheetAsItsOnlyPageAndSkipsIdsBeyondTheRange)
{
  // An empty rectangle and no turn mean that the whole image is the sheet.
  FontFNT* font = FontFNT::make(place("sample.fnt", fixture("sample.fnt")), Box2F(), false);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->readOriginalFontSize(), 32);
  FontAtlas* atlas = font->makeFontAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->readLineHeight(), 36.0f);
  ASSERT_EQ(atlas->readPageTextures().size(), 1u);
  // 128 is the width of sheet.png, the image on the second of the two page lines, so the atlas
  // uses that file as its page.
  EXPECT_EQ(atlas->readPageTexture(0)->pixelWidth(), 128);
  EXPECT_EQ(atlas->readLetterCount(), 3u) << "id 65536 has no letter definition";
  LetterDefinition v;
  ASSERT_TRUE(atlas->readLetterDefinition('V', v));
  // These values equal the character line of the file: no padding, scale or offset has been
  // applied to the place on the page.
  EXPECT_EQ(v.u, 20.0f);
  EXPECT_EQ(v.v, 8.0f);
  EXPECT_EQ(v.width, 20.0f);
  EXPECT_EQ(v.offsetY, 5.0f);
  EXPECT_EQ(v.xAdvance, 20);
  EXPECT_EQ(v.textureSlot, 0);
  EXPECT_FALSE(v.rotated);
  FontAtlas* second = font->makeFontAtlas();
  EXPECT_NE(second, atlas) << "a bitmap font makes a new atlas on every call";
  // makeFontAtlas hands the caller a reference with each atlas, so both have to be dropped here.
  second->dropReference();
  atlas->dropReference();
}

TEST_F(BitmapFont, ScalingDefinitionsKeepsTheirPlaceOnThePage)
{
  FontFNT* font = FontFNT::make(place("sample.fnt", fixture("sample.fnt")), Box2F(), false);
  ASSERT_NE(font, nullptr);
  FontAtlas* atlas = font->makeFontAtlas();
  ASSERT_NE(atlas, nullptr);
  // Scaling by 0.5 halves size and offsets: 20 x 24 becomes 10 x 12 and the offsets 1 and 5 become
  // 0.5 and 2.5. The advance is an integer, so 21 x 0.5 = 10.5 loses its fraction.
  atlas->scaleLetterDefinitions(0.5f);
  LetterDefinition a;
  ASSERT_TRUE(atlas->readLetterDefinition('A', a));
  EXPECT_EQ(a.u, 0.0f);
  EXPECT_EQ(a.width, 10.0f);
  EXPECT_EQ(a.height, 12.0f);
  EXPECT_EQ(a.offsetX, 0.5f);
  EXPECT_EQ(a.offsetY, 2.5f);
  EXPECT_EQ(a.xAdvance, 10) << "21 x 0.5 truncated";
  // The u of A is 0 and would stay 0 even if it were scaled, so it proves little by itself. V lies
  // at v = 8, which would become 4 if page coordinates were scaled too.
  LetterDefinition v;
  ASSERT_TRUE(atlas->readLetterDefinition('V', v));
  EXPECT_EQ(v.v, 8.0f);
  atlas->dropReference();
}

TEST_F(BitmapFont, ARotatedFrameTurnsTheSheetCoordinates)
{
  // A sheet of 64 x 128 pixels stored turned inside a larger texture at (100, 50).
  const std::string text = "info face=\"F\" size=16 padding=0,0,0,0\n"
                           "common lineHeight=16\n"
                           "page id=0 file=\"frame.png\"\n"
                           "char id=66 x=10 y=20 width=8 height=16 xoffset=0 yoffset=0 xadvance=9 page=0\n";
  // The rectangle gives the sheet's size before the turn, 64 x 128. Inside the texture it
  // therefore takes up 128 pixels across and 64 down, from 100 to 228 and from 50 to 114.
  FontFNT* font = FontFNT::make(place("rotated.fnt", text), Box2F(100, 50, 64, 128), true);
  ASSERT_NE(font, nullptr);
  FontAtlas* atlas = font->makeFontAtlas();
  ASSERT_NE(atlas, nullptr);
  LetterDefinition b;
  ASSERT_TRUE(atlas->readLetterDefinition('B', b));
  // B lies at (10, 20) on the sheet and is 16 high. Turned, its u counts back from the far edge,
  // 100 + 128 - 20 - 16 = 192, and its v takes the old x, 50 + 10 = 60.
  EXPECT_EQ(b.u, 192.0f);
  EXPECT_EQ(b.v, 60.0f);
  EXPECT_TRUE(b.rotated);
  atlas->dropReference();
}

// A sheet of 64 x 128 pixels held by a frame of a sprite sheet over frame.png, once upright at
// (16, 8) and once turned at (100, 50).
class BitmapFontInFrame : public BitmapFont
{
protected:
  void SetUp() override
  {
    // The base set-up comes first because it installs the file service and writes frame.png, over
    // which the frames are defined.
    BitmapFont::SetUp();
    const std::string plist = place("glyph-frames.plist", fixture("glyph-frames.plist"));
    fnt = place("frame-glyphs.fnt", fixture("frame-glyphs.fnt"));
    SpriteFrameCache::singleton()->loadSheet(plist);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can rely on
    // both frames being there.
    ASSERT_EQ(SpriteFrameCache::singleton()->readFrameCount(), 2u);
  }
  void TearDown() override
  {
    // Fonts made from frames go before the frame cache they were looked up in. The base TearDown
    // then purges the font caches again.
    fontkit::purgeFontCaches();
    SpriteFrameCache::discardSingleton();
    BitmapFont::TearDown();
  }

  // Full path of the placed font. The registry tests also use it as the second half of the key,
  // after the frame's name and a space.
  std::string fnt;
};

TEST_F(BitmapFontInFrame, TheNamedFrameGivesTheRectangleAndTheTurn)
{
  // B is 8 x 16 at (10, 20) and C is 16 x 28 at (48, 100). Upright, C lands at (16 + 48, 8 + 100)
  // = (64, 108). Turned, it lands at (100, 98): C touches the sheet's lower edge, as 100 + 28 =
  // 128, and so its u is exactly the frame's left edge.
  const struct
  {
    const char* frame;
    float bu, bv, cu, cv;
    bool rotated;
  } cases[] = {
      // Upright: the frame's origin plus the glyph's place on the sheet.
      {"glyphs-upright.png", 16 + 10, 8 + 20, 16 + 48, 8 + 100, false},
      // Turned: u = x + sheet height - y - height, v = y + x.
      {"glyphs-turned.png", 100 + 128 - 20 - 16, 50 + 10, 100 + 128 - 100 - 28, 50 + 48, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.frame);
    FontFNT* font = FontFNT::makeFromFrame(fnt, c.frame);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->makeFontAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->readPageTextures().size(), 1u);
    // The page is the whole 256-pixel texture, not a cut-out of the frame, which is why the
    // coordinates below include the frame's origin.
    EXPECT_EQ(atlas->readPageTexture(0)->pixelWidth(), 256);
    LetterDefinition b;
    LetterDefinition letterC;
    ASSERT_TRUE(atlas->readLetterDefinition('B', b));
    ASSERT_TRUE(atlas->readLetterDefinition('C', letterC));
    EXPECT_EQ(b.u, c.bu);
    EXPECT_EQ(b.v, c.bv);
    EXPECT_EQ(letterC.u, c.cu);
    EXPECT_EQ(letterC.v, c.cv);
    // Width and height stay as they are on the sheet even when the frame is turned. Code that
    // builds the quad has to swap them by looking at the rotated flag.
    EXPECT_EQ(letterC.width, 16.0f);
    EXPECT_EQ(letterC.height, 28.0f);
    EXPECT_EQ(b.rotated, c.rotated);
    EXPECT_EQ(letterC.rotated, c.rotated);
    atlas->dropReference();
  }
}

TEST_F(BitmapFontInFrame, TheRegistryKeysTheAtlasByFrameNameAndFile)
{
  FontAtlas* turned = FontAtlasRegistry::atlasForBitmapFontFrame(fnt, "glyphs-turned.png");
  ASSERT_NE(turned, nullptr);
  // The key is the frame name, a space and the font path, and findAtlas only looks up. The next
  // line asks for the same atlas again and must get the same pointer.
  EXPECT_EQ(FontAtlasRegistry::findAtlas("glyphs-turned.png " + fnt), turned);
  EXPECT_EQ(FontAtlasRegistry::atlasForBitmapFontFrame(fnt, "glyphs-turned.png"), turned);
  LetterDefinition b;
  ASSERT_TRUE(turned->readLetterDefinition('B', b));
  EXPECT_TRUE(b.rotated);

  FontAtlas* upright = FontAtlasRegistry::atlasForBitmapFontFrame(fnt, "glyphs-upright.png");
  ASSERT_NE(upright, nullptr);
  // Both atlases come from one font file, so a key made of the path alone would have returned the
  // turned atlas here, with wrong coordinates.
  EXPECT_NE(upright, turned);
  EXPECT_EQ(FontAtlasRegistry::findAtlas("glyphs-upright.png " + fnt), upright);
  // The frame form shares nothing with the whole-sheet form of the same file.
  EXPECT_NE(FontAtlasRegistry::atlasForBitmapFont(fnt), upright);
}

TEST_F(BitmapFontInFrame, AMissingFrameIsRefusedWithALogLine)
{
  fontkit::RefusalLines refusals;
  EXPECT_EQ(FontFNT::makeFromFrame(fnt, "glyphs-lost.png"), nullptr);
  // Exactly one line is expected, and it must name both the frame and the font file, as either may
  // be the one that was misspelt.
  ASSERT_EQ(refusals.lines.size(), 1u);
  EXPECT_TRUE(refusals.contains("glyphs-lost.png")) << refusals.lines[0];
  EXPECT_TRUE(refusals.contains("frame-glyphs.fnt")) << refusals.lines[0];

  EXPECT_EQ(FontAtlasRegistry::atlasForBitmapFontFrame(fnt, "glyphs-lost.png"), nullptr);
  // A failed request must not leave an entry, not even a null one that a later lookup would take
  // for an answer.
  EXPECT_EQ(FontAtlasRegistry::findAtlas("glyphs-lost.png " + fnt), nullptr);
  // A missing .fnt is refused before the frame is looked up.
  EXPECT_EQ(FontFNT::makeFromFrame(folder.path("none.fnt"), "glyphs-upright.png"), nullptr);
}

TEST_F(BitmapFont, KerningArraysTakeThePairOfEachLetterAndItsPredecessor)
{
  FontFNT* font = FontFNT::make(place("sample.fnt", fixture("sample.fnt")), Box2F(), false);
  ASSERT_NE(font, nullptr);
  // Entry i is the kerning between letter i and the one before it, so the first entry is 0. The
  // order matters: AV gives -2 and VA gives 0, although both hold the same letters.
  const struct
  {
    std::u32string text;
    std::vector<int> expected;
  } cases[] = {{U"AV", {0, -2}}, {U"VA", {0, 0}}, {U"AAV", {0, 0, -2}}, {U"A", {0}}};
  for (const auto& c : cases)
  {
    // Starting at -1 shows that the call sets the count itself, since no text gives a negative
    // number.
    int count = -1;
    const auto kernings = font->readHorizontalKernings(c.text, count);
    ASSERT_NE(kernings, nullptr);
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(kernings[i], c.expected[std::size_t(i)]);
  }
  int count = -1;
  // Empty text gives null and not an array of length zero, so callers must check before indexing.
  EXPECT_EQ(font->readHorizontalKernings(U"", count), nullptr);
}

TEST_F(BitmapFont, FilesWithoutUsableCharactersLoadButMakeNoAtlas)
{
  // These contents are incomplete but not malformed: the font object is made, the atlas is not,
  // and nothing is logged. A caller learns of it only from the null atlas. The binary case passes
  // its length of 11, as its zero bytes would otherwise end the string early.
  const struct
  {
    const char* name;
    std::string content;
  } cases[] = {
      {"no line feed", "info face=\"F\" size=16 padding=0,0,0,0"},
      {"no char lines", "common lineHeight=16\npage id=0 file=\"sheet.png\"\n"},
      {"no line height", "page id=0 file=\"sheet.png\"\nchar id=65 x=0 y=0 width=4 height=4 xoffset=0 "
                         "yoffset=0 xadvance=4\n"},
      {"binary without chars", std::string("BMF\3\2\2\0\0\0\20\0", 11)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    fontkit::RefusalLines refusals;
    // All cases share one file name, so the cached configuration of the case before has to go.
    BMFontConfiguration::purgeCache();
    FontFNT* font = FontFNT::make(place("font.fnt", c.content), Box2F(), false);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->makeFontAtlas(), nullptr);
    EXPECT_TRUE(refusals.lines.empty());
  }
  // Empty content, or content whose first byte is zero, is turned away one step earlier: load
  // itself returns null. The explicit length keeps the bytes after the zero.
  for (const std::string& content : {std::string(), std::string("\0char", 5)})
    EXPECT_EQ(loadContent(content), nullptr);
}

TEST_F(BitmapFont, MalformedFilesAreRefusedWithALogLine)
{
  const std::string head = "common lineHeight=16\npage id=0 file=\"sheet.png\"\n";
  // The line is well formed apart from its length: 66 characters and 460 spaces make 526, which is
  // over the limit of 511.
  const std::string longLine =
      "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4" + std::string(460, ' ') + "\n";
  // Most cases change one thing in otherwise acceptable content. An advance of 40000 does not fit
  // a signed 16-bit value, whose top is 32767; a page name of 255 letters is one over the limit;
  // page 3 is asked for where the head declares only page 0. Three bytes of data are no multiple
  // of a 20-byte or a 10-byte record.
  const struct
  {
    const char* name;
    std::string content;
    const char* line;
  } cases[] = {
      {"missing key", head + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 xadvance=4\n",
       "line 3 is malformed"},
      {"keys out of order", head + "char x=0 id=65 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4\n",
       "line 3 is malformed"},
      {"advance beyond 16 bits",
       head + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=40000\n",
       "line 3 is malformed"},
      {"negative id", head + "char id=-1 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4\n",
       "line 3 is malformed"},
      {"width not a number", head + "char id=65 x=0 y=0 width=nan height=4 xoffset=0 yoffset=0 xadvance=4\n",
       "line 3 is malformed"},
      {"line too long", head + longLine, "line 3 is longer than 511 bytes"},
      {"padding cut short", "info face=\"F\" size=16 padding=1,2\n", "line 1 is malformed"},
      {"negative line height", "common lineHeight=-4\n", "line 1 is malformed"},
      {"page name unclosed", "page id=0 file=\"sheet.png\n", "line 1 is malformed"},
      {"page name climbs out", "page id=0 file=\"../sheet.png\"\n", "is not a file beside the font"},
      {"page name absolute", "page id=0 file=\"/etc/passwd\"\n", "is not a file beside the font"},
      {"page name too long", "page id=0 file=\"" + std::string(255, 'a') + "\"\n", "longer than 254"},
      {"character on an undeclared page",
       head + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=3\n",
       "lies on page 3, which the file does not declare"},
      {"binary header cut", std::string("BMF", 3), "binary header is cut short"},
      {"binary block past the end", std::string("BMF\3\4\50\0\0\0\0\0", 11), "runs past the end"},
      {"binary block header cut", std::string("BMF\3\4\1\0", 7), "block header is cut short"},
      {"binary chars not whole records", std::string("BMF\3\4\3\0\0\0abc", 12), "20-byte records"},
      {"binary kerning not whole records", std::string("BMF\3\5\3\0\0\0abc", 12), "10-byte records"},
      {"binary info too short", std::string("BMF\3\1\2\0\0\0ab", 11), "info block is too short"},
      {"binary page name unterminated", std::string("BMF\3\3\3\0\0\0abc", 12), "not terminated"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The collector is made anew for each case, so the count of one below covers this file alone.
    fontkit::RefusalLines refusals;
    EXPECT_EQ(loadContent(c.content), nullptr);
    ASSERT_EQ(refusals.lines.size(), 1u);
    EXPECT_NE(refusals.lines[0].find(c.line), std::string::npos) << refusals.lines[0];
    EXPECT_NE(refusals.lines[0].find("font.fnt"), std::string::npos) << "the line names the file";
  }
}

TEST_F(BitmapFont, GlyphRectanglesOutsideTheSheetRefuseTheAtlas)
{
  // The sheet here is 128 x 64. The accepted glyph ends at 100 + 28 = 128 and 40 + 24 = 64,
  // touching both edges; the next two cases go one pixel beyond, to 129 and to 65.
  const std::string head = "common lineHeight=16\npage id=0 file=\"sheet.png\"\n";
  const struct
  {
    const char* name;
    std::string content;
    // An empty rectangle stands for the whole image. A given one is checked twice: the glyph must
    // fit the frame, as 40 does not fit 32, and the frame must fit the texture, as 100 + 64 does
    // not fit 128 even for a small glyph.
    Box2F rect;
    bool rotated;
    bool accepted;
  } cases[] = {
      {"inside",
       head + "char id=65 x=100 y=40 width=28 height=24 xoffset=0 yoffset=0 xadvance=4\n",
       {},
       false,
       true},
      {"past the right edge",
       head + "char id=65 x=100 y=0 width=29 height=4 xoffset=0 yoffset=0 xadvance=4\n",
       {},
       false,
       false},
      {"past the bottom",
       head + "char id=65 x=0 y=60 width=4 height=5 xoffset=0 yoffset=0 xadvance=4\n",
       {},
       false,
       false},
      {"negative origin",
       head + "char id=65 x=-1 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4\n",
       {},
       false,
       false},
      {"outside the frame", head + "char id=65 x=0 y=0 width=40 height=4 xoffset=0 yoffset=0 xadvance=4\n",
       Box2F(0, 0, 32, 32), false, false},
      {"frame outside the texture",
       head + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4\n", Box2F(100, 0, 64, 32),
       false, false},
      {"turned frame inside the texture",
       head + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4\n", Box2F(64, 0, 64, 64),
       true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    fontkit::RefusalLines refusals;
    BMFontConfiguration::purgeCache();
    // The font is made in every case, even the refused ones. The rectangles are judged when the
    // atlas is built, so that is where the null and the log line come from.
    FontFNT* font = FontFNT::make(place("font.fnt", c.content), c.rect, c.rotated);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->makeFontAtlas();
    EXPECT_EQ(atlas != nullptr, c.accepted);
    // An accepted file logs nothing and a refused one logs a single line, so a check that reports
    // the same glyph twice would fail here.
    EXPECT_EQ(refusals.lines.size(), c.accepted ? 0u : 1u);
    if (atlas != nullptr)
      atlas->dropReference();
  }
}

// Every cut of the fixtures and seeded mutations of them: each is refused with a log line, or read
// (and then its atlas made or refused) without any fault under the sanitizers.
TEST_F(BitmapFont, CutAndMutatedFilesAreRefusedOrReadSafely)
{
  // The seed is fixed so that a failing input comes up again on the next run.
  std::mt19937 random(20261215);
  int refused = 0, read = 0;
  for (const char* name : {"sample.fnt", "sample-binary.fnt"})
  {
    const std::string original = fixture(name);
    ASSERT_FALSE(original.empty());
    std::vector<std::string> inputs;
    // The bound is inclusive, so the lengths run from the empty file to the complete one. The
    // complete file is what makes sure that at least one input is read.
    for (std::size_t length = 0; length <= original.size(); ++length)
      inputs.push_back(original.substr(0, length));
    for (int i = 0; i < 800; ++i)
    {
      std::string mutated = original;
      // One to four edits are applied on top of each other, so later ones work on text that is
      // already damaged.
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e)
      {
        // The position is taken modulo the size, so the text must not become empty between edits;
        // the check at the end of this loop puts in a single letter if it does.
        const std::size_t at = random() % mutated.size();
        switch (random() % 5)
        {
        case 0:
          mutated[at] = static_cast<char>(mutated[at] ^ (1 << (random() % 8)));
          break;
        case 1: // a 32-bit field (a block size, an id) set to 0, -1 or its maximum
          // The run stops at the end of the text if fewer than four bytes are left. Each byte
          // draws its value separately, so the field may also mix the three.
          for (std::size_t k = at; k < std::min(at + 4, mutated.size()); ++k)
            mutated[k] = std::array<char, 3>{'\0', '\xFF', '\x7F'}[random() % 3];
          break;
        case 2: // a digit run replaced by an extreme number
          // One character at the chosen place gives way to the number, whatever it was. Where it
          // was part of a number, the digits around it stay and make the result longer still.
          mutated.replace(
              at, 1, std::array<const char*, 4>{"0", "-1", "4294967295", "99999999999999"}[random() % 4]);
          break;
        case 3:
          // Takes out one to eight bytes; std::string::erase stops at the end by itself when fewer
          // remain.
          mutated.erase(at, 1 + random() % 8);
          break;
        default:
          mutated.insert(at, 1, static_cast<char>(random() % 256));
          break;
        }
        if (mutated.empty())
          mutated = "x";
      }
      inputs.push_back(mutated);
    }
    for (const std::string& input : inputs)
    {
      fontkit::RefusalLines refusals;
      BMFontConfiguration* configuration = loadContent(input);
      if (configuration == nullptr)
      {
        // These two kinds of input are turned away without a log line, so they are exempt from the
        // rule that each refusal must explain itself.
        const bool silentlyEmpty = input.empty() || input[0] == '\0';
        EXPECT_TRUE(silentlyEmpty || !refusals.lines.empty()) << "refused without a line: " << input.size();
        ++refused;
        continue;
      }
      ++read;
      // loadContent has just written and parsed this file, so the font takes its configuration
      // from the cache under the same path, and the characters looped over below are the ones the
      // atlas was built from.
      FontFNT* font = FontFNT::make(folder.path("font.fnt"), Box2F(), false);
      ASSERT_NE(font, nullptr);
      if (FontAtlas* atlas = font->makeFontAtlas())
      {
        // What the atlas holds lies on its sheet.
        Texture2D* page = atlas->readPageTexture(0);
        for (const auto& [id, character] : configuration->readCharacters())
        {
          LetterDefinition definition;
          // Characters without a letter definition, such as ids beyond 16 bits, are passed over
          // rather than counted as a failure.
          if (atlas->readLetterDefinition(static_cast<char32_t>(id), definition))
          {
            // The font was made unturned, so u + width and v + height are the glyph's far edges on
            // the page. The small margin allows for float rounding.
            EXPECT_LE(definition.u + definition.width, static_cast<float>(page->pixelWidth()) + 0.01f);
            EXPECT_LE(definition.v + definition.height, static_cast<float>(page->pixelHeight()) + 0.01f);
          }
        }
        // Each accepted input brings an atlas with a reference of its own. With well over a
        // thousand inputs, keeping them would pile up textures.
        atlas->dropReference();
      }
    }
  }
  // Both counters must move, otherwise the loop would pass while testing only one of the two
  // outcomes.
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

} // namespace
} // namespace engine
