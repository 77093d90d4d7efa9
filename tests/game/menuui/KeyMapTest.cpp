// Key bindings: the battle screen's map from the settings and the rebindable keys' defaults, keys
// with modifiers, direct callbacks, broken command texts, and callbacks and commands that drop the
// map that runs them.
#include "tests/game/menuui/KeyRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace menuuitest;

// One key press without modifiers and the commands it should run. An empty list means the press
// must be left unconsumed.
struct Press
{
  std::int32_t key;
  std::vector<std::string> runs;
};

// Ties the return value to the outcome: handleKey has to report true exactly when commands are
// expected. takeRan empties the record, so each press is judged alone, and the trace names the key
// that failed.
void expectPresses(KeyRig& rig, menuui::KeyMap& map, const std::vector<Press>& presses)
{
  for (const Press& press : presses)
  {
    SCOPED_TRACE(press.key);
    EXPECT_EQ(map.handleKey(press.key, false, false, false), !press.runs.empty());
    EXPECT_EQ(rig.takeRan(), press.runs);
  }
}

TEST(KeyMap, AnEmptyConfigurationGivesTheDefaults)
{
  KeyRig rig;
  auto map = rig.inGameMap();
  // Two of the empty lists have a reason in the key list: COMMA belongs to a facing key, which the
  // default rig lacks, and W is a pan key, which is read as held and runs no command on a press.
  expectPresses(rig, *map,
                {{ENTER, {"endTurn"}},
                 {ESCAPE, {"showMainMenu"}},
                 {SPACE, {"selectNextEntity"}},
                 {E, {"combatConfirm"}},
                 {BACKSPACE, {"cancel"}},
                 {C, {"toggle combat-analysis-enabled"}},
                 {132, {"selectedUnitInfo"}},
                 {129, {"changeFormation"}},
                 {EQUALS, {"zoomIn"}},
                 {MINUS, {"zoomOut"}},
                 {COMMA, {}},
                 {W, {}},
                 {Z, {}}});
  struct Held
  {
    std::int32_t id, primary, alternate;
  };
  for (const Held& held : {Held{1, W, UP_ARROW}, Held{3, A, LEFT_ARROW}, Held{2, 142, 29}, Held{4, 127, 27}})
  {
    EXPECT_EQ(map->heldKey(held.id), held.primary) << held.id;
    EXPECT_EQ(map->heldAlternateKey(held.id), held.alternate) << held.id;
  }
  // An unknown action gives -1, which differs from the 0 of a known action whose key was cleared.
  EXPECT_EQ(map->heldKey(5), -1);
  EXPECT_EQ(map->heldAlternateKey(0), -1);
}

TEST(KeyMap, TheFacingKeysExistInTheSpaceEraOnly)
{
  KeyRig space("Space");
  auto map = space.inGameMap();
  expectPresses(space, *map, {{COMMA, {"face -60"}}, {74, {"face 60"}}});
  EXPECT_NE(space.keys.find("Face Clockwise"), nullptr);
  KeyRig napoleonic;
  EXPECT_EQ(napoleonic.keys.find("Face Clockwise"), nullptr);
  // The default rig's list has 14 entries, the size without the two facing keys.
  EXPECT_EQ(napoleonic.keys.entries().size(), 14u);
}

TEST(KeyMap, ConfiguredBindingsReplaceTheirDefaultsAndWinOverOthers)
{
  KeyRig rig;
  rig.config.setString("bind-ingame Zoom In", "z");
  // Space already selects the next unit by default. The configured binding takes the key over, and
  // backspace, the default for "Cancel", is freed.
  rig.config.setString("bind-ingame Cancel", "space");
  rig.config.setString("bind-ingame Pan Up", "none");
  auto map = rig.inGameMap();
  expectPresses(rig, *map, {{Z, {"zoomIn"}}, {EQUALS, {}}, {SPACE, {"cancel"}}, {BACKSPACE, {}}});
  const menuui::ConfigurableKeys::Entry* zoomIn = rig.keys.find("Zoom In");
  EXPECT_EQ(map->boundKey(zoomIn, false), Z);
  EXPECT_EQ(map->boundKey(zoomIn, true), 0) << "the alternate stays at its default, none";
  EXPECT_EQ(map->boundKey(nullptr, false), 0);
  EXPECT_EQ(map->heldKey(1), 0) << "\"none\" leaves the pan without a key";
  EXPECT_EQ(map->heldAlternateKey(1), UP_ARROW);

  // The settings change, and the map reads them again.
  rig.config.resetToDefault("bind-ingame Zoom In");
  // The map keeps the bindings it has read, so a changed setting takes effect only after this
  // call.
  map->reload();
  expectPresses(rig, *map, {{EQUALS, {"zoomIn"}}, {Z, {}}});
}

