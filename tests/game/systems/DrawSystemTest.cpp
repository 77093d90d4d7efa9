// The unit drawing system over the ridge skirmish with its bundled art, on the recording device: which
// frame each unit shows, where and how deep it is placed, and when it is hidden.
#include "engine/scene/SpriteFrame.h"
#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/RoutActions.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/RemnantComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/systems/DrawnBattle.h"
#include "tests/support/LogLines.h"
#include "tests/support/SourcePaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace drawtest
{
namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;
using logic::componentOf;

// The battery's gun, a member of entity 12 drawn with the cannon model (recoil 0.08, z-order offset 1).
constexpr uint32_t GUN = 2147483649u;

class DrawSystemTest : public core::testing::BundledRootTest
{
protected:
  void SetUp() override
  {
    director.SetUp();
    pool.emplace("draw system test");
    battle.emplace(config);
    ASSERT_TRUE(battle->start());
  }
  void TearDown() override
  {
    battle.reset();
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    director.TearDown();
  }

  state::EntityManager& store() { return battle->game().store; }
  template <class T> T& component(uint32_t id, components::ComponentType type)
  {
    T* found = componentOf<T>(store(), id, type);
    EXPECT_NE(found, nullptr);
    return *found;
  }
  engine::Sprite& sprite(uint32_t id)
  {
    engine::Sprite* found = battle->drawing().unitSprite(id);
    EXPECT_NE(found, nullptr);
    return *found;
  }
  static engine::SpriteFrame* frameNamed(const std::string& name)
  {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::singleton()->lookupFrameNamed(name);
    EXPECT_NE(frame, nullptr) << name;
    return frame;
  }
  components::TurnCounterComponent& counter()
  {
    return *const_cast<components::TurnCounterComponent*>(battle->battle().counter());
  }
  void face(uint32_t id, float x, float y)
  {
    component<components::FacingComponent>(id, components::Facing).direction = engine::Vector2F(x, y);
    component<components::ModelDrawComponent>(id, components::ModelDraw).redraw = true;
  }
  float w() { return battle->game().mod.hexSize().width; }
  float h() { return battle->game().mod.hexSize().height; }

  struct DirectorOnly : testsupport::DirectorFixture
  {
    void TestBody() override {}
    using DirectorFixture::SetUp;
    using DirectorFixture::TearDown;
  } director;
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<DrawnBattle> battle;
};

TEST_F(DrawSystemTest, OnlyTheLastStepOfADisplayedFrameDraws)
{
  battle->drawFrame();
  battle->position(FRENCH_LINE) = engine::Vector3F(1, 1, 0);
  battle->drawing().update(true, systems::STEP_LENGTH);
  EXPECT_EQ(sprite(FRENCH_LINE).readPositionX(), 0.0f) << "a step with more to come draws nothing";
  battle->drawing().update(false, systems::STEP_LENGTH);
  EXPECT_EQ(sprite(FRENCH_LINE).readPositionX(), std::rint(w()));
}

TEST_F(DrawSystemTest, PlacementRoundsToPixelsNudgesOddFramesAndOrdersByDepth)
{
  battle->position(FRENCH_LINE) = engine::Vector3F(1, 1, 0.5f);
  battle->drawFrame();
  const float s = battle->game().mod.hexSideAngleSine();
  // The fusilier frames are 24 x 24: no nudge.
  EXPECT_EQ(sprite(FRENCH_LINE).readPositionX(), std::rint(w()));
  EXPECT_EQ(sprite(FRENCH_LINE).readPositionY(), std::rint(h() * (1 + s * 0.5f)));
  EXPECT_EQ(sprite(FRENCH_LINE).readLocalDepth(), static_cast<int32_t>((1 - 0.5f) * -h()));

  // A frame 33 pixels wide and 20 high moves half a pixel across only.
  engine::SpriteFrame* standing = frameNamed("fusilier_standing/0000.png");
  engine::SpriteFrame* odd =
      engine::SpriteFrame::makeFromTextureRect(standing->readTexture(), engine::Box2F(0, 0, 33, 20), false,
                                               engine::Vector2F(), engine::Extent2F(33, 20));
  sprite(FRENCH_LINE).assignFrame(odd);
  battle->position(FRENCH_LINE) = engine::Vector3F(1, 1, 0);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readPositionX(), std::rint(w()) + 0.5f);
  EXPECT_EQ(sprite(FRENCH_LINE).readPositionY(), std::rint(h()));

  // Lower on the map is deeper in front; the gun's z-order offset of 1 brings it one hex height forward.
  battle->position(GUN) = engine::Vector3F(1, 1, 0);
  battle->position(BRITISH_LINE) = engine::Vector3F(1, 2, 0);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readLocalDepth(), static_cast<int32_t>(-h()));
  EXPECT_EQ(sprite(GUN).readLocalDepth(), 0);
  EXPECT_GT(sprite(FRENCH_LINE).readLocalDepth(), sprite(BRITISH_LINE).readLocalDepth());
}

