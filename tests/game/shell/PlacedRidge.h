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

// Moves the entity of the ridge's state to the centre of the hex.
inline void placeOnRidge(rapidjson::Document& state, uint32_t entity, int32_t hex)
{
  rapidjson::Value& entities = state["entities"];
  // Entities are listed as an id followed by its components.
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (!entities[i].IsUint() || entities[i].GetUint() != entity || !entities[i + 1].IsObject())
    {
      continue;
    }
    const engine::Vector2F centre = staticmodel::World::hexCentre(hex % RIDGE_COLUMNS, hex / RIDGE_COLUMNS);
    rapidjson::Value& position = entities[i + 1]["pos"];
    position[0].SetDouble(centre.x);
    position[1].SetDouble(centre.y);
    return;
  }
  ADD_FAILURE() << "no entity " << entity << " in the ridge";
}

// Sets the general free of the unit he starts joined to, standing at the point given: the unit takes
// its plain form, as the unjoin order leaves it.
inline void freeGeneralOnRidge(rapidjson::Document& state, uint32_t general, double x, double y)
{
  rapidjson::Value& entities = state["entities"];
  uint32_t unit = 0;
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (entities[i].IsUint() && entities[i].GetUint() == general && entities[i + 1].IsObject())
    {
      rapidjson::Value& components = entities[i + 1];
      unit = components["parl"].GetUint();
      components.RemoveMember("parl");
      components["pos"][0].SetDouble(x);
      components["pos"][1].SetDouble(y);
    }
  }
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (entities[i].IsUint() && entities[i].GetUint() == unit && entities[i + 1].IsObject())
    {
      rapidjson::Value& components = entities[i + 1];
      std::string blueprint = components["blueprint"].GetString();
      blueprint.erase(blueprint.size() - std::string("-leader").size());
      components["blueprint"].SetString(blueprint.c_str(), state.GetAllocator());
      components.RemoveMember("chil");
      return;
    }
  }
  ADD_FAILURE() << "the general " << general << " starts joined to no unit of the ridge";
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
