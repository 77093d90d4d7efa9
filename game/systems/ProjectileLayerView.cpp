#include "game/systems/ProjectileLayerView.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/Sprite.h"
#include "game/core/log/Logger.h"

#include <cmath>
#include <set>

namespace systems
{

namespace
{

// A record shows a frame file when its name ends so; otherwise the name is an animation's.
bool namesFrameFile(const std::string& frame)
{
  return frame.ends_with(".png");
}

} // namespace

ProjectileLayerView::ProjectileLayerView(const art::SpriteLayer& records, engine::Node& mapLayer,
                                         const art::Frames& frames, art::FrameAnimationManager& frameSets)
    : records_(records), layer_(mapLayer), frames_(frames), frameSets_(frameSets)
{
}

ProjectileLayerView::~ProjectileLayerView()
{
  for (auto& [record, mirror] : mirrors_)
  {
    drop(mirror);
  }
}

engine::Sprite* ProjectileLayerView::spriteOf(const art::Sprite* record) const
{
  const auto found = mirrors_.find(record);
  return found != mirrors_.end() ? found->second.sprite : nullptr;
}

void ProjectileLayerView::update(bool moreStepsFollow, float dt)
{
  (void)dt;
  // Only the frame's last step is drawn.
  if (!moreStepsFollow)
  {
    mirror();
  }
}

void ProjectileLayerView::drop(Mirror& mirror)
{
  if (mirror.sprite != nullptr)
  {
    if (mirror.sprite->readParent() == &layer_)
    {
      mirror.sprite->detachFromParent();
    }
    mirror.sprite->dropReference();
    mirror.sprite = nullptr;
  }
}

engine::Sprite* ProjectileLayerView::makeSprite(const art::Sprite& record)
{
  engine::Sprite* sprite = nullptr;
  if (namesFrameFile(record.frame))
  {
    sprite = frames_.findSprite(record.frame);
  }
  else if (const art::FrameAnimation* animation = frameSets_.frameSet(record.frame))
  {
    sprite = frames_.spriteFromFrame(animation->frameAt(record.frameIndex));
  }
  if (sprite == nullptr && missing_.insert(record.frame).second)
  {
    logger_log(LOG_LEVEL_WARNING, "No frame '%s' (index %u) to draw a projectile with.", record.frame.c_str(),
               record.frameIndex);
  }
  return sprite;
}

void ProjectileLayerView::applyFrame(engine::Sprite& sprite, const art::Sprite& record)
{
  if (namesFrameFile(record.frame))
  {
    return;
  }
  if (const art::FrameAnimation* animation = frameSets_.frameSet(record.frame))
  {
    if (engine::SpriteFrame* frame = animation->frameAt(record.frameIndex))
    {
      sprite.assignFrame(frame);
    }
  }
}

void ProjectileLayerView::mirror()
{
  // Records that left the layer take their sprites with them; their addresses may be reused at once.
  const std::set<const art::Sprite*> present(records_.children().begin(), records_.children().end());
  for (auto it = mirrors_.begin(); it != mirrors_.end();)
  {
    if (present.count(it->first) == 0)
    {
      drop(it->second);
      it = mirrors_.erase(it);
    }
    else
    {
      ++it;
    }
  }

  for (const art::Sprite* record : records_.children())
  {
    Mirror& mirror = mirrors_[record];
    // A sprite taken off the map layer by anyone else is made again.
    if (mirror.sprite != nullptr && (mirror.frame != record->frame || mirror.sprite->readParent() != &layer_))
    {
      drop(mirror);
    }
    if (mirror.sprite == nullptr)
    {
      mirror.frame = record->frame;
      mirror.frameIndex = record->frameIndex;
      // A pooled shadow that never showed a frame, or a frame that cannot be found, stays undrawn.
      if (record->frame.empty())
      {
        continue;
      }
      mirror.sprite = makeSprite(*record);
      if (mirror.sprite == nullptr)
      {
        continue;
      }
      mirror.sprite->addReference();
      // Added in the records' order, so that a shadow lies under its projectile.
      layer_.attachChild(mirror.sprite);
    }
    else if (mirror.frameIndex != record->frameIndex)
    {
      mirror.frameIndex = record->frameIndex;
      applyFrame(*mirror.sprite, *record);
    }
    engine::Sprite& sprite = *mirror.sprite;
    sprite.assignPositionXY(record->x, record->y);
    sprite.assignVisibility(record->visible);
    sprite.assignOpacity(record->opacity);
    // The y axis scaled, then turned about the anchor; the records' angle is counter-clockwise in
    // radians, the engine's clockwise in degrees.
    sprite.assignScaleY(record->transformed ? record->scaleY : 1.0f);
    sprite.assignRotation(record->transformed ? -record->rotation * 180.0f / static_cast<float>(M_PI) : 0.0f);
  }
}

} // namespace systems
