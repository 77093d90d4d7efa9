#include "game/gameui/DeploymentView.h"
#include "game/armies/ArmySpec.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/ModifierTexts.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/FogOfWar.h"
#include "game/mapview/HexHighlight.h"
#include "game/menuui/ControlLookup.h"

#include "game/menuui/WidgetImages.h"
#include "game/orders/UnitState.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/utils/InternedString.h"
#include <algorithm>
#include <cmath>

#include <map>
#include <tuple>

namespace gameui
{

namespace
{

constexpr const char* kReinforcementImage = "core-ingame/button-reinforcement.png";
constexpr const char* kReinforcementPressedImage = "core-ingame/button-reinforcement-pressed.png";

// What a new row copies from the template row's children.
struct ChildLook
{
  engine::Vector2F anchor;
  engine::Vector2F position;
  engine::Extent2F size;
  std::string fontName;
  float fontSize = 0.0f;
};

ChildLook lookOf(const engine::ui::Widget* widget)
{
  ChildLook look;
  if (widget == nullptr)
  {
    return look;
  }
  look.anchor = widget->readAnchor();
  look.position = engine::Vector2F(widget->readPositionX(), widget->readPositionY());
  look.size = widget->readContentExtent();
  if (const auto* text = dynamic_cast<const engine::ui::Text*>(widget))
  {
    look.fontName = text->currentFontName();
    look.fontSize = text->currentFontSize();
  }
  return look;
}

engine::ui::Text* newText(const ChildLook& look, const std::string& name)
{
  engine::ui::Text* text = engine::ui::Text::make();
  text->assignName(name);
  text->useFont(look.fontName);
  text->changeFontSize(look.fontSize);
  text->assignAnchor(look.anchor);
  text->assignPosition(look.position);
  text->assignTouchEnabled(false);
  return text;
}

// Points kept between a row's texts and between its picture and the row's edges.
constexpr float kRowSpacing = 4.0f;

// The unit's picture, whatever its own size, is shown within a square as high as the row less the
// spacing above and below, centred on its place, so it covers neither the name nor its neighbours.
void fitPicture(engine::ui::ImageView& image, const engine::ui::Widget& row)
{
  const engine::Extent2F picture = image.readContentExtent();
  const float side = std::min(row.readContentExtent().height - 2.0f * kRowSpacing,
                              2.0f * (image.readPositionX() - kRowSpacing));
  if (picture.width <= 0.0f || picture.height <= 0.0f || side <= 0.0f)
  {
    return;
  }
  image.assignScale(std::min(side / picture.width, side / picture.height));
}

// The smallest size a name is set in to stand within its row.
constexpr float kSmallestNameSize = 9.0f;

// A name that would run into the quantity beside it wraps onto further lines within the room left; one
// that would then stand taller than its row (a general's, which names the unit he rides with) is set
// smaller, from the size given down.
void fitName(engine::ui::Widget& row, float fontSize)
{
  auto* name = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(&row, "name"));
  const auto* quantity = dynamic_cast<const engine::ui::Text*>(menuui::findTextByName(&row, "quantity"));
  if (name == nullptr || quantity == nullptr)
  {
    return;
  }
  for (float size = fontSize > 0.0f ? fontSize : name->currentFontSize();; size -= 1.0f)
  {
    name->setWrapArea(engine::Extent2F(0.0f, 0.0f));
    if (size != name->currentFontSize())
    {
      name->changeFontSize(size);
    }
    const float room = quantity->leftEdge() - kRowSpacing - name->leftEdge();
    if (room > 0.0f && name->readContentExtent().width > room)
    {
      name->setWrapArea(engine::Extent2F(room, 0.0f));
    }
    if (name->readContentExtent().height <= row.readContentExtent().height || size - 1.0f < kSmallestNameSize)
    {
      return;
    }
  }
}

void setText(engine::ui::Widget* row, const std::string& name, const std::string& value)
{
  if (auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(row, name)))
  {
    text->replaceText(value);
  }
}

const components::TurnCounterComponent* turnCounter(const state::EntityManager& entities)
{
  return orders::findTurnCounter(entities);
}

