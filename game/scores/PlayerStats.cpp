/*
 * Keeps two tallies from the destruction events: kills per blueprint name, which are read from and
 * written to JSON, and an unbroken run of kills, which starts at 0 with each object. The
 * constructor takes the saved counts before it subscribes, and the destructor unsubscribes. For
 * each event the handler compares the sides of victim and attacker, raises or resets the tallies,
 * and passes raised values to the achievement manager at once.
 */
#include "game/scores/PlayerStats.h"

#include "game/components/AllegianceComponent.h"
#include "game/core/log/Logger.h"
#include "game/orders/PlayerManager.h"
#include "game/scores/AchievementManager.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/AchievementDefinitions.h"
#include "game/utils/Strings.h"

#include <rapidjson/document.h>

#include <climits>
#include <string>
#include <string_view>

namespace scores
{

namespace
{

// The suffix of a unit's form that carries a general.
constexpr std::string_view LEADER_FORM = "-leader";

const components::AllegianceComponent* statsAllegianceOf(const state::EntityManager& store, uint32_t id)
{
  return static_cast<const components::AllegianceComponent*>(store.getComponent(id, components::Allegiance));
}

} // namespace

PlayerStats::PlayerStats(const staticmodel::AchievementDefinitions& definitions,
                         const state::EntityManager& store, const core::PlayerManager& players,
                         scripting::EventManager& events, const rapidjson::Value* stats,
                         AchievementManager& achievements)
    : definitions_(definitions), store_(store), players_(players), events_(events),
      achievements_(achievements)
{
  unitsDestroyed_.max_load_factor(1.0f);
  // The check comes first because GetObject and GetInt require a value of the right type. A
  // malformed object therefore contributes nothing, rather than some of its counts.
  if (stats != nullptr && statsProblem(*stats).empty())
  {
    const auto counts = stats->FindMember("aiUnitsDestroyed");
    if (counts != stats->MemberEnd())
    {
      for (const auto& member : counts->value.GetObject())
      {
        // A name met twice keeps its first count.
        unitsDestroyed_.emplace(std::string(member.name.GetString(), member.name.GetStringLength()),
                                member.value.GetInt());
      }
    }
  }
  // The callback captures this, so the subscription must end before the object does; the same
  // pointer is the key by which the destructor removes it.
  events_.subscribeUU(scripting::events::EntityWillBeDestroyed, this,
                      [this](uint32_t entity, uint32_t attacker)
                      { entityWillBeDestroyed(entity, attacker); });
}

PlayerStats::~PlayerStats()
{
  events_.unsubscribe(scripting::events::EntityWillBeDestroyed, this);
}

std::string PlayerStats::statsProblem(const rapidjson::Value& stats)
{
  if (!stats.IsObject())
  {
    return "'stats' is not an object";
  }
  const auto counts = stats.FindMember("aiUnitsDestroyed");
  if (counts == stats.MemberEnd())
  {
    return std::string();
  }
  if (!counts->value.IsObject())
  {
    return "'stats.aiUnitsDestroyed' is not an object";
  }
  for (const auto& member : counts->value.GetObject())
  {
    // IsInt is strict: a count written as 3.0 is held as a double and 2147483648 is too large, so
    // either one rejects the whole object.
    if (!member.value.IsInt())
    {
      return "'stats.aiUnitsDestroyed' has a count that is not a 32-bit integer";
    }
  }
  return std::string();
}

void PlayerStats::write(JsonWriter& writer) const
{
  writer.StartObject();
  writer.Key("aiUnitsDestroyed");
  writer.StartObject();
  for (const auto& [name, count] : unitsDestroyed_)
  {
    // The explicit length keeps a name with an embedded null character whole, as the constructor
    // does when reading.
    writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Int(count);
  }
  writer.EndObject();
  writer.EndObject();
}

int32_t PlayerStats::unitsDestroyed(const std::string& blueprintName) const
{
  const auto found = unitsDestroyed_.find(blueprintName);
  return found == unitsDestroyed_.end() ? 0 : found->second;
}

void PlayerStats::entityWillBeDestroyed(uint32_t entity, uint32_t attacker)
{
  const components::AllegianceComponent* victim = statsAllegianceOf(store_, entity);
  const components::AllegianceComponent* killer = statsAllegianceOf(store_, attacker);
  // An event in which either entity has no allegiance changes neither tally.
  if (victim == nullptr || killer == nullptr)
  {
    return;
  }
  const uint32_t local = players_.localSide();
  if (killer->side == local)
  {
    // Destroying a unit of the own side, or of another side that the computer does not run, leaves
    // both the counts and the streak as they are.
    if (victim->side == local || !players_.isAISide(victim->side))
    {
      return;
    }
    const components::Blueprint* recorded = store_.blueprintOf(entity);
    const components::Blueprint* named = recorded == nullptr ? nullptr : recorded->namedAncestor();
    if (named != nullptr)
    {
      // A battalion that carries a general is the same battalion: its form with him is counted as it.
      const std::string& form = named->name();
      // The suffix has seven characters, so a form named "archers-leader" is counted as "archers".
      const std::string name =
          z2d::utils::endsWith(form, LEADER_FORM) ? form.substr(0, form.size() - LEADER_FORM.size()) : form;
      for (const staticmodel::UnitsDestroyedAchievement& entry : definitions_.unitsDestroyedAchievements())
      {
        // A kill is counted by name only if an achievement is defined for that name. The break
        // below keeps a second entry with the same name from counting one kill twice.
        if (entry.blueprintName() != name)
        {
          continue;
        }
        int32_t& count = unitsDestroyed_.try_emplace(name, 0).first->second;
        // Stops at the largest count rather than wrapping round.
        count = count == INT32_MAX ? count : count + 1;
        logger_log(LOG_LEVEL_INFO, "PlayerStats: %d %s have been destroyed.", count, name.c_str());
        achievements_.checkUnitsDestroyed(name, count);
        break;
      }
    }
    // Reached for each computer unit the local side destroys, even one without a named blueprint
    // or a matching achievement.
    streak_ = streak_ == INT32_MAX ? streak_ : streak_ + 1;
    logger_log(LOG_LEVEL_INFO, "%d AI units have been destroyed with no loss", streak_);
    achievements_.checkDestroyedNoLoss(streak_);
  }
  else if (victim->side == local && players_.isAISide(killer->side))
  {
    streak_ = 0;
  }
}

} // namespace scores
