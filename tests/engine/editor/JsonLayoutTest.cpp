// The layout loader's JSON path: the folder of the file, the common node properties (hidden unless
// "visible"), the anchor shift of widget children by engine version, sprite fallbacks, widgets with
// their readers and containers, components, nested files with the guard against files that include
// themselves, and text that does not parse.
#include "engine/editor/ActionTimelineData.h"
#include "engine/editor/ComAudio.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>

namespace
{

using engine::LayoutLoader;

::testing::AssertionResult samePair(float ax, float ay, float bx, float by)
{
  // Both differences must be within 1e-4, the limit included. A NaN on either side makes the
  // comparison false, so it counts as a mismatch, and the failure text shows both pairs.
  if (std::abs(ax - bx) <= 1e-4f && std::abs(ay - by) <= 1e-4f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << ax << ", " << ay << ") != (" << bx << ", " << by << ")";
}
::testing::AssertionResult samePoint(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return samePair(a.x, a.y, b.x, b.y);
}
::testing::AssertionResult sameSize(const engine::Extent2F& a, const engine::Extent2F& b)
{
  return samePair(a.width, a.height, b.width, b.height);
}

// A node object of the JSON form.
std::string jsonNode(const std::string& className, const std::string& options,
                     const std::string& children = "")
{
  // The arguments are pasted in as raw JSON text with nothing escaped. Options come without their
  // braces, and several children must already be joined with commas by the caller.
  return "{\"classname\":\"" + className + "\",\"options\":{" + options + "},\"children\":[" + children +
         "]}";
}

// Wraps a node tree in a document. The extra top-level members go in front of "nodeTree", and the
// comma is added only when there are some: "engineVersion":"3.x" gives
// {"engineVersion":"3.x","nodeTree":...}, while an empty text gives {"nodeTree":...}.
std::string jsonDocument(const std::string& nodeTree, const std::string& extra = "")
{
  return "{" + extra + (extra.empty() ? "" : ",") + "\"nodeTree\":" + nodeTree + "}";
}

// A widget node: the JSON form repeats the class name inside the options.
std::string jsonWidget(const std::string& className, const std::string& options,
                       const std::string& children = "")
{
  // The class name comes first inside the options, so a comma is needed only when more options
  // follow. Button with "x":10 gives "classname":"Button","x":10, and Button with no options gives
  // the class name alone, without a trailing comma that would spoil the JSON.
  return jsonNode(className, "\"classname\":\"" + className + "\"" + (options.empty() ? "" : ",") + options,
                  children);
}

class JsonLayoutTest : public editortest::EditorFixture
{
protected:
  // Writes the text under the given name and loads it by that same name, so the path passed here
  // also decides which folder the loader works in. Loading the same name twice in one test
  // replaces the earlier text.
  engine::Node* load(const std::string& name, const std::string& text)
  {
    writeBytes(name, text);
    return LayoutLoader::makeNodeFromFile(name);
  }
};

// The folder is everything up to and including the last slash, and a bare file name gives an empty
// folder. It has to arrive both in the layout loader and in the GUI reader.
TEST_F(JsonLayoutTest, TheFileFolderPrefixesSheetsAndReachesTheWidgetReaders)
{
  struct Case
  {
    const char* fileName;
    const char* folder;
  };
  // The third case has another extension, which shows that ".ExportJson" goes down the JSON path
  // as well.
  for (const Case& c : {Case{"a/b/c.json", "a/b/"}, Case{"c.json", ""}, Case{"ui/menu.ExportJson", "ui/"}})
  {
    SCOPED_TRACE(c.fileName);
    ASSERT_NE(load(c.fileName, jsonDocument(jsonNode("Node", "\"visible\":true"))), nullptr);
    // The folder is read from the singleton after the load has returned, so it stays set until
    // another load changes it.
    EXPECT_EQ(LayoutLoader::singleton()->readJsonFolder(), c.folder);
    EXPECT_EQ(editor::GUIReader::singleton()->readFilePath(), c.folder);
  }
  // The sheet and its image are both looked up under the folder.
  writeSheet("ui/icons", {{"star.png", 0, 0, 8, 8}});
  // The document names "icons.plist" and "icons.png" without a folder although the sheet was
  // written as "ui/icons". The frame can be in the cache afterwards only if "ui/" was put in
  // front.
  ASSERT_NE(
      load("ui/sheets.json", jsonDocument(jsonNode("Node", ""),
                                          "\"textures\":[\"icons.plist\"],\"texturesPng\":[\"icons.png\"]")),
      nullptr);
  EXPECT_NE(cache()->lookupFrameNamed("star.png"), nullptr);
}

// One root carries a value for each common property, and two children show what happens when keys
// are absent.
TEST_F(JsonLayoutTest, CommonPropertiesApplyAndANodeWithoutVisibleIsHidden)
{
  // The scale, anchor, size and colour components differ from one another, so a swap of x and y or
  // of two colour channels shows up as a failure.
  engine::Node* root =
      load("props.json",
           jsonDocument(jsonNode(
               "Node",
               "\"x\":12,\"y\":-4,\"scaleX\":2,\"scaleY\":0.5,\"rotation\":30,\"anchorPointX\":0,"
               "\"anchorPointY\":1,\"width\":40,\"height\":20,\"ZOrder\":3,\"opacity\":128,"
               "\"colorR\":10,\"colorG\":20,\"colorB\":30,\"tag\":7,\"actionTag\":99,\"visible\":true",
               jsonNode("Node", "\"tag\":1") + "," + jsonNode("Node", "\"visible\":false"))));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(samePoint(root->readPosition(), engine::Vector2F(12, -4)));
  EXPECT_FLOAT_EQ(root->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(root->readScaleY(), 0.5f);
  EXPECT_FLOAT_EQ(root->readRotation(), 30.0f);
  EXPECT_TRUE(samePoint(root->readAnchor(), engine::Vector2F(0, 1)));
  EXPECT_TRUE(sameSize(root->readContentExtent(), engine::Extent2F(40, 20)));
  EXPECT_EQ(root->readLocalDepth(), 3);
  EXPECT_EQ(root->readOpacity(), 128);
  EXPECT_EQ(root->readColour(), engine::ByteRGB(10, 20, 30));
  EXPECT_EQ(root->readTag(), 7);
  EXPECT_TRUE(root->readVisibility());
  // The action tag is separate from the node's tag: it is kept in an ActionTimelineData stored as
  // the node's user object, which is why the root has tag 7 and action tag 99.
  auto* data = dynamic_cast<const editor::timeline::ActionTimelineData*>(root->readUserObject());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->readActionTag(), 99);

  ASSERT_EQ(root->readChildren().size(), 2u);
  // The expected anchor is taken from a freshly made node, so this check keeps holding if the
  // default anchor of nodes changes.
  const engine::Vector2F ownAnchor = engine::Node::make()->readAnchor();
  // The first child has no "visible" key and the second sets it to false. Both must end up hidden,
  // and both keep white because neither has colour keys.
  for (engine::Node* child : root->readChildren())
  {
    EXPECT_FALSE(child->readVisibility()) << "absent or false \"visible\" hides the node";
    EXPECT_TRUE(samePoint(child->readAnchor(), ownAnchor)) << "absent anchor keys leave the node's own";
    EXPECT_EQ(child->readColour(), engine::ByteRGB(255, 255, 255));
  }
}

TEST_F(JsonLayoutTest, WidgetChildrenOfAPlainWidgetMoveByItsAnchorUnlessTheEngineVersionIs3x)
{
  // The parent is 100 by 40 with its anchor at (0.5, 0.5), so the shift is (50, 20). A child
  // stored at (10, 10) moves to (60, 30) where the shift applies and stays at (10, 10) where it
  // does not.
  struct Case
  {
    const char* version; // null: no "engineVersion"
    const char* parentClass;
    engine::Vector2F position;
  };
  // "3.x " with a trailing space is treated like any other version, and so is a missing one. The
  // last two rows leave out the shift because of the parent's class, although their version would
  // call for it.
  const Case cases[] = {
      {"3.x", "Widget", {10, 10}},   {"2.1", "Widget", {60, 30}},
      {nullptr, "Widget", {60, 30}}, {"3.x ", "Widget", {60, 30}}, // only the exact text keeps positions
      {"2.1", "Panel", {10, 10}},                                  // a layout places its children itself
      {"2.1", "Layout", {10, 10}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.version != nullptr ? c.version : "(none)") + " " + c.parentClass);
    // An empty text stands for a missing version: jsonDocument then writes neither the member nor
    // its comma.
    const std::string version =
        c.version != nullptr ? std::string("\"engineVersion\":\"") + c.version + "\"" : std::string();
    engine::Node* root =
        load("shift.json",
             jsonDocument(jsonWidget(c.parentClass,
                                     "\"width\":100,\"height\":40,\"anchorPointX\":0.5,\"anchorPointY\":0.5",
                                     jsonWidget("Button", "\"x\":10,\"y\":10")),
                          version));
    ASSERT_NE(root, nullptr);
    // This must stop the test before front() is called, because front() on an empty list is
    // undefined.
    ASSERT_EQ(root->readChildren().size(), 1u);
    EXPECT_TRUE(samePoint(root->readChildren().front()->readPosition(), c.position));
  }
}

// The anchor is itself a fraction of the parent's size, so it is added to the child's fraction
// without being multiplied by 100 or 40: 0.1 + 0.25 = 0.35 and 0.2 + 0.5 = 0.7. The document has
// no engine version, so the shift applies.
TEST_F(JsonLayoutTest, AChildInFractionModeAlsoMovesItsFractionByTheAnchor)
{
  engine::Node* root =
      load("fraction.json",
           jsonDocument(jsonWidget("Button",
                                   "\"width\":100,\"height\":40,\"anchorPointX\":0.25,\"anchorPointY\":0.5",
                                   jsonWidget("Button", "\"positionType\":1,\"positionPercentX\":0.1,"
                                                        "\"positionPercentY\":0.2,\"x\":5,\"y\":6"))));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->readChildren().size(), 1u);
  // The fraction belongs to Widget and not to Node, so the child has to be cast before it can be
  // asked.
  auto* child = dynamic_cast<engine::ui::Widget*>(root->readChildren().front());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(samePoint(child->positionFractionOfParent(), engine::Vector2F(0.35f, 0.7f)));
}

