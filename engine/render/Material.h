// 3D materials: a material holds named techniques, one of them current; a technique holds passes;
// each pass draws one mesh command with its own program state. Each level's render state overrides
// blending, depth and culling for the pass's draw, and the renderer's own settings come back after it.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/render/RenderState.h"
#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

namespace backend
{
class Buffer;
class ProgramState;
class TextureBackend;
} // namespace backend

class MeshCommand;
class Pass;
class Renderer;
class Technique;

class Material : public Ref
{
public:
  // A material with one technique over the program state, current; deferred-released; null on failure.
  static Material* make(backend::ProgramState* programState);
  ~Material() override;

  // Appends a technique over the program state and makes it current.
  bool prepareWithProgramState(backend::ProgramState* programState);
  // Draws pass i of the current technique with commands[i]; passes without a command are skipped
  // with a log line.
  void draw(Renderer& renderer, MeshCommand* commands, std::size_t commandCount,
            backend::Buffer* vertexBuffer, backend::Buffer* indexBuffer, backend::PrimitiveKind primitive,
            backend::IndexWidth indexWidth, std::uint64_t indexCount, const Matrix4F& modelView,
            float globalOrder);
  // A copy with duplicated techniques; the copy of the current technique (by name) is current.
  virtual Material* duplicate() const;

  Technique* findTechnique(const std::string& name) const;
  const std::vector<Technique*>& techniques() const { return techniqueList; }
  Technique* currentTechnique() const { return current; }
  void assignCurrentTechnique(Technique* technique) { current = technique; }
  RenderState& renderState() { return state; }
  const RenderState& renderState() const { return state; }
  const std::string& readName() const { return name; }
  void assignName(std::string value) { name = std::move(value); }

private:
  std::string name;
  RenderState state;
  std::vector<Technique*> techniqueList;
  Technique* current = nullptr;
};

class Technique : public Ref
{
public:
  // A technique of the material with one pass over the program state; deferred-released.
  static Technique* make(Material* material, backend::ProgramState* programState);
  ~Technique() override;

  // Copies the render state and name and duplicates each pass; deferred-released.
  Technique* duplicate() const;

  const std::string& name() const { return techniqueName; }
  void assignName(std::string value) { techniqueName = std::move(value); }
  Pass* passAt(std::size_t index) const { return index < passList.size() ? passList[index] : nullptr; }
  std::size_t passCount() const { return passList.size(); }
  const std::vector<Pass*>& passes() const { return passList; }
  void addPass(Pass* pass);
  RenderState& renderState() { return state; }
  const RenderState& renderState() const { return state; }
  Material* material() const { return owner; }
  void assignMaterial(Material* material) { owner = material; }

private:
  RenderState state;
  std::string techniqueName;
  std::vector<Pass*> passList;
  Material* owner = nullptr;
};

class Pass : public Ref
{
public:
  // The uniforms a pass binds by name, in the order of its uniform places.
  enum UniformIndex : std::size_t
  {
    MvpMatrix,
    MvMatrix,
    PMatrix,
    NormalMatrix,
    Texture,
    NormalTexture,
    Colour,
    MatrixPalette,
    DirLightColour,
    DirLightDirection,
    PointLightColour,
    PointLightPosition,
    PointLightRangeInverse,
    SpotLightColour,
    SpotLightPosition,
    SpotLightDirection,
    SpotLightInnerAngleCos,
    SpotLightOuterAngleCos,
    SpotLightRangeInverse,
    AmbientLightColour,
    UniformCount
  };
  static const char* const uniformNames[UniformCount];

  static Pass* make(Technique* technique, backend::ProgramState* programState);
  ~Pass() override;

  Pass* duplicate() const;

  void assignTechnique(Technique* technique) { owner = technique; }
  Technique* technique() const { return owner; }
  backend::ProgramState* programState() const { return state; }
  // Held with one reference; the 3D model code owns its meaning.
  void assignVertexBinding(Ref* binding);
  Ref* vertexBinding() const { return binding; }
  RenderState& renderState() { return renderStateValue; }
  const RenderState& renderState() const { return renderStateValue; }
  const backend::UniformPlace& uniformPlace(UniformIndex index) const { return places[index]; }

  void draw(Renderer& renderer, MeshCommand& command, backend::Buffer* vertexBuffer,
            backend::Buffer* indexBuffer, backend::PrimitiveKind primitive, backend::IndexWidth indexWidth,
            std::uint64_t indexCount, const Matrix4F& modelView, float globalOrder);

  // MVP at its place always; model-view, projection and normal matrix where located.
  void storeMatrices(const Matrix4F& modelView);
  void bindTexture(std::int32_t slot, backend::TextureBackend* texture);
  void bindNormalTexture(std::int32_t slot, backend::TextureBackend* texture);
  void storeColour(const void* bytes, std::size_t length) { storeLocated(Colour, bytes, length); }
  void storeMatrixPalette(const void* bytes, std::size_t length)
  {
    storeLocated(MatrixPalette, bytes, length);
  }
  void storeDirLightColour(const void* bytes, std::size_t length)
  {
    storeLocated(DirLightColour, bytes, length);
  }
  void storeDirLightDirection(const void* bytes, std::size_t length)
  {
    storeLocated(DirLightDirection, bytes, length);
  }
  void storePointLightColour(const void* bytes, std::size_t length)
  {
    storeLocated(PointLightColour, bytes, length);
  }
  void storePointLightPosition(const void* bytes, std::size_t length)
  {
    storeLocated(PointLightPosition, bytes, length);
  }
  void storePointLightRangeInverse(const void* bytes, std::size_t length)
  {
    storeLocated(PointLightRangeInverse, bytes, length);
  }
  void storeSpotLightColour(const void* bytes, std::size_t length)
  {
    storeLocated(SpotLightColour, bytes, length);
  }
  void storeSpotLightPosition(const void* bytes, std::size_t length)
  {
    storeLocated(SpotLightPosition, bytes, length);
  }
  void storeSpotLightDirection(const void* bytes, std::size_t length)
  {
    storeLocated(SpotLightDirection, bytes, length);
  }
  void storeSpotLightInnerAngleCos(const void* bytes, std::size_t length)
  {
    storeLocated(SpotLightInnerAngleCos, bytes, length);
  }
  void storeSpotLightOuterAngleCos(const void* bytes, std::size_t length)
  {
    storeLocated(SpotLightOuterAngleCos, bytes, length);
  }
  void storeSpotLightRangeInverse(const void* bytes, std::size_t length)
  {
    storeLocated(SpotLightRangeInverse, bytes, length);
  }
  void storeAmbientLightColour(const void* bytes, std::size_t length)
  {
    storeLocated(AmbientLightColour, bytes, length);
  }

private:
  Pass(Technique* technique, backend::ProgramState* programState);

  void locateUniforms();
  void storeLocated(UniformIndex index, const void* bytes, std::size_t length);
  void beforeDraw(Renderer& renderer, MeshCommand& command);
  void afterDraw(Renderer& renderer) const;
  void applyOverrides(backend::PipelineSetup& setup, Renderer& renderer) const;

  Ref* binding = nullptr;
  backend::ProgramState* state = nullptr;
  Technique* owner = nullptr;
  RenderState renderStateValue;
  std::array<backend::UniformPlace, UniformCount> places;
  bool savedDepthTest = false;
  backend::CompareRule savedDepthCompare = backend::CompareRule::Less;
  backend::FaceCulling savedCullMode = backend::FaceCulling::None;
  backend::FrontFaceWinding savedWinding = backend::FrontFaceWinding::CounterClockwise;
  bool savedDepthWrite = false;
};

} // namespace engine
