/*
 * Exercises sprite frames and the polygon meshes they carry, mainly for unit conversion, reference
 * counts and who owns the vertex and index arrays. The frame tests run under a director fixture,
 * because the content scale set there turns pixel sizes into points while a frame is being made.
 * Their frames come from factories that leave the reference with the current release pool. The
 * mesh tests need no director: they build small meshes through numberedMesh and compare array
 * pointers to tell a copy from a view.
 */
#include "engine/scene/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/PolygonMesh.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine
{
namespace
{

// A mesh of count vertices numbered by their x, owning its arrays.
PolygonMesh numberedMesh(std::uint32_t count)
{
  PolygonMesh source;
  // The array sizes limit count to 8. Values that are not multiples of three are fine here, since
  // the meshes are copied and read back but not drawn.
  TexturedVertex vertices[8];
  std::uint16_t indices[9];
  for (std::uint32_t i = 0; i < count; ++i)
  {
    vertices[i].x = static_cast<float>(i);
    // Indices run downwards so that they differ from the vertex numbers: a count of 5 gives 4, 3,
    // 2, 1, 0.
    indices[i] = static_cast<std::uint16_t>(count - 1 - i);
  }
  PolygonMesh view;
  view.assignTriangles(vertices, indices, count, count);
  view.rect = Box2F(0, 0, 20, 10);
  view.fileName = "mesh.png";
  source = view; // the view's arrays are on this stack; the copy owns its own
  return source;
}

// Frames made by a test land in this pool unless the test opens an inner one. As a member of the
// derived class it is destroyed before the base fixture's own members.
class SpriteFrameTest : public testsupport::DirectorFixture
{
protected:
  DeferredReleasePool pool{"sprite frame test"};
};

TEST_F(SpriteFrameTest, SizesInPointsFollowTheContentScaleAtPreparation)
{
  // Each row holds the same pixel values divided by the scale: at 4 the rect (10, 20, 64, 32)
  // becomes (2.5, 5, 16, 8) and the offset (4, -2) becomes (1, -0.5).
  struct Case
  {
    float scale;
    Box2F rect;
    Vector2F offset;
    Extent2F untrimmed;
  };
  const Case cases[] = {
      {1.0f, Box2F(10, 20, 64, 32), Vector2F(4, -2), Extent2F(80, 40)},
      {2.0f, Box2F(5, 10, 32, 16), Vector2F(2, -1), Extent2F(40, 20)},
      {4.0f, Box2F(2.5f, 5, 16, 8), Vector2F(1, -0.5f), Extent2F(20, 10)},
  };
  for (const Case& c : cases)
  {
    // The scale has to be in place before the frame is made, because the point sizes are worked
    // out during preparation.
    director->assignContentScale(c.scale);
    SpriteFrame* frame = SpriteFrame::makeFromTextureRect(nullptr, Box2F(10, 20, 64, 32), true,
                                                          Vector2F(4, -2), Extent2F(80, 40));
    ASSERT_NE(frame, nullptr);
    SCOPED_TRACE(c.scale);
    EXPECT_TRUE(frame->rect.nearlyEqual(c.rect));
    EXPECT_TRUE(frame->readOffset().nearlyEqual(c.offset));
    EXPECT_TRUE(frame->untrimmedSize.nearlyEqual(c.untrimmed));
    EXPECT_TRUE(frame->rectInPixels.nearlyEqual(Box2F(10, 20, 64, 32))) << "pixels stay as given";
    EXPECT_TRUE(frame->offsetInPixels.nearlyEqual(Vector2F(4, -2)));
    EXPECT_TRUE(frame->untrimmedSizeInPixels.nearlyEqual(Extent2F(80, 40)));
    EXPECT_TRUE(frame->rotated);
    EXPECT_EQ(frame->readTexture(), nullptr);
  }
}

TEST_F(SpriteFrameTest, AnchorAndCentreStartUnset)
{
  SpriteFrame* frame =
      SpriteFrame::makeFromTextureRect(nullptr, Box2F(0, 0, 8, 8), false, Vector2F(), Extent2F(8, 8));
  EXPECT_FALSE(frame->hasAnchor());
  EXPECT_FALSE(frame->hasCentreRect());
  // An unset anchor is stored as NaN, which compares unequal even to itself, so it has to be
  // tested with isnan rather than against a value.
  EXPECT_TRUE(std::isnan(frame->readAnchor().y));
  frame->assignAnchor(Vector2F(0.5f, 0));
  EXPECT_TRUE(frame->hasAnchor());
  EXPECT_TRUE(frame->readAnchor().nearlyEqual(Vector2F(0.5f, 0)));
  frame->centreRect = Box2F(1, 1, 2, 2);
  EXPECT_TRUE(frame->hasCentreRect());
}

TEST_F(SpriteFrameTest, TheFrameHoldsItsTextureUntilItGoes)
{
  auto* texture = new Texture2D();
  {
    // The frame's pending release goes to this innermost pool, so leaving the block destroys the
    // frame while the test's own texture reference is still alive. The count goes from 1 to 2 when
    // the frame is made and back to 1 after the drain.
    DeferredReleasePool inner("frame");
    SpriteFrame* frame =
        SpriteFrame::makeFromTextureRect(texture, Box2F(0, 0, 4, 4), false, Vector2F(), Extent2F(4, 4));
    EXPECT_EQ(frame->readTexture(), texture);
    EXPECT_EQ(texture->readReferenceCount(), 2u);
    EXPECT_EQ(frame->readReferenceCount(), 1u) << "the pool's reference only";
  }
  EXPECT_EQ(texture->readReferenceCount(), 1u) << "the drained frame let its texture go";
  texture->dropReference();
}

TEST_F(SpriteFrameTest, ACopyHasItsOwnMeshAndNoAnchor)
{
  auto* texture = new Texture2D();
  SpriteFrame* frame =
      SpriteFrame::makeFromTextureRect(texture, Box2F(3, 4, 10, 12), true, Vector2F(1, 2), Extent2F(14, 16));
  // The temporary mesh dies at the end of this statement, yet its data is read further down, so
  // the frame must not keep pointers into it.
  frame->assignPolygonMesh(numberedMesh(5));
  frame->assignAnchor(Vector2F(0.25f, 0.75f));
  frame->centreRect = Box2F(1, 1, 2, 2);
  ASSERT_TRUE(frame->hasPolygonMesh());

  SpriteFrame* copy = frame->makeCopy();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, frame);
  EXPECT_EQ(copy->readTexture(), texture);
  EXPECT_TRUE(copy->rectInPixels.nearlyEqual(frame->rectInPixels));
  EXPECT_TRUE(copy->rotated);
  EXPECT_TRUE(copy->offsetInPixels.nearlyEqual(Vector2F(1, 2)));
  EXPECT_TRUE(copy->untrimmedSizeInPixels.nearlyEqual(Extent2F(14, 16)));
  // The anchor and centre assigned to the source above are not carried over; the copy starts unset
  // like a new frame.
  EXPECT_FALSE(copy->hasAnchor());
  EXPECT_FALSE(copy->hasCentreRect());

  // The reference leads to the copy's own mesh, so the two writes below would show up in the
  // source if the arrays were shared.
  PolygonMesh& mine = copy->readPolygonMesh();
  ASSERT_EQ(mine.vertexCount, 5u);
  EXPECT_NE(mine.vertices, frame->readPolygonMesh().vertices);
  mine.vertices[2].x = 99;
  mine.indices[0] = 7;
  EXPECT_EQ(frame->readPolygonMesh().vertices[2].x, 2.0f) << "changing the copy leaves the source alone";
  // With five vertices the first index is 5 - 1 - 0 = 4; the copy now holds 7 in that place.
  EXPECT_EQ(frame->readPolygonMesh().indices[0], 4);
  EXPECT_EQ(mine.fileName, "mesh.png");

  // Through the copy interface as well.
  Clonable* clonable = frame;
  Clonable* other = clonable->makeCopy();
  EXPECT_NE(dynamic_cast<SpriteFrame*>(other), nullptr);
  // Gives up only the test's reference. The frames still hold theirs until the fixture's pool
  // releases them.
  texture->dropReference();
}

TEST(PolygonMeshTest, CopyingOwnsNewArraysAndSelfCopyChangesNothing)
{
  PolygonMesh mesh = numberedMesh(4);
  TexturedVertex* before = mesh.vertices;
  PolygonMesh& alias = mesh;
  // An assignment that freed the old arrays before copying would read freed memory here. The
  // unchanged pointer shows that self-assignment leaves the arrays in place.
  mesh = alias;
  EXPECT_EQ(mesh.vertices, before);
  EXPECT_EQ(mesh.vertexCount, 4u);
  EXPECT_EQ(mesh.vertices[3].x, 3.0f);

  TexturedQuad quad;
  quad.topRight.x = 5;
  PolygonMesh view;
  // The view points straight at the quad's corners, treating them as an array of four vertices
  // that starts at topLeft, and takes its indices from the shared quadIndices list.
  view.assignQuad(&quad);
  EXPECT_FALSE(view.ownsArrays);
  EXPECT_EQ(view.vertices, &quad.topLeft);
  ASSERT_EQ(view.indexCount, 6u);
  // Two triangles, 0 1 2 and 3 2 1, which share the edge between vertices 1 and 2.
  const std::uint16_t expected[6] = {0, 1, 2, 3, 2, 1};
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(view.indices[i], expected[i]);
  }

  mesh = view; // the owned arrays are freed, the view is copied
  EXPECT_TRUE(mesh.ownsArrays);
  EXPECT_NE(mesh.vertices, &quad.topLeft);
  EXPECT_NE(mesh.indices, quadIndices);
  EXPECT_EQ(mesh.vertexCount, 4u);
  // topRight is the third corner in the quad's layout, hence vertex 2. Changing the quad
  // afterwards must not reach the copied value.
  EXPECT_EQ(mesh.vertices[2].x, 5.0f);
  quad.topRight.x = 6;
  EXPECT_EQ(mesh.vertices[2].x, 5.0f);
  // Destroying the view frees neither the quad on this stack nor the shared list (the sanitizer
  // would report either).
}

