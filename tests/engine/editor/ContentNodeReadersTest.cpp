// Particle, tile-map and armature records: the content file when it is there, a plain node with the
// common properties when it is not, the tile test's fallback node, and armatures named after their
// data file playing or paused on their first frame.
#include "engine/editor/ArmatureNodeReader.h"
#include "engine/editor/GameMapReader.h"
#include "engine/editor/ParticleReader.h"
#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/foundation/FileUtils.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/TMXTiledMap.h"
#include "engine/scene/TMXXMLParser.h"
#include "engine/text/Label.h"
#include "tests/engine/editor/ContentReaderTestSupport.h"
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <optional>
#include <string>

namespace
{

using editortest::csdDocument;

// The bundle holds one particle file and one picture, and records reach them by bundle-relative
// names. A record naming another file, as "smoke" does, takes the missing-file path.
class ParticleReaderTest : public editortest::ContentReaderFixture
{
protected:
  void SetUp() override
  {
    ContentReaderFixture::SetUp();
    // The copy gets a new name because the layout sources ask for sparks.plist; under its fixture
    // name the records would not find it.
    copyFixture("particles/gravity.plist", "sparks.plist");
    copyFixture("particles/dot.png", "dot.png");
  }
};

TEST_F(ParticleReaderTest, AnExistingFileMakesAGroupedSystemWithTheRecordsBlendAndProperties)
{
  engine::Node* root = loadSource(fixtureSource("particles.csd"));
  ASSERT_NE(root, nullptr);
  // childNamed gives null for an unknown name and dynamic_cast passes null on, so the check below
  // covers both an absent child and a child of the wrong type.
  auto* sparks = dynamic_cast<engine::ParticleSystemQuad*>(childNamed(root, "sparks"));
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->readPositionType(), engine::ParticleSystem::PositionType::Grouped);
  // The particle file carries this same pair itself, so the second half of the test, where record
  // and file differ, is what shows that the record wins.
  EXPECT_EQ(sparks->readBlend().source, engine::backend::BlendFactor::SourceAlpha);
  EXPECT_EQ(sparks->readBlend().destination, engine::backend::BlendFactor::One);
  EXPECT_EQ(sparks->readTag(), 7);
  EXPECT_EQ(sparks->readPosition().x, 12.0f);
  EXPECT_EQ(sparks->readColour().g, 20);

  // Without a blend element the record still carries one and one-minus-source-alpha, which replaces
  // the function of the particle file (source alpha, one).
  engine::Node* plain = loadSource(csdDocument(R"(<ObjectData Name="p" ctype="ParticleObjectData">
      <FileData Type="Normal" Path="sparks.plist"/></ObjectData>)"));
  // This record is the root of its source, so loadSource returns the particle system itself and no
  // search by name is needed.
  auto* system = dynamic_cast<engine::ParticleSystemQuad*>(plain);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->readBlend().source, engine::backend::BlendFactor::One);
  EXPECT_EQ(system->readBlend().destination, engine::backend::BlendFactor::OneMinusSourceAlpha);
}

TEST_F(ParticleReaderTest, AMissingFileGivesAPlainNodeWithTheCommonProperties)
{
  // The same source as in the test above: one layout holds a record whose file was copied into the
  // bundle and one whose file was not.
  engine::Node* root = loadSource(fixtureSource("particles.csd"));
  ASSERT_NE(root, nullptr);
  engine::Node* smoke = childNamed(root, "smoke");
  ASSERT_NE(smoke, nullptr);
  // The cast goes to the base type rather than the quad type, so a particle system of another kind
  // would fail here too.
  EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(smoke), nullptr);
  EXPECT_EQ(smoke->readTag(), 8);
  EXPECT_EQ(smoke->readPosition().x, 50.0f);
  EXPECT_EQ(smoke->readPosition().y, 60.0f);
  EXPECT_EQ(smoke->readContentExtent().width, 9.0f);
  EXPECT_EQ(smoke->readColour().b, 60);
}

