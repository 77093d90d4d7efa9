/*
 * Copies a trail's settings out of a parsed JSON object, one member at a time. Each reader writes
 * its field only when the member exists with the right type, so a bad member costs that one
 * setting and no other.
 */
#include "game/art/SpriteParticleSpec.h"

#include "game/core/log/Logger.h"
#include "game/utils/InternedString.h"

#include <rapidjson/document.h>

namespace art
{
namespace
{

const char* specNameOf(const z2d::utils::InternedString* name)
{
  // The empty text keeps a null pointer away from the %s of the log calls.
  return name != nullptr ? name->cStr() : "";
}

void warnWrongType(const char* key, const z2d::utils::InternedString* name, const char* expected)
{
  logger_log(LOG_LEVEL_WARNING, "SpriteEmitterParticles: '%s' of %s is not a %s", key, specNameOf(name),
             expected);
}

void readText(const rapidjson::Value& object, const char* key, const z2d::utils::InternedString* name,
              std::string& field)
{
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd())
  {
    return;
  }
  if (!member->value.IsString())
  {
    warnWrongType(key, name, "string");
    return;
  }
  // The length is passed along, so a text with a zero character inside is kept whole.
  field.assign(member->value.GetString(), member->value.GetStringLength());
}

void readNumber(const rapidjson::Value& object, const char* key, const z2d::utils::InternedString* name,
                float& field)
{
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd())
  {
    return;
  }
  if (!member->value.IsNumber())
  {
    warnWrongType(key, name, "number");
    return;
  }
  field = static_cast<float>(member->value.GetDouble());
}

} // namespace

void SpriteParticleSpec::read(const rapidjson::Value& object, const z2d::utils::InternedString* name)
{
  // Set before the root is checked, so even a spec left at its defaults has its name. Only the
  // pointer is kept: the interned string must outlive the spec.
  name_ = name;
  if (!object.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "SpriteEmitterParticles: %s is not an object", specNameOf(name));
    return;
  }
  readText(object, "tile-name", name, tileName_);
  readText(object, "anim-name", name, animName_);
  readNumber(object, "start-opacity", name, startOpacity_);
  readNumber(object, "delta-opacity", name, deltaOpacity_);
  readNumber(object, "emit-distance", name, emitDistance_);
  readNumber(object, "initial-position-randomness", name, initialPositionRandomness_);
}

} // namespace art
