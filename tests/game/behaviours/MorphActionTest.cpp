// Morphing a unit: changing formation and changing back within a turn through the pre-morph
// snapshot, what a morph never replaces, the recovery of shaken units, leaders without a morph,
// formation figures kept in their nearest new places, and the refusals.

#include "game/behaviours/MorphAction.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/utils/InternedString.h"
#include "tests/game/behaviours/ActionRig.h"
#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using actiontest::ActionRig;
using actiontest::Raised;
using behaviours::MorphAction;
using behaviours::NodeStatus;
using components::MorphTo;
using components::MorphType;
using components::NapoleonicFormation;
using ::testing::Contains;
using ::testing::ElementsAre;
namespace ev = scripting::events;

// Calls MorphAction on units of an ActionRig and checks what a morph takes from the new blueprint
// and what stays the unit's own. unitOf() builds a unit from a registered blueprint and sets its
// losses, and morph() runs one change of the wanted kind. The rig's replay system holds the
// snapshot taken by a first formation change, and a second change in the same turn uses it to go
// back. Tests must therefore fetch components again after a morph instead of keeping earlier
// pointers.
class Morph : public ::testing::Test
{
protected:
  Morph()
  {
    // "line" and "column" name each other as targets, so two standard morphs lead there and back.
    // Their full values of 9 and 5 differ from the losses the tests set, which would expose a
    // morph that copied them over.
    rig.blueprint("line",
                  R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "column", "mt": "Formation"},
                             "hp": {"c": 9, "f": 9}, "mp": {"c": 5, "f": 5})");
    rig.blueprint("column",
                  R"("ndef": {"tt": "Infantry", "f": "Column"}, "ma": {"b": "line", "mt": "Formation"},
                               "hp": {"c": 9, "f": 9}, "mp": {"c": 5, "f": 5})");
  }

  // A unit made from a blueprint: its own copies of the blueprint's components, with the given losses.
  uint32_t unitOf(const std::string& blueprint, uint32_t hits, uint32_t morale)
  {
    const uint32_t unit = rig.mover(rig.at(3, 3));
    for (const auto& [type, model] : rig.find(blueprint)->components())
    {
      // The blueprint's components are models shared by the units made from it, so the unit gets
      // clones that can change without touching the blueprint.
      rig.rules.store.addComponent(model->clone(), unit);
    }
    // Set after the cloning, which would otherwise put the blueprint's own values back. The
    // blueprint must bring hit points and morale points, since neither pointer is checked here.
    rig.get<components::HitPointsComponent>(unit, components::HitPoints)->current = hits;
    rig.get<components::MoralePointsComponent>(unit, components::MoralePoints)->current = morale;
    rig.rules.store.setBlueprint(unit, rig.find(blueprint));
    return unit;
  }
  NodeStatus morph(uint32_t unit, MorphTo kind, const components::Blueprint* scripted = nullptr)
  {
    // A new action for each call carries nothing over from one morph to the next. What links a
    // change to its reversal is kept in the rig's replay system and in the unit's components.
    const MorphAction action(4, rig.blueprints, &rig.replay, nullptr, kind, false, *rig.rules.mod);
    return action.morphTo(rig.tree(unit), rig.context, unit, scripted);
  }
  NapoleonicFormation formation(uint32_t unit)
  {
    return rig.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)->formation;
  }

  ActionRig rig;
};

