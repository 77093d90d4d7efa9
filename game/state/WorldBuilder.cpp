/*
 * Reads a map's JSON text as a stream of parser callbacks and makes each hex, item, area and
 * deployment when its object or array closes. build runs one MapHandler over the text: state_
 * tells which container is open, key_ which member's value is due, and skipDepth_ swallows objects
 * that belong nowhere. A callback that returns false stops the parse, and build then returns null.
 * The map's dimensions must stand before its hexes array, because the grid is made as that array
 * opens. Area indexes wait for checkConsistency, which runs once the hexes can be counted.
 */
#include "game/state/WorldBuilder.h"

#include "engine/foundation/JsonNesting.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <array>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

namespace state
{

namespace
{

// The key vocabulary shared by every object of a map file; the number is what messages print.
enum Key : int32_t
{
  KEY_NONE = 0,
  KEY_HUMANFIRST,
  KEY_MAP,
  KEY_COLS,
  KEY_ROWS,
  KEY_HSTTC,
  KEY_HEXES,
  KEY_T,
  KEY_T2,
  KEY_T2V,
  KEY_E,
  KEY_S,
  KEY_STATICITEMS,
  KEY_AREAS,
  KEY_SPEC,
  KEY_POS,
  KEY_BASETERRAIN,
  KEY_DEP,
  KEY_ID,
  KEY_N,
  KEY_F,
  KEY_AL,
  KEY_SAF,
  KEY_DEPF,
};

// The position of a name is its Key value, so this list and the enum must keep the same order and
// length: "cols" stands at 3, which is KEY_COLS. The empty first entry only holds the place of
// KEY_NONE.
constexpr std::array<std::string_view, 24> KEY_NAMES = {
    "",    "humanfirst", "map", "cols",        "rows",  "hsttc", "hexes", "t",           "t2",
    "t2v", "e",          "s",   "staticitems", "areas", "spec",  "pos",   "baseterrain", "dep",
    "id",  "n",          "f",   "al",          "saf",   "depf",
};

// Reader states; the numbers are printed in messages.
enum State : int32_t
{
  STATE_START = 0,
  STATE_ROOT = 1,
  STATE_MAP = 2,
  STATE_HEXES = 3,
  STATE_HEX = 4,
  STATE_STATIC_ITEMS = 5,
  STATE_ITEM_POS = 6,
  STATE_AREAS = 7,
  STATE_ROOT_CLOSED = 8,
  STATE_DEPLOYMENTS = 9,
  STATE_DEPLOYMENT_FLAGS = 10,
};

// The most hex-side terrain types a hex keeps per side.
constexpr uint32_t MAX_SIDE_TERRAIN_TYPES = static_cast<uint32_t>(staticmodel::Hex::kSideTerrainTypeCount);

// The SAX handler of one build: a small state machine that makes the map records as their objects
// close.
class MapHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MapHandler>
{
public:
  MapHandler(const staticmodel::Mod& mod, staticmodel::StaticItemSpecManager& specs)
      : mod_(mod), specs_(specs)
  {
  }

  // A null value leaves the member at its default; the key it left behind is overwritten by the
  // next one.
  bool Null() { return true; }
  bool Bool(bool value);
  bool Int(int value) { return signedNumber(value); }
  bool Uint(unsigned value);
  bool Int64(int64_t value) { return signedNumber(value); }
  bool Uint64(uint64_t value);
  bool Double(double value);
  bool String(const char* text, rapidjson::SizeType length, bool copy);
  bool Key(const char* text, rapidjson::SizeType length, bool copy);
  bool StartObject();
  bool EndObject(rapidjson::SizeType memberCount);
  bool StartArray();
  bool EndArray(rapidjson::SizeType elementCount);

  // After a successful parse: refuses what the map's own counts contradict.
  bool checkConsistency() const;

