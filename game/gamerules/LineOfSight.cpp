/*
 * Answers line-of-sight questions hex by hex for a walk along a line, where a true answer from a
 * visit ends the walk. StandardLineOfSightRule::begin() hands out a FirstHillFinder when hills
 * could matter, and that finder can hand on its ReverseHillFinder through nextFinder(). Once they
 * have run, finish() turns the hexes they found into a hill line across the sight line, and the
 * later visits test blockers, height and that hill line. Each begin() resets the state of the
 * previous query, so it must come before the visits. LineOfSightTrace judges nothing and just
 * records the hexes.
 */
#include "game/gamerules/LineOfSight.h"

#include "game/components/SightBlockComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gamerules
{

namespace
{

// A hex without secondary terrain counts as open ground.
bool isWoodsOrImpassable(const staticmodel::Hex& hex)
{
  const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain();
  return secondary != nullptr && secondary->isWoodsOrImpassable();
}

bool terrainBlocksSight(const staticmodel::Hex& hex)
{
  const staticmodel::HexTerrainSpec* terrain = hex.getTerrain();
  return terrain != nullptr && terrain->blocksLineOfSight();
}

engine::Vector2F plus(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return {a.x + b.x, a.y + b.y};
}

engine::Vector2F minus(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return {a.x - b.x, a.y - b.y};
}

engine::Vector2F scaled(const engine::Vector2F& v, float s)
{
  return {v.x * s, v.y * s};
}

engine::Vector2F unitFrom(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return minus(b, a).unitCopy();
}

// The foot of the perpendicular from c onto the line through a and b.
engine::Vector2F projectOntoLine(const engine::Vector2F& a, const engine::Vector2F& b,
                                 const engine::Vector2F& c)
{
  // The dot product with the unit vector is the distance along the line. With a (0,0), b (10,0)
  // and c (3,2) it is 3, so the foot is (3,0).
  const engine::Vector2F u = unitFrom(a, b);
  return plus(a, scaled(u, minus(c, a).dotWith(u)));
}

// The sideOfLine() answer for the viewer's side of the hill line, which finish() orients to match.
constexpr int32_t LEFT = 1;

} // namespace

// ---- Reverse hill finder ----

ReverseHillFinder::ReverseHillFinder(const staticmodel::World& world) : world_(&world)
{
}

LineOfSightRule* ReverseHillFinder::begin(int32_t from, int32_t to)
{
  to_ = to;
  const staticmodel::Hex* a = world_->hexAt(from);
  const staticmodel::Hex* b = world_->hexAt(to);
  // An end off the map counts as elevation 0. Ground above the lower of the two ends is what both
  // hill finders treat as hill.
  lowest_ = std::min(a != nullptr ? a->getElevation() : 0, b != nullptr ? b->getElevation() : 0);
  climbing_ = false;
  resultHex_ = -1;
  leftMap_ = false;
  previousHex_ = -1;
  return nullptr;
}

// Hexes before to_ merely update previousHex_, because climbing_ is still false there. From to_
// onwards the walk follows the high ground and stops at the first low hex, with the hex before it
// as the result. If to_ itself is low, the result is the hex before to_.
bool ReverseHillFinder::visitHex(int32_t hex)
{
  bool stop = false;
  const staticmodel::Hex* h = world_->hexAt(hex);
  if (hex == to_ && h != nullptr)
  {
    if (h->getElevation() <= lowest_)
    {
      resultHex_ = previousHex_;
      stop = true;
    }
    else
    {
      climbing_ = true;
    }
  }
  else if (h == nullptr)
  {
    resultHex_ = previousHex_;
    // Leaving the map records the last hex but does not stop the walk; finish() later uses the
    // flag to shift the hill line.
    leftMap_ = true;
  }
  else if (climbing_ && h->getElevation() <= lowest_)
  {
    resultHex_ = previousHex_;
    stop = true;
  }
  previousHex_ = hex;
  return stop;
}

bool ReverseHillFinder::pairKeepsClimbing(bool lowA, bool highB, bool openA, bool openB) const
{
  // Works out to true when one hex is high and the other is not open, so woods on the low side
  // keep the high ground going. High A beside low open B gives false, while high A beside low
  // wooded B gives true.
  const bool coveredLow = lowA || openB;
  return (openA || !coveredLow) ? !coveredLow : highB;
}

bool ReverseHillFinder::visitHexPair(int32_t a, int32_t b)
{
  const staticmodel::Hex* ha = world_->hexAt(a);
  const staticmodel::Hex* hb = world_->hexAt(b);
  // A hex that is missing counts as low and not open, so a high partner alone can carry the climb.
  const bool lowA = ha == nullptr || ha->getElevation() <= lowest_;
  const bool highB = hb != nullptr && hb->getElevation() > lowest_;
  const bool openA = ha != nullptr && !isWoodsOrImpassable(*ha);
  const bool openB = hb != nullptr && !isWoodsOrImpassable(*hb);
  bool stop = false;
  if (a == to_ || b == to_)
  {
    if ((!lowA && highB) || pairKeepsClimbing(lowA, highB, openA, openB))
    {
      climbing_ = true;
    }
    else
    {
      resultHex_ = previousHex_;
      stop = true;
    }
  }
  else if (a < 0 || b < 0)
  {
    resultHex_ = previousHex_;
    leftMap_ = true;
  }
  else if (climbing_ && !(!lowA && highB) && !pairKeepsClimbing(lowA, highB, openA, openB))
  {
    resultHex_ = previousHex_;
    stop = true;
  }
  // A pair is remembered by its first hex, which therefore becomes the result if the next step
  // ends the climb.
  previousHex_ = a;
  return stop;
}

// ---- First hill finder ----

FirstHillFinder::FirstHillFinder(const staticmodel::World& world, const std::set<int32_t>& softBlockers)
    : world_(&world), reverse_(world), softBlockers_(&softBlockers)
{
}

LineOfSightRule* FirstHillFinder::begin(int32_t from, int32_t to)
{
  from_ = from;
  to_ = to;
  const staticmodel::Hex* a = world_->hexAt(from);
  const staticmodel::Hex* b = world_->hexAt(to);
  fromElevation_ = a != nullptr ? a->getElevation() : 0;
  const int32_t toElevation = b != nullptr ? b->getElevation() : 0;
  lowest_ = std::min(fromElevation_, toElevation);
  // The first level that overtops both ends: ends at 1 and 3 give 4.
  above_ = std::max(fromElevation_, toElevation) + 1;
  highestSeen_ = lowest_;
  firstHill_ = -1;
  lastHill_ = -1;
  seen_ = false;
  leftMap_ = false;
  reverseMade_ = false;
  return nullptr;
}

bool FirstHillFinder::isOpen(const staticmodel::Hex& hex) const
{
  // A soft blocker in a dip below the lower end does not close its hex.
  return !isWoodsOrImpassable(hex) &&
         !(softBlockers_->contains(hex.getIndex()) && hex.getElevation() >= lowest_);
}

// Sets both ends of the stretch to one hex. If no hex has been seen yet, the line rises from its
// very first step, so the stretch may reach back behind the viewer, and the reverse finder is
// marked as made to search there.
void FirstHillFinder::foundFirstHill(int32_t h, int32_t e)
{
  if (seen_)
  {
    firstHill_ = h;
    lastHill_ = h;
    return;
  }
  // The line starts on the hill: when the viewer stands higher still, the hill is its own hex.
  const int32_t hill = e < fromElevation_ ? from_ : h;
  firstHill_ = hill;
  lastHill_ = hill;
  reverseMade_ = true;
}

bool FirstHillFinder::visitHex(int32_t hex)
{
  if (hex == to_ && firstHill_ < 0)
  {
    return true;
  }
  const staticmodel::Hex* h = world_->hexAt(hex);
  if (h == nullptr)
  {
    leftMap_ = true;
    return false;
  }
  const int32_t e = h->getElevation();
  bool stop = false;
  // Once a stretch has begun, high hexes extend it and the first low hex ends it, so a second hill
  // farther on is not looked at.
  if (firstHill_ >= 0)
  {
    if (e > lowest_)
    {
      lastHill_ = hex;
      highestSeen_ = std::max(highestSeen_, e);
    }
    else
    {
      // The line is back on low ground.
      stop = true;
    }
  }
  else if (e > lowest_)
  {
    foundFirstHill(hex, e);
  }
  seen_ = true;
  return stop;
}

bool FirstHillFinder::visitHexPair(int32_t a, int32_t b)
{
  if ((a == to_ || b == to_) && firstHill_ < 0)
  {
    return true;
  }
  if (a < 0 && b < 0)
  {
    leftMap_ = true;
    return false;
  }
  // With one side of the border off the map, the remaining hex decides alone.
  if (a < 0)
  {
    return visitHex(b);
  }
  if (b < 0)
  {
    return visitHex(a);
  }
  const staticmodel::Hex* ha = world_->hexAt(a);
  const staticmodel::Hex* hb = world_->hexAt(b);
  if (ha == nullptr || hb == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Hexes should not be null: %d, %d", a, b);
    return true;
  }
  const bool lowA = ha->getElevation() <= lowest_;
  const bool lowB = hb->getElevation() <= lowest_;
  bool stop = false;
  if (lowA || lowB)
  {
    // Clear means that every low hex of the pair is open. A low open hex beside a high one lets
    // the line pass, whereas a low wooded hex there makes the pair count as hill.
    const bool clear = (lowA || isOpen(*hb)) && (lowB || isOpen(*ha));
    if (firstHill_ >= 0)
    {
      if (clear)
      {
        stop = true;
      }
      else
      {
        lastHill_ = a;
      }
    }
    else if (!clear)
    {
      foundFirstHill(a, std::max(ha->getElevation(), hb->getElevation()));
    }
  }
  else if (firstHill_ >= 0)
  {
    lastHill_ = a;
  }
  else
  {
    foundFirstHill(a, std::max(ha->getElevation(), hb->getElevation()));
  }
  seen_ = true;
  return stop;
}

LineOfSightRule* FirstHillFinder::nextFinder()
{
  // A stretch whose highestSeen_ is level with the higher end still qualifies: with ends at 1 and
  // 3, a value of 3 passes and 4 does not.
  return reverseMade_ && highestSeen_ < above_ ? &reverse_ : nullptr;
}

// ---- Standard rule ----

StandardLineOfSightRule::StandardLineOfSightRule(const staticmodel::World& world,
                                                 const state::EntityManager& entityManager,
                                                 const logic::PositionInfo& positionInfo,
                                                 bool includeSoftBlockers)
    : LineOfSightRule(true), world_(&world), positionInfo_(&positionInfo)
{
  // The hexes are copied once here, so a blocker that moves afterwards calls for a new rule.
  // Entities without a hex on the map are passed over.
  for (const auto& [id, component] : entityManager.componentMap(components::SightBlock))
  {
    const int32_t hex = positionInfo.hexIndexOfEntity(id);
    if (hex < 0)
    {
      continue;
    }
    if (static_cast<const components::SightBlockComponent&>(*component).blocksSight)
    {
      hardBlockers_.insert(hex);
    }
    else if (includeSoftBlockers)
    {
      softBlockers_.insert(hex);
    }
  }
}

StandardLineOfSightRule::~StandardLineOfSightRule() = default;

// Returns null when no hill search is needed, leaving the hill line inactive. finish()
// dereferences hillFinder_ without a check, so it belongs after a begin() that returned a finder.
LineOfSightRule* StandardLineOfSightRule::begin(int32_t from, int32_t to)
{
  from_ = from;
  to_ = to;
  hillLineActive_ = false;
  targetHidden_ = false;
  const staticmodel::Hex* a = world_->hexAt(from);
  const staticmodel::Hex* b = world_->hexAt(to);
  if (a == nullptr || b == nullptr)
  {
    return nullptr;
  }
  lowest_ = std::min(a->getElevation(), b->getElevation());
  above_ = std::max(a->getElevation(), b->getElevation()) + 1;
  const int32_t highest = world_->highestElevation();
  if (a->getElevation() >= highest && b->getElevation() >= highest)
  {
    // No hill can stand between two hexes at the map's highest level.
    return nullptr;
  }
  direction_ = unitFrom(a->getPosition(), b->getPosition());
  // The finder is made once and reused by later queries. It keeps a pointer to softBlockers_, so
  // that set must stay at its address for as long as the rule lives.
  if (!hillFinder_)
  {
    hillFinder_ = std::make_unique<FirstHillFinder>(*world_, softBlockers_);
  }
  return hillFinder_.get();
}

bool StandardLineOfSightRule::blocksOnItsOwn(const staticmodel::Hex& hex) const
{
  const int32_t index = hex.getIndex();
  return terrainBlocksSight(hex) || isWoodsOrImpassable(hex) || hardBlockers_.contains(index) ||
         (softBlockers_.contains(index) && hex.getElevation() >= lowest_);
}

bool StandardLineOfSightRule::aheadOfHillLine(const staticmodel::Hex& hex) const
{
  // The hex is tested one unit farther from the viewer, so one lying just short of the hill line
  // already counts as beyond it.
  return sideOfLine(hillLineStart_, hillLineEnd_, plus(hex.getPosition(), direction_)) == LEFT;
}

bool StandardLineOfSightRule::visitHex(int32_t hex)
{
  const staticmodel::Hex* h = world_->hexAt(hex);
  if (h == nullptr)
  {
    return true;
  }
  if (hex == to_)
  {
    // The walk ends at the target whether it is seen or not; targetHidden_ carries the difference.
    if (hillLineActive_ && !aheadOfHillLine(*h))
    {
      targetHidden_ = true;
    }
    return true;
  }
  if (blocksOnItsOwn(*h))
  {
    return true;
  }
  if (!hillLineActive_)
  {
    return false;
  }
  // Height is tested here just when a hill line is active; without one, a single hex is stopped by
  // its own terrain or blockers alone.
  return !aheadOfHillLine(*h) || h->getElevation() >= above_;
}

// The line runs between two hexes, so it is blocked if both of them block; one free side is enough
// to see through.
bool StandardLineOfSightRule::visitHexPair(int32_t a, int32_t b)
{
  if (a == to_ || b == to_)
  {
    return true;
  }
  // Beyond the hill line, or (without one) above both ends.
  const auto blockedByHeight = [this](const staticmodel::Hex& hex)
  { return hillLineActive_ ? !aheadOfHillLine(hex) : hex.getElevation() >= above_; };
  const staticmodel::Hex* ha = world_->hexAt(a);
  const bool aBlocked = ha == nullptr || blocksOnItsOwn(*ha) || blockedByHeight(*ha);
  const staticmodel::Hex* hb = world_->hexAt(b);
  if (hb == nullptr || blocksOnItsOwn(*hb))
  {
    return aBlocked;
  }
  return aBlocked && blockedByHeight(*hb);
}

void StandardLineOfSightRule::finish()
{
  const ReverseHillFinder* reverse =
      hillFinder_->nextFinder() != nullptr ? hillFinder_->reverseFinder() : nullptr;
  // Without any hill the anchor is -1 and no hill line is drawn.
  const int32_t anchor = reverse != nullptr ? reverse->resultHex() : hillFinder_->firstHill();
  const staticmodel::Hex* anchorHex = world_->hexAt(anchor);
  if (anchorHex == nullptr)
  {
    return;
  }
  const staticmodel::Hex* lastHex = world_->hexAt(hillFinder_->lastHill());
  if (lastHex == nullptr)
  {
    lastHex = anchorHex;
  }
  const engine::Vector2F a = world_->hexAt(from_)->getPosition();
  const engine::Vector2F b = world_->hexAt(to_)->getPosition();
  const engine::Vector2F p = projectOntoLine(a, b, anchorHex->getPosition());
  const engine::Vector2F q = projectOntoLine(a, b, lastHex->getPosition());
  // The crest is put midway between the two feet: feet at 2 and 4 along the line give 3.
  engine::Vector2F p1 = scaled(plus(p, q), 0.5f);
  if (hillFinder_->leftMap())
  {
    // The stretch was cut off by the map edge on the far side, so the crest moves one hex width
    // towards the target. The branch below does the same towards the viewer.
    p1 = plus(p1, scaled(unitFrom(a, b), HEX_WIDTH));
  }
  else if (reverse != nullptr && reverse->leftMap())
  {
    p1 = plus(p1, scaled(unitFrom(b, a), HEX_WIDTH));
  }
  // A crest exactly on the viewer would put the viewer on the hill line instead of to its left,
  // and the line would then stay inactive. A small step forwards avoids that.
  if (p1.distanceBetween(a) < 0.001f)
  {
    direction_ = unitFrom(a, b);
    p1 = plus(p1, scaled(direction_, 0.1f));
  }
  else if (p1.distanceBetween(b) < 0.001f)
  {
    p1 = minus(p1, scaled(direction_, 0.1f));
  }
  // The direction from target to viewer, turned by three quarters of a circle, is at right angles
  // to the sight line and has the viewer on its left.
  const float angle =
      std::atan2(a.y - b.y, a.x - b.x) + std::numbers::pi_v<float> / 2.0f + std::numbers::pi_v<float>;
  hillLineStart_ = p1;
  hillLineEnd_ = plus(p1, scaled(vectorFromAngle(angle), 0.8f));
  // A crest behind the viewer hides nothing ahead, so the hill line is dropped when the viewer is
  // not on its left.
  hillLineActive_ = sideOfLine(hillLineStart_, hillLineEnd_, a) == LEFT;
}

// ---- Trace ----

LineOfSightRule* LineOfSightTrace::begin(int32_t from, int32_t to)
{
  from_ = from;
  to_ = to;
  hexes_.clear();
  hexes_.push_back(from);
  return nullptr;
}

bool LineOfSightTrace::visitHex(int32_t hex)
{
  hexes_.push_back(hex);
  return hex == to_;
}

bool LineOfSightTrace::visitHexPair(int32_t a, int32_t b)
{
  // Both hexes are recorded as given, with no check that they lie on the map.
  hexes_.push_back(a);
  hexes_.push_back(b);
  return a == to_ || b == to_;
}

} // namespace gamerules
