// The scores the computer player's filters give: minefields, areas, drop zones, control points,
// close and ranged attacks, cover, staying and unloading.

#include "game/ai/OrderFilters.h"
#include "game/ai/FilterSupport.h"
#include "game/ai/JoinAndUnloadFilters.h"
#include "game/ai/PositionFilters.h"
#include "game/components/AIComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/gamerules/AirMovementAbility.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/ai/AIRig.h"
#include "tests/game/ai/Candidates.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using aitest::ENEMY;
using aitest::G;
using aitest::SIDE;

using aitest::charge;
using aitest::fire;
using aitest::melee;
using aitest::morph;
using aitest::move;
using aitest::unload;

class Filters : public ::testing::Test
{
protected:
  // Both sides need a Side component: difficulty() writes through it, and playsWeakly answers
  // false for a side that has none.
  Filters()
  {
    rig.side(SIDE);
    rig.side(ENEMY);
  }
  // Calls scoreOrders directly on a list of zeros, the state a filter expects, so a test sees the
  // raw scores instead of the final choice. G marks a goal and is negative; 0 leaves a candidate
  // without preference.
  std::vector<float> scores(ai::OrderFilterNode& filter, const orders::PossibleOrderList& candidates,
                            uint32_t unit, int32_t side = SIDE)
  {
    std::vector<float> out(candidates.size(), 0.0f);
    filter.scoreOrders(candidates, out, unit, side, *rig.rules.world);
    return out;
  }
  int32_t hex(int32_t column, int32_t row) const { return rig.rules.at(column, row); }
  uint32_t plainUnit(int32_t at, uint32_t side = SIDE) { return rig.unit(at, side); }
  void difficulty(components::AIDifficulty level, int32_t side = SIDE)
  {
    // The side number doubles as the id of the entity that carries the Side component.
    rig.rules.get<components::SideComponent>(static_cast<uint32_t>(side), components::Side)->aiDifficulty =
        static_cast<uint32_t>(level);
  }
  uint32_t coverAt(int32_t at, components::TerrainCover soft, components::TerrainCover hard)
  {
    const uint32_t id = rig.rules.entityInHex(at);
    auto& cover = rig.rules.add<components::CoverComponent>(id);
    cover.softCover = soft;
    cover.hardCover = hard;
    return id;
  }
  aitest::AIRig rig;
  // The fixed seed makes the draws repeatable. gtest builds a new fixture for each test, so the
  // draws of one test do not shift those of another.
  ai::SeededDraws random{7};
};

TEST_F(Filters, MinefieldsAreEnteredOnlyWhenNothingElseIsLeft)
{
  rapidjson::Document document;
  document.Parse(R"({"minefield": 1})");
  const staticmodel::CloseWeaponSpec mines(document, "mines", "", "Mines");
  const int32_t here = hex(2, 2);
  const uint32_t unit = plainUnit(here);
  for (const int32_t at : {hex(3, 2), hex(1, 2)})
  {
    const uint32_t field = rig.rules.entityInHex(at);
    // The component keeps the address of the spec, so mines must stay alive while the filter
    // scores.
    rig.rules.add<components::CloseWeaponComponent>(field).spec = &mines;
  }
  const orders::PossibleOrderList candidates = {move(unit, hex(3, 2)), move(unit, hex(1, 2)),
                                                move(unit, hex(2, 1)), morph(unit), move(unit, here)};
  ai::AvoidEnteringMinefields filter(rig.rules.store, rig.rules.positions);
  // The filter marks what does not enter a mined hex instead of punishing what does: the mined
  // hexes keep 0, while the free hex, the morph and staying become goals. If no goal is left, the
  // mined moves are still there to choose from.
  EXPECT_EQ(scores(filter, candidates, unit), (std::vector<float>{0, 0, G, G, G}));

  const orders::PossibleOrderList cornered = {move(unit, hex(3, 2)), move(unit, hex(1, 2)), move(unit, here)};
  // Here staying is the one goal among three candidates, so it is chosen even though no next
  // filter is linked.
  const auto chosen = filter.chooseOrder(cornered, unit, SIDE, *rig.rules.world);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(ai::destinationOf(*chosen), here);
}

