// A player's custom army: a name, the army template it is built from, a points limit and, for
// every slot, whether the army takes it (and whether into reserve); kept as armies/<name>.json in the
// writable Library folder.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace armies
{

class ArmySpec;
class ArmySpecList;

enum SlotState : int32_t
{
  NotTaken = 0,
  Taken = 1,
  TakenAsReserve = 2
};

class ArmySpecChoice
{
public:
  // A new army: compulsory slots taken (into reserve when reserve-only), at most the first slot of
  // each or-chain kept.
  ArmySpecChoice(const ArmySpec& spec, std::string name, int32_t maxPointsSize);
  // An army read from a file's "state" value: one entry per element, in order, at most one per slot.
  // An element that is not an object with a "value" of 0 to 2 is a damaged value, counted
  // (damagedValues): its slot takes what a new army gives it (a compulsory slot taken, into reserve
  // where it is reserve-only; a free one not), except that an or-chain keeps a single slot taken. Sound
  // values that no editor writes are mended too, and remembered: an or-chain with more than one slot
  // taken keeps its first, and a chain of compulsory slots with none taken gets its first back.
  ArmySpecChoice(const ArmySpec& spec, std::string name, const rapidjson::Value& state,
                 int32_t maxPointsSize);

  // Reads armies/<name>.json; null (with a warning) when the file cannot be read or lacks "spec" or
  // "state", names an unknown template, or the name is not a plain file name. A points limit that is
  // not a positive whole number, or a slot's value that is not 0, 1 or 2, is damaged: the default takes
  // its place (a limit of 50, a slot as a new army has it); so is a state no editor writes (see the
  // reading constructor). A copy of the file is then kept beside it as <name>.json.damaged and the
  // mended army is saved in its place. A file nested too deep to be read is moved aside as
  // <name>.json.damaged. notice, when given, receives what the player is to be told of it, each mend as
  // what was done, or where the unreadable file went (empty when the file was sound).
  static std::unique_ptr<ArmySpecChoice> load(const std::string& name, ArmySpecList& specs,
                                              std::string* notice = nullptr);
  // For the army list: the template of the saved army, with the points its taken slots cost and its
  // limit, counted as the loaded army counts them; null (0 and 0) as load fails. notice as for load.
  static const ArmySpec* readSummary(const std::string& name, int32_t& points, int32_t& limit,
                                     ArmySpecList& specs, std::string* notice = nullptr);

  const std::string& name() const { return name_; }
  const ArmySpec& spec() const { return *spec_; }
  int32_t maxPointsSize() const { return maxPointsSize_; }
  int32_t stateCount() const { return static_cast<int32_t>(states_.size()); }
  // 0 for an index outside the state list.
  int32_t stateAt(int32_t slot) const;

  // Takes a free slot or frees a taken one (a compulsory slot stays taken), keeping at most one slot
  // of each or-chain. A change that would raise the cost above the limit is refused and leaves every
  // slot as it was. True when the slot's value changed.
  bool toggle(int32_t slot);
  // The cost of the slots taken, in reserve or not.
  int32_t totalCost() const;
  // The cost of the slots taken into reserve.
  int32_t reserveCost() const;

  // Writes armies/<name>.json atomically, making the folder first. Every "/" of the name becomes a
  // blank, in the army itself. False, with a warning, when the name is not a plain file name or the
  // file cannot be written; the old file then stays as it was.
  bool save();

private:
  // Keeps a copy of the damaged file beside it, saves the army (its defaults in place) over it and
  // says so in the log and in the notice.
  void mendDamagedFile(const std::string& path, bool damagedLimit, std::string* notice);
  // Gives each damaged slot its default (see the reading constructor); damaged has one flag per state.
  void mendDamagedSlots(const std::vector<bool>& damaged);
  // Takes the first compulsory slot of each chain of slots left with none taken (restoredSlots_).
  void takeDroppedCompulsorySlots();
  // Keeps only the first taken slot of each or-chain that has more than one (narrowedChains_).
  void narrowOrChains();
  // Whether the reading constructor changed anything the file held.
  bool mended() const { return damagedValues_ > 0 || !restoredSlots_.empty() || !narrowedChains_.empty(); }
  void normaliseOrChains(int32_t kept);
  // The last slot of the or-chain that starts at the slot (the slot itself where it has no "orNext"),
  // within the state list.
  int32_t orChainEnd(int32_t start) const;
  int32_t costOf(bool reserveOnly) const;

  std::string name_;
  std::vector<int32_t> states_;
  const ArmySpec* spec_;
  int32_t maxPointsSize_;
  // Elements of the file's "state" that were no slot value.
  int32_t damagedValues_ = 0;
  // Compulsory slots the file left out, taken again.
  std::vector<int32_t> restoredSlots_;
  // Or-chains the file took more than one slot of: the slots it took, the first of them kept.
  std::vector<std::vector<int32_t>> narrowedChains_;
};

// Whether armies/<name>.json is on disk (false for a name that is not a plain file name).
bool armyFileExists(const std::string& name);
// Removes armies/<name>.json; false (with a warning for a name that is not a plain file name) when
// nothing was removed.
bool deleteArmyFile(const std::string& name);

} // namespace armies