  // Results, moved out by build.
  std::unique_ptr<gamerules::HexGrid> grid;
  staticmodel::World::HexList hexes;
  std::vector<staticmodel::StaticItem> staticItems;
  staticmodel::World::AreaMap areas;
  staticmodel::World::DeploymentMap deployments;
  staticmodel::World::DeploymentFlagMap deploymentFlags;
  const z2d::utils::InternedString* baseTerrain = nullptr;
  bool humanFirst = true;
  bool saf = false;

private:
  // The current key is used up by the value it announced.
  int32_t takeKey(int32_t key)
  {
    // Returns the current key whether or not it matches, but clears it only on a match. A chain of
    // tests can therefore try one key after another without losing the one that is there.
    const int32_t current = key_;
    if (current == key)
    {
      key_ = KEY_NONE;
    }
    return current;
  }
  bool signedNumber(int64_t value);
  bool coordinate(double value);
  bool areaEntry(int64_t value);
  bool beginHexes();
  bool finishHex();
  void finishItem();
  void finishArea();
  void beginCoordinates(float* slots, int32_t count);

  const staticmodel::Mod& mod_;
  staticmodel::StaticItemSpecManager& specs_;

  int32_t state_ = STATE_START;
  int32_t key_ = KEY_NONE;
  // Depth of an unrecognised object being skipped with all it holds; 0 when none.
  int32_t skipDepth_ = 0;
  // These flags refine state_, which has one value for both a list and the entry open in it. They
  // decide whether a bracket opens or closes the entry or the list around it.
  bool inItem_ = false;
  bool inDeployment_ = false;
  bool inArea_ = false;
  bool inDeploymentArray_ = false;
  // A deployment marker's name was read and waits for its value.
  bool flagPending_ = false;

  uint32_t columns_ = 0;
  uint32_t rows_ = 0;
  uint32_t sideTerrainTypes_ = 0;
  // Set when the hexes array opens; StartObject uses it as the upper limit and checkConsistency as
  // the exact count.
  int64_t expectedHexes_ = 0;

  // The hex being read and where the next one goes.
  uint32_t terrain_ = 0;
  uint32_t secondaryTerrain_ = 0;
  uint32_t secondaryVariant_ = 0;
  int32_t elevation_ = 0;
  std::string sideTerrainText_;
  // Index, column and row advance together in finishHex, one step per finished hex, so the index
  // equals the size of hexes.
  int32_t nextIndex_ = 0;
  int32_t nextColumn_ = 0;
  int32_t nextRow_ = 0;

  // The static item, area or deployment point being read.
  std::string itemSpec_;
  std::array<float, 3> itemPosition_{};
  std::string areaName_;
  std::set<int32_t> areaHexes_;
  int32_t areaCount_ = 0;
  std::string deploymentName_;
  staticmodel::Deployment deployment_;
  std::array<float, 3> deploymentPosition_{};
  std::array<float, 2> deploymentFacing_{};

