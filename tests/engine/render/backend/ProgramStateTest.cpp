// Uniform writes and texture bindings of a program state.
#include "engine/render/backend/ProgramState.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace engine::backend;
using testsupport::RecordingProgram;

// Fixture that owns one reference to a recording program with known block sizes and uniform
// offsets. A state built from it adds a reference of its own, which is what the count of 3 in the
// duplicate test relies on.
class ProgramStateTest : public ::testing::Test
{
protected:
  ProgramStateTest() : program(new RecordingProgram("v", "f"))
  {
    // Both blocks hold 64 bytes, so the uniform declared at offset 60 has room for exactly one
    // float before the end.
    program->vertexBlockSize = 64;
    program->fragmentBlockSize = 64;
    // The two numbers after the name are the vertex and the fragment offset, with -1 for a stage
    // that lacks the uniform. The next number is the size in the block: two widened vectors take 2
    // * 16 = 32 bytes, three widened matrix columns 48. The texture has size 0 because it takes a
    // location, here 3, and no block space.
    program->declareUniform("u_fragOnly", -1, 8, 4);
    program->declareUniform("u_both", 4, 16, 4);
    program->declareUniform("u_vec3s", 0, -1, 32, true, 2);
    program->declareUniform("u_mat3", -1, 0, 48, true, 1, true);
    program->declareUniform("u_nearEnd", 60, -1, 4);
    program->declareUniform("u_texture", -1, 3, 0);
  }
  // The program is reference counted, so the fixture gives up its share instead of deleting it.
  // States local to a test body are gone by then.
  ~ProgramStateTest() override { program->dropReference(); }

  // The position is in bytes but the count is in floats. Nothing checks the range, so at + 4 * n
  // must stay within the block.
  static std::vector<float> floatsOf(const std::vector<unsigned char>& block, std::size_t at, std::size_t n)
  {
    std::vector<float> values(n);
    std::memcpy(values.data(), block.data() + at, n * 4);
    return values;
  }

  RecordingProgram* program;
};

TEST_F(ProgramStateTest, ValuesGoToTheBlocksOfTheirStagesAtTheirOffsets)
{
  ProgramState state(program);
  const float one = 1.5f;
  const float two = 2.5f;
  state.storeUniformValue(state.locateUniform("u_fragOnly"), &one, 4);
  state.storeUniformValue(state.locateUniform("u_both"), &two, 4);
  // A name the program lacks writes nothing anywhere.
  state.storeUniformValue(state.locateUniform("u_missing"), &one, 4);
  // Comparing whole blocks, not just the written floats, also catches a stray write, such as one
  // from the missing name or from a value sent to the wrong stage.
  std::vector<unsigned char> vertexExpected(64, 0);
  std::vector<unsigned char> fragmentExpected(64, 0);
  std::memcpy(vertexExpected.data() + 4, &two, 4);
  std::memcpy(fragmentExpected.data() + 8, &one, 4);
  std::memcpy(fragmentExpected.data() + 16, &two, 4);
  EXPECT_EQ(state.readVertexUniformBlock(), vertexExpected);
  EXPECT_EQ(state.readFragmentUniformBlock(), fragmentExpected);
}

TEST_F(ProgramStateTest, ThreeComponentValuesAreWidenedToFour)
{
  ProgramState state(program);
  const float vectors[6] = {1, 2, 3, 4, 5, 6};
  // The caller passes 24 tightly packed bytes, and the block receives 32, with a zero after each
  // group of three.
  state.storeUniformValue(state.locateUniform("u_vec3s"), vectors, sizeof vectors);
  EXPECT_EQ(floatsOf(state.readVertexUniformBlock(), 0, 8), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0}));

  const float matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  state.storeUniformValue(state.locateUniform("u_mat3"), matrix, sizeof matrix);
  EXPECT_EQ(floatsOf(state.readFragmentUniformBlock(), 0, 12),
            (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}));

  // Fewer bytes than the layout covers leave the rest of the widened area zero.
  ProgramState shortState(program);
  // 12 bytes cover the first of the two vectors, so the second one must read as zeros.
  const float three[3] = {7, 8, 9};
  shortState.storeUniformValue(shortState.locateUniform("u_vec3s"), three, sizeof three);
  EXPECT_EQ(floatsOf(shortState.readVertexUniformBlock(), 0, 8),
            (std::vector<float>{7, 8, 9, 0, 0, 0, 0, 0}));
}

