/*
 * Decides, each time a unit is selected, whether the overlay's order buttons show, which picture
 * they carry and whether they can be clicked. The update methods hide or reset a button first and
 * then return early at the first test that fails, so a button appears only when the whole chain of
 * tests passes. Join, rally and formation read the shared list of possible orders, which must be
 * set beforehand; without it they offer nothing. Clicks on join, unjoin and formation search that
 * same list and issue an order found there, never one built here. Force march reads no order list,
 * only the entities' components and the side's action points.
 */
#include "game/gameui/UnitOrderButtons.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TroopList.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <string>

namespace gameui
{

namespace
{

using components::componentBit;

// All bits set, the id that means no entity. Stored in a signed 32-bit field it becomes -1, which
// is why the entity_ members start at -1.
constexpr uint32_t kNoOrderUnit = 0xFFFFFFFF;

// Looks in the frame cache alone, so the answer depends on which sprite sheets are loaded at that
// moment. Callers use it to choose another picture or to leave a look unchanged.
bool orderFrameLoaded(const std::string& name)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name) != nullptr;
}

// The result may be null. Callers test it, unless they have already checked that the entity has
// the component.
const components::NapoleonicDefenceComponent* orderDefenceOf(const state::EntityManager& entities,
                                                             uint32_t id)
{
  return logic::componentOf<components::NapoleonicDefenceComponent>(entities, id,
                                                                    components::NapoleonicDefence);
}

// Splits partners into two kinds for the leader's two buttons: artillery goes with the second, and
// each other troop type, cavalry included, with the first.
bool isArtilleryTroopType(const components::NapoleonicDefenceComponent& defence)
{
  return defence.troopType == staticmodel::NapoleonicTroopType::Artillery;
}

// The words the join buttons' captions show: each names the order its button gives.
constexpr const char* kJoinCaption = "Join";
constexpr const char* kJoinBatteryCaption = "Join battery";
constexpr const char* kUnjoinCaption = "Unjoin";

// A button's caption: the text the window file lays over its face.
engine::ui::Text* captionOf(engine::ui::Button* button)
{
  // Only direct children are searched and the first text found wins; a button without one gives
  // null, which showCaption accepts.
  for (engine::Node* child : button->readChildren())
  {
    if (auto* text = dynamic_cast<engine::ui::Text*>(child))
    {
      return text;
    }
  }
  return nullptr;
}

// The caption says what the button gives, whatever a unit selected before it left there: the frames
// alone tell a join from an unjoin only by their colour.
void showCaption(engine::ui::Button* button, const char* caption)
{
  engine::ui::Text* text = captionOf(button);
  // The label holds translated words, so the caption is translated before the comparison.
  // Comparing the untranslated key would replace the text on every update in a translated game.
  const std::string words = MessageCatalogue::translate(caption);
  if (text != nullptr && text->currentText() != words)
  {
    text->replaceText(words);
  }
}

} // namespace

// Force march.

ForceMarchButton::ForceMarchButton(const staticmodel::Mod& mod, state::EntityManager& entities,
                                   engine::Node* root)
    : mod_(mod), entities_(entities), button_(menuui::findNamedButton(root, "forceMarchButton"))
{
  if (button_ != nullptr)
  {
    button_->assignVisibility(false);
  }
}

