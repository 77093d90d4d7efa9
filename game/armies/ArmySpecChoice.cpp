#include "game/armies/ArmySpecChoice.h"

#include "engine/foundation/JsonNesting.h"
#include "game/armies/ArmySpec.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace armies
{

namespace
{

constexpr int32_t DEFAULT_POINTS_LIMIT = 50;

std::string armyFilePath(const std::string& name)
{
  return armiesDirectory() + name + ".json";
}

// The file holding the named army, or null after a warning when the name could leave the folder. A file
// nested too deep to be read is kept aside, and notice (when given) says so.
bool readArmyFile(const std::string& name, rapidjson::Document& document, std::string& path,
                  std::string* notice)
{
  if (!staticmodel::acceptPlainResourceName(name, "army"))
  {
    return false;
  }
  path = armyFilePath(name);
  bool tooDeep = false;
  if (z2d::utils::readJsonFile(document, path, "ArmySpecChoice", &tooDeep))
  {
    return true;
  }
  // No edit can make a file nested past the limit readable again: it is kept aside, so that the list
  // says it cannot be read once and the next visit is quiet. The player is told where it went.
  std::string kept;
  if (tooDeep && z2d::utils::keepDamagedFile(path, kept))
  {
    logger_log(LOG_LEVEL_WARNING, "ArmySpecChoice: kept the unreadable army file as '%s'", kept.c_str());
    if (notice != nullptr)
    {
      *notice = "Army " + name + " cannot be read: " + engine::jsonNestingRefusal(name + ".json") +
                ". The file was set aside as " + kept.substr(kept.rfind('/') + 1) + ".";
    }
  }
  return false;
}

} // namespace

ArmySpecChoice::ArmySpecChoice(const ArmySpec& spec, std::string name, int32_t maxPointsSize)
    : name_(std::move(name)), states_(static_cast<std::size_t>(spec.slotCount()), NotTaken), spec_(&spec),
      maxPointsSize_(maxPointsSize)
{
  bool previousOrNext = false;
  for (int32_t i = 0; i < spec.slotCount(); ++i)
  {
    const ArmySpecGroup* slot = spec.slotAt(i);
    if (slot->nonOptional)
    {
      states_[static_cast<std::size_t>(i)] = slot->reserveOnly ? TakenAsReserve : Taken;
    }
    if (previousOrNext)
    {
      states_[static_cast<std::size_t>(i)] = NotTaken;
    }
    previousOrNext = slot->orNext;
  }
}

ArmySpecChoice::ArmySpecChoice(const ArmySpec& spec, std::string name, const rapidjson::Value& state,
                               int32_t maxPointsSize)
    : name_(std::move(name)), spec_(&spec), maxPointsSize_(maxPointsSize)
{
  std::vector<bool> damaged;
  if (state.IsArray())
  {
    for (const rapidjson::Value& element : state.GetArray())
    {
      int32_t slotValue = -1;
      if (element.IsObject())
      {
        const auto value = element.FindMember("value");
        if (value != element.MemberEnd() && value->value.IsInt())
        {
          slotValue = value->value.GetInt();
        }
      }
      const bool usable = slotValue >= NotTaken && slotValue <= TakenAsReserve;
      // A damaged value keeps its place, so that the slots after it keep theirs.
      states_.push_back(usable ? slotValue : NotTaken);
      damaged.push_back(!usable);
      damagedValues_ += usable ? 0 : 1;
    }
  }
  if (stateCount() > spec.slotCount())
  {
    logger_log(LOG_LEVEL_WARNING, "Loaded state '%s': state length exceeded army spec length.",
               name_.c_str());
    states_.resize(static_cast<std::size_t>(spec.slotCount()));
    damaged.resize(states_.size());
  }
  mendDamagedSlots(damaged);
  narrowOrChains();
  takeDroppedCompulsorySlots();
}

void ArmySpecChoice::narrowOrChains()
{
  // The editor takes one slot of an or-chain at a time: a file with two taken (both sound) was written
  // by hand, and would bring both to the battle. The first stays, as a new army takes the first.
  for (int32_t start = 0; start < stateCount(); start = orChainEnd(start) + 1)
  {
    std::vector<int32_t> taken;
    for (int32_t i = start; i <= orChainEnd(start); ++i)
    {
      if (states_[static_cast<std::size_t>(i)] != NotTaken)
      {
        taken.push_back(i);
      }
    }
    if (taken.size() < 2)
    {
      continue;
    }
    for (std::size_t k = 1; k < taken.size(); ++k)
    {
      states_[static_cast<std::size_t>(taken[k])] = NotTaken;
    }
    narrowedChains_.push_back(std::move(taken));
  }
}

void ArmySpecChoice::takeDroppedCompulsorySlots()
{
  // The editor never lets a compulsory slot go, nor the last taken slot of a chain that holds one: a
  // file with such a chain empty was written by hand, or by a mend of an earlier version that gave a
  // damaged general's slot "not taken" and so lost him for good. The chain gets its first compulsory
  // slot back, as a new army has it.
  for (int32_t start = 0; start < stateCount(); start = orChainEnd(start) + 1)
  {
    const int32_t end = orChainEnd(start);
    int32_t compulsory = -1;
    bool any = false;
    for (int32_t i = start; i <= end; ++i)
    {
      any = any || states_[static_cast<std::size_t>(i)] != NotTaken;
      if (compulsory < 0 && spec_->slotAt(i)->nonOptional)
      {
        compulsory = i;
      }
    }
    if (!any && compulsory >= 0)
    {
      states_[static_cast<std::size_t>(compulsory)] =
          spec_->slotAt(compulsory)->reserveOnly ? TakenAsReserve : Taken;
      restoredSlots_.push_back(compulsory);
    }
  }
}

void ArmySpecChoice::mendDamagedSlots(const std::vector<bool>& damaged)
{
  const auto isDamaged = [&damaged](int32_t i) { return damaged[static_cast<std::size_t>(i)]; };
  // What a new army gives the slot: a compulsory slot taken, so that the army keeps what the editor
  // would never let it drop (its general), a free one not.
  for (int32_t i = 0; i < stateCount(); ++i)
  {
    const ArmySpecGroup* slot = spec_->slotAt(i);
    if (isDamaged(i) && slot->nonOptional)
    {
      states_[static_cast<std::size_t>(i)] = slot->reserveOnly ? TakenAsReserve : Taken;
    }
  }
  // An or-chain keeps one slot taken: a sound slot the file took comes first, else the first mended one.
  for (int32_t start = 0; start < stateCount(); start = orChainEnd(start) + 1)
  {
    const int32_t end = orChainEnd(start);
    int32_t keep = -1;
    for (int32_t pass = 0; pass < 2 && keep < 0; ++pass)
    {
      for (int32_t i = start; i <= end && keep < 0; ++i)
      {
        if (isDamaged(i) == (pass == 1) && states_[static_cast<std::size_t>(i)] != NotTaken)
        {
          keep = i;
        }
      }
    }
    for (int32_t i = start; i <= end; ++i)
    {
      if (isDamaged(i) && i != keep)
      {
        states_[static_cast<std::size_t>(i)] = NotTaken;
      }
    }
  }
}

int32_t ArmySpecChoice::orChainEnd(int32_t start) const
{
  int32_t end = start;
  while (end + 1 < stateCount() && spec_->slotAt(end)->orNext)
  {
    ++end;
  }
  return end;
}

std::unique_ptr<ArmySpecChoice> ArmySpecChoice::load(const std::string& name, ArmySpecList& specs,
                                                     std::string* notice)
{
  if (notice != nullptr)
  {
    notice->clear();
  }
  rapidjson::Document document;
  std::string path;
  if (!readArmyFile(name, document, path, notice))
  {
    return nullptr;
  }
  if (!document.IsObject() || !document.HasMember("spec"))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing 'spec' key in '%s'", path.c_str());
    return nullptr;
  }
  const auto limit = document.FindMember("maxPointsSize");
  // No army can be built within a limit below one point, nor saved while it is over it.
  const bool damagedLimit =
      limit != document.MemberEnd() && !(limit->value.IsInt() && limit->value.GetInt() > 0);
  const int32_t maxPointsSize =
      limit != document.MemberEnd() && !damagedLimit ? limit->value.GetInt() : DEFAULT_POINTS_LIMIT;
  const std::string specName = document["spec"].IsString() ? document["spec"].GetString() : "";
  const ArmySpec* spec = specs.getSpec(specName);
  if (spec == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such spec '%s'", specName.c_str());
    return nullptr;
  }
  if (!document.HasMember("state"))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing 'state' key in '%s'", path.c_str());
    return nullptr;
  }
  auto army = std::make_unique<ArmySpecChoice>(*spec, name, document["state"], maxPointsSize);
  if (damagedLimit || army->mended())
  {
    army->mendDamagedFile(path, damagedLimit, notice);
  }
  return army;
}

