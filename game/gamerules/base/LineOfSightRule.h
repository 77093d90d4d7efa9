// What a line-of-sight walk asks about each hex it passes: the walk over the hex grid decides which
// hexes lie on the line, a rule decides whether they stop it and whether the line is blocked.
#pragma once

#include <cstdint>

namespace gamerules
{

class LineOfSightRule
{
public:
  // Resets the rule for a trace from start to target. May return a rule (owned by this one) that the
  // walk runs first over the same line from start to target, or null.
  virtual LineOfSightRule* begin(int32_t start, int32_t target) = 0;
  // One hex on the line (-1 when the walk left the map); true stops the walk.
  virtual bool visitHex(int32_t hex) = 0;
  // The two hexes flanking a line that runs exactly along hex borders: the one clockwise of the line
  // and the one anticlockwise of it (-1 when missing); true stops the walk.
  virtual bool visitHexPair(int32_t clockwiseHex, int32_t anticlockwiseHex) = 0;
  // Asked of a preliminary rule after its pass: a rule for a pass from target back to start, or null.
  virtual LineOfSightRule* nextFinder() = 0;
  // Called on the rule whose begin returned a preliminary rule, after the preliminary passes.
  virtual void finish() = 0;
  // Asked when a single-hex visit stopped the walk after the target was seen.
  virtual bool targetHidden() = 0;

  // True for the standard visibility rule and the rules derived from it: for them the walk runs from
  // the higher end (on equal elevations from the larger hex index), so that the answer does not
  // depend on who looks at whom.
  bool ordersEndsByElevation() const { return ordersEndsByElevation_; }

protected:
  explicit LineOfSightRule(bool ordersEndsByElevation = false) : ordersEndsByElevation_(ordersEndsByElevation)
  {
  }
  LineOfSightRule(const LineOfSightRule&) = default;
  LineOfSightRule& operator=(const LineOfSightRule&) = default;
  // Walks never own a rule; nobody deletes one through this base.
  ~LineOfSightRule() = default;

private:
  bool ordersEndsByElevation_;
};

} // namespace gamerules