TEST(PolygonMeshTest, RoomAndOverwritingInPlace)
{
  const PolygonMesh small = numberedMesh(3);
  PolygonMesh roomy;
  // The second argument reserves capacity only: the counts stay at the source's 3, while up to 8
  // vertices can later be written without a new allocation.
  roomy.assignCopyWithRoom(small, 8);
  EXPECT_EQ(roomy.vertexCount, 3u);
  EXPECT_EQ(roomy.indexCount, 3u);
  TexturedVertex* arrays = roomy.vertices;

  const PolygonMesh larger = numberedMesh(8);
  roomy.overwriteVertexData(larger);
  EXPECT_EQ(roomy.vertices, arrays) << "nothing is reallocated";
  EXPECT_EQ(roomy.vertexCount, 8u);
  EXPECT_EQ(roomy.vertices[7].x, 7.0f);

  // Beyond the room: refused, the mesh keeps what it had.
  PolygonMesh tooSmall;
  tooSmall.assignCopyWithRoom(small, 3);
  // The refusal is reported on standard output, so the capture has to start before the call that
  // is refused.
  testing::internal::CaptureStdout();
  tooSmall.overwriteVertexData(larger);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("do not fit"), std::string::npos) << log;
  EXPECT_EQ(tooSmall.vertexCount, 3u);

  // A room below the source's counts still copies the whole source.
  PolygonMesh shortRoom;
  shortRoom.assignCopyWithRoom(larger, 2);
  EXPECT_EQ(shortRoom.vertexCount, 8u);
  EXPECT_EQ(shortRoom.vertices[7].x, 7.0f);
}

} // namespace
} // namespace engine
