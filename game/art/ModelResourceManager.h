#pragma once
// Keeps one shared model resource per model spec, made on first request and cached by its model spec's
// name for as long as the manager lives.

#include "game/art/ModelResource.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace art
{

class ArtInfo;
class FrameAnimationManager;

class ModelResourceManager
{
public:
  // The frame-set cache and the art information must outlive the manager.
  ModelResourceManager(FrameAnimationManager& frameSets, const ArtInfo& artInfo)
      : frameSets_(frameSets), artInfo_(artInfo)
  {
  }
  ModelResourceManager(const ModelResourceManager&) = delete;
  ModelResourceManager& operator=(const ModelResourceManager&) = delete;

  // The resource of a model spec, created on first use; null for a null spec. The resource lives as long
  // as the manager; components hold it without owning it.
  ModelResource* getResource(const staticmodel::ModelSpec* spec)
  {
    if (spec == nullptr)
    {
      return nullptr;
    }
    std::unique_ptr<ModelResource>& cached = resources_[spec->getName()];
    if (cached == nullptr)
    {
      cached = std::make_unique<ModelResource>(*spec, artInfo_, frameSets_);
    }
    return cached.get();
  }

private:
  FrameAnimationManager& frameSets_;
  const ArtInfo& artInfo_;
  std::unordered_map<std::string, std::unique_ptr<ModelResource>> resources_;
};

} // namespace art
