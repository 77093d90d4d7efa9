#pragma once
// The drawn form of one model description as the map shows it: the facing animation sets of the model's eight
// actions and its standing frames (one frame per sprite facing), each made on first use. Shared by
// every entity drawn with the model.

#include "game/art/FacingAnimationSet.h"
#include "game/staticmodel/ModelSpec.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace art
{

class ArtInfo;
class FrameAnimation;
class FrameAnimationManager;

class ModelResource
{
public:
  // An empty resource for a model description; nothing is looked up yet.
  ModelResource(const staticmodel::ModelSpec& spec, const ArtInfo& artInfo, FrameAnimationManager& frameSets);
  ~ModelResource();
  ModelResource(const ModelResource&) = delete;
  ModelResource& operator=(const ModelResource&) = delete;

  const staticmodel::ModelSpec& modelSpec() const { return spec_; }
  // The action's facing set (staticmodel::ModelSpec::Action), built on first use; null for an action
  // the model description leaves empty or an index out of range.
  FacingAnimationSet* actionFrames(int32_t action);
  // The standing animation (base_standing/), whose frame count is the number of sprite facings; null
  // when the art has none, which is reported once per resource.
  const FrameAnimation* standingFrames();
  // Adds the standing animation's sheet when the art lists it and it is not loaded or known missing.
  void collectStandingSheet(std::set<std::string>& sheets) const;
  // The action sets' usage and freeing, in action order; the standing frames take no part.
  void collectUsage(std::map<std::string, int64_t>& usage) const;
  void dropFreed(const std::set<std::string>& names);

private:
  const ArtInfo& artInfo_;
  FrameAnimationManager& frameSets_;
  std::array<std::unique_ptr<FacingAnimationSet>, staticmodel::ModelSpec::kActionCount> actionSets_;
  const FrameAnimation* standing_ = nullptr;
  const staticmodel::ModelSpec& spec_;
  bool standingReported_ = false;
};

} // namespace art
