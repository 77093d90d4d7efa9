/*
 * Draws a rectangular frame out of separate image views, four corners that keep their size and
 * four edges stretched between them. The pieces are looked up by a base name and a number, and
 * they stay in the scene while this class only positions them. A border is complete or empty: if a
 * piece cannot be found or copied, valid stays false and the other methods do nothing.
 */
#include "game/wincontrollers/ImageBorder.h"

#include "engine/scene/Node.h"
#include "engine/widgets/ImageView.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"

namespace wincontrollers
{

ImageBorder::ImageBorder(engine::Node* root, const std::string& baseName)
{
  for (std::size_t i = 0; i < pieces.size(); ++i)
  {
    const std::string name = baseName + std::to_string(i);
    pieces[i] = menuui::findNamedImageView(root, name);
    if (pieces[i] == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Missing ImageView: '%s'", name.c_str());
      // Drops the pieces found so far as well, so that no half frame is ever placed; valid is
      // still false here.
      pieces = {};
      return;
    }
    // Positions then mean a piece's lower left corner, which the sums in placeAround rely on.
    pieces[i]->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  }
  valid = true;
}

void ImageBorder::setVisible(bool visible)
{
  if (!valid)
  {
    return;
  }
  for (engine::ui::ImageView* piece : pieces)
  {
    piece->assignVisibility(visible);
  }
}

void ImageBorder::placeAround(float x, float y, float w, float h)
{
  if (!valid)
  {
    return;
  }
  // Pieces 0 to 2 form the top from left to right, 3 and 4 the sides, 5 to 7 the bottom. Only
  // piece 0 is measured, so the corners must share one size. With corners of 8 by 8, a frame at
  // (0, 536) of 300 by 58 puts the top left corner at (0, 586) and makes the horizontal edges 284
  // wide and the sides 42 high.
  const engine::Extent2F corner = pieces[0]->readContentExtent();
  const float cw = corner.width;
  const float ch = corner.height;
  const float innerWidth = w - 2.0f * cw;
  const float innerHeight = h - 2.0f * ch;
  pieces[5]->assignPositionXY(x, y);
  pieces[7]->assignPositionXY(x + w - cw, y);
  pieces[0]->assignPositionXY(x, y + h - ch);
  pieces[2]->assignPositionXY(x + w - cw, y + h - ch);
  pieces[6]->assignPositionXY(x + cw, y);
  pieces[6]->assignContentExtent(engine::Extent2F(innerWidth, ch));
  pieces[3]->assignPositionXY(x, y + ch);
  pieces[3]->assignContentExtent(engine::Extent2F(cw, innerHeight));
  pieces[4]->assignPositionXY(x + w - cw, y + ch);
  pieces[4]->assignContentExtent(engine::Extent2F(cw, innerHeight));
  pieces[1]->assignPositionXY(x + cw, y + h - ch);
  pieces[1]->assignContentExtent(engine::Extent2F(innerWidth, ch));
}

void ImageBorder::surround(float x, float y, float w, float h)
{
  if (!valid)
  {
    return;
  }
  // The given rectangle is the inside here, so it is grown by the edges' thickness: with edges of
  // 8, (100, 50) of 200 by 80 becomes (92, 42) of 216 by 96.
  const float left = pieces[3]->readContentExtent().width;
  const float right = pieces[4]->readContentExtent().width;
  const float bottom = pieces[6]->readContentExtent().height;
  const float top = pieces[1]->readContentExtent().height;
  placeAround(x - left, y - bottom, w + left + right, h + bottom + top);
}

void ImageBorder::moveTo(engine::Node* parent)
{
  if (!valid || parent == nullptr)
  {
    return;
  }
  for (engine::ui::ImageView* piece : pieces)
  {
    // The extra reference keeps the piece alive between leaving its old parent and joining the new
    // one; it is dropped only once the new parent holds the piece.
    piece->addReference();
    piece->detachFromParentWithCleanup(false);
    parent->attachChild(piece);
    piece->dropReference();
  }
}

std::unique_ptr<ImageBorder> ImageBorder::clone() const
{
  std::unique_ptr<ImageBorder> copy(new ImageBorder());
  if (!valid)
  {
    return copy;
  }
  engine::Node* parent = pieces[0]->readParent();
  for (std::size_t i = 0; i < pieces.size(); ++i)
  {
    auto* piece = dynamic_cast<engine::ui::ImageView*>(pieces[i]->duplicate());
    if (piece == nullptr)
    {
      return std::unique_ptr<ImageBorder>(new ImageBorder());
    }
    if (parent != nullptr)
    {
      parent->attachChild(piece);
    }
    copy->pieces[i] = piece;
  }
  copy->valid = true;
  return copy;
}

} // namespace wincontrollers
