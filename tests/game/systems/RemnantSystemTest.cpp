// Wrecks on a small map: which removals leave one and what it is made of, its clock through the
// destruction animation, lying until the next turn and fading out to its removal, the facings of
// formation members' wrecks, and the values the unit drawing takes from a wreck.
#include "game/systems/RemnantSystem.h"
#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/RemnantComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/systems/NonRuleRandom.h"
#include "tests/game/systems/MapGameSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace systemstest
{
namespace
{

using logic::componentOf;
using systems::RemnantSystem;
using systems::RemovalReason;

// Notes every removal the systems hear of, with its reason.
class RemnantRemovalLog final : public systems::System
{
public:
  void update(bool, float) override {}
  void reset() override {}
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override
  {
    removals.emplace_back(entity, reason);
  }
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World&) override {}
  void gameClosed() override {}
  std::vector<std::pair<uint32_t, RemovalReason>> removals;
};

// The models: "tank" is destroyed in 1.5 s, "trooper" in the default time, "rider" stays fixed to its
// parent.
bool writeRemnantModels(MapGame& game)
{
  game.map.bundle().write("data/artinfo.json", R"({"animations": {}})");
  game.map.bundle().write("data/models/tank.json",
                          R"({"basetexturename": "tank", "destruction-time": 1500})");
  game.map.bundle().write("data/models/trooper.json", R"({"basetexturename": "trooper"})");
  game.map.bundle().write("data/models/rider.json",
                          R"({"basetexturename": "rider", "locked-to-parent": true})");
  return true;
}

// The fixture drives the wreck system by hand: units are destroyed through the store, time passes
// through step(), and turns begin through startTurn(). Wrecks are found again by their Remnant
// component, since their ids are chosen by the system and not by the test.
class RemnantSystemTest : public ::testing::Test
{
protected:
  RemnantSystemTest()
  {
    // Both systems are registered so that removals made through the store reach them. The world is
    // then handed over directly, because a unit destroyed while no world is loaded leaves no
    // wreck.
    game.systemManager.addSystem(&remnants);
    game.systemManager.addSystem(&removalLog);
    remnants.scenarioLoaded(*game.world);
  }

  art::ModelResource* model(const std::string& name) { return resources.getResource(specs.modelSpec(name)); }
  // A drawn unit of the model (none: a ModelDraw without one) on the hex, facing (0, 1).
  void addDrawn(uint32_t id, const char* modelName, int32_t hex = 12)
  {
    game.place(id, game.centre(hex));
    game.add<components::FacingComponent>(id).direction = engine::Vector2F(0, 1);
    auto& draw = game.add<components::ModelDrawComponent>(id);
    draw.modelResource = modelName != nullptr ? model(modelName) : nullptr;
    // The redraw flag is cleared and the distance given a distinctive value, so that a wreck with
    // redraw set and 3.5 travelled shows one value set by the system and one copied from the unit.
    draw.redraw = false;
    draw.travelledDistance = 3.5f;
  }
  // The wrecks now on the map, by id.
  std::vector<uint32_t> wrecks() const
  {
    std::vector<uint32_t> ids;
    for (const auto& [id, component] : game.store.componentMap(components::Remnant))
    {
      (void)component;
      ids.push_back(id);
    }
    // Sorting makes front() the lowest id and back() the highest, which the tests use to pick the
    // oldest and the newest wreck.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Returns the wreck's own lifetime. The pointer is dereferenced unchecked, so the wreck must
  // still exist; after its removal only wrecks() may be asked.
  float& clock(uint32_t wreck)
  {
    return componentOf<components::RemnantComponent>(game.store, wreck, components::Remnant)->lifetime;
  }
  void step() { remnants.update(false, systems::STEP_LENGTH); }
  // Goes through the event bus and not through a direct call, so the system's own subscription is
  // exercised as well.
  void startTurn() { game.events.raise(scripting::EventData(scripting::events::StartTurn)); }

  MapGame game;
  // Initialised for its side effect. Members are built in declaration order, so the model files
  // are written once game exists and before the art members below are built; moving this line
  // would change that order.
  bool written = writeRemnantModels(game);
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager specs{artInfo};
  art::FrameAnimationManager frameSets{artInfo};
  art::ModelResourceManager resources{frameSets, artInfo};
  systems::NonRuleRandom random{11};
  RemnantSystem remnants{game.store, game.events, random};
  RemnantRemovalLog removalLog;
};

TEST_F(RemnantSystemTest, OnlyADrawnUnitDestroyedOnTheMapLeavesAWreck)
{
  const struct
  {
    const char* what;
    RemovalReason reason;
    bool hasModelDraw;
    bool onMap;
    bool worldLoaded;
    bool leaves;
  } cases[] = {
      {"destroyed", RemovalReason::Destroyed, true, true, true, true},
      {"removed by a script", RemovalReason::Removed, true, true, true, false},
      {"retired", RemovalReason::Retired, true, true, true, false},
      {"replaced", RemovalReason::Replaced, true, true, true, false},
      {"not drawn", RemovalReason::Destroyed, false, true, true, false},
      {"off the map", RemovalReason::Destroyed, true, false, true, false},
      {"after the game closed", RemovalReason::Destroyed, true, true, false, false},
  };
  uint32_t id = 100;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh id for each case, 101 to 107, so no case meets an entity left by another.
    ++id;
    game.place(id, c.onMap ? game.centre(7) : engine::Vector3F(-40, -40, 0));
    if (c.hasModelDraw)
    {
      game.add<components::ModelDrawComponent>(id).modelResource = model("tank");
    }
    if (!c.worldLoaded)
    {
      // Closing comes before the wrecks are counted, so whatever it does to wrecks already there
      // cannot be taken for an effect of the removal.
      remnants.gameClosed();
    }
    // The wreck of the first case is never cleared away by the test, so each case compares the
    // count with its own starting point instead of with zero.
    const std::vector<uint32_t> before = wrecks();
    game.store.destroyEntity(id, c.reason);
    EXPECT_EQ(wrecks().size(), before.size() + (c.leaves ? 1 : 0));
    // Gives the system its world again after a case that closed the game; for the other cases it
    // repeats the load.
    remnants.scenarioLoaded(*game.world);
  }
}

TEST_F(RemnantSystemTest, AWreckCopiesThePlaceFacingAndModelAndStartsItsDestruction)
{
  testsupport::LogLines log;
  addDrawn(20, "tank");
  // Replaces the default (0, 1) with another unit vector (0.36 + 0.64 = 1), so a wreck given a
  // standard facing would be noticed.
  game.get<components::FacingComponent>(20, components::Facing)->direction = engine::Vector2F(0.6f, -0.8f);
  // Placing and equipping the unit may have raised events; from here on only those of the
  // destruction are counted.
  game.raised.clear();
  game.store.destroyEntity(20, RemovalReason::Destroyed);
  ASSERT_EQ(wrecks().size(), 1u);
  const uint32_t wreck = wrecks().front();
  EXPECT_GE(wreck, state::FIRST_AUTOMATIC_ID);
  const engine::Vector3F at = game.get<components::PositionComponent>(wreck, components::Position)->position;
  EXPECT_EQ(std::tuple(at.x, at.y, at.z),
            std::tuple(game.centre(12).x, game.centre(12).y, game.centre(12).z));
  const engine::Vector2F facing = game.get<components::FacingComponent>(wreck, components::Facing)->direction;
  EXPECT_EQ(std::pair(facing.x, facing.y), std::pair(0.6f, -0.8f));
  const auto* draw = game.get<components::ModelDrawComponent>(wreck, components::ModelDraw);
  ASSERT_NE(draw, nullptr);
  // Compares pointers: the wreck shares the unit's resource, and looking the name up again must
  // yield that same object.
  EXPECT_EQ(draw->modelResource, model("tank"));
  EXPECT_TRUE(draw->redraw) << "the wreck's frames need choosing";
  EXPECT_FLOAT_EQ(draw->travelledDistance, 3.5f);
  // The model file gives 1500 milliseconds and the clock runs in seconds, so it starts at 1.5.
  EXPECT_FLOAT_EQ(clock(wreck), 1.5f);
  EXPECT_EQ(game.count(scripting::events::EntitySpawned), 0);
  EXPECT_THAT(log.warnings(), ::testing::IsEmpty());

  // A wreck destroyed in turn leaves nothing; a unit without a model leaves a wreck lying at once.
  game.store.destroyEntity(wreck, RemovalReason::Destroyed);
  // This wreck was drawn, on the map and removed as Destroyed, which is enough for an ordinary
  // unit to leave one. Being a wreck itself is what rules it out.
  EXPECT_TRUE(wrecks().empty());
  addDrawn(21, nullptr);
  game.store.destroyEntity(21, RemovalReason::Destroyed);
  ASSERT_EQ(wrecks().size(), 1u);
  EXPECT_EQ(clock(wrecks().front()), RemnantSystem::LYING);
  // An exact list, so the missing model is reported once and destroying the wreck before it added
  // no warning.
  EXPECT_THAT(log.warnings(), ::testing::ElementsAre("No modelResource when creating remnant for 21"));
}

// 1.5 s of destruction at a tenth of a step per step takes 91 steps in floats; the wreck then lies
// until a turn starts, and fades for 1001 steps before it is retired and its removal announced.
TEST_F(RemnantSystemTest, AWreckPlaysLiesUntilTheNextTurnThenFadesAndGoes)
{
  addDrawn(30, "tank");
  game.store.destroyEntity(30, RemovalReason::Destroyed);
  const uint32_t wreck = wrecks().front();
  int steps = 0;
  // LYING is negative, so the loop ends on the step that finishes the animation. The cap of 200
  // keeps a clock that never runs down from hanging the test.
  while (clock(wreck) >= 0.0f && steps < 200)
  {
    step();
    ++steps;
  }
  EXPECT_EQ(steps, 91);
  EXPECT_EQ(clock(wreck), RemnantSystem::LYING);
  // 500 steps are more than five times the length of the destruction, enough to show that a lying
  // clock does not move at all.
  for (int i = 0; i < 500; ++i)
  {
    step();
  }
  EXPECT_EQ(clock(wreck), RemnantSystem::LYING) << "it lies until a turn starts";

  startTurn();
  // No step lies between the event and this check: the handler itself sets the clock.
  EXPECT_EQ(clock(wreck), RemnantSystem::FADE_START);
  // The log already holds the removal of unit 30 itself. Clearing it and the raised events leaves
  // just the wreck's own removal for the checks below.
  removalLog.removals.clear();
  game.raised.clear();
  steps = 0;
  // Asks for the wreck list and not the clock, because the component disappears with the wreck on
  // the last step.
  while (!wrecks().empty() && steps < 2000)
  {
    step();
    ++steps;
  }
  EXPECT_EQ(steps, 1001);
  EXPECT_FALSE(game.store.entityExists(wreck));
  EXPECT_THAT(removalLog.removals, ::testing::ElementsAre(std::pair{wreck, RemovalReason::Retired}));
  EXPECT_EQ(game.count(scripting::events::EntityRemoved), 1);
  EXPECT_TRUE(wrecks().empty()) << "a retired wreck leaves no wreck";
}

TEST_F(RemnantSystemTest, ATurnStartFadesOnlyTheWrecksThatLie)
{
  addDrawn(40, "tank");
  game.store.destroyEntity(40, RemovalReason::Destroyed);
  const uint32_t early = wrecks().front();
  // 95 steps are a few more than the 91 the destruction takes, so the first wreck already lies
  // when the second unit falls.
  for (int i = 0; i < 95; ++i)
  {
    step();
  }
  addDrawn(41, "tank");
  game.store.destroyEntity(41, RemovalReason::Destroyed);
  // Relies on the newer wreck having the higher id; the assertion below catches the case where
  // both names mean the same wreck.
  const uint32_t late = wrecks().back();
  ASSERT_NE(early, late);
  step();
  startTurn();
  EXPECT_EQ(clock(early), RemnantSystem::FADE_START);
  EXPECT_GT(clock(late), 0.0f) << "still being destroyed: the turn start passes it by";
  // The late wreck has had one step of its 91, so 100 more bring it to rest. The early one needs
  // 1001 steps to fade and is still on the map meanwhile.
  for (int i = 0; i < 100; ++i)
  {
    step();
  }
  EXPECT_EQ(clock(late), RemnantSystem::LYING);
  startTurn();
  EXPECT_EQ(clock(late), RemnantSystem::FADE_START);
}

// The members of a formation of more than two fall facing every which way, unless their model is fixed
// to the parent; members of smaller groups keep their facing.
TEST_F(RemnantSystemTest, FormationMembersFallFacingAtRandomUnlessFixedToTheirParent)
{
  const struct
  {
    const char* memberModel;
    int32_t slots;
    bool turned;
  } cases[] = {{"trooper", 3, true}, {"rider", 3, false}, {"trooper", 2, false}};
  uint32_t parent = 500;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.memberModel) + " of " + std::to_string(c.slots));
    // Steps of ten leave room for the members: parent 510 has 511 to 513, parent 520 has 521 to
    // 523, and parent 530 has 531 and 532.
    parent += 10;
    // The parent gets no ModelDraw and so leaves no wreck of its own, which is why the count below
    // equals the number of slots.
    game.place(parent, game.centre(12));
    auto& links = game.add<components::ChildLinksComponent>(parent);
    for (int32_t i = 0; i < c.slots; ++i)
    {
      const uint32_t member = parent + 1 + static_cast<uint32_t>(i);
      addDrawn(member, c.memberModel);
      // The link is made in both directions, from member to parent here and from parent to member
      // through the list below.
      game.add<components::ParentLinkComponent>(member).parent = parent;
      components::ChildLink link;
      link.entity = member;
      links.links.push_back(link);
    }
    const std::vector<uint32_t> before = wrecks();
    // Only the parent is destroyed by the test; the members must fall with it, and as Destroyed,
    // to leave their wrecks.
    game.store.destroyEntity(parent, RemovalReason::Destroyed);
    std::vector<uint32_t> made = wrecks();
    // Wrecks of earlier cases still lie on the map, so their ids are dropped: the third case
    // starts with six and must keep just its own two.
    made.erase(std::remove_if(made.begin(), made.end(),
                              [&before](uint32_t id)
                              { return std::count(before.begin(), before.end(), id) != 0; }),
               made.end());
    ASSERT_EQ(made.size(), static_cast<std::size_t>(c.slots)) << "one wreck per drawn member";
    std::set<std::pair<float, float>> facings;
    for (uint32_t wreck : made)
    {
      const engine::Vector2F f = game.get<components::FacingComponent>(wreck, components::Facing)->direction;
      // A turned facing must stay a unit vector like the one it replaces.
      EXPECT_NEAR(std::hypot(f.x, f.y), 1.0f, 1e-5f);
      facings.emplace(f.x, f.y);
    }
    if (c.turned)
    {
      EXPECT_EQ(facings.size(), made.size()) << "each wreck its own direction";
      EXPECT_EQ(facings.count({0.0f, 1.0f}), 0u);
    }
    else
    {
      // The set merges equal facings, so a single entry of (0, 1) means that every member's wreck
      // kept its direction.
      EXPECT_THAT(facings, ::testing::ElementsAre(std::pair{0.0f, 1.0f}));
    }
  }
}

