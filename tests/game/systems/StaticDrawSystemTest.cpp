// The static drawing over the ridge skirmish played hot-seat: each StaticDraw entity's images in the
// bottom, middle and top layers, placed by its position, pooled and rebuilt on refresh; minefields
// shown to their own side only, flipping as the turn passes; bridges without art of their own drawn as
// plain bridges along their axes; and the map's animated items stepped through the terrain art the
// system manager hands over.
#include "game/systems/StaticDrawSystem.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentation.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BridgeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/MapDrawingOrder.h"
#include "game/utils/InternedString.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <optional>

namespace systems
{
namespace
{

using z2d::utils::InternedString;

// The side numbers of the ridge scenario. startHotSeat checks that 0 is the local side at the
// start, and the minefield tests rest on that to tell own mines from enemy ones.
constexpr uint32_t kFrench = 0;
constexpr uint32_t kBritish = 1;

// The drawing system is built here by hand over three bare layers and the services of a real game
// root. The root's own system manager knows nothing of it, so the tests pass on each load, step
// and removal themselves, unless they add it to a manager.
class StaticDrawSystemTest : public core::testing::BundledRootTest
{
protected:
  // A failed ASSERT in here skips the test body, but gtest still runs TearDown. The layers are
  // made before the first ASSERT, so TearDown finds them, and resetting an optional that was never
  // filled does nothing.
  void SetUp() override
  {
    director.SetUp();
    pool.emplace("static draw system test");
    // Each layer takes a reference of its own, given back in TearDown, because the drawing gets it
    // as a plain reference and the tests read it up to their last line.
    for (engine::Node*& layer : layers)
    {
      layer = engine::Node::make();
      layer->addReference();
    }
    root.emplace(config);
    ASSERT_TRUE(root->isBuilt());
    core::GameServices& g = root->game();
    frames.emplace(*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f);
    // The order of the three layers matters: layers[0] is the bottom one, layers[1] the middle one
    // and layers[2] the top one, and the tests compare parents by these indexes.
    drawing.emplace(g.store, g.mod, *layers[0], *layers[1], *layers[2], g.artInfo, *frames, g.players,
                    g.events);
    rapidjson::Document mine;
    mine.Parse(R"({"minefield": 1})");
    // The components made by addMinefield point at this one spec, so it has to live until the root
    // and its entity store are gone. TearDown resets the root while the fixture still holds the
    // spec.
    minefield.emplace(mine, "mines", "", "Mines");
  }
  void TearDown() override
  {
    // The drawing goes first, since it was built on references to the root's services, the frames
    // and the layers. The sprite frame cache is thrown away after the frames that were built over
    // it, and the director, which was set up first, is taken down last.
    drawing.reset();
    root.reset();
    frames.reset();
    for (engine::Node* layer : layers)
    {
      layer->dropReference();
    }
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    director.TearDown();
  }

