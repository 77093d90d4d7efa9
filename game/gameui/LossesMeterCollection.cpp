/*
 * Creates a meter for each entity with a side component and feeds it with victory point losses.
 * The constructor fixes the number, kind and colour of the meters and subscribes to the events,
 * but values appear only once setPossibleOrders() has named the player's side. From then on
 * refresh() reads the sides anew, lets shownSide() pick one for each meter and passes on its lost
 * fraction and limit.
 */
#include "game/gameui/LossesMeterCollection.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/widgets/Layout.h"
#include "game/components/SideComponent.h"
#include "game/gameui/LossesMeterCurved.h"
#include "game/gameui/LossesMeterStraight.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

#include <cfloat>

namespace gameui
{

namespace
{

// The editor's custom text of the layout chooses the meters' direction: 0 when it names a
// "direction" and holds a "1" anywhere, else 1.
int meterDirectionOf(const engine::ui::Layout& parent)
{
  const auto* data = dynamic_cast<const editor::ComExtensionData*>(parent.findComponent("ComExtensionData"));
  if (data == nullptr)
  {
    return 1;
  }
  const std::string& text = data->readCustomProperty();
  // The two searches are independent: "direction=1" and "direction=10" both give 0, "direction=2"
  // gives 1.
  return text.find("direction") != std::string::npos && text.find('1') != std::string::npos ? 0 : 1;
}

} // namespace

LossesMeterCollection::LossesMeterCollection(engine::ui::Layout& parent, state::EntityManager& entities,
                                             scripting::EventManager& events, const art::Frames& frames,
                                             const staticmodel::Mod& mod, logic::EntityInfo& entityInfo)
    : entities_(entities), events_(events), entityInfo_(entityInfo), direction_(meterDirectionOf(parent))
{
  const bool curved = parent.readName() == "lossesMetersCurved";
  const std::vector<uint32_t> ids = sides();
  const engine::Vector2F& offset = mod.lossesMetersOffset();
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    const int index = static_cast<int>(i);
    std::unique_ptr<LossesMeter> meter;
    if (curved)
    {
      meter = std::make_unique<LossesMeterCurved>(frames, parent, index, direction_, i == 0, mod, offset.x,
                                                  offset.y);
    }
    else
    {
      meter = std::make_unique<LossesMeterStraight>(frames, parent, index, direction_, offset.x, offset.y);
    }
    // Blue for meter 0 and red for the rest, in step with shownSide(), which gives meter 0 the
    // player's side.
    meter->setColour(i == 0 ? engine::ByteRGB(0, 0, 255) : engine::ByteRGB(255, 0, 0));
    const auto* side =
        static_cast<const components::SideComponent*>(entities_.getComponent(ids[i], components::Side));
    if (side != nullptr && side->sideSpec != nullptr)
    {
      meter->setSideSpec(side->sideSpec);
    }
    meters_.push_back(std::move(meter));
  }
  // Both callbacks capture this, so they must not outlive the object; the destructor removes them
  // under the same key.
  events_.subscribeUU(scripting::events::EntityDestroyed, this, [this](uint32_t, uint32_t) { refresh(); });
  events_.subscribe(scripting::events::ActionCompleted, this, [this] { refresh(); });
}

LossesMeterCollection::~LossesMeterCollection()
{
  events_.unsubscribe(scripting::events::EntityDestroyed, this);
  events_.unsubscribe(scripting::events::ActionCompleted, this);
}

std::vector<uint32_t> LossesMeterCollection::sides() const
{
  std::vector<uint32_t> ids;
  for (const auto& entry : entities_.componentMap(components::Side))
  {
    ids.push_back(entry.first);
  }
  // shownSide() takes the last side that is not the player's, so the order must be ascending
  // whatever order the component map has.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The signed 64-bit result leaves room for -1 beside every 32-bit id. With sides 3 and 7 and own
// 7, meter 0 shows 7 and meter 1 shows 3. With sides 1, 2 and 3 and own 2, meters 1 and 2 both
// show 3.
int64_t LossesMeterCollection::shownSide(const std::vector<uint32_t>& sides, uint32_t own, std::size_t meter)
{
  if (meter == 0)
  {
    return own;
  }
  int64_t shown = -1;
  for (const uint32_t side : sides)
  {
    if (side != own)
    {
      shown = side;
    }
  }
  return shown;
}

void LossesMeterCollection::setPossibleOrders(orders::PossibleOrders* orders)
{
  if (orders == nullptr)
  {
    return;
  }
  // Only the pointer is kept, and every later refresh() reads the side through it, so the orders
  // must stay alive that long.
  possibleOrders_ = orders;
  refresh();
}

void LossesMeterCollection::refresh()
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  const std::vector<uint32_t> ids = sides();
  const uint32_t own = possibleOrders_->side();
  for (std::size_t i = 0; i < meters_.size(); ++i)
  {
    const int64_t shown = shownSide(ids, own, i);
    const auto* side = shown < 0 ? nullptr
                                 : static_cast<const components::SideComponent*>(entities_.getComponent(
                                       static_cast<uint32_t>(shown), components::Side));
    // A meter without a side to show gets 0 for both values.
    float lost = 0.0f;
    float threshold = 0.0f;
    if (side != nullptr)
    {
      // Spawned units enlarge the total: with 80 initial and 20 spawned points, 25 lost points
      // give 0.25. A side with no points at all counts as wholly lost, which also avoids dividing
      // by zero.
      const auto total = static_cast<float>(side->initialUnitVictoryPoints + side->spawnedUnitVictoryPoints);
      lost =
          total > FLT_EPSILON ? entityInfo_.lossesVictoryPoints(static_cast<uint32_t>(shown)) / total : 1.0f;
      threshold = side->lossesLimitLine;
    }
    meters_[i]->update(lost, threshold);
  }
}

} // namespace gameui
