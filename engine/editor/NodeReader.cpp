/*
 * Carries the properties nodes share in two directions: from an XML element into a FlatBuffers
 * table, and from such a table onto a live node. Building gathers attributes and child elements
 * into one value struct that starts at defaults, then writes the strings, the nested layout table
 * and the outer table in an order FlatBuffers accepts. Applying reads the table back and hands its
 * layout part to a component obtained through a replaceable, process-wide binder. A record has to
 * pass verifyCsbOptions before it is applied, because applying relies on its structs being
 * present.
 */
#include "engine/editor/NodeReader.h"
#include "engine/editor/WidgetBindings.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/editor/CsdValues.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/Node.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <utility>

namespace editor
{

namespace
{
// Registers the reader under its name during static initialization. Only a function pointer is
// handed over, so the reader itself is made when singleton() is first called.
const engine::ObjectFactory::TypeEntry nodeReaderEntry("NodeReader", &NodeReader::instanceForFactory);

// Holds the one binder shared by every apply call. It is a function-local static, so it is ready
// even when the first caller runs during static initialization, and it is returned by reference so
// that assignLayoutComponentBinder can replace it in place.
LayoutComponentBinder& layoutComponentBinder()
{
  static LayoutComponentBinder binder = widgetLayoutComponentBinder();
  return binder;
}

// FlatBuffers returns null for a string slot that was left out; callers here get an empty text
// instead and need no check of their own. The result points into the buffer and lives only as long
// as that does.
const char* textOrEmpty(const flatbuffers::String* text)
{
  return text != nullptr ? text->c_str() : "";
}

// Every value of the two tables, at the defaults a source element starts from.
struct CommonSourceValues
{
  // An attribute or child missing from the source leaves its field untouched, so these initial
  // values are what gets stored: an element without a Scale child is written with scale 1, 1, and
  // one without a Size child with size 0, 0.
  std::string name;
  std::string frameEvent;
  std::string customProperty;
  std::string callBackType;
  std::string callBackName;
  std::int32_t actionTag = 0;
  float rotationSkewX = 0.0f;
  float rotationSkewY = 0.0f;
  std::int32_t zOrder = 0;
  bool visible = true;
  std::uint8_t alpha = 255;
  std::int32_t tag = 0;
  bool flipX = false;
  bool flipY = false;
  bool touchEnabled = false;
  float positionX = 0.0f;
  float positionY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  // Not the 0.5, 0.5 that applyCsbOptions skips: an element without an AnchorPoint child is stored
  // as 0, 0, and applying it does set the node's anchor to 0, 0.
  float anchorX = 0.0f;
  float anchorY = 0.0f;
  std::uint8_t colour[4] = {255, 255, 255, 255}; // alpha, red, green, blue
  float width = 0.0f;
  float height = 0.0f;
  bool positionXPercentEnabled = false;
  bool positionYPercentEnabled = false;
  bool sizeXPercentEnabled = false;
  bool sizeYPercentEnabled = false;
  bool stretchHorizontalEnabled = false;
  bool stretchVerticalEnabled = false;
  std::string horizontalEdge;
  std::string verticalEdge;
  float positionXPercent = 0.0f;
  float positionYPercent = 0.0f;
  float sizeXPercent = 0.0f;
  float sizeYPercent = 0.0f;
  float leftMargin = 0.0f;
  float rightMargin = 0.0f;
  float topMargin = 0.0f;
  float bottomMargin = 0.0f;
};

// Matches names exactly, case included. A name outside the chain changes nothing, so source
// elements may carry attributes of their own kind without disturbing the common values.
void readCommonAttribute(CommonSourceValues& v, const char* name, const char* value)
{
  using csd::readFloat;
  using csd::readInteger;
  using csd::readSwitch;
  const std::string key(name);
  if (key == "Name")
    v.name = value;
  else if (key == "ActionTag")
    v.actionTag = readInteger(value);
  else if (key == "RotationSkewX")
    v.rotationSkewX = readFloat(value);
  else if (key == "RotationSkewY")
    v.rotationSkewY = readFloat(value);
  else if (key == "FlipX")
    v.flipX = readSwitch(value);
  else if (key == "FlipY")
    v.flipY = readSwitch(value);
  else if (key == "ZOrder")
    v.zOrder = readInteger(value);
  else if (key == "VisibleForFrame")
    v.visible = readSwitch(value);
  else if (key == "Alpha")
    v.alpha = static_cast<std::uint8_t>(readInteger(value));
  else if (key == "Tag")
    v.tag = readInteger(value);
  else if (key == "TouchEnable")
    v.touchEnabled = readSwitch(value);
  else if (key == "UserData")
    v.customProperty = value;
  else if (key == "FrameEvent")
    v.frameEvent = value;
  else if (key == "CallBackType")
    v.callBackType = value;
  else if (key == "CallBackName")
    v.callBackName = value;
  else if (key == "PositionPercentXEnabled")
    v.positionXPercentEnabled = readSwitch(value);
  else if (key == "PositionPercentYEnabled")
    v.positionYPercentEnabled = readSwitch(value);
  else if (key == "PercentWidthEnabled")
    v.sizeXPercentEnabled = readSwitch(value);
  else if (key == "PercentHeightEnabled")
    v.sizeYPercentEnabled = readSwitch(value);
  else if (key == "StretchWidthEnable")
    v.stretchHorizontalEnabled = readSwitch(value);
  else if (key == "StretchHeightEnable")
    v.stretchVerticalEnabled = readSwitch(value);
  else if (key == "HorizontalEdge")
    v.horizontalEdge = value;
  else if (key == "VerticalEdge")
    v.verticalEdge = value;
  else if (key == "LeftMargin")
    v.leftMargin = readFloat(value);
  else if (key == "RightMargin")
    v.rightMargin = readFloat(value);
  else if (key == "TopMargin")
    v.topMargin = readFloat(value);
  else if (key == "BottomMargin")
    v.bottomMargin = readFloat(value);
  // "Rotation" and "Visible" are known and ignored: rotation comes from the skews and visibility from
  // "VisibleForFrame" only.
}

// Reads one attribute of a child element into a value, leaving it when the attribute is missing.
void readFloatAttribute(const tinyxml2::XMLElement* element, const char* name, float* value)
{
  if (const char* text = element->Attribute(name))
  {
    *value = csd::readFloat(text);
  }
}

void readByteAttribute(const tinyxml2::XMLElement* element, const char* name, std::uint8_t* value)
{
  if (const char* text = element->Attribute(name))
  {
    *value = static_cast<std::uint8_t>(csd::readInteger(text));
  }
}

// Each child is read attribute by attribute, so a partial one changes only what it names: a Scale
// child with just ScaleX="2" gives scale 2, 1. Children with other names, such as those a more
// specific reader handles, are passed over.
void readCommonChild(CommonSourceValues& v, const tinyxml2::XMLElement* child)
{
  const char* name = child->Name();
  if (std::strcmp(name, "Position") == 0)
  {
    readFloatAttribute(child, "X", &v.positionX);
    readFloatAttribute(child, "Y", &v.positionY);
  }
  else if (std::strcmp(name, "Scale") == 0)
  {
    readFloatAttribute(child, "ScaleX", &v.scaleX);
    readFloatAttribute(child, "ScaleY", &v.scaleY);
  }
  else if (std::strcmp(name, "AnchorPoint") == 0)
  {
    // The source form spells the anchor's coordinates ScaleX and ScaleY, the same attribute names
    // as the Scale child, so X and Y would find nothing here.
    readFloatAttribute(child, "ScaleX", &v.anchorX);
    readFloatAttribute(child, "ScaleY", &v.anchorY);
  }
  else if (std::strcmp(name, "CColor") == 0)
  {
    readByteAttribute(child, "A", &v.colour[0]);
    readByteAttribute(child, "R", &v.colour[1]);
    readByteAttribute(child, "G", &v.colour[2]);
    readByteAttribute(child, "B", &v.colour[3]);
  }
  else if (std::strcmp(name, "Size") == 0)
  {
    readFloatAttribute(child, "X", &v.width);
    readFloatAttribute(child, "Y", &v.height);
  }
  else if (std::strcmp(name, "PrePosition") == 0)
  {
    // Only the amounts come from this child and from PreSize. Whether they are in force is decided
    // by the percent switches, which are attributes of the node's element and are read in
    // readCommonAttribute.
    readFloatAttribute(child, "X", &v.positionXPercent);
    readFloatAttribute(child, "Y", &v.positionYPercent);
  }
  else if (std::strcmp(name, "PreSize") == 0)
  {
    readFloatAttribute(child, "X", &v.sizeXPercent);
    readFloatAttribute(child, "Y", &v.sizeYPercent);
  }
}
} // namespace

// Turns an edge word into the number that assignHorizontalDock takes: "RightEdge" gives 2,
// "BothEdge" gives 3. Null, an empty text and an unknown word all give 0, so a record without an
// edge needs no special case.
int horizontalDockOfWord(const char* word)
{
  const std::string w(word != nullptr ? word : "");
  if (w == "LeftEdge")
    return 1;
  if (w == "RightEdge")
    return 2;
  if (w == "BothEdge")
    return 3;
  return 0;
}

// Numbers the vertical axis from the bottom, so "BottomEdge" is 1 and "TopEdge" is 2. The words of
// the other axis are not accepted: "LeftEdge" gives 0 here, while "BothEdge" gives 3 for both
// axes.
int verticalDockOfWord(const char* word)
{
  const std::string w(word != nullptr ? word : "");
  if (w == "BottomEdge")
    return 1;
  if (w == "TopEdge")
    return 2;
  if (w == "BothEdge")
    return 3;
  return 0;
}

flatbuffers::Offset<CsbWidgetProperties> makeCsbWidgetProperties(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<flatbuffers::String> name,
    std::int32_t actionTag, const CsbVec2* rotationSkew, std::int32_t zOrder, bool visible,
    std::uint8_t alpha, std::int32_t tag, const CsbVec2* position, const CsbVec2* scale,
    const CsbVec2* anchorPoint, const CsbColor* color, const CsbVec2* size, bool flipX, bool flipY,
    bool ignoreSize, bool touchEnabled, flatbuffers::Offset<flatbuffers::String> frameEvent,
    flatbuffers::Offset<flatbuffers::String> customProperty,
    flatbuffers::Offset<flatbuffers::String> callBackType,
    flatbuffers::Offset<flatbuffers::String> callBackName,
    flatbuffers::Offset<CsbLayoutComponent> layoutComponent)
{
  // Arguments are matched by position alone. Neighbours of one type, such as the run of switches
  // from flipX to touchEnabled, can be swapped without a compile error, so compare the order with
  // the generated function after any change to the table.
  return CreateCsbWidgetProperties(builder, name, actionTag, rotationSkew, zOrder, visible, alpha, tag,
                                   position, scale, anchorPoint, color, size, flipX, flipY, ignoreSize,
                                   touchEnabled, frameEvent, customProperty, callBackType, callBackName,
                                   layoutComponent);
}

flatbuffers::Offset<CsbLayoutComponent>
makeCsbLayoutComponent(flatbuffers::FlatBufferBuilder& builder, bool positionXPercentEnabled,
                       bool positionYPercentEnabled, float positionXPercent, float positionYPercent,
                       bool sizeXPercentEnabled, bool sizeYPercentEnabled, float sizeXPercent,
                       float sizeYPercent, bool stretchHorizontalEnabled, bool stretchVerticalEnabled,
                       flatbuffers::Offset<flatbuffers::String> horizontalEdge,
                       flatbuffers::Offset<flatbuffers::String> verticalEdge, float leftMargin,
                       float rightMargin, float topMargin, float bottomMargin)
{
  // The enabled pair and the amount pair alternate, first for position and then for size; the
  // amounts and the margins are all floats, so a swapped pair would compile and store wrong
  // values.
  return CreateCsbLayoutComponent(
      builder, positionXPercentEnabled, positionYPercentEnabled, positionXPercent, positionYPercent,
      sizeXPercentEnabled, sizeYPercentEnabled, sizeXPercent, sizeYPercent, stretchHorizontalEnabled,
      stretchVerticalEnabled, horizontalEdge, verticalEdge, leftMargin, rightMargin, topMargin, bottomMargin);
}

// The shared binder gets its initial value before this assignment overwrites it, so a binder
// installed ahead of the first apply call is kept. An empty binder turns the layout step off.
void NodeReader::assignLayoutComponentBinder(LayoutComponentBinder binder)
{
  layoutComponentBinder() = std::move(binder);
}

// Collects first and writes afterwards: both loops only fill the value struct, so the order of
// attributes and children in the source has no effect on the buffer. When a child name is
// repeated, the later one wins for each attribute it carries.
flatbuffers::Offset<CsbWidgetProperties> buildCommonProperties(const tinyxml2::XMLElement* element,
                                                               flatbuffers::FlatBufferBuilder* builder,
                                                               bool withCallbacks)
{
  CommonSourceValues v;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    readCommonAttribute(v, attribute->Name(), attribute->Value());
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    readCommonChild(v, child);
  }

