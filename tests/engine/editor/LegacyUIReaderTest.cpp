// The older widget documents: class names mapped to current ones, widget children placed under a
// plain widget's anchor, pages and items of page and list views, the design-size rule, sprite sheets,
// custom classes with their property callbacks, and the binary form of the same documents.
#include "engine/editor/BinaryJson.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/WidgetPropertiesReader.h"
#include "engine/runtime/Director.h"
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
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>

namespace legacyui
{

using editor::GUIReader;
using editor::WidgetPropertiesReader0300;

::testing::AssertionResult nearPair(float ax, float ay, float bx, float by)
{
  // Each axis has its own absolute tolerance of 1e-4, so (60.00005, 35) matches (60, 35). A NaN on
  // either side makes the comparison false and the pair fails.
  if (std::abs(ax - bx) <= 1e-4f && std::abs(ay - by) <= 1e-4f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << ax << ", " << ay << ") != (" << bx << ", " << by << ")";
}

// A widget object of the older form.
std::string widgetObject(const std::string& className, const std::string& options,
                         const std::string& children = "")
{
  // The options text is pasted in raw: it must be comma-separated JSON members without the outer
  // braces, with any inner quotes already escaped. Without children the object still carries an
  // empty "children" array.
  return "{\"classname\":\"" + className + "\",\"options\":{" + options + "},\"children\":[" + children +
         "]}";
}

std::string legacyDocument(const std::string& tree, const std::string& extra = "")
{
  // The comma is written only when there are extra members, since "{,\"widgetTree\":...}" would
  // not parse. With "designWidth":0 as extra the result is {"designWidth":0,"widgetTree":...}.
  return "{" + extra + (extra.empty() ? "" : ",") + "\"widgetTree\":" + tree + "}";
}

// The binary buffers and their documents are held as fixture members, so they outlive buildBoth()
// and stay alive while a test body looks at the widgets built from them.
class LegacyUIReaderTest : public editortest::EditorFixture
{
protected:
  // Both forms of one document; the test runs its checks on each.
  struct Built
  {
    // Passed to SCOPED_TRACE in the test loops so that a failed check says which form it came
    // from.
    const char* form;
    engine::ui::Widget* root;
  };
  // Builds the JSON form first and the binary form second, with a separate make() call for each,
  // and returns them in that order. The directory reaches the JSON build alone;
  // buildBinaryDocument() takes no such argument. Both builds use the same file name.
  std::vector<Built> buildBoth(const std::string& json, const std::string& directory,
                               const std::string& fileName)
  {
    std::vector<Built> out;
    rapidjson::Document document;
    document.Parse(json.c_str());
    // The checks in this helper are EXPECT rather than ASSERT because gtest's fatal assertions
    // need a function returning void. A root may therefore be null on return, and callers test it
    // before use.
    EXPECT_FALSE(document.HasParseError()) << json;
    out.push_back({"json", WidgetPropertiesReader0300::make()->buildDocument(document, directory, fileName)});
    binaryBytes.push_back(armatureformtest::BinaryFromJson::bytes(json));
    // This reference is good until the next push_back, which may move the strings held by the
    // vector; it is not used beyond this call.
    const std::string& bytes = binaryBytes.back();
    // Holding each document through a unique_ptr keeps its address fixed when the vector grows on
    // a later call.
    binaryDocuments.emplace_back(std::make_unique<editor::BinaryJsonDocument>());
    editor::BinaryJsonDocument& binary = *binaryDocuments.back();
    EXPECT_TRUE(binary.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    out.push_back(
        {"binary", WidgetPropertiesReader0300::make()->buildBinaryDocument(binary, binary.root(), fileName)});
    return out;
  }

  // Declared before the documents prepared from these bytes. Members are destroyed in reverse
  // order, so the documents go first; keep this order.
  std::vector<std::string> binaryBytes;
  std::vector<std::unique_ptr<editor::BinaryJsonDocument>> binaryDocuments;
};

TEST(LegacyClassNamesTest, OlderNamesMapToCurrentClassesAndReaders)
{
  struct Case
  {
    const char* name;
    const char* mapped;
  };
  // Covers both outcomes: an older name is replaced, while a current or unknown one comes back
  // unchanged. "TextArea" maps to "Text" and so gives "TextReader"; "MyWidget" gives
  // "MyWidgetReader" although no such class is known here.
  const Case cases[] = {{"Panel", "Layout"},  {"TextArea", "Text"},        {"TextButton", "Button"},
                        {"Label", "Text"},    {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"},
                        {"Button", "Button"}, {"MyWidget", "MyWidget"}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(GUIReader::mapLegacyClassName(c.name), c.mapped) << c.name;
    EXPECT_EQ(GUIReader::readerNameForClass(c.name), std::string(c.mapped) + "Reader") << c.name;
  }
}

TEST_F(LegacyUIReaderTest, WidgetsAreMadeByMappedClassNameAndNamedByTheirMostSpecificKind)
{
  EXPECT_NE(dynamic_cast<engine::ui::Layout*>(GUIReader::makeWidget("Panel")), nullptr);
  EXPECT_NE(dynamic_cast<engine::ui::Button*>(GUIReader::makeWidget("TextButton")), nullptr);
  EXPECT_NE(dynamic_cast<engine::ui::Text*>(GUIReader::makeWidget("Label")), nullptr);
  // An unknown class gives null instead of a plain widget, which is what lets a list view drop
  // such an item in a later test.
  EXPECT_EQ(GUIReader::makeWidget("NoSuchClass"), nullptr);
  EXPECT_EQ(GUIReader::makeWidget("ButtonReader"), nullptr) << "a reader is not a widget";

  struct Case
  {
    engine::ui::Widget* widget;
    const char* reader;
  };
  // Where one row's class derives from another's, the object must still get its own row's name, so
  // a lookup that tests a base kind too early fails here. The last row is the fallback for a bare
  // Widget.
  const Case cases[] = {
      {engine::ui::Button::make(), "ButtonReader"},
      {engine::ui::CheckBox::make(), "CheckBoxReader"},
      {engine::ui::ImageView::make(), "ImageViewReader"},
      {engine::ui::TextAtlas::make(), "TextAtlasReader"},
      {engine::ui::TextBMFont::make(), "TextBMFontReader"},
      {engine::ui::Text::make(), "TextReader"},
      {engine::ui::LoadingBar::make(), "LoadingBarReader"},
      {engine::ui::Slider::make(), "SliderReader"},
      {engine::ui::TextField::make(), "TextFieldReader"},
      {engine::ui::PageView::make(), "PageViewReader"},
      {engine::ui::ListView::make(), "ListViewReader"},
      {engine::ui::ScrollView::make(), "ScrollViewReader"},
      {engine::ui::Layout::make(), "LayoutReader"},
      {engine::ui::Widget::make(), "WidgetReader"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(GUIReader::readerNameForWidget(c.widget), c.reader);
  }
  // A null widget gives an empty name, not the "WidgetReader" fallback.
  EXPECT_EQ(GUIReader::readerNameForWidget(nullptr), "");
}

TEST_F(LegacyUIReaderTest, ChildrenOfAPlainWidgetMoveByItsAnchorAndChildrenOfALayoutDoNot)
{
  // The same position (10, 10) is written under two kinds of parent. The plain widget is 100 by 50
  // and its anchor lies at its middle, so its child moves by (50, 25) to (60, 35). The button
  // directly under the Panel, which becomes a Layout, stays at (10, 10).
  const std::string json = legacyDocument(widgetObject(
      "Panel", "\"width\":300,\"height\":300",
      widgetObject("Widget", "\"name\":\"plain\",\"ignoreSize\":false,\"width\":100,\"height\":50",
                   widgetObject("TextButton", "\"name\":\"moved\",\"x\":10,\"y\":10")) +
          "," + widgetObject("Button", "\"name\":\"kept\",\"x\":10,\"y\":10")));
  for (const Built& built : buildBoth(json, "", "place.json"))
  {
    SCOPED_TRACE(built.form);
    ASSERT_NE(built.root, nullptr);
    auto* root = dynamic_cast<engine::ui::Layout*>(built.root);
    ASSERT_NE(root, nullptr);
    // Fatal on purpose: the children are indexed below, and a short list would be read out of
    // bounds.
    ASSERT_EQ(root->readChildren().size(), 2u);
    engine::Node* plain = root->readChildren()[0];
    ASSERT_EQ(plain->readChildren().size(), 1u);
    engine::Node* moved = plain->readChildren().front();
    EXPECT_NE(dynamic_cast<engine::ui::Button*>(moved), nullptr);
    EXPECT_TRUE(nearPair(moved->readPosition().x, moved->readPosition().y, 60, 35));
    engine::Node* kept = root->readChildren()[1];
    EXPECT_TRUE(nearPair(kept->readPosition().x, kept->readPosition().y, 10, 10));
  }
}

TEST_F(LegacyUIReaderTest, ChildrenOfPageViewsArePagesAndOfListViewsItemsInDocumentOrder)
{
  // The unknown class stands between the two good items, so the test shows that skipping it
  // neither ends the list nor leaves a null entry: "i2" moves up to index 1.
  const std::string json = legacyDocument(widgetObject(
      "Panel", "",
      widgetObject("PageView", "\"name\":\"pages\"",
                   widgetObject("Panel", "\"name\":\"p1\"") + "," +
                       widgetObject("Button", "\"name\":\"p2\"")) +
          "," +
          widgetObject("ListView", "\"name\":\"list\"",
                       widgetObject("Label", "\"name\":\"i1\"") + "," + widgetObject("NoSuchClass", "") +
                           "," + widgetObject("Button", "\"name\":\"i2\""))));
  for (const Built& built : buildBoth(json, "", "views.json"))
  {
    SCOPED_TRACE(built.form);
    ASSERT_NE(built.root, nullptr);
    ASSERT_EQ(built.root->readChildren().size(), 2u);
    auto* pages = dynamic_cast<engine::ui::PageView*>(built.root->readChildren()[0]);
    auto* list = dynamic_cast<engine::ui::ListView*>(built.root->readChildren()[1]);
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(list, nullptr);
    // Pages and items are read through allItems(), the view's own list, rather than through
    // readChildren().
    ASSERT_EQ(pages->allItems().size(), 2u);
    EXPECT_NE(dynamic_cast<engine::ui::Layout*>(pages->allItems()[0]), nullptr);
    // A page need not be a layout: the button "p2" is found as the second page under its own name.
    EXPECT_EQ(pages->allItems()[1]->readName(), "p2");
    ASSERT_EQ(list->allItems().size(), 2u) << "the widget of an unknown class is skipped";
    EXPECT_EQ(list->allItems()[0]->readName(), "i1");
    EXPECT_EQ(list->allItems()[1]->readName(), "i2");
  }
}

TEST_F(LegacyUIReaderTest, TheDesignSizeFallsBackToTheSceneWhileAZeroSizeRootTakesTheSizeAsWritten)
{
  const engine::Extent2F scene = engine::Director::singleton()->readSceneExtent();
  struct Case
  {
    const char* extra;
    engine::Extent2F recorded;
    engine::Extent2F rootSize;
  };
  // The recorded size is taken whole or not at all: unless both sides are present and positive,
  // the scene's size replaces both. So 480 by -1 records the scene, not 480 by the scene's height.
  // The root has no size of its own and takes the raw numbers, (480, -1), with a missing side read
  // as 0.
  const Case cases[] = {
      {"\"designWidth\":0,\"designHeight\":300", scene, {0, 300}},
      {"\"designWidth\":480,\"designHeight\":-1", scene, {480, -1}},
      {"\"designWidth\":480,\"designHeight\":320", {480, 320}, {480, 320}},
      {"\"designHeight\":320", scene, {0, 320}},
  };
  int file = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.extra);
    // The singleton looks design sizes up by file name, so a separate name for each case keeps one
    // case's record from answering for another.
    const std::string fileName = "design" + std::to_string(file++) + ".json";
    for (const Built& built : buildBoth(legacyDocument(widgetObject("Panel", ""), c.extra), "", fileName))
    {
      SCOPED_TRACE(built.form);
      const engine::Extent2F recorded = GUIReader::singleton()->readDesignSize(fileName);
      EXPECT_TRUE(nearPair(recorded.width, recorded.height, c.recorded.width, c.recorded.height));
      ASSERT_NE(built.root, nullptr);
      const engine::Extent2F size = built.root->readContentExtent();
      EXPECT_TRUE(nearPair(size.width, size.height, c.rootSize.width, c.rootSize.height));
    }
  }
  // A root with a size of its own keeps it; a root that is not a layout is left alone.
  const auto kept =
      buildBoth(legacyDocument(widgetObject("Widget", "\"ignoreSize\":false,\"width\":40,\"height\":20"),
                               "\"designWidth\":480,\"designHeight\":320"),
                "", "kept.json");
  // The document gives a design size of 480 by 320, yet the root must still measure 40 by 20.
  for (const Built& built : kept)
  {
    ASSERT_NE(built.root, nullptr);
    EXPECT_TRUE(
        nearPair(built.root->readContentExtent().width, built.root->readContentExtent().height, 40, 20));
  }
}

TEST_F(LegacyUIReaderTest, SheetsLoadUnderTheDirectoryInJsonAndAsWrittenInBinary)
{
  // The sheet is written under "old/" while the document names just "legacy.plist", so its frame
  // can be found only if the directory passed to buildDocument() is put in front.
  writeSheet("old/legacy", {{"knob.png", 0, 0, 8, 8}});
  writeSheet("plainsheet", {{"plain-knob.png", 0, 0, 8, 8}});
  rapidjson::Document document;
  document.Parse(legacyDocument(widgetObject("Panel", ""), "\"textures\":[\"legacy.plist\"]").c_str());
  WidgetPropertiesReader0300* reader = WidgetPropertiesReader0300::make();
  ASSERT_NE(reader->buildDocument(document, "old/", "old/sheet.json"), nullptr);
  EXPECT_EQ(reader->readFilePath(), "old/");
  EXPECT_NE(cache()->lookupFrameNamed("knob.png"), nullptr);

  // The binary call has no directory to add, so the sheet lies at the very path the document
  // names. Its frame has a different name, so the sheet loaded above cannot satisfy the last
  // check.
  const std::string bytes = armatureformtest::BinaryFromJson::bytes(
      legacyDocument(widgetObject("Panel", ""), "\"textures\":[\"plainsheet.plist\"]"));
  editor::BinaryJsonDocument binary;
  ASSERT_TRUE(binary.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_NE(WidgetPropertiesReader0300::make()->buildBinaryDocument(binary, binary.root(), "sheet.csb"),
            nullptr);
  EXPECT_NE(cache()->lookupFrameNamed("plain-knob.png"), nullptr);
}

// A widget class of a game's own, without a reader of its own.
class Gauge : public engine::ui::LoadingBar
{
public:
  // Returns the engine::Ref base because the function is handed to the object factory as the maker
  // for "Gauge".
  static engine::Ref* makeForFactory()
  {
    auto* gauge = new Gauge();
    gauge->prepare();
    gauge->deferRelease();
    return gauge;
  }
};

TEST_F(LegacyUIReaderTest, CustomClassesGetTheirKindsOptionsThenTheirPropertyCallback)
{
  // The class must be registered before the documents are built, since the widget is made from its
  // class name. The temporary entry ends with this statement; the registration has to last beyond
  // it.
  engine::ObjectFactory::TypeEntry("Gauge", &Gauge::makeForFactory);
  std::vector<std::string> calls;
  // The callback holds a reference to the local calls vector, so it must not stay registered once
  // this test returns.
  GUIReader::singleton()->registerCustomProperty(
      "Gauge", GUIReader::singleton(),
      [&](engine::Ref*, const std::string& className, engine::ui::Widget* widget,
          const rapidjson::Value& properties)
      {
        // Finding the name already set proves that the ordinary options were applied before the
        // callback ran.
        const bool named = widget != nullptr && widget->readName() == "gauge";
        calls.push_back(className + (named ? " named" : " unnamed") +
                        (properties.IsObject() && properties.HasMember("max") ? " max" : " none"));
      });
  // The custom properties are a JSON text inside a JSON string, hence the double escaping. The
  // callback receives them parsed, as the object {"max":9}.
  const std::string json = legacyDocument(widgetObject(
      "Panel", "", widgetObject("Gauge", "\"name\":\"gauge\",\"customProperty\":\"{\\\"max\\\":9}\"")));
  for (const Built& built : buildBoth(json, "", "custom.json"))
  {
    SCOPED_TRACE(built.form);
    ASSERT_NE(built.root, nullptr);
    ASSERT_EQ(built.root->readChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<Gauge*>(built.root->readChildren().front()), nullptr);
  }
  // Exactly one call per form, both for the Gauge; the enclosing Panel adds none.
  EXPECT_EQ(calls, (std::vector<std::string>{"Gauge named max", "Gauge named max"}));
  // Replaces the callback with null before the vector it refers to goes out of scope.
  GUIReader::singleton()->registerCustomProperty("Gauge", nullptr, nullptr);
}

TEST_F(LegacyUIReaderTest, ObjectsWithoutAClassAndTreesTooDeepAreSkippedWithALogLine)
{
  rapidjson::Document document;
  document.Parse(legacyDocument("{\"options\":{}}").c_str());
  std::string log = testsupport::capturedLog(
      [&] {
        EXPECT_EQ(WidgetPropertiesReader0300::make()->buildDocument(document, "", "noclass.json"), nullptr);
      });
  EXPECT_NE(log.find("has no class name"), std::string::npos) << log;

  std::string deep = widgetObject("Panel", "");
  // One innermost panel plus maxWidgetDepth + 4 wrappers makes a chain of maxWidgetDepth + 5
  // levels, five more than may be built.
  for (int i = 0; i < WidgetPropertiesReader0300::maxWidgetDepth + 4; ++i)
  {
    deep = widgetObject("Panel", "", deep);
  }
  document.Parse(legacyDocument(deep).c_str());
  engine::ui::Widget* root = nullptr;
  log = testsupport::capturedLog(
      [&] { root = WidgetPropertiesReader0300::make()->buildDocument(document, "", "deep.json"); });
  EXPECT_NE(log.find("nests deeper than"), std::string::npos) << log;
  ASSERT_NE(root, nullptr);
  // The root counts as level 1. Following the first child is enough, because every panel in this
  // chain has at most one.
  int depth = 1;
  for (engine::Node* n = root; !n->readChildren().empty(); n = n->readChildren().front())
  {
    ++depth;
  }
  // The tree is cut at the limit rather than refused: the outer levels are built and the five
  // innermost are dropped.
  EXPECT_EQ(depth, WidgetPropertiesReader0300::maxWidgetDepth);

  // A binary tree that is not an object builds nothing.
  const std::string bytes = armatureformtest::BinaryFromJson::bytes("{\"widgetTree\":[1,2]}");
  editor::BinaryJsonDocument binary;
  // The bytes themselves are well formed, so prepare() must succeed; it is the build that turns
  // the array down.
  ASSERT_TRUE(binary.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(WidgetPropertiesReader0300::make()->buildBinaryDocument(binary, binary.root(), "array.csb"),
            nullptr);
}

} // namespace legacyui