TEST_F(Morph, ChangingFormationAndBackRestoresTheEarlierStateWhereTheUnitNowStands)
{
  testsupport::LogLines log;
  const uint32_t unit = unitOf("line", 3, 2);
  // Neither blueprint has a weapon, so the fired flag belongs to the unit alone and shows whether
  // going back undoes the shot.
  auto& weapons = rig.rules.add<components::RangedWeaponComponent>(unit);
  weapons.links.resize(1);
  rig.tree(unit).order = std::make_shared<behaviourtest::TestOrder>(orders::Morph, unit);

  ASSERT_EQ(morph(unit, MorphTo::Standard), NodeStatus::Succeeded);
  EXPECT_EQ(formation(unit), NapoleonicFormation::Column);
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("column"));
  // Losses and morale are the unit's own, whatever the new blueprint says.
  EXPECT_EQ(rig.get<components::HitPointsComponent>(unit, components::HitPoints)->current, 3u);
  EXPECT_EQ(rig.get<components::MoralePointsComponent>(unit, components::MoralePoints)->current, 2u);
  EXPECT_EQ(rig.tree(unit).order, nullptr);
  // The kind of morph is noted as done, and the return to line below takes the note away again.
  EXPECT_THAT(rig.get<components::MorphableComponent>(unit, components::Morphable)->morphTypesDone,
              ElementsAre(MorphType::Formation));
  // FormationChanged carries the unit, 0 because no obstacle caused the change, and the formation
  // that was left, here Line.
  EXPECT_EQ(rig.raised,
            (std::vector<Raised>{
                {ev::Morph, {unit}, ""},
                {ev::FormationChanged, {unit, 0, static_cast<int64_t>(NapoleonicFormation::Line)}, ""}}));
  // The snapshot of the unit in line is now held, and the second morph depends on it.
  EXPECT_EQ(rig.replay.snapshotEntity(), unit);

  // Within the turn the unit fires, walks on, turns and takes a loss, then forms line again.
  rig.get<components::RangedWeaponComponent>(unit, components::RangedWeapon)->links[0].fired = true;
  // Position and facing are meant to outlast the return, while the shot and the loss are not.
  rig.place(unit, engine::Vector2F(4.25f, 2.5f));
  rig.get<components::FacingComponent>(unit, components::Facing)->direction = engine::Vector2F(0.0f, 1.0f);
  rig.get<components::HitPointsComponent>(unit, components::HitPoints)->current = 1;
  rig.raised.clear();

  ASSERT_EQ(morph(unit, MorphTo::Standard), NodeStatus::Succeeded);
  EXPECT_EQ(formation(unit), NapoleonicFormation::Line);
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("line"));
  EXPECT_FALSE(rig.get<components::RangedWeaponComponent>(unit, components::RangedWeapon)->links[0].fired);
  // The unit had 3 hit points when the snapshot was taken and 1 after the loss; the restored state
  // brings back 3.
  EXPECT_EQ(rig.get<components::HitPointsComponent>(unit, components::HitPoints)->current, 3u);
  EXPECT_TRUE(rig.get<components::MorphableComponent>(unit, components::Morphable)->morphTypesDone.empty());
  const engine::Vector3F at = rig.get<components::PositionComponent>(unit, components::Position)->position;
  // The place is where the unit walked after the snapshot, not the centre of hex (3, 3) where it
  // was created.
  EXPECT_FLOAT_EQ(at.x, 4.25f);
  EXPECT_FLOAT_EQ(at.y, 2.5f);
  EXPECT_FLOAT_EQ(rig.get<components::FacingComponent>(unit, components::Facing)->direction.y, 1.0f);
  // The snapshot is given up once it has been restored, so another morph would start afresh.
  EXPECT_EQ(rig.replay.snapshotEntity(), systems::ReplaySystem::NO_ENTITY);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO),
              Contains("Restored " + std::to_string(unit) + " to its pre-morph state (blueprint 'line')"));
  // Going back counts as a change of formation too and is announced once; the first morph's events
  // were cleared before it.
  EXPECT_EQ(rig.raisedOf(ev::FormationChanged).size(), 1u);
}

TEST_F(Morph, FormationKindsFindTheirBlueprintInTheChain)
{
  // The four blueprints form a ring from l2 to c2, s2, u2 and back to l2. Only the unit's starting
  // blueprint needs hit points and morale, because unitOf() writes to them.
  rig.blueprint("l2", R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "c2"}, "hp": {"c": 1, "f": 1},
                          "mp": {"c": 1, "f": 1})");
  rig.blueprint("c2", R"("ndef": {"tt": "Infantry", "f": "Column"}, "ma": {"b": "s2"})");
  rig.blueprint("s2", R"("ndef": {"tt": "Infantry", "f": "Square"}, "ma": {"b": "u2"})");
  rig.blueprint("u2", R"("ndef": {"tt": "Infantry", "f": "Unformed"}, "ma": {"b": "l2"})");
  struct Case
  {
    MorphTo kind;
    const char* blueprint; // empty: refused
  };
  // From l2, Column is one step along the ring, Square two and Unformed three. OpenOrder is
  // nowhere in it, so the search must end after going round and leave the unit on l2.
  for (const Case& c : {Case{MorphTo::Square, "s2"}, Case{MorphTo::Unformed, "u2"},
                        Case{MorphTo::Column, "c2"}, Case{MorphTo::OpenOrder, ""}})
  {
    const uint32_t unit = unitOf("l2", 1, 1);
    const NodeStatus status = morph(unit, c.kind);
    EXPECT_EQ(status, *c.blueprint ? NodeStatus::Succeeded : NodeStatus::Failed) << c.blueprint;
    EXPECT_EQ(rig.rules.store.blueprintOf(unit), *c.blueprint ? rig.find(c.blueprint) : rig.find("l2"));
  }
}

TEST_F(Morph, AnUnknownMorphTypeIsLoggedAndNotCounted)
{
  testsupport::LogLines log;
  rig.blueprint("odd", R"("ndef": {"tt": "Infantry", "f": "Column"}, "ma": {"b": "line", "mt": "COUNT"})");
  const uint32_t unit = unitOf("line", 3, 3);
  // The unit's morph data was cloned from "line", so the target and the type both have to be
  // changed on the unit itself; registering "odd" alone would have no effect.
  rig.get<components::MorphableComponent>(unit, components::Morphable)->targetBlueprint =
      z2d::utils::InternedString::intern("odd");
  rig.get<components::MorphableComponent>(unit, components::Morphable)->morphType = MorphType::COUNT;
  // The odd type does not stop the morph. It only draws a warning, where COUNT appears as the
  // number 6, and is left out of the morphs done.
  ASSERT_EQ(morph(unit, MorphTo::Standard), NodeStatus::Succeeded);
  EXPECT_THAT(log.warnings(), Contains("Unknown MorphType 6"));
  EXPECT_TRUE(rig.get<components::MorphableComponent>(unit, components::Morphable)->morphTypesDone.empty());
}

TEST_F(Morph, NoBlueprintToMorphIntoIsRefusedWithAWarning)
{
  testsupport::LogLines log;
  const uint32_t unit = unitOf("line", 3, 3);
  // No blueprint is registered under this name, so the morph finds nothing to change into.
  rig.get<components::MorphableComponent>(unit, components::Morphable)->targetBlueprint =
      z2d::utils::InternedString::intern("missing");
  rig.tree(unit).order = std::make_shared<behaviourtest::TestOrder>(orders::Morph, unit);
  EXPECT_EQ(morph(unit, MorphTo::Standard), NodeStatus::Failed);
  EXPECT_THAT(log.warnings(),
              Contains("When trying to morph " + std::to_string(unit) + ", no valid blueprint found."));
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), rig.find("line"));
  EXPECT_EQ(rig.tree(unit).order, nullptr) << "the morph order is used up either way";
  // A refused morph announces nothing, so listeners never hear of a change that did not take
  // place.
  EXPECT_TRUE(rig.raised.empty());
}

TEST_F(Morph, ShakenUnitsRecoverTheirLastMoralePoint)
{
  rig.blueprint("battery", R"("ndef": {"tt": "Artillery", "f": "Artillery"}, "ma": {"b": "limbered"},
                              "hp": {"c": 2, "f": 2}, "mp": {"c": 1, "f": 1})");
  rig.blueprint("limbered", R"("ndef": {"tt": "Artillery", "f": "Limbered"}, "ma": {"b": "battery"},
                               "hp": {"c": 2, "f": 2}, "mp": {"c": 1, "f": 1})");
  rig.blueprint("mob", R"("ndef": {"tt": "Infantry", "f": "Unformed"}, "ma": {"b": "line"},
                          "hp": {"c": 2, "f": 2}, "mp": {"c": 1, "f": 1})");
  {
    // Disrupted guns cannot limber up, but they rally to 1 point at once.
    const uint32_t guns = unitOf("battery", 2, 0);
    // The call fails because the guns keep their blueprint, yet it still has effects: morale rises
    // from 0 to 1, the rally is spent and the action is reported as completed.
    EXPECT_EQ(morph(guns, MorphTo::Standard), NodeStatus::Failed);
    EXPECT_EQ(rig.rules.store.blueprintOf(guns), rig.find("battery"));
    const auto* morale = rig.get<components::MoralePointsComponent>(guns, components::MoralePoints);
    EXPECT_EQ(morale->current, 1u);
    EXPECT_TRUE(morale->rallyUsed);
    EXPECT_EQ(rig.eventsRaised(), (std::vector<int32_t>{ev::ChangeMorale, ev::ActionCompleted}));
  }
  // Leaves out the guns' events, so the list checked for the mob holds its own alone.
  rig.raised.clear();
  {
    // A mob that forms up again is steady enough for 1 point, without using its rally.
    const uint32_t mob = unitOf("mob", 2, 0);
    EXPECT_EQ(morph(mob, MorphTo::Line), NodeStatus::Succeeded);
    EXPECT_EQ(formation(mob), NapoleonicFormation::Line);
    const auto* morale = rig.get<components::MoralePointsComponent>(mob, components::MoralePoints);
    // The blueprint "line" has 5 morale points, but the mob keeps its own 0 and gains one. The new
    // formation does not refill morale.
    EXPECT_EQ(morale->current, 1u);
    EXPECT_FALSE(morale->rallyUsed);
    // The order matters here: morale is raised after the formation has changed.
    EXPECT_EQ(rig.eventsRaised(), (std::vector<int32_t>{ev::Morph, ev::FormationChanged, ev::ChangeMorale}));
  }
}

