/*
 * Turns the JSON events of a BehaviourTree component into a tree pointer and a flag, and writes
 * them back by name. The member key_ is a small state machine: a recognised key selects the value
 * expected next, and storing that value returns it to Key.
 */
#include "game/behaviours/BehaviourTreeComponentFactory.h"

#include "game/behaviours/BehaviourTreeLibrary.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace components
{

bool BehaviourTreeComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  // Keys and the tree name both arrive here as strings; only key_ tells them apart, so a tree
  // called "po" is still read as a name.
  const std::string value(text, length);
  switch (key_)
  {
  case State::Key:
    if (value == "t")
    {
      key_ = State::Tree;
      return true;
    }
    if (value == "po")
    {
      key_ = State::DoneForTurn;
      return true;
    }
    return fail("Unrecognised key '" + value + "'");
  case State::Tree:
    built_->tree = library_.tree(value);
    if (built_->tree == nullptr)
    {
      return fail("No such behaviour tree '" + value + "'");
    }
    key_ = State::Key;
    return true;
  default:
    return fail("Did not expect String in state '" + std::to_string(static_cast<int>(key_)) + "'");
  }
}

bool BehaviourTreeComponentFactory::Bool(bool value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Bool(value);
  }
  if (key_ != State::DoneForTurn)
  {
    return fail("Did not expect Bool in state '" + std::to_string(static_cast<int>(key_)) + "'");
  }
  built_->doneForTurn = value;
  key_ = State::Key;
  return true;
}

bool BehaviourTreeComponentFactory::complete(BehaviourTreeComponent& component)
{
  if (component.tree == nullptr)
  {
    return fail("Missing key 't'");
  }
  return true;
}

void BehaviourTreeComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& behaviour = static_cast<const BehaviourTreeComponent&>(component);
  writer.StartObject();
  writer.Key("t");
  // The conditional yields a temporary string, which binding to the const reference keeps alive
  // until the function ends.
  const std::string& name = behaviour.tree != nullptr ? behaviour.tree->name() : std::string();
  writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
  // The flag is written only when set, so its absence from the output stands for false.
  if (behaviour.doneForTurn)
  {
    writer.Key("po");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