TEST_F(DrawSystemTest, StandingFramesFollowTheFacing)
{
  const struct
  {
    float x, y;
    int32_t frames;
    int32_t index;
  } cases[] = {{1, 0, 6, 1},  {0.5f, 0.8660254f, 6, 0}, {-1, 0, 6, 4},  {0, 1, 24, 0},
               {1, 0, 24, 6}, {0, -1, 24, 12},          {-1, 0, 24, 18}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(systems::DrawSystem::standingFrameIndex(engine::Vector2F(c.x, c.y), c.frames, true), c.index)
        << c.x << ", " << c.y << " of " << c.frames;
  }
  // Wrecks take no six-frame correction: straight up is frame 0.
  EXPECT_EQ(systems::DrawSystem::standingFrameIndex(engine::Vector2F(0, 1), 6, false), 0);
  EXPECT_EQ(systems::DrawSystem::standingFrameIndex(engine::Vector2F(0.8660254f, 0.5f), 6, false), 1);

  face(FRENCH_LINE, 1, 0);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_standing/0001.png"));
  face(FRENCH_LINE, 0.5f, 0.8660254f);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_standing/0000.png"));
  // At rest (no refresh asked) the sprite keeps its frame whatever the facing.
  component<components::FacingComponent>(FRENCH_LINE, components::Facing).direction = engine::Vector2F(1, 0);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_standing/0000.png"));
}

TEST_F(DrawSystemTest, WalkingShowsTheFrameOfTheDistanceTravelled)
{
  face(FRENCH_LINE, 1, 0); // walk facing 1
  auto& move = component<components::MoveComponent>(FRENCH_LINE, components::Move);
  auto& draw = component<components::ModelDrawComponent>(FRENCH_LINE, components::ModelDraw);
  move.velocity = engine::Vector3F(0.1f, 0, 0);
  // 60 frames per distance unit over 12 walk frames.
  const struct
  {
    float distance;
    const char* frame;
  } cases[] = {{0.0f, "fusilier_walk-1/0000.png"},
               {0.05f, "fusilier_walk-1/0003.png"},
               {0.19f, "fusilier_walk-1/0011.png"},
               {0.2f, "fusilier_walk-1/0000.png"}};
  for (const auto& c : cases)
  {
    draw.travelledDistance = c.distance;
    draw.redraw = true;
    battle->drawFrame();
    EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed(c.frame)) << c.distance;
  }
  // Stopped, it stands again.
  move.velocity = engine::Vector3F();
  draw.redraw = true;
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_standing/0001.png"));
}

TEST_F(DrawSystemTest, AShotPlaysThenTheReloadThenTheStandingFrame)
{
  face(FRENCH_LINE, 1, 0);
  battle->drawFrame();
  battle->game().events.raise(
      scripting::EventDataUUSII(scripting::events::PreFire, FRENCH_LINE, BRITISH_LINE, "musket", 0, 1));
  ASSERT_NE(battle->drawing().animationState(FRENCH_LINE), nullptr);
  EXPECT_EQ(battle->drawing().animationState(FRENCH_LINE)->action, staticmodel::ModelSpec::Shoot);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_fire-1/0000.png"));
  // 18 frames at a tenth of a step per displayed frame: 0.6 s takes 36 frames.
  int frames = 1;
  while (battle->drawing().animationState(FRENCH_LINE) != nullptr &&
         battle->drawing().animationState(FRENCH_LINE)->action == staticmodel::ModelSpec::Shoot &&
         frames < 100)
  {
    battle->drawFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 36);
  ASSERT_NE(battle->drawing().animationState(FRENCH_LINE), nullptr);
  EXPECT_EQ(battle->drawing().animationState(FRENCH_LINE)->action, staticmodel::ModelSpec::Reload);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_reload-1/0000.png"));
  while (battle->drawing().animationState(FRENCH_LINE) != nullptr && frames < 200)
  {
    battle->drawFrame();
    ++frames;
  }
  EXPECT_EQ(battle->drawing().animationState(FRENCH_LINE), nullptr);
  battle->drawFrame();
  EXPECT_EQ(sprite(FRENCH_LINE).readFrame(), frameNamed("fusilier_standing/0001.png"));
}

TEST_F(DrawSystemTest, AGunsRecoilPushesItBackOverElevenFramesAndTwiceAsFastWithAShadow)
{
  face(GUN, 1, 0);
  battle->drawFrame();
  const float rest = sprite(GUN).readPositionX();
  battle->game().events.raise(scripting::EventDataFire(GUN, BRITISH_LINE, 0, "cannon-6pdr"));
  std::vector<float> offsets;
  for (int i = 0; i < 12; ++i)
  {
    battle->drawFrame();
    offsets.push_back(sprite(GUN).readPositionX() - rest);
  }
  const float c = 0.08f * w();
  const float expected[] = {-0.5f * c,  -c,         -c,         -8 * c / 9, -7 * c / 9, -6 * c / 9,
                            -5 * c / 9, -4 * c / 9, -3 * c / 9, -2 * c / 9, -c / 9,     0};
  for (int i = 0; i < 12; ++i)
  {
    EXPECT_NEAR(offsets[i], expected[i], 0.51f) << "frame " << i;
  }

  // Made an air unit, the gun gets a shadow, which takes every second recoil step.
  auto mobility = std::make_unique<components::MobilityComponent>();
  mobility->movementAbility = &battle->game().air;
  store().addComponent(std::move(mobility), GUN);
  battle->drawing().scenarioLoaded(*battle->game().world());
  engine::Sprite* shadow = battle->drawing().shadowSprite(GUN);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->readOpacity(), 127);
  battle->game().events.raise(scripting::EventDataFire(GUN, BRITISH_LINE, 0, "cannon-6pdr"));
  // The sprite takes steps 1, 3, 5, 7, 9 and 11 (the last a ninth of the distance, under half a pixel).
  const float halved[] = {-0.5f * c, -c, -7 * c / 9, -5 * c / 9, -3 * c / 9, -c / 9, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i)
  {
    battle->drawFrame();
    EXPECT_NEAR(sprite(GUN).readPositionX() - rest, halved[i], 0.51f) << "frame " << i;
  }
  EXPECT_EQ(shadow->readFrame(), sprite(GUN).readFrame());
  EXPECT_EQ(shadow->readVisibility(), sprite(GUN).readVisibility());
}

