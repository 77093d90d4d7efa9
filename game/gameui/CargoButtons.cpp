/*
 * Turns the selected entity into a row of unit buttons, and presses of those buttons into commands
 * and orders. update finds the transporter concerned, keeps it in transport_ and its cargo places
 * in cargoEntities_, and dresses or hides the buttons. selectTransport and selectCargo read those
 * two members later, so they act on what the last update found, and they select by sending a
 * selectEntity command text. loadUnload instead searches the possible orders afresh at each press.
 */
#include "game/gameui/CargoButtons.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ComponentType.h"
#include "game/core/log/Logger.h"
#include "game/gameui/InGameUI.h"
#include "game/logic/ComponentLookup.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/TransportOrders.h"
#include "game/scripting/CommandManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

#include <algorithm>

namespace gameui
{

namespace
{

// Stands for no selection, no parent and an empty cargo place alike. Cast to int32_t it becomes
// -1, the value transport_ has when there is no transporter.
constexpr uint32_t kNoCargoUnit = 0xFFFFFFFF;

// Points kept free between a unit button's edges, its caption and its picture.
constexpr float kCargoInset = 3.0f;

// The widgets' image kind of a sprite frame.
constexpr int32_t kCargoFrameImage = 1;

const components::ChildLinksComponent* cargoLinksOf(const state::EntityManager& entities, uint32_t id)
{
  return logic::componentOf<components::ChildLinksComponent>(entities, id, components::ChildLinks);
}

// The picture becomes a child of the button, so it is placed in the button's own coordinates. The
// middle anchor lets placeCaptionAndPicture position it by its centre.
engine::Sprite* attachCargoPicture(engine::ui::Button* button)
{
  engine::Sprite* picture = engine::Sprite::make();
  picture->assignAnchor(engine::Vector2F(0.5f, 0.5f));
  button->attachChild(picture);
  return picture;
}

} // namespace

CargoButtons::CargoButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                           const art::Frames& frames, scripting::CommandManager& commands,
                           logic::PositionInfo& positions, InGameUI& ui)
    : mod_(mod), entities_(entities), frames_(frames), commands_(commands), positions_(positions), ui_(ui)
{
  transportButton_ = menuui::findNamedButton(root, "selectTransportButton");
  loadUnloadButton_ = menuui::findNamedButton(root, "loadUnloadButton");
  if (transportButton_ != nullptr)
  {
    transportButton_->assignVisibility(false);
    transportImage_ = attachCargoPicture(transportButton_);
  }
  if (loadUnloadButton_ != nullptr)
  {
    loadUnloadButton_->assignVisibility(false);
  }
  // Buttons are numbered from 0 without gaps: with numbers 0, 1 and 3 in the layout, the loop ends
  // at 2 and button 3 is not used. Both vectors grow together, so one index serves a button and
  // its picture.
  for (int index = 0;; ++index)
  {
    engine::ui::Button* button = menuui::findNamedButton(root, "selectCargoButton" + std::to_string(index));
    if (button == nullptr)
    {
      break;
    }
    button->assignVisibility(false);
    cargoButtons_.push_back(button);
    cargoImages_.push_back(attachCargoPicture(button));
  }
  // showUnitButton looks its unit pictures up in this sheet by blueprint name.
  engine::SpriteFrameCache::singleton()->loadSheet("help2-unit-images/help2-unit-images.plist");
  commands_.registerCommand(
      "selectTransport", [this] { selectTransport(); }, "", this);
  commands_.registerCommandU(
      "selectCargo", [this](uint32_t index) { selectCargo(index); }, "", this);
  commands_.registerCommand(
      "loadUnload", [this] { loadUnload(); }, "", this);
}

CargoButtons::~CargoButtons()
{
  // The registered lambdas capture this, so they have to go before the object does.
  commands_.removeOwner(this);
}

bool CargoButtons::spaceOrModern() const
{
  return mod_.era() == staticmodel::Era::Space || mod_.era() == staticmodel::Era::Modern;
}

