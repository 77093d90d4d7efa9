// Layout files and binary JSON documents come from mods: cut at every length and mutated by a seeded
// generator, each must be refused or read within its bytes, never crash, hang or allocate without
// bound.
#include "engine/editor/ActionTimeline.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/TimelineStore.h"
#include "engine/editor/widgetreaders/ListViewReader.h"
#include "engine/editor/widgetreaders/PageViewReader.h"
#include "engine/editor/widgetreaders/SliderReader.h"
#include "engine/editor/widgetreaders/TextAtlasReader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/widgetreaders/ReaderFormsTestSupport.h"
#include "tests/support/SeededDamage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

using editortest::convert;
using editortest::csdDocument;
using editortest::dataOf;

using Mutator = testsupport::SeededDamage;

// Builds documents that load whole, makes cut and mutated copies of their bytes, and pushes those
// copies through the layout loader, the timeline store and the binary JSON readers. The widget and
// node tests put the files a document names into the temporary bundle first, so a copy whose paths
// survive goes on past the file lookup. A null root or a failed prepare counts as a refusal and
// passes; what can fail is the load of the undamaged document, the depth of a loaded tree, or the
// process itself. Loaded nodes are left to the fixture's release pool, which the loops drain in
// batches, so a node pointer must not be used after a later drain.
class EditorCorruptionTest : public editortest::EditorFixture
{
protected:
  // Does not count refusals: a mutation may leave a document loadable, so neither outcome is an
  // error. Trees that do load are checked by walk, which also stops their actions before a drain.
  void loadAll(const std::vector<std::vector<std::uint8_t>>& inputs)
  {
    int count = 0;
    for (const auto& input : inputs)
    {
      engine::Node* root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(input));
      if (root != nullptr)
      {
        walk(root, 0);
      }
      // The counter is raised before the test, so the first drain follows input 128 and the next
      // input 256. Without it, the nodes of several thousand inputs would pile up until the test
      // ends. The drain comes last in the loop, when root is no longer needed.
      if (++count % 128 == 0)
      {
        pool->drain();
      }
    }
  }
  // Recurses from the root at depth 0. It must return void because a fatal gtest assertion leaves
  // by a plain return.
  static void walk(engine::Node* node, int depth)
  {
    // A node exactly at the limit passes. One level deeper the assertion returns before the loop
    // below, so this recursion is bounded too, however deep a damaged tree is. It ends that call
    // alone, and the walk of the siblings goes on.
    ASSERT_LE(depth, editor::LayoutSourceConverter::maxNodeDepth);
    // Nested files run actions, which keep their nodes alive until stopped.
    node->haltAllActions();
    for (engine::Node* child : node->readChildren())
    {
      walk(child, depth + 1);
    }
  }
};

// Returns the cut copies first, then the mutated ones: a document of 600 bytes with 2500 mutations
// gives 3100 inputs. They are held in memory together, and the cuts grow with the square of the
// size, about 8 MB for a document of 4000 bytes, so keep the valid documents small.
std::vector<std::vector<std::uint8_t>> damagedCopies(const std::vector<std::uint8_t>& valid, int mutations,
                                                     std::uint32_t seed)
{
  std::vector<std::vector<std::uint8_t>> out;
  // Starts at length 0, an empty input, for which dataOf returns a Data that was given no block.
  // It stops one byte short of the full size, so the undamaged document is not among the cuts.
  for (std::size_t length = 0; length < valid.size(); ++length)
  {
    out.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
  }
  // One generator serves the whole loop, so its state moves on between copies. Built inside the
  // loop, it would start from the same seed and repeat the same damage.
  Mutator mutator(seed);
  for (int i = 0; i < mutations; ++i)
  {
    // Mutates the valid bytes, not the last result, so damage does not add up from copy to copy
    // and late inputs stay close enough to a real document to get deep into the readers.
    out.push_back(mutator.mutate(valid));
  }
  return out;
}