void ArmySpecChoice::mendDamagedFile(const std::string& path, bool damagedLimit, std::string* notice)
{
  // Each mend is told as what was done, one clause each.
  std::vector<std::string> done;
  if (damagedLimit || damagedValues_ > 0)
  {
    std::string what;
    if (damagedLimit)
    {
      what = "points limit";
    }
    if (damagedValues_ > 0)
    {
      what += std::string(what.empty() ? "" : ", ") + std::to_string(damagedValues_) +
              (damagedValues_ == 1 ? " unit" : " units");
    }
    logger_log(LOG_LEVEL_WARNING, "Army '%s' in '%s' holds damaged values (%s); the defaults are used",
               name_.c_str(), path.c_str(), what.c_str());
    done.push_back("values out of range (" + what + ") were reset");
  }
  for (const int32_t slot : restoredSlots_)
  {
    const std::string& slotName = spec_->slotAt(slot)->name;
    logger_log(LOG_LEVEL_WARNING, "Army '%s' in '%s' leaves out the compulsory '%s'; it is taken again",
               name_.c_str(), path.c_str(), slotName.c_str());
    done.push_back(slotName + ", which the army cannot leave out, was restored");
  }
  for (const std::vector<int32_t>& chain : narrowedChains_)
  {
    std::string names;
    for (std::size_t k = 0; k < chain.size(); ++k)
    {
      names += (k == 0 ? "" : k + 1 == chain.size() ? " or " : ", ") + spec_->slotAt(chain[k])->name;
    }
    const std::string& kept = spec_->slotAt(chain.front())->name;
    logger_log(LOG_LEVEL_WARNING, "Army '%s' in '%s' takes more than one of %s; only '%s' is kept",
               name_.c_str(), path.c_str(), names.c_str(), kept.c_str());
    done.push_back("only one of " + names + " may be taken: " + kept + " was kept");
  }
  std::string told = "Army " + name_ + ": ";
  for (std::size_t k = 0; k < done.size(); ++k)
  {
    told += (k == 0 ? "" : "; ") + done[k];
  }
  told += ".";
  // The file is kept as the player left it before the mended army takes its place.
  std::string kept;
  if (!z2d::utils::keepDamagedCopy(path, kept))
  {
    logger_log(LOG_LEVEL_ERROR, "Could not keep the damaged army file '%s' as '%s'", path.c_str(),
               kept.c_str());
    told += " The damaged file could not be kept aside.";
  }
  else if (save())
  {
    told += " The damaged file was kept as " + kept.substr(kept.rfind('/') + 1) + ".";
  }
  else
  {
    told += " The damaged file was kept as " + kept.substr(kept.rfind('/') + 1) +
            ", but the mended army could not be saved.";
  }
  damagedValues_ = 0;
  restoredSlots_.clear();
  narrowedChains_.clear();
  if (notice != nullptr)
  {
    *notice = told;
  }
}

