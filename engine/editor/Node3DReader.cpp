/*
 * Carries 3D nodes, sprites, particle systems and lights from XML source elements to binary
 * records, and from those records to live scene nodes. When building, each specialised reader
 * first has the 3D node reader write the shared node record, then writes its own record that
 * refers to it. When loading, a create method makes the scene object and its file content or
 * light, then hands the shared part to the 3D node reader, which passes the common properties on
 * to NodeReader. Records are cast to their type without a check there, so verification has to come
 * first.
 */
#include "engine/editor/Node3DReader.h"

#include "engine/editor/ContentFileRecords.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/Colour.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/models3d/Animate3D.h"
#include "engine/models3d/Animation3D.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Light.h"
#include "engine/scene/Node.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

namespace
{
// These four objects sit at namespace scope, so each name is paired with its reader during static
// initialisation. They take a function rather than an instance, so no reader is made here.
const engine::ObjectFactory::TypeEntry node3DReaderEntry("Node3DReader", &Node3DReader::instanceForFactory);
const engine::ObjectFactory::TypeEntry sprite3DReaderEntry("Sprite3DReader",
                                                           &Sprite3DReader::instanceForFactory);
const engine::ObjectFactory::TypeEntry particle3DReaderEntry("Particle3DReader",
                                                             &Particle3DReader::instanceForFactory);
const engine::ObjectFactory::TypeEntry light3DReaderEntry("Light3DReader",
                                                          &Light3DReader::instanceForFactory);

constexpr float node3DDegreesToRadians = 0.017453292f;

bool isNamed(const tinyxml2::XMLElement* element, const char* name)
{
  return std::strcmp(element->Name(), name) == 0;
}

// Leaves the value untouched when the attribute is absent, so whatever the caller put there is the
// default: 0 in readVector3, 1 for scales.
void readNode3DFloat(const tinyxml2::XMLElement* element, const char* name, float* value)
{
  if (const char* text = element->Attribute(name))
  {
    *value = csd::readFloat(text);
  }
}

// Follows the same default rule as readNode3DFloat. The mask keeps the low eight bits instead of
// clamping, so 300 becomes 44 and -1 becomes 255.
void readNode3DByte(const tinyxml2::XMLElement* element, const char* name, std::uint8_t* value)
{
  if (const char* text = element->Attribute(name))
  {
    *value = static_cast<std::uint8_t>(csd::readInteger(text) & 0xFF);
  }
}

// The generated record types inherit flatbuffers::Table privately, so there is no implicit
// conversion and the cast has to be spelled out. A null record stays null.
const flatbuffers::Table* asTable(const void* record)
{
  return reinterpret_cast<const flatbuffers::Table*>(record);
}

// The record's 3D node part, for the readers whose node part is slot 0.
template <typename Options> const flatbuffers::Table* node3DPartOf(const flatbuffers::Table* table)
{
  // Nothing in a table tells its type, so Options must be the type the record was written as. A
  // null table gives null, which Node3DReader::applyCsbOptions ignores.
  const auto* options = reinterpret_cast<const Options*>(table);
  return options != nullptr ? asTable(options->node3d_options()) : nullptr;
}

// Verification follows the field layout of Options, so each reader must name the same record type
// here that its buildCsbOptions writes and its apply and create methods cast to. A null record is
// refused.
template <typename Options>
bool verifyNode3DRecord(flatbuffers::Verifier& verifier, const flatbuffers::Table* options)
{
  return options != nullptr && reinterpret_cast<const Options*>(options)->Verify(verifier);
}
} // namespace

flatbuffers::Offset<CsbNode3DOptions>
makeCsbNode3DOptions(flatbuffers::FlatBufferBuilder& builder,
                     flatbuffers::Offset<CsbWidgetProperties> nodeOptions, const CsbVec3* position,
                     const CsbVec3* rotation, const CsbVec3* scale, std::int32_t cameraMask)
{
  return CreateCsbNode3DOptions(builder, nodeOptions, position, rotation, scale, cameraMask);
}

flatbuffers::Offset<CsbSprite3DOptions> makeCsbSprite3DOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbNode3DOptions> nodeOptions,
    flatbuffers::Offset<CsbResource> file, bool runAction, bool flipped, std::int32_t lightFlag)
{
  return CreateCsbSprite3DOptions(builder, nodeOptions, file, runAction, flipped, lightFlag);
}

