/*
 * Loads sprite sheets into the shared SpriteFrameCache and checks the frames, aliases, textures
 * and log lines that come out. Most tests go through load(), which captures the log, then look
 * frames up by name and follow a frame to its texture. The cache, the default pixel format and the
 * content scale outlive a single load, so tests unload a sheet before they reuse its frame names.
 * Where ownership matters they drain the autorelease pool first, so that only deliberate
 * references count. The mesh builder is also tested directly, without a sheet.
 */
#include "engine/scene/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine
{
namespace
{

using spritesheettest::Page;

class SpriteFrameCacheTest : public spritesheettest::SheetFixture
{
protected:
  // Loads the sheet and returns what it logged.
  std::string load(const std::string& plist, std::vector<SpriteFrame*>* collected = nullptr)
  {
    // GoogleTest allows one stdout capture at a time, so load() must not be called while another
    // capture is open. Each capture is closed by GetCapturedStdout.
    testing::internal::CaptureStdout();
    cache()->loadSheetCollecting(plist, collected);
    return testing::internal::GetCapturedStdout();
  }
  std::string textureKey(const SpriteFrame* frame) const
  {
    // Gives the key under which the texture cache holds the frame's texture. The tests compare it
    // with a full path in the fixture's folder to see which image file a sheet chose.
    return director->readTextureCache()->keyOfTexture(frame->readTexture());
  }
};

TEST_F(SpriteFrameCacheTest, EachFormatReadsItsOwnKeys)
{
  struct Case
  {
    const char* sheet;
    const char* frame;
    Box2F rect;
    bool rotated;
    Vector2F offset;
    Extent2F untrimmed;
  };
  // rect and rectInPixels are both compared with the same box, so points and pixels coincide here.
  // A rotated frame keeps its upright size: hill.png is listed as 30 x 40 although it lies on its
  // side in the texture.
  const Case cases[] = {
      // Format 0: never rotated, the absolute value of a negative original width.
      {"format0.plist", "flag.png", Box2F(4, 2, 16, 8), false, Vector2F(1.5f, -1), Extent2F(20, 10)},
      // Format 1 does not read "rotated".
      {"format1.plist", "road.png", Box2F(2, 4, 30, 20), false, Vector2F(1, -1), Extent2F(34, 24)},
      {"format2.plist", "hill.png", Box2F(2, 4, 30, 40), true, Vector2F(1, -1), Extent2F(34, 44)},
      {"format2.plist", "river.png", Box2F(40, 0, 20, 10), false, Vector2F(), Extent2F(20, 10)},
      // Format 3 takes only the origin of "textureRect" and the size of "spriteSize".
      {"format3.plist", "tree.png", Box2F(8, 8, 16, 32), false, Vector2F(0, 2), Extent2F(16, 36)},
      {"format3.plist", "tower.png", Box2F(30, 30, 10, 10), true, Vector2F(), Extent2F(10, 10)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.sheet) + " " + c.frame);
    // format2.plist and format3.plist come up twice. The repeated load changes nothing, because
    // names already in the cache keep their frames.
    load(c.sheet);
    const SpriteFrame* frame = cache()->lookupFrameNamed(c.frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->rectInPixels.nearlyEqual(c.rect));
    EXPECT_TRUE(frame->rect.nearlyEqual(c.rect));
    EXPECT_EQ(frame->rotated, c.rotated);
    EXPECT_TRUE(frame->offsetInPixels.nearlyEqual(c.offset));
    EXPECT_TRUE(frame->untrimmedSizeInPixels.nearlyEqual(c.untrimmed));
    EXPECT_NE(frame->readTexture(), nullptr);
  }
  // An anchor is optional: tree.png has one, whereas hill.png reports none instead of a default
  // value.
  const SpriteFrame* tree = cache()->lookupFrameNamed("tree.png");
  ASSERT_TRUE(tree->hasAnchor());
  EXPECT_TRUE(tree->readAnchor().nearlyEqual(Vector2F(0.5f, 0)));
  EXPECT_FALSE(cache()->lookupFrameNamed("hill.png")->hasAnchor());
  EXPECT_EQ(cache()->lookupFrameNamed("nothing.png"), nullptr);
}

// One bad frame does not sink its sheet: the refused name stays unknown while a good frame of the
// same sheet is there to look up, and the log names both the frame and the sheet.
TEST_F(SpriteFrameCacheTest, FramesOutsideTheirTextureAreRefusedByName)
{
  struct Case
  {
    const char* sheet;
    const char* refused;
    const char* kept;
  };
  // beyond.png runs past the right edge; sideways.png fits upright but not on its side; the mesh of
  // broken-mesh.png names a fourth vertex of three.
  const Case cases[] = {
      {"format0.plist", "beyond.png", "flag.png"},
      {"format2.plist", "sideways.png", "river.png"},
      {"format3.plist", "broken-mesh.png", "tree.png"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.sheet);
    const std::string log = load(c.sheet);
    EXPECT_EQ(cache()->lookupFrameNamed(c.refused), nullptr);
    EXPECT_NE(cache()->lookupFrameNamed(c.kept), nullptr);
    EXPECT_NE(log.find(std::string("'") + c.refused + "' of '" + c.sheet + "'"), std::string::npos) << log;
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
  }
  // The last case has loaded format3.plist by now, so the alias is missing because its frame was
  // refused and not because the sheet was never read.
  EXPECT_EQ(cache()->lookupFrameNamed("broken-alias.png"), nullptr) << "a refused frame records no alias";
}

TEST_F(SpriteFrameCacheTest, TexturePathRule)
{
  // No "textureFileName": the sheet's name with its last extension replaced by ".png", even when the
  // only dot is in a folder name.
  writeBytes("a.b/menu", fixture("format0.plist"));
  // The last dot of "a.b/menu" is in the folder name, so everything from ".b/menu" on is replaced
  // and the texture is "a.png" beside the folder.
  writePage("a.png", Page(64, 64));
  // "textureFileName" is relative to the sheet's folder.
  writeBytes("art/units.plist", fixture("format2.plist"));
  writePage("art/page.png", Page(64, 64));

  load("format0.plist");
  EXPECT_EQ(textureKey(cache()->lookupFrameNamed("flag.png")), folder.path("format0.png"));
  // Both sheets hold a flag.png, and a cached name keeps its old frame. Without this unload the
  // next lookup would still return the frame with format0.png.
  cache()->unloadSheet("format0.plist");
  load("a.b/menu");
  EXPECT_EQ(textureKey(cache()->lookupFrameNamed("flag.png")), folder.path("a.png"));
  load("art/units.plist");
  EXPECT_EQ(textureKey(cache()->lookupFrameNamed("hill.png")), folder.path("art/page.png"));

  // Makes room for hill.png again, which the sheet loaded next also defines.
  cache()->unloadSheet("art/units.plist");
  testing::internal::CaptureStdout();
  // A texture file passed by the caller wins over the one the sheet names. The capture is done by
  // hand because load() has no parameter for a texture, and its text is discarded.
  cache()->loadSheetWithTextureFile("format2.plist", "other.png");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(textureKey(cache()->lookupFrameNamed("hill.png")), folder.path("other.png"));
}

TEST_F(SpriteFrameCacheTest, AliasesResolveToTheirFrameAndToNothingOnceItIsUnloaded)
{
  load("format3.plist");
  SpriteFrame* tree = cache()->lookupFrameNamed("tree.png");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(cache()->lookupFrameNamed("woods.png"), tree);
  EXPECT_EQ(cache()->resolveFrameNamed("forest.png"), tree);

  tree->addReference(); // a sprite still shows it
  // Draining releases the pool's pending references. Together with the unload that leaves exactly
  // the one taken above, which the count of 1 below relies on.
  pool->drain();
  cache()->unloadSheet("format3.plist");
  EXPECT_EQ(cache()->lookupFrameNamed("tree.png"), nullptr);
  EXPECT_EQ(cache()->lookupFrameNamed("woods.png"), nullptr);
  EXPECT_EQ(cache()->lookupFrameNamed("tower.png"), nullptr);
  EXPECT_EQ(cache()->readFrameCount(), 0u);
  EXPECT_EQ(tree->readReferenceCount(), 1u) << "only the sprite's reference is left";
  // The frame's data stays readable after its sheet has gone, for as long as someone holds a
  // reference.
  EXPECT_TRUE(tree->rect.nearlyEqual(Box2F(8, 8, 16, 32)));
  // This was the last reference, so tree must not be used from here on. The check after the reload
  // compares two fresh lookups instead.
  tree->dropReference();

  // Loading again brings the alias back to the new frame.
  load("format3.plist");
  EXPECT_EQ(cache()->lookupFrameNamed("woods.png"), cache()->lookupFrameNamed("tree.png"));
}

TEST_F(SpriteFrameCacheTest, ExistingNamesKeepTheirFramesAndTheNewSheetsAliasesAreNotRecorded)
{
  std::vector<SpriteFrame*> first;
  load("format3.plist", &first);
  EXPECT_EQ(first.size(), 2u) << "tree and tower; the broken mesh is refused";
  SpriteFrame* tree = cache()->lookupFrameNamed("tree.png");

  // The collected list receives only frames that a load really adds. shadowing.plist brings its
  // own tree.png, which is skipped because the name is taken, so bush.png is the single entry.
  std::vector<SpriteFrame*> second;
  load("shadowing.plist", &second);
  EXPECT_EQ(cache()->lookupFrameNamed("tree.png"), tree);
  EXPECT_TRUE(tree->rect.nearlyEqual(Box2F(8, 8, 16, 32)));
  // An alias of a skipped frame is dropped with it; otherwise it would lead to the older tree.png,
  // which never declared it.
  EXPECT_EQ(cache()->lookupFrameNamed("shadow-alias.png"), nullptr);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], cache()->lookupFrameNamed("bush.png"));

  std::vector<SpriteFrame*> again;
  load("shadowing.plist", &again);
  EXPECT_TRUE(again.empty()) << "a second load adds nothing";
}

