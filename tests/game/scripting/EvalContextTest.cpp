/*
 * Checks how an EvalContext turns a name into a text, a number or a truth value, from trigger
 * variables or from the parameters of an event. The fixture raises a record on a real EventManager
 * and keeps the descriptor that its sink receives, so names are resolved with the bus's own table.
 * Record, descriptor and variables are passed as pointers and have to outlive the context. The
 * last two tests need no event and feed texts through a single variable.
 */
#include "game/scripting/EvalContext.h"

#include "LogCapture.h"
#include "game/scripting/EventManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace scripting;
using scriptingtest::LogCapture;

namespace
{

// Builds contexts the way the script engine does: from the record and descriptor the bus hands it.
class ContextSink : public ScriptSink
{
public:
  // Keeps the descriptor's address, not a copy; the tests read through it after raise has
  // returned, while the bus still exists.
  void onEvent(const EventData&, const EventDescriptor& descriptor) override { last = &descriptor; }
  const EventDescriptor* last = nullptr;
};

class EvalContextTest : public ::testing::Test
{
protected:
  EvalContextTest() { bus.setScriptSink(&sink); }

  // The bus's descriptor of the record's event.
  const EventDescriptor* descriptorOf(const EventData& record)
  {
    // Cleared first, so that a record the bus refuses gives null and not the descriptor of an
    // earlier event.
    sink.last = nullptr;
    bus.raise(record);
    return sink.last;
  }

  EventManager bus;
  ContextSink sink;
};

} // namespace

TEST_F(EvalContextTest, EventParametersReadByName)
{
  EventDataUU destroyed(events::EntityDestroyed, 5, 7);
  EvalContext context{&destroyed, descriptorOf(destroyed), nullptr};
  ASSERT_NE(context.descriptor, nullptr);

  // entityID and unitID are two names for the first argument, so both give 5. Names are
  // case-sensitive, which is why EntityID finds nothing.
  EXPECT_EQ(context.lookupString("entityID"), std::optional<std::string>("5"));
  EXPECT_EQ(context.lookupString("unitID"), std::optional<std::string>("5"));
  EXPECT_EQ(context.lookupString("attackerID"), std::optional<std::string>("7"));
  EXPECT_EQ(context.lookupString("EntityID"), std::nullopt);
  EXPECT_EQ(context.lookupNumber("attackerID"), 7.0);
  // An unknown name counts as 0, so a number lookup cannot tell a missing name from a real zero.
  EXPECT_EQ(context.lookupNumber("nothing"), 0.0);
}

TEST_F(EvalContextTest, ArgumentsAsTextPerType)
{
  EventDataHit hit(1, 2, "heavy gun", -3, 1, 0, 1.5f, -0.25f, 0.0f, 1, -12);
  EvalContext context{&hit, descriptorOf(hit), nullptr};

  // Floats become text with six decimals, so 1.5 reads as 1.500000, while integers keep their sign
  // and get no decimals.
  EXPECT_EQ(context.lookupString("hitx"), std::optional<std::string>("1.500000"));
  EXPECT_EQ(context.lookupNumber("hitx"), 1.5);
  EXPECT_EQ(context.lookupString("hity"), std::optional<std::string>("-0.250000"));
  EXPECT_EQ(context.lookupString("weaponSpec"), std::optional<std::string>("heavy gun"));
  EXPECT_EQ(context.lookupString("type"), std::optional<std::string>("-3"));
  EXPECT_EQ(context.lookupString("deltaStrength"), std::optional<std::string>("-12"));
  EXPECT_TRUE(context.lookupBool("flankAttack"));
  EXPECT_FALSE(context.lookupBool("indirectFire"));

  EventDataCloseCombat combat(-1, 3, 4, 2, 5);
  EvalContext closeCombat{&combat, descriptorOf(combat), nullptr};
  // No typed handler fits this event, yet its arguments can still be read by name.
  EXPECT_EQ(closeCombat.lookupString("hexIndex"), std::optional<std::string>("-1"));
  EXPECT_EQ(closeCombat.lookupString("retreat"), std::optional<std::string>("2"));
  EXPECT_EQ(closeCombat.lookupString("hits"), std::optional<std::string>("5"));

  EventDataUUS entered(events::UnitEnteredArea, 8, 2, "bridge");
  EvalContext area{&entered, descriptorOf(entered), nullptr};
  EXPECT_EQ(area.lookupString("areaName"), std::optional<std::string>("bridge"));
}

