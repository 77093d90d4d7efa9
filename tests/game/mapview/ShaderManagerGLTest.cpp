// The three map programs drawn on the GL device: the mask's red channel as the shape in the sprite's
// colour, the height map's column shift and its top clamp, and the brightened texture.
#include "game/mapview/ShaderManager.h"

#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/game/mapview/MapShaderSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace z2d::utils
{
namespace
{

using engine::backend::ProgramState;
using mapviewtest::colourIs;
using mapviewtest::makeTexture;
using mapviewtest::Texel;

class MapShaderGL : public scenetest::GLSceneDrawing
{
protected:
  void TearDown() override
  {
    for (engine::Ref* r : held)
    {
      r->dropReference();
    }
    GLSceneDrawing::TearDown();
  }

  // A sprite of the texture covering the whole 64 x 64 frame, drawn with the program's new state.
  engine::Sprite* coveringSprite(engine::Texture2D* texture, int32_t type, ProgramState** stateOut)
  {
    held.push_back(texture);
    engine::Sprite* sprite = engine::Sprite::makeFromTexture(texture);
    sprite->addReference();
    held.push_back(sprite);
    sprite->assignAnchor(engine::Vector2F(0, 0));
    sprite->assignScale(static_cast<float>(kSide) / static_cast<float>(texture->pixelWidth()));
    engine::backend::Program* program = shaders.getProgram(type);
    EXPECT_NE(program, nullptr);
    auto* state = new ProgramState(program);
    sprite->assignProgramState(state);
    held.push_back(state);
    *stateOut = state;
    return sprite;
  }
  static void storeFloat(ProgramState& state, const char* name, float value)
  {
    const auto place = state.locateUniform(name);
    ASSERT_TRUE(place.isLocated()) << name;
    state.storeUniformValue(place, &value, sizeof value);
  }
  static void storeVector(ProgramState& state, const char* name, float x, float y)
  {
    const auto place = state.locateUniform(name);
    ASSERT_TRUE(place.isLocated()) << name;
    const float v[2] = {x, y};
    state.storeUniformValue(place, v, sizeof v);
  }

  ShaderManager shaders;
  std::vector<engine::Ref*> held;
};

TEST(ShaderManager, OneProgramPerTypeAndNoneForOtherTypes)
{
  TARVEL_REQUIRE_GL();
  testsupport::ScopedGLDevice device;
  ShaderManager shaders;
  engine::backend::Program* mask = shaders.getProgram(ShaderManager::kAlphaMask);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(shaders.getProgram(ShaderManager::kAlphaMask), mask);
  engine::backend::Program* height = shaders.getProgram(ShaderManager::kHeightMask);
  engine::backend::Program* brighten = shaders.getProgram(ShaderManager::kBrighten);
  ASSERT_NE(height, nullptr);
  ASSERT_NE(brighten, nullptr);
  EXPECT_NE(height, mask);
  EXPECT_NE(brighten, height);
  for (const char* name : {"u_heightTexture", "u_heightTextureScale", "u_heightOffset", "u_heightScale",
                           "u_minimumY", "u_opacity", "u_texture"})
  {
    EXPECT_TRUE(height->locateUniform(name).isLocated()) << name;
  }
  EXPECT_TRUE(mask->locateUniform("u_opacity").isLocated());
  EXPECT_FALSE(brighten->locateUniform("u_opacity").isLocated());

  testsupport::LogLines log;
  EXPECT_EQ(shaders.getProgram(3), nullptr);
  EXPECT_EQ(shaders.getProgram(-1), nullptr);
  ASSERT_FALSE(log.errors().empty());
  EXPECT_EQ(log.errors()[0], "ShaderManager: no program of type 3");
}

TEST_F(MapShaderGL, AlphaMaskDrawsTheRedChannelAsShapeInTheSpriteColour)
{
  // Left half: a red texel (the shape); right half: green and blue but no red (no shape).
  engine::Texture2D* mask = makeTexture(8, 8,
                                        [](int32_t x, int32_t) {
                                          return x < 4 ? Texel{255, 0, 0, 255} : Texel{0, 255, 255, 255};
                                        });
  ProgramState* state = nullptr;
  engine::Sprite* sprite = coveringSprite(mask, ShaderManager::kAlphaMask, &state);
  sprite->assignColour(engine::ByteRGB{0, 200, 255});
  storeFloat(*state, "u_opacity", 0.5f);
  const testsupport::Frame frame = drawFrame(sprite);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("map-shader-alpha-mask", frame.pixels, frame.width, frame.height);
  // The sprite's colour at half opacity over black; nothing where the red channel is 0.
  EXPECT_TRUE(colourIs(frame, 10, 30, {0, 100, 128}));
  EXPECT_TRUE(colourIs(frame, 50, 30, {0, 0, 0}));

  storeFloat(*state, "u_opacity", 1.0f);
  const testsupport::Frame full = drawFrame(sprite);
  EXPECT_TRUE(colourIs(full, 10, 30, {0, 200, 255}));
}

TEST_F(MapShaderGL, HeightMaskShiftsEachColumnByItsHeightAndClampsAtTheTop)
{
  // The mask: shape in texel rows 2 and 3 only.
  engine::Texture2D* mask =
      makeTexture(8, 8,
                  [](int32_t, int32_t y) {
                    return y == 2 || y == 3 ? Texel{255, 0, 0, 255} : Texel{0, 0, 0, 255};
                  });
  // The height texture is 16 x 16; the mask's height frame is its bottom-right 8 x 8 quadrant, whose
  // first row is full height (the clamp keeps it out) and whose right half is full height below.
  // Everything outside the quadrant is full height too, so a wrong offset or scale shows.
  engine::Texture2D* heights = makeTexture(16, 16,
                                           [](int32_t x, int32_t y)
                                           {
                                             const bool low = x >= 8 && x < 12 && y >= 9;
                                             return low ? Texel{0, 0, 0, 255} : Texel{255, 0, 0, 255};
                                           });
  held.push_back(heights);
  ProgramState* state = nullptr;
  engine::Sprite* sprite = coveringSprite(mask, ShaderManager::kHeightMask, &state);
  sprite->assignColour(engine::ByteRGB{255, 255, 255});
  storeFloat(*state, "u_opacity", 1.0f);
  state->bindTextureAt(state->locateUniform("u_heightTexture"), 1, heights->gpuTexture());
  storeVector(*state, "u_heightTextureScale", 0.5f, 0.5f);
  storeVector(*state, "u_heightOffset", 0.5f, 0.5f);
  storeFloat(*state, "u_heightScale", 0.25f); // full height reads the mask two texel rows lower
  storeFloat(*state, "u_minimumY", 9.5f / 16.0f);
  const testsupport::Frame frame = drawFrame(sprite);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("map-shader-height-mask", frame.pixels, frame.width, frame.height);

  // Texel (column, row) covers frame pixels [8 column, 8 column + 8) x [8 row, 8 row + 8).
  auto shown = [&](int32_t column, int32_t row) {
    return colourIs(frame, column * 8 + 4, row * 8 + 4, {255, 255, 255});
  };
  auto bare = [&](int32_t column, int32_t row) {
    return colourIs(frame, column * 8 + 4, row * 8 + 4, {0, 0, 0});
  };
  // Left columns (height 0): the mask where it is, rows 2 and 3; the top row is clamped to height 0
  // rather than reading the full-height first row of the frame.
  for (int32_t row = 0; row < 8; ++row)
  {
    EXPECT_TRUE(row == 2 || row == 3 ? shown(1, row) : bare(1, row)) << "row " << row;
  }
  // Right columns (full height): the mask moves up two rows.
  for (int32_t row = 0; row < 8; ++row)
  {
    EXPECT_TRUE(row == 0 || row == 1 ? shown(6, row) : bare(6, row)) << "row " << row;
  }
}

TEST_F(MapShaderGL, HeightMaskWithZeroScaleDrawsAsThePlainMask)
{
  auto shape = [](int32_t x, int32_t y) {
    return (x + y) % 3 == 0 ? Texel{255, 10, 10, 255} : Texel{100, 0, 0, 255};
  };
  engine::Texture2D* heights = makeTexture(4, 4,
                                           [](int32_t x, int32_t) {
                                             return Texel{static_cast<unsigned char>(x * 80), 0, 0, 255};
                                           });
  held.push_back(heights);
  ProgramState* plainState = nullptr;
  engine::Sprite* plain = coveringSprite(makeTexture(8, 8, shape), ShaderManager::kAlphaMask, &plainState);
  ProgramState* heightState = nullptr;
  engine::Sprite* clipped =
      coveringSprite(makeTexture(8, 8, shape), ShaderManager::kHeightMask, &heightState);
  for (engine::Sprite* s : {plain, clipped})
  {
    s->assignColour(engine::ByteRGB{255, 128, 0});
  }
  storeFloat(*plainState, "u_opacity", 0.75f);
  storeFloat(*heightState, "u_opacity", 0.75f);
  heightState->bindTextureAt(heightState->locateUniform("u_heightTexture"), 1, heights->gpuTexture());
  storeVector(*heightState, "u_heightTextureScale", 1.0f, 1.0f);
  storeFloat(*heightState, "u_heightScale", 0.0f);
  const testsupport::Frame a = drawFrame(plain);
  const testsupport::Frame b = drawFrame(clipped);
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  EXPECT_EQ(a.pixels, b.pixels);
  // The two shape levels really differ, so the comparison means something.
  EXPECT_TRUE(colourIs(a, 4, 4, {191, 96, 0}));
  EXPECT_TRUE(colourIs(a, 12, 4, {75, 38, 0}, 4));
}

TEST_F(MapShaderGL, BrightenMultipliesTheTextureColourAndIgnoresTheSpriteColour)
{
  engine::Texture2D* picture =
      makeTexture(8, 8,
                  [](int32_t x, int32_t) {
                    return x < 4 ? Texel{100, 150, 200, 255} : Texel{250, 20, 0, 255};
                  });
  ProgramState* state = nullptr;
  engine::Sprite* sprite = coveringSprite(picture, ShaderManager::kBrighten, &state);
  sprite->assignColour(engine::ByteRGB{0, 0, 255});
  const testsupport::Frame frame = drawFrame(sprite);
  testsupport::writePicture("map-shader-brighten", frame.pixels, frame.width, frame.height);
  EXPECT_TRUE(colourIs(frame, 10, 30, {120, 180, 240}));
  EXPECT_TRUE(colourIs(frame, 50, 30, {255, 24, 0}));
}

} // namespace
} // namespace z2d::utils
