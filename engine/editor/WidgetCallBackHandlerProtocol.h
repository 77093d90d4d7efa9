// The interface of an application's node class that hands widgets their touch, click and event
// callbacks by name while a layout file loads beneath it.
#pragma once

#include <functional>
#include <string>

namespace engine
{
class Ref;
}

namespace editor
{

class WidgetCallBackHandlerProtocol
{
public:
  using TouchCallback = std::function<void(engine::Ref* sender, int touchEventKind)>;
  using ClickCallback = std::function<void(engine::Ref* sender)>;
  using EventCallback = std::function<void(engine::Ref* sender, int eventCode)>;

  virtual ~WidgetCallBackHandlerProtocol() = default;

  // Each gives an empty callable when it has nothing under the name.
  virtual TouchCallback touchCallbackNamed(const std::string& name) = 0;
  virtual ClickCallback clickCallbackNamed(const std::string& name) = 0;
  virtual EventCallback eventCallbackNamed(const std::string& name) = 0;
};

} // namespace editor
