/*
 * Keeps a running battle log as an ordered list of lines and draws the part that the scroll view
 * shows. Messages, reports, turn starts and order estimates all end in addLine, which stores a
 * line with its measured height or, until both text templates are bound, parks it in a pending
 * list. layoutVisibleLines then fills reusable pools of controls for the lines in view. A row of
 * dice is kept apart from the lines, keyed by the index of an empty line that reserves its place.
 * setUp can run again for a new window and replays what was logged, while detach forgets it.
 */
#include "game/gameui/EventLogView.h"

#include "engine/foundation/TextConv.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/EventReport.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/Order.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace gameui
{

namespace
{

constexpr const char* kShowSetting = "show-event-log";
// The image kind of a frame of the sprite-frame cache.
constexpr int32_t kFrameImage = 1;

// Takes the first turn counter in the map; null means the world has none, and callers then log
// nothing or treat the set-up as not running.
const components::TurnCounterComponent* turnCounterOf(const state::EntityManager& entities)
{
  const auto& counters = entities.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return nullptr;
  }
  return static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get());
}

// The player's own set-up deployment has nothing to log yet (the first line comes with the first turn):
// the log stays out of sight until play begins.
bool settingUp(const state::EntityManager& entities)
{
  const components::TurnCounterComponent* counter = turnCounterOf(entities);
  return counter != nullptr && counter->state == 0 && counter->deploymentEntered &&
         counter->deploymentPhase == 1;
}

// The longest prefix of at most limit bytes that does not end inside a multi-byte character.
std::string cutAtCharacter(const std::string& text, std::size_t limit)
{
  std::size_t end = std::min(limit, text.size());
  // Bytes of the form 10xxxxxx continue a character, so the cut steps back to that character's
  // first byte. For the bytes 61 C3 A9 and a limit of 2, end moves from 2 to 1 and only the 61 is
  // kept.
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
  {
    --end;
  }
  return text.substr(0, end);
}