TEST_F(ParticleReaderTest, ARecordNamingASheetFrameOrAnUnreadableFileMakesNoSystem)
{
  // A record whose resource is a sheet frame gives a plain node even though the file exists.
  flatbuffers::FlatBufferBuilder builder;
  tinyxml2::XMLDocument element;
  element.Parse(R"(<ObjectData Name="q"><Position X="3" Y="4"/></ObjectData>)");
  // FlatBuffers wants strings and sub-tables finished before the table that refers to them is
  // begun. The options, the path and the resource are therefore built first, and Finish closes the
  // buffer last.
  auto common = editor::NodeReader::singleton()->buildCsbOptions(element.FirstChildElement(), &builder);
  auto path = builder.CreateString("sparks.plist");
  // The final 1 is the resource type for a sheet frame. The path still names the existing
  // sparks.plist, so a reader that looked at the path alone would build a system.
  auto resource = editor::CreateCsbResource(builder, path, 0, 1);
  builder.Finish(editor::CreateCsbParticleOptions(
      builder, flatbuffers::Offset<editor::CsbWidgetProperties>(common.o), resource));
  // The reader is called directly, without converter or loader. The table pointer leads into the
  // builder's own buffer, so the builder has to stay alive through the call.
  engine::Node* node = editor::ParticleReader::singleton()->createNodeWithFlatBuffers(
      flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer()));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(node), nullptr);
  EXPECT_EQ(node->readName(), "q");
  EXPECT_EQ(node->readPosition().y, 4.0f);

  // A file that exists but cannot make a system gives no node: the loader leaves the record out.
  writeBytes("broken.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
      <key>maxParticles</key><integer>-1</integer></dict></plist>)");
  // The good record stands after the broken one, so finding it also proves that the loader goes on
  // to the next sibling when a reader returns null.
  engine::Node* root = loadSource(csdDocument(R"(<ObjectData Name="r" ctype="NodeObjectData"><Children>
      <AbstractNodeData Name="broken" ctype="ParticleObjectData"><FileData Type="Normal" Path="broken.plist"/></AbstractNodeData>
      <AbstractNodeData Name="after" ctype="NodeObjectData"/></Children></ObjectData>)"));
  ASSERT_NE(root, nullptr);
  // One child from two records: the failed one leaves neither a null entry nor a placeholder node
  // in the list.
  ASSERT_EQ(root->readChildren().size(), 1u);
  EXPECT_EQ(root->readChildren()[0]->readName(), "after");
}

// Writes two maps that share a tileset picture and differ in their first gid and tiles, so that
// one passes the tile test and the other does not.
class GameMapReaderTest : public editortest::ContentReaderFixture
{
protected:
  void SetUp() override
  {
    ContentReaderFixture::SetUp();
    // A page of 128x64 holds 4 columns and 2 rows of 32-pixel tiles, the 8 tiles that mapText
    // declares.
    writePage("maps/terrain.png", spritesheettest::Page(128, 64));
    // 2147483653 is 0x80000005: tile 5 with the top bit set, which TMX uses for a horizontal flip.
    // The gids run from 1 to 8, so 8 is the last tile of the set.
    writeBytes("maps/ground.tmx", mapText(1, "1,2,0,4,\n0,2147483653,0,8"));
    // Every tile lies below the only tileset's first gid.
    writeBytes("maps/below.tmx", mapText(5, "1,2,0,4,\n0,3,0,0"));
  }

  // Builds a 4x2 map with one tileset and one layer, so csv needs eight gids. Usable gids run from
  // firstGid to firstGid + 7. The layer attributes go into the tag as they stand, and the picture
  // is looked up beside the map file, hence maps/terrain.png.
  static std::string mapText(int firstGid, const std::string& csv, const std::string& layerAttributes = "")
  {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="4" height="2" tilewidth="32" tileheight="32">
 <tileset firstgid=")" +
           std::to_string(firstGid) +
           R"(" name="terrain" tilewidth="32" tileheight="32" tilecount="8" columns="4">
  <image source="terrain.png" width="128" height="64"/>
 </tileset>
 <layer name="ground" width="4" height="2" )" +
           layerAttributes + R"(><data encoding="csv">)" + csv + R"(</data></layer>
</map>)";
  }
};

TEST_F(GameMapReaderTest, AMapKeepsItsOwnSizeAndTakesTheOtherCommonProperties)
{
  engine::Node* root = loadSource(fixtureSource("tilemaps.csd"));
  ASSERT_NE(root, nullptr);
  auto* map = dynamic_cast<engine::TMXTiledMap*>(childNamed(root, "ground"));
  ASSERT_NE(map, nullptr);
  // The size comes from the map: 4 tiles of 32 across make 128, and 2 down make 64. Tag, position
  // and scale come from the record.
  EXPECT_EQ(map->readContentExtent().width, 128.0f);
  EXPECT_EQ(map->readContentExtent().height, 64.0f);
  EXPECT_EQ(map->readTag(), 3);
  EXPECT_EQ(map->readPosition().x, 4.0f);
  EXPECT_EQ(map->readScaleY(), 3.0f);
}

