// Loading layout files: which files load, sprite sheets before nodes, the reader registry by class
// name, subtrees of unknown classes, per-child callbacks, widget callbacks bound through handler
// nodes, and the refusal of damaged, too deep or self-including files.
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/WidgetBindings.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

namespace
{

using editortest::convert;
using editortest::csdDocument;
using editortest::dataOf;
using editortest::RecordingReader;
using engine::LayoutLoader;

// Builds one child record. The inner text is raw XML and the extra text is raw attributes, neither
// of them escaped, so a caller that wants grandchildren has to supply the <Children> element
// itself.
std::string node(const std::string& name, const std::string& ctype, const std::string& inner = "",
                 const std::string& extra = "")
{
  return "<AbstractNodeData Name=\"" + name + "\" ctype=\"" + ctype + "\" " + extra + ">" + inner +
         "</AbstractNodeData>";
}

// Builds a whole document around one top record. Unlike node(), it adds the <Children> element
// itself, so the children are passed bare, and an empty text gives an element with nothing in it.
std::string root(const std::string& name, const std::string& ctype, const std::string& children,
                 const std::string& extra = "")
{
  return csdDocument("<ObjectData Name=\"" + name + "\" ctype=\"" + ctype + "\" " + extra + "><Children>" +
                     children + "</Children></ObjectData>");
}

// Lists direct children only, in the order the parent holds them, so one comparison checks both
// which nodes were attached and their order.
std::vector<std::string> childNames(engine::Node* parent)
{
  std::vector<std::string> names;
  for (engine::Node* child : parent->readChildren())
  {
    names.push_back(child->readName());
  }
  return names;
}

// Adds two recording readers to the common fixture, so the tests can see which records were handed
// to a reader and in what order.
class LayoutLoaderTest : public editortest::EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    // A record finds its reader by name: "LoaderProbeObjectData" loses its "ObjectData" and leads
    // to "LoaderProbeReader". The second reader is reached through the custom class name "MyPanel"
    // in the same way.
    RecordingReader::registerAs("LoaderProbeReader");
    RecordingReader::registerAs("MyPanelReader");
  }
};

// The comparison is exact in case as well, so "menu.CSB" is refused.
TEST_F(LayoutLoaderTest, OnlyAnExactCsbExtensionLoads)
{
  // The same valid bytes are written under each name, so a refusal of an existing file can come
  // only from its name and not from its content.
  const auto bytes = convert(root("menu", "NodeObjectData", ""));
  for (const char* name : {"menu.csb", "menu.CSB", "menu", "menu.csd", "menu.json"})
  {
    writeLayout(name, bytes);
  }
  engine::Node* loaded = LayoutLoader::makeNodeFromFile("menu.csb");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->readName(), "menu");
  // "missing.csb" has the right extension but was never written, which covers the failed read.
  for (const char* name : {"menu.CSB", "menu", "menu.csd", "missing.csb"})
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(LayoutLoader::makeNodeFromFile(name), nullptr);
  }
  // Empty data must give null too, before anything is read from it.
  EXPECT_EQ(LayoutLoader::singleton()->makeNodeFromCsbData(engine::Data()), nullptr);
}