  // The ridge with both sides played on this machine; the French move first.
  void startHotSeat()
  {
    // The start window's choice for both sides, and the computer plays neither.
    state::StartSetup hotSeat;
    hotSeat.aiDifficulties = {
        {kFrench, static_cast<state::AIDifficulty>(components::AIDifficulty::Standard)},
        {kBritish, static_cast<state::AIDifficulty>(components::AIDifficulty::Standard)}};
    // An ASSERT that fails in a helper leaves only the helper, not the test that called it. The
    // drawing is then never told of the world, and the test goes on with nothing drawn.
    ASSERT_TRUE(root->game().startScenario(core::testing::RIDGE, hotSeat));
    ASSERT_FALSE(root->game().players.isAISide(kBritish));
    ASSERT_EQ(root->game().players.localSide(), kFrench);
    // Starting the scenario through the root does not reach this drawing, so the loaded world is
    // handed over here. The first test leaves this call out and gets empty layers.
    drawing->scenarioLoaded(*root->game().world());
  }
  // Makes an entity with only a StaticDraw and a Position component. A null name leaves that layer
  // without an image for the entity. Nothing is drawn yet: the node appears with the next step.
  uint32_t addStatic(float x, float y, float z, const char* b, const char* m, const char* t,
                     bool hidden = false)
  {
    state::EntityManager& store = root->game().store;
    const uint32_t id = store.createEntity();
    auto draw = std::make_unique<components::StaticDrawComponent>();
    draw->base = b != nullptr ? InternedString::intern(b) : nullptr;
    draw->middle = m != nullptr ? InternedString::intern(m) : nullptr;
    draw->top = t != nullptr ? InternedString::intern(t) : nullptr;
    draw->hidden = hidden;
    store.addComponent(std::move(draw), id);
    auto position = std::make_unique<components::PositionComponent>();
    position->position = engine::Vector3F(x, y, z);
    store.addComponent(std::move(position), id);
    return id;
  }
  // Own and enemy mines differ only in the allegiance side. The close weapon, whose spec carries
  // the minefield flag, is what sets such an entity apart from a plain static one like the wreck,
  // which has neither component.
  uint32_t addMinefield(uint32_t side, float x, float y, bool hidden = false)
  {
    const uint32_t id = addStatic(x, y, 0, "mines-base", nullptr, nullptr, hidden);
    state::EntityManager& store = root->game().store;
    auto allegiance = std::make_unique<components::AllegianceComponent>();
    allegiance->side = side;
    store.addComponent(std::move(allegiance), id);
    auto weapon = std::make_unique<components::CloseWeaponComponent>();
    weapon->spec = &*minefield;
    store.addComponent(std::move(weapon), id);
    return id;
  }
  // The entity must have a StaticDraw component, as those made by addStatic do. The reference
  // leads to the component in the store, so a change made through it is what the next step sees.
  components::StaticDrawComponent& drawOf(uint32_t id)
  {
    return *static_cast<components::StaticDrawComponent*>(
        root->game().store.getComponent(id, components::StaticDraw));
  }
  // Looks at the bottom layer only, where minefields have their image. An entity without a node
  // fails the test here, so EXPECT_FALSE(shown(id)) does not pass quietly for an entity that was
  // never drawn.
  bool shown(uint32_t id)
  {
    engine::Node* node = drawing->node(StaticDrawSystem::Bottom, id);
    EXPECT_NE(node, nullptr);
    return node != nullptr && node->readVisibility();
  }
  void step() { drawing->update(false, STEP_LENGTH); }