TEST_F(GameMapReaderTest, TilesBelowEveryFirstGidGiveANodeHoldingAnEmptyLabel)
{
  std::string log;
  engine::Node* root = loadSource(fixtureSource("tilemaps.csd"), &log);
  ASSERT_NE(root, nullptr);
  engine::Node* fallback = childNamed(root, "unusable");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(dynamic_cast<engine::TMXTiledMap*>(fallback), nullptr);
  ASSERT_EQ(fallback->readChildren().size(), 1u);
  // The index is in range because the ASSERT above has already ended the test unless there is
  // exactly one child.
  auto* label = dynamic_cast<engine::Label*>(fallback->readChildren()[0]);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->readText().empty());
  // The record's scale (2, 3) gives way to 1; its other properties stay.
  EXPECT_EQ(fallback->readScaleX(), 1.0f);
  EXPECT_EQ(fallback->readScaleY(), 1.0f);
  EXPECT_EQ(fallback->readTag(), 4);
  EXPECT_EQ(fallback->readPosition().x, 6.0f);
  EXPECT_NE(log.find("TODO in "), std::string::npos) << log;
  EXPECT_NE(log.find("GameMapReader.cpp createNodeWithFlatBuffers"), std::string::npos) << log;
}

TEST_F(GameMapReaderTest, AMissingMapGivesAPlainNodeWithoutLabelOrLogLine)
{
  std::string log;
  engine::Node* root = loadSource(csdDocument(R"(<ObjectData Name="absent" Tag="5" ctype="GameMapObjectData">
      <Scale ScaleX="2" ScaleY="3"/><FileData Type="Normal" Path="maps/absent.tmx"/></ObjectData>)"),
                                  &log);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(dynamic_cast<engine::TMXTiledMap*>(root), nullptr);
  EXPECT_TRUE(root->readChildren().empty());
  // An absent file is handled differently from an unusable one: the record's scale of 3 survives
  // here, while the label fallback resets it to 1.
  EXPECT_EQ(root->readScaleY(), 3.0f);
  EXPECT_EQ(root->readTag(), 5);
  EXPECT_EQ(log.find("TODO"), std::string::npos) << log;
}

