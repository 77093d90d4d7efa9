/*
 * Drives RangedAttackAction tick by tick and checks when a shot reaches the fire request queue,
 * when the order leaves the unit's tree and which status comes back. A test arms a unit, puts an
 * order in its tree and ticks; the results show in the returned status, in the queue and in the
 * start events that the rig records. A unit drawn with the timed model holds its shot until the
 * right moment of the animation, while an undrawn one with a plain weapon fires at once. The order
 * has to be in the tree before the tick that is meant to act on it, and a full queue must delay a
 * shot without dropping it.
 */
#include "game/behaviours/RangedAttackAction.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResource.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using behaviours::NodeStatus;
using ::testing::ElementsAre;

// Every warning logged so far, for the messages.
class RangedAttackRig : public turntest::TurnRig
{
public:
  RangedAttackRig() : TurnRig("")
  {
    // A firing animation of 24 frames (0.8 s) whose shot leaves at frame 9 of 25: 0.288 s.
    rules.bundle.write("data/artinfo.json", R"({"animations": {"gun_fire-0/": 24}, "substitutions": {}})");
    // Built after the JSON is written, since it takes no arguments and has to find the animation
    // table in the bundle. The objects below take references to the earlier ones, so this order
    // must stay.
    artInfo = std::make_unique<art::ArtInfo>();
    frameSets = std::make_unique<art::FrameAnimationManager>(*artInfo);
    rapidjson::Document document;
    document.Parse(R"({"basetexturename": "gun", "shoot-attack-time": 9, "actions": {"Shoot": "fire"}})");
    modelSpec = std::make_unique<staticmodel::ModelSpec>(document, "gun", *artInfo);
    model = std::make_unique<art::ModelResource>(*modelSpec, *artInfo, *frameSets);
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The event id decides which record type the cast below assumes, so the two must be
          // changed together. PreFire names no muzzle in this list and is stored with -1.
          if (event->event == scripting::events::PreFire)
          {
            const auto& e = static_cast<const scripting::EventDataUUSII&>(*event);
            starts.push_back({e.event, e.arg0, e.arg1, e.arg2, -1});
          }
          else if (event->event == scripting::events::StartMuzzleFlash)
          {
            const auto& e = static_cast<const scripting::EventDataUUSIII&>(*event);
            starts.push_back({e.event, e.arg0, e.arg1, e.arg2, e.arg5});
          }
        });
  }

  // One recorded start of a firing. The defaulted comparison lets a test compare the whole list at
  // once, which checks number, order and contents together.
  struct Start
  {
    int32_t event;
    uint32_t entity;
    uint32_t target;
    std::string weapon;
    int32_t muzzle;
    bool operator==(const Start& other) const = default;
  };

  // Builds a weapon from a fixed base plus extra JSON members, which are joined with a comma when
  // there are any. Passing "muzzle-flash-release-frame": 15 appends that pair after the attacks
  // array. The rig owns the spec, so the returned pointer stays valid while more weapons are
  // added.
  const staticmodel::RangedWeaponSpec* gun(const std::string& name, const std::string& members)
  {
    rapidjson::Document document;
    const std::string text = R"({"projectile": "ball", "attacks": [{"formation": 0, "byrange": [1, 1, 1]}])" +
                             (members.empty() ? std::string() : ", " + members) + "}";
    document.Parse(text.c_str());
    specs.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return specs.back().get();
  }
  // A unit armed with the weapon (muzzles 2 and 3), drawn with the timed model when animated.
  uint32_t shooter(const staticmodel::RangedWeaponSpec* spec, bool animated)
  {
    const uint32_t id = unit(rules.at(1, 1), 1);
    auto& weapons = rules.add<components::RangedWeaponComponent>(id);
    weapons.links.emplace_back().spec = spec;
    // Two muzzles are given so that the flash tests can tell which one is reported; they expect
    // the first, 2.
    weapons.links.back().muzzles = {2, 3};
    if (animated)
    {
      rules.add<components::ModelDrawComponent>(id).modelResource = model.get();
    }
    return id;
  }
  void order(uint32_t id, uint32_t target, const staticmodel::RangedWeaponSpec* spec)
  {
    // The unit's id is passed twice because it fires for itself; the resulting request then names
    // it as both shooter and firingEntity.
    treeOf(id).order = std::make_shared<orders::RangedAttackOrder>(id, id, target, 0, *spec);
  }
  // The qualification is needed because this one-argument tick hides the two-argument one of the
  // base class.
  NodeStatus tick(uint32_t id) { return TurnRig::tick(action, id); }
  systems::RequestQueue<systems::FireRequest>& queue() { return system.fireRequests(); }

  // Declared from the least to the most dependent, so destruction in reverse order drops the model
  // before the objects it was built from.
  std::unique_ptr<art::ArtInfo> artInfo;
  std::unique_ptr<art::FrameAnimationManager> frameSets;
  std::unique_ptr<staticmodel::ModelSpec> modelSpec;
  std::unique_ptr<art::ModelResource> model;
  // Held by pointer because links and orders keep using a spec's address after the vector has
  // grown.
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> specs;
  // Built from members of the base class, which exist before this initialiser runs.
  behaviours::RangedAttackAction action{5, blueprints, &spawner, *rules.mod};
  std::vector<Start> starts;
};