TEST(KeyMap, ModifiersOfAKeyTextAndOfAPress)
{
  KeyRig rig;
  rig.config.setString("bind-ingame End Turn", "ctrl + cmd + a");
  rig.config.setString("bind-ingame-alternate End Turn", "ctrl + q");
  auto map = rig.inGameMap();
  // Modifiers are added to the key code as 4096 for ctrl and 8192 for cmd, so both together add
  // 12288.
  EXPECT_EQ(map->boundKey(rig.keys.find("End Turn"), false), A + 4096 + 8192);
  EXPECT_FALSE(map->handleKey(A, false, false, false));
  // All modifiers must match: ctrl alone does not trigger a binding that also asks for cmd.
  EXPECT_FALSE(map->handleKey(A, true, false, false));
  EXPECT_TRUE(map->handleKey(A, true, true, false));
  EXPECT_TRUE(map->handleKey(140, true, false, false));
  EXPECT_FALSE(map->handleKey(140, true, false, true)) << "shift makes another code";
  // One run comes from the primary binding and one from the alternate, ctrl with key 140.
  EXPECT_EQ(rig.takeRan(), (std::vector<std::string>{"endTurn", "endTurn"}));
  EXPECT_FALSE(map->handleKey(ENTER, false, false, false)) << "the configured keys replace the default";

  // 16384 stands for shift, the last flag of handleKey. A shortcut set directly works beside those
  // read from the settings.
  map->setShortcut(C + 16384, "zoomOut();");
  EXPECT_TRUE(map->handleKey(C, false, false, true));
  EXPECT_EQ(rig.takeRan(), (std::vector<std::string>{"zoomOut"}));
}

TEST(KeyMap, SettingsOfNoRebindableKeyAreLoggedAndBindNothing)
{
  KeyRig rig;
  rig.config.setString("bind-ingame Launch Rockets", "r");
  rig.config.setString("bind-ingame Zoom Out", "no such key");
  testsupport::LogLines log;
  auto map = rig.inGameMap();
  // A binding that names no key is said too; a cleared one ("none") is not.
  std::vector<std::string> warnings = log.warnings();
  // Sorting keeps the test independent of the order in which the settings are read.
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Key binding 'bind-ingame Zoom Out' names no key: 'no such key'; the action has no key",
                "No configurable key for description 'Launch Rockets'"}));
  // MINUS is the default of "Zoom Out", yet it runs nothing: an unreadable setting still replaces
  // the default instead of falling back to it.
  expectPresses(rig, *map, {{141, {}}, {MINUS, {}}});
  EXPECT_EQ(map->boundKey(rig.keys.find("Zoom Out"), false), 0);
}

TEST(KeyMap, ACallbackRunsButLeavesThePressUnconsumed)
{
  KeyRig rig;
  auto map = rig.plainMap();
  int calls = 0;
  map->setHandler(8 + 16384, [&calls] { ++calls; });
  // Bound to the same code as the callback, to show which of them a press reaches.
  map->setShortcut(8 + 16384, "endTurn();");
  EXPECT_FALSE(map->handleKey(8, false, false, true));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(rig.takeRan().empty()) << "the callback comes before the command";
  map->reload();
  // The false result also shows that the shortcut set by hand is gone; had it survived, its
  // command would have consumed the press.
  EXPECT_FALSE(map->handleKey(8, false, false, true)) << "reloading forgets the callbacks";
  EXPECT_EQ(calls, 1);
}

TEST(KeyMap, ABrokenCommandTextIsReportedOnItsFirstPressOnly)
{
  KeyRig rig;
  auto map = rig.plainMap();
  // Binding accepts the malformed text without complaint, because it is parsed only when the key
  // is first pressed.
  map->setShortcut(ESCAPE, "genericCancel 2;");
  testsupport::LogLines log;
  EXPECT_FALSE(map->handleKey(ESCAPE, false, false, false));
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind with position 0 tests for a prefix, so the parser's own wording after it may change
  // freely.
  EXPECT_EQ(log.warnings()[0].rfind("Can't parse keyboard shortcut: ", 0), 0u) << log.warnings()[0];
  EXPECT_FALSE(map->handleKey(ESCAPE, false, false, false));
  // The count stays at one: the failure is remembered, so a repeated press does not fill the log.
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_TRUE(rig.takeRan().empty());

  // A text bound again is parsed again.
  map->setShortcut(ESCAPE, "genericCancel();");
  EXPECT_TRUE(map->handleKey(ESCAPE, false, false, false));
  map->setShortcut(ESCAPE, "genericContinue();");
  EXPECT_TRUE(map->handleKey(ESCAPE, false, false, false));
  EXPECT_EQ(rig.takeRan(), (std::vector<std::string>{"genericCancel", "genericContinue"}));
}

TEST(KeyMap, ACallbackOrCommandMayDropTheMapThatRunsIt)
{
  KeyRig rig;
  std::unique_ptr<menuui::KeyMap> map = rig.plainMap();
  // Destroys the map while its handleKey is still running, so handleKey must not touch the map's
  // members once the callback returns.
  map->setHandler(ESCAPE, [&map] { map.reset(); });
  EXPECT_FALSE(map->handleKey(ESCAPE, false, false, false));
  EXPECT_EQ(map, nullptr);

  map = rig.plainMap();
  rig.commands.registerCommand(
      "closeWindow", [&map] { map.reset(); }, "", &rig);
  // The first command destroys the map and the second must still run, so the parsed list has to
  // stay alive independently of the map.
  map->setShortcut(SPACE, "closeWindow(); genericContinue();");
  EXPECT_TRUE(map->handleKey(SPACE, false, false, false));
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(rig.takeRan(), (std::vector<std::string>{"genericContinue"})) << "the list runs to its end";
}

TEST(KeyMap, TypedTextGoesToTheTextHandlerWhenThereIsOne)
{
  KeyRig rig;
  auto map = rig.plainMap();
  // Without a handler the text is dropped and not kept for later: "x" is absent from the final
  // result.
  map->typeText("x");
  std::string typed;
  map->setTextHandler([&typed](const std::string& text) { typed += text; });
  map->typeText("a");
  map->typeText("b");
  EXPECT_EQ(typed, "ab");
}

} // namespace
