#pragma once
// The battle screen without its panels, until the start menu and the in-game interface exist: the
// composition root's game with one scenario started, its map drawn in the thirteen map layers (terrain
// art, static objects, units) of a scene that the Director runs, the simulation advanced once per
// displayed frame.

#include "engine/foundation/Extent2F.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/menuui/LoadScreen.h"
#include "game/shell/GameRoot.h"
#include "game/systems/DrawSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/StaticDrawSystem.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace engine
{
class Node;
class Scene;
} // namespace engine

// Loads the sprite sheets a game needs at once, in place of the loading screen.
class SheetLoader final : public menuui::LoadScreen
{
public:
  void start(std::vector<std::string> resources, std::function<void()> completion) override;
};

class BattleMapView
{
public:
  // The map-layer nodes in the order of creation, which is their drawing order.
  enum MapLayer
  {
    Terrain = 0,       // tiles, low side terrain, static items' bases
    StaticBottom = 1,  // the bottom images of static objects (and map effects)
    Highlights = 2,    // hex highlights and markers (not drawn yet)
    PathArrows = 3,    // path arrows (not drawn yet)
    PathArrowsTop = 4, // path arrows (not drawn yet)
    Units = 5,         // side terrain, trees, static items, units, static objects' middle images
    StaticTop = 6,     // the top images of static objects
    UnitStats = 7,     // unit statistics (not drawn yet)
    Floating = 8,      // floating icons and texts (not drawn yet)
    LossMarkers = 9,   // loss-expectation markers (not drawn yet)
    FogOfWar = 10,     // fog of war and off-screen arrows (not drawn yet)
    RadarDots = 11,    // radar dots (not drawn yet)
    Diagnostics = 12,  // on-map diagnostics (not drawn yet)
    MapLayerCount = 13
  };

  explicit BattleMapView(core::Config& config);
  ~BattleMapView();
  BattleMapView(const BattleMapView&) = delete;
  BattleMapView& operator=(const BattleMapView&) = delete;

  // Builds the game, starts the scenario (its state path as the game names it) and makes the scene that
  // shows its map centred in a screen of the given size; false, with the reason logged, when any step
  // fails.
  bool open(const std::string& scenario, engine::Extent2F screen);
  // One displayed frame of the simulation.
  void advanceFrame();

  engine::Scene* scene() const { return scene_; }
  engine::Node& layer(MapLayer which) const { return *layers_[which]; }

private:
  core::Config& config_;
  SheetLoader loader_;
  std::unique_ptr<core::GameRoot> root_;
  engine::Scene* scene_ = nullptr;
  engine::Node* mapRoot_ = nullptr;
  std::array<engine::Node*, MapLayerCount> layers_{};
  std::optional<art::Frames> frames_;
  systems::NonRuleRandom random_{1};
  std::optional<staticview::WorldRepresentationBuilder> terrainArt_;
  std::optional<systems::DrawSystem> unitDrawing_;
  std::optional<systems::StaticDrawSystem> staticDrawing_;
};
