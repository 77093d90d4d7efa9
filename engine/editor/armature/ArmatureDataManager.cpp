/*
 * Keeps armatures, animations and textures in three maps keyed by name and shared by all files,
 * and beside them one record per file path of what that file contributed. The add methods write
 * the record and the map together, so unloadFile can walk the record and undo the additions. Sheet
 * images live in SheetFrameKeeper; here only their plist paths are noted.
 */
#include "engine/editor/armature/ArmatureDataManager.h"

#include "engine/editor/armature/DataReaderHelper.h"
#include "engine/editor/armature/SheetFrameKeeper.h"

#include <algorithm>
#include <new>

namespace editor
{

ArmatureDataManager::ArmatureDataManager()
{
  fileRecords.max_load_factor(1.0f);
}

ArmatureDataManager* ArmatureDataManager::singleton()
{
  // Initialised once, so a failed allocation is kept as null and not tried again; callers test the
  // result.
  static ArmatureDataManager* shared = new (std::nothrow) ArmatureDataManager();
  return shared;
}

bool ArmatureDataManager::prepare()
{
  armatures.clear();
  animations.clear();
  textures.clear();
  return true;
}

void ArmatureDataManager::loadFile(const std::string& filePath)
{
  fileRecord(filePath);
  // Set before the read, because the JSON reader asks autoLoadsSpriteSheets once its records are
  // in.
  autoLoadSpriteSheets = true;
  if (DataReaderHelper* reader = DataReaderHelper::singleton())
    reader->readFile(filePath);
}

LoadedFileRecord& ArmatureDataManager::fileRecord(const std::string& filePath)
{
  // References into an unordered_map survive rehashing, so the result stays usable while other
  // files are added, until unloadFile erases this entry.
  return fileRecords[filePath];
}

void ArmatureDataManager::addArmature(const std::string& name, ArmatureData* data,
                                      const std::string& filePath)
{
  fileRecord(filePath).armatureNames.push_back(name);
  armatures.insert(name, data);
}

void ArmatureDataManager::addAnimation(const std::string& name, AnimationData* data,
                                       const std::string& filePath)
{
  fileRecord(filePath).animationNames.push_back(name);
  animations.insert(name, data);
}

void ArmatureDataManager::addTexture(const std::string& name, TextureData* data, const std::string& filePath)
{
  fileRecord(filePath).textureNames.push_back(name);
  textures.insert(name, data);
}

void ArmatureDataManager::addSpriteSheet(const std::string& plistPath, const std::string& imagePath,
                                         const std::string& filePath)
{
  fileRecord(filePath).plistFiles.push_back(plistPath);
  SheetFrameKeeper::singleton()->loadSheet(plistPath, imagePath);
}

void ArmatureDataManager::unloadFile(const std::string& filePath)
{
  // A copy: unloading sheets and dropping records may reach code that adds to the records.
  const LoadedFileRecord record = fileRecord(filePath);
  for (const std::string& name : record.armatureNames)
    armatures.erase(name);
  for (const std::string& name : record.animationNames)
    animations.erase(name);
  for (const std::string& name : record.textureNames)
    textures.erase(name);
  for (const std::string& plist : record.plistFiles)
    SheetFrameKeeper::singleton()->unloadSheet(plist);
  fileRecords.erase(filePath);
  // Without this the reader would still count the path as read, and a later loadFile would bring
  // nothing back.
  if (DataReaderHelper* reader = DataReaderHelper::singleton())
    reader->forgetFile(filePath);
}

std::string ArmatureDataManager::fileOfArmature(const std::string& name) const
{
  // A linear search over unordered records: if several files added the name, which path comes back
  // is unspecified.
  for (const auto& [filePath, record] : fileRecords)
  {
    if (std::find(record.armatureNames.begin(), record.armatureNames.end(), name) !=
        record.armatureNames.end())
      return filePath;
  }
  return name;
}

} // namespace editor
