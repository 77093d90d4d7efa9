/*
 * Turns a part, its skin, textures, material and the scene's lights into draw commands.
 * assignMaterial builds one command list per technique and a vertex binding per pass, then puts
 * the stored textures and blend factors onto the new material, so those may be set before a
 * material exists. emitDrawCommands takes the current technique, fills each pass with colour, bone
 * palette and light values, and hands the matching command list to the material. Part, skin,
 * material and textures are held by references taken on assignment and dropped in the destructor.
 */
#include "engine/models3d/Mesh.h"

#include "engine/device/image/Image.h"
#include "engine/models3d/MeshVertexData.h"
#include "engine/models3d/Skeleton3D.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Configuration.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cfloat>

namespace engine
{

namespace
{

TextureCache* meshTextureCache()
{
  Director* director = Director::readExisting();
  return director != nullptr ? director->readTextureCache() : nullptr;
}

// The one-pixel transparent texture shared by every mesh whose texture could not be had.
Texture2D* meshPlaceholderTexture()
{
  TextureCache* cache = meshTextureCache();
  if (cache == nullptr)
    return nullptr;
  static const char* const key = "/dummyTexture";
  // The cache is asked first, so the pixel is built only when no texture is found under this key.
  if (Texture2D* found = cache->findTexture(key))
    return found;
  auto* image = new Image;
  const unsigned char pixel[4] = {0, 0, 0, 0};
  Texture2D* texture = nullptr;
  if (image->loadFromRawRgba(pixel, 4, 1, 1, 8, false))
    texture = cache->textureFromImage(image, key);
  // The local reference is dropped whether or not the pixels loaded. On failure the result stays
  // null, which assignTexture accepts.
  image->dropReference();
  return texture;
}

// Scales 0..255 channels to 0..1 and then by intensity, without clamping: a channel of 255 gives
// 0.5 at intensity 0.5 and 2.0 at intensity 2.
Vector3F meshLightColour(const BaseLight& light)
{
  const ByteRGB& colour = light.readShownColour();
  const float intensity = light.readIntensity();
  return Vector3F(colour.r / 255.0f * intensity, colour.g / 255.0f * intensity,
                  colour.b / 255.0f * intensity);
}

// The matrix is stored column by column, so its fourth column, the translation, sits at elements
// 12 to 14.
Vector3F meshTranslationOf(const Matrix4F& matrix)
{
  return Vector3F(matrix.m[12], matrix.m[13], matrix.m[14]);
}

// One shared bit between flag and mask is enough: flag 2 under mask 3 counts, flag 4 does not.
// Null entries in a light list are passed over here, so callers can dereference whatever this
// accepts.
bool meshLightCounts(const BaseLight* light, std::uint32_t lightMask)
{
  return light != nullptr && light->isEnabled() &&
         (static_cast<std::uint32_t>(light->readLightFlag()) & lightMask) != 0;
}

// A negative limit becomes 0; cast directly, -1 would turn into an enormous array size.
std::size_t meshMaximum(std::int32_t value)
{
  return value > 0 ? static_cast<std::size_t>(value) : 0;
}

} // namespace

// The skin takes a reference on the skeleton and one per entry in its bone list, so a bone listed
// twice is referenced twice; the destructor drops them entry by entry to match.
MeshSkin* MeshSkin::make(Skeleton3D* skeleton, const std::vector<std::string>& boneIds,
                         const std::vector<Matrix4F>& inverseBindPoses)
{
  auto* skin = new MeshSkin;
  skin->skeleton = skeleton;
  if (skeleton != nullptr)
  {
    skeleton->addReference();
    for (const std::string& id : boneIds)
    {
      if (Bone3D* bone = skeleton->findBone(id))
      {
        bone->addReference();
        skin->bones.push_back(bone);
      }
    }
  }
  skin->inverseBindPoses = inverseBindPoses;
  skin->deferRelease();
  return skin;
}

MeshSkin::~MeshSkin()
{
  for (Bone3D* bone : bones)
    bone->dropReference();
  if (skeleton != nullptr)
    skeleton->dropReference();
}

// The palette is rebuilt from the bones' present world matrices on each call. The returned
// reference is to a member, so its contents last only until the next call.
const std::vector<Vector4F>& MeshSkin::buildMatrixPalette()
{
  matrixPalette.assign(bones.size() * 3, Vector4F());
  for (std::size_t i = 0; i < bones.size(); ++i)
  {
    // A model whose pose list is shorter than its bone list pairs the extra bones with identity.
    const Matrix4F pose = i < inverseBindPoses.size() ? inverseBindPoses[i] : Matrix4F();
    // The inverse bind pose applies first, taking a vertex into the bone's own space, and the
    // world matrix then carries it to where the bone is now. A bone still in its bind pose
    // therefore yields identity.
    const Matrix4F m = Matrix4F::concatenate(bones[i]->readWorldMatrix(), pose);
    // These are rows picked out of column-ordered storage, hence the steps of 4. The fourth row of
    // an affine matrix is constantly 0, 0, 0, 1 and is left out. Bone 2 fills entries 6, 7 and 8.
    matrixPalette[3 * i] = Vector4F{m.m[0], m.m[4], m.m[8], m.m[12]};
    matrixPalette[3 * i + 1] = Vector4F{m.m[1], m.m[5], m.m[9], m.m[13]};
    matrixPalette[3 * i + 2] = Vector4F{m.m[2], m.m[6], m.m[10], m.m[14]};
  }
  return matrixPalette;
}

Matrix4F MeshSkin::readInverseBindPose(const Bone3D* bone) const
{
  const auto found = std::find(bones.begin(), bones.end(), bone);
  if (found == bones.end())
    return Matrix4F();
  const auto index = static_cast<std::size_t>(found - bones.begin());
  return index < inverseBindPoses.size() ? inverseBindPoses[index] : Matrix4F();
}

Mesh* Mesh::make(const std::string& name, MeshIndexData* part, MeshSkin* skin)
{
  auto* mesh = new Mesh;
  mesh->name = name;
  // The part goes in before the skin: the first call sets the plain box, and the second, given a
  // skin with bones, recomputes it with the root bone's transform.
  mesh->assignPart(part);
  mesh->assignSkin(skin);
  mesh->deferRelease();
  return mesh;
}

Mesh::~Mesh()
{
  for (auto& entry : textures)
    if (entry.second != nullptr)
      entry.second->dropReference();
  if (skin != nullptr)
    skin->dropReference();
  if (part != nullptr)
    part->dropReference();
  if (material != nullptr)
    material->dropReference();
}

void Mesh::assignPart(MeshIndexData* value)
{
  if (value == part)
    return;
  // The new part is referenced before the old one is dropped, so releasing the old one cannot
  // destroy the new one along with it. The other assign methods keep the same order.
  if (value != nullptr)
    value->addReference();
  if (part != nullptr)
    part->dropReference();
  part = value;
  refreshBox();
}

void Mesh::assignSkin(MeshSkin* value)
{
  if (value == skin)
    return;
  if (value != nullptr)
    value->addReference();
  if (skin != nullptr)
    skin->dropReference();
  skin = value;
  refreshBox();
}

// The box is a snapshot taken when the part or skin is assigned; moving the bones afterwards does
// not update it. It starts again from the part's own box each time, so transforms never pile up.
void Mesh::refreshBox()
{
  if (part == nullptr)
    return;
  box = part->readBox();
  if (skin == nullptr || skin->readBones().empty())
    return;
  const std::vector<Bone3D*>& bones = skin->readBones();
  Bone3D* root = bones.front();
  // Climbs from the first bone for as long as the parent also belongs to the skin. If hand, arm
  // and spine are listed but the spine's parent is not, the walk from hand stops at spine, and
  // spine's matrices move the box.
  while (root->readParent() != nullptr &&
         std::find(bones.begin(), bones.end(), root->readParent()) != bones.end())
    root = root->readParent();
  box.applyMatrix(Matrix4F::concatenate(root->readWorldMatrix(), skin->readInverseBindPose(root)));
}

void Mesh::overrideCullingAndDepthTest()
{
  if (material == nullptr || part == nullptr)
    return;
  material->renderState().overrides.overrideCulling(true);
  material->renderState().overrides.overrideDepthTest(true);
}

void Mesh::assignTexture(Texture2D* texture, TextureUsage usage)
{
  if (texture == nullptr)
    texture = meshPlaceholderTexture();
  // Taking the reference before dropping the slot's old one matters when both are the same
  // texture, which is just what assignMaterial does when it sets the stored textures again. The
  // texture can still be null here if there is no cache to supply the placeholder.
  if (texture != nullptr)
    texture->addReference();
  Texture2D*& slot = textures[usage];
  if (slot != nullptr)
    slot->dropReference();
  slot = texture;

  // Without a material the texture is only stored, and gets bound when assignMaterial runs. Only
  // the current technique's passes are updated. Normal maps go to slot 1 and diffuse textures to
  // slot 0; other usages are kept for readTexture without being bound.
  Technique* technique = material != nullptr ? material->currentTechnique() : nullptr;
  if (technique == nullptr)
    return;
  backend::TextureBackend* gpu = texture != nullptr ? texture->gpuTexture() : nullptr;
  if (usage == TextureUsage::NORMAL)
  {
    for (Pass* pass : technique->passes())
      pass->bindNormalTexture(1, gpu);
  }
  else if (usage == TextureUsage::DIFFUSE)
  {
    for (Pass* pass : technique->passes())
      pass->bindTexture(0, gpu);
    overrideCullingAndDepthTest();
  }
}

void Mesh::assignTextureFile(const std::string& path)
{
  TextureCache* cache = meshTextureCache();
  assignDiffuseTexture(cache != nullptr ? cache->textureForFile(path) : nullptr);
}

Texture2D* Mesh::readTexture(TextureUsage usage) const
{
  const auto found = textures.find(usage);
  return found != textures.end() ? found->second : nullptr;
}

Texture2D* Mesh::readDiffuseTexture() const
{
  return readTexture(TextureUsage::DIFFUSE);
}

// Only the reference counting is skipped when the same material is passed again. The commands,
// bindings, textures and overrides are still redone, so a repeated call brings them in line with
// the material's present techniques. Null leaves the mesh with no commands.
void Mesh::assignMaterial(Material* value)
{
  if (value != material)
  {
    if (value != nullptr)
      value->addReference();
    if (material != nullptr)
      material->dropReference();
    material = value;
  }
  commandsByTechnique.clear();
  if (material != nullptr)
  {
    for (Technique* technique : material->techniques())
    {
      // One command per pass, because emitDrawCommands hands the whole list and its size to the
      // material. Clearing and refilling the map invalidates pointers obtained earlier from
      // readCommands.
      commandsByTechnique[technique->name()] = std::vector<MeshCommand>(technique->passCount());
      for (Pass* pass : technique->passes())
        pass->assignVertexBinding(part != nullptr ? VertexAttribBinding::make(part, pass) : nullptr);
    }
  }
  // Copied first: re-setting a texture must not change the map being walked.
  const std::map<TextureUsage, Texture2D*> stored = textures;
  for (const auto& entry : stored)
    assignTexture(entry.second, entry.first);
  if (material != nullptr)
  {
    // The overrides live in the material, not the mesh, so a newly assigned material has to be
    // given this mesh's blend factors.
    material->renderState().overrides.overrideBlendFactors(blend.source, blend.destination);
    overrideCullingAndDepthTest();
  }
}

void Mesh::assignProgramState(backend::ProgramState* programState)
{
  Material* made = Material::make(programState);
  if (made == nullptr)
    return;
  // The overrides are copied before assignMaterial drops its reference to the old material, after
  // which that may be gone. assignMaterial then sets blend factors, culling and depth test anew;
  // the rest carries over. If no material could be made, the current one stays.
  if (material != nullptr)
    made->renderState().overrides = material->renderState().overrides;
  assignMaterial(made);
}

// Reads the first pass of the current technique only, and gives null if the material, technique or
// pass is absent.
backend::ProgramState* Mesh::readProgramState() const
{
  Technique* technique = material != nullptr ? material->currentTechnique() : nullptr;
  Pass* pass = technique != nullptr ? technique->passAt(0) : nullptr;
  return pass != nullptr ? pass->programState() : nullptr;
}

void Mesh::assignBlend(const BlendFactors& value)
{
  if (!(value == blend))
    blend = value;
  if (material == nullptr)
    return;
  // The factors are written even when the value is unchanged, which restores them if the
  // material's overrides were altered elsewhere.
  material->renderState().overrides.overrideBlendFactors(blend.source, blend.destination);
  overrideCullingAndDepthTest();
}

std::vector<MeshCommand>* Mesh::readCommands(const std::string& technique)
{
  const auto found = commandsByTechnique.find(technique);
  return found != commandsByTechnique.end() ? &found->second : nullptr;
}

void Mesh::emitDrawCommands(float globalOrder, const Matrix4F& modelView, std::uint32_t lightMask,
                            const Vector4F& colour, bool forceDepthWrite)
{
  // Without its part (a node naming a part no record has) a mesh has nothing to draw.
  if (material == nullptr || part == nullptr || material->currentTechnique() == nullptr)
    return;
  // Either the mesh's flag or a colour alpha below 1 makes the draw transparent. Alpha 0.5 turns
  // blending on and depth writing off, unless forceDepthWrite keeps the latter on.
  const bool isTransparent = transparent || colour.w < 1.0f;
  material->renderState().overrides.overrideDepthWrite(!isTransparent || forceDepthWrite);
  material->renderState().overrides.overrideBlending(isTransparent);

  Technique* technique = material->currentTechnique();
  Director* director = Director::readExisting();
  Scene* scene = director != nullptr ? director->readRunningScene() : nullptr;
  for (Pass* pass : technique->passes())
  {
    // The plain colour must be stored before the lights are applied, because for a program without
    // normals applyLightUniforms replaces it with the ambient-tinted one.
    pass->storeColour(&colour, sizeof(Vector4F));
    if (skin != nullptr)
    {
      const std::vector<Vector4F>& palette = skin->buildMatrixPalette();
      // The skinning programs hold 60 bones; a larger palette would write past their uniform.
      const std::size_t bytes = std::min(skin->paletteByteSize(), MeshSkin::maxBones * 48);
      // With 70 bones the palette is 3360 bytes and only 2880 are stored, so bones from index 60
      // on are left out.
      pass->storeMatrixPalette(palette.data(), bytes);
    }
    if (scene != nullptr && !scene->readLights().empty())
      applyLightUniforms(pass, scene->readLights(), colour, lightMask);
  }

  std::vector<MeshCommand>& commands = commandsByTechnique[technique->name()];
  for (MeshCommand& command : commands)
  {
    // A transparent mesh gets global order 0 whatever the caller asked for; the draw call below
    // makes the same choice.
    command.prepare(isTransparent ? 0.0f : globalOrder, modelView);
    command.transparent = isTransparent;
    command.skipBatching = isTransparent;
    command.is3D = true;
  }
  if (director == nullptr || director->readRenderer() == nullptr)
    return;
  backend::Buffer* indexBuffer = part->readIndexBuffer();
  // Indices are 16 bits wide, so 12 bytes make 6 indices, or two triangles. A part that was
  // refused an index buffer ends up with a count of 0.
  const std::uint64_t indexCount = indexBuffer != nullptr ? indexBuffer->readByteSize() / 2 : 0;
  material->draw(*director->readRenderer(), commands.data(), commands.size(), part->readVertexBuffer(),
                 indexBuffer, backend::PrimitiveKind::Triangle, backend::IndexWidth::U16, indexCount,
                 modelView, isTransparent ? 0.0f : globalOrder);
}

// Sizes each array to its configured maximum and fills it with neutral values. Those sizes are
// also the limits applyLightUniforms checks before it writes a slot.
void Mesh::clearLightUniforms()
{
  Configuration* configuration = Configuration::singleton();
  const std::size_t dirMax = meshMaximum(configuration->readMaxDirectionalLights());
  const std::size_t pointMax = meshMaximum(configuration->readMaxPointLights());
  const std::size_t spotMax = meshMaximum(configuration->readMaxSpotLights());
  LightArrays& a = lightArrays;
  a.dirColours.assign(dirMax, Vector3F(0, 0, 0));
  a.dirDirections.assign(dirMax, Vector3F(0, 0, 0));
  a.pointColours.assign(pointMax, Vector3F(0, 0, 0));
  a.pointPositions.assign(pointMax, Vector3F(0, 0, 0));
  a.pointRangeInverses.assign(pointMax, 0.0f);
  a.spotColours.assign(spotMax, Vector3F(0, 0, 0));
  a.spotPositions.assign(spotMax, Vector3F(0, 0, 0));
  // A zero vector has no unit form, so unused spot slots get a tiny x instead. The cosines below,
  // 1 and 0, likewise keep the inner and outer angles apart.
  a.spotDirections.assign(spotMax, Vector3F(FLT_EPSILON, 0, 0));
  a.spotInnerCos.assign(spotMax, 1.0f);
  a.spotOuterCos.assign(spotMax, 0.0f);
  a.spotRangeInverses.assign(spotMax, 0.0f);
}

void Mesh::applyLightUniforms(Pass* pass, const std::vector<BaseLight*>& lights, const Vector4F& colour,
                              std::uint32_t lightMask)
{
  if (pass == nullptr)
    return;
  auto* binding = dynamic_cast<VertexAttribBinding*>(pass->vertexBinding());
  // The test is on the program's active inputs, not the mesh's attributes: a mesh with normals
  // still takes this branch if its program does not read them. A pass without a binding of this
  // type lands here too.
  if (binding == nullptr || !binding->hasAttribKind(VertexAttribKind::VERTEX_ATTRIB_NORMAL))
  {
    Vector3F ambient(0, 0, 0);
    bool counted = false;
    for (const BaseLight* light : lights)
    {
      if (!meshLightCounts(light, lightMask) || light->readLightKind() != BaseLight::Ambient)
        continue;
      const ByteRGB& c = light->readShownColour();
      const float intensity = light->readIntensity();
      ambient =
          Vector3F(ambient.x + c.r * intensity, ambient.y + c.g * intensity, ambient.z + c.b * intensity);
      counted = true;
    }
    // With no ambient light counted the pass keeps the colour it already has. An ambient light of
    // intensity 0 does count, and turns the mesh black.
    if (!counted)
      return;
    // Here the sum is still on the 0..255 scale, so it is divided now. A light of 128 at intensity
    // 0.5 adds 64, and a colour channel of 1.0 becomes about 0.25. Alpha is left alone.
    const Vector4F lit{colour.x * ambient.x / 255.0f, colour.y * ambient.y / 255.0f,
                       colour.z * ambient.z / 255.0f, colour.w};
    pass->storeColour(&lit, sizeof(Vector4F));
    return;
  }

  // Resetting first keeps lights from an earlier pass or frame out of the slots this call does not
  // fill.
  clearLightUniforms();
  LightArrays& a = lightArrays;
  std::size_t dirCount = 0, pointCount = 0, spotCount = 0;
  Vector3F ambient(0, 0, 0);
  for (const BaseLight* light : lights)
  {
    if (!meshLightCounts(light, lightMask))
      continue;
    const Vector3F c = meshLightColour(*light);
    switch (light->readLightKind())
    {
    case BaseLight::Directional:
      // Lights past the limit are dropped in list order: with a maximum of 1, the first
      // directional light that counts is used and the second ignored.
      if (dirCount < a.dirColours.size())
      {
        // The static casts in this switch rely on the reported kind matching the object's real
        // class.
        Vector3F direction = static_cast<const DirectionLight*>(light)->readDirectionInWorld();
        direction.makeUnit();
        a.dirColours[dirCount] = c;
        a.dirDirections[dirCount++] = direction;
      }
      break;
    case BaseLight::Point:
      if (pointCount < a.pointColours.size())
      {
        const auto* point = static_cast<const PointLight*>(light);
        a.pointColours[pointCount] = c;
        a.pointPositions[pointCount] = meshTranslationOf(point->readLocalToWorldMatrix());
        // The range is stored as its reciprocal, so 200 becomes 0.005; cleared slots hold 0.
        a.pointRangeInverses[pointCount++] = 1.0f / point->readRange();
      }
      break;
    case BaseLight::Spot:
      if (spotCount < a.spotColours.size())
      {
        const auto* spot = static_cast<const SpotLight*>(light);
        Vector3F direction = spot->readDirectionInWorld();
        direction.makeUnit();
        a.spotColours[spotCount] = c;
        a.spotPositions[spotCount] = meshTranslationOf(spot->readLocalToWorldMatrix());
        a.spotDirections[spotCount] = direction;
        a.spotInnerCos[spotCount] = spot->readCosInnerAngle();
        a.spotOuterCos[spotCount] = spot->readCosOuterAngle();
        a.spotRangeInverses[spotCount++] = 1.0f / spot->readRange();
      }
      break;
    case BaseLight::Ambient:
      ambient = Vector3F(ambient.x + c.x, ambient.y + c.y, ambient.z + c.z);
      break;
    default:
      break;
    }
  }

  // Byte lengths cover the whole arrays, cleared slots included, because no light count is passed
  // on to the program. A kind whose maximum is 0 is skipped below.
  const auto v3 = [](const std::vector<Vector3F>& list) { return list.size() * sizeof(Vector3F); };
  const auto f1 = [](const std::vector<float>& list) { return list.size() * sizeof(float); };
  if (!a.dirColours.empty())
  {
    pass->storeDirLightColour(a.dirColours.data(), v3(a.dirColours));
    pass->storeDirLightDirection(a.dirDirections.data(), v3(a.dirDirections));
  }
  if (!a.pointColours.empty())
  {
    pass->storePointLightColour(a.pointColours.data(), v3(a.pointColours));
    pass->storePointLightPosition(a.pointPositions.data(), v3(a.pointPositions));
    pass->storePointLightRangeInverse(a.pointRangeInverses.data(), f1(a.pointRangeInverses));
  }
  if (!a.spotColours.empty())
  {
    pass->storeSpotLightColour(a.spotColours.data(), v3(a.spotColours));
    pass->storeSpotLightPosition(a.spotPositions.data(), v3(a.spotPositions));
    pass->storeSpotLightDirection(a.spotDirections.data(), v3(a.spotDirections));
    pass->storeSpotLightInnerAngleCos(a.spotInnerCos.data(), f1(a.spotInnerCos));
    pass->storeSpotLightOuterAngleCos(a.spotOuterCos.data(), f1(a.spotOuterCos));
    pass->storeSpotLightRangeInverse(a.spotRangeInverses.data(), f1(a.spotRangeInverses));
  }
  // Stored even when it is black, so that an ambient value from an earlier draw does not linger.
  pass->storeAmbientLightColour(&ambient, sizeof(Vector3F));
}

} // namespace engine
