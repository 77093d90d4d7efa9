// The combat analysis's modifier views over the map overlay's own panels: each column's rows equal the
// estimate's modifiers row by row (amount, description, icon), the fixed rows show what goes into the
// combat, the attacker's view adds its tally, chance bar and summary, and the texts outside the panels
// hide and show as a group. Estimates come from the rules for units of the bundled battles (the
// Napoleonic sample and the tank mod beside the bundle).
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/gamerules/CloseCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gameui/CloseCombatModifierView.h"
#include "game/gameui/ModifierTexts.h"
#include "game/gameui/ShootingModifierViews.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TroopList.h"
#include "game/staticmodel/World.h"
#include "game/systems/System.h"
#include "tests/game/gameui/BattleScreenRig.h"
#include "tests/game/gameui/EraModRig.h"
#include "tests/support/TempFolder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

namespace gameuitest
{
namespace
{

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// One displayed row as plain text, so that expected and shown rows can be compared by value after
// the controls have changed again.
struct Row
{
  std::string amount;
  std::string details;
  // Taken from the visibility of the amount control alone; details and icons have a visibility of
  // their own, which the tests check separately.
  bool shown;
};

// Shared ground for the view tests: it starts a scenario, finds panels and units, edits components
// in the running battle and measures laid-out rows. Tests change the store first, then make an
// estimate, then show it, because an estimate holds the figures of the moment it was made.
class ModifierViewsRig : public BattleScreenRig
{
protected:
  // Every row icon the panels asked for is on the icon sheets.
  void TearDown() override
  {
    // The warnings of the whole test are read here, so a missing row icon fails the test that
    // asked for it even if that test checks no icons itself.
    for (const std::string& line : log.warnings())
    {
      EXPECT_EQ(line.find("Missing modifier icon"), std::string::npos) << line;
    }
    BattleScreenRig::TearDown();
  }

  // The assertions here end only this function. A caller that must not go on after a failed start
  // has to check for a fatal failure itself.
  void startBattle(const std::string& scenario)
  {
    ASSERT_TRUE(game().startScenario(scenario));
    // The objectives window is looked for only after two frames have run, since the screen's
    // windows are built as the game runs.
    frames_(2);
    // A scenario may open without an objectives window, so its absence is accepted; if it is
    // there, it has to be closed before the overlay is used.
    if (game().windows.findController("objectives") != nullptr)
    {
      clickControl("objectives", "continueButton");
    }
    ASSERT_EQ(game().windows.findController("objectives"), nullptr);
  }