class RangedAttackActionTest : public ::testing::Test, public RangedAttackRig
{
};

// With no model and no release frame there is no moment to wait for: one tick queues the shot,
// clears the order and succeeds.
TEST_F(RangedAttackActionTest, WeaponWithoutAnimationFiresOnTheFirstTick)
{
  const auto* musket = gun("musket", "");
  const uint32_t firer = shooter(musket, false);
  const uint32_t enemy = unit(rules.at(3, 1), 2);
  order(firer, enemy, musket);

  EXPECT_EQ(tick(firer), NodeStatus::Succeeded);

  // An assertion that stops the test, because the next line reads the first entry.
  ASSERT_EQ(queue().count, 1u);
  const systems::FireRequest& request = queue().entries[0];
  EXPECT_EQ(request.shooter, firer);
  EXPECT_EQ(request.firingEntity, firer);
  EXPECT_EQ(request.weaponIndex, 0);
  EXPECT_EQ(request.targetEntity, enemy);
  // A shot at an entity carries -1 as its hex; the hex shot further down has it the other way
  // round, with NO_ENTITY as its target.
  EXPECT_EQ(request.targetHex, -1);
  EXPECT_EQ(request.weapon, musket);
  EXPECT_EQ(treeOf(firer).order, nullptr);
  EXPECT_TRUE(starts.empty()) << "nothing to animate";
}

TEST_F(RangedAttackActionTest, ShotLeavesAtItsMomentInTheAnimationAndTheActionEndsWithIt)
{
  const auto* musket = gun("musket", "");
  const uint32_t firer = shooter(musket, true);
  const uint32_t enemy = unit(rules.at(3, 1), 2);
  order(firer, enemy, musket);

  // The first tick starts the animation and announces it. The count of steps begins after it, so
  // 17 further steps reach 2.83, short of 2.88, and the 18th reaches 3.0.
  EXPECT_EQ(tick(firer), NodeStatus::Running);
  EXPECT_EQ(starts, (std::vector<Start>{{scripting::events::PreFire, firer, enemy, "musket", -1}}));
  int ticks = 0;
  int firedAt = 0;
  NodeStatus status = NodeStatus::Running;
  // The limit of 100 ends the loop if the action never finishes; the checks after it then fail
  // instead of the test hanging.
  while (status == NodeStatus::Running && ticks < 100)
  {
    status = tick(firer);
    ++ticks;
    if (firedAt == 0 && queue().count == 1)
    {
      firedAt = ticks;
      EXPECT_EQ(treeOf(firer).order, nullptr) << "the order goes with the shot";
    }
  }
  // The shot at 2.88 leaves on the 18th step of 1/6 (3.0); the animation ends at 8.0.
  EXPECT_EQ(firedAt, 18);
  EXPECT_EQ(status, NodeStatus::Succeeded);
  // Summed in single precision, 48 steps fall a hair short of 8.0: the end comes on the first step past it.
  EXPECT_GE(ticks * systems::STEP_LENGTH, 8.0f - 1e-4f);
  // Allows one step beyond 8.0, so 49 steps (about 8.17) still pass and 50 do not.
  EXPECT_LT(ticks * systems::STEP_LENGTH, 8.0f + systems::STEP_LENGTH + 1e-4f);
  // Checked after the animation has ended, to show that the remaining ticks neither repeat the
  // shot nor announce it again.
  EXPECT_EQ(queue().count, 1u);
  EXPECT_EQ(starts.size(), 1u);
}

