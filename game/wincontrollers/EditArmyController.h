// The controller of the window "edit-army": one custom army as a scrolling list of its template's
// slots under their group titles, a row per unit kind with its quality, name and number, and on the
// slot's last row its cost and a button taking or dropping the slot. The points used against the
// limit are shown at the top; every change that keeps the army within its limit is saved at once.
#pragma once

#include "engine/widgets/Widget.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace art
{
class Frames;
}
namespace armies
{
class ArmySpec;
class ArmySpecChoice;
class ArmySpecList;
} // namespace armies
namespace components
{
class BlueprintManager;
}
namespace engine::ui
{
class Button;
class ImageView;
class ScrollView;
class Text;
} // namespace engine::ui
namespace menuui
{
class LineSprite;
class WindowManager;
} // namespace menuui

namespace wincontrollers
{

class ImageBorder;

class EditArmyController : public WindowController
{
public:
  // The frames give the display scale of the lines between alternatives (null: unscaled).
  EditArmyController(engine::Node* root, components::BlueprintManager& blueprints,
                     armies::ArmySpecList& specs, menuui::WindowManager& windows,
                     const art::Frames* frames = nullptr);
  ~EditArmyController() override;

  // Loads armies/<name>.json and lists it; false (the caller closes the window) when it cannot be
  // loaded.
  bool showArmy(const std::string& name);
  // A new army of that template, named after it, with that limit; its file is written with its
  // first change.
  void startNewArmy(const armies::ArmySpec& spec, std::int32_t pointsLimit);
  void showChoice();
  void refreshPoints();

  // Takes or drops the slot, then saves the army when it is within its limit.
  void toggleSlot(std::int32_t slot);
  void showUnitInfo(std::int32_t slot, std::int32_t unitKind);

  void windowClosing() override;
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few of the list's rows a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  const armies::ArmySpecChoice* army() const { return army_.get(); }
  // How many times this window has written the army's file: a list showing the army reads it again
  // when this changes.
  std::int32_t savesMade() const { return savesMade_; }

private:
  struct UnitRow
  {
    engine::ui::ImageView* qualityIcon = nullptr;
    engine::ui::Text* nameText = nullptr;
    engine::ui::Text* countText = nullptr;
    engine::ui::Text* costText = nullptr;
    engine::ui::Button* statusButton = nullptr;
    engine::ui::Button* infoButton = nullptr;
    std::int32_t slot = -1;
  };

  void say(const std::string& message);
  // The frames around the blocks of slots and the lines between alternatives: the window's own
  // pieces the first time, copies beside them afterwards. Primary pieces frame the template's first
  // group, secondary ones every other.
  void frameBlock(bool primary, float top, float bottom, float width);
  void lineAt(bool primary, float y, float width);

  engine::Node* root;
  components::BlueprintManager& blueprintManager;
  armies::ArmySpecList& armySpecs;
  menuui::WindowManager& windowManager;
  engine::ui::ScrollView* scrollView = nullptr;
  std::unique_ptr<armies::ArmySpecChoice> army_;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* pointsUsedText = nullptr;
  engine::ui::Text* pointsAsReservesText = nullptr;
  engine::ui::Text* messageText = nullptr;
  std::vector<UnitRow> unitRows;
  // For every slot of the template, the unit row carrying its cost and status button; -1 for a slot
  // without one. Indexed by slot, so a slot left out never shifts the ones after it.
  std::vector<std::int32_t> slotRows;
  engine::ui::Text* groupTitleTemplate = nullptr;
  UnitRow rowTemplate;
  bool listBuilt = false;
  std::int32_t savesMade_ = 0;
  // Frame pieces: [0] primary, [1] secondary; each used once before copies are made.
  std::unique_ptr<ImageBorder> borders[2];
  std::unique_ptr<menuui::LineSprite> lines[2];
  bool borderUsed[2] = {false, false};
  bool lineUsed[2] = {false, false};
  std::vector<std::unique_ptr<ImageBorder>> borderCopies;
  std::vector<std::unique_ptr<menuui::LineSprite>> lineCopies;
};

} // namespace wincontrollers
