/*
 * Draws a bone's sprite from a quad whose corners are worked out in armature space. assignBone
 * links the skin to its bone and armature, and assignSkinData turns the data into skinTransform.
 * refreshArmatureTransform joins that with the bone's matrix and stores the result as the node's
 * parent matrix; refreshTransformRecursive then places the corners with it, and emitDrawCommands
 * submits them. After the bone moves, the matrix has to be refreshed before the corners.
 */
#include "engine/editor/armature/Skin.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/Bone.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrameCache.h"

#include <new>
#include <utility>

namespace editor
{

namespace
{

constexpr float kSkinRadiansToDegrees = 57.29578f;

Skin* finishSkin(Skin* skin, bool prepared)
{
  // A skin that failed to prepare loses its creation reference here; a prepared one passes that
  // reference to the release pool.
  if (!prepared)
  {
    skin->dropReference();
    return nullptr;
  }
  skin->deferRelease();
  return skin;
}

} // namespace

Skin* Skin::make()
{
  auto* skin = new (std::nothrow) Skin();
  if (skin == nullptr)
    return nullptr;
  return finishSkin(skin, skin->Sprite::prepare());
}

Skin* Skin::makeFromFrameName(const std::string& name)
{
  auto* skin = new (std::nothrow) Skin();
  if (skin == nullptr)
    return nullptr;
  return finishSkin(skin, skin->prepareFromFrameName(name));
}

bool Skin::prepareFromFrameName(const std::string& name)
{
  displayName = name;
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  engine::SpriteFrame* found = cache != nullptr ? cache->lookupFrameNamed(name) : nullptr;
  return found != nullptr && prepareFromFrame(found);
}

bool Skin::prepareFromFile(const std::string& file)
{
  const bool prepared = Sprite::prepareFromFile(file);
  displayName = file;
  return prepared;
}

void Skin::assignSkinData(const BaseData& data)
{
  skinData.copyFrom(data);
  assignScaleX(skinData.scaleX);
  assignScaleY(skinData.scaleY);
  // The data holds radians and the node takes degrees, with Y negated: a skew of 0.5 on both axes
  // gives about 28.65 and -28.65.
  assignRotationSkewX(skinData.skewX * kSkinRadiansToDegrees);
  assignRotationSkewY(skinData.skewY * -kSkinRadiansToDegrees);
  assignPositionXY(skinData.x, skinData.y);
  // Saved before the refresh below overwrites the parent matrix with the bone's transform
  // included; later refreshes start from this clean copy.
  skinTransform = readLocalToParentMatrix();
  refreshArmatureTransform();
}

void Skin::assignBone(Bone* owner)
{
  bone = owner;
  if (bone != nullptr && bone->readArmature() != nullptr)
    armature = bone->readArmature();
}

void Skin::refreshArmatureTransform()
{
  if (bone == nullptr)
    return;
  // Stored without marking the transform dirty: it stands until the skin's own values change.
  readLocalToParentMatrix();
  // The read above settles any rebuild still pending, which could otherwise replace this product
  // at the next read.
  localToParentMatrix = engine::Matrix4F::concatenate(bone->readLocalToArmatureMatrix(), skinTransform);
}

engine::Matrix4F Skin::readLocalToWorldMatrix() const
{
  if (armature == nullptr)
    return Sprite::readLocalToWorldMatrix();
  // The parent matrix already reaches armature space, so the armature's world matrix completes it
  // without the nodes between.
  return engine::Matrix4F::concatenate(armature->readLocalToWorldMatrix(), readLocalToParentMatrix());
}

void Skin::refreshTransformRecursive()
{
  if (!visible)
  {
    // With all corners on one point the quad covers no area.
    for (engine::ColourTexVertex* corner :
         {&quad.bottomLeft, &quad.bottomRight, &quad.topLeft, &quad.topRight})
    {
      corner->x = 0.0f;
      corner->y = 0.0f;
      corner->z = 0.0f;
    }
    return;
  }
  const engine::Matrix4F& m = readLocalToParentMatrix();
  const float x1 = offsetPosition.x;
  const float x2 = x1 + rect.size.width;
  const float y1 = offsetPosition.y;
  const float y2 = y1 + rect.size.height;
  float left = x1;
  float right = x2;
  float bottom = y1;
  float top = y2;
  // Mirroring swaps the positions and leaves texture coordinates alone: the left corners move to
  // the right edge, and the area covered stays the same.
  if (isMirroredX())
    std::swap(left, right);
  if (isMirroredY())
    std::swap(bottom, top);
  const auto place = [&](engine::ColourTexVertex& corner, float u, float v)
  {
    // Elements 12 and 13 are the translation. With no rotation or scale, a translation of 100, an
    // offset of 2 and a width of 10 put the edges at x 102 and 112.
    corner.x = m.m[12] + m.m[0] * u + m.m[4] * v;
    corner.y = m.m[13] + m.m[1] * u + m.m[5] * v;
    corner.z = positionZ;
  };
  place(quad.bottomLeft, left, bottom);
  place(quad.bottomRight, right, bottom);
  place(quad.topLeft, left, top);
  place(quad.topRight, right, top);
}

void Skin::emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F& modelView,
                            std::uint32_t flags)
{
  (void)modelView;
  if (renderer == nullptr || texture == nullptr || programState == nullptr)
    return;
  engine::Director* shown = director != nullptr ? director : engine::Director::singleton();
  if (shown == nullptr)
    return;
  const engine::Matrix4F& projection = shown->readTopMatrix(engine::Director::Projection);
  if (mvpLocation.isLocated())
    programState->storeUniformValue(mvpLocation, projection.m, sizeof projection.m);
  quadCommand.pipelineSetup.programState = programState;
  // Uses the director's current matrix in place of the parameter, since the corners already
  // include the bone's and the skin's transforms.
  quadCommand.prepareQuads(globalDepth, texture, blend, &quad, 1,
                           shown->readTopMatrix(engine::Director::ModelView), flags);
  renderer->submitCommand(&quadCommand);
}

} // namespace editor
