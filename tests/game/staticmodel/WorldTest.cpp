// The scenario map built from hex records: linking, addressing, hex-side terrain, neighbour masks,
// static item terrain, areas, deployments and the border ring.
#include "game/staticmodel/World.h"

#include "engine/foundation/Base64Utils.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/BorderRing.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <utility>

namespace staticmodel
{
namespace
{

using ::testing::ElementsAre;
using testing::HexValues;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::makeElevationWorld;
using testing::makeWorld;
using testing::MapMod;
using testing::sideText;
using testing::WorldParts;

// These ids belong to three separate tables: OPEN, WATER and BLOCKED are primary terrains,
// LIGHT_WOODS and ROCKS secondary terrains, and STREAM is a hex-side type. They are all plain
// int32_t, so the compiler will not notice an id used with the wrong table.
constexpr int32_t OPEN = 0;
constexpr int32_t WATER = 2;
constexpr int32_t BLOCKED = 4;
constexpr int32_t LIGHT_WOODS = 1;
constexpr int32_t ROCKS = 5;
constexpr int32_t STREAM = 3;

// Fills in just the name and the secondary terrain. A StaticItem keeps a pointer to its spec, so
// the returned value must be stored in a variable that outlives the world using it.
StaticItemSpec itemSpec(const std::string& name, SecondaryHexTerrainType terrain)
{
  return StaticItemSpec(false, false, false, 0, 0, 0, name, "", "", "", terrain);
}

// Turns a missing hex into -1, the same marker that the expected tables and
// HexGrid::neighbourIndex use for "no neighbour", so links can be compared as plain numbers.
int32_t indexOf(const Hex* hex)
{
  return hex != nullptr ? hex->getIndex() : -1;
}

TEST(WorldTest, OneByOneMapHasOneHexWithoutNeighbours)
{
  MapMod map;
  const auto world = makeElevationWorld(map.mod(), 1, 1, {3});
  EXPECT_EQ(world->hexCount(), 1);
  EXPECT_EQ(world->highestElevation(), 3);
  const Hex* hex = world->hexAt(0);
  ASSERT_NE(hex, nullptr);
  for (int32_t d = 0; d < 6; ++d)
  {
    EXPECT_EQ(hex->getNeighbour(d), nullptr) << d;
  }
  EXPECT_EQ(hex->distanceTo(hex), 0);
  // A hex is not its own neighbour, so the answer is -1 although the distance to itself is a valid
  // 0.
  EXPECT_EQ(hex->directionOfNeighbour(hex), -1);
  EXPECT_EQ(world->hexAt(-1), nullptr);
  EXPECT_EQ(world->hexAt(1), nullptr);
  EXPECT_EQ(world->hexAtPoint(0.0f, 0.0f), hex);
  // Columns are about 1.15 apart, so x = 3 lies well outside the single hex.
  EXPECT_EQ(world->hexAtPoint(3.0f, 0.0f), nullptr);
  // The height plays no part in the search: z = 50 still finds the hex at x = 0, y = 0.
  EXPECT_EQ(world->hexAtPosition(engine::Vector3F(0.0f, 0.0f, 50.0f)), hex);
}

TEST(WorldTest, LinksNeighboursClockwiseFromUpRightWithOddRowsShiftedLeft)
{
  MapMod map;
  const auto world = makeWorld(map.mod(), 3, 3);
  // Index -> the six neighbour indices, directions 0-5.
  const std::vector<std::pair<int32_t, std::array<int32_t, 6>>> cases = {
      {0, {4, 1, -1, -1, -1, 3}}, // even row 0: neighbour 0 is the next column of the row above
      {1, {5, 2, -1, -1, 0, 4}},
      {3, {6, 4, 0, -1, -1, -1}}, // odd row 1: neighbour 0 is the same column of the row above
      {4, {7, 5, 1, 0, 3, 6}},
      {8, {-1, -1, -1, 5, 7, -1}},
  };
  for (const auto& [index, expected] : cases)
  {
    // Indices run row by row, so hex 4 is column 1 of row 1. Its entry reads clockwise: 7 up
    // right, 5 right, 1 down right, 0 down left, 3 left and 6 up left, where "up" means a higher
    // row number.
    const Hex* hex = world->hexAt(index);
    for (int32_t d = 0; d < 6; ++d)
    {
      EXPECT_EQ(indexOf(hex->getNeighbour(d)), expected[static_cast<std::size_t>(d)])
          << index << " dir " << d;
    }
  }
  // Every link agrees with the grid, points back across the opposite side, and knows its direction.
  for (int32_t i = 0; i < world->hexCount(); ++i)
  {
    const Hex* hex = world->hexAt(i);
    EXPECT_EQ(hex->getIndex(), i);
    EXPECT_EQ(hex->getColumn(), i % 3);
    EXPECT_EQ(hex->getRow(), i / 3);
    for (int32_t d = 0; d < 6; ++d)
    {
      const Hex* n = hex->getNeighbour(d);
      // Compares the linked pointers with the grid's own arithmetic, which covers the hexes that
      // the table above leaves out.
      EXPECT_EQ(indexOf(n), world->gridGeometry().neighbourIndex(i, d)) << i << " dir " << d;
      if (n != nullptr)
      {
        // Opposite sides are three apart: leaving through side 4 means arriving through side (4 +
        // 3) % 6 = 1.
        EXPECT_EQ(n->getNeighbour((d + 3) % 6), hex);
        EXPECT_EQ(hex->directionOfNeighbour(n), d);
        EXPECT_EQ(hex->directionTo(n), d);
        EXPECT_EQ(hex->distanceTo(n), 1);
      }
    }
    // Directions outside 0 to 5 give null and do not wrap around.
    EXPECT_EQ(hex->getNeighbour(-1), nullptr);
    EXPECT_EQ(hex->getNeighbour(6), nullptr);
  }
  EXPECT_EQ(world->hexAt(0)->directionTo(nullptr), -1);
}

// Compares distanceTo with a search that walks the neighbour links, for each pair of hexes on a 5
// by 4 map. The height of four rows brings in both the even and the odd row offsets.
TEST(WorldTest, DistanceIsTheFewestStepsBetweenHexes)
{
  MapMod map;
  const auto world = makeWorld(map.mod(), 5, 4);
  for (int32_t start = 0; start < world->hexCount(); ++start)
  {
    // Breadth-first steps over the neighbour links.
    std::vector<int32_t> steps(static_cast<std::size_t>(world->hexCount()), -1);
    std::deque<const Hex*> open{world->hexAt(start)};
    steps[static_cast<std::size_t>(start)] = 0;
    while (!open.empty())
    {
      const Hex* hex = open.front();
      open.pop_front();
      for (int32_t d = 0; d < 6; ++d)
      {
        const Hex* n = hex->getNeighbour(d);
        // A step count of -1 marks a hex that has not been reached. The queue hands out hexes in
        // order of distance, so the first count written is the smallest, and the check keeps a hex
        // from being queued twice.
        if (n != nullptr && steps[static_cast<std::size_t>(n->getIndex())] < 0)
        {
          steps[static_cast<std::size_t>(n->getIndex())] =
              steps[static_cast<std::size_t>(hex->getIndex())] + 1;
          open.push_back(n);
        }
      }
    }
    for (int32_t other = 0; other < world->hexCount(); ++other)
    {
      EXPECT_EQ(world->hexAt(start)->distanceTo(world->hexAt(other)), steps[static_cast<std::size_t>(other)])
          << start << " -> " << other;
    }
  }
  // A missing hex counts as column 0, row 0.
  EXPECT_EQ(world->hexAt(13)->distanceTo(nullptr), world->hexAt(13)->distanceTo(world->hexAt(0)));
}

TEST(WorldTest, HexCentresFollowTheGridAndCarryTheGroundHeight)
{
  MapMod map;
  // The two values of 2 are at indices 5 and 6, which on a map four columns wide are columns 1 and
  // 2 of row 1.
  const auto world = makeElevationWorld(map.mod(), 4, 3, {0, 0, 0, 0, 0, 2, 2, 0});
  EXPECT_EQ(world->highestElevation(), 2);
  const engine::Vector2F odd = World::hexCentre(2, 1);
  // Odd rows sit half a column to the left, so column 2 of row 1 is at 1.5 column widths: 1.5 *
  // 1.1547005 = 1.732. Rows are exactly 1 apart.
  EXPECT_FLOAT_EQ(odd.x, 3.0f * 1.1547005f / 2.0f);
  EXPECT_FLOAT_EQ(odd.y, 1.0f);
  for (int32_t i = 0; i < world->hexCount(); ++i)
  {
    const Hex* hex = world->hexAt(i);
    const engine::Vector2F centre = World::hexCentre(i % 4, i / 4);
    // Compared exactly, not approximately: the static World::hexCentre and the grid must produce
    // the same float, or lookups by position could disagree near a border.
    EXPECT_EQ(centre.x, world->gridGeometry().hexCentre(i).x);
    EXPECT_EQ(centre.y, world->gridGeometry().hexCentre(i).y);
    EXPECT_EQ(hex->getPosition().x, centre.x);
    EXPECT_EQ(world->hexAtPoint(centre), hex);
    EXPECT_EQ(hex->positionRef().z, world->elevationModel().heightAt(centre.x, centre.y));
  }
  // Hex 5 has elevation 2 and its centre lies at z = 20, so one elevation level is 10 units of
  // height.
  EXPECT_FLOAT_EQ(world->hexAt(5)->positionRef().z, 20.0f);
  EXPECT_FLOAT_EQ(world->hexAt(0)->positionRef().z, 0.0f);
}

TEST(WorldTest, DecodesHexSideTerrainLeastSignificantBitFirst)
{
  MapMod map;
  LogCapture log;
  // "Qgg=" is the bytes 0x42 0x08: bits 1, 6 and 11, so with two types per side the flags
  // [0][1], [3][0] and [5][1].
  Hex hex(map.mod().hexTerrains().spec(OPEN), nullptr, 0, 0, 2, "Qgg=", engine::Vector2F(), 0, 0, 0);
  std::vector<std::pair<int32_t, int32_t>> set;
  for (int32_t side = 0; side < 6; ++side)
  {
    // Goes through 12 types although the hex was given two, so a flag that landed outside the
    // stated types would show up in the result.
    for (int32_t type = 0; type < 12; ++type)
    {
      if (hex.hasSideTerrain(side, type))
      {
        set.emplace_back(side, type);
      }
    }
  }
  // With two types per side, bit n belongs to side n / 2 and type n % 2: bit 1 is (0, 1), bit 6 is
  // (3, 0) and bit 11 is (5, 1).
  EXPECT_THAT(set, ElementsAre(std::pair(0, 1), std::pair(3, 0), std::pair(5, 1)));
  EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(WorldTest, HexSideTerrainNeedsWholeValidData)
{
  MapMod map;
  // flagsSet counts the set flags over six sides and 12 types; a null warning means that the log
  // must stay empty.
  struct Case
  {
    int32_t typeCount;
    const char* text;
    int32_t flagsSet;
    const char* warning;
  };
  // Six sides need 6 * typeCount bits. For 12 types that is 72 bits or 9 bytes, which is 12 base64
  // characters; the second case decodes to 8 bytes and sets no flag at all, not even those it has
  // data for. For 4 types, 24 bits fit exactly into the 3 bytes of "////". Empty text and a type
  // count of 0 are accepted quietly.
  const Case cases[] = {
      {12, "////////////", 72, nullptr}, // 9 bytes hold all 72 flags
      {12, "//////////8=", 0,
       "Hex: Not enough bytes of hex side terrain type data were provided for the stated number of hex side "
       "terrain types."},
      {4, "////", 24, nullptr}, // types from 4 to 11 stay clear
      {3, "Q===", 0, "hex: invalid hex side terrain data"},
      {12, "", 0, nullptr},
      {0, "////", 0, nullptr},
      // Far longer than a map writes (decoded off the stack); the bytes past the 72 flags are ignored.
      {12, "////////////////////////////////////////////////////////////////////////////////////////////////",
       72, nullptr},
      // As long and broken: 89 characters leave two bits missing before the padding.
      {5, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA===", 0,
       "hex: invalid hex side terrain data"},
  };
  for (const Case& c : cases)
  {
    // A new capture per case keeps the warning of one case out of the next.
    LogCapture log;
    Hex hex(map.mod().hexTerrains().spec(OPEN), nullptr, 0, 0, c.typeCount, c.text, engine::Vector2F(), 0, 0,
            0);
    int32_t count = 0;
    for (int32_t side = 0; side < 6; ++side)
    {
      for (int32_t type = 0; type < 12; ++type)
      {
        count += hex.hasSideTerrain(side, type) ? 1 : 0;
      }
    }
    EXPECT_EQ(count, c.flagsSet) << c.typeCount << " " << c.text;
    if (c.warning != nullptr)
    {
      EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.text;
    }
    else
    {
      EXPECT_THAT(log.warnings(), IsEmpty()) << c.text;
    }
  }
  Hex full(map.mod().hexTerrains().spec(OPEN), nullptr, 0, 0, 12, "////////////", engine::Vector2F(), 0, 0,
           0);
  EXPECT_FALSE(full.hasSideTerrain(6, 0));
  EXPECT_FALSE(full.hasSideTerrain(-1, 0));
  EXPECT_FALSE(full.hasSideTerrain(0, 12));
  // Mind the argument order: hasSideTerrainTowards takes the type first and the side second, the
  // reverse of hasSideTerrain. These two calls therefore test type 12 and side 6, both just past
  // the end.
  EXPECT_FALSE(full.hasSideTerrainTowards(12, 0));
  EXPECT_FALSE(full.hasSideTerrainTowards(0, 6));
}

TEST(WorldTest, BorderTerrainCountsWhenOnlyTheNeighbourCarriesIt)
{
  MapMod map;
  std::vector<HexValues> values(9);
  // Hex 5 lies in direction 1 of hex 4; its side 4 faces hex 4.
  values[5].sides = sideText(12, {{4, STREAM}});
  const auto world = makeWorld(map.mod(), 3, 3, values);
  const Hex* centre = world->hexAt(4);
  const Hex* east = world->hexAt(5);
  // hasSideTerrain and hasSideTerrainOnAnySide look at the hex's own flags, so the stream stored
  // on hex 5 does not show here. The "towards" calls below also ask the hex across the side.
  EXPECT_FALSE(centre->hasSideTerrain(1, STREAM));
  EXPECT_FALSE(centre->hasSideTerrainOnAnySide(STREAM));
  EXPECT_TRUE(centre->hasSideTerrainTowards(STREAM, 1));
  EXPECT_TRUE(centre->hasSideTerrainTowardsUnchecked(STREAM, 1));
  EXPECT_FALSE(centre->hasSideTerrainTowards(STREAM, 0));
  EXPECT_FALSE(centre->hasSideTerrainTowards(STREAM + 1, 1));
  EXPECT_TRUE(east->hasSideTerrain(4, STREAM));
  EXPECT_TRUE(east->hasSideTerrainTowards(STREAM, 4));
  EXPECT_TRUE(east->hasSideTerrainOnAnySide(STREAM));
  // Side masks use the weights of Hex::directionBit, where direction 4 has the value 1; a plain
  // shift by the side would give 16.
  EXPECT_EQ(east->sideTerrainMask(STREAM), 1);
  // The mask too is built from the hex's own flags, so the shared border counts for hex 5 and not
  // for hex 4.
  EXPECT_EQ(centre->sideTerrainMask(STREAM), 0);
}

// The path search reads the hex-side flags as bit sets made when the world links its hexes, and the
// facing towards each neighbour as worked out then; both must say what the flags and the geometry say.
TEST(WorldTest, SideTypeSetsAndNeighbourFacingsAgreeWithTheFlagsAndTheGeometry)
{
  MapMod map;
  constexpr int32_t COLUMNS = 7;
  constexpr int32_t ROWS = 6;
  std::vector<HexValues> values(COLUMNS * ROWS);
  // A fixed seed gives the same flags on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (HexValues& value : values)
  {
    std::vector<std::pair<int32_t, int32_t>> flags;
    for (int32_t side = 0; side < 6; ++side)
    {
      for (int32_t type = 0; type < 12; ++type)
      {
        seed = seed * 1103515245u + 12345u;
        // Unsigned arithmetic wraps around by definition, which the generator relies on. Its low
        // bits repeat after short cycles, so they are shifted away before about one flag in seven
        // is set.
        if ((seed >> 16) % 7 == 0)
        {
          flags.emplace_back(side, type);
        }
      }
    }
    value.sides = sideText(12, flags);
  }
  const auto world = makeWorld(map.mod(), COLUMNS, ROWS, values);
  int32_t towardsOnlyByNeighbour = 0;
  for (int32_t index = 0; index < world->hexCount(); ++index)
  {
    const Hex& hex = *world->hexAt(index);
    for (int32_t type = 0; type < 12; ++type)
    {
      bool anySide = false;
      for (int32_t side = 0; side < 6; ++side)
      {
        const Hex* across = hex.getNeighbour(side);
        const bool own = hex.hasSideTerrain(side, type);
        const bool theirs = across != nullptr && across->hasSideTerrain((side + 3) % 6, type);
        anySide = anySide || own;
        // Counts the borders whose flag is stored on the far hex alone. The check after the loops
        // requires at least one, since without them the test could not tell "towards" from the
        // hex's own flags.
        towardsOnlyByNeighbour += !own && theirs ? 1 : 0;
        EXPECT_EQ(hex.hasSideTerrainTowards(type, side), own || theirs)
            << index << " " << side << " " << type;
        // In these sets bit n stands for type n, unweighted, unlike the direction masks.
        EXPECT_EQ(((hex.sideTypesTowards(side) >> type) & 1u) != 0, own || theirs) << index;
      }
      EXPECT_EQ(hex.hasSideTerrainOnAnySide(type), anySide) << index << " " << type;
      EXPECT_EQ(((hex.sideTypesOnAnySide() >> type) & 1u) != 0, anySide) << index << " " << type;
    }
    // A side outside 0 to 5 gives the empty set.
    EXPECT_EQ(hex.sideTypesTowards(-1), 0);
    EXPECT_EQ(hex.sideTypesTowards(6), 0);
    for (int32_t side = 0; side < 6; ++side)
    {
      const Hex* across = hex.getNeighbour(side);
      EXPECT_EQ(hex.facingOfNeighbour(side), across != nullptr ? hex.directionTo(across) : -1) << index;
      // On the regular grid the facing towards a neighbour equals the side it is linked on. Hexes
      // placed off the grid, as in the next test, can break that equality.
      EXPECT_EQ(hex.facingOfNeighbour(side), across != nullptr ? side : -1) << index;
    }
  }
  EXPECT_GT(towardsOnlyByNeighbour, 0);
}

// The facings towards neighbours are worked out once at linking; they must be exactly the
// geometry's, far from the origin where the centres round coarsely, and for hexes placed off the
// grid, whose neighbours may lie near or across a facing's border.
TEST(WorldTest, NeighbourFacingsAreTheGeometrysOnLargeMapsAndOffTheGrid)
{
  MapMod map;
  // The ASSERT leaves just this lambda at the first mismatch, so a wrong facing gives one message
  // and not thousands, and the test then carries on with its next world.
  const auto expectGeometrysFacings = [](const World& world)
  {
    for (int32_t index = 0; index < world.hexCount(); ++index)
    {
      const Hex& hex = *world.hexAt(index);
      for (int32_t side = 0; side < 6; ++side)
      {
        const Hex* across = hex.getNeighbour(side);
        ASSERT_EQ(hex.facingOfNeighbour(side), across != nullptr ? hex.directionTo(across) : -1)
            << index << " " << side;
      }
    }
  };
  // 300 columns of about 1.15 put the far hexes near x = 346, where a float has fewer digits left
  // for the fraction than close to the origin.
  expectGeometrysFacings(*makeWorld(map.mod(), 300, 220));

  constexpr int32_t COLUMNS = 12;
  constexpr int32_t ROWS = 10;
  // This world is put together by hand, because its hexes need centres that differ from those the
  // grid works out.
  auto grid = std::make_unique<gamerules::HexGrid>(COLUMNS, ROWS);
  World::HexList hexes;
  uint32_t seed = 777;
  int32_t displaced = 0;
  for (int32_t i = 0; i < COLUMNS * ROWS; ++i)
  {
    engine::Vector2F centre = grid->hexCentre(i);
    // Every other hex is pushed up to 0.6 of a step off its place, so that some neighbours sit
    // just inside or outside a sector's middle and some in another sector.
    if (i % 2 == 1)
    {
      seed = seed * 1103515245u + 12345u;
      // The remainder runs from 0 to 1200, so dividing by 1000 and subtracting 0.6 gives a shift
      // from -0.6 to 0.6. The seed moves on before y is drawn, so the two shifts differ.
      centre.x += static_cast<float>((seed >> 8) % 1201u) / 1000.0f - 0.6f;
      seed = seed * 1103515245u + 12345u;
      centre.y += static_cast<float>((seed >> 8) % 1201u) / 1000.0f - 0.6f;
      ++displaced;
    }
    // Index, column and row stay those of the grid while the centre is shifted. Links follow the
    // grid and facings follow the centres, which is how the two can come apart.
    hexes.push_back(std::make_unique<Hex>(map.mod().hexTerrains().spec(OPEN),
                                          map.mod().secondaryHexTerrains().spec(0), 0, 0, 12, "", centre, i,
                                          i % COLUMNS, i / COLUMNS));
  }
  // Grid and hexes are moved into the world, so from here on they can be reached through offGrid
  // alone.
  const World offGrid(std::move(grid), std::move(hexes), {}, map.mod(), "test.json", {}, nullptr, true, {},
                      false, {});
  expectGeometrysFacings(offGrid);
  int32_t elsewhere = 0;
  for (int32_t index = 0; index < offGrid.hexCount(); ++index)
  {
    for (int32_t side = 0; side < 6; ++side)
    {
      const int32_t facing = offGrid.hexAt(index)->facingOfNeighbour(side);
      // Counts neighbours whose facing differs from the side they are linked on; a missing
      // neighbour has the facing -1 and is left out.
      elsewhere += facing >= 0 && facing != side ? 1 : 0;
    }
  }
  EXPECT_GT(displaced, 0);
  // The displacements reach across sector borders, so the conversion itself was needed.
  EXPECT_GT(elsewhere, 0);
}

TEST(WorldTest, NeighbourMasksWeighDirectionsForTheMapDrawing)
{
  // The bit position is (direction + 2) % 6: direction 0 gives bit 2, which is 4, and direction 4
  // wraps around to bit 0, which is 1. Masks must be built and read with directionBit, not with a
  // plain shift.
  EXPECT_THAT((std::vector<int32_t>{Hex::directionBit(0), Hex::directionBit(1), Hex::directionBit(2),
                                    Hex::directionBit(3), Hex::directionBit(4), Hex::directionBit(5)}),
              ElementsAre(4, 8, 16, 32, 1, 2));
  MapMod map;
  std::vector<HexValues> values(9);
  for (HexValues& v : values)
  {
    v.elevation = 1;
  }
  // The values are primary terrain, secondary terrain, elevation and side text. Hex 4 is the
  // centre under test, and its neighbours in directions 0 to 5 are 7, 5, 1, 0, 3 and 6.
  values[4] = {WATER, LIGHT_WOODS, 1, ""};
  values[7] = {BLOCKED, 0, 2, ""};   // direction 0 of hex 4: higher, Blocked
  values[5] = {WATER, 0, 0, ""};     // direction 1: lower
  values[1].secondary = LIGHT_WOODS; // direction 2
  values[0].secondary = ROCKS;       // direction 3
  const auto world = makeWorld(map.mod(), 3, 3, values);
  const Hex* centre = world->hexAt(4);
  // 63 has all six direction bits set, and 8 belongs to direction 1, where hex 5 is lower. The
  // higher hex 7 and the four neighbours of equal height count as not lower.
  EXPECT_EQ(centre->notLowerNeighbourMask(), 63 - 8);
  EXPECT_TRUE(centre->hasLowerNeighbour());
  // 16 is direction 2, where hex 1 has the same woods. The rocks on hex 0 are a different terrain
  // and the remaining neighbours carry none.
  EXPECT_EQ(centre->sameSecondaryTerrainMask(), 16);
  // A Blocked neighbour joins a Water hex; Water does not join a Blocked one.
  EXPECT_EQ(centre->sameTerrainMask(), 4 | 8);
  // 32 is direction 3, which leads from hex 7 back to hex 4. The rule is one-sided, so the two
  // hexes can disagree about their common border.
  EXPECT_EQ(world->hexAt(7)->sameTerrainMask() & 32, 0);
  // At the corner the missing neighbours (directions 2, 3 and 4) always count.
  const Hex* corner = world->hexAt(0);
  // Hex 0 has rocks and none of its real neighbours do, so just the three missing directions
  // remain: 16, 32 and 1.
  EXPECT_EQ(corner->sameSecondaryTerrainMask(), 16 | 32 | 1);
  EXPECT_EQ(corner->notLowerNeighbourMask(), 63);
  // Off the map counts as not lower, so an edge hex on level ground has no lower neighbour.
  EXPECT_FALSE(corner->hasLowerNeighbour());
}

TEST(WorldTest, StaticItemsStampTheirSecondaryTerrainOntoBareHexes)
{
  MapMod map;
  // The items below point at these specs. Declared before the world, they are destroyed after it.
  const StaticItemSpec rocks = itemSpec("boulders", SecondaryHexTerrainType::Rocks);
  const StaticItemSpec woods = itemSpec("copse", SecondaryHexTerrainType::LightWoods);
  const StaticItemSpec statue = itemSpec("statue", SecondaryHexTerrainType::None);
  std::vector<HexValues> values(4);
  values[1].secondary = LIGHT_WOODS;
  values[2].secondary = LIGHT_WOODS;
  WorldParts parts;
  const engine::Vector2F c0 = World::hexCentre(0, 0);
  const engine::Vector2F c1 = World::hexCentre(1, 0);
  const engine::Vector2F c2 = World::hexCentre(0, 1);
  const engine::Vector2F c3 = World::hexCentre(1, 1);
  // One item per outcome: hex 0 is bare and takes the rocks, hex 1 already has woods and keeps
  // them, hex 2 is given the woods it has, and the statue brings no terrain. The last item lies
  // outside the 2 by 2 map.
  parts.staticItems = {StaticItem(&rocks, c0.x, c0.y, 0.0f), StaticItem(&rocks, c1.x, c1.y, 0.0f),
                       StaticItem(&woods, c2.x, c2.y, 0.0f), StaticItem(&statue, c3.x, c3.y, 0.0f),
                       StaticItem(&rocks, 40.0f, 40.0f, 0.0f)};
  // Started before makeWorld because the terrain is stamped, and the conflict logged, while the
  // world is being built.
  LogCapture log;
  const auto world = makeWorld(map.mod(), 2, 2, values, std::move(parts));
  // The item off the map is still counted and kept; it merely has no hex to change.
  EXPECT_EQ(world->staticItemCount(), 5);
  EXPECT_EQ(world->staticItemAt(1).spec(), &rocks);
  EXPECT_EQ(world->staticItemAt(1).position().x, c1.x);
  EXPECT_EQ(world->hexAt(0)->getSecondaryTerrainId(), ROCKS);
  // The id and the spec pointer have to change together, or callers would see different terrains
  // depending on which one they read.
  EXPECT_EQ(world->hexAt(0)->getSecondaryTerrain(), map.mod().secondaryHexTerrains().spec(ROCKS));
  EXPECT_EQ(world->hexAt(1)->getSecondaryTerrainId(), LIGHT_WOODS);
  EXPECT_EQ(world->hexAt(2)->getSecondaryTerrainId(), LIGHT_WOODS);
  EXPECT_EQ(world->hexAt(3)->getSecondaryTerrainId(), 0);
  // Only the Rocks on the woods complain; the same terrain twice and the item off the map are quiet.
  EXPECT_THAT(log.warnings(),
              ElementsAre("Tried to put a StaticItem with secondary hex terrain type 'Rocks' on a hex "
                          "with secondary hex terrain type 'LightWoods'"));
}

TEST(WorldTest, OverlappingStaticItemTerrainIsQuietInTheSpaceAndModernEras)
{
  for (const char* era : {"Space", "Modern"})
  {
    MapMod map(era);
    const StaticItemSpec rocks = itemSpec("boulders", SecondaryHexTerrainType::Rocks);
    WorldParts parts;
    parts.staticItems = {StaticItem(&rocks, 0.0f, 0.0f, 0.0f)};
    LogCapture log;
    const auto world = makeWorld(map.mod(), 1, 1, {HexValues{OPEN, LIGHT_WOODS, 0, ""}}, std::move(parts));
    // The era changes the warning and not the result: the woods already on the hex stay, as in the
    // test above.
    EXPECT_EQ(world->hexAt(0)->getSecondaryTerrainId(), LIGHT_WOODS) << era;
    EXPECT_THAT(log.warnings(), IsEmpty()) << era;
  }
}

TEST(WorldTest, FindsAreasAndDeploymentsByName)
{
  MapMod map;
  WorldParts parts;
  parts.areas.emplace("north", Area("north", {0, 1, 2}, 0));
  parts.areas.emplace("always-visible-1", Area("always-visible-1", {2, 3}, 1));
  // Inserted as 3, 1, 7, while the searches below return ascending ids, so the result does not
  // follow the order of insertion.
  parts.deployments[3] = Deployment{3, "left-flank", engine::Vector3F(1, 2, 0), engine::Vector2F(1, 0), 0};
  parts.deployments[1] = Deployment{1, "left", engine::Vector3F(), engine::Vector2F(0, 1), 1};
  parts.deployments[7] = Deployment{7, "left", engine::Vector3F(), engine::Vector2F(0, 1), 0};
  // The highest bit is set, which makes the stored number negative (-2147483647). It has to come
  // back unchanged and distinct from -1, the answer for an unknown name.
  parts.deploymentFlags["left"] = static_cast<int32_t>(0x80000001u);
  const auto world = makeWorld(map.mod(), 2, 2, {}, std::move(parts));

  ASSERT_NE(world->findArea("north"), nullptr);
  EXPECT_EQ(world->findArea("north")->ordinal(), 0);
  // Area names are case-sensitive.
  EXPECT_EQ(world->findArea("North"), nullptr);
  std::vector<const Area*> found;
  world->areasContaining(2, found);
  ASSERT_EQ(found.size(), 2u);
  // "always-visible-1" sorts before "north" although its ordinal is 1 and that of "north" is 0, so
  // ordinals do not decide the order.
  EXPECT_EQ(found[0]->name(), "always-visible-1"); // in the order of the area map
  EXPECT_EQ(found[1]->name(), "north");
  found.clear();
  world->areasContaining(3, found);
  EXPECT_EQ(found.size(), 1u);
  found.clear();
  world->areasNamed("north", found);
  EXPECT_EQ(found.size(), 1u);

  auto ids = [](const std::vector<const Deployment*>& list)
  {
    std::vector<int32_t> out;
    for (const Deployment* d : list)
    {
      out.push_back(d->id);
    }
    return out;
  };
  // Empty text is contained in any name, so this lists the three deployments.
  EXPECT_THAT(ids(world->findDeploymentsContaining("")), ElementsAre(1, 3, 7));
  EXPECT_THAT(ids(world->findDeploymentsContaining("flank")), ElementsAre(3));
  // Here the whole name and the last field must both match: deployment 1 has the value 1 there,
  // and "left-flank" merely begins with the text, which leaves 7.
  EXPECT_THAT(ids(world->findDeployments("left", 0)), ElementsAre(7));
  EXPECT_THAT(ids(world->findDeployments("left", 2)), IsEmpty());
  EXPECT_EQ(world->deploymentFlag("left"), static_cast<int32_t>(0x80000001));
  EXPECT_EQ(world->deploymentFlag("right"), -1);
}

TEST(WorldTest, BorderRingSurroundsTheMapWithCornersOnlyInTheSideLists)
{
  MapMod map;
  // Hex 0 is a Blocked hill; hex 1 beside it is open ground.
  const auto world = makeWorld(map.mod(), 2, 2, {HexValues{BLOCKED, 0, 2, ""}, HexValues{OPEN, 0, 0, ""}});
  // The ring is owned by the world, and the points it returns are compared by address below.
  const BorderRing& ring = world->hexEdgeGeometry();

  // The top-left corner pseudo-hex is kept by the left list only.
  ASSERT_NE(ring.left(2), nullptr);
  // Column -1 is the corner. The top list answers null for it, so code that walks both lists does
  // not meet the same point twice.
  EXPECT_EQ(ring.top(-1), nullptr);
  EXPECT_EQ(ring.left(2)->position().x, World::hexCentre(-1, 2).x);
  EXPECT_EQ(ring.left(2)->position().y, 2.0f);

  // Below hex 0 alone: only a Blocked neighbour, so no point.
  EXPECT_EQ(ring.bottom(0), nullptr);
  // Below between the two: the Blocked hill counts for the elevation.
  const RingPoint* below = ring.bottom(1);
  // The row below the map is odd and shifted left, so its column 1 touches hex 0 in direction 5
  // and hex 1 in direction 0. One neighbour that is not Blocked is enough for a point to exist.
  ASSERT_NE(below, nullptr);
  // The higher of the two neighbours decides: 2 from the hill against 0 from the open hex.
  EXPECT_EQ(below->elevation(), 2);
  EXPECT_EQ(below->mask() & Hex::directionBit(0), 0) << "towards the lower open hex";
  const int32_t notLower =
      Hex::directionBit(5) | Hex::directionBit(2) | Hex::directionBit(3) | Hex::directionBit(4);
  // Checks the four listed bits, 2 + 16 + 32 + 1 = 51, and leaves direction 1 out of the
  // comparison.
  EXPECT_EQ(below->mask() & notLower, notLower) << "the hill, points off the ring and an equal ring point";
  EXPECT_TRUE(below->hasMask());

  EXPECT_EQ(ring.pointAt(below->position()), below);
  // The lower ring row lies at y = -1, so y = -3 is beyond it.
  EXPECT_EQ(ring.pointAt(engine::Vector2F(0.577f, -3.0f)), nullptr);
  EXPECT_EQ(ring.pointAt(World::hexCentre(1, 1)), nullptr) << "a map hex is no ring point";
  // Positions past the ends of a list give null: the left list of this two-row map has its top
  // corner at row 2, and the top list is asked for a column left of the corner.
  EXPECT_EQ(ring.left(5), nullptr);
  EXPECT_EQ(ring.top(-2), nullptr);
}

} // namespace
} // namespace staticmodel
