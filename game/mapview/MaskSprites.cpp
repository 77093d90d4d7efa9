#include "game/mapview/MaskSprites.h"

#include "engine/render/Texture2D.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/art/Frames.h"

#include <cmath>
#include <cstdio>

namespace gameui
{

engine::Vector2F mapPointToLayer(const engine::Vector2F& point, float height, const engine::Extent2F& hexSize,
                                 float sideAngleSine)
{
  // nearbyint follows the default rounding mode, which rounds halves to even.
  return engine::Vector2F(std::nearbyint(hexSize.width * point.x),
                          std::nearbyint(hexSize.height * (point.y + sideAngleSine * height)));
}

std::string twoDigitMask(int32_t mask)
{
  char text[16];
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(mask));
  return text;
}

namespace
{

void storeFloats(engine::backend::ProgramState& state, const char* name, const float* values,
                 std::size_t count)
{
  const auto place = state.locateUniform(name);
  if (place.isLocated())
  {
    state.storeUniformValue(place, values, count * sizeof(float));
  }
}

} // namespace

void assignHeightClip(engine::backend::ProgramState& state, engine::Texture2D& heightTexture,
                      const engine::SpriteFrame& heightFrame, engine::Texture2D& maskTexture,
                      const engine::SpriteFrame& maskFrame, float dropInPixels)
{
  const float tzW = static_cast<float>(heightTexture.pixelWidth());
  const float tzH = static_cast<float>(heightTexture.pixelHeight());
  const float thW = static_cast<float>(maskTexture.pixelWidth());
  const float thH = static_cast<float>(maskTexture.pixelHeight());
  const engine::Box2F& rc = heightFrame.rectInPixels;
  const engine::Box2F& rh = maskFrame.rectInPixels;

  const auto place = state.locateUniform("u_heightTexture");
  if (place.isLocated())
  {
    state.bindTextureAt(place, 1, heightTexture.gpuTexture());
  }
  const float scale[2] = {thW / tzW, thH / tzH};
  storeFloats(state, "u_heightTextureScale", scale, 2);
  // A mask texel (Rh.x + i, Rh.y + j) reads the height texel (Rc.x + (Rc.w - Rh.w) / 2 + i, ...): the
  // mask frame's own place in its texture is taken out in height-texture units, so that the two
  // textures may differ in size.
  const float offset[2] = {(rc.origin.x + (rc.size.width - rh.size.width) / 2 - rh.origin.x) / tzW,
                           (rc.origin.y + (rc.size.height - rh.size.height) / 2 - rh.origin.y) / tzH};
  storeFloats(state, "u_heightOffset", offset, 2);
  const float heightScale = dropInPixels / thH;
  storeFloats(state, "u_heightScale", &heightScale, 1);
  const float minimumY = (rc.origin.y + 1) / tzH;
  storeFloats(state, "u_minimumY", &minimumY, 1);
}

MaskSprites::~MaskSprites()
{
  for (auto* lists : {shown_, free_})
  {
    for (int kind = 0; kind < 2; ++kind)
    {
      for (engine::Sprite* sprite : lists[kind])
      {
        sprite->dropReference();
      }
    }
  }
}

engine::Sprite* MaskSprites::take(Kind kind, engine::SpriteFrame* frame, bool& made)
{
  made = false;
  engine::Sprite* sprite = nullptr;
  if (!free_[kind].empty())
  {
    sprite = free_[kind].back();
    free_[kind].pop_back();
    sprite->assignFrame(frame);
    sprite->assignVisibility(true);
  }
  else
  {
    sprite = frames_.spriteFromFrame(frame);
    if (sprite == nullptr)
    {
      return nullptr;
    }
    sprite->addReference();
    layer_.attachChild(sprite);
    made = true;
  }
  // The mask programs give a straight (not premultiplied) colour and alpha; the sheet's texture would
  // otherwise have the sprite blend as premultiplied and tint the whole frame rectangle.
  sprite->assignBlend(engine::BlendFactors{engine::backend::BlendFactor::SourceAlpha,
                                           engine::backend::BlendFactor::OneMinusSourceAlpha});
  shown_[kind].push_back(sprite);
  return sprite;
}

void MaskSprites::hideAll()
{
  for (int kind = 0; kind < 2; ++kind)
  {
    for (engine::Sprite* sprite : shown_[kind])
    {
      sprite->assignVisibility(false);
      free_[kind].push_back(sprite);
    }
    shown_[kind].clear();
  }
}

} // namespace gameui