TEST_F(DrawSystemTest, VisibilityRules)
{
  battle->drawFrame();
  EXPECT_TRUE(sprite(FRENCH_LINE).readVisibility());
  EXPECT_FALSE(sprite(BRITISH_LINE).readVisibility()) << "in the fog of the French";

  auto& britishDraw = component<components::ModelDrawComponent>(BRITISH_LINE, components::ModelDraw);
  britishDraw.visibleUnderFog = true;
  battle->drawFrame();
  EXPECT_TRUE(sprite(BRITISH_LINE).readVisibility()) << "shown through the fog";
  britishDraw.visibleUnderFog = false;
  // Fog hides only what belongs to a side (the settings store answers "no-fog" with false always).
  store().removeComponent(BRITISH_LINE, components::Allegiance);
  battle->drawFrame();
  EXPECT_TRUE(sprite(BRITISH_LINE).readVisibility()) << "no allegiance";

  // A concealing cover in the hex hides whoever stands there.
  auto cover = std::make_unique<components::CoverComponent>();
  cover->conceals = true;
  store().addComponent(std::move(cover), FRENCH_LINE);
  battle->drawFrame();
  EXPECT_FALSE(sprite(FRENCH_LINE).readVisibility());
  store().removeComponent(FRENCH_LINE, components::Cover);
  battle->drawFrame();
  EXPECT_TRUE(sprite(FRENCH_LINE).readVisibility());

  // Off the map and standing still: hidden; moving in from off the map: shown.
  battle->position(FRENCH_LINE) = engine::Vector3F(-100, -100, 0);
  battle->drawFrame();
  EXPECT_FALSE(sprite(FRENCH_LINE).readVisibility());
  component<components::MoveComponent>(FRENCH_LINE, components::Move).velocity = engine::Vector3F(0.1f, 0, 0);
  battle->drawFrame();
  EXPECT_TRUE(sprite(FRENCH_LINE).readVisibility());
  component<components::MoveComponent>(FRENCH_LINE, components::Move).velocity = engine::Vector3F();
  battle->position(FRENCH_LINE) = engine::Vector3F(0, 0, 0);

  // A deployment phase shows only the local side's units that are present by this turn.
  counter().deploymentPhase = 1;
  counter().state = 0;
  if (store().getComponent(FRENCH_LINE, components::Deployment) == nullptr)
  {
    store().addComponent(std::make_unique<components::DeploymentComponent>(), FRENCH_LINE);
  }
  auto& deployment = component<components::DeploymentComponent>(FRENCH_LINE, components::Deployment);
  deployment.turn = static_cast<uint32_t>(counter().gameTurn);
  battle->drawFrame();
  EXPECT_TRUE(sprite(FRENCH_LINE).readVisibility());
  deployment.turn = static_cast<uint32_t>(counter().gameTurn + 1);
  battle->drawFrame();
  EXPECT_FALSE(sprite(FRENCH_LINE).readVisibility()) << "arrives later";
  counter().deploymentPhase = 2;
  counter().state = 1;
  battle->drawFrame();
  EXPECT_TRUE(sprite(FRENCH_LINE).readVisibility());

  // A closed transport shows the members its slots mark present ("p") and hides the others, which
  // stay listed in their slots.
  auto& links = component<components::ChildLinksComponent>(12, components::ChildLinks);
  links.transport = true;
  links.contentsVisible = false;
  battle->drawFrame();
  EXPECT_TRUE(sprite(GUN).readVisibility()) << "a present member shows";
  components::ChildLink* gunSlot = nullptr;
  for (components::ChildLink& link : links.links)
  {
    gunSlot = link.entity == GUN ? &link : gunSlot;
  }
  ASSERT_NE(gunSlot, nullptr);
  gunSlot->permanent = false;
  battle->drawFrame();
  EXPECT_FALSE(sprite(GUN).readVisibility()) << "listed but not present";
  links.contentsVisible = true;
  battle->drawFrame();
  EXPECT_TRUE(sprite(GUN).readVisibility());
}

// Idle animations start only for units the camera shows; out of view the countdown runs out and
// restarts without playing.
TEST_F(DrawSystemTest, IdleAnimationsStartOnlyInView)
{
  face(FRENCH_LINE, 1, 0);
  const auto& draw = component<components::ModelDrawComponent>(FRENCH_LINE, components::ModelDraw);
  ASSERT_NE(draw.modelResource->actionFrames(staticmodel::ModelSpec::Idle), nullptr);
  for (const bool seen : {false, true})
  {
    SCOPED_TRACE(seen);
    battle->camera().seen = seen;
    battle->drawing().reset();
    battle->drawing().scenarioLoaded(*battle->game().world());
    bool idled = false;
    // Longer than the longest first countdown (1023 frames) and the restarted one after it.
    for (int frame = 0; frame < 2400 && !idled; ++frame)
    {
      battle->drawFrame();
      const systems::DrawSystem::AnimationState* state = battle->drawing().animationState(FRENCH_LINE);
      idled = state != nullptr && state->action == staticmodel::ModelSpec::Idle;
    }
    EXPECT_EQ(idled, seen);
  }
}

