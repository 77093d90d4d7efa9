/*
 * Fills the overlay's scenario panel with title, day or night icon and objectives, and the panel
 * below it with each side's flag and victory points. The constructor looks up and retains the
 * controls; a missing one stays null and its part is skipped. Refresh then drives the updates:
 * refreshObjectives picks the side to show, fillObjectives matches the list's rows to its
 * objectives, and fitToObjectives resizes the panel around them and moves the victory points
 * along. The names and the flag lookup at the top also serve callers outside the panel.
 */
#include "game/gameui/ScenarioInfoPanel.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/orders/PlayerManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace gameui
{

namespace
{

// An objective's row: one line's height, and the room kept above and below its text and at its right.
constexpr float kObjectiveRowHeight = 28.0f;
constexpr float kObjectiveTextMargin = 4.0f;
// Between the scenario panel and the victory points below it.
constexpr float kPanelGap = 6.0f;

template <typename T> T* retainedPanelControl(T* node)
{
  if (node != nullptr)
  {
    node->addReference();
  }
  return node;
}

// Nulling the pointer makes a second release harmless, which lets clear run before the destructor
// calls it again.
template <typename T> void releasePanelControl(T*& node)
{
  if (node != nullptr)
  {
    node->dropReference();
    node = nullptr;
  }
}

std::string lowerCaseName(std::string text)
{
  for (char& c : text)
  {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

const components::TurnCounterComponent* panelTurnCounter(const state::EntityManager& entities)
{
  const auto& counters = entities.componentMap(components::TurnCounter);
  return counters.empty()
             ? nullptr
             : static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get());
}

bool isPanelFrameLoaded(const std::string& name)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name) != nullptr;
}

// Makes the row visible as well, because fillObjectives hides the first row when a side has no
// objectives. State 1, for example, gives the image "core-ingame/objective-attained.png".
void fillObjectiveItem(engine::ui::Widget* item, const components::ObjectiveComponent& objective)
{
  if (auto* text = menuui::findNamedText(item, "txtObj"))
  {
    text->replaceText(objective.text);
  }
  if (auto* image = menuui::findNamedImageView(item, "imgObj"))
  {
    menuui::setImageViewImage(image, "core-ingame/objective-" +
                                         lowerCaseName(objectiveStateName(objective.state)) + ".png");
  }
  item->assignVisibility(true);
}

} // namespace

const char* dayNightCycleName(int32_t cycle)
{
  static const char* const names[] = {"Dawn", "Day", "Dusk", "Night"};
  return cycle >= 0 && cycle < 4 ? names[cycle] : "[Unknown DayNightCycle]";
}

const char* objectiveStateName(uint32_t state)
{
  static const char* const names[] = {"Blank", "Attained", "Failed", "Info"};
  return state < 4 ? names[state] : "[Unknown ObjectiveState]";
}

// Tries the side's own code, then its fallback code if it has one. With texture "flags" and codes
// "ab" and "cd" that is "flags/flag-ab.png", then "flags/flag-cd.png". When neither is loaded, the
// warning names the last one tried and the result is empty, which callers must test before using
// it.
std::string sideFlagFrame(const staticmodel::Mod& mod, const staticmodel::SideSpec& side)
{
  std::string name = fmt::format("{}/flag-{}.png", mod.sideFlagsTexture(), side.code());
  if (isPanelFrameLoaded(name))
  {
    return name;
  }
  if (!side.fallbackCode().empty())
  {
    name = fmt::format("{}/flag-{}.png", mod.sideFlagsTexture(), side.fallbackCode());
    if (isPanelFrameLoaded(name))
    {
      return name;
    }
  }
  logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", name.c_str());
  return {};
}

