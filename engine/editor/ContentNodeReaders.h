// Registers the readers of content nodes (2D particles, tile maps, armatures, 3D nodes, sprites,
// particles and lights, 3D scene roots and user cameras) with the class factory under their reader
// names; a name registered before keeps its first registration.
#pragma once

namespace editor
{

void registerContentNodeReaders();

} // namespace editor