// The ridge's supply wagon carries the grenadiers in a slot that is not part of its make-up: they ride
// inside, unseen, until they get off.
TEST_F(DrawSystemTest, PassengersOfTheRidgesWagonRideUnseen)
{
  constexpr uint32_t WAGON = 14;
  constexpr uint32_t GRENADIERS = 15;
  const auto& links = component<components::ChildLinksComponent>(WAGON, components::ChildLinks);
  ASSERT_TRUE(links.transport);
  ASSERT_FALSE(links.contentsVisible);
  battle->drawFrame();
  EXPECT_TRUE(sprite(WAGON).readVisibility());
  EXPECT_FALSE(sprite(GRENADIERS).readVisibility());
}

// A unit drawn through its members animates only the members whose figure in the unit's layout takes
// part in that kind of combat; without a layout no member animates.
TEST_F(DrawSystemTest, OnlyMembersWhoseFigureTakesPartPlayTheUnitsShotOrMelee)
{
  constexpr uint32_t BATTERY = 12;
  auto& links = component<components::ChildLinksComponent>(BATTERY, components::ChildLinks);
  ASSERT_EQ(store().getComponent(BATTERY, components::ModelDraw), nullptr);
  std::size_t gunSlot = links.links.size();
  for (std::size_t slot = 0; slot < links.links.size(); ++slot)
  {
    gunSlot = links.links[slot].entity == GUN ? slot : gunSlot;
  }
  ASSERT_LT(gunSlot, links.links.size());
  const std::string ranged = "cannon-6pdr";
  ASSERT_NE(battle->game().weapons.rangedWeaponSpecQuiet(ranged), nullptr);
  struct Case
  {
    bool rangedCombat;
    bool closeCombat;
    bool withLayout;
    bool gunShoots;
  } cases[] = {
      {true, false, true, true},
      {false, true, true, false},
      {true, true, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.rangedCombat << c.closeCombat << c.withLayout);
    std::vector<staticmodel::FormationFigure> figures(
        links.links.size(), staticmodel::FormationFigure(engine::Vector3F(), true, true, 0.0f));
    figures[gunSlot] = staticmodel::FormationFigure(engine::Vector3F(), c.rangedCombat, c.closeCombat, 0.0f);
    const staticmodel::FormationLayout layout(figures, "test", "cannon", false);
    const staticmodel::FormationLayout* before = links.formationLayout;
    links.formationLayout = c.withLayout ? &layout : nullptr;
    battle->drawing().reset();
    battle->game().events.raise(
        scripting::EventDataUUSII(scripting::events::PreFire, BATTERY, BRITISH_LINE, ranged, 0, 1));
    const systems::DrawSystem::AnimationState* state = battle->drawing().animationState(GUN);
    EXPECT_EQ(state != nullptr && state->action == staticmodel::ModelSpec::Shoot, c.gunShoots);
    links.formationLayout = before;
  }
}

TEST_F(DrawSystemTest, SpritesArePooledAcrossRemovalAndReset)
{
  battle->drawFrame();
  engine::Sprite* line = &sprite(FRENCH_LINE);
  const auto children = battle->layer().countChildren();
  battle->drawing().entityWillBeRemoved(FRENCH_LINE, systems::RemovalReason::Removed);
  EXPECT_FALSE(line->readVisibility());
  EXPECT_EQ(battle->drawing().unitSprite(FRENCH_LINE), nullptr);
  battle->drawFrame();
  EXPECT_EQ(battle->drawing().unitSprite(FRENCH_LINE), line) << "taken back from the pool";
  battle->drawing().reset();
  battle->drawFrame();
  EXPECT_EQ(battle->layer().countChildren(), children) << "nothing made, nothing destroyed";
  EXPECT_TRUE(sprite(FRENCH_LINE).readVisibility());
}

// A unit loses its formation after ten times its longest taken-hit animation among its own model and
// its members' models, with or without a drawing system: here the unit's own model has no such
// animation and its member's has.
TEST_F(DrawSystemTest, GoingUnformedWaitsForTheLongestTakenHitOfTheUnitAndItsMembers)
{
  constexpr uint32_t MEMBER = 920;
  constexpr uint32_t WAGON = 14;
  auto& draw = component<components::ModelDrawComponent>(FRENCH_LINE, components::ModelDraw);
  art::ModelResource* fusilier = draw.modelResource;
  ASSERT_NE(fusilier->actionFrames(staticmodel::ModelSpec::TakenHit), nullptr);
  draw.modelResource = component<components::ModelDrawComponent>(WAGON, components::ModelDraw).modelResource;
  ASSERT_EQ(draw.modelResource->actionFrames(staticmodel::ModelSpec::TakenHit), nullptr);
  store().addComponent(std::make_unique<components::ModelDrawComponent>(), MEMBER);
  component<components::ModelDrawComponent>(MEMBER, components::ModelDraw).modelResource = fusilier;
  if (store().getComponent(FRENCH_LINE, components::ChildLinks) == nullptr)
  {
    store().addComponent(std::make_unique<components::ChildLinksComponent>(), FRENCH_LINE);
  }
  components::ChildLink link;
  link.entity = MEMBER;
  component<components::ChildLinksComponent>(FRENCH_LINE, components::ChildLinks).links.push_back(link);

  const float longest =
      battle->drawing().longestActionDuration(FRENCH_LINE, staticmodel::ModelSpec::TakenHit);
  EXPECT_FLOAT_EQ(longest, battle->game().artInfo.animationDuration("fusilier_hit-0/"));
  behaviours::BehaviourContext& context = battle->game().behaviourTreeSystem.context();
  ASSERT_TRUE(behaviours::GoUnformedAction::canGoUnformed(FRENCH_LINE, context.entityInfo, store(), false));
  auto& tree = component<components::BehaviourTreeComponent>(FRENCH_LINE, components::BehaviourTree);
  const behaviours::GoUnformedAction action(3, false);
  const scripting::EventDataUII failed(scripting::events::LeadershipTest, FRENCH_LINE, 1, 0);
  action.handleEvent(&failed, tree, context, FRENCH_LINE);
  int steps = 1;
  while (action.tick(tree, context, FRENCH_LINE, systems::STEP_LENGTH) == behaviours::NodeStatus::Running &&
         steps < 10000)
  {
    ++steps;
  }
  // Without the members' animations the wait would be over at the first step.
  EXPECT_NEAR(steps, 10.0f * longest / systems::STEP_LENGTH, 1.0f);
}

