/*
 * Rebuilds the replay records of a saved state from a stream of JSON events. Its state is level_
 * (0 for the section, 1 inside "lm", 2 inside "loa"), pending_ for the value the last key
 * announced, and skipDepth_ for ignored nesting. The last faced entity, fire record and morph
 * snapshot reach the replay system during parsing, while the advance offer and die state are held
 * until applyLoaded, or discarded by abandon. The snapshot's components are parsed by the entity
 * factory, which fills slots_ as a sub-handler.
 */
#include "game/state/ReplayBuilder.h"

#include "game/components/BlueprintManager.h"
#include "game/core/log/Logger.h"
#include "game/replay/ReplaySystem.h"
#include "game/state/EntityFactory.h"

#include <map>

namespace state
{

ReplayBuilder::ReplayBuilder(EntityFactory& entityFactory, systems::ReplaySystem& replaySystem,
                             components::BlueprintManager& blueprints)
    : entityFactory_(entityFactory), replaySystem_(replaySystem), blueprints_(blueprints)
{
}

void ReplayBuilder::reset(bool keepRecords)
{
  level_ = 0;
  pending_ = Pending::None;
  hexes_.clear();
  skipDepth_ = 0;
  slots_.clear();
  snapshotBlueprint_ = nullptr;
  dropLoaded();
  if (!keepRecords)
  {
    replaySystem_.clearRecords();
  }
}

void ReplayBuilder::dropLoaded()
{
  advanceOfferEntity_.reset();
  advanceOfferHexes_.reset();
  dieState_.reset();
}

void ReplayBuilder::applyLoaded()
{
  // In the order the section would have set them: an offer's unit empties its hexes.
  if (advanceOfferEntity_.has_value())
  {
    replaySystem_.setAdvanceOfferEntity(*advanceOfferEntity_);
  }
  if (advanceOfferHexes_.has_value())
  {
    replaySystem_.setAdvanceOfferHexes(*advanceOfferHexes_);
  }
  if (dieState_.has_value())
  {
    // A state the die refuses leaves it as it stands, as a local save does.
    replaySystem_.restoreDieState(*dieState_);
  }
  dropLoaded();
}

// Unlike reset, this also takes the pointer to slots_ back from the factory, since parsing may
// have stopped in the middle of a component draft.
void ReplayBuilder::abandon()
{
  entityFactory_.setDraftEntity(nullptr);
  slots_.clear();
  level_ = 0;
  pending_ = Pending::None;
  skipDepth_ = 0;
  dropLoaded();
}

void ReplayBuilder::takeKey(const std::string& key)
{
  static const std::map<std::string, Pending> top = {
      {"lm", Pending::Lm},   {"lr", Pending::Lr},   {"lra", Pending::Lra},   {"lrai", Pending::Lrai},
      {"lrd", Pending::Lrd}, {"loa", Pending::Loa}, {"lrwg", Pending::Lrwg}, {"ds", Pending::Ds}};
  static const std::map<std::string, Pending> snapshot = {{"blueprint", Pending::Blueprint},
                                                          {"e", Pending::LmEntity},
                                                          {"c", Pending::Components},
                                                          {"mt", Pending::Mt}};
  const auto& keys = level_ == 0 ? top : snapshot;
  const auto found = keys.find(key);
  if (found == keys.end())
  {
    // pending_ stays None, so an object or array that follows is skipped whole.
    return;
  }
  pending_ = found->second;
}

bool ReplayBuilder::Int(int32_t value)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  if (pending_ == Pending::Lrwg)
  {
    replaySystem_.fireRecord().weaponGroup = value;
    pending_ = Pending::None;
  }
  else if (pending_ == Pending::Hi)
  {
    hexes_.insert(value);
  }
  return true;
}

