// The line-of-sight rules that the grid's line walk asks about each hex: the standard visibility rule
// with terrain, sight blockers and hills, the two hill finders it runs over the line first, and a
// trace that records the hexes a line passes.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "game/gamerules/base/LineOfSightRule.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Hex;
class World;
} // namespace staticmodel

namespace logic
{
class PositionInfo;
}

namespace gamerules
{

// Walked from the far end of a line back towards (and past) its start: finds where the ground the
// line climbs from ends.
class ReverseHillFinder : public LineOfSightRule
{
public:
  explicit ReverseHillFinder(const staticmodel::World& world);

  LineOfSightRule* begin(int32_t from, int32_t to) override;
  bool visitHex(int32_t hex) override;
  bool visitHexPair(int32_t a, int32_t b) override;
  LineOfSightRule* nextFinder() override { return nullptr; }
  void finish() override {}
  bool targetHidden() override { return false; }

  int32_t resultHex() const { return resultHex_; }
  bool leftMap() const { return leftMap_; }

private:
  // Whether the pair lets the line go on climbing, for pairs that are not both high.
  bool pairKeepsClimbing(bool lowA, bool highB, bool openA, bool openB) const;

  const staticmodel::World* world_;
  bool climbing_ = false;
  int32_t to_ = -1;
  int32_t previousHex_ = -1;
  int32_t lowest_ = 0;
  int32_t resultHex_ = -1;
  bool leftMap_ = false;
};

// Walked from the start of a line: finds the first and the last hex of the first stretch of ground
// that rises above the lower end.
class FirstHillFinder : public LineOfSightRule
{
public:
  FirstHillFinder(const staticmodel::World& world, const std::set<int32_t>& softBlockers);

  LineOfSightRule* begin(int32_t from, int32_t to) override;
  bool visitHex(int32_t hex) override;
  bool visitHexPair(int32_t a, int32_t b) override;
  // The reverse finder, when one was made and no hill reached the higher end's level.
  LineOfSightRule* nextFinder() override;
  void finish() override {}
  bool targetHidden() override { return false; }

  int32_t firstHill() const { return firstHill_; }
  int32_t lastHill() const { return lastHill_; }
  bool leftMap() const { return leftMap_; }
  // The reverse finder of the last trace; null when none was made.
  const ReverseHillFinder* reverseFinder() const { return reverseMade_ ? &reverse_ : nullptr; }

private:
  // The first hill is h; elevation e decides whether the from hex stands in for it.
  void foundFirstHill(int32_t h, int32_t e);
  // Not woods or impassable, and not a soft blocker at or above the lower end.
  bool isOpen(const staticmodel::Hex& hex) const;

  const staticmodel::World* world_;
  int32_t firstHill_ = -1;
  int32_t lastHill_ = -1;
  bool leftMap_ = false;
  int32_t from_ = -1;
  int32_t to_ = -1;
  int32_t lowest_ = 0;
  int32_t above_ = 0;
  int32_t fromElevation_ = 0;
  int32_t highestSeen_ = 0;
  // Kept by value and only marked made or discarded, so that a walk allocates nothing.
  ReverseHillFinder reverse_;
  bool reverseMade_ = false;
  const std::set<int32_t>* softBlockers_;
  bool seen_ = false;
};

// Whether two hexes see each other: terrain that blocks sight, woods and impassable ground, sight
// blockers and hills between the two ends. Built for one state of the entity store and reusable for
// many queries.
class StandardLineOfSightRule : public LineOfSightRule
{
public:
  // Collects the blocker hexes of every entity with a SightBlock standing on the map: blocking ones
  // always, the others only when includeSoftBlockers is set.
  StandardLineOfSightRule(const staticmodel::World& world, const state::EntityManager& entityManager,
                          const logic::PositionInfo& positionInfo, bool includeSoftBlockers);
  ~StandardLineOfSightRule();
  StandardLineOfSightRule(const StandardLineOfSightRule&) = delete;
  StandardLineOfSightRule& operator=(const StandardLineOfSightRule&) = delete;

  LineOfSightRule* begin(int32_t from, int32_t to) override;
  bool visitHex(int32_t hex) override;
  bool visitHexPair(int32_t a, int32_t b) override;
  LineOfSightRule* nextFinder() override { return nullptr; }
  // Builds the hill line from what the hill finders found.
  void finish() override;
  bool targetHidden() override { return targetHidden_; }

  const std::set<int32_t>& softBlockers() const { return softBlockers_; }
  const std::set<int32_t>& hardBlockers() const { return hardBlockers_; }

private:
  // Terrain, woods, impassable ground or a blocker that stops the line whatever the hills.
  bool blocksOnItsOwn(const staticmodel::Hex& hex) const;
  // Left of the hill line when moved one unit along the line.
  bool aheadOfHillLine(const staticmodel::Hex& hex) const;

  const staticmodel::World* world_;
  const logic::PositionInfo* positionInfo_;
  std::set<int32_t> softBlockers_;
  std::set<int32_t> hardBlockers_;
  int32_t from_ = -1;
  int32_t to_ = -1;
  bool hillLineActive_ = false;
  bool targetHidden_ = false;
  engine::Vector2F hillLineStart_;
  engine::Vector2F hillLineEnd_;
  int32_t lowest_ = 0;
  int32_t above_ = 0;
  std::unique_ptr<FirstHillFinder> hillFinder_;
  engine::Vector2F direction_;
};

// Records every hex a line passes, the start first; used to list the hexes a shot crosses.
class LineOfSightTrace : public LineOfSightRule
{
public:
  LineOfSightTrace() = default;

  LineOfSightRule* begin(int32_t from, int32_t to) override;
  bool visitHex(int32_t hex) override;
  bool visitHexPair(int32_t a, int32_t b) override;
  LineOfSightRule* nextFinder() override { return nullptr; }
  void finish() override {}
  bool targetHidden() override { return false; }

  const std::vector<int32_t>& hexes() const { return hexes_; }

private:
  std::vector<int32_t> hexes_;
  int32_t from_ = -1;
  int32_t to_ = -1;
};

} // namespace gamerules
