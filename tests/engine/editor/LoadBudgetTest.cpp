// One budget for a whole load: layout files that name each other many times, one file whose records
// are reused by offset, and older widget documents whose objects share children are refused with a
// line naming the file once the load builds more than the budget allows, while real layouts load.
#include "engine/foundation/LoadBudget.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/WidgetPropertiesReader.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/SharedChildren.h"
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"

#include "engine/editor/LayoutFile_generated.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

namespace
{

using editortest::convert;
using editortest::csdDocument;

std::string budgetProject(const std::string& name, const std::string& path)
{
  return "<AbstractNodeData Name=\"" + name +
         "\" ctype=\"ProjectNodeObjectData\"><FileData Type=\"Normal\" Path=\"" + path +
         "\"/></AbstractNodeData>";
}

std::string budgetRoot(const std::string& name, const std::string& children)
{
  return csdDocument("<ObjectData Name=\"" + name + "\" ctype=\"NodeObjectData\"><Children>" + children +
                     "</Children></ObjectData>");
}

std::size_t countNodes(engine::Node* root)
{
  std::size_t count = 0;
  std::vector<engine::Node*> pending{root};
  while (!pending.empty())
  {
    engine::Node* node = pending.back();
    pending.pop_back();
    ++count;
    for (engine::Node* child : node->readChildren())
    {
      pending.push_back(child);
    }
  }
  return count;
}

const std::string budgetLine =
    "' takes the load past its " + std::to_string(engine::LoadLimits().nodes) + " nodes; refused";

using LoadBudgetTest = editortest::EditorFixture;

// Files that name the next one several times: each nested load charges the one budget of the
// outermost load, so eight small files cannot build a million nodes.
TEST_F(LoadBudgetTest, LayoutFilesNamingEachOtherManyTimesAreRefusedAsOneLoad)
{
  // Each file names the next four times beside 60 nodes of its own: 4^7 loads of 65 nodes.
  const int files = 8;
  const int width = 4;
  const int own = 60;
  for (int i = 0; i < files; ++i)
  {
    std::string children;
    for (int k = 0; k < width && i + 1 < files; ++k)
    {
      children += budgetProject("p" + std::to_string(k), "fan" + std::to_string(i + 1) + ".csd");
    }
    for (int k = 0; k < own; ++k)
    {
      children += "<AbstractNodeData Name=\"own\" ctype=\"NodeObjectData\"/>";
    }
    writeLayout("fan" + std::to_string(i) + ".csb", convert(budgetRoot("fan" + std::to_string(i), children)));
  }
  engine::Node* root = reinterpret_cast<engine::Node*>(1);
  const std::string log =
      testsupport::capturedLog([&] { root = engine::LayoutLoader::makeNodeFromFile("fan0.csb"); });
  EXPECT_EQ(root, nullptr);
  EXPECT_NE(log.find("Load budget: 'fan"), std::string::npos) << log;
  EXPECT_NE(log.find(budgetLine), std::string::npos) << log;
  EXPECT_NE(log.find("LayoutLoader: 'fan0.csb' builds more than one load may; refused"), std::string::npos);

  // A new load has a budget of its own: a file that names another a few times loads whole.
  engine::Node* small = engine::LayoutLoader::makeNodeFromFile("fan6.csb");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(countNodes(small), 1u + own + width * (1u + own));
  // The nested files' frozen timelines would keep the tree alive past the test.
  for (engine::Node* nested : small->readChildren())
  {
    nested->haltAllActions();
  }
}

// One file whose child lists all point at the same records: the verifier and the builder meet every
// record at each of its uses, and each use is charged.
TEST_F(LoadBudgetTest, OneFileReusingItsRecordsByOffsetIsRefused)
{
  tinyxml2::XMLDocument element;
  element.Parse("<AbstractNodeData Name=\"shared\" ctype=\"NodeObjectData\"/>");
  auto* reader = dynamic_cast<editor::NodeReaderProtocol*>(
      engine::ObjectFactory::shared()->createByClassName("NodeReader"));
  ASSERT_NE(reader, nullptr);
  // Six levels below the root, each record listing the one record below it six times: 55,987 nodes
  // from a file of a few hundred bytes.
  auto bytesOf = [&](int levels)
  {
    flatbuffers::FlatBufferBuilder builder;
    const auto options =
        editor::makeCsbNodeOptions(builder, reader->buildCsbOptions(element.RootElement(), &builder));
    const auto className = builder.CreateString("Node");
    const auto custom = builder.CreateString("");
    auto node = editor::makeCsbNode(builder, className,
                                    builder.CreateVector(std::vector<flatbuffers::Offset<editor::CsbNode>>{}),
                                    options, custom);
    for (int level = 0; level < levels; ++level)
    {
      const std::vector<flatbuffers::Offset<editor::CsbNode>> same(6, node);
      node = editor::makeCsbNode(builder, className, builder.CreateVector(same), options, custom);
    }
    builder.Finish(editor::CreateCsbDocument(builder, 0, node));
    return std::vector<std::uint8_t>(builder.GetBufferPointer(),
                                     builder.GetBufferPointer() + builder.GetSize());
  };
  writeLayout("shared.csb", bytesOf(6));
  engine::Node* root = reinterpret_cast<engine::Node*>(1);
  const std::string log =
      testsupport::capturedLog([&] { root = engine::LayoutLoader::makeNodeFromFile("shared.csb"); });
  EXPECT_EQ(root, nullptr);
  EXPECT_NE(log.find("Load budget: 'shared.csb" + budgetLine), std::string::npos) << log;
  EXPECT_EQ(log.find("not a valid layout file"), std::string::npos) << log;

  // Shared records within the budget are built at each use, as before.
  writeLayout("shared-small.csb", bytesOf(3));
  engine::Node* small = engine::LayoutLoader::makeNodeFromFile("shared-small.csb");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(countNodes(small), 1u + 6 + 36 + 216);
}

// An older widget document whose objects all list the same block of children (which holds their own
// list again): 31 children at each of 32 levels, bounded by the budget instead of the clock.
TEST_F(LoadBudgetTest, AWidgetDocumentWhoseObjectsShareChildrenIsRefused)
{
  auto widget = [](const std::string& children)
  { return "{\"classname\":\"Panel\",\"options\":{},\"children\":[" + children + "]}"; };
  // Each level: 30 widgets without children, then one whose children are the next level. Every
  // empty list is then pointed at the next level's block.
  std::string level;
  for (int depth = 0; depth < 31; ++depth)
  {
    std::string next;
    for (int i = 0; i < 30; ++i)
    {
      next += widget("") + ",";
    }
    level = next + widget(level);
  }
  std::string bytes = armatureformtest::BinaryFromJson::bytes("{\"widgetTree\":" + widget(level) + "}");
  ASSERT_EQ(sharedchildren::shareArrays(bytes, "children"), 30 * 30);
  editor::BinaryJsonDocument document;
  ASSERT_TRUE(document.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  engine::ui::Widget* root = reinterpret_cast<engine::ui::Widget*>(1);
  const std::string log = testsupport::capturedLog(
      [&]
      {
        root = editor::WidgetPropertiesReader0300::make()->buildBinaryDocument(document, document.root(),
                                                                               "shared.json");
      });
  EXPECT_EQ(root, nullptr);
  EXPECT_NE(log.find("Load budget: 'shared.json" + budgetLine), std::string::npos) << log;
}

} // namespace
