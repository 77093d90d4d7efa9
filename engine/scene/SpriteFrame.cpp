/*
 * Holds one texture region in pixels and in points, with NaN marking an anchor or centre that was
 * not set. Preparation divides the pixel values by the Director's content scale and takes a
 * reference to the texture, which the destructor gives back. Copies go through the same
 * preparation, so they are measured afresh.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"

#include <cmath>
#include <limits>
#include <new>

namespace engine
{

namespace
{

// NaN leaves every real value, zero included, usable as an anchor or centre. It compares unequal
// even to itself, so the tests must use std::isnan.
constexpr float unsetValue = std::numeric_limits<float>::quiet_NaN();

float spriteFrameContentScale()
{
  const Director* director = Director::readExisting();
  return director != nullptr ? director->readContentScale() : 1.0f;
}

} // namespace

SpriteFrame::SpriteFrame()
    : anchor(unsetValue, unsetValue), centreRect(unsetValue, unsetValue, unsetValue, unsetValue)
{
}

SpriteFrame::~SpriteFrame()
{
  // The insets go first, since dropping the reference may destroy the texture.
  if (texture != nullptr)
  {
    // The texture keys nine-patch insets by frame address; a later frame at this address must not
    // inherit them.
    texture->removeFrameCapInsets(this);
    texture->dropReference();
  }
}

SpriteFrame* SpriteFrame::makeFromTextureRect(Texture2D* texture, const Box2F& rectInPixels, bool rotated,
                                              const Vector2F& offsetInPixels,
                                              const Extent2F& untrimmedSizeInPixels)
{
  auto* frame = new (std::nothrow) SpriteFrame();
  if (frame == nullptr)
  {
    return nullptr;
  }
  frame->prepareFromTextureRect(texture, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
  frame->deferRelease();
  return frame;
}

// Pixels become points by division: at a scale of 2 a 64 by 32 region measures 32 by 16. Later
// scale changes do not reach the stored points.
bool SpriteFrame::prepareFromTextureRect(Texture2D* textureValue, const Box2F& rectValue, bool rotatedValue,
                                         const Vector2F& offsetValue, const Extent2F& untrimmedValue)
{
  if (textureValue != nullptr)
  {
    // The new reference is taken before the old one is dropped, so passing the texture already
    // held cannot destroy it in between.
    textureValue->addReference();
  }
  if (texture != nullptr)
  {
    texture->dropReference();
  }
  texture = textureValue;
  const float scale = spriteFrameContentScale();
  rectInPixels = rectValue;
  rect = Box2F(rectValue.origin.x / scale, rectValue.origin.y / scale, rectValue.size.width / scale,
               rectValue.size.height / scale);
  offsetInPixels = offsetValue;
  offset = Vector2F(offsetValue.x / scale, offsetValue.y / scale);
  untrimmedSizeInPixels = untrimmedValue;
  untrimmedSize = untrimmedValue / scale;
  rotated = rotatedValue;
  anchor = Vector2F(unsetValue, unsetValue);
  centreRect = Box2F(unsetValue, unsetValue, unsetValue, unsetValue);
  return true;
}

// Copies from the pixel values, so the points follow the content scale of the moment and may
// differ from this frame's.
SpriteFrame* SpriteFrame::makeCopy() const
{
  SpriteFrame* copy =
      makeFromTextureRect(texture, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
  if (copy != nullptr)
  {
    copy->polygon = polygon;
  }
  return copy;
}

// Testing x is enough because both components are unset together; an assigned anchor must have a
// real x to count.
bool SpriteFrame::hasAnchor() const
{
  return !std::isnan(anchor.x);
}

bool SpriteFrame::hasCentreRect() const
{
  return !std::isnan(centreRect.origin.x);
}

} // namespace engine