// Damages two documents: a small one built here, with a sheet sprite and a nested child, and a
// full window read from the build's output.
TEST_F(EditorCorruptionTest, DamagedLayoutFilesAreRefusedOrLoadWithinTheirBytes)
{
  // The sprite below takes its frame from this sheet, so both the plist and its page must be in
  // the bundle before the first load.
  writeSheet("icons", {{"star.png", 0, 0, 12, 10}});
  const std::vector<std::uint8_t> layout = convert(csdDocument(R"(
      <ObjectData Name="root" Tag="1" ctype="NodeObjectData" UserData="u" HorizontalEdge="BothEdge">
        <Size X="10" Y="20"/>
        <Children>
          <AbstractNodeData Name="s" ctype="SpriteObjectData" FlipY="True">
            <FileData Type="MarkedSubImage" Path="star.png" Plist="icons.plist"/><BlendFunc Src="770" Dst="771"/>
          </AbstractNodeData>
          <AbstractNodeData Name="n" ZOrder="3"><Children><AbstractNodeData Name="leaf"/></Children></AbstractNodeData>
        </Children>
      </ObjectData>)"));
  // The valid file loads whole.
  engine::Node* whole = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(layout));
  // Fatal, because the next line dereferences the pointer, and because copies of a document that
  // does not load would be turned away early and exercise little.
  ASSERT_NE(whole, nullptr);
  // Counts direct children, "s" and "n"; "leaf" hangs under "n".
  ASSERT_EQ(whole->readChildren().size(), 2u);

  const auto inputs = damagedCopies(layout, 2500, 0xC5B);
  // The captured text is dropped. Refused inputs may log, and what they log is not part of the
  // check.
  testsupport::capturedLog([&] { loadAll(inputs); });

  // The sample window as the build converted it.
  const std::string window = testsupport::readFile(std::string(TARVEL_WINDOWS_DIR) + "/testwindow.csb");
  // With an empty string damagedCopies would have no prefixes to cut and only mutations of
  // nothing, so the run would pass without having tried the window.
  ASSERT_FALSE(window.empty());
  const std::vector<std::uint8_t> windowBytes(window.begin(), window.end());
  const auto windowInputs = damagedCopies(windowBytes, 1500, 0x51D);
  testsupport::capturedLog([&] { loadAll(windowInputs); });
}