// Works from hidden to shown: the button is hidden and its normal picture restored before any
// test, so each early return leaves it hidden and without the pressed look of the unit selected
// before.
void ForceMarchButton::update(uint32_t entity)
{
  (void)mod_;
  if (button_ == nullptr)
  {
    return;
  }
  button_->assignVisibility(false);
  // The flag remembers which picture the button carries, so the normal one is assigned again only
  // after a pressed one.
  if (pressedLook_)
  {
    menuui::assignButtonImage(button_, "core-ingame/button-force-march.png");
    pressedLook_ = false;
  }
  // Allegiance is needed for the side and NapoleonicDefence for the troop type, which is read
  // further down without a null test. Dropping that bit from the mask would let a null pointer be
  // read there. The other two only narrow which entities qualify.
  const uint64_t needed = componentBit(components::Allegiance) | componentBit(components::BehaviourTree) |
                          componentBit(components::NapoleonicDefence) |
                          componentBit(components::MoralePoints);
  if (entity == kNoOrderUnit || !entities_.hasAllComponents(entity, needed))
  {
    return;
  }
  uint32_t side = logic::sideOf(entities_, entity);
  // A world without a turn counter skips the turn test, and the unit's own side is then used for
  // the action points.
  if (const components::TurnCounterComponent* counter = orders::findTurnCounter(entities_))
  {
    // The second half hides the button even from the phasing side, but only when both values
    // match: state 0 with deploymentPhase 1 hides it, state 0 with deploymentPhase 2 does not.
    if (side != counter->phasingSide || (counter->state == 0 && counter->deploymentPhase == 1))
    {
      return;
    }
    side = counter->phasingSide;
  }
  const components::ActionPointsComponent* points = entities_.findSideActionPoints(side);
  if (points == nullptr || points->available == 0)
  {
    return;
  }
  if (orderDefenceOf(entities_, entity)->troopType != staticmodel::NapoleonicTroopType::Infantry)
  {
    return;
  }
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entities_, entity, components::Mobility);
  // Without a mobility component there is no record of movement or of a force march to consult, so
  // the button shows with its normal picture.
  if (mobility == nullptr)
  {
    button_->assignVisibility(true);
    return;
  }
  if (mobility->movedThisTurn != components::MovedThisTurn::No)
  {
    return;
  }
  button_->assignVisibility(true);
  if (!pressedLook_ && mobility->forceMarched)
  {
    menuui::assignButtonImage(button_, "core-ingame/button-force-march-pressed.png");
    pressedLook_ = true;
  }
}

// Join and unjoin.

JoinButtons::JoinButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                         logic::PositionInfo& positions, wincontrollers::TooltipCollection* tooltips)
    : mod_(mod), entities_(entities), positions_(positions), tooltips_(tooltips)
{
  // Both results are stored even when null, so that the index always matches the button's number;
  // present() then reports whether the pair is complete.
  buttons_.push_back(menuui::findNamedButton(root, "unitJoinButton0"));
  buttons_.push_back(menuui::findNamedButton(root, "unitJoinButton1"));
}

bool JoinButtons::present() const
{
  return buttons_.size() == 2 && buttons_[0] != nullptr && buttons_[1] != nullptr;
}

void JoinButtons::hideAll()
{
  for (engine::ui::Button* button : buttons_)
  {
    if (button != nullptr)
    {
      button->assignVisibility(false);
    }
  }
}

// With the list emptied, present() is false and update does nothing; with the orders gone, join
// and unjoin do nothing either. No pointer to a button outlives the window here.
void JoinButtons::detach()
{
  buttons_.clear();
  possibleOrders_ = nullptr;
}

// The button must not be null, which update ensures through present(). A null tip adds no tool
// tip.
void JoinButtons::showFrames(engine::ui::Button* button, const char* normal, const char* pressed,
                             const char* tip)
{
  button->assignVisibility(true);
  menuui::assignButtonImage(button, normal);
  // The pressed look alone: the normal image stays.
  if (orderFrameLoaded(pressed))
  {
    button->usePressedImage(pressed, 1);
  }
  if (tip != nullptr && tooltips_ != nullptr)
  {
    tooltips_->addTooltip(button, tip);
  }
}

