#pragma once
// The bundled sample mod wired as the program wires it (file service, sides, static data, every
// component factory and the blueprint manager), built once per benchmark program, with the unit
// blueprints that generated armies are drawn from and a repeatable scatter of numbers.

#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/core/log/Logger.h"
#include "tests/game/state/AllComponentFactories.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench
{

class SampleMod
{
public:
  // Built on first use and kept for the whole run, so that catalogues and blueprints are read once
  // and no benchmark times them.
  static SampleMod& shared()
  {
    static SampleMod sample;
    return sample;
  }

  SampleMod(const SampleMod&) = delete;
  SampleMod& operator=(const SampleMod&) = delete;

  // The mod was read and at least one unit blueprint loaded.
  bool ready() const { return bundle.mod.isBuilt() && !units.empty(); }

  statetest::SampleModBundle bundle;
  statetest::AllComponentFactories factories{bundle.sides, bundle.mod};
  components::BlueprintManager blueprints{factories.entityFactory};
  // Every blueprint of the sample that fields a unit, by name; the shared base fields none (it has
  // no side).
  std::vector<const components::Blueprint*> units;

private:
  SampleMod()
  {
    logger_initConsoleLogger(stderr);
    std::vector<std::string> names;
    for (const char* folder : {"", "variants"})
    {
      const std::filesystem::path dir = statetest::SampleModBundle::root() + "data/blueprints/" + folder;
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(dir, error))
      {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
        {
          names.push_back(entry.path().stem().string());
        }
      }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
      const components::Blueprint* blueprint = blueprints.getBlueprint(name, true);
      if (blueprint != nullptr && blueprint->component(components::Allegiance) != nullptr)
      {
        units.push_back(blueprint);
      }
    }
  }
};

// A small linear congruential generator: the same armies on every run and machine.
class Scatter
{
public:
  explicit Scatter(uint32_t seed) : state_(seed) {}

  // Uniform in [0, bound).
  uint32_t below(uint32_t bound)
  {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(state_ >> 8) * bound) >> 24);
  }
  // Uniform in [low, high).
  float between(float low, float high)
  {
    return low + (high - low) * static_cast<float>(below(1u << 16)) / 65536.0f;
  }

private:
  uint32_t state_;
};

} // namespace bench