TEST_F(RemnantSystemTest, DisplayValuesFollowTheWrecksClock)
{
  components::ModelDrawComponent tank;
  tank.modelResource = model("tank");
  components::ModelDrawComponent none;
  // The fade value at clock -10. The fade is full at -2 and falls linearly over FADE_LENGTH, so
  // here 8 units of it have passed.
  const float fading = (-10.0f + 2.0f) / RemnantSystem::FADE_LENGTH + 1.0f;
  const struct
  {
    float clock;
    const components::ModelDrawComponent* draw;
    // Expected results indexed by kind. With clock 0.6 of 1.5 s, kind 1 is the share still to run,
    // 0.6 / 1.5 = 0.4, and kind 2 the share done, 0.6. Kind 0 stays 1 until the fade begins.
    // Another kind gives 0.5 while the clock is not negative and 1 once the wreck lies. During the
    // fade, kinds 0, 2 and the other one all take the fade value, while kind 1 stays 0.
    float values[4];
  } cases[] = {
      // Kinds 0, 1, 2 and another.
      {1.5f, &tank, {1.0f, 1.0f, 0.0f, 0.5f}},
      {0.6f, &tank, {1.0f, 0.4f, 0.6f, 0.5f}},
      {0.0f, &tank, {1.0f, 0.0f, 1.0f, 0.5f}},
      {-1.0f, &tank, {1.0f, 0.0f, 1.0f, 1.0f}},
      {-2.0f, &tank, {1.0f, 0.0f, 1.0f, 1.0f}},
      {-10.0f, &tank, {fading, 0.0f, fading, fading}},
      // A clock that still runs without a model to time it: the animation counts as done.
      {0.7f, &none, {1.0f, 0.0f, 1.0f, 0.5f}},
  };
  for (const auto& c : cases)
  {
    // A bare component is enough, since the value depends on nothing but the clock, the drawn
    // model and the kind.
    components::RemnantComponent remnant;
    remnant.lifetime = c.clock;
    for (int32_t kind = 0; kind < 4; ++kind)
    {
      EXPECT_NEAR(RemnantSystem::displayValue(&remnant, *c.draw, kind), c.values[kind], 1e-6f)
          << "clock " << c.clock << ", kind " << kind;
    }
  }
  // An entity that is no wreck passes null and gets the neutral 0.5, even for kind 0, which is 1
  // for a fresh wreck.
  EXPECT_EQ(RemnantSystem::displayValue(nullptr, tank, 0), 0.5f);
  components::RemnantComponent last;
  last.lifetime = RemnantSystem::REMOVE_AT;
  // Ties the constants together: REMOVE_AT must lie FADE_LENGTH below -2, or the wreck would
  // vanish while still visible or run past zero.
  EXPECT_NEAR(RemnantSystem::displayValue(&last, tank, 0), 0.0f, 1e-6f) << "faded out at its removal";
}

} // namespace
} // namespace systemstest