ScenarioInfoPanel::ScenarioInfoPanel(const staticmodel::Mod& mod, state::EntityManager& entities,
                                     engine::Node* overlayRoot, const std::string& scenarioPath,
                                     const staticmodel::CampaignList& campaigns)
    : mod_(mod), entities_(entities)
{
  infoScroll_ = retainedPanelControl(menuui::findNamedScrollView(overlayRoot, "infoScroll"));
  infoText_ = retainedPanelControl(menuui::findNamedText(overlayRoot, "infoText"));
  scenarioTitle_ = retainedPanelControl(menuui::findNamedText(overlayRoot, "scenarioTitle"));
  dayNightIcon_ = retainedPanelControl(menuui::findNamedImageView(overlayRoot, "iconDayNightCycle"));
  objectivesList_ = retainedPanelControl(menuui::findNamedListView(overlayRoot, "listObjectives"));
  generalPanel_ = retainedPanelControl(
      dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(overlayRoot, "panelGeneral")));
  victoryPointsPanel_ = retainedPanelControl(
      dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(overlayRoot, "panelVictoryPoints")));
  if (victoryPointsPanel_ != nullptr)
  {
    // Slots are numbered from 0 without gaps: the first number lacking its icon or its score ends
    // the search. Both are stored together, so one index serves both lists.
    for (int i = 0;; ++i)
    {
      engine::ui::ImageView* icon =
          menuui::findNamedImageView(victoryPointsPanel_, fmt::format("side{}Icon", i));
      engine::ui::Text* score = menuui::findNamedText(victoryPointsPanel_, fmt::format("side{}VPs", i));
      if (icon == nullptr || score == nullptr)
      {
        break;
      }
      sideIcons_.push_back(retainedPanelControl(icon));
      sideScores_.push_back(retainedPanelControl(score));
    }
  }
  const staticmodel::ScenarioDetails details(scenarioPath, campaigns);
  // These computer sides hold until followPlayers supplies those of the running game.
  aiSides_ = details.aiSides();
  if (scenarioTitle_ != nullptr)
  {
    scenarioTitle_->replaceText(details.title());
  }
  const components::TurnCounterComponent* counter = panelTurnCounter(entities_);
  if (dayNightIcon_ != nullptr && counter != nullptr)
  {
    // Cycle 0, for example, gives "core-ingame/icon-dawn.png".
    menuui::setImageViewImage(dayNightIcon_, "core-ingame/icon-" +
                                                 lowerCaseName(dayNightCycleName(counter->dayNightCycle)) +
                                                 ".png");
  }
  refreshObjectives();
}

ScenarioInfoPanel::~ScenarioInfoPanel()
{
  // The controls of the victory points are released here and not in clear, so scores and lowerEdge
  // keep working after a clear.
  clear();
  releasePanelControl(victoryPointsPanel_);
  for (engine::ui::ImageView*& icon : sideIcons_)
  {
    releasePanelControl(icon);
  }
  for (engine::ui::Text*& score : sideScores_)
  {
    releasePanelControl(score);
  }
}

// With players given, the computer sides are rebuilt from them alone; with null, the set already
// held stays in use.
void ScenarioInfoPanel::followPlayers(const core::PlayerManager* players)
{
  players_ = players;
  if (players_ != nullptr)
  {
    aiSides_.clear();
    for (const auto& [id, component] : entities_.componentMap(components::Side))
    {
      if (players_->isAISide(id))
      {
        aiSides_.insert(id);
      }
    }
  }
  refreshObjectives();
}

// Chooses whose objectives to list: the local side if there is one, otherwise the phasing side
// unless the computer plays it. On a computer side's turn a list already filled is left alone, so
// the previous player's objectives stay up.
void ScenarioInfoPanel::refreshObjectives()
{
  const components::TurnCounterComponent* counter = panelTurnCounter(entities_);
  if (objectivesList_ == nullptr || counter == nullptr)
  {
    return;
  }
  // The scenario file names the computer sides it was written with; the running game may give the
  // computer others (the player chose a side), so the game's own players decide.
  const uint32_t atScreen = players_ != nullptr ? players_->localSide() : core::PlayerManager::NO_SIDE;
  if (atScreen != core::PlayerManager::NO_SIDE)
  {
    fillObjectives(atScreen);
    return;
  }
  const uint32_t phasing = counter->phasingSide;
  if (aiSides_.count(phasing) == 0)
  {
    fillObjectives(phasing);
    return;
  }
  if (objectivesShown_)
  {
    return;
  }
  // A battle that opens on a computer side's turn shows the player's objectives, not an empty line.
  for (const auto& [id, component] : entities_.componentMap(components::Side))
  {
    if (aiSides_.count(id) == 0)
    {
      fillObjectives(id);
      return;
    }
  }
}

