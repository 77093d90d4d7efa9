// Nested layout files and audio nodes: a project record loads another file in its place, frozen at
// frame 0 of that file's own action with the record's speed; missing files give empty nodes; a file
// that includes itself, directly or through another, is refused; audio records carry one component.
#include "engine/editor/ActionTimeline.h"
#include "engine/editor/ComAudio.h"
#include "engine/editor/ComAudioReader.h"
#include "engine/editor/ProjectNodeReader.h"
#include "engine/editor/TimelineFrame.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include "engine/editor/LayoutFile_generated.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace
{

using editor::timeline::ActionTimeline;
using editortest::convert;
using editortest::csdDocument;

std::string projectElement(const std::string& name, const std::string& path, const std::string& extra = "")
{
  return "<AbstractNodeData Name=\"" + name + "\" Tag=\"31\" ctype=\"ProjectNodeObjectData\" " + extra +
         "><FileData Type=\"Normal\" Path=\"" + path + "\"/></AbstractNodeData>";
}

std::string rootWith(const std::string& name, const std::string& children, const std::string& animation = "")
{
  return csdDocument("<ObjectData Name=\"" + name + "\" ctype=\"NodeObjectData\"><Children>" + children +
                     "</Children></ObjectData>" + animation);
}

// An inner layout with one animated child: its position goes from (10, 20) at frame 0 to (30, 40)
// at frame 10.
const char* const innerAnimation =
    "<Animation Duration=\"10\" Speed=\"1.0\"><Timeline ActionTag=\"5\" Property=\"Position\">"
    "<PointFrame FrameIndex=\"0\" X=\"10\" Y=\"20\"/><PointFrame FrameIndex=\"10\" X=\"30\" Y=\"40\"/>"
    "</Timeline></Animation><AnimationList><AnimationInfo Name=\"go\" StartIndex=\"0\" EndIndex=\"10\"/>"
    "</AnimationList>";

// The timeline store caches actions by file name for the life of the process, so each test names
// its nested files uniquely.
class NestedProjectTest : public editortest::EditorFixture
{
protected:
  void TearDown() override
  {
    // The action manager keeps a node with running actions alive; these nodes never reach a stage
    // that would stop them.
    for (engine::Node* root : loaded)
    {
      haltTree(root);
    }
    EditorFixture::TearDown();
  }

  static void haltTree(engine::Node* node)
  {
    node->haltAllActions();
    for (engine::Node* child : node->readChildren())
    {
      haltTree(child);
    }
  }

  engine::Node* load(const std::string& file) { return keep(engine::LayoutLoader::makeNodeFromFile(file)); }
  engine::Node* keep(engine::Node* root)
  {
    if (root != nullptr)
    {
      loaded.push_back(root);
    }
    return root;
  }

  std::vector<engine::Node*> loaded;
};

TEST_F(NestedProjectTest, ANestedProjectLoadsFrozenAtFrameZeroWithItsSpeed)
{
  writeLayout(
      "moving-inner.csb",
      convert(rootWith("inner", "<AbstractNodeData Name=\"mover\" ActionTag=\"5\" ctype=\"NodeObjectData\"/>",
                       innerAnimation)));
  writeLayout("outer.csb", convert(rootWith("outer", projectElement("nested", "moving-inner.csd",
                                                                    "InnerActionSpeed=\"0.5\""))));
  engine::Node* root = load("outer.csb");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->readChildren().size(), 1u);
  engine::Node* nested = root->readChildren()[0];
  EXPECT_EQ(nested->readName(), "nested"); // the record's own properties are applied over the file's root
  ASSERT_EQ(nested->readChildren().size(), 1u);
  engine::Node* mover = nested->readChildren()[0];
  EXPECT_FLOAT_EQ(mover->readPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(mover->readPosition().y, 20.0f);

  auto* action = dynamic_cast<ActionTimeline*>(nested->findActionByTag(31));
  ASSERT_NE(action, nullptr);
  EXPECT_FLOAT_EQ(action->readSpeed(), 0.5f);
  EXPECT_FALSE(action->isPlaybackOn());
  EXPECT_EQ(action->readCurrentFrame(), 0);
  EXPECT_TRUE(action->hasAnimationRange("go"));

  // Playing it moves the nested node; a second load gets its own copy.
  action->playAnimationNamed("go", false);
  action->advance(40.5f / 60.0f); // 20.25 frames at half speed: past the end by more than a frame
  EXPECT_FLOAT_EQ(mover->readPosition().x, 30.0f);
  engine::Node* again = load("outer.csb");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->readChildren()[0]->findActionByTag(31), action);
  EXPECT_FLOAT_EQ(again->readChildren()[0]->readChildren()[0]->readPosition().x, 10.0f);
}

