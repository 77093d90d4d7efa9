// The hex highlight layer: the colour and frame of the mark per possible order, the height program on
// slopes with its clip uniforms, the reuse of hidden marks, the pulse's opacity, and the marks drawn.
#include "game/mapview/HexHighlight.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/render/Texture2D.h"
#include "engine/render/backend/ProgramState.h"
#include "game/gameui/PulseValue.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/mapview/MapShaderSupport.h"
#include "tests/game/mapview/MapViewRig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace gameui
{
namespace
{

using mapviewtest::colourIs;

// An order of a given type with nothing else to it, for the types whose marks depend on the type alone.
class TypedOrder final : public orders::Order
{
public:
  explicit TypedOrder(int32_t type) : type_(type) {}
  int32_t type() const override { return type_; }
  uint32_t entity() const override { return 1; }
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  std::string describe() const override { return "typed"; }
  bool equals(const Order& other) const override { return other.type() == type_; }
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<TypedOrder>(type_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder&, uint8_t&) const override { return 0; }

private:
  int32_t type_;
};

std::shared_ptr<orders::PossibleOrder> typed(int32_t type)
{
  return std::make_shared<orders::PossibleOrder>(std::make_shared<TypedOrder>(type));
}
std::shared_ptr<orders::PossibleOrder> moveTo(int32_t hex, bool first, bool second, int32_t cost = 0)
{
  return std::make_shared<orders::PossibleMove>(std::make_shared<orders::MoveOrder>(1, hex, false, cost),
                                                first, second, 0);
}
std::shared_ptr<orders::PossibleOrder> ranged(float value, bool flag)
{
  return std::make_shared<orders::PossibleRangedAttack>(std::make_shared<TypedOrder>(orders::RangedAttack),
                                                        value, 0.0f, flag);
}
std::shared_ptr<orders::PossibleOrder> charge(int32_t hex, uint32_t target)
{
  return std::make_shared<orders::PossibleCharge>(std::make_shared<orders::ChargeOrder>(1, hex, hex, target),
                                                  0.0f, 0.0f, false);
}

const engine::ByteRGB kWhite{255, 255, 255};
const engine::ByteRGB kLightGreen{191, 255, 191};
const engine::ByteRGB kRed{255, 0, 0};
const engine::ByteRGB kOrange{255, 127, 0};
const engine::ByteRGB kPaleBlue{217, 217, 255};
const engine::ByteRGB kYellow{255, 255, 0};

// What one shown mark is: where, in which colour, with which frame.
struct Mark
{
  engine::Vector2F position;
  engine::ByteRGB colour;
  std::string frame;
};

class HexHighlightTest : public mapviewtest::MapViewRig
{
protected:
  void dropLayers() override { highlight.reset(); }

  HexHighlight& make(const std::string& era = "Napoleonic", bool loadSheets = true)
  {
    makeMod(era, loadSheets);
    highlight.emplace(*layer, mod(), *shaders, pulse, frames, positions, inGameUI);
    return *highlight;
  }
  std::string frameNameOf(const engine::Sprite* sprite)
  {
    for (const char* name :
         {HexHighlight::kNormalFrame, HexHighlight::kNoShootFrame, HexHighlight::kChargeFrame})
    {
      engine::SpriteFrame* frame = frameNamed(name);
      if (frame != nullptr && const_cast<engine::Sprite*>(sprite)->isShowingFrame(frame))
      {
        return name;
      }
    }
    return "?";
  }
  std::vector<Mark> shown(MaskSprites::Kind kind = MaskSprites::Plain)
  {
    std::vector<Mark> marks;
    for (const engine::Sprite* sprite : highlight->marks().shown(kind))
    {
      EXPECT_TRUE(sprite->readVisibility());
      marks.push_back({sprite->readPosition(), sprite->readColour(), frameNameOf(sprite)});
    }
    return marks;
  }
  void expectMarks(const std::vector<Mark>& actual,
                   const std::vector<std::tuple<int32_t, engine::ByteRGB, const char*>>& expected)
  {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
      SCOPED_TRACE("mark " + std::to_string(i));
      const auto& [hex, colour, frame] = expected[i];
      const engine::Vector2F at = layerPoint(hex, 0.0f);
      EXPECT_EQ(actual[i].position.x, at.x);
      EXPECT_EQ(actual[i].position.y, at.y);
      EXPECT_EQ(actual[i].colour.r, colour.r);
      EXPECT_EQ(actual[i].colour.g, colour.g);
      EXPECT_EQ(actual[i].colour.b, colour.b);
      EXPECT_EQ(actual[i].frame, frame);
    }
  }

  PulseValue pulse;
  art::Frames frames{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  std::optional<HexHighlight> highlight;
};

constexpr const char* kNormal = HexHighlight::kNormalFrame;
constexpr const char* kNoShoot = HexHighlight::kNoShootFrame;
constexpr const char* kCharge = HexHighlight::kChargeFrame;

TEST_F(HexHighlightTest, EachOrderTypeMarksItsHexInItsColourAndFrame)
{
  HexHighlight& h = make();
  makeWorld(6, 4);
  h.setWorld(world.get());
  const uint32_t enemy = unitInHex(3);
  HexHighlight::TargetOrders targets;
  targets.emplace(0, moveTo(0, false, false));
  targets.emplace(0, typed(orders::Melee)); // a second entry of a hex does not count
  targets.emplace(1, moveTo(1, true, false));
  targets.emplace(2, moveTo(2, false, true));
  targets.emplace(3, charge(3, enemy)); // the charged unit stands here: red set
  targets.emplace(4, charge(4, enemy)); // it does not: the charge colour at once
  targets.emplace(5, ranged(0.5f, false));
  targets.emplace(6, ranged(0.5f, true));
  targets.emplace(7, ranged(1.1920929e-7f, false)); // no effect: no mark
  targets.emplace(8, typed(orders::AttackHex));
  targets.emplace(9, typed(orders::Melee));
  targets.emplace(10, typed(orders::Load));
  targets.emplace(11, typed(orders::Join));
  targets.emplace(12, typed(orders::Rally));
  targets.emplace(13, typed(orders::Deployment));
  targets.emplace(14, typed(orders::EndTurn)); // no mark
  targets.emplace(15, typed(orders::Morph));   // no mark
  h.showPossibleOrders(targets, {16, 3});

  // The marks placed at once in hex order, then the red set, the pale-blue set, the extra hexes and
  // the orange set.
  expectMarks(shown(), {{0, kWhite, kNormal},
                        {1, kLightGreen, kNormal},
                        {2, kWhite, kNoShoot},
                        {4, kYellow, kNormal},
                        {10, kWhite, kNoShoot},
                        {11, kWhite, kNoShoot},
                        {12, kWhite, kNoShoot},
                        {13, kWhite, kNoShoot},
                        {3, kRed, kNormal},
                        {5, kRed, kNormal},
                        {9, kRed, kNormal},
                        {8, kPaleBlue, kNormal},
                        {3, kRed, kNormal},
                        {16, kRed, kNormal},
                        {6, kOrange, kNormal}});
  EXPECT_TRUE(highlight->marks().shown(MaskSprites::HeightClipped).empty());
}

TEST_F(HexHighlightTest, SpaceAndModernErasUseTheChargeFrameAndGreenForNoShootMoves)
{
  for (const char* era : {"Space", "Modern"})
  {
    SCOPED_TRACE(era);
    HexHighlight& h = make(era);
    makeWorld(3, 2);
    h.setWorld(world.get());
    HexHighlight::TargetOrders targets;
    targets.emplace(0, moveTo(0, false, true));
    targets.emplace(1, charge(1, 999));
    h.showPossibleOrders(targets, {});
    expectMarks(shown(), {{0, kLightGreen, kNoShoot}, {1, kYellow, kCharge}});
    highlight.reset();
  }
}

TEST_F(HexHighlightTest, WithActionPointsTheCostPicksTheMoveFrame)
{
  makeMod();
  rebuildMod(R"({"set": {"hexterrains": [{"tilename": "open"}], "hillheight": 10, "actionPoints": true}})");
  ASSERT_TRUE(mod().usesActionPoints());
  highlight.emplace(*layer, mod(), *shaders, pulse, frames, positions, inGameUI);
  makeWorld(3, 2);
  highlight->setWorld(world.get());
  HexHighlight::TargetOrders targets;
  targets.emplace(0, moveTo(0, false, true, 0)); // the second flag no longer picks no-shoot
  targets.emplace(1, moveTo(1, false, true, 1));
  targets.emplace(2, moveTo(2, true, false, 3));
  highlight->showPossibleOrders(targets, {});
  // Until action-point art exists, moves of any cost show the normal frame.
  expectMarks(shown(), {{0, kWhite, kNormal}, {1, kWhite, kNormal}, {2, kLightGreen, kNormal}});
}

TEST_F(HexHighlightTest, SetsHiddenMarksAndMissingThings)
{
  HexHighlight& h = make();
  makeWorld(4, 3);
  // No world: nothing is shown.
  h.showHexes({1, 2});
  EXPECT_TRUE(shown().empty());
  h.setWorld(world.get());

  // Blue, black and red sets; a hex in two sets gets two marks; hexes off the map none.
  h.showHexSets({1, 5}, {5}, {2, 12, -1});
  expectMarks(
      shown(),
      {{1, {0, 0, 255}, kNormal}, {5, {0, 0, 255}, kNormal}, {5, {0, 0, 0}, kNormal}, {2, kRed, kNormal}});
  std::vector<const engine::Sprite*> before(h.marks().shown(MaskSprites::Plain).begin(),
                                            h.marks().shown(MaskSprites::Plain).end());

  // The next marks take the last hidden sprites first; nothing new is made.
  const std::size_t children = layer->readChildren().size();
  h.showHexes({7, 8});
  ASSERT_EQ(h.marks().shown(MaskSprites::Plain).size(), 2u);
  EXPECT_EQ(h.marks().shown(MaskSprites::Plain)[0], before[3]);
  EXPECT_EQ(h.marks().shown(MaskSprites::Plain)[1], before[2]);
  EXPECT_EQ(layer->readChildren().size(), children);
  EXPECT_FALSE(before[0]->readVisibility());
  EXPECT_FALSE(before[1]->readVisibility());

  h.clearWorld();
  EXPECT_TRUE(shown().empty());
  h.showHexes({1});
  EXPECT_TRUE(shown().empty()) << "no world after clearWorld";
}

// The layer is kept from one battle to the next, past the free pass between battles that drops every
// frame and texture nothing but the caches hold: it holds its frames, which stay in the cache and mark.
TEST_F(HexHighlightTest, TheLayerHoldsItsFramesThroughAPassThatDropsUnsharedFrames)
{
  HexHighlight& h = make();
  makeWorld(4, 3);
  h.setWorld(world.get());
  engine::SpriteFrame* normal = frameNamed(kNormal);
  engine::SpriteFrame* noShoot = frameNamed(kNoShoot);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(noShoot, nullptr);

  // As at the end of a displayed frame: the frames' own deferred releases are paid first.
  engine::DeferredReleasePoolStack::singleton()->readTopPool()->drain();
  engine::SpriteFrameCache::singleton()->dropUnsharedFrames();
  EXPECT_EQ(frameNamed(kNormal), normal);
  EXPECT_EQ(frameNamed(kNoShoot), noShoot);
  h.showHexes({1});
  expectMarks(shown(), {{1, {0, 0, 255}, kNormal}});
  EXPECT_EQ(h.marks().shown(MaskSprites::Plain)[0]->readTexture(), normal->readTexture());
}

TEST_F(HexHighlightTest, AMissingHeightTextureStopsConstruction)
{
  makeMod("Napoleonic", false);
  engine::FileUtils::shared()->assignSearchDirectories({std::string(testsupport::fixturesDir()) + "/"});
  try
  {
    HexHighlight h(*layer, mod(), *shaders, pulse, frames, positions, inGameUI);
    ADD_FAILURE() << "constructed without its height texture";
  }
  catch (const std::runtime_error& error)
  {
    EXPECT_STREQ(error.what(), "Missing texture core-ingame-alpha-height.png");
  }
}

TEST_F(HexHighlightTest, MarksOnSlopesUseTheirOwnHeightStateWithTheClipUniforms)
{
  HexHighlight& h = make();
  // A 3 x 3 map whose middle row is a hill of elevation 1; hex 4 is its centre, with lower
  // neighbours above and below.
  makeWorld(3, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0});
  h.setWorld(world.get());
  const staticmodel::Hex* slope = world->hexAt(4);
  ASSERT_TRUE(slope->hasLowerNeighbour());

  h.showHexes({0, 4, 1});
  ASSERT_EQ(h.marks().shown(MaskSprites::Plain).size(), 2u);
  ASSERT_EQ(h.marks().shown(MaskSprites::HeightClipped).size(), 1u);
  engine::Sprite* mark = h.marks().shown(MaskSprites::HeightClipped)[0];
  // Drawn one level lower than the hex's own height: K x 1 - K.
  EXPECT_EQ(mark->readPosition().x, layerPoint(4, 0.0f).x);
  EXPECT_EQ(mark->readPosition().y, layerPoint(4, 0.0f).y);
  engine::backend::ProgramState* state = mark->readProgramState();
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state, h.plainProgramState());
  for (engine::Sprite* plain : h.marks().shown(MaskSprites::Plain))
  {
    EXPECT_EQ(plain->readProgramState(), h.plainProgramState());
  }

  // The clip uniforms of the height frame of the hex's not-lower mask, centred under the mark frame.
  engine::SpriteFrame* markFrame = frameNamed(kNormal);
  engine::SpriteFrame* heightFrame = frameNamed("core-ingame-alpha-height/height" +
                                                std::string(slope->notLowerNeighbourMask() < 10 ? "0" : "") +
                                                std::to_string(slope->notLowerNeighbourMask()) + ".png");
  ASSERT_NE(heightFrame, nullptr);
  const float thW = static_cast<float>(markFrame->readTexture()->pixelWidth());
  const float thH = static_cast<float>(markFrame->readTexture()->pixelHeight());
  const float tzW = static_cast<float>(heightFrame->readTexture()->pixelWidth());
  const float tzH = static_cast<float>(heightFrame->readTexture()->pixelHeight());
  const engine::Box2F rc = heightFrame->rectInPixels;
  const engine::Box2F rh = markFrame->rectInPixels;
  const std::vector<float> scale = uniformValues(*state, "u_heightTextureScale", 2);
  EXPECT_FLOAT_EQ(scale[0], thW / tzW);
  EXPECT_FLOAT_EQ(scale[1], thH / tzH);
  const std::vector<float> offset = uniformValues(*state, "u_heightOffset", 2);
  EXPECT_FLOAT_EQ(offset[0], (rc.origin.x + (rc.size.width - rh.size.width) / 2 - rh.origin.x) / tzW);
  EXPECT_FLOAT_EQ(offset[1], (rc.origin.y + (rc.size.height - rh.size.height) / 2 - rh.origin.y) / tzH);
  EXPECT_FLOAT_EQ(uniformValues(*state, "u_heightScale", 1)[0],
                  mod().hillHeight() * mod().hexSize().height * mod().hexSideAngleSine() / thH);
  EXPECT_FLOAT_EQ(uniformValues(*state, "u_minimumY", 1)[0], (rc.origin.y + 1) / tzH);

  // The pulse reaches the plain marks' shared state and every height mark's own.
  pulse.value = 0.625f;
  h.updateOpacity();
  EXPECT_EQ(uniformValues(*state, "u_opacity", 1)[0], 0.625f);
  EXPECT_EQ(uniformValues(*h.plainProgramState(), "u_opacity", 1)[0], 0.625f);

  // A later flat mark never takes the hidden height sprite.
  h.showHexes({2, 6, 8});
  EXPECT_EQ(h.marks().shown(MaskSprites::HeightClipped).size(), 0u);
  ASSERT_EQ(h.marks().free(MaskSprites::HeightClipped).size(), 1u);
  EXPECT_EQ(h.marks().free(MaskSprites::HeightClipped)[0], mark);
  for (engine::Sprite* plain : h.marks().shown(MaskSprites::Plain))
  {
    EXPECT_NE(plain, mark);
  }
  // The next slope mark takes it back, state and all.
  h.showHexes({4});
  ASSERT_EQ(h.marks().shown(MaskSprites::HeightClipped).size(), 1u);
  EXPECT_EQ(h.marks().shown(MaskSprites::HeightClipped)[0], mark);
  EXPECT_EQ(mark->readProgramState(), state);
}

