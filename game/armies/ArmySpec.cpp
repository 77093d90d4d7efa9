/*
 * Turns JSON army templates into trees of groups and keeps a catalogue of them. A template's
 * constructor builds its groups by recursion, pricing each from its entity group, then flattens
 * the leaves into the slot list whose positions saved armies refer to. The catalogue loads a
 * template when it is first asked for and remembers both the good ones and those that fail
 * validation, while the index files, read once, tell it which eras, template names and sides
 * exist. The last functions deal with the folder of saved armies: listing it, and numbering a new
 * army after those already there.
 */
#include "game/armies/ArmySpec.h"

#include "engine/foundation/NestingLimit.h"
#include "game/armies/EntityGroup.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonMembers.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace armies
{

using z2d::utils::jsonStringMember;

namespace
{

// The position of a name is cast straight to components::TroopQuality, so the order must follow
// that enum; QUALITY_FACTORS is indexed by the same value and must keep step with it.
constexpr const char* QUALITY_NAMES[] = {"Levy", "Raw", "Average", "Veteran", "Elite"};
constexpr float QUALITY_FACTORS[] = {0.75f, 0.75f, 1.0f, 1.25f, 1.5f};

// An absent member and one of another type both read as false, so a number 1 does not switch a
// flag on.
bool boolMember(const rapidjson::Value& object, const char* key)
{
  const auto member = object.FindMember(key);
  return member != object.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

// The pointer leads into the caller's JSON document and lasts only as long as that document does.
const rapidjson::Value* arrayMember(const rapidjson::Value& object, const char* key)
{
  const auto member = object.FindMember(key);
  return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

// A template name is looked up as data/armyspecs/<name>.json; it may come from a player's army
// file, so every part between the slashes must be a plain name.
bool isSafeSpecName(const std::string& name)
{
  std::vector<std::string> parts;
  z2d::utils::splitString(parts, name, '/');
  return std::all_of(parts.begin(), parts.end(), staticmodel::isPlainResourceName);
}

} // namespace

ArmySpecGroup::ArmySpecGroup(const rapidjson::Value& object, const ArmySpecGroup* parentGroup,
                             EntityGroupList& entityGroups, std::size_t depth)
    : parent(parentGroup)
{
  name = jsonStringMember(object, "name");
  deploymentArea = jsonStringMember(object, "deploymentArea");
  reserveArea = jsonStringMember(object, "reserveArea");
  reserveOnly = boolMember(object, "reserveOnly");
  nonOptional = boolMember(object, "nonOptional");
  if (object.HasMember("quality"))
  {
    const std::string text = jsonStringMember(object, "quality");
    // The match is exact, case included. An unknown word leaves hasQuality false, so the group is
    // charged its plain cost, unlike a named quality, which scales it.
    const auto* found = std::find_if(std::begin(QUALITY_NAMES), std::end(QUALITY_NAMES),
                                     [&](const char* candidate) { return text == candidate; });
    if (found != std::end(QUALITY_NAMES))
    {
      quality = static_cast<components::TroopQuality>(found - std::begin(QUALITY_NAMES));
      hasQuality = true;
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Invalid quality '%s'", text.c_str());
    }
  }
  orNext = boolMember(object, "orNext");
  if (const rapidjson::Value* children = arrayMember(object, "groups"))
  {
    for (const rapidjson::Value& child : children->GetArray())
    {
      if (!child.IsObject())
      {
        continue;
      }
      // The groups are built, walked and freed by recursion, one level a group: none is built past
      // the depth, so that none of these goes deeper.
      if (depth >= engine::MAX_NESTING_DEPTH)
      {
        // One object child at this level is enough to mark the group, so the loop can stop.
        nestsTooDeep = true;
        break;
      }
      groups.push_back(std::make_unique<ArmySpecGroup>(child, this, entityGroups, depth + 1));
      // The mark travels up to the top-level group, which lets ArmySpec test only its own groups_
      // rather than walk the tree again.
      nestsTooDeep = nestsTooDeep || groups.back()->nestsTooDeep;
    }
  }
  if (object.HasMember("entities"))
  {
    entityGroup = entityGroups.getEntityGroup(jsonStringMember(object, "entities"));
    if (entityGroup != nullptr)
    {
      // The factor is applied before rounding: 10 points at Veteran make 12.5 and are charged as
      // 12, at Levy 7.5 and are charged as 8. Only the group's own quality counts; one set on a
      // parent group is not inherited.
      cost =
          chargedArmyPoints(hasQuality ? pointsAtQuality(entityGroup->cost(), quality) : entityGroup->cost());
    }
  }
}

float pointsAtQuality(float points, components::TroopQuality quality)
{
  const auto index = static_cast<std::size_t>(quality);
  // A value outside the table leaves the points unscaled.
  return index < std::size(QUALITY_FACTORS) ? points * QUALITY_FACTORS[index] : points;
}

// nearbyintf obeys the current rounding mode, so the even rule holds only while the default mode
// is set: 2.5 gives 2 and 3.5 gives 4.
int32_t chargedArmyPoints(float points)
{
  // The default rounding mode rounds halves to even.
  return static_cast<int32_t>(std::nearbyintf(points));
}

// Every early return leaves valid_ false, which is the one sign of failure that callers get.
ArmySpec::ArmySpec(std::string name, const rapidjson::Value& root, EntityGroupList& entityGroups,
                   staticmodel::SideSpecList& sides)
    : name_(std::move(name))
{
  const auto army = root.IsObject() ? root.FindMember("army") : root.MemberEnd();
  if (!root.IsObject() || army == root.MemberEnd() || !army->value.IsObject())
  {
    return;
  }
  const rapidjson::Value& object = army->value;
  title_ = jsonStringMember(object, "title");
  desc_ = jsonStringMember(object, "desc");
  const auto maxap = object.FindMember("maxap");
  // A missing or non-integer limit keeps the default of 50.
  if (maxap != object.MemberEnd() && maxap->value.IsInt())
  {
    maxap_ = maxap->value.GetInt();
  }
  if (const rapidjson::Value* groups = arrayMember(object, "groups"))
  {
    for (const rapidjson::Value& group : groups->GetArray())
    {
      if (group.IsObject())
      {
        groups_.push_back(std::make_unique<ArmySpecGroup>(group, nullptr, entityGroups));
      }
    }
  }
  // This must come before flatten: a group whose sub-groups were cut off has an empty list and
  // would pass for a slot. The whole template is refused instead of being used in part.
  for (const auto& group : groups_)
  {
    if (group->nestsTooDeep)
    {
      logger_log(LOG_LEVEL_WARNING, "ArmySpec '%s': its groups nest deeper than %zu levels", name_.c_str(),
                 engine::MAX_NESTING_DEPTH);
      return;
    }
  }
  const std::string side = jsonStringMember(object, "side");
  sideSpec_ = side.empty() ? nullptr : sides.getSideSpec(side);
  // A template without groups passes here with no slots, so a known side alone makes it valid.
  const bool slotsValid = flatten(groups_);
  valid_ = sideSpec_ != nullptr && slotsValid;
}

// Walks depth first in file order, and that order is the slot index: a group A holding B and C,
// followed by D, gives B 0, C 1 and D 2. Saved armies store their states by position, so
// reordering the groups in a template shifts what existing armies have taken.
bool ArmySpec::flatten(const std::vector<std::unique_ptr<ArmySpecGroup>>& groups)
{
  bool passes = true;
  for (const auto& group : groups)
  {
    if (group->groups.empty())
    {
      slots_.push_back(group.get());
      passes = passes && group->entityGroup != nullptr;
    }
    else
    {
      // The recursive call has its own statement because inside the && chain it would be skipped
      // once passes is false, and slots_ would miss that subtree.
      const bool subTreePasses = flatten(group->groups);
      passes = passes && subTreePasses && group->entityGroup == nullptr;
    }
  }
  return passes;
}

const ArmySpecGroup* ArmySpec::groupAt(int32_t index) const
{
  return index < 0 || index >= groupCount() ? nullptr : groups_[static_cast<std::size_t>(index)].get();
}

const ArmySpecGroup* ArmySpec::slotAt(int32_t index) const
{
  return index < 0 || index >= slotCount() ? nullptr : slots_[static_cast<std::size_t>(index)];
}

// Both lists are held by reference and must outlive this object.
ArmySpecList::ArmySpecList(EntityGroupList& entityGroups, staticmodel::SideSpecList& sides)
    : entityGroups_(entityGroups), sides_(sides)
{
}

ArmySpecList::~ArmySpecList() = default;

// A returned pointer stays good for the life of the list, since cached templates are never erased
// and each sits in its own allocation. Refused names and unreadable files are not remembered, so
// they are tried again at the next call.
const ArmySpec* ArmySpecList::getSpec(const std::string& name)
{
  if (invalid_.count(name) != 0)
  {
    return nullptr;
  }
  if (auto cached = cache_.find(name); cached != cache_.end())
  {
    return cached->second.get();
  }
  if (!isSafeSpecName(name))
  {
    logger_log(LOG_LEVEL_WARNING, "ArmySpecList: refused army spec name '%s'", name.c_str());
    return nullptr;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, "data/armyspecs/" + name + ".json", "ArmySpecList"))
  {
    return nullptr;
  }
  auto spec = std::make_unique<ArmySpec>(name, document, entityGroups_, sides_);
  if (!spec->valid())
  {
    logger_log(LOG_LEVEL_WARNING, "ArmySpec '%s' was not valid.", name.c_str());
    invalid_.insert(name);
    return nullptr;
  }
  // Taken before the move, which leaves spec null.
  const ArmySpec* result = spec.get();
  cache_.emplace(name, std::move(spec));
  return result;
}

// Fills the era, title, template name and side lists without loading a template. The flag is set
// before reading, so a failed read is not repeated and leaves the lists empty or partial.
void ArmySpecList::readIndexes()
{
  if (indexesRead_)
  {
    return;
  }
  indexesRead_ = true;
  const std::string root = z2d::utils::bundleDirectory() + "data/armyspecs/";
  rapidjson::Document eras;
  if (z2d::utils::readJsonFile(eras, root + "index.json", "ArmySpecList") && eras.IsObject())
  {
    if (const rapidjson::Value* list = arrayMember(eras, "eras"))
    {
      for (const rapidjson::Value& era : list->GetArray())
      {
        if (!era.IsObject() || !era.HasMember("dir"))
        {
          continue;
        }
        const std::string dir = jsonStringMember(era, "dir");
        // The era is listed before its own index is opened; if that cannot be read, the era still
        // shows, with no templates.
        eraDirs_.push_back(dir);
        if (era.HasMember("title"))
        {
          eraTitles_[dir] = jsonStringMember(era, "title");
        }
      }
    }
  }

  // The set looks each side code up once, however many templates name it, and yields the codes in
  // sorted order.
  std::set<std::string> codes;
  for (const std::string& dir : eraDirs_)
  {
    if (!staticmodel::acceptPlainResourceName(dir, "army spec era"))
    {
      continue;
    }
    rapidjson::Document index;
    if (!z2d::utils::readJsonFile(index, root + dir + "/index.json", "ArmySpecList") || !index.IsObject())
    {
      continue;
    }
    const rapidjson::Value* specs = arrayMember(index, "armyspecs");
    if (specs == nullptr)
    {
      continue;
    }
    for (const rapidjson::Value& entry : specs->GetArray())
    {
      if (!entry.IsObject())
      {
        continue;
      }
      if (entry.HasMember("name"))
      {
        specNames_.push_back(dir + "/" + jsonStringMember(entry, "name"));
      }
      if (entry.HasMember("side"))
      {
        // This is the side the index states, not the template's own, so getSides can offer a side
        // for which no template loads. getSidesByEra checks the templates themselves.
        codes.insert(jsonStringMember(entry, "side"));
      }
    }
  }
  for (const std::string& code : codes)
  {
    if (const staticmodel::SideSpec* side = sides_.getSideSpec(code))
    {
      sideSpecs_.push_back(side);
    }
  }
  // Being stable, the sort leaves sides with equal display names in code order.
  std::stable_sort(sideSpecs_.begin(), sideSpecs_.end(),
                   [](const staticmodel::SideSpec* a, const staticmodel::SideSpec* b)
                   { return a->displayName() < b->displayName(); });
}

void ArmySpecList::getSpecsFor(std::vector<const ArmySpec*>& out, const staticmodel::SideSpec* side,
                               const std::string& eraDir)
{
  readIndexes();
  // The slash keeps an era "ab" from also matching names under "abc/".
  const std::string prefix = eraDir + "/";
  for (const std::string& name : specNames_)
  {
    if (!z2d::utils::startsWith(name, prefix))
    {
      continue;
    }
    const ArmySpec* spec = getSpec(name);
    // Sides are compared by address. A null side matches nothing, because a template that getSpec
    // returns has one.
    if (spec != nullptr && spec->sideSpec() == side)
    {
      out.push_back(spec);
    }
  }
}

void ArmySpecList::getSides(std::vector<const staticmodel::SideSpec*>& out)
{
  readIndexes();
  out.insert(out.begin(), sideSpecs_.begin(), sideSpecs_.end());
}

// Does not read the indexes itself: the caller must have done so, or specNames_ is empty and the
// answer is false.
bool ArmySpecList::eraHasSide(const std::string& eraDir, const staticmodel::SideSpec* side)
{
  const std::string prefix = eraDir + "/";
  for (const std::string& name : specNames_)
  {
    if (!z2d::utils::startsWith(name, prefix))
    {
      continue;
    }
    const ArmySpec* spec = getSpec(name);
    if (spec != nullptr && spec->sideSpec() == side)
    {
      return true;
    }
  }
  return false;
}

// The first call may load many templates, since each side is searched for in each era until one is
// found; later calls find them in the cache. Sides keep their display name order.
void ArmySpecList::getSidesByEra(std::map<std::string, std::vector<const staticmodel::SideSpec*>>& out)
{
  readIndexes();
  for (const std::string& dir : eraDirs_)
  {
    std::vector<const staticmodel::SideSpec*> sides;
    for (const staticmodel::SideSpec* side : sideSpecs_)
    {
      if (eraHasSide(dir, side))
      {
        sides.push_back(side);
      }
    }
    out[dir] = std::move(sides);
  }
}

void ArmySpecList::getEraDirs(std::vector<std::string>& out)
{
  readIndexes();
  out.insert(out.begin(), eraDirs_.begin(), eraDirs_.end());
}

std::string ArmySpecList::getEraTitle(const std::string& eraDir)
{
  readIndexes();
  const auto title = eraTitles_.find(eraDir);
  // An era listed without a title gives the empty string too.
  return title != eraTitles_.end() ? title->second : std::string();
}

void ArmySpecList::listSavedArmies(std::vector<std::string>& out) const
{
  for (const z2d::utils::DirectoryEntry& entry : z2d::utils::listDirectory(armiesDirectory()))
  {
    if (z2d::utils::endsWith(entry.name, ".json"))
    {
      // 5 is the length of ".json"; the suffix test above keeps the subtraction from wrapping.
      out.push_back(entry.name.substr(0, entry.name.size() - 5));
    }
  }
  // The order is by character, so "Guards 10" comes before "Guards 2".
  std::sort(out.begin(), out.end());
}

// Gaps are not filled: with "Guards 1.json" and "Guards 3.json" present, the title "Guards" gives
// "Guards 4", and with no match "Guards 1".
std::string ArmySpecList::newArmyName(const ArmySpec& spec) const
{
  int32_t highest = 0;
  for (const z2d::utils::DirectoryEntry& entry : z2d::utils::listDirectory(armiesDirectory()))
  {
    const std::string& file = entry.name;
    // Splitting at the last blank lets a title contain blanks itself.
    const std::size_t blank = file.rfind(' ');
    if (!z2d::utils::endsWith(file, ".json") || blank == std::string::npos || blank + 1 > file.size() - 5)
    {
      continue;
    }
    const std::string prefix = file.substr(0, blank);
    const std::string numberText = file.substr(blank + 1, file.size() - 5 - (blank + 1));
    int32_t number = 0;
    try
    {
      // stoi throws on text that does not start with a number and on one too large for an int;
      // number then stays 0 and cannot raise highest. Trailing text is ignored, so "3b" counts as
      // 3.
      number = std::stoi(numberText);
    }
    catch (const std::exception& error)
    {
      logger_log(LOG_LEVEL_WARNING, "Can't parse choice name: %s", error.what());
    }
    if (prefix == spec.title() && number > highest)
    {
      highest = number;
    }
  }
  return spec.title() + " " + std::to_string(highest + 1);
}

std::string eraOfSpecName(const std::string& specName)
{
  const std::size_t slash = specName.find('/');
  return slash == std::string::npos ? std::string() : specName.substr(0, slash);
}

// Saving, listing and numbering all take the folder from here, so newArmyName sees the files that
// save writes.
std::string armiesDirectory()
{
  return z2d::utils::libraryDirectory() + "armies/";
}

} // namespace armies
