// One of the era mods beside the bundle under a battle screen rig: the rig's members are made first and
// point at the sample mod; these are made after them, so the files and BUNDLE_DIR point at the era's mod
// before the rig sets up. The sample bundle's art stays searched last, for the windows' own sheet.
#pragma once

#include "engine/foundation/FileUtils.h"
#include "game/components/Blueprint.h"
#include "game/components/ComponentType.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/shell/GameRoot.h"
#include "tests/game/shell/BundledRootTest.h"

#include <string>
#include <vector>

namespace gameuitest
{

inline std::string eraBundleRoot(const std::string& era)
{
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + era + "/";
}

// Searches an era mod's bundle, with the sample bundle's art searched last for the windows' own sheets.
inline bool searchEraBundle(const std::string& root)
{
  if (!core::GameRoot::searchBundle(root))
  {
    return false;
  }
  engine::FileUtils* shared = engine::FileUtils::shared();
  std::vector<std::string> folders = shared->readSearchDirectories();
  folders.push_back(core::testing::bundleRoot() + "art/sd/");
  shared->assignSearchDirectories(folders);
  return true;
}

struct TankEraMod
{
  std::string root() const { return eraBundleRoot("tank"); }
};

struct SpaceEraMod
{
  std::string root() const { return eraBundleRoot("space"); }
};

template <class Rig, class Mod> class OnEraMod : public Rig
{
protected:
  bool searchEra()
  {
    return searchEraBundle(mod.root());
  }

  // Starts a scenario of the era's mod (its path below the mod's folder) as the rig starts the sample's.
  void startEraBattle(const std::string& scenario)
  {
    ASSERT_TRUE(eraSearched);
    this->startBattle(scenario);
  }

  // The first unit (by id) made from the named blueprint.
  uint32_t unitOf(const std::string& blueprint)
  {
    for (const auto& [id, component] : this->game().store.componentMap(components::Allegiance))
    {
      const components::Blueprint* named = gameui::namedBlueprintOf(this->game().store, id);
      if (named != nullptr && named->name() == blueprint)
      {
        return id;
      }
    }
    ADD_FAILURE() << "no unit of " << blueprint;
    return 0xFFFFFFFFu;
  }

  Mod mod;
  z2d::utils::testing::ScopedEnv eraVariable{"BUNDLE_DIR", mod.root()};
  bool eraSearched = searchEra();
};

} // namespace gameuitest
