// The editor's extension record on a node read from a layout file: the custom property text and the
// action tag through which the node's action finds it. A node carries at most one, under its name.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace editor
{

namespace timeline
{
class ActionTimelineData;
}

class ComExtensionData : public engine::Component
{
public:
  static constexpr const char* componentName = "ComExtensionData";

  // Owed to the release pool; null on failure.
  static ComExtensionData* make();

  ComExtensionData();
  ~ComExtensionData() override;

  bool prepare() override;

  virtual void assignCustomProperty(const std::string& text) { customProperty = text; }
  virtual const std::string& readCustomProperty() const { return customProperty; }
  virtual void assignActionTag(std::int32_t tag);
  virtual std::int32_t readActionTag() const;

private:
  std::string customProperty;
  timeline::ActionTimelineData* timelineData = nullptr;
};

} // namespace editor
