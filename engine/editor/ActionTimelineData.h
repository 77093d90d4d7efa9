// The action tag of a node: what ties the node to the timelines of a layout file's action.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>

namespace editor::timeline
{

class ActionTimelineData : public engine::Ref
{
public:
  // Owed to the release pool; null when allocation fails.
  static ActionTimelineData* make(std::int32_t actionTag);

  ~ActionTimelineData() override = default;
  virtual void assignActionTag(std::int32_t tag) { actionTag = tag; }
  virtual std::int32_t readActionTag() const { return actionTag; }
  virtual bool prepare(std::int32_t tag);

private:
  std::int32_t actionTag = 0;
};

} // namespace editor::timeline
