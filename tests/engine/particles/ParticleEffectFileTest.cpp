// Effect files read into 2D particle systems: both emitter modes with the configuration-name
// quirks, the texture beside the file or embedded, and the refusals of values that cannot be used.
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace be = engine::backend;
using engine::ParticleSystem;
using engine::ParticleSystemQuad;
using engine::Value;
using engine::ValueStringMap;

// The result is used both to open a file and as the exact string expected back from
// readPropertyListPath and inside the texture cache key, so the two must be built the same way.
std::string fixture(const std::string& name)
{
  return std::string(TARVEL_FIXTURES_DIR) + "/particles/" + name;
}

// Packs three bytes into one 24-bit word and cuts it into four 6-bit indices. The bytes 1, 2, 3
// give 0x010203, so the indices 0, 16, 8, 3 and the text "AQID". A lone last byte 1 gives "AQ==":
// the absent bytes count as zero and their places are filled with '='.
std::string base64Of(const std::vector<unsigned char>& bytes)
{
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3)
  {
    const std::uint32_t b0 = bytes[i];
    const std::uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const std::uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const std::uint32_t word = (b0 << 16) | (b1 << 8) | b2;
    text += alphabet[(word >> 18) & 63];
    text += alphabet[(word >> 12) & 63];
    text += i + 1 < bytes.size() ? alphabet[(word >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? alphabet[word & 63] : '=';
  }
  return text;
}

// compressBound gives the largest size the packed data can reach, so the buffer is made that long
// first. compress then overwrites length with the bytes really written, and the resize cuts off
// the unused tail, which would otherwise end up in the base64 text.
std::vector<unsigned char> zlibOf(const std::vector<unsigned char>& bytes)
{
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<unsigned char> packed(length);
  compress(packed.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
  packed.resize(length);
  return packed;
}

// A PNG of width x 1 opaque white pixels.
std::vector<unsigned char> whitePng(std::uint32_t width)
{
  // One row of RGBA pixels is a filter byte followed by four bytes a pixel, so a width of 4096
  // gives 16385 bytes.
  std::vector<unsigned char> raw(1 + std::size_t{width} * 4, 255);
  // The fill above also set the filter byte to 255, which PNG does not define; 0 means the row is
  // stored unfiltered.
  raw[0] = 0;
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Appends one PNG chunk to out: body length, four-letter kind, body, checksum. The order of the
  // calls below is the order of the chunks in the image.
  const auto chunk = [&](const char* kind, const std::vector<unsigned char>& body)
  {
    // PNG stores its numbers with the highest byte first, whatever the byte order of the machine.
    const auto be32 = [&](std::uint32_t v)
    {
      for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(body.size()));
    std::vector<unsigned char> typed(kind, kind + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The checksum covers the kind and the body but not the length, which is why those two are
    // joined in typed first.
    be32(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  };
  // Width and height as four bytes each, then bit depth 8 and colour type 6 (RGBA), then zeros for
  // the standard compression, the standard filtering and no interlacing. A width of 4097 becomes
  // 0, 0, 16, 1.
  std::vector<unsigned char> header = {static_cast<unsigned char>(width >> 24),
                                       static_cast<unsigned char>(width >> 16),
                                       static_cast<unsigned char>(width >> 8),
                                       static_cast<unsigned char>(width),
                                       0,
                                       0,
                                       0,
                                       1,
                                       8,
                                       6,
                                       0,
                                       0,
                                       0};
  chunk("IHDR", header);
  chunk("IDAT", zlibOf(raw));
  chunk("IEND", {});
  return out;
}

class ParticleEffectFile : public particletest::ParticleDirectorFixture
{
protected:
  // A minimal gravity effect that the checks below vary.
  static ValueStringMap plainEffect()
  {
    ValueStringMap effect;
    effect["maxParticles"] = Value(10);
    effect["particleLifespan"] = Value(1.0f);
    effect["emitterType"] = Value(0);
    return effect;
  }
};

TEST_F(ParticleEffectFile, AGravityEffectReadsEveryKeyAndFindsItsTextureBesideTheFile)
{
  ParticleSystemQuad* system = ParticleSystemQuad::makeFromFile(fixture("gravity.plist"));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->readPropertyListPath(), fixture("gravity.plist"));
  EXPECT_EQ(system->readTotalParticles(), 40);
  // On a fresh load the storage matches the total; the two part only when the total is lowered
  // later.
  EXPECT_EQ(system->readAllocatedParticles(), 40);
  EXPECT_FLOAT_EQ(system->readEmissionRate(), 20.0f);
  EXPECT_EQ(system->readEmitterMode(), ParticleSystem::EmitterMode::Gravity);
  EXPECT_FLOAT_EQ(system->readAngle(), 90.0f);
  EXPECT_FLOAT_EQ(system->readDuration(), -1.0f);
  EXPECT_FLOAT_EQ(system->readGravity().y, -4.0f);
  EXPECT_FLOAT_EQ(system->readSpeed(), 24.0f);
  EXPECT_FLOAT_EQ(system->readSpeedVariance(), 4.0f);
  EXPECT_FLOAT_EQ(system->readStartColour().g, 0.6f);
  EXPECT_FLOAT_EQ(system->readEndColour().r, 0.9f);
  EXPECT_FLOAT_EQ(system->readStartSize(), 8.0f);
  EXPECT_FLOAT_EQ(system->readLifeVariance(), 0.5f);
  // The source position moves the node; particles start at the node.
  EXPECT_FLOAT_EQ(system->readPosition().x, 32.0f);
  EXPECT_FLOAT_EQ(system->readPosition().y, 8.0f);
  EXPECT_FLOAT_EQ(system->readSourcePosition().x, 0.0f);
  EXPECT_FLOAT_EQ(system->readPositionVariance().x, 6.0f);
  EXPECT_EQ(system->readYFlip(), 1);
  EXPECT_TRUE(system->isBlendAdditive());
  // "art/dot.png" is looked for next to the effect.
  ASSERT_NE(system->readTexture(), nullptr);
  EXPECT_EQ(system->readTexture()->pixelWidth(), 8);
  // A usable file must load without a single refusal line, not merely end with the right values.
  EXPECT_TRUE(refusals.empty());
}

TEST_F(ParticleEffectFile, ARadiusEffectWithAConfigNameReadsWholeNumbers)
{
  ParticleSystemQuad* system = ParticleSystemQuad::makeFromFile(fixture("radius.plist"));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->readConfigName(), "swirl");
  EXPECT_EQ(system->readEmitterMode(), ParticleSystem::EmitterMode::Radius);
  // The file holds 12.7 here and 45.5 for the rotation, as the second load below shows. With the
  // config name present they arrive as 12 and 45, cut rather than rounded.
  EXPECT_FLOAT_EQ(system->readStartRadius(), 12.0f);
  EXPECT_FLOAT_EQ(system->readEndRadius(), 3.0f);
  EXPECT_FLOAT_EQ(system->readEndRadiusVariance(), 0.0f);
  EXPECT_FLOAT_EQ(system->readRotatePerSecond(), 45.0f);
  // 770.0 truncates to GL's source alpha.
  EXPECT_EQ(system->readBlend().source, be::BlendFactor::SourceAlpha);
  EXPECT_EQ(system->readBlend().destination, be::BlendFactor::One);
  EXPECT_EQ(system->readYFlip(), -1);
  ASSERT_NE(system->readTexture(), nullptr);

  // Without a config name the same keys keep their fractions.
  const ValueStringMap effect = engine::FileUtils::shared()->readValueMapFromFile(fixture("radius.plist"));
  ValueStringMap plain = effect;
  // This is the one key that differs between the two loads, so the kept fractions can only be due
  // to its absence.
  plain.erase("configName");
  particletest::Held<ParticleSystemQuad> other;
  ASSERT_TRUE(other->prepareFromDictionary(plain, ""));
  EXPECT_FLOAT_EQ(other->readStartRadius(), 12.7f);
  EXPECT_FLOAT_EQ(other->readRotatePerSecond(), 45.5f);
}

TEST_F(ParticleEffectFile, AnEmbeddedImageBecomesTheTextureUnderTheFilesKey)
{
  ParticleSystemQuad* system = ParticleSystemQuad::makeFromFile(fixture("embedded.plist"));
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->readTexture(), nullptr);
  EXPECT_EQ(system->readTexture()->pixelWidth(), 8);
  EXPECT_EQ(system->readTexture()->pixelHeight(), 8);
  // The cache key is the full effect path directly followed by the full path of the image named
  // beside it. Two effects that embed different images under one name therefore get different
  // keys.
  const std::string key = fixture("embedded.plist") + fixture("not-shipped.png");
  // Compares pointers: the system has to use the very texture the cache holds, not a second one
  // with equal pixels.
  EXPECT_EQ(director->readTextureCache()->findTexture(key), system->readTexture());
  // A straight-alpha image with the default factors blends by source alpha.
  EXPECT_EQ(system->readBlend().source, be::BlendFactor::SourceAlpha);
}

TEST_F(ParticleEffectFile, UnusableEffectsAreRefusedWithALogLine)
{
  // An effect that was read but holds an unusable value gives null, unlike a file that cannot be
  // read, which gives an empty system (see the unreadable file test below).
  ParticleSystemQuad* bad = ParticleSystemQuad::makeFromFile(fixture("badtype.plist"));
  EXPECT_EQ(bad, nullptr);
  EXPECT_TRUE(refusedWith("emitterType 2")) << (refusals.empty() ? "" : refusals.back());

  // 9 MiB of zeros pack into very little data, so this case tests the limit on the unpacked size
  // rather than on the text in the file.
  std::vector<unsigned char> zeros(9u << 20, 0);
  struct Case
  {
    const char* what;
    const char* key;
    Value value;
    const char* message;
  };
  // The image cases go one stage further each: decoding the base64, inflating, reading the image,
  // checking its side. The bytes 1 to 6 are valid base64 but no zlib stream; packed by zlibOf they
  // inflate but are no image. At six indices a quad, 10923 particles would need 65538 indices in
  // one draw.
  const Case cases[] = {
      {"negative total", "maxParticles", Value(-1), "maxParticles -1"},
      {"total past one draw", "maxParticles", Value(10923), "maxParticles 10923"},
      {"radius mode type", "emitterType", Value(7), "emitterType 7"},
      {"undefined life", "particleLifespan", Value(std::nanf("")), "'particleLifespan'"},
      {"infinite speed", "speed", Value(INFINITY), "'speed'"},
      {"not base64", "textureImageData", Value(std::string("@@@@")), "not base64"},
      {"not compressed", "textureImageData", Value(base64Of({1, 2, 3, 4, 5, 6})), "does not inflate"},
      {"compressed non-image", "textureImageData", Value(base64Of(zlibOf({1, 2, 3, 4, 5, 6}))),
       "cannot be decoded"},
      {"inflates too far", "textureImageData", Value(base64Of(zlibOf(zeros))), "does not inflate"},
      {"image too wide", "textureImageData", Value(base64Of(zlibOf(whitePng(4097)))), "too large"},
  };
  for (const Case& c : cases)
  {
    // Two cases expect the same "does not inflate" text, so lines left by an earlier case must not
    // be there to match.
    refusals.clear();
    ValueStringMap effect = plainEffect();
    // Adds the key or replaces the usable value from plainEffect, so one bad value at a time is
    // responsible for the refusal.
    effect[c.key] = c.value;
    particletest::Held<ParticleSystemQuad> system;
    EXPECT_FALSE(system->prepareFromDictionary(effect, "")) << c.what;
    EXPECT_TRUE(refusedWith(c.message)) << c.what << ": " << (refusals.empty() ? "no line" : refusals.back());
  }

  // The same effect with usable values is accepted, an image of the largest side included.
  for (const Value& image : {Value(std::string()), Value(base64Of(zlibOf(whitePng(4096))))})
  {
    ValueStringMap effect = plainEffect();
    effect["textureImageData"] = image;
    particletest::Held<ParticleSystemQuad> system;
    EXPECT_TRUE(system->prepareFromDictionary(effect, ""));
  }
}

TEST_F(ParticleEffectFile, OnlyTheSignOfYCoordFlippedCounts)
{
  struct Case
  {
    // Empty means that the key is left out of the effect, which is a different case from a stored
    // 0.
    std::optional<std::int32_t> value;
    std::int32_t flip;
  };
  // A factor other than 1 or -1 would stretch the motion, and 0 would freeze it.
  const Case cases[] = {{std::nullopt, 1}, {1, 1}, {-1, -1}, {0, 1}, {5, 1}, {-3, -1}};
  for (const Case& c : cases)
  {
    ValueStringMap effect = plainEffect();
    if (c.value)
      effect["yCoordFlipped"] = Value(*c.value);
    particletest::Held<ParticleSystemQuad> system;
    ASSERT_TRUE(system->prepareFromDictionary(effect, ""));
    // 99 only labels the case without the key in a failure message; no case uses it as a value.
    EXPECT_EQ(system->readYFlip(), c.flip) << (c.value ? *c.value : 99);
  }
}

TEST_F(ParticleEffectFile, AnUnreadableFileGivesASystemThatShowsNothing)
{
  // The caller gets a real object here, so code that attaches the result without a null check
  // still works when the file is missing.
  ParticleSystemQuad* system = ParticleSystemQuad::makeFromFile(fixture("no-such-effect.plist"));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->readTotalParticles(), 0);
  EXPECT_EQ(system->readTexture(), nullptr);
  // With a total of zero a step has to run through and still emit nothing.
  system->stepFrame(0.5f);
  EXPECT_EQ(system->readParticleCount(), 0);
}

