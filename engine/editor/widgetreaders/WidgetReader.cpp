/*
 * Fills the properties that widgets share from three layout formats: JSON objects, binary JSON
 * nodes and flatbuffer option tables. JSON values go to the widget as they are looked up by key,
 * while binary JSON comes as a run of key and text pairs, so halves of one value, such as x and y,
 * are gathered in the pending members and written by a closing step. Those pending members belong
 * to the reader object, so begin, member reading and end must finish for one widget before the
 * next starts. The node reader entry points forward to the virtual option methods, so a derived
 * reader that overrides those serves both interfaces. The free functions at the end handle text,
 * resources, colours and text effects for the concrete readers.
 */
#include "engine/editor/widgetreaders/WidgetReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/ComExtensionData.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/LocalizationManager.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/TextParsing.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Widget.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace editor
{

namespace
{
// Exists for the effect of its construction, which hands over the class name and the function that
// supplies the reader; no other line here refers to it.
const engine::ObjectFactory::TypeEntry widgetReaderEntry("WidgetReader", &WidgetReader::instanceForFactory);

// Outside numbers reach enumerations: a value the enumeration lacks becomes its first (none).
engine::ui::LinearLayoutParameter::Gravity gravityOf(int value)
{
  using Gravity = engine::ui::LinearLayoutParameter::Gravity;
  // The range check comes before the cast, so -1 or a number past MiddleHorizontal gives None. The
  // bound names the last accepted enumerator: one added after it stays unreachable from layout
  // data until the bound is moved.
  return value >= 0 && value <= static_cast<int>(Gravity::MiddleHorizontal) ? static_cast<Gravity>(value)
                                                                            : Gravity::None;
}

// Works like gravityOf, with BelowRightAligned as the last accepted value.
engine::ui::RelativeLayoutParameter::Align alignOf(int value)
{
  using Align = engine::ui::RelativeLayoutParameter::Align;
  return value >= 0 && value <= static_cast<int>(Align::BelowRightAligned) ? static_cast<Align>(value)
                                                                           : Align::None;
}

engine::ui::Widget::SizeMode sizeModeOf(int value)
{
  // Just 1 selects fractions of the parent; 0, 2 and -1 alike mean absolute. Position types go
  // through this function too.
  return value == 1 ? engine::ui::Widget::SizeMode::Fraction : engine::ui::Widget::SizeMode::Absolute;
}

// The bounded text-to-float rule, kept inside float: a value beyond float's range, infinity or NaN
// would make every size and position computed from it meaningless.
float boundedFloatOfText(const char* text)
{
  // The value is held as a double so that it can be compared with float's limits before narrowing;
  // converting an out-of-range double to float is undefined behaviour.
  const double value = engine::engineutil::parseFloatBounded(text);
  if (!std::isfinite(value))
  {
    // Infinity and NaN become 0, whereas a finite value that is too large is clamped below and
    // keeps its sign: -1e39 ends as about -3.4e38.
    return 0.0f;
  }
  const double largest = std::numeric_limits<float>::max();
  return static_cast<float>(value > largest ? largest : (value < -largest ? -largest : value));
}

const std::string& designFolder()
{
  // The function returns a reference, so the fallback needs static lifetime. Without a GUIReader
  // the prefix is empty and paths stay as written.
  static const std::string none;
  GUIReader* reader = GUIReader::singleton();
  return reader != nullptr ? reader->readFilePath() : none;
}
} // namespace

// Binary JSON values go through these three converters. textToBool calls whatever textToInt holds
// at that moment, so replacing textToInt changes how switches are read as well; a text read as 1
// is true and one read as 2 is false. It also captures this, so a copied converter would still
// refer to the reader it came from.
WidgetReader::WidgetReader()
    : textToInt([](const char* text) { return csd::readInteger(text); }),
      textToBool([this](const char* text) { return textToInt(text) == 1; }),
      textToFloat([](const char* text) { return boundedFloatOfText(text); }), pendingColour(0, 0, 0)
{
}

WidgetReader::~WidgetReader()
{
  // textToBool is cleared before textToInt, because it calls it.
  textToFloat = nullptr;
  textToBool = nullptr;
  textToInt = nullptr;
}

// ---- JSON ----

void WidgetReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  // Most properties are assigned even when their key is absent, using the default given in the
  // call: a missing tag sets 0 and a missing scaleX sets 1. ignoreSize, visible and
  // layoutParameter are the exceptions and leave the widget as it was.
  if (widget == nullptr)
  {
    return;
  }
  const JsonFieldReader* json = JsonFieldReader::singleton();
  if (hasJsonValue(object, "ignoreSize"))
  {
    widget->assignIgnoreContentSize(json->boolField(object, "ignoreSize", false));
  }
  widget->chooseSizeMode(sizeModeOf(json->intField(object, "sizeType", 0)));
  widget->choosePositionMode(sizeModeOf(json->intField(object, "positionType", 0)));
  widget->setSizeFractionOfParent(engine::Vector2F(json->floatField(object, "sizePercentX", 0.0f),
                                                   json->floatField(object, "sizePercentY", 0.0f)));
  widget->setPositionFractionOfParent(engine::Vector2F(json->floatField(object, "positionPercentX", 0.0f),
                                                       json->floatField(object, "positionPercentY", 0.0f)));
  engine::Extent2F size(json->floatField(object, "width", 0.0f), json->floatField(object, "height", 0.0f));
  // The scene extent replaces width and height together: a 960 by 640 entry in a 1280 by 720 scene
  // becomes 1280 by 720. If there is no director, the size from the file stays.
  if (hasJsonValue(object, "adaptScreen") && json->boolField(object, "adaptScreen", false))
  {
    if (engine::Director* director = engine::Director::readExisting())
    {
      size = director->readSceneExtent();
    }
  }
  widget->assignContentExtent(size);
  widget->assignTag(json->intField(object, "tag", 0));
  widget->assignActionTag(json->intField(object, "actiontag", 0));
  widget->assignTouchEnabled(json->boolField(object, "touchAble", false));
  widget->assignName(json->textField(object, "name", "default"));
  widget->assignPosition(
      engine::Vector2F(json->floatField(object, "x", 0.0f), json->floatField(object, "y", 0.0f)));
  widget->assignScaleX(json->floatField(object, "scaleX", 1.0f));
  widget->assignScaleY(json->floatField(object, "scaleY", 1.0f));
  widget->assignRotation(json->floatField(object, "rotation", 0.0f));
  if (hasJsonValue(object, "visible"))
  {
    widget->assignVisibility(json->boolField(object, "visible", true));
  }
  widget->assignLocalDepth(json->intField(object, "ZOrder", 0));
  if (hasJsonValue(object, "layoutParameter"))
  {
    applyJsonLayoutParameter(widget, json->memberValue(object, "layoutParameter"));
  }
}

