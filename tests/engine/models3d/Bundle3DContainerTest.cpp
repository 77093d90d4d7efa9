/*
 * Opens model files through Bundle3D and checks the container layer: which extensions it takes,
 * which headers and versions it accepts, and how sections are found. Each test writes its input
 * into the rig's folder, hands the path to openFile and then questions the loader. A refusal shows
 * as a false or null result, and several tests also look for a line in the rig's refusals list. A
 * loader answers from memory for the path it has open, so tests that rewrite a file under one name
 * use a fresh loader or call clear() in between.
 */
#include "engine/models3d/Bundle3D.h"
#include "tests/engine/models3d/C3bWriter.h"
#include "tests/engine/models3d/ModelTestRig.h"

#include <filesystem>

namespace
{

using engine::Bundle3D;
using modeltest::C3bBytes;
using modeltest::c3bFile;

// GoogleTest builds a new fixture object for each test, so each starts with its own unopened
// loader. What make() returns goes back through destroy(), here and for the extra loaders the
// tests create themselves.
class Bundle3DContainer : public modeltest::ModelTestRig
{
protected:
  ~Bundle3DContainer() override { Bundle3D::destroy(loader); }
  Bundle3D* loader = Bundle3D::make();
};

TEST_F(Bundle3DContainer, OpensEachFormByItsExtensionInAnyCase)
{
  const std::string text = testsupport::readFile(fixture("skinned_arm.c3t"));
  const std::string binary = modeltest::c3bSkinnedModel(6);
  struct Case
  {
    const char* name;
    std::string content;
    bool opens;
    bool binary;
    const char* version;
  };
  // The last two rows hold content that opens under another name, so only the extension can cause
  // their refusal: text that opens as .c3t is refused as .dae, and binary content is refused
  // without an extension.
  const Case cases[] = {
      {"model.c3t", text, true, false, "0.6"},  {"model.C3T", text, true, false, "0.6"},
      {"model.c3b", binary, true, true, "0.6"}, {"model.C3B", binary, true, true, "0.6"},
      {"model.dae", text, false, false, ""},    {"model", binary, false, false, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bundle3D* fresh = Bundle3D::make();
    // The subfolder makes the expected model directory differ from the rig's root; the check below
    // also pins its trailing slash.
    const std::string path = folder.writeFile(std::string("sub/") + c.name, c.content);
    EXPECT_EQ(fresh->openFile(path), c.opens);
    EXPECT_EQ(fresh->readLoadedPath(), c.opens ? path : std::string());
    if (c.opens)
    {
      EXPECT_EQ(fresh->isBinary(), c.binary);
      EXPECT_EQ(fresh->readVersion(), c.version);
      EXPECT_EQ(fresh->readModelDirectory(), folder.path("sub/"));
    }
    Bundle3D::destroy(fresh);
  }
  EXPECT_FALSE(loader->openFile(""));
}

TEST_F(Bundle3DContainer, SamePathIsReadOnceAndANewPathReplacesIt)
{
  const std::string first = folder.writeFile("a.c3b", modeltest::c3bSkinnedModel(6));
  const std::string second = folder.writeFile("b.c3t", testsupport::readFile(fixture("skinned_arm.c3t")));
  ASSERT_TRUE(loader->openFile(first));
  std::filesystem::remove(first);
  // Still open from memory: the file is not read again.
  ASSERT_TRUE(loader->openFile(first));
  engine::MeshSourceDatas meshes;
  EXPECT_TRUE(loader->readMeshes(meshes));
  ASSERT_EQ(meshes.meshes.size(), 1u);

  ASSERT_TRUE(loader->openFile(second));
  EXPECT_FALSE(loader->isBinary());
  EXPECT_EQ(loader->readVersion(), "0.6");
  // The removed file cannot be opened again once something else was open.
  EXPECT_FALSE(loader->openFile(first));
  // The failed open also gave up b.c3t, which was open until then, so no path is left at all.
  EXPECT_EQ(loader->readLoadedPath(), "");
}

TEST_F(Bundle3DContainer, ClearForgetsTheOpenFile)
{
  for (const char* name : {"c.c3t", "c.c3b"})
  {
    SCOPED_TRACE(name);
    const std::string content = std::string(name) == "c.c3t"
                                    ? testsupport::readFile(fixture("skinned_arm.c3t"))
                                    : modeltest::c3bSkinnedModel(6);
    const std::string path = folder.writeFile(name, content);
    ASSERT_TRUE(loader->openFile(path));
    loader->clear();
    EXPECT_EQ(loader->readLoadedPath(), "");
    // Nothing stale answers for the cleared file: it is read again, and its new content counts.
    folder.writeFile(name, "damaged");
    // Both formats refuse these bytes: they are not JSON and lack the binary magic. Had clear()
    // kept the path, this call would have returned true from memory.
    EXPECT_FALSE(loader->openFile(path));
  }
}

TEST_F(Bundle3DContainer, BinaryHeaderRules)
{
  // The explicit length keeps the zero byte; without it the string would end after three
  // characters.
  const std::string magic("C3B\0", 4);
  struct Case
  {
    const char* name;
    std::string bytes;
    bool opens;
  };
  // A header takes 10 bytes: 4 of magic, 2 of version and 4 of section count. The "no sections"
  // row is exactly those 10 bytes and opens. The row with another fourth byte differs from it only
  // in that byte, and the cut rows stop before the version, the count or the section table is
  // complete.
  const Case cases[] = {
      {"no bytes", "", false},
      {"magic with another fourth byte", "C3BX" + std::string("\0\6\0\0\0\0", 6), false},
      {"ends after the magic", magic, false},
      {"ends after one version byte", magic + std::string("\0", 1), false},
      {"ends before the section count", magic + std::string("\0\6\0\0", 4), false},
      {"no sections", c3bFile(0, 6, {}), true},
      {"an empty section id", c3bFile(0, 6, {{"", 34, "x"}}), false},
      {"section count larger than the file", magic + C3bBytes().u8(0).u8(6).u32(1000).bytes, false},
      {"section table cut inside an id", magic + C3bBytes().u8(0).u8(6).u32(1).u32(8).raw("mes").bytes,
       false},
      {"section table without its offset", magic + C3bBytes().u8(0).u8(6).u32(1).text("mesh").u32(34).bytes,
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    refusals.clear();
    Bundle3D* fresh = Bundle3D::make();
    // Every row reuses one file name, so a shared loader that had opened the "no sections" row
    // would answer the next row from memory.
    EXPECT_EQ(fresh->openFile(folder.writeFile("header.c3b", c.bytes)), c.opens);
    // A refusal must leave at least one line, and a successful open none.
    EXPECT_EQ(refusals.empty(), c.opens);
    Bundle3D::destroy(fresh);
  }
}

TEST_F(Bundle3DContainer, VersionBytesAndTextVersions)
{
  // The two version bytes are printed as separate decimal numbers, so 1 and 12 give "1.12".
  ASSERT_TRUE(loader->openFile(folder.writeFile("v.c3b", c3bFile(1, 12, {}))));
  EXPECT_EQ(loader->readVersion(), "1.12");
  EXPECT_EQ(loader->readSectionCount(), 0u);

  struct Case
  {
    const char* text;
    bool opens;
    const char* version;
  };
  // A version given as an array reads as "1.2", not as its elements "0.3". A bare number or a
  // missing version refuses the whole file, as do trailing text and comments after an otherwise
  // good version.
  const Case cases[] = {
      {R"({"version": [0, 3]})", true, "1.2"},
      {R"({"version": "0.5"})", true, "0.5"},
      {R"({"version": 5})", false, ""},
      {R"({"meshes": []})", false, ""},
      {R"([1, 2])", false, ""},
      {R"({"version": "0.5"} trailing)", false, ""},
      {R"({"version": "0.5", /* no comments */ })", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    Bundle3D* fresh = Bundle3D::make();
    EXPECT_EQ(fresh->openFile(folder.writeFile("v.c3t", c.text)), c.opens);
    EXPECT_EQ(fresh->readVersion(), c.version);
    Bundle3D::destroy(fresh);
  }
}

TEST_F(Bundle3DContainer, EmptySectionTableFailsEveryRead)
{
  // A table without entries is a valid file, so the open succeeds and each reader fails for want
  // of its section. A text file without "meshes" differs: there readMeshes succeeds with an empty
  // list.
  ASSERT_TRUE(loader->openFile(folder.writeFile("none.c3b", c3bFile(0, 6, {}))));
  engine::MeshSourceDatas meshes;
  engine::MaterialSourceDatas materials;
  engine::NodeDatas nodes;
  engine::SkinSourceData skin;
  engine::AnimationSourceData animation;
  EXPECT_FALSE(loader->readMeshes(meshes));
  EXPECT_FALSE(loader->readMaterials(materials));
  EXPECT_FALSE(loader->readNodes(nodes));
  EXPECT_FALSE(loader->readSkin("", skin));
  EXPECT_FALSE(loader->readAnimation("", animation));
  EXPECT_TRUE(meshes.meshes.empty());
  EXPECT_TRUE(nodes.nodes.empty());
}

TEST_F(Bundle3DContainer, SeekFindsSectionsByTypeAndIdAndRefusesOffsetsOutsideTheFile)
{
  std::string bytes = c3bFile(0, 6, {{"first", 34, "AAAA"}, {"second", 34, "BBBB"}, {"anim", 3, "CCCC"}});
  ASSERT_TRUE(loader->openFile(folder.writeFile("s.c3b", bytes)));
  // An empty id takes the first section of the type.
  const Bundle3D::SectionRef* any = loader->seekToSection(34, "");
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->id, "first");
  const Bundle3D::SectionRef* named = loader->seekToSection(34, "second");
  ASSERT_NE(named, nullptr);
  // Header and table take 10 + 17 + 18 + 16 = 61 bytes and each content 4, so "second" starts at
  // 65, which is the file size 73 minus 8.
  EXPECT_EQ(named->offset, static_cast<std::uint32_t>(bytes.size() - 8));
  // Type and id must both match: "second" exists, but with type 34.
  EXPECT_EQ(loader->seekToSection(3, "second"), nullptr);
  EXPECT_EQ(loader->seekToSection(36, ""), nullptr);

  Bundle3D* outside = Bundle3D::make();
  const std::string table =
      std::string("C3B\0", 4) + C3bBytes().u8(0).u8(6).u32(1).text("mesh").u32(34).u32(5000).bytes;
  // The table is complete in 26 bytes, so the file opens although its one offset is 5000. The
  // offset is judged only when the section is sought.
  ASSERT_TRUE(outside->openFile(folder.writeFile("far.c3b", table)));
  EXPECT_EQ(outside->seekToSection(34, ""), nullptr);
  engine::MeshSourceDatas meshes;
  EXPECT_FALSE(outside->readMeshes(meshes));
  EXPECT_FALSE(refusals.empty());
  Bundle3D::destroy(outside);
}

TEST_F(Bundle3DContainer, NameTables)
{
  // Type name and component count choose the format together. 7 is the answer for pairs outside
  // the table, such as five floats or three shorts, and for a name in the wrong case.
  EXPECT_EQ(Bundle3D::formatForGlType("GL_FLOAT", 3), 1);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_FLOAT", 4), 0);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_FLOAT", 1), 3);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_FLOAT", 5), 7);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_UNSIGNED_BYTE", 4), 10);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_BYTE", 3), 7);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_SHORT", 2), 9);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_UNSIGNED_SHORT", 4), 8);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_SHORT", 3), 7);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_INT", 2), 6);
  EXPECT_EQ(Bundle3D::formatForGlType("GL_UNSIGNED_INT", 4), 4);
  EXPECT_EQ(Bundle3D::formatForGlType("gl_float", 3), 7);
  EXPECT_EQ(Bundle3D::kindForAttribName("VERTEX_ATTRIB_NORMAL"), 6);
  EXPECT_EQ(Bundle3D::kindForAttribName("VERTEX_ATTRIB_COLOR"), 1);
  EXPECT_EQ(Bundle3D::kindForAttribName("VERTEX_ATTRIB_BINORMAL"), 10);
  // An unknown attribute gives -1, because 0 and above can be real kinds.
  EXPECT_EQ(Bundle3D::kindForAttribName("VERTEX_ATTRIB_FOG"), -1);
  EXPECT_EQ(Bundle3D::usageForName("DIFFUSE"), 2);
  EXPECT_EQ(Bundle3D::usageForName("REFLECTION"), 10);
  // "NONE" is a known name with its own value 1, while unknown or lower-case names give 0.
  EXPECT_EQ(Bundle3D::usageForName("NONE"), 1);
  EXPECT_EQ(Bundle3D::usageForName("GLOSS"), 0);
  EXPECT_EQ(Bundle3D::usageForName("diffuse"), 0);
  EXPECT_EQ(Bundle3D::wrapModeForName("CLAMP"), 2);
  EXPECT_EQ(Bundle3D::wrapModeForName("REPEAT"), 0);
  EXPECT_EQ(Bundle3D::wrapModeForName("MIRROR"), 0);
}

} // namespace
