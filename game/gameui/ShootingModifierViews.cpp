/*
 * Shows how a ranged attack's estimate comes about, in one panel for the attacker and one for the
 * target. Each view fills a column of modifier rows from the estimate, then the shared
 * layoutView() sizes the panel and, for an attacker, adds a row of attack marks and a summary text
 * beside the panel. The Napoleonic and tank views differ in the estimate type they accept and the
 * figures they take from it. Every show() runs in a fixed order: release the enclosure, erase the
 * backing, fill, lay out, enclose.
 */
#include "game/gameui/ShootingModifierViews.h"

#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gameui/ModifierTexts.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"

#include <algorithm>
#include <cmath>

namespace gameui
{

namespace
{

// The views draw their backings behind everything else of the panel.
constexpr int32_t BACKING_DEPTH = -100000;

// Without a root the backing is returned unattached, and what is drawn on it does not appear under
// any panel.
engine::DrawNode* makeBacking(engine::Node* root)
{
  engine::DrawNode* backing = engine::DrawNode::make(2.0f);
  if (backing != nullptr && root != nullptr)
  {
    backing->assignLocalDepth(BACKING_DEPTH);
    root->attachChild(backing);
  }
  return backing;
}

} // namespace

AttackSummary::AttackSummary(engine::Node* root, const art::Frames& frames, const std::string& firstMarkName)
    : root_(root), frames_(frames)
{
  // A defender's view passes an empty name and so has no marks, without a warning. A name that is
  // given but not found is logged, and the row stays empty as well.
  if (firstMarkName.empty())
  {
    return;
  }
  if (engine::Sprite* first = menuui::findNamedSprite(root, firstMarkName))
  {
    marks_.push_back(first);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Missing control '%s'", firstMarkName.c_str());
  }
}

// Prepares the row of marks and returns the height it takes, scaled. The row must hold its first
// mark already, since front() on an empty vector is undefined; layoutView() checks hasFirstMark()
// before calling. This is also where the summary text and chance bar are found, so writeSummary()
// has to come after it.
float AttackSummary::showTally(int32_t attacks, const std::string& summaryName, bool scaleSummary)
{
  engine::Sprite* first = marks_.front();
  summary_ = menuui::findNamedText(root_, summaryName);
  chanceBar_ = menuui::findNamedSprite(root_, "chanceToHitBar");
  chanceBarBackground_ = menuui::findNamedSprite(root_, "chanceToHitBarBackground");
  frames_.applyScale(*first);
  for (engine::Node* node : std::initializer_list<engine::Node*>{chanceBar_, chanceBarBackground_})
  {
    if (node != nullptr)
    {
      frames_.applyScale(*node);
    }
  }
  if (scaleSummary && summary_ != nullptr)
  {
    frames_.applyScale(*summary_);
  }

  // Marks are spaced 1.1 widths apart with a wider gap before the fifth. Each new mark is placed
  // from its own index, so marks added by a later, larger tally continue the row.
  const engine::Vector2F origin = first->readPosition();
  const float width = first->readContentExtent().width;
  const float step = std::ceil(1.1f * width);
  const float fifthGap = std::ceil(0.7f * width);
  engine::Node* parent = first->readParent();
  // The row only grows. If the first mark has no parent or a sprite cannot be made, fewer marks
  // than attacks are shown.
  while (static_cast<int32_t>(marks_.size()) < attacks && parent != nullptr)
  {
    engine::Sprite* mark = frames_.createEmptySprite();
    if (mark == nullptr)
    {
      break;
    }
    parent->attachChild(mark);
    const std::size_t index = marks_.size();
    // With a mark width of 24 the step is ceil(26.4) = 27 and the extra gap ceil(16.8) = 17. Index
    // 3 then stands 81 from the first mark, index 4 at 108 + 17 = 125 and index 5 at 152.
    const float x = origin.x + static_cast<float>(index) * step + (index >= 4 ? fifthGap : 0.0f);
    mark->assignPosition(engine::Vector2F(x, origin.y));
    mark->assignFrame(first->readFrame());
    mark->assignAnchor(first->readAnchor());
    marks_.push_back(mark);
  }
  for (std::size_t i = 0; i < marks_.size(); ++i)
  {
    // Marks left from a larger tally are hidden, not removed: after five attacks, a tally of two
    // shows indexes 0 and 1 and hides the other three. A tally of zero hides the first mark too.
    marks_[i]->assignVisibility(static_cast<int32_t>(i) < attacks);
  }
  return frames_.scale() * first->readContentExtent().height;
}

// Writes nothing unless the bar, its background and the text were all found.
void AttackSummary::writeSummary(int32_t attacks, float chance, bool onLeft, engine::DrawNode* backing)
{
  if (chanceBar_ == nullptr || chanceBarBackground_ == nullptr || summary_ == nullptr)
  {
    return;
  }
  // The chance works as a fraction of the bar's full height: at a frame scale of 2, a chance of
  // 0.4 gives a vertical scale of 0.8.
  chanceBar_->assignScaleY(frames_.scale() * chance);
  // The text is replaced before its width is read below, since the left-hand position depends on
  // the new width.
  summary_->replaceText(attackSummaryText(attacks, chance));
  if (onLeft)
  {
    // The text stands outside the panel with a gap of 6. On the left a text 50 wide goes to x =
    // -56; on the right of a panel 200 wide it goes to x = 206.
    summary_->assignPositionX(-6.0f - summary_->readContentExtent().width);
    summary_->setHorizontalAlign(engine::TextHAlignment::Right);
  }
  else
  {
    summary_->assignPositionX(root_->readContentExtent().width + 6.0f);
    summary_->setHorizontalAlign(engine::TextHAlignment::Left);
  }
  // Drawn last, once the text has its final wording, place and alignment.
  menuui::drawTextBackdrop(summary_, backing);
}

float AttackSummary::outsideWidth(float widestDetails) const
{
  // Until showTally() has found a summary text the result is 0, whatever the width of the details.
  if (summary_ == nullptr)
  {
    return 0.0f;
  }
  return std::max(summary_->readContentExtent().width, widestDetails);
}

void AttackSummary::setTextVisible(bool visible)
{
  if (summary_ != nullptr)
  {
    summary_->assignVisibility(visible);
  }
}

// ---- shared view steps ----

namespace
{

// Fills, sizes and lays out a view whose column is already filled: a defender's panel holds just the
// column; an attacker's adds the tally above it and the summary beside it.
template <typename Column>
void layoutView(engine::Node* panel, Column& column, AttackSummary& summary, bool isAttacker, int32_t attacks,
                float chance, bool onLeft, engine::DrawNode* backing, const std::string& summaryName,
                bool scaleSummary)
{
  const float width = panel->readContentExtent().width;
  if (!isAttacker)
  {
    panel->assignContentExtent(engine::Extent2F(width, column.totalHeight()));
    column.layout(backing, 0.0f);
    return;
  }
  // An attacker's panel without a first mark keeps its old size, and neither its column nor its
  // summary is laid out.
  if (!summary.hasFirstMark())
  {
    return;
  }
  const float tally = summary.showTally(attacks, summaryName, scaleSummary);
  // The height is made up of the column, one row gap and the tally. A column of 120, a gap of 4
  // and a tally of 16 give 140, and the column is then laid out with an offset of 20 to leave room
  // for the marks.
  panel->assignContentExtent(engine::Extent2F(width, column.totalHeight() + column.rowGap() + tally));
  column.layout(backing, tally + column.rowGap());
  summary.writeSummary(attacks, chance, onLeft, backing);
}

} // namespace

// ---- Napoleonic view ----

NapoleonicShootingModifierView::NapoleonicShootingModifierView(engine::ui::Layout* panel,
                                                               const art::Frames& frames, bool isAttacker,
                                                               logic::EntityInfo& entityInfo,
                                                               state::EntityManager& entities,
                                                               const staticmodel::Mod& mod)
    : frames_(frames), entities_(entities), isAttacker_(isAttacker), panel_(panel),
      column_(panel, frames, entityInfo, entities, isAttacker, mod),
      summary_(panel, frames, isAttacker ? "spriteAttacksTally0" : ""), backingNode_(makeBacking(panel))
{
  panel->assignVisibility(false);
}

NapoleonicShootingModifierView::~NapoleonicShootingModifierView() = default;

engine::Node* NapoleonicShootingModifierView::rootNode() const
{
  return panel_.get();
}

float NapoleonicShootingModifierView::outsideTextWidth() const
{
  // While the enclosure is in force no text counts as lying outside the panel, so no extra width
  // is reported.
  return enclosure_.enclosing() ? 0.0f : summary_.outsideWidth(column_.widestDetailsWidth());
}

void NapoleonicShootingModifierView::show(const orders::PossibleOrder&,
                                          const gamerules::RangedCombat& estimate, const staticmodel::World&,
                                          bool onLeft)
{
  // The pointer form of the cast gives null for an estimate of another model instead of throwing,
  // so the view can log it and hide.
  const auto* combat = dynamic_cast<const gamerules::NapoleonicCombat*>(&estimate);
  if (combat == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING,
               "NapoleonicShootingModifierView: the estimate is not of the Napoleonic model");
    hide();
    return;
  }
  // The last enclosure is undone before anything is measured, so that the new layout does not
  // start from the enclosed panel. The backing is erased with it; otherwise the backdrops of
  // earlier estimates would remain under the new text.
  enclosure_.release(panel_.get());
  backingNode_->eraseAll();
  onLeft_ = onLeft;
  panel_->assignVisibility(true);
  // The column has to be filled before its rows are counted and its height is used for the panel.
  column_.fill(*combat, onLeft);
  // A target the rules do not modify has nothing to explain: its panel would hold a lone "None" beside
  // the unit, which tells the player nothing, so it stays hidden.
  if (!isAttacker_ && column_.modifierRowCount() == 0)
  {
    hide();
    return;
  }
  layoutView(panel_.get(), column_, summary_, isAttacker_, combat->attackCount(), combat->hitChance(), onLeft,
             backingNode_, "textAttackerSummary", false);
  enclosure_.enclose(panel_.get());
}