  // Lets the director fixture serve as a member instead of a base class. A gtest fixture cannot be
  // instantiated without a TestBody, hence the empty one, and the using lines make the protected
  // SetUp and TearDown callable from outside.
  struct DirectorOnly : testsupport::DirectorFixture
  {
    void TestBody() override {}
    using DirectorFixture::SetUp;
    using DirectorFixture::TearDown;
  } director;
  // Optional, like the members below it, so that SetUp decides when each is built and TearDown can
  // end them in an order other than that of their declaration.
  std::optional<engine::DeferredReleasePool> pool;
  engine::Node* layers[3] = {};
  std::optional<core::GameRoot> root;
  std::optional<art::Frames> frames;
  std::optional<StaticDrawSystem> drawing;
  std::optional<staticmodel::CloseWeaponSpec> minefield;
};

TEST_F(StaticDrawSystemTest, NothingIsDrawnBeforeAScenarioIsLoaded)
{
  // The scenario runs in the root, but scenarioLoaded is not called on the drawing. The entity
  // names an image for each of the three layers, so an empty layer cannot be put down to a missing
  // name.
  ASSERT_TRUE(root->game().startScenario(core::testing::RIDGE, state::StartSetup{}));
  addStatic(1, 1, 0, "mines-base", "wreck", "smoke");
  step();
  for (engine::Node* layer : layers)
  {
    EXPECT_EQ(layer->countChildren(), 0);
  }
}

TEST_F(StaticDrawSystemTest, EnemyMinefieldsStayHiddenAndOwnOnesFollowTheirFlag)
{
  startHotSeat();
  // The four cases separate the two rules: the flag alone hides ownHidden and plainHidden, while
  // enemy has its flag clear and is hidden by its side alone.
  const uint32_t own = addMinefield(kFrench, 1, 1);
  const uint32_t ownHidden = addMinefield(kFrench, 2, 1, true);
  const uint32_t enemy = addMinefield(kBritish, 3, 1);
  const uint32_t plainHidden = addStatic(4, 1, 0, "wreck", nullptr, nullptr, true);
  step();
  EXPECT_TRUE(shown(own));
  EXPECT_FALSE(shown(ownHidden));
  EXPECT_FALSE(shown(enemy));
  EXPECT_FALSE(shown(plainHidden));
}

TEST_F(StaticDrawSystemTest, AHotSeatTurnChangeFlipsWhichMinefieldsShow)
{
  startHotSeat();
  const uint32_t french = addMinefield(kFrench, 1, 1);
  const uint32_t british = addMinefield(kBritish, 3, 1);
  step();
  ASSERT_TRUE(shown(french));
  ASSERT_FALSE(shown(british));

  // The British turn: the local side follows the phasing side of a game played on one machine.
  auto& counter = *static_cast<components::TurnCounterComponent*>(
      root->game().store.componentMap(components::TurnCounter).begin()->second.get());
  // Writing the phasing side changes localSide at once, but not the images. They flip only in the
  // step after the StartTurn event, so code that changes the side without raising the event leaves
  // the old side's mines on view.
  counter.phasingSide = kBritish;
  ASSERT_EQ(root->game().players.localSide(), kBritish);
  // Without the turn's start nothing is rebuilt.
  step();
  EXPECT_TRUE(shown(french));
  root->game().events.raise(scripting::EventData(scripting::events::StartTurn));
  step();
  EXPECT_FALSE(shown(french));
  EXPECT_TRUE(shown(british));
}

TEST_F(StaticDrawSystemTest, ImagesGoToTheirLayersPlacedByPositionLowerInFront)
{
  startHotSeat();
  // The height of 0.25 makes its effect on the place and on the depth visible. The second object
  // has the same column and no height, and stands two rows lower on the map.
  const uint32_t middleOnly = addStatic(2.0f, 3.0f, 0.25f, nullptr, "wreck", nullptr);
  const uint32_t lower = addStatic(2.0f, 1.0f, 0.0f, nullptr, "wreck", nullptr);
  step();
  EXPECT_EQ(drawing->node(StaticDrawSystem::Bottom, middleOnly), nullptr);
  EXPECT_EQ(drawing->node(StaticDrawSystem::Top, middleOnly), nullptr);
  engine::Node* node = drawing->node(StaticDrawSystem::Middle, middleOnly);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->readParent(), layers[1]);
  const staticmodel::Mod& mod = root->game().mod;
  EXPECT_EQ(node->readPositionX(), std::rint(mod.hexSize().width * 2.0f));
  // Height lifts the image on the screen by the sine of the hex side angle, here a quarter of it,
  // and the result is rounded to whole pixels.
  EXPECT_EQ(node->readPositionY(), std::rint(mod.hexSize().height * (3.0f + mod.hexSideAngleSine() * 0.25f)));
  const float h = mod.hexSize().height;
  // For the depth, height counts the other way: y 3 with z 0.25 sorts like y 2.75. The factor -h
  // makes objects further up the map more negative and so further behind, and the cast cuts the
  // fraction off towards zero.
  EXPECT_EQ(node->readLocalDepth(),
            static_cast<int32_t>((3.0f - 0.25f + staticmodel::kStaticObjectsBehindUnitsOfTheirHex) * -h));
  EXPECT_GT(drawing->node(StaticDrawSystem::Middle, lower)->readLocalDepth(), node->readLocalDepth());
  // The middle images share the units' layer: a unit standing on the object's spot (drawn at its foot's
  // depth, as the units' drawing places it) is drawn over the object, and one a row further up the
  // map behind it.
  for (const uint32_t object : {middleOnly, lower})
  {
    const auto* at = static_cast<const components::PositionComponent*>(
        root->game().store.getComponent(object, components::Position));
    ASSERT_NE(at, nullptr);
    const int32_t depth = drawing->node(StaticDrawSystem::Middle, object)->readLocalDepth();
    // With y 3 and z 0.25 the object must lie between a unit at 2.75 * -h, in front of it, and one
    // at 3.75 * -h, behind it. This holds only while the constant added for static objects stays
    // between 0 and 1 row.
    EXPECT_LT(depth, static_cast<int32_t>((at->position.y - at->position.z) * -h)) << object;
    EXPECT_GT(depth, static_cast<int32_t>((at->position.y + 1.0f - at->position.z) * -h)) << object;
  }
}

TEST_F(StaticDrawSystemTest, AMissingBottomFrameIsLoggedOncePerRebuildAndNodesArePooled)
{
  startHotSeat();
  const uint32_t wreck = addStatic(1, 1, 0, "no-such-frame", "no-such-middle", nullptr);
  // Drops whatever loading the scenario logged, so that the count below starts from the first
  // step.
  log.clear();
  // The second step finds nothing changed and must not build the entity again; otherwise the count
  // below would be 2 instead of 1.
  step();
  step();
  const auto missing = [&]
  {
    int n = 0;
    for (const std::string& line : log.warnings())
    {
      // Only the exact line for the bottom image counts; anything logged about the missing middle
      // image is left out.
      n += line == "Missing frame: no-such-frame" ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(missing(), 1);
  // The entity has a node although its frame was not found, and the address is kept to recognise
  // the node after the rebuild and in its next use.
  engine::Node* bottom = drawing->node(StaticDrawSystem::Bottom, wreck);
  // The refresh flag asks for a rebuild of this entity in the next step, which looks the frame up
  // again and so logs the second warning.
  drawOf(wreck).refresh = true;
  step();
  EXPECT_EQ(missing(), 2);
  // The rebuilt entity took its own node back from the pool.
  EXPECT_EQ(drawing->node(StaticDrawSystem::Bottom, wreck), bottom);

  // The root's manager does not know this system: it is told of the removal here.
  drawing->entityWillBeRemoved(wreck, RemovalReason::Destroyed);
  // The store destroys the entity only after the drawing has been told, so the drawing can still
  // find its components when it gives the node back.
  root->game().store.destroyEntity(wreck, RemovalReason::Destroyed);
  EXPECT_EQ(drawing->node(StaticDrawSystem::Bottom, wreck), nullptr);
  // The freed node is hidden but kept alive by the pool, which is why it can still be read here.
  EXPECT_FALSE(bottom->readVisibility());
  const uint32_t next = addStatic(2, 2, 0, "mines-base", nullptr, nullptr);
  step();
  // The new entity gets the same node, and the single child of the layer shows that no second one
  // was made beside it.
  EXPECT_EQ(drawing->node(StaticDrawSystem::Bottom, next), bottom);
  EXPECT_EQ(layers[0]->countChildren(), 1);
}

TEST_F(StaticDrawSystemTest, TheManagerHandsTheMapsArtToTheLastStaticDrawingSystemWhichStepsItsItems)
{
  startHotSeat();
  core::GameServices& g = root->game();
  StaticDrawSystem second(g.store, g.mod, *layers[0], *layers[1], *layers[2], g.artInfo, *frames, g.players,
                          g.events);
  // A manager of the test's own, so that just these two drawings take part and the root's systems
  // stay out of it.
  SystemManager manager;
  manager.addSystem(&*drawing);
  manager.addSystem(&second);
  EXPECT_EQ(manager.staticDrawSystem(), &second);

  // The animation is declared before the representation, which keeps only a pointer to it.
  const art::FrameAnimation animation("flag", 30);
  engine::Sprite* sprite = engine::Sprite::make();
  layers[2]->attachChild(sprite);
  // Only the list of animated items is filled, with one item whose elapsed time starts at zero.
  staticview::WorldRepresentation representation({}, {}, {{sprite, &animation, 0.0f, 0.0f}}, {}, {}, {}, {},
                                                 {}, nullptr);
  manager.scenarioLoaded(*g.world(), &representation);
  EXPECT_EQ(second.worldRepresentation(), &representation);
  EXPECT_EQ(drawing->worldRepresentation(), nullptr);
  manager.update(false, STEP_LENGTH);
  // One update moves the item by a tenth of the step length. Had both systems been given the art,
  // it would have moved twice as far.
  EXPECT_FLOAT_EQ(representation.animatedItems()[0].elapsed, STEP_LENGTH / 10.0f);

  manager.gameClosed();
  EXPECT_EQ(second.worldRepresentation(), nullptr);
  manager.update(false, STEP_LENGTH);
  // The same value as before the close: once the game is closed the system has let go of the art,
  // and a further update no longer steps it.
  EXPECT_FLOAT_EQ(representation.animatedItems()[0].elapsed, STEP_LENGTH / 10.0f);
}

TEST_F(StaticDrawSystemTest, ALoadedMapsArtReachesTheStaticDrawingAndLeavesWithTheGame)
{
  core::GameServices& g = root->game();
  staticview::WorldRepresentationBuilder builder(g.mod, *layers[0], *layers[1], *frames, g.artInfo,
                                                 g.frameSets, false);
  // The session keeps a pointer to this local builder, so the last line of the test takes it back
  // before the builder goes out of scope.
  g.session.assignWorldRepresentationBuilder(&builder);
  // The drawing must be in the root's manager before the scenario starts, because the art is
  // handed over during the load. Nothing in this test calls scenarioLoaded by hand.
  g.systemManager.addSystem(&*drawing);
  ASSERT_TRUE(g.startScenario(core::testing::RIDGE));
  staticview::WorldRepresentation* representation = g.session.worldRepresentation();
  ASSERT_NE(representation, nullptr);
  EXPECT_EQ(drawing->worldRepresentation(), representation);
  EXPECT_NE(representation->firstFrameName(0), nullptr);

  g.closeGame();
  EXPECT_EQ(g.session.worldRepresentation(), nullptr);
  EXPECT_EQ(drawing->worldRepresentation(), nullptr);
  g.session.assignWorldRepresentationBuilder(nullptr);
}

// A bridge a scenario places with no art of its own: drawn in the bottom layer at its position, with
// the bridge frame of its axis (the same for a direction and its opposite); a bridge with art of its
// own keeps that art alone; a removed bridge's image goes with it.
TEST_F(StaticDrawSystemTest, ABridgeWithoutArtOfItsOwnIsDrawnAlongItsAxis)
{
  startHotSeat();
  engine::SpriteFrameCache& cache = *engine::SpriteFrameCache::singleton();
  // Brings in the sheet with the bridge frames, which the drawing looks up by name.
  cache.loadSheet("art/sd/core-ingame-4444/core-ingame-4444.plist");
  state::EntityManager& store = root->game().store;
  // Such a bridge has only a Bridge and a Position component and no StaticDraw one, so the names
  // set in addStatic play no part in its image.
  const auto addBridge = [&](float x, float y, uint32_t direction)
  {
    const uint32_t id = store.createEntity();
    auto bridge = std::make_unique<components::BridgeComponent>();
    bridge->direction = direction;
    store.addComponent(std::move(bridge), id);
    auto position = std::make_unique<components::PositionComponent>();
    position->position = engine::Vector3F(x, y, 0.0f);
    store.addComponent(std::move(position), id);
    return id;
  };
  struct Case
  {
    uint32_t direction;
    const char* frame;
  };
  const staticmodel::Mod& mod = root->game().mod;
  std::vector<uint32_t> bridges;
  // Opposite directions differ by 3, so 1 and 4 share bridge-b, while 0 and 5 stand for the other
  // two axes and get bridge-a and bridge-c.
  for (const Case c : {Case{1, "core-ingame-4444/bridge-b.png"}, Case{4, "core-ingame-4444/bridge-b.png"},
                       Case{0, "core-ingame-4444/bridge-a.png"}, Case{5, "core-ingame-4444/bridge-c.png"}})
  {
    SCOPED_TRACE(c.direction);
    // The column depends on the direction, so the four bridges stand apart, at x 3, 6, 2 and 7,
    // and an image put at another bridge's place is noticed.
    const uint32_t id = addBridge(2.0f + static_cast<float>(c.direction), 1.0f, c.direction);
    bridges.push_back(id);
    step();
    // Without this check a frame missing from the cache could equal a sprite that has no frame
    // either, and the comparison below would prove nothing.
    ASSERT_NE(cache.lookupFrameNamed(c.frame), nullptr);
    engine::Node* node = drawing->node(StaticDrawSystem::Bottom, id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->readParent(), layers[0]);
    EXPECT_TRUE(node->readVisibility());
    EXPECT_EQ(node->readPositionX(),
              std::rint(mod.hexSize().width * (2.0f + static_cast<float>(c.direction))));
    EXPECT_EQ(node->readPositionY(), std::rint(mod.hexSize().height * 1.0f));
    ASSERT_EQ(node->countChildren(), 1);
    auto* sprite = dynamic_cast<engine::Sprite*>(node->readChildren().front());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readFrame(), cache.lookupFrameNamed(c.frame));
    EXPECT_EQ(drawing->node(StaticDrawSystem::Middle, id), nullptr);
  }

  // With its own art the bridge is drawn as that art says, not twice.
  const uint32_t drawn = addStatic(1.0f, 2.0f, 0.0f, "church-yard.png", nullptr, nullptr);
  // The entity has both components before its first step, so both ways of drawing apply to it at
  // once. The single child below shows that only the named art was used.
  auto bridge = std::make_unique<components::BridgeComponent>();
  bridge->direction = 1;
  store.addComponent(std::move(bridge), drawn);
  step();
  engine::Node* own = drawing->node(StaticDrawSystem::Bottom, drawn);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->countChildren(), 1);
  EXPECT_EQ(static_cast<engine::Sprite*>(own->readChildren().front())->readFrame(),
            cache.lookupFrameNamed("church-yard.png"));

  drawing->entityWillBeRemoved(bridges.front(), RemovalReason::Destroyed);
  store.destroyEntity(bridges.front(), RemovalReason::Destroyed);
  // The extra step makes sure that the bridge is not drawn again after its removal.
  step();
  EXPECT_EQ(drawing->node(StaticDrawSystem::Bottom, bridges.front()), nullptr);
}

} // namespace
} // namespace systems
