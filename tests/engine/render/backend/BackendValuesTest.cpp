// The translation of backend codes into the graphics API's values, and the depth-stencil setup's
// equality and hash by which states are cached.
#include "engine/render/backend/MetalUtils.h"
#include "engine/render/backend/TextureBackend.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine::backend;
namespace mtl = platform::metal;

// Backend codes are passed through the metalutil translators and the results compared with the
// graphics API's own values. Integers beyond the named codes are cast into the enum types as well,
// because every translator tried here answers such a code with a fixed fallback. The filter and
// address translators also take the value now in use, which they hand back for DontCare. The last
// test leaves translation aside and compares depth-stencil setups that differ from a default one
// in a single field. The tests share no state and need no device.
TEST(ColourWriteMaskTranslation, EveryChannelCombinationWritesExactlyItsChannels)
{
  // Four channel bits give sixteen masks, so 0 to 15 covers each combination, the empty mask
  // included.
  for (int bits = 0; bits <= 15; ++bits)
  {
    const mtl::ColorWriteMask mask = metalutil::toMetalWriteMask(static_cast<ColourWriteMask>(bits));
    const auto value = static_cast<std::uint32_t>(mask);
    // The two sides number the channels in opposite order: red is bit 0 here and bit 3 in the API,
    // alpha the reverse. Mask 5 (red and blue) must therefore become 0x8 + 0x2 = 0xA, and a plain
    // cast would give green and alpha instead.
    EXPECT_EQ((value & 0x8) != 0, (bits & 1) != 0) << "red, mask " << bits;
    EXPECT_EQ((value & 0x4) != 0, (bits & 2) != 0) << "green, mask " << bits;
    EXPECT_EQ((value & 0x2) != 0, (bits & 4) != 0) << "blue, mask " << bits;
    EXPECT_EQ((value & 0x1) != 0, (bits & 8) != 0) << "alpha, mask " << bits;
  }
  // The same rule through the named values and their | operators: 1 | 2 = 3 on this side, 0x8 |
  // 0x4 = 0xC on the other.
  EXPECT_EQ(metalutil::toMetalWriteMask(ColourWriteMask::Red | ColourWriteMask::Green),
            mtl::ColorWriteMask::Red | mtl::ColorWriteMask::Green);
  EXPECT_EQ(metalutil::toMetalWriteMask(ColourWriteMask::All), mtl::ColorWriteMask::All);
}

TEST(BlendFactorTranslation, EachCodeMapsToItsFactorAndUnknownCodesToZero)
{
  const struct
  {
    // Kept as a plain integer so that the table can also hold 14 and -3, which lie outside the
    // codes 0 to 13.
    int code;
    mtl::BlendFactor expected;
  } cases[] = {
      {0, mtl::BlendFactor::Zero},
      {1, mtl::BlendFactor::One},
      {2, mtl::BlendFactor::SourceColor},
      {3, mtl::BlendFactor::OneMinusSourceColor},
      {4, mtl::BlendFactor::SourceAlpha},
      {5, mtl::BlendFactor::OneMinusSourceAlpha},
      {6, mtl::BlendFactor::DestinationColor},
      {7, mtl::BlendFactor::OneMinusDestinationColor},
      {8, mtl::BlendFactor::DestinationAlpha},
      {9, mtl::BlendFactor::OneMinusDestinationAlpha},
      // Constant alpha keeps its meaning instead of collapsing to zero.
      {10, mtl::BlendFactor::BlendAlpha},
      {11, mtl::BlendFactor::SourceAlphaSaturated},
      {12, mtl::BlendFactor::OneMinusBlendAlpha},
      {13, mtl::BlendFactor::BlendColor},
      {14, mtl::BlendFactor::Zero},
      {-3, mtl::BlendFactor::Zero},
  };
  for (const auto& c : cases)
    EXPECT_EQ(metalutil::toMetalBlendFactor(static_cast<BlendFactor>(c.code)), c.expected)
        << "code " << c.code;
}

