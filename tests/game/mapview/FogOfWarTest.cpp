// The fog of war layer: the fog mask of each hex and ring point from what the side sees, slope tiles
// with their clip uniforms, recycled tiles, and the animated fog's levels, near and far animations,
// jitter, border points and looping.
#include "game/mapview/FogOfWar.h"

#include "engine/render/backend/ProgramState.h"
#include "game/art/FrameAnimation.h"
#include "game/art/info/ArtInfo.h"
#include "game/staticmodel/BorderRing.h"
#include "game/staticmodel/Hex.h"
#include "game/systems/NonRuleRandom.h"
#include "tests/game/mapview/MapShaderSupport.h"
#include "tests/game/mapview/MapViewRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <rapidjson/document.h>

namespace gameui
{
namespace
{

using mapviewtest::colourIs;

// Index of "blocked" in the hexterrains list of makeAnimatedMod, counted from 0; reordering that
// list changes which terrain the tests put on the map.
constexpr int32_t kBlocked = 4;

// Builds the fog layer on the rig in a fixed order: first a mod, then make(), then a world passed
// to setWorld(). The helpers turn the placed sprites back into masks and positions, so the tests
// compare what is shown rather than how it was chosen.
class FogOfWarTest : public mapviewtest::MapViewRig
{
protected:
  // Undoes make() in reverse: the fog was built on the animation manager, and the manager on the
  // art information, so each goes before the thing it was given.
  void dropLayers() override
  {
    fog.reset();
    animations.reset();
    artInfo.reset();
  }

  // Needs a mod from makeMod() or makeAnimatedMod() beforehand, since the fog is constructed from
  // mod() and the shaders.
  FogOfWar& make()
  {
    // Art information already set up by writeAnimations() or by the test itself is kept; only a
    // test that did neither gets a default one here.
    if (!artInfo)
    {
      artInfo.emplace();
    }
    animations.emplace(*artInfo);
    animations->assignFrameCache(engine::SpriteFrameCache::singleton());
    fog.emplace(*layer, mod(), *shaders, frames, *animations, random);
    return *fog;
  }

  // The mask of the fog frame a tile shows; -1 for none of them.
  int32_t maskOf(const engine::Sprite* sprite)
  {
    // A mask has six bits, one per hex direction, hence 64 frames. They are told apart by trying
    // each in turn.
    for (int32_t m = 0; m < 64; ++m)
    {
      // Frame numbers have two digits: mask 7 is fow07.png, mask 55 is fow55.png.
      engine::SpriteFrame* frame = frameNamed("core-ingame-alpha-fow/fow" + std::string(m < 10 ? "0" : "") +
                                              std::to_string(m) + ".png");
      if (frame != nullptr && const_cast<engine::Sprite*>(sprite)->isShowingFrame(frame))
      {
        return m;
      }
    }
    return -1;
  }
  // Every shown tile, plain and clipped, by its layer position: (x, y) -> mask.
  std::map<std::pair<float, float>, int32_t> tilesByPosition()
  {
    // The keys are exact floats, so a lookup succeeds only if the expected position comes out bit
    // for bit the same; at() and atPoint() supply such keys.
    std::map<std::pair<float, float>, int32_t> tiles;
    for (auto kind : {MaskSprites::Plain, MaskSprites::HeightClipped})
    {
      for (const engine::Sprite* sprite : fog->tiles().shown(kind))
      {
        EXPECT_TRUE(sprite->readVisibility());
        // Two tiles at one position share one entry, and the later, clipped one wins. Checks on
        // the number of tiles therefore use tileCount() instead of the size of this map.
        tiles[{sprite->readPosition().x, sprite->readPosition().y}] = maskOf(sprite);
      }
    }
    return tiles;
  }
  std::size_t tileCount() const
  {
    return fog->tiles().shown(MaskSprites::Plain).size() +
           fog->tiles().shown(MaskSprites::HeightClipped).size();
  }
  std::pair<float, float> at(int32_t hex, float height = 0.0f) const
  {
    const engine::Vector2F p = layerPoint(hex, height);
    return {p.x, p.y};
  }
  // Gives the expected place of a ring point's tile. A slope tile sits one hill step below its
  // point: with a step of 10, elevation 1 gives 10 x 1 - 10 = 0, and elevation 0 gives -10.
  std::pair<float, float> atPoint(const staticmodel::RingPoint& point, bool slope) const
  {
    const float h =
        mod().hillHeight() * static_cast<float>(point.elevation()) - (slope ? mod().hillHeight() : 0.0f);
    const engine::Vector2F p =
        mapPointToLayer(point.position(), h, mod().hexSize(), mod().hexSideAngleSine());
    return {p.x, p.y};
  }

