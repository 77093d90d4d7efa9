#pragma once
// The one measure of how long a unit's model action lasts that both the rules and the drawing take,
// so that a battle plays the same with or without a window.

#include <cstdint>

namespace state
{
class EntityManager;
}

namespace logic
{

// Seconds of the longest animation of the model action (staticmodel::ModelSpec::Action) over the
// entity's own model and every linked member's, from the models' art information alone; 0 when none
// of them has the action.
float longestActionDuration(const state::EntityManager& entities, uint32_t entity, int32_t action);

} // namespace logic
