// The converter from the editor's XML source form: class names from ctype words, plain nodes for
// children without one, the first "Children" element only, the sprite-sheet list in report order with
// its duplicates, and the sample window, converted by the tool at build time, loading to the same tree
// as the same window built in code.
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/editor/ComExtensionData.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using editor::CsbDocument;
using editor::CsbNode;
using editortest::convert;
using editortest::csdDocument;

// Each test turns a piece of source text into the binary form and reads the result back through
// the generated accessors. The buffer lives in the fixture, because the returned document is a
// view into it and copies nothing.
class LayoutSourceConverterTest : public editortest::EditorFixture
{
protected:
  // The pointer returned here, and every node or string reached from it, stays good until the next
  // call replaces `bytes`. A test that needs two documents at once must copy what it wants from
  // the first.
  const CsbDocument* document(const std::string& source)
  {
    bytes = convert(source);
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    // The accessors follow offsets without checking them, so the buffer is verified before it is
    // read. A failure is only recorded, and the document is returned all the same.
    EXPECT_TRUE(editor::VerifyCsbDocumentBuffer(verifier));
    return editor::GetCsbDocument(bytes.data());
  }
  std::vector<std::uint8_t> bytes;
};

TEST_F(LayoutSourceConverterTest, ClassNamesComeFromTheCtypeWordsAndOptionsFromTheirReaders)
{
  struct Case
  {
    const char* ctype;
    const char* className;
    bool hasOptions;
  };
  // The expected names drop "ObjectData" wherever it stands: "SpriteObjectData" gives "Sprite" and
  // a bare "ObjectData" gives an empty name. The doubled suffix must leave "Node"; taking one
  // suffix off the end would leave "NodeObjectData". A word without it, such as "Custom", is kept
  // whole. Classes expected without options still get their name, custom class name and child
  // list.
  const Case cases[] = {{"NodeObjectData", "Node", true},
                        {"SpriteObjectData", "Sprite", true},
                        {"TabItemObjectData", "TabItem", false},
                        {"PanelObjectData", "Panel", true},
                        {"Custom", "Custom", false},
                        {"ObjectData", "", false},
                        {"NodeObjectDataObjectData", "Node", true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ctype);
    const CsbNode* tree = document(csdDocument("<ObjectData Name=\"r\" ctype=\"" + std::string(c.ctype) +
                                               "\" CustomClassName=\"Mine\"/>"))
                              ->node_tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->classname()->str(), c.className);
    EXPECT_EQ(tree->custom_class_name()->str(), "Mine");
    EXPECT_EQ(tree->options() != nullptr, c.hasOptions);
    // A node without children carries an empty list rather than none, so size() can be called on
    // it directly.
    ASSERT_NE(tree->children(), nullptr);
    EXPECT_EQ(tree->children()->size(), 0u);
  }
}