TEST_F(HexHighlightTest, MarksAreDrawnInTheirColourAtThePulsedOpacity)
{
  makeMod();
  // A hill step of a few pixels, so that the slope's clip shows within the mark.
  rebuildMod(R"({"set": {"hexterrains": [{"tilename": "open"}], "hillheight": 0.4}})");
  highlight.emplace(*layer, mod(), *shaders, pulse, frames, positions, inGameUI);
  HexHighlight& h = *highlight;
  makeWorld(4, 3, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0});
  h.setWorld(world.get());
  h.showHexSets({0, 5}, {}, {2});
  pulse.value = 1.0f;
  h.updateOpacity();
  const float originX = 60;
  const float originY = 50;
  const testsupport::Frame frame = draw(originX, originY, engine::Color4F(0.4f, 0.6f, 0.3f, 1.0f));
  ASSERT_EQ(frame.width, kWidth);
  testsupport::writePicture("hex-highlight", frame.pixels, frame.width, frame.height);
  auto pixelOf = [&](const engine::Sprite* s, float dx, float dy)
  {
    return std::pair{static_cast<int32_t>(originX + s->readPosition().x + dx),
                     kHeight - 1 - static_cast<int32_t>(originY + s->readPosition().y + dy)};
  };
  // The rim of a blue mark is blue; the middle of the red mark is tinted red; between, bare ground.
  const engine::Sprite* blue = h.marks().shown(MaskSprites::Plain)[0];
  const auto [rimX, rimY] = pixelOf(blue, 0, 26);
  const unsigned char* rim = frame.at(rimX, rimY);
  EXPECT_GT(rim[2], 200) << "rim of the blue mark";
  EXPECT_LT(rim[0], 40);
  const engine::Sprite* red = h.marks().shown(MaskSprites::Plain)[1];
  const auto [midX, midY] = pixelOf(red, 0, 0);
  const unsigned char* middle = frame.at(midX, midY);
  EXPECT_GT(middle[0], 150) << "middle of the red mark";
  EXPECT_LT(middle[1], 140);
  EXPECT_TRUE(colourIs(frame, 2, 2, {102, 153, 77}));
  // The corner of the red mark's frame lies outside its hex: bare ground, not a tinted rectangle.
  const auto [cornerX, cornerY] = pixelOf(red, -30, 25);
  EXPECT_TRUE(colourIs(frame, cornerX, cornerY, {102, 153, 77}));
  // The slope mark on hex 5 is drawn too.
  ASSERT_EQ(h.marks().shown(MaskSprites::HeightClipped).size(), 1u);
}

} // namespace
} // namespace gameui

// The shared pulse the marks take their opacity from: a wave between 0.4 and 1.0 of about 1.4 seconds.
TEST(PulseValueTest, ThePulseRunsBetweenItsBoundsAndResetsToFullStrength)
{
  gameui::PulseValue pulse;
  pulse.advance(0.35f);
  EXPECT_NEAR(pulse.value, 0.4f, 1e-4f) << "a quarter turn back from phase 0";
  float low = 1.0f;
  float high = 0.0f;
  for (int frame = 0; frame < 200; ++frame)
  {
    pulse.advance(1.0f / 60.0f);
    low = std::min(low, pulse.value);
    high = std::max(high, pulse.value);
    EXPECT_GE(pulse.phase, 0.0f);
    EXPECT_LT(pulse.phase, 6.2832f);
  }
  EXPECT_NEAR(low, 0.4f, 0.01f);
  EXPECT_NEAR(high, 1.0f, 0.01f);
  pulse.reset();
  EXPECT_EQ(pulse.value, 1.0f);
  EXPECT_FLOAT_EQ(pulse.phase, 1.5707964f);
  // A whole period later the value is back where it started.
  pulse.advance(6.283185307179586f / 4.488f);
  EXPECT_NEAR(pulse.value, 1.0f, 1e-3f);
}
