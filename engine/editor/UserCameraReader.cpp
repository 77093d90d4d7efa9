/*
 * Carries a user camera from its XML element through a binary options table to a live perspective
 * camera. The build step gathers attributes and child elements into one table, and the verify step
 * refuses a table whose sky box is on but lacks a face. Creation makes the camera from the lens
 * values and the scene's aspect ratio, then runs the apply step, which sets the flag, the 3D node
 * properties and the background. The six sky box faces keep one fixed order in writing and
 * reading.
 */
#include "engine/editor/UserCameraReader.h"

#include "engine/editor/ContentFileRecords.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/GameNode3DReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/Node3DReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"

#include <tinyxml2.h>

#include <cstring>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry userCameraReaderEntry("UserCameraReader",
                                                             &UserCameraReader::instanceForFactory);

// The order must match the images array of makeCsbUserCameraOptions; two swapped entries would
// turn up as swapped sides of the box.
SkyBoxRecords cameraSkyBoxFaces(const CsbUserCameraOptions& options)
{
  return {options.left_image(), options.right_image(),   options.up_image(),
          options.down_image(), options.forward_image(), options.back_image()};
}

// Gives the bit at the word's place in the list: "DEFAULT" gives 1 << 0 = 1 and "USER2" gives 1 <<
// 2 = 4. An unknown word gives 0, which buildCsbOptions treats as no flag set.
std::int32_t cameraFlagOfWord(const char* word)
{
  static const char* const words[] = {"DEFAULT", "USER1", "USER2", "USER3", "USER4"};
  for (int i = 0; i < 5; ++i)
  {
    if (std::strcmp(word, words[i]) == 0)
    {
      return 1 << i;
    }
  }
  return 0;
}
} // namespace

flatbuffers::Offset<CsbUserCameraOptions>
makeCsbUserCameraOptions(flatbuffers::FlatBufferBuilder& builder,
                         flatbuffers::Offset<CsbNode3DOptions> nodeOptions, float fieldOfView,
                         float nearPlane, float farPlane, std::int32_t cameraFlag, bool skyBoxEnabled,
                         const std::array<flatbuffers::Offset<CsbResource>, 6>& images)
{
  return CreateCsbUserCameraOptions(builder, nodeOptions, fieldOfView, nearPlane, farPlane, cameraFlag,
                                    skyBoxEnabled, images[0], images[1], images[2], images[3], images[4],
                                    images[5]);
}

engine::Vector2F UserCameraReader::readClipPlane(const tinyxml2::XMLElement* element)
{
  return engine::Vector2F(csd::readFloat(element->Attribute("X")), csd::readFloat(element->Attribute("Y")));
}

flatbuffers::Offset<flatbuffers::Table>
UserCameraReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  // The node's table is finished first, because a FlatBufferBuilder cannot build one table while
  // another is open.
  auto node = Node3DReader::singleton()->buildCsbOptions(element, builder);
  float fieldOfView = 60.0f;
  float nearPlane = 1.0f;
  float farPlane = 1000.0f;
  std::int32_t cameraFlag = 0;
  bool skyBoxEnabled = false;
  bool skyBoxValid = true;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* key = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(key, "Fov") == 0)
      fieldOfView = csd::readFloat(value);
    else if (std::strcmp(key, "UserCameraFlagMode") == 0)
    {
      // A mode word only fills a flag that nothing set yet.
      if (cameraFlag == 0)
        cameraFlag = cameraFlagOfWord(value);
    }
    else if (std::strcmp(key, "CameraFlagData") == 0)
    {
      // A number other than 0 beats the mode word in either attribute order: "USER1" (2) with data
      // 4 ends as 4, whichever comes first. Data of 0 leaves the word's flag standing.
      const std::int32_t data = csd::readInteger(value);
      if (data != 0)
        cameraFlag = data;
    }
    else if (std::strcmp(key, "SkyBoxEnabled") == 0)
      skyBoxEnabled = csd::readSwitch(value);
    else if (std::strcmp(key, "SkyBoxValid") == 0)
      skyBoxValid = csd::readSwitch(value);
  }
  SkyBoxSources faces;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::strcmp(child->Name(), "ClipPlane") == 0)
    {
      // A clip plane element replaces both defaults at once, so a missing "Y" gives a far plane of
      // 0, not 1000.
      const engine::Vector2F planes = readClipPlane(child);
      nearPlane = planes.x;
      farPlane = planes.y;
    }
    else
    {
      readSkyBoxFaceElement(child, faces, builder);
    }
  }
  const auto images = writeSkyBoxFaces(*builder, faces);
  // The sky box is stored as on only when both switches agree. An absent "SkyBoxValid" counts as
  // true, so "SkyBoxEnabled" alone is enough to turn it on.
  auto table =
      makeCsbUserCameraOptions(*builder, flatbuffers::Offset<CsbNode3DOptions>(node.o), fieldOfView,
                               nearPlane, farPlane, cameraFlag, skyBoxEnabled && skyBoxValid, images);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool UserCameraReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                        const flatbuffers::Table* table) const
{
  const auto* options = reinterpret_cast<const CsbUserCameraOptions*>(table);
  if (options == nullptr || !options->Verify(verifier))
  {
    return false;
  }
  // The faces are read only once Verify has accepted the table, since following unchecked offsets
  // could lead outside the buffer.
  return !options->sky_box_enabled() || hasAllSkyBoxFaces(cameraSkyBoxFaces(*options));
}

void UserCameraReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  auto* camera = dynamic_cast<engine::Camera*>(node);
  const auto* options = reinterpret_cast<const CsbUserCameraOptions*>(table);
  if (camera == nullptr || options == nullptr)
  {
    return;
  }
  camera->assignCameraFlag(static_cast<std::uint32_t>(options->camera_flag()));
  Node3DReader::singleton()->applyCsbOptions(
      camera, reinterpret_cast<const flatbuffers::Table*>(options->node3d_options()));

  const SkyBoxRecords faces = cameraSkyBoxFaces(*options);
  if (options->sky_box_enabled() && hasAllSkyBoxFaces(faces))
  {
    // When allExist stays false, control falls through to the scene's sky box, just as it does for
    // a record whose own box is off.
    bool allExist = false;
    engine::CameraBackgroundSkyBoxBrush* brush = makeSkyBoxFromRecords(faces, &allExist);
    if (allExist)
    {
      // A brush that could not be made leaves the camera without one.
      camera->assignBackgroundBrush(brush);
      return;
    }
  }
  if (engine::CameraBackgroundSkyBoxBrush* scene = GameNode3DReader::sceneSkyBox())
  {
    camera->assignBackgroundBrush(scene);
  }
}

engine::Node* UserCameraReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbUserCameraOptions*>(table);
  if (options == nullptr)
  {
    return nullptr;
  }
  // The aspect ratio is not stored in the record; it is taken from the scene as it is now, so 1280
  // by 720 gives about 1.78.
  const engine::Extent2F extent = engine::Director::singleton()->readSceneExtent();
  // A window without height (none open yet) would give an infinite aspect ratio.
  const float aspect = extent.height > 0.0f ? extent.width / extent.height : 1.0f;
  engine::Camera* camera =
      engine::Camera::makePerspective(options->fov(), aspect, options->near_clip(), options->far_clip());
  if (camera != nullptr)
  {
    applyCsbOptions(camera, table);
  }
  return camera;
}

} // namespace editor
