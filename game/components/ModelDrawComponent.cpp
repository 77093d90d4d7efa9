/*
 * Links an entity to its shared drawing model and saves that link as the model spec's name, plus
 * the fog flag. Reading is a small state machine: expect_ says whether a key, a spec name or the
 * fog flag comes next, and returns to Key once the value is taken. The name is resolved during the
 * read, through modelSpecs_ and then resources_. Two separate checks, one over a whole entity
 * store and one for a single component, warn and return false where the resource is null.
 */
#include "game/components/ModelDrawComponent.h"

#include "game/art/ModelResourceManager.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/ModelSpec.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> ModelDrawComponent::clone() const
{
  // The copy shares the model resource and carries every field, including those that write() does
  // not save, such as the position override and the walked distance.
  return std::make_unique<ModelDrawComponent>(*this);
}

bool ModelDrawComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const ModelDrawComponent&>(other);
  return modelResource == that.modelResource && visibleUnderFog == that.visibleUnderFog &&
         redraw == that.redraw && linkHidden == that.linkHidden;
}

ModelDrawComponentFactory::ModelDrawComponentFactory(staticmodel::ModelSpecManager& modelSpecs,
                                                     art::ModelResourceManager& resources)
    : modelSpecs_(modelSpecs), resources_(resources)
{
}

void ModelDrawComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& draw = static_cast<const ModelDrawComponent&>(component);
  // Declared outside the conditional so that name can refer to it until the method ends. Without a
  // resource, "s" is still written, with an empty name.
  const std::string empty;
  const std::string& name = draw.modelResource != nullptr ? draw.modelResource->modelSpec().getName() : empty;
  writer.StartObject();
  writer.Key("s");
  writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
  if (draw.visibleUnderFog)
  {
    writer.Key("vfow");
    writer.Bool(true);
  }
  writer.EndObject();
}

bool ModelDrawComponentFactory::postLoadValidate(state::EntityManager& entities)
{
  // The loop goes on after a miss, so one pass logs each affected entity.
  bool valid = true;
  for (const auto& [id, component] : entities.componentMap(ModelDraw))
  {
    if (static_cast<const ModelDrawComponent&>(*component).modelResource == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "No model resource for entity %u", id);
      valid = false;
    }
  }
  return valid;
}

bool ModelDrawComponentFactory::validateComponent(const Component& component, const std::string& context)
{
  if (static_cast<const ModelDrawComponent&>(component).modelResource != nullptr)
  {
    return true;
  }
  logger_log(LOG_LEVEL_WARNING, "No model resource %s", context.c_str());
  return false;
}

void ModelDrawComponentFactory::resetReading()
{
  built_.reset();
  expect_ = Key;
}

bool ModelDrawComponentFactory::StartObject()
{
  built_ = std::make_unique<ModelDrawComponent>();
  expect_ = Key;
  return true;
}

bool ModelDrawComponentFactory::String(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  if (built_ == nullptr)
  {
    // A bare string where the component's object belongs.
    return fail("ModelDrawComponent: Did not expect a string here");
  }
  switch (expect_)
  {
  case Key:
    if (value == "s")
    {
      expect_ = SpecName;
      return true;
    }
    if (value == "vfow")
    {
      expect_ = VisibleUnderFog;
      return true;
    }
    return fail("ModelDrawComponent: Unrecognised key '" + value + "'");
  case SpecName:
    // At the first "s" the resource is still null, so the test below catches both an unknown spec
    // name and a spec that yields no resource.
    if (const staticmodel::ModelSpec* spec = modelSpecs_.modelSpec(value))
    {
      built_->modelResource = resources_.getResource(spec);
    }
    if (built_->modelResource == nullptr)
    {
      return fail("Could not get model resource for " + value);
    }
    expect_ = Key;
    return true;
  // The fog flag must be a bool, so a string leaves the switch and fails below with the state's
  // code, 2, in the message.
  case VisibleUnderFog:
    break;
  }
  return fail("ModelDrawComponent: Did not expect a string after key " +
              std::to_string(static_cast<int>(expect_)));
}

bool ModelDrawComponentFactory::Bool(bool value)
{
  if (built_ == nullptr)
  {
    // A bare bool where the component's object belongs.
    return outcome(JsonHandler::Bool(value));
  }
  if (expect_ == VisibleUnderFog)
  {
    built_->visibleUnderFog = value;
    expect_ = Key;
  }
  // A bool anywhere else is ignored.
  return true;
}

bool ModelDrawComponentFactory::EndObject(uint32_t)
{
  // Only the reading state is reset; built_ stays filled until component() moves it out.
  expect_ = Key;
  popHandler();
  return true;
}

} // namespace components
