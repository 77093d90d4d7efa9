/*
 * Measures a text as drawn and scales both axes down by one factor.
 */
#include "game/gameui/TextFit.h"

#include "engine/widgets/Text.h"

namespace gameui
{

bool shrinkTextToWidth(engine::ui::Text& text, float room)
{
  const float width = text.readContentExtent().width * text.readScaleX();
  if (room <= 0.0f || width <= room)
  {
    return false;
  }
  // 200 wide in 150 gives 0.75.
  const float shrink = room / width;
  text.assignScaleX(text.readScaleX() * shrink);
  text.assignScaleY(text.readScaleY() * shrink);
  return true;
}

} // namespace gameui
