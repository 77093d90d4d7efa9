/*
 * Loads a particle effect, then emits, ages and moves its particles. prepareFromDictionary sizes
 * the arrays first, reads the settings through EffectReader and settles the texture last, because
 * taking a texture can adjust the blend factors just read. Each stepFrame emits what the passed
 * time has earned, ages and removes particles, moves the rest and ends in refreshQuads. Living
 * particles fill the front of parallel float arrays, indices 0 up to particleCount, and removal
 * keeps that range packed.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/foundation/graphics/BlendFactorMapping.h"

#include "engine/device/image/Image.h"
#include "engine/foundation/Base64Utils.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/EngineUtil.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ImageContainers.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine
{

namespace particlesystemdetail
{

// Pi divided by 180, so 90 degrees becomes about 1.5708 radians. Emission angles are configured in
// degrees and converted once, at birth.
constexpr float kDegreesToRadians = 0.017453292f;
// Bounds on an embedded image: the base64 text, the inflated file and the decoded sides. Particle
// images are small; anything near these limits is not a particle image.
constexpr std::size_t kMaxEmbeddedText = std::size_t{8} << 20;
// Passed to the inflate call as its limit: a short compressed text can expand to many times its
// length, so the limit on the text alone would not bound the memory used.
constexpr std::size_t kMaxEmbeddedImageBytes = std::size_t{8} << 20;
// Tested on each side after decoding; a side of exactly 4096 still passes.
constexpr std::int32_t kMaxEmbeddedImageSide = 4096;

// Calls f on every per-particle float array, in the record's order.
template <typename F> void forEachParticleField(ParticleAttributeArrays& a, F f)
{
  // Holds the addresses of the array pointers, not the pointers themselves, so that f can also
  // replace an array, as regrowParticles does. A float array missing from this list would be
  // skipped when a removal moves a particle and when the storage grows. atlasIndex is not a float
  // array and is handled apart.
  float** fields[] = {&a.x,
                      &a.y,
                      &a.startX,
                      &a.startY,
                      &a.red,
                      &a.green,
                      &a.blue,
                      &a.alpha,
                      &a.deltaRed,
                      &a.deltaGreen,
                      &a.deltaBlue,
                      &a.deltaAlpha,
                      &a.size,
                      &a.deltaSize,
                      &a.rotation,
                      &a.deltaRotation,
                      &a.timeToLive,
                      &a.directionX,
                      &a.directionY,
                      &a.radialAcceleration,
                      &a.tangentialAcceleration,
                      &a.angle,
                      &a.degreesPerSecond,
                      &a.radius,
                      &a.deltaRadius};
  for (float** field : fields)
    f(*field);
}

// Reads the keys of one effect, remembering the first value that cannot be used.
class EffectReader
{
public:
  // Keeps a reference to the map and no copy, so the map must outlive the reader.
  explicit EffectReader(const ValueStringMap& dictionaryValue) : dictionary(dictionaryValue) {}

  // An absent key gives Value::sharedNone, so the typed readers convert without testing first; has
  // is there for callers that must tell absent from present.
  const Value& at(const char* key) const
  {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? Value::sharedNone : found->second;
  }
  bool has(const char* key) const { return dictionary.find(key) != dictionary.end(); }
  float number(const char* key) { return checked(key, at(key).floatValue()); }
  // The value read as a whole number and then used as a float.
  float wholeNumber(const char* key) { return checked(key, static_cast<float>(at(key).intValue())); }
  // Records no failure: maxParticles and emitterType are checked by the caller, and blend factors
  // go on to the mapping.
  std::int32_t integer(const char* key) { return at(key).intValue(); }
  // A float truncated toward zero, refused when it does not fit.
  std::int32_t truncated(const char* key)
  {
    const float value = checked(key, at(key).floatValue());
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. Converting an unrepresentable float to an integer is undefined in C++, so the
    // test has to come before the cast. 1.9 gives 1 and -1.9 gives -1.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
    {
      fail(key);
      return 0;
    }
    return static_cast<std::int32_t>(value);
  }
  std::string text(const char* key) const { return at(key).stringValue(); }
  bool flag(const char* key) const { return at(key).boolValue(); }

  // Later failures do not replace the first, so the refusal logs a single key however many are
  // bad.
  void fail(const char* key)
  {
    if (badKey.empty())
      badKey = key;
  }
  const std::string& firstBadKey() const { return badKey; }

private:
  // A value that is not finite is recorded but still returned, so reading runs on to the end and
  // the caller must look at firstBadKey before it accepts the effect.
  float checked(const char* key, float value)
  {
    if (!std::isfinite(value))
      fail(key);
    return value;
  }

  const ValueStringMap& dictionary;
  std::string badKey;
};

backend::BlendFactor blendFactorFromGL(std::int32_t glFactor)
{
  return engineutil::glBlendFactorToBackend(glFactor);
}

// The path of the effect's texture: always beside the property list when the list has a folder;
// a name that climbs out of the search folders or names an absolute path keeps only its file name.
std::string texturePathFor(const std::string& name, const std::string& folder)
{
  // With folder "fx/", both "fire.png" and "img/fire.png" become "fx/fire.png". With no folder,
  // "img/fire.png" stays as it is and "../img/fire.png" becomes "fire.png". The folder has to end
  // in a slash, since the parts are joined as they are.
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos)
    return folder.empty() || name.empty() ? name : folder + name;
  const std::string nameFolder = name.substr(0, slash + 1);
  const std::string fileName = name.substr(slash + 1);
  if (!folder.empty() && folder != nameFolder)
    return folder + fileName;
  const bool absolute = name.front() == '/';
  // rfind with start position 0 can match only at the front, so it is a starts-with test; the
  // second search finds a climb further along, as in "a/../b.png".
  const bool climbs = name.rfind("../", 0) == 0 || name.find("/../") != std::string::npos;
  if (absolute || climbs)
    return folder + fileName;
  return name;
}

// The decode and inflate buffers are released with free, so a plain unique_ptr, which uses delete,
// would not match them.
struct FreeDeleter
{
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

} // namespace particlesystemdetail

using particlesystemdetail::kDegreesToRadians;

const std::int32_t ParticleSystem::kMaxTotalParticles = static_cast<std::int32_t>(QuadCommand::maxQuads);

// Allocates no particle storage: until a prepare call succeeds allocatedParticles is 0 and
// emitParticles adds nothing.
ParticleSystem::ParticleSystem()
{
  blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
}

// Gives back the reference that assignTexture took.
ParticleSystem::~ParticleSystem()
{
  if (texture != nullptr)
    texture->dropReference();
}

// An empty source brings back the C library's rand, because emitParticles tests the function
// before calling it.
void ParticleSystem::assignSeedSource(SeedSource source)
{
  seedSource = std::move(source);
}

// Empties the system and puts blend, position type, emitter mode and auto-removal back to their
// defaults, so it has to run before those settings are made. A count out of range is refused
// before anything changes; a failed allocation leaves the system with no storage and no particles.
bool ParticleSystem::prepareWithTotalParticles(std::int32_t count)
{
  if (count < 0 || count > kMaxTotalParticles)
  {
    engineutil::logDataRefusal("ParticleSystem: %d particles is outside 0..%d, refused", count,
                               kMaxTotalParticles);
    return false;
  }
  totalParticles = count;
  particles.release();
  particleCount = 0;
  allocatedParticles = 0;
  if (!particles.allocate(static_cast<std::uint32_t>(count)))
  {
    particles.release();
    return false;
  }
  // Set only once the arrays exist, since emitParticles takes this number as the end of the
  // storage.
  allocatedParticles = count;
  active = true;
  blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  positionType = PositionType::Free;
  emitterMode = EmitterMode::Gravity;
  autoRemoveOnFinish = false;
  return true;
}

// Allocates the new arrays first, so a failure touches nothing. If count is below the living
// number, the first count particles stay: 30 living regrown to 10 keep indices 0 to 9.
// allocatedParticles and totalParticles are not changed here, so a caller that wants emission to
// use new space must update them.
bool ParticleSystem::regrowParticles(std::int32_t count)
{
  ParticleAttributeArrays grown;
  if (!grown.allocate(static_cast<std::uint32_t>(count)))
    return false;
  // The living particles move over so that nothing reads an element that was never written.
  const std::size_t kept = static_cast<std::size_t>(std::min(particleCount, count));
  // One slot for each of the 25 arrays that forEachParticleField visits; a field added there needs
  // a larger array here. The passes pair old and new arrays by position, which works because the
  // visiting order is fixed.
  float** targets[25];
  int n = 0;
  particlesystemdetail::forEachParticleField(grown, [&](float*& field) { targets[n++] = &field; });
  n = 0;
  particlesystemdetail::forEachParticleField(particles,
                                             [&](float*& field)
                                             {
                                               // Skipped when nothing lives, so memcpy is not
                                               // handed pointers that might be null.
                                               if (kept > 0)
                                                 std::memcpy(*targets[n], field, kept * sizeof(float));
                                               ++n;
                                             });
  // Swapped separately because it is not among the float fields; its old values are not copied
  // over. After the swaps, grown holds the old arrays.
  std::swap(particles.atlasIndex, grown.atlasIndex);
  n = 0;
  particlesystemdetail::forEachParticleField(particles,
                                             [&](float*& field) { std::swap(field, *targets[n++]); });
  particles.capacity = static_cast<std::uint32_t>(count);
  particleCount = static_cast<std::int32_t>(kept);
  return true;
}

bool ParticleSystem::prepareFromFile(const std::string& fileName)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
    return false;
  // Stored before parsing because the refusal messages name this path and an embedded image's
  // cache name is built from it.
  propertyListPath = files->resolveFullPath(fileName);
  const ValueStringMap dictionary = files->readValueMapFromFile(propertyListPath);
  // The folder comes from the name as given and not from the resolved path: "fx/fire.plist" gives
  // "fx/", and a name without a slash gives an empty folder.
  const std::size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  return prepareFromDictionary(dictionary, folder);
}

// Writes each setting into its member as it is read, so a false result can leave the system partly
// configured; it has to be prepared again before use.
bool ParticleSystem::prepareFromDictionary(const ValueStringMap& dictionary, const std::string& folder)
{
  particlesystemdetail::EffectReader in(dictionary);
  const std::int32_t maximum = in.integer("maxParticles");
  if (maximum < 0 || maximum > kMaxTotalParticles)
  {
    engineutil::logDataRefusal("ParticleSystem: '%s': maxParticles %d is outside 0..%d, refused",
                               propertyListPath.c_str(), maximum, kMaxTotalParticles);
    return false;
  }
  if (!prepareWithTotalParticles(maximum))
    return false;
  configName = in.text("configName");
  angle = in.number("angle");
  angleVariance = in.number("angleVariance");
  duration = in.number("duration");
  // A non-empty configName selects a different number reading: here a float cut to a whole number,
  // and below whole numbers for the two radii and the rotation speed.
  const std::int32_t source =
      configName.empty() ? in.integer("blendFuncSource") : in.truncated("blendFuncSource");
  blend.source = particlesystemdetail::blendFactorFromGL(source);
  blend.destination = particlesystemdetail::blendFactorFromGL(in.integer("blendFuncDestination"));
  // C++ does not fix the order in which these arguments are evaluated, so when several components
  // of one colour are bad, the key that gets logged may depend on the compiler.
  startColour = Color4F(in.number("startColorRed"), in.number("startColorGreen"), in.number("startColorBlue"),
                        in.number("startColorAlpha"));
  startColourVariance = Color4F(in.number("startColorVarianceRed"), in.number("startColorVarianceGreen"),
                                in.number("startColorVarianceBlue"), in.number("startColorVarianceAlpha"));
  endColour = Color4F(in.number("finishColorRed"), in.number("finishColorGreen"),
                      in.number("finishColorBlue"), in.number("finishColorAlpha"));
  endColourVariance = Color4F(in.number("finishColorVarianceRed"), in.number("finishColorVarianceGreen"),
                              in.number("finishColorVarianceBlue"), in.number("finishColorVarianceAlpha"));
  startSize = in.number("startParticleSize");
  startSizeVariance = in.number("startParticleSizeVariance");
  endSize = in.number("finishParticleSize");
  endSizeVariance = in.number("finishParticleSizeVariance");
  const float sourceX = in.number("sourcePositionx");
  const float sourceY = in.number("sourcePositiony");
  // The list's source position moves the node itself. The sourcePosition member, the centre around
  // which particles are born, is not read from the list.
  assignPosition(Vector2F(sourceX, sourceY));
  positionVariance = Vector2F(in.number("sourcePositionVariancex"), in.number("sourcePositionVariancey"));
  startSpin = in.number("rotationStart");
  startSpinVariance = in.number("rotationStartVariance");
  endSpin = in.number("rotationEnd");
  endSpinVariance = in.number("rotationEndVariance");
  // Only the chosen mode's settings are read; those of the other mode keep the values they had.
  const std::int32_t mode = in.integer("emitterType");
  if (mode == 0)
  {
    emitterMode = EmitterMode::Gravity;
    gravity = Vector2F(in.number("gravityx"), in.number("gravityy"));
    speed = in.number("speed");
    speedVariance = in.number("speedVariance");
    radialAcceleration = in.number("radialAcceleration");
    radialAccelerationVariance = in.number("radialAccelVariance");
    tangentialAcceleration = in.number("tangentialAcceleration");
    tangentialAccelerationVariance = in.number("tangentialAccelVariance");
    rotationIsDirection = in.flag("rotationIsDir");
  }
  else if (mode == 1)
  {
    emitterMode = EmitterMode::Radius;
    const auto radiusValue = [&](const char* key)
    { return configName.empty() ? in.number(key) : in.wholeNumber(key); };
    startRadius = radiusValue("maxRadius");
    startRadiusVariance = in.number("maxRadiusVariance");
    endRadius = radiusValue("minRadius");
    endRadiusVariance = in.has("minRadiusVariance") ? in.number("minRadiusVariance") : 0.0f;
    rotatePerSecond = radiusValue("rotatePerSecond");
    rotatePerSecondVariance = in.number("rotatePerSecondVariance");
  }
  else
  {
    engineutil::logDataRefusal("ParticleSystem: '%s': emitterType %d is neither 0 nor 1, refused",
                               propertyListPath.c_str(), mode);
    return false;
  }
  life = in.number("particleLifespan");
  lifeVariance = in.number("particleLifespanVariance");
  // The rate that keeps the system about full: 100 particles living 2 seconds need 50 births a
  // second. A life of 0 is not refused here; stepFrame handles the infinite rate it gives.
  emissionRate = static_cast<float>(totalParticles) / life;
  if (!in.firstBadKey().empty())
  {
    engineutil::logDataRefusal("ParticleSystem: '%s': '%s' is not a usable number, refused",
                               propertyListPath.c_str(), in.firstBadKey().c_str());
    return false;
  }
  // Comes after the number check, so a refused effect loads no texture, and after the blend
  // factors are read, because assignTexture may rewrite them.
  if (!readTextureSettings(dictionary, folder))
    return false;
  // Only the sign matters: other factors would stretch or freeze the motion.
  yFlip = in.has("yCoordFlipped") && in.integer("yCoordFlipped") < 0 ? -1 : 1;
  return true;
}

// Tries the named file first and the embedded image second. When neither is there it still
// succeeds and leaves the current texture alone.
bool ParticleSystem::readTextureSettings(const ValueStringMap& dictionary, const std::string& folder)
{
  using particlesystemdetail::MallocBytes;
  particlesystemdetail::EffectReader in(dictionary);
  const std::string texturePath = particlesystemdetail::texturePathFor(in.text("textureFileName"), folder);
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  if (!texturePath.empty() && cache != nullptr)
  {
    FileUtils* files = FileUtils::shared();
    if (files == nullptr)
      return false;
    // A missing file is expected here, as the image may be embedded instead, so the notice is
    // turned off for this one lookup and then put back to its earlier setting.
    const bool notice = files->readMissingFileNotice();
    files->assignMissingFileNotice(false);
    Texture2D* found = cache->textureForFile(texturePath);
    files->assignMissingFileNotice(notice);
    if (found != nullptr)
    {
      assignTexture(found);
      return true;
    }
  }
  const std::string embedded = in.text("textureImageData");
  if (embedded.empty())
    return true;
  // Doubles as the gate for the steps below: each runs only while this is null, so the first
  // failure skips the rest and all paths share one cleanup and one log line.
  const char* refusal = nullptr;
  // Four base64 characters carry three bytes, so 8388608 characters decode to at most 6291456
  // bytes, which fits the signed 32-bit length.
  if (embedded.size() > particlesystemdetail::kMaxEmbeddedText)
    refusal = "its embedded image text is too long";
  unsigned char* decodedBytes = nullptr;
  std::int32_t decodedLength = 0;
  if (refusal == nullptr)
  {
    decodedLength = Base64Utils::decodeToNewBuffer(reinterpret_cast<const unsigned char*>(embedded.data()),
                                                   static_cast<unsigned int>(embedded.size()), &decodedBytes);
    if (decodedLength <= 0 || decodedBytes == nullptr)
      refusal = "its embedded image is not base64";
  }
  // Takes ownership whether or not decoding worked, so the buffer is freed on every path; freeing
  // null does nothing.
  const MallocBytes decoded(decodedBytes);
  unsigned char* inflatedBytes = nullptr;
  std::size_t inflatedLength = 0;
  if (refusal == nullptr)
  {
    inflatedLength =
        engineutil::inflateGzipBufferBounded(decoded.get(), static_cast<std::size_t>(decodedLength),
                                             &inflatedBytes, particlesystemdetail::kMaxEmbeddedImageBytes);
    if (inflatedLength == 0 || inflatedBytes == nullptr)
      refusal = "its embedded image does not inflate within bounds";
  }
  const MallocBytes inflated(inflatedBytes);
  Image* image = nullptr;
  if (refusal == nullptr)
  {
    image = new (std::nothrow) Image();
    if (image == nullptr || !image->loadFromMemory(inflated.get(), static_cast<std::int64_t>(inflatedLength)))
      refusal = "its embedded image cannot be decoded";
    else if (image->readWidth() > particlesystemdetail::kMaxEmbeddedImageSide ||
             image->readHeight() > particlesystemdetail::kMaxEmbeddedImageSide)
      refusal = "its embedded image is too large";
  }
  Texture2D* made = nullptr;
  if (refusal == nullptr)
  {
    // The name joins list path and texture path, so two lists that embed different images under
    // one texture name do not share a cache name. Without a cache no texture can be made and the
    // effect is refused.
    made = cache != nullptr ? cache->textureFromImage(image, propertyListPath + texturePath) : nullptr;
    if (made == nullptr)
      refusal = "its embedded image makes no texture";
  }
  // Runs on success and refusal alike, giving up this method's own reference to the image.
  if (image != nullptr)
    image->dropReference();
  if (refusal != nullptr)
  {
    engineutil::logDataRefusal("ParticleSystem: '%s': %s, refused", propertyListPath.c_str(), refusal);
    return false;
  }
  assignTexture(made);
  return true;
}

bool ParticleSystem::isBlendAdditive() const
{
  return blend.source == backend::BlendFactor::SourceAlpha && blend.destination == backend::BlendFactor::One;
}

// Turning additive off picks the ordinary pair that suits the texture's alpha. With no texture the
// premultiplied pair is chosen, and refreshBlendFactors corrects it when a texture arrives.
void ParticleSystem::assignBlendAdditive(bool on)
{
  if (on)
    blend = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::One};
  else if (texture != nullptr && !texture->alphaIsPremultiplied())
    blend = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  else
    blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
}

// Null is allowed and just releases the old texture. The new one is referenced before the old one
// is dropped, so it cannot vanish if the old one was what kept it alive.
void ParticleSystem::assignTexture(Texture2D* value)
{
  if (value == texture)
    return;
  if (value != nullptr)
    value->addReference();
  if (texture != nullptr)
    texture->dropReference();
  texture = value;
  refreshBlendFactors();
}

// The stored pair can differ from the one passed in, because the refresh swaps the default pair
// when the texture's alpha is not premultiplied.
void ParticleSystem::assignBlend(const BlendFactors& value)
{
  if (value == blend)
    return;
  blend = value;
  refreshBlendFactors();
}

// Fits the default pair, One and OneMinusSourceAlpha, to the texture. Premultiplied alpha keeps it
// and makes opacity tint the colour; otherwise the source factor becomes SourceAlpha. A different
// pair is respected as set, with tinting off. Without a texture nothing is decided.
void ParticleSystem::refreshBlendFactors()
{
  if (texture == nullptr)
    return;
  opacityTintsColour = false;
  if (blend != BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha})
    return;
  if (texture->alphaIsPremultiplied())
    opacityTintsColour = true;
  else
    blend = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
}

// Marks the living particles as expired instead of removing them; the next stepFrame clears them.
// That step emits before it removes, so expired particles still take up room: a full system gets
// its first new ones a step later.
void ParticleSystem::restartEmission()
{
  active = true;
  elapsed = 0.0f;
  for (std::int32_t i = 0; i < particleCount; ++i)
    particles.timeToLive[i] = 0.0f;
}

// Stops births only. Living particles go on ageing and moving in stepFrame until they expire.
void ParticleSystem::haltEmission()
{
  active = false;
  elapsed = duration;
  emissionCounter = 0.0f;
}

void ParticleSystem::enterStage()
{
  Node::enterStage();
  startPerFrameUpdateAtPriority(1);
}

// Particles, elapsed time and counter are kept, so a system that enters the stage again carries on
// where it stopped.
void ParticleSystem::leaveStage()
{
  stopPerFrameUpdate();
  Node::leaveStage();
}

// Free records the node's world position at birth, Relative its position within its parent, and
// Grouped the origin. The result is stored in each newborn particle and not refreshed when the
// node moves.
Vector2F ParticleSystem::currentStartPosition() const
{
  switch (positionType)
  {
  case PositionType::Free:
    return mapLocalToWorld(Vector2F(0.0f, 0.0f));
  case PositionType::Relative:
    return position;
  case PositionType::Grouped:
    break;
  }
  return Vector2F(0.0f, 0.0f);
}

void ParticleSystem::emitParticles(std::int32_t n)
{
  if (paused)
    return;
  // A negative n drops particles from the end: 5 living with n of -3 leaves 2, and the count stops
  // at 0.
  if (n <= 0)
  {
    particleCount = std::max(0, particleCount + n);
    return;
  }
  // The total may have been raised past the storage without reallocating it (the base class only
  // stores the number): never write past the arrays.
  n = std::min(n, allocatedParticles - particleCount);
  if (n <= 0)
    return;
  // One seed serves the whole call, drawn only when there is something to add, so calls that add
  // nothing do not advance the seed source.
  ParticleEmissionRandom random(seedSource ? seedSource() : static_cast<std::uint32_t>(std::rand()));
  const std::int32_t first = particleCount;
  particleCount += n;
  const std::int32_t end = particleCount;
  ParticleAttributeArrays& p = particles;
  // Spreads a value evenly on both sides: 10 with variance 2 falls in 8 up to but not including
  // 12. Each call consumes one draw, so reordering the loops below changes what a given seed
  // produces.
  const auto vary = [&](float value, float variance) { return value + random.next() * variance; };

  for (std::int32_t i = first; i < end; ++i)
    p.timeToLive[i] = std::max(0.0f, vary(life, lifeVariance));
  for (std::int32_t i = first; i < end; ++i)
    p.x[i] = vary(sourcePosition.x, positionVariance.x);
  for (std::int32_t i = first; i < end; ++i)
    p.y[i] = vary(sourcePosition.y, positionVariance.y);
  const auto channel = [&](float value, float variance)
  { return std::clamp(vary(value, variance), 0.0f, 1.0f); };
  for (std::int32_t i = first; i < end; ++i)
    p.red[i] = channel(startColour.r, startColourVariance.r);
  for (std::int32_t i = first; i < end; ++i)
    p.green[i] = channel(startColour.g, startColourVariance.g);
  for (std::int32_t i = first; i < end; ++i)
    p.blue[i] = channel(startColour.b, startColourVariance.b);
  for (std::int32_t i = first; i < end; ++i)
    p.alpha[i] = channel(startColour.a, startColourVariance.a);
  // The delta arrays first hold the end colours; the next loop turns them into change per second.
  for (std::int32_t i = first; i < end; ++i)
    p.deltaRed[i] = channel(endColour.r, endColourVariance.r);
  for (std::int32_t i = first; i < end; ++i)
    p.deltaGreen[i] = channel(endColour.g, endColourVariance.g);
  for (std::int32_t i = first; i < end; ++i)
    p.deltaBlue[i] = channel(endColour.b, endColourVariance.b);
  for (std::int32_t i = first; i < end; ++i)
    p.deltaAlpha[i] = channel(endColour.a, endColourVariance.a);
  for (std::int32_t i = first; i < end; ++i)
  {
    // Going from 1.0 to 0.2 over 2 seconds gives -0.4 a second. A life of 0 makes this division
    // infinite or NaN, but stepFrame removes such a particle right after emission, before its
    // deltas are applied.
    p.deltaRed[i] = (p.deltaRed[i] - p.red[i]) / p.timeToLive[i];
    p.deltaGreen[i] = (p.deltaGreen[i] - p.green[i]) / p.timeToLive[i];
    p.deltaBlue[i] = (p.deltaBlue[i] - p.blue[i]) / p.timeToLive[i];
    p.deltaAlpha[i] = (p.deltaAlpha[i] - p.alpha[i]) / p.timeToLive[i];
  }
  for (std::int32_t i = first; i < end; ++i)
    p.size[i] = std::max(0.0f, vary(startSize, startSizeVariance));
  // An end size of -1 means the particle keeps its starting size; no draw is consumed then.
  for (std::int32_t i = first; i < end; ++i)
    p.deltaSize[i] = endSize == -1.0f
                         ? 0.0f
                         : (std::max(0.0f, vary(endSize, endSizeVariance)) - p.size[i]) / p.timeToLive[i];
  for (std::int32_t i = first; i < end; ++i)
    p.rotation[i] = vary(startSpin, startSpinVariance);
  for (std::int32_t i = first; i < end; ++i)
    p.deltaRotation[i] = (vary(endSpin, endSpinVariance) - p.rotation[i]) / p.timeToLive[i];

  const Vector2F start = currentStartPosition();
  for (std::int32_t i = first; i < end; ++i)
  {
    p.startX[i] = start.x;
    p.startY[i] = start.y;
  }

  // The modes fill different arrays, so radius, angle and their rates are written only here, and
  // direction and accelerations only further down. Changing the mode while particles live would
  // make stepFrame read arrays that were not filled for them.
  if (emitterMode == EmitterMode::Radius)
  {
    for (std::int32_t i = first; i < end; ++i)
      p.radius[i] = vary(startRadius, startRadiusVariance);
    for (std::int32_t i = first; i < end; ++i)
      p.angle[i] = vary(angle, angleVariance) * kDegreesToRadians;
    // Holds radians per second despite its name, matching the angle it is added to.
    for (std::int32_t i = first; i < end; ++i)
      p.degreesPerSecond[i] = vary(rotatePerSecond, rotatePerSecondVariance) * kDegreesToRadians;
    for (std::int32_t i = first; i < end; ++i)
      p.deltaRadius[i] =
          endRadius == -1.0f ? 0.0f : (vary(endRadius, endRadiusVariance) - p.radius[i]) / p.timeToLive[i];
    return;
  }
  for (std::int32_t i = first; i < end; ++i)
    p.radialAcceleration[i] = vary(radialAcceleration, radialAccelerationVariance);
  for (std::int32_t i = first; i < end; ++i)
    p.tangentialAcceleration[i] = vary(tangentialAcceleration, tangentialAccelerationVariance);
  for (std::int32_t i = first; i < end; ++i)
  {
    // Angle and speed become a velocity: 90 degrees at speed 100 gives about (0, 100).
    const float a = vary(angle, angleVariance) * kDegreesToRadians;
    const float s = vary(speed, speedVariance);
    p.directionX[i] = std::cos(a) * s;
    p.directionY[i] = std::sin(a) * s;
    // Replaces the starting spin with the direction of travel in degrees, sign reversed: a
    // particle heading along (0, 1) gets -90.
    if (rotationIsDirection)
      p.rotation[i] = std::atan2(p.directionY[i], p.directionX[i]) * -57.29578f;
  }
}

// Emission comes first, so newborn particles are aged and moved by dt in the same step. Dead ones
// are removed before the motion loops, which therefore touch only living particles.
void ParticleSystem::stepFrame(float dt)
{
  ParticleAttributeArrays& p = particles;
  // Only a positive rate emits: a life of 0 makes it infinite (emit up to the cap), a negative or
  // undefined one emits nothing.
  if (active && emissionRate > 0.0f)
  {
    const float interval = 1.0f / emissionRate;
    // Time is not saved up while the system is full; otherwise the first free places would be
    // filled in a burst.
    if (particleCount < totalParticles)
      emissionCounter = std::max(0.0f, emissionCounter + dt);
    const float room = static_cast<float>(totalParticles - particleCount);
    // An infinite rate gives an interval of 0 and asks for all the room at once instead of
    // dividing by it. Room is negative when the total was lowered below the living count, and n
    // then drops the surplus.
    const float wanted = interval > 0.0f ? std::min(emissionCounter / interval, room) : room;
    // 2147483520 is the largest float below 2 to the 31st, so the cast stays in range.
    const auto n = static_cast<std::int32_t>(std::clamp(wanted, -2147483520.0f, 2147483520.0f));
    emitParticles(n);
    // Keeps the unspent time: at 50 a second the interval is 0.02, so a counter of 0.05 emits 2
    // and leaves about 0.01. It is charged during a pause as well, so resuming does not release
    // the missed births together.
    emissionCounter -= interval * static_cast<float>(n);
    elapsed = std::max(0.0f, elapsed + dt);
    // A duration of -1 emits without end. Otherwise emission stops here while the particles
    // already born live on.
    if (duration != -1.0f && elapsed > duration)
    {
      active = false;
      elapsed = duration;
      emissionCounter = 0.0f;
    }
  }

  for (std::int32_t i = 0; i < particleCount; ++i)
    p.timeToLive[i] -= dt;

  // Fills each gap with the last living particle, so order is not kept. With lives 1, -1, 2, -1,
  // -1 the gap at index 1 first trims the two dead at the end, then takes the particle with life
  // 2, leaving a count of 2. The trimming ensures that the one moved in is alive, so index k needs
  // no second look.
  for (std::int32_t k = 0; k < particleCount; ++k)
  {
    if (p.timeToLive[k] > 0.0f)
      continue;
    while (particleCount - 1 > k && p.timeToLive[particleCount - 1] <= 0.0f)
      --particleCount;
    const std::int32_t last = particleCount - 1;
    if (last != k)
      particlesystemdetail::forEachParticleField(p, [&](float*& field) { field[k] = field[last]; });
    --particleCount;
    if (particleCount == 0 && autoRemoveOnFinish)
    {
      stopPerFrameUpdate();
      if (parent != nullptr)
        parent->detachChild(this, true);
      // Returns at once so that no member is read after the parent has let go of this node;
      // refreshQuads is skipped too.
      return;
    }
  }

  if (emitterMode == EmitterMode::Gravity)
  {
    // The flip scales the displacement, not the stored velocity, so accelerations keep adding up
    // in unflipped terms.
    const float flip = static_cast<float>(yFlip);
    for (std::int32_t i = 0; i < particleCount; ++i)
    {
      Vector2F radial(0.0f, 0.0f);
      const float length = std::sqrt(p.x[i] * p.x[i] + p.y[i] * p.y[i]);
      // A particle at the origin has no outward direction; its radial and tangential pulls stay
      // zero instead of dividing by zero.
      if (length >= 2e-37f)
        radial = Vector2F(p.x[i] / length, p.y[i] / length);
      // The outward direction turned a quarter turn: (1, 0) becomes (0, 1).
      const Vector2F tangential(-radial.y, radial.x);
      const float ax =
          radial.x * p.radialAcceleration[i] + tangential.x * p.tangentialAcceleration[i] + gravity.x;
      const float ay =
          radial.y * p.radialAcceleration[i] + tangential.y * p.tangentialAcceleration[i] + gravity.y;
      // Velocity is updated before position, so this step's acceleration already shows in this
      // step's movement.
      p.directionX[i] += ax * dt;
      p.directionY[i] += ay * dt;
      p.x[i] += p.directionX[i] * dt * flip;
      p.y[i] += p.directionY[i] * dt * flip;
    }
  }
  else
  {
    const float flip = static_cast<float>(yFlip);
    for (std::int32_t i = 0; i < particleCount; ++i)
    {
      p.angle[i] += p.degreesPerSecond[i] * dt;
      p.radius[i] += p.deltaRadius[i] * dt;
      // Position is rebuilt from angle and radius each step, replacing the x and y given at birth.
      // Angle 0 with radius 10 lies at (-10, 0).
      p.x[i] = -std::cos(p.angle[i]) * p.radius[i];
      p.y[i] = -std::sin(p.angle[i]) * p.radius[i] * flip;
    }
  }

  // Both end colours were limited to 0..1 at birth and a particle is gone once its life is used
  // up, so apart from rounding these sums stay between the two.
  for (std::int32_t i = 0; i < particleCount; ++i)
  {
    p.red[i] += p.deltaRed[i] * dt;
    p.green[i] += p.deltaGreen[i] * dt;
    p.blue[i] += p.deltaBlue[i] * dt;
    p.alpha[i] += p.deltaAlpha[i] * dt;
  }
  for (std::int32_t i = 0; i < particleCount; ++i)
    p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
  for (std::int32_t i = 0; i < particleCount; ++i)
    p.rotation[i] += p.deltaRotation[i] * dt;

  refreshQuads();
}

} // namespace engine
