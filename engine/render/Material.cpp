/*
 * Implements the three levels of a material: a material owns techniques, a technique owns passes,
 * and a pass holds a program state with the uniform places looked up in it. Ownership runs
 * downward by reference count, while the links back up to the owner are plain pointers. Drawing
 * goes from the material through its current technique to the passes, each of which fills and
 * submits one mesh command. The render state overrides and matrices are applied later, in the
 * callables a pass installs on its command, and the renderer's former state is put back
 * afterwards.
 */
#include "engine/render/Material.h"

#include "engine/foundation/EngineUtil.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/ProgramState.h"

#include <new>

namespace engine
{

// Material

Material* Material::make(backend::ProgramState* programState)
{
  auto* material = new (std::nothrow) Material;
  if (!material)
    return nullptr;
  if (!material->prepareWithProgramState(programState))
  {
    material->dropReference();
    return nullptr;
  }
  // From here the creation reference is left to the deferred release, so a caller that keeps the
  // material has to add a reference of its own. The other make() and duplicate() methods here
  // follow the same rule.
  material->deferRelease();
  return material;
}

Material::~Material()
{
  for (Technique* technique : techniqueList)
    technique->dropReference();
}

bool Material::prepareWithProgramState(backend::ProgramState* programState)
{
  Technique* technique = Technique::make(this, programState);
  if (!technique)
    return false;
  // The list needs its own reference, which the destructor drops; current points into the list and
  // holds none.
  technique->addReference();
  techniqueList.push_back(technique);
  current = technique;
  return true;
}

void Material::draw(Renderer& renderer, MeshCommand* commands, std::size_t commandCount,
                    backend::Buffer* vertexBuffer, backend::Buffer* indexBuffer,
                    backend::PrimitiveKind primitive, backend::IndexWidth indexWidth,
                    std::uint64_t indexCount, const Matrix4F& modelView, float globalOrder)
{
  if (!current)
    return;
  const std::vector<Pass*>& passes = current->passes();
  if (commandCount < passes.size())
    backend::logLine("Material: %zu passes but only %zu mesh commands; the later passes are not drawn",
                     passes.size(), commandCount);
  // Pass i uses command i, and the shorter of the two counts decides. With 3 passes and 2
  // commands, passes 0 and 1 are drawn and the third is only logged.
  for (std::size_t i = 0; i < passes.size() && i < commandCount; ++i)
    passes[i]->draw(renderer, commands[i], vertexBuffer, indexBuffer, primitive, indexWidth, indexCount,
                    modelView, globalOrder);
}

// Copies the whole tree of techniques and passes. If one copy fails, the partly built material is
// dropped and null is returned.
Material* Material::duplicate() const
{
  auto* copy = new (std::nothrow) Material;
  if (!copy)
    return nullptr;
  copy->state = state;
  copy->name = name;
  for (const Technique* technique : techniqueList)
  {
    Technique* techniqueCopy = technique->duplicate();
    if (!techniqueCopy)
    {
      copy->dropReference();
      return nullptr;
    }
    // Technique::duplicate() copies the owner pointer too, so until this call the copy still
    // points to the original material.
    techniqueCopy->assignMaterial(copy);
    techniqueCopy->addReference();
    copy->techniqueList.push_back(techniqueCopy);
    // The current technique is carried over by name, since the original's pointer belongs to the
    // other material. The first copy with that name is taken.
    if (current && techniqueCopy->name() == current->name() && !copy->current)
      copy->current = techniqueCopy;
  }
  copy->deferRelease();
  return copy;
}

// Returns the first technique of that name, or null. No reference is added for the caller.
Technique* Material::findTechnique(const std::string& techniqueName) const
{
  for (Technique* technique : techniqueList)
    if (technique->name() == techniqueName)
      return technique;
  return nullptr;
}

// Technique

Technique* Technique::make(Material* material, backend::ProgramState* programState)
{
  auto* technique = new (std::nothrow) Technique;
  if (!technique)
    return nullptr;
  // Stored without a reference; a counted one would form a cycle with the material's list and keep
  // both alive.
  technique->owner = material;
  Pass* pass = Pass::make(technique, programState);
  if (!pass)
  {
    technique->dropReference();
    return nullptr;
  }
  technique->addPass(pass);
  technique->deferRelease();
  return technique;
}

Technique::~Technique()
{
  for (Pass* pass : passList)
    pass->dropReference();
}

void Technique::addPass(Pass* pass)
{
  pass->addReference();
  passList.push_back(pass);
}

Technique* Technique::duplicate() const
{
  auto* copy = new (std::nothrow) Technique;
  if (!copy)
    return nullptr;
  copy->state = state;
  copy->techniqueName = techniqueName;
  copy->owner = owner;
  for (const Pass* pass : passList)
  {
    Pass* passCopy = pass->duplicate();
    if (!passCopy)
    {
      copy->dropReference();
      return nullptr;
    }
    // The copied pass still names the original technique as its owner, and applyOverrides() would
    // read that technique's render state.
    passCopy->assignTechnique(copy);
    copy->addPass(passCopy);
  }
  copy->deferRelease();
  return copy;
}

// Pass

const char* const Pass::uniformNames[UniformCount] = {
    "u_MVPMatrix",
    "u_MVMatrix",
    "u_PMatrix",
    "u_NormalMatrix",
    "u_texture",
    "u_normalTex",
    "u_color",
    "u_matrixPalette",
    "u_DirLightSourceColor",
    "u_DirLightSourceDirection",
    "u_PointLightSourceColor",
    "u_PointLightSourcePosition",
    "u_PointLightSourceRangeInverse",
    "u_SpotLightSourceColor",
    "u_SpotLightSourcePosition",
    "u_SpotLightSourceDirection",
    "u_SpotLightSourceInnerAngleCos",
    "u_SpotLightSourceOuterAngleCos",
    "u_SpotLightSourceRangeInverse",
    "u_AmbientLightSourceColor",
};

// A null program state is allowed: the places are then left at their default values, and the
// methods that write uniforms check for it.
Pass::Pass(Technique* technique, backend::ProgramState* programState) : state(programState), owner(technique)
{
  if (state)
    state->addReference();
  locateUniforms();
}

Pass* Pass::make(Technique* technique, backend::ProgramState* programState)
{
  auto* pass = new (std::nothrow) Pass(technique, programState);
  if (pass)
    pass->deferRelease();
  return pass;
}

Pass::~Pass()
{
  if (state)
    state->dropReference();
  if (binding)
    binding->dropReference();
}

Pass* Pass::duplicate() const
{
  // The copy gets a program state of its own, so uniform values stored through one pass do not go
  // into the other's state. The vertex binding, by contrast, is shared and only gains a reference.
  backend::ProgramState* stateCopy = state ? state->duplicate() : nullptr;
  if (state && !stateCopy)
    return nullptr;
  auto* copy = new (std::nothrow) Pass(owner, stateCopy);
  if (stateCopy)
    stateCopy->dropReference(); // the pass holds its own
  if (!copy)
    return nullptr;
  copy->renderStateValue = renderStateValue;
  copy->assignVertexBinding(binding);
  copy->deferRelease();
  return copy;
}

void Pass::assignVertexBinding(Ref* value)
{
  // The new reference is added before the old one is dropped. When the same object is assigned
  // again and this pass holds its last reference, the reverse order would destroy it in between.
  if (value)
    value->addReference();
  if (binding)
    binding->dropReference();
  binding = value;
}

void Pass::locateUniforms()
{
  // Place i belongs to name i, and the other methods read the places by enumerator, so
  // uniformNames has to keep the order of UniformIndex.
  for (std::size_t i = 0; i < UniformCount; ++i)
    places[i] = state ? state->locateUniform(uniformNames[i]) : backend::UniformPlace{};
}

// Skips a uniform the program does not have, so callers can offer values without asking first.
void Pass::storeLocated(UniformIndex index, const void* bytes, std::size_t length)
{
  if (state && places[index].isLocated())
    state->storeUniformValue(places[index], bytes, length);
}

void Pass::bindTexture(std::int32_t slot, backend::TextureBackend* texture)
{
  if (state)
    state->bindTextureAt(places[Texture], slot, texture);
}

void Pass::bindNormalTexture(std::int32_t slot, backend::TextureBackend* texture)
{
  if (state)
    state->bindTextureAt(places[NormalTexture], slot, texture);
}

void Pass::storeMatrices(const Matrix4F& modelView)
{
  const RenderView* view = RenderView::visiting();
  // Without a view being visited, a default-constructed matrix takes the place of the projection.
  const Matrix4F projection = view ? view->projection : Matrix4F();
  const Matrix4F mvp = Matrix4F::concatenate(projection, modelView);
  if (state)
    state->storeUniformValue(places[MvpMatrix], mvp.m, sizeof mvp.m);
  storeLocated(MvMatrix, modelView.m, sizeof modelView.m);
  storeLocated(PMatrix, projection.m, sizeof projection.m);
  // Tested here as well as in storeLocated(), so the normal matrix is not computed for programs
  // that do not use it.
  if (places[NormalMatrix].isLocated())
  {
    const std::array<float, 9> normal = engineutil::normalMatrixOf(modelView);
    storeLocated(NormalMatrix, normal.data(), sizeof(float) * normal.size());
  }
}

void Pass::draw(Renderer& renderer, MeshCommand& command, backend::Buffer* vertexBuffer,
                backend::Buffer* indexBuffer, backend::PrimitiveKind primitive,
                backend::IndexWidth indexWidth, std::uint64_t indexCount, const Matrix4F& modelView,
                float globalOrder)
{
  // Nothing is applied yet; the callables are only stored. They capture this pass, the command and
  // the renderer by address, so all three must still exist when the callables run.
  command.beforeCallable = [this, &renderer, &command] { beforeDraw(renderer, command); };
  command.afterCallable = [this, &renderer] { afterDraw(renderer); };
  command.prepare(globalOrder, modelView);
  command.primitive = primitive;
  command.assignIndexBuffer(indexBuffer, indexWidth);
  command.assignVertexBuffer(vertexBuffer);
  command.indexDrawOffset = 0;
  command.indexDrawCount = indexCount;
  command.pipelineSetup.programState = state;
  renderer.submitCommand(&command);
}

void Pass::applyOverrides(backend::PipelineSetup& setup, Renderer& renderer) const
{
  // Ordered from the widest level to the narrowest: material, technique, pass. A missing owner
  // leaves its entries null, and the loops skip them.
  const RenderState::PipelineOverrides* levels[3] = {nullptr, nullptr, &renderStateValue.overrides};
  if (owner)
  {
    levels[1] = &owner->renderState().overrides;
    if (owner->material())
      levels[0] = &owner->material()->renderState().overrides;
  }
  // The bits of all levels are combined first, so that resetUnset() sees an override as set if any
  // level sets it. If the material sets one override and the pass another, both bits are in the
  // union.
  std::uint64_t bits = 0;
  for (const auto* level : levels)
    if (level)
      bits |= level->overrideBits;
  RenderState::PipelineOverrides::resetUnset(bits, setup, renderer);
  // Applied in level order, so where the material and the pass both set the same override, the
  // pass comes last and its value stands.
  for (const auto* level : levels)
    if (level)
      level->applySet(setup, renderer);
}

void Pass::beforeDraw(Renderer& renderer, MeshCommand& command)
{
  // Saved before applyOverrides() changes the renderer. There is one set of saved values per pass,
  // so each beforeDraw() must be followed by its afterDraw() before the next, or the first values
  // are lost.
  savedDepthTest = renderer.depthTestEnabled();
  savedDepthCompare = renderer.depthComparison();
  savedCullMode = renderer.cullMode;
  savedDepthWrite = renderer.depthWriteEnabled();
  savedWinding = renderer.winding;
  applyOverrides(command.pipelineSetup, renderer);
  storeMatrices(command.modelView);
}

// Restores the five values beforeDraw() saved, so this pass's overrides do not carry over to
// whatever is drawn next. The command's own pipeline setup is left as it is.
void Pass::afterDraw(Renderer& renderer) const
{
  renderer.enableDepthTest(savedDepthTest);
  renderer.chooseDepthComparison(savedDepthCompare);
  renderer.cullMode = savedCullMode;
  renderer.enableDepthWrite(savedDepthWrite);
  renderer.winding = savedWinding;
}

} // namespace engine