TEST_F(NestedProjectTest, AMissingOrUnnamedFileGivesAnEmptyNodeWithoutTimeline)
{
  writeLayout("outer.csb", convert(rootWith("outer", projectElement("gone", "missing.csd") +
                                                         "<AbstractNodeData Name=\"bare\" Tag=\"31\" "
                                                         "ctype=\"ProjectNodeObjectData\"/>")));
  engine::Node* root = load("outer.csb");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->readChildren().size(), 2u);
  for (engine::Node* child : root->readChildren())
  {
    EXPECT_TRUE(child->readChildren().empty());
    EXPECT_EQ(child->findActionByTag(31), nullptr);
  }
  EXPECT_EQ(root->readChildren()[0]->readName(), "gone");
}

TEST_F(NestedProjectTest, AFileThatIncludesItselfIsRefusedNotRecursed)
{
  // Directly: self.csb holds a project of itself.
  writeLayout("self.csb", convert(rootWith("self", projectElement("again", "self.csd"))));
  // Through another: a.csb holds b.csb, which holds a.csb.
  writeLayout("a.csb", convert(rootWith("a", projectElement("to-b", "b.csd"))));
  writeLayout("b.csb", convert(rootWith("b", projectElement("to-a", "a.csd"))));
  engine::Node* self = nullptr;
  const std::string log = testsupport::capturedLog([&] { self = load("self.csb"); });
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(self->readChildren().empty());
  EXPECT_NE(log.find("includes itself"), std::string::npos);

  engine::Node* a = load("a.csb");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->readChildren().size(), 1u);
  engine::Node* b = a->readChildren()[0];
  EXPECT_EQ(b->readName(), "to-b");
  EXPECT_TRUE(b->readChildren().empty());

  // Loaded from data without a name, the first nesting level is loaded once and then refused.
  engine::Node* fromData = keep(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
      engine::FileUtils::shared()->getDataFromFile("self.csb")));
  ASSERT_NE(fromData, nullptr);
  ASSERT_EQ(fromData->readChildren().size(), 1u);
  EXPECT_TRUE(fromData->readChildren()[0]->readChildren().empty());
}

TEST_F(NestedProjectTest, ProjectRecordsNameTheBinaryFileAndKeepTheSpeed)
{
  struct Case
  {
    std::string path;
    std::string extra;
    std::string fileName;
    float speed;
    bool speedWritten;
  };
  const std::vector<Case> cases = {
      {"sub/menu.csd", "", "sub/menu.csb", 1.0f, true},
      {"menu", "", "menu.csb", 1.0f, true},
      {"ui.new/panel", "", "ui.csb", 1.0f, true},
      {"a.csd", "InnerActionSpeed=\"2.5\"", "a.csb", 2.5f, true},
      {"a.csd", "InnerActionSpeed=\"0\"", "a.csb", 0.0f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path + " " + c.extra);
    const auto bytes = convert(rootWith("r", projectElement("p", c.path, c.extra)));
    const auto* document = editor::GetCsbDocument(bytes.data());
    const auto* record = document->node_tree()->children()->Get(0);
    EXPECT_EQ(record->classname()->str(), "ProjectNode");
    const auto* options = reinterpret_cast<const editor::CsbProjectNodeOptions*>(record->options()->data());
    EXPECT_EQ(options->file_name()->str(), c.fileName);
    EXPECT_FLOAT_EQ(options->inner_action_speed(), c.speed);
    EXPECT_EQ(reinterpret_cast<const flatbuffers::Table*>(options)->CheckField(
                  editor::CsbProjectNodeOptions::VT_INNER_ACTION_SPEED),
              c.speedWritten);
    EXPECT_EQ(editor::ProjectNodeReader::singleton()->createNodeWithFlatBuffers(
                  reinterpret_cast<const flatbuffers::Table*>(options)),
              nullptr);
  }
}

