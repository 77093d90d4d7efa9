#include "game/state/StateBuilder.h"

#include "engine/foundation/FileUtils.h"
#include "game/armies/ArmySession.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ComponentType.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/net/PlayerList.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Script.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/state/ReplayBuilder.h"
#include "game/state/SpawnableManager.h"
#include "game/state/Spawner.h"
#include "game/state/WorldBuilder.h"
#include "game/staticmodel/RelativePath.h"
#include "game/staticmodel/World.h"
#include "game/utils/Paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

namespace state
{

namespace
{

constexpr std::array<std::string_view, 11> ENTITY_KEY_NAMES = {
    "world",    "script",    "aiSides", "netSides", "netInstanceID", "originalstate",
    "entities", "spawnable", "replay",  "desc",     "eventLog"};

uint32_t keyOf(std::string_view text)
{
  for (size_t i = 0; i < ENTITY_KEY_NAMES.size(); ++i)
  {
    if (ENTITY_KEY_NAMES[i] == text)
    {
      return static_cast<uint32_t>(i + 1);
    }
  }
  return StateBuilder::NoKey;
}

// A file named by a state stays inside the folder it is looked up in.
bool acceptStateFileName(const std::string& name, const char* what)
{
  if (name.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "StateBuilder: empty %s name", what);
    return false;
  }
  return staticmodel::acceptSafeRelativePath(name, what);
}

// The instance id names the network game's state file: letters, digits, "_" and "-" only.
bool isSafeInstanceId(const std::string& id)
{
  return std::all_of(id.begin(), id.end(),
                     [](char c)
                     { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-'; });
}

} // namespace

StateBuilder::StateBuilder(EntityFactory& entityFactory, WorldBuilder& worldBuilder,
                           EntityManager& entityManager, SpawnableManager& spawnables,
                           components::BlueprintManager& blueprints,
                           scripting::CommandManager& commandManager, scripting::EventManager& eventManager,
                           const scripting::QueryManager& queries, Spawner& spawner,
                           ReplayBuilder& replayBuilder, staticmodel::DataPackList& dataPacks)
    : entityFactory_(entityFactory), worldBuilder_(worldBuilder), entityManager_(entityManager),
      spawnables_(spawnables), blueprints_(blueprints), commandManager_(commandManager),
      eventManager_(eventManager), queries_(queries), spawner_(spawner), replayBuilder_(replayBuilder),
      dataPacks_(dataPacks)
{
}

StateBuilder::~StateBuilder() = default;

std::unique_ptr<staticmodel::World> StateBuilder::releaseWorld()
{
  // The caller takes the loaded game: only now may the replay section change the replay system.
  handedOver_ = awaitingHandOver_ && succeeded();
  if (handedOver_)
  {
    replayBuilder_.applyLoaded();
  }
  awaitingHandOver_ = false;
  // A game is handed over once; a later text without a root object has loaded nothing.
  rootRead_ = false;
  return std::move(world_);
}

std::unique_ptr<scripting::Script> StateBuilder::releaseScript()
{
  return std::move(script_);
}

void StateBuilder::reset()
{
  // A read whose game was not taken, whether the reader or its caller refused it, leaves nothing.
  if (awaitingHandOver_)
  {
    discardLoaded();
  }
  awaitingHandOver_ = false;
  rootRead_ = false;
  skipDepth_ = 0;
  state_ = BeforeRoot;
  key_ = NoKey;
  aiSides_.clear();
  netSides_.clear();
  // The records a taken game's replay section set are that game's; they go with it, at the reset that
  // follows its close.
  replayBuilder_.reset(handedOver_);
  handedOver_ = false;
  pendingNetSideKey_.clear();
  netInstanceId_.clear();
  eventLog_.clear();
  eventLogCut_ = false;
  missingBlueprint_.clear();
}

void StateBuilder::fail()
{
  succeeded_ = false;
}

void StateBuilder::discardLoaded()
{
  entityFactory_.setDraftEntity(nullptr);
  draft_.clear();
  entityManager_.clear();
  spawnables_.clear();
  entityFactory_.setWorld(nullptr);
  world_.reset();
  dropScript();
}

void StateBuilder::abandon()
{
  succeeded_ = false;
  discardLoaded();
}

bool StateBuilder::String(const char* text, uint32_t length, bool /*copy*/)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  const std::string value(text, length);
  switch (state_)
  {
  case InRoot:
    return readRootString(value);
  case InNetSides:
    readNetSide(value);
    return true;
  case InSpawnable:
    spawnableKey_ = value;
    return true;
  case InDescription:
    return true;
  case InEventLog:
    if (eventLog_.size() < maxEventLogLines && value.size() <= maxEventLogLineBytes)
    {
      eventLog_.push_back(value);
    }
    else if (!eventLogCut_)
    {
      eventLogCut_ = true;
      logger_log(LOG_LEVEL_WARNING, "StateBuilder: the saved event log is cut at line %zu",
                 eventLog_.size() + 1);
    }
    return true;
  default:
    logger_log(LOG_LEVEL_WARNING, "StateBuilder: Did not expect a string while in state %u. String: '%s'",
               state_, value.c_str());
    return true;
  }
}

bool StateBuilder::readRootString(const std::string& text)
{
  // Before the key names: an identifier that equals a key name is still the identifier.
  if (key_ == NetInstanceIdKey)
  {
    netInstanceId_ = text;
    key_ = NoKey;
    return true;
  }
  const uint32_t key = keyOf(text);
  if (key != NoKey)
  {
    key_ = key;
    return true;
  }
  switch (key_)
  {
  case OriginalStateKey:
    readOriginalState(text);
    return true;
  case ScriptKey:
    // A saved game of a scenario without a trigger script names none.
    if (!text.empty())
    {
      readScript(text);
    }
    return true;
  case WorldKey:
  {
    const bool built = readWorld(text);
    state_ = InRoot;
    key_ = NoKey;
    if (!built)
    {
      // The read ends here; nothing of it may stay.
      discardLoaded();
    }
    return built;
  }
  default:
    return true;
  }
}

void StateBuilder::readOriginalState(const std::string& name)
{
  originalState_ = name;
  if (!acceptStateFileName(name, "original state"))
  {
    fail();
    return;
  }
  engine::FileUtils* files = engine::FileUtils::shared();
  const std::string fullPath = files != nullptr ? files->resolveFullPath(name) : std::string();
  if (fullPath.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "Missing original state file '%s'", name.c_str());
    const size_t slash = name.rfind('/');
    baseDirectory =
        z2d::utils::bundleDirectory() + (slash == std::string::npos ? "" : name.substr(0, slash + 1));
    return;
  }
  baseDirectory = z2d::utils::directoryOf(fullPath);
}