// The drawing system changes nothing in the battle: the ridge fought by the computer on both sides
// with the same die writes the same state at every side's turn with the drawing system among the
// root's systems as without it.
TEST_F(DrawSystemTest, ABattlePlaysTheSameWithAndWithoutTheDrawingSystem)
{
  battle.reset();
  std::vector<std::string> headless;
  {
    battletest::ComputerBattle plain(config);
    ASSERT_TRUE(plain.start(battletest::RIDGE, battletest::DIE));
    plain.game().runFrames(2);
    ASSERT_TRUE(plain.playToEnd(battletest::FRAME_CAP));
    plain.turnStates.push_back(plain.writeState());
    headless = plain.turnStates;
  }
  battle.emplace(config);
  ASSERT_TRUE(battle->start(battletest::DIE));
  battle->joinSystems();
  ASSERT_TRUE(battle->battle().playToEnd(battletest::FRAME_CAP));
  battle->battle().turnStates.push_back(battle->battle().writeState());
  const std::vector<std::string>& drawn = battle->battle().turnStates;
  ASSERT_GE(headless.size(), 3u);
  ASSERT_EQ(drawn.size(), headless.size());
  // The one written difference: a drawn unit's ModelDraw, whose run-time redraw flag the drawing
  // clears, is written out in full ("md" with the blueprint's own model) instead of being left to
  // the blueprint. It reads back the same.
  const std::regex modelDraw(R"("md":\{"s":"[^"]*"\},)");
  for (std::size_t turn = 0; turn < headless.size(); ++turn)
  {
    ASSERT_EQ(std::regex_replace(drawn[turn], modelDraw, ""),
              std::regex_replace(headless[turn], modelDraw, ""))
        << "side turn " << turn;
  }
}

TEST_F(DrawSystemTest, LongestActionDurationCoversTheMembers)
{
  // The battery itself is not drawn; its gun fires for 15 frames (art information).
  EXPECT_FLOAT_EQ(battle->drawing().longestActionDuration(12, staticmodel::ModelSpec::Shoot),
                  battle->game().artInfo.animationDuration("cannon_fire-0/"));
  EXPECT_EQ(battle->drawing().longestActionDuration(12, staticmodel::ModelSpec::Melee), 0.0f);
}

// The bundled overlay sheet holds every bar and icon the sample mod's units ask for: the ridge with
// every quality, every still buff, destroyed weapons and disruption draws without a missing frame.
TEST_F(DrawSystemTest, TheRidgeAndItsOverlaysDrawWithoutAMissingFrame)
{
  using components::BuffType;
  using components::TroopQuality;
  testsupport::LogLines log;
  battle->startOverlays();
  const struct
  {
    uint32_t unit;
    TroopQuality quality;
    std::vector<BuffType> buffs;
  } states[] = {
      {FRENCH_LINE, TroopQuality::Veteran, {BuffType::Immobilised, BuffType::GoneToGround, BuffType::Alert}},
      {BRITISH_LINE, TroopQuality::Elite, {BuffType::Suppressed, BuffType::WeaponDestroyed}},
      {core::testing::BATTERY, TroopQuality::Levy, {BuffType::CrewStunned, BuffType::Encamped}},
      {14, TroopQuality::Raw, {}},
  };
  for (const auto& state : states)
  {
    if (store().getComponent(state.unit, components::Quality) == nullptr)
    {
      store().addComponent(std::make_unique<components::QualityComponent>(), state.unit);
    }
    component<components::QualityComponent>(state.unit, components::Quality).quality = state.quality;
    store().removeComponent(state.unit, components::Buff);
    auto buffs = std::make_unique<components::BuffComponent>();
    for (BuffType type : state.buffs)
    {
      buffs->addBuff(type, 1);
    }
    store().addComponent(std::move(buffs), state.unit);
  }
  // A broken unit shows the disrupted icon.
  auto& morale = component<components::MoralePointsComponent>(FRENCH_LINE, components::MoralePoints);
  morale.full = 1;
  morale.current = 0;
  for (int frame = 0; frame < 3; ++frame)
  {
    battle->drawFrame();
    battle->drawOverlays();
  }
  EXPECT_THAT(log.warnings(), ::testing::IsEmpty());

  int32_t overlays = 0;
  for (const auto& [id, component] : store().componentMap(components::HitPoints))
  {
    (void)component;
    const auto* overlay = battle->overlays().overlayOf(id);
    if (overlay == nullptr || store().getComponent(id, components::ParentLink) != nullptr)
    {
      continue;
    }
    SCOPED_TRACE(id);
    ++overlays;
    if (componentOf<components::HitPointsComponent>(store(), id, components::HitPoints)->full > 1)
    {
      EXPECT_NE(overlay->healthBar, nullptr);
      EXPECT_NE(overlay->emptyHealthBar, nullptr);
    }
  }
  EXPECT_GE(overlays, 4);
  const auto* french = battle->overlays().overlayOf(FRENCH_LINE);
  ASSERT_NE(french, nullptr);
  EXPECT_NE(french->qualityIcon, nullptr);
  EXPECT_NE(french->unitTypeIcon, nullptr) << "the musket's unit-type icon";
  ASSERT_NE(french->disruptedIcon, nullptr);
  EXPECT_TRUE(french->disruptedIcon->readVisibility());
  // So are the unit-type icons of every ranged weapon the ridge's units carry.
  int32_t armed = 0;
  for (const auto& [id, weapon] : store().componentMap(components::RangedWeapon))
  {
    for (const components::WeaponLink& link :
         static_cast<const components::RangedWeaponComponent&>(*weapon).links)
    {
      ASSERT_NE(link.spec, nullptr) << id;
      const std::string icon = "core-ingame-4444/icon-unit-" + link.spec->name() + ".png";
      EXPECT_NE(engine::SpriteFrameCache::singleton()->lookupFrameNamed(icon), nullptr) << icon;
      ++armed;
    }
  }
  EXPECT_GE(armed, 2);
  // The morph icons the interpenetration types name are on the sheet too.
  const staticmodel::InterpenetrationTypeList& types = battle->game().mod.interpenetrationTypes();
  for (std::size_t i = 0; i < types.size(); ++i)
  {
    const std::string& icon = types.at(i)->morphIcon();
    if (!icon.empty())
    {
      EXPECT_NE(engine::SpriteFrameCache::singleton()->lookupFrameNamed(icon), nullptr) << icon;
    }
  }
}

