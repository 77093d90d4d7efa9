#pragma once
// The combat analysis of overlays that have no modifier panels: one panel with the probable outcome of
// a space-era attack in a few lines, shown before the attack is given. A second tap on the same target
// (show answering false) lets the battle screen give it.

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "game/mapview/MaskSprites.h"

#include <memory>
#include <optional>
#include <string>

namespace core
{
class Config;
}
namespace engine::ui
{
class ImageView;
class Layout;
class Text;
} // namespace engine::ui
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
struct PossibleOrder;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
}

namespace gameui
{

class SpaceCloseAnalysis;
class SpaceRangedAnalysis;
class StatusLine;

class CombatAnalysisTextPanel
{
public:
  // Finds "combatAnalysisText" and "imgCombatAnalysis" under the panel (either may be missing) and
  // hides the panel, which it keeps alive.
  CombatAnalysisTextPanel(engine::ui::Layout& panel, core::Config& config, const staticmodel::World& world,
                          state::EntityManager& entities, const staticmodel::Mod& mod,
                          logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                          logic::EntityInfo& entityInfo, StatusLine* statusLine,
                          const SpaceRangedAnalysis& rangedAnalysis, const SpaceCloseAnalysis& closeAnalysis,
                          systems::ReplaySystem& replay);
  ~CombatAnalysisTextPanel();
  CombatAnalysisTextPanel(const CombatAnalysisTextPanel&) = delete;
  CombatAnalysisTextPanel& operator=(const CombatAnalysisTextPanel&) = delete;

  // True when the panel now shows an attack it did not show before: the battle screen then waits.
  bool show(const std::shared_ptr<orders::PossibleOrder>& order);
  void hide();
  std::shared_ptr<orders::PossibleOrder> pendingOrder() const { return pendingOrder_; }

  engine::ui::Layout& panel() const { return *panel_.get(); }
  engine::ui::Text* text() const { return text_; }

private:
  // The outcome text of the attack; nothing when there is no estimate of a space-era target.
  std::optional<std::string> describe(const orders::PossibleOrder& order) const;
  void setNameBackgroundVisible(bool visible);
  // Moves the panel of this size from its layout place to the nearest one clear of the overlay.
  void placeClear(const engine::Extent2F& size);

  RetainedRef<engine::ui::Layout> panel_;
  core::Config& config_;
  const staticmodel::World& world_;
  state::EntityManager& entities_;
  const staticmodel::Mod& mod_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  logic::EntityInfo& entityInfo_;
  StatusLine* statusLine_;
  const SpaceRangedAnalysis& rangedAnalysis_;
  const SpaceCloseAnalysis& closeAnalysis_;
  systems::ReplaySystem& replay_;
  engine::ui::Text* text_ = nullptr;
  std::shared_ptr<orders::PossibleOrder> pendingOrder_;
  engine::ui::ImageView* image_ = nullptr;
  // Where the layout put the panel: it stands there unless that covers the overlay's bars or panels.
  engine::Vector2F home_;
};

} // namespace gameui