  // A name that is not in the overlay gives a non-fatal failure and null, so the test carries on
  // and the failure message holds the missing name.
  engine::ui::Layout* panel(const std::string& name)
  {
    engine::ui::Layout* found = menuui::findNamedLayout(overlayRoot(), name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // The first unit of the side (by id) that carries every component of the list.
  uint32_t unitOf(uint32_t side, std::initializer_list<components::ComponentType> needs)
  {
    // The list holds the units that carry an allegiance, which is what the side test below reads.
    for (uint32_t id : logic::entitiesWith(game().store, components::Allegiance))
    {
      // The side match is the starting value and each needed component narrows it. With an empty
      // list the first unit of the side is taken.
      bool all = logic::sideOf(game().store, id) == side;
      for (components::ComponentType type : needs)
      {
        all = all && game().store.getComponent(id, type) != nullptr;
      }
      if (all)
      {
        return id;
      }
    }
    // The failure is recorded but does not stop the test; the caller receives 0, which stands for
    // no unit found.
    ADD_FAILURE() << "no unit of side " << side;
    return 0;
  }

  // Gives a reference into the game's own store, so writing through it changes the battle and
  // shows in the next estimate. The cast is unchecked: T must be the class that belongs to the
  // given type, and the unit must carry it.
  template <typename T> T& component(uint32_t id, components::ComponentType type)
  {
    auto* found = static_cast<T*>(game().store.getComponent(id, type));
    EXPECT_NE(found, nullptr);
    return *found;
  }

  // The weapon of the unit's first link, the one the estimates here are made with. The unit needs
  // at least one link; the spec stays owned by the game's data.
  const staticmodel::RangedWeaponSpec* weaponOf(uint32_t id)
  {
    return component<components::RangedWeaponComponent>(id, components::RangedWeapon).links.front().spec;
  }

  // The sprite draws the named frame of the loaded sheets.
  static bool showsFrame(const engine::Sprite* sprite, const std::string& name)
  {
    // Frames are compared by sheet and by the corner of their rectangle on it, because several
    // frames share one texture and the texture alone would not tell them apart. A sprite without a
    // frame counts as not showing it.
    const engine::SpriteFrame* wanted = engine::SpriteFrameCache::singleton()->lookupFrameNamed(name);
    const engine::SpriteFrame* shown = sprite != nullptr ? sprite->readFrame() : nullptr;
    EXPECT_NE(wanted, nullptr) << name;
    return wanted != nullptr && shown != nullptr && shown->readTexture() == wanted->readTexture() &&
           shown->rectInPixels.origin.x == wanted->rectInPixels.origin.x &&
           shown->rectInPixels.origin.y == wanted->rectInPixels.origin.y;
  }

  // Amounts and details are parallel lists, so index i in both is the same row. Only the rows in
  // use are read, not the ones kept hidden for later.
  static std::vector<Row> rowsOf(const gameui::ModifierRowSet& rows)
  {
    std::vector<Row> out;
    for (std::size_t i = 0; i < rows.rowCount(); ++i)
    {
      out.push_back({rows.rowAmounts()[i]->currentText(), rows.rowDetails()[i]->currentText(),
                     rows.rowAmounts()[i]->readVisibility()});
    }
    return out;
  }

  // Surplus marks are hidden rather than removed, so the length of the list may exceed the tally;
  // only the visible ones are counted.
  static int visibleMarks(const gameui::AttackSummary& summary)
  {
    int count = 0;
    for (engine::Sprite* mark : summary.marks())
    {
      count += mark->readVisibility() ? 1 : 0;
    }
    return count;
  }

  // Every row is laid out from the bottom: the last row lowest, each row one row height and gap
  // above the next, the details beside the rows' column on the side given, and the panel grown to take
  // every written details text in.
  static void expectLaidOut(const gameui::ModifierRowSet& rows, engine::Node* panel, bool onLeft)
  {
    const std::size_t n = rows.rowCount();
    // Written as i + 1 < n because n is unsigned: with no rows, n - 1 would wrap round to a huge
    // number. Y grows upwards, so a row's position less the next one's is positive.
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
      EXPECT_FLOAT_EQ(rows.rowAmounts()[i]->readPositionY() - rows.rowAmounts()[i + 1]->readPositionY(),
                      rows.rowHeight + rows.gap)
          << "row " << i;
    }
    // The column starts where its icons stand less the margin, wherever the panel's growth moved it.
    float columnLeft = 0.0f;
    float amountsRight = 0.0f;
    // Icons and amounts may be null for a row, so both are tested. The icons stand in one column,
    // so it does not matter which of them sets the left edge last.
    for (std::size_t i = 0; i < n; ++i)
    {
      if (rows.rowIcons()[i] != nullptr)
      {
        columnLeft = rows.rowIcons()[i]->readPositionX() - rows.margin;
      }
      if (rows.rowAmounts()[i] != nullptr)
      {
        const engine::ui::Text* amount = rows.rowAmounts()[i];
        // The right edge follows from position and anchor: a text 40 wide at x 100 with anchor 0.5
        // ends at 100 + 0.5 x 40 = 120. The widest reach of the amounts is kept.
        amountsRight =
            std::max(amountsRight, amount->readPositionX() +
                                       (1.0f - amount->readAnchor().x) * amount->readContentExtent().width);
      }
    }
    for (engine::ui::Text* details : rows.rowDetails())
    {
      // The same reckoning for the left edge: at x 100, with anchor 0.5 and width 40, the text
      // starts at 80.
      const float left =
          details->readPositionX() - details->readAnchor().x * details->readContentExtent().width;
      const float right = left + details->readContentExtent().width;
      if (onLeft)
      {
        // On the left the details end flush, exactly 6 before the column, whatever their length.
        EXPECT_FLOAT_EQ(right, columnLeft - 6.0f);
      }
      else
      {
        // On the right only the least distance is checked, since the amounts differ in width and
        // the details need only clear the widest.
        EXPECT_GE(left, amountsRight + 6.0f);
      }
      // Hidden and empty details take no part in the panel's growth, so only texts that can be
      // seen have to lie within its width.
      if (details->readVisibility() && !details->currentText().empty())
      {
        EXPECT_GE(left, 0.0f) << details->currentText();
        EXPECT_LE(right, panel->readContentExtent().width) << details->currentText();
      }
    }
  }

  // The analysis places the panels beside their units; the pictures put them apart by hand.
  static void spread(engine::Node* attackerPanel, engine::Node* defenderPanel)
  {
    // Showing a view places its panel, so this has to come after both views have been shown and
    // before the picture is taken.
    attackerPanel->assignPosition(engine::Vector2F(260.0f, 280.0f));
    defenderPanel->assignPosition(engine::Vector2F(700.0f, 280.0f));
  }

  // Puts the unit on the hex by writing its position directly. No order is carried out, so nothing
  // else about the unit changes, its moved state included.
  void moveTo(uint32_t unit, const staticmodel::Hex* hex)
  {
    engine::Vector3F& position =
        component<components::PositionComponent>(unit, components::Position).position;
    // Only x and y come from the hex; the unit keeps the z it had.
    position = engine::Vector3F(hex->getPosition().x, hex->getPosition().y, position.z);
  }

  // An order without content, passed to each show call. The rows expected in these tests all come
  // from the estimate, none from the order.
  orders::PossibleOrder order{nullptr};
};

// Builds the expected rows in the estimate's order, which the views must keep. The format writes
// the sign and no decimals: 1.0 becomes "+1" and -1.0 becomes "-1".
std::vector<Row> expectedModifierRows(const std::vector<const staticmodel::NapoleonicModifier*>& modifiers)
{
  std::vector<Row> rows;
  for (const staticmodel::NapoleonicModifier* modifier : modifiers)
  {
    rows.push_back({fmt::format("{:+.0f}", modifier->amount()), modifier->description(), true});
  }
  return rows;
}

// Used with Pointwise, which hands over each pair as a tuple of the shown row and the expected
// one. Pointwise also fails when the two lists differ in length.
MATCHER(RowEq, "")
{
  const Row& a = std::get<0>(arg);
  const Row& b = std::get<1>(arg);
  return a.amount == b.amount && a.details == b.details && a.shown == b.shown;
}

// The test library finds this by argument lookup, so it must stay in the namespace of Row. Without
// it a failed comparison would print the bytes of the struct instead of its texts.
void PrintTo(const Row& row, std::ostream* out)
{
  *out << "{" << row.amount << ", " << row.details << ", " << (row.shown ? "shown" : "hidden") << "}";
}

// ---- Napoleonic ranged attack (sample mod) ----

class NapoleonicModifierViews : public ModifierViewsRig
{
protected:
  void SetUp() override
  {
    ModifierViewsRig::SetUp();
    // A fatal failure or a skip in the base set-up ends only that function, so it is asked for
    // here before the battle is started.
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    startBattle(core::testing::RIDGE);
    // The firer needs all four components because the tests change its quality and formation, and
    // the estimate reads its weapon and strength.
    attacker = unitOf(0, {components::RangedWeapon, components::HitPoints, components::Quality,
                          components::NapoleonicDefence});
    defender = unitOf(1, {components::NapoleonicDefence, components::HitPoints});
    // The target two hexes away, well within musket range.
    const staticmodel::Hex* from = game().positions.hexOfEntity(attacker);
    ASSERT_NE(from, nullptr);
    // Two steps in the same direction end exactly two hexes away, so the range is 2 whichever
    // direction is taken.
    for (int32_t d = 0; d < 6; ++d)
    {
      const staticmodel::Hex* one = from->getNeighbour(d);
      const staticmodel::Hex* two = one != nullptr ? one->getNeighbour(d) : nullptr;
      // Near the edge of the map either step may lead off it; that direction is skipped and the
      // next one tried.
      if (two != nullptr)
      {
        moveTo(defender, two);
        // Leaves set-up at the first direction that fits, so the failure below is reached only
        // when none of the six does.
        return;
      }
    }
    FAIL() << "no hex two away from the firer";
  }

  // Made anew from the store on each call. Changes to quality, formation, ammunition or place
  // count only if they are made before the call.
  gamerules::NapoleonicCombat estimate()
  {
    core::GameServices& g = game();
    return gamerules::NapoleonicCombat::fromPositions(attacker, defender, weaponOf(attacker), g.store, g.mod,
                                                      g.combatInfo, g.positions);
  }

