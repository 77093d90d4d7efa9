// The mod's interpenetration types (mod.json "interpenetrationtypes"): which kinds of unit or
// object may share or cross each other's hexes, and the extra cost of crossing them.
#pragma once

#include "game/gamerules/StepResult.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace staticmodel
{

// How a type treats another type; named after the lists that set it. The values are those of
// gamerules::StepResult: none = Blocked, movingNoStop = Enter, moving = EnterAndStop,
// movingCannotStop = PassThrough.
enum class InterpenetrationRelation : int32_t
{
  none = 0,
  movingNoStop = 1,
  moving = 2,
  movingCannotStop = 3,
};

class InterpenetrationType
{
public:
  InterpenetrationType(std::vector<InterpenetrationRelation> relations, std::vector<float> moveCosts,
                       std::size_t index, std::string morphIcon, std::string description);

  // One relation and one move cost per type of the list, indexed by that type's index.
  const std::vector<InterpenetrationRelation>& relations() const { return relations_; }
  const std::vector<float>& moveCosts() const { return moveCosts_; }
  std::size_t index() const { return index_; }
  const std::string& morphIcon() const { return morphIcon_; }
  const std::string& description() const { return description_; }

  // The relation towards the type of that index; none for an index outside the list.
  InterpenetrationRelation relationTo(std::size_t otherIndex) const;
  // The relation towards the mover's type read as a step result (the type's code for the mover);
  // Blocked for an index outside the list.
  gamerules::StepResult stepResultFor(std::size_t moverIndex) const;
  // The move cost towards the type of that index; 0 outside the list.
  float moveCostFor(std::size_t otherIndex) const;

private:
  std::vector<InterpenetrationRelation> relations_;
  std::vector<float> moveCosts_;
  std::size_t index_ = 0;
  std::string morphIcon_;
  std::string description_;
};

// The types in file order, each knowing its index, and found by name. Owns its entries.
class InterpenetrationTypeList
{
public:
  InterpenetrationTypeList() = default;
  // Reads the "interpenetrationtypes" value. Malformed data throws std::runtime_error carrying the
  // reason ("Overall interpenetration type is not an object", "Interpenetration type is not an
  // object", "Interpenetration type 'moving' is not an array", "... 'movingNoStop' is not an array").
  explicit InterpenetrationTypeList(const rapidjson::Value& value);
  InterpenetrationTypeList(const InterpenetrationTypeList&) = delete;
  InterpenetrationTypeList& operator=(const InterpenetrationTypeList&) = delete;

  // The entry of that name, or null.
  const InterpenetrationType* find(const std::string& name) const;
  // The name at the entry's index; empty when the entry is not of this list.
  const std::string& nameOf(const InterpenetrationType& type) const;

  std::size_t size() const { return types_.size(); }
  // The entry at an index, or null past the end.
  const InterpenetrationType* at(std::size_t index) const;
  const std::vector<std::string>& names() const { return names_; }

private:
  std::vector<std::unique_ptr<InterpenetrationType>> types_;
  std::unordered_map<std::string, const InterpenetrationType*> byName_;
  std::vector<std::string> names_;
};

} // namespace staticmodel