flatbuffers::Offset<CsbLight3DOptions>
makeCsbLight3DOptions(flatbuffers::FlatBufferBuilder& builder,
                      flatbuffers::Offset<CsbNode3DOptions> nodeOptions, bool enabled, std::int32_t kind,
                      std::int32_t flag, float intensity, float range, float outerAngle)
{
  return CreateCsbLight3DOptions(builder, nodeOptions, enabled, kind, flag, intensity, range, outerAngle);
}

std::int32_t lightFlagOfWord(const char* word, std::int32_t value)
{
  if (word == nullptr)
  {
    return value;
  }
  // The whole word is compared, case included: "LIGHT3" gives 1 << 3 = 8, while "LIGHT13",
  // "LIGHT03" and "light3" match nothing and keep the caller's value.
  for (int bit = 0; bit <= 12; ++bit)
  {
    if ("LIGHT" + std::to_string(bit) == word)
    {
      return 1 << bit;
    }
  }
  return value;
}

// 3D nodes.

engine::Vector3F Node3DReader::readVector3(const tinyxml2::XMLElement* element)
{
  engine::Vector3F value(0.0f, 0.0f, 0.0f);
  readNode3DFloat(element, "X", &value.x);
  readNode3DFloat(element, "Y", &value.y);
  readNode3DFloat(element, "Z", &value.z);
  return value;
}

flatbuffers::Offset<CsbWidgetProperties>
Node3DReader::buildCommonOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  std::string name;
  std::string customProperty;
  std::string frameEvent;
  std::int32_t actionTag = 0;
  std::int32_t tag = 0;
  bool visible = true;
  std::uint8_t alpha = 255;
  // Attributes are matched by name, so their order in the source does not matter. Unknown ones are
  // skipped, and the values set above stand for those that are missing.
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* key = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(key, "Name") == 0)
      name = value;
    else if (std::strcmp(key, "ActionTag") == 0)
      actionTag = csd::readInteger(value);
    else if (std::strcmp(key, "VisibleForFrame") == 0)
      visible = csd::readSwitch(value);
    else if (std::strcmp(key, "Alpha") == 0)
      alpha = static_cast<std::uint8_t>(csd::readInteger(value) & 0xFF);
    else if (std::strcmp(key, "Tag") == 0)
      tag = csd::readInteger(value);
    else if (std::strcmp(key, "UserData") == 0)
      customProperty = value;
    else if (std::strcmp(key, "FrameEvent") == 0)
      frameEvent = value;
  }
  CsbVec2 position(0.0f, 0.0f);
  CsbVec2 scale(1.0f, 1.0f);
  std::uint8_t colour[4] = {255, 255, 255, 255}; // alpha, red, green, blue
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (isNamed(child, "Position3D") || isNamed(child, "Scale3D"))
    {
      // One branch serves both elements through this reference. The axes start from the target's
      // current value, so a missing attribute keeps the default: a "Scale3D" with only X="2" gives
      // (2, 1). The Z axis has no place in this two-dimensional record; buildCsbOptions reads it
      // for the 3D one.
      CsbVec2& target = isNamed(child, "Position3D") ? position : scale;
      float x = target.x();
      float y = target.y();
      readNode3DFloat(child, "X", &x);
      readNode3DFloat(child, "Y", &y);
      target = CsbVec2(x, y);
    }
    else if (isNamed(child, "CColor"))
    {
      // A channel without an attribute stays at 255. This "A" goes into the colour record and is
      // separate from the "Alpha" attribute read above, which is recorded as the node's opacity.
      readNode3DByte(child, "A", &colour[0]);
      readNode3DByte(child, "R", &colour[1]);
      readNode3DByte(child, "G", &colour[2]);
      readNode3DByte(child, "B", &colour[3]);
    }
  }

  // FlatBuffers does not allow a string or table to be created while another table is open, so the
  // strings and the layout part are all finished before the widget record is begun. One empty
  // string serves both edge slots.
  auto edge = builder->CreateString("");
  auto layout = makeCsbLayoutComponent(*builder, false, false, 0.0f, 0.0f, false, false, 0.0f, 0.0f, false,
                                       false, edge, edge, 0.0f, 0.0f, 0.0f, 0.0f);
  auto nameText = builder->CreateString(name);
  auto frameEventText = builder->CreateString(frameEvent);
  auto customText = builder->CreateString(customProperty);
  // Structs are copied inline into the table, so the addresses of these locals need to hold only
  // for the call below.
  const CsbVec2 zero(0.0f, 0.0f);
  const CsbColor colourRecord(colour[0], colour[1], colour[2], colour[3]);
  return makeCsbWidgetProperties(*builder, nameText, actionTag, &zero, 0, visible, alpha, tag, &position,
                                 &scale, &zero, &colourRecord, &zero, false, false, false, false,
                                 frameEventText, customText, 0, 0, layout);
}