void WidgetReader::applyJsonLayoutParameter(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const int type = json->intField(object, "type", 0);
  engine::ui::LayoutParameter* parameter = nullptr;
  // Type 1 builds a linear parameter and type 2 a relative one. Another type leaves the pointer
  // null, and the widget then keeps the layout parameter it already had.
  if (type == 1)
  {
    auto* linear = engine::ui::LinearLayoutParameter::make();
    if (linear != nullptr)
    {
      linear->assignGravity(gravityOf(json->intField(object, "gravity", 0)));
    }
    parameter = linear;
  }
  else if (type == 2)
  {
    auto* relative = engine::ui::RelativeLayoutParameter::make();
    if (relative != nullptr)
    {
      relative->assignRelativeName(json->textField(object, "relativeName", ""));
      relative->assignRelativeToName(json->textField(object, "relativeToName", ""));
      relative->assignAlign(alignOf(json->intField(object, "align", 0)));
    }
    parameter = relative;
  }
  // Covers both an unknown type and a parameter that could not be made.
  if (parameter == nullptr)
  {
    return;
  }
  // Both kinds carry a margin, so it is set once here. The arguments are positional: left, top,
  // right, down.
  parameter->assignMargin(engine::ui::LayoutMargin(
      json->floatField(object, "marginLeft", 0.0f), json->floatField(object, "marginTop", 0.0f),
      json->floatField(object, "marginRight", 0.0f), json->floatField(object, "marginDown", 0.0f)));
  widget->storeLayoutParameter(parameter);
}

