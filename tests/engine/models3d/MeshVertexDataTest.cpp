// A mesh record turned into GPU buffers, its parts found by id, and the bindings that place each
// vertex element at its program's input.
#include "engine/models3d/MeshVertexData.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/render/Material.h"
#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/VertexLayout.h"
#include "tests/engine/models3d/MeshTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace engine;
namespace be = engine::backend;
using be::BufferRole;

class MeshVertexDataTest : public ::testing::Test
{
protected:
  DeferredReleasePool pool{"mesh vertex data test"};
  testsupport::ScopedRecordingDevice device;
};

TEST_F(MeshVertexDataTest, UploadsVerticesAndEachPartsIndices)
{
  MeshSourceData record = meshtest::positionNormalTexRecord(4);
  record.partIndices = {{0, 1, 2}, {1, 2, 3, 3, 2, 0}};
  record.partIds = {"a", "b"};
  MeshVertexData* data = MeshVertexData::make(record);
  EXPECT_EQ(data->readVertexStride(), 32);
  auto* vertices = static_cast<testsupport::RecordingBuffer*>(data->readVertexBuffer());
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->readRole(), BufferRole::Vertex);
  ASSERT_EQ(vertices->bytes.size(), 4u * 32u);
  EXPECT_EQ(std::memcmp(vertices->bytes.data(), record.vertexFloats.data(), 128), 0);

  ASSERT_EQ(data->readIndexDatas().size(), 2u);
  MeshIndexData* second = data->findIndexData("b");
  ASSERT_EQ(second, data->readIndexDatas()[1]);
  auto* indices = static_cast<testsupport::RecordingBuffer*>(second->readIndexBuffer());
  EXPECT_EQ(indices->readRole(), BufferRole::Index);
  ASSERT_EQ(indices->bytes.size(), 12u);
  EXPECT_EQ(std::memcmp(indices->bytes.data(), record.partIndices[1].data(), 12), 0);
  EXPECT_EQ(second->readVertexBuffer(), data->readVertexBuffer());
  EXPECT_EQ(second->readPrimitive(), be::PrimitiveKind::Triangle);
  EXPECT_EQ(data->findIndexData("B"), nullptr);
  EXPECT_EQ(data->findIndexData("bb"), nullptr);
  EXPECT_TRUE(data->hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_NORMAL));
  EXPECT_FALSE(data->hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_BLEND_WEIGHT));
}

TEST_F(MeshVertexDataTest, APartNamingAVertexTheBufferLacksGetsNoIndexBufferAndIsLogged)
{
  std::vector<std::string> refusals;
  engineutil::assignDataRefusalSink([&](const std::string& line) { refusals.push_back(line); });
  MeshSourceData record = meshtest::positionNormalTexRecord(4);
  record.partIndices = {{0, 1, 3}, {0, 1, 4}, {65535}};
  record.partIds = {"fits", "one past", "far past"};
  MeshVertexData* data = MeshVertexData::make(record);
  engineutil::assignDataRefusalSink(nullptr);

  ASSERT_EQ(data->readIndexDatas().size(), 3u);
  EXPECT_NE(data->findIndexData("fits")->readIndexBuffer(), nullptr);
  EXPECT_EQ(data->findIndexData("one past")->readIndexBuffer(), nullptr);
  EXPECT_EQ(data->findIndexData("far past")->readIndexBuffer(), nullptr);
  const std::vector<std::string> expected = {
      "MeshVertexData: part 'one past' names vertex 4 of 4; the part draws nothing",
      "MeshVertexData: part 'far past' names vertex 65535 of 4; the part draws nothing"};
  EXPECT_EQ(refusals, expected);
}

TEST_F(MeshVertexDataTest, FileBoxesAreUsedOnlyWhenEveryPartHasOne)
{
  MeshSourceData record = meshtest::positionNormalTexRecord(4);
  record.partIndices = {{0, 1}, {2}, {3}};
  Box3F fileBox;
  fileBox.minimum = Vector3F(-5, -5, -5);
  fileBox.maximum = Vector3F(5, 5, 5);

  record.partBoxes = {fileBox, fileBox, fileBox};
  MeshVertexData* withBoxes = MeshVertexData::make(record);
  for (MeshIndexData* part : withBoxes->readIndexDatas())
    EXPECT_EQ(part->readBox().maximum.x, 5.0f);

  record.partBoxes = {fileBox, fileBox};
  MeshVertexData* computed = MeshVertexData::make(record);
  const Box3F& first = computed->readIndexDatas()[0]->readBox();
  EXPECT_EQ(first.minimum.x, 0.0f);
  EXPECT_EQ(first.maximum.x, 1.0f);
  EXPECT_EQ(first.maximum.y, 2.0f);
  EXPECT_EQ(first.minimum.z, -1.0f);
  const Box3F& third = computed->readIndexDatas()[2]->readBox();
  EXPECT_EQ(third.minimum.x, 3.0f);
  EXPECT_EQ(third.maximum.x, 3.0f);
}

