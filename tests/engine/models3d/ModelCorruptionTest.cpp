// Damaged model files: every reader refuses them with a log line or reads them into consistent
// records; nothing crashes, hangs or allocates without bound (the sanitizers watch).
#include "engine/models3d/Animation3D.h"
#include "engine/models3d/Bundle3D.h"
#include "engine/models3d/Skeleton3D.h"
#include "tests/engine/models3d/C3bWriter.h"
#include "tests/engine/models3d/ModelTestRig.h"

#include <algorithm>
#include <random>

namespace
{

using engine::Bundle3D;

class ModelCorruption : public modeltest::ModelTestRig
{
protected:
  // Opens the bytes as a model file of that extension and runs every section read. Returns whether
  // the open succeeded. A refused open or a failed mesh, material or node read must leave a log line.
  bool readEverything(const std::string& bytes, const std::string& extension)
  {
    refusals.clear();
    const std::string path = folder.writeFile("damaged" + extension, bytes);
    Bundle3D* loader = Bundle3D::make();
    const bool opened = loader->openFile(path);
    if (!opened)
    {
      EXPECT_FALSE(bytes.size() > 0 && refusals.empty()) << "open refused without a log line";
      Bundle3D::destroy(loader);
      return false;
    }
    engine::MeshSourceDatas meshes;
    engine::MaterialSourceDatas materials;
    engine::NodeDatas nodes;
    engine::SkinSourceData skin;
    engine::AnimationSourceData animation;
    const bool meshesRead = loader->readMeshes(meshes);
    const bool materialsRead = loader->readMaterials(materials);
    const bool nodesRead = loader->readNodes(nodes);
    loader->readSkin("", skin);
    loader->readAnimation("", animation);
    loader->readAnimation("wave", animation);
    if (!meshesRead || !materialsRead || !nodesRead)
    {
      EXPECT_FALSE(refusals.empty()) << "a read failed without a log line";
    }
    for (const auto& mesh : meshes.meshes)
    {
      EXPECT_EQ(mesh->partIndices.size(), mesh->partBoxes.size());
      mesh->computePartBox(mesh->readStride(),
                           mesh->partIndices.empty() ? std::vector<std::uint16_t>{} : mesh->partIndices[0]);
    }
    for (const auto& node : nodes.nodes)
    {
      EXPECT_NE(node, nullptr);
    }
    // What was read can be built into a skeleton.
    engine::Skeleton3D::make(nodes.skeletonRoots)->refreshBoneMatrices();
    Bundle3D::destroy(loader);
    return true;
  }

