// The blend, depth and culling settings a material, technique or pass wants, and which of them it sets.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>

namespace engine
{

class Renderer;

class RenderState : public Ref
{
public:
  class PipelineOverrides
  {
  public:
    static constexpr std::uint64_t blendingBit = 0x1;
    static constexpr std::uint64_t blendFactorsBit = 0x2;
    static constexpr std::uint64_t cullingBit = 0x4;
    static constexpr std::uint64_t depthTestBit = 0x8;
    static constexpr std::uint64_t depthWriteBit = 0x10;
    static constexpr std::uint64_t depthCompareBit = 0x20;
    static constexpr std::uint64_t cullSideBit = 0x40;
    static constexpr std::uint64_t frontFaceBit = 0x800;

    void overrideBlending(bool on);
    void overrideBlendFactors(backend::BlendFactor source, backend::BlendFactor destination);
    void overrideCulling(bool enabled);
    void overrideDepthTest(bool on);
    void overrideDepthWrite(bool on);
    void overrideCullSide(backend::FaceCulling side);

    // Puts back the defaults of every setting no bit of the union sets.
    static void resetUnset(std::uint64_t bits, backend::PipelineSetup& setup, Renderer& renderer);
    // Applies this level's set settings.
    void applySet(backend::PipelineSetup& setup, Renderer& renderer) const;
    // resetUnset with this record's bits, then applySet.
    void apply(backend::PipelineSetup& setup, Renderer& renderer) const;

    bool cullingEnabled = false;
    bool depthTest = true;
    bool depthWrite = false;
    backend::CompareRule depthCompare = backend::CompareRule::Less;
    bool blending = true;
    backend::BlendFactor sourceFactor = backend::BlendFactor::One;
    backend::BlendFactor destinationFactor = backend::BlendFactor::Zero;
    backend::FaceCulling cullSide = backend::FaceCulling::Back;
    backend::FrontFaceWinding frontFace = backend::FrontFaceWinding::CounterClockwise;
    std::uint64_t overrideBits = 0;
  };

  RenderState() = default;
  RenderState(const RenderState& other) : Ref(), overrides(other.overrides), name(other.name) {}
  RenderState& operator=(const RenderState& other)
  {
    hashDirty = true;
    overrides = other.overrides;
    name = other.name;
    return *this;
  }

  std::uint32_t hash = 0;
  bool hashDirty = true;
  PipelineOverrides overrides;
  std::string name;
};

} // namespace engine
