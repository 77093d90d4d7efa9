#pragma once
// What the computer player's filters share: component bits, the AI side's difficulty and the
// seeded draws of weak play.

#include "game/components/ComponentType.h"
#include "game/components/SideComponent.h"
#include "game/systems/NonRuleRandom.h"

#include <memory>

#include <cstdint>

namespace state
{
class EntityManager;
}
namespace logic
{
class PositionInfo;
}

namespace ai
{

// Where the computer player's draws come from (weak play, refusals): never a rule of the game and
// never the process-wide generator. Draws lie in 1 .. 2147483646.
class DrawSource
{
public:
  virtual ~DrawSource() = default;
  virtual uint32_t next() = 0;
  virtual void seed(uint32_t value) = 0;
};

// The seeded source of a game: the same seed gives the same draws on every machine.
class SeededDraws final : public DrawSource
{
public:
  explicit SeededDraws(uint32_t seed = 1) : random_(seed) {}
  uint32_t next() override { return random_.next(); }
  void seed(uint32_t value) override { random_.seed(value); }

private:
  systems::NonRuleRandom random_;
};

// Draws that can be taken back: it counts the draws since the last seed, and rewinding reseeds the
// source and draws again up to a mark. A decision that sends no order out must leave the draws as it
// found them, or the next decision would depend on how often the player was asked, which the game's
// state does not record (a reloaded network game waits for its server before it may order).
class RewindableDraws final : public DrawSource
{
public:
  explicit RewindableDraws(std::unique_ptr<DrawSource> source) : source_(std::move(source)) {}
  uint32_t next() override
  {
    ++drawn_;
    return source_->next();
  }
  void seed(uint32_t value) override
  {
    seed_ = value;
    drawn_ = 0;
    source_->seed(value);
  }
  uint64_t mark() const { return drawn_; }
  void rewind(uint64_t mark)
  {
    if (mark == drawn_)
    {
      return;
    }
    source_->seed(seed_);
    for (drawn_ = 0; drawn_ < mark; ++drawn_)
    {
      source_->next();
    }
  }

private:
  std::unique_ptr<DrawSource> source_;
  uint32_t seed_ = 1;
  uint64_t drawn_ = 0;
};

// The Side component of the AI's side, or null.
const components::SideComponent* sideRecordOf(const state::EntityManager& store, int32_t side);

// Weak play: always at "Casual", one time in ten at "Standard" (a draw is made only there), never at
// "Hard" or without a Side component.
bool playsWeakly(const state::EntityManager& store, int32_t side, DrawSource& random);

// The largest Cover value of the entities in the hex for the unit: hard cover for an armoured unit,
// soft cover otherwise; 0 without any.
int32_t coverValueOf(const state::EntityManager& store, logic::PositionInfo& positions, int32_t hexIndex,
                     bool armoured);

// The unit has a TankDefence component whose armoured flag is set.
bool isArmoured(const state::EntityManager& store, uint32_t unit);

} // namespace ai
