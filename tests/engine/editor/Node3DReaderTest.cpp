// 3D records: positions, rotations, scales and camera masks applied through the 3D node reader; 3D
// sprites with their model, colour, light mask, culling and animation; started 3D particle systems;
// and plain nodes holding one light of the recorded kind.
#include "engine/editor/Node3DReader.h"
#include "engine/models3d/Mesh.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/render/Material.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Light.h"
#include "tests/engine/editor/ContentReaderTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace
{

using editortest::csdDocument;

// Feeds 3D records to their readers in two ways and inspects the nodes that result. Most tests
// load a whole layout, from the shared nodes3d.csd source or from a single element written in the
// test, and look at the finished tree. Where a node must have a state beforehand, or a record must
// hold a value of the test's choosing, the test builds the record itself and calls the reader
// directly. The models and scripts that the layouts name have to be in place before loading, which
// SetUp sees to.
class Node3DReaderTest : public editortest::ContentReaderFixture
{
protected:
  void SetUp() override
  {
    ContentReaderFixture::SetUp();
    // One skinned model is stored under two names: crate.c3t for the tests of colour, light and
    // opacity, arm.c3t for the test that runs its animation.
    copyFixture("models3d/skinned_arm.c3t", "models/crate.c3t");
    copyFixture("models3d/skinned_arm.c3t", "models/arm.c3t");
    copyFixture("particles/scripts/fire.pu", "scripts/fire.pu");
    copyFixture("particles/scripts/fire.material", "scripts/fire.material");
  }

  engine::Node* loadElement(const std::string& element) { return loadSource(csdDocument(element)); }

  // The record that the converter writes for one element, kept in the builder.
  const flatbuffers::Table* recordOf(const std::string& element, editor::NodeReaderProtocol* reader)
  {
    tinyxml2::XMLDocument document;
    document.Parse(element.c_str());
    // The builder is used again for each record, so a table returned by an earlier call must not
    // be read after this point.
    builder.Clear();
    builder.Finish(reader->buildCsbOptions(document.FirstChildElement(), &builder));
    return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
  }

  // A member and not a local of recordOf, because the returned table is only a view into this
  // buffer.
  flatbuffers::FlatBufferBuilder builder;
};

TEST_F(Node3DReaderTest, ANodeTakesItsThreeDimensionalPlacementAndCameraMask)
{
  engine::Node* root = loadSource(fixtureSource("nodes3d.csd"));
  ASSERT_NE(root, nullptr);
  engine::Node* pivot = childNamed(root, "pivot");
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->readPosition3D().x, 1.0f);
  EXPECT_EQ(pivot->readPosition3D().y, 2.0f);
  EXPECT_EQ(pivot->readPosition3D().z, 3.0f);
  EXPECT_EQ(pivot->readScaleX(), 2.0f);
  EXPECT_EQ(pivot->readScaleZ(), 2.0f);
  EXPECT_EQ(pivot->readCameraMask(), 4);
  EXPECT_EQ(pivot->readTag(), 1);
  EXPECT_EQ(pivot->readAnchor().x, 0.0f);
}

TEST_F(Node3DReaderTest, AbsentRotationAndCameraMaskAreWrittenAsZeroAndApplied)
{
  // A node turned and masked before the record is applied ends unturned, with mask 0.
  engine::Node* node = engine::Node::make();
  // Rotation and mask start away from zero; otherwise a reader that skipped the absent values
  // would pass as well.
  node->assignRotation3D(engine::Vector3F(10.0f, 20.0f, 30.0f));
  node->assignCameraMask(8, true);
  editor::Node3DReader* reader = editor::Node3DReader::singleton();
  reader->applyCsbOptions(
      node, recordOf(R"(<ObjectData Name="n"><Position3D X="1" Y="2" Z="3"/></ObjectData>)", reader));
  EXPECT_EQ(node->readPosition3D().z, 3.0f);
  EXPECT_EQ(node->readRotation3D().x, 0.0f);
  EXPECT_EQ(node->readRotation3D().y, 0.0f);
  EXPECT_EQ(node->readCameraMask(), 0);
  // With no scale element in the record the depth scale stays at 1.
  EXPECT_EQ(node->readScaleZ(), 1.0f);
  EXPECT_EQ(node->readAnchor().x, 0.0f);

  // A scale element without "Z" keeps the depth scale at 1 rather than flattening the node.
  reader->applyCsbOptions(node, recordOf(R"(<ObjectData><Scale3D X="2" Y="3"/></ObjectData>)", reader));
  EXPECT_EQ(node->readScaleY(), 3.0f);
  EXPECT_EQ(node->readScaleZ(), 1.0f);
}