bool StateBuilder::readWorld(const std::string& name)
{
  if (!acceptStateFileName(name, "world"))
  {
    reportError("Missing world file");
    fail();
    return false;
  }
  const std::string path = baseDirectory + name;
  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr || !files->isFileExist(path))
  {
    logger_log(LOG_LEVEL_WARNING, "World file does not exist: %s", path.c_str());
    reportError("Missing world file");
    fail();
    return false;
  }
  const std::string text = z2d::utils::readTextFile(path);
  world_ = worldBuilder_.build(text.c_str(), name);
  if (world_ == nullptr)
  {
    reportError("Could not load world");
    fail();
  }
  entityFactory_.setWorld(world_.get());
  return world_ != nullptr;
}

void StateBuilder::readScript(const std::string& name)
{
  if (!acceptStateFileName(name, "script"))
  {
    fail();
    return;
  }
  const std::string path = baseDirectory + name;
  dropScript();
  script_ = std::make_unique<scripting::Script>(path, commandManager_, queries_, entityManager_, name);
  if (script_->error() != nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't parse script:\n%s\n%s", path.c_str(), script_->error());
    fail();
    return;
  }
  eventManager_.setScriptSink(script_.get());
}

void StateBuilder::dropScript()
{
  if (script_ != nullptr)
  {
    // A script that parsed was made the bus's sink; the bus must not keep calling it once it is gone.
    if (script_->error() == nullptr)
    {
      eventManager_.setScriptSink(nullptr);
    }
    script_.reset();
  }
}

