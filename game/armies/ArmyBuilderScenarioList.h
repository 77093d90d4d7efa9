// The scenario types offered by the army builder's scenario window, read on first use from
// data/data-packs/scenario-types.json in the bundle.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace staticmodel
{
class DataPackList;
}

namespace armies
{

struct ArmyBuilderScenarioType
{
  // Folder name of the type under a data pack's scenarios/.
  std::string dir;
  std::string title;
  std::string description;
};

class ArmyBuilderScenarioList
{
public:
  // Keeps the data-pack list; reads no file yet.
  explicit ArmyBuilderScenarioList(const staticmodel::DataPackList& dataPacks);

  ArmyBuilderScenarioList(const ArmyBuilderScenarioList&) = delete;
  ArmyBuilderScenarioList& operator=(const ArmyBuilderScenarioList&) = delete;

  // Loads the file while the list is still empty, then appends every scenario type in file order.
  void scenarioTypes(std::vector<const ArmyBuilderScenarioType*>& out);

private:
  void load();

  const staticmodel::DataPackList& dataPacks_;
  std::vector<std::unique_ptr<ArmyBuilderScenarioType>> types_;
};

} // namespace armies
