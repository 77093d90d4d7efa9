// The layout loader's JSON path: documents of the older editor forms, built through a fixed map from
// class name to node maker, with components and children.
#include "engine/editor/LayoutLoader.h"

#include "engine/editor/ActionTimelineData.h"
#include "engine/editor/ComAudio.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/TimelineStore.h"
#include "engine/editor/WidgetPropertiesReader.h"
#include "engine/editor/widgetreaders/WidgetReaderProtocol.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/JsonNesting.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TMXTiledMap.h"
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

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

namespace engine
{

namespace
{
// These eighteen names serve twice: prepare maps them to makeJsonWidget, and isWidgetClassName
// uses them to decide how makeJsonWidget finds a reader. A name added here needs a widget class
// and a matching reader class in the factory. Without the widget class makeJsonWidget returns
// null; without the reader the widget comes back with no options applied.
const char* const jsonWidgetClassNames[] = {
    "LabelAtlas", "LabelBMFont", "Panel",    "Button",     "CheckBox",  "ImageView",
    "TextAtlas",  "TextBMFont",  "Text",     "LoadingBar", "TextField", "Slider",
    "Layout",     "ScrollView",  "ListView", "PageView",   "Widget",    "Label"};

const editor::JsonFieldReader* jsonFields()
{
  return editor::JsonFieldReader::singleton();
}

// An absent field gives an empty string, so callers test empty() instead of null. The null check
// is needed because building a std::string from a null pointer is undefined.
std::string jsonText(const rapidjson::Value& object, const char* key)
{
  const char* text = jsonFields()->textField(object, key, "");
  return text != nullptr ? text : "";
}

// The slash stays in the result so that a name can be appended directly: "ui/menu/main.json" has
// its last slash at index 7 and gives "ui/menu/". A bare file name gives an empty folder, which
// leaves appended names unchanged.
std::string folderOf(const std::string& fileName)
{
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// Clamping comes before the cast because a narrowing cast would wrap: 300 becomes 255 here instead
// of 44, and -5 becomes 0. An absent field reads as 255, full colour or opacity.
std::uint8_t jsonByte(const rapidjson::Value& object, const char* key)
{
  return static_cast<std::uint8_t>(std::clamp(jsonFields()->intField(object, key, 255), 0, 255));
}
} // namespace

// Makers are looked up by name while a document loads, so this has to run first: with empty maps
// makeNodeFromJsonAt finds no maker and returns null for the root itself.
bool LayoutLoader::prepare()
{
  // Wraps a member function so that it can sit in the map as a plain callable. The wrapper holds
  // this as a raw pointer, so the entries are usable just as long as this loader lives at the same
  // address.
  const auto bind = [this](Node* (LayoutLoader::*maker)(const rapidjson::Value&))
  { return [this, maker](const rapidjson::Value& options) { return (this->*maker)(options); }; };
  jsonClassLoaders.max_load_factor(1.0f);
  jsonComponentLoaders.max_load_factor(1.0f);
  jsonClassLoaders.emplace("Node", bind(&LayoutLoader::makeJsonPlainNode));
  jsonClassLoaders.emplace("SubGraph", bind(&LayoutLoader::makeJsonSubGraph));
  jsonClassLoaders.emplace("Sprite", bind(&LayoutLoader::makeJsonSprite));
  jsonClassLoaders.emplace("Particle", bind(&LayoutLoader::makeJsonParticle));
  jsonClassLoaders.emplace("TMXTiledMap", bind(&LayoutLoader::makeJsonTileMap));
  for (const char* name : jsonWidgetClassNames)
  {
    jsonClassLoaders.emplace(name, bind(&LayoutLoader::makeJsonWidget));
  }
  jsonComponentLoaders.emplace("ComAudio",
                               [this](const rapidjson::Value& object) { return makeJsonComAudio(object); });
  return true;
}

// Compares whole names with case, so "button" does not count as "Button". The answer selects the
// branch in makeJsonWidget.
bool LayoutLoader::isWidgetClassName(const std::string& className)
{
  return std::any_of(std::begin(jsonWidgetClassNames), std::end(jsonWidgetClassNames),
                     [&](const char* name) { return className == name; });
}

// The result is a factory key. makeJsonWidget needs it for classes outside the fixed list, where
// the class name says nothing about the reader: a class derived from ui::Button is matched by its
// base and gets "ButtonReader". The first match wins, so the order of the tests is part of the
// result.
std::string LayoutLoader::readerNameForWidget(const ui::Widget* widget)
{
  if (widget == nullptr)
  {
    return std::string();
  }
  // Derived kinds before their bases: a page view is a list view, a list view a scroll view, and
  // all three are layouts.
  if (dynamic_cast<const ui::Button*>(widget) != nullptr)
    return "ButtonReader";
  if (dynamic_cast<const ui::CheckBox*>(widget) != nullptr)
    return "CheckBoxReader";
  if (dynamic_cast<const ui::ImageView*>(widget) != nullptr)
    return "ImageViewReader";
  if (dynamic_cast<const ui::TextAtlas*>(widget) != nullptr)
    return "TextAtlasReader";
  if (dynamic_cast<const ui::TextBMFont*>(widget) != nullptr)
    return "TextBMFontReader";
  if (dynamic_cast<const ui::Text*>(widget) != nullptr)
    return "TextReader";
  if (dynamic_cast<const ui::LoadingBar*>(widget) != nullptr)
    return "LoadingBarReader";
  if (dynamic_cast<const ui::Slider*>(widget) != nullptr)
    return "SliderReader";
  if (dynamic_cast<const ui::TextField*>(widget) != nullptr)
    return "TextFieldReader";
  if (dynamic_cast<const ui::PageView*>(widget) != nullptr)
    return "PageViewReader";
  if (dynamic_cast<const ui::ListView*>(widget) != nullptr)
    return "ListViewReader";
  if (dynamic_cast<const ui::ScrollView*>(widget) != nullptr)
    return "ScrollViewReader";
  if (dynamic_cast<const ui::Layout*>(widget) != nullptr)
    return "LayoutReader";
  // A widget of a kind not tested above still gets a reader, the one for the common widget
  // options.
  return "WidgetReader";
}

Node* LayoutLoader::makeNodeFromJsonFile(const std::string& fileName)
{
  const std::string fullPath = FileUtils::shared()->resolveFullPath(fileName);
  // The file is checked before any member changes, so a refusal can return at once with nothing to
  // restore.
  if (!admitsFile(fullPath, fileName))
  {
    return nullptr;
  }
  // A nested file's folder and version serve its own nodes only: the including file's later nodes
  // still resolve their names under its own folder.
  const std::string outerFolder = jsonFolder;
  const std::string outerVersion = documentVersion;
  editor::GUIReader* legacyReader = editor::GUIReader::singleton();
  const std::string outerReaderPath = legacyReader != nullptr ? legacyReader->readFilePath() : std::string();
  // The folder has to be set before the text is built, since sprite sheets and sprite pictures are
  // looked up under it during the build. It comes from the name as given, not from the resolved
  // path.
  jsonFolder = folderOf(fileName);
  if (legacyReader != nullptr)
  {
    legacyReader->assignFilePath(jsonFolder);
  }
  const std::string text = FileUtils::shared()->getStringFromFile(fileName);
  // The path is on the stack just while its text is built. makeNodeFromJsonText and
  // makeNodeFromJsonAt take the top entry as the source name for budget charges, so push and pop
  // must stay paired around this call.
  filesInProgress.push_back(fullPath);
  Node* root = makeNodeFromJsonText(text);
  filesInProgress.pop_back();
  // Timelines are loaded for a layout that was really built. The text already in memory is passed
  // on, which saves reading the file again here.
  if (root != nullptr)
  {
    if (editor::timeline::TimelineStore* store = editor::timeline::TimelineStore::singleton())
    {
      store->loadActionFromJsonText(fileName, text);
    }
  }
  // This file has been popped by now, so a non-empty stack means another file is including it. If
  // main.json includes panel.json, main.json is still on the stack here and gets its folder,
  // version and reader path back. After the outermost file the values stay as that file set them.
  if (!filesInProgress.empty())
  {
    jsonFolder = outerFolder;
    documentVersion = outerVersion;
    if (legacyReader != nullptr)
    {
      legacyReader->assignFilePath(outerReaderPath);
    }
  }
  return root;
}

Node* LayoutLoader::makeNodeFromJsonText(const std::string& text)
{
  LoadScope load;
  const std::string sourceName =
      filesInProgress.empty() ? std::string("JSON layout") : filesInProgress.back();
  // The size is charged before parsing, so text beyond the budget costs no parse.
  if (!load.budget().chargeBytes(text.size(), sourceName))
  {
    return nullptr;
  }
  Node* root = makeNodeFromJsonDocument(text);
  // Once the budget runs out makeNodeFromJsonAt returns null for further nodes, but their parents
  // carry on, which leaves a tree with holes. Nested loads pass such a tree upwards, and the
  // outermost load discards the whole of it, so a caller gets a complete layout or null.
  if (load.isOutermost() && load.budget().isExhausted())
  {
    printLog("LayoutLoader: '%s' builds more than one load may; refused", sourceName.c_str());
    haltTreeActions(root);
    return nullptr;
  }
  return root;
}

// The order matters: the version is stored first because attachJsonChild compares it, then the
// sprite sheets are loaded so that makeJsonSprite can find their frames by name, and the node tree
// is built last.
Node* LayoutLoader::makeNodeFromJsonDocument(const std::string& text)
{
  rapidjson::Document document;
  // Read within the nesting limit: deep nesting in a damaged file cannot exhaust the call stack, here
  // or in the walks over the nodes.
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, text);
  if (!parsed.ok() || !document.IsObject())
  {
    printLog("LayoutLoader: a JSON layout does not parse (%s at %zu); refused",
             parsed.tooDeep ? engine::jsonNestingRefusal("the layout").c_str()
             : !parsed.ok() ? rapidjson::GetParseError_En(parsed.parse.Code())
                            : "not an object",
             parsed.parse.Offset());
    return nullptr;
  }
  const editor::JsonFieldReader* fields = jsonFields();
  documentVersion = jsonText(document, "engineVersion");
  const int sheets = fields->arrayCount(document, "textures", 0);
  const int images = fields->arrayCount(document, "texturesPng", 0);
  if (sheets != images)
  {
    printLog("LayoutLoader: a JSON layout lists %d sprite sheets and %d sheet images; the unpaired are "
             "skipped",
             sheets, images);
  }
  // Sheets and images are paired by index. With three sheets and two images the pairs 0 and 1 load
  // and sheet 2 is left out; an entry that yields no text drops just its own pair.
  for (int i = 0; i < std::min(sheets, images); ++i)
  {
    const char* sheet = fields->textArrayItem(document, "textures", i, nullptr);
    const char* image = fields->textArrayItem(document, "texturesPng", i, nullptr);
    if (sheet != nullptr && image != nullptr)
    {
      SpriteFrameCache::singleton()->loadSheetWithTextureFile(jsonFolder + sheet, jsonFolder + image);
    }
  }
  return makeNodeFromJson(fields->memberValue(document, "nodeTree"));
}

Node* LayoutLoader::makeNodeFromJson(const rapidjson::Value& object)
{
  return makeNodeFromJsonAt(object, 1);
}

// Builds one node completely, in the order maker, components, children, and calls itself for the
// children. A null result drops the node with its whole subtree, while the caller goes on with the
// next sibling.
Node* LayoutLoader::makeNodeFromJsonAt(const rapidjson::Value& object, int depth)
{
  // The root has depth 1, so a node exactly at the limit is still built and its children, one
  // level further down, are skipped.
  if (depth > editor::LayoutSourceConverter::maxNodeDepth)
  {
    printLog("LayoutLoader: a JSON layout nests nodes deeper than %d levels; the deeper nodes are "
             "skipped",
             editor::LayoutSourceConverter::maxNodeDepth);
    return nullptr;
  }
  // Without a load in progress there is no budget and nothing is charged. The charge comes before
  // the class lookup, so a node of an unknown class counts as well.
  LoadBudget* budget = LoadBudget::current();
  if (budget != nullptr &&
      !budget->chargeNodes(1, filesInProgress.empty() ? std::string("JSON layout") : filesInProgress.back()))
  {
    return nullptr;
  }
  const editor::JsonFieldReader* fields = jsonFields();
  const auto loader = jsonClassLoaders.find(jsonText(object, "classname"));
  if (loader == jsonClassLoaders.end())
  {
    return nullptr;
  }
  // Class name and children sit on the node object itself, whereas properties and components sit
  // in its "options".
  const rapidjson::Value& options = fields->memberValue(object, "options");
  Node* node = loader->second(options);
  if (node == nullptr)
  {
    return nullptr;
  }
  const int components = fields->arrayCount(options, "components", 0);
  for (int i = 0; i < components; ++i)
  {
    if (Component* component = makeComponentFromJson(fields->arrayItem(options, "components", i)))
    {
      node->attachComponent(component);
    }
  }
  const int children = fields->arrayCount(object, "children", 0);
  for (int i = 0; i < children; ++i)
  {
    // The child arrives with its own subtree already attached, and array order becomes attach
    // order.
    if (Node* child = makeNodeFromJsonAt(fields->arrayItem(object, "children", i), depth + 1))
    {
      attachJsonChild(node, child);
    }
  }
  return node;
}

// Containers that manage their content take children through their own calls. A page view accepts
// layouts and a list view accepts widgets; a child of another kind is left out of the tree without
// a message.
void LayoutLoader::attachJsonChild(Node* parent, Node* child)
{
  auto* childWidget = dynamic_cast<ui::Widget*>(child);
  // This test has to precede the list view test: a page view is also a list view, and its pages
  // would otherwise be appended as ordinary items.
  if (auto* pageView = dynamic_cast<ui::PageView*>(parent))
  {
    if (auto* page = dynamic_cast<ui::Layout*>(child))
    {
      pageView->appendPage(page);
    }
    return;
  }
  if (auto* listView = dynamic_cast<ui::ListView*>(parent))
  {
    if (childWidget != nullptr)
    {
      listView->appendItem(childWidget);
    }
    return;
  }
  // The version is compared as whole text, so a document with no "engineVersion" takes this path
  // too. It concerns a widget placed under a widget that is not a layout, such as a text under a
  // button; under a layout the child keeps its position. The shift comes before the attach.
  if (documentVersion != "3.x" && childWidget != nullptr && dynamic_cast<ui::Widget*>(parent) != nullptr &&
      dynamic_cast<ui::Layout*>(parent) == nullptr)
  {
    editor::shiftUnderPlainWidgetParent(parent, childWidget);
  }
  parent->attachChild(child);
}

// An unknown component type gives null, which the caller skips, so the node still loads without
// that component.
Component* LayoutLoader::makeComponentFromJson(const rapidjson::Value& object)
{
  const auto loader = jsonComponentLoaders.find(jsonText(object, "componentType"));
  return loader != jsonComponentLoaders.end() ? loader->second(object) : nullptr;
}

// Most values are assigned just when they differ from the default read here, so a default leaves
// the node as its maker built it. This matters for a SubGraph, whose node is the root of another
// file and already has properties: x and y of 0 keep that root's own position.
void LayoutLoader::applyJsonNodeProperties(Node* node, const rapidjson::Value& options)
{
  const editor::JsonFieldReader* fields = jsonFields();
  const float width = fields->floatField(options, "width", 0.0f);
  const float height = fields->floatField(options, "height", 0.0f);
  const float x = fields->floatField(options, "x", 0.0f);
  const float y = fields->floatField(options, "y", 0.0f);
  const float scaleX = fields->floatField(options, "scaleX", 1.0f);
  const float scaleY = fields->floatField(options, "scaleY", 1.0f);
  const float rotation = fields->floatField(options, "rotation", 0.0f);
  const float rotationSkewX = fields->floatField(options, "rotationSkewX", 0.0f);
  const float rotationSkewY = fields->floatField(options, "rotationSkewY", 0.0f);
  const float skewX = fields->floatField(options, "skewX", 0.0f);
  const float skewY = fields->floatField(options, "skewY", 0.0f);
  const float anchorX = fields->floatField(options, "anchorPointX", 0.5f);
  const float anchorY = fields->floatField(options, "anchorPointY", 0.5f);
  const std::uint8_t opacity = jsonByte(options, "opacity");
  const std::uint8_t red = jsonByte(options, "colorR");
  const std::uint8_t green = jsonByte(options, "colorG");
  const std::uint8_t blue = jsonByte(options, "colorB");
  const int depth = fields->intField(options, "ZOrder", 0);
  const int tag = fields->intField(options, "tag", 0);
  const int actionTag = fields->intField(options, "actionTag", 0);
  const bool visible = fields->boolField(options, "visible", false);

  // Both coordinates go together: x 10 with no y assigns (10, 0), replacing an earlier y as well.
  // Anchor, content extent and colour are handled as groups in the same way.
  if (x != 0.0f || y != 0.0f)
    node->assignPosition(Vector2F(x, y));
  if (scaleX != 1.0f)
    node->assignScaleX(scaleX);
  if (scaleY != 1.0f)
    node->assignScaleY(scaleY);
  if (rotation != 0.0f)
    node->assignRotation(rotation);
  if (rotationSkewX != 0.0f)
    node->assignRotationSkewX(rotationSkewX);
  if (rotationSkewY != 0.0f)
    node->assignRotationSkewY(rotationSkewY);
  if (skewX != 0.0f)
    node->assignSkewX(skewX);
  if (skewY != 0.0f)
    node->assignSkewY(skewY);
  if (anchorX != 0.5f || anchorY != 0.5f)
    node->assignAnchor(Vector2F(anchorX, anchorY));
  // With neither size given, a sprite keeps the extent it has from its picture.
  if (width != 0.0f || height != 0.0f)
    node->assignContentExtent(Extent2F(width, height));
  if (depth != 0)
    node->assignLocalDepth(depth);
  // The default for "visible" is false, so a node whose options lack the field is hidden.
  if (!visible)
    node->assignVisibility(false);
  if (opacity != 255)
    node->assignOpacity(opacity);
  if (red != 255 || green != 255 || blue != 255)
    node->assignColour(ByteRGB(red, green, blue));
  // Tag and action data are assigned without a comparison, so they replace those of an included
  // file's root even when the values are 0.
  node->assignTag(tag);
  node->assignUserObject(editor::timeline::ActionTimelineData::make(actionTag));
}

Node* LayoutLoader::makeJsonPlainNode(const rapidjson::Value& options)
{
  Node* node = Node::make();
  if (node != nullptr)
  {
    applyJsonNodeProperties(node, options);
  }
  return node;
}

// The root of the included file becomes this node itself, with no wrapper in between, and the
// options are applied over it. Without a file name a plain node stands in; if the file fails to
// load, the node and its children are dropped.
Node* LayoutLoader::makeJsonSubGraph(const rapidjson::Value& options)
{
  const std::string fileName = jsonText(options, "fileName");
  Node* node = fileName.empty() ? Node::make() : makeNodeFromFile(fileName);
  if (node != nullptr)
  {
    applyJsonNodeProperties(node, options);
  }
  return node;
}

Node* LayoutLoader::makeJsonSprite(const rapidjson::Value& options)
{
  const editor::JsonFieldReader* fields = jsonFields();
  Sprite* sprite = nullptr;
  const char* fileName = fields->textField(options, "fileName", nullptr);
  if (fileName != nullptr)
  {
    // The cache is asked with the name as written, and the file is tried under the document's
    // folder: in "ui/main.json" the name "hero.png" means a frame "hero.png" first, then the file
    // "ui/hero.png".
    if (SpriteFrame* frame = SpriteFrameCache::singleton()->lookupFrameNamed(fileName))
    {
      sprite = Sprite::makeFromFrame(frame);
    }
    else if (*fileName != '\0')
    {
      sprite = Sprite::makeFromFile(jsonFolder + fileName);
    }
  }
  // A missing picture still gives an empty sprite, so the node keeps its place in the tree and its
  // children are not lost.
  if (sprite == nullptr)
  {
    sprite = Sprite::make();
  }
  if (sprite == nullptr)
  {
    return nullptr;
  }
  applyJsonNodeProperties(sprite, options);
  if (fields->boolField(options, "flipX", false))
    sprite->assignMirroredX(true);
  if (fields->boolField(options, "flipY", false))
    sprite->assignMirroredY(true);
  return sprite;
}

Node* LayoutLoader::makeJsonParticle(const rapidjson::Value& options)
{
  const std::string file = jsonText(options, "plistFile");
  if (file.empty())
  {
    return nullptr;
  }
  ParticleSystemQuad* particles = ParticleSystemQuad::makeFromFile(file);
  if (particles == nullptr)
  {
    return nullptr;
  }
  particles->assignTotalParticles(jsonFields()->intField(options, "particleNum", 0));
  applyJsonNodeProperties(particles, options);
  return particles;
}

// A map file takes precedence over embedded map text. The text is used just when "resourcePath" is
// given as well; otherwise the result is null and the node is dropped.
Node* LayoutLoader::makeJsonTileMap(const rapidjson::Value& options)
{
  const std::string tmxFile = jsonText(options, "tmxFile");
  if (!tmxFile.empty())
  {
    return TMXTiledMap::make(tmxFile);
  }
  const std::string tmxText = jsonText(options, "tmxString");
  const std::string resourcePath = jsonText(options, "resourcePath");
  if (!tmxText.empty() && !resourcePath.empty())
  {
    return TMXTiledMap::makeFromText(tmxText, resourcePath);
  }
  return nullptr;
}

Node* LayoutLoader::makeJsonWidget(const rapidjson::Value& options)
{
  const editor::JsonFieldReader* fields = jsonFields();
  // The name is read from the options, not from the node object whose "classname" selected this
  // maker. The two can differ: a node registered as "Widget" may name a custom class in its
  // options, which leads to the second branch below.
  const char* classText = fields->textField(options, "classname", nullptr);
  if (classText == nullptr)
  {
    return nullptr;
  }
  const std::string className = classText;
  Ref* propertiesReaderRef = editor::WidgetPropertiesReader0300::make();
  auto* propertiesReader = static_cast<editor::WidgetPropertiesReader0300*>(propertiesReaderRef);
  ObjectFactory* factory = ObjectFactory::shared();
  ui::Widget* widget = nullptr;
  if (isWidgetClassName(className))
  {
    // One name serves as the widget's factory key and, with "Reader" appended, as the reader's
    // key.
    const std::string widgetClass = modernClassName(className);
    auto* reader =
        dynamic_cast<editor::WidgetReaderProtocol*>(factory->createByClassName(widgetClass + "Reader"));
    widget = dynamic_cast<ui::Widget*>(factory->createByClassName(widgetClass));
    // If the reader is missing, the widget is still returned, without its options but with the
    // skew and action data set further down.
    if (reader != nullptr && widget != nullptr && propertiesReader != nullptr)
    {
      propertiesReader->applyWidgetOptions(reader, widget, options);
    }
  }
  else if (dynamic_cast<ui::Widget*>(factory->createByClassName(className)) != nullptr)
  {
    widget = dynamic_cast<ui::Widget*>(factory->createByClassName(className));
    auto* reader =
        dynamic_cast<editor::WidgetReaderProtocol*>(factory->createByClassName(readerNameForWidget(widget)));
    if (reader != nullptr && widget != nullptr && propertiesReader != nullptr)
    {
      propertiesReader->applyWidgetOptions(reader, widget, options);
      rapidjson::Document custom;
      // The custom properties are a JSON document stored as text inside a string field, hence the
      // second parse. They are applied after the regular options, and just for classes outside the
      // fixed list.
      const std::string customText = jsonText(options, "customProperty");
      engine::parseJsonDocument(custom, customText);
      propertiesReader->applyCustomProperties(className, widget, custom);
    }
  }
  // Widgets do not pass through applyJsonNodeProperties, so skew and action data are set here for
  // both branches.
  if (widget != nullptr)
  {
    const float rotationSkewX = fields->floatField(options, "rotationSkewX", 0.0f);
    const float rotationSkewY = fields->floatField(options, "rotationSkewY", 0.0f);
    const float skewX = fields->floatField(options, "skewX", 0.0f);
    const float skewY = fields->floatField(options, "skewY", 0.0f);
    if (rotationSkewX != 0.0f)
      widget->assignRotationSkewX(rotationSkewX);
    if (rotationSkewY != 0.0f)
      widget->assignRotationSkewY(rotationSkewY);
    if (skewX != 0.0f)
      widget->assignSkewX(skewX);
    if (skewY != 0.0f)
      widget->assignSkewY(skewY);
    widget->assignUserObject(
        editor::timeline::ActionTimelineData::make(fields->intField(options, "actionTag", 0)));
  }
  return widget;
}

// A component whose object lacks "componentEnabled" is made disabled, and one without
// "comAudioloop" does not loop.
Component* LayoutLoader::makeJsonComAudio(const rapidjson::Value& object)
{
  editor::ComAudio* audio = editor::ComAudio::make();
  if (audio == nullptr)
  {
    return nullptr;
  }
  const editor::JsonFieldReader* fields = jsonFields();
  audio->assignName(jsonText(object, "componentName"));
  audio->assignEnabled(fields->boolField(object, "componentEnabled", false));
  audio->assignFilePath(jsonText(object, "comAudioFilePath"));
  audio->assignLoop(fields->boolField(object, "comAudioloop", false));
  return audio;
}

} // namespace engine