std::string selectableName(const state::EntityManager& entities, uint32_t unit,
                           const components::Blueprint*& imageBlueprint)
{
  const auto* selectable =
      logic::componentOf<const components::SelectableComponent>(entities, unit, components::Selectable);
  std::string name = selectable != nullptr ? selectable->name : std::string();
  const auto* quality =
      logic::componentOf<const components::QualityComponent>(entities, unit, components::Quality);
  const components::Blueprint* own = entities.blueprintOf(unit);
  if (quality != nullptr && quality->cv != 0 && own != nullptr && own->parent() != nullptr)
  {
    // A unit of variable quality is listed under the blueprint it varies.
    const components::Blueprint* named = own->parent()->namedAncestor();
    if (named != nullptr)
    {
      imageBlueprint = named;
      const auto* namedSelectable =
          static_cast<const components::SelectableComponent*>(named->component(components::Selectable));
      if (namedSelectable != nullptr)
      {
        name = namedSelectable->name;
      }
    }
  }
  return name;
}

// The unit a leader is joined to and rides with; state::NO_ENTITY for a leader on his own and for any
// other unit (cargo aboard a transport included).
uint32_t carrierOf(const state::EntityManager& entities, uint32_t unit)
{
  if (!logic::isLeader(entities, unit))
  {
    return state::NO_ENTITY;
  }
  const uint32_t parent = logic::parentOf(entities, unit);
  const auto* links = parent == state::NO_ENTITY ? nullptr
                                                 : logic::componentOf<const components::ChildLinksComponent>(
                                                       entities, parent, components::ChildLinks);
  return links != nullptr && links->leader == unit ? parent : state::NO_ENTITY;
}

// The picture of a blueprint in the folder: its own, else the nearest ancestor's that the folder has (a
// variant such as the grenadiers of a line battalion has no picture of its own). A name's "-leader" is
// dropped first. With no picture anywhere, the blueprint's own frame, so that the missing one is named.
std::string pictureFrame(const std::string& folder, const components::Blueprint* blueprint,
                         const std::string& fallbackName)
{
  const auto frameOf = [&folder](std::string name)
  {
    if (const std::size_t leader = name.find("-leader"); leader != std::string::npos)
    {
      name.erase(leader, 7);
    }
    return folder + "/" + name + ".png";
  };
  const std::string own = frameOf(blueprint != nullptr ? blueprint->name() : fallbackName);
  for (const components::Blueprint* b = blueprint; b != nullptr; b = b->parent())
  {
    if (b->name().empty())
    {
      continue;
    }
    const std::string frame = frameOf(b->name());
    if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(frame) != nullptr)
    {
      return frame;
    }
  }
  return own;
}

// What the row's units cost: their action points to deploy where deploying costs any, else the army
// points the army editor charged for them in an army battle, shown as the editor shows them; nothing for
// units that have neither, rather than "0AP".
std::string costText(const state::EntityManager& entities, const std::vector<uint32_t>& units)
{
  const auto* deployment = units.empty() ? nullptr
                                         : logic::componentOf<const components::DeploymentComponent>(
                                               entities, units.front(), components::Deployment);
  if (deployment != nullptr && deployment->cost > 0)
  {
    return std::to_string(deployment->cost) + "AP";
  }
  float bought = 0.0f;
  for (uint32_t unit : units)
  {
    const auto* points = logic::componentOf<const components::VictoryPointsComponent>(
        entities, unit, components::VictoryPoints);
    bought += points != nullptr ? points->ap : 0.0f;
  }
  const int32_t charged = armies::chargedArmyPoints(bought);
  return charged > 0 ? std::to_string(charged) : std::string();
}

// What one unit costs as its row prices it: its action points to deploy, else the army points the army
// editor charged for it.
float unitPrice(const state::EntityManager& entities, uint32_t unit)
{
  const auto* deployment =
      logic::componentOf<const components::DeploymentComponent>(entities, unit, components::Deployment);
  if (deployment != nullptr && deployment->cost > 0)
  {
    return static_cast<float>(deployment->cost);
  }
  const auto* points =
      logic::componentOf<const components::VictoryPointsComponent>(entities, unit, components::VictoryPoints);
  return points != nullptr ? points->ap : 0.0f;
}