  // The panel is chosen by side and belongs to the overlay; the view works on the controls it
  // finds there. Two views made for the same side would therefore write to the same controls.
  std::unique_ptr<gameui::NapoleonicShootingModifierView> view(bool isAttacker)
  {
    core::GameServices& g = game();
    return std::make_unique<gameui::NapoleonicShootingModifierView>(
        panel(isAttacker ? "panelAttacker" : "panelDefender"), *frames, isAttacker, g.entityInfo, g.store,
        g.mod);
  }

  // The firer's ammunition for its weapon; a unit that keeps none is given an inventory.
  void setAmmunition(int32_t count)
  {
    // The store takes ownership of the new inventory, and from then on the lookup below finds it.
    if (game().store.getComponent(attacker, components::Inventory) == nullptr)
    {
      game().store.addComponent(std::make_unique<components::InventoryComponent>(), attacker);
    }
    // Ammunition is counted per weapon, under the weapon's name, so the entry has to use the name
    // of the very weapon the estimate fires.
    component<components::InventoryComponent>(attacker, components::Inventory)
        .counts[weaponOf(attacker)->name()] = count;
  }

  uint32_t attacker = 0;
  uint32_t defender = 0;
};

// The three cases run through the same two views, so each show must also clear what the case
// before left. The attacker's column goes from three rows to four and then to two; the defender's
// goes from its "None" row to one modifier.
TEST_F(NapoleonicModifierViews, TheColumnsRowsEqualTheEstimatesModifiersRowByRow)
{
  // The rules' cases: a veteran or a levy firer, one whose cartridges are spent, and a target in
  // column or in open order; each adds one named modifier to its side of the die.
  struct Case
  {
    const char* name;
    components::TroopQuality quality;
    // Spent means a count of 0; otherwise the firer is given 20.
    bool ammunitionSpent;
    components::NapoleonicFormation targetFormation;
    std::vector<std::string> attackerDetails; // the modifiers' descriptions in the mod's table
    // Empty means that the defender's column falls back to its "None" row and the panel is hidden.
    std::vector<std::string> defenderDetails;
  };
  const staticmodel::NapoleonicRangedModifierTable& table = game().mod.napoleonicRangedModifiers();
  // The expected texts are read from the mod's own table by type. The test thus fixes which
  // modifiers apply, while their wording may change with the data.
  const auto described = [&table](staticmodel::NapoleonicRangedModifierType type)
  { return table.entry(static_cast<int32_t>(type)).description(); };
  using Type = staticmodel::NapoleonicRangedModifierType;
  const Case cases[] = {
      {"veteran against a line",
       components::TroopQuality::Veteran,
       false,
       components::NapoleonicFormation::Line,
       {described(Type::Veteran)},
       {}},
      {"levy without ammunition against a column",
       components::TroopQuality::Levy,
       true,
       components::NapoleonicFormation::Column,
       {described(Type::Levy), described(Type::LowAmmo)},
       {described(Type::DefenderColumn)}},
      {"average against open order",
       components::TroopQuality::Average,
       false,
       components::NapoleonicFormation::OpenOrder,
       {},
       {described(Type::DefenderOpenOrder)}},
  };
  auto attackerView = view(true);
  auto defenderView = view(false);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    component<components::QualityComponent>(attacker, components::Quality).quality = c.quality;
    // The firer is put in line in each case because the effectiveness row names its formation, and
    // the text expected below ends with "in Line".
    component<components::NapoleonicDefenceComponent>(attacker, components::NapoleonicDefence).formation =
        components::NapoleonicFormation::Line;
    setAmmunition(c.ammunitionSpent ? 0 : 20);
    component<components::NapoleonicDefenceComponent>(defender, components::NapoleonicDefence).formation =
        c.targetFormation;
    // Taken after the changes above, so that it contains this case's quality, formation and
    // ammunition.
    const gamerules::NapoleonicCombat combat = estimate();
    ASSERT_TRUE(combat.isValid());

    // The last argument puts the view on the left of its unit, with the details to the left of the
    // rows. It has to agree with the side given to the layout check further down.
    attackerView->show(order, combat, *game().world(), true);
    defenderView->show(order, combat, *game().world(), false);
    spread(attackerView->rootNode(), defenderView->rootNode());
    // With no attacks the tally comparison below would hold for an empty row of marks and prove
    // nothing.
    EXPECT_GT(combat.attackCount(), 0);

    std::vector<std::string> attackerDetails;
    for (const auto* modifier : combat.attackerModifiers())
    {
      attackerDetails.push_back(modifier->description());
    }
    // Ties the estimate to the case before the view is compared with the estimate. Otherwise a
    // view and an estimate that both lacked the modifier would agree with each other.
    EXPECT_EQ(attackerDetails, c.attackerDetails);

    // The fixed rows, then one row per modifier of the estimate, in its order.
    std::vector<Row> expected = {
        {fmt::format("{}", combat.baseStrength()), "strength", true},
        {fmt::format("{:.0f}%", combat.effect() * 100.0f),
         // The musket's effect differs between the battalion's formations, so the firer's is named.
         fmt::format("effectiveness of {} at range {} in Line", combat.weaponSpec()->displayName(),
                     combat.range()),
         true}};
    // The modifiers follow the two fixed rows, so a levy without ammunition has its quality in the
    // third row and its low ammunition in the fourth.
    for (const Row& row : expectedModifierRows(combat.attackerModifiers()))
    {
      expected.push_back(row);
    }
    const std::vector<Row> shownAttacker = rowsOf(attackerView->column().rows());
    // Fatal, because the checks below reach into the row lists by index.
    ASSERT_EQ(shownAttacker.size(), expected.size());
    EXPECT_THAT(shownAttacker, ::testing::Pointwise(RowEq(), expected));
    expectLaidOut(attackerView->column().rows(), attackerView->rootNode(), true);
    // The strength row shows its own badge from the icon sheet, not a blank inset.
    EXPECT_TRUE(showsFrame(attackerView->column().rows().rowIcons()[0],
                           "core-ingame-4444-hdonly/status-ranged-base-strength.png"));

    if (c.defenderDetails.empty())
    {
      // A target the rules do not modify has a column of the one row "None" and no details, which
      // explains nothing: its panel is not shown at all.
      const std::vector<Row> shown = rowsOf(defenderView->column().rows());
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].amount, "None");
      EXPECT_FALSE(defenderView->column().rows().rowDetails()[0]->readVisibility());
      EXPECT_FALSE(defenderView->column().rows().rowIcons()[0]->readVisibility());
      EXPECT_FALSE(defenderView->rootNode()->readVisibility());
    }
    else
    {
      EXPECT_TRUE(defenderView->rootNode()->readVisibility());
      EXPECT_THAT(rowsOf(defenderView->column().rows()),
                  ::testing::Pointwise(RowEq(), expectedModifierRows(combat.targetModifiers())));
      // The comparison above only sets the view against the estimate; this line fixes which
      // modifier it is.
      EXPECT_EQ(rowsOf(defenderView->column().rows())[0].details, c.defenderDetails[0]);
      expectLaidOut(defenderView->column().rows(), defenderView->rootNode(), false);
    }

