/*
 * Installs a callback on the engine view that turns each pinch step into a zoom at a viewport
 * point. The view is looked up again on destruction rather than stored, and the callback captures
 * this, so the destructor has to take it back.
 */
#include "game/gameui/Multitouch.h"

#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "game/core/log/Logger.h"
#include "game/gameui/InputHandler.h"

namespace gameui
{

namespace
{

platform::uikit::EngineEAGLView* keyWindow()
{
  engine::Director* director = engine::Director::readExisting();
  auto* view = director == nullptr ? nullptr : dynamic_cast<engine::GLViewImpl*>(director->readView());
  return view == nullptr ? nullptr : view->readEngineView();
}

} // namespace

Multitouch::Multitouch(InputHandler& inputHandler) : inputHandler_(inputHandler)
{
  platform::uikit::EngineEAGLView* window = keyWindow();
  if (window == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Multitouch: Missing UIWindow");
    return;
  }
  window->assignPinchTarget(
      [this](float x, float y, float& scale)
      {
        // The input handler takes the point in the viewport's pixels.
        engine::Director* director = engine::Director::readExisting();
        // The origin is read at every step, so a moved viewport is followed: with origin (100, 0)
        // a touch at x 340 reaches the handler as 240. Without a view nothing is subtracted.
        const engine::Vector2F origin = director != nullptr && director->readView() != nullptr
                                            ? director->readView()->viewportArea().origin
                                            : engine::Vector2F();
        inputHandler_.pinchZoom(engine::Vector2F(x - origin.x, y - origin.y), scale);
        scale = 1.0f;
      });
  attached_ = true;
}

Multitouch::~Multitouch()
{
  if (!attached_)
    return;
  if (platform::uikit::EngineEAGLView* window = keyWindow())
    window->assignPinchTarget(nullptr);
}

} // namespace gameui
