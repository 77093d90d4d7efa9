#pragma once

#include <cmath>
// The battle screen's one pulsing value, shared by the hex highlights and the pulsing buttons: the
// screen advances it every frame, its readers take the value (an opacity between 0.4 and 1.0, with a
// period of about 1.4 seconds).

namespace gameui
{

struct PulseValue
{
  float phase = 0.0f;
  float value = 0.0f;

  void advance(float dt)
  {
    phase = phase + dt * -4.488f;
    if (phase < 0.0f)
    {
      phase = static_cast<float>(static_cast<double>(phase) + 6.283185307179586);
    }
    value = 0.7f + 0.3f * std::sin(phase);
  }

  // Full strength, at the top of the wave: a new selection starts its marks bright.
  void reset()
  {
    phase = 1.5707964f;
    value = 1.0f;
  }
};

} // namespace gameui