    // The tally, the bar and the summary of the attacks and their chance.
    EXPECT_EQ(visibleMarks(attackerView->summary()), combat.attackCount());
    // The summary text is null when its control is not in the layout, and it is read on the next
    // line.
    ASSERT_NE(attackerView->summary().summary(), nullptr);
    EXPECT_EQ(attackerView->summary().summary()->currentText(),
              gameui::attackSummaryText(combat.attackCount(), combat.hitChance()));
    // The bar is scaled upwards by the chance itself, from 0 to 1: a chance of 0.25 leaves a
    // quarter of its full height.
    EXPECT_FLOAT_EQ(menuui::findNamedSprite(attackerView->rootNode(), "chanceToHitBar")->readScaleY(),
                    combat.hitChance());
    EXPECT_TRUE(attackerView->rootNode()->readVisibility());
    // Each panel holds the texts it writes: none reaches beyond it.
    EXPECT_EQ(attackerView->outsideTextWidth(), 0.0f);
    EXPECT_EQ(defenderView->outsideTextWidth(), 0.0f);
  }
  // Taken once after the loop, so it shows the last case, the average firer against open order.
  picture("modifier-views-napoleonic-ranged");
}

// The layout has a control set for one attacker modifier. A levy without ammunition has two, so
// the view must make a second set, and it must keep that set for later use.
TEST_F(NapoleonicModifierViews, MoreModifiersThanTheLayoutsRowsMakeRowsOnceAndHideThemLater)
{
  component<components::QualityComponent>(attacker, components::Quality).quality =
      components::TroopQuality::Levy;
  setAmmunition(0);
  auto attackerView = view(true);
  // New controls are made beside the layout's own, under the same parent, so counting that
  // parent's children shows how many were added.
  engine::Node* parent =
      menuui::findNamedText(attackerView->rootNode(), "textAttackerModifierAmount0")->readParent();
  const std::size_t childrenBefore = parent->readChildren().size();

  const gamerules::NapoleonicCombat twoModifiers = estimate();
  // The premise of the test: with fewer than two modifiers no row would have to be made.
  ASSERT_EQ(twoModifiers.attackerModifiers().size(), 2u);
  attackerView->show(order, twoModifiers, *game().world(), false);
  const gameui::ModifierRowSet& rows = attackerView->column().rows();
  // This counts the modifier rows that exist, used or not, and leaves out the two fixed rows.
  ASSERT_EQ(rows.templateCount(), 2u);
  // The new row sits round(1.15 x 32) = 37 below the layout's first until it is laid out; all three
  // controls are made (amount, details and icon).
  EXPECT_EQ(parent->readChildren().size(), childrenBefore + 3);
  EXPECT_EQ(rows.rowAmounts().back()->currentText(),
            fmt::format("{:+.0f}", twoModifiers.attackerModifiers()[1]->amount()));
  EXPECT_TRUE(rows.templateIcon(1)->readVisibility());

  // A later estimate with one modifier keeps the made row, hidden.
  setAmmunition(20);
  // With ammunition again only the levy's modifier remains, so the second row is surplus.
  attackerView->show(order, estimate(), *game().world(), true);
  EXPECT_EQ(rows.templateCount(), 2u);
  // The same count as before shows that the made controls were neither removed nor made a second
  // time.
  EXPECT_EQ(parent->readChildren().size(), childrenBefore + 3);
  EXPECT_FALSE(rows.templateIcon(1)->readVisibility());
  EXPECT_FALSE(rows.templateAmount(1)->readVisibility());
  EXPECT_FALSE(rows.templateDetails(1)->readVisibility());
  // Two fixed rows and one modifier: the row count covers the rows in use, while the template
  // count above stays at two.
  EXPECT_EQ(rows.rowCount(), 3u);
  expectLaidOut(rows, attackerView->rootNode(), true);
}

// A veteran firer and a target in column give both panels at least one modifier row, so the loops
// over the details have something to check on each side.
TEST_F(NapoleonicModifierViews, TheTextsOutsideThePanelsHideAndShowAsAGroup)
{
  component<components::QualityComponent>(attacker, components::Quality).quality =
      components::TroopQuality::Veteran;
  component<components::NapoleonicDefenceComponent>(defender, components::NapoleonicDefence).formation =
      components::NapoleonicFormation::Column;
  auto attackerView = view(true);
  auto defenderView = view(false);
  const gamerules::NapoleonicCombat combat = estimate();
  attackerView->show(order, combat, *game().world(), true);
  defenderView->show(order, combat, *game().world(), false);
  spread(attackerView->rootNode(), defenderView->rootNode());
  // One check for the whole group: the summary, the backings of both panels and each details text
  // must agree. The amounts and icons are not part of the group.
  const auto outsideShown = [&](bool expected)
  {
    EXPECT_EQ(attackerView->summary().summary()->readVisibility(), expected);
    EXPECT_EQ(attackerView->backingNode()->readVisibility(), expected);
    EXPECT_EQ(defenderView->backingNode()->readVisibility(), expected);
    for (engine::ui::Text* details : attackerView->column().rows().rowDetails())
    {
      EXPECT_EQ(details->readVisibility(), expected) << details->currentText();
    }
    for (engine::ui::Text* details : defenderView->column().rows().rowDetails())
    {
      EXPECT_EQ(details->readVisibility(), expected) << details->currentText();
    }
  };
  outsideShown(true);
  // The summary goes left of the rows' column, right-aligned, when the view is on the left, and the
  // panel grows to take it in.
  engine::ui::Text* summary = attackerView->summary().summary();
  const gameui::ModifierRowSet& rows = attackerView->column().rows();
  // The column's left edge is found from the first icon less the margin, as in the layout check,
  // so it holds wherever the panel's growth has moved the rows.
  const float columnLeft = rows.rowIcons().front()->readPositionX() - rows.margin;
  // The position is the text's left edge: with the column at 200 and a text 120 wide, it stands at
  // 200 - 6 - 120 = 74.
  EXPECT_FLOAT_EQ(summary->readPositionX(), columnLeft - 6.0f - summary->readContentExtent().width);
  EXPECT_GE(summary->readPositionX(), 0.0f);
  picture("modifier-views-texts-shown");
  attackerView->setTextVisible(false);
  defenderView->setTextVisible(false);
  outsideShown(false);
  picture("modifier-views-texts-hidden");
  attackerView->setTextVisible(true);
  defenderView->setTextVisible(true);
  outsideShown(true);
  // Still the same rows: showing again does not refill.
  EXPECT_EQ(attackerView->column().rows().rowCount(), 3u);

  // A defender without modifiers keeps its "None" row's details hidden whatever the setting.
  component<components::NapoleonicDefenceComponent>(defender, components::NapoleonicDefence).formation =
      components::NapoleonicFormation::Line;
  // A target in line has no modifier, so the column falls back to the single "None" row; the texts
  // are switched on when this happens.
  defenderView->show(order, estimate(), *game().world(), false);
  ASSERT_EQ(defenderView->column().rows().rowCount(), 1u);
  defenderView->setTextVisible(true);
  EXPECT_FALSE(defenderView->column().rows().rowDetails()[0]->readVisibility());
}