flatbuffers::Offset<flatbuffers::Table> Node3DReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                                                      flatbuffers::FlatBufferBuilder* builder)
{
  // This call reads "Position3D" and "Scale3D" for their x and y; the loop below reads the same
  // elements again with z for the 3D record.
  auto common = buildCommonOptions(element, builder);
  const std::int32_t cameraMask = csd::readInteger(element->Attribute("CameraFlagMode"));
  engine::Vector3F position(0.0f, 0.0f, 0.0f);
  engine::Vector3F rotation(0.0f, 0.0f, 0.0f);
  // A scale the source leaves out is 1, not 0: a missing "Z" would otherwise flatten the node.
  engine::Vector3F scale(1.0f, 1.0f, 1.0f);
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (isNamed(child, "Position3D"))
      position = readVector3(child);
    else if (isNamed(child, "Rotation3D"))
      rotation = readVector3(child);
    else if (isNamed(child, "Scale3D"))
    {
      // Starting again from 1 lets the last of several "Scale3D" elements decide all three axes,
      // as readVector3 does for position and rotation. An element with only Y="2" gives (1, 2, 1).
      scale = engine::Vector3F(1.0f, 1.0f, 1.0f);
      readNode3DFloat(child, "X", &scale.x);
      readNode3DFloat(child, "Y", &scale.y);
      readNode3DFloat(child, "Z", &scale.z);
    }
  }
  const CsbVec3 positionRecord(position.x, position.y, position.z);
  const CsbVec3 rotationRecord(rotation.x, rotation.y, rotation.z);
  const CsbVec3 scaleRecord(scale.x, scale.y, scale.z);
  auto table =
      makeCsbNode3DOptions(*builder, common, &positionRecord, &rotationRecord, &scaleRecord, cameraMask);
  // The offset is retyped through its raw value, because the reader interface returns plain
  // tables. The sprite, particle and light readers turn it back into a 3D node offset in the same
  // way.
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool Node3DReader::verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyNode3DRecord<CsbNode3DOptions>(verifier, options);
}

void Node3DReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbNode3DOptions*>(table);
  // The particle and light readers rely on this check: they pass on a null node part when their
  // own record is null.
  if (node == nullptr || options == nullptr)
  {
    return;
  }
  // A vector that was left out of the record reads as null, and the node then keeps the value it
  // already has. The same goes for rotation and scale.
  if (const CsbVec3* position = options->position3d())
  {
    node->assignPosition3D(engine::Vector3F(position->x(), position->y(), position->z()));
  }
  if (const CsbVec3* rotation = options->rotation3d())
  {
    node->assignRotation3D(engine::Vector3F(rotation->x(), rotation->y(), rotation->z()));
  }
  if (const CsbVec3* scale = options->scale3d())
  {
    node->assignScaleX(scale->x());
    node->assignScaleY(scale->y());
    node->assignScaleZ(scale->z());
  }
  // Only the low 16 bits of the recorded mask are used, so 0x10001 arrives as 1.
  node->assignCameraMask(static_cast<std::uint16_t>(options->camera_mask() & 0xFFFF), true);
  // The common properties are applied last, over the 3D ones. For a source with one "Position3D"
  // and one "Scale3D" their x and y match those set above, so the two parts agree.
  NodeReader::singleton()->applyCsbOptions(node, asTable(options->node_options()));
}

engine::Node* Node3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  engine::Node* node = engine::Node::make();
  if (node != nullptr)
  {
    // A null record still gives a plain node, because applying it does nothing.
    applyCsbOptions(node, options);
  }
  return node;
}

// 3D sprites.

flatbuffers::Offset<flatbuffers::Table>
Sprite3DReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  // The shared node record must be complete before this reader opens its own table, which stores
  // only an offset to it.
  auto node = Node3DReader::singleton()->buildCsbOptions(element, builder);
  bool runAction = false;
  bool flipped = false;
  std::int32_t lightFlag = 0;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    if (std::strcmp(attribute->Name(), "RunAction3D") == 0)
      runAction = csd::readSwitch(attribute->Value());
    else if (std::strcmp(attribute->Name(), "IsFlipped") == 0)
      flipped = csd::readSwitch(attribute->Value());
    else if (std::strcmp(attribute->Name(), "LightFlag") == 0)
      lightFlag = lightFlagOfWord(attribute->Value(), lightFlag);
  }
  const SourceFileData file = readSourceFileData(element);
  auto path = builder->CreateString(file.path);
  auto plist = builder->CreateString("");
  auto resource = CreateCsbResource(*builder, path, plist, 0);
  auto table = makeCsbSprite3DOptions(*builder, flatbuffers::Offset<CsbNode3DOptions>(node.o), resource,
                                      runAction, flipped, lightFlag);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool Sprite3DReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                      const flatbuffers::Table* options) const
{
  return verifyNode3DRecord<CsbSprite3DOptions>(verifier, options);
}