// How far below its parent's top a widget's top edge stands.
float depthBelowParentTop(const engine::ui::Widget& widget)
{
  const engine::Node* parent = widget.readParent();
  return (parent != nullptr ? parent->readContentExtent().height : 0.0f) - widget.topEdge();
}

// Puts a widget's top edge the depth given below its parent's top, and tells its layout, when it has
// one, so that the window's next layout (a new window size) keeps it there.
void placeTopAt(engine::ui::Widget& widget, float depth)
{
  const engine::Node* parent = widget.readParent();
  const float parentHeight = parent != nullptr ? parent->readContentExtent().height : 0.0f;
  const float height = widget.readContentExtent().height * widget.readScaleY();
  const float top = parentHeight - depth;
  widget.assignPositionY(top - (1.0f - widget.readAnchor().y) * height);
  if (auto* layout = dynamic_cast<engine::ui::LayoutComponent*>(
          widget.findComponent(engine::ui::LayoutComponent::componentName)))
  {
    layout->assignTopMargin(depth);
    layout->assignBottomMargin(top - height);
  }
}

} // namespace

DeploymentView::DeploymentView(state::EntityManager& entities, scripting::EventManager& events,
                               logic::PositionInfo& positions, FogOfWar* fog, HexHighlight* highlight,
                               uint32_t viewSide, std::string previewFolder)
    : entities_(entities), events_(events), positions_(positions), fog_(fog), highlight_(highlight),
      viewSide_(viewSide), previewFolder_(std::move(previewFolder))
{
  events_.subscribeUU(scripting::events::Deployment, this, [this](uint32_t, uint32_t) { rebuildList(); });
  events_.subscribe(scripting::events::StartTurn, this, [this] { rebuildList(); });
}

DeploymentView::~DeploymentView()
{
  events_.unsubscribe(scripting::events::Deployment, this);
  events_.unsubscribe(scripting::events::StartTurn, this);
  detach();
}

void DeploymentView::addRequiredSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("core-ingame/core-ingame.plist");
}

void DeploymentView::attachToWindow(engine::ui::ListView* list, InGameUI* ui)
{
  if (list == nullptr || ui == nullptr)
  {
    return;
  }
  unbindControls();
  list_ = list;
  ui_ = ui;
  engine::Node* top = list;
  while (top->readParent() != nullptr)
  {
    top = top->readParent();
  }
  panel_ = dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(top, "panelDeployment"));
  rowTemplate_ = menuui::findNamedLayout(top, "deploymentLine0");
  const auto* templateName =
      dynamic_cast<const engine::ui::Text*>(menuui::findTextByName(rowTemplate_, "name"));
  nameFontSize_ = templateName != nullptr ? templateName->currentFontSize() : 0.0f;
  endButton_ = menuui::findNamedButton(top, "endDeploymentButton");
  reinforcementButton_ = menuui::findNamedButton(top, "addReinforcementButton");
  messagePanel_ = dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(top, "messagePanel"));
  messageText_ = menuui::findNamedText(top, "messageText");
  if (engine::ui::CheckBox* leaders = menuui::findNamedCheckBox(top, "includeLeaderCheckBox"))
  {
    leaders->assignVisibility(false);
  }
  for (engine::Ref* held : std::initializer_list<engine::Ref*>{
           list_, panel_, rowTemplate_, endButton_, reinforcementButton_, messagePanel_, messageText_})
  {
    if (held != nullptr)
    {
      held->addReference();
    }
  }
  if (rowTemplate_ == nullptr || endButton_ == nullptr || reinforcementButton_ == nullptr)
  {
    unbindControls();
    return;
  }
  captureShape();
  setPanelVisible(false);
  reinforcementButton_->assignVisibility(false);
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  if (counter != nullptr && counter->deploymentPhase == 1 && deployingSide_ != -1)
  {
    showForSide(deployingSide_);
  }
}

