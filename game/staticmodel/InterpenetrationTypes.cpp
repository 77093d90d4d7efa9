/*
 * Turns a JSON object of named types into a list where a type's position is its index, and answers
 * how one type treats another. The list's constructor goes over the object twice: the first pass
 * numbers the names, the second resolves the names inside a type's lists to those numbers, so a
 * type may name itself or one that comes later. Relations and move costs end up as vectors indexed
 * by the other type's number. Structural errors throw, while unknown names are logged and skipped.
 */
#include "game/staticmodel/InterpenetrationTypes.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

#include <stdexcept>
#include <utility>

namespace staticmodel
{

InterpenetrationType::InterpenetrationType(std::vector<InterpenetrationRelation> relations,
                                           std::vector<float> moveCosts, std::size_t index,
                                           std::string morphIcon, std::string description)
    : relations_(std::move(relations)), moveCosts_(std::move(moveCosts)), index_(index),
      morphIcon_(std::move(morphIcon)), description_(std::move(description))
{
}

// The relation is one-way: it holds what this type's own lists say, so A's relation to B can
// differ from B's to A.
InterpenetrationRelation InterpenetrationType::relationTo(std::size_t otherIndex) const
{
  return otherIndex < relations_.size() ? relations_[otherIndex] : InterpenetrationRelation::none;
}

// If this type lists the mover under "moving", relationTo gives 2, which reads as EnterAndStop.
gamerules::StepResult InterpenetrationType::stepResultFor(std::size_t moverIndex) const
{
  // The relation values were chosen to be the step results they read as.
  return static_cast<gamerules::StepResult>(relationTo(moverIndex));
}

float InterpenetrationType::moveCostFor(std::size_t otherIndex) const
{
  return otherIndex < moveCosts_.size() ? moveCosts_[otherIndex] : 0.0f;
}

namespace
{

using NameIndex = std::unordered_map<std::string, std::size_t>;

void logUnrecognised(const rapidjson::Value& name)
{
  logger_log(LOG_LEVEL_WARNING, "Interpenetration types list: Unrecognised value '%s'",
             name.IsString() ? name.GetString() : "(not a string)");
}

// Sets the relation of every type that the array names.
void applyRelationList(const rapidjson::Value& list, InterpenetrationRelation relation,
                       const NameIndex& indices, std::vector<InterpenetrationRelation>& relations)
{
  for (const auto& element : list.GetArray())
  {
    // An element that is no string takes the same path as an unknown name, so one bad element does
    // not stop the rest of the list.
    const auto found = element.IsString() ? indices.find(element.GetString()) : indices.end();
    if (found == indices.end())
    {
      logUnrecognised(element);
      continue;
    }
    relations[found->second] = relation;
  }
}

// The result refers into the parsed document and holds only while that lives. The caller must have
// checked that type is an object, since FindMember requires one.
const rapidjson::Value& requiredArray(const rapidjson::Value& type, const char* key)
{
  const auto member = type.FindMember(key);
  if (member == type.MemberEnd() || !member->value.IsArray())
  {
    throw std::runtime_error(std::string("Interpenetration type '") + key + "' is not an array");
  }
  return member->value;
}

std::string optionalString(const rapidjson::Value& object, const char* key)
{
  const auto member = object.FindMember(key);
  return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString() : std::string();
}

} // namespace

InterpenetrationTypeList::InterpenetrationTypeList(const rapidjson::Value& value)
{
  if (!value.IsObject())
  {
    throw std::runtime_error("Overall interpenetration type is not an object");
  }
  NameIndex indices;
  for (const auto& member : value.GetObject())
  {
    names_.emplace_back(member.name.GetString(), member.name.GetStringLength());
    // The name just added sits at size - 1, so the first name gets index 0 and the second 1.
    indices.emplace(names_.back(), names_.size() - 1);
  }

  const std::size_t count = names_.size();
  std::size_t index = 0;
  // The members come in the same order as in the first pass, which keeps index, names_[index] and
  // the entry pushed to types_ in step.
  for (const auto& member : value.GetObject())
  {
    const rapidjson::Value& type = member.value;
    if (!type.IsObject())
    {
      throw std::runtime_error("Interpenetration type is not an object");
    }
    std::vector<InterpenetrationRelation> relations(count, InterpenetrationRelation::none);
    std::vector<float> moveCosts(count, 0.0f);

    // Later lists win for a type named in several.
    applyRelationList(requiredArray(type, "moving"), InterpenetrationRelation::moving, indices, relations);
    // A name in both "moving" and "movingNoStop" ends as movingNoStop, because this call
    // overwrites the earlier value.
    applyRelationList(requiredArray(type, "movingNoStop"), InterpenetrationRelation::movingNoStop, indices,
                      relations);
    // Unlike the two lists above, this one may be absent or no array; it is then passed over
    // without a message.
    const auto cannotStop = type.FindMember("movingCannotStop");
    if (cannotStop != type.MemberEnd() && cannotStop->value.IsArray())
    {
      applyRelationList(cannotStop->value, InterpenetrationRelation::movingCannotStop, indices, relations);
    }

    const auto costs = type.FindMember("moveCosts");
    if (costs != type.MemberEnd() && costs->value.IsObject())
    {
      for (const auto& cost : costs->value.GetObject())
      {
        const auto found = indices.find(cost.name.GetString());
        if (found == indices.end())
        {
          logUnrecognised(cost.name);
          continue;
        }
        // The cost for this type stays 0 and the remaining costs are still read.
        if (!cost.value.IsNumber())
        {
          logger_log(LOG_LEVEL_WARNING, "Interpenetration type '%s': move cost of '%s' is not a number",
                     names_[index].c_str(), cost.name.GetString());
          continue;
        }
        moveCosts[found->second] = static_cast<float>(cost.value.GetDouble());
      }
    }

    types_.push_back(std::make_unique<InterpenetrationType>(std::move(relations), std::move(moveCosts), index,
                                                            optionalString(type, "morphIcon"),
                                                            optionalString(type, "description")));
    // The map only borrows the pointer. The entry is allocated on its own, so its address stays
    // the same when types_ grows.
    byName_[names_[index]] = types_.back().get();
    ++index;
  }
}

const InterpenetrationType* InterpenetrationTypeList::find(const std::string& name) const
{
  const auto found = byName_.find(name);
  return found != byName_.end() ? found->second : nullptr;
}

const std::string& InterpenetrationTypeList::nameOf(const InterpenetrationType& type) const
{
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string empty;
  // The index alone is not enough, as an entry of another list may carry the same one; the address
  // decides. The size test comes first so that types_ is not read past its end.
  return type.index() < names_.size() && types_[type.index()].get() == &type ? names_[type.index()] : empty;
}

const InterpenetrationType* InterpenetrationTypeList::at(std::size_t index) const
{
  return index < types_.size() ? types_[index].get() : nullptr;
}

} // namespace staticmodel
