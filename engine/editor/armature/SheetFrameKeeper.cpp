/*
 * Holds extra references on sprite frames, grouped by the sheet that lists them. loadSheet fills
 * the shared frame cache and then keeps what it finds there; unloadSheet undoes both. The sheets
 * map records which sheets are held, so each is referenced once however often it is loaded.
 */
#include "engine/editor/armature/SheetFrameKeeper.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/Value.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace editor
{

SheetFrameKeeper* SheetFrameKeeper::singleton()
{
  static SheetFrameKeeper keeper;
  return &keeper;
}

SheetFrameKeeper::~SheetFrameKeeper() = default;

void SheetFrameKeeper::keepFramesOfSheet(const std::string& sheetFile)
{
  if (sheets.count(sheetFile) != 0)
    return;
  engine::FileUtils* files = engine::FileUtils::shared();
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  if (files == nullptr || cache == nullptr)
    return;
  const std::string fullPath = files->resolveFullPath(sheetFile);
  const engine::ValueStringMap dictionary = files->readValueMapFromFile(fullPath);
  std::vector<engine::SpriteFrame*> kept;
  auto frames = dictionary.find("frames");
  if (frames != dictionary.end() && frames->second.readKind() == engine::Value::Kind::StringMap)
  {
    for (const auto& entry : frames->second.stringMapRef())
    {
      // The keys under "frames" are the frame names. A name the cache lacks is stored as null,
      // which unloadSheet skips.
      engine::SpriteFrame* frame = cache->lookupFrameNamed(entry.first);
      if (frame != nullptr)
        frame->addReference();
      kept.push_back(frame);
    }
  }
  // Recorded even when no frames were found, so the file is not read again until the sheet is
  // unloaded.
  sheets.emplace(sheetFile, std::move(kept));
}

void SheetFrameKeeper::loadSheet(const std::string& sheetFile, const std::string& textureFile)
{
  // The cache must be filled first, because keeping looks the frames up in it.
  if (engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton())
    cache->loadSheetWithTextureFile(sheetFile, textureFile);
  keepFramesOfSheet(sheetFile);
}

void SheetFrameKeeper::unloadSheet(const std::string& sheetFile)
{
  if (engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton())
    cache->unloadSheet(sheetFile);
  auto found = sheets.find(sheetFile);
  if (found == sheets.end())
    return;
  // The list leaves the map before any frame is dropped, so no entry points at a freed frame.
  std::vector<engine::SpriteFrame*> kept = std::move(found->second);
  sheets.erase(found);
  for (engine::SpriteFrame* frame : kept)
    if (frame != nullptr)
      frame->dropReference();
}

} // namespace editor