TEST_F(LayoutLoaderTest, SpriteSheetsLoadInListOrderBeforeAnyNode)
{
  // Both sheets define "shared.png" but with different sizes, 8 by 8 and 16 by 2, so the width
  // tells later which sheet supplied the frame.
  writeSheet("first", {{"shared.png", 0, 0, 8, 8}, {"only-first.png", 8, 0, 4, 4}});
  writeSheet("second", {{"shared.png", 0, 0, 16, 2}});
  std::vector<std::string> framesSeenByTheFirstNode;
  // Runs when the recording reader makes a node. The root of this document is a probe record and
  // is made before its children, so the cache is inspected at the earliest moment a node exists.
  RecordingReader::instance()->onMake = [&](engine::Node*)
  {
    // Keeps the first observation. Later nodes must not add to it, or the list would no longer
    // describe the state at the start.
    if (!framesSeenByTheFirstNode.empty())
      return;
    for (const char* frame : {"shared.png", "only-first.png"})
      if (cache()->lookupFrameNamed(frame) != nullptr)
        framesSeenByTheFirstNode.push_back(frame);
  };
  // Two sprites use the same frame name from different sheets. Each lambda is called on the spot
  // with its sheet name, which gives two records in the order first, second, and so a sheet list
  // in that order.
  const std::string sprite =
      [](const char* plist)
  {
    return "<AbstractNodeData ctype=\"SpriteObjectData\"><FileData Type=\"MarkedSubImage\" "
           "Path=\"shared.png\" Plist=\"" +
           std::string(plist) + "\"/></AbstractNodeData>";
  }("first.plist") +
      [](const char* plist)
  {
    return "<AbstractNodeData ctype=\"SpriteObjectData\"><FileData Type=\"MarkedSubImage\" "
           "Path=\"shared.png\" Plist=\"" +
           std::string(plist) + "\"/></AbstractNodeData>";
  }("second.plist");
  engine::Node* loaded = LayoutLoader::singleton()->makeNodeFromCsbData(
      dataOf(convert(root("r", "LoaderProbeObjectData", sprite))));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(framesSeenByTheFirstNode, (std::vector<std::string>{"shared.png", "only-first.png"}));
  // The cache keeps the first frame of a name: the first sheet of the list loaded first.
  ASSERT_NE(cache()->lookupFrameNamed("shared.png"), nullptr);
  // A width of 8 means the frame of "first" was kept. A width of 16 would mean that "second" had
  // loaded first or had replaced it.
  EXPECT_EQ(cache()->lookupFrameNamed("shared.png")->rectInPixels.size.width, 8.0f);
}

// A record whose class has no reader is skipped together with everything below it, and the loader
// goes on with the next sibling.
TEST_F(LayoutLoaderTest, AnUnknownClassDropsItsSubtreeWhileItsSiblingsLoad)
{
  // "b" has a known type but an unregistered custom class, and the custom class decides. "d" has a
  // type that leads to no reader. "e" is a plain node whose child shows that loading still
  // descends after the two dropped records.
  const std::string children =
      node("a", "LoaderProbeObjectData") +
      node("b", "NodeObjectData", "<Children>" + node("b1", "LoaderProbeObjectData") + "</Children>",
           "CustomClassName=\"Unregistered\"") +
      node("c", "NodeObjectData", "", "CustomClassName=\"MyPanel\"") + node("d", "Custom") +
      node("e", "NodeObjectData", "<Children>" + node("e1", "LoaderProbeObjectData") + "</Children>");
  engine::Node* loaded =
      LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(convert(root("r", "NodeObjectData", children))));
  ASSERT_NE(loaded, nullptr);
  // Of the five children "b" and "d" are missing, and the remaining three keep their order.
  EXPECT_EQ(childNames(loaded), (std::vector<std::string>{"a", "c", "e"}));
  // The custom class name chose the reader for "c"; "b1" under the dropped "b" was never made.
  EXPECT_EQ(RecordingReader::instance()->made, (std::vector<std::string>{"a", "c", "e1"}));
}

TEST_F(LayoutLoaderTest, LegacyClassNamesMapToTheirCurrentReaders)
{
  // The last two pairs hold names that are already current, which must come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Panel", "Layout"},         {"TextArea", "Text"},          {"TextButton", "Button"}, {"Label", "Text"},
      {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}, {"Button", "Button"},     {"Node", "Node"}};
  for (const auto& [legacy, current] : cases)
  {
    // The loader and the source converter are asked separately, so a change to the mapping of one
    // without the other fails here.
    EXPECT_EQ(LayoutLoader::modernClassName(legacy), current);
    EXPECT_EQ(editor::LayoutSourceConverter::modernClassName(legacy), current);
  }
}

// A node is reported once its own children are done: a1 and a2 come before a, and then b follows.
// The top node is the return value and is not reported.
TEST_F(LayoutLoaderTest, ThePerChildCallbackSeesEveryNodeBelowTheTopInPostOrder)
{
  const std::string children =
      node("a", "NodeObjectData",
           "<Children>" + node("a1", "NodeObjectData") + node("a2", "NodeObjectData") + "</Children>") +
      node("b", "NodeObjectData");
  writeLayout("tree.csb", convert(root("top", "NodeObjectData", children)));
  std::vector<std::string> seen;
  // The callback receives a Ref, and the cast to Node holds because this document contains nothing
  // but nodes.
  engine::Node* loaded = LayoutLoader::singleton()->makeNodeFromCsbFile(
      "tree.csb", [&](engine::Ref* child) { seen.push_back(static_cast<engine::Node*>(child)->readName()); });
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "a", "b"}));
}

