// The battle screen over the ridge skirmish on the composition root, driven by calling its operations:
// the screen prepared over the root's services with windows that record what opens, its hex marks on
// a layer drawn by the headless GL device, and the readers the selection and reaction tests share
// (marks by hex, orders the units' trees received, taps on hexes).
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/mapview/HexHighlight.h"
#include "game/mapview/MaskSprites.h"
#include "game/mapview/ShaderManager.h"
#include "game/orders/Order.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/shell/GameRoot.h"
#include "game/sound/SoundManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/systems/NonRuleRandom.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/sound/RecordingSoundDevice.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gameuitest
{

using core::testing::BATTERY;
using core::testing::BRITISH_LINE;
using core::testing::FRENCH;
using core::testing::FRENCH_LINE;

inline constexpr uint32_t NO_UNIT = 0xFFFFFFFF;
inline constexpr uint32_t HUSSARS = 11;
inline constexpr uint32_t FRENCH_GENERAL = 13;

// Records the windows the screen opens and closes.
class RecordingWindows : public menuui::WindowManager
{
public:
  void showWindow(const std::string& name) override { calls.push_back("show " + name); }
  std::vector<std::string> calls;
};

// The battle screen, counting its status-line refreshes.
class CountingScreen : public gameui::InGameUI
{
public:
  void refreshStatusLine() override { ++statusRefreshes; }
  int32_t statusRefreshes = 0;
};

class SelectionRig : public core::testing::BundledRootTest, protected testsupport::GLStage
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(480, 320, "battle screen test");
    ASSERT_TRUE(searched);
    core::GameRootOptions options;
    options.inGameUI = &screen;
    options.windows = &windows;
    root = std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock(std::move(options)));
    ASSERT_TRUE(root->isBuilt());
    core::GameServices& g = game();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
    cache->loadSheet("core-ingame-alpha.plist");
    cache->loadSheet("core-ingame-alpha-height.plist");
    cache->loadSheet("core-ingame-alpha-fow.plist");
    layer = engine::Node::make();
    layer->addReference();
    fogLayer = engine::Node::make();
    fogLayer->addReference();
    shaders.emplace();
    frames.emplace(*cache, 1.0f, 1.0f);
    sounds.emplace(config, g.commands, std::make_unique<soundtest::RecordingSoundDevice>(soundRecord));
    ASSERT_TRUE(screen.prepareScreen(gameui::InGameUI::Screen{
        g.mod,     g.store,        *layer,       *fogLayer,    *shaders,    g.commands, g.events, g.players,
        g.windows, g.camera,       g.combatInfo, g.entityInfo, g.positions, *frames,    *frames,  g.config,
        g.timer,   g.replaySystem, g.eventLog,   g.frameSets,  random,      &*sounds}));
    // The window command the screen's delayed texts run, as the window manager registers it.
    g.commands.registerCommandS(
        "showWindow", [this](const std::string& name) { windows.showWindow(name); }, "", &windows);
    g.events.subscribe(scripting::events::ActionCompleted, &actionsCompleted, [this] { ++actionsCompleted; });
    ASSERT_TRUE(g.startScenario(core::testing::bundleRoot() + core::testing::RIDGE));
    // The battery's guns walk out to their places first.
    g.runFrames(40);
    ASSERT_NE(screen.possibleOrders(), nullptr);
    ASSERT_EQ(screen.possibleOrders()->side(), FRENCH);
    // The screen made its hex marks when the world was attached.
    highlight = screen.hexHighlight();
    ASSERT_NE(highlight, nullptr);
  }
  void TearDown() override
  {
    if (root != nullptr)
    {
      game().closeGame();
    }
    // The screen lets go of the services before they go.
    screen.releaseScreen();
    highlight = nullptr;
    sounds.reset();
    root.reset();
    frames.reset();
    shaders.reset();
    for (engine::Node* node : {layer, fogLayer})
    {
      if (node != nullptr)
      {
        node->dropReference();
      }
    }
    closeStage();
  }

  core::GameServices& game() { return root->game(); }
  const staticmodel::World& world() { return *game().world(); }
  components::TurnCounterComponent& counter()
  {
    const auto& counters = game().store.componentMap(components::TurnCounter);
    return static_cast<components::TurnCounterComponent&>(*counters.begin()->second);
  }
  int32_t hexOf(uint32_t unit) { return game().positions.hexIndexOfEntity(unit); }
  int64_t selection() { return screen.possibleOrders()->selectedEntity(); }

  // A touch (or a click) that ends on the hex's centre, in scene units.
  void tapHex(int32_t hex, bool fromMouse = false)
  {
    const engine::Vector2F centre = world().hexAt(hex)->getPosition();
    screen.tapMap(false, fromMouse, centre.x * game().mod.hexSize().width,
                  centre.y * game().mod.hexSize().height);
  }

  // Every shown mark as the hex it stands on and its colour, in the order drawn.
  std::vector<std::pair<int32_t, engine::ByteRGB>> marks()
  {
    std::vector<std::pair<int32_t, engine::ByteRGB>> found;
    const staticmodel::Mod& mod = game().mod;
    for (const auto kind : {gameui::MaskSprites::Plain, gameui::MaskSprites::HeightClipped})
    {
      for (const engine::Sprite* sprite : highlight->marks().shown(kind))
      {
        int32_t at = -1;
        for (int32_t i = 0; i < world().hexCount() && at < 0; ++i)
        {
          const staticmodel::Hex* hex = world().hexAt(i);
          const bool slope = hex->hasLowerNeighbour();
          const float height =
              mod.hillHeight() * static_cast<float>(hex->getElevation()) - (slope ? mod.hillHeight() : 0.0f);
          const engine::Vector2F p =
              gameui::mapPointToLayer(hex->getPosition(), height, mod.hexSize(), mod.hexSideAngleSine());
          if (p.x == sprite->readPositionX() && p.y == sprite->readPositionY())
          {
            at = i;
          }
        }
        found.emplace_back(at, sprite->readColour());
      }
    }
    return found;
  }
  std::set<int32_t> markedHexes()
  {
    std::set<int32_t> hexes;
    for (const auto& [hex, colour] : marks())
    {
      hexes.insert(hex);
    }
    return hexes;
  }

  // The order the unit's tree holds; null when none.
  std::shared_ptr<orders::Order> orderOf(uint32_t unit)
  {
    const auto* tree = static_cast<const components::BehaviourTreeComponent*>(
        game().store.getComponent(unit, components::BehaviourTree));
    return tree != nullptr ? tree->order : nullptr;
  }
  // The units whose trees hold an order.
  std::vector<uint32_t> orderedUnits()
  {
    std::vector<uint32_t> units;
    for (const auto& [id, component] : game().store.componentMap(components::BehaviourTree))
    {
      if (static_cast<const components::BehaviourTreeComponent&>(*component).order != nullptr)
      {
        units.push_back(id);
      }
    }
    return units;
  }
  std::vector<std::string> dispatched()
  {
    std::vector<std::string> lines;
    for (const std::string& line : log.at(LOG_LEVEL_INFO))
    {
      if (line.rfind("Dispatched an order", 0) == 0)
      {
        lines.push_back(line);
      }
    }
    return lines;
  }
  // Runs frames until an action has begun and then ended (at most the given number in all).
  void runUntilActionCompleted(int32_t limit = 600)
  {
    int32_t frame = 0;
    for (; frame < limit && counter().actingEntities.empty(); ++frame)
    {
      game().runFrames(1);
    }
    const int32_t before = actionsCompleted;
    for (; frame < limit && actionsCompleted == before; ++frame)
    {
      game().runFrames(1);
    }
    ASSERT_GT(actionsCompleted, before) << "the action did not end";
  }
  // The unit's position moved to the hex's centre.
  void standOn(uint32_t unit, int32_t hex)
  {
    auto* position =
        static_cast<components::PositionComponent*>(game().store.getComponent(unit, components::Position));
    const engine::Vector2F centre = world().hexAt(hex)->getPosition();
    position->position = engine::Vector3F(centre.x, centre.y, position->position.z);
    game().positions.invalidateOccupancy();
  }

  // Declared first: it outlives the root that holds it.
  CountingScreen screen;
  int32_t actionsCompleted = 0;
  RecordingWindows windows;
  std::unique_ptr<core::GameRoot> root;
  engine::Node* layer = nullptr;
  engine::Node* fogLayer = nullptr;
  std::optional<z2d::utils::ShaderManager> shaders;
  std::optional<art::Frames> frames;
  systems::NonRuleRandom random{1};
  // The screen's own hex marks.
  gameui::HexHighlight* highlight = nullptr;
  std::shared_ptr<soundtest::DeviceRecord> soundRecord = std::make_shared<soundtest::DeviceRecord>();
  std::optional<sound::SoundManager> sounds;
};

} // namespace gameuitest
