// The drawn form of a unit or object (data/models/<name>.json): the art of its actions, timings,
// offsets, attachment points and muzzles; read on first use and kept for the run.
#pragma once

#include "engine/foundation/Vector3F.h"

#include <rapidjson/fwd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace art
{
class ArtInfo;
}
namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

class ModelSpec
{
public:
  enum Action : int32_t
  {
    Idle = 0,
    Walk = 1,
    Death = 2,
    Shoot = 3,
    Melee = 4,
    TakenHit = 5,
    Reload = 6,
    DoorOpen = 7,
  };
  static constexpr std::size_t kActionCount = 8;

  // Reads the model file's document; the art information gives the door-open duration.
  ModelSpec(const rapidjson::Value& document, const std::string& name, const art::ArtInfo& artInfo);

  const std::string& getName() const { return name_; }
  const std::string& getBaseTextureName() const { return baseTextureName_; }
  // The art name of the action; empty for an index out of range.
  const std::string& getAction(int32_t action) const;
  float getFramesPerDistanceUnit() const { return framesPerDistanceUnit_; }
  bool isConstantIdle() const { return constantIdle_; }
  std::size_t getAttachmentPointCount() const { return attachmentPoints_.size(); }
  // index < getAttachmentPointCount().
  const engine::Vector3F& getAttachmentPoint(std::size_t index) const { return attachmentPoints_.at(index); }
  std::size_t getMuzzleCount() const { return muzzles_.size(); }
  // index < getMuzzleCount().
  const engine::Vector3F& getMuzzle(std::size_t index) const { return muzzles_.at(index); }
  // Seconds.
  float getDestructionTime() const { return destructionTime_; }
  float getRecoilDistance() const { return recoilDistance_; }
  // Null when the model leaves no remnant.
  const z2d::utils::InternedString* getRemnantTile() const { return remnantTile_; }
  int32_t getShootAttackTime() const { return shootAttackTime_; }
  int32_t getMeleeAttackTime() const { return meleeAttackTime_; }
  // Seconds.
  float getDoorOpenDuration() const { return doorOpenDuration_; }
  float getZOrderOffset() const { return zOrderOffset_; }
  bool isLockedToParent() const { return lockedToParent_; }
  bool formationMemberOffsetOnlyAffectsZOrder() const { return formationMemberOffsetOnlyAffectsZOrder_; }
  bool delaysMultiMuzzleFirings() const { return delayMultiMuzzleFirings_; }

private:
  std::string name_;
  std::vector<engine::Vector3F> attachmentPoints_;
  std::vector<engine::Vector3F> muzzles_;
  std::string baseTextureName_;
  std::array<std::string, kActionCount> actions_;
  float framesPerDistanceUnit_ = 100.0f;
  bool constantIdle_ = false;
  float destructionTime_ = 46.0f / 30.0f;
  float recoilDistance_ = 0.0f;
  const z2d::utils::InternedString* remnantTile_ = nullptr;
  int32_t shootAttackTime_ = 0;
  int32_t meleeAttackTime_ = 0;
  float doorOpenDuration_ = 0.0f;
  float zOrderOffset_ = 0.0f;
  bool lockedToParent_ = false;
  bool formationMemberOffsetOnlyAffectsZOrder_ = false;
  bool delayMultiMuzzleFirings_ = false;
};

class ModelSpecManager
{
public:
  explicit ModelSpecManager(const art::ArtInfo& artInfo);
  ModelSpecManager(const ModelSpecManager&) = delete;
  ModelSpecManager& operator=(const ModelSpecManager&) = delete;

  // The model of that name, read on first use; null when the file cannot be read or the name is
  // not a plain file name. A failure is not remembered.
  const ModelSpec* modelSpec(const std::string& name);

private:
  const art::ArtInfo& artInfo_;
  std::unordered_map<std::string, std::unique_ptr<ModelSpec>> specs_;
};

} // namespace staticmodel