TEST_F(LayoutSourceConverterTest, OnlyTheFirstChildrenElementCountsAndAChildWithoutCtypeIsAPlainNode)
{
  const CsbNode* tree = document(csdDocument(
                                     R"(<ObjectData Name="r" ctype="NodeObjectData">
                                          <Children>
                                            <AbstractNodeData Name="plain"/>
                                            <AbstractNodeData Name="sprite" ctype="SpriteObjectData"/>
                                          </Children>
                                          <Children><AbstractNodeData Name="ignored"/></Children>
                                        </ObjectData>)"))
                            ->node_tree();
  // Two and not three: the node named "ignored" sits in the second Children element. The assertion
  // stops the test here because Get() does not check its index.
  ASSERT_EQ(tree->children()->size(), 2u);
  const CsbNode* plain = tree->children()->Get(0);
  EXPECT_EQ(plain->classname()->str(), "Node");
  // A missing custom class name is stored as an empty string, not left out, so str() has something
  // to read.
  EXPECT_EQ(plain->custom_class_name()->str(), "");
  // The cast is not checked at run time. It holds because a plain node keeps its options as
  // CsbWidgetProperties; a node of another class needs the type that its own reader writes.
  const auto* properties = reinterpret_cast<const editor::CsbWidgetProperties*>(plain->options()->data());
  EXPECT_EQ(properties->name()->str(), "plain");
  EXPECT_EQ(tree->children()->Get(1)->classname()->str(), "Sprite");
}

TEST_F(LayoutSourceConverterTest, TheSpriteSheetListKeepsReportOrderAndDuplicates)
{
  // Six sprites give four entries. The ones of type Normal and Default add nothing although they
  // carry a Plist attribute. The parent's sheet comes before those of its children, "z.plist" is
  // listed once for each sprite that uses it, and "a.plist" after "z.plist" shows that the list is
  // not sorted.
  const CsbDocument* doc = document(csdDocument(
      R"(<ObjectData ctype="SpriteObjectData"><FileData Type="PlistSubImage" Path="a.png" Plist="parent.plist"/>
           <Children>
             <AbstractNodeData ctype="SpriteObjectData"><FileData Type="Normal" Path="file.png" Plist="not-a-sheet.plist"/></AbstractNodeData>
             <AbstractNodeData ctype="SpriteObjectData"><FileData Type="MarkedSubImage" Path="b.png" Plist="z.plist"/></AbstractNodeData>
             <AbstractNodeData ctype="SpriteObjectData"><FileData Type="Default" Path="c.png" Plist="default.plist"/></AbstractNodeData>
             <AbstractNodeData ctype="SpriteObjectData"><FileData Type="MarkedSubImage" Path="b.png" Plist="z.plist"/></AbstractNodeData>
             <AbstractNodeData ctype="SpriteObjectData"><FileData Type="MarkedSubImage" Path="d.png" Plist="a.plist"/></AbstractNodeData>
           </Children></ObjectData>)"));
  std::vector<std::string> sheets;
  for (const flatbuffers::String* sheet : *doc->textures())
  {
    sheets.push_back(sheet->str());
  }
  EXPECT_EQ(sheets, (std::vector<std::string>{"parent.plist", "z.plist", "z.plist", "a.plist"}));
}

TEST_F(LayoutSourceConverterTest, ResourceTypeWords)
{
  // The words are matched exactly, case included: "Normal" gives 0 but "normal" gives 1. Null
  // gives 0 while an empty string gives 1, so a caller must not fold the two together.
  EXPECT_EQ(editor::LayoutSourceConverter::resourceTypeFromWord("Normal"), 0);
  EXPECT_EQ(editor::LayoutSourceConverter::resourceTypeFromWord("Default"), 0);
  EXPECT_EQ(editor::LayoutSourceConverter::resourceTypeFromWord("MarkedSubImage"), 1);
  EXPECT_EQ(editor::LayoutSourceConverter::resourceTypeFromWord("normal"), 1);
  EXPECT_EQ(editor::LayoutSourceConverter::resourceTypeFromWord(""), 1);
  EXPECT_EQ(editor::LayoutSourceConverter::resourceTypeFromWord(nullptr), 0);
}

TEST_F(LayoutSourceConverterTest, SourcesThatAreNotLayoutsAreRefusedWithTheirName)
{
  std::vector<std::uint8_t> out;
  // Four ways to fail: an empty Content, a tag cut off before its end, no text at all, and an
  // ObjectData nested under a root of another name.
  for (const char* text : {"<GameFile><Content/></GameFile>", "<GameFile", "",
                           "<Other><Content><Content><ObjectData/></Content></Content></Other>"})
  {
    SCOPED_TRACE(text);
    const std::string log = testsupport::capturedLog(
        [&]
        { EXPECT_FALSE(editor::LayoutSourceConverter::singleton()->convertDocument(text, "w.csd", &out)); });
    // Only the prefix with the file name is compared, so each kind of failure may give its own
    // reason after it.
    EXPECT_NE(log.find("LayoutSourceConverter: 'w.csd'"), std::string::npos) << log;
  }
}

// The deepest level the limit allows may carry an empty child list; one more node is refused.
TEST_F(LayoutSourceConverterTest, TheDeepestAllowedLevelMayCarryAnEmptyChildList)
{
  const int limit = editor::LayoutSourceConverter::maxNodeDepth;
  // Nodes nested `levels` deep; the deepest holds `deepest` as its child list.
  auto nested = [](int levels, const std::string& deepest)
  {
    // The root is level 1, so both loops start at 2 and must keep the same bounds for the tags to
    // balance. nested(3, x) gives n1 around n2 around n3, with x inside n3.
    std::string text = "<ObjectData Name=\"n1\" ctype=\"NodeObjectData\">";
    for (int level = 2; level <= levels; ++level)
    {
      text += "<Children><AbstractNodeData Name=\"n" + std::to_string(level) + "\" ctype=\"NodeObjectData\">";
    }
    text += deepest;
    for (int level = 2; level <= levels; ++level)
    {
      text += "</AbstractNodeData></Children>";
    }
    return csdDocument(text + "</ObjectData>");
  };
  struct Case
  {
    int levels;
    std::string deepest;
    bool accepted;
  };
  // An empty list in either spelling adds no level. One child below limit - 1 levels lands exactly
  // on the limit and passes; the same child below the full limit would be level limit + 1 and is
  // refused.
  const Case cases[] = {
      {limit, "<Children/>", true},
      {limit, "<Children></Children>", true},
      {limit - 1, "<Children><AbstractNodeData ctype=\"NodeObjectData\"/></Children>", true},
      {limit, "<Children><AbstractNodeData ctype=\"NodeObjectData\"/></Children>", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.levels) + " " + c.deepest);
    std::vector<std::uint8_t> out;
    bool converted = false;
    const std::string log = testsupport::capturedLog(
        [&]
        {
          converted = editor::LayoutSourceConverter::singleton()->convertDocument(nested(c.levels, c.deepest),
                                                                                  "deep.csd", &out);
        });
    EXPECT_EQ(converted, c.accepted);
    const std::string refusal = "LayoutSourceConverter: 'deep.csd' nests nodes deeper than " +
                                std::to_string(limit) + " levels; refused";
    // The comparison works both ways: a refused source must log this line and an accepted one must
    // not.
    EXPECT_EQ(log.find(refusal) != std::string::npos, !c.accepted) << log;
    if (!c.accepted)
    {
      continue;
    }
    // The loader takes the whole tree.
    engine::Node* root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(out));
    ASSERT_NE(root, nullptr);
    // Counting starts at 1 for the root and follows the first child, which is the only one at each
    // level here. The accepted cases end at the same depth, since the third adds its last node to
    // limit - 1 levels.
    int depth = 1;
    for (engine::Node* node = root; !node->readChildren().empty(); node = node->readChildren()[0])
    {
      ++depth;
    }
    EXPECT_EQ(depth, limit);
  }
}