TEST_F(Node3DReaderTest, ASpriteLoadsItsModelAndTakesColourLightMaskAndCulling)
{
  engine::Node* root = loadSource(fixtureSource("nodes3d.csd"));
  ASSERT_NE(root, nullptr);
  auto* crate = dynamic_cast<engine::Sprite3D*>(childNamed(root, "crate"));
  ASSERT_NE(crate, nullptr);
  // Without this check a sprite whose model failed to load would skip the mesh loop below and
  // pass.
  ASSERT_FALSE(crate->readMeshes().empty());
  EXPECT_EQ(crate->readLightMask(), 8u);
  EXPECT_EQ(crate->readColour().r, 200);
  EXPECT_EQ(crate->readColour().b, 50);
  EXPECT_EQ(crate->readRotation3D().y, 45.0f);
  for (engine::Mesh* mesh : crate->readMeshes())
  {
    // Culling is read from each mesh's material, since the sprite hands the setting on to its
    // meshes as render state overrides.
    const auto& overrides = mesh->readMaterial()->renderState().overrides;
    EXPECT_TRUE(overrides.cullingEnabled);
    EXPECT_EQ(overrides.cullSide, engine::backend::FaceCulling::Front);
  }
}

TEST_F(Node3DReaderTest, TheCommonOpacityOverridesTheColourAlphaUnlessItIsFull)
{
  struct Case
  {
    const char* alpha;
    const char* lightFlag;
    int opacity;
    std::uint32_t lightMask;
  };
  // The colour's own alpha is 64 throughout. Alpha 128 replaces it, while Alpha 255 counts as not
  // set and leaves 64. The flag number is a bit position: LIGHT3 gives 1 << 3 = 8 and LIGHT12, the
  // highest one accepted here, gives 1 << 12 = 4096. LIGHT13 falls back to mask 1, the same as
  // LIGHT0 or no flag.
  const Case cases[] = {{"128", "LIGHT3", 128, 8u},
                        {"255", "", 64, 1u},
                        {"255", "LIGHT0", 64, 1u},
                        {"255", "LIGHT13", 64, 1u},
                        {"255", "LIGHT12", 64, 4096u}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.alpha) + " " + c.lightFlag);
    // An empty flag leaves the attribute out altogether, so that case tests a missing LightFlag
    // and not an empty one.
    const std::string flag = *c.lightFlag != '\0' ? std::string(" LightFlag=\"") + c.lightFlag + "\"" : "";
    auto* sprite = dynamic_cast<engine::Sprite3D*>(
        loadElement(std::string(R"(<ObjectData Name="s" Alpha=")") + c.alpha + "\"" + flag +
                    R"( ctype="Sprite3DObjectData"><CColor A="64" R="255" G="255" B="255"/>
                    <FileData Type="Normal" Path="models/crate.c3t"/></ObjectData>)"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readOpacity(), c.opacity);
    EXPECT_EQ(sprite->readLightMask(), c.lightMask);
  }
}

TEST_F(Node3DReaderTest, ASpriteRunsItsModelsAnimationOnlyWhenAsked)
{
  struct Case
  {
    const char* attributes;
    const char* path;
    std::int64_t actions;
  };
  // Only the exact word "True" starts the animation; "true" does not. A missing model still gives
  // a sprite, but one with no animation to run.
  const Case cases[] = {{R"(RunAction3D="True")", "models/arm.c3t", 1},
                        {R"(RunAction3D="true")", "models/arm.c3t", 0},
                        {R"(RunAction3D="True")", "models/absent.c3t", 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.attributes) + " " + c.path);
    auto* sprite = dynamic_cast<engine::Sprite3D*>(loadElement(
        std::string(R"(<ObjectData Name="arm" )") + c.attributes +
        R"( ctype="Sprite3DObjectData"><FileData Type="Normal" Path=")" + c.path + R"("/></ObjectData>)"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readActionManager()->countForTarget(sprite), c.actions);
    // A running action keeps its target alive in the action manager, so it is halted before the
    // next case.
    sprite->haltAllActions();
  }
}

TEST_F(Node3DReaderTest, AParticleSystemIsStartedWithOrWithoutItsScript)
{
  engine::Node* root = loadSource(fixtureSource("nodes3d.csd"));
  ASSERT_NE(root, nullptr);
  auto* fire = dynamic_cast<engine::PSParticleSystem3D*>(childNamed(root, "fire"));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->readRunState(), engine::ParticleSystem3D::State::Running);
  EXPECT_FALSE(fire->readChildren().empty()); // the script's technique
  EXPECT_EQ(fire->readPosition3D().y, 1.0f);

  // A script that cannot be found still gives a started system, with the record's common
  // properties, such as its tag, applied.
  auto* empty = dynamic_cast<engine::PSParticleSystem3D*>(loadElement(
      R"(<ObjectData Name="none" Tag="6" ctype="Particle3DObjectData"><FileData Type="Normal" Path="scripts/absent.pu"/></ObjectData>)"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->readRunState(), engine::ParticleSystem3D::State::Running);
  EXPECT_EQ(empty->readTag(), 6);
  root->haltAllActions();
}