  // The array of numbers being read into float slots.
  float* coordinates_ = nullptr;
  // The number of slots behind coordinates_, which bounds every write made through it.
  int32_t coordinateCount_ = 0;
  int32_t coordinateIndex_ = 0;
};

bool MapHandler::Bool(bool value)
{
  // The key is tested last, so it is used up only in the root object; elsewhere a boolean changes
  // nothing.
  if (skipDepth_ == 0 && state_ == STATE_ROOT && takeKey(KEY_HUMANFIRST) == KEY_HUMANFIRST)
  {
    humanFirst = value;
  }
  return true;
}

// RapidJSON reports a non-negative integer here when it fits 32 bits unsigned, in Uint64 when it
// is larger, and in Int or Int64 when it is negative. Most members of the map are therefore read
// here alone.
bool MapHandler::Uint(unsigned value)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  // An open coordinate array takes every number before the state is looked at, because deployment
  // arrays do not change state_.
  if (coordinates_ != nullptr)
  {
    return coordinate(value);
  }
  switch (state_)
  {
  case STATE_MAP:
    switch (key_)
    {
    case KEY_COLS:
      columns_ = value;
      break;
    case KEY_ROWS:
      rows_ = value;
      break;
    case KEY_HSTTC:
      // Refused at once, as finishHex passes this count to every Hex together with the text of its
      // sides.
      if (value > MAX_SIDE_TERRAIN_TYPES)
      {
        logger_log(LOG_LEVEL_WARNING,
                   "WorldBuilder: hsttc %u is above the %u hex-side terrain types a hex holds", value,
                   MAX_SIDE_TERRAIN_TYPES);
        return false;
      }
      sideTerrainTypes_ = value;
      break;
    case KEY_SAF:
      saf = value == 1;
      break;
    default:
      // A number under a key that takes none is ignored, and the key stays until the next one
      // replaces it.
      return true;
    }
    key_ = KEY_NONE;
    return true;
  case STATE_HEX:
    switch (key_)
    {
    case KEY_T:
      terrain_ = value;
      break;
    case KEY_T2:
      secondaryTerrain_ = value;
      break;
    case KEY_T2V:
      secondaryVariant_ = value;
      break;
    case KEY_E:
      elevation_ = static_cast<int32_t>(value);
      break;
    default:
      return true;
    }
    key_ = KEY_NONE;
    return true;
  case STATE_AREAS:
    // Between the areas' arrays a plain number belongs to no area and is passed over.
    return inArea_ ? areaEntry(value) : true;
  case STATE_DEPLOYMENTS:
    if (!inDeployment_)
    {
      return true;
    }
    // A failed test leaves the key in place, which is what lets the second test still see KEY_AL.
    if (takeKey(KEY_ID) == KEY_ID)
    {
      deployment_.id = static_cast<int32_t>(value);
    }
    else if (takeKey(KEY_AL) == KEY_AL)
    {
      deployment_.alliance = static_cast<int32_t>(value);
    }
    return true;
  case STATE_DEPLOYMENT_FLAGS:
    if (flagPending_)
    {
      // A marker named twice keeps its last value.
      deploymentFlags[deploymentName_] = static_cast<int32_t>(value);
      flagPending_ = false;
    }
    return true;
  default:
    return true;
  }
}

bool MapHandler::Uint64(uint64_t value)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  if (coordinates_ != nullptr)
  {
    return coordinate(static_cast<double>(value));
  }
  if (state_ == STATE_AREAS && inArea_)
  {
    // Clamped so that areaEntry refuses it. A plain cast would turn 18446744073709551615 into -1,
    // which passes the 32-bit test there.
    return areaEntry(value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                         ? std::numeric_limits<int64_t>::max()
                         : static_cast<int64_t>(value));
  }
  return true;
}

// Serves Int and Int64, which bring the negative numbers: coordinates, area entries and elevations
// can have them, other members ignore them.
bool MapHandler::signedNumber(int64_t value)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  if (coordinates_ != nullptr)
  {
    return coordinate(static_cast<double>(value));
  }
  if (state_ == STATE_AREAS && inArea_)
  {
    return areaEntry(value);
  }
  // The key is used up even when the value does not fit 32 bits; the elevation then stays at the 0
  // that StartObject gave it.
  if (state_ == STATE_HEX && takeKey(KEY_E) == KEY_E && value >= std::numeric_limits<int32_t>::min() &&
      value <= std::numeric_limits<int32_t>::max())
  {
    elevation_ = static_cast<int32_t>(value);
  }
  return true;
}

bool MapHandler::Double(double value)
{
  // Fractions matter only in coordinate arrays. A number written as 5.0 also arrives here, so
  // outside such an array it is ignored rather than rounded.
  if (skipDepth_ == 0 && coordinates_ != nullptr)
  {
    return coordinate(value);
  }
  return true;
}

bool MapHandler::coordinate(double value)
{
  // Surplus numbers are dropped and missing ones leave the slot at its default: a position [1, 2]
  // becomes (1, 2, 0).
  if (coordinateIndex_ < coordinateCount_)
  {
    coordinates_[coordinateIndex_++] = static_cast<float>(value);
  }
  return true;
}

// Checks only that the value fits 32 bits: -1 passes here and is refused later by
// checkConsistency. The set merges an index that is listed twice.
bool MapHandler::areaEntry(int64_t value)
{
  // Indexes are checked against the map once it is known, which may be after the areas.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Area '%s' names hex %lld, which is not on the map",
               areaName_.c_str(), static_cast<long long>(value));
    return false;
  }
  // Areas list their hexes in ascending order as a rule: hinted at the end, such an insert takes no
  // search.
  areaHexes_.insert(areaHexes_.end(), static_cast<int32_t>(value));
  return true;
}