// The file name is tried as a frame name in the cache first, then as a file under the layout's
// folder. When neither exists the sprite is still made, with no visible area.
TEST_F(JsonLayoutTest, SpritesShowACachedFrameElseTheFileUnderTheFolderElseNothing)
{
  // "hero.png" is a frame of the sheet, 8 by 6, and the sheet has to be in the cache before the
  // layout loads, because this layout lists no sheets itself.
  writeSheet("art/frames", {{"hero.png", 4, 4, 8, 6}});
  cache()->loadSheet("art/frames.plist");
  // "plain.png" is a file and not a frame, so it can be found only through the folder "art/" of
  // the layout file.
  writePage("art/plain.png", spritesheettest::Page(16, 12));
  struct Case
  {
    const char* options;
    const char* texturePathEnd; // null: no texture
    engine::Extent2F size;
  };
  // The option texts end in a comma because "flipY" is appended to them below. The empty one
  // leaves "flipY" as the sole option.
  const Case cases[] = {
      {"\"fileName\":\"hero.png\",", "frames.png", {8, 6}},
      {"\"fileName\":\"plain.png\",", "art/plain.png", {16, 12}},
      {"\"fileName\":\"missing.png\",", nullptr, {0, 0}},
      {"", nullptr, {0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.options);
    // The mirror flag is set in all four cases, so it must take effect on a sprite that found no
    // picture too.
    auto* sprite = dynamic_cast<engine::Sprite*>(
        load("art/sprite.json", jsonDocument(jsonNode("Sprite", std::string(c.options) + "\"flipY\":true"))));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sameSize(sprite->readContentExtent(), c.size));
    EXPECT_TRUE(sprite->isMirroredY());
    EXPECT_FALSE(sprite->isMirroredX());
    if (c.texturePathEnd == nullptr)
    {
      // Either outcome counts as showing nothing: no texture at all, or a texture with an empty
      // rectangle.
      EXPECT_TRUE(sprite->readTexture() == nullptr || sameSize(sprite->readRect().size, engine::Extent2F()));
    }
    else
    {
      ASSERT_NE(sprite->readTexture(), nullptr);
      const std::string path = sprite->readTexture()->readFilePath();
      const std::string end = c.texturePathEnd;
      // The subtraction in the next line is unsigned. With a path shorter than the expected end it
      // would wrap around and substr would throw, so the length is checked first.
      ASSERT_GE(path.size(), end.size()) << path;
      EXPECT_EQ(path.substr(path.size() - end.size()), end);
    }
  }
}