void JoinButtons::update(uint32_t entity)
{
  (void)mod_;
  if (!present())
  {
    return;
  }
  // The cast turns the id for no entity into -1.
  entity_ = static_cast<int32_t>(entity);
  // Hiding both first lets the later branches show only what they need, such as a plain unit's
  // single join button.
  hideAll();
  if (entity == kNoOrderUnit || possibleOrders_ == nullptr ||
      entities_.getComponent(entity, components::Allegiance) == nullptr)
  {
    return;
  }
  engine::ui::Button* first = buttons_[0];
  engine::ui::Button* second = buttons_[1];
  const uint32_t side = logic::sideOf(entities_, entity);
  const bool listingSide = side == possibleOrders_->side();
  const bool leader = logic::isLeader(entities_, entity);
  const auto* links =
      logic::componentOf<components::ChildLinksComponent>(entities_, entity, components::ChildLinks);
  // A pair counts as joined from either end: the unit has a leader in its child links, or the
  // leader has a parent.
  const bool hasJoinedLeader = links != nullptr && links->leader != kNoOrderUnit;
  if (hasJoinedLeader || (leader && logic::hasParent(entities_, entity)))
  {
    // Mode 1 is unjoin and 0 is join. It is set even for a unit of a side whose orders are not
    // listed, although both buttons then stay hidden.
    mode_ = 1;
    if (listingSide)
    {
      first->assignEnabled(true);
      showFrames(first, "core-ingame/button-unjoin.png", "core-ingame/button-unjoin-pressed.png",
                 "Unjoin Unit");
      showCaption(first, kUnjoinCaption);
      second->assignEnabled(false);
      second->assignVisibility(false);
    }
    return;
  }
  mode_ = 0;
  // A unit that stands on no hex has no neighbours to join, and the hex index is asked for only
  // after this test.
  if (!listingSide || positions_.hexOfEntity(entity) == nullptr)
  {
    return;
  }
  // In join mode the first button joins with a battalion or squadron, the leader's second with a battery,
  // whether or not anyone in the hex can be joined.
  showCaption(first, kJoinCaption);
  showCaption(second, kJoinBatteryCaption);
  std::vector<uint32_t> inHex;
  positions_.entitiesInHex(positions_.hexIndexOfEntity(entity),
                           componentBit(components::Allegiance) | componentBit(components::Selectable),
                           inHex);
  bool anyOther = false;
  bool anyArtillery = false;
  bool anyCandidate = false;
  // The list can hold the selected entity itself, so a possible pair needs at least two entries,
  // and the loop passes over the entity.
  if (inHex.size() >= 2)
  {
    for (const uint32_t other : inHex)
    {
      if (other == entity || logic::sideOf(entities_, other) != side)
      {
        continue;
      }
      const components::NapoleonicDefenceComponent* defence = orderDefenceOf(entities_, other);
      if (leader)
      {
        const auto* otherLinks =
            logic::componentOf<components::ChildLinksComponent>(entities_, other, components::ChildLinks);
        if (otherLinks != nullptr && otherLinks->leader == kNoOrderUnit && defence != nullptr)
        {
          // The conditional picks which flag to set. With a free battalion and a free battery in
          // the hex both flags become true; with only the battery, the first button shows unlit
          // and the second can light.
          anyCandidate = true;
          (isArtilleryTroopType(*defence) ? anyArtillery : anyOther) = true;
        }
        continue;
      }
      if (!logic::isLeader(entities_, other) || defence == nullptr)
      {
        continue;
      }
      // A leader already joined to some unit in the hex takes the place: nobody else may join.
      if (logic::hasParent(entities_, other))
      {
        // This can undo an earlier find: a free leader met first sets the flag, a joined one met
        // second clears it, and the break keeps a third from setting it again.
        anyCandidate = false;
        break;
      }
      anyCandidate = true;
    }
  }
  if (anyCandidate)
  {
    // Lit only where its click gives a join: a partner with no place for a leader (a battery without a
    // form that carries one) is offered no join order, and the button would do nothing.
    if (leader)
    {
      showFrames(first, "core-ingame/button-join.png", "core-ingame/button-join-pressed.png", "Join Unit");
      first->assignEnabled(anyOther && joinOrderFor(entity, 0) != nullptr);
      showFrames(second, "core-ingame/button-join-art.png", "core-ingame/button-join-art-pressed.png",
                 "Join Unit");
      second->assignEnabled(anyArtillery && joinOrderFor(entity, 1) != nullptr);
    }
    else
    {
      showFrames(first, "core-ingame/button-join.png", "core-ingame/button-join-pressed.png", nullptr);
      first->assignEnabled(joinOrderFor(entity, 0) != nullptr);
    }
    return;
  }
  // With nobody to join, the buttons still show but cannot be clicked. For a unit that is no
  // leader the second stays hidden, as hideAll left it.
  first->assignVisibility(true);
  first->assignEnabled(false);
  if (leader)
  {
    second->assignVisibility(true);
    second->assignEnabled(false);
  }
}

void JoinButtons::unjoin()
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  // The value is signed because a negative one means that nothing is selected. It is cast to an
  // unsigned id only where it is known not to be negative.
  const int64_t selected = possibleOrders_->selectedEntity();
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::Unjoin &&
        static_cast<int64_t>(entry->order->entity()) == selected)
    {
      // Leaving at once gives one order per click and avoids walking on through a list that
      // issuing an order may change.
      possibleOrders_->issueOrder(entry->order);
      return;
    }
  }
  // A unit whose own orders hold no unjoin (its tree leaves that to the general) shows the button all
  // the same, as the pair's unjoin: its click gives the joined general's.
  const auto* links = selected >= 0 ? logic::componentOf<components::ChildLinksComponent>(
                                          entities_, static_cast<uint32_t>(selected), components::ChildLinks)
                                    : nullptr;
  if (links == nullptr || links->leader == kNoOrderUnit || !entities_.entityExists(links->leader))
  {
    return;
  }
  // The leader must be selected before the orders are read again, because the search below is for
  // an unjoin whose entity is the leader, not the unit.
  possibleOrders_->selectEntity(links->leader);
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::Unjoin &&
        entry->order->entity() == links->leader)
    {
      possibleOrders_->issueOrder(entry->order);
      return;
    }
  }
  // The leader had no unjoin listed either, so the player's own selection is put back. After a
  // successful unjoin this line is not reached.
  possibleOrders_->selectEntity(static_cast<uint32_t>(selected));
}

