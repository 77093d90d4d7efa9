// The sprite: preparation defaults, trimmed, mirrored and rotated quads, premultiplied colour, the
// program chosen per texture, stretching, polygon mirroring and what it hands to the renderer.
#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/scene/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace engine;
using spritetest::cornersOf;
using spritetest::floatsNear;
using spritetest::solidTexture;
using spritetest::texCoordsOf;

class SpriteTest : public spritetest::SpriteFixture
{
protected:
  // The trimmed frame of the edge cases: region 20 x 10 at the texture's corner, offset (5, -3),
  // untrimmed 40 x 30.
  SpriteFrame* trimmedFrame(Texture2D* texture, bool rotated = false)
  {
    // Each call makes a new frame with the same values, which lets the tests tell equality of
    // content from identity of the object.
    return SpriteFrame::makeFromTextureRect(texture, Box2F(0, 0, 20, 10), rotated, Vector2F(5, -3),
                                            Extent2F(40, 30));
  }

  // Follows the sprite's program state without a check, so the sprite must already hold one.
  static backend::ProgramType programTypeOf(const Sprite* sprite)
  {
    return sprite->readProgramState()->readProgram()->readProgramType();
  }
};

TEST_F(SpriteTest, AnEmptySpriteShowsTheWhitePlaceholderWithPlainAlphaBlending)
{
  Sprite* sprite = Sprite::make();
  ASSERT_NE(sprite, nullptr);
  Texture2D* white = director->readTextureCache()->findTexture(Sprite::whiteTextureKey);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(sprite->readTexture(), white);
  EXPECT_EQ(white->pixelWidth(), 2);
  EXPECT_EQ(white->pixelHeight(), 2);
  EXPECT_FALSE(white->alphaIsPremultiplied());
  // The rectangle stays empty although the placeholder is 2 x 2 pixels: the texture's size is not
  // taken over as the sprite's.
  EXPECT_TRUE(sprite->readRect().nearlyEqual(Box2F()));
  EXPECT_TRUE(sprite->readAnchor().nearlyEqual(Vector2F(0.5f, 0.5f)));
  EXPECT_EQ(sprite->readAtlasIndex(), -1);
  EXPECT_EQ(sprite->readRenderMode(), SpriteRenderMode::Quad);
  EXPECT_EQ(programTypeOf(sprite), backend::ProgramType::PositionTextureColour);
  EXPECT_EQ(sprite->readBlend(),
            (BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha}));
  EXPECT_FALSE(sprite->isOpacityTintingColour());
  // A second sprite shares the one placeholder.
  EXPECT_EQ(Sprite::make()->readTexture(), white);
}

