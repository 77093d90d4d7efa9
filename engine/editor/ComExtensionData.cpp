/*
 * Pairs a node's custom text with an action tag kept in a separate timeline data object, which
 * make() obtains through prepare() before handing the component out, so the tag methods use it
 * without a null test.
 */
#include "engine/editor/ComExtensionData.h"

#include "engine/editor/ActionTimelineData.h"
#include "engine/foundation/ObjectFactory.h"

#include <new>

namespace editor
{

namespace
{
engine::Ref* makeExtensionDataForFactory()
{
  return ComExtensionData::make();
}
const engine::ObjectFactory::TypeEntry extensionDataEntry(ComExtensionData::componentName,
                                                          &makeExtensionDataForFactory);
} // namespace

ComExtensionData* ComExtensionData::make()
{
  auto* component = new (std::nothrow) ComExtensionData();
  if (component == nullptr)
  {
    return nullptr;
  }
  if (!component->prepare())
  {
    component->dropReference();
    return nullptr;
  }
  component->deferRelease();
  return component;
}

ComExtensionData::ComExtensionData()
{
  assignName(componentName);
}

ComExtensionData::~ComExtensionData()
{
  // Still null when prepare() failed, a case in which make() drops the component too.
  if (timelineData != nullptr)
  {
    timelineData->dropReference();
  }
}

bool ComExtensionData::prepare()
{
  timelineData = timeline::ActionTimelineData::make(0);
  if (timelineData == nullptr)
  {
    return false;
  }
  // The component takes its own reference here and gives it back in the destructor.
  timelineData->addReference();
  return true;
}

void ComExtensionData::assignActionTag(std::int32_t tag)
{
  timelineData->assignActionTag(tag);
}

std::int32_t ComExtensionData::readActionTag() const
{
  return timelineData->readActionTag();
}

} // namespace editor