TEST_F(MeshVertexDataTest, PartsWithoutIdsGetTheEmptyIdAndTheFirstIsFound)
{
  MeshSourceData record = meshtest::positionNormalTexRecord(3);
  record.partIndices = {{0}, {1}, {2}};
  record.partIds = {"only"};
  MeshVertexData* data = MeshVertexData::make(record);
  EXPECT_EQ(data->readIndexDatas()[1]->readId(), "");
  EXPECT_EQ(data->readIndexDatas()[2]->readId(), "");
  EXPECT_EQ(data->findIndexData(""), data->readIndexDatas()[1]);
}

TEST_F(MeshVertexDataTest, WithoutAVertexBufferThePartsAreStillMade)
{
  device->failBuffersFrom = 0;
  MeshSourceData record = meshtest::positionNormalTexRecord(3);
  record.partIndices = {{0, 1, 2}};
  MeshVertexData* data = MeshVertexData::make(record);
  EXPECT_EQ(data->readVertexBuffer(), nullptr);
  ASSERT_EQ(data->readIndexDatas().size(), 1u);
  EXPECT_EQ(data->readIndexDatas()[0]->readVertexBuffer(), nullptr);
}

class VertexAttribBindingTest : public MeshVertexDataTest
{
protected:
  MeshIndexData* makePart(const MeshSourceData& record)
  {
    MeshVertexData* data = MeshVertexData::make(record);
    return data->readIndexDatas()[0];
  }
};

TEST_F(VertexAttribBindingTest, InputsTheProgramLacksStillCountInOffsetsAndStride)
{
  MeshSourceData record = meshtest::positionNormalTexRecord(3);
  record.partIndices = {{0, 1, 2}};
  MeshIndexData* part = makePart(record);
  be::ProgramState* state = meshtest::makeInputsState({"a_position", "a_texCoord"});
  Material* material = Material::make(state);
  Pass* pass = material->currentTechnique()->passAt(0);

  VertexAttribBinding* binding = VertexAttribBinding::make(part, pass);
  const auto& attributes = state->readVertexLayout()->readAttributes();
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes.at("a_position").offset, 0u);
  EXPECT_EQ(attributes.at("a_position").format, be::VertexFormat::Float3);
  EXPECT_EQ(attributes.at("a_texCoord").offset, 24u);
  EXPECT_EQ(attributes.at("a_texCoord").location, 1u);
  EXPECT_EQ(attributes.at("a_texCoord").format, be::VertexFormat::Float2);
  EXPECT_EQ(state->readVertexLayout()->readStride(), 32u);
  EXPECT_EQ(binding->readVertexLayout(), state->readVertexLayout());
  EXPECT_TRUE(binding->hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_TEX_COORD));
  EXPECT_FALSE(binding->hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_NORMAL));
  state->dropReference();
}

TEST_F(VertexAttribBindingTest, AnUnknownAttributeKindMatchesNoInputButKeepsItsBytes)
{
  MeshSourceData record = meshtest::positionNormalTexRecord(3);
  record.vertexAttribs[1].kind = -1;
  record.partIndices = {{0, 1, 2}};
  MeshIndexData* part = makePart(record);
  be::ProgramState* state = meshtest::makeInputsState({"a_position", "a_normal", "a_texCoord"});
  Material* material = Material::make(state);
  VertexAttribBinding::make(part, material->currentTechnique()->passAt(0));
  const auto& attributes = state->readVertexLayout()->readAttributes();
  EXPECT_EQ(attributes.count("a_normal"), 0u);
  EXPECT_EQ(attributes.at("a_texCoord").offset, 24u);
  EXPECT_EQ(state->readVertexLayout()->readStride(), 32u);
  state->dropReference();
}

TEST_F(VertexAttribBindingTest, BindingsAreSharedPerPartAndProgramStateAndLeaveTheRegistryWhenDestroyed)
{
  MeshSourceData record = meshtest::positionNormalTexRecord(3);
  record.partIndices = {{0, 1, 2}};
  MeshIndexData* part = makePart(record);
  be::ProgramState* state = meshtest::makeInputsState({"a_position"});
  be::ProgramState* other = state->duplicate();
  Material* material = Material::make(state);
  Material* otherMaterial = Material::make(other);
  Pass* pass = material->currentTechnique()->passAt(0);

  const std::size_t before = VertexAttribBinding::liveBindings().size();
  VertexAttribBinding* first = VertexAttribBinding::make(part, pass);
  EXPECT_EQ(VertexAttribBinding::make(part, pass), first);
  VertexAttribBinding* second = VertexAttribBinding::make(part, otherMaterial->currentTechnique()->passAt(0));
  EXPECT_NE(second, first);
  EXPECT_EQ(second->readProgramState(), other);
  ASSERT_EQ(VertexAttribBinding::liveBindings().size(), before + 2);

  first->addReference();
  pool.drain();
  EXPECT_EQ(VertexAttribBinding::liveBindings().size(), before + 1);
  EXPECT_EQ(VertexAttribBinding::liveBindings().back(), first);
  first->dropReference();
  EXPECT_EQ(VertexAttribBinding::liveBindings().size(), before);
  state->dropReference();
  other->dropReference();
}

} // namespace
