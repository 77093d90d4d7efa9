// The computer player's army in battles where sides build theirs from a template: slots taken
// in random order, pass after pass, until none more fits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace armies
{

class ArmySpec;
class ArmySpecChoice;

// Draws one non-negative number per pass; a seeded source, so that a choice can be repeated.
using ArmyChoiceDraw = std::function<uint32_t()>;

// A new army "Temporary AI choice" of the template within the points limit.
std::unique_ptr<ArmySpecChoice> makeComputerArmyChoice(const ArmySpec& spec, int32_t maxPointsSize,
                                                       const ArmyChoiceDraw& draw);

} // namespace armies