// Starts by dropping the last call's transporter and cargo, so that an early return leaves the
// select commands nothing to act on.
void CargoButtons::update(uint32_t e)
{
  (void)positions_;
  transport_ = -1;
  cargoEntities_.clear();
  if (transportButton_ == nullptr)
  {
    return;
  }
  selected_ = static_cast<int32_t>(e);
  if (loadUnloadButton_ != nullptr)
  {
    loadUnloadButton_->assignVisibility(false);
  }
  uint32_t carrier = kNoCargoUnit;
  // Only a unit of the side whose orders are listed can lead to a transporter. The Allegiance
  // check comes first because sideOf is asked only about entities that have one.
  if (possibleOrders_ != nullptr && e != kNoCargoUnit &&
      entities_.getComponent(e, components::Allegiance) != nullptr &&
      logic::sideOf(entities_, e) == possibleOrders_->side())
  {
    const components::ChildLinksComponent* own = cargoLinksOf(entities_, e);
    if (own != nullptr && own->transport)
    {
      carrier = e;
    }
    else
    {
      // A selected passenger leads to its parent, so the row stays the same while the selection
      // moves between a transporter and its cargo. A parent that isn't a transport doesn't count.
      const uint32_t parent = logic::parentOf(entities_, e);
      const components::ChildLinksComponent* parentLinks =
          parent != kNoCargoUnit ? cargoLinksOf(entities_, parent) : nullptr;
      if (parentLinks != nullptr && parentLinks->transport)
      {
        carrier = parent;
      }
    }
  }
  const components::ChildLinksComponent* links =
      carrier != kNoCargoUnit ? cargoLinksOf(entities_, carrier) : nullptr;
  if (links != nullptr)
  {
    transport_ = static_cast<int32_t>(carrier);
  }
  // A carrier with leavesMapOnUnload gets no unit buttons, yet transport_ stays set and the
  // load/unload button can still appear.
  if (links == nullptr || links->leavesMapOnUnload)
  {
    transportButton_->assignVisibility(false);
    for (engine::ui::Button* button : cargoButtons_)
    {
      button->assignVisibility(false);
    }
    updateLoadUnload();
    return;
  }
  showUnitButton(transportButton_, transportImage_, carrier, e == carrier);
  std::size_t index = 0;
  for (const components::ChildLink& link : links->links)
  {
    // Permanent links take neither a button nor an index. For the links permanent, A, empty, B,
    // unit A gets button 0, button 1 is hidden and B gets button 2.
    if (link.permanent)
    {
      continue;
    }
    // More places than buttons: the extra places get neither a button nor a command index.
    if (index >= cargoButtons_.size())
    {
      break;
    }
    if (link.entity == kNoCargoUnit)
    {
      cargoButtons_[index]->assignVisibility(false);
    }
    else
    {
      showUnitButton(cargoButtons_[index], cargoImages_[index], link.entity, e == link.entity);
    }
    // Empty places are recorded too, so that a position in cargoEntities_ is also the button's
    // number.
    cargoEntities_.push_back(static_cast<int32_t>(link.entity));
    ++index;
  }
  // Hides the buttons beyond this transporter's places, which a larger one may have left showing.
  for (; index < cargoButtons_.size(); ++index)
  {
    cargoButtons_[index]->assignVisibility(false);
  }
  updateLoadUnload();
}

// Without a world or possible orders the button stays hidden, as update left it just before.
void CargoButtons::updateLoadUnload()
{
  if (loadUnloadButton_ == nullptr || world_ == nullptr || possibleOrders_ == nullptr)
  {
    return;
  }
  bool found = false;
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr &&
        (entry->order->type() == orders::Unload || entry->order->type() == orders::Load))
    {
      found = true;
      break;
    }
  }
  loadUnloadButton_->assignVisibility(found);
}

void CargoButtons::showUnitButton(engine::ui::Button* button, engine::Sprite* picture, uint32_t unit,
                                  bool selected)
{
  // Only the transporter's button in the Space and Modern eras uses the container image. When
  // selected it asks for "/button-container-selected", while an unselected passenger gets
  // "/button-stack".
  std::string stem = button == transportButton_ && spaceOrModern() ? "/button-container" : "/button-stack";
  if (selected)
  {
    stem += "-selected";
  }
  setButtonFrames(button, stem);
  button->assignVisibility(true);

  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  const components::Blueprint* blueprint = entities_.blueprintOf(unit);
  engine::SpriteFrame* frame = nullptr;
  if (blueprint != nullptr)
  {
    frame = cache->lookupFrameNamed("help2-unit-images/" + blueprint->name() + ".png");
    // A blueprint without a picture of its own borrows its parent's; the search goes one level up
    // and no further.
    if (frame == nullptr && blueprint->parent() != nullptr)
    {
      frame = cache->lookupFrameNamed("help2-unit-images/" + blueprint->parent()->name() + ".png");
    }
  }
  if (frame == nullptr || picture == nullptr)
  {
    return;
  }
  picture->assignFrame(frame);
  placeCaptionAndPicture(*button, *picture, frame->untrimmedSize);
}

