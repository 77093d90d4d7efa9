/*
 * Turns a data file path into a playing or paused armature: the store loads the file, the armature
 * is rebuilt under the name taken from the path, and its animation is started.
 */
#include "engine/editor/armature/ArmatureFileLoading.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureDataManager.h"

namespace editor
{

std::string armatureNameOfFile(const std::string& path)
{
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot inside a folder name is no extension: "a.b/hero" gives "hero", and "x/hero.v2.json"
  // gives "hero.v2".
  const std::size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
  return path.substr(start, end - start);
}

void loadArmatureFile(Armature* armature, const std::string& fullPath, const std::string& movementName,
                      bool autoPlay, bool loop)
{
  if (armature == nullptr)
    return;
  if (ArmatureDataManager* manager = ArmatureDataManager::singleton())
    manager->loadFile(fullPath);
  armature->prepareWithName(armatureNameOfFile(fullPath));
  ArmatureAnimation* player = armature->readAnimation();
  if (!autoPlay)
  {
    player->playMovement(movementName, -1, -1);
    // Acts on the movement just started, so playMovement has to come first.
    player->jumpAndPause(0);
    return;
  }
  player->playMovement(movementName, -1, loop ? 1 : 0);
}

} // namespace editor
