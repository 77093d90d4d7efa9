// The reader of the editor's older UI exports: registers the widget readers and widget classes with
// the class factory, keeps the folder of the file being read (widget readers put it in front of
// file-relative resource names), records each file's design size, maps the older class names to the
// current ones and holds the callbacks that take custom widget classes' properties.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Value.h"
#include "engine/runtime/memory/Ref.h"

#include <rapidjson/fwd.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace engine::ui
{
class Widget;
}

namespace editor
{

class GUIReader : public engine::Ref
{
public:
  // Called on the registered target with the class name, the widget and the parsed custom properties.
  using CustomPropertyHandler =
      std::function<void(engine::Ref* target, const std::string& className, engine::ui::Widget* widget,
                         const rapidjson::Value& properties)>;

  // The shared reader, made on first use and never destroyed; null when allocation fails.
  static GUIReader* singleton();

  // Registers the widget classes by name with the class factory (which keeps a name's first
  // registration); the layout loader's registry calls it, and the reader's construction runs that
  // registry, as must whoever makes a new class factory.
  static void registerClasses();

  // The folder of the file being read, up to and including its last "/", or empty.
  const std::string& readFilePath() const { return filePath; }
  void assignFilePath(const std::string& value) { filePath = value; }

  // Stores the size under file name + "width" and file name + "height", replacing earlier values.
  void recordDesignSize(const std::string& fileName, const engine::Extent2F& size);
  // The recorded size of a file; (0, 0) for a file never recorded.
  engine::Extent2F readDesignSize(const std::string& fileName) const;

  static std::string mapLegacyClassName(const std::string& className);
  static std::string readerNameForClass(const std::string& className);
  static std::string readerNameForWidget(const engine::ui::Widget* widget);
  // A widget of the mapped class made through the class factory; null when the name makes no widget.
  static engine::ui::Widget* makeWidget(const std::string& className);

  // Custom widget classes: the callback and the object it is called on, by class name.
  void registerCustomProperty(const std::string& className, engine::Ref* target,
                              CustomPropertyHandler handler);
  // Calls the class's callback when both its target and its operation are set; returns whether it ran.
  bool callCustomProperty(const std::string& className, engine::ui::Widget* widget,
                          const rapidjson::Value& properties);

private:
  GUIReader();

  std::string filePath;
  std::unordered_map<std::string, engine::Value> designSizes;
  std::map<std::string, CustomPropertyHandler> customPropertyHandlers;
  std::map<std::string, engine::Ref*> customPropertyTargets;
};

} // namespace editor
