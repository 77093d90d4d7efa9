// Traversal of 10,000 plain nodes (the leaves of a four-level tree, 11,111 nodes in all): time per
// node visited with unchanged transforms against the same tree with every transform changed before
// each traversal, and heap allocations per traversal in the steady state (should be 0).
#include "engine/scene/Node.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Each benchmark builds its own Tree, traverses it twice, and only then reads the allocation
// counter, so what those first passes allocate stays out of the result. reportPerVisit gets the
// counter's growth over the timed loop. Tree holds one reference to the root, and the plain
// pointers in its list rely on that.
constexpr int kFanOut = 10;
constexpr int kLevels = 4;

struct Tree
{
  engine::Node* root = nullptr;
  std::vector<engine::Node*> all;

  Tree()
  {
    root = new engine::Node();
    all.push_back(root);
    grow(root, 0);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree() { root->dropReference(); }

  // Recurses with level as the depth of parent, so nodes at depth 4 get no children: 1 + 10 + 100
  // + 1,000 + 10,000 nodes.
  void grow(engine::Node* parent, int level)
  {
    if (level == kLevels)
    {
      return;
    }
    for (int i = 0; i < kFanOut; ++i)
    {
      auto* child = new engine::Node();
      child->assignPosition(engine::Vector2F(static_cast<float>(i), static_cast<float>(level)));
      // Siblings get -1, 0, 1, -1 and so on, so their depths repeat and do not follow the order of
      // attachment.
      child->assignLocalDepth(i % 3 - 1);
      parent->attachChild(child);
      // Gives up the reference from new; the parent's keeps the child alive for the uses below.
      child->dropReference();
      all.push_back(child);
      grow(child, level + 1);
    }
  }
};

void traverseOnce(Tree& tree)
{
  tree.root->traverse(nullptr, engine::Matrix4F(), 0);
}

void reportPerVisit(benchmark::State& state, const Tree& tree, std::uint64_t allocated)
{
  const auto visits =
      static_cast<std::int64_t>(tree.all.size()) * static_cast<std::int64_t>(state.iterations());
  state.SetItemsProcessed(visits);
  state.counters["nodes"] = static_cast<double>(tree.all.size());
  state.counters["allocations_per_traversal"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void BM_TraverseUnchanged(benchmark::State& state)
{
  Tree tree;
  traverseOnce(tree);
  traverseOnce(tree);
  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state)
  {
    traverseOnce(tree);
  }
  reportPerVisit(state, tree, bench::allocationCount() - before);
}
BENCHMARK(BM_TraverseUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TraverseAllDirty(benchmark::State& state)
{
  Tree tree;
  traverseOnce(tree);
  traverseOnce(tree);
  float offset = 0.0f;
  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state)
  {
    // Runs 1, 0, 1, so each pass assigns a different height from the last. These assignments are
    // timed too.
    offset = offset == 0.0f ? 1.0f : 0.0f;
    for (engine::Node* node : tree.all)
    {
      node->assignPositionY(offset);
    }
    traverseOnce(tree);
  }
  reportPerVisit(state, tree, bench::allocationCount() - before);
}
BENCHMARK(BM_TraverseAllDirty)->Unit(benchmark::kMicrosecond);

} // namespace
