// Turns the text of a scenario's map file (the state's "world") into a staticmodel::World in one
// streaming pass: the hex grid, static items, named areas, deployment points and markers.
#pragma once

#include <memory>
#include <string>

namespace staticmodel
{
class Mod;
class StaticItemSpecManager;
class World;
} // namespace staticmodel

namespace state
{

class WorldBuilder
{
public:
  WorldBuilder(const staticmodel::Mod& mod, staticmodel::StaticItemSpecManager& staticItemSpecs);
  WorldBuilder(const WorldBuilder&) = delete;
  WorldBuilder& operator=(const WorldBuilder&) = delete;

  // The map of the NUL-terminated JSON text, named by the file name the state gave; null with a
  // warning when the text is malformed or describes no consistent map. Map files arrive inside
  // saved and downloaded games, so every count and index in them is checked before use.
  std::unique_ptr<staticmodel::World> build(const char* text, const std::string& name);

private:
  const staticmodel::Mod& mod_;
  staticmodel::StaticItemSpecManager& staticItemSpecs_;
};

} // namespace state