void CargoButtons::placeCaptionAndPicture(engine::ui::Button& button, engine::Sprite& picture,
                                          const engine::Extent2F& frameSize) const
{
  // The caption runs along the button's foot and the picture takes the room above it, so that neither
  // covers the other.
  const engine::Extent2F& size = button.readContentExtent();
  // With no caption the picture's room starts at the inset; each caption with text can only raise
  // it.
  float pictureBottom = kCargoInset;
  for (engine::Node* child : button.readChildren())
  {
    auto* caption = dynamic_cast<engine::ui::Text*>(child);
    if (caption == nullptr || caption->currentText().empty())
    {
      continue;
    }
    const engine::Extent2F text = caption->readContentExtent();
    // A caption wider than the button is shrunk to it.
    const float room = size.width - 2.0f * kCargoInset;
    float scale = caption->readScaleY();
    // On a button 100 wide the room is 94, so a text 188 wide at scale 1 is shrunk to 0.5.
    if (text.width * scale > room && text.width > 0.0f)
    {
      scale = room / text.width;
    }
    caption->assignScaleXY(scale, scale);
    const float height = text.height * scale;
    // Centres the text whatever its anchor. With anchor x 0 and a scaled width of 40 on a button
    // 100 wide, x is 50 - 20 = 30 and the text spans 30 to 70.
    caption->assignPositionXY(size.width / 2.0f + (caption->readAnchor().x - 0.5f) * text.width * scale,
                              kCargoInset + caption->readAnchor().y * height);
    pictureBottom = std::max(pictureBottom, kCargoInset + height + kCargoInset);
  }
  // For a button 80 high with a caption 12 high, pictureBottom is 18 and roomHeight 80 - 3 - 18 =
  // 59, which puts the picture's centre at 47.5.
  const float roomWidth = size.width - 2.0f * kCargoInset;
  const float roomHeight = size.height - kCargoInset - pictureBottom;
  float scale = frames_.scale();
  if (frameSize.width > 0.0f && frameSize.height > 0.0f && roomWidth > 0.0f && roomHeight > 0.0f)
  {
    // The general frame scale is the upper limit: a picture is shrunk to fit its room but not
    // enlarged to fill it.
    scale = std::min({scale, roomWidth / frameSize.width, roomHeight / frameSize.height});
  }
  picture.assignScaleXY(scale, scale);
  picture.assignPositionXY(size.width / 2.0f, pictureBottom + std::max(roomHeight, 0.0f) / 2.0f);
}

void CargoButtons::setButtonFrames(engine::ui::Button* button, const std::string& stem)
{
  const std::string& texture = mod_.overlayButtonsTexture();
  const std::string normal = texture + stem + ".png";
  const std::string pressed = spaceOrModern() ? texture + stem + "-pressed.png" : "";
  // Only the normal image is checked. When it is missing the button keeps the images it had.
  if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(normal) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing cargo button image: '%s'", normal.c_str());
    return;
  }
  button->useImages(normal, pressed, "", kCargoFrameImage);
}

void CargoButtons::selectTransport()
{
  if (transport_ != -1)
  {
    commands_.runText("selectEntity(" + std::to_string(transport_) + ");");
  }
}

void CargoButtons::selectCargo(uint32_t index)
{
  if (index < cargoEntities_.size())
  {
    commands_.runText("selectEntity(" + std::to_string(cargoEntities_[index]) + ");");
  }
}

// Takes the first Load or Unload in the list, by the same test that makes updateLoadUnload show
// the button.
void CargoButtons::loadUnload()
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  // Shared ownership keeps the order alive for the reads after issueOrder, even if the list drops
  // its entry.
  std::shared_ptr<orders::Order> found;
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr &&
        (entry->order->type() == orders::Unload || entry->order->type() == orders::Load))
    {
      found = entry->order;
      break;
    }
  }
  if (found == nullptr)
  {
    return;
  }
  possibleOrders_->issueOrder(found);
  // After an unload the selection goes to the first unit still linked to the carrier by a link
  // that isn't permanent. If none is left, or after a load, the selection is cleared.
  if (found->type() == orders::Unload)
  {
    const uint32_t carrier = found->entity();
    if (const components::ChildLinksComponent* links = cargoLinksOf(entities_, carrier))
    {
      for (const components::ChildLink& link : links->links)
      {
        if (!link.permanent && link.entity != kNoCargoUnit)
        {
          ui_.selectEntity(link.entity, false, false);
          return;
        }
      }
    }
    ui_.clearSelection(carrier);
    return;
  }
  ui_.clearSelection(found->entity());
}

} // namespace gameui