  // Animation sheets of the given frame counts in the test's own bundle, listed in its art information.
  void writeAnimations(const std::map<std::string, int>& counts)
  {
    // Collects the entries of the JSON object, for example "fogfar/": 4, "fognear/": 3. The
    // trailing slash belongs to the name, and the animations are looked up with it.
    std::string listed;
    for (const auto& [name, count] : counts)
    {
      listed += std::string(listed.empty() ? "" : ", ") + "\"" + name + "/\": " + std::to_string(count);
      std::string text =
          R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
      // Frames lie in one row, 26 pixels apart and 24 wide, which leaves a gap of 2. Frame 2 of
      // fognear is fognear/0002.png at x = 52.
      for (int k = 0; k < count; ++k)
      {
        char index[16];
        std::snprintf(index, sizeof index, "%04d", k);
        text += "<key>" + name + "/" + index + ".png</key><dict><key>frame</key><string>{{" +
                std::to_string(k * 26) +
                ",0},{24,24}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                "<key>sourceSize</key><string>{24,24}</string></dict>";
      }
      text += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
              "<key>textureFileName</key><string>page.png</string></dict></dict></plist>";
      const std::string plist = map->bundle().write("art/sd/" + name + "/" + name + ".plist", text);
      // Each sheet needs a real image behind the page.png it names, so an existing one is copied
      // next to it. What it depicts doesn't matter, as the tests using these sheets compare
      // frames, not pixels.
      std::filesystem::copy_file(std::string(testsupport::bundleDir()) + "/art/sd/general/general.png",
                                 std::filesystem::path(plist).parent_path() / "page.png",
                                 std::filesystem::copy_options::skip_existing);
    }
    const std::string info =
        map->bundle().write("data/artinfo.json", "{\"animations\": {" + listed + "}, \"substitutions\": {}}");
    // Going up twice from data/artinfo.json, past the file and its data directory, gives the root
    // of the test's bundle.
    const std::string root = std::filesystem::path(info).parent_path().parent_path().string();
    // Both bundles stay searchable: the sample's sheets are still needed for the static fog, the
    // test's own for the animations.
    engine::FileUtils::shared()->assignSearchDirectories(
        {std::string(testsupport::bundleDir()) + "/art/sd/", root + "/art/sd/", root + "/"});
    // Built only after the list is written and the search directories point to it; make() then
    // finds it set and leaves it alone.
    artInfo.emplace();
  }
  // The mod with the fog animations named (near: fognear, fogswirl; far: fogfar) on open maps.
  void makeAnimatedMod(bool withFar = true)
  {
    makeMod();
    // The terrain order matters to kBlocked. "fogmissing" is named here but gets no sheet below,
    // which gives the tests a name that can't be resolved.
    rebuildMod(
        std::string(
            R"({"set": {"hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
        {"tilename": "cliff"}, {"tilename": "blocked"}], "hillheight": 10,
        "fogOfWarAnimations": ["fognear", "fogswirl", "fogmissing"],
        "fogOfWarAnimationsFar": )") +
        (withFar ? R"(["fogfar"])" : "[]") + R"(, "animatedFogOfWarBaseTerrains": ["open"]}})");
    writeAnimations({{"fognear", 3}, {"fogswirl", 2}, {"fogfar", 4}});
  }

