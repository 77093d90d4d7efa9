#pragma once
// The kinds of unit on the field, one entity per kind and side, in byte order of the kinds' names:
// what the unit-information window steps through and where the battle screen finds a side's first unit.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace state
{
class EntityManager;
}

namespace wincontrollers
{

class UnitRoster
{
public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  // The units of side entity `side` against those of every other side, as the store holds them now.
  UnitRoster(uint32_t side, const state::EntityManager& entities);

  // The next (previous) kind's entity on the list of x's kind, wrapping at the ends; x itself when its
  // kind is on neither list or the list is empty.
  uint32_t next(uint32_t x) const;
  uint32_t previous(uint32_t x) const;
  uint32_t firstOwnUnit() const { return ownUnits.empty() ? kNone : ownUnits.front(); }
  uint32_t firstOtherUnit() const { return otherUnits.empty() ? kNone : otherUnits.front(); }

private:
  uint32_t step(uint32_t x, bool forward) const;

  const state::EntityManager& entityManager;
  std::vector<uint32_t> ownUnits;
  std::vector<uint32_t> otherUnits;
  std::unordered_map<std::string, uint32_t> ownByName;
  std::unordered_map<std::string, uint32_t> otherByName;
};

} // namespace wincontrollers
