/*
 * Saves and restores two nested maps of strings: control properties by window and control, and
 * variables by scope. Writing walks the maps in key order. Reading is a state machine: level_
 * tells how deep the reader stands, a string without a pending key becomes the key, and the next
 * object or string is taken as its value. Opening an object moves one level down and remembers its
 * name, and EndObject moves back up until the outermost object closes and the handler is popped.
 */
#include "game/components/ScriptComponent.h"

#include "game/core/log/Logger.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <vector>

namespace components
{

namespace
{

void writeString(JsonWriter& writer, const std::string& text)
{
  // The size is passed along, so a text with a zero byte in it is written whole and not cut there.
  writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeKey(JsonWriter& writer, const std::string& text)
{
  writer.Key(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

// The records live in hash maps, whose order a reload may change: they are written sorted by key,
// so that a game saved, reloaded and saved again writes the same bytes.
template <typename Map> std::vector<const typename Map::value_type*> sortedEntries(const Map& map)
{
  // The entries are pointers into the map, which spares copying nested maps; they hold as long as
  // the map lives and no entry is erased from it.
  std::vector<const typename Map::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map)
  {
    entries.push_back(&entry);
  }
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return entries;
}

} // namespace

std::unique_ptr<Component> ScriptComponent::clone() const
{
  return std::make_unique<ScriptComponent>(*this);
}

bool ScriptComponent::equals(const Component&) const
{
  return false;
}

void ScriptComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& script = static_cast<const ScriptComponent&>(component);
  writer.StartObject();
  writer.Key("ui");
  writer.StartObject();
  for (const auto* windowEntry : sortedEntries(script.controls))
  {
    const auto& [window, controls] = *windowEntry;
    writeKey(writer, window);
    writer.StartObject();
    for (const auto* controlEntry : sortedEntries(controls))
    {
      const auto& [control, properties] = *controlEntry;
      writeKey(writer, control);
      writer.StartObject();
      for (const auto* propertyEntry : sortedEntries(properties))
      {
        const auto& [property, value] = *propertyEntry;
        // Sorting by property number puts "text" (0) before "visible" (1).
        if (property == ScriptComponent::Text)
        {
          writer.Key("text");
        }
        else if (property == ScriptComponent::Visible)
        {
          writer.Key("visible");
        }
        else
        {
          logger_log(LOG_LEVEL_WARNING, "Unknown ScriptUI property %d", static_cast<int>(property));
          // Leaves before a key or a value is written, so the object stays well formed without
          // this property.
          continue;
        }
        writeString(writer, value);
      }
      writer.EndObject();
    }
    writer.EndObject();
  }
  writer.EndObject();
  writer.Key("var");
  writer.StartObject();
  for (const auto* scopeEntry : sortedEntries(script.variables))
  {
    const auto& [scope, variables] = *scopeEntry;
    writeKey(writer, scope);
    writer.StartObject();
    for (const auto* variableEntry : sortedEntries(variables))
    {
      const auto& [name, value] = *variableEntry;
      writeKey(writer, name);
      writeString(writer, value);
    }
    writer.EndObject();
  }
  writer.EndObject();
  writer.EndObject();
}

void ScriptComponentFactory::resetReading()
{
  // Also drops a finished component that nobody has taken yet, because StartObject calls this at
  // the start of each outermost object.
  built_.reset();
  level_ = Level::Start;
  pendingKey_.clear();
  hasPendingKey_ = false;
  skipValue_ = false;
  window_.clear();
  control_.clear();
  scope_.clear();
}

bool ScriptComponentFactory::unexpected(const std::string& text)
{
  // Indexed by the numeric value of Level, so the names must stay in the order of that enum.
  static const char* const names[] = {"start", "TopLevel", "UI", "Window", "Control", "Var", "Scope"};
  return fail("Did not expect '" + text + "' in " + names[static_cast<int>(level_)] + " state.");
}

bool ScriptComponentFactory::StartObject()
{
  if (level_ == Level::Start)
  {
    resetReading();
    built_ = std::make_unique<ScriptComponent>();
    level_ = Level::TopLevel;
    return true;
  }
  // An object has to be the value of a key. This also refuses an object after an unknown property,
  // since such a key sets skipValue_ and not hasPendingKey_.
  if (!hasPendingKey_)
  {
    return outcome(JsonHandler::StartObject());
  }
  hasPendingKey_ = false;
  switch (level_)
  {
  case Level::TopLevel:
    // The key was checked when it was read: "ui" or "var".
    level_ = pendingKey_ == "ui" ? Level::UI : Level::Var;
    return true;
  case Level::UI:
    window_ = pendingKey_;
    // The lookup creates the entry even if nothing follows, so an empty window survives a load and
    // is written again. Controls and scopes are entered the same way.
    built_->controls[window_];
    level_ = Level::Window;
    return true;
  case Level::Window:
    control_ = pendingKey_;
    built_->controls[window_][control_];
    level_ = Level::Control;
    return true;
  case Level::Var:
    scope_ = pendingKey_;
    built_->variables[scope_];
    level_ = Level::Scope;
    return true;
  case Level::Start:
  case Level::Control:
  case Level::Scope:
    break;
  }
  // A property or a variable takes a string, so {"text": {}} inside a control ends up here.
  return outcome(JsonHandler::StartObject());
}

bool ScriptComponentFactory::String(const char* text, uint32_t length, bool)
{
  std::string value(text, length);
  // This must come before the key handling: after "colour": "red" in a control, "red" would
  // otherwise be judged as a property name.
  if (skipValue_)
  {
    skipValue_ = false;
    return true;
  }
  if (level_ == Level::Start)
  {
    return fail("Did not expect a string while in start state.");
  }
  if (!hasPendingKey_)
  {
    if (level_ == Level::TopLevel && value != "ui" && value != "var")
    {
      return unexpected(value);
    }
    if (level_ == Level::Control && value != "text" && value != "visible")
    {
      // A property this game does not know is passed over with its value.
      skipValue_ = true;
      return true;
    }
    pendingKey_ = std::move(value);
    hasPendingKey_ = true;
    return true;
  }
  // A string value: only the properties and the variables take one.
  hasPendingKey_ = false;
  if (level_ == Level::Control)
  {
    const int32_t property = pendingKey_ == "text" ? ScriptComponent::Text : ScriptComponent::Visible;
    // A repeated property overwrites the earlier value, unlike a repeated variable below.
    built_->controls[window_][control_][property] = std::move(value);
    return true;
  }
  if (level_ == Level::Scope)
  {
    // The first value of a variable stays.
    built_->variables[scope_].emplace(pendingKey_, std::move(value));
    return true;
  }
  // The other levels need an object as the value: {"ui": "x"} fails with "Did not expect 'x' in
  // TopLevel state."
  return unexpected(value);
}

bool ScriptComponentFactory::EndObject(uint32_t)
{
  // If either flag stayed set, the next string in the enclosing object would be taken for a value
  // instead of a key.
  hasPendingKey_ = false;
  skipValue_ = false;
  switch (level_)
  {
  case Level::TopLevel:
    // Back at Start, the next object begins a new component; the finished one stays in built_
    // until component() moves it out.
    level_ = Level::Start;
    popHandler();
    return true;
  case Level::UI:
  case Level::Var:
    level_ = Level::TopLevel;
    return true;
  case Level::Window:
    level_ = Level::UI;
    return true;
  case Level::Control:
    level_ = Level::Window;
    return true;
  case Level::Scope:
    level_ = Level::Var;
    return true;
  case Level::Start:
    break;
  }
  return outcome(JsonHandler::EndObject(0));
}

} // namespace components
