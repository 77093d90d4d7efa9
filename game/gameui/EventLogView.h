#pragma once
// The battle screen's scrolling log of what happened: a header at the start of every turn, each
// side's action-point roll, each post-march fatigue roll, the lines of every combat report with
// pictures of its dice, and the messages scenario scripts show. It keeps every line of the battle and
// draws only those in or near the visible part of its scroll view, reusing a pool of controls. Until
// the battle window gives it its controls it queues what it is told.

#include "engine/foundation/Vector2F.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace core
{
class Config;
}
namespace engine
{
class Node;
namespace ui
{
class ImageView;
class ScrollView;
class Text;
} // namespace ui
} // namespace engine
namespace gamerules
{
class EventReport;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
class Order;
}
namespace systems
{
class ReplaySystem;
}
namespace scripting
{
class EventManager;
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

namespace gameui
{

class SpaceCloseAnalysis;
class SpaceRangedAnalysis;

class EventLogView
{
public:
  // One roll the turn-flow actions told the log: an action-point roll (base points and the roll) or a
  // fatigue roll (the unit and the roll).
  struct Entry
  {
    enum class Kind
    {
      ActionPoints,
      PostMarchFatigue
    };
    Kind kind;
    int64_t first;
    int32_t roll;
    bool operator==(const Entry& other) const = default;
  };

  // A script message line longer than this is cut there (at a character boundary): a label of
  // thousands of characters would make a texture far taller than the log.
  static constexpr std::size_t maxMessageLineBytes = 1000;
  // The content area grows and follows the newest line only once the lines are taller than this (or
  // than the view, when it is shorter).
  static constexpr float scrollThreshold = 260.0f;

  // Subscribes to "show-event-log", the turn events and the combat reports; the bus, the settings and
  // the rule services must outlive the view.
  EventLogView(core::Config& config, SpaceRangedAnalysis& rangedAnalysis, SpaceCloseAnalysis& closeAnalysis,
               state::EntityManager& entities, const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, logic::EntityInfo& entityInfo, systems::ReplaySystem& replay,
               scripting::EventManager& events);
  ~EventLogView();
  EventLogView(const EventLogView&) = delete;
  EventLogView& operator=(const EventLogView&) = delete;

  // Takes the controls of the battle window under root ("panelEventLog", "panelEventLogHidden",
  // "scrollEventLog", "logText", "logTextBold", "diceImage", "outcomeText") and adds the queued lines.
  void setUp(engine::Node* root, const staticmodel::World* world);
  // Forgets the window's controls and every line: the window is closing. Taking the controls of a
  // window again keeps the lines and lays them out anew.
  void detach();

  void addLine(const std::string& text, bool bold);
  // Every line told so far, oldest first, as a save keeps them: "T" or "B" (bold) followed by the
  // line's text, or "D" followed by a dice row's die frames and outcomes, separated by tabs.
  std::vector<std::string> savedLines() const;
  // Adds the lines a save kept, as savedLines wrote them; a line of another form, or a dice row whose
  // frame names are not the log's own, is left out with a warning.
  void restoreLines(const std::vector<std::string>& saved);
  // A script message, one bold line per line of it; "clearLog" adds nothing. Invalid UTF-8 is replaced
  // and over-long lines are cut, each with a warning.
  void addMessage(const std::string& text);
  // In the Space and Modern eras, while a world is set: the probable outcome of a dispatched ranged
  // attack (unless a weapon involved has fired already, or the mod uses fire teams), charge or melee,
  // after a blank line.
  void logOrderAnalysis(const orders::Order& order);
  // The phasing side rolled its action points: the points carried over and the roll.
  void logActionPoints(int32_t base, int32_t rolled);
  // A unit rolled for fatigue after a force march.
  void logPostMarchFatigue(uint32_t unit, int32_t roll);
  void logTurnStart();
  void logReport(const gamerules::EventReport& report);
  // Shows the full or the collapsed panel as "show-event-log" says; neither while the player sets up.
  void refreshVisibility();
  // A vertical drag at the touch point; true when the log took it.
  bool scroll(const engine::Vector2F& delta, const engine::Vector2F& touch);
  // The y of the panels' top edge: they stand below the panel above them.
  void setPanelY(float y);
  // The bottom edge of the full panel; 0 while detached.
  float panelBottom() const;
  // Whether the log stands aside while the player sets up (neither panel shows then).
  bool isAsideForSetUp() const;

