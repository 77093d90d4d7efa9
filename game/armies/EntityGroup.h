// The units behind one group of an army template: entity objects read from
// data/entitygroups/<name>.json (a blueprint name plus component overrides each), counted by
// blueprint and priced in army points; with the streaming reader that builds them and the cache that
// keeps them by name.
#pragma once

#include "game/components/ComponentSlots.h"
#include "game/utils/JsonHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace components
{
class BlueprintManager;
}

namespace state
{
class EntityFactory;
}

namespace armies
{

class EntityGroup
{
public:
  struct Entity
  {
    std::string blueprintName;
    // The components the entity object sets itself; the rest come from the blueprint.
    components::ComponentSlots draft;
  };
  struct UnitType
  {
    std::string name;
    int32_t count = 0;
  };

  explicit EntityGroup(std::string name);
  EntityGroup(const EntityGroup&) = delete;
  EntityGroup& operator=(const EntityGroup&) = delete;

  // Appends the entity (taking its draft) and counts it under its blueprint name.
  void addEntity(const std::string& blueprintName, components::ComponentSlots draft);
  // The sum of the entities' VictoryPoints "ap": the entity's own component first, else its
  // blueprint's (a missing blueprint is reported), else 0.
  void computeCost(components::BlueprintManager& blueprints);
  float cost() const { return cost_; }

  const std::string& name() const { return name_; }
  int32_t entityCount() const { return static_cast<int32_t>(entities_.size()); }
  // An index out of range gives an entity with no blueprint name and no components.
  const Entity& entityAt(int32_t index) const;
  int32_t unitTypeCount() const { return static_cast<int32_t>(unitTypes_.size()); }
  // An index out of range gives the first unit type; the group must have one.
  const UnitType& unitTypeAt(int32_t index) const;

private:
  std::string name_;
  std::vector<Entity> entities_;
  std::vector<UnitType> unitTypes_;
  float cost_ = 0.0f;
};

// Reads one entity group file: {"entities": [entity object, ...]} and nothing else.
class EntityGroupBuilder : public z2d::utils::JsonHandler
{
public:
  explicit EntityGroupBuilder(state::EntityFactory& entityFactory);
  EntityGroupBuilder(const EntityGroupBuilder&) = delete;
  EntityGroupBuilder& operator=(const EntityGroupBuilder&) = delete;

  // The name that the next group gets.
  void setName(const std::string& name) { name_ = name; }
  // The group built by the last read; the caller owns it now. Null when no group object began.
  std::unique_ptr<EntityGroup> takeGroup() { return std::move(group_); }
  // Back to the start: no draft, no group, no name.
  void reset();

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  bool subHandlerFinished(z2d::utils::JsonHandler* child) override;
  std::string name() override { return "EntityGroupBuilder"; }
  void abandon() override;

private:
  enum State : int32_t
  {
    Start = 0,
    TopLevel = 1,
    InEntities = 2
  };

  bool refuse(const std::string& message);

  state::EntityFactory& entityFactory_;
  State state_ = Start;
  bool lastKeyWasEntities_ = false;
  std::unique_ptr<components::ComponentSlots> draft_;
  std::unique_ptr<EntityGroup> group_;
  std::string name_;
};

// Entity groups by name, read on first use and kept for the whole run; a name that failed is never
// read again.
class EntityGroupList
{
public:
  EntityGroupList(EntityGroupBuilder& builder, components::BlueprintManager& blueprints);
  EntityGroupList(const EntityGroupList&) = delete;
  EntityGroupList& operator=(const EntityGroupList&) = delete;

  // The group, or null when its file is missing, refused or the name is not a plain file name.
  const EntityGroup* getEntityGroup(const std::string& name);

private:
  components::BlueprintManager& blueprints_;
  std::unordered_map<std::string, std::unique_ptr<EntityGroup>> cache_;
  std::unordered_set<std::string> failed_;
  EntityGroupBuilder& builder_;
};

} // namespace armies
