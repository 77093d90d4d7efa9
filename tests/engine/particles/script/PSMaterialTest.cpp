// Material files: what a pass, a texture unit and their properties set, which of two materials of
// one name stays, files translated once, and the walk of a material folder.
#include "engine/particles/script/PSMaterial.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/support/ScopedFileService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using engine::PSMaterial;
using engine::PSMaterialStore;
using engine::backend::BlendFactor;

// Writes small material files into a temporary folder, loads them through a PSMaterialStore and
// checks the fields of the material that findMaterial returns. Property tests go through loadPass,
// which wraps the given lines in one technique and one pass of a material named "m"; the tables
// give each case its own store and its own file. Both are needed, because a store keeps the first
// material of a name and a file already translated is not translated again, even for another
// store. The remaining tests cover those two rules, the folder walk and the reference counts.
class PSMaterialFiles : public ::testing::Test
{
protected:
  testsupport::ScopedFileService fileService;

  // Loads one material "m" whose single pass holds the given lines.
  const PSMaterial* loadPass(PSMaterialStore& store, const std::string& passLines)
  {
    // The counter gives each call a new file name. Reusing a path within a test would make the
    // load succeed without translating anything, and a fresh store would then find no "m".
    const std::string path =
        folder.writeFile("pass" + std::to_string(files++) + ".material",
                         "material m\n{\n technique\n {\n  pass\n  {\n" + passLines + "  }\n }\n}\n");
    EXPECT_TRUE(store.loadMaterialsFromFile(path));
    return store.findMaterial("m");
  }

  engine::DeferredReleasePool pool{"material test"};
  testsupport::TempFolder folder{"materials"};
  int files = 0;
};

TEST_F(PSMaterialFiles, ANewMaterialHasTheDocumentedStart)
{
  PSMaterialStore store;
  const PSMaterial* material = loadPass(store, "");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name, "m");
  // The name holds because this is the first loadPass of the test, with the counter still at 0.
  EXPECT_EQ(material->fileName, folder.path("pass0.material"));
  EXPECT_TRUE(material->lighting);
  EXPECT_EQ(material->ambientColour.x, 1.0f);
  EXPECT_EQ(material->diffuseColour.w, 1.0f);
  EXPECT_EQ(material->specularColour.x, 0.0f);
  // One and Zero keep the incoming colour and drop what is already there, so an unblended material
  // is the start that the later blend cases change.
  EXPECT_EQ(material->blend, (engine::BlendFactors{BlendFactor::One, BlendFactor::Zero}));
  EXPECT_TRUE(material->depthCheck);
  EXPECT_TRUE(material->depthWrite);
  EXPECT_EQ(material->textureFileName, "");
  EXPECT_EQ(material->textureAddressMode, PSMaterial::addressClamp);
}

