#include "game/armies/ComputerArmyChoice.h"
#include "game/armies/ArmySpecChoice.h"
#include "tests/game/armies/ArmiesTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{

using armiestest::states;

using armiestest::ArmyData;

// Hands out the given numbers in order, then 0.
struct ScriptedDraws
{
  uint32_t operator()()
  {
    ++used;
    if (values.empty())
    {
      return 0;
    }
    const uint32_t value = values.front();
    values.pop_front();
    return value;
  }
  std::deque<uint32_t> values;
  int used = 0;
};

class ComputerArmyChoiceTest : public ::testing::Test
{
protected:
  ComputerArmyChoiceTest()
  {
    data.side("fr", "France");
    for (int points : {3, 4, 5})
    {
      data.unit("u" + std::to_string(points), points);
      data.entityGroup("g" + std::to_string(points),
                       R"({"entities": [{"blueprint": "u)" + std::to_string(points) + R"("}]})");
    }
    // A compulsory 3, then an or-chain of 4 and 5, then two free 4s.
    data.spec("era/mix", R"("side": "fr", "groups": [
        {"name": "A", "entities": "g3", "nonOptional": true},
        {"name": "B", "entities": "g4", "orNext": true},
        {"name": "C", "entities": "g5"},
        {"name": "D", "entities": "g4"},
        {"name": "E", "entities": "g4"}])");
    data.spec("era/fixed", R"("side": "fr", "groups": [
        {"entities": "g3", "nonOptional": true}, {"entities": "g4", "nonOptional": true}])");
  }

  ArmyData data;
};

TEST_F(ComputerArmyChoiceTest, TakesSlotsFromTheDrawnStartUntilNothingMoreFits)
{
  const armies::ArmySpec* spec = data.specs.getSpec("era/mix");
  ASSERT_NE(spec, nullptr);
  // Candidates B C D E. Draw 6: start at 6 mod 4 = 2 (D) -> taken, 7 points. Then B C E, draw 4:
  // start 1 (C) -> taken, 12. Then B E, draw 1: start E -> 16 > 15 refused; B replaces C in their
  // or-chain for 11, taken. Then E alone, draw 0: 15, taken. No candidate is left.
  ScriptedDraws draws{{6, 4, 1, 0, 0}};
  const auto army = armies::makeComputerArmyChoice(*spec, 15, std::ref(draws));
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->name(), "Temporary AI choice");
  EXPECT_EQ(army->maxPointsSize(), 15);
  EXPECT_EQ(states(*army), (std::vector<int32_t>{1, 1, 0, 1, 1}));
  EXPECT_EQ(army->totalCost(), 15);
  EXPECT_EQ(draws.used, 4);

  // The same draws give the same army.
  ScriptedDraws again{{6, 4, 1, 0, 0}};
  EXPECT_EQ(states(*armies::makeComputerArmyChoice(*spec, 15, std::ref(again))), states(*army));
}

TEST_F(ComputerArmyChoiceTest, CompulsorySlotsOnlyOrATightLimitDrawLittleOrNothing)
{
  ScriptedDraws none;
  const auto fixed = armies::makeComputerArmyChoice(*data.specs.getSpec("era/fixed"), 50, std::ref(none));
  EXPECT_EQ(states(*fixed), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(none.used, 0);

  ScriptedDraws one{{3}};
  const auto tight = armies::makeComputerArmyChoice(*data.specs.getSpec("era/mix"), 3, std::ref(one));
  EXPECT_EQ(states(*tight), (std::vector<int32_t>{1, 0, 0, 0, 0}));
  EXPECT_EQ(one.used, 1);
}

} // namespace