bool MapHandler::String(const char* text, rapidjson::SizeType length, bool)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  // The length comes from the parser, so the text is copied by it and not up to a NUL.
  const std::string value(text, length);
  if (state_ == STATE_MAP && takeKey(KEY_BASETERRAIN) == KEY_BASETERRAIN)
  {
    baseTerrain = z2d::utils::InternedString::internString(value);
  }
  else if (state_ == STATE_HEX && takeKey(KEY_S) == KEY_S)
  {
    sideTerrainText_ = value;
  }
  else if (state_ == STATE_STATIC_ITEMS && inItem_ && takeKey(KEY_SPEC) == KEY_SPEC)
  {
    if (value.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Empty string for spec");
      return false;
    }
    itemSpec_ = value;
  }
  else if (state_ == STATE_DEPLOYMENTS && inDeployment_ && takeKey(KEY_N) == KEY_N)
  {
    deployment_.name = value;
  }
  return true;
}

bool MapHandler::Key(const char* text, rapidjson::SizeType length, bool)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  const std::string_view name(text, length);
  // In areas and markers the member names are free text, so they are taken before the vocabulary
  // is searched. An area called "map" is thus just an area.
  if (state_ == STATE_AREAS)
  {
    areaName_.assign(name);
    return true;
  }
  if (state_ == STATE_DEPLOYMENT_FLAGS)
  {
    deploymentName_.assign(name);
    flagPending_ = true;
    return true;
  }
  // Starts at 1 so that an empty member name does not match the placeholder and counts as
  // unrecognised.
  for (std::size_t k = 1; k < KEY_NAMES.size(); ++k)
  {
    if (name == KEY_NAMES[k])
    {
      key_ = static_cast<int32_t>(k);
      return true;
    }
  }
  logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Unrecognised string '%s'", std::string(name).c_str());
  // With no key set, a plain value that follows is ignored and an object is skipped, but an array
  // makes StartArray refuse the map.
  key_ = KEY_NONE;
  return true;
}

bool MapHandler::StartObject()
{
  if (skipDepth_ > 0)
  {
    // Objects and arrays share this counter, and both kinds of end lower it. For {"a": [{}]} under
    // an unknown key it runs 1, 2, 3, 2, 1, 0, and reading resumes after the last brace.
    ++skipDepth_;
    return true;
  }
  switch (state_)
  {
  case STATE_START:
    state_ = STATE_ROOT;
    return true;
  case STATE_ROOT:
    if (key_ == KEY_MAP)
    {
      state_ = STATE_MAP;
    }
    else if (key_ == KEY_AREAS)
    {
      state_ = STATE_AREAS;
    }
    else if (key_ == KEY_DEPF)
    {
      state_ = STATE_DEPLOYMENT_FLAGS;
      flagPending_ = false;
    }
    else
    {
      break;
    }
    key_ = KEY_NONE;
    return true;
  case STATE_HEXES:
    // Tested before the hex is read, so hexes cannot outgrow the grid and finishHex never asks it
    // for a centre beyond the last index. It also refuses the first hex of a map whose dimensions
    // have not been read yet.
    if (static_cast<int64_t>(hexes.size()) >= expectedHexes_)
    {
      logger_log(LOG_LEVEL_WARNING, "WorldBuilder: More hexes than the map's %u x %u", columns_, rows_);
      return false;
    }
    state_ = STATE_HEX;
    // A member left out of the file must read as 0 or empty, not as the value of the hex before.
    terrain_ = 0;
    secondaryTerrain_ = 0;
    secondaryVariant_ = 0;
    elevation_ = 0;
    sideTerrainText_.clear();
    key_ = KEY_NONE;
    return true;
  case STATE_STATIC_ITEMS:
    // An object inside an item goes to the skipping below, so its end cannot be mistaken for the
    // end of the item.
    if (inItem_)
    {
      break;
    }
    inItem_ = true;
    itemSpec_.clear();
    itemPosition_ = {};
    key_ = KEY_NONE;
    return true;
  case STATE_DEPLOYMENTS:
    if (inDeployment_)
    {
      break;
    }
    inDeployment_ = true;
    deployment_ = staticmodel::Deployment();
    deploymentPosition_ = {};
    // The facing of a deployment that gives none, or gives only part of one.
    deploymentFacing_ = {0.0f, 1.0f};
    key_ = KEY_NONE;
    return true;
  case STATE_ROOT_CLOSED:
    return false;
  default:
    break;
  }
  // An object where none belongs is skipped whole, so that what follows it is read as usual.
  logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Unrecognised object key %d", key_);
  key_ = KEY_NONE;
  skipDepth_ = 1;
  return true;
}