TEST_F(PSMaterialFiles, SceneBlendSetsTheFactorsItsWordsName)
{
  // A single word sets both factors. After a blend word such as alpha_blend, a second word
  // replaces only the destination, so "alpha_blend one" gives SourceAlpha and One. The word "one"
  // in first place leaves the source as an earlier line set it: alpha_blend followed by "one zero"
  // keeps SourceAlpha. With three words, "add zero one" ends up the same as add alone. Unknown or
  // absent words change nothing.
  const struct
  {
    const char* lines;
    BlendFactor source;
    BlendFactor destination;
  } cases[] = {
      {"scene_blend add\n", BlendFactor::One, BlendFactor::One},
      {"scene_blend alpha_blend\n", BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha},
      {"scene_blend colour_blend\n", BlendFactor::SourceColour, BlendFactor::OneMinusSourceColour},
      {"scene_blend modulate\n", BlendFactor::DestinationColour, BlendFactor::Zero},
      {"scene_blend add\nscene_blend replace\n", BlendFactor::One, BlendFactor::Zero},
      {"scene_blend src_colour zero\n", BlendFactor::SourceColour, BlendFactor::Zero},
      {"scene_blend dest_colour src_colour\n", BlendFactor::DestinationColour, BlendFactor::SourceColour},
      {"scene_blend alpha_blend\nscene_blend one zero\n", BlendFactor::SourceAlpha, BlendFactor::Zero},
      {"scene_blend alpha_blend one\n", BlendFactor::SourceAlpha, BlendFactor::One},
      {"scene_blend add zero one\n", BlendFactor::One, BlendFactor::One},
      {"scene_blend add dest_colour\n", BlendFactor::One, BlendFactor::DestinationColour},
      {"scene_blend bogus\n", BlendFactor::One, BlendFactor::Zero},
      {"scene_blend\n", BlendFactor::One, BlendFactor::Zero},
  };
  for (const auto& c : cases)
  {
    // All cases use the name "m", and the first material of a name stays, so a shared store would
    // keep returning the first case's material.
    PSMaterialStore store;
    const PSMaterial* material = loadPass(store, c.lines);
    ASSERT_NE(material, nullptr) << c.lines;
    EXPECT_EQ(material->blend, (engine::BlendFactors{c.source, c.destination})) << c.lines;
  }
}

TEST_F(PSMaterialFiles, PassPropertiesSetColoursLightingAndDepth)
{
  // Colours other than specular need all four numbers: "ambient 0.5 0.5 0.5" leaves the start
  // value of 1. "lighting false" leaves lighting on, since false is not its word for off. A
  // texture named directly in the pass, outside a texture unit, is not taken, and the unknown
  // address mode "wrap" leaves clamping in place.
  const struct
  {
    const char* lines;
    std::function<void(const PSMaterial&)> expect;
  } cases[] = {
      {"specular 1 0 0 1 30\n",
       [](const PSMaterial& m)
       {
         EXPECT_EQ(m.specularColour.x, 1.0f);
         EXPECT_EQ(m.specularColour.w, 1.0f);
         // The fifth number is the shininess, after the four of the colour. The later case with
         // seven numbers shows that any beyond the fifth are ignored.
         EXPECT_EQ(m.shininess, 30.0f);
       }},
      {"specular 0.5 0.5 0.5 0.5 8\nspecular 1 x 0\n",
       [](const PSMaterial& m)
       {
         // A short specular line still rewrites everything: the unreadable "x" and the missing
         // fourth number become 0, and the shininess drops from 8 to 0 instead of keeping the
         // earlier line's value.
         EXPECT_EQ(m.specularColour.x, 1.0f);
         EXPECT_EQ(m.specularColour.y, 0.0f);
         EXPECT_EQ(m.specularColour.w, 0.0f);
         EXPECT_EQ(m.shininess, 0.0f);
       }},
      {"specular 0 0 0 0 5 6 7\n", [](const PSMaterial& m) { EXPECT_EQ(m.shininess, 5.0f); }},
      {"ambient 0.5 0.5 0.5\n", [](const PSMaterial& m) { EXPECT_EQ(m.ambientColour.x, 1.0f); }},
      {"ambient 0.1 0.2 0.3 0.4\n",
       [](const PSMaterial& m)
       {
         EXPECT_FLOAT_EQ(m.ambientColour.x, 0.1f);
         EXPECT_FLOAT_EQ(m.ambientColour.w, 0.4f);
       }},
      {"diffuse 0 0.5 0 1\n", [](const PSMaterial& m) { EXPECT_EQ(m.diffuseColour.y, 0.5f); }},
      {"emissive 0 0 0.25 1\n", [](const PSMaterial& m) { EXPECT_EQ(m.emissiveColour.z, 0.25f); }},
      {"lighting off\n", [](const PSMaterial& m) { EXPECT_FALSE(m.lighting); }},
      {"lighting false\n", [](const PSMaterial& m) { EXPECT_TRUE(m.lighting); }},
      {"lighting off\nlighting on\n", [](const PSMaterial& m) { EXPECT_TRUE(m.lighting); }},
      {"depth_check off\ndepth_write off\n",
       [](const PSMaterial& m)
       {
         EXPECT_FALSE(m.depthCheck);
         EXPECT_FALSE(m.depthWrite);
       }},
      {"depth_write off on\n", [](const PSMaterial& m) { EXPECT_TRUE(m.depthWrite); }},
      {"texture_unit\n{\n texture fire.png other.png\n tex_address_mode repeat\n}\n",
       [](const PSMaterial& m)
       {
         // Only the first word after "texture" is the file name; the second is ignored.
         EXPECT_EQ(m.textureFileName, "fire.png");
         EXPECT_EQ(m.textureAddressMode, PSMaterial::addressRepeat);
       }},
      {"texture_unit\n{\n tex_address_mode mirror\n}\n",
       [](const PSMaterial& m) { EXPECT_EQ(m.textureAddressMode, PSMaterial::addressMirror); }},
      {"texture_unit\n{\n tex_address_mode wrap\n}\n",
       [](const PSMaterial& m) { EXPECT_EQ(m.textureAddressMode, PSMaterial::addressClamp); }},
      {"texture fire.png\n", [](const PSMaterial& m) { EXPECT_EQ(m.textureFileName, ""); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.lines);
    PSMaterialStore store;
    const PSMaterial* material = loadPass(store, c.lines);
    ASSERT_NE(material, nullptr);
    c.expect(*material);
  }
}

TEST_F(PSMaterialFiles, TheLaterPassTextureWinsWithinAMaterial)
{
  PSMaterialStore store;
  // Both techniques write into the same material, so the texture read last replaces the first. The
  // third pass sits directly under the material and would turn lighting off if it were read.
  const std::string path =
      folder.writeFile("two.material", "material two\n{\n"
                                       " technique\n {\n  pass\n  {\n   texture_unit\n   {\n"
                                       "    texture first.png\n   }\n  }\n }\n"
                                       " technique\n {\n  pass\n  {\n   texture_unit\n   {\n"
                                       "    texture second.png\n   }\n  }\n }\n"
                                       " pass\n {\n  lighting off\n }\n"
                                       "}\n");
  ASSERT_TRUE(store.loadMaterialsFromFile(path));
  const PSMaterial* material = store.findMaterial("two");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->textureFileName, "second.png");
  EXPECT_TRUE(material->lighting) << "a pass outside a technique is not read";
}