// A node class of the application that hands out callbacks by name.
class HandlerNode : public engine::Node, public editor::WidgetCallBackHandlerProtocol
{
public:
  // Each of the three lookups notes the question before answering it, so a name that is unknown
  // here still appears in the list. An unknown name gets an empty callback, which the loader must
  // not bind.
  TouchCallback touchCallbackNamed(const std::string& name) override
  {
    asked.push_back("touch:" + name);
    return name == "onTouch" ? TouchCallback([](engine::Ref*, int) {}) : TouchCallback();
  }
  ClickCallback clickCallbackNamed(const std::string& name) override
  {
    asked.push_back("click:" + name);
    // The callback captures this node, so it may be called only while the node is alive.
    return name == "onClick" ? ClickCallback([this](engine::Ref*) { ++clicks; }) : ClickCallback();
  }
  EventCallback eventCallbackNamed(const std::string& name) override
  {
    asked.push_back("event:" + name);
    return name == "onEvent" ? EventCallback([](engine::Ref*, int) {}) : EventCallback();
  }
  // Holds "type:name" for each lookup in the order asked. It tells a callback that was asked for
  // and not found from one that was never asked for.
  std::vector<std::string> asked;
  int clicks = 0;
};

// Makes handler nodes for records named "handler*"; stands in for a handler class of the application.
class HandlerReader : public editor::NodeReader
{
public:
  static engine::Ref* instanceForFactory()
  {
    // One reader is made on the first call and returned on each later one. It is never released,
    // so a pointer to it stays valid until the program ends.
    static HandlerReader* shared = new HandlerReader();
    return shared;
  }
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override
  {
    // The base method is not called, so this one has to do the whole job: make the node, defer the
    // release of its first reference so the caller does not own it, and apply the options that
    // give it its name.
    auto* handler = new HandlerNode();
    handler->deferRelease();
    applyCsbOptions(handler, options);
    return handler;
  }
};

// Replaces the loader's widget hooks with recording ones. The hooks and the handler stack live in
// a singleton that outlasts the test, so both have to be put back afterwards.
class LayoutLoaderCallbackTest : public LayoutLoaderTest
{
protected:
  void SetUp() override
  {
    LayoutLoaderTest::SetUp();
    engine::ObjectFactory::TypeEntry("CallbackHandlerReader", &HandlerReader::instanceForFactory);
    // Widgets stand in as plain nodes whose user data names "type:name" of their callback.
    LayoutLoader::WidgetHooks hooks;
    // Reads the callback from the node's custom property. The node must carry a ComExtensionData
    // component, and the output order is name first, type second, the reverse of the text.
    hooks.readCallbackTexts = [](engine::Node* node, std::string* name, std::string* type)
    {
      const std::string& custom =
          static_cast<editor::ComExtensionData*>(node->findComponent("ComExtensionData"))
              ->readCustomProperty();
      // Splits at the first colon: "Click:onClick" gives the type "Click" and the name "onClick",
      // and "Click:" gives an empty name. Without a colon both outputs stay untouched and false
      // reports that there is no callback.
      const std::size_t colon = custom.find(':');
      if (colon == std::string::npos)
        return false;
      *type = custom.substr(0, colon);
      *name = custom.substr(colon + 1);
      return true;
    };
    // Besides the note in the list, the callback itself is kept, so that a test can fire it. The
    // other two hooks only note that they were called.
    hooks.setClickCallback = [this](engine::Node* w, auto cb)
    { bound.push_back("click@" + w->readName()), clicks.push_back(cb); };
    hooks.setTouchCallback = [this](engine::Node* w, auto) { bound.push_back("touch@" + w->readName()); };
    hooks.setEventCallback = [this](engine::Node* w, auto) { bound.push_back("event@" + w->readName()); };
    // The hooks capture this fixture and must not stay in the loader after it is destroyed.
    LayoutLoader::singleton()->assignWidgetHooks(hooks);
  }
  void TearDown() override
  {
    // Puts the regular hooks back before the fixture and its vectors go away.
    LayoutLoader::singleton()->assignWidgetHooks(editor::widgetLoaderHooks());
    // Removes handlers left on the stack, for example by a failed test, so the next test starts
    // with none.
    while (LayoutLoader::singleton()->readCurrentCallbackHandler() != nullptr)
      LayoutLoader::singleton()->popCallbackHandler();
    LayoutLoaderTest::TearDown();
  }
  // Entries have the form "click@w1": the kind of callback and the widget it was set on, in
  // binding order.
  std::vector<std::string> bound;
  std::vector<editor::WidgetCallBackHandlerProtocol::ClickCallback> clicks;
};