  art::Frames frames{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  // A fixed seed, so that the random choices of the fog start from the same state in each test.
  systems::NonRuleRandom random{5};
  // These three are declared in the order they depend on one another, so that even plain
  // destruction, which runs backwards, takes the fog first.
  std::optional<art::ArtInfo> artInfo;
  std::optional<art::FrameAnimationManager> animations;
  std::optional<FogOfWar> fog;
};

// Visibility by hex index, as update() takes it: allBut(12, {6}) is twelve entries, all true but
// the seventh. Hidden indices must lie in 0 to count - 1, because the writes are not
// range-checked.
std::vector<bool> allBut(int32_t count, std::set<int32_t> hidden)
{
  std::vector<bool> v(static_cast<std::size_t>(count), true);
  for (int32_t h : hidden)
  {
    v[static_cast<std::size_t>(h)] = false;
  }
  return v;
}

TEST_F(FogOfWarTest, AVisibleHexGetsAFringeTowardsItsHiddenNeighbour)
{
  makeMod();
  FogOfWar& f = make();
  makeWorld(4, 3);
  f.setWorld(world.get());
  EXPECT_FALSE(f.isAnimated());
  // Hex 5 (column 1, row 1) sees everything but its neighbour in direction 1, hex 6.
  const staticmodel::Hex* hex5 = world->hexAt(5);
  // The expected masks rest on this layout: indices run along rows of four, and direction 1 leads
  // from hex 5 to hex 6.
  ASSERT_EQ(hex5->getNeighbour(1), world->hexAt(6));
  f.update(allBut(12, {6}));
  const auto tiles = tilesByPosition();
  ASSERT_TRUE(tiles.count(at(5)));
  // A set bit stands for a direction that is in sight, so one hidden neighbour clears one bit: 63
  // - 8 = 55.
  EXPECT_EQ(tiles.at(at(5)), 55) << "all weights but 8";
  ASSERT_TRUE(tiles.count(at(6)));
  EXPECT_EQ(tiles.at(at(6)), 63) << "the hidden hex is fogged whole";
  // Every neighbour of hex 6 gets a fringe towards it; hexes apart from it get nothing.
  for (int32_t d = 0; d < 6; ++d)
  {
    const staticmodel::Hex* n = world->hexAt(6)->getNeighbour(d);
    // Hex 6 is in column 2 of row 1, away from the edges of the 4 x 3 map, so it has a neighbour
    // in all six directions.
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(tiles.count(at(n->getIndex()))) << "neighbour in direction " << d;
    // Seen from the neighbour, hex 6 lies in the opposite direction. Hex 5 is its neighbour in
    // direction 4, and (4 + 3) % 6 = 1, whose bit is 8: again 55.
    EXPECT_EQ(tiles.at(at(n->getIndex())), 63 - staticmodel::Hex::directionBit((d + 3) % 6));
  }
  EXPECT_FALSE(tiles.count(at(0)));
  EXPECT_FALSE(tiles.count(at(4)));
  // Black tiles at opacity 0.5 are what halves the brightness of the ground; the drawn result is
  // checked in StaticFogDarkensHiddenGroundByHalf.
  EXPECT_EQ(uniformValues(*f.plainProgramState(), "u_opacity", 1)[0], 0.5f);
  for (const engine::Sprite* tile : f.tiles().shown(MaskSprites::Plain))
  {
    EXPECT_EQ(tile->readColour().r, 0);
    EXPECT_EQ(tile->readColour().g, 0);
    EXPECT_EQ(tile->readColour().b, 0);
  }
}

TEST_F(FogOfWarTest, AFullyVisibleMapFogsOnlyTheRingTowardsMissingNeighbours)
{
  makeMod();
  FogOfWar& f = make();
  makeWorld(4, 3);
  f.setWorld(world.get());
  f.update(allBut(12, {}));
  const staticmodel::BorderRing& ring = world->hexEdgeGeometry();
  std::size_t ringPoints = 0;
  // The ring lies one step outside the map, so for 3 rows it runs from -1 to 3 and for 4 columns
  // from -1 to 4. Places without a point return null and add 0 to the count.
  for (int32_t r = -1; r <= 3; ++r)
  {
    ringPoints += (ring.left(r) != nullptr) + (ring.right(r) != nullptr);
  }
  for (int32_t c = -1; c <= 4; ++c)
  {
    ringPoints += (ring.top(c) != nullptr) + (ring.bottom(c) != nullptr);
  }
  // One fringe tile per ring point, none on the map.
  EXPECT_EQ(tileCount(), ringPoints);
  // A ring point below the map sees map hexes up-right and up-left (4, 2) and ring neighbours with
  // visible hexes right and left (8, 1); below it nothing: the fringe runs along the bottom.
  const staticmodel::RingPoint* below = ring.bottom(1);
  ASSERT_NE(below, nullptr);
  const auto tiles = tilesByPosition();
  // A ring point with a nonzero mask is expected one hill step lower, so the lookup has to choose
  // the same height as the tile.
  ASSERT_TRUE(tiles.count(atPoint(*below, below->mask() != 0)));
  // The sum is 15, that is 63 without 16 and 32, the bits of the two downward directions where
  // nothing lies.
  EXPECT_EQ(tiles.at(atPoint(*below, below->mask() != 0)), 4 + 2 + 8 + 1);
  // Ring tiles are clipped by the height program (their not-lower mask is not 0).
  EXPECT_EQ(f.tiles().shown(MaskSprites::HeightClipped).size(), ringPoints);

  // Hiding the whole map fogs every hex whole and every ring point whole.
  f.update(std::vector<bool>(12, false));
  // Hidden hexes now have tiles of their own, 12 of them, in addition to the ring's; the tiles of
  // the previous update are no longer counted as shown.
  EXPECT_EQ(tileCount(), 12 + ringPoints);
  for (const auto& [position, mask] : tilesByPosition())
  {
    EXPECT_EQ(mask, 63);
  }
}

TEST_F(FogOfWarTest, SlopeTilesAreClippedAndTilesAreReused)
{
  makeMod();
  FogOfWar& f = make();
  makeWorld(3, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0});
  f.setWorld(world.get());
  std::vector<bool> hidden(9, false);
  f.update(hidden);
  // The hill row's hexes have lower neighbours: each has a clipped tile of its own, placed one level
  // down.
  std::size_t clippedOnMap = 0;
  for (const engine::Sprite* tile : f.tiles().shown(MaskSprites::HeightClipped))
  {
    // Hex 4 has elevation 1, but its clipped tile sits one step lower, so it is found at height 0.
    if (tile->readPosition().x == at(4).first && tile->readPosition().y == at(4, 0.0f).second)
    {
      ++clippedOnMap;
      engine::backend::ProgramState* state = tile->readProgramState();
      ASSERT_NE(state, nullptr);
      // The clip uniforms depend on the hex's mask and frames, so a clipped tile can't share the
      // state of the plain ones.
      EXPECT_NE(state, f.plainProgramState());
      EXPECT_EQ(uniformValues(*state, "u_opacity", 1)[0], 0.5f);
      engine::SpriteFrame* fogFrame = frameNamed("core-ingame-alpha-fow/fow63.png");
      // One hill step as a fraction of the fog texture's height: the step is first turned into
      // layer units by the hex height and the angle's sine, then divided by the texture's pixel
      // height.
      EXPECT_FLOAT_EQ(uniformValues(*state, "u_heightScale", 1)[0],
                      mod().hillHeight() * mod().hexSize().height * mod().hexSideAngleSine() /
                          static_cast<float>(fogFrame->readTexture()->pixelHeight()));
    }
  }
  EXPECT_EQ(clippedOnMap, 1u);
  const std::size_t children = layer->readChildren().size();
  // A copy, because the next update() refills the list of shown tiles.
  const std::vector<engine::Sprite*> first = f.tiles().shown(MaskSprites::Plain);
  f.update(hidden);
  EXPECT_EQ(layer->readChildren().size(), children) << "a redraw makes no new tiles";
  std::vector<engine::Sprite*> second = f.tiles().shown(MaskSprites::Plain);
  // Hidden tiles are stacked and taken from the end, so a redraw of the same hexes uses them
  // backwards: a, b, c becomes c, b, a.
  std::reverse(second.begin(), second.end());
  EXPECT_EQ(second, first) << "the last hidden tile is taken first";
}

TEST_F(FogOfWarTest, AMissingTileFrameIsLoggedAndPlacesNothing)
{
  makeMod("Napoleonic", false);
  // With only the height sheet loaded, the lookup that fails is the one for the fog frame.
  frameCache().loadSheet("core-ingame-alpha-height.plist");
  FogOfWar& f = make();
  makeWorld(2, 2);
  f.setWorld(world.get());
  // Has to exist before update(), so that the warning falls within its lifetime.
  testsupport::LogLines log;
  f.update(std::vector<bool>(4, false));
  EXPECT_EQ(tileCount(), 0u);
  EXPECT_TRUE(log.warned("Missing tile core-ingame-alpha-fow/fow63.png"));
}

TEST_F(FogOfWarTest, AnimatedOnlyOnListedBaseTerrainsWithNearAnimationsAndNoSwitch)
{
  makeAnimatedMod();
  FogOfWar& f = make();
  // Unknown names are skipped, the rest kept in the mod's order.
  ASSERT_EQ(f.nearAnimations().size(), 2u);
  EXPECT_EQ(f.nearAnimations()[0]->name(), "fognear/");
  EXPECT_EQ(f.nearAnimations()[1]->name(), "fogswirl/");
  ASSERT_EQ(f.farAnimations().size(), 1u);
  struct Case
  {
    const char* base;
    bool suppress;
    bool animated;
  };
  // One case passes, and each of the others breaks one condition: the suppressing switch is on, or
  // the base terrain is not in the mod's list.
  for (const Case& c : {Case{"open", false, true}, Case{"open", true, false}, Case{"snow", false, false}})
  {
    SCOPED_TRACE(std::string(c.base) + (c.suppress ? " suppressed" : ""));
    makeTerrainWorld(3, 2, c.base, c.suppress);
    f.setWorld(world.get());
    EXPECT_EQ(f.isAnimated(), c.animated);
    // The next round replaces the world, so the fog lets go of this one first.
    f.clearWorld();
  }
  std::set<std::string> sheets;
  FogOfWar::collectSpriteSheets(sheets, mod());
  // The names come straight from the mod, each turned into name/name.plist without asking whether
  // the animation exists, so fogmissing is listed too. The far animation's sheet is not part of
  // this set.
  EXPECT_EQ(sheets, (std::set<std::string>{"core-ingame-alpha-height.plist", "core-ingame-alpha-fow.plist",
                                           "fognear/fognear.plist", "fogswirl/fogswirl.plist",
                                           "fogmissing/fogmissing.plist"}));
}

TEST_F(FogOfWarTest, AnimatedFogUsesNearAnimationsCloseToSightAndFarOnesWithJitterBeyond)
{
  makeAnimatedMod();
  FogOfWar& f = make();
  // One row of eight hexes; hex 7 is Blocked.
  makeTerrainWorld(8, 1, "open", false, {0, 0, 0, 0, 0, 0, 0, kBlocked});
  f.setWorld(world.get());
  ASSERT_TRUE(f.isAnimated());
  std::vector<bool> visibility(8, false);
  visibility[0] = true;

  f.update({true, false}); // the wrong length changes nothing
  EXPECT_TRUE(f.hexRecords().empty());

  f.update(visibility);
  ASSERT_EQ(f.hexRecords().size(), 8u);
  // A reference to the live records: the later updates are read through it, while states to
  // compare against are copied out first.
  const auto& records = f.hexRecords();
  // The level is the distance to the nearest seen hex up to 2; hexes three or more steps away all
  // have 100.
  const std::vector<int32_t> levels = {0, 1, 2, 100, 100, 100, 100, 100};
  const FogOfWar::AnimatedRecord first3 = records[3];
  for (int32_t i = 0; i < 8; ++i)
  {
    SCOPED_TRACE(i);
    const FogOfWar::AnimatedRecord& r = records[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.level, levels[static_cast<std::size_t>(i)]);
    EXPECT_GE(r.jitterX, -0.15f);
    EXPECT_LT(r.jitterX, 0.15f);
    EXPECT_GE(r.jitterY, -0.15f);
    EXPECT_LT(r.jitterY, 0.15f);
    if (i == 0 || i == 7)
    {
      // Seen, or Blocked: no fog sprite is made.
      EXPECT_EQ(r.sprite, nullptr);
      continue;
    }
    ASSERT_NE(r.sprite, nullptr);
    EXPECT_TRUE(r.sprite->readVisibility());
    const auto& list = i <= 2 ? f.nearAnimations() : f.farAnimations();
    EXPECT_NE(std::find(list.begin(), list.end(), r.animation), list.end());
    EXPECT_EQ(r.far, i > 2);
    // Each animation starts somewhere within its run, from 0 up to but not including its duration.
    EXPECT_GE(r.time, 0.0f);
    EXPECT_LT(r.time, r.animation->getDuration());
    EXPECT_EQ(r.sprite->readScaleX(), 2.0f);
    engine::Vector2F centre = world->hexAt(i)->getPosition();
    // Only far fog is shifted by the jitter; near fog sits exactly on the hex centre, although its
    // record holds a jitter too.
    if (i > 2)
    {
      centre.x += r.jitterX;
      centre.y += r.jitterY;
    }
    const engine::Vector2F expected =
        mapPointToLayer(centre, 0.0f, mod().hexSize(), mod().hexSideAngleSine());
    EXPECT_EQ(r.sprite->readPosition().x, expected.x);
    EXPECT_EQ(r.sprite->readPosition().y, expected.y);
    EXPECT_TRUE(r.sprite->isShowingFrame(r.animation->frameAtTime(r.time)));
  }

  // Seeing hex 2 as well brings hex 3 next to sight: it turns near, hex 1 is hidden from fog.
  visibility[2] = true;
  f.update(visibility);
  // A hex that comes into sight keeps its sprite and only hides it, which is why the count at the
  // end of this test still includes it.
  EXPECT_FALSE(records[2].sprite->readVisibility());
  EXPECT_EQ(records[3].level, 1);
  EXPECT_FALSE(records[3].far);
  EXPECT_NE(std::find(f.nearAnimations().begin(), f.nearAnimations().end(), records[3].animation),
            f.nearAnimations().end());
  EXPECT_EQ(records[3].sprite, first3.sprite) << "the sprite stays";
  // A far hex that stays far keeps its animation and time.
  const FogOfWar::AnimatedRecord before6 = records[6];
  f.update(visibility);
  EXPECT_EQ(records[6].animation, before6.animation);
  EXPECT_EQ(records[6].time, before6.time);

  // Advancing loops each shown animation.
  FogOfWar::AnimatedRecord& r5 = const_cast<FogOfWar::AnimatedRecord&>(records[5]);
  const float duration = r5.animation->getDuration();
  r5.time = duration - 0.01f;
  f.advanceAnimations(0.005f);
  EXPECT_FLOAT_EQ(r5.time, duration - 0.005f);
  f.advanceAnimations(0.02f);
  // The time passes the end by 0.015 and goes back to exactly 0; the excess is not carried over
  // into the next run.
  EXPECT_EQ(r5.time, 0.0f);
  EXPECT_TRUE(r5.sprite->isShowingFrame(r5.animation->frameAt(0)));

  // Leaving the world drops every animated sprite.
  const std::size_t children = layer->readChildren().size();
  // Hexes 1 to 6 own a sprite each, hex 2's hidden one included; hexes 0 and 7 never got one.
  // Border points count only where a sprite was made.
  const std::size_t animatedSprites = 6 + std::count_if(f.borderRecords().begin(), f.borderRecords().end(),
                                                        [](const auto& b) { return b.sprite != nullptr; });
  f.clearWorld();
  EXPECT_EQ(layer->readChildren().size(), children - animatedSprites);
  EXPECT_TRUE(f.hexRecords().empty());
  EXPECT_TRUE(f.borderRecords().empty());
}

TEST_F(FogOfWarTest, AnimatedBorderPointsAreFoggedAwayFromSight)
{
  makeAnimatedMod();
  FogOfWar& f = make();
  makeTerrainWorld(6, 2, "open", false);
  f.setWorld(world.get());
  // The side sees hex 0 only: ring points near it are clear, those far from it fogged.
  std::vector<bool> visibility(12, false);
  visibility[0] = true;
  f.update(visibility);
  // Four ring rows and eight ring columns with two records each: 8 + 16 = 24.
  ASSERT_EQ(f.borderRecords().size(), static_cast<std::size_t>((2 + 6) * 2 + 8));
  const staticmodel::BorderRing& ring = world->hexEdgeGeometry();
  // Records run per ring row left then right, then per ring column top then bottom.
  auto recordOfRight = [&](int32_t r)
  { return f.borderRecords()[static_cast<std::size_t>((r + 1) * 2 + 1)]; };
  auto recordOfBottom = [&](int32_t c)
  { return f.borderRecords()[static_cast<std::size_t>(2 * (2 + 2) + (c + 1) * 2 + 1)]; };
  // Below hex 0 a neighbour has level 0: clear. On the far right everything is far: fogged, with a far
  // animation, at the point plus its jitter.
  ASSERT_NE(ring.bottom(0), nullptr);
  // Clear can mean either that no sprite was ever made or that one exists but is hidden.
  EXPECT_TRUE(recordOfBottom(0).sprite == nullptr || !recordOfBottom(0).sprite->readVisibility());
  const FogOfWar::AnimatedRecord right = recordOfRight(0);
  ASSERT_NE(ring.right(0), nullptr);
  ASSERT_NE(right.sprite, nullptr);
  EXPECT_TRUE(right.sprite->readVisibility());
  EXPECT_EQ(right.animation, f.farAnimations()[0]);
  // The jitter is added in map coordinates, before the projection to the layer.
  const engine::Vector2F p(ring.right(0)->position().x + right.jitterX,
                           ring.right(0)->position().y + right.jitterY);
  const engine::Vector2F expected = mapPointToLayer(p, 0.0f, mod().hexSize(), mod().hexSideAngleSine());
  EXPECT_EQ(right.sprite->readPosition().x, expected.x);
  EXPECT_EQ(right.sprite->readPosition().y, expected.y);
}

TEST_F(FogOfWarTest, WithoutFarAnimationsBorderPointsStayClearAndFarHexesUseNearOnes)
{
  makeAnimatedMod(false);
  FogOfWar& f = make();
  makeTerrainWorld(6, 1, "open", false);
  f.setWorld(world.get());
  ASSERT_TRUE(f.isAnimated());
  std::vector<bool> visibility(6, false);
  visibility[0] = true;
  f.update(visibility);
  for (const auto& record : f.borderRecords())
  {
    // Border fog draws on the far animations alone, so with an empty far list no sprite is made,
    // even far from sight.
    EXPECT_EQ(record.sprite, nullptr);
  }
  // Hex 5 is five steps from the seen hex and would be far, but it falls back to a near animation
  // and is recorded as near.
  EXPECT_FALSE(f.hexRecords()[5].far);
  EXPECT_NE(f.hexRecords()[5].sprite, nullptr);
}

TEST_F(FogOfWarTest, StaticFogDarkensHiddenGroundByHalf)
{
  makeMod();
  rebuildMod(R"({"set": {"hexterrains": [{"tilename": "open"}], "hillheight": 0.4}})");
  frameCache().loadSheet("core-ingame-alpha-height.plist");
  frameCache().loadSheet("core-ingame-alpha-fow.plist");
  FogOfWar& f = make();
  makeWorld(5, 4, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0});
  f.setWorld(world.get());
  // The hidden hexes are the two right-hand columns of rows 1 to 3, which leaves the left side far
  // enough away to have no fringe.
  f.update(allBut(20, {8, 9, 13, 14, 18, 19}));
  const float originX = 70;
  const float originY = 50;
  const testsupport::Frame frame = draw(originX, originY, engine::Color4F(0.4f, 0.6f, 0.3f, 1.0f));
  ASSERT_EQ(frame.width, kWidth);
  testsupport::writePicture("fog-of-war", frame.pixels, frame.width, frame.height);
  auto pixel = [&](int32_t hex)
  {
    const auto [x, y] = at(hex);
    // Layer coordinates count up from the bottom, rows of the picture down from the top, so y is
    // flipped. The position is that of height 0, so the sampled hexes must be flat.
    return std::pair{static_cast<int32_t>(originX + x), kHeight - 1 - static_cast<int32_t>(originY + y)};
  };
  // A hidden hex's centre is the ground at half brightness; a seen hex far from the hidden ones bare.
  const auto [hx, hy] = pixel(14);
  // The ground 0.4, 0.6, 0.3 is 102, 153, 77 in bytes, and half of that is 51, 77, 38 after
  // rounding.
  EXPECT_TRUE(colourIs(frame, hx, hy, {51, 77, 38}));
  const auto [sx, sy] = pixel(5);
  EXPECT_TRUE(colourIs(frame, sx, sy, {102, 153, 77}));
}

