/*
 * Picks, builds and copies the materials that 3D meshes draw with. The attributes of a mesh's
 * vertex data decide its kind, and that kind and the skinned flag select one row of a fixed table.
 * Behind each row stands a shared original, checked against the device's current program on every
 * request. Callers never receive an original: they get a duplicate with its own program states and
 * vertex layouts, so setting up one mesh leaves the others alone.
 */
#include "engine/models3d/Sprite3DMaterial.h"

#include "engine/models3d/MeshVertexData.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"

namespace engine
{

namespace
{

// Slots of the built-ins: kind with its skinned variant, in the order of the table below.
struct Sprite3DBuiltIn
{
  Sprite3DMaterial::Kind kind;
  bool skinned;
  backend::ProgramType program;
};

// The row number is also the slot number in builtIns(), and make() relies on that match. The plain
// kinds have a single row each, with no skinned variant.
constexpr Sprite3DBuiltIn sprite3DBuiltInTable[8] = {
    {Sprite3DMaterial::TexturedUnlit, false, backend::ProgramType::Texture3D},
    {Sprite3DMaterial::TexturedUnlit, true, backend::ProgramType::SkinTexture3D},
    {Sprite3DMaterial::PlainUnlit, false, backend::ProgramType::UniformColour3D},
    {Sprite3DMaterial::TexturedLit, false, backend::ProgramType::NormalTexture3D},
    {Sprite3DMaterial::TexturedLit, true, backend::ProgramType::SkinNormalTexture3D},
    {Sprite3DMaterial::PlainLit, false, backend::ProgramType::Normal3D},
    {Sprite3DMaterial::NormalMappedLit, false, backend::ProgramType::NormalMapTexture3D},
    {Sprite3DMaterial::NormalMappedLit, true, backend::ProgramType::SkinNormalMapTexture3D},
};

} // namespace

namespace
{

// Returns null on failure without releasing the material passed in, so the caller still owns it
// and must drop it.
Sprite3DMaterial* sprite3DPrepareBuiltIn(const Sprite3DBuiltIn& entry, Sprite3DMaterial* made)
{
  backend::Program* program = backend::Program::standardProgram(entry.program);
  if (program == nullptr)
    return nullptr;
  auto* state = new backend::ProgramState(program);
  const bool prepared = made->prepareWithProgramState(state);
  // Gives up the reference that came with new; from here the state lives only through what the
  // material holds.
  state->dropReference();
  return prepared ? made : nullptr;
}

backend::Program* sprite3DProgramOf(const Sprite3DMaterial* material)
{
  const Technique* technique = material != nullptr ? material->currentTechnique() : nullptr;
  const Pass* pass = technique != nullptr ? technique->passAt(0) : nullptr;
  return pass != nullptr && pass->programState() != nullptr ? pass->programState()->readProgram() : nullptr;
}

} // namespace

const std::array<Sprite3DMaterial*, 8>& Sprite3DMaterial::builtIns()
{
  static std::array<Sprite3DMaterial*, 8> materials{};
  for (std::size_t i = 0; i < materials.size(); ++i)
  {
    // A built-in over a program that is no longer the device's (a new device, or a purged program
    // cache) would draw with a dead program: it is made again over the current one.
    const Sprite3DBuiltIn& entry = sprite3DBuiltInTable[i];
    // Comparing program pointers finds a stale original. This runs for all eight slots on every
    // call, whichever slot the caller wants.
    if (materials[i] != nullptr &&
        sprite3DProgramOf(materials[i]) == backend::Program::standardProgram(entry.program))
      continue;
    if (materials[i] != nullptr)
      materials[i]->dropReference();
    auto* material = new Sprite3DMaterial;
    material->kind = entry.kind;
    // A failed slot becomes null again, so the next call retries it instead of remembering the
    // failure.
    materials[i] = sprite3DPrepareBuiltIn(entry, material); // kept until its program changes
    if (materials[i] == nullptr)
      material->dropReference();
  }
  return materials;
}

Sprite3DMaterial* Sprite3DMaterial::make(std::int32_t kind, bool skinned)
{
  // The plain kinds ignore the skinned flag. For example, make(PlainLit, true) passes over rows 0
  // to 4 and copies row 5, although that row is marked unskinned.
  const bool plain = kind == PlainUnlit || kind == PlainLit;
  for (std::size_t i = 0; i < 8; ++i)
  {
    const Sprite3DBuiltIn& entry = sprite3DBuiltInTable[i];
    if (entry.kind != kind || (!plain && entry.skinned != skinned))
      continue;
    Sprite3DMaterial* original = builtIns()[i];
    return original != nullptr ? static_cast<Sprite3DMaterial*>(original->duplicate()) : nullptr;
  }
  // Reached for a code that no row has, such as 2.
  return nullptr;
}

// Both attributes are needed: indices without weights, or the reverse, count as unskinned.
bool Sprite3DMaterial::isSkinned(const MeshVertexData& vertexData)
{
  return vertexData.hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_BLEND_INDEX) &&
         vertexData.hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_BLEND_WEIGHT);
}