  // The rolls the turn-flow actions told the log, oldest first.
  const std::vector<Entry>& entries() const { return entries_; }
  // The lines laid out so far, and those waiting for the window.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::string>& pendingLines() const { return pendingLines_; }
  bool isBold(std::size_t line) const { return boldLines_.count(line) != 0; }
  // The dice row standing on that line: frame name and outcome text alternately; null for none.
  const std::vector<std::string>* diceRow(std::size_t line) const;
  float panelY() const { return panelY_; }

  // The pooled controls (for the screen's tests): drawn lines, bold lines, dice pictures, outcomes.
  const std::vector<engine::ui::Text*>& lineControls() const { return lineControls_; }
  const std::vector<engine::ui::Text*>& boldControls() const { return boldControls_; }
  const std::vector<engine::ui::ImageView*>& diceImages() const { return diceImages_; }
  const std::vector<engine::ui::Text*>& outcomeTexts() const { return outcomeTexts_; }
  engine::ui::ScrollView* scrollView() const { return scrollView_; }

private:
  void layoutVisibleLines(bool atBottom);
  // Drops the controls and the references that kept them alive; the lines stay.
  void releaseControls();
  std::size_t nextLineIndex() const { return lines_.size() + pendingLines_.size(); }
  const std::string* phasingSideCollective(uint32_t side) const;

  // Whether a weapon of the ranged attack's unit (or, when its groups fire apart, of its firing
  // entity) has fired this turn.
  bool attackWeaponsFired(uint32_t unit, uint32_t firingEntity) const;

  core::Config& config_;
  SpaceRangedAnalysis& rangedAnalysis_;
  SpaceCloseAnalysis& closeAnalysis_;
  state::EntityManager& entities_;
  const staticmodel::Mod& mod_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  logic::EntityInfo& entityInfo_;
  systems::ReplaySystem& replay_;
  scripting::EventManager& events_;

  engine::ui::ImageView* panel_ = nullptr;
  engine::ui::ImageView* hiddenPanel_ = nullptr;
  engine::ui::ScrollView* scrollView_ = nullptr;
  engine::ui::Text* lineTemplate_ = nullptr;
  engine::ui::Text* boldTemplate_ = nullptr;
  const staticmodel::World* world_ = nullptr;

  std::vector<std::string> lines_;
  // Entry k: the height of lines 0 to k together.
  std::vector<float> lineBottoms_;
  std::vector<std::string> pendingLines_;
  // The indexes into pendingLines_ of the bold ones.
  std::set<std::size_t> pendingBold_;
  std::vector<engine::ui::Text*> lineControls_;
  std::vector<engine::ui::Text*> boldControls_;
  std::vector<engine::ui::ImageView*> diceImages_;
  std::vector<engine::ui::Text*> outcomeTexts_;
  // The window's controls the log uses, each holding a reference: the window may close and free its
  // nodes before the log is detached.
  std::vector<engine::Node*> held_;
  std::set<std::size_t> boldLines_;
  // Line index -> die frame, outcome, die frame, outcome ...; the line itself is empty.
  std::map<std::size_t, std::vector<std::string>> diceRows_;

  std::vector<Entry> entries_;
  float panelY_ = 0.0f;
  // Shared with the bus's report listener, which cannot be removed: gone with the log.
  std::shared_ptr<EventLogView*> self_ = std::make_shared<EventLogView*>(this);
};

} // namespace gameui