void DeploymentView::unbindControls()
{
  restoreShape();
  // The window's own row goes back to the size its file gives its name, whichever name it last held.
  if (auto* templateName = rowTemplate_ != nullptr
                               ? dynamic_cast<engine::ui::Text*>(menuui::findTextByName(rowTemplate_, "name"))
                               : nullptr;
      templateName != nullptr && nameFontSize_ > 0.0f)
  {
    templateName->changeFontSize(nameFontSize_);
  }
  nameFontSize_ = 0.0f;
  // The controls belong to the window; the view's references keep them until it lets go.
  for (engine::Ref* held : std::initializer_list<engine::Ref*>{
           list_, panel_, rowTemplate_, endButton_, reinforcementButton_, messagePanel_, messageText_})
  {
    if (held != nullptr)
    {
      held->dropReference();
    }
  }
  list_ = nullptr;
  panel_ = nullptr;
  rowTemplate_ = nullptr;
  endButton_ = nullptr;
  reinforcementButton_ = nullptr;
  messagePanel_ = nullptr;
  messageText_ = nullptr;
}

void DeploymentView::detach()
{
  unbindControls();
  ui_ = nullptr;
  fog_ = nullptr;
  highlight_ = nullptr;
  rowUnits_.clear();
  rowOffMapUnits_.clear();
  deployingSide_ = -1;
  chosenRow_ = -1;
}

void DeploymentView::setPanelVisible(bool visible)
{
  if (panel_ != nullptr)
  {
    panel_->assignVisibility(visible);
  }
  if (list_ != nullptr)
  {
    list_->assignVisibility(visible);
  }
  panelShown_ = visible;
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  if (counter != nullptr && endButton_ != nullptr)
  {
    endButton_->assignVisibility(visible && counter->state == 0);
  }
}

float DeploymentView::panelBottom() const
{
  if (panel_ == nullptr)
  {
    return 0.0f;
  }
  // The button that ends the stage hangs below the panel: what follows the panel keeps below it too.
  float bottom = panel_->bottomEdge();
  for (const engine::ui::Button* button : {endButton_, reinforcementButton_})
  {
    if (button != nullptr && button->readVisibility())
    {
      bottom = std::min(bottom, button->bottomEdge());
    }
  }
  return bottom;
}

bool DeploymentView::isPanelVisible() const
{
  return panel_ != nullptr && panel_->readVisibility();
}

void DeploymentView::showForSide(int32_t side)
{
  deployingSide_ = side;
  if (side == -1)
  {
    if (reinforcementButton_ != nullptr)
    {
      reinforcementButton_->assignVisibility(false);
    }
    setPanelVisible(false);
    return;
  }
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  if (counter == nullptr)
  {
    return;
  }
  if (counter->state == 0)
  {
    const auto* sideComponent = logic::componentOf<const components::SideComponent>(
        entities_, static_cast<uint32_t>(side), components::Side);
    if (sideComponent != nullptr && fog_ != nullptr)
    {
      fog_->update(sideComponent->visibleHexes);
    }
    rebuildList();
    setPanelVisible(true);
    return;
  }
  if (counter->phasingSide == viewSide_ && reinforcementButton_ != nullptr)
  {
    reinforcementButton_->assignVisibility(true);
  }
}

void DeploymentView::onSelectionChanged(int64_t entity)
{
  if (entity != -1 && list_ != nullptr)
  {
    return;
  }
  setPanelVisible(false);
  if (reinforcementButton_ != nullptr)
  {
    reinforcementButton_->assignVisibility(false);
  }
}

std::vector<DeploymentView::Group> DeploymentView::collectDeployableGroups() const
{
  std::vector<Group> groups;
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  if (counter == nullptr)
  {
    return groups;
  }
  const bool setUp = counter->state == 0;
  // A row stands for units of one blueprint priced alike: a battalion the army editor charged more for
  // (an elite one of the same blueprint) keeps a row of its own, with its own figure.
  // A leader who rides with a unit keeps a row of his own too, which names the unit.
  std::map<std::tuple<std::string, float, uint32_t>, std::size_t> byName;
  for (const auto& [id, component] : entities_.componentMap(components::Deployment))
  {
    const auto& deployment = static_cast<const components::DeploymentComponent&>(*component);
    if (!entities_.hasAllComponents(id, components::componentBit(components::Allegiance)) ||
        logic::sideOf(entities_, id) != counter->phasingSide)
    {
      continue;
    }
    const bool arrived =
        static_cast<int32_t>(deployment.turn) <= counter->gameTurn || (setUp && deployment.turn == 0);
    if (!arrived || (!setUp && deployment.deployed))
    {
      continue;
    }
    if (deployment.arrivalArea != nullptr && !deployment.arrivalArea->str().empty())
    {
      continue;
    }
    const components::Blueprint* blueprint = entities_.blueprintOf(id);
    if (blueprint == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Entity %d lacks blueprint for deployment", static_cast<int>(id));
      continue;
    }
    const uint32_t carrier = carrierOf(entities_, id);
    const auto [at, added] =
        byName.emplace(std::make_tuple(blueprint->name(), unitPrice(entities_, id), carrier), groups.size());
    if (added)
    {
      groups.push_back({blueprint->name(), {}, {}, carrier});
    }
    Group& group = groups[at->second];
    group.units.push_back(id);
    if (positions_.hexOfEntity(id) == nullptr)
    {
      group.offMapUnits.push_back(id);
    }
  }
  return groups;
}