TEST_F(FogOfWarTest, TheSampleModsFogArtResolves)
{
  makeMod();
  // The sample's own art information and art.
  engine::FileUtils::shared()->assignSearchDirectories(
      {std::string(testsupport::bundleDir()) + "/art/sd/", std::string(testsupport::bundleDir()) + "/"});
  artInfo.emplace();
  art::FrameAnimationManager sampleAnimations(*artInfo);
  sampleAnimations.assignFrameCache(engine::SpriteFrameCache::singleton());
  std::ifstream file(std::string(testsupport::bundleDir()) + "/data/mod.json");
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  rapidjson::Document sampleMod;
  sampleMod.Parse(text.c_str());
  ASSERT_FALSE(sampleMod.HasParseError());
  std::vector<std::string> sheets = {"core-ingame-alpha.plist", "core-ingame-alpha-height.plist",
                                     "core-ingame-alpha-fow.plist"};
  std::size_t named = 0;
  for (const char* key : {"fogOfWarAnimations", "fogOfWarAnimationsFar"})
  {
    // The member is tested before it is read, since RapidJSON's operator[] requires it to exist.
    ASSERT_TRUE(sampleMod.HasMember(key) && sampleMod[key].IsArray()) << key;
    for (const auto& name : sampleMod[key].GetArray())
    {
      SCOPED_TRACE(name.GetString());
      // The mod names an animation without the slash that its key in the art information ends
      // with.
      const art::FrameAnimation* animation = sampleAnimations.frameSet(std::string(name.GetString()) + "/");
      ASSERT_NE(animation, nullptr);
      EXPECT_GT(animation->frameCount(), 1u);
      // The frames found in the sheet must match the number the art information promises, so
      // neither can change alone.
      EXPECT_EQ(animation->frameCount(), artInfo->frameCount(std::string(name.GetString()) + "/"));
      sheets.push_back(std::string(name.GetString()) + "/" + name.GetString() + ".plist");
      ++named;
    }
  }
  EXPECT_GE(named, 2u);
  for (const std::string& sheet : sheets)
  {
    // An empty path means the file was not found in the search directories.
    EXPECT_FALSE(engine::FileUtils::shared()->resolveFullPath(sheet).empty()) << sheet;
  }
  frameCache().loadSheet("core-ingame-alpha-fow.plist");
  frameCache().loadSheet("core-ingame-alpha-height.plist");
  for (int32_t m = 0; m < 64; ++m)
  {
    const std::string digits = (m < 10 ? "0" : "") + std::to_string(m);
    EXPECT_NE(frameNamed("core-ingame-alpha-fow/fow" + digits + ".png"), nullptr) << m;
    EXPECT_NE(frameNamed("core-ingame-alpha-height/height" + digits + ".png"), nullptr) << m;
  }
}

