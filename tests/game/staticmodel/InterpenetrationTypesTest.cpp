/*
 * Interpenetration types are built from inline JSON, in which each type lists by name the types it
 * may move through and how. The list turns those names into indices, and each type then holds one
 * relation and one move cost per index, which stepResultFor reads as the outcome of a step. The
 * tests follow that path from names to relations to step results, then cover unknown names, which
 * only warn, and malformed data, which throws.
 */
#include "game/staticmodel/InterpenetrationTypes.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using gamerules::StepResult;
using testing::LogCapture;
using testing::parseJson;
using Relation = InterpenetrationRelation;

TEST(InterpenetrationTypeList, RelationsFollowTheListsThatNameEachType)
{
  LogCapture log;
  const InterpenetrationTypeList types(parseJson(R"({
    "A": {"moving": ["A"], "movingNoStop": ["B", "Nobody"]},
    "B": {"moving": [], "movingNoStop": []}})"));
  ASSERT_EQ(types.size(), 2u);
  const InterpenetrationType* a = types.find("A");
  const InterpenetrationType* b = types.find("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Indices follow the order of the keys in the JSON, and the relation and cost vectors below are
  // ordered by them.
  EXPECT_EQ(a->index(), 0u);
  EXPECT_EQ(b->index(), 1u);
  // Entry i is the relation to the type with index i: A names itself under "moving" and B under
  // "movingNoStop". "Nobody" is no key of the object, so it adds no entry and only causes the
  // warning.
  EXPECT_EQ(a->relations(), (std::vector<Relation>{Relation::moving, Relation::movingNoStop}));
  // Relations run one way. A may enter B, but B names no one and so has none towards both.
  EXPECT_EQ(b->relations(), (std::vector<Relation>{Relation::none, Relation::none}));
  EXPECT_EQ(a->moveCosts(), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Interpenetration types list: Unrecognised value 'Nobody'"});

  EXPECT_EQ(types.find("C"), nullptr);
  EXPECT_EQ(types.nameOf(*b), "B");
  EXPECT_EQ(types.at(0), a);
  EXPECT_EQ(types.at(2), nullptr);
  EXPECT_EQ(types.names(), (std::vector<std::string>{"A", "B"}));
}

TEST(InterpenetrationTypeList, LaterListsWinAndOptionalKeysAreRead)
{
  LogCapture log;
  // Infantry stands in two lists and cavalry in three, so the result shows which list wins:
  // "movingNoStop" overrides "moving", and "movingCannotStop" overrides both. Guns are only in the
  // first and stay at moving. The text given for cavalry's "movingCannotStop" raises no error,
  // unlike a wrong type in the two required lists.
  const InterpenetrationTypeList types(parseJson(R"({
    "infantry": {"moving": ["infantry", "cavalry", "guns"], "movingNoStop": ["infantry", "cavalry"],
                 "movingCannotStop": ["cavalry"], "moveCosts": {"guns": 1.5, "ghost": 2},
                 "morphIcon": "icon-inf", "description": "Foot"},
    "cavalry": {"moving": [], "movingNoStop": [], "movingCannotStop": "ignored"},
    "guns": {"moving": [], "movingNoStop": []}})"));
  const InterpenetrationType* infantry = types.find("infantry");
  ASSERT_NE(infantry, nullptr);
  EXPECT_EQ(infantry->relations(),
            (std::vector<Relation>{Relation::movingNoStop, Relation::movingCannotStop, Relation::moving}));
  // Costs are stored by index, so the 1.5 for guns lands at 2 and types without a cost get 0. The
  // unknown "ghost" is dropped with a warning.
  EXPECT_EQ(infantry->moveCosts(), (std::vector<float>{0.0f, 0.0f, 1.5f}));
  EXPECT_FLOAT_EQ(infantry->moveCostFor(2), 1.5f);
  // An index beyond the list costs nothing instead of reading past the end.
  EXPECT_FLOAT_EQ(infantry->moveCostFor(9), 0.0f);
  EXPECT_EQ(infantry->morphIcon(), "icon-inf");
  EXPECT_EQ(infantry->description(), "Foot");
  EXPECT_TRUE(types.find("cavalry")->morphIcon().empty());
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Interpenetration types list: Unrecognised value 'ghost'"});
}

TEST(InterpenetrationType, RelationsReadAsStepResults)
{
  // The relations are passed in directly, so the index given to stepResultFor below is the
  // position in this list.
  const InterpenetrationType type(
      {Relation::none, Relation::movingNoStop, Relation::moving, Relation::movingCannotStop}, {}, 0, "", "");
  EXPECT_EQ(type.stepResultFor(0), StepResult::Blocked);
  EXPECT_EQ(type.stepResultFor(1), StepResult::Enter);
  // Plain moving is the relation that ends the move in the entered hex. The one that lets it go on
  // is movingNoStop, at index 1, and the two are easy to swap.
  EXPECT_EQ(type.stepResultFor(2), StepResult::EnterAndStop);
  EXPECT_EQ(type.stepResultFor(3), StepResult::PassThrough);
  // A type the list does not know is kept out.
  EXPECT_EQ(type.stepResultFor(4), StepResult::Blocked);
  EXPECT_EQ(type.relationTo(4), Relation::none);
}

TEST(InterpenetrationTypeList, NameOfAnEntryOfAnotherListIsEmpty)
{
  const InterpenetrationTypeList one(parseJson(R"({"A": {"moving": [], "movingNoStop": []}})"));
  const InterpenetrationTypeList other(parseJson(R"({"X": {"moving": [], "movingNoStop": []}})"));
  // Both entries have index 0 in their own lists, so a lookup by index alone would answer "A"
  // here. The name must depend on the entry itself belonging to the list.
  EXPECT_EQ(one.nameOf(*other.find("X")), "");
}

TEST(InterpenetrationTypeList, MalformedDataRaisesAnErrorWithTheReason)
{
  // The two required lists give the same message whether the key is absent or holds something
  // other than an array, and "moving" is reported under its own name, as is "movingNoStop".
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "Overall interpenetration type is not an object"},
      {R"({"A": 3})", "Interpenetration type is not an object"},
      {R"({"A": {"moving": {"A": 1}, "movingNoStop": []}})",
       "Interpenetration type 'moving' is not an array"},
      {R"({"A": {"movingNoStop": []}})", "Interpenetration type 'moving' is not an array"},
      {R"({"A": {"moving": []}})", "Interpenetration type 'movingNoStop' is not an array"},
      {R"({"A": {"moving": [], "movingNoStop": "A"}})",
       "Interpenetration type 'movingNoStop' is not an array"},
  };
  for (const auto& [json, message] : cases)
  {
    SCOPED_TRACE(json);
    try
    {
      // The constructor has to throw, so the line after it is reached only when the bad data was
      // accepted.
      InterpenetrationTypeList types(parseJson(json));
      ADD_FAILURE() << "no error raised";
    }
    catch (const std::runtime_error& error)
    {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

} // namespace
} // namespace staticmodel
