// Reading armature data files: each path is read once until it is forgotten, the extension in any
// letter case picks the form, and an armature built from a file of each form plays its movement.
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureFileLoading.h"
#include "engine/editor/armature/Bone.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace editor;
using armatureformtest::BinaryFromJson;

std::string fixtureText(const std::string& name)
{
  // The folder comes from the build as a string literal; wrapping it in std::string allows the
  // joining with +.
  return testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/armature/" + name);
}

class ArmatureFileReaderTest : public armatureformtest::FormFixture
{
protected:
  // The walker fixture in the form the extension asks for, written under the name.
  std::string writeWalker(const std::string& relative)
  {
    const std::size_t dot = relative.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : relative.substr(dot);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : extension)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Names with an unknown extension, or none, get the valid JSON text. When such a file adds
    // nothing, the cause is its extension and not its content.
    std::string content;
    if (extension == ".xml")
      content = fixtureText("walker.xml");
    else if (extension == ".csb")
      content = BinaryFromJson::bytes(fixtureText("walker-binary.json"), true);
    else
      content = fixtureText("walker.exportjson");
    writeBytes(relative, content);
    return remember(folder.path(relative));
  }
  // Goes straight to the reader and not through the store's own loading call.
  static void read(const std::string& path) { DataReaderHelper::singleton()->readFile(path); }
};

TEST_F(ArmatureFileReaderTest, TheExtensionInAnyCasePicksTheForm)
{
  const std::pair<const char*, bool> cases[] = {
      {"a/walker.xml", true},        {"b/walker.XML", true},        {"c/walker.json", true},
      {"d/walker.ExportJson", true}, {"e/walker.exportjson", true}, {"f/walker.CSB", true},
      {"g/walker.csb", true},        {"h/walker.txt", false},       {"i/walker", false},
  };
  for (const auto& [name, reads] : cases)
  {
    SCOPED_TRACE(name);
    const std::string path = writeWalker(name);
    read(path);
    EXPECT_EQ(store().findArmature("walker") != nullptr, reads);
    EXPECT_EQ(store().findAnimation("walker") != nullptr, reads);
    // The cases all add the same "walker" names, so each has to be unloaded before the next, or a
    // leftover record would pass for a successful read.
    store().unloadFile(path);
    EXPECT_EQ(store().findArmature("walker"), nullptr);
  }
}

TEST_F(ArmatureFileReaderTest, APathIsReadOnceUntilItIsForgotten)
{
  const std::string path = writeWalker("once/walker.ExportJson");
  read(path);
  ASSERT_NE(store().findArmature("walker"), nullptr);
  store().prepare();
  read(path);
  // The maps were emptied but the path is still listed as read, so the second read does nothing
  // and the armature stays absent. Forgetting the path is what lets the third read bring it back.
  EXPECT_EQ(store().findArmature("walker"), nullptr);
  DataReaderHelper::singleton()->forgetFile(path);
  read(path);
  EXPECT_NE(store().findArmature("walker"), nullptr);

  // A path listed while its file was missing, or with an extension that reads nothing, stays listed.
  const std::string late = remember(folder.path("late/walker.xml"));
  const std::string other = remember(folder.path("other/walker.txt"));
  // The path is listed even though there is no file yet. Writing the file afterwards is not
  // noticed until the path is forgotten.
  read(late);
  read(other);
  writeWalker("late/walker.xml");
  // Clears the walker left by the earlier steps, so the null check below speaks for the late file
  // alone.
  store().prepare();
  read(late);
  EXPECT_EQ(store().findArmature("walker"), nullptr);
  DataReaderHelper::singleton()->forgetFile(late);
  read(late);
  EXPECT_NE(store().findArmature("walker"), nullptr);
}

TEST_F(ArmatureFileReaderTest, ArmaturesFromEachFormPlayTheirMovement)
{
  for (const char* name : {"x/walker.xml", "j/walker.exportjson", "b/walker.csb"})
  {
    SCOPED_TRACE(name);
    const std::string path = writeWalker(name);
    Armature* armature = Armature::make();
    ASSERT_NE(armature, nullptr);
    // The armature to build is looked up by the file's base name, which is why the three fixtures
    // are all called walker and differ in folder and extension.
    loadArmatureFile(armature, path, "walk", true, true);
    EXPECT_EQ(armature->readName(), "walker");
    ASSERT_NE(armature->findBone("body"), nullptr);
    ASSERT_NE(armature->findBone("arm"), nullptr);
    EXPECT_EQ(armature->findBone("arm")->readParentBone(), armature->findBone("body"));
    EXPECT_EQ(armature->readAnimation()->readMovementId(), "walk");
    // The step is in seconds: five frames at sixty a second. All three forms must bring the body
    // to the same x of 50.
    armature->stepFrame(5.0f / 60.0f);
    EXPECT_NEAR(armature->findBone("body")->readWorldInfo()->x, 50.0f, 1e-3);
    const TextureData* texture = store().findTexture("body.png");
    ASSERT_NE(texture, nullptr);
    // Differs from the default pivot of 0.5, so the value must have come from the file.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    // The records and the armature built in this round are let go before the next form is read
    // under the same names.
    store().unloadFile(path);
    pool->drain();
  }
}

TEST_F(ArmatureFileReaderTest, RefusedDocumentsSayWhyInTheLog)
{
  const std::string whole = BinaryFromJson::bytes(fixtureText("walker-binary.json"));
  struct Case
  {
    std::string name;
    std::string content;
    // The part of the message that follows the quoted path.
    const char* why;
  };
  // The cut documents fail to parse. The two lists are well formed but have no object at the root,
  // and are refused for that. Losing just the last byte is enough for a binary document to be
  // refused.
  const Case cases[] = {
      {"cut.xml", fixtureText("walker.xml").substr(0, 200), "is not a whole XML document"},
      {"cut.json", fixtureText("walker.exportjson").substr(0, 200), "is not a whole JSON document"},
      {"list.json", "[1,2]", "is not a JSON object"},
      {"stub.csb", "CSB", "holds 3 bytes, too few for a binary document"},
      {"cut.csb", whole.substr(0, whole.size() - 1), "is not a whole binary document"},
      {"list.csb", BinaryFromJson::bytes("[1]"), "has no object at its root"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    writeBytes(c.name, c.content);
    const std::string path = remember(folder.path(c.name));
    // Captures the log around this one read, so a message from an earlier case cannot satisfy the
    // check.
    const std::string log = testsupport::capturedLog([&] { read(path); });
    EXPECT_NE(log.find("DataReaderHelper: '" + path + "' " + c.why), std::string::npos) << log;
    // A refused document must leave no armature names behind in its record.
    EXPECT_TRUE(store().fileRecord(path).armatureNames.empty());
  }
  // A missing file is reported with different wording, path in the middle, so it does not fit the
  // table above.
  const std::string missing = remember(folder.path("missing.xml"));
  EXPECT_NE(testsupport::capturedLog([&] { read(missing); })
                .find("DataReaderHelper: cannot read '" + missing + "' (missing or empty)"),
            std::string::npos);
}

} // namespace
