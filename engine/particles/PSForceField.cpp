/*
 * Pushes particles with a force taken from the differences of a noise function inside a box. The
 * affector keeps the settings; prepareForRun hands them to its field, which obtains a calculator
 * and centres the box on the affector. Before each particle pass the box may swing about that
 * place, and affectParticle then asks for the force at the particle. The field makes the position
 * relative to the box, and the calculator scales it to 0..1 and samples turbulence, a sum of noise
 * octaves. Outside the box, or without a calculator, the force is zero.
 */
#include "engine/particles/PSForceField.h"

#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSParticle3D.h"

#include <cmath>
#include <new>

namespace engine
{

namespace psforcefielddetail
{

// The improved-noise reference permutation of 0..255.
constexpr std::int32_t referencePermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The curve 6t^5 - 15t^4 + 10t^3 maps 0 to 0, 0.5 to 0.5 and 1 to 1. Its first and second
// derivatives are zero at both ends, so the noise shows no creases where two lattice cells meet.
double noiseFade(double t)
{
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double noiseBlend(double t, double a, double b)
{
  return a + t * (b - a);
}

double noiseGradient(std::int32_t hash, double x, double y, double z)
{
  // The low four bits pick two of the three coordinates and a sign for each, which equals a dot
  // product with a fixed direction and needs no table of vectors. Hash 0 gives x + y; hash 13
  // gives z - y.
  const std::int32_t h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// The lattice cell (0..255) of a finite coordinate, exact for any magnitude (a plain conversion of
// a large floor to int would overflow).
std::int32_t latticeCell(double floored)
{
  // fmod keeps the sign of its first argument, so a negative floor has to be lifted into range: -1
  // stays -1 and becomes 255, the cell just before 0, while 257 becomes 1.
  double wrapped = std::fmod(floored, 256.0);
  if (wrapped < 0.0)
    wrapped += 256.0;
  return static_cast<std::int32_t>(wrapped) & 255;
}

Vector3F fieldTimesScalar(const Vector3F& v, float k)
{
  return Vector3F(v.x * k, v.y * k, v.z * k);
}

bool fieldInsideUnit(float value)
{
  // Not-a-number fails both comparisons and so counts as outside.
  return value >= 0.0f && value <= 1.0f;
}

} // namespace psforcefielddetail

using namespace psforcefielddetail;

// Noise.

void PSNoise3D::initialiseNoise(std::uint16_t newOctaves, double newFrequency, double newAmplitude,
                                double newPersistence)
{
  octaves = newOctaves;
  frequency = newFrequency;
  amplitude = newAmplitude;
  persistence = newPersistence;
  // The table is stored twice in a row so that noise can add a cell number of up to 255 to an
  // entry of up to 255, and 1 more for the neighbour, without wrapping: the highest index is 511.
  for (std::size_t i = 0; i < 256; ++i)
  {
    permutation[i] = referencePermutation[i];
    permutation[i + 256] = referencePermutation[i];
  }
}

double PSNoise3D::noise(double x, double y, double z) const
{
  // Infinity and not-a-number have no lattice cell, and converting them to an integer would be
  // undefined.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    return 0.0;
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const double fz = std::floor(z);
  const std::int32_t cx = latticeCell(fx);
  const std::int32_t cy = latticeCell(fy);
  const std::int32_t cz = latticeCell(fz);
  // From here x, y and z are the position within the cell, from 0 up to 1: for 2.25 the cell is 2
  // and the rest 0.25; for -0.25 the cell is 255 and the rest 0.75.
  x -= fx;
  y -= fy;
  z -= fz;
  const double u = noiseFade(x);
  const double v = noiseFade(y);
  const double w = noiseFade(z);
  const auto& p = permutation;
  // Chained lookups hash the eight corners of the cell. Names with a first letter a belong to the
  // lower x side, those with b to the upper; the second letter does the same for y, and the + 1 in
  // the lookups below takes the upper z.
  const std::int32_t a = p[cx] + cy;
  const std::int32_t aa = p[a] + cz;
  const std::int32_t ab = p[a + 1] + cz;
  const std::int32_t b = p[cx + 1] + cy;
  const std::int32_t ba = p[b] + cz;
  const std::int32_t bb = p[b + 1] + cz;
  // Each corner's gradient is taken with the offset from that corner, hence the - 1 on upper
  // sides. The eight values are blended along x, then y, then z, each with its own faded weight.
  return noiseBlend(
      w,
      noiseBlend(v, noiseBlend(u, noiseGradient(p[aa], x, y, z), noiseGradient(p[ba], x - 1, y, z)),
                 noiseBlend(u, noiseGradient(p[ab], x, y - 1, z), noiseGradient(p[bb], x - 1, y - 1, z))),
      noiseBlend(
          v, noiseBlend(u, noiseGradient(p[aa + 1], x, y, z - 1), noiseGradient(p[ba + 1], x - 1, y, z - 1)),
          noiseBlend(u, noiseGradient(p[ab + 1], x, y - 1, z - 1),
                     noiseGradient(p[bb + 1], x - 1, y - 1, z - 1))));
}

double PSNoise3D::turbulence(double x, double y, double z) const
{
  double sum = 0.0;
  double f = frequency;
  double a = amplitude;
  for (std::uint16_t octave = 0; octave < octaves; ++octave)
  {
    // The absolute value folds negative noise upward, so with a positive amplitude and persistence
    // the octaves add up and never cancel. With amplitude 1, persistence 0.5 and three octaves the
    // weights are 1, 0.5 and 0.25, at one, two and four times the base frequency. No octaves give
    // 0.
    sum += a * std::fabs(noise(f * x, f * y, f * z));
    a *= persistence;
    f *= 2.0;
  }
  return sum;
}

// Calculators.

void PSForceFieldCalculationFactory::regenerate()
{
  // Whichever setting changed, the calculator is set up anew as a whole, with the other members
  // passed in as they stand.
  generateField(readFieldSize(), octaves, worldSize, frequency, amplitude, persistence);
}

void PSForceFieldCalculationFactory::assignOctaves(std::uint16_t value)
{
  octaves = value;
  regenerate();
}

void PSForceFieldCalculationFactory::assignFrequency(double value)
{
  frequency = value;
  regenerate();
}

void PSForceFieldCalculationFactory::assignAmplitude(double value)
{
  amplitude = value;
  regenerate();
}

void PSForceFieldCalculationFactory::assignPersistence(double value)
{
  persistence = value;
  regenerate();
}

void PSForceFieldCalculationFactory::assignFieldSize(std::uint32_t value)
{
  if (value != 0)
    regenerate();
}

void PSForceFieldCalculationFactory::assignWorldSize(const Vector3F& value)
{
  // An all-zero size describes no box, so it is ignored and the former size stays in use.
  if (value.x == 0.0f && value.y == 0.0f && value.z == 0.0f)
    return;
  worldSize = value;
  regenerate();
}

void PSRealTimeForceFieldCalculationFactory::generateField(std::uint32_t fieldSize, std::uint16_t newOctaves,
                                                           const Vector3F& newWorldSize, double newFrequency,
                                                           double newAmplitude, double newPersistence)
{
  (void)fieldSize;
  octaves = newOctaves;
  frequency = newFrequency;
  amplitude = newAmplitude;
  persistence = newPersistence;
  worldSize = newWorldSize;
  // The noise keeps its own copy of these values, so it must be set up again whenever one of them
  // changes.
  noise.initialiseNoise(octaves, frequency, amplitude, persistence);
  if (newWorldSize.x == 0.0f && newWorldSize.y == 0.0f && newWorldSize.z == 0.0f)
    return;
  // The inverse is stored so that computeForce only multiplies: a world size of 100 gives 0.01,
  // which maps the local position 50 to 0.5.
  mapScale = Vector3F(1.0f / newWorldSize.x, 1.0f / newWorldSize.y, 1.0f / newWorldSize.z);
}

void PSRealTimeForceFieldCalculationFactory::computeForce(const Vector3F& position, Vector3F& force,
                                                          float delta)
{
  mapPosition = Vector3F(mapScale.x * position.x, mapScale.y * position.y, mapScale.z * position.z);
  // Leaves force untouched outside the box, so the caller has to clear it beforehand, as
  // PSForceField::computeForce does.
  if (!fieldInsideUnit(mapPosition.x) || !fieldInsideUnit(mapPosition.y) || !fieldInsideUnit(mapPosition.z))
    return;
  const float mx = mapPosition.x;
  const float my = mapPosition.y;
  const float mz = mapPosition.z;
  const auto t = [this](float x, float y, float z) { return noise.turbulence(x, y, z); };
  // The force on an axis is the turbulence a little ahead minus the turbulence a little behind, so
  // it points to where the turbulence rises. The difference is not divided by the distance, so a
  // larger delta generally gives a stronger force. Close to a face the samples may lie outside
  // 0..1, where the noise is still defined.
  force.x = static_cast<float>(t(mx + delta, my, mz) - t(mx - delta, my, mz));
  force.y = static_cast<float>(t(mx, my + delta, mz) - t(mx, my - delta, mz));
  force.z = static_cast<float>(t(mx, my, mz + delta) - t(mx, my, mz - delta));
}

// Field.

PSForceField::~PSForceField()
{
  delete calculator;
}

PSForceFieldCalculationFactory* PSForceField::makeCalculator(std::int32_t kind)
{
  // Recorded before the early return, so the kind asked for is kept even when the present
  // calculator stays.
  fieldKind = kind;
  // The matrix kind has no calculator of its own; before any exists it computes in real time, so a
  // script that asks for it still gets a working field.
  if (kind == Matrix && calculator != nullptr)
    return calculator;
  auto* made = new (std::nothrow) PSRealTimeForceFieldCalculationFactory();
  if (made == nullptr)
    return calculator;
  // The old calculator goes only once the new one exists, so a failed allocation leaves a working
  // field. Pointers obtained from earlier calls are invalid after this.
  delete calculator;
  calculator = made;
  return calculator;
}

void PSForceField::initialise(std::int32_t kind, std::uint32_t size, std::uint16_t newOctaves,
                              double newFrequency, double newAmplitude, double newPersistence,
                              const Vector3F& newWorldSize)
{
  // Null comes back only when the allocation failed and there was no calculator before; the field
  // then gives no force.
  if (PSForceFieldCalculationFactory* made = makeCalculator(kind))
    made->generateField(size, newOctaves, newWorldSize, newFrequency, newAmplitude, newPersistence);
}

void PSForceField::initialiseAt(std::int32_t kind, const Vector3F& position, std::uint32_t size,
                                std::uint16_t newOctaves, double newFrequency, double newAmplitude,
                                double newPersistence, const Vector3F& newWorldSize)
{
  initialise(kind, size, newOctaves, newFrequency, newAmplitude, newPersistence, newWorldSize);
  // The origin is the box's low corner, half a size below the centre on each axis. With the
  // affector at 0 and a size of 100 it is -50, so a particle at 0 has the local position 50, the
  // middle of the box.
  fieldOrigin = Vector3F(position.x - newWorldSize.x * 0.5f, position.y - newWorldSize.y * 0.5f,
                         position.z - newWorldSize.z * 0.5f);
}

void PSForceField::assignFieldKind(std::int32_t kind)
{
  fieldKind = kind;
  // Before the first initialise only the kind is noted; no calculator is made just for a setting.
  if (calculator != nullptr)
    initialise(kind, fieldSize, octaves, frequency, amplitude, persistence, worldSize);
}

void PSForceField::assignOctaves(std::uint16_t value)
{
  octaves = value;
  if (calculator != nullptr)
    calculator->assignOctaves(value);
}

void PSForceField::assignFrequency(double value)
{
  frequency = value;
  if (calculator != nullptr)
    calculator->assignFrequency(value);
}

void PSForceField::assignAmplitude(double value)
{
  amplitude = value;
  if (calculator != nullptr)
    calculator->assignAmplitude(value);
}

void PSForceField::assignPersistence(double value)
{
  persistence = value;
  if (calculator != nullptr)
    calculator->assignPersistence(value);
}

void PSForceField::assignFieldSize(std::uint32_t value)
{
  fieldSize = value;
  if (calculator != nullptr)
    calculator->assignFieldSize(value);
}

void PSForceField::assignWorldSize(const Vector3F& value)
{
  worldSize = value;
  if (calculator != nullptr)
    calculator->assignWorldSize(value);
}

void PSForceField::computeForce(const Vector3F& position, Vector3F& force, float delta)
{
  // Cleared first because both ways out without a result, no calculator here and a position
  // outside the box in the calculator, leave the force as it is.
  force = Vector3F();
  if (calculator == nullptr)
    return;
  const Vector3F local(position.x - fieldOrigin.x, position.y - fieldOrigin.y, position.z - fieldOrigin.z);
  calculator->computeForce(local, force, delta);
}

// Affector.

PSForceFieldAffector* PSForceFieldAffector::make()
{
  return psMakeDeferred<PSForceFieldAffector>();
}

void PSForceFieldAffector::assignFieldKind(std::int32_t value)
{
  fieldKind = value;
  // While regeneration is suppressed the value stays in the affector and reaches the field with
  // the next prepareForRun. The setters below follow the same rule, which spares a new set-up for
  // each value when many are assigned in a row.
  if (!suppressRegeneration)
    forceField.assignFieldKind(value);
}

void PSForceFieldAffector::assignOctaves(std::uint16_t value)
{
  octaves = value;
  if (!suppressRegeneration)
    forceField.assignOctaves(value);
}

void PSForceFieldAffector::assignFrequency(double value)
{
  frequency = value;
  if (!suppressRegeneration)
    forceField.assignFrequency(value);
}

void PSForceFieldAffector::assignAmplitude(double value)
{
  amplitude = value;
  if (!suppressRegeneration)
    forceField.assignAmplitude(value);
}

void PSForceFieldAffector::assignPersistence(double value)
{
  persistence = value;
  if (!suppressRegeneration)
    forceField.assignPersistence(value);
}

void PSForceFieldAffector::assignFieldSize(std::uint32_t value)
{
  fieldSize = value;
  if (!suppressRegeneration)
    forceField.assignFieldSize(value);
}

void PSForceFieldAffector::assignWorldSize(const Vector3F& value)
{
  worldSize = value;
  if (!suppressRegeneration)
    forceField.assignWorldSize(value);
}

void PSForceFieldAffector::assignMovement(const Vector3F& value)
{
  movement = value;
  // A zero vector switches the movement off, and beforeParticleUpdate then leaves the box where it
  // is.
  movementEnabled = value.x != 0.0f || value.y != 0.0f || value.z != 0.0f;
}

void PSForceFieldAffector::assignMovementFrequency(float value)
{
  movementFrequency = value;
  movementEnabled = value > 0.0f;
}

void PSForceFieldAffector::prepareForRun()
{
  // Passes the affector's settings in one go, including those assigned while regeneration was
  // suppressed.
  forceField.initialiseAt(fieldKind, computeWorldPosition(), fieldSize, octaves, frequency, amplitude,
                          persistence, worldSize);
  // The resting place of the box. It has to be taken after initialiseAt, which computes the
  // origin, and before the first movement shifts it.
  baseOrigin = forceField.readFieldOrigin();
}

void PSForceFieldAffector::beforeParticleUpdate(float dt)
{
  // movementFrequency is used as the length of one swing in seconds. A swing shorter than the time
  // step is not followed, which also means that the single subtraction below is enough to bring
  // the time back within one swing.
  if (!movementEnabled || movementFrequency < dt)
    return;
  movementTime += dt;
  if (movementFrequency < movementTime)
    movementTime -= movementFrequency;
  // With a swing of 4 seconds, a time of 1 gives the full movement, 2 gives none, and 3 gives the
  // full movement the other way.
  const float s = static_cast<float>(std::sin(static_cast<double>(movementTime) * 6.283185307179586 /
                                              static_cast<double>(movementFrequency)));
  displacement = fieldTimesScalar(movement, s);
  // Measured from baseOrigin, not from the present origin, so the displacements do not add up and
  // the box returns to its place.
  forceField.assignFieldOrigin(
      Vector3F(baseOrigin.x + displacement.x, baseOrigin.y + displacement.y, baseOrigin.z + displacement.z));
}

void PSForceFieldAffector::affectParticle(PSParticle3D& particle, float dt)
{
  forceField.computeForce(particle.position, force, delta);
  // The axes are dropped after the whole force is computed, so switching one off does not alter
  // the others.
  if (dropForceX)
    force.x = 0.0f;
  if (dropForceY)
    force.y = 0.0f;
  if (dropForceZ)
    force.z = 0.0f;
  // Scaling by dt makes the push a change of velocity per second. A particle outside the box has a
  // zero force and keeps its velocity.
  const Vector3F push = fieldTimesScalar(force, scaleForce * dt);
  particle.velocity.x += push.x;
  particle.velocity.y += push.y;
  particle.velocity.z += push.z;
}

void PSForceFieldAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& field = static_cast<PSForceFieldAffector&>(target);
  // Written straight to the members, not through the setters, so the target's field is not set up
  // again here; the values reach it in its own prepareForRun. The running state, such as
  // movementTime and baseOrigin, is not copied.
  field.fieldKind = fieldKind;
  field.delta = delta;
  field.scaleForce = scaleForce;
  field.octaves = octaves;
  field.frequency = frequency;
  field.amplitude = amplitude;
  field.persistence = persistence;
  field.fieldSize = fieldSize;
  field.worldSize = worldSize;
  field.dropForceX = dropForceX;
  field.dropForceY = dropForceY;
  field.dropForceZ = dropForceZ;
  field.movementEnabled = movementEnabled;
  field.movementFrequency = movementFrequency;
  field.movement = movement;
}

void registerForceFieldKind(PSAffectorRegistry& registry)
{
  psEnterKind<PSForceFieldAffector>(registry, "ForceField");
}

} // namespace engine