// A source path that is not a readable file (a folder, a missing file) is refused with a line naming
// it; a file converts as its text does.
TEST_F(LayoutSourceConverterTest, ASourcePathThatIsNotAReadableFileIsRefusedWithItsName)
{
  testsupport::TempFolder folder("csd");
  const std::string text = csdDocument("<ObjectData Name=\"r\" ctype=\"NodeObjectData\"/>");
  const std::string file = folder.path("window.csd");
  testsupport::writeFile(file, text);
  editor::LayoutSourceConverter* converter = editor::LayoutSourceConverter::singleton();
  // The paths are built before "sub" exists, which does no harm because they are plain strings
  // until convertFile opens them.
  for (const std::string& path : {folder.path(""), folder.path("sub"), folder.path("missing.csd")})
  {
    SCOPED_TRACE(path);
    // Creating a folder that is already there is not an error, so each pass may repeat this.
    std::filesystem::create_directories(folder.path("sub"));
    std::vector<std::uint8_t> out;
    // Starts as true so that the false checked below must come from convertFile.
    bool converted = true;
    const std::string log = testsupport::capturedLog([&] { converted = converter->convertFile(path, &out); });
    EXPECT_FALSE(converted);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(log.find("LayoutSourceConverter: '" + path + "' is not a file; refused"), std::string::npos)
        << log;
  }
  std::vector<std::uint8_t> fromFile;
  ASSERT_TRUE(converter->convertFile(file, &fromFile));
  // Both routes must give the same bytes, not merely equivalent trees.
  EXPECT_EQ(fromFile, convert(text));
}

