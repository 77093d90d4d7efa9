// The ridge with some of its units moved to hexes a check chooses, copied into a folder of the check's
// own: a small battle set up to show one rule at work.
#pragma once

#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace battletest
{

// The ridge's map is six hexes wide.
constexpr int32_t RIDGE_COLUMNS = 6;

// The components of the entity in the ridge's state; null when the state lists no such entity.
inline rapidjson::Value* componentsOnRidge(rapidjson::Document& state, uint32_t entity)
{
  rapidjson::Value& entities = state["entities"];
  // Entities are listed as an id followed by its components.
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (entities[i].IsUint() && entities[i].GetUint() == entity && entities[i + 1].IsObject())
    {
      return &entities[i + 1];
    }
  }
  return nullptr;
}

// Moves the entity of the ridge's state to the centre of the hex.
inline void placeOnRidge(rapidjson::Document& state, uint32_t entity, int32_t hex)
{
  rapidjson::Value* components = componentsOnRidge(state, entity);
  if (components == nullptr)
  {
    ADD_FAILURE() << "no entity " << entity << " in the ridge";
    return;
  }
  const engine::Vector2F centre = staticmodel::World::hexCentre(hex % RIDGE_COLUMNS, hex / RIDGE_COLUMNS);
  rapidjson::Value& position = (*components)["pos"];
  position[0].SetDouble(centre.x);
  position[1].SetDouble(centre.y);
}

// Sets the general free of the unit he starts joined to, standing at the point given: the unit takes
// its plain form, as the unjoin order leaves it.
inline void freeGeneralOnRidge(rapidjson::Document& state, uint32_t general, double x, double y)
{
  rapidjson::Value* leader = componentsOnRidge(state, general);
  if (leader == nullptr || !leader->HasMember("parl") || !(*leader)["parl"].IsUint())
  {
    ADD_FAILURE() << "the general " << general << " starts joined to no unit of the ridge";
    return;
  }
  rapidjson::Value* unit = componentsOnRidge(state, (*leader)["parl"].GetUint());
  const std::string joined = "-leader";
  std::string blueprint = unit != nullptr && unit->HasMember("blueprint") && (*unit)["blueprint"].IsString()
                              ? (*unit)["blueprint"].GetString()
                              : "";
  if (blueprint.size() <= joined.size() ||
      blueprint.compare(blueprint.size() - joined.size(), joined.size(), joined) != 0)
  {
    ADD_FAILURE() << "the general " << general << " is joined to no unit in its form with a general";
    return;
  }
  leader->RemoveMember("parl");
  (*leader)["pos"][0].SetDouble(x);
  (*leader)["pos"][1].SetDouble(y);
  blueprint.erase(blueprint.size() - joined.size());
  (*unit)["blueprint"].SetString(blueprint.c_str(), state.GetAllocator());
  unit->RemoveMember("chil");
}

// The ridge copied into a sub-folder of the folder given, named by the copy's name, with each entity
// of the list on its hex; the path of the copy's state file.
inline std::string placedRidge(const testsupport::TempFolder& folder, const std::string& name,
                               const std::vector<std::pair<uint32_t, int32_t>>& placements,
                               const std::function<void(rapidjson::Document&)>& edit = {})
{
  const std::filesystem::path ridge = core::testing::bundleRoot() + "data/scenarios/pack-skirmishes/ridge";
  const std::filesystem::path copy = folder.root() / name;
  std::filesystem::create_directories(copy);
  for (const auto& entry : std::filesystem::directory_iterator(ridge))
  {
    std::filesystem::copy(entry.path(), copy / entry.path().filename(),
                          std::filesystem::copy_options::overwrite_existing);
  }
  std::ifstream in(ridge / "state.json");
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document state;
  state.Parse(text.str().c_str());
  EXPECT_FALSE(state.HasParseError());
  for (const auto& [entity, hex] : placements)
  {
    placeOnRidge(state, entity, hex);
  }
  if (edit)
  {
    edit(state);
  }
  rapidjson::StringBuffer written;
  rapidjson::Writer<rapidjson::StringBuffer> writer(written);
  state.Accept(writer);
  std::ofstream(copy / "state.json", std::ios::trunc) << written.GetString();
  return (copy / "state.json").string();
}

} // namespace battletest
