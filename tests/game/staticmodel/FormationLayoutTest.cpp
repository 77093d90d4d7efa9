/*
 * Layouts are looked up by name through FormationLayoutManager, which reads
 * data/formations/<name>.json from a temporary bundle on the first request. Each test writes its
 * files first, then checks the figures, the fallbacks for absent values, or the null and the
 * warning that a bad file gives. A layout that was read is kept and handed out again, while a
 * failed one is tried afresh on the next request.
 */
#include "game/staticmodel/FormationLayout.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::TempBundle;

TEST(FormationLayoutManager, ReadsFiguresAndNames)
{
  LogCapture log;
  TempBundle bundle;
  // The figures differ in which optional keys they leave out: the first has no facing, the second
  // no combat flags, the third no ranged flag and a facing of 0.
  bundle.write("data/formations/line.json", R"({"basename": "fusilier", "figures": [
    {"pos": [-1, 0, 0], "rangedcombat": true, "closecombat": true},
    {"pos": [1, 0.5, 0.25], "facing": 1.5707964},
    {"pos": [0, -1, 0], "closecombat": true, "facing": 0}]})");
  FormationLayoutManager layouts;
  const FormationLayout* line = layouts.layoutByName("line");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->name(), "line");
  EXPECT_EQ(line->baseName(), "fusilier");
  ASSERT_EQ(line->figures().size(), 3u);
  const FormationFigure& first = line->figures()[0];
  EXPECT_FLOAT_EQ(first.pos().x, -1.0f);
  EXPECT_TRUE(first.takesPartInRangedCombat());
  EXPECT_TRUE(first.takesPartInCloseCombat());
  // This figure gives no facing in the file, so 1.5707964 is the default.
  EXPECT_FLOAT_EQ(first.facing(), 1.5707964f);
  const FormationFigure& second = line->figures()[1];
  EXPECT_FLOAT_EQ(second.pos().y, 0.5f);
  EXPECT_FLOAT_EQ(second.pos().z, 0.25f);
  EXPECT_FALSE(second.takesPartInRangedCombat());
  EXPECT_FALSE(second.takesPartInCloseCombat());
  EXPECT_FLOAT_EQ(line->figures()[2].facing(), 0.0f);
  // One figure off the default is enough: the third faces 0 while the other two face 1.5707964.
  EXPECT_TRUE(line->hasCustomFacings());
  EXPECT_TRUE(log.warnings().empty());

  // With the file gone, the same pointer can only come from the layout kept by the first call.
  std::filesystem::remove(bundle.path("data/formations/line.json"));
  EXPECT_EQ(layouts.layoutByName("line"), line);
}

TEST(FormationLayoutManager, CustomFacingsAndBaseNameFallBack)
{
  TempBundle bundle;
  bundle.write("data/formations/empty.json", R"({"figures": []})");
  // A facing that is written out but equals the default does not count as custom, and an empty
  // basename falls back to the layout's name just as an absent one does.
  bundle.write(
      "data/formations/upright.json",
      R"({"basename": "", "figures": [{"pos": [0, 0, 0], "facing": 1.5707964}, {"pos": [1, 0, 0]}]})");
  FormationLayoutManager layouts;
  const FormationLayout* empty = layouts.layoutByName("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->figures().empty());
  EXPECT_FALSE(empty->hasCustomFacings());
  EXPECT_EQ(empty->baseName(), "empty");
  const FormationLayout* upright = layouts.layoutByName("upright");
  ASSERT_NE(upright, nullptr);
  EXPECT_FALSE(upright->hasCustomFacings());
  EXPECT_EQ(upright->baseName(), "upright");
}

TEST(FormationLayoutManager, LayoutsThatCannotBeUsedAreRefusedEveryTime)
{
  LogCapture log;
  TempBundle bundle;
  bundle.write("data/formations/nameonly.json", R"({"basename": "x"})");
  // The first figure is good and the second has only two coordinates. One bad figure refuses the
  // whole layout, and the warning counts from zero, so it names figure 1.
  bundle.write("data/formations/flat.json", R"({"figures": [{"pos": [0, 0, 0]}, {"pos": [1, 0]}]})");
  FormationLayoutManager layouts;
  EXPECT_EQ(layouts.layoutByName("nameonly"), nullptr);
  EXPECT_EQ(layouts.layoutByName("nameonly"), nullptr);
  const std::string noFigures =
      "FormationLayoutManager: cannot find 'figures' in data/formations/nameonly.json";
  // Two equal warnings show that the second request read the file again instead of remembering the
  // failure.
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{noFigures, noFigures}));

  log.clear();
  EXPECT_EQ(layouts.layoutByName("flat"), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"FormationLayoutManager: figure 1 has no 'pos' of three "
                                                     "numbers in data/formations/flat.json"});

  log.clear();
  EXPECT_EQ(layouts.layoutByName("../formations/flat"), nullptr);
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(layouts.layoutByName("no-such-layout"), nullptr);
  // The log was not cleared after the refused path above, so the count is that warning plus one
  // for the missing file.
  EXPECT_EQ(log.warnings().size(), 2u);
}

} // namespace
} // namespace staticmodel
