/*
 * Sorts a hex into front, flank or rear by comparing cosines, without working out the angle
 * itself.
 */
#include "game/gamerules/FacingArc.h"

#include "game/staticmodel/Hex.h"

#include <cmath>

namespace gamerules
{

int32_t facingArcOf(const staticmodel::Hex& unitHex, const engine::Vector2F& facing,
                    const staticmodel::Hex& other)
{
  const engine::Vector2F from = unitHex.getPosition();
  const engine::Vector2F to = other.getPosition();
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float facingLength = std::sqrt(facing.x * facing.x + facing.y * facing.y);
  // Either zero length would make the division below meaningless.
  if (length <= 0.0f || facingLength <= 0.0f)
  {
    return 0;
  }
  // A small tolerance keeps hexes on an arc's border line in the nearer arc.
  const float cosine = (dx * facing.x + dy * facing.y) / (length * facingLength);
  if (cosine >= 0.5f - 1e-4f)
  {
    return 0;
  }
  // At exactly 120 degrees the cosine is -0.5, above the limit of -0.5001, so the hex counts as
  // flank.
  return cosine <= -0.5f - 1e-4f ? 2 : 1;
}

} // namespace gamerules