TEST_F(Filters, AvoidAreaHoldsBackOnlyUnitsOutsideIt)
{
  staticmodel::testing::WorldParts parts;
  parts.areas.emplace("swamp", staticmodel::Area("swamp", {2, 3}, 0));
  // The map is replaced before the units are placed, because the hex indexes below belong to the
  // 6x1 strip, where index and column are the same.
  rig.map(6, 1, {}, std::move(parts));
  const uint32_t outside = plainUnit(0);
  const uint32_t inside = plainUnit(2);
  for (const uint32_t unit : {outside, inside})
  {
    rig.rules.add<components::ObstructionComponent>(unit);
    rig.rules.add<components::AIComponent>(unit).avoidArea =
        z2d::utils::InternedString::internString("swamp");
  }
  ai::AvoidArea filter(rig.rules.store, rig.rules.positions);
  // For the unit on hex 0 the orders that keep out of hexes 2 and 3 are goals, including the morph
  // and staying; the move to hex 2 gets 0.
  EXPECT_EQ(scores(filter, {move(outside, 1), move(outside, 2), morph(outside), move(outside, 0)}, outside),
            (std::vector<float>{G, 0, G, G}));
  // A unit already on hex 2 gets 0 throughout, even for hex 4 outside the area, so this filter
  // neither holds it there nor drives it out.
  EXPECT_EQ(scores(filter, {move(inside, 3), move(inside, 4), move(inside, 2)}, inside),
            (std::vector<float>{0, 0, 0}));

  // A name the map lacks, or no AI component, scores nothing.
  rig.rules.get<components::AIComponent>(outside, components::AI)->avoidArea =
      z2d::utils::InternedString::internString("nowhere");
  EXPECT_EQ(scores(filter, {move(outside, 1), move(outside, 2)}, outside), (std::vector<float>{0, 0}));
}

TEST_F(Filters, ControlPointsScoringVictoryPointsAreGoals)
{
  const uint32_t unit = plainUnit(hex(0, 0));
  const uint32_t point = rig.rules.entityInHex(hex(2, 0));
  rig.rules.add<components::ControlPointComponent>(point);
  rig.rules.add<components::VictoryPointsComponent>(point);
  const uint32_t bare = rig.rules.entityInHex(hex(3, 0));
  rig.rules.add<components::ControlPointComponent>(bare);
  ai::OccupyControlPoint filter(rig.rules.store, rig.rules.positions);
  // The hex needs both components: hex 3 has a control point without victory points and scores 0
  // like the plain hex 1.
  EXPECT_EQ(scores(filter, {move(unit, hex(2, 0)), move(unit, hex(3, 0)), move(unit, hex(1, 0))}, unit),
            (std::vector<float>{G, 0, 0}));

  gamerules::AirMovementAbility air(rig.rules.positions, rig.rules.store);
  // With the air ability the same move to the same point drops from G to 0, so flying units are
  // not sent to occupy it.
  rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->movementAbility = &air;
  EXPECT_EQ(scores(filter, {move(unit, hex(2, 0))}, unit), (std::vector<float>{0}));
}

struct CloseCase
{
  const char* what;
  components::AIDifficulty level;
  bool fanatic;
  uint32_t strength;
  // Each pair is the expected enemy loss, then our own. The test turns the first pair into a melee
  // and later pairs into charges.
  std::vector<std::pair<float, float>> estimates; // melee first, charges after
  // One entry longer than estimates, because the test appends a move that must stay at 0.
  std::vector<float> expected;
};