TEST_F(PSMaterialFiles, TheFirstMaterialOfANameStays)
{
  PSMaterialStore store;
  const std::string a = folder.writeFile("a.material", "material fire\n{\n technique\n {\n  pass\n  {\n"
                                                       "   lighting off\n  }\n }\n}\n"
                                                       "material\n{\n}\n");
  // Of this file only "smoke" is new to the store. The line "x 1" is a property rather than an
  // object and makes no material.
  const std::string b = folder.writeFile("b.material", "material fire\n{\n}\nmaterial\n{\n}\n"
                                                       "x 1\n"
                                                       "other smoke\n{\n}\n");
  ASSERT_TRUE(store.loadMaterialsFromFile(a));
  // The load succeeds even though two of the file's materials are dropped because their names are
  // already held.
  ASSERT_TRUE(store.loadMaterialsFromFile(b));
  EXPECT_EQ(store.readMaterialCount(), 3u) << "fire, the unnamed one and smoke";
  ASSERT_NE(store.findMaterial("fire"), nullptr);
  // The fire in the second file has no body and would have lighting on, the start value, so a
  // false here can only come from the first file.
  EXPECT_FALSE(store.findMaterial("fire")->lighting) << "the first fire stays";
  EXPECT_EQ(store.findMaterial("fire")->fileName, a);
  ASSERT_NE(store.findMaterial(""), nullptr);
  EXPECT_EQ(store.findMaterial("")->fileName, a);
  EXPECT_NE(store.findMaterial("smoke"), nullptr) << "any top-level object of a material file is a material";
}

