/*
 * Transfers scroll view settings to ScrollView widgets, adding to what LayoutReader does for
 * panels. XML attributes go through ScrollViewRecordParts into a FlatBuffers table that
 * applyOptions reads back, and the two JSON forms write to the widget directly. The scroll axes
 * travel as a number in each form and are cast to ScrollAxis at the end. ListViewReader inherits
 * the JSON methods and calls them before its own steps, so a change to them reaches list views
 * too.
 */
#include "engine/editor/widgetreaders/ScrollViewReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/widgetreaders/ReaderNumbers.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/ScrollView.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry scrollViewReaderEntry("ScrollViewReader",
                                                             &ScrollViewReader::instanceForFactory);

using engine::ui::ScrollView;

// Used for both sides in the JSON forms, giving 200 x 200, whereas the XML form falls back to 200
// x 300.
constexpr float defaultJsonInnerSide = 200.0f;
} // namespace

flatbuffers::Offset<CsbScrollViewOptions> makeCsbScrollViewOptions(flatbuffers::FlatBufferBuilder& builder,
                                                                   const ScrollViewRecordParts& parts)
{
  CsbScrollViewOptionsBuilder record(builder);
  addLayoutRecordParts(record, parts.layout);
  // Passed by address but copied into the table at once, so parts need not outlive the call.
  record.add_inner_size(&parts.innerSize);
  record.add_direction(parts.axes);
  record.add_bounce_enabled(parts.bouncing);
  record.add_scrollbar_enabled(parts.barsShown);
  record.add_scrollbar_auto_hide(parts.barsAutoHide);
  record.add_scrollbar_auto_hide_time(parts.barsAutoHideTime);
  return record.Finish();
}

// Width and height fall back separately: a child with just Width="500" gives 500 x 300. With
// several such children, the last value found for each side wins.
CsbVec2 ScrollViewReader::innerSizeOf(const tinyxml2::XMLElement* element)
{
  float width = 200.0f;
  float height = 300.0f;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement("InnerNodeSize"); child != nullptr;
       child = child->NextSiblingElement("InnerNodeSize"))
  {
    if (const char* text = child->Attribute("Width"))
      width = csd::readFloat(text);
    if (const char* text = child->Attribute("Height"))
      height = csd::readFloat(text);
  }
  return CsbVec2(width, height);
}

flatbuffers::Offset<flatbuffers::Table>
ScrollViewReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                      flatbuffers::FlatBufferBuilder* builder)
{
  ScrollViewRecordParts parts;
  parts.layout = buildLayoutParts(element, builder);
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* name = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(name, "ScrollDirectionType") == 0)
    {
      // These numbers are later cast unchanged to ScrollAxis, so they must stay in step with that
      // enumeration. An unknown word leaves the default of 0.
      if (std::strcmp(value, "Vertical") == 0)
        parts.axes = 1;
      else if (std::strcmp(value, "Horizontal") == 0)
        parts.axes = 2;
      else if (std::strcmp(value, "Vertical_Horizontal") == 0)
        parts.axes = 3;
    }
    else if (std::strcmp(name, "IsBounceEnabled") == 0)
      parts.bouncing = csd::readSwitch(value);
    else if (std::strcmp(name, "BarEnabled") == 0)
      parts.barsShown = csd::readSwitch(value);
    else if (std::strcmp(name, "BarAutoHide") == 0)
      parts.barsAutoHide = csd::readSwitch(value);
    else if (std::strcmp(name, "BarAutoHideTime") == 0)
      parts.barsAutoHideTime = csd::readFloat(value);
  }
  parts.innerSize = innerSizeOf(element);
  return flatbuffers::Offset<flatbuffers::Table>(makeCsbScrollViewOptions(*builder, parts).o);
}

// The record is checked first as a scroll view's and then as a panel's, the two types applyOptions
// reads it through. Null is rejected before either check.
bool ScrollViewReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  const auto* record = reinterpret_cast<const CsbScrollViewOptions*>(options);
  return record != nullptr && record->Verify(verifier) &&
         verifyLayoutParts(reinterpret_cast<const CsbLayoutOptions*>(options));
}