// Used both to light the buttons and to carry out the click, so the two agree as long as the list
// is the same. It only searches and issues nothing.
std::shared_ptr<orders::Order> JoinButtons::joinOrderFor(int64_t unit, uint32_t index) const
{
  if (possibleOrders_ == nullptr || unit < 0)
  {
    return nullptr;
  }
  const auto selected = static_cast<uint32_t>(unit);
  std::vector<std::shared_ptr<orders::Order>> joins;
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry == nullptr || entry->order == nullptr || entry->order->type() != orders::Join)
    {
      continue;
    }
    const auto& join = static_cast<const orders::JoinOrder&>(*entry->order);
    // A join names two entities, and the selected one may be either of them, so both ends are
    // compared.
    if (join.entity() == selected || join.joinedUnit() == selected)
    {
      joins.push_back(entry->order);
    }
  }
  if (!logic::isLeader(entities_, selected))
  {
    // The index plays no part for a unit that is no leader. With two joins listed, say with two
    // different leaders, the choice would be ambiguous, so the result is null and the button stays
    // unlit.
    return joins.size() == 1 ? joins.front() : nullptr;
  }
  // A leader's first button joins him with a battalion or squadron, his second with a battery, however
  // many joins are listed: a button never gives the join its caption does not name.
  std::shared_ptr<orders::Order> artillery;
  std::shared_ptr<orders::Order> other;
  // Later orders overwrite earlier ones of the same kind. If a leader's joins are battalion 12,
  // battery 15 and battalion 18 in that order, index 0 gives the join with 18 and index 1 the one
  // with 15.
  for (const auto& order : joins)
  {
    const auto& join = static_cast<const orders::JoinOrder&>(*order);
    // The order's other unit: the partner of the selected leader.
    const uint32_t partner = join.entity() == selected ? join.joinedUnit() : join.entity();
    const components::NapoleonicDefenceComponent* defence = orderDefenceOf(entities_, partner);
    if (defence == nullptr)
    {
      continue;
    }
    (isArtilleryTroopType(*defence) ? artillery : other) = order;
  }
  return index == 0 ? other : artillery;
}

void JoinButtons::join(uint32_t index)
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  // The order is looked up again at the click, from the current selection and list, instead of
  // being kept from the last update. Nothing happens when no join fits.
  if (const std::shared_ptr<orders::Order> chosen = joinOrderFor(possibleOrders_->selectedEntity(), index))
  {
    possibleOrders_->issueOrder(chosen);
  }
}

// Rally.

RallyButton::RallyButton(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                         logic::PositionInfo& positions, const staticmodel::World* world,
                         HexHighlight* hexHighlight)
    : mod_(mod), entities_(entities), positions_(positions), world_(world), hexHighlight_(hexHighlight),
      button_(menuui::findNamedButton(root, "rallyButton"))
{
  if (button_ != nullptr)
  {
    button_->assignVisibility(false);
  }
}

void RallyButton::update(uint32_t entity)
{
  (void)mod_;
  (void)positions_;
  (void)world_;
  (void)hexHighlight_;
  if (button_ == nullptr)
  {
    return;
  }
  button_->assignVisibility(false);
  // Only the player's own leader may rally, and only in his side's turn: another side's leader would
  // show a button that gives nothing.
  if (entity == kNoOrderUnit || possibleOrders_ == nullptr || !logic::isLeader(entities_, entity) ||
      logic::sideOf(entities_, entity) != possibleOrders_->side())
  {
    return;
  }
  const components::TurnCounterComponent* counter = orders::findTurnCounter(entities_);
  // Without a turn counter the turn is not tested, and the side test above is enough.
  if (counter != nullptr && counter->phasingSide != possibleOrders_->side())
  {
    return;
  }
  button_->assignVisibility(true);
  // Assigning the normal picture here also ends a pressed look left by setPressed.
  menuui::assignButtonImage(button_, "core-ingame/button-rally.png");
  // Lit only while some unit may be rallied: with none the button would do nothing.
  bool rally = false;
  // A rally order for whichever unit counts, since the leader rallies others; the order's entity
  // is therefore not compared with the selected leader.
  for (const auto& entry : possibleOrders_->orders())
  {
    rally = rally || (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::Rally);
  }
  button_->assignEnabled(rally);
}

