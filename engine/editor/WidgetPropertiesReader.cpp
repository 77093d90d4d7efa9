/*
 * Builds widget trees from layout documents in a JSON and a binary form, along two parallel paths.
 * Each document entry loads the sprite sheets, records the design size, builds the tree from the
 * root down, fits a root of zero size and hands the animations to the action manager. Every widget
 * object is held to a depth limit and charged to the current load budget before it is made. Its
 * options are applied before its children are attached, and a child that fails is left out without
 * stopping its siblings.
 */
#include "engine/editor/WidgetPropertiesReader.h"
#include "engine/foundation/JsonNesting.h"
#include "engine/foundation/LoadBudget.h"

#include "engine/editor/ActionManagerEx.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/widgetreaders/WidgetReaderProtocol.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/TextParsing.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"

#include <rapidjson/document.h>

#include <cstring>
#include <new>
#include <vector>

namespace editor
{

namespace
{
// A null text becomes an empty string here, because a std::string must not be constructed from a
// null pointer.
std::string legacyText(const rapidjson::Value& object, const char* key)
{
  const char* text = JsonFieldReader::singleton()->textField(object, key, "");
  return text != nullptr ? text : "";
}

// Gives null when the factory's object is not a widget reader; the builders take that as a custom
// class and go through applyCustomClass.
WidgetReaderProtocol* legacyReaderNamed(const std::string& name)
{
  return dynamic_cast<WidgetReaderProtocol*>(engine::ObjectFactory::shared()->createByClassName(name));
}

// The design size a document states, or the scene's size when either side is not positive.
engine::Extent2F legacyDesignSize(float width, float height)
{
  // Both sides must be positive: 960 by 0 gives the scene's size, not a mixture of the two.
  // Without a director the result is a zero size.
  if (width > 0.0f && height > 0.0f)
  {
    return engine::Extent2F(width, height);
  }
  engine::Director* director = engine::Director::readExisting();
  return director != nullptr ? director->readSceneExtent() : engine::Extent2F();
}

// A root of zero size takes the document's own size, as written.
void legacyFitRoot(engine::ui::Widget* root, float width, float height)
{
  if (root == nullptr || !root->readContentExtent().nearlyEqual(engine::Extent2F()))
  {
    return;
  }
  // Only a layout stands for the whole design; another kind of root keeps its own size.
  if (auto* layout = dynamic_cast<engine::ui::Layout*>(root))
  {
    // The stated size is used without the fallback of legacyDesignSize, so a document that states
    // none leaves its root at 0 by 0.
    layout->assignContentExtent(engine::Extent2F(width, height));
  }
}

// A node without a key matches nothing; the null check comes first because strcmp must not be
// given null.
bool legacyKeyIs(const BinaryJsonDocument& document, const BinaryJsonNode& node, const char* key)
{
  const char* text = node.keyText(document);
  return text != nullptr && std::strcmp(text, key) == 0;
}

std::string legacyValue(const BinaryJsonDocument& document, const BinaryJsonNode& node)
{
  const char* text = node.valueText(document);
  return text != nullptr ? text : "";
}
} // namespace

// Gives null when memory runs out instead of throwing. The reader is owed to the release pool, so
// a caller that wants to keep it must take its own reference.
WidgetPropertiesReader0300* WidgetPropertiesReader0300::make()
{
  auto* reader = new (std::nothrow) WidgetPropertiesReader0300();
  if (reader != nullptr)
  {
    reader->deferRelease();
  }
  return reader;
}

// Moves the child by the parent's anchor. With an anchor of (0.5, 0.5), which is (100, 50) in
// points for a 200 by 100 parent, a child at (10, -20) goes to (110, 30). In fraction mode the
// fraction moves too, from (0, 0) to (0.5, 0.5). The shift is added to the current position, so it
// must run once for each child.
void shiftUnderPlainWidgetParent(engine::Node* parent, engine::ui::Widget* child)
{
  const engine::Vector2F anchor = parent->readAnchor();
  if (child->positionMode() == engine::ui::Widget::SizeMode::Fraction)
  {
    const engine::Vector2F fraction = child->positionFractionOfParent();
    child->setPositionFractionOfParent(engine::Vector2F(fraction.x + anchor.x, fraction.y + anchor.y));
  }
  const engine::Vector2F inPoints = parent->readAnchorInPoints();
  const engine::Vector2F position = child->readPosition();
  child->assignPosition(engine::Vector2F(position.x + inPoints.x, position.y + inPoints.y));
}

// Page views and list views receive the child through their own calls, so that it becomes a page
// or an item, and its position is not shifted.
void attachLegacyChild(engine::ui::Widget* parent, engine::ui::Widget* child)
{
  if (auto* pageView = dynamic_cast<engine::ui::PageView*>(parent))
  {
    pageView->appendPage(child);
    return;
  }
  if (auto* listView = dynamic_cast<engine::ui::ListView*>(parent))
  {
    listView->appendItem(child);
    return;
  }
  // Children of a layout keep their positions as written; only a parent that is not a layout needs
  // the shift, made just before attaching.
  if (dynamic_cast<engine::ui::Layout*>(parent) == nullptr)
  {
    shiftUnderPlainWidgetParent(parent, child);
  }
  parent->attachChild(child);
}

engine::ui::Widget* WidgetPropertiesReader0300::buildDocument(const rapidjson::Value& document,
                                                              const std::string& directory,
                                                              const std::string& fileName)
{
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  filePath = directory;
  const int sheets = fields->arrayCount(document, "textures", 0);
  for (int i = 0; i < sheets; ++i)
  {
    if (const char* sheet = fields->textArrayItem(document, "textures", i, nullptr))
    {
      // The two texts are joined as they are, so the directory must end with its separator: "ui/"
      // and "hud.plist" give "ui/hud.plist".
      engine::SpriteFrameCache::singleton()->loadSheet(directory + sheet);
    }
  }
  const float width = fields->floatField(document, "designWidth", 0.0f);
  const float height = fields->floatField(document, "designHeight", 0.0f);
  // Recorded before the tree is built, so the file has a design size even when no root comes out
  // of it.
  if (GUIReader* guiReader = GUIReader::singleton())
  {
    guiReader->recordDesignSize(fileName, legacyDesignSize(width, height));
  }
  // Stays open until the function returns, because the check after the build asks this scope
  // whether it is the outermost and whether its budget ran out.
  engine::LoadScope load;
  loadingFile = fileName;
  engine::ui::Widget* root = buildWidget(fields->memberValue(document, "widgetTree"));
  // A spent budget leaves a tree with gaps, as each refused widget came back null. The outermost
  // load gives null instead of such a tree and reads no animations. A nested load carries on and
  // leaves the decision to the load around it.
  if (load.isOutermost() && load.budget().isExhausted())
  {
    return nullptr;
  }
  legacyFitRoot(root, width, height);
  if (ActionManagerEx* actions = ActionManagerEx::singleton())
  {
    actions->readActions(fileName, fields->memberValue(document, "animation"), root, 1600);
  }
  return root;
}

// False means the budget refused the widget and the caller must not build it. With no current
// budget nothing is counted and the answer is true.
bool WidgetPropertiesReader0300::chargeWidget()
{
  engine::LoadBudget* budget = engine::LoadBudget::current();
  return budget == nullptr || budget->chargeNodes(1, loadingFile.empty() ? "widget document" : loadingFile);
}

engine::ui::Widget* WidgetPropertiesReader0300::buildWidget(const rapidjson::Value& object)
{
  return buildWidgetAt(object, 1);
}

engine::ui::Widget* WidgetPropertiesReader0300::buildWidgetAt(const rapidjson::Value& object, int depth)
{
  // The root is at depth 1, so exactly maxWidgetDepth levels can be built. This check also bounds
  // the recursion and with it the use of the stack.
  if (depth > maxWidgetDepth)
  {
    engine::printLog("GUIReader: a widget tree nests deeper than %d levels; the deeper widgets are skipped",
                     maxWidgetDepth);
    return nullptr;
  }
  if (!chargeWidget())
  {
    return nullptr;
  }
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  const std::string className = legacyText(object, "classname");
  if (className.empty())
  {
    engine::printLog("GUIReader: a widget object has no class name; skipped");
    return nullptr;
  }
  engine::ui::Widget* widget = GUIReader::makeWidget(className);
  if (widget == nullptr)
  {
    // Children of a class that cannot be made have no parent to go to.
    engine::printLog("GUIReader: no widget class '%s'; the widget and its children are skipped",
                     className.c_str());
    return nullptr;
  }
  const rapidjson::Value& options = fields->memberValue(object, "options");
  // A reader registered for the class handles the options alone. Only a class without one takes
  // the custom route, where the "customProperty" text is used as well.
  if (WidgetReaderProtocol* reader = legacyReaderNamed(GUIReader::readerNameForClass(className)))
  {
    applyWidgetOptions(reader, widget, options);
  }
  else
  {
    applyCustomClass(className, widget, &options, nullptr, nullptr,
                     fields->textField(options, "customProperty", ""));
  }
  // The widget's own options have been applied by now, which attachLegacyChild depends on: the
  // shift reads the parent's anchor. Each child likewise returns with its position set before it
  // is attached.
  const int children = fields->arrayCount(object, "children", 0);
  for (int i = 0; i < children; ++i)
  {
    if (engine::ui::Widget* child = buildWidgetAt(fields->arrayItem(object, "children", i), depth + 1))
    {
      attachLegacyChild(widget, child);
    }
  }
  return widget;
}

// Serves both document forms: the JSON builder passes options and leaves the document null, and
// the binary builder does the reverse. The reader is chosen by the widget that was made, not by
// the class name, which has no reader of its own. The custom properties come last, so they can
// override what that reader set.
void WidgetPropertiesReader0300::applyCustomClass(const std::string& className, engine::ui::Widget* widget,
                                                  const rapidjson::Value* options,
                                                  const BinaryJsonDocument* document,
                                                  const BinaryJsonNode* binaryOptions, const char* customText)
{
  if (WidgetReaderProtocol* reader = legacyReaderNamed(GUIReader::readerNameForWidget(widget)))
  {
    if (options != nullptr)
    {
      applyWidgetOptions(reader, widget, *options);
    }
    else if (document != nullptr && binaryOptions != nullptr)
    {
      applyBinaryWidgetOptions(reader, widget, *document, binaryOptions);
    }
  }
  rapidjson::Document custom;
  const char* text = customText != nullptr ? customText : "";
  // A text that does not parse, or nests past the limit, gives no custom properties.
  engine::parseJsonDocument(custom, text);
  // Called even when there was no custom text, so a handler must cope with a value that holds no
  // members.
  applyCustomProperties(className, widget, custom);
}

void WidgetPropertiesReader0300::applyWidgetOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
                                                    const rapidjson::Value& options)
{
  if (reader != nullptr && widget != nullptr)
  {
    reader->applyJsonProperties(widget, options);
  }
}