// Calls layersShowTiles directly on descriptions edited in memory, which allows shapes such as a
// map without layers or without tilesets that mapText does not write.
TEST_F(GameMapReaderTest, TheTileTestLooksAtEveryLayerAndCountsGidsWithoutTheirFlipBits)
{
  struct Case
  {
    const char* what;
    std::vector<std::uint32_t> gids; // empty: a map without layers
    bool visible;
    std::uint32_t firstGid;
    bool withTileset;
    bool passes;
  };
  const Case cases[] = {
      {"a tile at the first gid", {0, 5, 0, 0}, true, 5, true, true},
      {"tiles below the first gid", {1, 4, 0, 0}, true, 5, true, false},
      {"only empty tiles", {0, 0, 0, 0}, true, 1, true, false},
      {"a hidden layer", {1, 4, 0, 0}, false, 5, true, true},
      {"no tileset", {1, 2, 3, 4}, true, 1, false, false},
      {"no layers", {}, true, 1, true, false},
      {"a flipped gid below the first gid", {0x80000001u, 0x40000002u, 0, 0}, true, 5, true, false},
      {"a flipped gid at the first gid", {0xC0000005u, 0, 0, 0}, true, 5, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh, blank map is parsed for each case, so edits made to layers and tilesets in one
    // round do not reach the next.
    engine::TMXMapInfo* description = engine::TMXMapInfo::makeFromText(mapText(1, "0,0,0,0,\n0,0,0,0"), "");
    ASSERT_NE(description, nullptr);
    engine::TMXLayerInfo* layer = description->layers.at(0);
    if (c.gids.empty())
    {
      // The list holds plain pointers with a counted reference behind them. Clearing it does not
      // release the layer, so the reference is dropped by hand first, and the layer is not touched
      // afterwards.
      layer->dropReference();
      description->layers.clear();
    }
    else
    {
      // The copy does no bounds check; four gids fit into the eight cells of the 4x2 layer, and
      // the second row keeps the zeros of the blank map.
      std::copy(c.gids.begin(), c.gids.end(), layer->tiles.get());
      layer->visible = c.visible;
    }
    // Has to come before the tilesets may be cleared below, since at(0) throws on an empty list.
    description->tilesets.at(0)->firstGid = c.firstGid;
    if (!c.withTileset)
    {
      description->tilesets.at(0)->dropReference();
      description->tilesets.clear();
    }
    // The flip cases depend on masking: 0x80000001 is tile 1, below first gid 5, yet as a raw
    // unsigned number it would be far above 5 and pass. 0xC0000005 masks to 5 and passes.
    EXPECT_EQ(editor::GameMapReader::layersShowTiles(*description), c.passes);
  }
}

// The same rule through the whole path from source to node: both maps hold nothing but empty
// tiles, and the visible attribute alone decides between a real map and the label fallback.
TEST_F(GameMapReaderTest, AHiddenLayerPassesTheTileTestThatTheSameLayerShownFails)
{
  struct Case
  {
    const char* layerAttributes;
    bool made;
  };
  const Case cases[] = {{R"(visible="0")", true}, {"", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.layerAttributes);
    // Both rounds write to the same path, so the second result holds only if the map is read again
    // from the file.
    writeBytes("maps/empty.tmx", mapText(1, "0,0,0,0,\n0,0,0,0", c.layerAttributes));
    engine::Node* node = loadSource(csdDocument(R"(<ObjectData Name="h" ctype="GameMapObjectData">
        <FileData Type="Normal" Path="maps/empty.tmx"/></ObjectData>)"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dynamic_cast<engine::TMXTiledMap*>(node) != nullptr, c.made);
    // The opposite outcome to the line above: either a tile map, or a node with a single label.
    // The size test comes first, so the child is looked up only when there is one.
    EXPECT_EQ(node->readChildren().size() == 1 && dynamic_cast<engine::Label*>(node->readChildren()[0]),
              !c.made);
  }
}

class ArmatureNodeReaderTest : public editortest::ContentReaderFixture
{
protected:
  void SetUp() override
  {
    ContentReaderFixture::SetUp();
    // The data file forms are read by the armature library; the data itself is built here and
    // registered under the file's bare name, which is what the reader asks for.
    writeBytes("anims/hero.ExportJson", "{}");
    // Held in an optional so that it can be built after the base set-up and destroyed before the
    // base tear-down, while the fixture's surroundings still exist.
    builder.emplace("hero");
    builder->bone("body", "", {"body.png"});
    editor::MovementData* walk = builder->movement("walk", 10, true);
    // Frames at 0 and 10 give "walk" a span to play through, so being paused on frame 0 is a state
    // distinct from running.
    armaturetest::ArmatureBuilder::frame(armaturetest::ArmatureBuilder::boneMovement(walk, "body"), 0, 0.0f);
    armaturetest::ArmatureBuilder::frame(armaturetest::ArmatureBuilder::boneMovement(walk, "body"), 10,
                                         20.0f);
    // "hero-data" is the key for unloading in TearDown; armatures find the data under the name
    // "hero" instead.
    builder->registerAll("hero-data");
  }
  void TearDown() override
  {
    // Armatures made by a test wait in the release pool and point into the registered data, so
    // they are let go before that data is unloaded.
    pool->drain();
    // The manager is a singleton that outlasts the test; without this, "hero" would still be
    // registered when the next one starts.
    editor::ArmatureDataManager::singleton()->unloadFile("hero-data");
    builder.reset();
    ContentReaderFixture::TearDown();
  }

  std::optional<armaturetest::ArmatureBuilder> builder;
};

TEST_F(ArmatureNodeReaderTest, AnArmatureIsBuiltFromTheDataNamedAfterItsFileAndPlaysOrPauses)
{
  // Taken before loading, so that the last check can count exactly what the two armatures added to
  // the search list.
  const std::vector<std::string> searchedBefore =
      engine::FileUtils::shared()->readRequestedSearchDirectories();
  engine::Node* root = loadSource(fixtureSource("armature.csd"));
  ASSERT_NE(root, nullptr);

  auto* walker = dynamic_cast<editor::Armature*>(childNamed(root, "walker"));
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(walker->readArmatureData(), nullptr);
  EXPECT_EQ(walker->readArmatureData()->name, "hero");
  EXPECT_NE(walker->findBone("body"), nullptr);
  EXPECT_EQ(walker->readAnimation()->readMovementId(), "walk");
  EXPECT_TRUE(walker->readAnimation()->isPlaying());
  EXPECT_FALSE(walker->readAnimation()->isPaused());
  // Common properties come after the armature's own: the record's name replaces the data name.
  EXPECT_EQ(walker->readPosition().x, 30.0f);
  EXPECT_EQ(walker->readTag(), 2);

  auto* stander = dynamic_cast<editor::Armature*>(childNamed(root, "stander"));
  ASSERT_NE(stander, nullptr);
  // The paused armature has its movement selected as well: the record without auto play starts
  // "walk" and holds it at index 0, rather than leaving the animation empty.
  EXPECT_EQ(stander->readAnimation()->readMovementId(), "walk");
  EXPECT_TRUE(stander->readAnimation()->isPaused());
  EXPECT_EQ(stander->readAnimation()->readCurrentFrameIndex(), 0);

  // The data file's folder joins the search list once, however many armatures name it.
  const std::vector<std::string> searched = engine::FileUtils::shared()->readRequestedSearchDirectories();
  const std::string folder = engine::FileUtils::shared()->resolveFullPath("anims/hero.ExportJson");
  // Cuts at the last slash, so a path ending in anims/hero.ExportJson becomes the folder ending in
  // anims, without a closing slash, which is the form the search list stores.
  const std::string expected = folder.substr(0, folder.rfind('/'));
  EXPECT_EQ(std::count(searched.begin(), searched.end(), expected), 1);
  // The count above rules out a repeated entry; this size check also rules out an additional
  // folder in some other form.
  EXPECT_EQ(searched.size(), searchedBefore.size() + 1);
}

TEST_F(ArmatureNodeReaderTest, AFileWithoutFolderOrExtensionNamesTheArmatureWithTheWholePath)
{
  // With neither slash nor dot to cut at, the whole path "hero" becomes the armature name and
  // matches the data registered in SetUp.
  writeBytes("hero", "{}");
  auto* armature = dynamic_cast<editor::Armature*>(loadSource(csdDocument(
      R"(<ObjectData Name="bare" IsAutoPlay="True" CurrentAnimationName="walk" ctype="ArmatureNodeObjectData">
      <FileData Type="Normal" Path="hero"/></ObjectData>)")));
  ASSERT_NE(armature, nullptr);
  ASSERT_NE(armature->readArmatureData(), nullptr);
  EXPECT_EQ(armature->readArmatureData()->name, "hero");
  EXPECT_EQ(armature->readAnimation()->readMovementId(), "walk");
}

TEST_F(ArmatureNodeReaderTest, TheLoopSwitchIsTrueOnlyForTheExactWord)
{
  struct Case
  {
    const char* loop;
    std::int32_t loopKind;
  };
  // The kinds a movement without loop and one with it start in.
  editor::Armature* once = editor::Armature::make();
  // The two reference armatures differ only in the last argument of playMovement, 0 or 1. Their
  // loop kinds serve as expected values, so the test holds no fixed numbers of its own.
  once->prepareWithName("hero");
  once->readAnimation()->playMovement("walk", -1, 0);
  editor::Armature* looping = editor::Armature::make();
  looping->prepareWithName("hero");
  looping->readAnimation()->playMovement("walk", -1, 1);
  // If both kinds were equal, the cases below could not tell looping from not looping, so the test
  // stops here.
  ASSERT_NE(once->readAnimation()->readLoopKind(), looping->readAnimation()->readLoopKind());

  // The comparison is case-sensitive: "true" and "1" count as no loop, the same as a false value.
  const Case cases[] = {{"True", looping->readAnimation()->readLoopKind()},
                        {"true", once->readAnimation()->readLoopKind()},
                        {"1", once->readAnimation()->readLoopKind()}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.loop);
    engine::Node* node =
        loadSource(csdDocument(std::string(R"(<ObjectData Name="a" IsAutoPlay="True" IsLoop=")") + c.loop +
                               R"(" CurrentAnimationName="walk" ctype="ArmatureNodeObjectData">
        <FileData Type="Normal" Path="anims/hero.ExportJson"/></ObjectData>)"));
    auto* armature = dynamic_cast<editor::Armature*>(node);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->readAnimation()->readLoopKind(), c.loopKind);
  }
}

TEST_F(ArmatureNodeReaderTest, AMissingFileLeavesAnEmptyArmatureWithTheCommonProperties)
{
  // The record asks for "walk" to play, and hero's data is registered, but its own file is absent.
  // The armature therefore gets no bones and no movement, while name, tag and position still
  // apply.
  engine::Node* node = loadSource(csdDocument(
      R"(<ObjectData Name="ghost" Tag="9" IsAutoPlay="True" CurrentAnimationName="walk" ctype="ArmatureNodeObjectData">
      <Position X="1" Y="2"/><FileData Type="Normal" Path="anims/absent.ExportJson"/></ObjectData>)"));
  auto* armature = dynamic_cast<editor::Armature*>(node);
  ASSERT_NE(armature, nullptr);
  EXPECT_EQ(armature->findBone("body"), nullptr);
  EXPECT_TRUE(armature->readAnimation()->readMovementId().empty());
  EXPECT_EQ(armature->readName(), "ghost");
  EXPECT_EQ(armature->readTag(), 9);
  EXPECT_EQ(armature->readPosition().y, 2.0f);
}

} // namespace
