/*
 * Moves list view settings into ListView widgets along two routes. XML elements are packed by
 * convertXmlToOptions into a FlatBuffers table, which applyOptions unpacks onto a widget, while
 * the two JSON forms are applied to the widget directly. In the table the direction and alignment
 * stay words until applyDirectionWords turns them into a scroll axis and a gravity; the JSON forms
 * carry both as numbers. The JSON methods run the scroll view's steps first and then set the axis,
 * gravity and margin on top.
 */
#include "engine/editor/widgetreaders/ListViewReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/widgetreaders/ReaderNumbers.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/ListView.h"

#include <tinyxml2.h>

#include <cstring>

namespace editor
{

namespace
{
// Nothing here refers to this object again: it exists for what its constructor does with the name
// and the function during static initialisation.
const engine::ObjectFactory::TypeEntry listViewReaderEntry("ListViewReader",
                                                           &ListViewReader::instanceForFactory);

using engine::ui::ListView;
using engine::ui::ScrollView;
} // namespace

// FlatBuffers cannot start a string or another table while a table is open, so the offsets in
// parts must already be finished, and in this same builder.
flatbuffers::Offset<CsbListViewOptions> makeCsbListViewOptions(flatbuffers::FlatBufferBuilder& builder,
                                                               const ListViewRecordParts& parts)
{
  CsbListViewOptionsBuilder record(builder);
  addLayoutRecordParts(record, parts.layout);
  // The size is a struct stored inline in the table: it is copied from parts here and has no
  // offset of its own.
  record.add_inner_size(&parts.innerSize);
  record.add_bounce_enabled(parts.bouncing);
  record.add_item_margin(parts.itemMargin);
  record.add_direction_type(parts.directionWord);
  record.add_horizontal_type(parts.horizontalWord);
  record.add_vertical_type(parts.verticalWord);
  return record.Finish();
}

flatbuffers::Offset<flatbuffers::Table>
ListViewReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                    flatbuffers::FlatBufferBuilder* builder)
{
  // An attribute missing from the element keeps the default set in the struct: no bouncing and a
  // margin of 0.
  ListViewRecordParts parts;
  parts.layout = buildLayoutParts(element, builder);
  std::string direction;
  std::string horizontal;
  std::string vertical;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* name = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(name, "DirectionType") == 0)
      direction = value;
    else if (std::strcmp(name, "HorizontalType") == 0)
      horizontal = value;
    else if (std::strcmp(name, "VerticalType") == 0)
      vertical = value;
    else if (std::strcmp(name, "IsBounceEnabled") == 0)
      parts.bouncing = csd::readSwitch(value);
    else if (std::strcmp(name, "ItemMargin") == 0)
      parts.itemMargin = csd::readInteger(value);
  }
  parts.innerSize = innerSizeOf(element);
  // The words are written even when empty, so the table holds a string that applyOptions can call
  // str() on. They must be created before makeCsbListViewOptions opens its table.
  parts.directionWord = builder->CreateString(direction);
  parts.horizontalWord = builder->CreateString(horizontal);
  parts.verticalWord = builder->CreateString(vertical);
  return flatbuffers::Offset<flatbuffers::Table>(makeCsbListViewOptions(*builder, parts).o);
}

// Checks the same table under two types, because applyOptions also reads it under both. A null
// table fails, and the layout check is reached only once the record itself has passed.
bool ListViewReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  const auto* record = reinterpret_cast<const CsbListViewOptions*>(options);
  return record != nullptr && record->Verify(verifier) &&
         verifyLayoutParts(reinterpret_cast<const CsbLayoutOptions*>(options));
}