// Covers the spacing of the tally, its growth in steps and its shrinking. Marks once made are kept
// and only their visibility changes.
TEST_F(NapoleonicModifierViews, TallyMarksGrowInARowAndSurplusMarksAreHidden)
{
  auto attackerView = view(true);
  const gamerules::NapoleonicCombat combat = estimate();
  attackerView->show(order, combat, *game().world(), false);
  const std::vector<engine::Sprite*>& marks = attackerView->summary().marks();
  ASSERT_FALSE(marks.empty());
  const float x0 = marks[0]->readPositionX();
  const float w = marks[0]->readContentExtent().width;
  // The expected offsets below are worked out for this width and would not hold for another.
  ASSERT_EQ(w, 16.0f);
  // Seven attacks of a 16-wide mark: ceil(17.6) = 18 apart, ceil(11.2) = 12 more before the fifth.
  // Grown from a smaller tally first, the row continues where it stopped.
  const float expected[] = {0, 18, 36, 54, 84, 102, 120};
  // A separate summary over the same panel, so that the growth starts from the layout's one mark
  // and not from the marks the view has already made.
  gameui::AttackSummary summary(attackerView->rootNode(), *frames, "spriteAttacksTally0");
  summary.showTally(3, "textAttackerSummary", false);
  summary.showTally(7, "textAttackerSummary", false);
  ASSERT_EQ(summary.marks().size(), 7u);
  for (std::size_t i = 0; i < 7; ++i)
  {
    EXPECT_FLOAT_EQ(summary.marks()[i]->readPositionX() - x0, expected[i]) << "mark " << i;
    EXPECT_TRUE(summary.marks()[i]->readVisibility());
  }
  // Back to three: the seven marks stay in the list and the last four are hidden.
  summary.showTally(3, "textAttackerSummary", false);
  EXPECT_EQ(summary.marks().size(), 7u);
  EXPECT_EQ(visibleMarks(summary), 3);
  // Zero hides the layout's own first mark as well, which is the only one that was not made by the
  // summary.
  summary.showTally(0, "textAttackerSummary", false);
  EXPECT_EQ(visibleMarks(summary), 0);
}

// These functions turn values into text only, so the test runs without the rig or a battle.
TEST(ModifierTexts, SummaryLinesAndPatterns)
{
  // Only a count of exactly one takes the singular and drops "each"; zero is written as a plural.
  EXPECT_EQ(gameui::attackSummaryText(1, 0.5f), "1 attack, with\n50% chance of success");
  EXPECT_EQ(gameui::attackSummaryText(0, 0.0f), "0 attacks, each with\n0% chance of success");
  // Halves round to even, as printf rounds: 45.5 (0.455f is a little above) and 12.5.
  EXPECT_EQ(gameui::attackSummaryText(7, 0.455f), "7 attacks, each with\n46% chance of success");
  EXPECT_EQ(gameui::attackSummaryText(2, 0.125f), "2 attacks, each with\n12% chance of success");
  EXPECT_EQ(gameui::attackSummaryText(2, 0.426f), "2 attacks, each with\n43% chance of success");
  // Values are never read as formats.
  EXPECT_EQ(gameui::fillPattern("effectiveness of %s at range %i", {"%s%n", "3"}),
            "effectiveness of %s%n at range 3");
  // With fewer values than places, the places left over stay in the text unchanged.
  EXPECT_EQ(gameui::fillPattern("%s and %s", {"one"}), "one and %s");
}

// Each view is built over a layout that holds no controls. The views must log what they miss, and
// then take show and text calls without any control to write to.
TEST_F(NapoleonicModifierViews, MissingControlsAreLoggedAndNothingIsShownFromThem)
{
  engine::ui::Layout* empty = engine::ui::Layout::make();
  // The layout is in no scene, so this reference keeps it alive. It is given back only after the
  // inner block has ended and the views that point to it are gone.
  empty->addReference();
  core::GameServices& g = game();
  const gamerules::NapoleonicCombat combat = estimate();
  {
    gameui::NapoleonicShootingModifierView attackerView(empty, *frames, true, g.entityInfo, g.store, g.mod);
    gameui::TankShootingModifierView tankView(empty, *frames, false);
    gameui::CloseCombatModifierView closeView(empty, *frames, true, g.mod.napoleonicTroops(), g.mod);
    EXPECT_THAT(log.warnings(), ::testing::Contains(HasSubstr("Missing control 'spriteAttacksTally0'")));
    EXPECT_THAT(log.warnings(),
                ::testing::Contains(HasSubstr(
                    "In NapoleonicShootingModifiersColumn, missing control 'spriteAttackerWeaponIcon'")));
    EXPECT_THAT(log.warnings(),
                ::testing::Contains(HasSubstr(
                    "In CloseCombatModifiersColumn, missing control 'textCloseAttackerModifierTotal'")));
    EXPECT_THAT(log.warnings(),
                ::testing::Contains(HasSubstr("Missing control 'spriteCloseAttackerAttacksTally0'")));
    // No control was found that a row could be written to, so the column stays empty although the
    // estimate has figures to show.
    attackerView.show(order, combat, *g.world(), false);
    EXPECT_EQ(attackerView.column().rows().rowCount(), 0u);
    EXPECT_EQ(attackerView.outsideTextWidth(), 0.0f);
    // An estimate of another model than the view's is refused with a line and leaves the panel hidden.
    tankView.show(order, combat, *g.world(), false);
    EXPECT_FALSE(empty->readVisibility());
    EXPECT_THAT(log.warnings(), ::testing::Contains(HasSubstr("not of the tank model")));
    // No expectation follows these two calls: they only have to return although there is no text
    // to switch.
    attackerView.setTextVisible(false);
    closeView.setTextVisible(true);
  }
  empty->dropReference();
}