TEST_F(LayoutLoaderCallbackTest, CallbacksBindByTypeThroughTheHandlerAboveThem)
{
  // Three widgets are correct, one for each type. "w4" asks for a name the handler does not know,
  // "w5" has an unknown type and "w6" has an empty name.
  const std::string widgets = node("w1", "NodeObjectData", "", "UserData=\"Click:onClick\"") +
                              node("w2", "NodeObjectData", "", "UserData=\"Touch:onTouch\"") +
                              node("w3", "NodeObjectData", "", "UserData=\"Event:onEvent\"") +
                              node("w4", "NodeObjectData", "", "UserData=\"Click:missing\"") +
                              node("w5", "NodeObjectData", "", "UserData=\"Hover:onClick\"") +
                              node("w6", "NodeObjectData", "", "UserData=\"Click:\"");
  writeLayout("window.csb", convert(root("handler", "CallbackHandlerObjectData", widgets)));
  // The handler is the root of its own file, so it has to be on the stack before its children are
  // made, or none of them would find it.
  auto* top = dynamic_cast<HandlerNode*>(LayoutLoader::makeNodeFromFile("window.csb"));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(bound, (std::vector<std::string>{"click@w1", "touch@w2", "event@w3"}));
  // "click:missing" was asked for but not bound. "w5" and "w6" do not appear at all, so an unknown
  // type or an empty name is turned away before the handler is asked.
  EXPECT_EQ(top->asked,
            (std::vector<std::string>{"click:onClick", "touch:onTouch", "event:onEvent", "click:missing"}));
  ASSERT_EQ(clicks.size(), 1u);
  // Firing the stored callback shows that it is the one from this handler. The null argument is
  // fine here because the callback ignores it.
  clicks[0](nullptr);
  EXPECT_EQ(top->clicks, 1);
  // A top-level load whose root is a handler pops it again.
  EXPECT_EQ(LayoutLoader::singleton()->readCurrentCallbackHandler(), nullptr);
}

// The widget names a valid type and callback, but there is no handler above it. The file still
// loads, and the direct call reports the failure by returning false.
TEST_F(LayoutLoaderCallbackTest, WithoutAHandlerNothingIsBound)
{
  writeLayout("plain.csb", convert(root("plain", "NodeObjectData",
                                        node("w", "NodeObjectData", "", "UserData=\"Click:onClick\""))));
  ASSERT_NE(LayoutLoader::makeNodeFromFile("plain.csb"), nullptr);
  EXPECT_TRUE(bound.empty());
  EXPECT_FALSE(
      LayoutLoader::singleton()->bindWidgetCallback("onClick", "Click", engine::Node::make(), nullptr));
}

TEST_F(LayoutLoaderTest, AContainerRuleDecidesWhichChildrenAParentTakes)
{
  // A parent named "pages" takes only children named "page*", as a page view takes only layouts.
  LayoutLoader::WidgetHooks hooks;
  // The result tells whether the rule dealt with the child, not whether the child was attached.
  // False leaves the attaching to the loader, while true without attachChild drops the child, as
  // happens to "image".
  hooks.attachByContainerRule = [](engine::Node* parent, engine::Node* child)
  {
    if (parent->readName() != "pages")
      return false;
    // rfind with position 0 can match only at the start, so this is a prefix test: "page1" passes
    // and "image" does not.
    if (child->readName().rfind("page", 0) == 0)
      parent->attachChild(child);
    return true;
  };
  // This replaces the whole set of hooks, so those not filled in above are empty during the load.
  LayoutLoader::singleton()->assignWidgetHooks(hooks);
  std::vector<std::string> seen;
  writeLayout("pages.csb", convert(root("pages", "NodeObjectData",
                                        node("page1", "NodeObjectData") + node("image", "NodeObjectData"))));
  engine::Node* loaded = LayoutLoader::singleton()->makeNodeFromCsbFile(
      "pages.csb",
      [&](engine::Ref* child) { seen.push_back(static_cast<engine::Node*>(child)->readName()); });
  // Restored before the first ASSERT, because a failed ASSERT leaves the test at once and the rule
  // would stay in the singleton for later tests.
  LayoutLoader::singleton()->assignWidgetHooks(editor::widgetLoaderHooks());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(childNames(loaded), (std::vector<std::string>{"page1"}));
  // The per-child callback is told about "image" too, although the parent did not take it. Being
  // reported does not mean being attached.
  EXPECT_EQ(seen, (std::vector<std::string>{"page1", "image"}));
}

