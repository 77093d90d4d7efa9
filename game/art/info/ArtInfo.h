// What the drawing code cannot learn from the sprite sheets (data/artinfo.json): the frame count
// of each named frame animation, and sets of art-name substitutions chosen per scenario terrain.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace z2d::utils
{
class InternedString;
}

namespace art
{

// One named set of art-name replacements.
class ArtSubstitutionSet
{
public:
  // The set from a JSON object mapping frame names to replacements, in document order: a name mapped
  // twice keeps its first replacement, and a replacement that is not a string (or an object that is
  // not one) is skipped with a warning. The name is stored as given.
  ArtSubstitutionSet(const rapidjson::Value& object, const z2d::utils::InternedString* name);

  const z2d::utils::InternedString* name() const { return name_; }
  // The replacement when the set maps the name, else the name itself.
  const std::string& substitute(const std::string& artName) const;

private:
  const z2d::utils::InternedString* name_ = nullptr;
  std::unordered_map<std::string, std::string> substitutions_;
};

class ArtInfo
{
public:
  // Reads data/artinfo.json; a missing or malformed file leaves it empty (the reason is logged).
  ArtInfo();
  ArtInfo(const ArtInfo&) = delete;
  ArtInfo& operator=(const ArtInfo&) = delete;

  // The recorded frame count; 0 when the animation is not recorded.
  uint32_t frameCount(const std::string& animationName) const;
  // Frame count x 1/30 s; 0 when the animation is not recorded.
  float animationDuration(const std::string& animationName) const;
  // The set of that name, or null.
  const ArtSubstitutionSet* substitutionSet(const std::string& setName) const;
  // The set that came first in the file, or null.
  const ArtSubstitutionSet* defaultSubstitutionSet() const { return defaultSet_; }

private:
  std::unordered_map<std::string, uint32_t> animations_;
  std::unordered_map<std::string, std::unique_ptr<ArtSubstitutionSet>> substitutions_;
  const ArtSubstitutionSet* defaultSet_ = nullptr;
};

} // namespace art