// Covers text, input, button, check box, image and progress widgets, whose records hold many
// optional fields and references to fonts and images.
TEST_F(EditorCorruptionTest, DamagedWidgetLayoutsAreRefusedOrLoadWithinTheirBytes)
{
  writeSheet("widgets", {{"knob.png", 0, 0, 16, 16}});
  // A bitmap font with a single glyph, id 65, the letter A. That is enough for the label "AAA";
  // the texts "name" and "abc" of the field ask for characters the font lacks.
  writeBytes("digits.fnt",
             "info face=\"T\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
             "aa=1 padding=0,0,0,0 spacing=1,1\ncommon lineHeight=16 base=13 scaleW=64 scaleH=64 "
             "pages=1 packed=0\npage id=0 file=\"page.png\"\nchars count=1\nchar id=65 x=0 y=0 "
             "width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n");
  // A real outline font, stored under the name the label and the button use, so their outline and
  // shadow settings are applied to text that can be laid out.
  writeBytes("face.ttf", testsupport::readFile(std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf"));
  // The button's stretch area starts at 4,4 and is 8 by 8. On the 16 by 16 knob frame that leaves
  // a border of 4 on each side, so the undamaged numbers fit the image and a mutation can push
  // them out of it.
  const std::vector<std::uint8_t> layout = convert(csdDocument(R"(
      <ObjectData Name="root" ctype="WidgetObjectData" CallBackType="Click" CallBackName="tap" PercentWidthEnabled="True">
        <Size X="300" Y="200"/><PreSize X="0.5" Y="0.5"/>
        <Children>
          <AbstractNodeData Name="label" ctype="TextObjectData" LabelText="Score" FontSize="18" AreaWidth="80"
              AreaHeight="30" OutlineEnabled="True" OutlineSize="2" ShadowEnabled="True" IsCustomSize="True">
            <FontResource Path="face.ttf"/><OutlineColor A="255" R="1"/><ShadowColor A="128"/><Size X="80" Y="30"/>
          </AbstractNodeData>
          <AbstractNodeData Name="field" ctype="TextFieldObjectData" PlaceHolderText="name" LabelText="abc"
              MaxLengthEnable="True" MaxLengthText="8" PasswordEnable="True" PasswordStyleText="*">
            <FontResource Path="digits.fnt"/><Size X="100" Y="20"/>
          </AbstractNodeData>
          <AbstractNodeData Name="digits" ctype="TextBMFontObjectData" LabelText="AAA">
            <LabelBMFontFile_CNB Path="digits.fnt" Type="Normal"/>
          </AbstractNodeData>
          <AbstractNodeData Name="go" ctype="ButtonObjectData" Scale9Enable="True" Scale9OriginX="4" Scale9OriginY="4"
              Scale9Width="8" Scale9Height="8" ButtonText="Go" FontSize="12" OutlineEnabled="True" ShadowEnabled="True">
            <Size X="60" Y="24"/><TextColor R="9" G="9" B="9"/>
            <NormalFileData Path="page.png" Type="Normal"/><PressedFileData Path="knob.png" Type="MarkedSubImage" Plist="widgets.plist"/>
            <DisabledFileData Path="page.png" Type="Normal"/><FontResource Path="face.ttf"/>
          </AbstractNodeData>
          <AbstractNodeData Name="box" ctype="CheckBoxObjectData" CheckedState="True" DisplayState="False">
            <NormalBackFileData Path="page.png" Type="Normal"/><NodeNormalFileData Path="knob.png" Type="MarkedSubImage" Plist="widgets.plist"/>
          </AbstractNodeData>
          <AbstractNodeData Name="image" ctype="ImageViewObjectData" Scale9Enable="True" Scale9Width="10" Scale9Height="10">
            <Size X="40" Y="40"/><FileData Path="page.png" Type="Normal"/>
          </AbstractNodeData>
          <AbstractNodeData Name="bar" ctype="LoadingBarObjectData" ProgressType="Right_To_Left" ProgressInfo="40">
            <ImageFileData Path="knob.png" Type="MarkedSubImage" Plist="widgets.plist"/>
          </AbstractNodeData>
        </Children>
      </ObjectData>)"));
  engine::Node* whole = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(layout));
  ASSERT_NE(whole, nullptr);
  // The direct children are label, field, digits, go, box, image and bar. A widget dropped by its
  // reader would show here, before its damaged forms are tried.
  ASSERT_EQ(whole->readChildren().size(), 7u);

  const auto inputs = damagedCopies(layout, 2500, 0x3D6);
  testsupport::capturedLog([&] { loadAll(inputs); });
}

// Works in three phases that share the play lambda: the valid outer file, damaged outer files over
// an intact nested file, then the intact outer file over damaged nested files. The last phase
// overwrites the nested file, so it has to stay last.
TEST_F(EditorCorruptionTest, DamagedAnimationsAndNestedFilesAreRefusedOrPlayWithinTheirBytes)
{
  // Both the inner and the outer document carry this same animation. Tag 2 matches the node
  // "moved" in each of them, while tag 3 matches "nested" in the outer one only, so the inner copy
  // also has a timeline whose tag belongs to no node.
  const std::string animation = R"(
      <Animation Duration="30" Speed="1.0">
        <Timeline ActionTag="2" Property="Position">
          <PointFrame FrameIndex="0" X="0" Y="0"><EasingData Type="-1"><Points><PointF X="0" Y="0"/>
            <PointF X="0.3" Y="1"/></Points></EasingData></PointFrame>
          <PointFrame FrameIndex="10" X="5" Y="5" Tween="False"/>
        </Timeline>
        <Timeline ActionTag="2" Property="Alpha"><IntFrame FrameIndex="0" Value="9"/><IntFrame FrameIndex="5" Value="200"/></Timeline>
        <Timeline ActionTag="2" Property="CColor"><ColorFrame FrameIndex="3"><Color R="1" G="2" B="3"/></ColorFrame></Timeline>
        <Timeline ActionTag="2" Property="Scale"><ScaleFrame FrameIndex="1" X="2" Y="2"/></Timeline>
        <Timeline ActionTag="2" Property="FrameEvent"><EventFrame FrameIndex="4" Value="go"/></Timeline>
        <Timeline ActionTag="2" Property="FileData"><TextureFrame FrameIndex="2"><TextureFile Path="p.png" Type="Normal"/></TextureFrame></Timeline>
        <Timeline ActionTag="2" Property="VisibleForFrame"><BoolFrame FrameIndex="6" Value="True"/></Timeline>
        <Timeline ActionTag="2" Property="ZOrder"><IntFrame FrameIndex="7" Value="4"/></Timeline>
        <Timeline ActionTag="3" Property="ActionValue"><InnerActionFrame FrameIndex="8" InnerActionType="0" CurrentAnimationName="-- ALL --"/></Timeline>
        <Timeline ActionTag="2" Property="BlendFunc"><BlendFuncFrame FrameIndex="9" Src="770" Dst="771"/></Timeline>
        <Timeline ActionTag="2" Property="RotationSkew"><ScaleFrame FrameIndex="1" X="30" Y="30"/></Timeline>
        <Timeline ActionTag="2" Property="AnchorPoint"><ScaleFrame FrameIndex="1" X="0" Y="1"/></Timeline>
      </Animation>
      <AnimationList><AnimationInfo Name="all" StartIndex="0" EndIndex="30"/></AnimationList>)";
  // Must be on disk before the outer document is loaded. The outer source names it with the .csd
  // ending although the file is stored as .csb; the child count checked further down shows that it
  // is found.
  writeLayout("damaged-inner.csb",
              convert(csdDocument(R"(<ObjectData Name="inner" ctype="NodeObjectData"><Children>
      <AbstractNodeData Name="moved" ActionTag="2" ctype="SpriteObjectData"><FileData Type="Normal" Path="p.png"/></AbstractNodeData>
      </Children></ObjectData>)" + std::string(animation))));
  const std::vector<std::uint8_t> layout =
      convert(csdDocument(R"(<ObjectData Name="outer" ctype="NodeObjectData"><Children>
      <AbstractNodeData Name="nested" ActionTag="3" Tag="3" ctype="ProjectNodeObjectData" InnerActionSpeed="2">
        <FileData Type="Normal" Path="damaged-inner.csd"/></AbstractNodeData>
      <AbstractNodeData Name="sound" ctype="SimpleAudioObjectData" Loop="True"><FileData Type="Normal" Path="a.wav"/></AbstractNodeData>
      <AbstractNodeData Name="moved" ActionTag="2" ctype="NodeObjectData"/>
      </Children></ObjectData>)" +
                          std::string(animation)));
  // Needed before the first play, since the inner sprite and the texture frame of both animations
  // name this image.
  writePage("p.png", spritesheettest::Page(4, 4));

  // Counts over all three phases, because play captures it by reference; the drains therefore do
  // not start afresh with each phase.
  int count = 0;
  // Reads the same bytes twice, as a node tree and as an action. Either reading may be refused
  // without the other, so the action is played only when both exist.
  const auto play = [&](const std::vector<std::uint8_t>& input)
  {
    engine::Node* root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(input));
    editor::timeline::ActionTimeline* action =
        editor::timeline::TimelineStore::singleton()->buildActionFromCsb(dataOf(input));
    if (root != nullptr && action != nullptr)
    {
      root->startAction(action);
      action->playFromFrame(0);
      // The steps are 0, 0.7, 1.4, 2.1 and 2.8 sixtieths of a second in turn. That is 7 per round
      // of five and 56 over the 40 steps, against a Duration of 30 frames, and it includes steps
      // of no time and steps that pass over a whole frame.
      for (int step = 0; step < 40; ++step)
      {
        action->advance(0.7f / 60.0f * static_cast<float>(step % 5));
      }
      // Frame 1073741824 lies far past the end and frame -3 before the start, so the frame lookup
      // is tried beyond both ends, on timelines that may be empty or out of order.
      action->seekFrame(1 << 30);
      action->freezeAtFrame(-3);
    }
    // Kept outside the block above so that a tree without an action is checked as well. For the
    // others it stops the action just started on root, which would keep its node alive through the
    // drain.
    if (root != nullptr)
    {
      walk(root, 0);
    }
    if (++count % 64 == 0)
    {
      pool->drain();
    }
  };
  // The valid file loads whole and its nested file plays.
  testsupport::capturedLog([&] { play(layout); });
  // Loaded again because play hands nothing back to look at.
  engine::Node* whole = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(layout));
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->readChildren().size(), 3u);
  // The first child is "nested". Its single child can come only from the inner file, so this
  // proves that the nested file was read and not just skipped.
  EXPECT_EQ(whole->readChildren()[0]->readChildren().size(), 1u);
  // Stops what the nested file set running, so that the drains in the loops below can release this
  // tree.
  walk(whole, 0);

  const auto inputs = damagedCopies(layout, 2000, 0xA71);
  testsupport::capturedLog(
      [&]
      {
        for (const auto& input : inputs)
          play(input);
      });

  // A damaged nested file on disk is refused or loads within its bytes as well.
  const auto inner = testsupport::readFile(folder.path("damaged-inner.csb"));
  const std::vector<std::uint8_t> innerBytes(inner.begin(), inner.end());
  // The nested file gets mutations only, no cuts. They are made from the bytes read before the
  // loop, since the file on disk is replaced in each round.
  Mutator mutator(0x1E5);
  testsupport::capturedLog(
      [&]
      {
        for (int i = 0; i < 300; ++i)
        {
          const auto damaged = mutator.mutate(innerBytes);
          writeBytes("damaged-inner.csb", std::string(damaged.begin(), damaged.end()));
          // The outer bytes are intact here, so whatever goes wrong has come in through the nested
          // file.
          play(layout);
        }
      });
}