void DeploymentView::fillRow(engine::ui::Widget& row, const Group& group, bool setUp)
{
  const uint32_t unit = group.units.front();
  const components::Blueprint* imageBlueprint = entities_.blueprintOf(unit);
  std::string name = selectableName(entities_, unit, imageBlueprint);
  if (group.carrier != state::NO_ENTITY)
  {
    // On the map only the mark over the unit's counter shows that he rides with it.
    const components::Blueprint* carrierBlueprint = nullptr;
    name = fillPattern(MessageCatalogue::translate("%s, with the %s"),
                       {name, selectableName(entities_, group.carrier, carrierBlueprint)});
  }
  setText(&row, "name", name);
  // The units counted are the ones priced.
  const std::vector<uint32_t>& counted = setUp && group.offMapUnits.empty() ? group.units : group.offMapUnits;
  setText(&row, "quantity", std::to_string(counted.size()));
  setText(&row, "cost", costText(entities_, counted));
  if (auto* image = menuui::findNamedImageView(&row, "image"))
  {
    menuui::setImageViewImage(image, pictureFrame(previewFolder_, imageBlueprint, group.blueprint));
    image->assignVisibility(true);
    fitPicture(*image, row);
  }
  fitName(row, nameFontSize_);
}

void DeploymentView::rebuildList()
{
  rowUnits_.clear();
  rowOffMapUnits_.clear();
  const std::vector<Group> groups = collectDeployableGroups();
  if (groups.empty())
  {
    if (list_ != nullptr)
    {
      if (list_->allItems().size() == 1)
      {
        list_->itemAt(0)->assignVisibility(false);
      }
      while (list_->allItems().size() > 1)
      {
        list_->removeItemAt(static_cast<int64_t>(list_->allItems().size()) - 1);
      }
    }
    menuui::setButtonImages(reinforcementButton_, kReinforcementImage, true);
    setPanelVisible(false);
    if (reinforcementButton_ != nullptr)
    {
      reinforcementButton_->assignVisibility(false);
    }
    return;
  }
  if (list_ == nullptr || rowTemplate_ == nullptr)
  {
    return;
  }
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  const bool setUp = counter != nullptr && counter->state == 0;
  while (list_->allItems().size() > 1)
  {
    list_->removeItemAt(static_cast<int64_t>(list_->allItems().size()) - 1);
  }
  const ChildLook rowLook = lookOf(rowTemplate_);
  ChildLook nameLook =
      lookOf(dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(rowTemplate_, "name")));
  // The template's name may be set smaller for the name it holds now.
  nameLook.fontSize = nameFontSize_ > 0.0f ? nameFontSize_ : nameLook.fontSize;
  const ChildLook quantityLook =
      lookOf(dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(rowTemplate_, "quantity")));
  engine::ui::Widget* templateCost =
      dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(rowTemplate_, "cost"));
  const ChildLook costLook = lookOf(templateCost);
  const ChildLook imageLook = lookOf(menuui::findNamedImageView(rowTemplate_, "image"));
  for (std::size_t i = 0; i < groups.size(); ++i)
  {
    engine::ui::Widget* row = rowTemplate_;
    if (i == 0)
    {
      rowTemplate_->assignVisibility(true);
    }
    else
    {
      engine::ui::Layout* made = engine::ui::Layout::make();
      made->assignAnchor(rowLook.anchor);
      made->assignContentExtent(rowLook.size);
      made->assignPosition(rowLook.position);
      engine::ui::ImageView* image = engine::ui::ImageView::make();
      image->assignName("image");
      image->assignAnchor(imageLook.anchor);
      image->assignPosition(imageLook.position);
      image->assignContentExtent(imageLook.size);
      image->assignScale(2.0f);
      made->attachChild(image);
      made->attachChild(newText(quantityLook, "quantity"));
      if (templateCost != nullptr)
      {
        made->attachChild(newText(costLook, "cost"));
      }
      made->attachChild(newText(nameLook, "name"));
      if (i % 2 == 0)
      {
        made->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
        made->setBackdropColor(engine::ByteRGB{0, 0, 0});
        made->setBackdropOpacity(128);
      }
      list_->appendItem(made);
      row = made;
    }
    fillRow(*row, groups[i], setUp);
    row->assignTouchEnabled(true);
    row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType kind)
                          { onRowTouched(sender, static_cast<int32_t>(kind)); });
    rowUnits_.push_back(groups[i].units);
    rowOffMapUnits_.push_back(groups[i].offMapUnits);
  }
  fitPanelToRows();
  if (chosenRow_ >= 0 && chosenRow_ < static_cast<int64_t>(rowUnits_.size()))
  {
    list_->glideToItem(chosenRow_, engine::Vector2F(0.5f, 0.5f), engine::Vector2F(0.5f, 0.5f));
  }
  else
  {
    chosenRow_ = -1;
  }
}

