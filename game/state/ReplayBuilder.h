#pragma once
// Reads the replay section of a saved state into the replay system, one JSON event at a time. The
// state reader pushes it when the section's object starts, without that start; it pops itself at
// the section's closing brace. The pre-morph snapshot's components are read by the entity reader.

#include "game/components/ComponentSlots.h"
#include "game/utils/JsonHandler.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace components
{
class Blueprint;
class BlueprintManager;
} // namespace components
namespace systems
{
class ReplaySystem;
}

namespace state
{

class EntityFactory;

class ReplayBuilder : public z2d::utils::JsonHandler
{
public:
  ReplayBuilder(EntityFactory& entityFactory, systems::ReplaySystem& replaySystem,
                components::BlueprintManager& blueprints);
  ReplayBuilder(const ReplayBuilder&) = delete;
  ReplayBuilder& operator=(const ReplayBuilder&) = delete;

  // Ready for the next section. A section read but not applied is dropped, and the replay system
  // forgets the records a section set, but the advance offer and the die; with keepRecords (the
  // section's game was just handed over and plays on) the records stay, as the save holds them.
  void reset(bool keepRecords = false);
  // The advance offer and the die state of the section last read reach the replay system only here,
  // once the whole state has loaded: a load that fails must leave the game it would have replaced
  // (or the menu) exactly as it was, and both outlive the reader's reset.
  void applyLoaded();

  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  bool subHandlerFinished(z2d::utils::JsonHandler* child) override;
  std::string name() override { return "ReplayBuilder"; }
  void abandon() override;

private:
  enum class Pending
  {
    None,
    Lm,
    Blueprint,
    LmEntity,
    Components,
    Lr,
    Lra,
    Lrai,
    Lrd,
    Loa,
    LoaEntity,
    Hi,
    Lrwg,
    Ds,
    Mt
  };

  void takeKey(const std::string& key);
  void dropLoaded();

  EntityFactory& entityFactory_;
  systems::ReplaySystem& replaySystem_;
  components::BlueprintManager& blueprints_;
  components::ComponentSlots slots_;
  // 0 the replay object, 1 inside "lm", 2 inside "loa".
  int32_t level_ = 0;
  Pending pending_ = Pending::None;
  uint32_t snapshotEntity_ = 0;
  const components::Blueprint* snapshotBlueprint_ = nullptr;
  std::set<int32_t> hexes_;
  // What the section offers the replay system once the load has succeeded; unset when the section
  // gave none.
  std::optional<uint32_t> advanceOfferEntity_;
  std::optional<std::set<int32_t>> advanceOfferHexes_;
  std::optional<std::string> dieState_;
  // Objects and arrays that no key takes are passed over whole, so that their closing brackets do
  // not end the section's own levels.
  int32_t skipDepth_ = 0;
};

} // namespace state