TEST_F(FogOfWarTest, AnimatedFogIsDrawnAsHazeOverHiddenGround)
{
  makeMod();
  rebuildMod(R"({"set": {"hexterrains": [{"tilename": "open"}], "hillheight": 0.4,
      "fogOfWarAnimations": ["fogdrift", "fogswirl"], "fogOfWarAnimationsFar": ["fogfar"],
      "animatedFogOfWarBaseTerrains": ["open"]}})");
  artInfo.emplace(); // the sample's art information, with its fog animations
  FogOfWar& f = make();
  ASSERT_EQ(f.nearAnimations().size(), 2u);
  makeTerrainWorld(7, 5, "open", false);
  f.setWorld(world.get());
  ASSERT_TRUE(f.isAnimated());
  std::vector<bool> visibility(35, false);
  // On a map seven hexes wide these form the corner around hex 0; hex 34, sampled below, is the
  // opposite corner.
  for (int32_t seen : {0, 1, 7, 8, 14})
  {
    visibility[static_cast<std::size_t>(seen)] = true;
  }
  f.update(visibility);
  f.advanceAnimations(0.1f);
  const float originX = 50;
  const float originY = 40;
  const testsupport::Frame frame = draw(originX, originY, engine::Color4F(0.4f, 0.6f, 0.3f, 1.0f));
  ASSERT_EQ(frame.width, kWidth);
  testsupport::writePicture("fog-of-war-animated", frame.pixels, frame.width, frame.height);
  auto pixel = [&](int32_t hex)
  {
    const auto [x, y] = at(hex);
    return std::pair{static_cast<int32_t>(originX + x), kHeight - 1 - static_cast<int32_t>(originY + y)};
  };
  // Seen ground stays bare; somewhere over the far hidden corner the haze lightens the ground.
  const auto [sx, sy] = pixel(0);
  EXPECT_TRUE(colourIs(frame, sx, sy, {102, 153, 77}));
  int hazy = 0;
  const auto [fx, fy] = pixel(34);
  for (int dy = -12; dy <= 12; ++dy)
  {
    for (int dx = -12; dx <= 12; ++dx)
    {
      const unsigned char* p = frame.at(fx + dx, fy + dy);
      // Bare ground has red 102 and blue 77 and fails both limits, so a pixel counts only where
      // the haze has lightened it.
      hazy += p[0] > 115 && p[2] > 90 ? 1 : 0;
    }
  }
  // Out of 25 x 25 = 625 sampled pixels only a few need to be hazy, since jitter and the random
  // animation decide where the haze falls.
  EXPECT_GT(hazy, 20) << "haze over the far corner";
}

} // namespace
} // namespace gameui
