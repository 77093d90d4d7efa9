#include "game/armies/EntityGroup.h"

#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityFactory.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"

#include <fmt/format.h>

#include <utility>

namespace armies
{

EntityGroup::EntityGroup(std::string name) : name_(std::move(name))
{
}

void EntityGroup::addEntity(const std::string& blueprintName, components::ComponentSlots draft)
{
  entities_.push_back(Entity{blueprintName, std::move(draft)});
  for (UnitType& type : unitTypes_)
  {
    if (type.name == blueprintName)
    {
      ++type.count;
      return;
    }
  }
  unitTypes_.push_back(UnitType{blueprintName, 1});
}

void EntityGroup::computeCost(components::BlueprintManager& blueprints)
{
  float total = 0.0f;
  for (const Entity& entity : entities_)
  {
    const components::Component* points = entity.draft[components::VictoryPoints].get();
    if (points == nullptr)
    {
      const components::Blueprint* blueprint = blueprints.getBlueprint(entity.blueprintName, true);
      points = blueprint != nullptr ? blueprint->component(components::VictoryPoints) : nullptr;
    }
    if (points != nullptr)
    {
      total += static_cast<const components::VictoryPointsComponent*>(points)->ap;
    }
  }
  cost_ = total;
}

const EntityGroup::Entity& EntityGroup::entityAt(int32_t index) const
{
  static const Entity none;
  if (index < 0 || index >= entityCount())
  {
    return none;
  }
  return entities_[static_cast<std::size_t>(index)];
}

const EntityGroup::UnitType& EntityGroup::unitTypeAt(int32_t index) const
{
  if (index < 0 || index >= unitTypeCount())
  {
    return unitTypes_.front();
  }
  return unitTypes_[static_cast<std::size_t>(index)];
}

EntityGroupBuilder::EntityGroupBuilder(state::EntityFactory& entityFactory) : entityFactory_(entityFactory)
{
}

void EntityGroupBuilder::reset()
{
  state_ = Start;
  lastKeyWasEntities_ = false;
  if (draft_ != nullptr)
  {
    entityFactory_.setDraftEntity(nullptr);
    draft_.reset();
  }
  group_.reset();
  name_.clear();
}

bool EntityGroupBuilder::refuse(const std::string& message)
{
  reportError(message);
  return false;
}

bool EntityGroupBuilder::Uint(uint32_t)
{
  return refuse(fmt::format("Did not expect Uint in state {}", static_cast<int32_t>(state_)));
}

bool EntityGroupBuilder::String(const char* text, uint32_t length, bool)
{
  if (state_ != TopLevel)
  {
    return refuse(fmt::format("Did not expect String in state {}", static_cast<int32_t>(state_)));
  }
  const std::string key(text, length);
  if (key != "entities")
  {
    return refuse(fmt::format("Did not expect String '{}' in state TopLevel", key));
  }
  lastKeyWasEntities_ = true;
  return true;
}

bool EntityGroupBuilder::StartObject()
{
  switch (state_)
  {
  case Start:
    state_ = TopLevel;
    group_ = std::make_unique<EntityGroup>(name_);
    return true;
  case InEntities:
    draft_ = std::make_unique<components::ComponentSlots>();
    entityFactory_.setDraftEntity(draft_.get());
    pushSubHandler(&entityFactory_);
    return entityFactory_.StartObject();
  default:
    return refuse(fmt::format("Did not expect StartObject in state {}", static_cast<int32_t>(state_)));
  }
}

bool EntityGroupBuilder::EndObject(uint32_t)
{
  if (state_ != TopLevel)
  {
    return refuse(fmt::format("Did not expect EndObject in state {}", static_cast<int32_t>(state_)));
  }
  state_ = Start;
  popHandler();
  return true;
}

bool EntityGroupBuilder::StartArray()
{
  const bool wasEntities = lastKeyWasEntities_;
  lastKeyWasEntities_ = false;
  if (state_ == TopLevel && wasEntities)
  {
    state_ = InEntities;
    return true;
  }
  return refuse(fmt::format("Did not expect StartArray in state {}, last key {}",
                            static_cast<int32_t>(state_), wasEntities ? 1 : 0));
}

bool EntityGroupBuilder::EndArray(uint32_t)
{
  if (state_ != InEntities)
  {
    return refuse(fmt::format("Did not expect EndArray in state {}", static_cast<int32_t>(state_)));
  }
  state_ = TopLevel;
  return true;
}

bool EntityGroupBuilder::subHandlerFinished(z2d::utils::JsonHandler*)
{
  if (state_ != InEntities || draft_ == nullptr || group_ == nullptr)
  {
    return refuse(fmt::format("Did not expect EndArray in state {}", static_cast<int32_t>(state_)));
  }
  group_->addEntity(entityFactory_.blueprintName(), std::move(*draft_));
  draft_.reset();
  entityFactory_.setDraftEntity(nullptr);
  return true;
}

void EntityGroupBuilder::abandon()
{
  // The reader stops: whatever the factory was filling is dropped with the draft in reset().
}

EntityGroupList::EntityGroupList(EntityGroupBuilder& builder, components::BlueprintManager& blueprints)
    : blueprints_(blueprints), builder_(builder)
{
}

const EntityGroup* EntityGroupList::getEntityGroup(const std::string& name)
{
  if (failed_.count(name) != 0)
  {
    return nullptr;
  }
  if (auto cached = cache_.find(name); cached != cache_.end())
  {
    return cached->second.get();
  }
  // The name comes from a data file and becomes part of a path.
  if (!staticmodel::acceptPlainResourceName(name, "entity group"))
  {
    failed_.insert(name);
    return nullptr;
  }

  builder_.setName(name);
  z2d::utils::NestedJsonReader reader;
  const bool read =
      reader.readFile(z2d::utils::bundleDirectory() + "data/entitygroups/" + name + ".json", &builder_);
  const EntityGroup* result = nullptr;
  if (read)
  {
    std::unique_ptr<EntityGroup> group = builder_.takeGroup();
    if (group != nullptr)
    {
      group->computeCost(blueprints_);
      result = group.get();
      cache_.emplace(name, std::move(group));
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Reading EntityGroup '%s' produced null", name.c_str());
      failed_.insert(name);
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Reading EntityGroup '%s' failed", name.c_str());
    failed_.insert(name);
  }
  builder_.reset();
  return result;
}

} // namespace armies
