#pragma once
// The one check of the links between entities (a child's ParentLink, its parent's ChildLinks slots
// and joined leader) that a scenario's start, a saved game's load and a save all hold to. A link that
// does not agree both ways leaves a unit drawn nowhere and never selectable again, or carried by a
// side that is not its own; such a state is refused before anything trusts its links.

#include <cstdint>
#include <optional>
#include <string>

namespace state
{

class EntityManager;

// The parent whose slot holds the entity, when the entity's ParentLink names one that exists and
// holds it; NO_ENTITY otherwise (no link, a freed leader, or a link that does not hold).
uint32_t holdingParent(const EntityManager& store, uint32_t id);

// A link the check refuses: the unit it concerns and why, in the words of the log.
struct BrokenLink
{
  uint32_t entity;
  std::string why;
};

// The first link that does not agree both ways, walking children then parents in ascending id; none
// when every link holds. A child's parent exists, is neither the child nor carried by it, and holds
// it in exactly one slot; a unit carried in a slot that is not part of the parent's make-up is of
// the parent's side; a leader (other than a transport's passenger) rides in a slot the parent's
// make-up keeps for one and is the one leader the parent names; every existing child a slot holds,
// and the leader a unit names, names that parent back.
std::optional<BrokenLink> firstBrokenLink(const EntityManager& store);

} // namespace state