// A release frame of 15 at 30 frames a second gives 0.5 s and takes precedence over the model's
// own 0.288 s. The start is then announced by StartMuzzleFlash in place of PreFire.
TEST_F(RangedAttackActionTest, MuzzleFlashReleaseFrameTimesTheShotAndStartsTheFlash)
{
  const auto* rifle = gun("rifle", R"("muzzle-flash-release-frame": 15, "muzzle-flash-name": "smoke")");
  const uint32_t firer = shooter(rifle, true);
  const uint32_t enemy = unit(rules.at(3, 1), 2);
  order(firer, enemy, rifle);

  tick(firer);
  int ticks = 0;
  while (queue().count == 0 && ticks < 100)
  {
    tick(firer);
    ++ticks;
  }
  // R = 0.5 s: the shot leaves once 5.0 is reached (30 steps of 1/6, one more for the float sum's shortfall).
  EXPECT_GE(ticks, 30);
  EXPECT_LE(ticks, 31);
  EXPECT_EQ(starts, (std::vector<Start>{{scripting::events::StartMuzzleFlash, firer, enemy, "rifle", 2}}));
}

// When the unit has child figures, the flash events name the figures and not the unit. The middle
// figure has its first flag false and gets no flash.
TEST_F(RangedAttackActionTest, FiguresOfAnUndrawnUnitEachStartTheirMuzzleFlash)
{
  const auto* rifle = gun("rifle", R"("muzzle-flash-release-frame": 15)");
  const uint32_t firer = shooter(rifle, false);
  const uint32_t left = rules.entityInHex(rules.at(1, 1));
  const uint32_t right = rules.entityInHex(rules.at(1, 1));
  const uint32_t drummer = rules.entityInHex(rules.at(1, 1));
  static const staticmodel::FormationLayout layout(
      {staticmodel::FormationFigure({0, 0, 0}, true, false, 1.57f),
       staticmodel::FormationFigure({0, 0, 0}, false, false, 1.57f),
       staticmodel::FormationFigure({0, 0, 0}, true, false, 1.57f)},
      "three", "three", false);
  auto& links = rules.add<components::ChildLinksComponent>(firer);
  // The component keeps just the address of the layout, which is why the layout is static.
  links.formationLayout = &layout;
  // The links must follow the order of the layout's figures: the drummer comes second to meet the
  // figure without the flag.
  for (const uint32_t member : {left, drummer, right})
  {
    links.links.push_back(components::ChildLink{member, -1, {0.0f, 1.0f}, true});
  }
  const uint32_t enemy = unit(rules.at(3, 1), 2);
  order(firer, enemy, rifle);

  tick(firer);

  EXPECT_EQ(starts, (std::vector<Start>{{scripting::events::StartMuzzleFlash, left, enemy, "rifle", 2},
                                        {scripting::events::StartMuzzleFlash, right, enemy, "rifle", 2}}));
}

TEST_F(RangedAttackActionTest, AlreadyFiredWeaponOrNoOrderFails)
{
  const auto* musket = gun("musket", "");
  const uint32_t firer = shooter(musket, false);
  const uint32_t enemy = unit(rules.at(3, 1), 2);
  // Set before the tick so that the action meets a spent weapon. It fails and still removes the
  // order, so the unit is not left holding one it cannot carry out.
  rules.get<components::RangedWeaponComponent>(firer, components::RangedWeapon)->links[0].fired = true;
  order(firer, enemy, musket);
  testsupport::LogLines log;

  EXPECT_EQ(tick(firer), NodeStatus::Failed);
  EXPECT_EQ(treeOf(firer).order, nullptr);
  EXPECT_EQ(queue().count, 0u);

  // A second armed unit without an order fails for a different reason, and the two warnings are
  // compared in the order of the ticks.
  const uint32_t idle = shooter(musket, false);
  EXPECT_EQ(tick(idle), NodeStatus::Failed);
  EXPECT_THAT(
      log.warnings(),
      ElementsAre("RangedAttackAction: Entity " + std::to_string(firer) + " weapon musket has already fired.",
                  "RangedAttackAction: Entity " + std::to_string(idle) + " lacks an order"));
}

