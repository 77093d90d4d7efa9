#include "game/core/ResourceManager.h"

#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"

#include <utility>
#include <vector>

namespace core
{

ResourceManager::ResourceManager(scripting::CommandManager& commands, ModelArtFreeing freeModelArt)
    : commands_(commands), freeModelArt_(std::move(freeModelArt))
{
  commands_.registerCommand(
      "freeResources", [this] { freeResources(false); }, "", this);
}

ResourceManager::~ResourceManager()
{
  commands_.removeOwner(this);
  for (engine::SpriteFrame* frame : pinnedFrames_)
  {
    frame->dropReference();
  }
}

void ResourceManager::freeResources(bool memoryWarning)
{
  if (memoryWarning)
  {
    logger_log(LOG_LEVEL_INFO, "Received memory warning");
  }
  // Only a memory warning squeezes the model art to its small budget; an ordinary pass (a battle
  // closed, the command) keeps what the ordinary budget allows, so the next battle need not reload it.
  if (freeModelArt_)
  {
    freeModelArt_(memoryWarning);
  }
  engine::SpriteFrameCache::singleton()->dropUnsharedFrames();
  if (engine::Director* director = engine::Director::readExisting())
  {
    director->readTextureCache()->dropUnusedTextures();
  }
}

void ResourceManager::pinSpriteSheet(const std::string& sheet)
{
  if (!pinned_.insert(sheet).second)
  {
    return;
  }
  std::vector<engine::SpriteFrame*> added;
  engine::SpriteFrameCache::singleton()->loadSheetCollecting(sheet, &added);
  for (engine::SpriteFrame* frame : added)
  {
    frame->addReference();
    pinnedFrames_.push_back(frame);
  }
}

} // namespace core