// A container takes its children through a rule about their kind. Those that do not fit are left
// out altogether and the rest keep their order.
TEST_F(JsonLayoutTest, PageViewsTakeLayoutPagesAndListViewsTakeWidgetItemsInOrder)
{
  // Pages are told apart by their action tags, which every JSON widget carries.
  engine::Node* pages =
      load("pages.json",
           jsonDocument(jsonWidget(
               "PageView", "\"width\":50,\"height\":50",
               jsonWidget("Panel", "\"actionTag\":1") + "," + jsonWidget("Button", "\"actionTag\":2") + "," +
                   jsonWidget("Layout", "\"actionTag\":3") + "," + jsonNode("Node", ""))));
  auto* pageView = dynamic_cast<engine::ui::PageView*>(pages);
  ASSERT_NE(pageView, nullptr);
  // Gives -1 for a node without action data. No expected tag has that value, so missing data fails
  // the comparison instead of crashing.
  const auto tagOf = [](engine::Node* node)
  {
    auto* data = dynamic_cast<const editor::timeline::ActionTimelineData*>(node->readUserObject());
    return data != nullptr ? data->readActionTag() : -1;
  };
  // Four children are offered: a Panel tagged 1, a Button tagged 2, a Layout tagged 3 and a plain
  // node. The Panel counts as a layout, so pages 1 and 3 remain.
  ASSERT_EQ(pageView->allItems().size(), 2u);
  EXPECT_EQ(tagOf(pageView->allItems()[0]), 1);
  EXPECT_EQ(tagOf(pageView->allItems()[1]), 3);
  EXPECT_EQ(pageView->readChildren().size(), pageView->allItems().size()) << "no other child is attached";

  engine::Node* list =
      load("list.json",
           jsonDocument(jsonWidget("ListView", "\"width\":50,\"height\":50",
                                   jsonWidget("Button", "\"name\":\"one\"") + "," + jsonNode("Node", "") +
                                       "," + jsonWidget("Label", "\"name\":\"two\""))));
  auto* listView = dynamic_cast<engine::ui::ListView*>(list);
  ASSERT_NE(listView, nullptr);
  // The plain node between the two widgets is no widget and leaves no gap: "two" becomes item 1.
  ASSERT_EQ(listView->allItems().size(), 2u);
  EXPECT_EQ(listView->allItems()[0]->readName(), "one");
  EXPECT_EQ(listView->allItems()[1]->readName(), "two");
}

