// The plain-node, bone and skeleton readers: their records written from the source form, applied to
// new nodes, reached through the class factory, and a skeleton layout converted and loaded whole.
#include "engine/editor/BoneNode.h"
#include "engine/editor/BoneNodeReader.h"
#include "engine/editor/SingleNodeReader.h"
#include "engine/editor/SkeletonNode.h"
#include "engine/editor/SkeletonNodeReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace
{

using editor::BoneNodeReader;
using editor::CsbBlendFunc;
using editor::CsbBoneOptions;
using editor::timeline::BoneNode;
using editor::timeline::SkeletonNode;
using engine::backend::BlendFactor;

// Follows bone data along its whole path: from a source element to a binary record, from a record
// to a node, and from a complete layout through converter and loader to a skeleton.
// buildBoneRecord lets the reader write the record from XML, while boneRecord writes one by hand
// so that single slots can be left out. Both use the one builder and return a pointer into its
// buffer, so a record is valid only until the next call of either. The last tests leave these
// helpers aside and check the class factory and whole documents.
class BoneReadersTest : public editortest::EditorFixture
{
protected:
  // The bone record the reader writes for a source element.
  const CsbBoneOptions* buildBoneRecord(const std::string& elementText)
  {
    tinyxml2::XMLDocument document;
    // An ASSERT would not compile here, since it returns without a value and this method has to
    // return a record.
    EXPECT_EQ(document.Parse(elementText.c_str()), tinyxml2::XML_SUCCESS);
    // A FlatBuffers builder can finish only one buffer at a time, so it is cleared before being
    // used again. This ends the life of the record returned before.
    builder.Clear();
    const auto record = BoneNodeReader::singleton()->buildCsbOptions(document.RootElement(), &builder);
    builder.Finish(record);
    return flatbuffers::GetRoot<CsbBoneOptions>(builder.GetBufferPointer());
  }

  // A finished bone record with the given slots; a negative length leaves slot 1 out, a null blend
  // slot 2. The common table names the node "read" and places it at (7, 9).
  const flatbuffers::Table* boneRecord(float length, const CsbBlendFunc* blend, bool common = true)
  {
    builder.Clear();
    // Left at its null offset when no common table is wanted, which makes add_node_options write
    // nothing for that slot.
    flatbuffers::Offset<editor::CsbWidgetProperties> properties;
    if (common)
    {
      const editor::CsbVec2 zero(0, 0);
      const editor::CsbVec2 position(7, 9);
      const editor::CsbVec2 one(1, 1);
      const editor::CsbVec2 anchor(0.5f, 0.5f);
      const editor::CsbColor white(255, 255, 255, 255);
      const editor::CsbVec2 size(0, 0);
      properties = editor::makeCsbWidgetProperties(builder, builder.CreateString("read"), 0, &zero, 0, true,
                                                   255, 0, &position, &one, &anchor, &white, &size, false,
                                                   false, false, false, 0, builder.CreateString(""), 0, 0, 0);
    }
    // FlatBuffers does not allow a string or table to be started inside an open table, so the
    // common properties are finished before this builder opens the bone's own table.
    editor::CsbBoneOptionsBuilder table(builder);
    table.add_node_options(properties);
    if (length >= 0)
    {
      // FlatBuffers leaves out a scalar equal to its default, so a length of 0 would look the same
      // as no length. Forcing defaults keeps the two apart, and it is switched off again so that
      // it affects this field alone.
      builder.ForceDefaults(true);
      table.add_length(length);
      builder.ForceDefaults(false);
    }
    if (blend != nullptr)
    {
      table.add_blend_func(blend);
    }
    builder.Finish(table.Finish());
    // The readers take the untyped base table, and the generated type is only a view over the same
    // bytes, so the pointer is cast and nothing is copied.
    return reinterpret_cast<const flatbuffers::Table*>(
        flatbuffers::GetRoot<CsbBoneOptions>(builder.GetBufferPointer()));
  }

  flatbuffers::FlatBufferBuilder builder;
};

TEST_F(BoneReadersTest, TheSourceElementGivesTheRackLengthAndTheBlendAsGLNumbers)
{
  struct Case
  {
    const char* element;
    float length;
    bool lengthWritten;
    int source, destination;
  };
  // The attribute name must match in case, so "length" is ignored. "40px" gives its leading number
  // 40, and "abc" gives 0, which is the default and therefore not stored. Blend values build up
  // over the elements: Src 770 comes from the first BlendFunc, and Dst 1 is replaced by 771 from
  // the second, which has no Src and so leaves 770 alone.
  const Case cases[] = {
      {R"(<B Length="12.5"/>)", 12.5f, true, 1, 771},
      {R"(<B Length="abc"/>)", 0, false, 1, 771},
      {R"(<B length="12"/>)", 0, false, 1, 771},
      {R"(<B Length="40px"><BlendFunc Src="770" Dst="771"/></B>)", 40, true, 770, 771},
      // A later element or attribute overrides an earlier one; others are ignored.
      {R"(<B><BlendFunc Src="770" Dst="1"/><Other Src="0"/><BlendFunc Dst="771"/></B>)", 0, false, 770, 771},
      {R"(<B><BlendFunc Src="1" Dst="1"/></B>)", 0, false, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.element);
    const CsbBoneOptions* record = buildBoneRecord(c.element);
    EXPECT_EQ(record->length(), c.length);
    // length() returns 0 both for a missing slot and for a stored zero, so the slot's offset is
    // looked up to tell whether it was written.
    EXPECT_EQ(reinterpret_cast<const flatbuffers::Table*>(record)->GetOptionalFieldOffset(
                  CsbBoneOptions::VT_LENGTH) != 0,
              c.lengthWritten);
    ASSERT_NE(record->blend_func(), nullptr) << "the blend is always written";
    EXPECT_EQ(record->blend_func()->src(), c.source);
    EXPECT_EQ(record->blend_func()->dst(), c.destination);
    ASSERT_NE(record->node_options(), nullptr);
  }
}

// The two missing slots behave differently. Without a length the rack gets 0, because the reader
// assigns the value it reads and so replaces the bone's 50; without a blend nothing is assigned
// and the bone keeps its straight alpha.
TEST_F(BoneReadersTest, ARecordMakesABoneWithItsOwnOptionsThenTheCommonOnes)
{
  struct Case
  {
    const char* what;
    float length; // negative: slot 1 left out
    bool hasBlend;
    int source, destination;
    float expectedLength;
    engine::BlendFactors expectedBlend;
  };
  const engine::BlendFactors straight{BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha};
  const Case cases[] = {
      {"no length: 0, not the bone's 50", -1, false, 0, 0, 0, straight},
      {"no blend: the bone's own", 30, false, 0, 0, 30, straight},
      {"the converter's default blend",
       30,
       true,
       1,
       771,
       30,
       {BlendFactor::One, BlendFactor::OneMinusSourceAlpha}},
      {"straight alpha", 30, true, 770, 771, 30, straight},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Built even for cases without a blend, where a null pointer is handed over in its place and
    // the slot stays out.
    const CsbBlendFunc blend(c.source, c.destination);
    const flatbuffers::Table* record = boneRecord(c.length, c.hasBlend ? &blend : nullptr);
    // Both readers get the same record, as a skeleton is a bone too and shares its options. The
    // builder is not cleared inside this loop, so the record stays valid for the second reader.
    for (editor::NodeReaderProtocol* reader :
         {static_cast<editor::NodeReaderProtocol*>(BoneNodeReader::singleton()),
          static_cast<editor::NodeReaderProtocol*>(editor::SkeletonNodeReader::singleton())})
    {
      auto* bone = dynamic_cast<BoneNode*>(reader->createNodeWithFlatBuffers(record));
      ASSERT_NE(bone, nullptr);
      EXPECT_EQ(bone->readRackLength(), c.expectedLength);
      EXPECT_EQ(bone->readBlend(), c.expectedBlend);
      EXPECT_EQ(bone->readName(), "read");
      EXPECT_EQ(bone->readPosition().x, 7.0f);
      // The cast to a bone succeeds for both results, so this further check tells them apart: only
      // the skeleton reader may make a skeleton.
      const bool isSkeleton = dynamic_cast<SkeletonNode*>(bone) != nullptr;
      EXPECT_EQ(isSkeleton, reader == editor::SkeletonNodeReader::singleton());
    }
  }
  // Without the common table the bone is still made, with its own options.
  auto* bare = dynamic_cast<BoneNode*>(
      BoneNodeReader::singleton()->createNodeWithFlatBuffers(boneRecord(5, nullptr, false)));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->readRackLength(), 5.0f);
}