// Uses its own loop instead of loadAll, because bones are also drawn and measured after loading,
// with lengths and sizes that may come from changed bytes.
TEST_F(EditorCorruptionTest, DamagedSkeletonsAreRefusedOrLoadIntoBonesThatDrawAndMeasure)
{
  writeSheet("parts", {{"hand.png", 0, 0, 8, 8}});
  // The tree mixes the cases a skeleton has to sort out: a bone inside a bone of the same name
  // "hand", a sprite hung on a bone, a child that is no bone, a negative ZOrder, and a skeleton
  // within the skeleton.
  const std::vector<std::uint8_t> layout = convert(csdDocument(R"(
      <ObjectData Name="body" ctype="SkeletonNodeObjectData" Length="30"><Size X="4" Y="4"/>
        <Children>
          <AbstractNodeData Name="arm" ctype="BoneNodeObjectData" Length="24.5" ZOrder="2">
            <BlendFunc Src="770" Dst="771"/>
            <Children>
              <AbstractNodeData Name="hand" ctype="BoneNodeObjectData" VisibleForFrame="False">
                <Children>
                  <AbstractNodeData Name="glove" ctype="SpriteObjectData">
                    <FileData Type="MarkedSubImage" Path="hand.png" Plist="parts.plist"/>
                  </AbstractNodeData>
                  <AbstractNodeData Name="hand" ctype="BoneNodeObjectData"/>
                </Children>
              </AbstractNodeData>
            </Children>
          </AbstractNodeData>
          <AbstractNodeData Name="leg" ctype="BoneNodeObjectData" ZOrder="-1"><Size X="5" Y="5"/></AbstractNodeData>
          <AbstractNodeData Name="marker" ctype="SingleNodeObjectData"><Size X="3" Y="2"/></AbstractNodeData>
          <AbstractNodeData Name="inner" ctype="SkeletonNodeObjectData"/>
        </Children>
      </ObjectData>)"));
  int count = 0;
  const auto load = [&](const std::vector<std::uint8_t>& input)
  {
    engine::Node* root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(input));
    if (root != nullptr)
    {
      walk(root, 0);
      // Follows walk, which has stopped the actions. The changed flag asks the nodes to work out
      // their transforms during this pass, so the values just read are used and not merely stored.
      root->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
      (void)root->readBoundingBox();
    }
    if (++count % 128 == 0)
    {
      pool->drain();
    }
  };
  // The valid file loads whole.
  engine::Node* whole = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(layout));
  ASSERT_NE(whole, nullptr);
  // Counts arm, leg, marker and inner; the two bones named "hand" sit deeper.
  ASSERT_EQ(whole->readChildren().size(), 4u);

  const auto inputs = damagedCopies(layout, 2500, 0xB0E);
  testsupport::capturedLog(
      [&]
      {
        for (const auto& input : inputs)
          load(input);
      });
}