TEST(PixelFormatTranslation, FormatsWithoutAnApiFormatGiveInvalid)
{
  // Negative codes, gaps between the usable formats and codes far past them all give Invalid, so a
  // caller can test for that one value.
  for (int code : {-1, 4, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20, 25, 99})
    EXPECT_EQ(metalutil::toMetalPixelFormat(static_cast<PixelFormat>(code)), mtl::PixelFormat::Invalid)
        << "code " << code;
  // The bit count describes the source data, not the API texture. RGB888 is stored as RGBA8Unorm
  // but counts 24 bits, so a 2 by 2 image is 12 bytes of input and 16 bytes as a texture. Auto has
  // an API format but 0 bits, so no data size can be worked out from it. The compressed formats
  // take less than a byte a pixel, hence bits as the unit.
  const struct
  {
    PixelFormat format;
    mtl::PixelFormat expected;
    unsigned bits;
  } cases[] = {
      {PixelFormat::Auto, mtl::PixelFormat::BGRA8Unorm, 0},
      {PixelFormat::BGRA8888, mtl::PixelFormat::BGRA8Unorm, 32},
      {PixelFormat::RGBA8888, mtl::PixelFormat::RGBA8Unorm, 32},
      {PixelFormat::RGB888, mtl::PixelFormat::RGBA8Unorm, 24},
      {PixelFormat::A8, mtl::PixelFormat::A8Unorm, 8},
      {PixelFormat::PVRTC4, mtl::PixelFormat::PVRTC_RGB_4BPP, 4},
      {PixelFormat::PVRTC2A, mtl::PixelFormat::PVRTC_RGBA_2BPP, 2},
      {PixelFormat::ETC, mtl::PixelFormat::ETC2_RGB8, 4},
      {PixelFormat::B5G6R5, mtl::PixelFormat::B5G6R5Unorm, 16},
      {PixelFormat::BGR5A1, mtl::PixelFormat::BGR5A1Unorm, 16},
      {PixelFormat::ABGR4, mtl::PixelFormat::ABGR4Unorm, 16},
      {PixelFormat::DepthStencil, mtl::PixelFormat::Depth32Float_Stencil8, 64},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(metalutil::toMetalPixelFormat(c.format), c.expected) << static_cast<int>(c.format);
    EXPECT_EQ(TextureBackend::bitsPerElementOf(c.format), c.bits) << static_cast<int>(c.format);
  }
  // A code with no entry counts 0 bits, so a size computed from it comes out as 0.
  EXPECT_EQ(TextureBackend::bitsPerElementOf(static_cast<PixelFormat>(40)), 0u);
}

TEST(SamplerTranslation, MipmapFiltersSampleLevelZeroWithTheirBaseFilterAndDontCareKeeps)
{
  // The second argument is the filter now in use. The mipmap cases pass the opposite of the filter
  // they expect, so a translator that merely returned this argument would fail them.
  const auto previous = mtl::SamplerMinMagFilter::Linear;
  EXPECT_EQ(metalutil::toMetalFilter(SamplerFilter::NearestMipmapNearest, previous),
            mtl::SamplerMinMagFilter::Nearest);
  EXPECT_EQ(metalutil::toMetalFilter(SamplerFilter::NearestMipmapLinear, previous),
            mtl::SamplerMinMagFilter::Nearest);
  EXPECT_EQ(metalutil::toMetalFilter(SamplerFilter::LinearMipmapLinear, mtl::SamplerMinMagFilter::Nearest),
            mtl::SamplerMinMagFilter::Linear);
  EXPECT_EQ(metalutil::toMetalFilter(SamplerFilter::LinearMipmapNearest, mtl::SamplerMinMagFilter::Nearest),
            mtl::SamplerMinMagFilter::Linear);
  // Linear is also unlike the Nearest fallback, so this shows that DontCare is handled apart from
  // unknown codes.
  EXPECT_EQ(metalutil::toMetalFilter(SamplerFilter::DontCare, previous), previous);
  // An unknown filter does not keep the one in use: Linear goes in and Nearest comes out.
  EXPECT_EQ(metalutil::toMetalFilter(static_cast<SamplerFilter>(42), previous),
            mtl::SamplerMinMagFilter::Nearest);
  // MirrorRepeat differs from the Repeat fallback checked next, so only a value really carried
  // over passes.
  EXPECT_EQ(
      metalutil::toMetalAddressMode(SamplerAddressMode::DontCare, mtl::SamplerAddressMode::MirrorRepeat),
      mtl::SamplerAddressMode::MirrorRepeat);
  EXPECT_EQ(
      metalutil::toMetalAddressMode(static_cast<SamplerAddressMode>(9), mtl::SamplerAddressMode::ClampToEdge),
      mtl::SamplerAddressMode::Repeat);
}

