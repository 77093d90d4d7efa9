/*
 * Builds a program state and leaves it with the node, returning a pointer to it.
 */
#include "engine/scene/NodeProgram.h"

#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Node.h"

#include <new>

namespace engine
{

backend::ProgramState* adoptProgramState(Node* node, backend::Program* program)
{
  if (node == nullptr || program == nullptr)
    return nullptr;
  auto* state = new (std::nothrow) backend::ProgramState(program);
  if (state == nullptr)
    return nullptr;
  node->assignProgramState(state);
  // Gives up the creating reference, so the node's hold keeps it alive.
  state->dropReference();
  return state;
}

} // namespace engine