void WidgetPropertiesReader0300::applyCustomProperties(const std::string& className,
                                                       engine::ui::Widget* widget,
                                                       const rapidjson::Value& properties)
{
  if (GUIReader* guiReader = GUIReader::singleton())
  {
    guiReader->callCustomProperty(className, widget, properties);
  }
}

void WidgetPropertiesReader0300::applyBinaryWidgetOptions(WidgetReaderProtocol* reader,
                                                          engine::ui::Widget* widget,
                                                          const BinaryJsonDocument& document,
                                                          const BinaryJsonNode* options)
{
  // A binary object without an "options" member arrives here with null options, and its widget
  // keeps the state it was made with.
  if (reader != nullptr && widget != nullptr && options != nullptr)
  {
    reader->applyBinaryJsonProperties(widget, document, options);
  }
}

engine::ui::Widget* WidgetPropertiesReader0300::buildBinaryDocument(const BinaryJsonDocument& document,
                                                                    const BinaryJsonNode* root,
                                                                    const std::string& fileName)
{
  if (root == nullptr)
  {
    return nullptr;
  }
  engine::LoadScope load;
  loadingFile = fileName;
  float width = 0.0f;
  float height = 0.0f;
  engine::ui::Widget* widget = nullptr;
  const BinaryJsonNode* animation = nullptr;
  const int count = root->childCount(document);
  const BinaryJsonNode* members = root->childNodes(document);
  // Members are handled in stored order, so the design sides count only if they stand before the
  // tree. With "widgetTree" first, both are still 0: the scene's size is recorded and a zero-size
  // root layout stays at 0 by 0.
  for (int i = 0; i < count; ++i)
  {
    const BinaryJsonNode& member = members[i];
    if (legacyKeyIs(document, member, "textures"))
    {
      const int sheets = member.childCount(document);
      const BinaryJsonNode* elements = member.childNodes(document);
      for (int s = 0; s < sheets; ++s)
      {
        const std::string sheet = legacyValue(document, elements[s]);
        // An element without text gives an empty name and is skipped, so no load is tried for it.
        if (!sheet.empty())
        {
          engine::SpriteFrameCache::singleton()->loadSheet(sheet);
        }
      }
    }
    else if (legacyKeyIs(document, member, "designWidth"))
    {
      width = static_cast<float>(engine::engineutil::parseFloatBounded(member.valueText(document)));
    }
    else if (legacyKeyIs(document, member, "designHeight"))
    {
      height = static_cast<float>(engine::engineutil::parseFloatBounded(member.valueText(document)));
    }
    else if (legacyKeyIs(document, member, "widgetTree"))
    {
      if (GUIReader* guiReader = GUIReader::singleton())
      {
        guiReader->recordDesignSize(fileName, legacyDesignSize(width, height));
      }
      // The builder reads the children of this node as named members, so a tree of any other type
      // is refused here. The design size has been recorded by then.
      if (member.valueType(document) != binaryJsonObject)
      {
        engine::printLog("GUIReader: the widget tree of '%s' is not an object; no widgets are built",
                         fileName.c_str());
        continue;
      }
      // Only a tree that produced a widget counts as the first; after one that failed, a later
      // "widgetTree" member is still tried.
      if (widget != nullptr)
      {
        continue; // the first tree is the document's
      }
      widget = buildBinaryWidget(document, &member);
      legacyFitRoot(widget, width, height);
    }
    else if (animation == nullptr && legacyKeyIs(document, member, "animation"))
    {
      // Only remembered here and read after the loop, because the actions need the root widget and
      // the animation may be stored before the tree.
      animation = &member;
    }
  }
  ActionManagerEx* actions = ActionManagerEx::singleton();
  if (animation != nullptr && actions != nullptr)
  {
    actions->readBinaryActions(fileName, widget, document, animation);
  }
  // As in the JSON form, only the outermost load turns a spent budget into null; a nested one
  // returns its partial tree.
  return load.isOutermost() && load.budget().isExhausted() ? nullptr : widget;
}