TEST_F(ParticleEffectFile, TheTextureIsLookedForBesideTheEffectWhateverFolderItNames)
{
  const std::string folder = std::string(TARVEL_FIXTURES_DIR) + "/particles/";
  struct Case
  {
    std::string name;
    std::string folder;
    bool found;
  };
  // With a folder given, the directories in the name do not matter: "../../../dot.png" ends at the
  // dot.png beside the effect, just as the plain name does.
  const Case cases[] = {
      {"dot.png", folder, true},
      {"elsewhere/dot.png", folder, true},
      {"../../../dot.png", folder, true},
      {folder + "dot.png", folder, true},
      // Without a folder the name is used as it stands, unless it is absolute or climbs out:
      // then only its file name is used, which is not in the search folders.
      {folder + "dot.png", "", false},
      {"../particles/dot.png", "", false},
  };
  for (const Case& c : cases)
  {
    ValueStringMap effect = plainEffect();
    effect["textureFileName"] = Value(c.name);
    particletest::Held<ParticleSystemQuad> system;
    // A texture that cannot be found is no reason to refuse the effect; preparing succeeds and
    // only the texture stays null.
    ASSERT_TRUE(system->prepareFromDictionary(effect, c.folder)) << c.name;
    EXPECT_EQ(system->readTexture() != nullptr, c.found) << c.name << " in '" << c.folder << "'";
  }
}

} // namespace
