/*
 * Reads the root of a 3D scene: its name, custom text and sky box. buildCsbOptions gathers
 * attributes and face children into a record, verifyCsbOptions checks such a record, and
 * createNodeWithFlatBuffers makes a node and hands it to applyCsbOptions. The sky box brush does
 * not go on the node. It is held in one static slot shared by the whole program, which applying a
 * record to a node clears and may refill, and sceneSkyBox gives access to it.
 */
#include "engine/editor/GameNode3DReader.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/editor/ContentFileRecords.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry gameNode3DReaderEntry("GameNode3DReader",
                                                             &GameNode3DReader::instanceForFactory);

// Returns a reference to the pointer so that callers can replace it. A brush in the slot carries
// one reference owned by the slot.
engine::CameraBackgroundSkyBoxBrush*& heldSceneSkyBox()
{
  static engine::CameraBackgroundSkyBoxBrush* brush = nullptr;
  return brush;
}

// The order must match skyBoxFaceNames, since makeSkyBoxFromRecords passes the faces on by index.
SkyBoxRecords sceneSkyBoxFaces(const CsbGameNode3DOptions& options)
{
  return {options.left_image(), options.right_image(),   options.up_image(),
          options.down_image(), options.forward_image(), options.back_image()};
}
} // namespace

flatbuffers::Offset<CsbGameNode3DOptions>
makeCsbGameNode3DOptions(flatbuffers::FlatBufferBuilder& builder,
                         flatbuffers::Offset<flatbuffers::String> name, std::int32_t skyBoxMask,
                         bool skyBoxEnabled, const std::array<flatbuffers::Offset<CsbResource>, 6>& images,
                         flatbuffers::Offset<flatbuffers::String> frameEvent,
                         flatbuffers::Offset<flatbuffers::String> customProperty, bool useDefaultLight)
{
  return CreateCsbGameNode3DOptions(builder, name, skyBoxMask, skyBoxEnabled, images[0], images[1], images[2],
                                    images[3], images[4], images[5], frameEvent, customProperty,
                                    useDefaultLight);
}

engine::CameraBackgroundSkyBoxBrush* GameNode3DReader::sceneSkyBox()
{
  // Borrowed: a caller that keeps the brush beyond the next applyCsbOptions or clearSceneSkyBox
  // needs a reference of its own.
  return heldSceneSkyBox();
}

void GameNode3DReader::clearSceneSkyBox()
{
  engine::CameraBackgroundSkyBoxBrush*& brush = heldSceneSkyBox();
  if (brush != nullptr)
  {
    brush->dropReference();
    // Nulling the slot makes a second clear do nothing and keeps sceneSkyBox from returning a
    // dropped brush.
    brush = nullptr;
  }
}

flatbuffers::Offset<flatbuffers::Table>
GameNode3DReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  std::string name;
  std::string customProperty;
  std::string frameEvent;
  std::int32_t skyBoxMask = 1;
  bool skyBoxEnabled = false;
  // Starts true so that an element without SkyBoxValid depends on SkyBoxEnabled alone.
  bool skyBoxValid = true;
  bool useDefaultLight = false;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* key = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(key, "Name") == 0)
      name = value;
    else if (std::strcmp(key, "UserData") == 0)
      customProperty = value;
    else if (std::strcmp(key, "FrameEvent") == 0)
      frameEvent = value;
    else if (std::strcmp(key, "UseDefaultLight") == 0)
      useDefaultLight = csd::readSwitch(value);
    else if (std::strcmp(key, "SkyBoxEnabled") == 0)
      skyBoxEnabled = csd::readSwitch(value);
    else if (std::strcmp(key, "SkyBoxValid") == 0)
      skyBoxValid = csd::readSwitch(value);
    else if (std::strcmp(key, "skyBoxMask") == 0)
      skyBoxMask = csd::readInteger(value);
  }
  SkyBoxSources faces;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    readSkyBoxFaceElement(child, faces, builder);
  }

  auto nameText = builder->CreateString(name);
  const auto images = writeSkyBoxFaces(*builder, faces);
  auto frameEventText = builder->CreateString(frameEvent);
  auto customText = builder->CreateString(customProperty);
  // SkyBoxEnabled "True" with SkyBoxValid "False" is stored as off; the record does not tell the
  // two switches apart.
  auto table = makeCsbGameNode3DOptions(*builder, nameText, skyBoxMask, skyBoxEnabled && skyBoxValid, images,
                                        frameEventText, customText, useDefaultLight);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool GameNode3DReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                        const flatbuffers::Table* table) const
{
  const auto* options = reinterpret_cast<const CsbGameNode3DOptions*>(table);
  if (options == nullptr || !options->Verify(verifier))
  {
    return false;
  }
  // Faces matter only with the sky box on; a record with it off passes even if some are absent.
  return !options->sky_box_enabled() || hasAllSkyBoxFaces(sceneSkyBoxFaces(*options));
}

void GameNode3DReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbGameNode3DOptions*>(table);
  if (node == nullptr || options == nullptr)
  {
    return;
  }
  // The record must carry both the name and the custom property strings; buildCsbOptions writes
  // them even when they are empty.
  node->assignName(options->name()->str());

  // Done before the new faces are looked at, so a scene without a usable sky box does not inherit
  // the previous one.
  clearSceneSkyBox();
  const SkyBoxRecords faces = sceneSkyBoxFaces(*options);
  if (options->sky_box_enabled() && hasAllSkyBoxFaces(faces))
  {
    bool allExist = false;
    if (engine::CameraBackgroundSkyBoxBrush* brush = makeSkyBoxFromRecords(faces, &allExist))
    {
      // The brush arrives owed to the release pool; this reference keeps it alive in the slot.
      brush->addReference();
      heldSceneSkyBox() = brush;
    }
  }

  ComExtensionData* extension = ComExtensionData::make();
  if (extension == nullptr)
  {
    return;
  }
  extension->assignCustomProperty(options->custom_property()->str());
  // An earlier extension is taken off first, so applying a record again replaces the custom text
  // instead of adding a second component under the same name.
  if (node->findComponent(ComExtensionData::componentName) != nullptr)
  {
    node->detachComponentNamed(ComExtensionData::componentName);
  }
  node->attachComponent(extension);
}

engine::Node* GameNode3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  engine::Node* node = engine::Node::make();
  if (node != nullptr)
  {
    applyCsbOptions(node, options);
  }
  return node;
}

} // namespace editor