void DeploymentView::captureShape()
{
  shape_ = PanelShape();
  if (panel_ == nullptr || list_ == nullptr || list_->readParent() != panel_)
  {
    return;
  }
  shape_.height = panel_->readContentExtent().height;
  shape_.listHeight = list_->readContentExtent().height;
  shape_.listY = list_->readPositionY();
  shape_.padding = std::max(0.0f, shape_.height - list_->topEdge());
  shape_.panelDepth = depthBelowParentTop(*panel_);
  shape_.endButtonDepth = endButton_ != nullptr ? depthBelowParentTop(*endButton_) : 0.0f;
  shape_.known = shape_.height > 0.0f && shape_.listHeight > 0.0f;
}

void DeploymentView::restoreShape()
{
  if (!shape_.known || panel_ == nullptr || list_ == nullptr)
  {
    return;
  }
  panel_->assignContentExtent(engine::Extent2F(panel_->readContentExtent().width, shape_.height));
  placeTopAt(*panel_, shape_.panelDepth);
  list_->assignContentExtent(engine::Extent2F(list_->readContentExtent().width, shape_.listHeight));
  list_->assignPositionY(shape_.listY);
  if (endButton_ != nullptr)
  {
    placeTopAt(*endButton_, shape_.endButtonDepth);
  }
  shape_ = PanelShape();
}

void DeploymentView::fitPanelToRows()
{
  if (!shape_.known || list_ == nullptr)
  {
    return;
  }
  float rows = 0.0f;
  int shown = 0;
  for (const engine::ui::Widget* row : list_->allItems())
  {
    if (row != nullptr && row->readVisibility())
    {
      rows += row->readContentExtent().height * row->readScaleY();
      ++shown;
    }
  }
  if (shown > 1)
  {
    rows += list_->itemsMargin() * static_cast<float>(shown - 1);
  }
  // More rows than the window has room for scroll inside the list's full height.
  shapePanel(std::min(rows, shape_.listHeight));
}

void DeploymentView::shapePanel(float listHeight)
{
  // The panel is drawn only behind its rows: an empty part below them would hide the map for nothing.
  const float height = listHeight + 2.0f * shape_.padding;
  panel_->assignContentExtent(engine::Extent2F(panel_->readContentExtent().width, height));
  placeTopAt(*panel_, shape_.panelDepth);
  list_->assignContentExtent(engine::Extent2F(list_->readContentExtent().width, listHeight));
  list_->assignPositionY(shape_.padding + list_->readAnchor().y * listHeight);
  // The button that ends the set-up keeps its distance below the panel's bottom.
  if (endButton_ != nullptr)
  {
    const float gap = shape_.endButtonDepth - (shape_.panelDepth + shape_.height);
    placeTopAt(*endButton_, shape_.panelDepth + height + gap);
  }
}

