// The unit drawing system over the ridge skirmish with its bundled art, on the recording device: which
// frame each unit shows, where and how deep it is placed, and when it is hidden.
#include "engine/scene/SpriteFrame.h"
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
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/systems/DrawnBattle.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

  // A closed transport hides its members.
  auto& links = component<components::ChildLinksComponent>(12, components::ChildLinks);
  links.transport = true;
  links.contentsVisible = false;
  const uint32_t second = links.links.size() > 1 ? links.links[1].entity : GUN;
  for (components::ChildLink& link : links.links)
  {
    if (link.entity == GUN)
    {
      link.entity = 0xFFFFFFFF; // the gun's slot no longer marks it present
    }
  }
  battle->drawFrame();
  EXPECT_FALSE(sprite(GUN).readVisibility());
  if (second != GUN && second != 0xFFFFFFFF)
  {
    EXPECT_TRUE(sprite(second).readVisibility());
  }
  links.contentsVisible = true;
  battle->drawFrame();
  EXPECT_TRUE(sprite(GUN).readVisibility());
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

} // namespace
} // namespace drawtest