// The views may look up the units while they fill their rows. The estimate is made first and both
// units are then removed, so such lookups find nothing.
TEST_F(NapoleonicModifierViews, AnEstimateWhoseUnitsWereDestroyedIsShownSafely)
{
  auto attackerView = view(true);
  auto defenderView = view(false);
  const gamerules::NapoleonicCombat combat = estimate();
  // Both removals come after the estimate and before the first show; made earlier, they would
  // leave nothing to estimate.
  game().store.destroyEntity(attacker, systems::RemovalReason::Destroyed);
  game().store.destroyEntity(defender, systems::RemovalReason::Destroyed);
  attackerView->show(order, combat, *game().world(), false);
  defenderView->show(order, combat, *game().world(), true);
  // The figures are the estimate's own, made before the units went.
  EXPECT_EQ(rowsOf(attackerView->column().rows())[0].amount, fmt::format("{}", combat.baseStrength()));
  EXPECT_EQ(visibleMarks(attackerView->summary()), combat.attackCount());
}

// ---- Napoleonic close combat: a charge and a melee ----

TEST_F(NapoleonicModifierViews, ChargeAndMeleeRowsEqualTheCloseEstimate)
{
  core::GameServices& g = game();
  const staticmodel::Hex* target = g.positions.hexOfEntity(defender);
  ASSERT_NE(target, nullptr);
  // The first neighbour of the target that holds no unit. The loop ends as soon as one is found,
  // so the lowest such direction is used.
  const staticmodel::Hex* beside = nullptr;
  for (int32_t d = 0; d < 6 && beside == nullptr; ++d)
  {
    const staticmodel::Hex* n = target->getNeighbour(d);
    std::vector<uint32_t> there;
    if (n != nullptr)
    {
      // Asks for entities that carry an allegiance, so other things standing in the hex do not
      // make it count as taken.
      g.positions.entitiesInHexRecord(n, components::componentBit(components::Allegiance), there);
      // An occupied hex sets this back to null, which keeps the loop going.
      beside = there.empty() ? n : nullptr;
    }
  }
  ASSERT_NE(beside, nullptr);
  // The charger is picked by its close weapon and may be a different unit from the firer chosen in
  // set-up.
  const uint32_t charger = unitOf(0, {components::CloseWeapon, components::NapoleonicDefence});
  // A veteran brings a modifier of its own, so the attacker's column has at least one row between
  // its base and its total.
  component<components::QualityComponent>(charger, components::Quality).quality =
      components::TroopQuality::Veteran;

  // The charge starts where the charger stands and ends on the free hex beside the target, so its
  // estimate has to be made before the charger is moved there.
  const orders::ChargeOrder charge(charger, beside->getIndex(), beside->getIndex(), defender);
  const auto chargeCombat = orders::ChargeOrder::makeCloseCombat(charge, *g.world(), g.store, g.mod,
                                                                 g.combatInfo, g.positions, g.entityInfo);
  // The melee is fought from beside the target.
  moveTo(charger, beside);
  const orders::MeleeOrder melee(charger, defender);
  const auto meleeCombat = orders::MeleeOrder::makeCloseCombat(melee, *g.world(), g.store, g.mod,
                                                               g.combatInfo, g.positions, g.entityInfo);
  ASSERT_NE(chargeCombat, nullptr);

  gameui::CloseCombatModifierView attackerView(panel("panelAttackerClose"), *frames, true,
                                               g.mod.napoleonicTroops(), g.mod);
  gameui::CloseCombatModifierView defenderView(panel("panelDefenderClose"), *frames, false,
                                               g.mod.napoleonicTroops(), g.mod);
  // The pointer does not own the estimate; the two results above do, and they last until the end
  // of the test.
  struct Case
  {
    const char* name;
    const gamerules::CloseCombat* combat;
  };
  // One pair of views shows both, so the melee's rows must fully replace those of the charge.
  const Case cases[] = {{"charge", chargeCombat.get()}, {"melee", meleeCombat.get()}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The melee's estimate may be null if the order cannot be estimated; the charge was already
    // checked above.
    ASSERT_NE(c.combat, nullptr);
    const gamerules::CloseCombat& combat = *c.combat;
    attackerView.show(order, combat, *g.world(), true);
    defenderView.show(order, combat, *g.world(), false);
    spread(attackerView.rootNode(), defenderView.rootNode());

    const staticmodel::TroopList& troops = g.mod.napoleonicTroops();
    // The lookup gives null for a type that is not in the list, and the descriptions and
    // abbreviations below are read through it.
    const staticmodel::TroopType* a = troops.troop(combat.attackerTroopType());
    const staticmodel::TroopType* d = troops.troop(combat.defenderTroopType());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(d, nullptr);
    // Only the attacker's column opens with the base advantage of the two troop types. The sign is
    // written for zero too, so an even match reads "+0".
    std::vector<Row> expectedAttacker = {{fmt::format("{:+d}", combat.baseAdvantage()),
                                          a->description() + " attacking " + d->description(), true}};
    std::vector<Row> expectedDefender;
    for (const gamerules::CloseModifier* m : combat.attackerModifiers())
    {
      expectedAttacker.push_back({fmt::format("{:+d}", m->amount()), m->description(), true});
    }
    for (const gamerules::CloseModifier* m : combat.defenderModifiers())
    {
      expectedDefender.push_back({fmt::format("{:+d}", m->amount()), m->description(), true});
    }
    // The total comes last on both sides, after the modifiers, and a defender without modifiers
    // still has this one row.
    expectedAttacker.push_back(
        {fmt::format("{:+d}", combat.attackerModifierTotal()), "total modifier", true});
    expectedDefender.push_back(
        {fmt::format("{:+d}", combat.defenderModifierTotal()), "total modifier", true});
    // Makes sure that the comparison below covers modifier rows and not just the fixed ones.
    EXPECT_FALSE(combat.attackerModifiers().empty());
    EXPECT_THAT(rowsOf(attackerView.rows().rows()), ::testing::Pointwise(RowEq(), expectedAttacker));
    EXPECT_THAT(rowsOf(defenderView.rows().rows()), ::testing::Pointwise(RowEq(), expectedDefender));
    // The attacker's panel carries the short names of both sides, so both are looked up under its
    // root.
    EXPECT_EQ(menuui::findNamedText(attackerView.rootNode(), "textCloseAttackerType")->currentText(),
              a->abbreviation());
    EXPECT_EQ(menuui::findNamedText(attackerView.rootNode(), "textCloseDefenderType")->currentText(),
              d->abbreviation());
    expectLaidOut(attackerView.rows().rows(), attackerView.rootNode(), true);
    expectLaidOut(defenderView.rows().rows(), defenderView.rootNode(), false);
    // The total row shows the close-combat badge, not a blank inset.
    EXPECT_TRUE(
        showsFrame(attackerView.rows().rows().rowIcons().back(), "core-ingame-4444-ui/modifier-close.png"));
    EXPECT_TRUE(
        showsFrame(defenderView.rows().rows().rowIcons().back(), "core-ingame-4444-ui/modifier-close.png"));

    // In close combat both sides strike, so unlike a shooting defender this one has a tally and a
    // summary of its own.
    EXPECT_EQ(visibleMarks(attackerView.summary()), combat.attackerAttacks());
    EXPECT_EQ(visibleMarks(defenderView.summary()), combat.defenderAttacks());
    EXPECT_EQ(attackerView.summary().summary()->currentText(),
              gameui::attackSummaryText(combat.attackerAttacks(), combat.attackerHitChance()));
    EXPECT_EQ(defenderView.summary().summary()->currentText(),
              gameui::attackSummaryText(combat.defenderAttacks(), combat.defenderHitChance()));
    EXPECT_EQ(attackerView.outsideTextWidth(), 0.0f);
    picture(std::string("modifier-views-") + c.name);
  }
  // Switching the texts off must leave the panel itself in view and hide only the summary, the
  // backdrop and the details.
  attackerView.setTextVisible(false);
  EXPECT_FALSE(attackerView.summary().summary()->readVisibility());
  EXPECT_FALSE(attackerView.backdrop()->readVisibility());
  for (engine::ui::Text* details : attackerView.rows().rows().rowDetails())
  {
    EXPECT_FALSE(details->readVisibility());
  }
  EXPECT_TRUE(attackerView.rootNode()->readVisibility());
}

