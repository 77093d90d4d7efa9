/*
 * Words the nesting refusal, taking its number from the enforced limit.
 */
#include "engine/foundation/JsonNesting.h"

namespace engine
{

std::string jsonNestingRefusal(const std::string& name)
{
  return "'" + name + "' nests deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels";
}

} // namespace engine