bool MapHandler::EndObject(rapidjson::SizeType)
{
  if (skipDepth_ > 0)
  {
    --skipDepth_;
    return true;
  }
  switch (state_)
  {
  case STATE_ROOT:
    state_ = STATE_ROOT_CLOSED;
    return true;
  // These three occur only directly in the root object, so no stack of states is needed to find
  // the way back.
  case STATE_MAP:
  case STATE_AREAS:
  case STATE_DEPLOYMENT_FLAGS:
    state_ = STATE_ROOT;
    key_ = KEY_NONE;
    return true;
  case STATE_HEX:
    state_ = STATE_HEXES;
    return finishHex();
  case STATE_STATIC_ITEMS:
    finishItem();
    return true;
  case STATE_DEPLOYMENTS:
    inDeployment_ = false;
    deployment_.position =
        engine::Vector3F(deploymentPosition_[0], deploymentPosition_[1], deploymentPosition_[2]);
    deployment_.facing = engine::Vector2F(deploymentFacing_[0], deploymentFacing_[1]);
    // A later deployment with the same id replaces the earlier one.
    deployments[deployment_.id] = deployment_;
    return true;
  default:
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: EndObject: Unhandled state %d", state_);
    return false;
  }
}

bool MapHandler::StartArray()
{
  if (skipDepth_ > 0)
  {
    ++skipDepth_;
    return true;
  }
  // An array within a coordinate array is refused, since its closing bracket would end the outer
  // one too early.
  if (coordinates_ != nullptr)
  {
    return false;
  }
  // Taken and cleared before the switch, so the key cannot carry over to the values inside the
  // array.
  const int32_t key = key_;
  key_ = KEY_NONE;
  switch (state_)
  {
  case STATE_ROOT:
    if (key == KEY_STATICITEMS)
    {
      state_ = STATE_STATIC_ITEMS;
      return true;
    }
    if (key == KEY_DEP)
    {
      state_ = STATE_DEPLOYMENTS;
      // A second dep array replaces the first, while a second staticitems array adds to the items
      // already read.
      deployments.clear();
      return true;
    }
    return false;
  case STATE_MAP:
    // Any other array in the map object ends the parse, as does a failure of beginHexes.
    return key == KEY_HEXES && beginHexes();
  case STATE_STATIC_ITEMS:
    if (!inItem_ || key != KEY_POS)
    {
      return false;
    }
    state_ = STATE_ITEM_POS;
    beginCoordinates(itemPosition_.data(), 3);
    return true;
  case STATE_AREAS:
    if (inArea_)
    {
      return false;
    }
    inArea_ = true;
    // areaName_ was set by Key just before; the set begins empty for each area.
    areaHexes_.clear();
    return true;
  case STATE_DEPLOYMENTS:
    if (!inDeployment_)
    {
      return false;
    }
    if (key == KEY_POS)
    {
      beginCoordinates(deploymentPosition_.data(), 3);
    }
    else if (key == KEY_F)
    {
      beginCoordinates(deploymentFacing_.data(), 2);
    }
    else
    {
      return false;
    }
    // Tells EndArray that the next bracket closes this array and not the list of deployments.
    inDeploymentArray_ = true;
    return true;
  default:
    return false;
  }
}