// The sample window converted by the tool, against the same window built in code.
class SampleWindowTest : public testsupport::DirectorFixture
{
protected:
  // The base fixture comes first, then the shared file utilities are replaced by the Apple ones
  // that the loader will read through. The pool opens last, so it collects what the test itself
  // makes.
  void SetUp() override
  {
    DirectorFixture::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::LayoutLoader::registerReaders();
    pool.emplace("sample window test");
  }
  void TearDown() override
  {
    // The pool goes first, so that nodes waiting in it are released while the frame cache and the
    // base fixture's objects still exist. The file utilities go last, and their maker is set back
    // to null so that it does not carry over into later tests.
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  // Sets what the nodes of the sample window have in common and returns the same node, so that a
  // call can wrap make(). Cascading is switched on by hand because expectSame compares the flag
  // with that of the loaded node.
  static engine::Node* withCommon(engine::Node* node, const char* name, int tag, float x, float y, float w,
                                  float h)
  {
    node->assignName(name);
    node->assignTag(tag);
    node->assignPosition(engine::Vector2F(x, y));
    node->assignContentExtent(engine::Extent2F(w, h));
    node->assignColourCascading(true);
    node->assignOpacityCascading(true);
    return node;
  }

  // Walks both trees side by side and pairs children by index, so their order counts too. The
  // traces nest, and a failure deep down is reported with the names from the window to the node.
  // Numbers are compared exactly, without a tolerance.
  static void expectSame(engine::Node* loaded, engine::Node* expected)
  {
    SCOPED_TRACE(expected->readName());
    EXPECT_EQ(loaded->readName(), expected->readName());
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(loaded) != nullptr,
              dynamic_cast<engine::Sprite*>(expected) != nullptr);
    EXPECT_EQ(loaded->readTag(), expected->readTag());
    EXPECT_EQ(loaded->readPosition().x, expected->readPosition().x);
    EXPECT_EQ(loaded->readPosition().y, expected->readPosition().y);
    EXPECT_EQ(loaded->readScaleX(), expected->readScaleX());
    EXPECT_EQ(loaded->readScaleY(), expected->readScaleY());
    EXPECT_EQ(loaded->readRotationSkewX(), expected->readRotationSkewX());
    EXPECT_EQ(loaded->readRotationSkewY(), expected->readRotationSkewY());
    EXPECT_EQ(loaded->readAnchor().x, expected->readAnchor().x);
    EXPECT_EQ(loaded->readAnchor().y, expected->readAnchor().y);
    EXPECT_EQ(loaded->readContentExtent().width, expected->readContentExtent().width);
    EXPECT_EQ(loaded->readContentExtent().height, expected->readContentExtent().height);
    EXPECT_EQ(loaded->readLocalDepth(), expected->readLocalDepth());
    EXPECT_EQ(loaded->readVisibility(), expected->readVisibility());
    EXPECT_EQ(loaded->readOpacity(), expected->readOpacity());
    EXPECT_EQ(loaded->readColour().r, expected->readColour().r);
    EXPECT_EQ(loaded->readColour().g, expected->readColour().g);
    EXPECT_EQ(loaded->readColour().b, expected->readColour().b);
    EXPECT_EQ(loaded->isColourCascading(), expected->isColourCascading());
    if (auto* sprite = dynamic_cast<engine::Sprite*>(expected))
    {
      auto* loadedSprite = static_cast<engine::Sprite*>(loaded);
      EXPECT_EQ(loadedSprite->isMirroredX(), sprite->isMirroredX());
      EXPECT_EQ(loadedSprite->readBlend(), sprite->readBlend());
      // Both trees take their frames from the same cache, so the texture itself must be the same
      // one, not just one that looks alike.
      EXPECT_EQ(loadedSprite->readTexture(), sprite->readTexture());
      EXPECT_TRUE(loadedSprite->readFrame()->rectInPixels.nearlyEqual(sprite->readFrame()->rectInPixels));
    }
    // Stops before a missing child is indexed. It leaves only this call, so the siblings of this
    // node are still compared by the caller.
    ASSERT_EQ(loaded->readChildren().size(), expected->readChildren().size());
    for (std::size_t i = 0; i < expected->readChildren().size(); ++i)
    {
      expectSame(loaded->readChildren()[i], expected->readChildren()[i]);
    }
  }