TEST_F(Filters, CloseAttackWeighsTheEnemyLossesAgainstOurOwn)
{
  // Among acceptable attacks the higher enemy loss wins, not the better ratio: {3, 2} beats {2, 1}
  // although 1.5 is below 2. A ratio of 1 is refused and 1.5 accepted, unless the unit is fanatic.
  // At strength 2 an own loss of 2 is already too much. Casual play picks {2, 1}, since {0.1, 4}
  // fails on its ratio and 3 is the stronger attack.
  const std::vector<CloseCase> cases = {
      {"the higher enemy loss wins", components::AIDifficulty::Hard, false, 10, {{3, 2}, {2, 1}}, {G, 0, 0}},
      {"a loss above our strength is refused",
       components::AIDifficulty::Hard,
       false,
       2,
       {{3, 2}, {2, 1}},
       {0, G, 0}},
      {"a poor ratio is refused", components::AIDifficulty::Hard, false, 10, {{2, 2}, {0.5f, 4}}, {0, 0, 0}},
      {"a fanatic accepts a poor ratio",
       components::AIDifficulty::Hard,
       true,
       10,
       {{2, 2}, {0.5f, 4}},
       {G, 0, 0}},
      {"negligible estimates are skipped", components::AIDifficulty::Hard, true, 10, {{0, 0}}, {0, 0}},
      {"casual play takes the weakest acceptable attack",
       components::AIDifficulty::Casual,
       false,
       10,
       {{3, 2}, {2, 1}, {0.1f, 4}},
       {0, G, 0, 0}},
  };
  for (const CloseCase& c : cases)
  {
    // The unit is built anew for each case and destroyed at the end of the loop, so a fanatic flag
    // or strength from one case cannot reach the next.
    const uint32_t unit = plainUnit(hex(1, 1));
    rig.rules.add<components::HitPointsComponent>(unit).current = c.strength;
    if (c.fanatic)
    {
      rig.rules.add<components::AncientDefenceComponent>(unit).fanatic = 1;
    }
    difficulty(c.level);
    orders::PossibleOrderList candidates;
    for (std::size_t i = 0; i < c.estimates.size(); ++i)
    {
      const auto [enemy, own] = c.estimates[i];
      candidates.push_back(i == 0 ? melee(unit, 50, enemy, own) : charge(unit, 50, enemy, own));
    }
    candidates.push_back(move(unit, hex(1, 1)));
    ai::CloseAttack filter(rig.rules.store, *rig.rules.mod, random);
    EXPECT_EQ(scores(filter, candidates, unit), c.expected) << c.what;
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Destroyed);
  }
}

TEST_F(Filters, CloseAttackMayPreferACheapGoodShotUnderActionPoints)
{
  difficulty(components::AIDifficulty::Hard);
  const uint32_t unit = plainUnit(hex(1, 1));
  const orders::PossibleOrderList candidates = {fire(unit, 50, 0.8f), melee(unit, 51, 3, 1)};
  int shots = 0;
  int melees = 0;
  // The choice between shot and melee is drawn at random, so many rounds are needed. As one of the
  // two is chosen in each round, the two lower bounds together keep both counts between 61 and 139
  // of 200.
  for (int i = 0; i < 200; ++i)
  {
    ai::CloseAttack filter(rig.rules.store, *rig.rules.mod, random);
    const std::vector<float> s = scores(filter, candidates, unit);
    shots += s[0] < 0 ? 1 : 0;
    melees += s[1] < 0 ? 1 : 0;
    EXPECT_NE(s[0] < 0, s[1] < 0) << "exactly one choice";
  }
  EXPECT_GT(shots, 60);
  EXPECT_GT(melees, 60);

  // A feeble shot never wins over the melee.
  ai::CloseAttack filter(rig.rules.store, *rig.rules.mod, random);
  // 0.8 was good enough to compete with the melee, 0.5 is not, so the melee is the goal here.
  EXPECT_EQ(scores(filter, {fire(unit, 50, 0.5f), melee(unit, 51, 3, 1)}, unit), (std::vector<float>{0, G}));
}

TEST_F(Filters, RangedAttackTakesTheBestShotOrTheWorstInWeakPlay)
{
  const uint32_t unit = plainUnit(hex(1, 1));
  const orders::PossibleOrderList candidates = {fire(unit, 50, 0.4f), fire(unit, 51, 0.9f),
                                                fire(unit, 52, 0.2f), fire(unit, 53, 0.2f),
                                                move(unit, hex(1, 1))};
  difficulty(components::AIDifficulty::Hard);
  ai::RangedAttack filter(rig.rules.store, random);
  // Hard play takes the highest effect, 0.9 at position 1. The move is no shot and stays at 0.
  EXPECT_EQ(scores(filter, candidates, unit), (std::vector<float>{0, G, 0, 0, 0}));
  EXPECT_EQ(scores(filter, {fire(unit, 50, 0.0f), fire(unit, 51, 0.0f)}, unit), (std::vector<float>{0, 0}))
      << "shots without effect are not chosen";
  difficulty(components::AIDifficulty::Casual);
  // Casual play takes the lowest effect. Two shots share 0.2, and the earlier one at position 2
  // becomes the goal, so a tie yields one goal, not two.
  EXPECT_EQ(scores(filter, candidates, unit), (std::vector<float>{0, 0, G, 0, 0}));
}

