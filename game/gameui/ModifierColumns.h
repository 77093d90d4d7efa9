// The bodies of the combat analysis panels: columns of rows, each an icon, an amount and a details
// text, that explain an estimate. Fixed rows show the strength going into the combat, then one row
// follows per modifier the rules applied. The details texts stand outside the panel, on the side away
// from the unit, each on a half-transparent backing, and can be hidden together.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "game/mapview/MaskSprites.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace art
{
class Frames;
}
namespace engine
{
class DrawNode;
class Node;
class Sprite;
namespace ui
{
class Layout;
class Text;
} // namespace ui
} // namespace engine
namespace gamerules
{
class CloseCombat;
class NapoleonicCombat;
class TankCombat;
} // namespace gamerules
namespace logic
{
class EntityInfo;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class TroopList;
} // namespace staticmodel

namespace gameui
{

// The sheets of the rows' icons (modifiers, die roll, weapons), for the battle's resources.
void addModifierIconSheets(std::set<std::string>& sheets);

// A view's panel grown to take in the texts the view writes beside it (details, summary), so that
// they lie on the panel's background and the panel's size is what the view covers on screen. The
// panel's children move right and up by what is added on the left and below; release puts panel and
// children back as the view laid them out, before the view lays them out again.
class PanelTextEnclosure
{
public:
  // Widens the panel to the visible texts and pictures among its children, with a margin beyond the
  // outermost; a panel that holds them all already keeps its size.
  void enclose(engine::Node* panel);
  void release(engine::Node* panel);
  bool enclosing() const { return baseSize_.width > 0.0f; }

private:
  engine::Extent2F baseSize_{0.0f, 0.0f};
  engine::Vector2F shift_{0.0f, 0.0f};
};

// The row mechanics every column shares: the metrics, the template rows the layout provides (grown
// when an estimate has more modifiers than the layout has rows) and the rows of the last fill.
class ModifierRowSet
{
public:
  ModifierRowSet(engine::Node* panel, const art::Frames& frames);

  // Takes the layout's first modifier row and the metrics: the row size from the measuring frame
  // (when the cache has it), the margin from the first icon's x, the gap from the metrics sprite and
  // the amount offset from the first amount.
  void measure(const std::string& measuringFrame, engine::ui::Text* firstAmount,
               engine::ui::Text* firstDetails, engine::Sprite* firstIcon, engine::Sprite* metricsSprite);

  bool hasFirstRow() const { return !amounts_.empty() && !icons_.empty() && !details_.empty(); }
  // Empties the rows of the last fill.
  void reset();
  void addRow(engine::Sprite* icon, engine::ui::Text* amount, engine::ui::Text* details);
  // Modifier row index (0-based): the template entry, made from the last one when missing; its three
  // controls are made visible and appended as a row. The icon takes the first frame found among the
  // names, else the warning "Missing modifier icon: '<first name>'" is logged and it keeps its frame.
  // reanchor sets a found icon's anchor to (0, 0).
  void addModifierRow(std::size_t index, const std::vector<std::string>& iconNames, const std::string& amount,
                      const std::string& details, bool reanchor);
  // Hides the template entries from index on.
  void hideTemplatesFrom(std::size_t index);
  // Places the rows from the bottom up, from y = margin + offset, and the details beside the panel;
  // draws a backing behind every details text when drawBackings. Nothing happens without a row.
  void layout(engine::DrawNode* backing, float offset, bool drawBackings);
  void setDetailsVisible(bool visible);
  float widestDetailsWidth() const;

  engine::ui::Text* templateAmount(std::size_t index) const
  {
    return index < amounts_.size() ? amounts_[index] : nullptr;
  }
  engine::Sprite* templateIcon(std::size_t index) const
  {
    return index < icons_.size() ? icons_[index] : nullptr;
  }
  engine::ui::Text* templateDetails(std::size_t index) const
  {
    return index < details_.size() ? details_[index] : nullptr;
  }
  std::size_t templateCount() const
  {
    return std::min(amounts_.size(), std::min(icons_.size(), details_.size()));
  }
  std::size_t rowCount() const { return rowIcons_.size(); }
  const std::vector<engine::Sprite*>& rowIcons() const { return rowIcons_; }
  const std::vector<engine::ui::Text*>& rowAmounts() const { return rowAmounts_; }
  const std::vector<engine::ui::Text*>& rowDetails() const { return rowDetails_; }

  float rowWidth = 32.0f;
  float rowHeight = 32.0f;
  float gap = 8.0f;
  float margin = 16.0f;
  float totalHeight = 64.0f;
  float amountOffset = 0.0f;
  bool onLeft = false;

private:
  void placeDetails(engine::ui::Text* details, float y) const;

  engine::Node* panel_;
  const art::Frames& frames_;
  std::vector<engine::ui::Text*> amounts_;
  std::vector<engine::Sprite*> icons_;
  std::vector<engine::ui::Text*> details_;
  std::vector<engine::Sprite*> rowIcons_;
  std::vector<engine::ui::Text*> rowAmounts_;
  std::vector<engine::ui::Text*> rowDetails_;
};

class NapoleonicShootingModifiersColumn
{
public:
  NapoleonicShootingModifiersColumn(engine::ui::Layout* panel, const art::Frames& frames,
                                    logic::EntityInfo& entityInfo, state::EntityManager& entities,
                                    bool isAttacker, const staticmodel::Mod& mod);