// Covers nodes that are mostly a reference to another file, such as particles, maps, armatures and
// models, together with cameras, lights and sky boxes.
TEST_F(EditorCorruptionTest, DamagedLayoutsOfContentNodesAreRefusedOrLoadWithinTheirBytes)
{
  // Stores a fixture under the name the layout uses, which may differ: gravity.plist becomes
  // sparks.plist.
  const auto copy = [&](const std::string& from, const std::string& to)
  { writeBytes(to, testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/" + from)); };
  copy("particles/gravity.plist", "sparks.plist");
  copy("particles/dot.png", "dot.png");
  copy("models3d/skinned_arm.c3t", "arm.c3t");
  copy("particles/scripts/fire.pu", "scripts/fire.pu");
  copy("particles/scripts/fire.material", "scripts/fire.material");
  writePage("terrain.png", spritesheettest::Page(64, 32));
  // Two tiles of 32 by 32 in one row make 64 by 32, exactly the page written above. With firstgid
  // 1, the cells 1 and 2 are the first and second tile of the set.
  writeBytes("ground.tmx",
             R"(<?xml version="1.0"?><map version="1.10" orientation="orthogonal" width="2" height="1"
      tilewidth="32" tileheight="32"><tileset firstgid="1" name="t" tilewidth="32" tileheight="32" tilecount="2"
      columns="2"><image source="terrain.png" width="64" height="32"/></tileset><layer name="g" width="2" height="1">
      <data encoding="csv">1,2</data></layer></map>)");
  // An empty object: the armature node finds its file, but no animation called "walk" in it.
  writeBytes("hero.ExportJson", "{}");
  for (const char* face : {"l", "r", "u", "d", "f", "b"})
  {
    writePage(std::string("sky_") + face + ".png", spritesheettest::Page(4, 4));
  }
  // Spliced into the document twice, for the scene root and for the user camera, so both sky box
  // records are damaged.
  const std::string faces =
      R"(<LeftImage Type="Normal" Path="sky_l.png"/><RightImage Type="Normal" Path="sky_r.png"/>
      <UpImage Type="Normal" Path="sky_u.png"/><DownImage Type="Normal" Path="sky_d.png"/>
      <ForwardImage Type="Normal" Path="sky_f.png"/><BackImage Type="Normal" Path="sky_b.png"/>)";
  const std::vector<std::uint8_t> layout = convert(csdDocument(
      R"(<ObjectData Name="scene" UserData="u" SkyBoxEnabled="True" ctype="GameNode3DObjectData">)" + faces +
      R"(
        <Children>
          <AbstractNodeData Name="p" ctype="ParticleObjectData"><FileData Type="Normal" Path="sparks.plist"/>
            <BlendFunc Src="770" Dst="1"/></AbstractNodeData>
          <AbstractNodeData Name="m" ctype="GameMapObjectData"><FileData Type="Normal" Path="ground.tmx"/></AbstractNodeData>
          <AbstractNodeData Name="a" IsAutoPlay="False" CurrentAnimationName="walk" ctype="ArmatureNodeObjectData">
            <FileData Type="Normal" Path="hero.ExportJson"/></AbstractNodeData>
          <AbstractNodeData Name="n" CameraFlagMode="2" ctype="Node3DObjectData"><Position3D X="1" Y="2" Z="3"/>
            <Rotation3D X="4" Y="5" Z="6"/><Scale3D X="1" Y="2" Z="3"/></AbstractNodeData>
          <AbstractNodeData Name="s" RunAction3D="True" IsFlipped="True" LightFlag="LIGHT2" ctype="Sprite3DObjectData">
            <FileData Type="Normal" Path="arm.c3t"/></AbstractNodeData>
          <AbstractNodeData Name="f" ctype="Particle3DObjectData"><FileData Type="Normal" Path="scripts/fire.pu"/></AbstractNodeData>
          <AbstractNodeData Name="l" Type="SPOT" Flag="LIGHT1" ctype="Light3DObjectData"/>
          <AbstractNodeData Name="c" Fov="50" UserCameraFlagMode="USER1" SkyBoxEnabled="True" ctype="UserCameraObjectData">
            <ClipPlane X="1" Y="90"/>)" +
      faces + R"(</AbstractNodeData>
        </Children>
      </ObjectData>)"));
  engine::Node* whole = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(layout));
  ASSERT_NE(whole, nullptr);
  // One child for each kind of node: p, m, a, n, s, f, l and c.
  EXPECT_EQ(whole->readChildren().size(), 8u);
  walk(whole, 0);

  const auto inputs = damagedCopies(layout, 2500, 0xC0B);
  testsupport::capturedLog([&] { loadAll(inputs); });
}