// A widget class of a game's own, known to the class factory but without a reader of its own.
class FancyButton : public engine::ui::Button
{
public:
  // Follows the factory's signature, which returns a Ref. The button's first reference is handed
  // to deferRelease, so the caller does not own the result and must retain it, for example by
  // attaching it, to keep it.
  static engine::Ref* makeForFactory()
  {
    auto* button = new FancyButton();
    button->prepare();
    button->deferRelease();
    return button;
  }
};

// The node's own class name, "Button", picks the reader, while the class name inside the options
// picks the object to make. That is why this test uses jsonNode with two different names and not
// jsonWidget, which repeats one.
TEST_F(JsonLayoutTest, CustomWidgetClassesUseTheirKindsReaderAndTheirPropertyCallback)
{
  // The entry is a temporary that ends with this statement. The load below depends on the class
  // staying registered after it is gone.
  engine::ObjectFactory::TypeEntry("FancyButton", &FancyButton::makeForFactory);
  std::string seenClass;
  int seenValue = 0;
  // Any Ref would do as the target. It is compared by address in the callback to show that it is
  // passed through unchanged.
  engine::Ref* target = editor::GUIReader::singleton();
  // The callback captures locals of this test by reference, so it must not stay registered after
  // they are gone. The registration with null further down replaces it.
  editor::GUIReader::singleton()->registerCustomProperty(
      "FancyButton", target,
      [&](engine::Ref* on, const std::string& className, engine::ui::Widget* widget,
          const rapidjson::Value& doc)
      {
        EXPECT_EQ(on, target);
        EXPECT_NE(dynamic_cast<FancyButton*>(widget), nullptr);
        seenClass = className;
        // The custom property is stored in the layout as a string holding JSON, yet it arrives
        // here already parsed. The value -1 marks a document without "power".
        seenValue = doc.IsObject() && doc.HasMember("power") ? doc["power"].GetInt() : -1;
      });
  // The doubled escapes put \" into the file, so after the outer parse the property's text is
  // {"power":3}.
  engine::Node* root =
      load("custom.json",
           jsonDocument(jsonNode(
               "Button", "\"classname\":\"FancyButton\",\"name\":\"fancy\",\"actionTag\":5,\"skewX\":10,"
                         "\"customProperty\":\"{\\\"power\\\":3}\"")));
  auto* widget = dynamic_cast<FancyButton*>(root);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->readName(), "fancy") << "the button reader applied the options";
  EXPECT_FLOAT_EQ(widget->readSkewX(), 10.0f);
  EXPECT_EQ(seenClass, "FancyButton");
  EXPECT_EQ(seenValue, 3);
  auto* data = dynamic_cast<const editor::timeline::ActionTimelineData*>(widget->readUserObject());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->readActionTag(), 5);

  // Without a callback the custom properties are ignored and the widget still loads.
  editor::GUIReader::singleton()->registerCustomProperty("FancyButton", nullptr, nullptr);
  // Cleared so that any text found after the second load could only come from the old callback
  // having run again.
  seenClass.clear();
  EXPECT_NE(load("custom2.json",
                 jsonDocument(jsonNode("Button", "\"classname\":\"FancyButton\",\"customProperty\":\"{}\""))),
            nullptr);
  EXPECT_TRUE(seenClass.empty());
}