// Runs the same wait for an undrawn and a drawn unit, since the first wants to fire at once and
// the second at its moment in the animation.
TEST_F(RangedAttackActionTest, FullFireRequestQueueKeepsTheShotWaitingInsteadOfLosingIt)
{
  const auto* musket = gun("musket", "");
  for (const bool animated : {false, true})
  {
    queue().clear();
    const uint32_t firer = shooter(musket, animated);
    const uint32_t enemy = unit(rules.at(3, 1), 2);
    order(firer, enemy, musket);
    // Empty requests take up the whole capacity, so the action finds no room for its own.
    while (!queue().full())
    {
      queue().push({});
    }
    int ticks = 0;
    // Forty ticks go well past the drawn unit's firing moment at step 18 but stay short of the
    // animation's end at about step 48, so the shot is overdue while the action still runs.
    while (ticks < 40)
    {
      EXPECT_EQ(tick(firer), NodeStatus::Running) << "animated " << animated;
      ++ticks;
    }
    EXPECT_NE(treeOf(firer).order, nullptr) << "the shot is still to come";

    queue().clear();
    // The first tick with room again has to deliver the waiting shot and let go of the order.
    NodeStatus status = tick(firer);
    ASSERT_EQ(queue().count, 1u) << "animated " << animated;
    EXPECT_EQ(queue().entries[0].shooter, firer);
    EXPECT_EQ(treeOf(firer).order, nullptr);
    // The drawn unit may still have animation left after its late shot; these ticks run it out and
    // would expose a second request.
    while (status == NodeStatus::Running && ticks < 100)
    {
      status = tick(firer);
      ++ticks;
    }
    EXPECT_EQ(status, NodeStatus::Succeeded);
    EXPECT_EQ(queue().count, 1u) << "one shot only";
  }
}

// A hex shot takes two steps when the weapon has a post-attack blueprint: the first fires and
// marks the unit as moved, the second changes its blueprint and ends the action.
TEST_F(RangedAttackActionTest, HexShotMovesTheUnitTakesThePostAttackFormOnTheNextStepAndEnds)
{
  blueprint("sappers", R"("pos": [0, 0, 0])");
  blueprint("sappers-spent", R"("pos": [0, 0, 0])");
  const auto* charges = gun("charges", R"("post-attack-blueprint": "sappers-spent")");
  const uint32_t sappers = shooter(charges, false);
  // Gives the unit a known starting form, so that the later change to sappers-spent can be seen.
  rules.store.setBlueprint(sappers, find("sappers"));
  const int32_t hex = rules.at(2, 2);
  treeOf(sappers).order = std::make_shared<orders::AttackHexOrder>(sappers, hex, *charges);

  EXPECT_EQ(tick(sappers), NodeStatus::Running);
  ASSERT_EQ(queue().count, 1u);
  const systems::FireRequest& request = queue().entries[0];
  EXPECT_EQ(request.shooter, sappers);
  EXPECT_EQ(request.firingEntity, sappers);
  EXPECT_EQ(request.weaponIndex, 0);
  EXPECT_EQ(request.targetEntity, state::NO_ENTITY);
  EXPECT_EQ(request.targetHex, hex);
  EXPECT_EQ(rules.get<components::MobilityComponent>(sappers, components::Mobility)->movedThisTurn,
            components::MovedThisTurn::Normal);
  // The order outlasts the shot here, unlike in a shot at a unit, because the second step is still
  // to come.
  EXPECT_NE(treeOf(sappers).order, nullptr);

  EXPECT_EQ(tick(sappers), NodeStatus::Succeeded);
  EXPECT_EQ(treeOf(sappers).order, nullptr);
  EXPECT_EQ(rules.store.blueprintOf(sappers), find("sappers-spent"));
  EXPECT_EQ(queue().count, 1u);
}

} // namespace