// Visits every node once at most: children lie after their parents, and a visit budget bounds a
// document whose records share children.
int walkBinary(const editor::BinaryJsonDocument& document, const editor::BinaryJsonNode* node, int* budget)
{
  // The budget is shared by the whole recursion through the pointer. Starting at 10000, it lets
  // 10000 nodes through, and later calls return 0 without touching their node.
  if (--*budget < 0)
  {
    return 0;
  }
  // The key, type and text are fetched for the reads alone and their results dropped; an offset
  // that leads out of the document would show up in the lookup itself.
  int visited = 1;
  (void)node->keyText(document);
  (void)node->valueType(document);
  (void)node->valueText(document);
  // The children lie side by side as an array, so child i is at children + i. With a count of 0
  // the pointer is not used.
  const editor::BinaryJsonNode* children = node->childNodes(document);
  for (int i = 0; i < node->childCount(document); ++i)
  {
    visited += walkBinary(document, children + i, budget);
  }
  return visited;
}

// Needs no Director or bundle, hence a plain TEST. Both stored forms are tried, since damage to a
// compressed document can strike the packing as well as the records.
TEST(BinaryJsonCorruptionTest, DamagedDocumentsAreRefusedOrReadWithinTheirBytes)
{
  for (const bool compressed : {false, true})
  {
    const auto valid = binaryjsontest::sampleDocument(compressed);
    {
      editor::BinaryJsonDocument document;
      ASSERT_TRUE(document.prepare(valid.data(), valid.size()));
      int budget = 10000;
      // A result of 9 means that the whole sample was reached and that the budget did not cut the
      // walk short.
      EXPECT_EQ(walkBinary(document, document.root(), &budget), 9);
    }
    const auto inputs = damagedCopies(valid, 2000, compressed ? 0xB15u : 0x1A5u);
    testsupport::capturedLog(
        [&]
        {
          for (const auto& input : inputs)
          {
            // A new document for each input, so nothing prepared from an earlier one can hide a
            // bad read.
            editor::BinaryJsonDocument document;
            if (document.prepare(input.data(), input.size()))
            {
              int budget = 10000;
              walkBinary(document, document.root(), &budget);
            }
            // Runs after a refused prepare too, so releasing must cope with a document that was
            // not filled, and the destructor then meets one already released.
            document.releasePayload();
          }
        });
  }
}

} // namespace

