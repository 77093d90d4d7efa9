// The computer player's estimate of a fire-team attack: a unit of 100 strength points whose rifle
// makes 200 attacks on a target of 5 points, so the expectation walks the binomial rows (their work
// grows with the square of the attacks). The unit carries a five-weapon fire team; the fire-team
// factor builds one estimate per other weapon. The baseline is the same estimate against a target
// strong enough that the expectation is a plain product.
#include "game/gamerules/CombatFactory.h"
#include "tests/game/gamerules/FireTeamTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr uint32_t BLUE = 100;
constexpr uint32_t RED = 200;

class FireTeamBattle
{
public:
  FireTeamBattle()
  {
    field.makeMap(14, 4);
    attacker = field.unit(field.at(1, 1), BLUE, 100);
    for (const char* name : {"rifle", "machine-gun", "anti-tank-missile", "grenade-launcher", "mortar"})
    {
      field.arm(attacker, field.weapon(name));
    }
    weak = field.unit(field.at(4, 1), RED, 5);
    strong = field.unit(field.at(4, 2), RED, 1000);
  }

  double estimate(uint32_t defender, float& secondary)
  {
    return factory.estimateRangedAttackForAI(attacker, attacker, defender, field.world->hexAt(field.at(1, 1)),
                                             *field.world, field.weapon("rifle"), 0, 0, nullptr, nullptr,
                                             nullptr, secondary, field.replay);
  }

  fireteamtest::FireTeamField field;
  gamerules::CombatFactory factory{field.bundle.mod, field.store, field.entityInfo, field.positions,
                                   field.combatInfo};
  uint32_t attacker = 0;
  uint32_t weak = 0;
  uint32_t strong = 0;
};

FireTeamBattle& battle()
{
  static const std::unique_ptr<FireTeamBattle> shared = std::make_unique<FireTeamBattle>();
  return *shared;
}

void BM_EstimateForAIBinomial(benchmark::State& state)
{
  FireTeamBattle& b = battle();
  float secondary = 0.0f;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(b.estimate(b.weak, secondary));
  }
  const gamerules::ModernCombat check = b.field.estimate(b.attacker, b.weak);
  state.counters["attacks"] = check.attacks();
}
BENCHMARK(BM_EstimateForAIBinomial);

void BM_EstimateForAIPlainProduct(benchmark::State& state)
{
  FireTeamBattle& b = battle();
  float secondary = 0.0f;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(b.estimate(b.strong, secondary));
  }
}
BENCHMARK(BM_EstimateForAIPlainProduct);

void BM_FireTeamFactorOfFiveWeapons(benchmark::State& state)
{
  FireTeamBattle& b = battle();
  const gamerules::ModernCombat rifle = b.field.estimate(b.attacker, b.weak);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(rifle.secondaryFactor(b.field.store, *b.field.world, b.field.combatInfo,
                                                   b.field.positions, b.field.bundle.mod, b.field.replay));
  }
}
BENCHMARK(BM_FireTeamFactorOfFiveWeapons);

} // namespace
