// The controller of the window "armies-list": the player's custom armies (the army files under
// "armies/" of the writable folder), one row each with its nation's flag, era, points against its
// limit and name, and buttons to edit, delete (after a confirmation) and use the army against the
// computer; a command opens the new-army window.
#pragma once

#include "engine/widgets/Widget.h"
#include "game/wincontrollers/WindowController.h"

#include <deque>
#include <string>
#include <vector>

namespace armies
{
class ArmySpecList;
}
namespace engine::ui
{
class ImageView;
class Layout;
class ScrollView;
class Text;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Mod;
}

namespace wincontrollers
{

class ArmiesListController : public WindowController
{
public:
  ArmiesListController(engine::Node* root, scripting::CommandManager& commands,
                       menuui::WindowManager& windows, armies::ArmySpecList& specs,
                       const staticmodel::Mod& mod);

  void editArmy(std::size_t index);
  void askDeleteArmy(std::size_t index);
  void useArmy(std::size_t index);
  void confirmDelete();
  void cancelDelete();
  void newArmy();

  void windowClosing() override {}
  void update(float dt) override;
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few of the list's rows a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  const std::vector<std::string>& armyNames() const { return names; }

private:
  // The controls of one army's row that show what its file holds.
  struct Row
  {
    engine::ui::ImageView* flag = nullptr;
    engine::ui::Text* era = nullptr;
    engine::ui::Text* points = nullptr;
    engine::ui::Widget* edit = nullptr;
    engine::ui::Widget* remove = nullptr;
    engine::ui::Widget* use = nullptr;
  };
  // What the player is told above the list: a title and its text.
  struct Notice
  {
    std::string title;
    std::string text;
  };

  // Reads the army of the row from its file and shows it there: flag, era, points against the limit,
  // and whether it can be edited, deleted and used. A notice of a mend, or of a file set aside, waits in
  // pendingNotices.
  void showSummary(std::size_t index);
  // The row of the army open in the editor is read again after each change the editor saves, and
  // once the editor has closed.
  void followEditedArmy();
  // A touch handler that runs the action for the row when a touch ends on it.
  engine::ui::Widget::TouchCallback rowHandler(void (ArmiesListController::*action)(std::size_t),
                                               std::size_t index);

  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  armies::ArmySpecList& armySpecs;
  engine::ui::ScrollView* scrollView = nullptr;
  engine::ui::Layout* confirmPanel = nullptr;
  engine::ui::Text* confirmText = nullptr;
  const staticmodel::Mod& mod;
  std::vector<std::string> names;
  std::vector<Row> rows;
  // The row of the army open in the editor (names.size() for none), and the editor's count of saves
  // the row last showed.
  std::size_t editedRow = static_cast<std::size_t>(-1);
  std::int32_t editorSaves = 0;
  std::string pendingDeletion;
  // What the player is to be told of army files mended or set aside while the list was built, one notice
  // an army, each shown whole in a message of its own, one after another.
  std::deque<Notice> pendingNotices;
};

} // namespace wincontrollers
