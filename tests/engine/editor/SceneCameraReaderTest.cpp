// 3D scene roots and user cameras: the scene's name, custom property and sky box of six images, and
// cameras with their field of view, clip planes, camera flag and a background that is their own sky
// box or, failing that, the scene's.
#include "engine/editor/ComExtensionData.h"
#include "engine/editor/GameNode3DReader.h"
#include "engine/editor/Node3DReader.h"
#include "engine/editor/UserCameraReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/TextureCube.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "tests/engine/editor/ContentReaderTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <array>
#include <string>
#include <vector>

namespace
{

using editortest::csdDocument;

// Checks scene and camera records at three depths: written from XML, applied to a node by their
// reader, and loaded as whole documents. The fixture fakes image decoding and lays out two folders
// of face files, so a camera's background can be traced to its source by folder name. Scene and
// camera readers meet in one shared value, the scene's sky box: applying a scene sets or empties
// it, and applying a camera afterwards may take it. Tests that apply records directly therefore
// run the scene first, and tear-down clears what they leave behind.
const char* const skyFaces[6] = {"left", "right", "up", "down", "forward", "back"};
// Runs parallel to skyFaces: index i names the XML element for face i, so the order of both arrays
// must change together. The same order is the cube order that facesOf and expectedFaces compare.
const char* const skyElements[6] = {"LeftImage", "RightImage",   "UpImage",
                                    "DownImage", "ForwardImage", "BackImage"};

// The six face elements of a sky box in folder/<face>.png, each with the extra attributes given.
std::string skyBoxElements(const std::string& folder, const std::string& extra = "")
{
  // With folder "sky" the first element comes out as <LeftImage Type="Normal" Path="sky/left.png"
  // />. Tests that need a broken box edit this text afterwards.
  std::string out;
  for (int i = 0; i < 6; ++i)
  {
    out += std::string("<") + skyElements[i] + " Type=\"Normal\" Path=\"" + folder + "/" + skyFaces[i] +
           ".png\" " + extra + "/>";
  }
  return out;
}

// Holds what the tests share: the fake decoder, the face files, and helpers that turn one XML
// element into a record and a brush back into file names.
class SceneCameraReaderTest : public editortest::ContentReaderFixture
{
protected:
  void SetUp() override
  {
    ContentReaderFixture::SetUp();
    // Stands for the image layer's decoder: every face file that exists reads as an 8x8 image.
    engine::TextureCube::assignFaceDecoder(
        [](const std::string& path, engine::TextureCube::FaceImage& face)
        {
          // A missing file has to fail here, because the tests for incomplete sky boxes point one
          // face at absent.png and rely on that face not decoding.
          if (!engine::FileUtils::shared()->isFileExist(path))
          {
            return false;
          }
          face.width = face.height = 8;
          face.format = engine::backend::PixelFormat::RGBA8888;
          // The byte count matches the declared size and format: 8 x 8 pixels of 4 bytes, 256 in
          // all.
          face.bytes.assign(8 * 8 * 4, 200);
          return true;
        });
    // Both folders hold a complete set of faces, so when a camera shows "sky" instead of "own" the
    // reason lies in its record and not in the files on disk.
    for (const char* folder : {"sky", "own"})
    {
      for (const char* face : skyFaces)
      {
        writePage(std::string(folder) + "/" + face + ".png", spritesheettest::Page(8, 8));
      }
    }
  }
  void TearDown() override
  {
    // The scene's sky box is held statically and outlives a direct applyCsbOptions call, so
    // without this a camera in a later test could pick it up.
    editor::GameNode3DReader::clearSceneSkyBox();
    // The decoder is process-wide too; resetting it keeps the fake 8x8 images out of other test
    // suites.
    engine::TextureCube::assignFaceDecoder(nullptr);
    ContentReaderFixture::TearDown();
  }

  // Writes one element with the given reader and returns the root of the result. The record lies
  // inside the shared builder's buffer, so the next call invalidates it: read or apply one record
  // before making another. Options must be the table type that this reader writes, since GetRoot
  // does not check it.
  template <typename Options>
  const Options* recordOf(const std::string& element, editor::NodeReaderProtocol* reader)
  {
    tinyxml2::XMLDocument document;
    document.Parse(element.c_str());
    builder.Clear();
    builder.Finish(reader->buildCsbOptions(document.FirstChildElement(), &builder));
    return flatbuffers::GetRoot<Options>(builder.GetBufferPointer());
  }
  static const flatbuffers::Table* tableOf(const void* record)
  {
    // FlatBuffers generates its table types with private inheritance from Table, so an ordinary
    // upcast does not compile; hence the void pointer and the reinterpret_cast.
    return reinterpret_cast<const flatbuffers::Table*>(record);
  }