void StateBuilder::readNetSide(const std::string& text)
{
  if (pendingNetSideKey_.empty())
  {
    pendingNetSideKey_ = text;
    if (text.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Encountered 0 length net side key");
    }
    return;
  }
  uint32_t side = 0;
  const char* begin = pendingNetSideKey_.data();
  const char* end = begin + pendingNetSideKey_.size();
  const auto [last, error] = std::from_chars(begin, end, side);
  if (error != std::errc() || last != end)
  {
    logger_log(LOG_LEVEL_WARNING, "StateBuilder: net side key '%s' is not a side number",
               pendingNetSideKey_.c_str());
  }
  else
  {
    netSides_[side] = text;
  }
  pendingNetSideKey_.clear();
}

bool StateBuilder::Uint(uint32_t value)
{
  if (skipDepth_ > 0)
  {
    return true;
  }
  switch (state_)
  {
  case InAISides:
    aiSides_.emplace(value, static_cast<AIDifficulty>(components::AIDifficulty::Standard));
    return true;
  case InEntities:
    entityId_ = value;
    automaticId_ = false;
    entityFactory_.setDraftEntity(&draft_);
    pushSubHandler(&entityFactory_);
    return true;
  case InDescription:
    return true;
  default:
    logger_log(LOG_LEVEL_WARNING, "StateBuilder: Did not expect UInt while in state %u.", state_);
    return true;
  }
}

bool StateBuilder::StartObject()
{
  if (skipDepth_ > 0)
  {
    ++skipDepth_;
    return true;
  }
  switch (state_)
  {
  case BeforeRoot:
    state_ = InRoot;
    key_ = NoKey;
    eventLog_.clear();
    eventLogCut_ = false;
    succeeded_ = true;
    missingBlueprint_.clear();
    rootRead_ = false;
    awaitingHandOver_ = true;
    return true;
  case InRoot:
    if (key_ == NetSidesKey)
    {
      netSides_.clear();
      pendingNetSideKey_.clear();
      state_ = InNetSides;
    }
    else if (key_ == SpawnableKey)
    {
      spawnableKey_.clear();
      state_ = InSpawnable;
    }
    else if (key_ == ReplayKey)
    {
      key_ = NoKey;
      pushSubHandler(&replayBuilder_);
    }
    else
    {
      // The value of a key this reader does not take: its closing brace is not the root's.
      skipDepth_ = 1;
    }
    return true;
  case InEntities:
    automaticId_ = true;
    entityFactory_.setDraftEntity(&draft_);
    pushSubHandler(&entityFactory_);
    return entityFactory_.StartObject();
  case InSpawnable:
    if (spawnableKey_.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "StateBuilder: No key for spawnable.");
      // The template's object cannot be skipped by this handler: reading it would take its keys for
      // templates. It is read into the draft and dropped.
      entityFactory_.setDraftEntity(&draft_);
      pushSubHandler(&entityFactory_);
      return entityFactory_.StartObject();
    }
    entityFactory_.setDraftEntity(&draft_);
    pushSubHandler(&entityFactory_);
    return entityFactory_.StartObject();
  default:
    // Objects among the computer sides, network sides or description are passed over whole.
    skipDepth_ = 1;
    return true;
  }
}

bool StateBuilder::StartArray()
{
  if (skipDepth_ > 0)
  {
    ++skipDepth_;
    return true;
  }
  if (state_ == InRoot && (key_ == AISidesKey || key_ == DescriptionKey || key_ == EntitiesKey))
  {
    state_ = key_ == AISidesKey ? InAISides : key_ == DescriptionKey ? InDescription : InEntities;
    key_ = NoKey;
    return true;
  }
  if (state_ == InRoot && key_ == EventLogKey)
  {
    // A later log in the same state replaces an earlier one.
    eventLog_.clear();
    eventLogCut_ = false;
    state_ = InEventLog;
    key_ = NoKey;
    return true;
  }
  logger_log(LOG_LEVEL_WARNING, "StateBuilder: Did not expect an array while in state %u.", state_);
  // Passed over whole: an object inside it must not be taken for the root or for an entity.
  skipDepth_ = 1;
  return true;
}

