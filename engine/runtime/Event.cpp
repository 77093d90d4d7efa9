/*
 * Constructs touch events, reserving list space up front so adding touches seldom allocates.
 */
#include "engine/runtime/Event.h"

namespace engine
{

EventTouch::EventTouch() : Event(Touch)
{
  touches.reserve(15);
}

} // namespace engine
