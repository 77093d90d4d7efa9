// The summary of a scenario or a saved game read from its state file without building the world:
// title, descriptions per side, sides and computer sides, side to move, turn and campaign.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace staticmodel
{

class Campaign;
class CampaignList;

class ScenarioDetails
{
public:
  // Reads the state file (a data path such as "data/scenarios/x/state.json", or a full path).
  // A file that cannot be read leaves every field at its initial value.
  ScenarioDetails(const std::string& statePath, const CampaignList& campaigns);

  // Whether the file was read as a state (a JSON object); every field keeps its initial value when not.
  bool isReadable() const { return readable_; }
  const std::string& title() const { return title_; }
  const std::string& originalState() const { return originalState_; }
  const std::string& worldPath() const { return worldPath_; }
  // Side entity ids, ascending.
  const std::vector<uint32_t>& sideIndices() const { return sideIndices_; }
  const std::map<uint32_t, std::string>& sideCodes() const { return sideCodes_; }
  const std::set<uint32_t>& aiSides() const { return aiSides_; }
  // The campaign that lists this state file, or null.
  const Campaign* campaign() const { return campaign_; }
  uint32_t phasingSide() const { return phasingSide_; }
  const std::string& phasingSideCode() const { return phasingSideCode_; }
  int32_t gameTurn() const { return gameTurn_; }
  // 0 Casual, 1 Standard, 2 Hard.
  int32_t aiDifficulty() const { return aiDifficulty_; }

  void setTitle(const std::string& title) { title_ = title; }
  void setOriginalState(const std::string& path) { originalState_ = path; }
  void setCampaign(const Campaign* campaign) { campaign_ = campaign; }

  // The description of the lowest described side.
  const std::string& defaultDescription() const;
  // The side's description, else the default description.
  const std::string& descriptionForSide(uint32_t side) const;
  // The number of hexes of the world file's "map"."hexes", read on the first successful call;
  // -1 when the file or the array is missing (tried again on the next call).
  int32_t mapHexCount() const;
  // Whether the map lets the player's side move first when the computer plays the others (the world
  // file's "humanfirst", true when absent); false when the world file cannot be read.
  bool humanMovesFirst() const;
  // The name of the folder that holds the world file.
  std::string worldFolderName() const;

private:
  void read(const std::string& statePath);

  bool readable_ = false;
  std::string title_;
  std::map<uint32_t, std::string> descriptions_;
  uint32_t lowestDescribedSide_ = 0xFFFFFFFFu;
  std::string originalState_;
  std::string worldPath_;
  std::vector<uint32_t> sideIndices_;
  std::map<uint32_t, std::string> sideCodes_;
  std::set<uint32_t> aiSides_;
  const Campaign* campaign_ = nullptr;
  uint32_t phasingSide_ = 0;
  std::string phasingSideCode_;
  int32_t gameTurn_ = 0;
  int32_t aiDifficulty_ = 1;
  mutable int32_t mapHexCount_ = -1;
};

} // namespace staticmodel