// Each byte that does not start or continue a valid UTF-8 sequence becomes U+FFFD.
std::string replaceInvalidUtf8(const std::string& text)
{
  std::string out;
  std::u32string ignored;
  std::size_t i = 0;
  while (i < text.size())
  {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length of the sequence: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte or an impossible lead gives 0 and is replaced below.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length != 0 && i + length <= text.size() &&
        engine::textconv::decodeUtf8ToCodepoints(text.substr(i, length), ignored))
    {
      out.append(text, i, length);
      i += length;
    }
    else
    {
      // Only one byte is skipped, so reading picks up again at the very next one: C3 followed by
      // 41 becomes U+FFFD and then a kept "A".
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// Keeps the node alive while it moves to a new parent.
void moveTo(engine::Node* node, engine::Node* parent)
{
  node->addReference();
  if (engine::Node* old = node->readParent())
  {
    old->detachChild(node, false);
  }
  parent->attachChild(node);
  node->dropReference();
}

// The pool's control at index, made by duplicating the first into the same parent when the pool is
// too short; null when the pool is empty or the copy failed.
template <class Control> Control* pooled(std::vector<Control*>& pool, std::size_t index)
{
  // Copies are made only for an index past the end, so controls are reused from one layout to the
  // next and the pool grows no larger than the most ever needed at once.
  while (!pool.empty() && pool.size() <= index)
  {
    Control* first = pool.front();
    auto* copy = dynamic_cast<Control*>(first->duplicate());
    if (copy == nullptr || first->readParent() == nullptr)
    {
      return nullptr;
    }
    first->readParent()->attachChild(copy);
    pool.push_back(copy);
  }
  return index < pool.size() ? pool[index] : nullptr;
}

// Empty pieces are kept, so two newlines in a row give an empty piece between them and an empty
// text gives one empty piece.
void splitLines(const std::string& text, std::vector<std::string>& pieces)
{
  std::size_t start = 0;
  while (true)
  {
    const std::size_t end = text.find('\n', start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
    {
      return;
    }
    start = end + 1;
  }
}

} // namespace

EventLogView::EventLogView(core::Config& config, SpaceRangedAnalysis& rangedAnalysis,
                           SpaceCloseAnalysis& closeAnalysis, state::EntityManager& entities,
                           const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                           logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
                           systems::ReplaySystem& replay, scripting::EventManager& events)
    : config_(config), rangedAnalysis_(rangedAnalysis), closeAnalysis_(closeAnalysis), entities_(entities),
      mod_(mod), combatInfo_(combatInfo), positions_(positions), entityInfo_(entityInfo), replay_(replay),
      events_(events)
{
  // Listeners and subscriptions are registered under this, the key by which the destructor takes
  // them off again.
  config_.addListener(kShowSetting, this, [this](const std::string&) { refreshVisibility(); });
  events_.subscribe(scripting::events::StartTurn, this, [this] { logTurnStart(); });
  // The set-up deployment begins after the battle window has opened.
  events_.subscribeU(scripting::events::EnterDeployment, this, [this](uint32_t) { refreshVisibility(); });
  events_.subscribe(scripting::events::StartGame, this,
                    [this]
                    {
                      refreshVisibility();
                      logTurnStart();
                    });
  // Report listeners cannot be removed: the listener asks whether the log still exists.
  events_.subscribeReports(
      [alive = std::weak_ptr<EventLogView*>(self_)](const gamerules::EventReport& report)
      {
        // The lock fails once self_ has been released, so a report that comes later is dropped
        // instead of reaching a destroyed log.
        if (const std::shared_ptr<EventLogView*> log = alive.lock())
        {
          (*log)->logReport(report);
        }
      });
}

EventLogView::~EventLogView()
{
  releaseControls();
  config_.removeListener(kShowSetting, this);
  events_.unsubscribe(scripting::events::StartTurn, this);
  events_.unsubscribe(scripting::events::StartGame, this);
  events_.unsubscribe(scripting::events::EnterDeployment, this);
}

// Works in a fixed order: copies leave the window first, then the pointers and pools are cleared,
// and the references go last. The references taken in setUp keep the scroll view, and the copies
// inside it, alive for the loops even if the window has already let go of them.
void EventLogView::releaseControls()
{
  // The copies the log made belong to the log: taken out of the window with the pools.
  for (std::size_t i = 1; i < diceImages_.size(); ++i)
  {
    // Counting starts at 1 because entry 0 is the window's own control; the line pools below hold
    // nothing but copies, so they are emptied from 0.
    diceImages_[i]->detachFromParentWithCleanup(false);
  }
  for (std::size_t i = 1; i < outcomeTexts_.size(); ++i)
  {
    outcomeTexts_[i]->detachFromParentWithCleanup(false);
  }
  for (auto* pool : {&lineControls_, &boldControls_})
  {
    for (engine::ui::Text* control : *pool)
    {
      control->detachFromParentWithCleanup(false);
    }
  }
  panel_ = nullptr;
  hiddenPanel_ = nullptr;
  scrollView_ = nullptr;
  lineTemplate_ = nullptr;
  boldTemplate_ = nullptr;
  lineControls_.clear();
  boldControls_.clear();
  diceImages_.clear();
  outcomeTexts_.clear();
  for (engine::Node* node : held_)
  {
    node->dropReference();
  }
  held_.clear();
}

void EventLogView::setUp(engine::Node* root, const staticmodel::World* world)
{
  // The world is taken even when there is no window to bind, because logOrderAnalysis needs it and
  // not the controls.
  world_ = world;
  if (root == nullptr)
  {
    return;
  }
  // Taken again (the window was laid out anew): the lines told so far are laid out again, in order.
  std::vector<std::pair<std::string, bool>> told;
  for (std::size_t k = 0; k < lines_.size(); ++k)
  {
    told.emplace_back(lines_[k], boldLines_.count(k) != 0);
  }
  releaseControls();
  // diceRows_ is deliberately not cleared along with these: the lines are added again in the same
  // order from index 0, so its keys still point at the right empty lines.
  lines_.clear();
  lineBottoms_.clear();
  boldLines_.clear();
  panel_ = menuui::findNamedImageView(root, "panelEventLog");
  hiddenPanel_ = menuui::findNamedImageView(root, "panelEventLogHidden");
  lineTemplate_ = menuui::findNamedText(root, "logText");
  boldTemplate_ = menuui::findNamedText(root, "logTextBold");
  engine::ui::Text* outcome = menuui::findNamedText(root, "outcomeText");
  engine::ui::ImageView* dice = menuui::findNamedImageView(root, "diceImage");
  scrollView_ = menuui::findNamedScrollView(root, "scrollEventLog");
  for (engine::Node* node : std::initializer_list<engine::Node*>{panel_, hiddenPanel_, lineTemplate_,
                                                                 boldTemplate_, outcome, dice, scrollView_})
  {
    if (node != nullptr)
    {
      // The log holds its own reference to each control it found, so moving one to another parent
      // or closing the window does not leave a dangling pointer here.
      node->addReference();
      held_.push_back(node);
    }
  }
  if (dice != nullptr)
  {
    dice->assignVisibility(false);
    diceImages_.push_back(dice);
  }
  if (outcome != nullptr)
  {
    outcome->assignVisibility(false);
    outcomeTexts_.push_back(outcome);
  }
  if (scrollView_ != nullptr)
  {
    scrollView_->setTouchCallback(
        [this](engine::Ref*, engine::ui::Widget::TouchEventType kind)
        {
          if (kind == engine::ui::Widget::TouchEventType::Ended)
          {
            // The click changes nothing but the setting; the config listener from the constructor
            // then swaps the two panels through refreshVisibility.
            config_.toggle(kShowSetting);
          }
        });
    const float width = scrollView_->readContentExtent().width;
    for (auto [templ, pool] :
         {std::pair{lineTemplate_, &lineControls_}, std::pair{boldTemplate_, &boldControls_}})
    {
      if (templ == nullptr)
      {
        continue;
      }
      // Wrapping at the view's width makes the height that addLine measures include the extra rows
      // of a long line.
      templ->setWrapArea(engine::Extent2F(width, 0.0f));
      templ->assignIgnoreContentSize(true);
      templ->replaceText("");
      templ->assignVisibility(false);
      // A copy goes into the pool and the template stays out of it, hidden. addLine overwrites the
      // template's text to measure each new line, which would change a drawn line if the template
      // were one of the drawn controls.
      auto* copy = dynamic_cast<engine::ui::Text*>(templ->duplicate());
      if (copy != nullptr)
      {
        scrollView_->contentArea()->attachChild(copy);
        pool->push_back(copy);
      }
    }
    if (dice != nullptr)
    {
      // Dice and outcomes join the lines in the content area, so the same y places all of them and
      // they scroll together.
      moveTo(dice, scrollView_->contentArea());
    }
    if (outcome != nullptr)
    {
      moveTo(outcome, scrollView_->contentArea());
    }
  }
  else if (lineTemplate_ != nullptr || boldTemplate_ != nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "EventLogView: no scroll view 'scrollEventLog'; lines are kept, not drawn");
  }
  refreshVisibility();
  // The waiting lines are taken out first because addLine puts lines back into the same list when
  // this window lacks a template. The told lines then go in ahead of them, which keeps the order
  // and the dice keys intact.
  const std::vector<std::string> pending = std::move(pendingLines_);
  const std::set<std::size_t> pendingBold = std::move(pendingBold_);
  pendingLines_.clear();
  pendingBold_.clear();
  for (const auto& [line, bold] : told)
  {
    addLine(line, bold);
  }
  for (std::size_t k = 0; k < pending.size(); ++k)
  {
    addLine(pending[k], pendingBold.count(k) != 0);
  }
  // Panels found just now stand where the window file puts them, so the height last asked for is
  // applied again.
  setPanelY(panelY_);
}

void EventLogView::detach()
{
  releaseControls();
  world_ = nullptr;
  lines_.clear();
  lineBottoms_.clear();
  pendingLines_.clear();
  pendingBold_.clear();
  boldLines_.clear();
  diceRows_.clear();
}

// Writes one string per line, tagged by its first character: T for normal text, B for bold, D for
// a dice row. A dice row's fields are joined by tabs and alternate between picture and outcome.
// restoreLines reads this form, so the two must change together.
std::vector<std::string> EventLogView::savedLines() const
{
  std::vector<std::string> saved;
  const std::size_t count = nextLineIndex();
  saved.reserve(count);
  for (std::size_t k = 0; k < count; ++k)
  {
    // Dice rows are looked up first, since the line that holds their place is empty and would
    // otherwise be saved as plain blank text.
    if (const std::vector<std::string>* row = diceRow(k))
    {
      std::string line = "D";
      for (std::size_t i = 0; i < row->size(); ++i)
      {
        std::string field = (*row)[i];
        // A tab inside an outcome would read back as an extra field and shift every later picture
        // and outcome in the row.
        std::replace(field.begin(), field.end(), '\t', ' ');
        line += (i == 0 ? "" : "\t") + field;
      }
      saved.push_back(std::move(line));
      continue;
    }
    const bool laidOut = k < lines_.size();
    const std::string& text = laidOut ? lines_[k] : pendingLines_[k - lines_.size()];
    const bool bold = laidOut ? boldLines_.count(k) != 0 : pendingBold_.count(k - lines_.size()) != 0;
    saved.push_back((bold ? "B" : "T") + text);
  }
  return saved;
}

namespace
{

// A die picture of the log's own: "help/d" + sides + "r" + value + ".png".
bool isLogDieFrame(const std::string& name)
{
  static const std::string prefix = "help/d";
  static const std::string suffix = ".png";
  // The 3 is the least that can stand between prefix and suffix: a digit, the "r" and a digit.
  // "help/d6r5.png" has 6 + 3 + 4 = 13 characters and is the shortest form to pass.
  if (name.size() > 32 || name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + suffix.size() + 3 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
  {
    return false;
  }
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t r = middle.find('r');
  const auto digits = [](const std::string& text)
  {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Both sides of the first "r" must be nothing but digits, so a second "r", a sign or a path
  // separator in the middle makes the name fail.
  return r != std::string::npos && digits(middle.substr(0, r)) && digits(middle.substr(r + 1));
}

} // namespace

// Adds the saved lines after whatever the log already holds, without clearing it. Damaged text is
// mended and kept, whereas a damaged dice row or an unknown tag is left out; both are counted for
// the one warning at the end.
void EventLogView::restoreLines(const std::vector<std::string>& saved)
{
  std::size_t refused = 0;
  for (const std::string& line : saved)
  {
    const char tag = line.empty() ? '\0' : line[0];
    const std::string text = line.empty() ? std::string() : line.substr(1);
    if (tag == 'T' || tag == 'B')
    {
      std::u32string ignored;
      const bool valid = engine::textconv::decodeUtf8ToCodepoints(text, ignored);
      // Mending comes before cutting, because one bad byte becomes three and the text can grow
      // past the limit.
      addLine(cutAtCharacter(valid ? text : replaceInvalidUtf8(text), maxMessageLineBytes), tag == 'B');
      refused += valid ? 0 : 1;
      continue;
    }
    if (tag == 'D')
    {
      std::vector<std::string> row;
      std::size_t start = 0;
      while (true)
      {
        const std::size_t tab = text.find('\t', start);
        row.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
        {
          break;
        }
        start = tab + 1;
      }
      // Fields come in pairs of picture and outcome, so an odd count is refused. That also covers
      // a bare "D", which splits into one empty field.
      bool valid = row.size() % 2 == 0;
      for (std::size_t i = 0; valid && i < row.size(); i += 2)
      {
        valid = isLogDieFrame(row[i]);
      }
      if (valid)
      {
        // The row has to be stored before its empty line is added: with 12 lines in the log it
        // goes under 12, and the line added next takes index 12. Storing it afterwards would key
        // it to the following line.
        diceRows_[nextLineIndex()] = std::move(row);
        addLine("", false);
        continue;
      }
    }
    // Reached by an empty string, an unknown tag or a dice row that failed its checks.
    ++refused;
  }
  if (refused > 0)
  {
    logger_log(LOG_LEVEL_WARNING,
               "EventLogView: %zu saved line(s) not in the log's own form (left out or mended)", refused);
  }
}

void EventLogView::addLine(const std::string& text, bool bold)
{
  // Both templates are required even for a line that needs one of them; otherwise laid-out and
  // pending lines would mix and lose their order.
  if (lineTemplate_ == nullptr || boldTemplate_ == nullptr)
  {
    if (bold)
    {
      pendingBold_.insert(pendingLines_.size());
    }
    pendingLines_.push_back(text);
    return;
  }
  if (bold)
  {
    // The size before the push is the index this line is about to get.
    boldLines_.insert(lines_.size());
  }
  lines_.push_back(text);
  engine::ui::Text* measure = bold ? boldTemplate_ : lineTemplate_;
  // An empty line is measured as a space, so that the blank line under a row of dice still takes
  // up the height of a text line.
  measure->replaceText(text.empty() ? std::string(" ") : text);
  const float height = measure->readContentExtent().height;
  // Each entry is the distance from the top of the log to the line's lower edge: heights of 20, 20
  // and 40 give 20, 40 and 80.
  lineBottoms_.push_back(height + (lineBottoms_.empty() ? 0.0f : lineBottoms_.back()));
  const float total = lineBottoms_.back();
  // A view shorter than the threshold must grow as soon as its lines fill it: until the content grows,
  // the newest lines would stand below the view.
  if (scrollView_ != nullptr && total > std::min(scrollThreshold, scrollView_->readContentExtent().height))
  {
    scrollView_->resizeContentArea(engine::Extent2F(scrollView_->readContentExtent().width, total));
    scrollView_->snapToBottom();
  }
  // True fits both cases: either the view was just snapped to its end, or the lines do not fill it
  // yet.
  layoutVisibleLines(true);
}

// Shows the controls for the lines in view and hides the rest. The caller says whether the view
// stands at its end, in which case the content's position is not read and taken as 0.
void EventLogView::layoutVisibleLines(bool atBottom)
{
  if (scrollView_ == nullptr || diceImages_.empty())
  {
    return;
  }
  const float viewH = scrollView_->readContentExtent().height;
  const float contentH = scrollView_->contentAreaSize().height;
  const float d = diceImages_.front()->readContentExtent().height;
  float low = -d;
  float high = viewH;
  if (!atBottom)
  {
    const float y0 = scrollView_->contentAreaPosition().y;
    // The content's y is 0 at the end of the log and negative further up. With a view of 100,
    // content of 300, y0 of -150 and dice 20 high, lines from 110 to 250 are drawn; the margin
    // below keeps a line that is cut by the lower edge.
    low = -y0 - 2.0f * d;
    high = viewH - y0;
  }
  // Everything is hidden first, since a layout that needs fewer controls than the last would
  // otherwise leave old lines standing.
  for (auto* control : lineControls_)
  {
    control->assignVisibility(false);
  }
  for (auto* control : boldControls_)
  {
    control->assignVisibility(false);
  }
  for (auto* control : diceImages_)
  {
    control->assignVisibility(false);
  }
  for (auto* control : outcomeTexts_)
  {
    control->assignVisibility(false);
  }
  const float offset = std::max(0.0f, viewH - contentH);
  const std::size_t n = std::min(lines_.size(), lineBottoms_.size());
  // Bottoms count downwards from the top while y counts upwards from the foot of the content: with
  // a height of 300, bottoms of 20 and 40 give y of 280 and 260.
  const auto lineY = [&](std::size_t k) { return contentH - lineBottoms_[k] - offset; };
  const auto inWindow = [&](float y) { return low <= y && y <= high; };

  // Counts picture and outcome pairs across all rows, so die i and outcome i belong together; it
  // moves on only after the outcome is placed.
  std::size_t i = 0;
  const float spacing = std::rint(diceImages_.front()->readContentExtent().width * 0.125f);
  for (const auto& [line, row] : diceRows_)
  {
    // A key can lie beyond the lines laid out so far, as when setUp replays the log line by line
    // while every dice row is already stored.
    if (line >= n || !inWindow(lineY(line)))
    {
      continue;
    }
    const float y = lineY(line);
    float x = 0.0f;
    for (std::size_t s = 0; s < row.size(); ++s)
    {
      if (s % 2 == 0)
      {
        engine::ui::ImageView* die = pooled(diceImages_, i);
        if (die == nullptr)
        {
          return;
        }
        die->useImage(row[s], kFrameImage);
        die->assignPositionXY(x, y);
        die->assignVisibility(true);
        x += die->readContentExtent().width + spacing;
      }
      else
      {
        engine::ui::Text* outcome = pooled(outcomeTexts_, i);
        if (outcome == nullptr)
        {
          return;
        }
        outcome->replaceText(row[s]);
        outcome->assignPositionXY(x, y);
        outcome->assignVisibility(true);
        x += spacing + outcome->readContentExtent().width + spacing;
        ++i;
      }
    }
  }

  std::size_t normal = 0;
  std::size_t strong = 0;
  for (std::size_t k = 0; k < n; ++k)
  {
    const float y = lineY(k);
    // Empty lines take no text control; the ones that stand for dice were drawn above.
    if (!inWindow(y) || lines_[k].empty())
    {
      continue;
    }
    // Normal and bold lines count separately because each pool is copied from its own template.
    engine::ui::Text* control =
        boldLines_.count(k) != 0 ? pooled(boldControls_, strong++) : pooled(lineControls_, normal++);
    if (control == nullptr)
    {
      continue;
    }
    control->replaceText(lines_[k]);
    control->assignPositionXY(0.0f, y);
    control->assignVisibility(true);
  }
}

// Tells whether a weapon that belongs to this attack has already fired. If the unit lets other
// groups fire, the firing entity alone is asked; otherwise the unit and its permanent children
// are.
bool EventLogView::attackWeaponsFired(uint32_t unit, uint32_t firingEntity) const
{
  const auto weaponsOf = [this](uint32_t entity)
  {
    return static_cast<const components::RangedWeaponComponent*>(
        entities_.getComponent(entity, components::RangedWeapon));
  };
  std::vector<uint32_t> involved;
  const components::RangedWeaponComponent* own = weaponsOf(unit);
  if (own != nullptr && own->otherGroupsMayFire)
  {
    involved.push_back(firingEntity);
  }
  else
  {
    involved.push_back(unit);
    if (const auto* children = static_cast<const components::ChildLinksComponent*>(
            entities_.getComponent(unit, components::ChildLinks)))
    {
      for (const components::ChildLink& link : children->links)
      {
        // Temporary links are passed over, and 0xFFFFFFFF marks a link that points to no entity.
        if (link.permanent && link.entity != 0xFFFFFFFF)
        {
          involved.push_back(link.entity);
        }
      }
    }
  }
  for (const uint32_t entity : involved)
  {
    const components::RangedWeaponComponent* weapons = weaponsOf(entity);
    // One fired link is enough, and an entity without ranged weapons counts as not having fired.
    if (weapons != nullptr && std::any_of(weapons->links.begin(), weapons->links.end(),
                                          [](const components::WeaponLink& link) { return link.fired; }))
    {
      return true;
    }
  }
  return false;
}

// Logs the expected result of a ranged, charge or melee order as plain lines. The combat is built
// from the order just to be described, and an order of another type, or in an era other than Space
// or Modern, adds nothing.
void EventLogView::logOrderAnalysis(const orders::Order& order)
{
  if (world_ == nullptr || (mod_.era() != staticmodel::Era::Space && mod_.era() != staticmodel::Era::Modern))
  {
    return;
  }
  std::string text;
  if (order.type() == orders::RangedAttack)
  {
    const auto& attack = static_cast<const orders::RangedAttackOrder&>(order);
    // Once a weapon has fired, no estimate is logged for the attack.
    if (attackWeaponsFired(attack.entity(), attack.firingEntity()))
    {
      return;
    }
    const std::unique_ptr<gamerules::RangedCombat> estimate =
        attack.makeCombat(*world_, entities_, mod_, combatInfo_, positions_, entityInfo_, replay_);
    // Only the space model has a text; a fire-team estimate is told by nothing here.
    const auto* space = dynamic_cast<const gamerules::SpaceCombat*>(estimate.get());
    if (space != nullptr && !mod_.fireTeamCombat())
    {
      text = rangedAnalysis_.describe(*space, *world_);
    }
  }
  else if (order.type() == orders::Charge || order.type() == orders::Melee)
  {
    const std::shared_ptr<const gamerules::CloseCombat> estimate =
        order.type() == orders::Charge
            ? orders::ChargeOrder::makeCloseCombat(static_cast<const orders::ChargeOrder&>(order), *world_,
                                                   entities_, mod_, combatInfo_, positions_, entityInfo_)
            : orders::MeleeOrder::makeCloseCombat(static_cast<const orders::MeleeOrder&>(order), *world_,
                                                  entities_, mod_, combatInfo_, positions_, entityInfo_);
    if (const auto* space = dynamic_cast<const gamerules::SpaceCloseCombat*>(estimate.get()))
    {
      text = closeAnalysis_.describe(*space);
    }
  }
  // Checked before the spacer line goes in, so an order without a description leaves no stray
  // blank line.
  if (text.empty())
  {
    return;
  }
  addLine(" ", false);
  std::vector<std::string> pieces;
  splitLines(text, pieces);
  for (const std::string& piece : pieces)
  {
    addLine(piece, false);
  }
}

void EventLogView::addMessage(const std::string& text)
{
  // A message of exactly this word adds no line, and the lines so far stay as they are.
  if (text == "clearLog")
  {
    return;
  }
  std::string safe = text;
  if (std::u32string ignored; !engine::textconv::decodeUtf8ToCodepoints(text, ignored))
  {
    logger_log(LOG_LEVEL_WARNING, "EventLogView: message is not valid UTF-8; invalid bytes replaced");
    safe = replaceInvalidUtf8(text);
  }
  std::vector<std::string> pieces;
  splitLines(safe, pieces);
  for (std::string& piece : pieces)
  {
    // The limit applies to each line rather than to the whole message, so a long message in short
    // lines is kept in full.
    if (piece.size() > maxMessageLineBytes)
    {
      logger_log(LOG_LEVEL_WARNING, "EventLogView: message line of %zu bytes cut to %zu", piece.size(),
                 maxMessageLineBytes);
      piece = cutAtCharacter(piece, maxMessageLineBytes);
    }
    addLine(piece, true);
  }
}

void EventLogView::logTurnStart()
{
  const components::TurnCounterComponent* counter = turnCounterOf(entities_);
  if (counter == nullptr)
  {
    return;
  }
  const auto* side = static_cast<const components::SideComponent*>(
      entities_.getComponent(counter->phasingSide, components::Side));
  // Without a side or its spec there is no name to print, so the turn start goes unlogged.
  if (side == nullptr || side->sideSpec == nullptr)
  {
    return;
  }
  addLine(fmt::format("Turn {}, {}", counter->gameTurn, side->sideSpec->displayName()), false);
}

// Finds the name through the first unit of the side that has a spec, so a side without such units
// gives null and logActionPoints falls back to the side's number. The pointer is borrowed from the
// spec.
const std::string* EventLogView::phasingSideCollective(uint32_t side) const
{
  for (const auto& [id, component] : entities_.componentMap(components::Allegiance))
  {
    const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
    if (allegiance.side == side && allegiance.sideSpec != nullptr)
    {
      return &allegiance.sideSpec->collective();
    }
  }
  return nullptr;
}

void EventLogView::logActionPoints(int32_t base, int32_t rolled)
{
  // The entry is recorded even when the missing turn counter keeps the text from being written.
  entries_.push_back({Entry::Kind::ActionPoints, base, rolled});
  const components::TurnCounterComponent* counter = turnCounterOf(entities_);
  if (counter == nullptr)
  {
    return;
  }
  // Summed in 64 bits so that two large values cannot overflow; a base of 10 and a roll of 4 are
  // logged as a total of 14.
  const int64_t total = static_cast<int64_t>(base) + rolled;
  const std::string* collective = phasingSideCollective(counter->phasingSide);
  const std::string text = collective != nullptr && !collective->empty()
                               ? fmt::format("The {} roll {} AP for a total {}AP for turn {}.", *collective,
                                             rolled, total, counter->gameTurn)
                               : fmt::format("Side {} rolls {} AP for a total {}AP for turn {}.",
                                             counter->phasingSide, rolled, total, counter->gameTurn);
  addLine("* * * * * * * * * *", false);
  addLine(text, false);
  addLine(" ", false);
}

void EventLogView::logPostMarchFatigue(uint32_t unit, int32_t roll)
{
  entries_.push_back({Entry::Kind::PostMarchFatigue, unit, roll});
  const auto* allegiance = static_cast<const components::AllegianceComponent*>(
      entities_.getComponent(unit, components::Allegiance));
  const auto* selectable = static_cast<const components::SelectableComponent*>(
      entities_.getComponent(unit, components::Selectable));
  // A roll of 3 leaves the unit as it is, a roll of 4 depletes it.
  const bool depleted = roll >= 4;
  std::string text;
  // The fuller wording needs both the side's name and the unit's; if either is lacking, the unit
  // is told by its number alone.
  if (allegiance != nullptr && allegiance->sideSpec != nullptr && selectable != nullptr)
  {
    text = fmt::format("{} {} (Unit {}) rolls {} for Post March Fatigue.  Unit {}depleted.",
                       allegiance->sideSpec->displayName(), selectable->name, unit, roll,
                       depleted ? "" : "not ");
  }
  else
  {
    text = fmt::format("Unit {} rolls {} for Post March Fatigue.  Unit will {}be depleted.", unit, roll,
                       depleted ? "" : "not ");
  }
  addLine(text, false);
  addLine(" ", false);
}

// Writes a report's lines with the first in bold as its heading, and puts a dice row directly
// under each line that has rolls.
void EventLogView::logReport(const gamerules::EventReport& report)
{
  for (std::size_t i = 0; i < report.lines.size(); ++i)
  {
    addLine(report.lines[i], i == 0);
    const gamerules::EventReport::RollSet* rolls = report.rollsOfLine(static_cast<int32_t>(i));
    if (rolls == nullptr || rolls->rolls.empty())
    {
      continue;
    }
    // The sign is always printed: 2 gives "+2 " and -1 gives "-1 ", while a modifier of 0 leaves
    // the outcome bare.
    const std::string prefix = rolls->modifier != 0 ? fmt::format("{:+} ", rolls->modifier) : std::string();
    std::vector<std::string> row;
    for (const gamerules::EventReport::Roll& roll : rolls->rolls)
    {
      // A die of 6 showing 5 gives "help/d6r5.png". isLogDieFrame accepts just this form, so a
      // change here without one there would make saved rows fail to load.
      row.push_back(fmt::format("help/d{}r{}.png", rolls->die, roll.value));
      row.push_back(prefix + roll.outcome);
    }
    diceRows_[nextLineIndex()] = std::move(row);
    addLine("", false);
  }
}

const std::vector<std::string>* EventLogView::diceRow(std::size_t line) const
{
  const auto found = diceRows_.find(line);
  return found != diceRows_.end() ? &found->second : nullptr;
}

// Outside the set-up one of the two panels shows, depending on the setting; during it both are
// hidden whatever the setting says.
void EventLogView::refreshVisibility()
{
  const bool shown = config_.getBool(kShowSetting);
  const bool deploying = settingUp(entities_);
  if (panel_ != nullptr)
  {
    panel_->assignVisibility(shown && !deploying);
  }
  if (hiddenPanel_ != nullptr)
  {
    hiddenPanel_->assignVisibility(!shown && !deploying);
  }
}

bool EventLogView::scroll(const engine::Vector2F& delta, const engine::Vector2F& touch)
{
  if (delta.y == 0.0f || scrollView_ == nullptr || !menuui::nodeContainsPoint(scrollView_, touch))
  {
    return false;
  }
  const float viewH = scrollView_->readContentExtent().height;
  const float contentH = scrollView_->contentAreaSize().height;
  // Content that fits has nothing to scroll, and leaving here also keeps range from being 0 in the
  // division below.
  if (viewH >= contentH)
  {
    return false;
  }
  const float range = viewH - contentH;
  const float y = std::clamp(scrollView_->contentAreaPosition().y + delta.y, range, 0.0f);
  // Turns the position into a percentage from the top: with a view of 100 and content of 300,
  // range is -200, so y of -150 gives 25 and y of 0 gives 100, the end of the log.
  scrollView_->snapToPercentVertical(100.0f - y / range * 100.0f);
  // Only lines near the view have controls, so each scroll has to hand them out anew.
  layoutVisibleLines(false);
  return true;
}

void EventLogView::setPanelY(float y)
{
  // Remembered even while no panel is bound, so that the next setUp can apply it.
  panelY_ = y;
  for (engine::ui::ImageView* p : {panel_, hiddenPanel_})
  {
    if (p != nullptr)
    {
      p->assignPositionY(y);
    }
  }
}

float EventLogView::panelBottom() const
{
  return panel_ != nullptr ? panel_->bottomEdge() : 0.0f;
}

bool EventLogView::isAsideForSetUp() const
{
  return settingUp(entities_);
}

} // namespace gameui
