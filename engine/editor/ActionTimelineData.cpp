/*
 * Creates the object that holds a node's action tag, setting the tag through prepare before the
 * object goes to the release pool.
 */
#include "engine/editor/ActionTimelineData.h"

#include <new>

namespace editor::timeline
{

ActionTimelineData* ActionTimelineData::make(std::int32_t actionTag)
{
  auto* data = new (std::nothrow) ActionTimelineData();
  if (data == nullptr)
  {
    return nullptr;
  }
  data->prepare(actionTag);
  data->deferRelease();
  return data;
}

bool ActionTimelineData::prepare(std::int32_t tag)
{
  actionTag = tag;
  return true;
}

} // namespace editor::timeline
