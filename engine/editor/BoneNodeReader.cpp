#include "engine/editor/BoneNodeReader.h"

#include "engine/editor/BoneNode.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/graphics/BlendFactorMapping.h"

#include <tinyxml2.h>

#include <cstring>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry boneNodeReaderEntry("BoneNodeReader",
                                                           &BoneNodeReader::instanceForFactory);

constexpr int glOneFactor = 1;
constexpr int glOneMinusSourceAlphaFactor = 771;
} // namespace

flatbuffers::Offset<CsbBoneOptions> makeCsbBoneOptions(flatbuffers::FlatBufferBuilder& builder,
                                                       flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                                                       float length, const CsbBlendFunc& blend)
{
  return CreateCsbBoneOptions(builder, nodeOptions, length, &blend);
}

flatbuffers::Offset<flatbuffers::Table>
BoneNodeReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  const auto common = NodeReader::singleton()->buildCsbOptions(element, builder);

  float length = 0.0f;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    if (std::strcmp(attribute->Name(), "Length") == 0)
    {
      length = csd::readFloat(attribute->Value());
    }
  }

  // Backend factors: what the source names goes through both mapping tables, so only what the backend
  // can draw is written.
  engine::backend::BlendFactor source = engine::engineutil::glBlendFactorToBackend(glOneFactor);
  engine::backend::BlendFactor destination =
      engine::engineutil::glBlendFactorToBackend(glOneMinusSourceAlphaFactor);
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::strcmp(child->Name(), "BlendFunc") != 0)
    {
      continue;
    }
    for (const tinyxml2::XMLAttribute* attribute = child->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
      if (std::strcmp(attribute->Name(), "Src") == 0)
      {
        source = engine::engineutil::glBlendFactorToBackend(csd::readInteger(attribute->Value()));
      }
      else if (std::strcmp(attribute->Name(), "Dst") == 0)
      {
        destination = engine::engineutil::glBlendFactorToBackend(csd::readInteger(attribute->Value()));
      }
    }
  }

  const CsbBlendFunc blend(engine::engineutil::backendBlendFactorToGL(source),
                           engine::engineutil::backendBlendFactorToGL(destination));
  const auto record =
      makeCsbBoneOptions(*builder, flatbuffers::Offset<CsbWidgetProperties>(common.o), length, blend);
  return flatbuffers::Offset<flatbuffers::Table>(record.o);
}

bool BoneNodeReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                      const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbBoneOptions*>(options)->Verify(verifier);
}

void BoneNodeReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* options)
{
  auto* bone = dynamic_cast<timeline::BoneNode*>(node);
  const auto* record = reinterpret_cast<const CsbBoneOptions*>(options);
  if (bone == nullptr || record == nullptr)
  {
    return;
  }
  bone->assignRackLength(record->length());
  if (const CsbBlendFunc* blend = record->blend_func())
  {
    engine::BlendFactors factors;
    factors.source = engine::engineutil::glBlendFactorToBackend(blend->src());
    factors.destination = engine::engineutil::glBlendFactorToBackend(blend->dst());
    bone->assignBlend(factors);
  }
}

engine::Node* BoneNodeReader::applyToNewBone(engine::Node* bone, const flatbuffers::Table* options)
{
  if (bone == nullptr)
  {
    return nullptr;
  }
  applyCsbOptions(bone, options);
  const auto* record = reinterpret_cast<const CsbBoneOptions*>(options);
  NodeReader::singleton()->applyCsbOptions(
      bone,
      record != nullptr ? reinterpret_cast<const flatbuffers::Table*>(record->node_options()) : nullptr);
  return bone;
}

engine::Node* BoneNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  return applyToNewBone(timeline::BoneNode::make(), options);
}

} // namespace editor
