/*
 * Loads animation frame counts and art-name substitutions from a JSON resource in the ArtInfo
 * constructor, then answers lookups from hash maps that stay unchanged. Bad entries are logged and
 * skipped, so callers meet a gap as a count of 0, a null set or an unchanged name. ArtInfo owns
 * the substitution sets, and the pointers it returns are valid only as long as it lives.
 */
#include "game/art/info/ArtInfo.h"

#include "game/core/log/Logger.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"

#include <rapidjson/document.h>

namespace art
{

namespace
{

constexpr const char* kArtInfoPath = "data/artinfo.json";
// Frame animations run at 30 frames per second.
constexpr float kFrameDuration = 1.0f / 30.0f;

} // namespace

// Looks the name up once and does not chain: with a->b and b->c, "a" gives "b". An unmapped name
// returns the caller's own string by reference, so the result must not outlive the argument.
const std::string& ArtSubstitutionSet::substitute(const std::string& artName) const
{
  const auto found = substitutions_.find(artName);
  return found != substitutions_.end() ? found->second : artName;
}

ArtSubstitutionSet::ArtSubstitutionSet(const rapidjson::Value& object, const z2d::utils::InternedString* name)
    : name_(name)
{
  // Used only in the warnings, where %s needs a non-null string.
  const char* setName = name != nullptr ? name->cStr() : "";
  if (!object.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "ArtInfo: substitution set '%s' is not an object", setName);
    return;
  }
  for (const auto& entry : object.GetObject())
  {
    if (!entry.value.IsString())
    {
      logger_log(LOG_LEVEL_WARNING, "ArtInfo: substitution of '%s' in set '%s' is not a string",
                 entry.name.GetString(), setName);
      continue;
    }
    // A name mapped twice keeps its first replacement.
    substitutions_.emplace(entry.name.GetString(), entry.value.GetString());
  }
}

ArtInfo::ArtInfo()
{
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, kArtInfoPath, "ArtInfo"))
  {
    return;
  }
  // IsObject comes first because HasMember may only be asked of an object. Without "animations"
  // the constructor stops here, so the substitutions are not read either.
  if (!document.IsObject() || !document.HasMember("animations"))
  {
    logger_log(LOG_LEVEL_WARNING, "Error parsing '%s': Missing mnember 'animations'", kArtInfoPath);
    return;
  }
  const auto animations = document.FindMember("animations");
  if (animations->value.IsObject())
  {
    for (const auto& animation : animations->value.GetObject())
    {
      // Negative numbers and fractions fail this test, and so does 12.0, which is parsed as a
      // double.
      if (!animation.value.IsUint())
      {
        logger_log(LOG_LEVEL_WARNING, "ArtInfo: frame count of '%s' is not an unsigned integer",
                   animation.name.GetString());
        continue;
      }
      // A repeated name keeps its first count.
      animations_.emplace(animation.name.GetString(), animation.value.GetUint());
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "ArtInfo: 'animations' is not an object");
  }

  const auto substitutions = document.FindMember("substitutions");
  if (substitutions == document.MemberEnd() || !substitutions->value.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "ArtInfo: 'substitutions' is missing or not an object");
    return;
  }
  for (const auto& set : substitutions->value.GetObject())
  {
    auto built = std::make_unique<ArtSubstitutionSet>(
        set.value, z2d::utils::InternedString::intern(set.name.GetString()));
    // Taken before the move empties the owner; the set itself stays at the same heap address.
    const ArtSubstitutionSet* pointer = built.get();
    // A repeated set name keeps the earlier set.
    if (substitutions_.emplace(set.name.GetString(), std::move(built)).second && defaultSet_ == nullptr)
    {
      // Remembered during the loop because the unordered map does not keep the file's order.
      defaultSet_ = pointer;
    }
  }
}

uint32_t ArtInfo::frameCount(const std::string& animationName) const
{
  const auto found = animations_.find(animationName);
  return found != animations_.end() ? found->second : 0;
}

float ArtInfo::animationDuration(const std::string& animationName) const
{
  // 45 frames give 1.5 s.
  return static_cast<float>(frameCount(animationName)) * kFrameDuration;
}

const ArtSubstitutionSet* ArtInfo::substitutionSet(const std::string& setName) const
{
  const auto found = substitutions_.find(setName);
  return found != substitutions_.end() ? found->second.get() : nullptr;
}

} // namespace art
