// Numbers from saved states that the components cannot hold: floats beyond the float range (which
// would be written back as nothing, leaving a state that cannot be read) and unsigned numbers above
// the signed range in signed fields (which would turn negative). Every factory refuses them with the
// same message, through the full set of factories the program registers.

#include "AllComponentFactories.h"

#include "tests/game/components/ComponentRoundTrip.h"
#include "tests/support/LogLines.h"

#include "game/components/ComponentSlots.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace statetest
{
namespace
{

class SavedNumbers : public ::testing::Test
{
protected:
  componentroundtrip::ReadResult read(const std::string& code, const std::string& value)
  {
    components::ComponentSlots draft;
    componentroundtrip::ReadResult result;
    result.ok = componentroundtrip::readEntityObject(factories.entityFactory, code, value, "state", draft,
                                                     result.error);
    for (uint32_t t = 0; t < components::COUNT; ++t)
    {
      auto& slot = draft[static_cast<components::ComponentType>(t)];
      if (slot != nullptr)
      {
        result.component = std::move(slot);
      }
    }
    return result;
  }

  std::string write(const components::Component& component)
  {
    return componentroundtrip::writeComponent(factories.entityFactory, component);
  }

  testsupport::LogLines log;
  SampleModBundle sample;
  AllComponentFactories factories{sample.sides, sample.mod};
};

TEST_F(SavedNumbers, NumbersTheFieldCannotHoldAreRefused)
{
  const struct
  {
    const char* code;
    const char* value;
    const char* error;
  } cases[] = {
      // Beyond the float range.
      {"tc", R"({"rp": 1e39})", "TurnCounter: Number out of range: 1e+39"},
      {"side", R"({"code": "fr", "lll": -1e39})", "Side: Number out of range: -1e+39"},
      {"vp", "1e39", "VictoryPoints: Number out of range: 1e+39"},
      {"vp", R"({"v": 1e39})", "VictoryPoints: Number out of range: 1e+39"},
      {"vp", R"({"mv": -1e39})", "VictoryPoints: Number out of range: -1e+39"},
      {"vp", R"({"ap": 1e300})", "VictoryPoints: Number out of range: 1e+300"},
      {"mobi", R"({"a": 1e39})", "Mobility: Number out of range: 1e+39"},
      {"mobi", R"({"sa": -1e39})", "Mobility: Number out of range: -1e+39"},
      {"mobi", R"({"rc": 1e39})", "Mobility: Number out of range: 1e+39"},
      {"mobi", R"({"prc": 1e39})", "Mobility: Number out of range: 1e+39"},
      {"move", R"({"ms": 1e39})", "Move: Number out of range: 1e+39"},
      {"move", R"({"ma": -1e39})", "Move: Number out of range: -1e+39"},
      // Within the float range, but not once divided by the ground scale of 0.25.
      {"move", R"({"ms": 1e38})", "Move: Number out of range: 1e+38"},
      {"move", R"({"v": [0, 1e39, 0]})", "Move: Number out of range: 1e+39"},
      {"move", R"({"a": [1e39, 0, 0]})", "Move: Number out of range: 1e+39"},
      {"pos", "[0, 0, 1e39]", "Position: Number out of range: 1e+39"},
      {"face", "[-1e39, 0]", "Facing: Number out of range: -1e+39"},
      // Above the signed range, in signed fields.
      {"tc", R"({"gt": 2147483648})", "TurnCounter: Number out of range: 2147483648"},
      {"tc", R"({"dnc": 4294967295})", "TurnCounter: Number out of range: 4294967295"},
      {"tc", R"({"si": 3000000000})", "TurnCounter: Number out of range: 3000000000"},
      {"side", R"({"code": "fr", "lc": 2147483648})", "Side: Number out of range: 2147483648"},
      {"side", R"({"code": "fr", "iuvp": 4294967295})", "Side: Number out of range: 4294967295"},
      {"side", R"({"code": "fr", "ahvp": 2147483650})", "Side: Number out of range: 2147483650"},
      {"qual", R"({"q": 1, "cv": 2147483648})", "Quality: Number out of range: 2147483648"},
      {"chil", R"({"l": [{"e": 1, "a": 2147483648}]})", "ChildLinks: Number out of range: 2147483648"},
  };
  for (const auto& item : cases)
  {
    SCOPED_TRACE(std::string(item.code) + " " + item.value);
    const componentroundtrip::ReadResult result = read(item.code, item.value);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, item.error);
  }
}

// The largest numbers that fit are kept and written back as themselves.
TEST_F(SavedNumbers, TheLargestNumbersThatFitSurviveARoundTrip)
{
  const struct
  {
    const char* code;
    const char* value;
    const char* fragment;
  } cases[] = {
      {"tc", R"({"gt": 2147483647, "rp": 3e38})", R"("gt":2147483647)"},
      {"side", R"({"code": "fr", "lc": 2147483647})", R"("lc":2147483647)"},
      {"qual", R"({"q": 1, "cv": 2147483647})", R"("cv":2147483647)"},
      {"vp", "3.4e38", R"("v":3.39999)"},
      {"pos", "[0, 0, -3.4e38]", "[0.0,0.0,-3.39999"},
  };
  for (const auto& item : cases)
  {
    SCOPED_TRACE(std::string(item.code) + " " + item.value);
    const componentroundtrip::ReadResult first = read(item.code, item.value);
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_NE(first.component, nullptr);
    const std::string written = write(*first.component);
    EXPECT_NE(written.find(item.fragment), std::string::npos) << written;
    EXPECT_TRUE(componentroundtrip::isWholeJson(written)) << written;
    const componentroundtrip::ReadResult again = read(item.code, written);
    EXPECT_TRUE(again.ok) << again.error;
  }
}

// A value that no reader produced (set by the rules, say) must not leave a broken document either:
// the writer refuses it, says so, and keeps the text whole.
TEST_F(SavedNumbers, TheWriterRefusesNumbersJsonCannotCarry)
{
  for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()})
  {
    SCOPED_TRACE(bad);
    log.clear();
    components::TurnCounterComponent counter;
    counter.reservesPercentage = bad;
    rapidjson::StringBuffer buffer;
    components::JsonWriter writer(buffer);
    factories.entityFactory.writeComponent(counter, writer);
    EXPECT_TRUE(writer.failed());
    const std::string written = buffer.GetString();
    EXPECT_TRUE(componentroundtrip::isWholeJson(written)) << written;
    EXPECT_EQ(written.find("\"rp\":,"), std::string::npos) << written;
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("refused the number"), std::string::npos) << log.errors()[0];
  }

  components::TurnCounterComponent fine;
  fine.reservesPercentage = 12.5f;
  rapidjson::StringBuffer buffer;
  components::JsonWriter writer(buffer);
  factories.entityFactory.writeComponent(fine, writer);
  EXPECT_FALSE(writer.failed());
}

} // namespace
} // namespace statetest
