#pragma once
// The world's one store of what scenario scripts changed in the interface (control texts and
// visibility) and of the scripts' own variables, so that both survive saving and loading.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace components
{

class ScriptComponent : public Component
{
public:
  // The properties a script sets on a control.
  enum Property : int32_t
  {
    Text = 0,
    // "1" shows the control; anything else hides it.
    Visible = 1
  };
  using Properties = std::unordered_map<int32_t, std::string>;
  // Control name -> its properties.
  using Controls = std::unordered_map<std::string, Properties>;
  // Variable name -> value.
  using Variables = std::unordered_map<std::string, std::string>;

  ScriptComponent()
  {
    controls.max_load_factor(1.0f);
    variables.max_load_factor(1.0f);
  }

  ComponentType type() const override { return ScriptUI; }
  std::unique_ptr<Component> clone() const override;
  // Never equal, so that a saved state always writes it.
  bool equals(const Component& other) const override;

  // Copied with the component; nothing reads it.
  uint32_t reserved = 0;
  // Window name -> its controls.
  std::unordered_map<std::string, Controls> controls;
  // Scope name -> its variables.
  std::unordered_map<std::string, Variables> variables;
};

// Reads and writes {"ui": {window: {control: {"text": t, "visible": v}}}, "var": {scope: {name:
// value}}}. The type must exist exactly once in a loaded world.
class ScriptComponentFactory final : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ScriptUI; }
  bool isUnique() const override { return true; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool EndObject(uint32_t memberCount) override;

private:
  // Where the reader stands in the nested objects.
  enum class Level
  {
    Start,
    TopLevel,
    // In "ui": window names.
    UI,
    // In one window: control names.
    Window,
    // In one control: "text" and "visible".
    Control,
    // In "var": scope names.
    Var,
    // In one scope: variable names.
    Scope
  };

  void resetReading() override;
  // Fails with a message naming the level and the unexpected text.
  bool unexpected(const std::string& text);

  std::unique_ptr<ScriptComponent> built_;
  Level level_ = Level::Start;
  // The key read at the current level whose value is still to come.
  std::string pendingKey_;
  bool hasPendingKey_ = false;
  // The string that follows an unknown property key is its value, not a key.
  bool skipValue_ = false;
  std::string window_;
  std::string control_;
  std::string scope_;
};

} // namespace components
