#pragma once
// The battle screen's one pulsing value, shared by the hex highlights and the pulsing buttons: the
// screen advances it every frame, its readers take the value (an opacity).

namespace gameui
{

struct PulseValue
{
  float phase = 0.0f;
  float value = 0.0f;
};

} // namespace gameui
