#include "game/components/CoreForceComponent.h"

#include "game/utils/InternedString.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> CoreForceComponent::clone() const
{
  return std::make_unique<CoreForceComponent>(*this);
}

bool CoreForceComponent::equals(const Component& other) const
{
  return deploymentName == static_cast<const CoreForceComponent&>(other).deploymentName;
}

void CoreForceComponentFactory::resetReading()
{
  built_.reset();
  inObject_ = false;
  expectName_ = false;
}

bool CoreForceComponentFactory::StartObject()
{
  if (inObject_)
  {
    return fail("Did not expect StartObject; already in object");
  }
  built_ = std::make_unique<CoreForceComponent>();
  inObject_ = true;
  expectName_ = false;
  return true;
}

bool CoreForceComponentFactory::EndObject(uint32_t)
{
  if (!inObject_ || expectName_)
  {
    return fail("Did not expect EndObject; not in object");
  }
  inObject_ = false;
  popHandler();
  return true;
}

bool CoreForceComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    // A bare text is no core-force value; taking it would leave this reader current for the
    // entity's next key.
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string value(text, length);
  if (expectName_)
  {
    built_->deploymentName = z2d::utils::InternedString::internString(value);
    expectName_ = false;
    return true;
  }
  if (value != "p")
  {
    return fail("Unrecognised string '" + value + "'");
  }
  expectName_ = true;
  return true;
}

void CoreForceComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& coreForce = static_cast<const CoreForceComponent&>(component);
  writer.StartObject();
  // A component without a name is written without "p", so that it reads back without one.
  if (coreForce.deploymentName != nullptr)
  {
    writer.Key("p");
    writer.String(coreForce.deploymentName->cStr(),
                  static_cast<rapidjson::SizeType>(coreForce.deploymentName->str().size()));
  }
  writer.EndObject();
}

} // namespace components