void WidgetReader::applyJsonColourProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  // applyJsonProperties does not call this method, so a reader that wants opacity, colour, anchor
  // and flipping from JSON has to call it as well.
  if (widget == nullptr)
  {
    return;
  }
  const JsonFieldReader* json = JsonFieldReader::singleton();
  if (hasJsonValue(object, "opacity"))
  {
    // Opacity is expected in 0 to 255. The cast keeps the low eight bits, so 300 would arrive as
    // 44; the colour channels below narrow in the same way.
    widget->assignOpacity(static_cast<std::uint8_t>(json->intField(object, "opacity", 255)));
  }
  // An absent or null channel counts as 255. The colour is assigned in any case, so an object
  // without colour keys turns the widget white, and one with just colorR 0 gives (0, 255, 255).
  const auto channel = [&](const char* key)
  { return static_cast<std::uint8_t>(hasJsonValue(object, key) ? json->intField(object, key, 255) : 255); };
  widget->assignColour(engine::ByteRGB(channel("colorR"), channel("colorG"), channel("colorB")));
  applyJsonAnchor(widget, object);
  widget->assignFlippedX(json->boolField(object, "flipX", false));
  widget->assignFlippedY(json->boolField(object, "flipY", false));
}

void WidgetReader::applyJsonAnchor(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const bool hasX = hasJsonValue(object, "anchorPointX");
  const bool hasY = hasJsonValue(object, "anchorPointY");
  if (widget == nullptr || (!hasX && !hasY))
  {
    return;
  }
  // An axis without a key keeps its present value: with an anchor of (0.5, 0.5) and just
  // anchorPointX 0, the result is (0, 0.5).
  const engine::Vector2F current = widget->readAnchor();
  widget->assignAnchor(engine::Vector2F(hasX ? json->floatField(object, "anchorPointX", 0.0f) : current.x,
                                        hasY ? json->floatField(object, "anchorPointY", 0.0f) : current.y));
}

bool WidgetReader::hasJsonValue(const rapidjson::Value& object, const char* key)
{
  const JsonFieldReader* json = JsonFieldReader::singleton();
  // A JSON null counts as absent, so properties guarded by this test are left alone rather than
  // set to a default. The presence test must come first, as the member is fetched only when it
  // exists.
  return json->hasField(object, key) && !json->memberValue(object, key).IsNull();
}

std::string WidgetReader::resolveJsonResourcePath(const rapidjson::Value& object, const char* key,
                                                  int type) const
{
  // Type 0 is a file under the design folder, type 1 a name returned unchanged, and another type
  // yields an empty path. The folder is joined without a separator, so it must end in one: "ui/"
  // and "a.png" give "ui/a.png".
  if (!hasJsonValue(object, key))
  {
    return std::string();
  }
  const std::string text = JsonFieldReader::singleton()->textField(object, key, "");
  if (type == 1)
  {
    return text;
  }
  return type == 0 ? designFolder() + text : std::string();
}

// ---- Binary JSON ----

void WidgetReader::beginBinaryJsonProperties(engine::ui::Widget* widget)
{
  // Sets what a widget ends up with when keys are missing. Position, opacity and anchor start from
  // the widget itself and so survive; colour starts at white, and the size and fractions start
  // from fresh values, so nothing is carried over from the widget read before. The widget must not
  // be null.
  pendingPosition = widget->readPosition();
  pendingColour = engine::ByteRGB(255, 255, 255);
  widget->assignColour(pendingColour);
  pendingOpacity = widget->readOpacity();
  pendingAnchor = widget->readAnchor();
  pendingSizeFraction = engine::Vector2F();
  pendingPositionFraction = engine::Vector2F();
  pendingSize = engine::Extent2F();
  // The common and colour keys do not raise this flag. It has to be raised between begin and end
  // to take effect, and clearing it here keeps one widget's choice from reaching the next.
  fitToScreen = false;
}

void WidgetReader::endBinaryJsonProperties(engine::ui::Widget* widget)
{
  widget->setPositionFractionOfParent(pendingPositionFraction);
  widget->setSizeFractionOfParent(pendingSizeFraction);
  // Decided here rather than during reading, so the scene extent wins over width and height
  // wherever those keys stand in the node.
  if (fitToScreen)
  {
    if (engine::Director* director = engine::Director::readExisting())
    {
      pendingSize = director->readSceneExtent();
    }
  }
  widget->assignColour(pendingColour);
  widget->assignOpacity(pendingOpacity);
  // A widget that ignores its content size does not take the size read from the node. The
  // ignoreSize key was applied while the members were read, so its place among them does not
  // matter.
  if (!widget->isIgnoringContentSize())
  {
    widget->assignContentExtent(pendingSize);
  }
  widget->assignPosition(pendingPosition);
  widget->assignAnchor(pendingAnchor);
}

void WidgetReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                             const BinaryJsonNode* object)
{
  if (widget == nullptr || object == nullptr)
  {
    return;
  }
  // A complete pass for a plain widget: begin, the common keys, end. A derived reader that needs
  // its own keys puts readBinaryJsonMembers between the same two calls.
  beginBinaryJsonProperties(widget);
  const int count = object->childCount(document);
  const BinaryJsonNode* members = object->childNodes(document);
  for (int i = 0; i < count; ++i)
  {
    const BinaryJsonNode& member = members[i];
    // The result is dropped, so opacity, colour, flip and anchor keys have no effect in this
    // version: the widget ends white, with the opacity and anchor it had before.
    applyCommonBinaryJsonKey(widget, document, member, member.keyText(document), member.valueText(document));
  }
  endBinaryJsonProperties(widget);
}

// Reads members only: the caller must have checked the widget and node for null, called
// beginBinaryJsonProperties before, and must call endBinaryJsonProperties after, or the pending
// values never reach the widget.
void WidgetReader::readBinaryJsonMembers(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                         const BinaryJsonNode* object, const OwnKeyHandler& ownKey)
{
  const int count = object->childCount(document);
  const BinaryJsonNode* members = object->childNodes(document);
  for (int i = 0; i < count; ++i)
  {
    const BinaryJsonNode& member = members[i];
    const std::string key = member.keyText(document);
    const char* value = member.valueText(document);
    // The order decides who owns a key. One that the common or colour step accepts does not reach
    // ownKey, so a concrete reader cannot intercept "width" here. ownKey may be empty, in which
    // case unknown keys are passed over.
    if (!applyCommonBinaryJsonKey(widget, document, member, key, value) &&
        !applyBinaryJsonColourKey(widget, key, value) && ownKey)
    {
      ownKey(key, member, value);
    }
  }
}

// Returns whether the key was recognised, not whether its value made sense. Values that need a
// partner or depend on other keys go to the pending members, the rest straight to the widget:
// sizePercentX "0.5" and sizePercentY "0.25", in either order, reach the widget as (0.5, 0.25) in
// endBinaryJsonProperties.
bool WidgetReader::applyCommonBinaryJsonKey(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                            const BinaryJsonNode& member, const std::string& key,
                                            const char* value)
{
  if (key == "ignoreSize")
    widget->assignIgnoreContentSize(textToBool(value));
  else if (key == "sizeType")
    widget->chooseSizeMode(sizeModeOf(textToInt(value)));
  else if (key == "positionType")
    widget->choosePositionMode(sizeModeOf(textToInt(value)));
  else if (key == "sizePercentX")
    pendingSizeFraction.x = textToFloat(value);
  else if (key == "sizePercentY")
    pendingSizeFraction.y = textToFloat(value);
  else if (key == "positionPercentX")
    pendingPositionFraction.x = textToFloat(value);
  else if (key == "positionPercentY")
    pendingPositionFraction.y = textToFloat(value);
  else if (key == "width")
    pendingSize.width = textToFloat(value);
  else if (key == "height")
    pendingSize.height = textToFloat(value);
  else if (key == "tag")
    widget->assignTag(textToInt(value));
  else if (key == "actiontag")
    widget->assignActionTag(textToInt(value));
  else if (key == "touchAble")
    widget->assignTouchEnabled(textToBool(value));
  else if (key == "name")
    widget->assignName(value[0] != '\0' ? value : "default");
  else if (key == "x")
    pendingPosition.x = textToFloat(value);
  else if (key == "y")
    pendingPosition.y = textToFloat(value);
  else if (key == "scaleX")
    widget->assignScaleX(textToFloat(value));
  else if (key == "scaleY")
    widget->assignScaleY(textToFloat(value));
  else if (key == "rotation")
    widget->assignRotation(textToFloat(value));
  else if (key == "visible")
    widget->assignVisibility(textToBool(value));
  else if (key == "ZOrder")
    widget->assignLocalDepth(textToInt(value));
  else if (key == "layoutParameter")
    applyBinaryJsonLayoutParameter(widget, document, member);
  else
    return false;
  return true;
}

