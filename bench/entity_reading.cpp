// Reading the entity objects of a saved state through the entity factory and the real component
// factories of the sample mod: a state holds thousands of them, so this is most of a game's load.
// Two shapes of the same army are read: as a save writes it (the blueprint's name plus the
// components that differ from it: position, facing, sometimes hit points) and with every component
// written out (an entity whose components all differ, or one read without a blueprint to lean on).
#include "SampleMod.h"

#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/utils/DataSource.h"
#include "game/utils/NestedJsonReader.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

namespace
{

using namespace components;

enum class Shape
{
  Saved,
  Whole
};

// The "entities" array of a state (id, object, id, object, ...): each object is routed through the
// entity factory into one draft, whose components are then dropped as if the store had taken them.
class EntityArrayReader : public z2d::utils::JsonHandler
{
public:
  explicit EntityArrayReader(state::EntityFactory& entities) : entities_(entities) {}

  void reset()
  {
    inArray_ = false;
    reading_ = false;
    entityCount = 0;
    componentCount = 0;
  }

  bool StartArray() override
  {
    if (inArray_)
    {
      return JsonHandler::StartArray();
    }
    inArray_ = true;
    return true;
  }
  bool Uint(uint32_t id) override
  {
    if (!inArray_ || reading_)
    {
      return JsonHandler::Uint(id);
    }
    reading_ = true;
    entities_.setDraftEntity(&draft_);
    pushSubHandler(&entities_);
    return true;
  }
  bool subHandlerFinished(z2d::utils::JsonHandler* child) override
  {
    if (child != &entities_)
    {
      return true;
    }
    entities_.setDraftEntity(nullptr);
    for (uint32_t t = 0; t < COUNT; ++t)
    {
      componentCount += draft_[static_cast<ComponentType>(t)] != nullptr ? 1 : 0;
    }
    draft_.clear();
    reading_ = false;
    ++entityCount;
    return true;
  }
  bool EndArray(uint32_t) override
  {
    inArray_ = false;
    popHandler();
    return true;
  }
  std::string name() override { return "EntityArrayReader"; }
  void abandon() override
  {
    entities_.setDraftEntity(nullptr);
    draft_.clear();
  }

  int64_t entityCount = 0;
  int64_t componentCount = 0;

private:
  state::EntityFactory& entities_;
  ComponentSlots draft_;
  bool inArray_ = false;
  bool reading_ = false;
};

// An army of `count` units drawn in turn from the sample's unit blueprints, scattered over a map of
// about the sample's size, facing every way, a third of them with a hit point lost; written by the
// component factories themselves, so the text is exactly what they read.
std::string armyText(bench::SampleMod& sample, int64_t count, Shape shape)
{
  bench::Scatter scatter(7);
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
  for (int64_t i = 0; i < count; ++i)
  {
    const Blueprint& blueprint = *sample.units[static_cast<std::size_t>(i) % sample.units.size()];
    ComponentSlots draft;
    draft.fillFromBlueprint(blueprint);
    auto position = std::make_unique<PositionComponent>();
    position->position = {scatter.between(0.0f, 35.0f), scatter.between(0.0f, 26.0f), 0.0f};
    draft[Position] = std::move(position);
    auto facing = std::make_unique<FacingComponent>();
    facing->direction = gamerules::vectorFromFacing(static_cast<int32_t>(scatter.below(6)));
    draft[Facing] = std::move(facing);
    if (i % 3 == 0 && draft[HitPoints] != nullptr)
    {
      auto& hitPoints = static_cast<HitPointsComponent&>(*draft[HitPoints]);
      hitPoints.current = hitPoints.current > 1 ? hitPoints.current - 1 : hitPoints.current;
    }

    writer.Uint(static_cast<uint32_t>(100 + i));
    writer.StartObject();
    writer.Key("blueprint");
    writer.String(blueprint.name().c_str(), static_cast<rapidjson::SizeType>(blueprint.name().size()));
    for (uint32_t t = 0; t < COUNT; ++t)
    {
      const auto type = static_cast<ComponentType>(t);
      const Component* component = draft[type].get();
      if (component == nullptr)
      {
        continue;
      }
      const Component* original = blueprint.component(type);
      if (shape == Shape::Saved && original != nullptr && component->equals(*original))
      {
        continue;
      }
      writer.Key(factoryCodeOf(type));
      sample.factories.entityFactory.writeComponent(*component, writer);
    }
    writer.EndObject();
  }
  writer.EndArray();
  return buffer.GetString();
}

void readEntities(benchmark::State& state, Shape shape)
{
  bench::SampleMod& sample = bench::SampleMod::shared();
  if (!sample.ready())
  {
    state.SkipWithError("the sample mod or its blueprints did not load");
    return;
  }
  const int64_t count = state.range(0);
  const std::string text = armyText(sample, count, shape);
  EntityArrayReader entities(sample.factories.entityFactory);

  for (auto _ : state)
  {
    entities.reset();
    z2d::utils::NestedJsonReader reader;
    if (!reader.read(z2d::utils::DataSource(text.c_str(), "entities"), &entities) ||
        entities.entityCount != count)
    {
      state.SkipWithError(("the generated entities did not read back: " + reader.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(entities.componentCount);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["components/entity"] =
      static_cast<double>(entities.componentCount) / static_cast<double>(count > 0 ? count : 1);
}

BENCHMARK_CAPTURE(readEntities, saved, Shape::Saved)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readEntities, whole, Shape::Whole)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace
