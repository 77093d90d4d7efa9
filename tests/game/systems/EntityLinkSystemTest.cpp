#include "game/behaviours/Path.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/TransporterSpec.h"
#include "tests/game/systems/MotionRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace motiontest
{
namespace
{

float planarDistance(const engine::Vector3F& a, float x, float y)
{
  return std::hypot(a.x - x, a.y - y);
}

// A parent standing in the middle of the map with figures of a layout linked to it, every figure
// starting on the parent.
struct Group
{
  uint32_t parent = 0;
  std::vector<uint32_t> figures;
};

Group formation(MotionRig& rig, const staticmodel::FormationLayout& layout,
                const std::string& model = "walker", float maxSpeed = 1.0f)
{
  Group group;
  group.parent = rig.unit(27, MovementAbilityType::Land, maxSpeed, 1.0f, "");
  const engine::Vector3F at = rig.position(group.parent);
  for (std::size_t i = 0; i < layout.figures().size(); ++i)
  {
    group.figures.push_back(rig.figure(at, model));
  }
  rig.link(group.parent, group.figures, &layout);
  return group;
}

// Where figure i of the layout stands around the parent facing the angle.
engine::Vector2F slot(MotionRig& rig, uint32_t parent, const staticmodel::FormationLayout& layout,
                      std::size_t i, float angle)
{
  const engine::Vector3F& pos = layout.figures()[i].pos();
  const float turn = angle - PI / 2;
  const engine::Vector3F& p = rig.position(parent);
  return {p.x + pos.x * std::cos(turn) - pos.y * std::sin(turn),
          p.y + pos.x * std::sin(turn) + pos.y * std::cos(turn)};
}

TEST(EntityLinkSystem, AGroupIsHandledFor31StepsAfterItLastTurned)
{
  MotionRig rig;
  const uint32_t parent = rig.unit(27);
  const uint32_t part = rig.figure(rig.position(parent));
  rig.link(parent, {part}, nullptr);
  rig.load();
  rig.step(40);                                // the activation of the load runs out
  rig.turn(parent, headingOf(PI / 2 - 0.01f)); // step k: a turn
  for (int32_t i = 0; i <= 31; ++i)
  {
    rig.position(part).x += 1.0f; // displaced: a handled group puts it back
    rig.step();
    const bool handled = rig.position(part).x == rig.position(parent).x;
    EXPECT_EQ(handled, i <= 30) << "step k + " << i;
  }
}

TEST(EntityLinkSystem, FiguresWalkToTheirSlotsAtAPaceSetByTheParentsSpeed)
{
  for (const bool fast : {false, true})
  {
    MotionRig rig;
    const staticmodel::FormationLayout& line = rig.layout({{-0.3f, 0.0f}, {0.3f, 0.1f}});
    const Group group = formation(rig, line, "walker", 0.5f);
    rig.speed.setFastMode(fast);
    rig.load();
    const float pace = 1.5f * DT * (fast ? 20.0f : 0.5f);
    const engine::Vector3F start = rig.position(group.figures[0]);
    rig.step();
    const float walked = planarDistance(rig.position(group.figures[0]), start.x, start.y);
    EXPECT_NEAR(walked, std::min(pace, 0.3f), 1e-5f) << fast;
    rig.step(60);
    for (std::size_t i = 0; i < 2; ++i)
    {
      const engine::Vector2F s = slot(rig, group.parent, line, i, PI / 2);
      EXPECT_NEAR(rig.position(group.figures[i]).x, s.x, 1e-5f) << i;
      EXPECT_NEAR(rig.position(group.figures[i]).y, s.y, 1e-5f) << i;
      EXPECT_EQ(rig.position(group.figures[i]).z, rig.ground(s.x, s.y));
      // The walk is counted for the walk animation.
      EXPECT_GT(rig.draw(group.figures[i])->travelledDistance, 0.25f);
    }
  }
}

TEST(EntityLinkSystem, OnAHillAFigureWithinAPaceOfItsSlotStepsOntoIt)
{
  // The parent stands on a hill; its figures start on it but at the foot of the hill's height, so
  // that the gap to their slots is mostly height. The walk is measured over the ground: a figure
  // within one pace of its slot takes it, rather than striding past it.
  std::vector<rulestest::HexValues> hill(64);
  hill[3 + 8 * 3].elevation = 2;
  MotionRig rig(7, 8, 8, hill);
  const staticmodel::FormationLayout& pair = rig.layout({{-0.1f, 0.0f}, {0.1f, 0.0f}});
  Group group;
  group.parent = rig.unit(3 + 8 * 3, MovementAbilityType::Land, 1.0f);
  rig.load();
  const engine::Vector3F top = rig.position(group.parent);
  const float pace = 1.5f * DT * 1.0f;
  ASSERT_GT(top.z, 2.0f * pace) << "the hill is higher than a pace";
  for (std::size_t i = 0; i < 2; ++i)
  {
    group.figures.push_back(rig.figure({top.x, top.y, 0.0f}));
  }
  rig.link(group.parent, group.figures, &pair);
  rig.links.activate(group.parent);
  for (int32_t step = 0; step < 3; ++step)
  {
    rig.step();
    for (std::size_t i = 0; i < 2; ++i)
    {
      const engine::Vector2F s = slot(rig, group.parent, pair, i, PI / 2);
      EXPECT_NEAR(rig.position(group.figures[i]).x, s.x, 1e-5f) << "figure " << i << ", step " << step;
      EXPECT_NEAR(rig.position(group.figures[i]).y, s.y, 1e-5f) << "figure " << i << ", step " << step;
      EXPECT_EQ(rig.position(group.figures[i]).z, rig.ground(s.x, s.y));
    }
  }
}

TEST(EntityLinkSystem, LockedFiguresJumpAndOffsetOnlyFiguresStayOnTheParent)
{
  MotionRig rig;
  const staticmodel::FormationLayout& line = rig.layout({{-0.3f, 0.0f}, {0.3f, 0.0f}});
  const uint32_t parent = rig.unit(27, MovementAbilityType::Land, 0.1f, 1.0f, "");
  const engine::Vector3F at = rig.position(parent);
  const uint32_t locked = rig.figure(at, "rider");
  const uint32_t offset = rig.figure(at, "offset");
  rig.link(parent, {locked, offset}, &line);
  rig.load();
  rig.step();
  const engine::Vector2F s0 = slot(rig, parent, line, 0, PI / 2);
  const engine::Vector2F s1 = slot(rig, parent, line, 1, PI / 2);
  EXPECT_NEAR(rig.position(locked).x, s0.x, 1e-6f);
  EXPECT_NEAR(rig.position(locked).y, s0.y, 1e-6f);
  // Drawn at its slot, kept on the parent for the drawing order.
  EXPECT_NEAR(rig.position(offset).x, at.x, 1e-6f);
  EXPECT_NEAR(rig.draw(offset)->positionOverride.x, s1.x, 1e-6f);
  EXPECT_NEAR(rig.draw(offset)->positionOverride.y, s1.y, 1e-6f);
}

TEST(EntityLinkSystem, AWheelTradesPlacesAndHoldsTheWheelFacingUntilTheParentGetsThere)
{
  MotionRig rig;
  const staticmodel::FormationLayout& line =
      rig.layout({{-0.4f, 0.0f}, {-0.2f, 0.0f}, {0.0f, 0.0f}, {0.2f, 0.0f}, {0.4f, 0.0f}});
  const Group group = formation(rig, line, "rider"); // locked figures show their targets at once
  rig.load();
  rig.step();

  // A wheel of 120 degrees: the parent turns 15 degrees per step, the slots at once.
  const float wheel = PI / 2 + 2 * PI / 3;
  rig.turn(group.parent, headingOf(wheel));
  rig.step();
  EXPECT_NEAR(angleOf(rig.facing(group.parent)), PI / 2 + PI / 12, 1e-5f);
  for (std::size_t i = 0; i < 5; ++i)
  {
    const engine::Vector2F s = slot(rig, group.parent, line, i, wheel);
    EXPECT_NEAR(rig.position(group.figures[i]).x, s.x, 1e-5f) << i;
    EXPECT_NEAR(rig.position(group.figures[i]).y, s.y, 1e-5f) << i;
  }
  // Keep turning: the slots stay at the wheel's facing.
  for (int i = 0; i < 7; ++i)
  {
    rig.turn(group.parent, headingOf(wheel));
    rig.step();
    const engine::Vector2F s = slot(rig, group.parent, line, 0, wheel);
    EXPECT_NEAR(rig.position(group.figures[0]).x, s.x, 1e-5f) << i;
  }
  EXPECT_NEAR(rig.facing(group.parent).x, std::cos(wheel), 1e-5f);
  EXPECT_NEAR(rig.facing(group.parent).y, std::sin(wheel), 1e-5f);
  // Once there, a small turn moves the slots with the parent: the wheel facing has been dropped.
  rig.step();
  rig.turn(group.parent, headingOf(wheel - 0.2f));
  rig.step();
  const engine::Vector2F s = slot(rig, group.parent, line, 0, wheel - 0.2f);
  EXPECT_NEAR(rig.position(group.figures[0]).x, s.x, 1e-5f);
  EXPECT_NEAR(rig.position(group.figures[0]).y, s.y, 1e-5f);
}

TEST(EntityLinkSystem, OnAnAboutFaceLikeFiguresSwapInsteadOfCrossing)
{
  MotionRig rig;
  const staticmodel::FormationLayout& line = rig.layout({{-0.3f, 0.0f}, {0.3f, 0.0f}, {0.0f, -0.2f}});
  const Group group = formation(rig, line);
  // The third figure is of another kind.
  rig.store().setBlueprint(group.figures[2], rig.blueprints.getBlueprint("other-figure", false));
  rig.load();
  rig.step(60);
  const engine::Vector3F left = rig.position(group.figures[0]);
  const engine::Vector3F right = rig.position(group.figures[1]);
  const engine::Vector3F rear = rig.position(group.figures[2]);
  rig.turn(group.parent, headingOf(-PI / 2));
  rig.speed.setFastMode(true); // the parent turns at once; figures jump only by trading
  rig.move.update(false, DT);
  rig.speed.setFastMode(false);
  rig.links.update(false, DT);
  // Figure 0's new slot is where figure 1 stood: the two traded places and stand in their slots.
  EXPECT_NEAR(rig.position(group.figures[0]).x, right.x, 1e-5f);
  EXPECT_NEAR(rig.position(group.figures[1]).x, left.x, 1e-5f);
  // The rear figure has nobody to trade with: it walks one pace towards its new slot ahead.
  EXPECT_NEAR(rig.position(group.figures[2]).y, rear.y + 1.5f * DT, 1e-5f);
}

TEST(EntityLinkSystem, FiguresWithTheirOwnFacingsTurnAtMostSixtyDegreesPerUnitOfTime)
{
  MotionRig rig;
  // A square: ahead, right, behind, left.
  const staticmodel::FormationLayout& square =
      rig.layout({{0.0f, 0.15f}, {0.15f, 0.0f}, {0.0f, -0.15f}, {-0.15f, 0.0f}}, {PI / 2, 0.0f, -PI / 2, PI});
  const Group group = formation(rig, square);
  rig.load();
  rig.step();
  // Ahead: already there. Right: 90 degrees clockwise, 10 degrees per step.
  EXPECT_NEAR(angleOf(rig.facing(group.figures[0])), PI / 2, 1e-5f);
  EXPECT_NEAR(angleOf(rig.facing(group.figures[1])), PI / 2 - PI / 18, 1e-5f);
  rig.step(8);
  EXPECT_NEAR(angleOf(rig.facing(group.figures[1])), 0.0f, 1e-4f);
  EXPECT_NEAR(rig.facing(group.figures[3]).x, -1.0f, 1e-6f);
  rig.step(10);
  EXPECT_NEAR(angleOf(rig.facing(group.figures[2])), -PI / 2, 1e-4f);
}

TEST(EntityLinkSystem, FiguresStringOutAlongTheParentsPath)
{
  MotionRig rig;
  const staticmodel::FormationLayout& column = rig.layout({{0.0f, 0.2f}, {0.1f, -0.3f}});
  const Group group = formation(rig, column, "rider");
  const engine::Vector3F p = rig.position(group.parent);
  // A path eastwards through the parent, which faces east.
  behaviours::PathMoveActionData& record = rig.followPath(group.parent, {p.x - 2.0f, p.y}, {p.x + 2.0f, p.y});
  rig.facing(group.parent) = {1.0f, 0.0f};
  rig.load();
  rig.step();
  // Figure 0: 0.2 ahead along the path; figure 1: 0.3 behind and 0.1 to the right (south).
  EXPECT_NEAR(rig.position(group.figures[0]).x, p.x + 0.2f, 1e-5f);
  EXPECT_NEAR(rig.position(group.figures[0]).y, p.y, 1e-5f);
  EXPECT_NEAR(rig.position(group.figures[1]).x, p.x - 0.3f, 1e-5f);
  EXPECT_NEAR(rig.position(group.figures[1]).y, p.y - 0.1f, 1e-5f);
  // They face along their link facing turned by the parent's.
  EXPECT_NEAR(angleOf(rig.facing(group.figures[0])), 0.0f, 1e-5f);
  // Once the unit follows no path any more, the figures take their places around it.
  record.path.reset();
  rig.links.activate(group.parent);
  rig.step();
  const engine::Vector2F s0 = slot(rig, group.parent, column, 0, 0.0f);
  EXPECT_NEAR(rig.position(group.figures[0]).x, s0.x, 1e-5f);
  EXPECT_NEAR(rig.position(group.figures[0]).y, s0.y, 1e-5f);
}

TEST(EntityLinkSystem, ATransporterLinesUpWhatItCarriesAlongItsLoadingLine)
{
  MotionRig rig;
  const staticmodel::FormationLayout& crew = rig.layout({{0.0f, 0.0f}, {0.0f, 0.0f}});
  const uint32_t wagon = rig.unit(27, MovementAbilityType::Land, 1.0f, 1.0f, "");
  const engine::Vector3F at = rig.position(wagon);
  std::vector<uint32_t> cargo;
  for (int i = 0; i < 5; ++i)
  {
    cargo.push_back(rig.figure(at, "rider"));
  }
  components::ChildLinksComponent& links = rig.link(wagon, cargo, &crew, false);
  for (components::ChildLink& link : links.links)
  {
    link.attachment = -1; // no figure: the carried units stand on the transporter
  }
  staticmodel::TransporterSpec spec;
  spec.capacity = 3;
  spec.aftLoadingPoint = {0.0f, -0.6f, 0.0f};
  spec.forwardLoadingPoint = {0.0f, 0.6f, 0.0f};
  links.transporterSpec = &spec;
  rig.facing(wagon) = {1.0f, 0.0f}; // facing east, the loading line runs west to east
  rig.load();
  rig.step();
  const float expected[] = {-0.4f, 0.0f, 0.4f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < 5; ++i)
  {
    EXPECT_NEAR(rig.position(cargo[i]).x, at.x + expected[i], 1e-5f) << i;
    EXPECT_NEAR(rig.position(cargo[i]).y, at.y, 1e-5f) << i;
  }
}

TEST(EntityLinkSystem, PartsFollowAttachmentPointsAndRidersSitOnTheirCarrier)
{
  MotionRig rig;
  // No layout: the parts follow the parent's model's attachment points at once.
  const uint32_t gun = rig.unit(27, MovementAbilityType::Land, 1.0f, 1.0f, "horse");
  const uint32_t left = rig.figure({0.0f, 0.0f, 0.0f}, "");
  rig.link(gun, {left}, nullptr).links[0].f = {1.0f, 0.0f};
  rig.facing(gun) = {-1.0f, 0.0f}; // west: attachment (0, 0.1, 0.2) turns to (-0.1, 0, 0.2)
  rig.load();
  rig.step();
  const engine::Vector3F g = rig.position(gun);
  EXPECT_NEAR(rig.position(left).x, g.x - 0.1f, 1e-6f);
  EXPECT_NEAR(rig.position(left).y, g.y, 1e-6f);
  EXPECT_NEAR(rig.position(left).z, g.z + 0.2f, 1e-6f);
  EXPECT_NEAR(angleOf(rig.facing(left)), PI / 2, 1e-6f); // east turned by the parent's west

  // In a formation, a figure without attachment points that names a horse's slot rides on it.
  MotionRig cavalry;
  const staticmodel::FormationLayout& pair = cavalry.layout({{-0.2f, 0.0f}, {0.2f, 0.0f}});
  const uint32_t parent = cavalry.unit(27, MovementAbilityType::Land, 1.0f, 1.0f, "");
  const engine::Vector3F at = cavalry.position(parent);
  const uint32_t horse = cavalry.figure(at, "");
  cavalry.giveModel(horse, "horse");
  const uint32_t man = cavalry.figure(at, "mounted");
  components::ChildLinksComponent& links = cavalry.link(parent, {horse, man}, &pair);
  links.links[1].attachment = 0; // the same slot as the horse
  cavalry.load();
  cavalry.step();
  const engine::Vector3F h = cavalry.position(horse);
  EXPECT_NEAR(cavalry.position(man).x, h.x, 1e-6f);
  EXPECT_NEAR(cavalry.position(man).y, h.y + 0.1f, 1e-6f);
  EXPECT_NEAR(cavalry.position(man).z, h.z + 0.2f, 1e-6f);
}

TEST(EntityLinkSystem, AFormationParentWithoutFacingIsReported)
{
  testsupport::LogLines log;
  MotionRig rig;
  const staticmodel::FormationLayout& line = rig.layout({{-0.3f, 0.0f}, {0.3f, 0.0f}});
  const Group group = formation(rig, line);
  rig.store().removeComponent(group.parent, components::Facing);
  const engine::Vector3F before = rig.position(group.figures[0]);
  rig.load();
  rig.step();
  EXPECT_THAT(log.warnings(),
              ::testing::Contains("Entity " + std::to_string(group.parent) + " lacks facing com"));
  EXPECT_EQ(rig.position(group.figures[0]).x, before.x);
}

TEST(EntityLinkSystem, MorphsAndUnloadsActivateAndFiguresSpawnedOnAMorphJump)
{
  MotionRig rig;
  const staticmodel::FormationLayout& line = rig.layout({{-0.3f, 0.0f}, {0.3f, 0.0f}});
  const Group group = formation(rig, line);
  rig.load();
  rig.step(40);
  EXPECT_FALSE(rig.links.isActive(group.parent));
  rig.events.raise(scripting::EventDataU(scripting::events::Morph, group.parent));
  rig.events.raise(scripting::EventDataU(scripting::events::SpawnedOnMorph, group.figures[0]));
  EXPECT_TRUE(rig.links.isActive(group.parent));
  rig.position(group.figures[0]) = rig.position(group.parent);
  rig.position(group.figures[1]) = rig.position(group.parent);
  rig.step();
  const engine::Vector2F s0 = slot(rig, group.parent, line, 0, PI / 2);
  EXPECT_NEAR(rig.position(group.figures[0]).x, s0.x, 1e-6f); // spawned on the morph: at once
  EXPECT_NEAR(planarDistance(rig.position(group.figures[1]), rig.position(group.parent).x,
                             rig.position(group.parent).y),
              1.5f * DT, 1e-5f); // the other walks

  const uint32_t carried = rig.unit(40);
  rig.link(carried, {rig.figure(rig.position(carried))}, nullptr);
  rig.events.raise(scripting::EventDataUU(scripting::events::UnloadUnit, carried, group.parent));
  EXPECT_TRUE(rig.links.isActive(carried));
}

// A child keeps its own facing while it acts; once it has finished, its group takes it back at the
// next step even when the group's countdown ran out during the action, so that an idle group is
// always where a reload, which activates every group, would put it.
TEST(EntityLinkSystem, AChildThatFinishesActingRejoinsItsGroupAsAReloadWouldPlaceIt)
{
  MotionRig rig;
  const uint32_t wagon = rig.unit(27);
  const uint32_t carried = rig.figure(rig.position(wagon));
  rig.link(wagon, {carried}, nullptr, false).links[0].f = {1.0f, 0.0f};
  rig.facing(wagon) = {-1.0f, 0.0f}; // west: the link's east turns to north
  rig.load();
  rig.step();
  EXPECT_NEAR(angleOf(rig.facing(carried)), PI / 2, 1e-6f);

  rig.turnCounter->actingEntities.insert(carried);
  rig.facing(carried) = {0.0f, -1.0f}; // the carried unit turns to fire
  rig.step(40);                        // longer than the group stays active
  EXPECT_FALSE(rig.links.isActive(wagon));
  EXPECT_NEAR(angleOf(rig.facing(carried)), -PI / 2, 1e-6f) << "kept while acting";

  rig.turnCounter->actingEntities.erase(carried);
  rig.step();
  EXPECT_TRUE(rig.links.isActive(wagon));
  EXPECT_NEAR(angleOf(rig.facing(carried)), PI / 2, 1e-6f) << "back in its place";
}

TEST(EntityLinkSystem, AChildInALoopOfParentLinksFinishingItsActionEndsTheSearchForItsGroup)
{
  MotionRig rig;
  const uint32_t a = rig.unit(20);
  const uint32_t b = rig.unit(30);
  const uint32_t child = rig.figure(rig.position(a));
  rig.link(a, {child}, nullptr);
  rig.link(b, {a}, nullptr);
  rig.link(a, {b}, nullptr); // a broken store: a and b are each other's parent
  rig.load();
  rig.turnCounter->actingEntities.insert(child);
  rig.step();
  rig.turnCounter->actingEntities.erase(child);
  rig.step(); // returns
  EXPECT_TRUE(rig.links.isActive(a) || rig.links.isActive(b));
}

} // namespace
} // namespace motiontest