// A sprite has a blend of its own that the record could overwrite, so an unchanged blend shows
// that the bone options are applied to bones only.
TEST_F(BoneReadersTest, TheBoneOptionsLeaveANodeOfAnotherClassAlone)
{
  const CsbBlendFunc blend(1, 1);
  engine::Sprite* sprite = engine::Sprite::make();
  const engine::BlendFactors before = sprite->readBlend();
  BoneNodeReader::singleton()->applyCsbOptions(sprite, boneRecord(3, &blend));
  EXPECT_EQ(sprite->readBlend(), before);
}

// The factory must hand back the reader's singleton itself, which is why the lookups compare
// pointers. Loader and converter are tested apart because either may be the first to need the
// readers.
TEST_F(BoneReadersTest, TheLoaderAndTheConverterEachRegisterTheThreeReadersWithANewClassFactory)
{
  const std::pair<const char*, engine::Ref*> readers[] = {
      {"SingleNodeReader", editor::SingleNodeReader::singleton()},
      {"BoneNodeReader", BoneNodeReader::singleton()},
      {"SkeletonNodeReader", editor::SkeletonNodeReader::singleton()},
  };
  const std::pair<const char*, void (*)()> registrars[] = {
      {"loader", &engine::LayoutLoader::registerReaders},
      {"converter", &editor::LayoutSourceConverter::registerReaders},
  };
  for (const auto& [who, registerReaders] : registrars)
  {
    SCOPED_TRACE(who);
    // As after a Director's end: the factory is made anew, without the start-up registrations.
    engine::ObjectFactory::destroyShared();
    // Proves that the fresh factory knows no bone reader yet. Without this the converter's round
    // could pass on what the loader had registered before it.
    ASSERT_EQ(engine::ObjectFactory::shared()->createByClassName("BoneNodeReader"), nullptr);
    registerReaders();
    for (const auto& [name, reader] : readers)
    {
      ASSERT_NE(reader, nullptr) << name;
      EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName(name), reader) << name;
    }
  }
}