// The lower-left corner of the quad is the centring margin plus the offset: x = (40 - 20) / 2 + 5
// = 15 and y = (30 - 10) / 2 - 3 = 7. Mirroring negates the offset along its axis but not the
// margin, which gives x = 10 - 5 = 5 or y = 10 + 3 = 13.
TEST_F(SpriteTest, TrimmedFramesPlaceTheirQuadInsideTheUntrimmedImageAndMirrorTheOffset)
{
  Texture2D* texture = solidTexture(64, 64);
  // The region's edges as fractions of the 64-pixel texture. The v coordinate grows downwards, so
  // the bottom corners of an upright quad carry the larger value, 10 / 64.
  const float l = 0.0f;
  const float r = 20.0f / 64.0f;
  const float t = 0.0f;
  const float b = 10.0f / 64.0f;
  struct Case
  {
    const char* name;
    bool mirrorX;
    bool mirrorY;
    Vector2F offsetPosition;
    std::vector<float> corners;   // BL, BR, TL, TR
    std::vector<float> texCoords; // BL, BR, TL, TR
  };
  const Case cases[] = {
      {"upright", false, false, Vector2F(15, 7), {15, 7, 35, 7, 15, 17, 35, 17}, {l, b, r, b, l, t, r, t}},
      {"mirrored in x", true, false, Vector2F(5, 7), {5, 7, 25, 7, 5, 17, 25, 17}, {r, b, l, b, r, t, l, t}},
      {"mirrored in y",
       false,
       true,
       Vector2F(15, 13),
       {15, 13, 35, 13, 15, 23, 35, 23},
       {l, t, r, t, l, b, r, b}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh sprite for each case keeps the mirror flags of one case out of the next.
    Sprite* sprite = Sprite::makeFromFrame(trimmedFrame(texture));
    ASSERT_NE(sprite, nullptr);
    sprite->assignMirroredX(c.mirrorX);
    sprite->assignMirroredY(c.mirrorY);
    EXPECT_TRUE(sprite->readContentExtent().nearlyEqual(Extent2F(40, 30)));
    // The content size is the untrimmed 40 x 30, not the 20 x 10 region, so a trimmed image counts
    // as unstretched at a factor of 1.
    EXPECT_TRUE(sprite->readStretchFactor().nearlyEqual(Vector2F(1, 1)));
    EXPECT_TRUE(sprite->readOffsetPosition().nearlyEqual(c.offsetPosition));
    EXPECT_TRUE(floatsNear(cornersOf(sprite->readQuad()), c.corners));
    EXPECT_TRUE(floatsNear(texCoordsOf(sprite->readQuad()), c.texCoords));
    // What the sprite draws is its quad.
    EXPECT_EQ(sprite->readPolygon().vertexCount, 4u);
    EXPECT_EQ(sprite->readPolygon().indexCount, 6u);
    // The addresses must match: the mesh refers to the sprite's own quad rather than to a copy, so
    // a change to the quad needs no second update of the mesh.
    EXPECT_EQ(sprite->readPolygon().vertices, &sprite->readQuad().topLeft);
  }
}

TEST_F(SpriteTest, ARotatedRegionIsReadTurnedAndMirrorsAcrossTheOtherAxis)
{
  Texture2D* texture = solidTexture(64, 64);
  // The 20 x 10 region lies turned in the texture, where it covers 10 pixels across and 20 down.
  // That is why the right edge is 10 / 64 and the bottom edge 20 / 64.
  const float left = 0.0f;
  const float right = 10.0f / 64.0f;
  const float top = 0.0f;
  const float bottom = 20.0f / 64.0f;
  struct Case
  {
    const char* name;
    bool mirrorX;
    bool mirrorY;
    std::vector<float> texCoords; // BL, BR, TL, TR
  };
  // With a turned region, u follows the sprite's height and v its width. Mirroring in x therefore
  // exchanges top and bottom in the texture coordinates, and mirroring in y exchanges left and
  // right.
  const Case cases[] = {
      // The sprite's left edge reads the region's top row: bottom-left samples (0, 0).
      {"upright", false, false, {left, top, left, bottom, right, top, right, bottom}},
      {"mirrored in x swaps top and bottom",
       true,
       false,
       {left, bottom, left, top, right, bottom, right, top}},
      {"mirrored in y swaps left and right",
       false,
       true,
       {right, top, right, bottom, left, top, left, bottom}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Sprite* sprite = Sprite::makeFromTextureRect(texture, Box2F(0, 0, 20, 10), true);
    ASSERT_NE(sprite, nullptr);
    sprite->assignMirroredX(c.mirrorX);
    sprite->assignMirroredY(c.mirrorY);
    EXPECT_TRUE(sprite->isRectRotated());
    EXPECT_TRUE(floatsNear(texCoordsOf(sprite->readQuad()), c.texCoords));
    // The quad itself is upright, 20 x 10.
    EXPECT_TRUE(floatsNear(cornersOf(sprite->readQuad()), {0, 0, 20, 0, 0, 10, 20, 10}));
  }
}

TEST_F(SpriteTest, ColourIsPremultipliedByOpacityOnlyForPremultipliedTextures)
{
  struct Case
  {
    bool premultiplied;
    BlendFactors blend;
    std::vector<int> rgba;
  };
  // With a source factor of One, blending does not scale the colour by alpha, so the vertices must
  // carry it scaled already: 200 * 128 / 255 is about 100.4, stored as 100. With SourceAlpha the
  // blend does the scaling, and the vertices keep 200, 100, 50. Scaling in both places would
  // darken the sprite twice.
  const Case cases[] = {
      {true, {backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha}, {100, 50, 25, 128}},
      {false,
       {backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha},
       {200, 100, 50, 128}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.premultiplied ? "premultiplied" : "straight alpha");
    Sprite* sprite = Sprite::makeFromTexture(solidTexture(8, 8, c.premultiplied));
    sprite->assignColour(ByteRGB{200, 100, 50});
    // Opacity is set after the colour, so the expected values also need the vertex colours to be
    // worked out again when only the opacity changes.
    sprite->assignOpacity(128);
    EXPECT_EQ(sprite->isOpacityTintingColour(), c.premultiplied);
    EXPECT_EQ(sprite->readBlend(), c.blend);
    for (const TexturedVertex* v : {&sprite->readQuad().topLeft, &sprite->readQuad().bottomLeft,
                                    &sprite->readQuad().topRight, &sprite->readQuad().bottomRight})
    {
      EXPECT_EQ((std::vector<int>{v->r, v->g, v->b, v->a}), c.rgba);
    }
  }
}

TEST_F(SpriteTest, TheProgramFollowsTheTextureKindAndIsKeptAcrossFramesOfOneTexture)
{
  Texture2D* texture = solidTexture(64, 64);
  Sprite* sprite = Sprite::makeFromFrame(trimmedFrame(texture));
  // Kept as a pointer because the later check is about identity: an equal but newly made program
  // state would not pass.
  backend::ProgramState* first = sprite->readProgramState();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(programTypeOf(sprite), backend::ProgramType::PositionTextureColour);
  // The draw command holds its own pointer to the program state, so it has to be renewed whenever
  // the sprite's state changes. This is checked here and again after the switch of texture.
  EXPECT_EQ(sprite->readCommand().pipelineSetup.programState, first);

  sprite->assignFrame(
      SpriteFrame::makeFromTextureRect(texture, Box2F(20, 0, 8, 8), false, Vector2F(), Extent2F(8, 8)));
  EXPECT_EQ(sprite->readProgramState(), first)
      << "a second frame on the same texture keeps the program state";

  Texture2D* withAlpha = solidTexture(16, 16);
  // The companion is attached before the sprite receives the texture, so the sprite meets it
  // complete when it chooses its program.
  withAlpha->assignAlphaTexture(solidTexture(16, 16));
  ASSERT_TRUE(withAlpha->hasAlphaCompanion());
  sprite->assignTexture(withAlpha);
  EXPECT_EQ(programTypeOf(sprite), backend::ProgramType::AlphaCompanion);
  EXPECT_EQ(sprite->readCommand().pipelineSetup.programState, sprite->readProgramState());

  // Going back to a texture without a companion must bring back the plain program, so the choice
  // cannot be one that sticks once made.
  sprite->assignTexture(texture);
  EXPECT_EQ(programTypeOf(sprite), backend::ProgramType::PositionTextureColour);
}

TEST_F(SpriteTest, AFrameSetsAnchorAndTheSpriteKnowsWhichFrameItShows)
{
  Texture2D* texture = solidTexture(64, 64);
  SpriteFrame* anchored = trimmedFrame(texture);
  anchored->assignAnchor(Vector2F(0.5f, 0.0f));
  Sprite* sprite = Sprite::makeFromFrame(anchored);
  EXPECT_TRUE(sprite->readAnchor().nearlyEqual(Vector2F(0.5f, 0.0f)));
  EXPECT_EQ(sprite->readFrame(), anchored);
  // The match is by content. A second frame object with the same texture, region and offset counts
  // as shown, while the same geometry on another texture does not, nor does the same region with a
  // zero offset.
  EXPECT_TRUE(sprite->isShowingFrame(anchored));
  EXPECT_TRUE(sprite->isShowingFrame(trimmedFrame(texture)));
  EXPECT_FALSE(sprite->isShowingFrame(trimmedFrame(solidTexture(64, 64))));
  EXPECT_FALSE(sprite->isShowingFrame(
      SpriteFrame::makeFromTextureRect(texture, Box2F(0, 0, 20, 10), false, Vector2F(), Extent2F(40, 30))));

  // A missing frame leaves the sprite showing what it showed.
  sprite->assignFrame(nullptr);
  EXPECT_EQ(sprite->readFrame(), anchored);
  // These are the corners of the trimmed frame with its offset. The frame's anchor of (0.5, 0)
  // does not move them, since they are measured from the content's lower-left corner.
  EXPECT_TRUE(floatsNear(cornersOf(sprite->readQuad()), {15, 7, 35, 7, 15, 17, 35, 17}));

  // Without a held frame the sprite describes itself as a frame in pixels.
  Sprite* plain = Sprite::makeFromTextureRect(texture, Box2F(4, 8, 16, 12), false);
  // This sprite was made from a rectangle and not from a frame, so readFrame has to put one
  // together from the sprite's texture and rectangle.
  SpriteFrame* described = plain->readFrame();
  ASSERT_NE(described, nullptr);
  EXPECT_TRUE(described->rect.nearlyEqual(Box2F(4, 8, 16, 12)));
  EXPECT_EQ(described->readTexture(), texture);
  EXPECT_TRUE(plain->isShowingFrame(described));
}

TEST_F(SpriteTest, ContentLargerThanTheImageStretchesTheQuadOrCentresItWhenStretchingIsOff)
{
  struct Case
  {
    const char* name;
    bool stretch;
    Vector2F offset;
    std::vector<float> corners;
  };
  // The image is 20 x 10 and the content 40 x 40. Centred, the margins are (40 - 20) / 2 = 10 and
  // (40 - 10) / 2 = 15, and the offset (2, -1) is added unscaled to give 12 and 14. Stretched, the
  // offset grows with the image by the factors 2 and 4, so the quad starts at (4, -4) and ends at
  // (44, 36).
  const Case cases[] = {
      {"stretched", true, Vector2F(), {0, 0, 40, 0, 0, 40, 40, 40}},
      {"centred", false, Vector2F(), {10, 15, 30, 15, 10, 25, 30, 25}},
      // A trimmed image that is not stretched keeps its offset at its own size: (2, -1) from centre.
      {"centred with an offset", false, Vector2F(2, -1), {12, 14, 32, 14, 12, 24, 32, 24}},
      {"stretched with an offset", true, Vector2F(2, -1), {4, -4, 44, -4, 4, 36, 44, 36}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpriteFrame* frame = SpriteFrame::makeFromTextureRect(solidTexture(32, 32), Box2F(0, 0, 20, 10), false,
                                                          c.offset, Extent2F(20, 10));
    Sprite* sprite = Sprite::makeFromFrame(frame);
    sprite->assignStretchEnabled(c.stretch);
    sprite->assignContentExtent(Extent2F(40, 40));
    // The factor is 40 / 20 by 40 / 10 in all four cases: it is reported even when stretching is
    // off and the quad does not use it.
    EXPECT_TRUE(sprite->readStretchFactor().nearlyEqual(Vector2F(2, 4)));
    EXPECT_TRUE(floatsNear(cornersOf(sprite->readQuad()), c.corners));
  }
}

TEST_F(SpriteTest, AnImageWithoutSizeDoesNotStretchToInfinity)
{
  Sprite* sprite = Sprite::make();
  sprite->assignContentExtent(Extent2F(10, 10));
  // The empty sprite's image is 0 x 0, so dividing the content size by it would give infinity. The
  // factor is expected to be zero instead, and all eight corner values collapse to zero.
  EXPECT_TRUE(sprite->readStretchFactor().nearlyEqual(Vector2F(0, 0)));
  EXPECT_TRUE(floatsNear(cornersOf(sprite->readQuad()), std::vector<float>(8, 0.0f)));
}

TEST_F(SpriteTest, APolygonFrameMirrorsItsVertexPositionsAndKeepsItsTextureCoordinates)
{
  Texture2D* texture = solidTexture(64, 64);
  TexturedVertex vertices[3];
  const float positions[3][2] = {{2, 3}, {30, 5}, {12, 28}};
  for (int i = 0; i < 3; ++i)
  {
    vertices[i].x = positions[i][0];
    vertices[i].y = positions[i][1];
    // Each vertex gets its own pair of coordinates, (0.1, 0.2), (0.2, 0.4) and (0.3, 0.6), so
    // coordinates that were mirrored or exchanged between vertices would show.
    vertices[i].u = 0.1f * static_cast<float>(i + 1);
    vertices[i].v = 0.2f * static_cast<float>(i + 1);
  }
  std::uint16_t indices[3] = {0, 1, 2};
  PolygonMesh view;
  view.assignTriangles(vertices, indices, 3, 3);
  SpriteFrame* frame =
      SpriteFrame::makeFromTextureRect(texture, Box2F(0, 0, 32, 32), false, Vector2F(), Extent2F(32, 32));
  frame->assignPolygonMesh(view);

  Sprite* sprite = Sprite::makeFromFrame(frame);
  ASSERT_EQ(sprite->readRenderMode(), SpriteRenderMode::Polygon);
  ASSERT_EQ(sprite->readPolygon().vertexCount, 3u);
  // The copy matters because mirroring changes vertex positions. If the sprite shared the frame's
  // vertices, mirroring it would also alter the frame and whatever else is made from it.
  EXPECT_NE(sprite->readPolygon().vertices, frame->readPolygonMesh().vertices) << "the sprite draws a copy";
  sprite->assignMirroredX(true);
  for (int i = 0; i < 3; ++i)
  {
    const TexturedVertex& v = sprite->readPolygon().vertices[i];
    // Positions mirror across the frame's width of 32, so the first vertex moves from x = 2 to 30
    // while its y and texture coordinates stay.
    EXPECT_FLOAT_EQ(v.x, 32.0f - positions[i][0]);
    EXPECT_FLOAT_EQ(v.y, positions[i][1]);
    EXPECT_FLOAT_EQ(v.u, 0.1f * static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(v.v, 0.2f * static_cast<float>(i + 1));
    // The frame's own mesh is untouched.
    EXPECT_FLOAT_EQ(frame->readPolygonMesh().vertices[i].x, positions[i][0]);
  }
  // The second flip adds to the first: the first vertex's y goes from 3 to 32 - 3 = 29.
  sprite->assignMirroredY(true);
  EXPECT_FLOAT_EQ(sprite->readPolygon().vertices[0].y, 32.0f - positions[0][1]);

  // The polygon is the frame's copy: overwriting it with a mesh of the quad's size is refused nowhere,
  // but a mesh larger than the copy's room is.
  TexturedVertex more[6];
  std::uint16_t moreIndices[6] = {0, 1, 2, 3, 4, 5};
  PolygonMesh larger;
  larger.assignTriangles(more, moreIndices, 6, 6);
  // Six vertices do not fit into a copy made for three, so the call must leave the count as it
  // was.
  sprite->assignPolygonMesh(larger);
  EXPECT_EQ(sprite->readPolygon().vertexCount, 3u);
}

TEST_F(SpriteTest, AQuadSpriteRefusesToHaveItsQuadOverwrittenByAMesh)
{
  Sprite* sprite = Sprite::makeFromTexture(solidTexture(8, 8));
  TexturedVertex many[12];
  std::uint16_t indices[12] = {};
  PolygonMesh mesh;
  mesh.assignTriangles(many, indices, 12, 12);
  // The quad has room for four vertices and six indices; twelve of each would run past it. The
  // sprite has to keep both its count and its 8 x 8 corners.
  sprite->assignPolygonMesh(mesh);
  EXPECT_EQ(sprite->readPolygon().vertexCount, 4u);
  EXPECT_TRUE(floatsNear(cornersOf(sprite->readQuad()), {0, 0, 8, 0, 0, 8, 8, 8}));
}

TEST_F(SpriteTest, FactoriesFailForMissingInputs)
{
  // A factory reports a missing frame, an empty name or an unknown file by returning null, so
  // callers must check the result. A null texture, tested below, is not a failure.
  EXPECT_EQ(Sprite::makeFromFrame(nullptr), nullptr);
  EXPECT_EQ(Sprite::makeFromFile(""), nullptr);
  EXPECT_EQ(Sprite::makeFromFile("no_such_image.png"), nullptr);
  EXPECT_EQ(Sprite::makeFromFrameName(""), nullptr);
  EXPECT_EQ(Sprite::makeFromFrameName("no_such_frame.png"), nullptr);
  // A null texture succeeds with the placeholder.
  Sprite* sprite = Sprite::makeFromTexture(nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->readTexture(), director->readTextureCache()->findTexture(Sprite::whiteTextureKey));
  // An image that cannot be loaded shows the placeholder with a zero rectangle.
  Sprite* textured = Sprite::makeFromTexture(solidTexture(8, 8));
  // The sprite already exists here, so the failed load shows in its state: the 8 x 8 rectangle is
  // cleared along with the texture, since it would not fit the placeholder.
  textured->assignTextureFile("no_such_image.png");
  EXPECT_EQ(textured->readTexture(), director->readTextureCache()->findTexture(Sprite::whiteTextureKey));
  EXPECT_TRUE(textured->readRect().nearlyEqual(Box2F()));
}

TEST_F(SpriteTest, TheSpriteSubmitsOneTrianglesCommandOfItsQuad)
{
  Renderer renderer;
  renderer.prepareDevice();
  Texture2D* texture = solidTexture(16, 16);
  Sprite* sprite = Sprite::makeFromTexture(texture);
  sprite->assignGlobalDepth(3.0f);
  Matrix4F modelView;
  Matrix4F::buildTranslation(5, 6, 0, modelView);
  // This only queues the command; drawing happens in drawQueuedCommands below. The transform flag
  // marks the sprite as moved, so its visibility is not taken from an earlier result.
  sprite->emitDrawCommands(&renderer, modelView, Node::kTransformChanged);
  const TrianglesCommand& command = sprite->readCommand();
  EXPECT_EQ(command.globalOrder, 3.0f);
  EXPECT_EQ(command.triangles.vertexCount, 4u);
  EXPECT_EQ(command.triangles.indexCount, 6u);
  // The command refers to the quad inside the sprite, so the sprite must stay alive and its quad
  // valid until the queue has been drawn.
  EXPECT_EQ(command.triangles.vertices, &sprite->readQuad().topLeft);
  EXPECT_EQ(command.texture, texture->gpuTexture());
  EXPECT_EQ(command.pipelineSetup.programState, sprite->readProgramState());
  EXPECT_TRUE(command.pipelineSetup.blend.blendingOn);
  // The whole matrix is compared byte for byte, as the command should carry the given values and
  // not recomputed ones.
  EXPECT_EQ(std::memcmp(command.modelView.m, modelView.m, sizeof modelView.m), 0);
  renderer.drawQueuedCommands();
  EXPECT_EQ(renderer.drawnBatches, 1u);
}

TEST_F(SpriteTest, ASpriteOutsideTheCamerasViewSubmitsNothing)
{
  attachView(320, 240);
  Renderer renderer;
  renderer.prepareDevice();
  Scene* scene = Scene::make();
  // The test holds its own reference to the scene while it is on stage and gives it up in the last
  // line, after leaveStage.
  scene->addReference();
  Sprite* sprite = Sprite::makeFromTexture(solidTexture(16, 16));
  scene->attachChild(sprite);
  scene->enterStage();
  struct Case
  {
    const char* name;
    Vector2F position;
    std::uint32_t draws;
  };
  // The visible position stands between two hidden ones, so the cases show the sprite both
  // appearing and disappearing as it moves.
  const Case cases[] = {
      {"far outside", Vector2F(5000, 5000), 0},
      {"inside", Vector2F(100, 100), 1},
      {"outside again", Vector2F(-3000, 100), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sprite->assignPosition(c.position);
    // One renderer serves all the cases, so the count is cleared to cover a single pass.
    renderer.drawnBatches = 0;
    scene->renderAllCameras(&renderer, Matrix4F(), nullptr);
    EXPECT_EQ(renderer.drawnBatches, c.draws);
  }
  scene->leaveStage();
  scene->dropReference();
}

TEST_F(SpriteTest, UnderTheDefaultCameraAnUnmovedSpriteKeepsItsLastVisibility)
{
  attachView(320, 240);
  Scene* scene = Scene::make();
  director->stackScene(scene);
  director->runFrame();
  director->runFrame();
  Camera* defaultCamera = Camera::readDefaultCamera();
  ASSERT_NE(defaultCamera, nullptr);
  // A camera that has been drawn twice without moving reports an unchanged view.
  defaultCamera->traverse(nullptr, Matrix4F(), 0);
  defaultCamera->traverse(nullptr, Matrix4F(), 0);
  // The cases depend on this: an updated view would be a reason to test visibility again even for
  // an unmoved sprite, and the stored result would not be seen.
  ASSERT_FALSE(defaultCamera->isViewProjectionUpdated());
  Camera* other = Camera::make();
  other->readViewProjectionMatrix();

  Renderer renderer;
  renderer.prepareDevice();
  Sprite* sprite = Sprite::makeFromTexture(solidTexture(16, 16));
  Matrix4F inside;
  Matrix4F::buildTranslation(100, 100, 0, inside);
  Matrix4F outside;
  Matrix4F::buildTranslation(5000, 5000, 0, outside);
  struct Case
  {
    const char* name;
    Camera* camera;
    const Matrix4F* modelView;
    std::uint32_t flags;
    std::uint32_t draws;
  };
  // The cases share one sprite and must run in this order, as each unmoved one relies on the
  // result stored before it. Matrix and flag contradict each other on purpose: the second case
  // passes the outside matrix with no flag and still draws, which only a remembered result
  // explains, and the fourth passes the inside matrix and stays culled. Under the other camera the
  // matrix decides even with no flag.
  const Case cases[] = {
      {"moved inside", defaultCamera, &inside, Node::kTransformChanged, 1},
      {"unmoved: the last result stands", defaultCamera, &outside, 0, 1},
      {"moved outside", defaultCamera, &outside, Node::kTransformChanged, 0},
      {"unmoved again: still culled", defaultCamera, &inside, 0, 0},
      {"another camera tests every time", other, &inside, 0, 1},
      {"and culls every time", other, &outside, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Sprites are emitted directly here, without a scene walk, so the camera they are tested
    // against has to be set by hand.
    Camera::assignVisitingCamera(c.camera);
    renderer.drawnBatches = 0;
    sprite->emitDrawCommands(&renderer, *c.modelView, c.flags);
    renderer.drawQueuedCommands();
    EXPECT_EQ(renderer.drawnBatches, c.draws);
  }
  // The visiting camera is static state that outlasts the test, so it is cleared rather than left
  // pointing at a camera of this test.
  Camera::assignVisitingCamera(nullptr);
}

} // namespace