TEST_F(NestedProjectTest, AudioRecordsCarryOnePlayableComponent)
{
  const auto audio = [](const std::string& name, const std::string& attributes, const std::string& type)
  {
    return "<AbstractNodeData Name=\"" + name + "\" ctype=\"SimpleAudioObjectData\" " + attributes +
           "><FileData Type=\"" + type + "\" Path=\"sound/hit.wav\" Plist=\"\"/></AbstractNodeData>";
  };
  const auto bytes = convert(rootWith("r", audio("theme", "Loop=\"True\" Volume=\"3.9\"", "Normal") +
                                               audio("quiet", "Loop=\"true\" Volume=\"0.8\"", "Normal")));
  writeLayout("audio.csb", bytes);

  const auto* document = editor::GetCsbDocument(bytes.data());
  const auto optionsAt = [document](int i)
  {
    return reinterpret_cast<const editor::CsbComAudioOptions*>(
        document->node_tree()->children()->Get(static_cast<flatbuffers::uoffset_t>(i))->options()->data());
  };
  EXPECT_EQ(optionsAt(0)->volume(), 3);
  EXPECT_TRUE(optionsAt(0)->loop());
  EXPECT_EQ(optionsAt(0)->name()->str(), "theme");
  EXPECT_FALSE(reinterpret_cast<const flatbuffers::Table*>(optionsAt(1))
                   ->CheckField(editor::CsbComAudioOptions::VT_VOLUME));
  EXPECT_FALSE(optionsAt(1)->loop());

  engine::Node* root = load("audio.csb");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->readChildren().size(), 2u);
  engine::Node* music = root->readChildren()[0];
  EXPECT_EQ(music->readName(), "theme"); // one attribute names both the node and its component
  auto* component = dynamic_cast<editor::ComAudio*>(music->findComponent("playable_extension"));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->readFilePath(), "sound/hit.wav");
  EXPECT_TRUE(component->readLoop());
  EXPECT_EQ(music->findComponent("theme"), nullptr);

  // A sound that names a sprite-sheet frame has no file path.
  flatbuffers::FlatBufferBuilder builder;
  auto resource =
      editor::CreateCsbResource(builder, builder.CreateString("hit"), builder.CreateString("s.plist"), 1);
  builder.Finish(
      editor::CreateCsbComAudioOptions(builder, 0, builder.CreateString("n"), false, true, 0, resource));
  const auto* framed = flatbuffers::GetRoot<editor::CsbComAudioOptions>(builder.GetBufferPointer());
  editor::ComAudio* fromFrame = editor::ComAudioReader::singleton()->makeComponentFromCsb(framed);
  ASSERT_NE(fromFrame, nullptr);
  EXPECT_EQ(fromFrame->readFilePath(), "");
  EXPECT_EQ(fromFrame->readName(), "n");
  EXPECT_EQ(editor::ComAudioReader::singleton()->createNodeWithFlatBuffers(
                reinterpret_cast<const flatbuffers::Table*>(framed)),
            nullptr);
}

} // namespace