// Same contract as applyCommonBinaryJsonKey. Apart from the two flips it touches just pending
// members, so its effect shows only once endBinaryJsonProperties has run.
bool WidgetReader::applyBinaryJsonColourKey(engine::ui::Widget* widget, const std::string& key,
                                            const char* value)
{
  if (key == "opacity")
    pendingOpacity = static_cast<std::uint8_t>(textToInt(value));
  else if (key == "colorR")
    pendingColour.r = static_cast<std::uint8_t>(textToInt(value));
  else if (key == "colorG")
    pendingColour.g = static_cast<std::uint8_t>(textToInt(value));
  else if (key == "colorB")
    pendingColour.b = static_cast<std::uint8_t>(textToInt(value));
  else if (key == "flipX")
    widget->assignFlippedX(textToBool(value));
  else if (key == "flipY")
    widget->assignFlippedY(textToBool(value));
  else if (key == "anchorPointX")
    pendingAnchor.x = textToFloat(value);
  else if (key == "anchorPointY")
    pendingAnchor.y = textToFloat(value);
  else
    return false;
  return true;
}

void WidgetReader::applyBinaryJsonLayoutParameter(engine::ui::Widget* widget,
                                                  const BinaryJsonDocument& document,
                                                  const BinaryJsonNode& object)
{
  // Both kinds are made up front because "type" may come after the fields that belong to it. With
  // gravity "2" followed by type "1", the gravity is already on the linear parameter when that one
  // is chosen.
  auto* linear = engine::ui::LinearLayoutParameter::make();
  auto* relative = engine::ui::RelativeLayoutParameter::make();
  if (linear == nullptr || relative == nullptr)
  {
    return;
  }
  // Stays 0 when the node has no type, and then neither parameter is stored.
  int type = 0;
  engine::ui::LayoutMargin margin;
  const int count = object.childCount(document);
  const BinaryJsonNode* members = object.childNodes(document);
  for (int i = 0; i < count; ++i)
  {
    const std::string key = members[i].keyText(document);
    const char* value = members[i].valueText(document);
    if (key == "type")
      type = textToInt(value);
    else if (key == "gravity")
      linear->assignGravity(gravityOf(textToInt(value)));
    else if (key == "relativeName")
      relative->assignRelativeName(value);
    else if (key == "relativeToName")
      relative->assignRelativeToName(value);
    else if (key == "align")
      relative->assignAlign(alignOf(textToInt(value)));
    else if (key == "marginLeft")
      margin.left = textToFloat(value);
    else if (key == "marginTop")
      margin.top = textToFloat(value);
    else if (key == "marginRight")
      margin.right = textToFloat(value);
    else if (key == "marginDown")
      margin.bottom = textToFloat(value);
  }
  // The margin is complete only after the loop, and both candidates get it because it does not
  // depend on the type.
  linear->assignMargin(margin);
  relative->assignMargin(margin);
  if (type == 1)
  {
    widget->storeLayoutParameter(linear);
  }
  else if (type == 2)
  {
    widget->storeLayoutParameter(relative);
  }
}

int WidgetReader::binaryJsonResourceType(const BinaryJsonDocument& document,
                                         const BinaryJsonNode* object) const
{
  // Resource nodes are read by position, not by key: the third child holds the type. A node with
  // fewer than three children counts as type 0, a file under the design folder.
  if (object == nullptr || object->childCount(document) < 3)
  {
    return 0;
  }
  return textToInt(object->childNodes(document)[2].valueText(document));
}

std::string WidgetReader::resolveBinaryJsonResourcePath(const BinaryJsonDocument& document,
                                                        const BinaryJsonNode* object, int type) const
{
  // The first child holds the path, whatever its key is called, so the order in which the children
  // were written matters.
  if (object == nullptr || object->childCount(document) < 1)
  {
    return std::string();
  }
  const std::string text = object->childNodes(document)[0].valueText(document);
  // A text of two characters or fewer counts as no path for every type: "ab" gives an empty
  // result, while "a.png" goes on to the type rules.
  if (text.size() <= 2)
  {
    return std::string();
  }
  if (type == 1)
  {
    return text;
  }
  return type == 0 ? designFolder() + text : std::string();
}

