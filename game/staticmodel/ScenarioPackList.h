// The mod's scenario packs (mod.json "scenariopacks"): folders under data/ with the stand-alone
// scenarios in them, each with the side the human player takes. Built once with the mod.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

// One scenario of a pack.
struct ScenarioPackEntry
{
  // Path fragment of the state file inside the pack folder, without ".json".
  std::string state;
  uint32_t humanSide = 0;
  // Index of the element in the pack's "scenarios" array; skipped elements still count.
  uint32_t position = 0;
  // Preview image name, or null.
  const z2d::utils::InternedString* preview = nullptr;
};

class ScenarioPack
{
public:
  // Reads one pack object ("dir", "uid", "title", "scenarios", "so").
  explicit ScenarioPack(const rapidjson::Value& pack);

  const std::string& directory() const { return directory_; }
  const std::string& uid() const { return uid_; }
  // "title", or "Pack " + uid when it is missing or empty.
  const std::string& title() const { return title_; }
  // "so" is 1: the single-window scenario chooser passes over this pack when stepping.
  bool skipWhenStepping() const { return skipWhenStepping_; }

  uint32_t scenarioCount() const { return static_cast<uint32_t>(scenarios_.size()); }
  // The entry, or null past the end.
  const ScenarioPackEntry* scenarioAt(uint32_t index) const;
  // "data/" + directory + state + ".json".
  std::string statePath(const std::string& state) const;
  // The first entry whose state path equals the path exactly, or null.
  const ScenarioPackEntry* findScenario(const std::string& path) const;
  bool hasScenario(const std::string& path) const { return findScenario(path) != nullptr; }

  // False when a required key was missing, of the wrong type or unsafe; the list drops such packs.
  bool isWellFormed() const { return wellFormed_; }

private:
  std::string directory_;
  std::string uid_;
  std::string title_;
  std::vector<ScenarioPackEntry> scenarios_;
  bool skipWhenStepping_ = false;
  bool wellFormed_ = true;
};

class ScenarioPackList
{
public:
  // Reads the "scenariopacks" value; anything but an array gives an empty list with a warning.
  explicit ScenarioPackList(const rapidjson::Value& packs);
  // An empty list (the mod has no "scenariopacks").
  ScenarioPackList() = default;

  ScenarioPackList(const ScenarioPackList&) = delete;
  ScenarioPackList& operator=(const ScenarioPackList&) = delete;

  uint32_t count() const { return static_cast<uint32_t>(packs_.size()); }
  // The pack, or null past the end.
  const ScenarioPack* packAt(uint32_t index) const;
  // The first pack, in list order, that has a scenario with that state path, or null.
  const ScenarioPack* packOfScenario(const std::string& path) const;
  // The pack's index, or 0xFFFFFFFF when it is not in this list.
  uint32_t indexOf(const ScenarioPack* pack) const;

private:
  std::vector<std::unique_ptr<ScenarioPack>> packs_;
};

} // namespace staticmodel
