// One side of a close-combat estimate (a charge or a melee) in the combat analysis: a tally of the
// side's attacks, a bar for its chance to hit, a two-line summary and the column of modifiers that
// produce those numbers.
#pragma once

#include "game/gameui/ModifierColumns.h"
#include "game/gameui/ModifierView.h"
#include "game/gameui/ShootingModifierViews.h"

namespace gameui
{

class CloseCombatModifierView final : public ModifierView
{
public:
  // root must not be null; the view keeps it alive. troops is the era's troop list (the ancient one
  // for the Ancient, Medieval and Renaissance eras, else the Napoleonic one).
  CloseCombatModifierView(engine::Node* root, const art::Frames& frames, bool attacker,
                          const staticmodel::TroopList& troops, const staticmodel::Mod& mod);
  ~CloseCombatModifierView();
  CloseCombatModifierView(const CloseCombatModifierView&) = delete;
  CloseCombatModifierView& operator=(const CloseCombatModifierView&) = delete;

  engine::Node* rootNode() const override { return root_.get(); }
  bool isAttacker() const override { return attacker_; }
  float outsideTextWidth() const override;

  // Fills and lays out the view for the estimate; mirrored puts the outside texts on the left.
  void show(const orders::PossibleOrder& order, const gamerules::CloseCombat& combat,
            const staticmodel::World& world, bool mirrored);
  void hide();
  // Shows or hides the summary, the modifier rows' details and the backdrop (not the root).
  void setTextVisible(bool visible);

  const CloseCombatModifiersColumn& rows() const { return rows_; }
  const AttackSummary& summary() const { return summary_; }
  engine::DrawNode* backdrop() const { return backdrop_; }

private:
  const art::Frames& frames_;
  bool attacker_;
  bool mirrored_ = false;
  RetainedRef<engine::Node> root_;
  CloseCombatModifiersColumn rows_;
  AttackSummary summary_;
  engine::DrawNode* backdrop_ = nullptr;
  PanelTextEnclosure enclosure_;
};

} // namespace gameui