WidgetReader::ResourceImage WidgetReader::jsonResourceImage(const rapidjson::Value& object,
                                                            const char* key) const
{
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const rapidjson::Value& resource = json->memberValue(object, key);
  ResourceImage image;
  // The type is read first because it decides how the path is resolved; a missing type is taken as
  // 0.
  image.type = json->intField(resource, "resourceType", 0);
  image.path = resolveJsonResourcePath(resource, "path", image.type);
  // Tests the raw text, not the resolved path, and the two can differ. With type 0 and an empty
  // text, path is the bare design folder while named is false; with type 5 and "a.png", path is
  // empty while named is true.
  image.named = json->textField(resource, "path", "")[0] != '\0';
  return image;
}

WidgetReader::ResourceImage WidgetReader::binaryJsonResourceImage(const BinaryJsonDocument& document,
                                                                  const BinaryJsonNode& object) const
{
  ResourceImage image;
  // As in the JSON form, the type must be known before the path. named is not set here and keeps
  // its initial value.
  image.type = binaryJsonResourceType(document, &object);
  image.path = resolveBinaryJsonResourcePath(document, &object, image.type);
  return image;
}

// ---- Option tables ----

flatbuffers::Offset<flatbuffers::Table>
WidgetReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  // Re-labels the typed offset as a generic table; the position in the buffer is unchanged. The
  // type is lost by this, so whoever reads the table must cast it back to the type it was built
  // as.
  return flatbuffers::Offset<flatbuffers::Table>(buildCommonProperties(element, builder, true).o);
}

void WidgetReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options)
{
  // The cast trusts the caller: the table must have been built as CsbWidgetProperties, since a
  // flatbuffers table carries no type of its own.
  applyWidgetOptions(widget, optionsAs<CsbWidgetProperties>(options));
}

void WidgetReader::applyWidgetOptions(engine::ui::Widget* widget, const CsbWidgetProperties* options)
{
  if (widget == nullptr || options == nullptr)
  {
    return;
  }
  // With cascading on, this widget's colour and opacity also act on its children.
  widget->assignColourCascading(true);
  widget->assignOpacityCascading(true);
  // The starting anchor, which stays in force when the table has no anchor_point.
  widget->assignAnchor(engine::Vector2F(0.0f, 0.0f));

  // Under uniform sizing the ignore switch only re-applies the widget's own size; afterwards the
  // widget keeps its content size, which a concrete reader may change again.
  widget->setUniformSizing(true);
  widget->assignIgnoreContentSize(options->ignore_size());
  widget->setUniformSizing(false);
  widget->setUsesLayoutComponent(true);
  widget->assignIgnoreContentSize(false);

  // Size, position, scale, skew, colour and anchor come as pointers that are null when the table
  // omits them, and the widget then keeps what it has. Plain scalars such as the tag, alpha and
  // visibility are assigned regardless, with the schema's default standing in for an omitted one.
  if (const CsbVec2* size = options->size())
  {
    widget->assignContentExtent(engine::Extent2F(size->x(), size->y()));
  }
  widget->assignTag(options->tag());
  widget->assignActionTag(options->action_tag());

  if (ComExtensionData* extension = ComExtensionData::make())
  {
    extension->assignCustomProperty(optionText(options->custom_property()));
    extension->assignActionTag(options->action_tag());
    // An earlier component of this name is removed before the new one is attached, so applying
    // options twice leaves the widget with the latest data rather than two components under one
    // name.
    if (widget->findComponent(ComExtensionData::componentName) != nullptr)
    {
      widget->detachComponentNamed(ComExtensionData::componentName);
    }
    widget->attachComponent(extension);
  }

  widget->assignTouchEnabled(options->touch_enabled());
  widget->assignName(optionText(options->name()));
  if (const CsbVec2* position = options->position())
  {
    widget->assignPosition(engine::Vector2F(position->x(), position->y()));
  }
  if (const CsbVec2* scale = options->scale())
  {
    widget->assignScaleX(scale->x());
    widget->assignScaleY(scale->y());
  }
  if (const CsbVec2* skew = options->rotation_skew())
  {
    widget->assignRotationSkewX(skew->x());
    widget->assignRotationSkewY(skew->y());
  }
  widget->assignVisibility(options->visible());
  widget->assignLocalDepth(options->z_order());

  if (const CsbColor* colour = options->color())
  {
    widget->assignColour(engine::ByteRGB(colour->r(), colour->g(), colour->b()));
  }
  widget->assignOpacity(options->alpha());
  if (const CsbVec2* anchor = options->anchor_point())
  {
    widget->assignAnchor(engine::Vector2F(anchor->x(), anchor->y()));
  }
  widget->assignFlippedX(options->flip_x());
  widget->assignFlippedY(options->flip_y());

  widget->assignCallbackType(optionText(options->call_back_type()));
  widget->assignCallbackName(optionText(options->call_back_name()));

  // Comes last, when size, position, scale and anchor are already on the widget.
  applyLayoutComponentOptions(widget, options);
}