TEST_F(EvalContextTest, VariablesHideEventParameters)
{
  EventDataUU destroyed(events::EntityDestroyed, 5, 7);
  VariableScope variables{{"entityID", "42"}, {"mood", "grim"}};
  EvalContext context{&destroyed, descriptorOf(destroyed), &variables};

  // The variable entityID hides the event's first argument, but the second name of that argument,
  // unitID, is not hidden and still gives 5.
  EXPECT_EQ(context.lookupString("entityID"), std::optional<std::string>("42"));
  EXPECT_EQ(context.lookupString("unitID"), std::optional<std::string>("5"));
  EXPECT_EQ(context.lookupString("mood"), std::optional<std::string>("grim"));
}

TEST_F(EvalContextTest, NothingFoundWithoutEventOrForEventsWithoutParameters)
{
  EvalContext empty;
  EXPECT_EQ(empty.lookupString("entityID"), std::nullopt);
  EXPECT_FALSE(empty.lookupBool("entityID"));

  // This event has a descriptor but no arguments, so the lookup has to end without a match.
  EventData start(events::StartTurn);
  EvalContext noParameters{&start, descriptorOf(start), nullptr};
  EXPECT_EQ(noParameters.lookupString("entityID"), std::nullopt);

  // A descriptor that does not belong to the record is not used to read it.
  EventDataU morph(events::Morph, 3);
  EventDataUU destroyed(events::EntityDestroyed, 5, 7);
  // The record holds one argument and the descriptor describes two. The lookup gives nothing, not
  // the 3 that sits in the first place.
  EvalContext mixed{&morph, descriptorOf(destroyed), nullptr};
  EXPECT_EQ(mixed.lookupString("entityID"), std::nullopt);
}

TEST(EvalContextLookups, NumberReadsTheLeadingNumber)
{
  // Leading blanks are skipped and reading stops at the first character that does not fit, so
  // 12abc gives 12. Text that does not start with a number gives 0.
  const struct
  {
    const char* text;
    double number;
  } cases[] = {{"12abc", 12.0}, {"  -2.5", -2.5}, {"abc", 0.0}, {"", 0.0}, {"1e3", 1000.0}};
  for (const auto& c : cases)
  {
    VariableScope variables{{"v", c.text}};
    EvalContext context{nullptr, nullptr, &variables};
    EXPECT_EQ(context.lookupNumber("v"), c.number) << c.text;
  }
}

TEST(EvalContextLookups, BoolHoldsWithinOneHundredThousandthOfOne)
{
  // The leading number is compared with 1: 0.999995 is 0.000005 away and holds, 0.9999 is 0.0001
  // away and does not. Other non-zero numbers such as 2 are false, and so is the word yes, which
  // reads as 0.
  const struct
  {
    const char* text;
    bool value;
  } cases[] = {{"1", true},        {"1.000001", true}, {"0.999995", true}, {" 1.0 apples", true},
               {"1.00001", false}, {"0.9999", false},  {"yes", false},     {"2", false},
               {"0", false},       {"", false}};
  for (const auto& c : cases)
  {
    VariableScope variables{{"v", c.text}};
    EvalContext context{nullptr, nullptr, &variables};
    EXPECT_EQ(context.lookupBool("v"), c.value) << c.text;
  }
  EvalContext none{nullptr, nullptr, nullptr};
  EXPECT_FALSE(none.lookupBool("v"));
}