void NapoleonicShootingModifierView::hide()
{
  panel_->assignVisibility(false);
  // The release is also reached with no enclosure in place, as when hide() runs before the first
  // show(), or show() follows hide().
  enclosure_.release(panel_.get());
}

void NapoleonicShootingModifierView::setTextVisible(bool visible)
{
  summary_.setTextVisible(visible);
  column_.setDetailsVisible(visible);
  backingNode_->assignVisibility(visible);
  // Enclosed again after the texts and backing have changed, so that the enclosure is worked out
  // from their new visibility.
  enclosure_.enclose(panel_.get());
}

// ---- tank view ----

TankShootingModifierView::TankShootingModifierView(engine::ui::Layout* panel, const art::Frames& frames,
                                                   bool isAttacker)
    : frames_(frames), isAttacker_(isAttacker), panel_(panel), column_(panel, frames, isAttacker),
      summary_(panel, frames, isAttacker ? "spriteAttacksTally0" : ""), backingNode_(makeBacking(panel))
{
  panel->assignVisibility(false);
}

TankShootingModifierView::~TankShootingModifierView() = default;

engine::Node* TankShootingModifierView::rootNode() const
{
  return panel_.get();
}

// Follows the same rule as the Napoleonic view: zero while enclosed, otherwise the wider of
// summary and details.
float TankShootingModifierView::outsideTextWidth() const
{
  return enclosure_.enclosing() ? 0.0f : summary_.outsideWidth(column_.widestDetailsWidth());
}

