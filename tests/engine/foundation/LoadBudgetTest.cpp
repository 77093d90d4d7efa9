// One budget per load: nested scopes join the outermost one, the first charge over a limit logs one
// line naming the file and every later charge is refused, and the next load starts afresh.
#include "engine/foundation/LoadBudget.h"
#include "engine/foundation/DataRefusalLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::LoadBudget;
using engine::LoadLimits;
using engine::LoadScope;

class LoadBudgetTest : public ::testing::Test
{
protected:
  LoadBudgetTest()
  {
    engine::engineutil::assignDataRefusalSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LoadBudgetTest() override { engine::engineutil::assignDataRefusalSink({}); }
  std::vector<std::string> lines;
};

TEST_F(LoadBudgetTest, NestedScopesShareTheOutermostBudgetUntilItEnds)
{
  EXPECT_EQ(LoadBudget::current(), nullptr);
  LoadLimits limits;
  limits.nodes = 10;
  {
    LoadScope outer(limits);
    EXPECT_TRUE(outer.isOutermost());
    EXPECT_TRUE(outer.budget().chargeNodes(6, "outer.csb"));
    {
      LoadScope inner; // its own limits are not used: it joins the load around it
      EXPECT_FALSE(inner.isOutermost());
      EXPECT_EQ(&inner.budget(), &outer.budget());
      EXPECT_TRUE(inner.budget().chargeNodes(4, "inner.csb"));
      EXPECT_FALSE(inner.budget().chargeNodes(1, "inner.csb"));
    }
    EXPECT_TRUE(outer.budget().isExhausted());
    EXPECT_FALSE(outer.budget().chargeBytes(1, "outer.csb"));
    EXPECT_EQ(outer.budget().remainingBytes(), 0u);
    EXPECT_EQ(LoadBudget::current(), &outer.budget());
  }
  EXPECT_EQ(LoadBudget::current(), nullptr);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Load budget: 'inner.csb' takes the load past its 10 nodes; refused"}));

  LoadScope next;
  EXPECT_FALSE(next.budget().isExhausted());
  EXPECT_EQ(next.budget().nodes(), 0u);
}

TEST_F(LoadBudgetTest, EachLimitRefusesWithItsOwnLine)
{
  struct Case
  {
    const char* what;
    bool (*charge)(LoadBudget&);
    std::string line;
  };
  LoadLimits limits;
  limits.nodes = 2;
  limits.elements = 3;
  limits.bytes = 4;
  limits.depth = 5;
  const Case cases[] = {
      {"nodes", [](LoadBudget& b) { return b.chargeNodes(3, "f"); }, "past its 2 nodes"},
      {"elements", [](LoadBudget& b) { return b.chargeElements(2, "f") && b.chargeElements(2, "f"); },
       "past its 3 elements"},
      {"bytes", [](LoadBudget& b) { return b.chargeBytes(static_cast<std::size_t>(-1), "f"); },
       "past its 4 bytes"},
      {"depth", [](LoadBudget& b) { return b.admitsDepth(5, "f") && b.admitsDepth(6, "f"); },
       "past its 5 levels of nesting"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    lines.clear();
    LoadScope load(limits);
    EXPECT_FALSE(c.charge(load.budget()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
  }
}

TEST_F(LoadBudgetTest, EachThreadHasItsOwnLoad)
{
  LoadScope here;
  LoadBudget* elsewhere = &here.budget();
  std::thread other([&] { elsewhere = LoadBudget::current(); });
  other.join();
  EXPECT_EQ(elsewhere, nullptr);
}

} // namespace