  // FlatBuffers cannot start a string or table while another table is open, so the strings and the
  // nested layout table are finished before the outer table begins. Moving one of these calls into
  // the outer table's construction would trip the builder's nesting assertion.
  auto horizontalEdge = builder->CreateString(v.horizontalEdge);
  auto verticalEdge = builder->CreateString(v.verticalEdge);
  auto layout = makeCsbLayoutComponent(
      *builder, v.positionXPercentEnabled, v.positionYPercentEnabled, v.positionXPercent, v.positionYPercent,
      v.sizeXPercentEnabled, v.sizeYPercentEnabled, v.sizeXPercent, v.sizeYPercent,
      v.stretchHorizontalEnabled, v.stretchVerticalEnabled, horizontalEdge, verticalEdge, v.leftMargin,
      v.rightMargin, v.topMargin, v.bottomMargin);
  auto name = builder->CreateString(v.name);
  auto frameEvent = builder->CreateString(v.frameEvent);
  auto customProperty = builder->CreateString(v.customProperty);
  // A default offset is zero, which leaves the slot out of the table. Without callbacks both slots
  // are therefore absent, whereas an empty text among the other strings is still written as a
  // string.
  flatbuffers::Offset<flatbuffers::String> callBackType;
  flatbuffers::Offset<flatbuffers::String> callBackName;
  if (withCallbacks)
  {
    callBackType = builder->CreateString(v.callBackType);
    callBackName = builder->CreateString(v.callBackName);
  }
  const CsbVec2 rotationSkew(v.rotationSkewX, v.rotationSkewY);
  const CsbVec2 position(v.positionX, v.positionY);
  const CsbVec2 scale(v.scaleX, v.scaleY);
  const CsbVec2 anchor(v.anchorX, v.anchorY);
  // The array's order of alpha, red, green, blue is also the argument order here, so the indexes
  // used for CColor in readCommonChild must change together with this call.
  const CsbColor colour(v.colour[0], v.colour[1], v.colour[2], v.colour[3]);
  const CsbVec2 size(v.width, v.height);
  // Ignore-size is never written from the source form.
  return makeCsbWidgetProperties(*builder, name, v.actionTag, &rotationSkew, v.zOrder, v.visible, v.alpha,
                                 v.tag, &position, &scale, &anchor, &colour, &size, v.flipX, v.flipY, false,
                                 v.touchEnabled, frameEvent, customProperty, callBackType, callBackName,
                                 layout);
}