  void fill(const gamerules::NapoleonicCombat& estimate, bool onLeft);
  void layout(engine::DrawNode* backing, float offset);
  void setDetailsVisible(bool visible);
  float widestDetailsWidth() const { return rows_.widestDetailsWidth(); }
  float totalHeight() const { return rows_.totalHeight; }
  float rowGap() const { return rows_.gap; }
  const ModifierRowSet& rows() const { return rows_; }
  // The rows the last fill made for the estimate's modifiers (the fixed rows and "None" aside).
  int32_t modifierRowCount() const { return modifierRows_; }

private:
  bool effectivenessVariesWithFormation(const gamerules::NapoleonicCombat& estimate) const;

  engine::ui::Layout* panel_;
  const art::Frames& frames_;
  logic::EntityInfo& entityInfo_;
  state::EntityManager& entities_;
  const staticmodel::Mod& mod_;
  bool isAttacker_;
  ModifierRowSet rows_;
  engine::Sprite* baseStrengthIcon_ = nullptr;
  engine::ui::Text* baseStrength_ = nullptr;
  engine::ui::Text* baseStrengthDetails_ = nullptr;
  engine::Sprite* weaponIcon_ = nullptr;
  engine::ui::Text* weaponAmount_ = nullptr;
  engine::ui::Text* weaponDetails_ = nullptr;
  engine::Sprite* moveAndShootIcon_ = nullptr;
  engine::ui::Text* moveAndShoot_ = nullptr;
  engine::ui::Text* moveAndShootDetails_ = nullptr;
  int32_t modifierRows_ = 0;
  float firstAmountX_ = 0.0f;
};

class TankShootingModifiersColumn
{
public:
  TankShootingModifiersColumn(engine::ui::Layout* panel, const art::Frames& frames, bool isAttacker);

  void fill(const gamerules::TankCombat& estimate, bool onLeft);
  void layout(engine::DrawNode* backing, float offset);
  void setDetailsVisible(bool visible) { rows_.setDetailsVisible(visible); }
  float widestDetailsWidth() const { return rows_.widestDetailsWidth(); }
  float totalHeight() const { return rows_.totalHeight; }
  float rowGap() const { return rows_.gap; }
  const ModifierRowSet& rows() const { return rows_; }

private:
  engine::ui::Layout* panel_;
  const art::Frames& frames_;
  bool isAttacker_;
  ModifierRowSet rows_;
  engine::Sprite* strengthIcon_ = nullptr;
  engine::ui::Text* strength_ = nullptr;
  engine::ui::Text* strengthDetails_ = nullptr;
  engine::Sprite* modifiedIcon_ = nullptr;
  engine::ui::Text* modified_ = nullptr;
  engine::ui::Text* modifiedDetails_ = nullptr;
  engine::Sprite* penaltyIcon_ = nullptr;
  engine::ui::Text* penalty_ = nullptr;
  engine::ui::Text* penaltyDetails_ = nullptr;
};

class CloseCombatModifiersColumn
{
public:
  CloseCombatModifiersColumn(engine::Node* panel, const art::Frames& frames, bool isAttacker,
                             const staticmodel::TroopList& troops, const staticmodel::Mod& mod);

  void fill(const gamerules::CloseCombat& estimate, bool onLeft);
  void layout(engine::DrawNode* backing, float offset);
  void setDetailsVisible(bool visible) { rows_.setDetailsVisible(visible); }
  float widestDetailsWidth() const { return rows_.widestDetailsWidth(); }
  float totalHeight() const { return rows_.totalHeight; }
  float rowGap() const { return rows_.gap; }
  const ModifierRowSet& rows() const { return rows_; }

private:
  bool canFill() const;

  engine::Node* panel_;
  const art::Frames& frames_;
  const staticmodel::TroopList& troops_;
  const staticmodel::Mod& mod_;
  bool isAttacker_;
  ModifierRowSet rows_;
  engine::ui::Text* troopTypes_ = nullptr;
  engine::ui::Text* troopTypesDetails_ = nullptr;
  engine::ui::Text* attackerType_ = nullptr;
  engine::ui::Text* defenderType_ = nullptr;
  engine::Sprite* attackerTypeBackground_ = nullptr;
  engine::Sprite* defenderTypeBackground_ = nullptr;
  engine::Sprite* attackSymbol_ = nullptr;
  engine::ui::Text* total_ = nullptr;
  engine::ui::Text* totalDetails_ = nullptr;
  engine::Sprite* totalIcon_ = nullptr;
  engine::ui::Text* strengthDetails_ = nullptr;
  engine::ui::Text* strength_ = nullptr;
  engine::Sprite* strengthIcon_ = nullptr;
  engine::ui::Text* minRollDetails_ = nullptr;
  engine::ui::Text* minRoll_ = nullptr;
  engine::Sprite* minRollIcon_ = nullptr;
};

} // namespace gameui
