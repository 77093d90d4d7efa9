#pragma once
// One kind of sprite trail, as a file of the mod's data/emitters/ describes it: the frame (or the
// animation whose first frame) each dropped sprite shows, how opaque it starts and how fast it fades,
// how far apart the sprites lie and how much they scatter.

#include <rapidjson/fwd.h>

#include <string>

namespace z2d::utils
{
class InternedString;
}

namespace art
{

class SpriteParticleSpec
{
public:
  // The float nearest 0.08, the spacing when the file gives none.
  static constexpr float DEFAULT_EMIT_DISTANCE = 0.08f;

  // Sets the name and reads the members the object has; the others keep their defaults. A member of
  // the wrong JSON type keeps its default too and is logged; so is a root that is not an object.
  void read(const rapidjson::Value& object, const z2d::utils::InternedString* name);

  const std::string& tileName() const { return tileName_; }
  const std::string& animName() const { return animName_; }
  float startOpacity() const { return startOpacity_; }
  // Change of opacity per 10 units of simulated time; negative to fade.
  float deltaOpacity() const { return deltaOpacity_; }
  const z2d::utils::InternedString* name() const { return name_; }
  // Map units between two dropped sprites.
  float emitDistance() const { return emitDistance_; }
  // Size of the random offset of a new sprite, in map units.
  float initialPositionRandomness() const { return initialPositionRandomness_; }

private:
  std::string tileName_;
  std::string animName_;
  float startOpacity_ = 0.0f;
  float deltaOpacity_ = 0.0f;
  const z2d::utils::InternedString* name_ = nullptr;
  float emitDistance_ = DEFAULT_EMIT_DISTANCE;
  float initialPositionRandomness_ = 0.0f;
};

} // namespace art