  // The face files of a sky-box brush, in cube order, as names below the bundle.
  std::vector<std::string> facesOf(engine::CameraBackgroundBrush* brush)
  {
    // An empty list stands for a null brush, a brush of another kind or a sky box without a
    // texture. Comparing it with six expected names then fails cleanly instead of crashing.
    std::vector<std::string> out;
    auto* skyBox = dynamic_cast<engine::CameraBackgroundSkyBoxBrush*>(brush);
    if (skyBox == nullptr || skyBox->readTexture() == nullptr)
    {
      return out;
    }
    for (const std::string& path : skyBox->readTexture()->readImagePaths())
    {
      // Finds the second slash from the end, to keep the folder with the file name. In
      // "/bundle/sky/left.png" the last slash is at 11, the search from 10 backwards stops at 7,
      // and the text from 8 on is "sky/left.png".
      const std::size_t at = path.rfind('/', path.rfind('/') - 1);
      out.push_back(path.substr(at + 1));
    }
    return out;
  }
  static std::vector<std::string> expectedFaces(const std::string& folder)
  {
    std::vector<std::string> out;
    for (const char* face : skyFaces)
    {
      out.push_back(folder + "/" + face + ".png");
    }
    return out;
  }

  editor::GameNode3DReader* scene() { return editor::GameNode3DReader::singleton(); }
  editor::UserCameraReader* cameras() { return editor::UserCameraReader::singleton(); }

  // Backs the record that recordOf returned last, so it has to live as long as the test body.
  flatbuffers::FlatBufferBuilder builder;
};

// Takes the whole route from a source file through conversion and loading, where the other sky box
// tests apply single records. The camera must be read while the scene's box is still available,
// which the last two checks pin from both sides.
TEST_F(SceneCameraReaderTest, ASceneGivesItsSkyBoxToACameraWithoutOneOfItsOwn)
{
  engine::Node* root = loadSource(fixtureSource("scene3d.csd"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->readName(), "battlefield");
  auto* extension = dynamic_cast<editor::ComExtensionData*>(root->findComponent("ComExtensionData"));
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->readCustomProperty(), "weather=clear");

  ASSERT_EQ(root->readChildren().size(), 1u);
  auto* camera = dynamic_cast<engine::Camera*>(root->readChildren()[0]);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->readName(), "overview");
  EXPECT_EQ(camera->readFieldOfView(), 45.0f);
  EXPECT_EQ(camera->readNearPlane(), 0.5f);
  EXPECT_EQ(camera->readFarPlane(), 500.0f);
  EXPECT_EQ(camera->readCameraFlag(), 4u);
  EXPECT_EQ(camera->readPosition3D().z, 40.0f);
  EXPECT_EQ(facesOf(camera->readBackgroundBrush()), expectedFaces("sky"));
  // The load is over: the scene's sky box is no longer handed out.
  EXPECT_EQ(editor::GameNode3DReader::sceneSkyBox(), nullptr);
}

TEST_F(SceneCameraReaderTest, ASceneElementWithoutAttributesWritesTheDefaults)
{
  const auto* record = recordOf<editor::CsbGameNode3DOptions>("<ObjectData/>", scene());
  EXPECT_EQ(record->name()->str(), "");
  EXPECT_EQ(record->sky_box_mask(), 1);
  EXPECT_FALSE(record->sky_box_enabled());
  EXPECT_FALSE(record->use_default_light());
  EXPECT_EQ(record->custom_property()->str(), "");
  EXPECT_EQ(record->frame_event()->str(), "");
  // Absent images are still written, as resources with an empty path. A null resource is thus
  // something this reader does not produce, and the refusal test at the end has to build one by
  // hand.
  for (const editor::CsbResource* image :
       {record->left_image(), record->right_image(), record->up_image(), record->down_image(),
        record->forward_image(), record->back_image()})
  {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path()->str(), "");
  }
}