const ArmySpec* ArmySpecChoice::readSummary(const std::string& name, int32_t& points, int32_t& limit,
                                            ArmySpecList& specs, std::string* notice)
{
  // Counted as the editor and the battle count the army they load, so that the list never shows other
  // points than they do.
  points = 0;
  limit = 0;
  const std::unique_ptr<ArmySpecChoice> army = load(name, specs, notice);
  if (army == nullptr)
  {
    return nullptr;
  }
  points = army->totalCost();
  limit = army->maxPointsSize();
  return &army->spec();
}

int32_t ArmySpecChoice::stateAt(int32_t slot) const
{
  return slot < 0 || slot >= stateCount() ? NotTaken : states_[static_cast<std::size_t>(slot)];
}

bool ArmySpecChoice::toggle(int32_t slot)
{
  if (slot < 0 || slot >= stateCount())
  {
    return false;
  }
  const std::vector<int32_t> before = states_;
  const int32_t costBefore = totalCost();
  int32_t& value = states_[static_cast<std::size_t>(slot)];
  const int32_t old = value;
  if (old != NotTaken)
  {
    if (!spec_->slotAt(slot)->nonOptional)
    {
      value = NotTaken;
    }
  }
  else
  {
    value = Taken;
  }
  normaliseOrChains(slot);
  const int32_t costAfter = totalCost();
  if (costAfter > costBefore && costAfter > maxPointsSize_)
  {
    // Refused: the or-chain may have lost a compulsory slot on the way, so every slot goes back.
    states_ = before;
    return false;
  }
  return states_[static_cast<std::size_t>(slot)] != old;
}