TEST_F(SpriteFrameCacheTest, DroppingUnsharedFramesKeepsFramesSomeoneHolds)
{
  load("format2.plist");
  SpriteFrame* hill = cache()->lookupFrameNamed("hill.png");
  hill->addReference();
  // Pending pool references would count as holders and keep every frame alive, so they go first.
  // Then hill.png has two owners, the cache and this test, and river.png has only the cache.
  pool->drain();
  cache()->dropUnsharedFrames();
  EXPECT_EQ(cache()->lookupFrameNamed("hill.png"), hill);
  EXPECT_EQ(cache()->lookupFrameNamed("river.png"), nullptr);
  EXPECT_EQ(cache()->readFrameCount(), 1u);
  // The cache is now the sole owner of hill.png, so the second pass removes it as well.
  hill->dropReference();
  cache()->dropUnsharedFrames();
  EXPECT_EQ(cache()->readFrameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, PixelFormatIsUsedForTheTextureAndRestoredAfterwards)
{
  // A default that differs from the sheet's own format makes both effects visible: the texture
  // takes the sheet's format, and the default is RGB565 again afterwards.
  Texture2D::chooseDefaultPixelFormat(backend::PixelFormat::RGB565);
  load("format3.plist");
  // The backend holds 4-4-4-4 pixels in its own order of the same 16 bits.
  const Texture2D* texture = cache()->lookupFrameNamed("tree.png")->readTexture();
  EXPECT_EQ(texture->readPixelFormat(), backend::PixelFormat::ABGR4);
  EXPECT_EQ(texture->bitsPerPixel(), 16);
  EXPECT_EQ(Texture2D::defaultPixelFormat(), backend::PixelFormat::RGB565);

  load("format1.plist"); // no "pixelFormat": the texture is already cached, the default untouched
  EXPECT_EQ(Texture2D::defaultPixelFormat(), backend::PixelFormat::RGB565);

  // Eleven spellings map to eight formats: RGB5A1 and RGBA5551, A8 and ALPHA, and AI88 and
  // ALPHA_INTENSITY are pairs with the same meaning.
  const std::pair<const char*, backend::PixelFormat> table[] = {
      {"RGBA8888", backend::PixelFormat::RGBA8888}, {"RGBA4444", backend::PixelFormat::RGBA4444},
      {"RGB5A1", backend::PixelFormat::RGB5A1},     {"RGBA5551", backend::PixelFormat::RGB5A1},
      {"RGB565", backend::PixelFormat::RGB565},     {"A8", backend::PixelFormat::A8},
      {"ALPHA", backend::PixelFormat::A8},          {"I8", backend::PixelFormat::I8},
      {"AI88", backend::PixelFormat::AI88},         {"ALPHA_INTENSITY", backend::PixelFormat::AI88},
      {"RGB888", backend::PixelFormat::RGB888},
  };
  for (const auto& [text, format] : table)
  {
    EXPECT_EQ(SpriteFrameCache::lookupPixelFormat(text), format) << text;
  }
  // The match is case-sensitive, and an unknown name gives an empty optional rather than a
  // fallback format.
  EXPECT_FALSE(SpriteFrameCache::lookupPixelFormat("rgba8888").has_value());
  EXPECT_FALSE(SpriteFrameCache::lookupPixelFormat("PVRTC4").has_value());
}

TEST_F(SpriteFrameCacheTest, ASheetWhoseTextureIsMissingLeavesTheCacheAsItWas)
{
  // Filling the cache first means the count before the failure is not zero, so the test also
  // notices a failed load that throws away frames of other sheets.
  load("format2.plist");
  const std::size_t before = cache()->readFrameCount();
  const std::string log = load("missing-texture.plist");
  EXPECT_EQ(cache()->readFrameCount(), before);
  EXPECT_EQ(cache()->lookupFrameNamed("ghost.png"), nullptr);
  EXPECT_EQ(cache()->lookupFrameNamed("ghost-alias.png"), nullptr);
  // The sheet's format is put in place for loading the texture, so it has to be undone on the
  // failing path too, or later textures would be created as RGB565.
  EXPECT_EQ(Texture2D::defaultPixelFormat(), savedFormat) << "the sheet's RGB565 did not stay";
  EXPECT_NE(log.find("nowhere.png"), std::string::npos) << log;
  EXPECT_NE(log.find("missing-texture.plist"), std::string::npos) << log;

  // Here the sheet itself cannot be found, which is an earlier failure than a missing texture. It
  // too is logged by name and adds nothing.
  const std::string notFound = load("no-such-sheet.plist");
  EXPECT_NE(notFound.find("no-such-sheet.plist"), std::string::npos) << notFound;
  EXPECT_EQ(cache()->readFrameCount(), before);
}

TEST_F(SpriteFrameCacheTest, PolygonVerticesFollowTheContentScale)
{
  struct Case
  {
    float scale;
    Vector2F positions[3];
  };
  // Positions are in points with y pointing up, so pixels are divided by the content scale. The
  // corner 10 pixels up is at y = 10 for scale 1 and at y = 5 for scale 2.
  const Case cases[] = {
      {1.0f, {Vector2F(0, 10), Vector2F(10, 10), Vector2F(10, 0)}},
      {2.0f, {Vector2F(0, 5), Vector2F(5, 5), Vector2F(5, 0)}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    // The mesh is built while the sheet loads. A frame left from the previous pass would keep its
    // name and its old positions, so the sheet is unloaded and the new scale set before loading.
    // On the first pass there is nothing to unload.
    cache()->unloadSheet("format3.plist");
    director->assignContentScale(c.scale);
    load("format3.plist");
    SpriteFrame* tower = cache()->lookupFrameNamed("tower.png");
    ASSERT_NE(tower, nullptr);
    ASSERT_TRUE(tower->hasPolygonMesh());
    const PolygonMesh& mesh = tower->readPolygonMesh();
    ASSERT_EQ(mesh.vertexCount, 3u);
    ASSERT_EQ(mesh.indexCount, 3u);
    EXPECT_TRUE(mesh.ownsArrays);
    // Texture coordinates are pixels over the texture size of 64, for example 30 / 64 at the
    // frame's left edge. They are the same in both passes because the content scale does not touch
    // them.
    const float u[3] = {30.0f / 64, 40.0f / 64, 40.0f / 64};
    const float v[3] = {30.0f / 64, 30.0f / 64, 40.0f / 64};
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_FLOAT_EQ(mesh.vertices[i].x, c.positions[i].x) << i;
      EXPECT_FLOAT_EQ(mesh.vertices[i].y, c.positions[i].y) << i;
      EXPECT_FLOAT_EQ(mesh.vertices[i].u, u[i]) << i;
      EXPECT_FLOAT_EQ(mesh.vertices[i].v, v[i]) << i;
      EXPECT_EQ(mesh.vertices[i].a, 255);
      EXPECT_EQ(mesh.indices[i], i);
    }
    // Unlike the vertex positions, the mesh's rect stays 10 x 10 at scale 2.
    EXPECT_TRUE(mesh.rect.nearlyEqual(Box2F(0, 0, 10, 10)));
    EXPECT_FALSE(cache()->lookupFrameNamed("tree.png")->hasPolygonMesh());
  }
}

// buildPolygonMesh is static and gets all it needs as arguments, so these cases run without the
// fixture, a sheet or a texture.
TEST(SpriteFrameCacheMeshTest, ListsThatDoNotFormAMeshAreRefused)
{
  struct Case
  {
    const char* what;
    Extent2F textureSize;
    std::vector<std::int32_t> vertices, uv, triangles;
    bool accepted;
  };
  // The flat list holds x, y pairs: (0, 0), (10, 0) and (10, 10). Valid triangle indices are
  // therefore 0 to 2, and a matching texture coordinate list needs six numbers as well.
  const std::vector<std::int32_t> three = {0, 0, 10, 0, 10, 10};
  // An empty triangle list is accepted since zero is a multiple of three, while two indices are
  // not. The size with a width of 0 is refused because coordinates are divided by it.
  const Case cases[] = {
      {"a triangle", Extent2F(64, 64), three, three, {0, 1, 2}, true},
      {"no triangles", Extent2F(64, 64), three, three, {}, true},
      {"index past the vertices", Extent2F(64, 64), three, three, {0, 1, 3}, false},
      {"negative index", Extent2F(64, 64), three, three, {0, -1, 2}, false},
      {"half a triangle", Extent2F(64, 64), three, three, {0, 1}, false},
      {"too few texture coordinates", Extent2F(64, 64), three, {0, 0, 1, 1}, {0, 1, 2}, false},
      {"no texture size", Extent2F(0, 64), three, three, {0, 1, 2}, false},
      {"index 65536 would wrap to 0", Extent2F(64, 64), three, three, {0, 1, 65536}, false},
  };
  for (const Case& c : cases)
  {
    PolygonMesh mesh;
    EXPECT_EQ(SpriteFrameCache::buildPolygonMesh(c.textureSize, Extent2F(10, 10), c.vertices, c.uv,
                                                 c.triangles, mesh),
              c.accepted)
        << c.what;
    // A refused list leaves the mesh empty, so a caller never sees vertices of a half-built one.
    EXPECT_EQ(mesh.vertexCount, c.accepted ? 3u : 0u) << c.what;
  }
}

TEST_F(SpriteFrameCacheTest, NinePatchFramesRecordTheirInsetsOnTheTexture)
{
  // button.9.png: upright 10 x 10 at the origin, top-row marks at columns 3-6, left-column marks at
  // rows 2-7. panel.9.png: 12 x 8 stored on its side at (12, 0); its top row runs down column 19
  // (marks at rows 3-8) and its left column along row 0 from right to left (marks at columns 14-16).
  Page page(32, 32);
  // Marks at columns 3 to 6 and rows 2 to 7 give an inset box at (3, 2) that is 4 wide and 6 high.
  for (int x = 3; x <= 6; ++x)
    page.paint(x, 0);
  for (int y = 2; y <= 7; ++y)
    page.paint(0, y);
  // Column 19 is the panel's row 0, so going left, column 16 is row 3 and column 14 is row 5. That
  // gives y = 3 and a height of 3. The marks painted next, at rows 3 to 8, give x = 3 and a width
  // of 6.
  for (int x = 14; x <= 16; ++x)
    page.paint(x, 0);
  for (int y = 3; y <= 8; ++y)
    page.paint(19, y);
  writePage("ninepatch.png", page);

  load("ninepatch.plist");
  SpriteFrame* button = cache()->lookupFrameNamed("button.9.png");
  SpriteFrame* panel = cache()->lookupFrameNamed("panel.9.png");
  SpriteFrame* plain = cache()->lookupFrameNamed("plain.png");
  ASSERT_TRUE(button && panel && plain);
  Texture2D* texture = button->readTexture();
  ASSERT_TRUE(texture->hasNinePatchInfo());
  EXPECT_TRUE(texture->frameCapInsets(button).nearlyEqual(Box2F(3, 2, 4, 6)));
  EXPECT_TRUE(texture->frameCapInsets(panel).nearlyEqual(Box2F(3, 3, 6, 3)));
  // A frame without nine-patch marks has no entry on the texture and gets an empty box.
  EXPECT_TRUE(texture->frameCapInsets(plain).nearlyEqual(Box2F()));

  // A frame that goes takes its insets along: the texture keys them by the frame's address.
  const SpriteFrame* gone = button;
  // The pool has to let go first, since dropUnsharedFrames keeps each frame that has another
  // holder. Afterwards the old pointer serves only as a lookup key.
  pool->drain();
  cache()->dropUnsharedFrames();
  EXPECT_TRUE(texture->frameCapInsets(gone).nearlyEqual(Box2F()));
  load("ninepatch.plist");
  panel = cache()->lookupFrameNamed("panel.9.png");
  // With this reference the panel survives the unload. Its insets are tied to the life of the
  // frame and not to its place in the cache, so they vanish only when the reference is dropped.
  panel->addReference();
  pool->drain();
  cache()->unloadSheet("ninepatch.plist");
  EXPECT_TRUE(texture->frameCapInsets(panel).nearlyEqual(Box2F(3, 3, 6, 3))) << "still shown";
  panel->dropReference();
  EXPECT_TRUE(texture->frameCapInsets(panel).nearlyEqual(Box2F())) << "freed with its frame";
}

TEST_F(SpriteFrameCacheTest, TheDirectorsPurgeDiscardsTheCache)
{
  SpriteFrameCache* first = cache();
  EXPECT_EQ(cache(), first);
  load("format2.plist");
  EXPECT_GT(first->readFrameCount(), 0u);
  // Releases the pool's references to the loaded frames before the director shuts down and
  // discards the cache that owns them.
  pool->drain();
  shutDown();
  // Asking again creates a new cache, and first is not to be used any more. The new object may
  // land at the same address, so the frame count, not the pointer, shows that it is fresh.
  SpriteFrameCache* fresh = cache();
  EXPECT_EQ(fresh->readFrameCount(), 0u);
  SpriteFrameCache::discardSingleton();
  SpriteFrameCache::discardSingleton(); // a second discard does nothing
}

} // namespace
} // namespace engine