void WidgetReader::applyLayoutComponentOptions(engine::ui::Widget* widget, const CsbWidgetProperties* options)
{
  // Checks its own arguments, so it can be called without going through applyWidgetOptions. A
  // table without a layout component leaves the widget's layout untouched.
  if (widget == nullptr || options == nullptr || options->layout_component() == nullptr)
  {
    return;
  }
  if (NodeReader* common = NodeReader::singleton())
  {
    // The whole options table is passed on, not just its layout component.
    common->applyCsbLayoutComponent(widget, options);
  }
}

engine::ui::Widget* WidgetReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  // Makes a plain Widget; a reader for another widget class has to override this to create its
  // own.
  return makeWidgetApplying<engine::ui::Widget>(options);
}

bool WidgetReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  // Flatbuffers accessors follow stored offsets without bounds checks, so a buffer from outside
  // should pass this before its table is given to applyOptions.
  return verifyOptionsAs<CsbWidgetProperties>(verifier, options);
}

// ---- The node reader face ----

flatbuffers::Offset<flatbuffers::Table> WidgetReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                                                      flatbuffers::FlatBufferBuilder* builder)
{
  return convertXmlToOptions(element, builder);
}

void WidgetReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* options)
{
  // The cast gives null for a node that is not a widget, and for a null node. applyOptions in this
  // class then does nothing; an override receives the same null and must cope with it.
  applyOptions(dynamic_cast<engine::ui::Widget*>(node), options);
}

engine::Node* WidgetReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  return makeWidgetFromOptions(options);
}

bool WidgetReader::verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptions(verifier, options);
}

// ---- Helpers of the concrete readers ----

const char* optionText(const flatbuffers::String* text)
{
  // Turns an omitted string into an empty one, so callers can use the result without a null test.
  // Otherwise the pointer leads into the flatbuffer and is valid only as long as that buffer.
  return text != nullptr ? text->c_str() : "";
}

std::string localisedText(const std::string& key)
{
  ILocalizationManager* manager = currentLocalizationManager();
  // Without a localisation manager the key itself becomes the visible text.
  return manager != nullptr ? manager->lookUpText(key) : key;
}

engine::ByteRGBA rgbaOf(const CsbColor& colour)
{
  return engine::ByteRGBA(colour.r(), colour.g(), colour.b(), colour.a());
}

flatbuffers::Offset<CsbResource> makeResourceReference(flatbuffers::FlatBufferBuilder& builder,
                                                       const std::string& path, const std::string& plistFile,
                                                       std::int32_t resourceType)
{
  // Both strings must be finished before the table is begun, because a flatbuffer builder cannot
  // create a string while a table is open. For the same reason callers need this offset before
  // starting a table of their own.
  auto pathText = builder.CreateString(path);
  auto plistText = builder.CreateString(plistFile);
  return CreateCsbResource(builder, pathText, plistText, resourceType);
}