// Needs the list control, which refreshObjectives has checked. Existing rows are refilled in
// place, further ones are copied from row 0, and surplus ones are removed.
void ScenarioInfoPanel::fillObjectives(uint32_t side)
{
  std::vector<const components::ObjectiveComponent*> objectives;
  for (const auto& [id, component] : entities_.componentMap(components::Objective))
  {
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        entities_.getComponent(id, components::Allegiance));
    if (allegiance != nullptr && allegiance->side == side)
    {
      objectives.push_back(static_cast<const components::ObjectiveComponent*>(component.get()));
    }
  }
  engine::ui::ListView& list = *objectivesList_;
  for (std::size_t k = 0; k < objectives.size(); ++k)
  {
    if (engine::ui::Widget* item = list.itemAt(static_cast<int64_t>(k)))
    {
      fillObjectiveItem(item, *objectives[k]);
      continue;
    }
    // Row 0 is the template for every new row. By the time a copy is needed it has been filled and
    // made visible, and the copy's own text and image replace what it carried over. An empty list
    // or a failed copy ends the filling early.
    engine::ui::Widget* model = list.itemAt(0);
    engine::ui::Widget* copy = model != nullptr ? model->duplicate() : nullptr;
    if (copy == nullptr)
    {
      break;
    }
    fillObjectiveItem(copy, *objectives[k]);
    list.appendItem(copy);
  }
  if (objectives.empty())
  {
    if (engine::ui::Widget* model = list.itemAt(0))
    {
      // The template is hidden instead of removed, or later objectives would have nothing to copy.
      model->assignVisibility(false);
    }
  }
  // Stays set once any objectives have been listed; a side without objectives leaves the fallback
  // in refreshObjectives open for the next call.
  objectivesShown_ = objectivesShown_ || !objectives.empty();
  // At least one row survives as the template. With five rows and two objectives, rows 4, 3 and 2
  // go, from the end so that the remaining indices stay valid.
  const std::size_t keep = std::max<std::size_t>(1, objectives.size());
  while (list.allItems().size() > keep)
  {
    list.removeItemAt(static_cast<int64_t>(list.allItems().size()) - 1);
  }
  // Runs after the texts are in place and the surplus rows are gone, since it measures both.
  fitToObjectives();
  list.requestLayout();
}

// Sizes each visible row to its text, then the list to its rows, then the panel to the taller of
// list and icon. Heights must be settled in that order, as each is computed from the one before.
void ScenarioInfoPanel::fitToObjectives()
{
  if (generalPanel_ == nullptr)
  {
    return;
  }
  engine::ui::ListView& list = *objectivesList_;
  const float listWidth = list.readContentExtent().width;
  const float margin = list.itemsMargin();
  float listHeight = 0.0f;
  int shown = 0;
  for (engine::ui::Widget* item : list.allItems())
  {
    if (!item->readVisibility())
    {
      continue;
    }
    float height = kObjectiveRowHeight;
    engine::ui::Text* text = menuui::findNamedText(item, "txtObj");
    if (text != nullptr)
    {
      // The text wraps at the row's width, keeping as much room on the right as the icon's margin.
      const float wrap = listWidth - text->leftEdge() - kObjectiveTextMargin;
      // In a list 200 wide with the text starting at 30, the text wraps at 166. A list too narrow
      // to leave any room keeps the previous wrap area.
      if (wrap > 0.0f)
      {
        text->setWrapArea(engine::Extent2F(wrap, 0.0f));
      }
      // Read after the wrap area is set, because wrapping changes the text's height. A text 20
      // high keeps the row at 28, and one 40 high makes it 48.
      height = std::max(height, text->readContentExtent().height + 2.0f * kObjectiveTextMargin);
      // Centres the text in the row whatever its anchor: in a row of 28, a text 20 high anchored
      // at its top goes to 14 + 10 = 24 and spans 4 to 24.
      text->assignPositionY(height / 2.0f + (text->readAnchor().y - 0.5f) * text->readContentExtent().height);
    }
    // The state icon stands beside the first line.
    if (engine::ui::ImageView* icon = menuui::findNamedImageView(item, "imgObj"))
    {
      // A row 48 high puts the icon at 34, which is 14 below the top, the middle of a single
      // line's height.
      icon->assignPositionY(height - kObjectiveRowHeight / 2.0f);
    }
    item->assignContentExtent(engine::Extent2F(item->readContentExtent().width, height));
    listHeight += height;
    ++shown;
  }
  // Margins lie only between rows: three rows of 28 with a margin of 5 take 84 + 10 = 94. The max
  // keeps the count from going negative when no row is visible.
  listHeight += margin * static_cast<float>(std::max(0, shown - 1));
  // The list's left inset is used as the margin above and below too: content 94 high with an inset
  // of 8 gives a panel 110 high.
  const float inset = list.leftEdge();
  const float width = generalPanel_->readContentExtent().width;
  const float iconHeight = dayNightIcon_ != nullptr ? dayNightIcon_->readContentExtent().height : 0.0f;
  const float height = std::max(listHeight, iconHeight) + 2.0f * inset;
  list.assignContentExtent(engine::Extent2F(listWidth, std::max(listHeight, 1.0f)));
  list.assignPositionY(inset);
  if (dayNightIcon_ != nullptr)
  {
    dayNightIcon_->assignPositionY(height - inset - iconHeight / 2.0f);
  }
  // The panel grows or shrinks downwards from its top, and the victory points keep below it.
  const float top = generalPanel_->topEdge();
  generalPanel_->assignContentExtent(engine::Extent2F(width, height));
  // The old top was read before the resize, and the shift by the difference restores it for any
  // anchor. A panel anchored at its bottom at 500 and growing from 100 to 110 would reach 610
  // instead of 600, so it moves to 490.
  generalPanel_->assignPositionY(generalPanel_->readPositionY() + top - generalPanel_->topEdge());
  if (victoryPointsPanel_ != nullptr)
  {
    // Uses the lower edge of the panel after its move: with that edge at 490, the top of the
    // victory points comes to 484.
    victoryPointsPanel_->assignPositionY(victoryPointsPanel_->readPositionY() + generalPanel_->bottomEdge() -
                                         kPanelGap - victoryPointsPanel_->topEdge());
  }
}