// A missing SkyBoxValid counts as valid, but once present it must read exactly "True"; the
// lower-case "true" switches the box off. SkyBoxValid alone does nothing, because SkyBoxEnabled is
// off by default.
TEST_F(SceneCameraReaderTest, TheSkyBoxSwitchNeedsBothExactWords)
{
  struct Case
  {
    const char* attributes;
    bool on;
  };
  const Case cases[] = {{R"(SkyBoxEnabled="True")", true},
                        {R"(SkyBoxEnabled="True" SkyBoxValid="true")", false},
                        {R"(SkyBoxEnabled="True" SkyBoxValid="True")", true},
                        {R"(SkyBoxValid="True")", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    const std::string element = std::string("<ObjectData ") + c.attributes + "/>";
    // Each flag is read within its own statement, before the following recordOf call reuses the
    // builder.
    EXPECT_EQ(recordOf<editor::CsbGameNode3DOptions>(element, scene())->sky_box_enabled(), c.on);
    EXPECT_EQ(recordOf<editor::CsbUserCameraOptions>(element, cameras())->sky_box_enabled(), c.on);
  }
}

TEST_F(SceneCameraReaderTest, TheSceneSkyBoxNeedsAllSixImagesWhateverTheirTypesSay)
{
  engine::Node* node = engine::Node::make();
  const auto* whole = recordOf<editor::CsbGameNode3DOptions>(
      R"(<ObjectData SkyBoxEnabled="True">)" + skyBoxElements("sky", R"(Plist="a.plist")") + "</ObjectData>",
      scene());
  // Applied straight through the reader, the sky box stays set and can be inspected; after a full
  // load it would already be cleared.
  scene()->applyCsbOptions(node, tableOf(whole));
  EXPECT_EQ(facesOf(editor::GameNode3DReader::sceneSkyBox()), expectedFaces("sky"));

  // A frame type on a face does not matter: the path names the image file.
  std::string marked = skyBoxElements("sky");
  // Only the first match changes, so LeftImage alone gets the other type while five faces stay
  // "Normal".
  marked.replace(marked.find("Normal"), 6, "MarkedSubImage");
  scene()->applyCsbOptions(node,
                           tableOf(recordOf<editor::CsbGameNode3DOptions>(
                               R"(<ObjectData SkyBoxEnabled="True">)" + marked + "</ObjectData>", scene())));
  EXPECT_EQ(facesOf(editor::GameNode3DReader::sceneSkyBox()), expectedFaces("sky"));

  // Five of six: none, even though the record before made one.
  std::string fiveOfSix = skyBoxElements("sky");
  // The 11 characters of "forward.png" are swapped, giving sky/absent.png, a file that the decoder
  // turns down.
  fiveOfSix.replace(fiveOfSix.find("forward.png"), 11, "absent.png");
  scene()->applyCsbOptions(
      node, tableOf(recordOf<editor::CsbGameNode3DOptions>(
                R"(<ObjectData SkyBoxEnabled="True">)" + fiveOfSix + "</ObjectData>", scene())));
  EXPECT_EQ(editor::GameNode3DReader::sceneSkyBox(), nullptr);
}

TEST_F(SceneCameraReaderTest, ApplyingASceneReplacesTheNodesExtensionComponent)
{
  engine::Node* node = engine::Node::make();
  scene()->applyCsbOptions(node, tableOf(recordOf<editor::CsbGameNode3DOptions>(
                                     R"(<ObjectData Name="a" UserData="first"/>)", scene())));
  engine::Component* first = node->findComponent("ComExtensionData");
  ASSERT_NE(first, nullptr);
  scene()->applyCsbOptions(node, tableOf(recordOf<editor::CsbGameNode3DOptions>(
                                     R"(<ObjectData Name="b" UserData="second"/>)", scene())));
  auto* second = dynamic_cast<editor::ComExtensionData*>(node->findComponent("ComExtensionData"));
  ASSERT_NE(second, nullptr);
  // The second apply must attach a new object and not just rewrite the text of the old one. The
  // first component is compared by address only and is not dereferenced again.
  EXPECT_NE(static_cast<engine::Component*>(second), first);
  EXPECT_EQ(second->readCustomProperty(), "second");
  EXPECT_EQ(node->readName(), "b");
}

// Only the sub-image face puts its sheet in the document's texture list. The Normal face also
// names a plist, but plain.plist must stay out, which leaves exactly one entry.
TEST_F(SceneCameraReaderTest, FaceImagesFromSheetsReportTheirSheetsToTheDocument)
{
  for (const char* kind : {"GameNode3DObjectData", "UserCameraObjectData"})
  {
    SCOPED_TRACE(kind);
    const std::vector<std::uint8_t> bytes =
        editortest::convert(csdDocument(std::string(R"(<ObjectData ctype=")") + kind + R"(">
        <LeftImage Type="MarkedSubImage" Path="l.png" Plist="faces.plist"/>
        <UpImage Type="Normal" Path="u.png" Plist="plain.plist"/></ObjectData>)"));
    const editor::CsbDocument* document = editor::GetCsbDocument(bytes.data());
    ASSERT_NE(document->textures(), nullptr);
    ASSERT_EQ(document->textures()->size(), 1u);
    EXPECT_EQ(document->textures()->Get(0)->str(), "faces.plist");
  }
}

TEST_F(SceneCameraReaderTest, ACameraWithoutAttributesTakesTheDefaultsAndTheWindowsAspect)
{
  // Before a window opens its extent is empty; the projection stays finite.
  ASSERT_EQ(engine::Director::singleton()->readSceneExtent().height, 0.0f);
  // Has to come before attachView, since it covers the zero-height extent, where dividing width by
  // height would give no usable aspect; 1 is taken instead.
  auto* early =
      dynamic_cast<engine::Camera*>(loadSource(csdDocument(R"(<ObjectData ctype="UserCameraObjectData"/>)")));
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->readAspectRatio(), 1.0f);

  attachView(1024.0f, 768.0f);
  auto* camera =
      dynamic_cast<engine::Camera*>(loadSource(csdDocument(R"(<ObjectData ctype="UserCameraObjectData"/>)")));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->readKind(), engine::Camera::Perspective);
  EXPECT_EQ(camera->readFieldOfView(), 60.0f);
  EXPECT_EQ(camera->readNearPlane(), 1.0f);
  EXPECT_EQ(camera->readFarPlane(), 1000.0f);
  EXPECT_EQ(camera->readCameraFlag(), 0u);
  // The aspect comes from the attached view: 1024 / 768 = 1.3333.
  EXPECT_NEAR(camera->readAspectRatio(), 1.3333f, 1e-4f);
  EXPECT_EQ(camera->readBackgroundBrush(), nullptr);
}

// The mode words are matched with case: USER2 gives 4 and USER4 gives 16, while "user1" is not
// recognised and gives 0. CameraFlagData wins when it is not zero, so "32" beats USER2 but "0"
// leaves its 4 in place. The last case swaps the attributes to show that their order does not
// matter.
TEST_F(SceneCameraReaderTest, TheCameraFlagTakesANonZeroNumberOverTheModeWord)
{
  struct Case
  {
    const char* attributes;
    std::int32_t flag;
  };
  const Case cases[] = {{R"(UserCameraFlagMode="USER2")", 4},
                        {R"(UserCameraFlagMode="DEFAULT")", 1},
                        {R"(UserCameraFlagMode="USER4")", 16},
                        {R"(UserCameraFlagMode="user1")", 0},
                        {R"(UserCameraFlagMode="USER2" CameraFlagData="32")", 32},
                        {R"(UserCameraFlagMode="USER2" CameraFlagData="0")", 4},
                        {R"(CameraFlagData="32" UserCameraFlagMode="USER2")", 32}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    const std::string element = std::string("<ObjectData ") + c.attributes + "/>";
    EXPECT_EQ(recordOf<editor::CsbUserCameraOptions>(element, cameras())->camera_flag(), c.flag);
  }
  // A ClipPlane element replaces both defaults at once: with only X given, the far plane becomes 0
  // and does not stay at 1000.
  const auto* clip =
      recordOf<editor::CsbUserCameraOptions>(R"(<ObjectData><ClipPlane X="5"/></ObjectData>)", cameras());
  EXPECT_EQ(clip->near_clip(), 5.0f);
  EXPECT_EQ(clip->far_clip(), 0.0f);
}

TEST_F(SceneCameraReaderTest, ACameraUsesItsOwnSkyBoxOrFallsBackToTheScenesOrKeepsItsBrush)
{
  engine::Node* sceneRoot = engine::Node::make();
  // Leaves the shared scene sky box in a known state for each case. With false the box is still
  // enabled but has no images, so no brush is made and the one from the case before is dropped.
  const auto applyScene = [&](bool withSkyBox)
  {
    const std::string faces = withSkyBox ? skyBoxElements("sky") : "";
    scene()->applyCsbOptions(sceneRoot,
                             tableOf(recordOf<editor::CsbGameNode3DOptions>(
                                 R"(<ObjectData SkyBoxEnabled="True">)" + faces + "</ObjectData>", scene())));
  };
  std::string fifthMissing = skyBoxElements("own");
  fifthMissing.replace(fifthMissing.find("forward.png"), 11, "absent.png");
  struct Case
  {
    const char* what;
    std::string element;
    bool sceneHasSkyBox;
    std::vector<std::string> faces; // empty: the camera keeps the brush it had
  };
  const Case cases[] = {
      {"own sky box", R"(<ObjectData SkyBoxEnabled="True">)" + skyBoxElements("own") + "</ObjectData>", true,
       expectedFaces("own")},
      {"own sky box invalid",
       R"(<ObjectData SkyBoxEnabled="True" SkyBoxValid="False">)" + skyBoxElements("own") + "</ObjectData>",
       true, expectedFaces("sky")},
      {"fifth image missing", R"(<ObjectData SkyBoxEnabled="True">)" + fifthMissing + "</ObjectData>", true,
       expectedFaces("sky")},
      {"fifth image missing, no scene sky box",
       R"(<ObjectData SkyBoxEnabled="True">)" + fifthMissing + "</ObjectData>",
       false,
       {}},
      {"none of its own, no scene sky box", "<ObjectData/>", false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    applyScene(c.sceneHasSkyBox);
    // Guards the setup: if the scene's state were wrong, the fallback checks below would be
    // testing something else.
    ASSERT_EQ(editor::GameNode3DReader::sceneSkyBox() != nullptr, c.sceneHasSkyBox);
    engine::Camera* camera = engine::Camera::makePerspective(60.0f, 1.0f, 1.0f, 100.0f);
    auto* kept = new engine::CameraBackgroundBrush();
    camera->assignBackgroundBrush(kept);
    // Gives up the reference that came with new, so the camera's own reference keeps the brush
    // alive. Once a sky box replaces it, kept may be gone, and that branch does not touch it.
    kept->dropReference();
    cameras()->applyCsbOptions(camera, tableOf(recordOf<editor::CsbUserCameraOptions>(c.element, cameras())));
    // Without any sky box to use, the reader must leave the existing brush alone; the same pointer
    // is expected, not merely some plain brush.
    if (c.faces.empty())
    {
      EXPECT_EQ(camera->readBackgroundBrush(), kept);
    }
    else
    {
      EXPECT_EQ(facesOf(camera->readBackgroundBrush()), c.faces);
    }
  }
}

// Differs from an image that cannot be decoded, which just yields no sky box: here a face resource
// is absent from the record itself, and the loader must reject the document and return no node.
TEST_F(SceneCameraReaderTest, ARecordWithItsSkyBoxOnButAFaceMissingIsRefusedWithALogLine)
{
  for (const char* className : {"GameNode3D", "UserCamera"})
  {
    SCOPED_TRACE(className);
    flatbuffers::FlatBufferBuilder document;
    tinyxml2::XMLDocument element;
    element.Parse("<ObjectData/>");
    std::array<flatbuffers::Offset<editor::CsbResource>, 6> images;
    // Fills five of the six offsets. The last one, "back", keeps the null offset of its default
    // constructor, and FlatBuffers leaves such a field out of the table.
    for (int i = 0; i < 5; ++i)
    {
      images[i] = editor::CreateCsbResource(
          document, document.CreateString(std::string("sky/") + skyFaces[i] + ".png"));
    }
    flatbuffers::Offset<flatbuffers::Table> options;
    if (std::string(className) == "GameNode3D")
    {
      options = flatbuffers::Offset<flatbuffers::Table>(
          editor::makeCsbGameNode3DOptions(document, document.CreateString("s"), 1, true, images, 0,
                                           document.CreateString(""), false)
              .o);
    }
    else
    {
      // The camera's record nests a 3D node record. FlatBuffers cannot build one table inside
      // another, so the nested one is finished first and passed on as an offset.
      auto node = editor::Node3DReader::singleton()->buildCsbOptions(element.FirstChildElement(), &document);
      options = flatbuffers::Offset<flatbuffers::Table>(
          editor::makeCsbUserCameraOptions(document, flatbuffers::Offset<editor::CsbNode3DOptions>(node.o),
                                           60.0f, 1.0f, 1000.0f, 0, true, images)
              .o);
    }
    // Both kinds of options were reduced to an untyped table offset, so from here on the class
    // name in the node is what tells the loader how to read them.
    auto wrapper = editor::makeCsbNodeOptions(document, options);
    auto record =
        editor::makeCsbNode(document, document.CreateString(className),
                            document.CreateVector(std::vector<flatbuffers::Offset<editor::CsbNode>>()),
                            wrapper, document.CreateString(""));
    document.Finish(editor::CreateCsbDocument(document, 0, record));
    const std::vector<std::uint8_t> bytes(document.GetBufferPointer(),
                                          document.GetBufferPointer() + document.GetSize());
    engine::Node* node = nullptr;
    const std::string log = testsupport::capturedLog(
        [&] { node = engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(bytes)); });
    EXPECT_EQ(node, nullptr);
    // A null node alone could have other causes; the log line shows that the record was refused
    // and for which class.
    EXPECT_NE(log.find("malformed option record of class '" + std::string(className) + "'"),
              std::string::npos)
        << log;
  }
}

} // namespace
