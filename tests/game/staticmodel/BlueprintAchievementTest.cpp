// The achievement lines for destroying computer units: thresholds kept as written, ids built from
// the stem, and elements that are no record refused with their place.

#include "game/staticmodel/BlueprintAchievement.h"
#include "game/staticmodel/AchievementDefinitions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

// A parse error is recorded with EXPECT, which does not stop the test, so the caller still gets a
// document; the offending text goes into the failure message.
rapidjson::Document parsed(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

TEST(BlueprintAchievement, ThresholdsComeBackInFileOrder)
{
  const struct
  {
    // Raw JSON spliced in after the "thresholds" key, so a case can hold a value of any JSON type,
    // not just an array.
    const char* thresholds;
    std::vector<int32_t> expected;
  } cases[] = {
      {"[5, 10, 25]", {5, 10, 25}},
      {"[25, 10]", {25, 10}},
      {"[3, 3]", {3, 3}},
      {"[-2147483648, 2147483647]", {-2147483648, 2147483647}},
      // Anything but a non-empty array gives no thresholds and is no fault.
      {"7", {}},
      {"\"5\"", {}},
      {"{\"a\": 1}", {}},
      {"[]", {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.thresholds);
    const auto element =
        parsed(std::string(R"({"blueprint": "fr-line-infantry", "storeName": "ACH_", "thresholds": )") +
               c.thresholds + "}");
    // An empty problem text means the element is accepted, which here includes the cases whose
    // thresholds are not an array at all.
    EXPECT_EQ(staticmodel::BlueprintAchievement::elementProblem(element), "");
    const staticmodel::BlueprintAchievement record(element);
    EXPECT_EQ(record.blueprint(), "fr-line-infantry");
    EXPECT_EQ(record.thresholds(), c.expected);
  }
}

TEST(BlueprintAchievement, IdIsTheStemAndTheDecimalNumber)
{
  // The parsed document is a temporary that dies at the end of this declaration, so the record
  // must not point into it: the calls below still need the stem.
  const staticmodel::BlueprintAchievement record(
      parsed(R"({"blueprint": "b", "storeName": "ACH_", "thresholds": [1]})"));
  // The number need not be one of the record's thresholds: only 1 is listed, yet 10, 0 and -1 all
  // give an id.
  EXPECT_EQ(record.achievementId(10), "ACH_10");
  EXPECT_EQ(record.achievementId(0), "ACH_0");
  EXPECT_EQ(record.achievementId(-1), "ACH_-1");
  const staticmodel::BlueprintAchievement bare(
      parsed(R"({"blueprint": "b", "storeName": "", "thresholds": 1})"));
  EXPECT_EQ(bare.achievementId(25), "25");
}

TEST(AchievementDefinitions, RecordsFollowTheFileAndABadElementIsRefusedWithItsPlace)
{
  // "b" stands before "a" so that a list sorted by name would fail the checks below.
  const auto good = parsed(R"({"aiUnitsDestroyed": [
      {"blueprint": "b", "storeName": "B_", "thresholds": [5]},
      {"blueprint": "a", "storeName": "A_", "thresholds": [1, 2]}]})");
  const staticmodel::AchievementDefinitions definitions(good);
  EXPECT_EQ(definitions.problem(), "");
  // ASSERT rather than EXPECT, because the next lines index the list.
  ASSERT_EQ(definitions.aiUnitsDestroyed().size(), 2u);
  EXPECT_EQ(definitions.aiUnitsDestroyed()[0].blueprint(), "b");
  EXPECT_THAT(definitions.aiUnitsDestroyed()[1].thresholds(), ElementsAre(1, 2));

  // Each element breaks one rule and keeps the other members valid, so the expected text can come
  // from that rule alone. A member of the wrong type (blueprint 4) is reported like a missing one.
  // 1e2 is refused although it equals 100, since rapidjson reads a number with an exponent as a
  // double, and 2147483648 is one past the largest 32-bit value.
  const struct
  {
    const char* element;
    const char* problem;
  } faults[] = {
      {"3", "is not an object"},
      {R"({"storeName": "A_", "thresholds": []})", "lacks the string 'blueprint'"},
      {R"({"blueprint": 4, "storeName": "A_", "thresholds": []})", "lacks the string 'blueprint'"},
      {R"({"blueprint": "a", "thresholds": []})", "lacks the string 'storeName'"},
      {R"({"blueprint": "a", "storeName": "A_"})", "lacks 'thresholds'"},
      {R"({"blueprint": "a", "storeName": "A_", "thresholds": [1.5]})",
       "has a threshold that is not a 32-bit integer"},
      {R"({"blueprint": "a", "storeName": "A_", "thresholds": [1e2]})",
       "has a threshold that is not a 32-bit integer"},
      {R"({"blueprint": "a", "storeName": "A_", "thresholds": [2147483648]})",
       "has a threshold that is not a 32-bit integer"},
      {R"({"blueprint": "a", "storeName": "A_", "thresholds": ["5"]})",
       "has a threshold that is not a 32-bit integer"},
  };
  for (const auto& fault : faults)
  {
    SCOPED_TRACE(fault.element);
    // A valid element goes first, so the faulty one has index 1 and a place fixed at 0 would be
    // noticed.
    const auto table = parsed(std::string(R"({"aiUnitsDestroyed": [{"blueprint": "b", "storeName": "B_",
        "thresholds": [5]}, )") +
                              fault.element + "]}");
    const staticmodel::AchievementDefinitions refused(table);
    EXPECT_EQ(refused.problem(), std::string("achievements.aiUnitsDestroyed[1] ") + fault.problem);
    // One bad element empties the whole list: the valid record at index 0 is not kept either.
    EXPECT_THAT(refused.aiUnitsDestroyed(), IsEmpty());
  }
}

} // namespace