void TankShootingModifierView::show(const orders::PossibleOrder&, const gamerules::RangedCombat& estimate,
                                    const staticmodel::World&, bool onLeft)
{
  // Only a tank estimate is accepted; any other is logged and hides the panel, so figures of a
  // former estimate do not stay on screen.
  const auto* combat = dynamic_cast<const gamerules::TankCombat*>(&estimate);
  if (combat == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "TankShootingModifierView: the estimate is not of the tank model");
    hide();
    return;
  }
  enclosure_.release(panel_.get());
  backingNode_->eraseAll();
  onLeft_ = onLeft;
  panel_->assignVisibility(true);
  column_.fill(*combat, onLeft);
  // Shots and the loss per shot take the places of attack count and hit chance, so here the bar's
  // height stands for the loss per shot. Unlike the Napoleonic view, a target's panel is shown
  // even when the column has no modifier rows.
  layoutView(panel_.get(), column_, summary_, isAttacker_, combat->shots(), combat->lossPerShot(), onLeft,
             backingNode_, "textAttackerSummary", false);
  enclosure_.enclose(panel_.get());
}

void TankShootingModifierView::hide()
{
  panel_->assignVisibility(false);
  enclosure_.release(panel_.get());
}

// Text, details and backing are switched together, so that no backdrop is left standing without
// its text.
void TankShootingModifierView::setTextVisible(bool visible)
{
  summary_.setTextVisible(visible);
  column_.setDetailsVisible(visible);
  backingNode_->assignVisibility(visible);
  enclosure_.enclose(panel_.get());
}

} // namespace gameui
