#pragma once
// The removal of a destroyed unit together with the entities that depend on it: the units carried
// in its non-permanent child slots die with it unless a leader escapes, an emptied transport that
// was to leave the map goes with the unit it last unloaded, and the loss is counted for the side.

#include <cstdint>

namespace scripting
{
class EventManager;
}

namespace state
{

class EntityManager;

// Removes the entity and its dependants, raising EntityWillBeDestroyed and EntityDestroyed (entity,
// attacker) for each, and LeaderSurvived (leader, attacker) for a leader that escapes. Only ranged
// fire sets leadersMaySurvive: then a moving leader in a non-permanent slot is freed instead of
// destroyed. An id without a record is skipped. A chain of links that leads back to an entity whose
// removal is under way is not followed again.
void destroyEntityTree(uint32_t entity, uint32_t attacker, EntityManager& entities,
                       scripting::EventManager& events, bool leadersMaySurvive);

} // namespace state
