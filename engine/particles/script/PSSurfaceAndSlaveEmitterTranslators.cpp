/*
 * Lets two specialised translators store script properties in a mesh-surface or slave emitter.
 * Each finds the emitter behind the node, compares the property name with its own words and passes
 * the value it reads to a setter; true means the property was taken and stored. An unknown name
 * and an unreadable value both give false.
 */
#include "engine/particles/script/PSSurfaceAndSlaveEmitterTranslators.h"

#include "engine/particles/PSSurfaceAndSlaveEmitters.h"
#include "engine/particles/script/PSScriptRows.h"

namespace engine
{

bool PSMeshSurfaceEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* mesh = scriptPartOf<PSEmitter, PSMeshSurfaceEmitter>(node);
  // Must precede the reader, which binds a reference to the property.
  if (property == nullptr || mesh == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (isScriptWordOneOf(property->name, {"mesh_name", "mesh_surface_mesh_name"}))
  {
    std::string meshName;
    if (!read.text(meshName))
      return false;
    mesh->assignMeshName(meshName, true);
    return true;
  }
  if (property->name == "mesh_surface_distribution")
  {
    // Listed in the order of their codes 0 to 4 ("vertex", code 3, has no word).
    const int word = read.word({"homogeneous", "heterogeneous_1", "heterogeneous_2", "", "edge"});
    // Position 3 only holds a place so that "edge" keeps code 4; -1 means the word is not listed.
    if (word < 0 || word == 3)
      return false;
    mesh->assignTriangleDistribution(word);
    return true;
  }
  if (property->name == "mesh_surface_scale")
    return psscriptrows::vectorRow(read, mesh, &PSMeshSurfaceEmitter::assignMeshScale);
  return false;
}

bool PSSlaveEmitterTranslator::acceptChildProperty(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSPropertyAbstractNode* property = asPropertyNode(node);
  auto* slave = scriptPartOf<PSEmitter, PSSlaveEmitter>(node);
  // A node whose emitter is of another type is declined before its name is looked at.
  if (property == nullptr || slave == nullptr)
    return false;
  const PSPropertyReader read{*this, compiler, *property};
  if (property->name == "master_technique_name")
    return psscriptrows::textRow(read, slave, &PSSlaveEmitter::assignMasterTechniqueName);
  if (property->name == "master_emitter_name")
    return psscriptrows::textRow(read, slave, &PSSlaveEmitter::assignMasterEmitterName);
  return false;
}

} // namespace engine
