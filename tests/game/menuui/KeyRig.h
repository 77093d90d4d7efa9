// The key tests' services: a settings store in a private writable folder, a command registry whose
// battle-screen commands record that they ran, the key names and the rebindable keys of a minimal
// mod of a chosen era.
#pragma once

#include "game/core/Config.h"
#include "game/menuui/ConfigurableKeys.h"
#include "game/menuui/KeyMap.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/utils/KeyDescriptions.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menuuitest
{

// Engine key codes the tests press.
enum Key : std::int32_t
{
  ESCAPE = 6,
  BACKSPACE = 7,
  SHIFT = 12,
  CTRL = 14,
  RIGHT_CTRL = 15,
  HYPER = 19,
  LEFT_ARROW = 26,
  UP_ARROW = 28,
  SPACE = 59,
  COMMA = 72,
  MINUS = 73,
  EQUALS = 89,
  GRAVE = 123,
  A = 124,
  C = 126,
  E = 128,
  W = 146,
  Z = 149,
  ENTER = 164,
};

class KeyRig
{
public:
  explicit KeyRig(const std::string& era = "Napoleonic") : map_(era), keys(map_.mod())
  {
    const char* plain[] = {"endTurn", "showMainMenu",         "selectNextEntity", "combatConfirm",
                           "cancel",  "selectedUnitInfo",     "changeFormation",  "zoomIn",
                           "zoomOut", "showCommandInterface", "genericCancel",    "genericContinue"};
    for (const char* name : plain)
    {
      commands.registerCommand(
          name, [this, name] { ran.push_back(name); }, "", this);
    }
    commands.registerCommandS(
        "toggleSetting", [this](const std::string& key) { ran.push_back("toggle " + key); }, "", this);
    commands.registerCommandF(
        "faceSnapping", [this](float angle) { ran.push_back("face " + std::to_string(int(angle))); }, "",
        this);
  }

  // The battle screen's map over the settings' bindings.
  std::unique_ptr<menuui::KeyMap> inGameMap()
  {
    return std::make_unique<menuui::KeyMap>(queries, commands, "bind-ingame ", "bind-ingame-alternate ",
                                            config, &keys, keyNames);
  }
  // A map of explicit bindings only, as the window manager and single windows build.
  std::unique_ptr<menuui::KeyMap> plainMap()
  {
    return std::make_unique<menuui::KeyMap>(queries, commands, "", "", config, nullptr, keyNames);
  }
  // What ran since the last call.
  std::vector<std::string> takeRan()
  {
    std::vector<std::string> taken;
    taken.swap(ran);
    return taken;
  }

private:
  staticmodel::testing::MapMod map_;
  core::testing::WritableFolder folder_;

public:
  core::Config config;
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  z2d::utils::KeyDescriptions keyNames;
  menuui::ConfigurableKeys keys;
  std::vector<std::string> ran;
};

} // namespace menuuitest
