// The process-wide store of armature data: definitions, animations and texture metrics by name, with
// a record per loaded file of what it contributed so that a file can be unloaded as a whole.
#pragma once

#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/RefMap.h"
#include "engine/runtime/memory/Ref.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace editor
{

// Everything one file added, in order of addition, repeats kept.
struct LoadedFileRecord
{
  std::vector<std::string> plistFiles;
  std::vector<std::string> armatureNames;
  std::vector<std::string> animationNames;
  std::vector<std::string> textureNames;
};

class ArmatureDataManager : public engine::Ref
{
public:
  // Made on the first call and kept for the process; null only when that allocation fails.
  static ArmatureDataManager* singleton();

  ~ArmatureDataManager() override = default;
  // Empties the three maps; the file records (and the reader's list of read files) stay.
  virtual bool prepare();
  // Reads the file once until it is unloaded; switches sprite-sheet loading on.
  void loadFile(const std::string& filePath);
  // Removes by name what the file added, unloads its sheets and forgets the file.
  virtual void unloadFile(const std::string& filePath);

  void addArmature(const std::string& name, ArmatureData* data, const std::string& filePath);
  void addAnimation(const std::string& name, AnimationData* data, const std::string& filePath);
  void addTexture(const std::string& name, TextureData* data, const std::string& filePath);
  void addSpriteSheet(const std::string& plistPath, const std::string& imagePath,
                      const std::string& filePath);

  // Not held for the caller.
  ArmatureData* findArmature(const std::string& name) const { return armatures.find(name); }
  // The file an armature was added from; the name itself when no loaded file holds it.
  std::string fileOfArmature(const std::string& name) const;
  AnimationData* findAnimation(const std::string& name) const { return animations.find(name); }
  TextureData* findTexture(const std::string& name) const { return textures.find(name); }

  bool autoLoadsSpriteSheets() const { return autoLoadSpriteSheets; }
  // The file's record, stored empty first when absent.
  LoadedFileRecord& fileRecord(const std::string& filePath);

private:
  ArmatureDataManager();

  engine::RefMap<ArmatureData> armatures;
  engine::RefMap<AnimationData> animations;
  engine::RefMap<TextureData> textures;
  bool autoLoadSpriteSheets = false;
  std::unordered_map<std::string, LoadedFileRecord> fileRecords;
};

} // namespace editor
