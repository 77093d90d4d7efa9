#include "game/wincontrollers/ArmiesListController.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/ChooseAIArmyController.h"
#include "game/wincontrollers/EditArmyController.h"

#include <algorithm>

namespace wincontrollers
{

namespace
{

constexpr const char* kArmiesListOwner = "ArmiesList";

// A copy of a template control beside it, or the template itself for the first row.
engine::ui::Widget* rowControl(engine::ui::Widget* model, std::size_t row)
{
  if (model == nullptr || row == 0)
  {
    return model;
  }
  engine::ui::Widget* copy = model->duplicate();
  if (copy != nullptr && model->readParent() != nullptr)
  {
    model->readParent()->attachChild(copy);
  }
  return copy;
}

// The flag frame of a side, or of its fallback code when the side's own is missing; empty (with a
// warning naming the last frame tried) when neither is loaded.
std::string flagFrameOf(const staticmodel::SideSpec& side, const staticmodel::Mod& mod)
{
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::singleton();
  std::string frame = mod.sideFlagsTexture() + "/flag-" + side.code() + ".png";
  // The flags live on the unit panels' sheet, which the list may show before any battle or army editor.
  if (frames->lookupFrameNamed(frame) == nullptr)
  {
    frames->loadSheet("unit-panels/unit-panels.plist");
  }
  if (frames->lookupFrameNamed(frame) != nullptr)
  {
    return frame;
  }
  if (!side.fallbackCode().empty())
  {
    frame = mod.sideFlagsTexture() + "/flag-" + side.fallbackCode() + ".png";
    if (frames->lookupFrameNamed(frame) != nullptr)
    {
      return frame;
    }
  }
  logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", frame.c_str());
  return std::string();
}

} // namespace

ArmiesListController::ArmiesListController(engine::Node* root, scripting::CommandManager& commands,
                                           menuui::WindowManager& windows, armies::ArmySpecList& specs,
                                           const staticmodel::Mod& mod)
    : root(root), commandManager(commands), windowManager(windows), armySpecs(specs), mod(mod)
{
  scrollView = menuui::requireScrollView(root, "mainScrollView", kArmiesListOwner);
  confirmPanel = menuui::requireLayout(root, "confirmDeletePanel", kArmiesListOwner);
  confirmText = menuui::requireText(root, "confirmDeleteText", kArmiesListOwner);
  engine::ui::ImageView* flag = menuui::requireImageView(root, "imgArmyNation", kArmiesListOwner);
  engine::ui::Text* era = menuui::requireText(root, "armyEraText", kArmiesListOwner);
  engine::ui::Text* points = menuui::requireText(root, "armyPointsText", kArmiesListOwner);
  engine::ui::Text* name = menuui::requireText(root, "armyNameText", kArmiesListOwner);
  engine::ui::Button* edit = menuui::requireButton(root, "editArmyButton", kArmiesListOwner);
  engine::ui::Button* remove = menuui::requireButton(root, "deleteArmyButton", kArmiesListOwner);
  engine::ui::Button* use = menuui::requireButton(root, "useArmyButton", kArmiesListOwner);
  if (confirmPanel != nullptr)
  {
    confirmPanel->assignPosition(engine::Vector2F(0.0f, 0.0f));
    confirmPanel->assignVisibility(false);
  }
  armySpecs.listSavedArmies(names);

  const std::vector<engine::ui::Widget*> templates{flag, era, points, name, edit, remove, use};
  if (scrollView != nullptr && name != nullptr)
  {
    const float e = name->readContentExtent().height;
    const float y0 = name->readPositionY();
    const engine::Extent2F view = scrollView->readContentExtent();
    const float count = static_cast<float>(names.size());
    const float flagOffset = flag != nullptr ? flag->readPositionY() - y0 : 0.0f;
    const float extra = std::max(e * (count - 1.0f), view.height - 2.0f * e);
    scrollView->resizeContentArea(engine::Extent2F(view.width, 2.0f * e + extra));
    menuui::showRowScrolling(scrollView, e);

    if (names.empty())
    {
      for (engine::ui::Widget* control : templates)
      {
        if (control != nullptr)
        {
          control->assignVisibility(false);
        }
      }
    }
    for (std::size_t k = 0; k < names.size(); ++k)
    {
      const float y = y0 + extra - e * static_cast<float>(k);
      std::vector<engine::ui::Widget*> row;
      for (engine::ui::Widget* control : templates)
      {
        row.push_back(rowControl(control, k));
      }
      rows.push_back({dynamic_cast<engine::ui::ImageView*>(row[0]), dynamic_cast<engine::ui::Text*>(row[1]),
                      dynamic_cast<engine::ui::Text*>(row[2]), row[4], row[5], row[6]});
      for (std::size_t c = 0; c < row.size(); ++c)
      {
        if (row[c] == nullptr)
        {
          continue;
        }
        const float controlY = c == 0 ? y + flagOffset : y;
        row[c]->assignPositionY(controlY);
      }
      if (auto* rowName = dynamic_cast<engine::ui::Text*>(row[3]))
      {
        rowName->replaceText(names[k]);
      }
      if (row[4] != nullptr)
      {
        row[4]->setTouchCallback(rowHandler(&ArmiesListController::editArmy, k));
      }
      if (row[5] != nullptr)
      {
        row[5]->setTouchCallback(rowHandler(&ArmiesListController::askDeleteArmy, k));
      }
      if (row[6] != nullptr)
      {
        row[6]->setTouchCallback(rowHandler(&ArmiesListController::useArmy, k));
      }
      showSummary(k);
    }
  }
  commands.registerCommand(
      "newArmy", [this] { newArmy(); }, "", this);
  commands.registerCommand(
      "confirmDelete", [this] { confirmDelete(); }, "", this);
  commands.registerCommand(
      "cancelDelete", [this] { cancelDelete(); }, "", this);
}

void ArmiesListController::showSummary(std::size_t index)
{
  const Row& row = rows[index];
  std::int32_t used = 0;
  std::int32_t limit = 0;
  std::string notice;
  const armies::ArmySpec* spec =
      armies::ArmySpecChoice::readSummary(names[index], used, limit, armySpecs, &notice);
  // A file that cannot be read may have been set aside as it was read (nested too deep): the row says
  // so, and offers no Delete, since nothing is left under its name to remove.
  const bool setAside = spec == nullptr && !armies::armyFileExists(names[index]);
  if (!notice.empty())
  {
    pendingNotices.push_back({spec != nullptr ? "Army mended" : "Army set aside", notice});
  }
  bool usable = spec != nullptr;
  // A row copied from the first one would show that army's values: an unreadable file says so.
  if (spec == nullptr)
  {
    if (row.era != nullptr)
    {
      row.era->replaceText(setAside ? "Set aside" : "Cannot be read");
    }
    if (row.points != nullptr)
    {
      row.points->replaceText("");
    }
  }
  if (spec != nullptr && spec->sideSpec() != nullptr)
  {
    if (row.flag != nullptr)
    {
      const std::string frame = flagFrameOf(*spec->sideSpec(), mod);
      if (!frame.empty())
      {
        menuui::setImageViewImage(row.flag, frame);
      }
    }
    if (row.era != nullptr)
    {
      row.era->replaceText(armySpecs.getEraTitle(armies::eraOfSpecName(spec->name())));
    }
    if (row.points != nullptr)
    {
      row.points->replaceText(std::to_string(used) + "/" + std::to_string(limit));
    }
    // A file edited outside the game may take more than its limit; it is not played as it is.
    if (used > limit)
    {
      logger_log(LOG_LEVEL_WARNING, "ArmiesList: army '%s' uses %d points, over its limit of %d",
                 names[index].c_str(), used, limit);
      usable = false;
    }
  }
  if (row.use != nullptr)
  {
    row.use->assignEnabled(usable);
  }
  if (row.edit != nullptr)
  {
    row.edit->assignEnabled(spec != nullptr);
  }
  if (row.remove != nullptr)
  {
    row.remove->assignEnabled(!setAside);
  }
}

engine::ui::Widget::TouchCallback
ArmiesListController::rowHandler(void (ArmiesListController::*action)(std::size_t), std::size_t index)
{
  return [this, action, index](engine::Ref*, engine::ui::Widget::TouchEventType type)
  {
    if (type == engine::ui::Widget::TouchEventType::Ended && index < names.size())
    {
      (this->*action)(index);
    }
  };
}

void ArmiesListController::editArmy(std::size_t index)
{
  const std::string name = names[index];
  windowManager.showWindow("edit-army");
  auto* editor = dynamic_cast<EditArmyController*>(windowManager.findController("edit-army"));
  if (editor != nullptr && !editor->showArmy(name))
  {
    // The file could not be read: the reason is in the log, the file stays as it is.
    logger_log(LOG_LEVEL_WARNING, "ArmiesList: army '%s' cannot be edited", name.c_str());
    windowManager.closeWindow("edit-army");
    return;
  }
  // The row follows the file through the edits (see update).
  editedRow = editor != nullptr ? index : static_cast<std::size_t>(-1);
  editorSaves = editor != nullptr ? editor->savesMade() : 0;
}

void ArmiesListController::followEditedArmy()
{
  if (editedRow >= rows.size())
  {
    return;
  }
  const auto* editor = dynamic_cast<EditArmyController*>(windowManager.findController("edit-army"));
  if (editor != nullptr && editor->savesMade() == editorSaves)
  {
    return;
  }
  const std::size_t row = editedRow;
  if (editor == nullptr)
  {
    editedRow = static_cast<std::size_t>(-1);
  }
  else
  {
    editorSaves = editor->savesMade();
  }
  showSummary(row);
}

void ArmiesListController::askDeleteArmy(std::size_t index)
{
  pendingDeletion = names[index];
  if (confirmText != nullptr)
  {
    confirmText->replaceText("Delete '" + pendingDeletion + "'?");
  }
  if (confirmPanel != nullptr)
  {
    confirmPanel->assignVisibility(true);
  }
}

void ArmiesListController::confirmDelete()
{
  const std::string name = pendingDeletion;
  const bool removed = armies::deleteArmyFile(name);
  cancelDelete();
  // The list is rebuilt by opening the window afresh; this controller is gone after the close.
  menuui::WindowManager& windows = windowManager;
  windows.closeWindow("armies-list");
  windows.showWindow("armies-list");
  // The rebuilt list still shows an army whose file stayed: the player is told it was not deleted.
  if (!removed && armies::armyFileExists(name))
  {
    logger_log(LOG_LEVEL_WARNING, "ArmiesList: the army '%s' could not be deleted", name.c_str());
    windows.showWindow("message");
    windows.setControlText("message", "windowTitle", "Not deleted");
    windows.setControlText("message", "windowText", "Army " + name + " could not be deleted.");
  }
}

void ArmiesListController::cancelDelete()
{
  if (confirmPanel != nullptr)
  {
    confirmPanel->assignVisibility(false);
  }
  pendingDeletion.clear();
}

void ArmiesListController::useArmy(std::size_t index)
{
  const std::string name = names[index];
  windowManager.showWindow("choose-ai-army");
  if (auto* chooser = dynamic_cast<ChooseAIArmyController*>(windowManager.findController("choose-ai-army")))
  {
    chooser->setPlayerArmy(name);
  }
}

void ArmiesListController::newArmy()
{
  windowManager.showWindowClosingOthers("new-army");
}

bool ArmiesListController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(scrollView, location, delta, menuui::WheelHitTest::None);
}

bool ArmiesListController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(scrollView, location, notches, menuui::WheelHitTest::None);
}

void ArmiesListController::update(float dt)
{
  (void)dt;
  followEditedArmy();
  // Told once the list is open, above it: an army file whose damaged values were mended while listing.
  // The next army's notice waits until the player has put the last one away.
  if (pendingNotices.empty() || windowManager.isWindowOpen("message"))
  {
    return;
  }
  const Notice notice = std::move(pendingNotices.front());
  pendingNotices.pop_front();
  windowManager.showWindow("message");
  windowManager.setControlText("message", "windowTitle", notice.title);
  windowManager.setControlText("message", "windowText", notice.text);
}

} // namespace wincontrollers