Sprite3DMaterial::Kind Sprite3DMaterial::chooseKind(const MeshVertexData& vertexData, bool lit)
{
  const bool textured = vertexData.hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_TEX_COORD);
  if (!lit)
    return textured ? TexturedUnlit : PlainUnlit;
  const bool normals = vertexData.hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_NORMAL);
  const bool tangentFrame = vertexData.hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_TANGENT) &&
                            vertexData.hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_BINORMAL);
  // Lighting needs normals, so a mesh without them falls back to an unlit kind even when lit is
  // true. Normal mapping needs tangent and binormal together: texture coordinates, normals and a
  // tangent alone give TexturedLit.
  if (textured)
    return normals ? (tangentFrame ? NormalMappedLit : TexturedLit) : TexturedUnlit;
  return normals ? PlainLit : PlainUnlit;
}

Material* Sprite3DMaterial::duplicate() const
{
  auto* copy = new Sprite3DMaterial;
  copy->renderState() = renderState();
  copy->assignName(readName());
  copy->kind = kind;
  Technique* currentCopy = nullptr;
  for (const Technique* technique : techniques())
  {
    const Pass* first = technique->passAt(0);
    // The state is duplicated rather than shared, so values set on one copy do not reach the
    // original or its other copies.
    backend::ProgramState* firstState =
        first != nullptr && first->programState() != nullptr ? first->programState()->duplicate() : nullptr;
    // Each copy describes the vertices of its own mesh: meshes of different formats drawn with
    // copies of one built-in must not share one layout.
    if (firstState != nullptr)
      firstState->assignOwnVertexLayout();
    // A technique without a first pass makes the whole duplicate fail; no partial material is
    // returned.
    const bool made = first != nullptr && copy->prepareWithProgramState(firstState);
    if (firstState != nullptr)
      firstState->dropReference();
    if (!made)
    {
      copy->dropReference();
      return nullptr;
    }
    // Counts on prepareWithProgramState leaving the technique it has just built as the current
    // one. That technique starts with fresh settings, so render states, name and vertex binding
    // are carried over by hand.
    Technique* techniqueCopy = copy->currentTechnique();
    techniqueCopy->renderState() = technique->renderState();
    techniqueCopy->assignName(technique->name());
    techniqueCopy->passAt(0)->renderState() = first->renderState();
    techniqueCopy->passAt(0)->assignVertexBinding(first->vertexBinding());
    // Starts at 1 because pass 0 was already built from firstState above.
    for (std::size_t i = 1; i < technique->passCount(); ++i)
    {
      Pass* passCopy = technique->passAt(i)->duplicate();
      if (passCopy == nullptr)
      {
        copy->dropReference();
        return nullptr;
      }
      if (passCopy->programState() != nullptr)
        passCopy->programState()->assignOwnVertexLayout();
      passCopy->assignTechnique(techniqueCopy);
      techniqueCopy->addPass(passCopy);
    }
    // Techniques are matched by name, and the first one bearing the current technique's name wins.
    if (currentCopy == nullptr && currentTechnique() != nullptr &&
        technique->name() == currentTechnique()->name())
      currentCopy = techniqueCopy;
  }
  // Preparing each technique moved the current one along, so the original's choice is restored
  // only after the loop.
  copy->assignCurrentTechnique(currentCopy);
  // The caller receives a deferred-released object and must take a reference to keep it; the
  // failure paths above drop theirs at once instead.
  copy->deferRelease();
  return copy;
}

} // namespace engine