// While deploying, the general panel is hidden and its objectives are left as they are, but flags
// and scores are still updated.
void ScenarioInfoPanel::refresh()
{
  const components::TurnCounterComponent* counter = panelTurnCounter(entities_);
  if (counter == nullptr)
  {
    return;
  }
  const bool deploying = counter->deploymentPhase != 0 && counter->state == 0;
  if (generalPanel_ != nullptr)
  {
    generalPanel_->assignVisibility(!deploying);
  }
  if (!deploying)
  {
    refreshObjectives();
  }
  if (victoryPointsPanel_ == nullptr)
  {
    return;
  }
  const auto& sides = entities_.componentMap(components::Side);
  for (std::size_t i = 0; i < scoreSlots(); ++i)
  {
    // The slot number is used directly as the side's entity id, so icon 0 belongs to entity 0. A
    // slot without such a side keeps what it showed.
    const auto slot = static_cast<uint32_t>(i);
    const auto* side =
        static_cast<const components::SideComponent*>(entities_.getComponent(slot, components::Side));
    if (side == nullptr)
    {
      continue;
    }
    if (side->sideSpec != nullptr)
    {
      const std::string flag = sideFlagFrame(mod_, *side->sideSpec);
      if (!flag.empty())
      {
        menuui::setImageViewImage(sideIcons_[i], flag);
      }
    }
    // A side scores its own exited units and ad hoc points, the losses of every other side, and
    // the points of the entities it holds.
    int64_t score = static_cast<int64_t>(side->exitedUnitVictoryPoints) + side->adHocVictoryPoints;
    for (const auto& [id, component] : sides)
    {
      if (id != slot)
      {
        score += static_cast<const components::SideComponent&>(*component).lossesVictoryPoints;
      }
    }
    for (const auto& [id, component] : entities_.componentMap(components::VictoryPoints))
    {
      const auto* allegiance = static_cast<const components::AllegianceComponent*>(
          entities_.getComponent(id, components::Allegiance));
      if (allegiance != nullptr && allegiance->side == slot)
      {
        // Each unit's points are added and cut to a whole number in turn.
        score =
            static_cast<int64_t>(static_cast<float>(score) +
                                 static_cast<const components::VictoryPointsComponent&>(*component).value);
      }
    }
    sideScores_[i]->replaceText(std::to_string(score));
  }
}

// With the list and general panel gone, later refreshes skip the objectives and the layout.
void ScenarioInfoPanel::clear()
{
  releasePanelControl(generalPanel_);
  releasePanelControl(infoText_);
  releasePanelControl(infoScroll_);
  releasePanelControl(scenarioTitle_);
  releasePanelControl(dayNightIcon_);
  releasePanelControl(objectivesList_);
  aiSides_.clear();
}

bool ScenarioInfoPanel::isVictoryPointsPanel(const engine::Node* node) const
{
  return node != nullptr && node == victoryPointsPanel_;
}

// A hidden victory points panel does not count, so the edge falls back to the general panel, which
// is used even while hidden, and to 0 without either.
float ScenarioInfoPanel::lowerEdge() const
{
  if (victoryPointsPanel_ != nullptr && victoryPointsPanel_->readVisibility())
  {
    return victoryPointsPanel_->bottomEdge();
  }
  if (generalPanel_ != nullptr)
  {
    return generalPanel_->bottomEdge();
  }
  return 0.0f;
}

} // namespace gameui