void Sprite3DReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  // The cast gives null both for a null node and for a node of another class, so either one ends
  // at the check below.
  auto* sprite = dynamic_cast<engine::Sprite3D*>(node);
  const auto* options = reinterpret_cast<const CsbSprite3DOptions*>(table);
  if (sprite == nullptr || options == nullptr)
  {
    return;
  }
  const std::string path = pathOfResource(options->file_data());
  // The model file is also the source of the animation. Each step may give null, in which case the
  // sprite goes without the animation but still receives the rest of its options.
  if (options->run_action() && engine::FileUtils::shared()->isFileExist(path))
  {
    if (engine::Animation3D* animation = engine::Animation3D::make(path, ""))
    {
      if (engine::Animate3D* animate = engine::Animate3D::make(animation))
      {
        if (engine::RepeatForever* forever = engine::RepeatForever::make(animate))
        {
          sprite->startAction(forever);
        }
      }
    }
  }

  // The colour's own alpha, when set, stands until the common step's opacity replaces it.
  const CsbColor* colour = options->node3d_options()->node_options()->color();
  if (colour->a() != 255)
  {
    sprite->assignOpacity(colour->a());
  }
  // Plain white counts as nothing to set, so this step leaves an earlier tint in place. One
  // channel below 255 is enough for the whole colour to be assigned.
  if (colour->r() != 255 || colour->g() != 255 || colour->b() != 255)
  {
    sprite->assignColour(engine::ByteRGB(colour->r(), colour->g(), colour->b()));
  }
  if (options->is_flipped())
  {
    // Culling the front side leaves the back faces visible, and the chosen side matters only while
    // culling is on, hence both calls. A record without the flag leaves the sprite's culling as it
    // was.
    sprite->enableFaceCulling(true);
    sprite->assignCullSide(engine::backend::FaceCulling::Front);
  }
  const std::int32_t lightFlag = options->light_flag();
  // A record without a light flag holds 0, which becomes 1, the same bit as "LIGHT0"; "LIGHT3"
  // arrives as 8 and passes unchanged. The comparison is made before the unsigned cast, so a
  // negative value also becomes 1 rather than a mask with many bits set.
  sprite->assignLightMask(static_cast<std::uint32_t>(lightFlag > 1 ? lightFlag : 1));
  Node3DReader::singleton()->applyCsbOptions(sprite, asTable(options->node3d_options()));
}

engine::Node* Sprite3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbSprite3DOptions*>(table);
  engine::Sprite3D* sprite = engine::Sprite3D::make();
  if (sprite == nullptr || options == nullptr)
  {
    // Null when the sprite could not be made, otherwise a sprite without model or options because
    // the record is null.
    return sprite;
  }
  const std::string path = pathOfResource(options->file_data());
  // A missing model does not fail the load: the sprite stays without one but still gets its node
  // properties below.
  if (engine::FileUtils::shared()->isFileExist(path))
  {
    sprite->prepareWithFile(path);
  }
  applyCsbOptions(sprite, table);
  return sprite;
}

// 3D particle systems.

flatbuffers::Offset<flatbuffers::Table>
Particle3DReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  auto node = Node3DReader::singleton()->buildCsbOptions(element, builder);
  const SourceFileData file = readSourceFileData(element);
  auto path = builder->CreateString(file.path);
  auto plist = builder->CreateString("");
  auto resource = CreateCsbResource(*builder, path, plist, 0);
  auto table = CreateCsbParticle3DOptions(*builder, flatbuffers::Offset<CsbNode3DOptions>(node.o), resource);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool Particle3DReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                        const flatbuffers::Table* options) const
{
  return verifyNode3DRecord<CsbParticle3DOptions>(verifier, options);
}

void Particle3DReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  // The script is read only on creation, so applying a record to an existing system changes just
  // its node properties. Unlike the 3D sprite reader, this one puts no condition on the node's
  // class.
  Node3DReader::singleton()->applyCsbOptions(node, node3DPartOf<CsbParticle3DOptions>(table));
}

