// What the layout loader and the common node reader need of the widget library: a widget's callback
// texts and callbacks, and the setters of a node's layout component. Installed as their defaults;
// tests may replace them.
#pragma once

#include "engine/editor/LayoutComponentSetters.h"
#include "engine/editor/LayoutLoader.h"

namespace editor
{

// The loader's hooks over engine::ui::Widget; page views and list views take their children as pages
// and items.
engine::LayoutLoader::WidgetHooks widgetLoaderHooks();

// Setters over the node's engine::ui::LayoutComponent, made and attached when the node has none.
LayoutComponentBinder widgetLayoutComponentBinder();

} // namespace editor
