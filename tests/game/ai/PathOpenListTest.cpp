// The path finder's open list: lowest score first, ties down the left child, and scores read from the
// node table as it stands at each comparison.
#include "game/ai/PathOpenList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace ai
{
namespace
{

PathNode scoredNode(float score)
{
  return PathNode(nullptr, nullptr, -1, 0.0f, score);
}

std::vector<PathNode> tableOf(const std::vector<float>& scores)
{
  std::vector<PathNode> table;
  for (float s : scores)
  {
    table.push_back(scoredNode(s));
  }
  return table;
}

std::vector<int64_t> drain(PathOpenList& list)
{
  std::vector<int64_t> out;
  for (int64_t n = list.pop(); n != -1; n = list.pop())
  {
    out.push_back(n);
  }
  return out;
}

TEST(PathOpenList, PopsTheLowestScoreFirstAndMinusOneWhenEmpty)
{
  const std::vector<PathNode> table = tableOf({5.0f, 3.0f, 4.0f});
  PathOpenList list(table);
  EXPECT_EQ(list.pop(), -1);
  EXPECT_EQ(list.size(), 0u);
  list.push(0);
  list.push(1);
  list.push(2);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(drain(list), (std::vector<int64_t>{1, 2, 0}));
  EXPECT_EQ(list.pop(), -1);
  EXPECT_EQ(list.size(), 0u);

  list.push(0);
  list.push(2);
  list.clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.pop(), -1);
}

TEST(PathOpenList, EqualChildrenSiftDownAlongTheLeftOne)
{
  // Heap after the pushes: [n0 (1), n1 (2), n2 (2), n3 (3)]. Popping n0 moves n3 to the top, whose
  // equal children are n1 (left) and n2 (right): n1 must come up and out next.
  const std::vector<PathNode> table = tableOf({1.0f, 2.0f, 2.0f, 3.0f});
  PathOpenList list(table);
  for (int64_t n = 0; n < 4; ++n)
  {
    list.push(n);
  }
  EXPECT_EQ(drain(list), (std::vector<int64_t>{0, 1, 2, 3}));

  // An equal score pushed later never climbs over its parent.
  const std::vector<PathNode> ties = tableOf({2.0f, 2.0f, 2.0f});
  PathOpenList tied(ties);
  tied.push(0);
  tied.push(1);
  tied.push(2);
  EXPECT_EQ(tied.pop(), 0);
}

TEST(PathOpenList, ReadsScoresFromTheTableAfterItGrows)
{
  std::vector<PathNode> table;
  table.reserve(1);
  table.push_back(scoredNode(7.0f));
  PathOpenList list(table);
  list.push(0);
  // The table's storage moves several times while entries wait.
  for (int i = 1; i < 200; ++i)
  {
    table.push_back(scoredNode(static_cast<float>(200 - i)));
    if (i % 40 == 0)
    {
      list.push(i);
    }
  }
  list.push(199); // score 1
  EXPECT_EQ(drain(list), (std::vector<int64_t>{199, 0, 160, 120, 80, 40}));
}

TEST(PathOpenList, AnyOrderOfPushesComesOutSorted)
{
  std::mt19937 random(11);
  std::uniform_int_distribution<int> score(0, 20);
  std::vector<float> scores;
  for (int i = 0; i < 300; ++i)
  {
    scores.push_back(static_cast<float>(score(random)));
  }
  const std::vector<PathNode> table = tableOf(scores);
  PathOpenList list(table);
  // Interleave pushes and pops: every pop gives the lowest score waiting.
  std::vector<int64_t> waiting;
  for (int64_t n = 0; n < 300; ++n)
  {
    list.push(n);
    waiting.push_back(n);
    if (n % 3 == 2)
    {
      const int64_t popped = list.pop();
      const auto lowest =
          std::min_element(waiting.begin(), waiting.end(),
                           [&](int64_t a, int64_t b) { return scores[size_t(a)] < scores[size_t(b)]; });
      ASSERT_EQ(scores[size_t(popped)], scores[size_t(*lowest)]);
      waiting.erase(std::find(waiting.begin(), waiting.end(), popped));
    }
  }
  float last = -1.0f;
  std::size_t count = 0;
  for (int64_t n = list.pop(); n != -1; n = list.pop(), ++count)
  {
    EXPECT_GE(scores[size_t(n)], last);
    last = scores[size_t(n)];
  }
  EXPECT_EQ(count, waiting.size());
}

} // namespace
} // namespace ai
