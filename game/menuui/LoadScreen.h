#pragma once
// The loading screen: it loads the sprite sheets a game needs over the following frames, as many as
// fit in 100 ms of each frame, draws a progress bar that shows only once loading has taken over a
// second, and then runs the completion once. Built without a scene (a headless game) it has no art to
// load, so the completion runs at once.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class DrawNode;
class Node;
} // namespace engine

namespace core
{
class ResourceManager;
}

namespace staticmodel
{
class Mod;
}

namespace menuui
{

class LoadScreen
{
public:
  // Time since an arbitrary start that never goes back.
  using SteadyClock = std::function<std::chrono::nanoseconds()>;

  // The share of one frame that loading may take, and how long loading lasts before the bar shows.
  static constexpr std::chrono::nanoseconds FRAME_BUDGET = std::chrono::milliseconds(100);
  static constexpr std::int64_t BAR_DELAY_MS = 1001;
  // The per-frame update runs after the input handler's (0) and before the window manager's (2).
  static constexpr std::int32_t UPDATE_PRIORITY = 1;

  LoadScreen() = default;
  // The bar's two nodes are made on first use as children of the parent (the start scene).
  LoadScreen(engine::Node& parent, const staticmodel::Mod& mod, core::ResourceManager& resources);
  virtual ~LoadScreen();
  LoadScreen(const LoadScreen&) = delete;
  LoadScreen& operator=(const LoadScreen&) = delete;

  // Replaces the queue with the sheets, keeps the completion, prepares the hidden bar and registers
  // the per-frame update.
  virtual void startLoading(std::vector<std::string> sheets, std::function<void()> completion);
  // The per-frame step (the frame time is not used).
  void update(float dt);

  // The steady clock by default; tests hand in their own.
  void assignClock(SteadyClock clock) { clock_ = std::move(clock); }

private:
  void prepareBar();
  void drawProgress();

  std::deque<std::string> queue_;
  engine::Node* parent_ = nullptr;
  std::function<void()> completion_;
  engine::DrawNode* frameNode_ = nullptr;
  engine::DrawNode* barNode_ = nullptr;
  std::int32_t total_ = 0;
  float barLeft_ = 0.0f;
  float barRight_ = 0.0f;
  float barBottom_ = 0.0f;
  float barTop_ = 0.0f;
  bool started_ = false;
  std::int64_t startMilliseconds_ = 0;
  const staticmodel::Mod* mod_ = nullptr;
  core::ResourceManager* resources_ = nullptr;
  SteadyClock clock_;
};

} // namespace menuui
