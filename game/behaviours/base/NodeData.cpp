/*
 * Defines the virtual destructor through which derived records are deleted.
 */
#include "game/behaviours/base/NodeData.h"

namespace behaviours
{

NodeData::~NodeData() = default;

} // namespace behaviours
