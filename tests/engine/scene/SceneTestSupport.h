// Shared pieces of the scene-graph tests: an owning handle for engine objects and a node that
// records when it draws.
#pragma once

#include "engine/scene/Node.h"

#include <string>
#include <utility>
#include <vector>

namespace scenetest
{

// Holds the one reference a plain construction gives, dropped when the handle goes.
template <typename T> class Held
{
public:
  template <typename... Args> explicit Held(Args&&... args) : object(new T(std::forward<Args>(args)...)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { object->dropReference(); }
  T* get() const { return object; }
  T* operator->() const { return object; }
  operator T*() const { return object; }

private:
  T* object;
};

// Appends its name to a shared list whenever it emits draw commands.
class DrawRecorder : public engine::Node
{
public:
  DrawRecorder(std::vector<std::string>* drawn, const std::string& nodeName) : drawn(drawn)
  {
    assignName(nodeName);
  }
  void emitDrawCommands(engine::Renderer*, const engine::Matrix4F&, std::uint32_t) override
  {
    drawn->push_back(readName());
  }

private:
  std::vector<std::string>* drawn;
};

} // namespace scenetest
