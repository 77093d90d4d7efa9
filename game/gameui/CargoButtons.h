#pragma once
// A transporter and what it carries, while it or one of its passengers is selected: the transporter on
// the overlay's "selectTransportButton", each carried unit on a "selectCargoButton" N (each with the
// unit's picture), and "loadUnloadButton" while a Load or Unload order is listed. A unit's button
// selects that unit; the load/unload button gives the order. Owns the commands "selectTransport",
// "selectCargo" and "loadUnload".

#include <cstdint>
#include <string>
#include <vector>

namespace art
{
class Frames;
}
namespace engine
{
struct Extent2F;
class Node;
class Sprite;
namespace ui
{
class Button;
}
} // namespace engine
namespace logic
{
class PositionInfo;
}
namespace orders
{
class PossibleOrders;
}
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel

namespace gameui
{

class InGameUI;

class CargoButtons
{
public:
  CargoButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
               const art::Frames& frames, scripting::CommandManager& commands, logic::PositionInfo& positions,
               InGameUI& ui);
  ~CargoButtons();
  CargoButtons(const CargoButtons&) = delete;
  CargoButtons& operator=(const CargoButtons&) = delete;

  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void setWorld(const staticmodel::World* world) { world_ = world; }
  void update(uint32_t entity);

  void selectTransport();
  void selectCargo(uint32_t index);
  void loadUnload();

  int32_t transport() const { return transport_; }
  const std::vector<int32_t>& cargoEntities() const { return cargoEntities_; }
  engine::ui::Button* transportButton() const { return transportButton_; }
  engine::ui::Button* loadUnloadButton() const { return loadUnloadButton_; }
  const std::vector<engine::ui::Button*>& cargoButtons() const { return cargoButtons_; }
  const std::vector<engine::Sprite*>& cargoImages() const { return cargoImages_; }

private:
  void updateLoadUnload();
  void showUnitButton(engine::ui::Button* button, engine::Sprite* picture, uint32_t unit, bool selected);
  void setButtonFrames(engine::ui::Button* button, const std::string& stem);
  // The caption along the button's foot, fitted to its width, and the unit's picture (of the frame's
  // size) fitted into the room above it.
  void placeCaptionAndPicture(engine::ui::Button& button, engine::Sprite& picture,
                              const engine::Extent2F& frameSize) const;
  bool spaceOrModern() const;

  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  const art::Frames& frames_;
  scripting::CommandManager& commands_;
  logic::PositionInfo& positions_;
  InGameUI& ui_;
  engine::ui::Button* transportButton_ = nullptr;
  engine::ui::Button* loadUnloadButton_ = nullptr;
  engine::Sprite* transportImage_ = nullptr;
  std::vector<engine::ui::Button*> cargoButtons_;
  std::vector<engine::Sprite*> cargoImages_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  const staticmodel::World* world_ = nullptr;
  int32_t selected_ = -1;
  int32_t transport_ = -1;
  std::vector<int32_t> cargoEntities_;
};

} // namespace gameui