engine::Node* Particle3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbParticle3DOptions*>(table);
  engine::PSParticleSystem3D* system = engine::PSParticleSystem3D::make();
  if (system == nullptr || options == nullptr)
  {
    return system;
  }
  const std::string path = pathOfResource(options->file_data());
  if (engine::FileUtils::shared()->isFileExist(path))
  {
    system->prepareFromFile(path);
  }
  applyCsbOptions(system, table);
  // Starting comes after the options, so the system already has its recorded position, rotation
  // and scale when it begins.
  system->startSystem();
  return system;
}

// Lights.

flatbuffers::Offset<flatbuffers::Table>
Light3DReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  auto node = Node3DReader::singleton()->buildCsbOptions(element, builder);
  // These defaults are what a light gets for each attribute its source leaves out.
  bool enabled = true;
  std::int32_t kind = engine::BaseLight::Directional;
  std::int32_t flag = 0;
  float intensity = 1.0f;
  float range = 5.0f;
  float outerAngle = 30.0f;
  // A word's index is stored as the light's kind, so this order must match the BaseLight values
  // that createNodeWithFlatBuffers switches on: "SPOT" is index 2 and has to equal
  // BaseLight::Spot. A word not listed here keeps the kind set before.
  static const char* const kindWords[] = {"DIRECTIONAL", "POINT", "SPOT", "AMBIENT"};
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* key = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(key, "Type") == 0)
    {
      for (std::int32_t k = 0; k < 4; ++k)
      {
        if (std::strcmp(value, kindWords[k]) == 0)
          kind = k;
      }
    }
    else if (std::strcmp(key, "Flag") == 0)
      flag = lightFlagOfWord(value, flag);
    else if (std::strcmp(key, "Intensity") == 0)
      intensity = csd::readFloat(value);
    else if (std::strcmp(key, "Range") == 0)
      range = csd::readFloat(value);
    else if (std::strcmp(key, "OuterAngle") == 0)
      outerAngle = csd::readFloat(value);
    else if (std::strcmp(key, "Enable") == 0)
      enabled = csd::readSwitch(value);
  }
  auto table = makeCsbLight3DOptions(*builder, flatbuffers::Offset<CsbNode3DOptions>(node.o), enabled, kind,
                                     flag, intensity, range, outerAngle);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool Light3DReader::verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyNode3DRecord<CsbLight3DOptions>(verifier, options);
}

void Light3DReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  // Only the holder node is changed. Kind, intensity, range and flag are used solely when the
  // light is created, so applying a record again does not alter the light.
  Node3DReader::singleton()->applyCsbOptions(node, node3DPartOf<CsbLight3DOptions>(table));
}

engine::Node* Light3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbLight3DOptions*>(table);
  engine::Node* node = engine::Node::make();
  if (node == nullptr || options == nullptr)
  {
    // A null record gives the bare node, without a light.
    return node;
  }
  // The lights are made with a fixed colour, direction and origin; the recorded position and
  // rotation go to the holder node, and the light follows as its child.
  const engine::ByteRGB white(255, 255, 255);
  const engine::Vector3F direction(0.0f, 0.0f, 1.0f);
  const engine::Vector3F origin(0.0f, 0.0f, 0.0f);
  engine::BaseLight* light = nullptr;
  switch (options->type())
  {
  case engine::BaseLight::Directional:
    light = engine::DirectionLight::make(direction, white);
    break;
  case engine::BaseLight::Point:
    light = engine::PointLight::make(origin, white, options->range());
    break;
  case engine::BaseLight::Spot:
    // The record holds the full cone angle in degrees, while the light is given half of it in
    // radians: the default of 30 becomes 15 * 0.017453292, about 0.262.
    light = engine::SpotLight::make(direction, origin, white, 0.0f,
                                    options->outer_angle() * 0.5f * node3DDegreesToRadians, options->range());
    break;
  case engine::BaseLight::Ambient:
    light = engine::AmbientLight::make(white);
    break;
  default:
    break;
  }
  // Null for an unknown kind as well as for a light that could not be made. The node is returned
  // with its options either way, so the layout keeps its place in the tree.
  if (light != nullptr)
  {
    light->assignIntensity(options->intensity());
    light->assignEnabled(options->enabled());
    light->assignLightFlag(options->flag());
    node->attachChild(light);
  }
  applyCsbOptions(node, table);
  return node;
}

} // namespace editor
