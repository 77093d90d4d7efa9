/*
 * Defines the one string object behind the header's extern declaration.
 */
#include "engine/foundation/Colour.h"

namespace engine
{

const std::string EMPTY_STRING;

} // namespace engine
