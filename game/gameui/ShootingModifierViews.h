// The two shooting modifier views of the combat analysis: the Napoleonic one reads estimates of the
// twelve-sided-die model, the tank one estimates of attack against armour. Each fills one panel of the
// map-overlay window; the attacker's view adds a tally of attacks, a chance bar and a summary.
#pragma once

#include "game/gameui/ModifierColumns.h"
#include "game/gameui/ModifierView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class DrawNode;
class Sprite;
namespace ui
{
class Layout;
class Text;
} // namespace ui
} // namespace engine

namespace gameui
{

// The tally, bar and summary of an attacker's view, shared by every kind of modifier view.
class AttackSummary
{
public:
  // An empty name: no tally (a defender's view). A missing first mark is logged.
  AttackSummary(engine::Node* root, const art::Frames& frames, const std::string& firstMarkName);

  bool hasFirstMark() const { return !marks_.empty(); }
  // Finds the summary, bar and background again, scales them (the summary too when asked) and shows
  // the first n marks, making the missing ones; returns the height the tally takes (the display scale
  // times the first mark's height). Needs the first mark.
  float showTally(int32_t attacks, const std::string& summaryName, bool scaleSummary);
  // Scales the bar to the chance, writes the two lines beside the root (left of it when onLeft) and
  // draws their backing; nothing without the summary, bar and background.
  void writeSummary(int32_t attacks, float chance, bool onLeft, engine::DrawNode* backing);
  // 0 without a summary; else the wider of the summary and the widest details text.
  float outsideWidth(float widestDetails) const;
  void setTextVisible(bool visible);
  engine::ui::Text* summary() const { return summary_; }
  const std::vector<engine::Sprite*>& marks() const { return marks_; }

private:
  engine::Node* root_;
  const art::Frames& frames_;
  std::vector<engine::Sprite*> marks_;
  engine::Sprite* chanceBarBackground_ = nullptr;
  engine::Sprite* chanceBar_ = nullptr;
  engine::ui::Text* summary_ = nullptr;
};

class NapoleonicShootingModifierView final : public ShootingModifierView
{
public:
  // panel must not be null; the view keeps it alive.
  NapoleonicShootingModifierView(engine::ui::Layout* panel, const art::Frames& frames, bool isAttacker,
                                 logic::EntityInfo& entityInfo, state::EntityManager& entities,
                                 const staticmodel::Mod& mod);
  ~NapoleonicShootingModifierView() override;

  engine::Node* rootNode() const override;
  bool isAttacker() const override { return isAttacker_; }
  float outsideTextWidth() const override;
  void show(const orders::PossibleOrder& order, const gamerules::RangedCombat& estimate,
            const staticmodel::World& world, bool onLeft) override;
  void hide() override;
  void setTextVisible(bool visible) override;

  const NapoleonicShootingModifiersColumn& column() const { return column_; }
  const AttackSummary& summary() const { return summary_; }
  engine::DrawNode* backingNode() const { return backingNode_; }

private:
  const art::Frames& frames_;
  state::EntityManager& entities_;
  bool isAttacker_;
  bool onLeft_ = false;
  RetainedRef<engine::ui::Layout> panel_;
  NapoleonicShootingModifiersColumn column_;
  AttackSummary summary_;
  engine::DrawNode* backingNode_ = nullptr;
  PanelTextEnclosure enclosure_;
};

class TankShootingModifierView final : public ShootingModifierView
{
public:
  // panel must not be null; the view keeps it alive.
  TankShootingModifierView(engine::ui::Layout* panel, const art::Frames& frames, bool isAttacker);
  ~TankShootingModifierView() override;

  engine::Node* rootNode() const override;
  bool isAttacker() const override { return isAttacker_; }
  float outsideTextWidth() const override;
  void show(const orders::PossibleOrder& order, const gamerules::RangedCombat& estimate,
            const staticmodel::World& world, bool onLeft) override;
  void hide() override;
  void setTextVisible(bool visible) override;

  const TankShootingModifiersColumn& column() const { return column_; }
  const AttackSummary& summary() const { return summary_; }
  engine::DrawNode* backingNode() const { return backingNode_; }

private:
  const art::Frames& frames_;
  bool isAttacker_;
  bool onLeft_ = false;
  RetainedRef<engine::ui::Layout> panel_;
  TankShootingModifiersColumn column_;
  AttackSummary summary_;
  engine::DrawNode* backingNode_ = nullptr;
  PanelTextEnclosure enclosure_;
};

} // namespace gameui
