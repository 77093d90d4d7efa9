#pragma once
// Frees cached art when memory runs short or on the command "freeResources", and pins the sprite sheets
// that the loading screen preloads so that freeing never drops their frames.

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class SpriteFrame;
}

namespace scripting
{
class CommandManager;
}

namespace core
{

class ResourceManager
{
public:
  // Frees the model art over its budget (the model resources' freeing pass; true on low memory). The
  // model resources stand above the core services, so the composition root hands their pass in.
  using ModelArtFreeing = std::function<void(bool lowMemory)>;

  // Registers "freeResources" (no parameters), which frees without the memory warning.
  ResourceManager(scripting::CommandManager& commands, ModelArtFreeing freeModelArt);
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Model art first, then the sprite frames nothing else holds, then the textures nothing else holds:
  // each step lets go of what the next one frees.
  void freeResources(bool memoryWarning);
  // Loads the sheet's frames and holds each once more, so that freeing keeps them; once per sheet.
  void pinSpriteSheet(const std::string& sheet);

private:
  scripting::CommandManager& commands_;
  ModelArtFreeing freeModelArt_;
  std::set<std::string> pinned_;
  // The pins, let go only when the manager ends with the game.
  std::vector<engine::SpriteFrame*> pinnedFrames_;
};

} // namespace core
