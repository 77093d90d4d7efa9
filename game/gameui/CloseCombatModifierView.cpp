/*
 * Fills one side's panel of a close-combat estimate by combining a column of modifier rows with an
 * attack summary, both drawing on one shared backdrop. show releases the enclosure, refills and
 * lays out the contents, and encloses the root again last, once the sizes are settled. hide and
 * setTextVisible keep the enclosure in step with what is shown.
 */
#include "game/gameui/CloseCombatModifierView.h"

#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "game/gamerules/CloseCombat.h"

namespace gameui
{

namespace
{

// Part of the control names: the attacker's first mark is "spriteCloseAttackerAttacksTally0".
std::string closeSide(bool attacker)
{
  return attacker ? "Attacker" : "Defender";
}

} // namespace

CloseCombatModifierView::CloseCombatModifierView(engine::Node* root, const art::Frames& frames, bool attacker,
                                                 const staticmodel::TroopList& troops,
                                                 const staticmodel::Mod& mod)
    : frames_(frames), attacker_(attacker), root_(root), rows_(root, frames, attacker, troops, mod),
      summary_(root, frames, "spriteClose" + closeSide(attacker) + "AttacksTally0")
{
  root->assignVisibility(false);
  backdrop_ = engine::DrawNode::make(2.0f);
  if (backdrop_ != nullptr)
  {
    // Behind everything else the view's root holds.
    backdrop_->assignLocalDepth(-100000);
    root->attachChild(backdrop_);
  }
}

CloseCombatModifierView::~CloseCombatModifierView() = default;

// While the enclosure is on, no text counts as standing outside the panel.
float CloseCombatModifierView::outsideTextWidth() const
{
  return enclosure_.enclosing() ? 0.0f : summary_.outsideWidth(rows_.widestDetailsWidth());
}

void CloseCombatModifierView::show(const orders::PossibleOrder&, const gamerules::CloseCombat& combat,
                                   const staticmodel::World&, bool mirrored)
{
  enclosure_.release(root_.get());
  if (backdrop_ != nullptr)
  {
    // Rows and summary draw on the backdrop anew at each show, so the old drawing goes first.
    backdrop_->eraseAll();
  }
  mirrored_ = mirrored;
  root_->assignVisibility(true);
  rows_.fill(combat, mirrored);
  // Without a first tally mark the rows are filled, but nothing is laid out or enclosed.
  if (!summary_.hasFirstMark())
  {
    return;
  }
  const float chance = attacker_ ? combat.attackerHitChance() : combat.defenderHitChance();
  const int32_t attacks = attacker_ ? combat.attackerAttacks() : combat.defenderAttacks();
  // The tally's height comes first because it sets both the root's height and the rows' offset:
  // tally 20 and gap 4 give an offset of 24.
  const float tally = summary_.showTally(attacks, "textClose" + closeSide(attacker_) + "Summary", true);
  root_->assignContentExtent(
      engine::Extent2F(root_->readContentExtent().width, rows_.totalHeight() + rows_.rowGap() + tally));
  rows_.layout(backdrop_, tally + rows_.rowGap());
  summary_.writeSummary(attacks, chance, mirrored, backdrop_);
  enclosure_.enclose(root_.get());
}

void CloseCombatModifierView::hide()
{
  root_->assignVisibility(false);
  enclosure_.release(root_.get());
}

void CloseCombatModifierView::setTextVisible(bool visible)
{
  summary_.setTextVisible(visible);
  rows_.setDetailsVisible(visible);
  if (backdrop_ != nullptr)
  {
    backdrop_->assignVisibility(visible);
  }
  enclosure_.enclose(root_.get());
}

} // namespace gameui