TEST_F(Filters, StandardPlayIsWeakAboutOneTimeInTen)
{
  difficulty(components::AIDifficulty::Standard);
  int weak = 0;
  for (int i = 0; i < 2000; ++i)
  {
    weak += ai::playsWeakly(rig.rules.store, SIDE, random) ? 1 : 0;
  }
  // One in ten of 2000 draws is 200. The standard deviation is about 13, so the band of 60 to
  // either side leaves more than four deviations for chance.
  EXPECT_GT(weak, 140);
  EXPECT_LT(weak, 260);
  difficulty(components::AIDifficulty::Hard);
  EXPECT_FALSE(ai::playsWeakly(rig.rules.store, SIDE, random));
  EXPECT_FALSE(ai::playsWeakly(rig.rules.store, 77, random)) << "no Side component";
}

TEST_F(Filters, HoldDefensivePositionKeepsToAtLeastAsMuchCover)
{
  using components::TerrainCover;
  rig.map(6, 3, {{}, {0, 0, 0, rulestest::sideText({{0, 1}})}, {0, 0, 0, rulestest::sideText({{3, 2}})}});
  // The two hexes have opposite covers, partial soft with full hard and full soft with no hard, so
  // the results show which value a unit reads.
  coverAt(4, TerrainCover::Partial, TerrainCover::Full);
  coverAt(5, TerrainCover::Full, TerrainCover::None);

  // A unit in the open, without walls, holds nothing.
  const uint32_t open = plainUnit(3);
  rig.rules.add<components::NapoleonicDefenceComponent>(open);
  ai::HoldDefensivePosition filter(rig.rules.positions, rig.rules.store);
  // The unit's own hex decides first: it offers no cover, so even the walled hex 1 is no goal.
  EXPECT_EQ(scores(filter, {move(open, 1), move(open, 3)}, open), (std::vector<float>{0, 0}));

  // Behind a wall (cover 2): walls and full soft cover qualify, partial does not, staying does.
  const uint32_t walled = plainUnit(1);
  rig.rules.add<components::NapoleonicDefenceComponent>(walled);
  // Hex 4 fails because its soft cover is partial, less than the unit has now; its full hard cover
  // does not count for this unit. The morph gets 0 although the unit would stay where it is.
  EXPECT_EQ(scores(filter,
                   {move(walled, 2), move(walled, 4), move(walled, 5), move(walled, 0), morph(walled),
                    move(walled, 1)},
                   walled),
            (std::vector<float>{G, 0, G, 0, 0, G}));

  // An armoured unit reads hard cover.
  const uint32_t tank = plainUnit(4);
  rig.rules.add<components::TankDefenceComponent>(tank).armoured = true;
  // The same two hexes now score the other way round: hex 5 has no hard cover and fails, while the
  // tank's own hex 4 qualifies through its full hard cover.
  EXPECT_EQ(scores(filter, {move(tank, 5), move(tank, 1), move(tank, 4)}, tank),
            (std::vector<float>{0, G, G}));
  EXPECT_TRUE(ai::isInDefensivePosition(tank, rig.rules.positions, rig.rules.store, *rig.rules.world));
  EXPECT_FALSE(ai::isInDefensivePosition(open, rig.rules.positions, rig.rules.store, *rig.rules.world));

  // Without a defence component nothing counts.
  const uint32_t bare = plainUnit(2);
  // The unit stands on a hex with a wall, so the missing defence component alone explains the
  // zeros and the false below.
  EXPECT_EQ(scores(filter, {move(bare, 1), move(bare, 2)}, bare), (std::vector<float>{0, 0}));
  EXPECT_FALSE(ai::isInDefensivePosition(bare, rig.rules.positions, rig.rules.store, *rig.rules.world));
}

