#pragma once
// A unit or object drawn from an animated model: which model, whether it shows through the fog of
// war, and the drawing system's per-entity flags.

#include "engine/foundation/Vector3F.h"
#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace art
{
class ModelResource;
class ModelResourceManager;
} // namespace art

namespace staticmodel
{
class ModelSpecManager;
}

namespace components
{

class ModelDrawComponent : public Component
{
public:
  // The x of an unset position override (the float maximum).
  static constexpr float NO_POSITION_OVERRIDE = 3.4028235e38f;

  ComponentType type() const override { return ModelDraw; }
  std::unique_ptr<Component> clone() const override;
  // Compares the resource, "vfow", the redraw flag and the link-hidden flag; the reserved words and
  // the position override are the drawing's own and take no part.
  bool equals(const Component& other) const override;

  // The loaded model, shared and not owned; null when none.
  art::ModelResource* modelResource = nullptr;
  // The drawing system refreshes the entity's sprite while this is set.
  bool redraw = true;
  // Kept and copied with the component; nothing reads them.
  std::array<uint32_t, 2> reserved = {0, 0};
  // Drawn even where the local side's fog of war hides the hex ("vfow").
  bool visibleUnderFog = false;
  // Used instead of the computed position when its x is not NO_POSITION_OVERRIDE.
  engine::Vector3F positionOverride{NO_POSITION_OVERRIDE, 0.0f, 0.0f};
  // Set by the entity-link system for a child it hides.
  bool linkHidden = false;
  // Map units walked so far, kept by the move and entity-link systems for the walk animation; not saved.
  float travelledDistance = 0.0f;
  // Seconds into a constantly playing idle animation; the drawing's own, not saved.
  float idleTime = 0.0f;
};

// Reads and writes {"s": model spec name, "vfow": bool}; resolves the name to the shared model
// resource, so a name without a model fails the read.
class ModelDrawComponentFactory final : public StatefulComponentFactory
{
public:
  ModelDrawComponentFactory(staticmodel::ModelSpecManager& modelSpecs, art::ModelResourceManager& resources);

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ModelDraw; }
  void write(const Component& component, JsonWriter& writer) override;
  // Logs every ModelDraw component of the store that has no model resource; false when any.
  bool postLoadValidate(state::EntityManager& entities) override;
  // False, with a log line naming the context, when the component has no model resource.
  bool validateComponent(const Component& component, const std::string& context) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool EndObject(uint32_t memberCount) override;

private:
  // The numbers are the reading states' codes, which messages quote.
  enum Expect : int
  {
    Key = 0,
    SpecName = 1,
    VisibleUnderFog = 2
  };

  void resetReading() override;

  staticmodel::ModelSpecManager& modelSpecs_;
  art::ModelResourceManager& resources_;
  std::unique_ptr<ModelDrawComponent> built_;
  Expect expect_ = Key;
};

} // namespace components
