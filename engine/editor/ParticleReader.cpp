/*
 * Converts particle records between XML, FlatBuffers and live nodes, adding a file reference and a
 * blend function to the common table that NodeReader builds and applies. Blend factors are stored
 * as GL numbers and turned into backend values when applied. Creation picks a particle system when
 * the record names an existing file of its own and a plain node otherwise; both take their
 * properties through applyCsbOptions.
 */
#include "engine/editor/ParticleReader.h"

#include "engine/editor/ContentFileRecords.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/graphics/BlendFactorMapping.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/BlendFactors.h"
#include "engine/scene/Node.h"

#include <tinyxml2.h>

#include <cstring>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry particleReaderEntry("ParticleReader",
                                                           &ParticleReader::instanceForFactory);
} // namespace

flatbuffers::Offset<flatbuffers::Table>
ParticleReader::buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  // The common table is finished before the particle table starts, since FlatBuffers does not
  // allow one table to be built inside another.
  auto common = NodeReader::singleton()->buildCsbOptions(element, builder);
  const SourceFileData file = readSourceFileData(element);
  // One and one-minus-source-alpha unless the source names a function; both go through the backend
  // tables, so only what the backend can draw is stored.
  engine::backend::BlendFactor source = engine::engineutil::glBlendFactorToBackend(1);
  engine::backend::BlendFactor destination = engine::engineutil::glBlendFactorToBackend(771);
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::strcmp(child->Name(), "BlendFunc") != 0)
    {
      continue;
    }
    // Src and Dst are optional one by one: a BlendFunc with only Src="770" replaces the source
    // factor and keeps the destination made from 771.
    if (const char* src = child->Attribute("Src"))
    {
      source = engine::engineutil::glBlendFactorToBackend(csd::readInteger(src));
    }
    if (const char* dst = child->Attribute("Dst"))
    {
      destination = engine::engineutil::glBlendFactorToBackend(csd::readInteger(dst));
    }
  }

  auto path = builder->CreateString(file.path);
  auto plist = builder->CreateString(file.plist);
  // The resource type is written as 0, a file of its own, whatever type word the source gives.
  auto resource = CreateCsbResource(*builder, path, plist, 0);
  const CsbBlendFunc blend(engine::engineutil::backendBlendFactorToGL(source),
                           engine::engineutil::backendBlendFactorToGL(destination));
  auto table = CreateCsbParticleOptions(*builder, flatbuffers::Offset<CsbWidgetProperties>(common.o),
                                        resource, &blend);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool ParticleReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                      const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbParticleOptions*>(options)->Verify(verifier);
}

void ParticleReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbParticleOptions*>(table);
  if (node == nullptr || options == nullptr)
  {
    return;
  }
  // A plain node standing in for a missing file fails this cast, so it skips the blend and still
  // receives the common properties below.
  if (auto* system = dynamic_cast<engine::ParticleSystemQuad*>(node))
  {
    if (const CsbBlendFunc* blend = options->blend_func())
    {
      engine::BlendFactors factors;
      factors.source = engine::engineutil::glBlendFactorToBackend(blend->src());
      factors.destination = engine::engineutil::glBlendFactorToBackend(blend->dst());
      system->assignBlend(factors);
    }
  }
  NodeReader::singleton()->applyCsbOptions(
      node, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
}

// A null record gives null here, unlike in NodeReader, which makes a bare node for it.
engine::Node* ParticleReader::createNodeWithFlatBuffers(const flatbuffers::Table* table)
{
  const auto* options = reinterpret_cast<const CsbParticleOptions*>(table);
  if (options == nullptr)
  {
    return nullptr;
  }
  const CsbResource* file = options->file_name_data();
  const std::string path = pathOfResource(file);
  if (namesOwnFile(file) && engine::FileUtils::shared()->isFileExist(path))
  {
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::makeFromFile(path);
    // A file that exists but cannot be made into a system ends in null; the plain node below is
    // only for records whose file is not found or not their own.
    if (system == nullptr)
    {
      return nullptr;
    }
    applyCsbOptions(system, table);
    // Particles travel with the system when a layout moves it.
    system->assignPositionType(engine::ParticleSystem::PositionType::Grouped);
    return system;
  }
  engine::Node* node = engine::Node::make();
  if (node != nullptr)
  {
    applyCsbOptions(node, table);
  }
  return node;
}

} // namespace editor