TEST_F(LayoutLoaderTest, ADocumentWithoutANodeTreeGivesNoNode)
{
  flatbuffers::FlatBufferBuilder builder;
  auto sheets = builder.CreateVector(std::vector<flatbuffers::Offset<flatbuffers::String>>{});
  // An offset of 0 means the field is absent, so this is a well-formed document with an empty
  // sheet list and no node tree.
  builder.Finish(editor::CreateCsbDocument(builder, sheets, 0));
  // The bytes are copied out because the builder owns its buffer.
  const std::vector<std::uint8_t> bytes(builder.GetBufferPointer(),
                                        builder.GetBufferPointer() + builder.GetSize());
  EXPECT_EQ(LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(bytes)), nullptr);
}

TEST_F(LayoutLoaderTest, ARecordLackingARequiredFieldRefusesTheWholeFile)
{
  // A node record whose common properties lack their name and structs.
  flatbuffers::FlatBufferBuilder builder;
  // The table is written by hand so that required fields can be left out. It holds the tag alone,
  // and the value 4 is stored because it differs from the default 0. FlatBuffers leaves out values
  // equal to the default.
  const flatbuffers::uoffset_t start = builder.StartTable();
  builder.AddElement<std::int32_t>(editor::CsbWidgetProperties::VT_TAG, 4, 0);
  const flatbuffers::Offset<flatbuffers::Table> table(builder.EndTable(start));
  auto options = editor::makeCsbNodeOptions(builder, table);
  // The string is created after the table is closed, since FlatBuffers does not allow other
  // objects to be built while a table is open.
  auto classname = builder.CreateString("Node");
  auto tree = editor::CreateCsbNode(builder, classname, 0, options, 0);
  builder.Finish(editor::CreateCsbDocument(builder, 0, tree));
  const std::vector<std::uint8_t> bytes(builder.GetBufferPointer(),
                                        builder.GetBufferPointer() + builder.GetSize());
  // A null result alone could have other causes, so the log is checked as well to make sure the
  // refusal came from the damaged record.
  const std::string log = testsupport::capturedLog(
      [&] { EXPECT_EQ(LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(bytes)), nullptr); });
  EXPECT_NE(log.find("malformed option record of class 'Node'; refused"), std::string::npos) << log;
}

