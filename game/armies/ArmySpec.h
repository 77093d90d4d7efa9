// The menus from which players build custom armies: for one era and one side, a tree of groups whose
// leaves (the slots) a saved army takes or leaves, each with a cost in army points, a quality and the
// map areas where it deploys; and the catalogue of all of them, read from data/armyspecs/.
#pragma once

#include "game/components/QualityComponent.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace staticmodel
{
class SideSpec;
class SideSpecList;
} // namespace staticmodel

namespace armies
{

class EntityGroup;
class EntityGroupList;

// Army points of units worth the points given, bought at the quality: a slot that names a quality
// charges its units' points times the quality's factor.
float pointsAtQuality(float points, components::TroopQuality quality);
// The whole army points charged for units worth the points given, halves rounded to even: what the army
// editor charges for a slot, and what the set-up shows for the units it lists.
int32_t chargedArmyPoints(float points);

class ArmySpecGroup
{
public:
  // Builds the group and its sub-groups; depth is the group's own level, 1 at the top. Sub-groups
  // past the one nesting depth of outside data are left out and marked in nestsTooDeep.
  ArmySpecGroup(const rapidjson::Value& object, const ArmySpecGroup* parent, EntityGroupList& entityGroups,
                std::size_t depth = 1);
  ArmySpecGroup(const ArmySpecGroup&) = delete;
  ArmySpecGroup& operator=(const ArmySpecGroup&) = delete;

  std::string name;
  std::string deploymentArea;
  std::string reserveArea;
  // Army points, rounded half to even.
  int32_t cost = 0;
  bool reserveOnly = false;
  bool nonOptional = false;
  // Not owned; null when "entities" is absent or names no readable group.
  const EntityGroup* entityGroup = nullptr;
  bool hasQuality = false;
  bool orNext = false;
  components::TroopQuality quality = components::TroopQuality::Average;
  std::vector<std::unique_ptr<ArmySpecGroup>> groups;
  // Null for a top-level group.
  const ArmySpecGroup* parent = nullptr;
  // Whether some group in this one's subtree had sub-groups past the nesting depth.
  bool nestsTooDeep = false;
};

class ArmySpec
{
public:
  // Builds the template from the root of its file; valid() says whether it may be used.
  ArmySpec(std::string name, const rapidjson::Value& root, EntityGroupList& entityGroups,
           staticmodel::SideSpecList& sides);
  ArmySpec(const ArmySpec&) = delete;
  ArmySpec& operator=(const ArmySpec&) = delete;

  // The era dir, "/" and the name: the text army files store.
  const std::string& name() const { return name_; }
  const std::string& title() const { return title_; }
  const std::string& desc() const { return desc_; }
  int32_t maxap() const { return maxap_; }
  // Top-level group; null when the index is negative or past the end.
  const ArmySpecGroup* groupAt(int32_t index) const;
  int32_t groupCount() const { return static_cast<int32_t>(groups_.size()); }
  int32_t slotCount() const { return static_cast<int32_t>(slots_.size()); }
  // The leaf group of that slot index; null when negative or past the end.
  const ArmySpecGroup* slotAt(int32_t index) const;
  const staticmodel::SideSpec* sideSpec() const { return sideSpec_; }
  // Has a side, every slot has an entity group and no group with sub-groups has one.
  bool valid() const { return valid_; }

private:
  bool flatten(const std::vector<std::unique_ptr<ArmySpecGroup>>& groups);

  std::string name_;
  std::string title_;
  std::string desc_;
  int32_t maxap_ = 50;
  std::vector<std::unique_ptr<ArmySpecGroup>> groups_;
  std::vector<const ArmySpecGroup*> slots_;
  const staticmodel::SideSpec* sideSpec_ = nullptr;
  bool valid_ = false;
};

class ArmySpecList
{
public:
  ArmySpecList(EntityGroupList& entityGroups, staticmodel::SideSpecList& sides);
  ~ArmySpecList();
  ArmySpecList(const ArmySpecList&) = delete;
  ArmySpecList& operator=(const ArmySpecList&) = delete;

  // The template, loaded on first use; null when its file cannot be read, it is invalid (logged
  // once, refused for the rest of the run) or the name is not a path of plain names.
  const ArmySpec* getSpec(const std::string& name);
  // Appends, in index order, the loadable templates of the era whose side is that one.
  void getSpecsFor(std::vector<const ArmySpec*>& out, const staticmodel::SideSpec* side,
                   const std::string& eraDir);
  // Inserts the sides, sorted by display name, in front of the list's contents.
  void getSides(std::vector<const staticmodel::SideSpec*>& out);
  // For every era, the sides owning at least one loadable template in it.
  void getSidesByEra(std::map<std::string, std::vector<const staticmodel::SideSpec*>>& out);
  // Inserts the era dirs, in index order, in front of the list's contents.
  void getEraDirs(std::vector<std::string>& out);
  // "" for an unknown dir.
  std::string getEraTitle(const std::string& eraDir);
  // Appends the names of the saved armies and sorts the whole list.
  void listSavedArmies(std::vector<std::string>& out) const;
  // The template's title, a blank and one more than the highest number of a saved army named
  // that way.
  std::string newArmyName(const ArmySpec& spec) const;

private:
  void readIndexes();
  // The first index-order template of the era that loads and belongs to the side.
  bool eraHasSide(const std::string& eraDir, const staticmodel::SideSpec* side);

  EntityGroupList& entityGroups_;
  staticmodel::SideSpecList& sides_;
  std::unordered_map<std::string, std::unique_ptr<ArmySpec>> cache_;
  std::unordered_set<std::string> invalid_;
  std::vector<std::string> specNames_;
  std::vector<const staticmodel::SideSpec*> sideSpecs_;
  std::vector<std::string> eraDirs_;
  std::unordered_map<std::string, std::string> eraTitles_;
  bool indexesRead_ = false;
};

// The text before the first "/"; "" when the name has none.
std::string eraOfSpecName(const std::string& specName);

// The Library folder's armies/ with a trailing "/".
std::string armiesDirectory();

} // namespace armies