TEST_F(Node3DReaderTest, ALightNodeHoldsOneWhiteLightOfTheRecordedKind)
{
  engine::Node* root = loadSource(fixtureSource("nodes3d.csd"));
  ASSERT_NE(root, nullptr);
  engine::Node* lamp = childNamed(root, "lamp");
  ASSERT_NE(lamp, nullptr);
  // The lamp is a plain node that takes the name and the placement; the light itself is its only
  // child.
  EXPECT_EQ(dynamic_cast<engine::BaseLight*>(lamp), nullptr);
  EXPECT_EQ(lamp->readPosition3D().y, 10.0f);
  ASSERT_EQ(lamp->readChildren().size(), 1u);
  auto* spot = dynamic_cast<engine::SpotLight*>(lamp->readChildren()[0]);
  ASSERT_NE(spot, nullptr);
  // The angle is held in radians, here about pi / 6 or 30 degrees, so it is compared with a
  // tolerance.
  EXPECT_NEAR(spot->readOuterAngle(), 0.5236f, 1e-4f);
  EXPECT_EQ(spot->readInnerAngle(), 0.0f);
  EXPECT_EQ(spot->readRange(), 20.0f);
  EXPECT_EQ(spot->readIntensity(), 0.5f);
  EXPECT_EQ(spot->readLightFlag(), 4);
  EXPECT_TRUE(spot->isEnabled());
  EXPECT_EQ(spot->readColour().g, 255);

  struct Case
  {
    const char* attributes;
    std::int32_t kind; // -1: no light
    std::int32_t flag;
    float intensity;
    bool enabled;
  };
  // With no attributes the light is directional, enabled, of intensity 1 and flag 0. Type words
  // must match in full capitals, so "spot" falls back to directional, and Enable="true" reads as
  // off because only "True" means on. LIGHT1 gives 1 << 1 = 2, while the unknown LIGHT13 gives 0,
  // unlike a sprite's light mask, which falls back to 1.
  const Case cases[] = {
      {"", engine::BaseLight::Directional, 0, 1.0f, true},
      {R"(Type="POINT" Flag="LIGHT13")", engine::BaseLight::Point, 0, 1.0f, true},
      {R"(Type="AMBIENT" Enable="true" Intensity="2")", engine::BaseLight::Ambient, 0, 2.0f, false},
      {R"(Type="spot" Flag="LIGHT1")", engine::BaseLight::Directional, 2, 1.0f, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    engine::Node* node = loadElement(std::string(R"(<ObjectData Name="l" )") + c.attributes +
                                     R"( ctype="Light3DObjectData"/>)");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->readChildren().size(), 1u);
    auto* light = dynamic_cast<engine::BaseLight*>(node->readChildren()[0]);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->readLightKind(), c.kind);
    EXPECT_EQ(light->readLightFlag(), c.flag);
    EXPECT_EQ(light->readIntensity(), c.intensity);
    EXPECT_EQ(light->isEnabled(), c.enabled);
    if (auto* point = dynamic_cast<engine::PointLight*>(light))
    {
      // None of the cases gives a range, so a point light shows the default of 5.
      EXPECT_EQ(point->readRange(), 5.0f);
    }
  }
}

TEST_F(Node3DReaderTest, ARecordOfAnUnknownLightKindMakesAnEmptyNode)
{
  flatbuffers::FlatBufferBuilder records;
  tinyxml2::XMLDocument document;
  document.Parse(R"(<ObjectData Name="odd"/>)");
  // The common 3D part goes into the same builder as the light record, because an offset has
  // meaning only within its own buffer.
  auto node3d = editor::Node3DReader::singleton()->buildCsbOptions(document.FirstChildElement(), &records);
  // The record is put together by hand so that it can carry kind 7, for which the reader makes no
  // light.
  records.Finish(editor::makeCsbLight3DOptions(
      records, flatbuffers::Offset<editor::CsbNode3DOptions>(node3d.o), true, 7, 0, 1.0f, 5.0f, 30.0f));
  engine::Node* node = editor::Light3DReader::singleton()->createNodeWithFlatBuffers(
      flatbuffers::GetRoot<flatbuffers::Table>(records.GetBufferPointer()));
  ASSERT_NE(node, nullptr);
  // Only the light is left out; the node is still made and gets its common properties, as the name
  // shows.
  EXPECT_TRUE(node->readChildren().empty());
  EXPECT_EQ(node->readName(), "odd");
}

} // namespace