bool MapHandler::EndArray(rapidjson::SizeType)
{
  if (skipDepth_ > 0)
  {
    --skipDepth_;
    return true;
  }
  // Ends coordinate reading whatever array closes; left set, it would draw later numbers into old
  // slots.
  coordinates_ = nullptr;
  switch (state_)
  {
  case STATE_HEXES:
    state_ = STATE_MAP;
    return true;
  case STATE_ITEM_POS:
    state_ = STATE_STATIC_ITEMS;
    return true;
  case STATE_STATIC_ITEMS:
    state_ = STATE_ROOT;
    return true;
  case STATE_AREAS:
    finishArea();
    return true;
  case STATE_DEPLOYMENTS:
    if (inDeploymentArray_)
    {
      inDeploymentArray_ = false;
    }
    else
    {
      // No inner array was open, so this bracket closes the deployment list itself.
      state_ = STATE_ROOT;
    }
    return true;
  default:
    return true;
  }
}

void MapHandler::beginCoordinates(float* slots, int32_t count)
{
  coordinates_ = slots;
  coordinateCount_ = count;
  coordinateIndex_ = 0;
}

// Needs cols and rows to be read already. The same holds for hsttc, since finishHex uses the count
// as it stands when each hex closes.
bool MapHandler::beginHexes()
{
  if (grid)
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: A map has one hexes array");
    return false;
  }
  if (columns_ == 0 || rows_ == 0)
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Invalid map dimensions.");
  }
  // Hex indexes are 32-bit signed throughout the game.
  const int64_t count = static_cast<int64_t>(columns_) * static_cast<int64_t>(rows_);
  if (count > std::numeric_limits<int32_t>::max())
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Map dimensions %u x %u are too large", columns_, rows_);
    return false;
  }
  expectedHexes_ = count;
  grid = std::make_unique<gamerules::HexGrid>(static_cast<int32_t>(columns_), static_cast<int32_t>(rows_));
  state_ = STATE_HEXES;
  return true;
}

bool MapHandler::finishHex()
{
  // The range is tested on the unsigned value before the cast, so a huge number cannot become a
  // negative index. A number in range may still have no spec, which is refused in the same way.
  const staticmodel::HexTerrainSpec* terrain = terrain_ < staticmodel::kHexTerrainTypeCount
                                                   ? mod_.hexTerrains().spec(static_cast<int32_t>(terrain_))
                                                   : nullptr;
  if (terrain == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Hex %d has terrain %u, which the mod does not define",
               nextIndex_, terrain_);
    return false;
  }
  const staticmodel::SecondaryHexTerrainSpec* secondary =
      secondaryTerrain_ < staticmodel::kSecondaryHexTerrainTypeCount
          ? mod_.secondaryHexTerrains().spec(static_cast<int32_t>(secondaryTerrain_))
          : nullptr;
  if (secondary == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING,
               "WorldBuilder: Hex %d has secondary terrain %u, which the mod does not define", nextIndex_,
               secondaryTerrain_);
    return false;
  }
  // Hexes are listed row by row, and the place in the list gives the position. With 3 columns,
  // index 2 is column 2 of row 0, index 3 column 0 of row 1 and index 4 column 1 of row 1.
  hexes.push_back(std::make_unique<staticmodel::Hex>(
      terrain, secondary, static_cast<int32_t>(secondaryVariant_), elevation_,
      static_cast<int32_t>(sideTerrainTypes_), sideTerrainText_, grid->hexCentre(nextIndex_), nextIndex_,
      nextColumn_, nextRow_));
  ++nextIndex_;
  if (++nextColumn_ >= static_cast<int32_t>(columns_))
  {
    nextColumn_ = 0;
    ++nextRow_;
  }
  return true;
}

// An item whose spec is unknown is left out with a warning and the map goes on, unlike a hex with
// unknown terrain, which refuses the whole map.
void MapHandler::finishItem()
{
  inItem_ = false;
  const staticmodel::StaticItemSpec* spec = specs_.spec(itemSpec_);
  if (spec == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Could not find a StaticItem called '%s'", itemSpec_.c_str());
    return;
  }
  staticItems.emplace_back(spec, itemPosition_[0], itemPosition_[1], itemPosition_[2]);
}

