#pragma once
// Reads one entity's JSON object ("blueprint" plus one key per component, by factory code) into an
// installed draft by routing each component's value to the factory registered under its code, and
// writes components back through the factory of their type.

#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/utils/JsonHandler.h"

#include <array>
#include <string>
#include <unordered_map>

namespace state
{

class EntityManager;

class EntityFactory : public z2d::utils::JsonHandler
{
public:
  EntityFactory() = default;
  EntityFactory(const EntityFactory&) = delete;
  EntityFactory& operator=(const EntityFactory&) = delete;

  // Registers the factory under its type's code (the first registration of a code stays in the code
  // map) and in the table slot of its type (the last registration wins there). Returns the type. The
  // factory is not owned and must outlive this object.
  components::ComponentType addFactory(components::ComponentFactory& factory);

  // Installs the draft that the next entity object is read into (not owned), or removes it with
  // null. Installing one while another is installed warns and replaces it. Installing a draft starts
  // a new entity, so the blueprint name of the one before is forgotten.
  void setDraftEntity(components::ComponentSlots* draft);
  // The "blueprint" value of the entity object read last; empty when it had none.
  const std::string& blueprintName() const { return blueprintName_; }

  // After a load: a unique type must sit on exactly one entity with an automatic id; then the type's
  // own check of the whole world.
  bool validateType(EntityManager& entities, components::ComponentType type);
  // The check of one component by its type's factory; the context names its origin in messages.
  bool validateComponent(components::ComponentType type, const components::Component& component,
                         const std::string& context);

  // The factory of the component's type writes the component's JSON value.
  void writeComponent(const components::Component& component, components::JsonWriter& writer);

  // The same operation on every registered factory, in type order.
  void setWorld(const staticmodel::World* world);
  void clearWorld();

  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool subHandlerFinished(z2d::utils::JsonHandler* child) override;
  std::string name() override { return "EntityFactory"; }
  // The read failed: the draft is dropped (its owner still holds it).
  void abandon() override;

private:
  std::array<components::ComponentFactory*, components::COUNT> factories_{};
  std::unordered_map<std::string, components::ComponentFactory*> factoriesByCode_;
  components::ComponentSlots* draft_ = nullptr;
  // Inside the entity's object; a further object or a bare string is refused.
  bool objectOpen_ = false;
  bool expectBlueprintName_ = false;
  std::string blueprintName_;
  // The factory pushed for the component being read; only its product goes into the draft.
  components::ComponentFactory* reading_ = nullptr;
};

} // namespace state
