// Shared pieces of the scene-graph tests: an owning handle for engine objects and a node that
// records when it draws.
#pragma once

#include "tests/support/Held.h"
#include "engine/scene/Node.h"

#include <string>
#include <utility>
#include <vector>

namespace scenetest
{

using testsupport::Held;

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