TEST_F(Morph, ALeaderWithoutAMorphIsNotHeldUpOnTheMove)
{
  // The general has no morph data at all. Without a move order that is a failure, but with one the
  // morph counts as done and the order stays, so the move can go on.
  const uint32_t general = rig.mover(rig.at(2, 2));
  rig.rules.add<components::QualityComponent>(general).leader = true;
  EXPECT_EQ(morph(general, MorphTo::Unformed), NodeStatus::Failed);
  rig.tree(general).order = std::make_shared<orders::MoveOrder>(general, rig.at(3, 2));
  EXPECT_EQ(morph(general, MorphTo::Unformed), NodeStatus::Succeeded);
  EXPECT_NE(rig.tree(general).order, nullptr);
}

TEST_F(Morph, FormationFiguresTakeTheNearestPlacesOfTheNewFormation)
{
  using components::Blueprint;
  // The old places lie at x = 0, 1 and 2. The layouts are locals used by pointer, so they must
  // outlive the morph that compares them.
  const staticmodel::FormationLayout wide({{{0.0f, 0.0f, 0.0f}, true, true, 0.0f},
                                           {{1.0f, 0.0f, 0.0f}, true, true, 0.0f},
                                           {{2.0f, 0.0f, 0.0f}, true, true, 0.0f}},
                                          "wide", "wide", false);
  // The new places are listed from right to left, so handing out figures by index would give the
  // wrong result. The place at (0.9, 0.1) is about 0.14 from the old one at 1 and 0.91 from the
  // one at 0; for (0.1, 0.1) it is the other way round.
  const staticmodel::FormationLayout deep(
      {{{0.9f, 0.1f, 0.0f}, true, true, 0.0f}, {{0.1f, 0.1f, 0.0f}, true, true, 0.0f}}, "deep", "deep",
      false);
  const Blueprint figure({}, nullptr, {}, "figure", 1);
  Blueprint::ComponentMap parts;
  auto links = std::make_unique<components::ChildLinksComponent>();
  links->formationLayout = &deep;
  links->links.resize(2);
  // The attachment is the index of a place in the layout, and the target's child list uses the
  // same numbers to name the blueprint wanted there.
  links->links[0].attachment = 0;
  links->links[1].attachment = 1;
  parts.emplace(components::ChildLinks, std::move(links));
  // This blueprint is never registered with the rig. It reaches the morph only as the scripted
  // target, and the unit then points to this very object.
  const Blueprint target(std::move(parts), nullptr, {{0, "figure"}, {1, "figure"}}, "deep-unit", 1);

  const uint32_t unit = rig.mover(rig.at(3, 3));
  auto& old = rig.rules.add<components::ChildLinksComponent>(unit);
  old.formationLayout = &wide;
  std::vector<uint32_t> figures;
  for (int32_t slot = 0; slot < 3; ++slot)
  {
    const uint32_t id = rig.rules.store.createEntity();
    // The figures carry the blueprint that the new slots ask for, so they can be taken over
    // instead of being made anew.
    rig.rules.store.setBlueprint(id, &figure);
    figures.push_back(id);
    components::ChildLink link;
    link.entity = id;
    link.attachment = slot;
    old.links.push_back(link);
  }

  ASSERT_EQ(morph(unit, MorphTo::Scripting, &target), NodeStatus::Succeeded);
  const auto* rebuilt = rig.get<components::ChildLinksComponent>(unit, components::ChildLinks);
  // Three figures compete for two places, so one of them, the figure at x = 2, must be left over.
  ASSERT_EQ(rebuilt->links.size(), 2u);
  EXPECT_EQ(rebuilt->links[0].entity, figures[1]) << "the slot at 0.9 takes the figure that stood at 1";
  EXPECT_EQ(rebuilt->links[1].entity, figures[0]) << "the slot at 0.1 takes the figure that stood at 0";
  EXPECT_FALSE(rig.rules.store.entityExists(figures[2])) << "a figure without a place goes";
  EXPECT_EQ(rig.rules.store.blueprintOf(unit), &target);
}

} // namespace
