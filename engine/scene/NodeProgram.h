// Giving a node a program state of its own for a program.
#pragma once

namespace engine::backend
{
class Program;
class ProgramState;
} // namespace engine::backend

namespace engine
{

class Node;

// Makes a program state for the program and hands it to the node, which holds it; the state, or null
// (and the node unchanged) when there is no program or no state can be made.
backend::ProgramState* adoptProgramState(Node* node, backend::Program* program);

} // namespace engine