TEST_F(PSMaterialFiles, AFileIsTranslatedOnce)
{
  const std::string path = folder.writeFile("once.material", "material once\n{\n}\n");
  PSMaterialStore first;
  ASSERT_TRUE(first.loadMaterialsFromFile(path));
  EXPECT_EQ(first.readMaterialCount(), 1u);

  PSMaterialStore second;
  // Which files were translated is remembered beyond a single store. A true result therefore does
  // not mean that this store holds the file's materials, as the count below shows.
  EXPECT_TRUE(second.loadMaterialsFromFile(path)) << "the file is known";
  EXPECT_EQ(second.readMaterialCount(), 0u) << "but not translated again";

  EXPECT_FALSE(second.loadMaterialsFromFile(folder.path("missing.material")));
  // A file with nothing but a comment counts as a failed load, just like a missing one.
  EXPECT_FALSE(second.loadMaterialsFromFile(folder.writeFile("empty.material", "// nothing\n")));
}

TEST_F(PSMaterialFiles, AFolderWalkLoadsMaterialFilesInSubfolders)
{
  folder.writeFile("materials/a.material", "material walk_a\n{\n}\n");
  // The extension is matched without regard to case and at any depth, but it has to match whole:
  // ".materials" below is passed over.
  folder.writeFile("materials/deep/er/b.MATERIAL", "material walk_b\n{\n}\n");
  folder.writeFile("materials/c.materials", "material walk_c\n{\n}\n");
  folder.writeFile("materials/d.txt", "material walk_d\n{\n}\n");
  // A folder whose name ends in the extension must not be taken for a material file.
  folder.makeFolder("materials/e.material");

  PSMaterialStore store;
  // The walk answers false here although it loads two materials, so the lookups and the count
  // below are what show its effect.
  EXPECT_FALSE(store.loadMaterialsFromFolder(folder.path("materials")));
  EXPECT_NE(store.findMaterial("walk_a"), nullptr);
  EXPECT_NE(store.findMaterial("walk_b"), nullptr);
  EXPECT_EQ(store.findMaterial("walk_c"), nullptr);
  EXPECT_EQ(store.findMaterial("walk_d"), nullptr);
  EXPECT_EQ(store.readMaterialCount(), 2u);

  PSMaterialStore again;
  again.loadMaterialsFromFolder(folder.path("materials"));
  EXPECT_EQ(again.readMaterialCount(), 0u) << "a walked folder's files are not translated twice";
  again.loadMaterialsFromFolder(folder.path("no such folder"));
  EXPECT_EQ(again.readMaterialCount(), 0u);
}

TEST_F(PSMaterialFiles, TheStoreHoldsOneReferencePerMaterial)
{
  PSMaterial* kept = nullptr;
  {
    PSMaterialStore store;
    // A new material starts with one reference, which belongs to this test until it is dropped
    // below.
    auto* material = new PSMaterial();
    material->name = "held";
    store.addMaterial(material);
    store.addMaterial(material);
    // One reference is the test's and one the store's; the second addMaterial of the same object
    // added none.
    EXPECT_EQ(material->readReferenceCount(), 2u);
    auto* twin = new PSMaterial();
    twin->name = "held";
    store.addMaterial(twin);
    EXPECT_EQ(twin->readReferenceCount(), 1u) << "a name already held is not added";
    EXPECT_EQ(store.findMaterial("held"), material);
    // The store never took the twin, so the test's reference is the only one and dropping it ends
    // the twin.
    twin->dropReference();
    kept = material;
    // This reference is taken before the other is dropped, so the count goes 2, 3, 2. When the
    // store leaves scope it falls to 1, and the object is still there to be read after the block.
    kept->addReference();
    material->dropReference();
  }
  EXPECT_EQ(kept->readReferenceCount(), 1u) << "the store released its reference";
  kept->dropReference();
}

} // namespace
