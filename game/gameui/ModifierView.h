// The panels of the combat analysis that explain one side of an estimate: a column of modifier rows,
// and for the attacker a tally of attacks, a chance bar and a summary beside the panel. The analysis
// places, shows and hides them through this interface, whatever the era or kind of combat.
#pragma once

namespace engine
{
class Node;
}
namespace gamerules
{
class RangedCombat;
}
namespace orders
{
struct PossibleOrder;
}
namespace staticmodel
{
class World;
}

namespace gameui
{

class ModifierView
{
public:
  // The panel node the view fills; never null.
  virtual engine::Node* rootNode() const = 0;
  virtual bool isAttacker() const = 0;
  // How far the view's texts reach beyond its panel (the summary or the widest details text); 0
  // while the view writes nothing outside.
  virtual float outsideTextWidth() const = 0;

protected:
  ModifierView() = default;
  ModifierView(const ModifierView&) = default;
  ModifierView& operator=(const ModifierView&) = default;
  ~ModifierView() = default;
};

// A view of a ranged estimate; the era's factory decides which kind reads the mod's estimates.
class ShootingModifierView : public ModifierView
{
public:
  virtual ~ShootingModifierView() = default;

  // Fills the view from the estimate and shows its panel; onLeft puts the outside texts on the left
  // of the panel. An estimate of another model than the view's is logged and leaves the panel hidden.
  virtual void show(const orders::PossibleOrder& order, const gamerules::RangedCombat& estimate,
                    const staticmodel::World& world, bool onLeft) = 0;
  virtual void hide() = 0;
  // Shows or hides everything the view writes outside its panel (summary, details, backings).
  virtual void setTextVisible(bool visible) = 0;

protected:
  ShootingModifierView() = default;
};

} // namespace gameui
