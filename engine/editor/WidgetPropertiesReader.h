// Builders that turn the editor's older widget documents into widgets: the whole document (sprite
// sheets, design size, widget tree, animation) or one widget object at a time, from JSON or from the
// editor's binary JSON form. The layout loader also uses one per JSON widget to apply its options.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <rapidjson/fwd.h>

#include <string>

namespace engine
{
class Node;
namespace ui
{
class Widget;
}
} // namespace engine

namespace editor
{

class BinaryJsonDocument;
struct BinaryJsonNode;
class WidgetReaderProtocol;

class WidgetPropertiesReader : public engine::Ref
{
public:
  ~WidgetPropertiesReader() override = default;

  virtual engine::ui::Widget* buildDocument(const rapidjson::Value& document, const std::string& directory,
                                            const std::string& fileName) = 0;
  virtual engine::ui::Widget* buildWidget(const rapidjson::Value& object) = 0;
  virtual void applyWidgetOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
                                  const rapidjson::Value& options) = 0;
  virtual void applyCustomProperties(const std::string& className, engine::ui::Widget* widget,
                                     const rapidjson::Value& properties) = 0;
  virtual engine::ui::Widget* buildBinaryDocument(const BinaryJsonDocument& document,
                                                  const BinaryJsonNode* root,
                                                  const std::string& fileName) = 0;
  virtual engine::ui::Widget* buildBinaryWidget(const BinaryJsonDocument& document,
                                                const BinaryJsonNode* object) = 0;
  virtual void applyBinaryWidgetOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
                                        const BinaryJsonDocument& document,
                                        const BinaryJsonNode* options) = 0;
  virtual void applyBinaryCustomProperties() = 0;
};

class WidgetPropertiesReader0300 : public WidgetPropertiesReader
{
public:
  // Deepest widget tree that is built; deeper objects are refused with a log line, so that a damaged
  // or hostile document cannot exhaust the stack.
  static constexpr int maxWidgetDepth = 32;

  // Owed to the release pool; null when allocation fails.
  static WidgetPropertiesReader0300* make();

  engine::ui::Widget* buildDocument(const rapidjson::Value& document, const std::string& directory,
                                    const std::string& fileName) override;
  engine::ui::Widget* buildWidget(const rapidjson::Value& object) override;
  void applyWidgetOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
                          const rapidjson::Value& options) override;
  void applyCustomProperties(const std::string& className, engine::ui::Widget* widget,
                             const rapidjson::Value& properties) override;
  engine::ui::Widget* buildBinaryDocument(const BinaryJsonDocument& document, const BinaryJsonNode* root,
                                          const std::string& fileName) override;
  engine::ui::Widget* buildBinaryWidget(const BinaryJsonDocument& document,
                                        const BinaryJsonNode* object) override;
  void applyBinaryWidgetOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
                                const BinaryJsonDocument& document, const BinaryJsonNode* options) override;
  void applyBinaryCustomProperties() override {}

  const std::string& readFilePath() const { return filePath; }

private:
  // Charges one widget to the load's budget; false once the load is over it.
  bool chargeWidget();
  engine::ui::Widget* buildWidgetAt(const rapidjson::Value& object, int depth);
  engine::ui::Widget* buildBinaryWidgetAt(const BinaryJsonDocument& document, const BinaryJsonNode* object,
                                          int depth);
  // A widget of a class without a reader of its own: the reader of its built-in kind applies the
  // options, then the class's custom properties (a JSON document text) go to its registered callback.
  void applyCustomClass(const std::string& className, engine::ui::Widget* widget,
                        const rapidjson::Value* options, const BinaryJsonDocument* document,
                        const BinaryJsonNode* binaryOptions, const char* customText);

  std::string filePath;
  // The document being built, named when the load's budget refuses it.
  std::string loadingFile;
};

// Places a widget child under a parent that is not a layout: the editor stores such children
// relative to the parent's anchor, so the child moves by the parent's anchor in points (and, in the
// fraction position mode, its position fraction by the anchor too).
void shiftUnderPlainWidgetParent(engine::Node* parent, engine::ui::Widget* child);

// Attaches a built child the way the older documents mean it: pages of a page view, items of a list
// view, and every other child after the anchor shift when its parent is not a layout.
void attachLegacyChild(engine::ui::Widget* parent, engine::ui::Widget* child);

} // namespace editor