// Three components are listed: a known type, an unknown type and an empty object. The last two
// must be skipped without stopping the load, and so must the child of unknown class.
TEST_F(JsonLayoutTest, AudioComponentsAttachAndUnknownComponentsAndClassesAreSkipped)
{
  engine::Node* root =
      load("audio.json",
           jsonDocument(jsonNode(
               "Node",
               "\"components\":[{\"componentType\":\"ComAudio\",\"componentName\":\"sfx\","
               "\"componentEnabled\":true,\"comAudioFilePath\":\"a/boom.wav\",\"comAudioloop\":true},"
               "{\"componentType\":\"Nope\",\"componentName\":\"x\"},{}]",
               jsonNode("Nope", "") + "," + jsonNode("Node", "\"tag\":2"))));
  ASSERT_NE(root, nullptr);
  // Components are looked up by their "componentName" and not by their type, so "sfx" finds the
  // audio component.
  auto* audio = dynamic_cast<editor::ComAudio*>(root->findComponent("sfx"));
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->isEnabled());
  EXPECT_EQ(audio->readFilePath(), "a/boom.wav");
  EXPECT_TRUE(audio->readLoop());
  EXPECT_EQ(root->findComponent("x"), nullptr);
  // The "Nope" child is dropped, so the node with tag 2, second in the file, is now the first
  // child.
  ASSERT_EQ(root->readChildren().size(), 1u);
  EXPECT_EQ(root->readChildren().front()->readTag(), 2);
}

TEST_F(JsonLayoutTest, SubGraphsLoadNestedFilesAndKeepTheOuterFolderForLaterNodes)
{
  // The picture exists only under "outer/". The nested file is named by its whole path,
  // "inner/part.json", and is found without the outer folder in front.
  writePage("outer/pic.png", spritesheettest::Page(10, 10));
  writeBytes("inner/part.json", jsonDocument(jsonNode("Node", "\"tag\":42", jsonNode("Node", "\"tag\":43")),
                                             "\"engineVersion\":\"3.x\""));
  // The order of the three children matters: the sprite comes after the sub-graph, so it loads
  // when the nested file has already been through the same singleton.
  engine::Node* root = load(
      "outer/main.json",
      jsonDocument(
          jsonNode("Node", "",
                   jsonNode("SubGraph", "\"fileName\":\"inner/part.json\",\"x\":5,\"visible\":true") + "," +
                       jsonNode("SubGraph", "") + "," + jsonNode("Sprite", "\"fileName\":\"pic.png\"")),
          "\"engineVersion\":\"2.0\""));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->readChildren().size(), 3u);
  engine::Node* nested = root->readChildren()[0];
  // The nested root has tag 42 in its own file. The sub-graph's options are applied to it
  // afterwards and hold no tag, which sets it back to 0, while the child below keeps its 43.
  EXPECT_EQ(nested->readTag(), 0) << "the sub-graph node's own options replace the nested root's";
  EXPECT_TRUE(samePoint(nested->readPosition(), engine::Vector2F(5, 0)));
  ASSERT_EQ(nested->readChildren().size(), 1u);
  EXPECT_EQ(nested->readChildren().front()->readTag(), 43);
  EXPECT_TRUE(root->readChildren()[1]->readChildren().empty()) << "no file name: a plain node";
  auto* sprite = dynamic_cast<engine::Sprite*>(root->readChildren()[2]);
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sameSize(sprite->readContentExtent(), engine::Extent2F(10, 10)))
      << "the sprite after the sub-graph is found under the outer file's folder";
  // The nested file has the folder "inner/" and the version "3.x". Neither may remain in the
  // loader once the nested load returns, or later siblings would use the wrong folder and the
  // wrong anchor rule.
  EXPECT_EQ(LayoutLoader::singleton()->readJsonFolder(), "outer/");
  EXPECT_EQ(LayoutLoader::singleton()->readDocumentVersion(), "2.0");
}

