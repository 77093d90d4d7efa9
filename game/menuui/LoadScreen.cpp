/*
 * Works through a queue of sheets from a per-frame callback. startLoading fills the queue and has
 * prepareBar measure the bar and register update; each update then loads from the front and
 * redraws the bar from the sheets left against the total. The completion runs in the first update
 * that finds the queue empty, so at least one frame after the last sheet. The callback stays
 * registered and idle between loads, until the destructor removes it.
 */
#include "game/menuui/LoadScreen.h"

#include "engine/foundation/Colour.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/DrawNode.h"
#include "game/core/ResourceManager.h"
#include "game/staticmodel/Mod.h"

#include <cmath>

namespace menuui
{

namespace
{

constexpr float FRAME_LINE_WIDTH = 2.0f;

std::chrono::nanoseconds steadyNow()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// Halves go to the even neighbour, in every measure of the bar.
float nearestEven(double value)
{
  // std::nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and
  // 3.5 gives 4.
  return static_cast<float>(std::nearbyint(value));
}

} // namespace

LoadScreen::LoadScreen(engine::Node& parent, const staticmodel::Mod& mod, core::ResourceManager& resources)
    : parent_(&parent), mod_(&mod), resources_(&resources), clock_(steadyNow)
{
}

LoadScreen::~LoadScreen()
{
  engine::Director* director = engine::Director::readExisting();
  if (director != nullptr && director->readScheduler() != nullptr)
  {
    director->readScheduler()->removeFrameCallback(this);
  }
}

void LoadScreen::startLoading(std::vector<std::string> sheets, std::function<void()> completion)
{
  if (parent_ == nullptr)
  {
    // No screen, so no art to load.
    completion();
    return;
  }
  // Sheets left from an unfinished load are discarded, and its completion is replaced without
  // being run.
  queue_.assign(sheets.begin(), sheets.end());
  completion_ = std::move(completion);
  prepareBar();
  startMilliseconds_ = std::chrono::duration_cast<std::chrono::milliseconds>(clock_()).count();
  // Taken while the queue is still full, as the fixed base of the progress share. An empty list is
  // fine: the next update goes straight to the completion.
  total_ = static_cast<std::int32_t>(queue_.size());
}

void LoadScreen::prepareBar()
{
  if (frameNode_ == nullptr)
  {
    frameNode_ = engine::DrawNode::make(FRAME_LINE_WIDTH);
    parent_->attachChild(frameNode_);
  }
  if (barNode_ == nullptr)
  {
    barNode_ = engine::DrawNode::make(FRAME_LINE_WIDTH);
    parent_->attachChild(barNode_);
  }
  frameNode_->assignVisibility(false);
  barNode_->assignVisibility(false);

  engine::Director* director = engine::Director::singleton();
  // For a width of 1920 the border is 2 and the outline runs from 192 to 1728 across and from 10
  // to 39 up; the inset of three borders leaves 198 to 1722 and 16 to 33 for the fill.
  const double w = director->readVisibleSize().width;
  const float border = static_cast<float>(std::ceil(w * 0.001));
  const float left = nearestEven(w * 0.1);
  const float right = static_cast<float>(w) - left;
  const float bottom = nearestEven(w * 0.005);
  const float top = bottom + nearestEven(w * 0.015);
  const engine::Vector2F outline[] = {engine::Vector2F(left, bottom), engine::Vector2F(right, bottom),
                                      engine::Vector2F(right, top), engine::Vector2F(left, top)};
  frameNode_->eraseAll();
  frameNode_->addPolygon(outline, 4, engine::Color4F(0.0f, 0.0f, 0.0f, 0.0f), border,
                         engine::Color4F(mod_->loadProgressColour()));
  barLeft_ = left + 3.0f * border;
  barRight_ = right - 3.0f * border;
  barBottom_ = bottom + 3.0f * border;
  barTop_ = top - 3.0f * border;
  started_ = false;
  engine::Scheduler* scheduler = director->readScheduler();
  // A completion may start the next load from inside update, while the callback is still
  // registered; a second registration would step the queue twice a frame.
  if (!scheduler->hasFrameCallback(this))
  {
    scheduler->addFrameCallback([this](float dt) { update(dt); }, this, UPDATE_PRIORITY, false);
  }
}

void LoadScreen::update(float dt)
{
  (void)dt;
  if (queue_.empty())
  {
    if (completion_)
    {
      frameNode_->eraseAll();
      barNode_->eraseAll();
      // The completion may start the next load, which stores a completion of its own.
      const std::function<void()> completion = std::move(completion_);
      // A moved-from std::function has no specified content, so it is emptied explicitly. This
      // must precede the call, or it would wipe the completion of a load started there.
      completion_ = nullptr;
      completion();
    }
    return;
  }
  if (!started_)
  {
    // Nothing loads in the first frame, so that the bar is drawn before a sheet blocks a frame.
    started_ = true;
    return;
  }
  // The budget is checked only after a sheet, so each frame loads at least one, however slow. With
  // sheets of 40 ms the checks see 40, 80 and 120, so three load per frame.
  const std::chrono::nanoseconds frameStart = clock_();
  do
  {
    const std::string sheet = queue_.front();
    queue_.pop_front();
    resources_->pinSpriteSheet(sheet);
  } while (!queue_.empty() && clock_() - frameStart < FRAME_BUDGET);
  drawProgress();
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(clock_()).count();
  // The bar is already drawn when it first shows, and a load that ends sooner never shows it.
  if (now - startMilliseconds_ >= BAR_DELAY_MS)
  {
    frameNode_->assignVisibility(true);
    barNode_->assignVisibility(true);
  }
}

void LoadScreen::drawProgress()
{
  // The total cannot be 0 here, since update has just taken a sheet. With 4 of 10 sheets left the
  // share is 0.6; on a bar from 198 to 1722 that is 198 + 914 = 1112.
  const float done = 1.0f - static_cast<float>(queue_.size()) / static_cast<float>(total_);
  const float x = barLeft_ + nearestEven(static_cast<double>(done) * (barRight_ - barLeft_));
  const engine::Vector2F filled[] = {engine::Vector2F(barLeft_, barBottom_), engine::Vector2F(x, barBottom_),
                                     engine::Vector2F(x, barTop_), engine::Vector2F(barLeft_, barTop_)};
  const engine::Color4F colour(mod_->loadProgressColour());
  barNode_->eraseAll();
  barNode_->addPolygon(filled, 4, colour, 0.0f, colour);
}

} // namespace menuui