void MapHandler::finishArea()
{
  inArea_ = false;
  // Areas without a name or hexes are dropped, and of two with one name the first stays.
  // checkConsistency relies on this: it dereferences the first and last hex of each area.
  if (!areaName_.empty() && !areaHexes_.empty() && areas.count(areaName_) == 0)
  {
    // Only areas that are kept use up a number, so they are numbered 0, 1, 2 without gaps.
    areas.emplace(areaName_, staticmodel::Area(areaName_, std::move(areaHexes_), areaCount_++));
  }
  areaName_.clear();
  // After the move the set's content is unspecified; clearing gives it a known state again.
  areaHexes_.clear();
}

bool MapHandler::checkConsistency() const
{
  // Surplus hexes were refused while reading, so this finds a list that is too short: 5 hexes in a
  // map of 3 x 2, for example.
  if (static_cast<int64_t>(hexes.size()) != expectedHexes_)
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: The map lists %zu hexes instead of %u x %u", hexes.size(),
               columns_, rows_);
    return false;
  }
  for (const auto& [name, area] : areas)
  {
    // The indexes are in ascending order, so the lowest and the highest speak for all between
    // them. On a map of 100 hexes 99 is the last that passes.
    const int32_t first = *area.hexes().begin();
    const int32_t last = *area.hexes().rbegin();
    if (first < 0 || last >= static_cast<int32_t>(hexes.size()))
    {
      logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Area '%s' names hex %d, which is not on the map",
                 name.c_str(), first < 0 ? first : last);
      return false;
    }
  }
  return true;
}

// Line and column of a byte offset, counted only when the offset lies inside the text.
void lineAndColumn(const char* text, std::size_t offset, int& line, int& column)
{
  line = 1;
  column = 1;
  if (offset > std::strlen(text))
  {
    return;
  }
  for (std::size_t i = 0; i < offset; ++i)
  {
    if (text[i] == '\n')
    {
      ++line;
      column = 0;
    }
    else
    {
      ++column;
    }
  }
}

} // namespace

WorldBuilder::WorldBuilder(const staticmodel::Mod& mod, staticmodel::StaticItemSpecManager& staticItemSpecs)
    : mod_(mod), staticItemSpecs_(staticItemSpecs)
{
}

std::unique_ptr<staticmodel::World> WorldBuilder::build(const char* text, const std::string& name)
{
  if (text == nullptr)
  {
    text = "";
  }
  // A new handler for each call, so nothing of one map reaches the next.
  MapHandler handler(mod_, staticItemSpecs_);
  const engine::JsonNestingResult limited = engine::parseJsonTextWithinLimit(text, handler);
  const rapidjson::ParseResult result = limited.parse;
  if (result.IsError())
  {
    int line = 1;
    int column = 1;
    lineAndColumn(text, result.Offset(), line, column);
    // Tested first so that the log names the nesting limit and not a general parse error.
    if (limited.tooDeep)
    {
      logger_log(LOG_LEVEL_WARNING, "WorldBuilder: %s; the map is refused   line %d, col %d",
                 engine::jsonNestingRefusal(name).c_str(), line, column);
      return nullptr;
    }
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Can't parse '%s': error '%s'   line %d, col %d",
               name.c_str(), rapidjson::GetParseError_En(result.Code()), line, column);
    return nullptr;
  }
  // The grid exists only if a hexes array was opened; JSON without one parses well but is no map.
  if (!handler.grid)
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: No grid found");
    return nullptr;
  }
  if (!handler.checkConsistency())
  {
    logger_log(LOG_LEVEL_WARNING, "WorldBuilder: Can't build the map '%s'", name.c_str());
    return nullptr;
  }
  // The handler is emptied here, so every check that reads its results must come before.
  // baseTerrain is still null if the text named none.
  return std::make_unique<staticmodel::World>(
      std::move(handler.grid), std::move(handler.hexes), std::move(handler.staticItems), mod_, name,
      std::move(handler.areas), handler.baseTerrain, handler.humanFirst, std::move(handler.deployments),
      handler.saf, std::move(handler.deploymentFlags));
}

} // namespace state