// Containers, sliders, character-map texts and tab controls, whose records carry further records
// (tab headers) and whole node trees (tab containers).
TEST_F(EditorCorruptionTest, DamagedLayoutsWithContainerAndControlWidgetsAreRefusedOrLoadWithinTheirBytes)
{
  writeSheet("icons", {{"star.png", 0, 0, 12, 10}});
  // Cells of 4 by 8 divide this 40 by 8 page into ten characters in one row. Counting from
  // StartChar 0, the text "12" takes the cells at x = 4 and x = 8.
  writePage("digits.png", spritesheettest::Page(40, 8));
  // The two tabs differ on purpose of coverage: the first has a header image, a container and a
  // child, the second just a title and an empty container.
  const std::vector<std::uint8_t> layout = convert(csdDocument(R"(
      <ObjectData Name="root" ctype="PanelObjectData" ComboBoxIndex="2" Scale9Enable="True" Scale9Width="2">
        <Size X="200" Y="100"/><FileData Type="MarkedSubImage" Path="star.png" Plist="icons.plist"/>
        <Children>
          <AbstractNodeData Name="scroll" ctype="ScrollViewObjectData" ScrollDirectionType="Vertical">
            <InnerNodeSize Width="50" Height="400"/>
            <Children><AbstractNodeData Name="in" ctype="NodeObjectData"/></Children>
          </AbstractNodeData>
          <AbstractNodeData Name="list" ctype="ListViewObjectData" DirectionType="Vertical" ItemMargin="3">
            <Children><AbstractNodeData Name="item" ctype="PanelObjectData"/><AbstractNodeData Name="x" ctype="SliderObjectData"/></Children>
          </AbstractNodeData>
          <AbstractNodeData Name="pages" ctype="PageViewObjectData">
            <Children><AbstractNodeData Name="page" ctype="PanelObjectData"/></Children>
          </AbstractNodeData>
          <AbstractNodeData Name="slider" ctype="SliderObjectData" PercentInfo="20">
            <BackGroundData Type="MarkedSubImage" Path="star.png" Plist="icons.plist"/>
          </AbstractNodeData>
          <AbstractNodeData Name="score" ctype="TextAtlasObjectData" LabelText="12" CharWidth="4" CharHeight="8" StartChar="0">
            <LabelAtlasFileImage_CNB Path="digits.png"/>
          </AbstractNodeData>
          <AbstractNodeData Name="tabs" ctype="TabControlObjectData" SelectedTabIndex="1">
            <Children>
              <AbstractNodeData ctype="TabItemObjectData"><Header TitleText="a"><NormalBackFileData Path="star.png" Type="MarkedSubImage" Plist="icons.plist"/></Header>
                <Container ctype="PanelObjectData"/><Children><AbstractNodeData Name="c" ctype="SliderObjectData"/></Children></AbstractNodeData>
              <AbstractNodeData ctype="TabItemObjectData"><Header TitleText="b"/><Container ctype="PanelObjectData"/></AbstractNodeData>
            </Children>
          </AbstractNodeData>
        </Children>
      </ObjectData>)"));
  engine::Node* whole = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(layout));
  ASSERT_NE(whole, nullptr);
  // Counts scroll, list, pages, slider, score and tabs; list items, pages and tab contents belong
  // to those widgets and are not counted here.
  ASSERT_EQ(whole->readChildren().size(), 6u);

  const auto inputs = damagedCopies(layout, 1000, 0x7AB);
  testsupport::capturedLog([&] { loadAll(inputs); });
}