// Covers a file that names itself and a pair of files that name each other. The refusal costs only
// the sub-graph node that closes the circle.
TEST_F(JsonLayoutTest, FilesThatIncludeThemselvesAreRefusedNotRecursed)
{
  writeBytes(
      "loop/self.json",
      jsonDocument(jsonNode("Node", "\"tag\":1", jsonNode("SubGraph", "\"fileName\":\"loop/self.json\""))));
  writeBytes("loop/a.json", jsonDocument(jsonNode("Node", "\"tag\":2",
                                                  jsonNode("SubGraph", "\"fileName\":\"loop/b.json\""))));
  writeBytes("loop/b.json", jsonDocument(jsonNode("Node", "\"tag\":3",
                                                  jsonNode("SubGraph", "\"fileName\":\"loop/a.json\""))));
  struct Case
  {
    const char* name;
    // For "self" the sole child is refused, which leaves depth 0. For "a" the root of "b" loads as
    // its child and b's reference back to "a" is refused, which leaves depth 1.
    int depth; // levels below the root that load
  };
  for (const Case& c : {Case{"loop/self.json", 0}, Case{"loop/a.json", 1}})
  {
    SCOPED_TRACE(c.name);
    engine::Node* root = nullptr;
    const std::string log = testsupport::capturedLog([&] { root = LayoutLoader::makeNodeFromFile(c.name); });
    EXPECT_NE(log.find("includes itself; refused"), std::string::npos) << log;
    // The walk below starts from root, so a null root has to end the test here.
    ASSERT_NE(root, nullptr) << "the outer file loads; the node that would load it again is dropped";
    int depth = 0;
    // Each node in these files has at most one child, so following the first child visits the
    // whole tree and the count is its depth.
    for (engine::Node* n = root; !n->readChildren().empty(); n = n->readChildren().front())
    {
      ++depth;
    }
    EXPECT_EQ(depth, c.depth);
  }
  // The guard lets go once a load ends: the same file loads again.
  EXPECT_NE(LayoutLoader::makeNodeFromFile("loop/b.json"), nullptr);
}

// Null is expected for broken text and for well-formed text alike when no root node can be made
// from it.
TEST_F(JsonLayoutTest, TextThatDoesNotParseOrHasNoUsableRootGivesNull)
{
  // In order: empty text, an unclosed object, an array at the top, a node tree without a class
  // name, and a node tree that is a number. The last three have a class name but still give no
  // node. The Button's options lack the class name that jsonWidget repeats there.
  const char* texts[] = {"",
                         "{",
                         "[1,2]",
                         "{\"nodeTree\":{\"options\":{}}}",
                         "{\"nodeTree\":7}",
                         "{\"nodeTree\":{\"classname\":\"Particle\",\"options\":{}}}",
                         "{\"nodeTree\":{\"classname\":\"TMXTiledMap\",\"options\":{}}}",
                         "{\"nodeTree\":{\"classname\":\"Button\",\"options\":{}}}"};
  for (const char* text : texts)
  {
    SCOPED_TRACE(text);
    EXPECT_EQ(load("bad.json", text), nullptr);
  }
  // The EXPECT inside the lambda is non-fatal on purpose of form: an ASSERT there would leave just
  // the lambda and not the test.
  const std::string log = testsupport::capturedLog([&] { EXPECT_EQ(load("bad.json", "{\"a\":"), nullptr); });
  EXPECT_NE(log.find("does not parse"), std::string::npos) << log;
}

} // namespace
