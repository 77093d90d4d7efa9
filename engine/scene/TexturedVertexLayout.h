// The vertex layout every node drawing the engine's textured vertices shares.
#pragma once

namespace engine::backend
{
class ProgramState;
}

namespace engine
{

// Describes the engine's textured vertex (position, colour, texture coordinate; 24 bytes) to the
// program state's vertex layout.
void describeTexturedVertexLayout(backend::ProgramState* state);

} // namespace engine
