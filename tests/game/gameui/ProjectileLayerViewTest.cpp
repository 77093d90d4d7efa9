// The projectiles drawn in a battle: the program's projectile view mirrors the projectile system's
// records onto map layer 6, so a roundshot fired by the ridge's battery shows as its sprite and a
// half-transparent shadow where the records place them, and both go when it lands. The pictures are
// kept as pictures/projectile-in-flight.png and pictures/projectile-landed.png.

#include "game/systems/ProjectileLayerView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Sprite.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/utils/InternedString.h"
#include "tests/game/gameui/BattleScreenRig.h"
#include "tests/game/mapview/MapShaderSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace gameuitest
{
namespace
{

using core::testing::BATTERY;
using core::testing::BRITISH_LINE;

// The test's projectile frame: a plain magenta square, which nothing else on the map shows.
constexpr int kBall = 12;
constexpr std::array<int, 3> kMagenta{255, 0, 255};

class ProjectileLayerViewTest : public BattleScreenRig
{
protected:
  void SetUp() override
  {
    BattleScreenRig::SetUp();
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    // Map layer 6, between the units and their status overlays, as the program places it.
    projectileLayer = engine::Node::make();
    projectileLayer->addReference();
    mapRoot->attachChildAtDepth(projectileLayer, 6);

    addFrame("roundshot.png", mapviewtest::Texel{255, 0, 255, 255});

    // Wired as the program wires it.
    core::GameServices& g = game();
    g.projectileFrames.setFrameSource(
        [](const std::string& name)
        { return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name) != nullptr; });
    view.emplace(g.projectileLayer, *projectileLayer, *frames, g.frameSets);
    g.systemManager.insertSystemBefore(&*view, &g.antiAircraftSystem);
  }

  // A square frame of one colour in the sprite-frame cache.
  void addFrame(const std::string& name, mapviewtest::Texel colour)
  {
    engine::Texture2D* texture =
        mapviewtest::makeTexture(kBall, kBall, [colour](int32_t, int32_t) { return colour; });
    using engine::Value;
    using engine::ValueStringMap;
    const std::string size = "{" + std::to_string(kBall) + "," + std::to_string(kBall) + "}";
    const ValueStringMap frame{{"frame", Value("{{0,0}," + size + "}")},
                               {"rotated", Value(false)},
                               {"offset", Value("{0,0}")},
                               {"sourceSize", Value(size)}};
    const ValueStringMap sheet{
        {"frames", Value(ValueStringMap{{name, Value(frame)}})},
        {"metadata", Value(ValueStringMap{{"format", Value(2)}, {"size", Value(size)}})}};
    engine::SpriteFrameCache::singleton()->addFramesFromDictionary(sheet, texture, "projectile-test.plist",
                                                                   nullptr);
    texture->dropReference();
    added.push_back(name);
  }

  void TearDown() override
  {
    // The system manager holds the view until the root goes; the view's sprites leave before the stage.
    if (root != nullptr && root->isBuilt())
    {
      game().session.assignWorldRepresentationBuilder(nullptr);
      game().closeGame();
    }
    screen.releaseScreen();
    terrainArt.reset();
    // The windows' services go before the game they serve.
    gameWindows.reset();
    factory = nullptr;
    root.reset();
    view.reset();
    engine::SpriteFrameCache::singleton()->removeFrames(added);
    if (projectileLayer != nullptr)
    {
      projectileLayer->dropReference();
    }
    BattleScreenRig::TearDown();
  }

  // A roundshot of the battery's gun, flying level from beside the battery towards the British line,
  // high above the ground so that its shadow lies apart from it.
  uint32_t fireRoundshot(float speed)
  {
    core::GameServices& g = game();
    const engine::Vector3F from = g.positions.positionOf(BATTERY);
    const engine::Vector3F to = g.positions.positionOf(BRITISH_LINE);
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const engine::Vector2F along{(to.x - from.x) / length, (to.y - from.y) / length};
    const uint32_t id = g.store.createEntity();
    auto position = std::make_unique<components::PositionComponent>();
    position->position = {from.x + along.x * 0.5f, from.y + along.y * 0.5f, from.z + 1.5f};
    g.store.addComponent(std::move(position), id);
    auto move = std::make_unique<components::MoveComponent>();
    move->velocity = {along.x * speed, along.y * speed, 0.0f};
    // The move system holds every mover to its top speed.
    move->maxSpeed = 2.0f * speed;
    g.store.addComponent(std::move(move), id);
    auto projectile = std::make_unique<components::ProjectileComponent>();
    projectile->attacker = BATTERY;
    projectile->innerAttacker = BATTERY;
    projectile->target = BRITISH_LINE;
    projectile->spec = g.combatInfo.firstRangedWeaponSpec(BATTERY);
    projectile->art = z2d::utils::InternedString::intern("roundshot");
    g.store.addComponent(std::move(projectile), id);
    return id;
  }

  // The colour at a scene point (y up) in the picture (whose rows run top down).
  static std::array<int, 3> colourAt(const testsupport::Frame& shot, engine::Vector2F scenePoint)
  {
    const int x = static_cast<int>(std::lround(scenePoint.x));
    const int y = static_cast<int>(std::lround(scenePoint.y));
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
    {
      return {-1, -1, -1};
    }
    const unsigned char* p = shot.at(x, shot.height - 1 - y);
    return {p[0], p[1], p[2]};
  }

  static bool near(const std::array<int, 3>& c, const std::array<int, 3>& expected, int tolerance)
  {
    for (std::size_t i = 0; i < 3; ++i)
    {
      if (std::abs(c[i] - expected[i]) > tolerance)
      {
        return false;
      }
    }
    return true;
  }

  engine::Node* projectileLayer = nullptr;
  std::optional<systems::ProjectileLayerView> view;
  std::vector<std::string> added;
};

TEST_F(ProjectileLayerViewTest, AFlyingRoundshotShowsItsSpriteAndShadowWhereTheRecordsPlaceThem)
{
  startRidge();
  clickControl("objectives", "continueButton");
  frames_(2);
  ASSERT_EQ(director->readRunningScene(), gameScene);

  const testsupport::Frame before = picture("projectile-before");
  const uint32_t id = fireRoundshot(0.5f);
  frames_(3);
  ASSERT_TRUE(game().store.entityExists(id)) << "still in flight";

  // Shadow first, projectile over it, both on the map layer the window draws.
  const std::vector<art::Sprite*>& records = game().projectileLayer.children();
  ASSERT_EQ(records.size(), 2u);
  const art::Sprite& shadowRecord = *records[0];
  const art::Sprite& ballRecord = *records[1];
  engine::Sprite* shadow = view->spriteOf(&shadowRecord);
  engine::Sprite* ball = view->spriteOf(&ballRecord);
  ASSERT_NE(shadow, nullptr);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(shadow->readParent(), projectileLayer);
  EXPECT_EQ(ball->readParent(), projectileLayer);
  EXPECT_EQ(shadow->readOpacity(), 127);
  EXPECT_EQ(ball->readOpacity(), 255);
  EXPECT_TRUE(ballRecord.transformed);

  const testsupport::Frame flying = picture("projectile-in-flight");
  const engine::Vector2F ballAt = mapRoot->mapLocalToWorld(engine::Vector2F(ballRecord.x, ballRecord.y));
  const engine::Vector2F shadowAt =
      mapRoot->mapLocalToWorld(engine::Vector2F(shadowRecord.x, shadowRecord.y));
  ASSERT_GT(std::abs(ballAt.y - shadowAt.y), kBall) << "the shot flies well above its shadow";
  EXPECT_TRUE(near(colourAt(flying, ballAt), kMagenta, 3)) << "the roundshot at its record's place";
  // Half of the magenta over what lay there before.
  const std::array<int, 3> ground = colourAt(before, shadowAt);
  std::array<int, 3> blended{};
  for (std::size_t i = 0; i < 3; ++i)
  {
    blended[i] = (kMagenta[i] * 127 + ground[i] * 128) / 255;
  }
  EXPECT_TRUE(near(colourAt(flying, shadowAt), blended, 6)) << "the half-transparent shadow on the ground";

  // It lands on the British line: the projectile's sprite leaves the layer, its pooled shadow is hidden.
  for (int i = 0; i < 1200 && game().store.entityExists(id); ++i)
  {
    frames_(1);
  }
  ASSERT_FALSE(game().store.entityExists(id)) << "the roundshot lands";
  frames_(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(view->spriteCount(), 1u);
  for (engine::Node* child : projectileLayer->readChildren())
  {
    EXPECT_FALSE(child->readVisibility()) << "only the hidden pooled shadow is left";
  }
  const testsupport::Frame landed = picture("projectile-landed");
  EXPECT_FALSE(near(colourAt(landed, ballAt), kMagenta, 3));
  EXPECT_TRUE(near(colourAt(landed, shadowAt), ground, 3));
}

// The records change under the view between frames: it keeps up with them, and a record's address is
// only trusted while that record is on the layer.
TEST_F(ProjectileLayerViewTest, TheSpritesFollowTheRecordsAsTheyChange)
{
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  // A muzzle flash of the sample's art stands in for an animated projectile.
  const std::string animation = "musket-flash/";
  const art::FrameAnimation* flash = game().frameSets.frameSet(animation);
  ASSERT_NE(flash, nullptr);
  ASSERT_GE(flash->frameCount(), 2u);
  art::SpriteLayer records;
  engine::Node* layer = engine::Node::make();
  layer->addReference();
  const std::unique_ptr<engine::Node, void (*)(engine::Node*)> hold(layer, [](engine::Node* node)
                                                                    { node->dropReference(); });
  {
    systems::ProjectileLayerView mirror(records, *layer, *frames, game().frameSets);
    auto record = std::make_unique<art::Sprite>();
    record->frame = "roundshot.png";
    record->x = 30.0f;
    record->y = 40.0f;
    record->opacity = 127;
    record->transformed = true;
    record->scaleY = 0.5f;
    record->rotation = static_cast<float>(-M_PI / 2.0);
    records.addChild(record.get());
    mirror.mirror();
    engine::Sprite* sprite = mirror.spriteOf(record.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readFrame(), cache->lookupFrameNamed("roundshot.png"));
    EXPECT_EQ(sprite->readPosition().x, 30.0f);
    EXPECT_EQ(sprite->readPosition().y, 40.0f);
    EXPECT_EQ(sprite->readOpacity(), 127);
    EXPECT_FLOAT_EQ(sprite->readScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->readRotation(), 90.0f) << "a quarter turn counter-clockwise is +90 clockwise";

    // The same record now shows an animation: the sprite is made again, and follows the frame index.
    record->frame = animation;
    record->frameIndex = 0;
    record->transformed = false;
    mirror.mirror();
    sprite = mirror.spriteOf(record.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readFrame(), flash->frameAt(0));
    EXPECT_FLOAT_EQ(sprite->readRotation(), 0.0f);
    EXPECT_FLOAT_EQ(sprite->readScaleY(), 1.0f);
    record->frameIndex = 1;
    mirror.mirror();
    EXPECT_EQ(mirror.spriteOf(record.get())->readFrame(), flash->frameAt(1));

    // Taken off the map layer by someone else: put back.
    mirror.spriteOf(record.get())->detachFromParent();
    mirror.mirror();
    ASSERT_NE(mirror.spriteOf(record.get()), nullptr);
    EXPECT_EQ(mirror.spriteOf(record.get())->readParent(), layer);
    EXPECT_EQ(layer->readChildren().size(), 1u);

    // A frame that no sheet has: nothing drawn, one warning however often it is asked for.
    record->frame = "nowhere.png";
    mirror.mirror();
    mirror.mirror();
    EXPECT_EQ(mirror.spriteOf(record.get()), nullptr);
    EXPECT_TRUE(layer->readChildren().empty());
    int warned = 0;
    for (const std::string& line : log.warnings())
    {
      warned += line.find("nowhere.png") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warned, 1);

    // The record leaves the layer and is freed; a new one may take its address.
    record->frame = "roundshot.png";
    mirror.mirror();
    ASSERT_EQ(layer->readChildren().size(), 1u);
    records.removeChild(record.get());
    record.reset();
    mirror.mirror();
    EXPECT_TRUE(layer->readChildren().empty());
    EXPECT_EQ(mirror.spriteCount(), 0u);

    auto again = std::make_unique<art::Sprite>();
    again->frame = "roundshot.png";
    records.addChild(again.get());
    mirror.mirror();
    EXPECT_EQ(layer->readChildren().size(), 1u);
  }
  EXPECT_TRUE(layer->readChildren().empty()) << "the view takes its sprites with it";
}

} // namespace
} // namespace gameuitest