TEST_F(LayoutLoaderTest, NodesNestedBeyondTheLimitAreRefused)
{
  // Known classes all the way down.
  const auto chain = [](int depth)
  {
    // chain(n) gives n nested nodes: the leaf plus n - 1 wrappers around it, so chain(1) is the
    // leaf alone.
    std::string xml = "<AbstractNodeData Name=\"leaf\"/>";
    for (int level = 1; level < depth; ++level)
      xml = "<AbstractNodeData Name=\"n\"><Children>" + xml + "</Children></AbstractNodeData>";
    return xml;
  };
  const int limit = editor::LayoutSourceConverter::maxNodeDepth;
  // The root counts as a level. With the limit of 32, the root and chain(31) make exactly 32
  // levels and load, while the root and chain(32) make 33.
  EXPECT_NE(LayoutLoader::singleton()->makeNodeFromCsbData(
                dataOf(convert(root("r", "NodeObjectData", chain(limit - 1))))),
            nullptr);
  std::vector<std::uint8_t> refusedSource;
  const std::string sourceLog = testsupport::capturedLog(
      [&]
      {
        // The converter refuses the source before any binary exists, and its message names the
        // document it was given.
        EXPECT_FALSE(editor::LayoutSourceConverter::singleton()->convertDocument(
            root("r", "NodeObjectData", chain(limit)), "deep.csd", &refusedSource));
      });
  EXPECT_NE(sourceLog.find("'deep.csd' nests nodes deeper than 32 levels; refused"), std::string::npos)
      << sourceLog;
  // A binary file nested one level too deep, written by hand.
  flatbuffers::FlatBufferBuilder builder;
  tinyxml2::XMLDocument leafDocument;
  // An element without attributes is enough here, because the nesting is what matters and the
  // options need only be complete.
  leafDocument.Parse("<N/>");
  flatbuffers::Offset<editor::CsbNode> inner;
  // Builds from the innermost node outwards, since a FlatBuffers parent can refer only to children
  // already written. The loop includes the limit, so it makes 33 nodes, one more than allowed.
  for (int level = 0; level <= limit; ++level)
  {
    auto options = editor::makeCsbNodeOptions(
        builder, editor::NodeReader::singleton()->buildCsbOptions(leafDocument.RootElement(), &builder));
    std::vector<flatbuffers::Offset<editor::CsbNode>> children;
    // The offset is null on the first pass only, which makes the innermost node the one without
    // children.
    if (!inner.IsNull())
      children.push_back(inner);
    auto list = builder.CreateVector(children);
    auto classname = builder.CreateString("Node");
    inner = editor::CreateCsbNode(builder, classname, list, options);
  }
  builder.Finish(editor::CreateCsbDocument(builder, 0, inner));
  const std::vector<std::uint8_t> deep(builder.GetBufferPointer(),
                                       builder.GetBufferPointer() + builder.GetSize());
  // The converter takes no part in building these bytes, so this refusal has to come from the
  // loader's own depth check.
  const std::string log = testsupport::capturedLog(
      [&] { EXPECT_EQ(LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(deep)), nullptr); });
  EXPECT_NE(log.find("nests nodes deeper than 32 levels; refused"), std::string::npos) << log;
}

// Loads the file named by a record's custom property as its child, as a nested project does.
class NestingReader : public editor::NodeReader
{
public:
  static engine::Ref* instanceForFactory()
  {
    static NestingReader* shared = new NestingReader();
    return shared;
  }
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override
  {
    // The base method has to run first: it applies the options, and the custom property read next
    // comes from the component they fill.
    engine::Node* node = NodeReader::createNodeWithFlatBuffers(options);
    const std::string file =
        static_cast<editor::ComExtensionData*>(node->findComponent("ComExtensionData"))->readCustomProperty();
    // This enters the loader again while the outer load is still running. A refused or missing
    // file gives null, and the node is then returned without a child.
    if (engine::Node* nested = engine::LayoutLoader::singleton()->makeNodeFromCsbFile(file))
      node->attachChild(nested);
    return node;
  }
};

TEST_F(LayoutLoaderTest, ANestedFileThatIncludesItselfIsRefused)
{
  engine::ObjectFactory::TypeEntry("NestedFileReader", &NestingReader::instanceForFactory);
  // "outer" includes a plain file, which must work. "loop" and "loop2" include each other, so the
  // circle closes only at the second step.
  writeLayout("inner.csb", convert(root("inner", "NodeObjectData", "")));
  writeLayout("outer.csb", convert(root("outer", "NestedFileObjectData", "", "UserData=\"inner.csb\"")));
  writeLayout("loop.csb", convert(root("loop", "NestedFileObjectData", "", "UserData=\"loop2.csb\"")));
  writeLayout("loop2.csb", convert(root("loop2", "NestedFileObjectData", "", "UserData=\"loop.csb\"")));

  engine::Node* outer = LayoutLoader::makeNodeFromFile("outer.csb");
  ASSERT_NE(outer, nullptr);
  // An ordinary nested file is accepted, so the guard does not refuse nesting as such.
  EXPECT_EQ(childNames(outer), (std::vector<std::string>{"inner"}));

  engine::Node* loop = nullptr;
  const std::string log =
      testsupport::capturedLog([&] { loop = LayoutLoader::makeNodeFromFile("loop.csb"); });
  ASSERT_NE(loop, nullptr);
  // "loop" loads "loop2", and loop2's attempt to load "loop" again is refused because that file is
  // still being loaded. Both nodes therefore exist, and "loop2" has no children.
  ASSERT_EQ(childNames(loop), (std::vector<std::string>{"loop2"}));
  EXPECT_TRUE(loop->readChildren()[0]->readChildren().empty());
  // The message names the file that was asked for a second time, "loop.csb", and not "loop2.csb",
  // which asked for it.
  EXPECT_NE(log.find("'loop.csb' includes itself; refused"), std::string::npos) << log;
}

} // namespace
