// What the layout loader's armature node reader does with an armature node: load the data file into
// the store, build the armature named after the file and start its movement.
#pragma once

#include <string>

namespace editor
{

class Armature;

// The file name without its folders (after the last "/" or "\") and without its extension.
std::string armatureNameOfFile(const std::string& path);

// Loads the data file (read once until unloaded), rebuilds the armature from the data named after the
// file, and plays the movement (its own transition, looping as asked), or with autoPlay off shows
// its first frame paused.
void loadArmatureFile(Armature* armature, const std::string& fullPath, const std::string& movementName,
                      bool autoPlay, bool loop);

} // namespace editor