bool StateBuilder::EndArray(uint32_t /*elementCount*/)
{
  if (skipDepth_ > 0)
  {
    --skipDepth_;
    return true;
  }
  if (state_ == InAISides || state_ == InEntities || state_ == InDescription || state_ == InEventLog)
  {
    state_ = InRoot;
    return true;
  }
  logger_log(LOG_LEVEL_WARNING, "StateBuilder: Did not expect an array ending while in state %u.", state_);
  return true;
}

bool StateBuilder::EndObject(uint32_t /*memberCount*/)
{
  if (skipDepth_ > 0)
  {
    --skipDepth_;
    return true;
  }
  switch (state_)
  {
  case InRoot:
    rootRead_ = true;
    if (succeeded_)
    {
      postLoad();
    }
    if (!succeeded_)
    {
      discardLoaded();
    }
    state_ = BeforeRoot;
    popHandler();
    return true;
  case InNetSides:
  case InSpawnable:
    state_ = InRoot;
    // A later object under a key this reader does not take is not this section again.
    key_ = NoKey;
    return true;
  default:
    return true;
  }
}

bool StateBuilder::subHandlerFinished(z2d::utils::JsonHandler* child)
{
  if (child == &entityFactory_ && state_ == InEntities)
  {
    finishEntity();
  }
  else if (child == &entityFactory_ && state_ == InSpawnable)
  {
    finishSpawnable();
  }
  return true;
}

void StateBuilder::finishEntity()
{
  uint32_t id = entityId_;
  bool created = true;
  if (automaticId_)
  {
    id = entityManager_.createEntity();
    created = id != NO_ENTITY;
  }
  else
  {
    created = entityManager_.createEntityWithId(id, liveState_ ? SavedEntity : ScenarioEntity);
  }
  if (!created)
  {
    logger_log(LOG_LEVEL_WARNING, "Could not create entity %u", id);
    fail();
  }
  entityFactory_.setDraftEntity(nullptr);
  if (world_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No World after parsing entity for live state.");
    // An entity before the map cannot be placed; the state is not one this game can load.
    fail();
    draft_.clear();
    return;
  }
  if (!created)
  {
    draft_.clear();
    return;
  }
  // A copy: loading the blueprint reads its file through the same entity factory.
  const std::string blueprintName = entityFactory_.blueprintName();
  if (!blueprintName.empty())
  {
    const components::Blueprint* blueprint = blueprints_.getBlueprint(blueprintName, true);
    if (blueprint != nullptr)
    {
      // The blueprint's components by type, gathered in one pass over its few instead of a look-up
      // for every type; they are still copied in type order.
      std::array<const components::Component*, components::COUNT> originals{};
      for (const auto& [type, original] : blueprint->components())
      {
        if (type < components::COUNT)
        {
          originals[type] = original.get();
        }
      }
      for (uint32_t t = 0; t < components::COUNT; ++t)
      {
        const auto type = static_cast<components::ComponentType>(t);
        const components::Component* original = originals[t];
        if (draft_[type] == nullptr && original != nullptr)
        {
          draft_[type] = original->clone();
        }
      }
      entityManager_.setBlueprint(id, blueprint);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "StateBuilder: Needed a blueprint called '%s'", blueprintName.c_str());
      if (missingBlueprint_.empty())
      {
        missingBlueprint_ = blueprintName;
      }
      // A unit without its blueprint is not the unit the state describes.
      fail();
    }
  }
  entityManager_.addComponents(draft_, id);
  draft_.clear();
  auto* side = static_cast<components::SideComponent*>(entityManager_.getComponent(id, components::Side));
  const auto hexCount = static_cast<size_t>(world_->hexCount());
  if (side != nullptr && side->visibleHexes.size() != hexCount)
  {
    side->visibleHexes.assign(hexCount, false);
  }
}

