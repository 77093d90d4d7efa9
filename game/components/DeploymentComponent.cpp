#include "game/components/DeploymentComponent.h"

#include "game/utils/InternedString.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{

// An empty name is no area: the writer leaves both out alike, so they must compare alike too.
const z2d::utils::InternedString* areaName(const std::string& name)
{
  return name.empty() ? nullptr : z2d::utils::InternedString::internString(name);
}

} // namespace

std::unique_ptr<Component> DeploymentComponent::clone() const
{
  return std::make_unique<DeploymentComponent>(*this);
}

bool DeploymentComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const DeploymentComponent&>(other);
  return cost == that.cost && turn == that.turn && mustDeploy == that.mustDeploy &&
         deployed == that.deployed && arrivalArea == that.arrivalArea && secondArea == that.secondArea;
}

bool* DeploymentComponentFactory::flagOf(Key key)
{
  switch (key)
  {
  case Key::MustDeploy:
    return &reading_->mustDeploy;
  case Key::Deployed:
    return &reading_->deployed;
  default:
    return nullptr;
  }
}

bool DeploymentComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "c")
    {
      key_ = Key::Cost;
    }
    else if (value == "t")
    {
      key_ = Key::Turn;
    }
    else if (value == "md")
    {
      key_ = Key::MustDeploy;
    }
    else if (value == "d")
    {
      key_ = Key::Deployed;
    }
    else if (value == "ap")
    {
      key_ = Key::ArrivalArea;
    }
    else if (value == "aa")
    {
      key_ = Key::SecondArea;
    }
    else
    {
      return fail("Unrecognised String '" + value + "'");
    }
    return true;
  case Key::ArrivalArea:
    reading_->arrivalArea = areaName(value);
    return true;
  case Key::SecondArea:
    reading_->secondArea = areaName(value);
    return true;
  default:
    return fail("Did not expect String here");
  }
}

bool DeploymentComponentFactory::readBool(bool value)
{
  bool* flag = flagOf(key_);
  key_ = Key::None;
  if (flag == nullptr)
  {
    return fail("Did not expect a bool here");
  }
  *flag = value;
  return true;
}

bool DeploymentComponentFactory::readUint(uint32_t value)
{
  const Key key = key_;
  key_ = Key::None;
  if (key == Key::Cost)
  {
    reading_->cost = value;
    return true;
  }
  if (key == Key::Turn)
  {
    reading_->turn = value;
    return true;
  }
  if (bool* flag = flagOf(key))
  {
    *flag = value == 1;
    return true;
  }
  return fail("Did not expect Uint here");
}

void DeploymentComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& deployment = static_cast<const DeploymentComponent&>(component);
  const auto areaWhenNamed = [&writer](const char* key, const z2d::utils::InternedString* area)
  {
    if (area != nullptr && !area->str().empty())
    {
      writer.Key(key);
      writer.String(area->cStr());
    }
  };
  writer.StartObject();
  writer.Key("c");
  writer.Uint(deployment.cost);
  writer.Key("t");
  writer.Uint(deployment.turn);
  writer.Key("md");
  writer.Bool(deployment.mustDeploy);
  writer.Key("d");
  writer.Bool(deployment.deployed);
  areaWhenNamed("ap", deployment.arrivalArea);
  areaWhenNamed("aa", deployment.secondArea);
  writer.EndObject();
}

} // namespace components
