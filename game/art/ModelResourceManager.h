#pragma once
// Keeps one shared model resource per base texture, made on first request, and frees the facing
// animations used least recently once they take more memory than a budget: after every eighth completed
// action, on a memory warning and on request.

#include "game/art/ModelResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace scripting
{
class EventManager;
}

namespace art
{

class ArtInfo;
class FrameAnimationManager;

// Bytes of facing animations that a freeing pass keeps.
struct FreeingBudgets
{
  int64_t lowMemory = 16777216;
  int64_t normal = 268435456;
};

class ModelResourceManager
{
public:
  using Budgets = FreeingBudgets;

  // The frame-set cache and the art information must outlive the manager. With an event manager the
  // manager frees art after every eighth ActionCompleted.
  ModelResourceManager(FrameAnimationManager& frameSets, const ArtInfo& artInfo,
                       scripting::EventManager* events = nullptr, Budgets budgets = Budgets());
  ~ModelResourceManager();
  ModelResourceManager(const ModelResourceManager&) = delete;
  ModelResourceManager& operator=(const ModelResourceManager&) = delete;

  // The resource of the model's base texture, created on first use (for whichever model asked first);
  // null for no model. The resource lives as long as the manager.
  ModelResource* getResource(const staticmodel::ModelSpec* spec);
  // Frees every facing animation older than the one whose memory, summed from the newest, first goes
  // over the budget (16 MiB on low memory, else 256 MiB); a facing animation that a drawer other than
  // the models also holds is kept and left out of the sum.
  void freeArt(bool lowMemory);

private:
  void actionCompleted();

  const ArtInfo& artInfo_;
  std::unordered_map<std::string, std::unique_ptr<ModelResource>> resources_;
  FrameAnimationManager& frameSets_;
  int32_t actionCounter_ = 0;
  scripting::EventManager* events_;
  Budgets budgets_;
};

} // namespace art