void ArmySpecChoice::normaliseOrChains(int32_t kept)
{
  int32_t start = 0;
  while (start < stateCount())
  {
    if (!spec_->slotAt(start)->orNext)
    {
      ++start;
      continue;
    }
    const int32_t end = orChainEnd(start);
    int32_t keep = -1;
    if (kept >= start && kept <= end && states_[static_cast<std::size_t>(kept)] != NotTaken)
    {
      keep = kept;
    }
    for (int32_t i = start; keep < 0 && i <= end; ++i)
    {
      if (states_[static_cast<std::size_t>(i)] != NotTaken)
      {
        keep = i;
      }
    }
    if (keep >= 0)
    {
      for (int32_t i = start; i <= end; ++i)
      {
        if (i != keep)
        {
          states_[static_cast<std::size_t>(i)] = NotTaken;
        }
      }
    }
    start = end + 1;
  }
}

int32_t ArmySpecChoice::costOf(bool reserveOnly) const
{
  int32_t total = 0;
  for (int32_t i = 0; i < stateCount(); ++i)
  {
    const int32_t state = states_[static_cast<std::size_t>(i)];
    if (state == TakenAsReserve || (!reserveOnly && state == Taken))
    {
      total += spec_->slotAt(i)->cost;
    }
  }
  return total;
}

int32_t ArmySpecChoice::totalCost() const
{
  return costOf(false);
}

int32_t ArmySpecChoice::reserveCost() const
{
  return costOf(true);
}

bool ArmySpecChoice::save()
{
  std::replace(name_.begin(), name_.end(), '/', ' ');
  if (!staticmodel::acceptPlainResourceName(name_, "army"))
  {
    return false;
  }
  const std::string folder = armiesDirectory();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
  {
    logger_log(LOG_LEVEL_WARNING, "ArmySpecChoice: cannot create '%s': %s", folder.c_str(),
               error.message().c_str());
    return false;
  }

  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 4);
  writer.StartObject();
  writer.Key("spec");
  writer.String(spec_->name().c_str(), static_cast<rapidjson::SizeType>(spec_->name().size()));
  writer.Key("maxPointsSize");
  writer.Int(maxPointsSize_);
  writer.Key("state");
  writer.StartArray();
  for (int32_t i = 0; i < stateCount(); ++i)
  {
    const ArmySpecGroup* slot = spec_->slotAt(i);
    if (slot == nullptr)
    {
      continue;
    }
    writer.StartObject();
    writer.Key("name");
    writer.String(slot->name.c_str(), static_cast<rapidjson::SizeType>(slot->name.size()));
    writer.Key("value");
    writer.Int(states_[static_cast<std::size_t>(i)]);
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return z2d::utils::writeFileAtomically(armyFilePath(name_), buffer.GetString());
}

bool armyFileExists(const std::string& name)
{
  if (!staticmodel::acceptPlainResourceName(name, "army"))
  {
    return false;
  }
  std::error_code error;
  return std::filesystem::exists(armyFilePath(name), error);
}

bool deleteArmyFile(const std::string& name)
{
  if (!staticmodel::acceptPlainResourceName(name, "army"))
  {
    return false;
  }
  return z2d::utils::removeFile(armyFilePath(name));
}

} // namespace armies