// The wrecks of the remnant system's clock as the unit drawing shows them.
std::vector<uint32_t> wrecksIn(const state::EntityManager& store)
{
  std::vector<uint32_t> ids;
  for (const auto& [id, component] : store.componentMap(components::Remnant))
  {
    (void)component;
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A destroyed French line leaves a wreck that plays the fusiliers' death at full opacity, keeps its last
// frame while it lies, fades by its clock and is gone at the end of the fade.
TEST_F(DrawSystemTest, AWreckDiesOnScreenLiesThenFadesAway)
{
  battle->startRemnants();
  face(FRENCH_LINE, 1, 0);
  battle->drawFrame();
  store().destroyEntity(FRENCH_LINE, systems::RemovalReason::Destroyed);
  uint32_t wreck = state::NO_ENTITY;
  for (uint32_t id : wrecksIn(store()))
  {
    if (component<components::ModelDrawComponent>(id, components::ModelDraw)
            .modelResource->modelSpec()
            .getName() == "fusilier")
    {
      wreck = id;
    }
  }
  ASSERT_NE(wreck, state::NO_ENTITY);
  const auto step = [this]
  {
    battle->remnants().update(false, systems::STEP_LENGTH);
    battle->drawFrame();
  };
  battle->drawFrame();
  EXPECT_EQ(sprite(wreck).readFrame(), frameNamed("fusilier_death-1/0000.png"));
  EXPECT_EQ(sprite(wreck).readOpacity(), 255);
  // The 20 death frames take 40 steps; the wreck's 1.2 s take 72.
  for (int i = 0; i < 80; ++i)
  {
    step();
  }
  EXPECT_EQ(component<components::RemnantComponent>(wreck, components::Remnant).lifetime,
            systems::RemnantSystem::LYING);
  EXPECT_EQ(sprite(wreck).readFrame(), frameNamed("fusilier_death-1/0019.png"));
  EXPECT_EQ(sprite(wreck).readOpacity(), 255);
  // The fade, as a turn start begins it: half way after 500 steps.
  component<components::RemnantComponent>(wreck, components::Remnant).lifetime =
      systems::RemnantSystem::FADE_START;
  for (int i = 0; i < 500; ++i)
  {
    step();
  }
  EXPECT_NEAR(sprite(wreck).readOpacity(), 127, 2);
  EXPECT_EQ(sprite(wreck).readFrame(), frameNamed("fusilier_death-1/0019.png"));
  for (int i = 0; i < 501; ++i)
  {
    step();
  }
  EXPECT_FALSE(store().entityExists(wreck));
}

// Models the sample mod lacks, from tests/fixtures/drawmodels (art drawn by
// "tarvel-sheetgen --models tests/fixtures/drawmodels tests/fixtures/drawmodels/art/sd"): "hatch" has a
// door of six frames in six facings and no idle animation, "turret" has 24 standing frames. Their art
// information and sheets are found ahead of the bundle's while the fixture lives. "husk" has no death
// animation but a remnant tile (one of its own standing frames).
class FixtureModels
{
public:
  FixtureModels() : searched_(searchFixturesFirst())
  {
    frameSets.assignFrameCache(engine::SpriteFrameCache::singleton());
  }
  ~FixtureModels() { engine::FileUtils::shared()->assignSearchDirectories(searched_); }
  FixtureModels(const FixtureModels&) = delete;
  FixtureModels& operator=(const FixtureModels&) = delete;

  art::ModelResource* model(const std::string& name) { return resources.getResource(specs.modelSpec(name)); }

private:
  static std::vector<std::string> searchFixturesFirst()
  {
    engine::FileUtils* files = engine::FileUtils::shared();
    std::vector<std::string> before = files->readSearchDirectories();
    const std::string folder = std::string(testsupport::fixturesDir()) + "/drawmodels/";
    std::vector<std::string> directories = {folder, folder + "art/sd/"};
    directories.insert(directories.end(), before.begin(), before.end());
    files->assignSearchDirectories(directories);
    return before;
  }
  std::vector<std::string> searched_;

public:
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager specs{artInfo};
  art::FrameAnimationManager frameSets{artInfo};
  art::ModelResourceManager resources{frameSets, artInfo};
};

class DrawSystemModelTest : public DrawSystemTest
{
protected:
  void SetUp() override
  {
    DrawSystemTest::SetUp();
    models.emplace();
    ASSERT_NE(models->model("hatch"), nullptr);
    ASSERT_NE(models->model("hatch")->actionFrames(staticmodel::ModelSpec::DoorOpen), nullptr);
  }
  void TearDown() override
  {
    // The store's entities refer to the fixture's model resources.
    battle.reset();
    models.reset();
    DrawSystemTest::TearDown();
  }

  template <class T> T& add(uint32_t id, components::ComponentType type)
  {
    store().addComponent(std::make_unique<T>(), id);
    return component<T>(id, type);
  }
  // A drawn entity standing on the map facing (1, 0): facing 1 of the six door facings.
  void addDrawn(uint32_t id, const std::string& model)
  {
    add<components::PositionComponent>(id, components::Position).position = engine::Vector3F(0.5774f, 2, 0);
    add<components::FacingComponent>(id, components::Facing).direction = engine::Vector2F(1, 0);
    add<components::ModelDrawComponent>(id, components::ModelDraw).modelResource = models->model(model);
  }
  components::ChildLinksComponent& addLinks(uint32_t id, std::vector<uint32_t> members)
  {
    auto& links = add<components::ChildLinksComponent>(id, components::ChildLinks);
    for (uint32_t member : members)
    {
      components::ChildLink link;
      link.entity = member;
      links.links.push_back(link);
      if (member != state::NO_ENTITY)
      {
        add<components::ParentLinkComponent>(member, components::ParentLink).parent = id;
      }
    }
    return links;
  }
  // The door frame (of facing 1) the entity shows: 0 to 5, -1 for another frame.
  int32_t doorFrame(uint32_t id)
  {
    for (int32_t k = 0; k < 6; ++k)
    {
      char name[32];
      std::snprintf(name, sizeof name, "hatch_door-1/%04d.png", k);
      if (sprite(id).readFrame() == frameNamed(name))
      {
        return k;
      }
    }
    return -1;
  }
  bool playsDoor(uint32_t id)
  {
    const auto* state = battle->drawing().animationState(id);
    return state != nullptr && state->action == staticmodel::ModelSpec::DoorOpen;
  }
  // Draws until the door animation of the owner ends (or 60 frames), collecting the frames shown.
  std::vector<int32_t> playDoor(uint32_t owner)
  {
    std::vector<int32_t> shown;
    while (playsDoor(owner) && shown.size() < 60)
    {
      battle->drawFrame();
      shown.push_back(doorFrame(owner));
    }
    return shown;
  }

  std::optional<FixtureModels> models;
};

// A door closes by playing its opening backwards from the last frame down to the first; it opens
// forwards and then holds on its last frame while it stays open. The door belongs to the entity, or,
// for an undrawn carrier, to its first member with a door, which reads the carrier's door flag.
TEST_F(DrawSystemModelTest, DoorsCloseBackwardsAndHoldOpen)
{
  constexpr uint32_t HATCH = 900;
  constexpr uint32_t CARRIER = 901;
  constexpr uint32_t CREW = 902;
  addDrawn(HATCH, "hatch");
  addLinks(HATCH, {});
  addDrawn(CREW, "hatch");
  add<components::PositionComponent>(CARRIER, components::Position).position =
      engine::Vector3F(0.5774f, 2, 0);
  addLinks(CARRIER, {state::NO_ENTITY, CREW});
  battle->drawFrame();
  const struct
  {
    uint32_t signalled;
    uint32_t owner;
  } cases[] = {{HATCH, HATCH}, {CARRIER, CREW}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.signalled);
    auto& links = component<components::ChildLinksComponent>(c.signalled, components::ChildLinks);
    auto& draw = component<components::ModelDrawComponent>(c.owner, components::ModelDraw);

    links.doorsOpen = false;
    battle->game().events.raise(scripting::EventDataU(scripting::events::DoorOpenClose, c.signalled));
    ASSERT_TRUE(playsDoor(c.owner));
    EXPECT_FALSE(playsDoor(c.signalled == c.owner ? CARRIER : c.signalled));
    draw.redraw = true;
    std::vector<int32_t> closing = playDoor(c.owner);
    // Six frames of 1/30 s at 1/60 s per displayed frame: each frame shows twice.
    ASSERT_GE(closing.size(), 10u);
    ASSERT_LE(closing.size(), 12u);
    EXPECT_GE(closing.front(), 4);
    EXPECT_EQ(closing.back(), 0);
    EXPECT_TRUE(std::is_sorted(closing.rbegin(), closing.rend())) << "a closing door never runs forwards";

    links.doorsOpen = true;
    battle->game().events.raise(scripting::EventDataU(scripting::events::DoorOpenClose, c.signalled));
    draw.redraw = true;
    std::vector<int32_t> opening;
    for (int frame = 0; frame < 30; ++frame)
    {
      battle->drawFrame();
      opening.push_back(doorFrame(c.owner));
    }
    EXPECT_EQ(opening.front(), 0);
    EXPECT_TRUE(std::is_sorted(opening.begin(), opening.end()));
    EXPECT_EQ(opening.back(), 5) << "an open door holds on its last frame";
    EXPECT_TRUE(playsDoor(c.owner));
  }
}

// An undrawn-idle hull turns its 24-frame turret at random now and then: when its idle countdown runs
// out it picks a direction and, frame after frame, asks the behaviour-tree system to turn the turret
// (by its slot) until the turret faces it; a full request queue drops the frame's request.
TEST_F(DrawSystemModelTest, IdleHullsTurnTheirTurretsThroughAQueueThatDropsWhenFull)
{
  constexpr uint32_t HULL = 910;
  constexpr uint32_t TURRET = 911;
  addDrawn(HULL, "hatch");
  addDrawn(TURRET, "turret");
  component<components::FacingComponent>(TURRET, components::Facing).direction =
      engine::Vector2F(0.6f, -0.8f);
  add<components::RangedWeaponComponent>(TURRET, components::RangedWeapon);
  addLinks(HULL, {state::NO_ENTITY, TURRET});
  ASSERT_GE(models->model("turret")->standingFrames()->frameCount(), 24u);
  // An armed member gives the hull without an idle animation its idle countdown.
  battle->drawing().scenarioLoaded(*battle->game().world());
  systems::RequestQueue<systems::FacingRequest>& queue = battle->game().behaviourTreeSystem.facingRequests();
  const auto hullRequests = [&queue]
  {
    std::vector<systems::FacingRequest> found;
    for (const systems::FacingRequest& request : queue)
    {
      if (request.entity == HULL)
      {
        found.push_back(request);
      }
    }
    return found;
  };
  queue.clear();
  int frames = 0;
  while (hullRequests().empty() && frames < 1100)
  {
    battle->drawFrame();
    ++frames;
  }
  ASSERT_EQ(hullRequests().size(), 1u) << "no turn within the longest countdown";
  EXPECT_GE(frames, 384);
  const systems::FacingRequest first = hullRequests().front();
  EXPECT_EQ(first.member, 1) << "the turret's slot, counting the empty one";
  EXPECT_NEAR(std::hypot(first.directionX, first.directionY), 1.0f, 1e-5f);
  // Whole degrees clockwise from straight up the map.
  const double degrees = std::atan2(first.directionX, first.directionY) * 180.0 / M_PI;
  EXPECT_NEAR(degrees, std::round(degrees), 1e-3);

  // Until the turret turns, every frame asks again.
  battle->drawFrame();
  ASSERT_EQ(hullRequests().size(), 2u);
  EXPECT_EQ(hullRequests().back().directionX, first.directionX);
  // With 255 requests queued the frame's request is the last that fits; with 256 it is dropped.
  queue.clear();
  queue.count = 255;
  battle->drawFrame();
  EXPECT_EQ(queue.count, 256u);
  EXPECT_EQ(queue.entries[255].entity, HULL);
  queue.entries[255].entity = 0;
  battle->drawFrame();
  EXPECT_EQ(queue.count, 256u);
  EXPECT_EQ(queue.entries[255].entity, 0u) << "a full queue keeps what it holds";

  // Within a degree of the target the turn is done: no further requests, even when turned away again.
  queue.clear();
  component<components::FacingComponent>(TURRET, components::Facing).direction =
      engine::Vector2F(first.directionX, first.directionY);
  battle->drawFrame();
  component<components::FacingComponent>(TURRET, components::Facing).direction =
      engine::Vector2F(0.6f, -0.8f);
  battle->drawFrame();
  EXPECT_TRUE(hullRequests().empty());
}

// Without a death animation, a wreck shows its standing frame fading out while its remnant tile, placed
// once a map unit behind it, fades in; the tile then fades away with the wreck.
TEST_F(DrawSystemModelTest, AWreckWithoutADeathAnimationTradesItsUnitForItsTile)
{
  constexpr uint32_t HUSK = 920;
  battle->startRemnants();
  addDrawn(HUSK, "husk");
  battle->drawFrame();
  store().destroyEntity(HUSK, systems::RemovalReason::Destroyed);
  ASSERT_EQ(wrecksIn(store()).size(), 1u);
  const uint32_t wreck = wrecksIn(store()).front();
  const auto step = [this]
  {
    battle->remnants().update(false, systems::STEP_LENGTH);
    battle->drawFrame();
  };
  battle->drawFrame();
  engine::Sprite* tile = battle->drawing().remnantSprite(wreck);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->readFrame(), frameNamed("husk_standing/0003.png"));
  EXPECT_GT(tile->readLocalDepth(), sprite(wreck).readLocalDepth() - static_cast<int32_t>(h()) - 1);
  EXPECT_LT(tile->readLocalDepth(), sprite(wreck).readLocalDepth());
  const struct
  {
    int steps;
    int unit;
    int tile;
  } stages[] = {
      {0, 255, 0},    // the destruction begins
      {18, 127, 127}, // half of its 0.6 s
      {40, 0, 255},   // over (after 36 steps): the wreck lies
  };
  int done = 0;
  for (const auto& stage : stages)
  {
    SCOPED_TRACE(stage.steps);
    for (; done < stage.steps; ++done)
    {
      step();
    }
    EXPECT_NEAR(sprite(wreck).readOpacity(), stage.unit, 2);
    EXPECT_NEAR(tile->readOpacity(), stage.tile, 2);
  }
  component<components::RemnantComponent>(wreck, components::Remnant).lifetime =
      systems::RemnantSystem::FADE_START;
  for (int i = 0; i < 500; ++i)
  {
    step();
  }
  EXPECT_NEAR(tile->readOpacity(), 127, 2);
  EXPECT_EQ(sprite(wreck).readOpacity(), 0);
  // A saved wreck whose clock lies beyond its model's destruction time shows its unit whole, not with
  // an opacity that wrapped round.
  component<components::RemnantComponent>(wreck, components::Remnant).lifetime = 0.9f;
  battle->drawFrame();
  EXPECT_EQ(sprite(wreck).readOpacity(), 255);
  EXPECT_EQ(tile->readOpacity(), 0);
}

} // namespace
} // namespace drawtest