// Rewraps the same offset number under the general table type of the reader interface. Callers
// that embed the record, as the particle and project readers do, wrap it back into the typed
// offset.
flatbuffers::Offset<flatbuffers::Table> NodeReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                                                    flatbuffers::FlatBufferBuilder* builder)
{
  // The two callback texts belong to widgets; plain nodes never write them.
  return flatbuffers::Offset<flatbuffers::Table>(buildCommonProperties(element, builder, false).o);
}

// The null test comes first because Verify is a member call on the record itself.
bool NodeReader::verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbWidgetProperties*>(options)->Verify(verifier);
}

// Several properties are assigned only when they differ from a fixed value, so a node that already
// had them changed keeps its own setting there. A null node or record makes the call do nothing.
void NodeReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbWidgetProperties*>(table);
  if (node == nullptr || options == nullptr)
  {
    return;
  }
  node->assignName(textOrEmpty(options->name()));

  const CsbVec2* position = options->position();
  node->assignPosition(engine::Vector2F(position->x(), position->y()));

  const CsbVec2* scale = options->scale();
  // The axes are tested separately: a stored scale of 1, 2 calls only assignScaleY, and the X
  // scale stays as the node has it.
  if (scale->x() != 1.0f)
  {
    node->assignScaleX(scale->x());
  }
  if (scale->y() != 1.0f)
  {
    node->assignScaleY(scale->y());
  }

  const CsbVec2* skew = options->rotation_skew();
  if (skew->x() != 0.0f)
  {
    node->assignRotationSkewX(skew->x());
  }
  if (skew->y() != 0.0f)
  {
    node->assignRotationSkewY(skew->y());
  }

  const CsbVec2* anchor = options->anchor_point();
  // Both coordinates are assigned together as soon as one differs: 0.5, 0 sets the whole anchor,
  // while 0.5, 0.5 leaves the node's present one.
  if (anchor->x() != 0.5f || anchor->y() != 0.5f)
  {
    node->assignAnchor(engine::Vector2F(anchor->x(), anchor->y()));
  }

  if (options->z_order() != 0)
  {
    node->assignLocalDepth(options->z_order());
  }
  if (!options->visible())
  {
    node->assignVisibility(false);
  }

  const CsbVec2* size = options->size();
  node->assignContentExtent(engine::Extent2F(size->x(), size->y()));

  if (options->alpha() != 255)
  {
    node->assignOpacity(options->alpha());
  }
  // Opacity comes from the record's separate alpha field above; the alpha byte inside this colour
  // is not read here.
  const CsbColor* colour = options->color();
  node->assignColour(engine::ByteRGB(colour->r(), colour->g(), colour->b()));
  node->assignTag(options->tag());

  // The custom property and action tag travel in a component. If it cannot be made, these two are
  // dropped and the rest of the record is still applied.
  ComExtensionData* extension = ComExtensionData::make();
  if (extension != nullptr)
  {
    extension->assignCustomProperty(textOrEmpty(options->custom_property()));
    extension->assignActionTag(options->action_tag());
    // An earlier component of this name is detached first, so applying a record again to the same
    // node replaces the data.
    if (node->findComponent(ComExtensionData::componentName) != nullptr)
    {
      node->detachComponentNamed(ComExtensionData::componentName);
    }
    node->attachComponent(extension);
  }

  node->assignColourCascading(true);
  node->assignOpacityCascading(true);

  if (options->layout_component() != nullptr)
  {
    applyCsbLayoutComponent(node, options);
  }
}

