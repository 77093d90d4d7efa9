// The data packs of the application bundle: folders under data/data-packs/ with a data-pack.json
// naming preview images for their scenarios, listed once at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace staticmodel
{

struct DataPack
{
  // The pack's folder name.
  std::string name;
  // Bundle directory + "data/data-packs/" + name + "/".
  std::string path;
  // Scenario key (group + "/" + scenario) to preview name.
  std::map<std::string, std::string> previews;
};

class DataPackList
{
public:
  // Lists the packs of the bundle's data/data-packs/ folder.
  DataPackList();

  uint32_t count() const { return static_cast<uint32_t>(packs_.size()); }
  // The pack, or null past the end.
  const DataPack* packAt(uint32_t index) const;
  // The first pack of exactly that name, or null.
  const DataPack* packNamed(const std::string& name) const;

  // For each pack with a folder scenarios/<subFolder>/, appends pack name + "/" + the name of each
  // sub-folder there not beginning with ".", in listing order.
  void listScenarioFolders(std::vector<std::string>& out, const std::string& subFolder) const;
  // The pack named by the text before the first "/" of "pack/rest", or null.
  const DataPack* packOf(const std::string& packAndRest) const;
  // The pack's folder + "scenarios/" + subFolder + "/" + rest + "/" for "pack/rest"; empty when
  // the text has no "/", names no pack, or a part would leave its folder.
  std::string scenarioFolder(const std::string& packAndRest, const std::string& subFolder) const;

private:
  std::vector<DataPack> packs_;
};

} // namespace staticmodel