  std::mt19937 random{20261215};
};

// Byte-level damage: bit flips, and 32-bit words set to 0, -1 or the largest signed value.
std::string mutateBinary(std::string bytes, std::mt19937& random)
{
  if (bytes.empty())
  {
    return bytes;
  }
  std::uniform_int_distribution<std::size_t> where(0, bytes.size() - 1);
  const int kind = static_cast<int>(random() % 4);
  if (kind == 0)
  {
    for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
    {
      bytes[where(random)] ^= static_cast<char>(1u << (random() % 8));
    }
    return bytes;
  }
  static const std::uint32_t words[3] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu};
  const std::uint32_t word = words[kind - 1];
  const std::size_t at = where(random);
  for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
  {
    bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// Text damage: a character replaced by a JSON token, a span dropped, or a value nested deeply.
std::string mutateText(std::string text, std::mt19937& random)
{
  static const char* const tokens[] = {"[",          "]",           "{",   "}",    "\"",   ",",
                                       ":",          "0",           "-1",  "1e40", "null", "true",
                                       "4294967295", "-2147483649", "0.5", "\"x\""};
  std::uniform_int_distribution<std::size_t> where(0, text.size() - 1);
  const std::size_t at = where(random);
  switch (random() % 3)
  {
  case 0:
    return text.replace(at, 1, tokens[random() % std::size(tokens)]);
  case 1:
    return text.erase(at, 1 + random() % 16);
  default:
    return text.insert(at, std::string(2000, '['));
  }
}

TEST_F(ModelCorruption, BinaryModelsCutAtEveryLength)
{
  for (std::uint8_t minor : {2, 6})
  {
    SCOPED_TRACE(static_cast<int>(minor));
    const std::string whole = modeltest::c3bSkinnedModel(minor);
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
      readEverything(whole.substr(0, length), ".c3b");
    }
  }
}

TEST_F(ModelCorruption, BinaryModelsWithDamagedBytes)
{
  for (std::uint8_t minor = 1; minor <= 7; ++minor)
  {
    SCOPED_TRACE(static_cast<int>(minor));
    const std::string whole = modeltest::c3bSkinnedModel(minor);
    for (int i = 0; i < 120; ++i)
    {
      readEverything(mutateBinary(whole, random), ".c3b");
    }
  }
}

TEST_F(ModelCorruption, TextModelsCutAndDamaged)
{
  for (const char* name : {"skinned_arm.c3t", "legacy_skin.c3t"})
  {
    SCOPED_TRACE(name);
    const std::string whole = testsupport::readFile(fixture(name));
    ASSERT_FALSE(whole.empty());
    for (std::size_t length = 0; length < whole.size(); length += 7)
    {
      EXPECT_FALSE(readEverything(whole.substr(0, length), ".c3t"));
    }
    for (int i = 0; i < 400; ++i)
    {
      readEverything(mutateText(whole, random), ".c3t");
    }
  }
}

TEST_F(ModelCorruption, ObjModelsCutAndDamaged)
{
  folder.writeFile("two_shapes.mtl", testsupport::readFile(fixture("two_shapes.mtl")));
  const std::string whole = testsupport::readFile(fixture("two_shapes.obj"));
  engine::MeshSourceDatas meshes;
  engine::MaterialSourceDatas materials;
  engine::NodeDatas nodes;
  auto importBytes = [&](const std::string& bytes)
  {
    const std::string path = folder.writeFile("damaged.obj", bytes);
    if (Bundle3D::importObj(meshes, materials, nodes, path, nullptr))
    {
      for (const auto& mesh : meshes.meshes)
      {
        for (const auto& part : mesh->partIndices)
        {
          for (std::uint16_t index : part)
          {
            EXPECT_LT(static_cast<std::size_t>(index) * mesh->readStride() / 4, mesh->vertexFloats.size());
          }
        }
      }
    }
  };
  for (std::size_t length = 0; length < whole.size(); ++length)
  {
    importBytes(whole.substr(0, length));
  }
  for (int i = 0; i < 400; ++i)
  {
    importBytes(mutateText(whole, random));
  }
}

TEST_F(ModelCorruption, DeeplyNestedNodesAreRefusedNotFollowed)
{
  // Text: a chain of 5000 nested children.
  std::string nested = R"({"version": "0.7", "nodes": [)";
  for (int i = 0; i < 5000; ++i)
  {
    nested += R"({"id": "n", "children": [)";
  }
  nested += std::string("{}");
  for (int i = 0; i < 5000; ++i)
  {
    nested += "]}";
  }
  nested += "]}";
  auto refusedAsNested = [this]
  {
    return std::any_of(refusals.begin(), refusals.end(),
                       [](const std::string& line)
                       { return line.find("nested deeper") != std::string::npos; });
  };
  ASSERT_TRUE(readEverything(nested, ".c3t"));
  EXPECT_TRUE(refusedAsNested());

  // Binary: the same chain as node records.
  modeltest::C3bBytes chain;
  chain.u32(1);
  for (int i = 0; i < 5000; ++i)
  {
    chain.text("n").u8(0).matrix(engine::Matrix4F()).u32(0).u32(1);
  }
  chain.text("leaf").u8(0).matrix(engine::Matrix4F()).u32(0).u32(0);
  ASSERT_TRUE(readEverything(modeltest::c3bFile(0, 7, {{"nodes", 2, chain.bytes}}), ".c3b"));
  EXPECT_TRUE(refusedAsNested());
}

TEST_F(ModelCorruption, DamagedAnimationsBuildNoCurvesFromGarbage)
{
  const std::string whole = modeltest::c3bSkinnedModel(6);
  for (int i = 0; i < 300; ++i)
  {
    const std::string path =
        folder.writeFile("anim" + std::to_string(i) + ".c3b", mutateBinary(whole, random));
    if (engine::Animation3D* animation = engine::Animation3D::make(path, ""))
    {
      for (const auto& [name, curves] : animation->readAllBoneCurves())
      {
        float out[4];
        if (curves->translation != nullptr)
        {
          curves->translation->evaluate(0.5f, out, engine::CurveEvaluation::Linear);
        }
        if (curves->rotation != nullptr)
        {
          curves->rotation->evaluate(0.5f, out, engine::CurveEvaluation::Spherical);
        }
      }
    }
  }
}

} // namespace
