// The JSON side of every widget reader: apply a widget's option object, read from a JSON layout
// document or from a binary JSON document.
#pragma once

#include <rapidjson/document.h>

namespace engine::ui
{
class Widget;
}

namespace editor
{

class BinaryJsonDocument;
struct BinaryJsonNode;

class WidgetReaderProtocol
{
public:
  virtual ~WidgetReaderProtocol() = default;

  virtual void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) = 0;
  // The object node's children are the widget's options, as key and value texts.
  virtual void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                         const BinaryJsonNode* object) = 0;
};

} // namespace editor