// ---- the era mods beside the bundle, and the sample under action-point rules ----

std::string modifierEraRoot(const char* era)
{
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + era + "/";
}

// The least a mod type has to offer to the rig template below: a root() naming the bundle to play.
struct ModifierTankMod
{
  std::string root() const { return modifierEraRoot("tank"); }
};

// A copy of the sample bundle whose mod counts action points.
struct ModifierActionPointsMod
{
  // The setting is written into a copy, so the sample bundle the other tests read stays as it is.
  // The folder member exists by the time this body runs, although it is declared last.
  ModifierActionPointsMod()
  {
    std::filesystem::copy(core::testing::bundleRoot(), folder.root(),
                          std::filesystem::copy_options::recursive);
    const std::string modFile = (folder.root() / "data/mod.json").string();
    std::string mod = testsupport::readFile(modFile);
    // The key goes in straight after the first brace, so it becomes the first entry of the
    // outermost object. Its trailing comma needs at least one entry to follow it.
    mod.insert(mod.find('{') + 1, "\n  \"actionPoints\": true,");
    testsupport::writeFile(modFile, mod);
  }
  std::string root() const { return folder.root().string() + "/"; }
  // Lives as long as the mod, which is a member of the rig, so the copied files last through the
  // whole test.
  testsupport::TempFolder folder{"action-points"};
};

// The rig over another bundle: these members are made after the rig's own, so the files and
// BUNDLE_DIR point at that bundle before the rig sets up; the sample's art stays searched last.
template <class Mod> class OtherModifierViews : public ModifierViewsRig
{
protected:
  bool searchMod() { return searchEraBundle(mod.root()); }

  // The order of these three members matters: the mod must exist before its root is put in the
  // environment variable, and both come before the search.
  Mod mod;
  z2d::utils::testing::ScopedEnv modVariable{"BUNDLE_DIR", mod.root()};
  // A member initialiser cannot assert, so the result is kept and each test checks it first.
  bool modSearched = searchMod();
};

using TankModifierViews = OtherModifierViews<ModifierTankMod>;
using ActionPointModifierViews = OtherModifierViews<ModifierActionPointsMod>;