engine::ui::Widget* WidgetPropertiesReader0300::buildBinaryWidget(const BinaryJsonDocument& document,
                                                                  const BinaryJsonNode* object)
{
  return buildBinaryWidgetAt(document, object, 1);
}

engine::ui::Widget* WidgetPropertiesReader0300::buildBinaryWidgetAt(const BinaryJsonDocument& document,
                                                                    const BinaryJsonNode* object, int depth)
{
  if (object == nullptr)
  {
    return nullptr;
  }
  if (depth > maxWidgetDepth)
  {
    engine::printLog("GUIReader: a widget tree nests deeper than %d levels; the deeper widgets are skipped",
                     maxWidgetDepth);
    return nullptr;
  }
  // Children shared by several objects are built at each use: every one is charged.
  if (!chargeWidget())
  {
    return nullptr;
  }
  std::string className;
  engine::ui::Widget* widget = nullptr;
  const BinaryJsonNode* children = nullptr;
  const BinaryJsonNode* options = nullptr;
  const int count = object->childCount(document);
  const BinaryJsonNode* members = object->childNodes(document);
  // The members are collected before anything is applied, since "options" or "children" may be
  // stored ahead of "classname". Among repeated class names the first that yields a widget wins,
  // while for repeated "options" or "children" the last one does.
  for (int i = 0; i < count; ++i)
  {
    const BinaryJsonNode& member = members[i];
    if (legacyKeyIs(document, member, "classname"))
    {
      const std::string name = legacyValue(document, member);
      if (!name.empty() && widget == nullptr)
      {
        className = name;
        widget = GUIReader::makeWidget(name);
      }
    }
    else if (legacyKeyIs(document, member, "children"))
    {
      children = &member;
    }
    else if (legacyKeyIs(document, member, "options"))
    {
      options = &member;
    }
  }
  if (widget == nullptr)
  {
    // The name printed is the last one tried, and it is empty when the object named no class at
    // all.
    engine::printLog("GUIReader: a binary widget object names no widget class ('%s'); it and its children "
                     "are skipped",
                     className.c_str());
    return nullptr;
  }
  if (WidgetReaderProtocol* reader = legacyReaderNamed(GUIReader::readerNameForClass(className)))
  {
    applyBinaryWidgetOptions(reader, widget, document, options);
  }
  else
  {
    const char* customText = "";
    // Null options give a count of 0, so the loop below does not run and the null member pointer
    // is never read.
    const int optionCount = options != nullptr ? options->childCount(document) : 0;
    const BinaryJsonNode* optionMembers = options != nullptr ? options->childNodes(document) : nullptr;
    for (int i = 0; i < optionCount; ++i)
    {
      if (legacyKeyIs(document, optionMembers[i], "customProperty"))
      {
        // The first "customProperty" decides, even when it has no text; the search stops there and
        // an empty text is passed on.
        const char* text = optionMembers[i].valueText(document);
        customText = text != nullptr ? text : "";
        break;
      }
    }
    applyCustomClass(className, widget, nullptr, &document, options, customText);
  }
  // Children that are not stored as an array are ignored, and the widget is returned without any.
  if (children != nullptr && children->valueType(document) == binaryJsonArray)
  {
    const int childCount = children->childCount(document);
    const BinaryJsonNode* elements = children->childNodes(document);
    for (int i = 0; i < childCount; ++i)
    {
      // Skipped before the recursive call, so an element that is not an object is neither charged
      // to the budget nor logged.
      if (elements[i].valueType(document) != binaryJsonObject)
      {
        continue;
      }
      if (engine::ui::Widget* child = buildBinaryWidgetAt(document, &elements[i], depth + 1))
      {
        attachLegacyChild(widget, child);
      }
    }
  }
  return widget;
}

} // namespace editor
