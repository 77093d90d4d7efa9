// The battle screen's map markers: the facing view, the selection ring, the path arrows, the
// loss-expectation markers and the off-screen arrow, made, fed and advanced with the screen.

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/FacingArc.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/AreaOutline.h" // area outline
#include "game/gameui/LossExpectationMarkers.h"
#include "game/gameui/OffScreenUnitArrow.h"
#include "game/gameui/PathArrow.h"
#include "game/gameui/SelectionRing.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/mapview/HexHighlight.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace gameui
{

// Builds the markers drawn over the battle map and keeps them in step with the orders the player
// can give. The facing view is made first, on its own, because attaching and hovering use it
// without a check; the other markers are made when a battle is attached and survive a detach,
// which only hides them and takes away the world and lister they were given. Pointer movement and
// the table of target orders, targetOrders_, drive the path arrow and the loss markers, while a
// facing preview recolours the hexes. The off-screen arrow also needs the overlay's layout, from
// which its free part of the window is worked out.
void InGameUI::prepareMapMarkers()
{
  Screen& s = *screen_;
  facingView_ =
      std::make_unique<FacingView>(s.entities, s.mapFrames, s.highlightLayer, s.fogLayer, s.mod, s.commands);
  facingView_->setInGameUI(this);
}

// Adds to the caller's set, so a sheet named by several markers is kept once. It reads no marker
// object, which lets it run before any of them has been made.
void InGameUI::collectMapMarkerSheets(std::set<std::string>& sheets) const
{
  FacingView::addSpriteSheets(sheets);
  SelectionRing::addSpriteSheets(sheets);
  LossExpectationMarkers::addSpriteSheets(sheets);
  // The path arrows' pieces and the off-screen arrow are masks on the highlights' page.
  sheets.insert("core-ingame-alpha.plist");
}

// Can run once per battle: each marker is made only if it is still missing, then handed the
// current world or lister, since those it held from an earlier battle were taken away on detach.
// The path arrow needs both of its layers and the loss markers need theirs; without them the
// marker stays null, which is why the other methods test for it.
void InGameUI::attachMapMarkers()
{
  Screen& s = *screen_;
  // Made at the first attachment, once the first battle's sheets are loaded, and kept for the next.
  if (!selectionRing_)
  {
    selectionRing_ = std::make_unique<SelectionRing>(s.mod, s.entities, s.highlightLayer, possibleOrders_,
                                                     &pulse_, s.mapFrames);
  }
  selectionRing_->setPossibleOrders(possibleOrders_);
  if (!pathArrow_ && s.pathArrowLayer != nullptr && s.pathArrowTopLayer != nullptr)
  {
    pathArrow_ =
        std::make_unique<PathArrow>(s.mod, *s.pathArrowLayer, *s.pathArrowTopLayer, s.mapFrames, s.shaders);
  }
  if (!lossMarkers_ && s.lossMarkerLayer != nullptr)
  {
    lossMarkers_ =
        std::make_unique<LossExpectationMarkers>(s.mod, s.entities, *s.lossMarkerLayer, s.mapFrames,
                                                 s.combatInfo, s.positions, s.entityInfo, s.replay);
  }
  if (lossMarkers_)
  {
    lossMarkers_->setWorld(world_);
  }
  if (!offScreenArrow_)
  {
    offScreenArrow_ =
        std::make_unique<OffScreenUnitArrow>(s.mod, s.entities, s.camera, pulse_, s.mapFrames, s.fogLayer,
                                             s.shaders, s.players, s.entityInfo, s.combatInfo);
  }
  offScreenArrow_->setWorld(world_);
  facingView_->setPossibleOrders(possibleOrders_);
}

// Starts from the whole visible window and pulls each edge in past the bars and left-hand panels
// that show, then passes the rest on as fractions of the window. Nothing is passed while the
// window has no size, which also keeps the divisions below from dividing by zero.
void InGameUI::layOutOffScreenArrow(engine::Node* root)
{
  if (!offScreenArrow_ || root == nullptr)
  {
    return;
  }
  const engine::Director* director = engine::Director::singleton();
  const engine::Vector2F origin = director->readVisibleOrigin();
  const engine::Extent2F size = director->readVisibleSize();
  if (size.width <= 0.0f || size.height <= 0.0f)
  {
    return;
  }
  // A shown node's box in window points.
  const auto box = [](const engine::Node* node, engine::Vector2F& low, engine::Vector2F& high)
  {
    // A node can be visible itself while a parent is hidden, so the whole chain up to the root has
    // to show before the box counts.
    for (const engine::Node* up = node; up != nullptr; up = up->readParent())
    {
      if (!up->readVisibility())
      {
        return false;
      }
    }
    const engine::Extent2F extent = node->readContentExtent();
    const engine::Vector2F a = node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
    const engine::Vector2F b = node->mapLocalToWorld(engine::Vector2F(extent.width, extent.height));
    // The two mapped corners are sorted, so low and high hold even if a transform on the way up
    // mirrors the node.
    low = engine::Vector2F(std::min(a.x, b.x), std::min(a.y, b.y));
    high = engine::Vector2F(std::max(a.x, b.x), std::max(a.y, b.y));
    return extent.width > 0.0f && extent.height > 0.0f;
  };
  float left = origin.x;
  float bottom = origin.y;
  float right = origin.x + size.width;
  float top = origin.y + size.height;
  engine::Vector2F low;
  engine::Vector2F high;
  // The bars run across the window at its top and bottom; the event log and the terrain panel below it
  // stand at its left edge.
  if (const engine::Node* bar = menuui::findTextByName(root, "topBar"); bar != nullptr && box(bar, low, high))
  {
    // The y axis points up: the top bar limits the area with its lower edge, the bottom bar with
    // its upper edge.
    top = std::min(top, low.y);
  }
  if (const engine::Node* bar = menuui::findTextByName(root, "bottomBar"); bar != nullptr && box(bar, low, high))
  {
    bottom = std::max(bottom, high.y);
  }
  for (const char* name : {"panelEventLog", "panelTerrain"})
  {
    // A panel counts only if it begins in the left third of the window. In a window 1200 wide with
    // its origin at 0, one starting at 390 moves the left edge and one starting at 400 does not.
    if (const engine::Node* panel = menuui::findTextByName(root, name);
        panel != nullptr && box(panel, low, high) && low.x < origin.x + size.width / 3.0f)
    {
      left = std::max(left, high.x);
    }
  }
  OffScreenUnitArrow::ClearArea area;
  // With the origin at 0, a window 1200 wide and a panel ending at 300, left becomes 0.25; with
  // nothing in the way the area is 0 to 1 on both axes.
  area.left = (left - origin.x) / size.width;
  area.right = (right - origin.x) / size.width;
  area.bottom = (bottom - origin.y) / size.height;
  area.top = (top - origin.y) / size.height;
  offScreenArrow_->setClearArea(area);
}

// The marker objects stay alive for the next attachment, so each must let go of what belongs to
// this battle or window: the lister, the world and the window's buttons.
void InGameUI::detachMapMarkers()
{
  if (selectionRing_)
  {
    selectionRing_->hide();
    selectionRing_->clearPossibleOrders();
  }
  if (pathArrow_)
  {
    pathArrow_->clear();
  }
  if (lossMarkers_)
  {
    lossMarkers_->hideAll();
    lossMarkers_->clearWorld();
  }
  if (offScreenArrow_)
  {
    offScreenArrow_->clearWorld();
    // Updated once more after the world is gone, so that the arrow takes in the change now and not
    // at the next frame's update.
    offScreenArrow_->update();
  }
  if (facingView_)
  {
    facingView_->setPossibleOrders(nullptr);
    facingView_->hideControls();
    facingView_->unbindWindowButtons();
  }
}

// Run at the start of a turn, when the lister may have become another side's or null. The ring and
// the loss markers are hidden because they were shown for the earlier selection.
void InGameUI::mapMarkersFollowLister()
{
  if (selectionRing_)
  {
    selectionRing_->hide();
    selectionRing_->setPossibleOrders(possibleOrders_);
  }
  if (lossMarkers_)
  {
    lossMarkers_->hideAll();
  }
  if (facingView_)
  {
    facingView_->setPossibleOrders(possibleOrders_);
  }
}

void InGameUI::updateMapMarkers(float dt)
{
  if (selectionRing_)
  {
    selectionRing_->update(dt);
  }
  if (pathArrow_)
  {
    pathArrow_->update();
  }
  if (offScreenArrow_)
  {
    offScreenArrow_->update();
  }
}

void InGameUI::hoverMap(const engine::Vector2F& point)
{
  if (!screen_)
  {
    return;
  }
  const engine::Extent2F& size = screen_->mod.hexSize();
  // Written as negated comparisons so that a size that is not a number is turned away along with
  // zero and negative ones, before it is used as a divisor.
  if (!(size.width > 0.0f) || !(size.height > 0.0f))
  {
    return;
  }
  // From here on the point is measured in hex sizes: with hexes 100 by 80, the point (250, 120)
  // becomes (2.5, 1.5). The facing view and the hex lookup both take it in this form.
  const engine::Vector2F inMap(point.x / size.width, point.y / size.height);
  facingView_->touchMoved(inMap);
  // While the unit is being turned the pointer chooses a facing, not a destination.
  const staticmodel::Hex* hex =
      world_ != nullptr && !facingView_->isDragging() ? world_->hexAtPoint(inMap) : nullptr;
  showMovePath(hex != nullptr ? hex->getIndex() : -1);
}

void InGameUI::leaveMap()
{
  if (screen_)
  {
    showMovePath(-1);
  }
}

// Shows the route only for a hex that has a move order in targetOrders_; -1 stands for no hex.
// Every way out before the end clears the arrow, so a route from an earlier hover never lingers.
void InGameUI::showMovePath(int32_t hex)
{
  if (!pathArrow_)
  {
    return;
  }
  Screen& s = *screen_;
  const auto [from, to] = targetOrders_.equal_range(hex);
  const orders::MoveOrder* move = nullptr;
  for (auto it = from; it != to && move == nullptr; ++it)
  {
    // The type test is what makes the static cast valid. Several orders may share a hex, and the
    // first move among them is taken.
    if (it->second->order->type() == orders::Move)
    {
      move = static_cast<const orders::MoveOrder*>(it->second->order.get());
    }
  }
  const uint32_t unit = move != nullptr ? move->entity() : kNoUnit;
  const staticmodel::Hex* start = unit != kNoUnit ? s.positions.hexOfEntity(unit) : nullptr;
  if (move == nullptr || start == nullptr || s.moveInfo == nullptr || world_ == nullptr)
  {
    pathArrow_->clear();
    return;
  }
  // The route the unit's move would follow: the path search of its moves, as the move listing ran it.
  const auto* allegiance =
      logic::componentOf<const components::AllegianceComponent>(s.entities, unit, components::Allegiance);
  gamerules::EnemyDistanceMap distances(s.entities, *world_,
                                        static_cast<int32_t>(allegiance != nullptr ? allegiance->side : 0));
  const std::shared_ptr<gamerules::HexPathSearch> search = orders::MoveOrder::makeMoveSearch(
      unit, s.entities, *world_, s.entityInfo, *s.moveInfo, s.mod, distances);
  if (search == nullptr)
  {
    pathArrow_->clear();
    return;
  }
  // The search's settings have to be in place before reachablePaths runs, as the paths are worked
  // out in that call. The search is made afresh on each call, so the route follows the unit's
  // present hex and allowance.
  search->allowance = s.moveInfo->movementAllowance(unit);
  search->purpose = 0;
  search->fog = true;
  const gamerules::HexPathSearch::PathTable paths = search->reachablePaths(
      std::make_shared<gamerules::StandardHexPath>(start->getIndex(), search), *world_);
  const auto found = paths.find(hex);
  if (found == paths.end())
  {
    pathArrow_->clear();
    return;
  }
  std::vector<const staticmodel::Hex*> route;
  for (const int32_t index : found->second->hexSequence())
  {
    if (const staticmodel::Hex* step = world_->hexAt(index))
    {
      route.push_back(step);
    }
  }
  // A plain move has no target: the arrow ends without a head.
  pathArrow_->show(route, {});
}

// Gathers the attacks among the target orders, keyed by the entity attacked and not by the hex,
// and hands them over in one go. With no attack in the table an empty set is passed on.
void InGameUI::showLossMarkers()
{
  if (!lossMarkers_)
  {
    return;
  }
  // One attack per target: the first the table offers.
  LossExpectationMarkers::TargetOrders attacks;
  for (const auto& [hex, entry] : targetOrders_)
  {
    (void)hex;
    switch (entry->order->type())
    {
    case orders::RangedAttack:
      // emplace leaves an existing key alone: if a ranged attack on entity 7 comes before a melee
      // on it, the ranged one stays. Each cast relies on its case label.
      attacks.emplace(static_cast<const orders::RangedAttackOrder&>(*entry->order).targetEntity(), entry);
      break;
    case orders::Charge:
      attacks.emplace(static_cast<const orders::ChargeOrder&>(*entry->order).targetEntity(), entry);
      break;
    case orders::Melee:
      attacks.emplace(static_cast<const orders::MeleeOrder&>(*entry->order).targetEntity(), entry);
      break;
    default:
      break;
    }
  }
  lossMarkers_->show(attacks);
}

// Sorts the hexes around the selected unit into three sets by the arc they would fall in if it
// faced this way, without changing the unit itself. A zero-length facing has no direction and is
// ignored.
void InGameUI::previewFacingArcs(const engine::Vector2F& facing)
{
  if (!screen_ || possibleOrders_ == nullptr || world_ == nullptr || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  Screen& s = *screen_;
  const uint32_t unit = static_cast<uint32_t>(possibleOrders_->selectedEntity());
  const auto* position =
      logic::componentOf<const components::PositionComponent>(s.entities, unit, components::Position);
  const staticmodel::Hex* here = position != nullptr ? world_->hexAtPosition(position->position) : nullptr;
  const float length = std::sqrt(facing.x * facing.x + facing.y * facing.y);
  if (here == nullptr || !(length > 0.0f))
  {
    return;
  }
  // Scaled to length 1, so only the direction counts: (3, 4) has length 5 and becomes (0.6, 0.8).
  const engine::Vector2F direction(facing.x / length, facing.y / length);
  // For a unit with a large body the hexes at distance 0 and 1 are left out; for others the count
  // starts at the unit's own hex.
  const int32_t nearest = hasLargeBody(unit) ? 2 : 0;
  std::set<int32_t> arcs[3];
  for (int32_t index = 0; index < world_->hexCount(); ++index)
  {
    const staticmodel::Hex* other = world_->hexAt(index);
    // An index without a hex gets -1, which is below either value of nearest, so the range test
    // also guards the dereference further down.
    const int32_t distance = other != nullptr ? here->distanceTo(other) : -1;
    if (distance < nearest || distance > 12)
    {
      continue;
    }
    // The arc number indexes the array directly, so facingArcOf must return 0, 1 or 2.
    arcs[gamerules::facingArcOf(*here, direction, *other)].insert(index);
  }
  if (hexHighlight_)
  {
    hexHighlight_->showHexSets(arcs[0], arcs[1], arcs[2]);
  }
  if (areaOutline_)
  {
    areaOutline_->hideAll(); // area outline
  }
  if (selectionRing_)
  {
    selectionRing_->hide();
  }
}

// Empties the hex highlight only; the selection ring, path arrow and loss markers are left as they
// are.
void InGameUI::clearUnitMarks()
{
  if (hexHighlight_)
  {
    hexHighlight_->showHexes({});
  }
}

} // namespace gameui