  // Set while the fixture is constructed, and so already in place when SetUp installs the file
  // utilities.
  testsupport::ScopedEnv bundle{"BUNDLE_DIR", TARVEL_BUNDLE_DIR};
  // Optional so that SetUp and TearDown can choose when the pool begins and ends, rather than
  // leaving it to the fixture's constructor and destructor.
  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(SampleWindowTest, TheConvertedWindowLoadsToTheTreeBuiltInCode)
{
  engine::Node* loaded =
      engine::LayoutLoader::makeNodeFromFile(std::string(TARVEL_WINDOWS_DIR) + "/testwindow.csb");
  ASSERT_NE(loaded, nullptr);

  // The same window by hand; the loader has filled the frame cache from the window's sheet list.
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::singleton();
  ASSERT_NE(frames->lookupFrameNamed("terrain/water.png"), nullptr);
  engine::Node* window = withCommon(engine::Node::make(), "TestWindow", 10, 0, 0, 320, 200);

  // In the reader's order: the common properties, then the image.
  engine::Sprite* backdrop = engine::Sprite::make();
  withCommon(backdrop, "Backdrop", 11, 160, 100, 64, 56);
  backdrop->assignFrame(frames->lookupFrameNamed("terrain/water.png"));
  // The 64 by 56 image becomes 320 by 175 inside the 320 by 200 window. Both factors are exact as
  // floats, which the exact comparison needs.
  backdrop->assignScaleX(5.0f);
  backdrop->assignScaleY(3.125f);
  backdrop->assignLocalDepth(-1);
  backdrop->assignColour(engine::ByteRGB(40, 60, 90));
  // One with OneMinusSourceAlpha is the usual pair for images whose colour is already multiplied
  // by alpha. Both sprites of the window use it.
  engine::BlendFactors blend;
  blend.source = engine::backend::BlendFactor::One;
  blend.destination = engine::backend::BlendFactor::OneMinusSourceAlpha;
  backdrop->assignBlend(blend);

  engine::Node* body = withCommon(engine::Node::make(), "Body", 12, 10, 10, 300, 150);
  body->assignAnchor(engine::Vector2F(0, 0));
  body->assignOpacity(200);

  engine::Sprite* terrain = engine::Sprite::make();
  withCommon(terrain, "Terrain", 13, 40, 40, 64, 56);
  terrain->assignFrame(frames->lookupFrameNamed("terrain/open.png"));
  // The two skews are set one by one because expectSame reads them one by one.
  terrain->assignRotationSkewX(15.0f);
  terrain->assignRotationSkewY(15.0f);
  terrain->assignAnchor(engine::Vector2F(0, 1));
  terrain->assignOpacity(128);
  terrain->assignMirroredX(true);
  terrain->assignBlend(blend);

  engine::Node* hidden = withCommon(engine::Node::make(), "Hidden", 14, 200, 20, 20, 10);
  // A hidden node is still part of the loaded tree and counts as the second child of Body; only
  // its visibility differs.
  hidden->assignVisibility(false);

  // The order of attaching must follow the source file, since expectSame pairs children by index.
  body->attachChild(terrain);
  body->attachChild(hidden);
  window->attachChild(backdrop);
  window->attachChild(body);

  expectSame(loaded, window);
  // expectSame does not look at components, so their data is checked here. The cast relies on the
  // component's name alone. The first child is the backdrop, whose action tag 7 is separate from
  // its node tag 11.
  EXPECT_EQ(
      static_cast<editor::ComExtensionData*>(loaded->findComponent("ComExtensionData"))->readCustomProperty(),
      "window");
  EXPECT_EQ(
      static_cast<editor::ComExtensionData*>(loaded->readChildren()[0]->findComponent("ComExtensionData"))
          ->readActionTag(),
      7);
}

} // namespace
