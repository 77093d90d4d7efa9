// A campaign's army history: for each battle played, keyed by its scenario's state path, the force
// that came out of it; kept in a small JSON file in the writable Library folder.
#pragma once

#include "game/armies/ForceList.h"

#include <map>
#include <memory>
#include <string>

namespace components
{
class BlueprintManager;
}

namespace armies
{

class ArmyHistory
{
public:
  // Reads the file; a file that is missing or cannot be read gives an empty history (logged). An empty
  // path gives an empty history without reading anything.
  ArmyHistory(const std::string& path, components::BlueprintManager& blueprints);
  ~ArmyHistory();
  ArmyHistory(const ArmyHistory&) = delete;
  ArmyHistory& operator=(const ArmyHistory&) = delete;

  // Replaces the file atomically, making its folder first; false (logged) when it cannot be written,
  // and the old file then stays as it was.
  bool write(const std::string& path) const;
  // Stores the list under the key, freeing any list stored there before.
  void set(const std::string& scenarioKey, std::unique_ptr<ForceList> list);
  // The key's list, inserting an empty one when there is none.
  ForceList& slot(const std::string& scenarioKey);
  // The key's list, or null.
  const ForceList* entryFor(const std::string& scenarioKey) const;
  // The first key in the history's order; "" when it is empty.
  std::string firstScenarioName() const;

private:
  // Ordered by key, so that the file and the first key come out the same on every machine.
  std::map<std::string, std::unique_ptr<ForceList>> entries_;
};

} // namespace armies
