/*
 * Draws one scroll indicator from three sprites: a body stretched to the bar's length and a
 * half-disc cap at each end. followScroll reads the owner's view and content sizes and the content
 * position, then sets length and place; nothing here recomputes them between calls. With auto-hide
 * on, that call also restarts the fade countdown, which stepFrame runs down while no touch holds
 * it.
 */
#include "engine/widgets/ScrollViewBar.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFromBase64.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::ui
{

namespace scrollbar_detail
{
// The upper half of a disc, 12 x 6, white with alpha, flat side at the bottom.
const char* const kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAD1BMVEX///////////////////+Rd1MVAAAABXRSTlMAQIDA/"
    "16yfc8AAAAnSURBVHjaY2BgYGBiZmFhZmIAAyATBJiR2GAeEwscMCEkQFIsSAAAHUAA4SGjoEgAAAAASUVORK5CYII=";
// One opaque white row, 12 x 1.
const char* const kBodyImage = "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///"
                               "+nxBvIAAAAC0lEQVR42mNgQAIAAA0AAaPi+BkAAAAASUVORK5CYII=";
} // namespace scrollbar_detail

ScrollViewBar::ScrollViewBar(ScrollView* ownerView, ScrollView::ScrollAxis axisValue)
    : owner(ownerView), barAxis(axisValue)
{
  assignColourCascading(true);
  assignOpacityCascading(true);
}

ScrollViewBar::~ScrollViewBar() = default;

// Returns null if allocation or prepare fails; in the latter case the creation reference is
// dropped first, so a half-built bar does not leak.
ScrollViewBar* ScrollViewBar::make(ScrollView* ownerView, ScrollView::ScrollAxis axisValue)
{
  auto* bar = new (std::nothrow) ScrollViewBar(ownerView, axisValue);
  if (bar == nullptr)
    return nullptr;
  if (!bar->prepare())
  {
    bar->dropReference();
    return nullptr;
  }
  bar->deferRelease();
  return bar;
}

bool ScrollViewBar::prepare()
{
  if (!ProtectedNode::prepare())
    return false;
  upper = engineutil::makeSpriteFromBase64Cached(scrollbar_detail::kHalfCircleImage, "/__halfCircleImage");
  if (upper == nullptr)
    return false;
  upper->assignAnchor(Vector2F(0.5f, 0.0f));
  attachProtectedChild(upper);
  // Both caps share one image; the negative vertical scale flips this one about its flat side, so
  // it hangs below the body's origin.
  lower = Sprite::makeFromTextureRect(upper->readTexture(), upper->readRect(), upper->isRectRotated());
  if (lower == nullptr)
    return false;
  lower->assignScaleY(-1.0f);
  lower->assignAnchor(Vector2F(0.5f, 0.0f));
  attachProtectedChild(lower);
  bodySprite = engineutil::makeSpriteFromBase64Cached(scrollbar_detail::kBodyImage, "/__bodyImage");
  if (bodySprite == nullptr)
    return false;
  bodySprite->assignAnchor(Vector2F(0.5f, 0.0f));
  attachProtectedChild(bodySprite);
  assignColour(ByteRGB{52, 65, 87});
  followScroll(Vector2F());
  // This must come after followScroll, which with auto-hide on shows the bar and starts the
  // countdown; a new bar starts hidden with nothing left to fade.
  showDrawn(0);
  remaining = 0.0f;
  if (barAxis == ScrollView::ScrollAxis::Horizontal)
    assignRotation(90.0f);
  return true;
}

void ScrollViewBar::enterStage()
{
  ProtectedNode::enterStage();
  // Without the per-frame update stepFrame would not run and a shown bar would never fade.
  startPerFrameUpdate();
}

void ScrollViewBar::assignCornerOffset(const Vector2F& offset)
{
  // endMargin runs along the track and edgeMargin across it, so the offset's components swap roles
  // with the axis. A vertical bar given (5, 20) keeps 20 from the track ends and 5 from the side.
  if (barAxis == ScrollView::ScrollAxis::Vertical)
  {
    endMargin = offset.y;
    edgeMargin = offset.x;
  }
  else
  {
    endMargin = offset.x;
    edgeMargin = offset.y;
  }
}

Vector2F ScrollViewBar::readCornerOffset() const
{
  if (barAxis == ScrollView::ScrollAxis::Vertical)
    return Vector2F(edgeMargin, endMargin);
  return Vector2F(endMargin, edgeMargin);
}

void ScrollViewBar::assignBarWidth(float width)
{
  const float bodyWidth = bodySprite->readContentExtent().width;
  if (bodyWidth <= 0.0f)
    return;
  const float s = width / bodyWidth;
  bodySprite->assignScaleX(s);
  // Caps scale equally in both directions to stay round: width 6 over a body 12 wide gives 0.5, so
  // a cap 6 high becomes 3.
  upper->assignScale(s);
  lower->assignScale(-s);
}

float ScrollViewBar::readBarWidth() const
{
  return bodySprite->readBoundingBox().size.width;
}

void ScrollViewBar::assignAutoHide(bool on)
{
  autoHide = on;
  if (autoHide || touching || remaining > 0.0f)
    showDrawn(0);
  else
    showDrawn(shownOpacity);
}

void ScrollViewBar::showSteadily()
{
  autoHide = false;
  touching = false;
  remaining = 0.0f;
  showDrawn(shownOpacity);
}

void ScrollViewBar::noteTouchBegan()
{
  if (autoHide)
    touching = true;
}

void ScrollViewBar::noteTouchEnded()
{
  if (!autoHide)
    return;
  touching = false;
  // Restarts a full fade only if one was pending; a bar that had already faded out stays hidden
  // after a plain touch.
  if (remaining > 0.0f)
    remaining = fadeTime;
}

void ScrollViewBar::followScroll(const Vector2F& overrun)
{
  if (autoHide)
  {
    remaining = fadeTime;
    showDrawn(shownOpacity);
  }
  float m = 0.0f;
  float v = 0.0f;
  float o = 0.0f;
  float p = 0.0f;
  Layout* content = owner != nullptr ? owner->contentArea() : nullptr;
  if (content != nullptr && barAxis == ScrollView::ScrollAxis::Vertical)
  {
    m = content->readContentExtent().height;
    v = owner->readContentExtent().height;
    o = overrun.y;
    p = -content->readPosition().y;
  }
  else if (content != nullptr && barAxis == ScrollView::ScrollAxis::Horizontal)
  {
    m = content->readContentExtent().width;
    v = owner->readContentExtent().width;
    o = overrun.x;
    p = -content->readPosition().x;
  }
  // Overrun counts twentyfold, so the bar visibly shrinks when content is pulled past its bounds.
  // With view 200, content 800 and end margin 20 the length is 200 / 800 * 160 = 40; an overrun of
  // 10 makes it 200 / 1000 * 160 = 32.
  const float d = o != 0.0f ? m + std::fabs(o) * 20.0f : m;
  // An empty view has nothing to show; a zero divisor would put a non-number into the sprites.
  length = d > 0.0f ? v / d * std::fabs(v - 2.0f * endMargin) : 0.0f;
  float range = m - v;
  if (o != 0.0f)
    range += std::fabs(o);
  // Content exactly as long as the view leaves no range to divide by. Otherwise, in the same
  // example, a content position of -300 gives 300 / 600 = 0.5 and an offset of 20 + 120 * 0.5 =
  // 80.
  const float ratio = range == 0.0f ? 0.0f : std::clamp(p / range, 0.0f, 1.0f);
  const float offset = endMargin + (v - length - 2.0f * endMargin) * ratio;
  const float rectHeight = bodySprite->readRect().size.height;
  if (rectHeight > 0.0f)
    bodySprite->assignScaleY(length / rectHeight);
  // The cap is moved to the body's new end, not stretched with it, so it keeps its shape.
  upper->assignPositionY(bodySprite->readPositionY() + length);
  if (barAxis == ScrollView::ScrollAxis::Horizontal)
    assignPosition(Vector2F(offset, edgeMargin));
  else if (owner != nullptr)
    assignPosition(Vector2F(owner->readContentExtent().width - edgeMargin, offset));
}

void ScrollViewBar::stepFrame(float dt)
{
  if (!autoHide || remaining <= 0.0f || touching)
    return;
  remaining -= dt;
  if (remaining <= fadeTime)
  {
    // Clamped before the cast, because converting a negative float to an unsigned byte is
    // undefined. The fade is linear: 0.25 left of 1 second at a shown opacity of 100 draws 25.
    remaining = std::max(remaining, 0.0f);
    const float share = fadeTime > 0.0f ? remaining / fadeTime : 0.0f;
    showDrawn(static_cast<std::uint8_t>(share * static_cast<float>(shownOpacity)));
  }
}

} // namespace engine::ui