// Goes through the full converter and loader, where the object type must lead to a plain node. The
// failed cast to a bone shows that no bone reader took the record.
TEST_F(BoneReadersTest, APlainNodeRecordCarriesTheCommonPropertiesOnly)
{
  const std::vector<std::uint8_t> bytes = editortest::convert(editortest::csdDocument(
      R"(<ObjectData Name="root" ctype="SingleNodeObjectData" Tag="4" ZOrder="2">
           <Position X="3" Y="5"/><Size X="8" Y="6"/></ObjectData>)"));
  engine::Node* node = engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(bytes));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(dynamic_cast<BoneNode*>(node), nullptr);
  EXPECT_EQ(node->readName(), "root");
  EXPECT_EQ(node->readTag(), 4);
  EXPECT_EQ(node->readLocalDepth(), 2);
  EXPECT_EQ(node->readPosition().x, 3.0f);
  EXPECT_EQ(node->readContentExtent().width, 8.0f);
  ASSERT_NE(extensionOf(node), nullptr);
}

TEST_F(BoneReadersTest, ASkeletonLayoutConvertsAndLoadsIntoOneSkeleton)
{
  // The sheet must exist before the layout is loaded, since the glove's image is a part of it,
  // named by the same plist.
  writeSheet("parts", {{"hand.png", 0, 0, 8, 8}});
  const std::vector<std::uint8_t> bytes = editortest::convert(editortest::csdDocument(R"(
      <ObjectData Name="body" ctype="SkeletonNodeObjectData" Length="30">
        <Children>
          <AbstractNodeData Name="arm" ctype="BoneNodeObjectData" Length="24.5" ZOrder="2">
            <BlendFunc Src="1" Dst="771"/>
            <Children>
              <AbstractNodeData Name="hand" ctype="BoneNodeObjectData">
                <Children>
                  <AbstractNodeData Name="glove" ctype="SpriteObjectData">
                    <FileData Type="MarkedSubImage" Path="hand.png" Plist="parts.plist"/><BlendFunc Src="770" Dst="1"/>
                  </AbstractNodeData>
                </Children>
              </AbstractNodeData>
            </Children>
          </AbstractNodeData>
          <AbstractNodeData Name="leg" ctype="BoneNodeObjectData" ZOrder="1"/>
          <AbstractNodeData Name="marker" ctype="SingleNodeObjectData"/>
        </Children>
      </ObjectData>)"));
  engine::Node* root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(bytes));
  auto* skeleton = dynamic_cast<SkeletonNode*>(root);
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->readRackLength(), 30.0f);
  // Only direct children are counted: arm and leg are child bones, the hand belongs to the arm,
  // and the plain marker becomes the skeleton's one skin.
  EXPECT_EQ(skeleton->readChildBones().size(), 2u);
  ASSERT_EQ(skeleton->readSkins().size(), 1u);
  EXPECT_EQ(skeleton->readSkins()[0]->readName(), "marker");

  const auto& map = skeleton->readBoneMap();
  // The map, unlike the child list, reaches through all levels. It holds arm, hand and leg, and
  // leaves out the skeleton itself.
  ASSERT_EQ(map.size(), 3u);
  BoneNode* arm = map.at("arm");
  BoneNode* hand = map.at("hand");
  EXPECT_EQ(arm->readRackLength(), 24.5f);
  EXPECT_EQ(arm->readBlend(), (engine::BlendFactors{BlendFactor::One, BlendFactor::OneMinusSourceAlpha}));
  EXPECT_EQ(map.at("leg")->readLocalDepth(), 1);
  EXPECT_EQ(hand->readRackLength(), 0.0f) << "no Length attribute";
  // The hand is two levels down, so its root must be the skeleton at the top and not the arm that
  // holds it.
  EXPECT_EQ(hand->readRootSkeleton(), skeleton);
  ASSERT_EQ(hand->readSkins().size(), 1u);
  auto* glove = dynamic_cast<engine::Sprite*>(hand->readSkins()[0]);
  ASSERT_NE(glove, nullptr);
  // The glove's own additive blend gives way to its bone's: the converter's default one.
  EXPECT_EQ(glove->readBlend(), hand->readBlend());
  EXPECT_EQ(hand->readBlend(), (engine::BlendFactors{BlendFactor::One, BlendFactor::OneMinusSourceAlpha}));

  // Drawn by depth across branches: the hand (0) inside the arm comes before the leg (1), the arm (2)
  // last.
  skeleton->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
  // The three bones below the skeleton are listed and the skeleton is not.
  ASSERT_EQ(skeleton->readDrawOrder().size(), 3u);
  EXPECT_EQ(skeleton->readDrawOrder()[0]->readName(), "hand");
  EXPECT_EQ(skeleton->readDrawOrder()[1]->readName(), "leg");
  EXPECT_EQ(skeleton->readDrawOrder()[2]->readName(), "arm");
}

} // namespace