void DeploymentView::onRowTouched(engine::Ref* sender, int32_t kind)
{
  if (kind != static_cast<int32_t>(engine::ui::Widget::TouchEventType::Ended) || list_ == nullptr)
  {
    return;
  }
  chosenRow_ = list_->indexOfItem(dynamic_cast<engine::ui::Widget*>(sender));
  logger_log(LOG_LEVEL_INFO, "Deployment list item clicked, index: %ld", static_cast<long>(chosenRow_));
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  if (counter == nullptr)
  {
    return;
  }
  if (counter->state == 0)
  {
    highlightRowHexes();
    return;
  }
  const bool valid = chosenRow_ >= 0 && chosenRow_ < static_cast<int64_t>(rowOffMapUnits_.size());
  if (valid && !rowOffMapUnits_[static_cast<std::size_t>(chosenRow_)].empty() && ui_ != nullptr)
  {
    ui_->selectEntity(rowOffMapUnits_[static_cast<std::size_t>(chosenRow_)].front(), false, false);
  }
}

void DeploymentView::highlightRowHexes()
{
  if (highlight_ == nullptr)
  {
    return;
  }
  highlight_->showHexes({});
  if (chosenRow_ < 0 || chosenRow_ >= static_cast<int64_t>(rowUnits_.size()))
  {
    return;
  }
  std::set<int32_t> hexes;
  for (uint32_t unit : rowUnits_[static_cast<std::size_t>(chosenRow_)])
  {
    const int32_t hex = positions_.hexIndexOfEntity(unit);
    if (hex >= 0)
    {
      hexes.insert(hex);
    }
  }
  if (!hexes.empty())
  {
    highlight_->showHexes(hexes);
  }
}

bool DeploymentView::canEndDeployment() const
{
  return unitsStillToDeploy() == 0;
}

void DeploymentView::endDeployment()
{
  if (!canEndDeployment())
  {
    logger_log(LOG_LEVEL_INFO, "Cannot end Deployment Phase");
    sayWhyDeploymentGoesOn();
    return;
  }
  logger_log(LOG_LEVEL_INFO, "Ending Deployment Phase");
  if (components::TurnCounterComponent* counter = orders::findTurnCounter(entities_))
  {
    counter->deploymentPhase = 2;
    // The set-up may have been entered by a side other than the one the battle opens with.
    if (counter->state == 0)
    {
      counter->phasingSide = counter->firstSide;
    }
  }
  setPanelVisible(false);
  rowUnits_.clear();
  rowOffMapUnits_.clear();
}

std::size_t DeploymentView::unitsStillToDeploy() const
{
  std::size_t count = 0;
  for (const std::vector<uint32_t>& row : rowOffMapUnits_)
  {
    for (uint32_t unit : row)
    {
      const auto* deployment =
          logic::componentOf<const components::DeploymentComponent>(entities_, unit, components::Deployment);
      count += deployment != nullptr && deployment->mustDeploy ? 1 : 0;
    }
  }
  return count;
}

void DeploymentView::sayWhyDeploymentGoesOn()
{
  // The log line alone leaves a player pressing a button that does nothing: the battle's message panel
  // says what is missing.
  if (messageText_ == nullptr || messagePanel_ == nullptr)
  {
    return;
  }
  const std::size_t missing = unitsStillToDeploy();
  messageText_->replaceText(missing == 1 ? std::string("Place the last unit on the map before play begins.")
                                         : "Place the " + std::to_string(missing) +
                                               " units still off the map before play begins.");
  messagePanel_->assignVisibility(true);
}

void DeploymentView::toggleReinforcementList()
{
  const components::TurnCounterComponent* counter = turnCounter(entities_);
  if (counter == nullptr || counter->deploymentPhase != 1)
  {
    return;
  }
  if (panelShown_)
  {
    setPanelVisible(false);
    menuui::setButtonImages(reinforcementButton_, kReinforcementImage, false);
    return;
  }
  setPanelVisible(true);
  menuui::setButtonImages(reinforcementButton_, kReinforcementPressedImage, false);
  rebuildList();
}

} // namespace gameui