TEST_F(Filters, EnterDefensivePositionSeeksTerrainOrCoverElsewhere)
{
  using components::TerrainCover;
  rig.map(6, 1, {{}, {0, aitest::WOODS, 0, ""}, {}, {}, {0, aitest::WOODS, 0, ""}});
  coverAt(2, TerrainCover::None, TerrainCover::Partial);
  const uint32_t infantry = plainUnit(4);
  rig.rules.add<components::TankDefenceComponent>(infantry);
  ai::EnterDefensivePosition filter(rig.rules.store, rig.rules.positions);
  const orders::PossibleOrderList candidates = {move(infantry, 1), move(infantry, 2), move(infantry, 3),
                                                morph(infantry), move(infantry, 4)};
  EXPECT_EQ(scores(filter, candidates, infantry), (std::vector<float>{G, 0, 0, 0, 0}))
      << "soft cover: the woods only; staying in the woods is no goal";

  rig.rules.get<components::TankDefenceComponent>(infantry, components::TankDefence)->armoured = true;
  // Once armoured, the unit reads hard cover, and the partial hard cover on hex 2 is enough for a
  // goal; the woods on hex 1 count as before.
  EXPECT_EQ(scores(filter, candidates, infantry), (std::vector<float>{G, G, 0, 0, 0}));

  const uint32_t noTank = plainUnit(0);
  EXPECT_EQ(scores(filter, {move(noTank, 1)}, noTank), (std::vector<float>{0}));
}

TEST_F(Filters, StayInSamePlacePrefersStayingThenTheShortestMove)
{
  const int32_t here = hex(2, 2);
  const uint32_t unit = plainUnit(here);
  ai::StayInSamePlace filter(rig.rules.store);
  // A move scores 100000 less its distance: 1 hex gives 99999, 2 hexes 99998. These are positive,
  // so staying wins as the goal, and without it the shortest move has the highest score.
  EXPECT_EQ(
      scores(filter, {move(unit, hex(3, 2)), move(unit, hex(4, 2)), morph(unit), move(unit, here)}, unit),
      (std::vector<float>{99999, 99998, 0, G}));
  rig.rules.get<components::PositionComponent>(unit, components::Position)->position = {-900, -900, 0};
  // A unit off the map has no hex to measure from, so its move gets 0.
  EXPECT_EQ(scores(filter, {move(unit, hex(3, 2))}, unit), (std::vector<float>{0}));
}

TEST_F(Filters, UnloadEndsAChainWithTheUnloadWhenThereIsOne)
{
  const uint32_t unit = plainUnit(hex(1, 1));
  ai::Unload filter;
  const auto out = unload(unit);
  // The unload stands in the middle, so neither a first nor a last rule would find it; it must be
  // looked for.
  EXPECT_EQ(
      filter.chooseOrder({move(unit, hex(2, 1)), out, move(unit, hex(1, 1))}, unit, SIDE, *rig.rules.world),
      out);
  const auto stay = move(unit, hex(1, 1));
  EXPECT_EQ(filter.chooseOrder({move(unit, hex(2, 1)), stay, morph(unit)}, unit, SIDE, *rig.rules.world),
            stay);
}

// A look that sends no order takes its draws back: after a rewind the source gives again what it gave
// after the mark, whether it was reseeded since or not.
TEST(RewindableDraws, ARewindGivesTheDrawsAfterTheMarkAgain)
{
  ai::RewindableDraws draws(std::make_unique<ai::SeededDraws>(1));
  // The reseed comes after construction with seed 1, so a rewind has to replay from seed 99. The
  // draw after it puts the mark at a place other than the start.
  draws.seed(99);
  draws.next();
  const uint64_t mark = draws.mark();
  // Braces evaluate their elements from left to right, so the three draws are stored in the order
  // they were made.
  const std::vector<uint32_t> first{draws.next(), draws.next(), draws.next()};
  draws.rewind(mark);
  EXPECT_EQ((std::vector<uint32_t>{draws.next(), draws.next(), draws.next()}), first);
  // A mark is not used up by a rewind and can be returned to again. The last check shows that one
  // draw moves the mark on by exactly 1.
  draws.rewind(mark);
  EXPECT_EQ(draws.next(), first[0]);
  EXPECT_EQ(draws.mark(), mark + 1);
}

} // namespace
