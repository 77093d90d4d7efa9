#include "game/components/ControlPointComponent.h"

#include "game/utils/InternedString.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string_view>

namespace components
{

std::unique_ptr<Component> ControlPointComponent::clone() const
{
  return std::make_unique<ControlPointComponent>(*this);
}

bool ControlPointComponent::equals(const Component&) const
{
  return false;
}

bool ControlPointComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string value(text, length);
  ControlPointComponent& point = *built_;
  const z2d::utils::InternedString** name = nullptr;
  switch (key_)
  {
  case Key::None:
  {
    static constexpr std::pair<std::string_view, Key> keys[] = {
        {"bmn", Key::BaseModelName},
        {"bsdn", Key::BaseStaticDrawName},
        {"btlsdn", Key::BaseTopLevelStaticDrawName},
        {"nwv", Key::NeutralWhenVacated},
        {"cbt", Key::Cbt},
    };
    for (const auto& [keyName, key] : keys)
    {
      if (keyName == value)
      {
        key_ = key;
        return true;
      }
    }
    return fail("Unrecognised key '" + value + "'");
  }
  case Key::BaseModelName:
    name = &point.baseModelName;
    break;
  case Key::BaseStaticDrawName:
    name = &point.baseStaticDrawName;
    break;
  case Key::BaseTopLevelStaticDrawName:
    name = &point.baseTopLevelStaticDrawName;
    break;
  default:
    return StatefulComponentFactory::String(text, length, copy);
  }
  *name = z2d::utils::InternedString::internString(value);
  key_ = Key::None;
  return true;
}

bool ControlPointComponentFactory::Bool(bool value)
{
  if (!inObject_ || (key_ != Key::NeutralWhenVacated && key_ != Key::Cbt))
  {
    return StatefulComponentFactory::Bool(value);
  }
  (key_ == Key::Cbt ? built_->cbt : built_->neutralWhenVacated) = value;
  key_ = Key::None;
  return true;
}

void ControlPointComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& point = static_cast<const ControlPointComponent&>(component);
  writer.StartObject();
  const std::pair<const char*, const z2d::utils::InternedString*> names[] = {
      {"bmn", point.baseModelName},
      {"bsdn", point.baseStaticDrawName},
      // Written as well, so that a saved point keeps its top-layer art.
      {"btlsdn", point.baseTopLevelStaticDrawName},
  };
  for (const auto& [key, name] : names)
  {
    if (name != nullptr)
    {
      writer.Key(key);
      writer.String(name->cStr(), static_cast<rapidjson::SizeType>(name->str().size()));
    }
  }
  if (point.neutralWhenVacated)
  {
    writer.Key("nwv");
    writer.Bool(true);
  }
  if (point.cbt)
  {
    writer.Key("cbt");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
