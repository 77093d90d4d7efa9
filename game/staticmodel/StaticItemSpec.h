// Kinds of fixed object placed on a scenario map (data/static-item-specs/<name>.json): up to three
// stacked art layers and the secondary terrain the item gives its hex; read on first use.
#pragma once

#include "game/staticmodel/TerrainTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace staticmodel
{

class StaticItemSpec
{
public:
  StaticItemSpec(bool topAnimated, bool midAnimated, bool baseAnimated, int32_t topAnimationDelay,
                 int32_t midAnimationDelay, int32_t baseAnimationDelay, std::string name,
                 std::string topTileQualifiedName, std::string midTileQualifiedName,
                 std::string baseTileQualifiedName, SecondaryHexTerrainType secondaryHexTerrainType);

  bool isTopAnimated() const { return topAnimated_; }
  bool isMidAnimated() const { return midAnimated_; }
  bool isBaseAnimated() const { return baseAnimated_; }
  int32_t topAnimationDelay() const { return topAnimationDelay_; }
  int32_t midAnimationDelay() const { return midAnimationDelay_; }
  int32_t baseAnimationDelay() const { return baseAnimationDelay_; }
  const std::string& name() const { return name_; }
  // Empty for no layer.
  const std::string& topTileQualifiedName() const { return topTileQualifiedName_; }
  const std::string& midTileQualifiedName() const { return midTileQualifiedName_; }
  const std::string& baseTileQualifiedName() const { return baseTileQualifiedName_; }
  SecondaryHexTerrainType secondaryHexTerrainType() const { return secondaryHexTerrainType_; }

private:
  bool topAnimated_ = false;
  bool midAnimated_ = false;
  bool baseAnimated_ = false;
  int32_t topAnimationDelay_ = 0;
  int32_t midAnimationDelay_ = 0;
  int32_t baseAnimationDelay_ = 0;
  std::string name_;
  std::string topTileQualifiedName_;
  std::string midTileQualifiedName_;
  std::string baseTileQualifiedName_;
  SecondaryHexTerrainType secondaryHexTerrainType_ = SecondaryHexTerrainType::None;
};

class StaticItemSpecManager
{
public:
  StaticItemSpecManager() = default;
  StaticItemSpecManager(const StaticItemSpecManager&) = delete;
  StaticItemSpecManager& operator=(const StaticItemSpecManager&) = delete;

  // The item of that name, read on first use; null when the file cannot be read or the name is
  // not a plain file name. A failure is not remembered.
  const StaticItemSpec* spec(const std::string& name);

private:
  std::unordered_map<std::string, std::unique_ptr<StaticItemSpec>> specs_;
};

} // namespace staticmodel
