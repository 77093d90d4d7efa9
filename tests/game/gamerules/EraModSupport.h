// The small era mods under tests/fixtures/<era>/: a mod.json change (the tables the era's models
// read) and a data/ tree of sides, weapons and a map. Helpers copy the tree into a test bundle, build
// the mod, the sides, the weapons and the map through the real readers, and hand the tables to a
// combat world.
#pragma once

#include "game/state/WorldBuilder.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"
#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eratest
{

inline std::filesystem::path eraFolder(const std::string& era)
{
  return std::filesystem::path(TARVEL_FIXTURES_DIR) / era;
}

inline std::string eraModText(const std::string& era)
{
  return staticmodel::testing::readText((eraFolder(era) / "mod.json").string());
}

// The members of the era mod's "set" but the era, as the extra members of a combat world's mod.
inline std::string eraSetMembers(const std::string& era)
{
  const rapidjson::Document change = staticmodel::testing::parseJson(eraModText(era));
  std::string members;
  for (const auto& member : change["set"].GetObject())
  {
    if (std::string(member.name.GetString()) == "era")
    {
      continue;
    }
    members += (members.empty() ? "\"" : ",\"") + std::string(member.name.GetString()) +
               "\":" + staticmodel::testing::writeJson(member.value);
  }
  return members;
}

// Every file of the era's data/ tree as (path inside the bundle, text), in name order.
inline std::vector<std::pair<std::string, std::string>> eraDataFiles(const std::string& era)
{
  std::vector<std::pair<std::string, std::string>> files;
  const std::filesystem::path root = eraFolder(era);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "data"))
  {
    if (entry.is_regular_file())
    {
      files.emplace_back(std::filesystem::relative(entry.path(), root).generic_string(),
                         staticmodel::testing::readText(entry.path().string()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline void writeEraData(const staticmodel::testing::ModBundle& bundle, const std::string& era)
{
  for (const auto& [path, text] : eraDataFiles(era))
  {
    bundle.write(path, text);
  }
}

// The names (file stems) of the era's files in one data folder ("weapons", "sides", "maps").
inline std::vector<std::string> eraFileNames(const std::string& era, const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& [path, text] : eraDataFiles(era))
  {
    const std::filesystem::path file(path);
    if (file.parent_path().filename() == folder)
    {
      names.push_back(file.stem().string());
    }
  }
  return names;
}

// The warnings and errors logged while the era mod, its sides, weapons and map are built through the
// real readers, beyond those of the bare minimal mod of the same era (which has no art). Every build
// must succeed.
inline std::vector<std::string> eraBuildComplaints(const std::string& era, staticmodel::Era expected)
{
  std::vector<std::string> base;
  {
    staticmodel::testing::ModBundle bundle;
    testsupport::LogLines log;
    const rapidjson::Document change = staticmodel::testing::parseJson(eraModText(era));
    const std::string eraChange =
        R"({"set": {"era": )" + staticmodel::testing::writeJson(change["set"]["era"]) + "}}";
    EXPECT_TRUE(bundle.buildMinimalWith(eraChange)->isBuilt());
    base = log.warnings();
    const std::vector<std::string> errors = log.errors();
    base.insert(base.end(), errors.begin(), errors.end());
  }
  staticmodel::testing::ModBundle bundle;
  writeEraData(bundle, era);
  testsupport::LogLines log;
  const std::unique_ptr<staticmodel::Mod> mod = bundle.buildMinimalWith(eraModText(era));
  EXPECT_TRUE(mod->isBuilt());
  EXPECT_EQ(mod->era(), expected);
  staticmodel::SideSpecList sides;
  for (const std::string& code : eraFileNames(era, "sides"))
  {
    EXPECT_NE(sides.getSideSpec(code), nullptr) << code;
  }
  staticmodel::WeaponSpecManager weapons;
  for (const std::string& name : eraFileNames(era, "weapons"))
  {
    const bool close =
        staticmodel::testing::readText((eraFolder(era) / "data/weapons" / (name + ".json")).string())
            .find("\"closecombat\": true") != std::string::npos;
    if (close)
    {
      EXPECT_NE(weapons.closeWeaponSpec(name), nullptr) << name;
    }
    else
    {
      const staticmodel::RangedWeaponSpec* spec = weapons.rangedWeaponSpec(name);
      EXPECT_TRUE(spec != nullptr && spec->defaultAttack() != nullptr) << name;
    }
  }
  staticmodel::StaticItemSpecManager items;
  state::WorldBuilder builder(*mod, items);
  for (const std::string& name : eraFileNames(era, "maps"))
  {
    const std::string text =
        staticmodel::testing::readText((eraFolder(era) / "data/maps" / (name + ".json")).string());
    EXPECT_NE(builder.build(text.c_str(), name + ".json"), nullptr) << name;
  }
  std::vector<std::string> complaints;
  for (const auto& [level, text] : log.messages())
  {
    if ((level == LOG_LEVEL_WARNING || level == LOG_LEVEL_ERROR) &&
        std::find(base.begin(), base.end(), text) == base.end())
    {
      complaints.push_back(text);
    }
  }
  return complaints;
}

} // namespace eratest
