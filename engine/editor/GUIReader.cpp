/*
 * Serves the older UI exports with one shared object and a set of static name helpers. Making the
 * shared object runs the layout loader's registry, which in turn calls registerClasses, so the
 * widget names are known to the class factory before the object is used. Design sizes and custom
 * property callbacks gather in that object, keyed by file name and class name, and stay until
 * replaced. The name helpers defer to the layout loader, so both follow one mapping from class to
 * reader.
 */
#include "engine/editor/GUIReader.h"

#include "engine/editor/LayoutLoader.h"
#include "engine/editor/widgetreaders/ButtonReader.h"
#include "engine/editor/widgetreaders/CheckBoxReader.h"
#include "engine/editor/widgetreaders/ImageViewReader.h"
#include "engine/editor/widgetreaders/LoadingBarReader.h"
#include "engine/editor/widgetreaders/TextBMFontReader.h"
#include "engine/editor/widgetreaders/TextFieldReader.h"
#include "engine/editor/widgetreaders/TextReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"

#include <new>

namespace editor
{

namespace
{
// Gives the widget classes the one function signature a factory entry takes; the result of
// W::make() is passed on as a Ref with its ownership unchanged.
template <typename W> engine::Ref* guiMakeWidgetOf()
{
  return W::make();
}
} // namespace

GUIReader* GUIReader::singleton()
{
  // The static is set once, on the first call, so a failed allocation leaves null for later calls
  // as well.
  static GUIReader* shared = new (std::nothrow) GUIReader();
  return shared;
}

GUIReader::GUIReader()
{
  // Every reader and widget class, by the layout loader's one registry.
  engine::LayoutLoader::registerReaders();
}

void GUIReader::registerClasses()
{
  using engine::ObjectFactory;
  // Widget classes; the plain widget too, which the layout files' "Widget" class names.
  ObjectFactory::TypeEntry("Widget", &guiMakeWidgetOf<engine::ui::Widget>);
  ObjectFactory::TypeEntry("Button", &guiMakeWidgetOf<engine::ui::Button>);
  ObjectFactory::TypeEntry("CheckBox", &guiMakeWidgetOf<engine::ui::CheckBox>);
  ObjectFactory::TypeEntry("ImageView", &guiMakeWidgetOf<engine::ui::ImageView>);
  ObjectFactory::TypeEntry("Text", &guiMakeWidgetOf<engine::ui::Text>);
  ObjectFactory::TypeEntry("TextAtlas", &guiMakeWidgetOf<engine::ui::TextAtlas>);
  ObjectFactory::TypeEntry("TextBMFont", &guiMakeWidgetOf<engine::ui::TextBMFont>);
  ObjectFactory::TypeEntry("LoadingBar", &guiMakeWidgetOf<engine::ui::LoadingBar>);
  ObjectFactory::TypeEntry("Slider", &guiMakeWidgetOf<engine::ui::Slider>);
  ObjectFactory::TypeEntry("TextField", &guiMakeWidgetOf<engine::ui::TextField>);
  ObjectFactory::TypeEntry("Layout", &guiMakeWidgetOf<engine::ui::Layout>);
  ObjectFactory::TypeEntry("ListView", &guiMakeWidgetOf<engine::ui::ListView>);
  ObjectFactory::TypeEntry("PageView", &guiMakeWidgetOf<engine::ui::PageView>);
  ObjectFactory::TypeEntry("ScrollView", &guiMakeWidgetOf<engine::ui::ScrollView>);
}

void GUIReader::recordDesignSize(const std::string& fileName, const engine::Extent2F& size)
{
  // Two plain keys per file: "main.json" at 960 by 640 is kept as "main.jsonwidth" = 960 and
  // "main.jsonheight" = 640.
  designSizes[fileName + "width"] = engine::Value(size.width);
  designSizes[fileName + "height"] = engine::Value(size.height);
}

engine::Extent2F GUIReader::readDesignSize(const std::string& fileName) const
{
  // find adds no entry for an unknown file, and each missing half falls back to 0 by itself.
  const auto width = designSizes.find(fileName + "width");
  const auto height = designSizes.find(fileName + "height");
  return engine::Extent2F(width != designSizes.end() ? width->second.floatValue() : 0.0f,
                          height != designSizes.end() ? height->second.floatValue() : 0.0f);
}

std::string GUIReader::mapLegacyClassName(const std::string& className)
{
  return engine::LayoutLoader::modernClassName(className);
}

std::string GUIReader::readerNameForClass(const std::string& className)
{
  return mapLegacyClassName(className) + "Reader";
}

// The loader's order, in which a page view is tested before a list view and a list view before a
// scroll view: testing a base first would give a derived kind its base's reader.
std::string GUIReader::readerNameForWidget(const engine::ui::Widget* widget)
{
  return engine::LayoutLoader::readerNameForWidget(widget);
}

engine::ui::Widget* GUIReader::makeWidget(const std::string& className)
{
  engine::Ref* object = engine::ObjectFactory::shared()->createByClassName(mapLegacyClassName(className));
  // The factory also holds readers, which are no widgets; the cast turns such an object into null.
  return dynamic_cast<engine::ui::Widget*>(object);
}

void GUIReader::registerCustomProperty(const std::string& className, engine::Ref* target,
                                       CustomPropertyHandler handler)
{
  // The target is kept as a bare pointer with no reference taken, so whoever registers it must
  // keep it alive while the callback can still run. Registering a class again replaces both target
  // and handler.
  customPropertyTargets[className] = target;
  customPropertyHandlers[className] = std::move(handler);
}

bool GUIReader::callCustomProperty(const std::string& className, engine::ui::Widget* widget,
                                   const rapidjson::Value& properties)
{
  engine::Ref* target = customPropertyTargets[className];
  const CustomPropertyHandler& handler = customPropertyHandlers[className];
  // Names without a registration end here, because the lookups above give them a null target and
  // an empty handler.
  if (target == nullptr || !handler)
  {
    return false;
  }
  handler(target, className, widget, properties);
  return true;
}

} // namespace editor