void ScrollViewReader::applyOptions(engine::ui::Widget* node, const flatbuffers::Table* table)
{
  auto* view = dynamic_cast<ScrollView*>(node);
  const auto* options = reinterpret_cast<const CsbScrollViewOptions*>(table);
  if (view == nullptr || options == nullptr)
    return;
  // The same table seen as a panel's, which holds as long as the scroll view schema begins with
  // the panel's slots.
  const auto* layoutPart = reinterpret_cast<const CsbLayoutOptions*>(table);
  applyBackdrop(view, layoutPart);
  view->resizeContentArea(engine::Extent2F(options->inner_size()->x(), options->inner_size()->y()));
  view->assignScrollAxis(static_cast<ScrollView::ScrollAxis>(options->direction()));
  view->assignBounce(options->bounce_enabled());
  view->showScrollBars(options->scrollbar_enabled());
  // With the bars switched off, the stored hiding settings are not applied: a stored time of 0.5
  // then leaves the view's own time in place.
  if (options->scrollbar_enabled())
  {
    view->assignScrollBarAutoHide(options->scrollbar_auto_hide());
    view->assignScrollBarAutoHideTime(options->scrollbar_auto_hide_time());
  }
  applyCommonAndSize(view, layoutPart);
}

engine::ui::Widget* ScrollViewReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<ScrollView>(options);
}

void ScrollViewReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& options)
{
  // Runs before the type test, so a widget that is not a scroll view still gets the panel's
  // properties; just the steps below are skipped.
  LayoutReader::applyJsonProperties(widget, options);
  auto* view = dynamic_cast<ScrollView*>(widget);
  if (view == nullptr)
    return;
  const JsonFieldReader* json = JsonFieldReader::singleton();
  view->resizeContentArea(engine::Extent2F(json->floatField(options, "innerWidth", defaultJsonInnerSide),
                                           json->floatField(options, "innerHeight", defaultJsonInnerSide)));
  // A fractional direction is cut toward zero, so 1.7 gives 1, and a value too large for the
  // integer becomes its maximum instead of undefined behaviour. A missing member gives 1.
  view->assignScrollAxis(
      static_cast<ScrollView::ScrollAxis>(truncatedToInt32(json->floatField(options, "direction", 1.0f))));
  view->assignBounce(json->boolField(options, "bounceEnable", false));
  applyJsonColourProperties(widget, options);
}

void ScrollViewReader::applyBinaryJsonProperties(engine::ui::Widget* widget,
                                                 const BinaryJsonDocument& document,
                                                 const BinaryJsonNode* node)
{
  LayoutReader::applyBinaryJsonProperties(widget, document, node);
  auto* view = dynamic_cast<ScrollView*>(widget);
  if (view == nullptr || node == nullptr)
    return;
  // Width and height arrive as separate members in no fixed order, so they are gathered here and
  // the content area is resized once after the loop.
  engine::Extent2F inner(defaultJsonInnerSide, defaultJsonInnerSide);
  const int count = node->childCount(document);
  const BinaryJsonNode* children = node->childNodes(document);
  // A missing "direction" or "bounceEnable" leaves the view's setting alone, unlike in the JSON
  // form, which writes a default.
  for (int i = 0; i < count; ++i)
  {
    const std::string key = children[i].keyText(document);
    const char* value = children[i].valueText(document);
    if (key == "innerWidth")
      inner.width = textToFloat(value);
    else if (key == "innerHeight")
      inner.height = textToFloat(value);
    else if (key == "direction")
      view->assignScrollAxis(static_cast<ScrollView::ScrollAxis>(textToInt(value)));
    else if (key == "bounceEnable")
      view->assignBounce(textToBool(value));
  }
  // Runs even when neither side was given, so the area then becomes 200 x 200 whatever it was
  // before. With just an "innerWidth" of 640 it becomes 640 x 200.
  view->resizeContentArea(inner);
}

} // namespace editor
