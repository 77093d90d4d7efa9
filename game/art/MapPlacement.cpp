/*
 * Turns map coordinates into sprite positions and depths: layerPosition rounds to whole units,
 * nudged shifts odd-sized frames by a half, and attachAtDepth puts a sprite on its layer at a
 * given depth.
 */
#include "game/art/MapPlacement.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/staticmodel/Mod.h"

#include <cmath>
#include <cstdio>

namespace staticview
{

LayerScale LayerScale::of(const staticmodel::Mod& mod)
{
  return LayerScale{mod.hexSize().width, mod.hexSize().height, mod.hexSideAngleSine()};
}

engine::Vector2F layerPosition(const LayerScale& scale, float x, float y, float h)
{
  // std::rint rounds halves to even under the default rounding mode.
  return engine::Vector2F(std::rint(scale.width * x), std::rint(scale.height * (y + scale.sideSine * h)));
}

// Apply this after layerPosition, since rounding afterwards would undo the half unit.
engine::Vector2F nudged(engine::Vector2F position, const engine::SpriteFrame& frame)
{
  // The cast drops the fraction, so a width of 33.7 counts as 33 and is odd.
  if (static_cast<int64_t>(frame.rect.size.width) % 2 != 0)
  {
    position.x += 0.5f;
  }
  if (static_cast<int64_t>(frame.rect.size.height) % 2 != 0)
  {
    position.y += 0.5f;
  }
  return position;
}

int32_t localDepthOf(float y, float h, float layerHeight)
{
  // With a layer height of 100 and h 0.5, y 2.5 gives -200 and y 1.5 gives -100, which is in
  // front.
  return static_cast<int32_t>((y - h) * -layerHeight);
}

void attachAtDepth(engine::Sprite& sprite, const engine::Vector2F& position, engine::Node& layer,
                   int32_t depth)
{
  sprite.assignPositionXY(position.x, position.y);
  layer.attachChildAtDepth(&sprite, 0);
  sprite.assignLocalDepth(depth);
}

std::string zeroPadded(int32_t value, int32_t digits)
{
  char text[32];
  // The width is a minimum: 5 with three digits gives "005", while 1234 with two stays "1234".
  std::snprintf(text, sizeof text, "%0*d", static_cast<int>(digits), static_cast<int>(value));
  return text;
}

} // namespace staticview