// Does nothing when the node, the layout table, the binder or the component it returns is missing,
// so a record with layout data still loads where no binder is installed.
void NodeReader::applyCsbLayoutComponent(engine::Node* node, const CsbWidgetProperties* options)
{
  const CsbLayoutComponent* layout = options != nullptr ? options->layout_component() : nullptr;
  const LayoutComponentBinder& binder = layoutComponentBinder();
  if (node == nullptr || layout == nullptr || !binder)
  {
    return;
  }
  std::unique_ptr<LayoutComponentSetters> component = binder(node);
  if (!component)
  {
    return;
  }
  // Switching one mode on switches its rival off, so the order decides which of two rivals wins.
  component->enablePercentX(layout->position_x_percent_enabled());
  component->enablePercentY(layout->position_y_percent_enabled());
  component->assignPercentX(layout->position_x_percent());
  component->assignPercentY(layout->position_y_percent());
  component->enablePercentWidth(layout->size_x_percent_enable());
  component->enablePercentHeight(layout->size_y_percent_enable());
  component->assignPercentWidth(layout->size_x_percent());
  component->assignPercentHeight(layout->size_y_percent());
  // These follow the percent width and height switches, so when a record turns on both for one
  // axis, the stretch call has the last word.
  component->enableStretchWidth(layout->stretch_horizontal_enabled());
  component->enableStretchHeight(layout->stretch_vertical_enabled());
  // The record keeps edges as words and the component takes numbers: a stored "LeftEdge" arrives
  // as 1, and an absent edge passes through the empty text to 0.
  component->assignHorizontalDock(horizontalDockOfWord(textOrEmpty(layout->horizontal_edge())));
  component->assignVerticalDock(verticalDockOfWord(textOrEmpty(layout->vertical_edge())));
  component->assignTopMargin(layout->top_margin());
  component->assignBottomMargin(layout->bottom_margin());
  component->assignLeftMargin(layout->left_margin());
  component->assignRightMargin(layout->right_margin());
}

// A null record still yields a node, with nothing applied to it; only a failed node allocation
// gives null.
engine::Node* NodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  engine::Node* node = engine::Node::make();
  if (node != nullptr)
  {
    applyCsbOptions(node, options);
  }
  return node;
}

} // namespace editor