// Three crews fire the same weapon at the same target. Between them they cover a bonus, a penalty
// with fewer shots after a move, and a quality without a row.
TEST_F(TankModifierViews, ATankShotsRowsEqualTheEstimateRowByRow)
{
  ASSERT_TRUE(modSearched);
  startBattle("data/scenarios/crossroads/state.json");
  core::GameServices& g = game();
  const uint32_t attacker = unitOf(0, {components::RangedWeapon, components::Quality, components::HitPoints});
  const uint32_t defender = unitOf(1, {components::TankDefence, components::HitPoints});
  gameui::TankShootingModifierView attackerView(panel("panelAttacker"), *frames, true);
  gameui::TankShootingModifierView defenderView(panel("panelDefender"), *frames, false);

  struct Case
  {
    const char* name;
    components::TroopQuality quality;
    // Null means that no quality row is expected, as for an average crew.
    const char* qualityAmount; // the mod's table: veteran +0.25, levy -0.5
    bool moved;
  };
  const Case cases[] = {
      {"veteran crew", components::TroopQuality::Veteran, "+25%", false},
      {"levy crew that moved", components::TroopQuality::Levy, "-50%", true},
      {"average crew", components::TroopQuality::Average, nullptr, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    component<components::QualityComponent>(attacker, components::Quality).quality = c.quality;
    // Written in each case, so that the state left by the levy's move does not carry over to the
    // average crew.
    component<components::MobilityComponent>(attacker, components::Mobility).movedThisTurn =
        c.moved ? components::MovedThisTurn::Normal : components::MovedThisTurn::No;
    for (components::WeaponLink& link :
         component<components::RangedWeaponComponent>(attacker, components::RangedWeapon).links)
    {
      // Set for each link so that the loss after a move is known whatever the unit's own data
      // says. It has an effect only in the case that moved.
      link.moveAndShootMultiplier = 0.5f;
    }
    const staticmodel::RangedWeaponSpec& weapon = *weaponOf(attacker);
    const gamerules::TankCombat combat(attacker, defender, weapon, *g.world(), g.store, g.mod.tankModifiers(),
                                       g.combatInfo, g.positions);
    attackerView.show(order, combat, *g.world(), true);
    defenderView.show(order, combat, *g.world(), false);
    spread(attackerView.rootNode(), defenderView.rootNode());

    const std::string armoured = combat.isArmouredTarget() ? "armoured" : "soft";
    std::vector<Row> expectedAttacker = {
        {fmt::format("{:.0f}", combat.attackValue()),
         fmt::format("effectiveness of {} at range {} vs {}", weapon.displayName(), combat.range(), armoured),
         true}};
    for (const staticmodel::TankModifier* m : combat.attackModifiers())
    {
      // The table keeps fractions and the row shows percent: 0.25 becomes "+25%" and -0.5 becomes
      // "-50%".
      expectedAttacker.push_back({fmt::format("{:+.0f}%", m->amount() * 100.0f), m->description(), true});
    }
    if (c.qualityAmount != nullptr)
    {
      // Fatal, because the next line reads the row after the effectiveness, which exists and is
      // the quality only if there is exactly this one modifier.
      ASSERT_EQ(combat.attackModifiers().size(), 1u);
      EXPECT_EQ(expectedAttacker[1].amount, c.qualityAmount);
    }
    // The closing row is expected only when the modifiers changed the figure; an unchanged one
    // would merely repeat the first row.
    if (combat.modifiedAttack() != combat.attackValue())
    {
      expectedAttacker.push_back(
          {fmt::format("{:.0f}", combat.modifiedAttack()), "modified effectiveness", true});
    }
    // Half the fire after a move: one attack fewer for every two of the crew's strength.
    EXPECT_EQ(combat.attackerStrength() - combat.shots() >= 1, c.moved);
    if (c.moved)
    {
      // Shots less strength is negative and brings its own minus sign: strength 10 at half fire
      // gives 5 shots and the row "-5".
      expectedAttacker.push_back({fmt::format("{}", combat.shots() - combat.attackerStrength()),
                                  "Fewer attacks: Shoot after moving", true});
    }
    EXPECT_THAT(rowsOf(attackerView.column().rows()), ::testing::Pointwise(RowEq(), expectedAttacker));

    // The same figure is called armour or defence according to the target, and the modified row
    // further down follows the same choice.
    std::vector<Row> expectedDefender = {
        {fmt::format("{:.0f}", combat.armour()), combat.isArmouredTarget() ? "Armour" : "Defence", true}};
    for (const staticmodel::TankModifier* m : combat.defenceModifiers())
    {
      expectedDefender.push_back({fmt::format("{:+.0f}%", m->amount() * 100.0f), m->description(), true});
    }
    if (combat.modifiedArmour() != combat.armour())
    {
      expectedDefender.push_back({fmt::format("{:.0f}", combat.modifiedArmour()),
                                  combat.isArmouredTarget() ? "Modified armour" : "Modified defence", true});
    }
    EXPECT_THAT(rowsOf(defenderView.column().rows()), ::testing::Pointwise(RowEq(), expectedDefender));
    expectLaidOut(attackerView.column().rows(), attackerView.rootNode(), true);
    expectLaidOut(defenderView.column().rows(), defenderView.rootNode(), false);

    EXPECT_EQ(visibleMarks(attackerView.summary()), combat.shots());
    EXPECT_EQ(attackerView.summary().summary()->currentText(),
              gameui::attackSummaryText(combat.shots(), combat.lossPerShot()));
    // The move is asked for first because the levy case also has a quality amount and would
    // otherwise be saved under the veteran's name.
    picture(std::string("modifier-views-tank-") + (c.moved                      ? "moved"
                                                   : c.qualityAmount != nullptr ? "veteran"
                                                                                : "average"));
  }
}

// With action points the close view replaces the troop-type row by two others, for the attacks and
// the roll needed. The controls of the troop-type form are hidden, not removed.
TEST_F(ActionPointModifierViews, TheCloseAttackerShowsStrengthAndMinimumRollInPlaceOfTroopTypes)
{
  ASSERT_TRUE(modSearched);
  startBattle(core::testing::RIDGE);
  core::GameServices& g = game();
  // Confirms that the key written into the copied mod file was read; without it the view would
  // take its other form.
  ASSERT_TRUE(g.mod.usesActionPoints());
  const uint32_t charger = unitOf(0, {components::CloseWeapon, components::NapoleonicDefence});
  const uint32_t defender = unitOf(1, {components::NapoleonicDefence});
  const staticmodel::Hex* target = g.positions.hexOfEntity(defender);
  ASSERT_NE(target, nullptr);
  // Another direction is tried when the first leads off the map.
  const staticmodel::Hex* beside =
      target->getNeighbour(0) != nullptr ? target->getNeighbour(0) : target->getNeighbour(3);
  ASSERT_NE(beside, nullptr);
  moveTo(charger, beside);
  const orders::MeleeOrder melee(charger, defender);
  const auto combat = orders::MeleeOrder::makeCloseCombat(melee, *g.world(), g.store, g.mod, g.combatInfo,
                                                          g.positions, g.entityInfo);
  ASSERT_NE(combat, nullptr);

  gameui::CloseCombatModifierView attackerView(panel("panelAttackerClose"), *frames, true,
                                               g.mod.napoleonicTroops(), g.mod);
  attackerView.show(order, *combat, *g.world(), false);
  const std::vector<Row> rows = rowsOf(attackerView.rows().rows());
  // Makes sure that the first row, the second and the last are three different rows before they
  // are read.
  ASSERT_GE(rows.size(), 3u);
  // Attacks and the roll are plain numbers without a sign; only the modifiers and the total carry
  // one.
  EXPECT_EQ(rows[0].amount, std::to_string(combat->attackerAttacks()));
  EXPECT_EQ(rows[0].details, "attacks");
  EXPECT_EQ(rows[1].amount, std::to_string(combat->attackerHitNumber()));
  EXPECT_EQ(rows[1].details, "Minimum roll to hit");
  EXPECT_EQ(rows.back().amount, fmt::format("{:+d}", combat->attackerModifierTotal()));
  // The three are the attacks, the minimum roll and the total; with two modifiers the column has
  // five rows.
  EXPECT_EQ(rows.size(), combat->attackerModifiers().size() + 3);
  // These controls can still be found by name while hidden, so the check reads their visibility
  // and not their absence.
  for (const char* hidden : {"textCloseTroopTypes", "textCloseTroopTypesDetails", "textCloseAttackerType"})
  {
    EXPECT_FALSE(menuui::findNamedText(attackerView.rootNode(), hidden)->readVisibility()) << hidden;
  }
  EXPECT_FALSE(menuui::findNamedSprite(attackerView.rootNode(), "spriteCloseAttackerTypeBackground")
                   ->readVisibility());
  EXPECT_TRUE(menuui::findNamedText(attackerView.rootNode(), "textAttackerMinRoll")->readVisibility());
  picture("modifier-views-action-points");
}

} // namespace
} // namespace gameuitest
