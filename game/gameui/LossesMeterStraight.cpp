/*
 * Builds a bar from two sprites and a marker once, then only moves and stretches the pieces when
 * new figures arrive. The constructor places the background for good, and update() derives the
 * places of the foreground and the marker from it. The two sprite pointers are either both set or
 * both null, and marker_ exists whenever they do, so testing the sprites is enough before touching
 * any piece. The references taken in the constructor are given back in the destructor.
 */
#include "game/gameui/LossesMeterStraight.h"

#include "engine/device/GLView.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "game/art/Frames.h"

#include <cmath>

namespace gameui
{

LossesMeterStraight::LossesMeterStraight(const art::Frames& frames, engine::ui::Layout& parent, int sideIndex,
                                         int orientation, float gapX, float gapY)
    : frames_(frames), parent_(parent), orientation_(orientation), sideIndex_(sideIndex), gapX_(gapX),
      gapY_(gapY)
{
  engine::SpriteFrame* backFrame = frames.frameCache().lookupFrameNamed(kBackgroundFrame);
  engine::SpriteFrame* foreFrame = frames.frameCache().lookupFrameNamed(kForegroundFrame);
  if (backFrame == nullptr || foreFrame == nullptr)
  {
    return;
  }
  background_ = frames.spriteFromFrame(backFrame);
  foreground_ = frames.spriteFromFrame(foreFrame);
  if (background_ == nullptr || foreground_ == nullptr)
  {
    // Both pointers are cleared together, so a half-built meter counts as none and the destructor
    // has no reference to drop.
    background_ = nullptr;
    foreground_ = nullptr;
    return;
  }
  background_->addReference();
  foreground_->addReference();
  scale_ = frames.scale();
  secondScale_ = frames.secondScale();
  frameSize_ = backFrame->untrimmedSize;

  const float s = scale_;
  const float w = frameSize_.width;
  const float h = frameSize_.height;
  const float k = static_cast<float>(sideIndex_);
  const engine::Extent2F parentSize = parent_.readContentExtent();
  float x = 0.0f;
  float y = 0.0f;
  // With a parent 100 high, h 10, s 1 and no gap, side 0 is centred at y 95 and side 1 at y 85.
  if (orientation_ == 1)
  {
    x = std::rint(w * 0.5f * s);
    y = parentSize.height - k * h * s - std::rint(h * 0.5f * s) + gapTerm(gapY_);
  }
  else
  {
    x = parentSize.width + k * w * s + gapTerm(gapX_) - std::rint(w * 0.5f * s);
    y = std::rint(h * 0.5f * s);
  }
  for (engine::Sprite* sprite : {background_, foreground_})
  {
    sprite->assignPositionXY(x, y);
    sprite->assignScaleXY(s, s);
    parent_.attachChild(sprite);
  }

  marker_ = engine::ui::Layout::make();
  marker_->addReference();
  parent_.attachChild(marker_);
  marker_->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
  marker_->setBackdropColor(engine::ByteRGB(255, 150, 0));
  marker_->setBackdropOpacity(255);
  marker_->assignAnchor(engine::Vector2F(0.0f, 0.5f));
  marker_->assignVisibility(false);
  marker_->assignLocalDepth(100000);
}

LossesMeterStraight::~LossesMeterStraight()
{
  for (engine::Node* node : {static_cast<engine::Node*>(background_), static_cast<engine::Node*>(foreground_),
                             static_cast<engine::Node*>(marker_)})
  {
    if (node != nullptr)
    {
      node->dropReference();
    }
  }
}

void LossesMeterStraight::addRequiredSheets(std::set<std::string>& sheets)
{
  sheets.insert(kSheet);
}

float LossesMeterStraight::gapTerm(float gap) const
{
  return sideIndex_ != 0 ? gap / 2.0f : -gap / 2.0f;
}

void LossesMeterStraight::setColour(const engine::ByteRGB& colour)
{
  if (background_ != nullptr)
  {
    background_->assignColour(colour);
  }
}

void LossesMeterStraight::update(float level, float marker)
{
  if (background_ == nullptr || foreground_ == nullptr)
  {
    return;
  }
  const float s = scale_;
  const float k = static_cast<float>(sideIndex_);
  const float wb = background_->readContentExtent().width;
  // Laid out from the parent's left edge in orientation 0: the row of meters starts there.
  const float rowShift = orientation_ == 0 ? gapTerm(gapX_) + k * frameSize_.width * s : 0.0f;
  // The centre moves as the strip shrinks, so its right end stays put: with wb 100, s 1 and level
  // 0.5 the centre is at 75 and the strip covers 50 to 100.
  foreground_->assignPositionXY((wb - std::rint(wb * level * 0.5f)) * s + rowShift,
                                background_->readPositionY());
  foreground_->assignScaleXY(s * level, s);
  if (marker < 0.0f)
  {
    marker_->assignVisibility(false);
    return;
  }
  // Viewport units per unit of the grandparent's width; it stays 1 when there is no grandparent,
  // view or width to measure.
  float q = 1.0f;
  if (engine::Node* grandparent = parent_.readParent())
  {
    const float grandWidth = grandparent->readContentExtent().width;
    engine::Director* director = engine::Director::readExisting();
    engine::GLView* view = director != nullptr ? director->readView() : nullptr;
    if (view != nullptr && grandWidth > 0.0f)
    {
      q = view->viewportArea().size.width / grandWidth;
    }
  }
  // Dividing by q keeps the marker equally thick in the viewport: with secondScale_ 1 and q 2 it
  // is 2 units wide.
  const float mw = q > 0.0f ? secondScale_ * 4.0f / q : secondScale_ * 4.0f;
  marker_->assignVisibility(true);
  marker_->assignContentExtent(engine::Extent2F(mw, foreground_->readContentExtent().height * s));
  // Taking mw off the travel keeps the left-anchored marker inside the bar: with wb 100, mw 4 and
  // s 1, a marker of 0 starts at 96 and a marker of 1 at 0.
  marker_->assignPositionXY(std::rint((1.0f - marker) * (wb - mw) * s) + rowShift,
                            foreground_->readPositionY());
}

} // namespace gameui