bool ReplayBuilder::Uint(uint32_t value)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  switch (pending_)
  {
  case Pending::LmEntity:
    snapshotEntity_ = value;
    break;
  // The number is dropped, but pending_ must still be cleared below or the next key would not be
  // recognised.
  case Pending::Mt:
    break;
  case Pending::Lr:
    replaySystem_.setLastFacedEntity(value);
    break;
  case Pending::Lra:
    replaySystem_.fireRecord().attacker = value;
    break;
  case Pending::Lrai:
    replaySystem_.fireRecord().firingEntity = value;
    break;
  case Pending::Lrd:
    replaySystem_.fireRecord().defender = value;
    break;
  case Pending::LoaEntity:
    advanceOfferEntity_ = value;
    // Hexes read before the unit are lost here, so "e" has to precede "hi" for them to survive.
    advanceOfferHexes_.reset();
    break;
  case Pending::Hi:
    hexes_.insert(static_cast<int32_t>(value));
    // pending_ is kept because more hexes may follow; EndArray clears it.
    return true;
  case Pending::Lrwg:
    replaySystem_.fireRecord().weaponGroup = static_cast<int32_t>(value);
    break;
  default:
    return true;
  }
  pending_ = Pending::None;
  return true;
}

// Receives keys as well as string values, and pending_ tells them apart: with Blueprint pending,
// "mt" is a blueprint name; with nothing pending at level 1, it is a key.
bool ReplayBuilder::String(const char* text, uint32_t length, bool)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  const std::string value(text, length);
  if (level_ == 2)
  {
    if (value == "e")
    {
      pending_ = Pending::LoaEntity;
    }
    else if (value == "hi")
    {
      pending_ = Pending::Hi;
    }
    return true;
  }
  if (level_ == 1 && pending_ == Pending::Blueprint)
  {
    snapshotBlueprint_ = blueprints_.getBlueprint(value, true);
    pending_ = Pending::None;
    return true;
  }
  if (level_ == 0 && pending_ == Pending::Ds)
  {
    dieState_ = value;
    pending_ = Pending::None;
    return true;
  }
  if (pending_ == Pending::None)
  {
    takeKey(value);
  }
  return true;
}

bool ReplayBuilder::StartObject()
{
  if (skipDepth_ > 0)
  {
    ++skipDepth_;
    return true;
  }
  if (level_ == 0 && pending_ == Pending::Lm)
  {
    level_ = 1;
    pending_ = Pending::None;
    return true;
  }
  if (level_ == 0 && pending_ == Pending::Loa)
  {
    level_ = 2;
    pending_ = Pending::None;
    return true;
  }
  if (level_ == 1 && pending_ == Pending::Components)
  {
    pending_ = Pending::None;
    slots_.clear();
    entityFactory_.setDraftEntity(&slots_);
    // Later events go to the factory, but this opening brace has already arrived here, so it is
    // passed on by hand.
    pushSubHandler(&entityFactory_);
    return entityFactory_.StartObject();
  }
  // Ignored containers are counted: for {"a":[1]} the depth runs 1, 2, 1, 0, and normal handling
  // resumes after the closing brace.
  ++skipDepth_;
  return true;
}

bool ReplayBuilder::EndObject(uint32_t)
{
  if (skipDepth_ > 0)
  {
    --skipDepth_;
    return true;
  }
  // The section's own opening brace must be consumed before this handler takes over; at level 0
  // StartObject would count it as skipped and this end would not pop the handler.
  if (level_ == 0)
  {
    pending_ = Pending::None;
    popHandler();
    return true;
  }
  level_ = 0;
  pending_ = Pending::None;
  return true;
}

bool ReplayBuilder::StartArray()
{
  if (skipDepth_ > 0 || pending_ != Pending::Hi)
  {
    ++skipDepth_;
  }
  return true;
}

bool ReplayBuilder::EndArray(uint32_t)
{
  if (skipDepth_ > 0)
  {
    --skipDepth_;
    return true;
  }
  if (pending_ == Pending::Hi)
  {
    // An empty array still stores a set, so applyLoaded then sets an offer without hexes instead
    // of leaving it alone.
    advanceOfferHexes_ = hexes_;
    hexes_.clear();
    pending_ = Pending::None;
  }
  return true;
}

bool ReplayBuilder::subHandlerFinished(z2d::utils::JsonHandler* child)
{
  if (child != &entityFactory_ || level_ != 1)
  {
    logger_log(LOG_LEVEL_WARNING, "ReplayBuilder: Unexpected subHandlerFinished");
    reportError("ReplayBuilder: Unexpected subHandlerFinished");
    return false;
  }
  // The entity id and blueprint are used as they stand when the components end, so "e" and
  // "blueprint" must come before "c" in the snapshot.
  replaySystem_.setMorphSnapshot(snapshotEntity_, slots_, snapshotBlueprint_);
  slots_.clear();
  entityFactory_.setDraftEntity(nullptr);
  return true;
}

} // namespace state