// The same readers' binary JSON forms over damaged documents.
TEST_F(EditorCorruptionTest, DamagedBinaryJsonWidgetsAreReadWithinTheirBytes)
{
  writePage("digits.png", spritesheettest::Page(40, 8));
  // One object holds list, slider and character-map members together, so a single document serves
  // the four readers below.
  const std::vector<readertest::FormMember> members = {
      {"width", "40"},
      {"colorType", "2"},
      {"bgColorR", "9"},
      {"innerWidth", "300"},
      {"direction", "1"},
      {"gravity", "2"},
      {"percent", "30"},
      {"scale9Enable", "1"},
      {"stringValue", "12"},
      {"itemWidth", "4"},
      {"itemHeight", "8"},
      readertest::resource("charMapFileData", "digits.png", "0"),
      readertest::resource("backGroundImageData", "digits.png", "0"),
      readertest::resource("barFileNameData", "digits.png", "0"),
      readertest::object("layoutParameter", {{"type", "1"}, {"gravity", "2"}, {"marginLeft", "3"}})};
  const std::vector<std::uint8_t> valid = readertest::binaryJsonOf(members);
  const auto inputs = damagedCopies(valid, 800, 0xB15);
  int count = 0;
  testsupport::capturedLog(
      [&]
      {
        for (const auto& input : inputs)
        {
          editor::BinaryJsonDocument document;
          // Refused documents skip the counter as well, which is fine because they have made no
          // widgets. The root is tested apart from prepare, as the readers are handed it directly.
          if (!document.prepare(input.data(), input.size()) || document.root() == nullptr)
            continue;
          const editor::BinaryJsonNode* root = document.root();
          // Each reader gets a newly made widget, so settings from one damaged document cannot
          // carry over to the next. No pointer is kept; the pool owns the widgets.
          editor::ListViewReader::singleton()->applyBinaryJsonProperties(engine::ui::ListView::make(),
                                                                         document, root);
          editor::PageViewReader::singleton()->applyBinaryJsonProperties(engine::ui::PageView::make(),
                                                                         document, root);
          editor::SliderReader::singleton()->applyBinaryJsonProperties(engine::ui::Slider::make(), document,
                                                                       root);
          editor::TextAtlasReader::singleton()->applyBinaryJsonProperties(engine::ui::TextAtlas::make(),
                                                                          document, root);
          // Four widgets are made per accepted document, so about 256 gather between two drains.
          if (++count % 64 == 0)
            pool->drain();
        }
      });
}