// Finds where an image can really be loaded from, and may change the type on the way. path and
// type are written only when the result is true, so a caller's earlier values survive a failure.
bool findTableImage(const CsbResource* resource, bool frameFallback, std::string* path, int* type)
{
  if (resource == nullptr)
  {
    return false;
  }
  const std::string name = optionText(resource->path());
  engine::FileUtils* files = engine::FileUtils::shared();
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::singleton();
  // Looks in the frames already cached; the resource's plist is not consulted, so its sheet has to
  // be loaded beforehand.
  const bool framed = !name.empty() && frames != nullptr && frames->lookupFrameNamed(name) != nullptr;
  int found = -1;
  if (resource->resource_type() == 0)
  {
    // A file wins over a frame of the same name. If "a.png" is not on disk but is a cached frame,
    // the result is type 1 with frameFallback and failure without it.
    if (files != nullptr && !name.empty() && files->isFileExist(name))
      found = 0;
    else if (frameFallback && framed)
      found = 1;
  }
  else if (resource->resource_type() == 1 && framed)
  {
    found = 1;
  }
  if (found < 0)
  {
    return false;
  }
  *path = name;
  *type = found;
  return true;
}

SourceResource readSourceResource(const tinyxml2::XMLElement* element, bool readType)
{
  SourceResource resource;
  resource.path = csd::attributeText(element, "Path");
  resource.plistFile = csd::attributeText(element, "Plist");
  // Without readType the type keeps its initial value; with it, an element that has no Type
  // attribute gets 0.
  if (readType)
  {
    const char* word = element->Attribute("Type");
    resource.type = word != nullptr ? LayoutSourceConverter::resourceTypeFromWord(word) : 0;
  }
  return resource;
}

void readSourceColour(const tinyxml2::XMLElement* element, SourceColour* colour)
{
  // A channel without an attribute keeps its value, so the caller sets the defaults beforehand:
  // starting from 255 in all four, an element with just R "0" changes r and nothing else.
  const auto channel = [element](const char* name, std::uint8_t* value)
  {
    if (const char* text = element->Attribute(name))
    {
      *value = static_cast<std::uint8_t>(csd::readInteger(text));
    }
  };
  channel("A", &colour->a);
  channel("R", &colour->r);
  channel("G", &colour->g);
  channel("B", &colour->b);
}

// Returns false for a key that is not a text effect and leaves effects unchanged, so a reader can
// try its own attributes next. The two colours are child elements and are read by
// readSourceTextEffectChild.
bool readSourceTextEffectAttribute(SourceTextEffects* effects, const std::string& key, const char* value)
{
  if (key == "OutlineEnabled")
    effects->outlineEnabled = csd::readSwitch(value);
  else if (key == "OutlineSize")
    effects->outlineSize = csd::readInteger(value);
  else if (key == "ShadowEnabled")
    effects->shadowEnabled = csd::readSwitch(value);
  else if (key == "ShadowOffsetX")
    effects->shadowOffsetX = csd::readFloat(value);
  else if (key == "ShadowOffsetY")
    effects->shadowOffsetY = csd::readFloat(value);
  else if (key == "ShadowBlurRadius")
    effects->shadowBlurRadius = csd::readInteger(value);
  else
    return false;
  return true;
}

bool readSourceTextEffectChild(SourceTextEffects* effects, const tinyxml2::XMLElement* child)
{
  // Element names are compared exactly, including case. Channels the child omits keep the colour
  // already in effects.
  const std::string name = child->Name();
  if (name == "OutlineColor")
    readSourceColour(child, &effects->outlineColour);
  else if (name == "ShadowColor")
    readSourceColour(child, &effects->shadowColour);
  else
    return false;
  return true;
}

std::string fileUnderLayoutFolderOr(const std::string& name)
{
  // A file under the design folder is preferred. With folder "ui/" and name "a.ttf", the result is
  // "ui/a.ttf" if that exists and "a.ttf" otherwise, which need not name an existing file.
  const std::string candidate = designFolder() + name;
  engine::FileUtils* files = engine::FileUtils::shared();
  return files != nullptr && files->isFileExist(candidate) ? candidate : name;
}

void noteSpriteSheetOf(const SourceResource& resource, flatbuffers::FlatBufferBuilder& builder)
{
  // Only type 1, an image taken from a sprite sheet, has a sheet to record.
  if (resource.type != 1)
  {
    return;
  }
  if (LayoutSourceConverter* converter = LayoutSourceConverter::singleton())
  {
    // The string is written into this builder, so no table may be open at this point, and its
    // offset has meaning only within the same buffer. A sheet is handed over on each call; repeats
    // are not filtered here.
    converter->appendSpriteSheet(builder.CreateString(resource.plistFile));
  }
}

} // namespace editor