void StateBuilder::finishSpawnable()
{
  entityFactory_.setDraftEntity(nullptr);
  if (spawnableKey_.empty())
  {
    draft_.clear();
    return;
  }
  const std::string parentName = entityFactory_.blueprintName();
  if (!parentName.empty() && blueprints_.getBlueprint(parentName, false) == nullptr &&
      spawnables_.find(parentName) == nullptr)
  {
    // The manager names the missing blueprint; a template without its parent is not the one saved.
    fail();
  }
  if (!spawnables_.registerFromDraft(spawnableKey_, draft_, parentName, blueprints_))
  {
    fail();
  }
  spawnableKey_.clear();
  draft_.clear();
}

void StateBuilder::postLoad()
{
  // Nothing can be played, or even placed, without the map.
  if (world_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "StateBuilder: the state names no world");
    fail();
    return;
  }
  if (!liveState_)
  {
    applyStartSetup();
  }
  // Whether read from the state or handed over with the online game's players, the id becomes the
  // name of a file.
  if (!isSafeInstanceId(netInstanceId_))
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid netInstanceID '%s'", netInstanceId_.c_str());
    fail();
    return;
  }
  spawner_.spawnAllChildLinks(liveState_ ? SavedEntity : ScenarioEntity, world_.get());
  for (uint32_t t = 0; t < components::COUNT; ++t)
  {
    const auto type = static_cast<components::ComponentType>(t);
    if (!entityFactory_.validateType(entityManager_, type))
    {
      logger_log(LOG_LEVEL_WARNING, "Component type %s failed post-load validation",
                 components::componentTypeName(type));
      fail();
      break;
    }
  }
  // A side with a network player is played by that player, never by this machine's computer: left to
  // the computer, its orders would part this machine's battle from the player's, and this machine's own
  // side would be taken for the other one.
  for (const auto& entry : netSides_)
  {
    aiSides_.erase(entry.first);
  }
  if (!succeeded_)
  {
    return;
  }
  const auto& counters = entityManager_.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return;
  }
  auto& counter = static_cast<components::TurnCounterComponent&>(*counters.begin()->second);
  if (world_ != nullptr && world_->isHumanFirst() && !aiSides_.empty() && counter.state == 0)
  {
    for (const auto& [id, component] : entityManager_.componentMap(components::Side))
    {
      if (aiSides_.count(id) == 0)
      {
        // The human side opens play, and the turn's order starts from it: the copy the set-up hands
        // play back to follows, or the side the file names would move first after the set-up.
        counter.phasingSide = id;
        counter.firstSide = id;
        break;
      }
    }
  }
  counter.disableLossSmoothing = startSetup_.disableLossSmoothing;
}

void StateBuilder::applyStartSetup()
{
  if (armySession_ != nullptr)
  {
    armySession_->applyArmyChoices(startSetup_);
  }
  for (const auto& [side, difficulty] : startSetup_.aiDifficulties)
  {
    if (startSetup_.aiSides.count(side) != 0)
    {
      aiSides_[side] = difficulty;
    }
    else
    {
      aiSides_.erase(side);
    }
    if (auto* record =
            static_cast<components::SideComponent*>(entityManager_.getComponent(side, components::Side)))
    {
      record->aiDifficulty = difficulty;
    }
  }
  if (!startSetup_.aiDifficulties.empty())
  {
    for (auto it = aiSides_.begin(); it != aiSides_.end();)
    {
      it = startSetup_.aiDifficulties.count(it->first) == 0 ? aiSides_.erase(it) : std::next(it);
    }
  }
  // Network players come with the online game's player list; a local start has none.
  netSides_.clear();
  netInstanceId_.clear();
  if (startSetup_.players != nullptr)
  {
    for (const uint32_t side : startSetup_.players->sideIndexes())
    {
      netSides_[side] = startSetup_.players->userNameOfSide(side);
    }
    netInstanceId_ = startSetup_.players->identifier();
  }
}

} // namespace state
