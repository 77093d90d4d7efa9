#pragma once
// One side's losses meter on the battle screen: how much of the side's strength is lost and where its
// loss limit lies. Two kinds exist, a straight bar and an arc cut out of a curved image.

#include "engine/foundation/Colour.h"

namespace staticmodel
{
class SideSpec;
}

namespace gameui
{

class LossesMeter
{
public:
  virtual ~LossesMeter() = default;

  // The side colour.
  virtual void setColour(const engine::ByteRGB& colour) = 0;
  // Shows the side's lost fraction (0 none lost, 1 all) and the loss limit (negative: none shown).
  virtual void update(float lostFraction, float threshold) = 0;
  // The side's definition, when it has one; neither kind uses it.
  virtual void setSideSpec(const staticmodel::SideSpec* spec) { (void)spec; }
};

} // namespace gameui
