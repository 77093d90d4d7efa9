// Keeps the sprite frames of armature sprite sheets alive while the armature data that named the
// sheets is loaded.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine
{
class SpriteFrame;
}

namespace editor
{

class SheetFrameKeeper
{
public:
  static SheetFrameKeeper* singleton();

  SheetFrameKeeper(const SheetFrameKeeper&) = delete;
  SheetFrameKeeper& operator=(const SheetFrameKeeper&) = delete;
  ~SheetFrameKeeper();

  // Holds a reference on every frame the sheet lists that the sprite-frame cache has; a sheet kept
  // already is left alone.
  void keepFramesOfSheet(const std::string& sheetFile);
  // Loads the sheet over the given texture into the sprite-frame cache, then keeps its frames.
  void loadSheet(const std::string& sheetFile, const std::string& textureFile);
  // Unloads the sheet from the cache and lets its kept frames go.
  void unloadSheet(const std::string& sheetFile);

private:
  SheetFrameKeeper() = default;

  std::map<std::string, std::vector<engine::SpriteFrame*>> sheets;
};

} // namespace editor