TEST_F(ProgramStateTest, WritesPastTheBlockAreRefusedAndLogged)
{
  ProgramState state(program);
  const float values[4] = {1, 2, 3, 4};
  ::testing::internal::CaptureStdout();
  // 16 bytes from offset 60 would end at 76, past the 64 of the block. The write is refused as a
  // whole: even the first float, which would fit, is not stored, so 64 zero bytes remain.
  state.storeUniformValue(state.locateUniform("u_nearEnd"), values, sizeof values);
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("outside"), std::string::npos) << output;
  EXPECT_EQ(std::count(state.readVertexUniformBlock().begin(), state.readVertexUniformBlock().end(), 0), 64);
  // Exactly filling the block's end is accepted.
  state.storeUniformValue(state.locateUniform("u_nearEnd"), values, 4);
  EXPECT_EQ(floatsOf(state.readVertexUniformBlock(), 60, 1)[0], 1.0f);
}

TEST_F(ProgramStateTest, RebindingATextureReplacesItAndReleasesTheOld)
{
  testsupport::ScopedRecordingDevice device;
  // A new texture starts with one reference, held by the test until the drops at the end.
  TextureBackend* first = device->makeTexture(TextureSetup{});
  TextureBackend* second = device->makeTexture(TextureSetup{});
  {
    // The inner scope ends the state's life early, so the release of the texture still bound can
    // be seen in the count after it.
    ProgramState state(program);
    const UniformPlace place = state.locateUniform("u_texture");
    state.bindTextureAt(place, 0, first);
    EXPECT_EQ(first->readReferenceCount(), 2u);
    // The same place is bound again with another slot. Texture and slot must both be replaced, not
    // appended to the lists kept for location 3.
    state.bindTextureAt(place, 1, second);
    EXPECT_EQ(first->readReferenceCount(), 1u);
    EXPECT_EQ(second->readReferenceCount(), 2u);
    ASSERT_EQ(state.readFragmentTextures().count(3), 1u);
    EXPECT_EQ(state.readFragmentTextures().at(3).textures, std::vector<TextureBackend*>{second});
    EXPECT_EQ(state.readFragmentTextures().at(3).slots, std::vector<std::int32_t>{1});
    EXPECT_TRUE(state.readVertexTextures().empty());
  }
  EXPECT_EQ(second->readReferenceCount(), 1u);
  first->dropReference();
  second->dropReference();
}

TEST_F(ProgramStateTest, ADuplicateHasItsOwnBlocksButSharesTheLayout)
{
  ProgramState state(program);
  const float value = 3.0f;
  state.storeUniformValue(state.locateUniform("u_both"), &value, 4);
  ProgramState* copy = state.duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->readVertexUniformBlock(), state.readVertexUniformBlock());
  const float other = 9.0f;
  copy->storeUniformValue(copy->locateUniform("u_both"), &other, 4);
  EXPECT_EQ(floatsOf(state.readVertexUniformBlock(), 4, 1)[0], 3.0f);
  EXPECT_EQ(copy->readVertexLayout().get(), state.readVertexLayout().get());
  // One reference belongs to the fixture, one to the state and one to its duplicate.
  EXPECT_EQ(program->readReferenceCount(), 3u);
  // The caller owns the duplicate and has to drop it, or the program would keep a reference too
  // many.
  copy->dropReference();
}

TEST(VertexLayout, AnAbsentLocationIsIgnoredAndARedefinitionReplaces)
{
  VertexLayout layout;
  // The cast turns -1 into the largest 64-bit value, which is how a location missing from the
  // program reaches the layout.
  layout.defineAttribute("a_color", static_cast<std::uint64_t>(-1), VertexFormat::UByte4, 12, true);
  EXPECT_TRUE(layout.readAttributes().empty());
  layout.defineAttribute("a_position", 0, VertexFormat::Float2, 0, false);
  // Format, location and offset all differ from the first definition, so a partial replacement
  // would show.
  layout.defineAttribute("a_position", 3, VertexFormat::Float3, 4, false);
  ASSERT_EQ(layout.readAttributes().size(), 1u);
  const VertexAttribute& attribute = layout.readAttributes().at("a_position");
  EXPECT_EQ(attribute.format, VertexFormat::Float3);
  EXPECT_EQ(attribute.location, 3u);
  EXPECT_EQ(attribute.offset, 4u);
}

} // namespace