// Changes only the picture, not whether the button shows or can be clicked.
void RallyButton::setPressed(bool pressed)
{
  menuui::assignButtonImage(button_,
                            std::string("core-ingame/button-rally") + (pressed ? "-pressed.png" : ".png"));
}

// Formation.

FormationButton::FormationButton(state::EntityManager& entities, scripting::CommandManager& commands,
                                 logic::EntityInfo& entityInfo, const staticmodel::Mod& mod)
    : mod_(mod), entities_(entities), commands_(commands), entityInfo_(entityInfo)
{
  // The command captures this object, so it is registered with the object as owner, and the
  // destructor removes it by that owner. Otherwise the command could run on a destroyed object.
  commands_.registerCommand(
      "changeFormation", [this] { changeFormation(); }, "", this);
}

FormationButton::~FormationButton()
{
  commands_.removeOwner(this);
}

// A null button is ignored and the one attached before stays. A new button is hidden until update
// finds a formation change for the selected unit.
void FormationButton::attach(engine::ui::Button* button)
{
  if (button == nullptr)
  {
    return;
  }
  button_ = button;
  button_->assignVisibility(false);
}

void FormationButton::update(uint32_t entity)
{
  (void)entityInfo_;
  if (button_ == nullptr)
  {
    return;
  }
  entity_ = static_cast<int32_t>(entity);
  bool listed = false;
  if (possibleOrders_ != nullptr)
  {
    for (const auto& entry : possibleOrders_->orders())
    {
      // The order must belong to this very entity; a formation change listed for another unit does
      // not show the button.
      listed = listed || (entry != nullptr && entry->order != nullptr &&
                          entry->order->type() == orders::Morph && entry->order->entity() == entity);
    }
  }
  if (!listed)
  {
    button_->assignVisibility(false);
    return;
  }
  const std::string prefix = mod_.overlayButtonsTexture() + "/button-formation-";
  const auto fallback = [&](const std::string& name)
  {
    const std::string plain = prefix + name + ".png";
    // Tries the plain name first, then the same name with "infantry-" before it. For "line" that
    // is button-formation-line.png, then button-formation-infantry-line.png; the second is used
    // without checking that it is loaded.
    menuui::setButtonImages(button_, orderFrameLoaded(plain) ? plain : prefix + "infantry-" + name + ".png",
                            true);
  };
  if (const auto* links =
          logic::componentOf<components::ChildLinksComponent>(entities_, entity, components::ChildLinks))
  {
    if (const staticmodel::FormationLayout* layout = links->formationLayout)
    {
      std::string name = layout->name();
      // A leader's layout shares the picture of the plain formation: "column-leader" has 14
      // characters, and cutting the last 7 leaves "column".
      if (name.size() >= 7 && name.ends_with("-leader"))
      {
        name.resize(name.size() - 7);
      }
      const std::string& base = layout->baseName().empty() ? layout->name() : layout->baseName();
      // The layout's own picture comes first, and the base formation's is used only when that one
      // cannot be set.
      if (!menuui::trySetButtonImages(button_, prefix + name + ".png", true))
      {
        fallback(base);
      }
    }
  }
  else if (const auto* obstruction = logic::componentOf<components::ObstructionComponent>(
               entities_, entity, components::Obstruction))
  {
    // An entity without child links has no formation layout, so its picture is named after its
    // interpenetration type instead.
    if (obstruction->interpenetrationType != nullptr)
    {
      fallback(mod_.interpenetrationTypes().nameOf(*obstruction->interpenetrationType));
    }
  }
  button_->assignVisibility(true);
}

void FormationButton::changeFormation()
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  // The shared pointer keeps the chosen order alive while it is issued, even if the list drops its
  // own entry meanwhile. It stays null when no formation change is listed, and then nothing is
  // issued.
  std::shared_ptr<orders::Order> last;
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::Morph)
    {
      last = entry->order;
    }
  }
  if (last != nullptr)
  {
    possibleOrders_->issueOrder(last);
  }
}

} // namespace gameui