void ListViewReader::applyDirectionWords(ListView* list, const std::string& direction,
                                         const std::string& horizontal, const std::string& vertical)
{
  // The alignment word for the other axis is ignored. For example, direction "" with vertical
  // "Align_Bottom" gives a horizontal list with gravity Bottom, whatever the horizontal word says.
  // An unknown alignment word still sets the axis but leaves the gravity as it was.
  if (direction.empty())
  {
    list->assignScrollAxis(ScrollView::ScrollAxis::Horizontal);
    if (vertical.empty())
      list->assignGravity(ListView::ItemGravity::Top);
    else if (vertical == "Align_Bottom")
      list->assignGravity(ListView::ItemGravity::Bottom);
    else if (vertical == "Align_VerticalCenter")
      list->assignGravity(ListView::ItemGravity::CentreVertical);
  }
  else if (direction == "Vertical")
  {
    list->assignScrollAxis(ScrollView::ScrollAxis::Vertical);
    if (horizontal.empty())
      list->assignGravity(ListView::ItemGravity::Left);
    else if (horizontal == "Align_Right")
      list->assignGravity(ListView::ItemGravity::Right);
    else if (horizontal == "Align_HorizontalCenter")
      list->assignGravity(ListView::ItemGravity::CentreHorizontal);
  }
}

void ListViewReader::applyOptions(engine::ui::Widget* node, const flatbuffers::Table* table)
{
  auto* list = dynamic_cast<ListView*>(node);
  const auto* options = reinterpret_cast<const CsbListViewOptions*>(table);
  if (list == nullptr || options == nullptr)
    return;
  // Reading the record as a panel's table works because FlatBuffers finds fields by slot number.
  // The panel's slots must therefore keep the same positions in both schemas.
  const auto* layoutPart = reinterpret_cast<const CsbLayoutOptions*>(table);
  applyBackdrop(list, layoutPart);
  list->resizeContentArea(engine::Extent2F(options->inner_size()->x(), options->inner_size()->y()));
  list->assignBounce(options->bounce_enabled());
  applyDirectionWords(list, options->direction_type()->str(), options->horizontal_type()->str(),
                      options->vertical_type()->str());
  list->assignItemsMargin(static_cast<float>(options->item_margin()));
  applyCommonAndSize(list, layoutPart);
}

engine::ui::Widget* ListViewReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<ListView>(options);
}

void ListViewReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& options)
{
  // Must come first: the scroll view step sets the axis too, with a default of 1. Without a
  // "direction" member the axis is set to 1 there and then to 2 below.
  ScrollViewReader::applyJsonProperties(widget, options);
  auto* list = dynamic_cast<ListView*>(widget);
  if (list == nullptr)
    return;
  const JsonFieldReader* json = JsonFieldReader::singleton();
  // The direction is read as a float and cut toward zero, so 2.9 counts as 2; NaN becomes 0.
  list->assignScrollAxis(
      static_cast<ScrollView::ScrollAxis>(truncatedToInt32(json->floatField(options, "direction", 2.0f))));
  list->assignGravity(static_cast<ListView::ItemGravity>(json->intField(options, "gravity", 3)));
  list->assignItemsMargin(json->floatField(options, "itemMargin", 0.0f));
}

void ListViewReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                               const BinaryJsonNode* node)
{
  ScrollViewReader::applyBinaryJsonProperties(widget, document, node);
  auto* list = dynamic_cast<ListView*>(widget);
  if (list == nullptr || node == nullptr)
    return;
  const int count = node->childCount(document);
  const BinaryJsonNode* children = node->childNodes(document);
  // Unlike the JSON form above, a missing key sets no default here, so the widget keeps its
  // gravity and margin. Where a key is repeated, the last one wins.
  for (int i = 0; i < count; ++i)
  {
    const std::string key = children[i].keyText(document);
    const char* value = children[i].valueText(document);
    if (key == "direction")
      list->assignScrollAxis(static_cast<ScrollView::ScrollAxis>(textToInt(value)));
    else if (key == "gravity")
      list->assignGravity(static_cast<ListView::ItemGravity>(textToInt(value)));
    else if (key == "itemMargin")
      list->assignItemsMargin(textToFloat(value));
  }
}

} // namespace editor