TEST(CodeTranslation, OutOfTableCodesTakeTheirFallback)
{
  // Most fallbacks are paired with a named code that gives a different result, which shows that
  // the fallback is not simply the answer to everything.
  EXPECT_EQ(metalutil::toMetalPrimitive(static_cast<PrimitiveKind>(7)), mtl::PrimitiveType::Triangle);
  EXPECT_EQ(metalutil::toMetalPrimitive(PrimitiveKind::LineStrip), mtl::PrimitiveType::LineStrip);
  EXPECT_EQ(metalutil::toMetalIndexType(static_cast<IndexWidth>(5)), mtl::IndexType::UInt32);
  EXPECT_EQ(metalutil::toMetalIndexType(IndexWidth::U16), mtl::IndexType::UInt16);
  EXPECT_EQ(metalutil::toMetalCompareFunction(static_cast<CompareRule>(8)), mtl::CompareFunction::Never);
  EXPECT_EQ(metalutil::toMetalCompareFunction(CompareRule::LessEqual), mtl::CompareFunction::LessEqual);
  EXPECT_EQ(metalutil::toMetalStencilOperation(static_cast<StencilAction>(6)), mtl::StencilOperation::Keep);
  EXPECT_EQ(metalutil::toMetalStencilOperation(StencilAction::DecrementWrap),
            mtl::StencilOperation::DecrementWrap);
  EXPECT_EQ(metalutil::toMetalCullMode(static_cast<FaceCulling>(3)), mtl::CullMode::None);
  EXPECT_EQ(metalutil::toMetalCullMode(FaceCulling::Front), mtl::CullMode::Front);
  EXPECT_EQ(metalutil::toMetalWinding(static_cast<FrontFaceWinding>(4)), mtl::Winding::CounterClockwise);
  EXPECT_EQ(metalutil::toMetalBlendOperation(static_cast<BlendOperation>(5)), mtl::BlendOperation::Add);
  // The flag picks between two readings of the same four bytes: normalised, a byte of 255 reaches
  // the shader as 1.0, otherwise as the integer 255.
  EXPECT_EQ(metalutil::toMetalVertexFormat(VertexFormat::UByte4, true), mtl::VertexFormat::UChar4Normalized);
  EXPECT_EQ(metalutil::toMetalVertexFormat(VertexFormat::UByte4, false), mtl::VertexFormat::UChar4);
  // For an unknown vertex format the fallback is Float4, even with the normalised flag set.
  EXPECT_EQ(metalutil::toMetalVertexFormat(static_cast<VertexFormat>(11), true), mtl::VertexFormat::Float4);
  EXPECT_EQ(metalutil::toMetalStepFunction(static_cast<VertexStepMode>(3)),
            mtl::VertexStepFunction::PerInstance);
}

TEST(DepthStencilSetupKey, EveryFieldTakesPartInEqualityAndHash)
{
  const DepthStencilSetup base;
  // Each variant starts as a copy of the default and has one field changed, so a failure at index
  // i points to the field set on variants[i]. A field added to the setup needs its own variant
  // here, and a value unlike its default.
  std::vector<DepthStencilSetup> variants(6, base);
  variants[0].depthCompare = CompareRule::LessEqual;
  variants[1].depthWrite = true;
  variants[2].stencilTest = true;
  variants[3].frontFace.writeMask = 0xFF;
  variants[4].backFace.passAction = StencilAction::Replace;
  variants[5].frontFace.compare = CompareRule::Equal;
  for (std::size_t i = 0; i < variants.size(); ++i)
  {
    EXPECT_FALSE(DepthStencilSetup::equals(base, variants[i])) << i;
    // Hashes may collide in general, but these six single changes must each move the hash. A field
    // left out of it would fail here.
    EXPECT_NE(DepthStencilSetup::hash(base), DepthStencilSetup::hash(variants[i])) << i;
  }
  DepthStencilSetup copy = base;
  // Equal setups must hash alike, or a lookup keyed by the hash would miss a state that is already
  // cached.
  EXPECT_TRUE(DepthStencilSetup::equals(base, copy));
  EXPECT_EQ(DepthStencilSetup::hash(base), DepthStencilSetup::hash(copy));
}

} // namespace
