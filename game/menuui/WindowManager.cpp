/*
 * Opens, layers and closes the game's windows, and routes pointer, wheel and key actions to the
 * newest one. openWindow is the centre: it adjusts the HUD and menu counts, loads the new window,
 * lets switchScene pick the scene from those counts, and then unloads what closes. Closed
 * controllers wait in deletionQueue until the next update, because a close is often started from a
 * handler of the window being closed. Scripts attached to nodes in the window file become tooltips
 * and touch handlers while a window loads.
 */
#include "game/menuui/WindowManager.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetUtils.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/mapview/ShaderManager.h"
#include "game/menuui/CommandInterface.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/CommandParser.h"
#include "game/scripting/EvalContext.h"
#include "game/scripting/Timer.h"
#include "game/sound/SoundManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/systems/SpeedController.h"
#include "game/utils/DeviceQueries.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseForceController.h"
// The unit-information window.
#include "game/wincontrollers/LogInController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "game/wincontrollers/UnitInfoController.h"
#include "game/wincontrollers/WindowControllerFactory.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace menuui
{

namespace
{

constexpr const char* layoutExtension = ".csb";
constexpr const char* kStartMenu = "start-menu";

bool fileFound(const std::string& name)
{
  return engine::FileUtils::shared()->isFileExist(name);
}

} // namespace

namespace
{

// Which axes of a node its layout component ties to the window (an edge, a percentage or a stretch);
// on the other axes the node keeps its place in the design area it was laid out in.
struct WindowTies
{
  bool x = false;
  bool y = false;
};

// A node without a layout component is tied on neither axis, so centreDesignArea moves it on both.
// One tie of any kind, such as a percentage width, is enough to leave that axis to the layout
// component.
WindowTies windowTiesOf(const engine::Node* node)
{
  const auto* layout = dynamic_cast<const engine::ui::LayoutComponent*>(
      node->findComponent(engine::ui::LayoutComponent::componentName));
  if (layout == nullptr)
  {
    return {};
  }
  using Horizontal = engine::ui::LayoutComponent::HorizontalEdge;
  using Vertical = engine::ui::LayoutComponent::VerticalEdge;
  return {layout->horizontalEdge() != Horizontal::None || layout->isPositionPercentXEnabled() ||
              layout->isPercentWidthEnabled() || layout->isStretchWidthEnabled(),
          layout->verticalEdge() != Vertical::None || layout->isPositionPercentYEnabled() ||
              layout->isPercentHeightEnabled() || layout->isStretchHeightEnabled()};
}

// Over the battle map, a click on a panel of the heads-up display (an image, or a layout with a
// backdrop of its own, such as the terrain panel) is the panel's: the panel takes it, so the map beneath
// never sees it. A control inside the panel is drawn above it and still takes its own clicks first, and a
// panel that answers its own taps (the combat analysis's) keeps its handler. What spans the whole window
// stays open to the map, and so does a layout that draws nothing (a mere group of controls).
void claimPanelTouches(engine::Node* root, const engine::Extent2F& shown)
{
  std::vector<engine::Node*> stack{root};
  while (!stack.empty())
  {
    engine::Node* node = stack.back();
    stack.pop_back();
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    // A control that takes touches handles those on its own parts; a panel taken keeps its parts'.
    if (widget != nullptr && widget->readTouchEnabled())
    {
      continue;
    }
    const engine::Extent2F size = node->readContentExtent();
    // Compares plain content sizes, without the node's scale. The root has been given the visible
    // area by now and is exempt from the claim in its own right as well.
    const bool wholeWindow = size.width >= shown.width && size.height >= shown.height;
    bool panel = dynamic_cast<engine::ui::ImageView*>(node) != nullptr;
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(node))
    {
      // A layout counts as a panel when it names a backdrop image, or when it has a fill whose
      // opacity is above 0; a fill with opacity 0 draws nothing and leaves the map reachable.
      panel = !layout->backdropImageName().empty() ||
              (layout->backdropFillKind() != engine::ui::Layout::BackdropFillKind::None &&
               layout->backdropOpacity() > 0);
    }
    if (widget != nullptr && node != root && panel && !wholeWindow && size.width > 0.0f && size.height > 0.0f)
    {
      // The walk does not go below a claimed panel, so the touch settings of its parts stay as the
      // window file made them.
      widget->assignTouchEnabled(true);
      continue;
    }
    for (engine::Node* child : node->readChildren())
    {
      stack.push_back(child);
    }
  }
}

// A control that takes touches over the whole window is the window's shade: it keeps every click from
// what lies behind from the moment the window opens, also one made on the frame it opens (a key and a
// click together), before its own buttons may take one.
void holdTouchesUnderShades(engine::Node* root, const engine::Extent2F& shown)
{
  std::vector<engine::Node*> stack{root};
  while (!stack.empty())
  {
    engine::Node* node = stack.back();
    stack.pop_back();
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    const engine::Extent2F size = node->readContentExtent();
    if (widget != nullptr && widget->readTouchEnabled() && size.width >= shown.width &&
        size.height >= shown.height)
    {
      // Unlike claimPanelTouches, this walk goes on below a match, so a whole-window control
      // nested in another becomes modal too.
      widget->assignModal(true);
    }
    for (engine::Node* child : node->readChildren())
    {
      stack.push_back(child);
    }
  }
}

// A window is laid out in a design area of its own size (1024 x 768 for the bundled ones); the window
// manager gives its root the whole visible area. The design area is centred in it: every child that
// its layout component does not tie to the window moves by half the difference, on the axes it is not
// tied on. A child that covers the whole design area (a shade or a backdrop) covers the whole window
// instead, and its own children keep their place in the centred design area.
void centreDesignArea(engine::Node* root, const engine::Extent2F& designed, const engine::Extent2F& shown)
{
  // A design area of 1024 x 768 shown at 1366 x 768 gives a shift of (171, 0): untied children
  // move right by 171 and keep their height.
  const engine::Vector2F shift((shown.width - designed.width) / 2.0f,
                               (shown.height - designed.height) / 2.0f);
  if (designed.width <= 0.0f || designed.height <= 0.0f || (shift.x == 0.0f && shift.y == 0.0f))
  {
    return;
  }
  // Backdrops within backdrops are walked without recursion.
  std::vector<engine::Node*> parents{root};
  while (!parents.empty())
  {
    engine::Node* parent = parents.back();
    parents.pop_back();
    // A copy of the child list, so the position and size changes below cannot disturb the loop.
    const engine::RefVector<engine::Node> children = parent->readChildren();
    for (engine::Node* child : children)
    {
      const WindowTies ties = windowTiesOf(child);
      const engine::Extent2F size = child->readContentExtent();
      const engine::Vector2F anchor = child->readAnchor();
      // The comparisons are exact on purpose of the repeat case: a backdrop resized below gets the
      // extent shown and the position anchor x shown, so it matches again when followVisibleSize
      // later passes that size as the designed one. With an anchor of 0.5 and a width of 1024, x
      // must be 512.
      const bool backdrop = !ties.x && !ties.y && child->readPositionX() == anchor.x * size.width &&
                            child->readPositionY() == anchor.y * size.height &&
                            size.width == designed.width && size.height == designed.height &&
                            child->readScaleX() == 1.0f && child->readScaleY() == 1.0f;
      if (backdrop)
      {
        child->assignContentExtent(shown);
        child->assignPosition(engine::Vector2F(anchor.x * shown.width, anchor.y * shown.height));
        // Children tied to the backdrop's edges follow its new size here; its untied children are
        // shifted when the backdrop comes off the stack as a parent.
        engine::ui::WidgetUtils::applyLayoutComponents(child);
        parents.push_back(child);
        continue;
      }
      child->assignPosition(engine::Vector2F(child->readPositionX() + (ties.x ? 0.0f : shift.x),
                                             child->readPositionY() + (ties.y ? 0.0f : shift.y)));
    }
  }
}

} // namespace

// Picks the layout file for a window. Four names have variants; any other name gets its plain file
// at once. The first variant that exists wins, and with none the plain path stays: map-overlay on
// a notched phone tries map-overlay-notch.csb, then map-overlay-small.csb, then falls back to
// map-overlay.csb.
WindowManager::WindowFile WindowManager::resolveWindowFile(const std::string& name, const DeviceFacts& device)
{
  WindowFile file{name + layoutExtension};
  const bool overlay = name == "map-overlay";
  if (overlay)
  {
    file.isTablet = device.tablet;
  }
  if (!overlay && name != "new-game" && name != "settings" && name != "start-menu")
  {
    return file;
  }
  engine::FileUtils* files = engine::FileUtils::shared();
  // Probing for variants is expected to miss, so the missing-file notice is off meanwhile. The old
  // setting must be put back before the function returns.
  const bool notice = files->readMissingFileNotice();
  files->assignMissingFileNotice(false);
  // The overlay has a tablet layout and one that keeps clear of a notch beside the screen; where the
  // device has neither, or the layout is missing, its small layout is tried.
  std::vector<std::string> candidates;
  // A tablet tries the -mobile overlay alone; if that is missing, the plain overlay is used rather
  // than the small one.
  if (overlay && device.tablet)
  {
    candidates.push_back("-mobile");
  }
  else
  {
    if (overlay && device.largeSideInset)
    {
      candidates.push_back("-notch");
    }
    candidates.push_back("-small");
  }
  for (const std::string& variant : candidates)
  {
    const std::string candidate = name + variant + layoutExtension;
    if (files->isFileExist(candidate))
    {
      file.path = candidate;
      // Reported for the overlay alone; a small start menu, for example, leaves it false.
      file.variantLoaded = overlay;
      break;
    }
  }
  files->assignMissingFileNotice(notice);
  return file;
}

WindowManager::DeviceFacts WindowManager::DeviceFacts::ofThisDevice()
{
  return DeviceFacts{z2d::utils::isIPad(), z2d::utils::hasLargeSideInset()};
}

namespace
{

std::string translated(const std::string& text)
{
  return MessageCatalogue::translate(text.c_str());
}

// Depth-first pre-order search for a node of that name whose kind the test accepts; no recursion.
template <typename Accept>
engine::Node* findInTree(engine::Node* root, const std::string& name, Accept accept)
{
  std::vector<engine::Node*> stack{root};
  while (!stack.empty())
  {
    engine::Node* node = stack.back();
    stack.pop_back();
    if (node->readName() == name && accept(node))
    {
      return node;
    }
    const auto& children = node->readChildren();
    // Children go on the stack last to first, so the first child comes off next and its whole
    // subtree is searched before its siblings. Of two nodes with the same name, the earlier in
    // that order is found.
    for (std::size_t i = children.size(); i > 0; --i)
    {
      stack.push_back(children[i - 1]);
    }
  }
  return nullptr;
}

// Requires a parameter because the callers read parameter(0). A setting written without one is not
// recognised and stays in the list as an ordinary command.
bool isSettingWithValue(const scripting::Command& command, const char* name)
{
  return command.name() == name && command.parameterCount() >= 1;
}

// Flags in node scripts are numbers, and one is on when it equals 1 up to a tiny rounding error:
// 1.0000001 counts, 0.5 and 2 do not.
bool nearOne(double value)
{
  return std::fabs(value - 1.0) <= 1.1920929e-07;
}

} // namespace

// Leaves services null. openWindow and setWindowControllerFactory test for that and return, so
// such a manager opens no windows and registers no commands.
WindowManager::WindowManager() = default;

// The services are copied to the heap, which gives them a fixed address: the touch handlers made
// in processUIElementScript keep a plain pointer to them.
WindowManager::WindowManager(const Services& given) : services(std::make_unique<Services>(given))
{
  windows.max_load_factor(1.0f);
}

WindowManager::~WindowManager()
{
  // Let go without touching the image: the shaders may be gone before the manager.
  if (hovered != nullptr)
  {
    hovered->dropReference();
  }
  if (keyMap != nullptr)
  {
    // The key handler holds plain pointers to this key map and to one owned by a window
    // controller; both are withdrawn before the members that own them are destroyed.
    services->keyHandler->setPrimaryKeyMap(nullptr);
    services->keyHandler->setWindowKeyMap(nullptr);
  }
  if (frameStepRegistered)
  {
    if (engine::Director* director = engine::Director::readExisting())
    {
      director->readScheduler()->removeFrameCallback(this);
    }
  }
  if (services != nullptr)
  {
    // The registered commands capture this manager, so they must leave the command manager before
    // it is gone. The controllers' commands go for the same reason, while the controllers still
    // exist.
    services->commands.removeOwner(this);
    for (auto& [name, controller] : windows)
    {
      services->commands.removeOwner(controller.get());
    }
  }
  if (consoleLayer != nullptr)
  {
    consoleLayer->dropReference();
  }
  if (overlayLayer != nullptr)
  {
    overlayLayer->dropReference();
  }
}

// Completes the set-up: registers the window commands for scripts, builds the key map and asks for
// a call to update on each frame. The factory is stored even without services, but nothing else
// happens then. A repeated call does not add a second frame callback.
void WindowManager::setWindowControllerFactory(wincontrollers::WindowControllerFactory* given)
{
  factory = given;
  if (services == nullptr)
  {
    return;
  }
  scripting::CommandManager& commands = services->commands;
  commands.registerCommandS(
      "showWindow", [this](const std::string& name) { showWindow(name); }, "", this);
  commands.registerCommandS(
      "switchWindow", [this](const std::string& name) { switchWindow(name); }, "", this);
  commands.registerCommandS(
      "showWindowClosingOthers", [this](const std::string& name) { showWindowClosingOthers(name); }, "",
      this);
  commands.registerCommand(
      "closeAllWindows", [this] { closeAllWindows(); }, "", this);
  commands.registerCommand(
      "closeCurrentWindow", [this] { closeCurrentWindow(); }, "", this);
  commands.registerCommand(
      "genericContinue", [this] { genericContinue(); }, "", this);
  commands.registerCommand(
      "genericCancel", [this] { genericCancel(); }, "", this);
  prepareKeyMap();
  if (!frameStepRegistered)
  {
    engine::Director::singleton()->readScheduler()->addFrameCallback([this](float dt) { update(dt); }, this,
                                                                     2, false);
    frameStepRegistered = true;
  }
}

void WindowManager::attachSharedLayers(engine::Node* input, engine::Node* console, engine::Node* overlay)
{
  inputLayer = input;
  for (auto [slot, layer] : {std::pair{&consoleLayer, console}, std::pair{&overlayLayer, overlay}})
  {
    if (layer != nullptr)
    {
      // The new layer is referenced before the old one is dropped, so passing the layer already
      // held cannot free it. A null layer empties the slot. The input layer is stored without a
      // reference.
      layer->addReference();
    }
    if (*slot != nullptr)
    {
      (*slot)->dropReference();
    }
    *slot = layer;
  }
}

// The window opened last, whether HUD or menu, or null when none is open. The map is a hash map
// and says nothing about opening order, so the order numbers given in loadWindow decide.
wincontrollers::WindowController* WindowManager::topWindowController() const
{
  wincontrollers::WindowController* top = nullptr;
  for (const auto& [name, controller] : windows)
  {
    if (top == nullptr || controller->order > top->order)
    {
      top = controller.get();
    }
  }
  return top;
}

wincontrollers::WindowController* WindowManager::findController(const std::string& name) const
{
  auto found = windows.find(name);
  return found == windows.end() ? nullptr : found->second.get();
}

std::string WindowManager::currentWindowName() const
{
  // The newest menu window, or the newest HUD window when no menu window is open.
  const std::string* current = nullptr;
  std::int32_t currentOrder = 0;
  bool currentIsMenu = false;
  for (const auto& [windowName, controller] : windows)
  {
    const bool menu = !isHud(windowName);
    // A menu window replaces a HUD window whatever their order, and orders are compared within one
    // kind. With a HUD window of order 9 and a menu window of order 4, the menu window is current,
    // although topWindowController would return the HUD window.
    if (current == nullptr || (menu && !currentIsMenu) ||
        (menu == currentIsMenu && controller->order > currentOrder))
    {
      current = &windowName;
      currentOrder = controller->order;
      currentIsMenu = menu;
    }
  }
  return current != nullptr ? *current : std::string();
}

void WindowManager::switchWindow(const std::string& name)
{
  // The current name is taken before the new window loads, since afterwards the new window could
  // itself be the current one.
  openWindow(name, currentWindowName(), false);
}

void WindowManager::closeCurrentWindow()
{
  if (windows.empty())
  {
    return;
  }
  closeWindow(currentWindowName());
  // The player closed the last window (a Back that only closes itself, after a battle reopened it on
  // its own): an empty screen would be a dead end, so the start menu takes its place.
  if (windows.empty() && factory != nullptr)
  {
    showWindow(kStartMenu);
  }
}

void WindowManager::showWindowOnFailure(const std::string& name, bool succeeded)
{
  if (!succeeded)
  {
    showWindow(name);
  }
}

bool WindowManager::windowFileExists(const std::string& name) const
{
  return fileFound(name + layoutExtension);
}

// Without services a window counts as a menu window.
bool WindowManager::isHud(const std::string& name) const
{
  return services != nullptr && services->mod.isHudWindow(name);
}

// Opens name and closes closeName, or every other window with closeOthers, in which case closeName
// is ignored. Either name may be empty. The counts must be right before switchScene runs:
// replacing one menu window by another takes menuCount from 1 to 0 and back to 1, so the scene
// stays. The closing windows remain in the map until the scene is settled.
void WindowManager::openWindow(const std::string& name, const std::string& closeName, bool closeOthers)
{
  if (services == nullptr || factory == nullptr)
  {
    return;
  }
  if (closeOthers)
  {
    // Counting starts afresh: loadWindow adds the new window, and a window that is already open is
    // set to 1 below.
    hudCount = 0;
    menuCount = 0;
    forgetHoveredButton();
  }
  else if (!closeName.empty() && windows.count(closeName) != 0)
  {
    // The lit button is released while its window is still whole, as restoring its plain look
    // works on the button's image.
    if (windows[closeName].get() == hoveredOwner)
    {
      forgetHoveredButton();
    }
    (isHud(closeName) ? hudCount : menuCount) -= 1;
  }

  if (!name.empty())
  {
    forgetHoveredButton();
    // A window that is already open is not loaded again and keeps its order number, so showing it
    // again does not bring it to the top.
    if (windows.count(name) == 0)
    {
      loadWindow(name);
    }
    else if (closeOthers)
    {
      (isHud(name) ? hudCount : menuCount) = 1;
    }
  }

  const SceneChange change = switchScene();

  if (!closeOthers && !closeName.empty())
  {
    auto closing = windows.find(closeName);
    if (closing != windows.end())
    {
      // Taken out of the map before its closing hook runs, so a hook that looks for open windows
      // no longer finds this one.
      ControllerPtr controller = std::move(closing->second);
      windows.erase(closing);
      logger_log(LOG_LEVEL_DEBUG, "Unloading window: %s", closeName.c_str());
      // When the scene has been replaced, the window belongs to the outgoing scene and is parked
      // until flushPendingWindows; otherwise it can leave the tree at once.
      if (change.replaced)
      {
        pendingUnload.push_back(std::move(controller));
      }
      else
      {
        retire(std::move(controller));
      }
    }
  }

  if (closeOthers)
  {
    std::vector<std::pair<std::string, ControllerPtr>> closing;
    for (auto it = windows.begin(); it != windows.end();)
    {
      // The window being shown stays. For the others the iterator moves on through erase, which
      // returns the next entry.
      if (it->first == name)
      {
        ++it;
        continue;
      }
      closing.emplace_back(it->first, std::move(it->second));
      it = windows.erase(it);
    }
    if (change.replaced)
    {
      for (auto& [windowName, controller] : closing)
      {
        logger_log(LOG_LEVEL_DEBUG, "Will unload window after transition: %s", windowName.c_str());
        pendingUnload.push_back(std::move(controller));
      }
    }
    else
    {
      // Every closing hook runs before any tree leaves the scene.
      for (auto& [windowName, controller] : closing)
      {
        services->commands.removeOwner(controller.get());
        controller->windowClosing();
      }
      for (auto& [windowName, controller] : closing)
      {
        if (engine::Node* root = controller->rootNode())
        {
          root->detachFromParent();
        }
        logger_log(LOG_LEVEL_DEBUG, "Unloading window: %s", windowName.c_str());
        deletionQueue.push_back(std::move(controller));
      }
    }
  }

  // loadWindow hides the older HUD windows when a new one opens. When closing leaves a single one,
  // it has to be made visible again here.
  if (hudCount == 1)
  {
    for (const auto& [windowName, controller] : windows)
    {
      if (isHud(windowName) && controller->rootNode() != nullptr)
      {
        controller->rootNode()->assignVisibility(true);
      }
    }
  }
  // The top window may have changed in either direction, so the key handler gets its key map
  // before a closed controller is deleted in update.
  offerWindowKeyMap();
  if (change.flushPending)
  {
    flushPendingWindows();
  }
}

// Builds a window and enters it in the map as the last step, so the loops over windows in here see
// just the older ones. A missing file, a failed load or a null controller leaves the counts as
// they were.
void WindowManager::loadWindow(const std::string& name)
{
  const WindowFile file = resolveWindowFile(name, DeviceFacts::ofThisDevice());
  if (!fileFound(file.path))
  {
    logger_log(LOG_LEVEL_WARNING, "Window file does not exist: %s", file.path.c_str());
    return;
  }
  logger_log(LOG_LEVEL_DEBUG, "Loading window: %s", file.path.c_str());
  engine::Node* root = engine::LayoutLoader::makeNodeFromFile(file.path);
  if (root == nullptr)
  {
    // The loader has said why; the open windows and the counts stay as they were.
    logger_log(LOG_LEVEL_WARNING, "Window file could not be loaded: %s", file.path.c_str());
    return;
  }
  const bool hud = isHud(name);
  if (hud)
  {
    services->hudLayer.attachChild(root);
    ++hudCount;
    for (const auto& [windowName, controller] : windows)
    {
      if (isHud(windowName) && controller->rootNode() != nullptr)
      {
        controller->rootNode()->assignVisibility(false);
      }
    }
  }
  else
  {
    services->menuLayer.attachChild(root);
    ++menuCount;
  }
  // The design size must be read before the root takes the visible size, since centreDesignArea
  // needs both.
  const engine::Extent2F designed = root->readContentExtent();
  // Brings the windows already open to the current size and records it in laidOutFor. The new
  // window is laid out for that same size below, so the next update does not shift it a second
  // time.
  followVisibleSize();
  const engine::Extent2F shown = engine::Director::singleton()->readVisibleSize();
  root->assignContentExtent(shown);
  engine::ui::WidgetUtils::applyLayoutComponents(root);
  centreDesignArea(root, designed, shown);

  ControllerPtr controller = factory->makeController(name, root, file.variantLoaded, file.isTablet);
  if (controller == nullptr)
  {
    // The factory has said why; the window goes and the one it covered shows again.
    root->detachFromParent();
    if (hud)
    {
      --hudCount;
      // The older HUD windows were hidden above; the one with the highest order is the one that
      // was in view.
      wincontrollers::WindowController* newest = nullptr;
      for (const auto& [windowName, open] : windows)
      {
        if (isHud(windowName) && open->rootNode() != nullptr &&
            (newest == nullptr || open->order > newest->order))
        {
          newest = open.get();
        }
      }
      if (newest != nullptr)
      {
        newest->rootNode()->assignVisibility(true);
      }
    }
    else
    {
      --menuCount;
    }
    return;
  }
  std::string error;
  prepareNodes(root, *controller, error);
  holdTouchesUnderShades(root, shown);
  if (hud)
  {
    claimPanelTouches(root, shown);
  }
  // The nodes to fit were marked by prepareNodes just above, and their widths are final now that
  // the layout has been applied.
  if (controller->tooltips != nullptr)
  {
    fitScrollViewWidths(*controller->tooltips);
  }
  // A script error does not stop the window from opening; it ends the walk over the nodes, so
  // nodes not yet reached keep no handlers or tooltips from their scripts.
  if (!error.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "In window \"%s\": %s", name.c_str(), error.c_str());
  }
  controller->order = nextOrder++;
  windows[name] = std::move(controller);
}

// Chooses the scene from the two counts. Any open menu window calls for the menu scene; the game
// scene needs no menu window and at least one HUD window. With both counts at 0 the current scene
// stays, so the game is not shown without a HUD.
WindowManager::SceneChange WindowManager::switchScene()
{
  SceneChange change;
  engine::Director* director = engine::Director::singleton();
  if (inMenuScene && menuCount == 0 && hudCount > 0)
  {
    if (services->speedController != nullptr)
    {
      services->speedController->tick(true);
    }
    director->replaceRunningScene(&services->gameScene);
    inMenuScene = false;
    moveSharedLayers(services->menuScene, services->gameScene);
    change.replaced = true;
    // Parked windows are flushed on the way from the menu to the game; the opposite change leaves
    // them waiting in pendingUnload.
    change.flushPending = true;
  }
  else if (!inMenuScene && menuCount > 0)
  {
    director->replaceRunningScene(&services->menuScene);
    inMenuScene = true;
    moveSharedLayers(services->gameScene, services->menuScene);
    change.replaced = true;
  }
  return change;
}

// The console and overlay layers are shared by both scenes and have to follow the running one. The
// references taken in attachSharedLayers keep them alive between leaving one scene and joining the
// other.
void WindowManager::moveSharedLayers(engine::Scene& from, engine::Scene& to)
{
  for (engine::Node* layer : {consoleLayer, overlayLayer})
  {
    if (layer == nullptr)
    {
      continue;
    }
    if (layer->readParent() == &from)
    {
      layer->detachFromParent();
    }
    if (layer->readParent() != &to)
    {
      to.attachChild(layer);
    }
  }
}

void WindowManager::flushPendingWindows()
{
  std::vector<ControllerPtr> pending;
  // Swapped into a local list first, so a closing hook that opens or closes windows can park
  // others without changing the list being walked.
  pending.swap(pendingUnload);
  for (ControllerPtr& controller : pending)
  {
    services->commands.removeOwner(controller.get());
    controller->windowClosing();
  }
  // A second loop, so that all closing hooks have run while the trees were still attached.
  for (ControllerPtr& controller : pending)
  {
    if (engine::Node* root = controller->rootNode())
    {
      root->detachFromParent();
    }
    deletionQueue.push_back(std::move(controller));
  }
}

// Unloads one window in a fixed order: its commands go first so no script can reach it, the hook
// runs while the tree is still attached, then the root leaves. The controller is queued rather
// than deleted, since its own code may be further up the call stack.
void WindowManager::retire(ControllerPtr controller)
{
  services->commands.removeOwner(controller.get());
  controller->windowClosing();
  if (engine::Node* root = controller->rootNode())
  {
    root->detachFromParent();
  }
  deletionQueue.push_back(std::move(controller));
}

void WindowManager::prepareKeyMap()
{
  // Built once and just when the key handler, configuration and key names are all there; otherwise
  // the manager works without shortcuts.
  if (keyMap != nullptr || services->keyHandler == nullptr || services->config == nullptr ||
      services->keyNames == nullptr)
  {
    return;
  }
  keyMap = std::make_unique<KeyMap>(services->scriptMethods, services->commands, "", "", *services->config,
                                    nullptr, *services->keyNames);
  keyMap->setShortcut(kGraveAccentKey, "showCommandInterface();");
  keyMap->setShortcut(kEscapeKey, "genericCancel();");
  keyMap->setShortcut(kSpaceKey, "genericContinue();");
  services->keyHandler->setPrimaryKeyMap(keyMap.get());
}

void WindowManager::offerWindowKeyMap()
{
  if (services->keyHandler == nullptr)
  {
    return;
  }
  wincontrollers::WindowController* top = topWindowController();
  // A window without a key map, or no window at all, passes null. That clears the previous
  // window's map, which would otherwise stay registered after its controller is deleted.
  services->keyHandler->setWindowKeyMap(top != nullptr ? top->keyMap() : nullptr);
}

// Walks the new window's nodes, translates their texts and turns their scripts into tooltips,
// marks and handlers. The caller passes an empty error, as the loop stops as soon as it holds a
// message.
void WindowManager::prepareNodes(engine::Node* root, wincontrollers::WindowController& controller,
                                 std::string& error)
{
  // Depth-first from the root without recursion; the first script error ends the walk.
  std::vector<engine::Node*> stack{root};
  while (!stack.empty() && error.empty())
  {
    engine::Node* node = stack.back();
    stack.pop_back();
    bool dynamicMultiline = false;
    bool useScrollViewWidth = false;
    std::string tooltip;
    bool walkChildren = true;
    if (auto* button = dynamic_cast<engine::ui::Button*>(node))
    {
      tooltip = processUIElementScript(node, true, dynamicMultiline, useScrollViewWidth, error);
      const std::string caption = button->currentCaption();
      if (!caption.empty())
      {
        // The setting decides just about the warning; the caption is translated in either case.
        if (!services->mod.directButtonCaptionsOK() && caption != "Test Scenarios")
        {
          logger_log(LOG_LEVEL_WARNING,
                     "Button '%s' has a direct button caption '%s', and directButtonCaptionsOK is not set.",
                     button->readName().c_str(), caption.c_str());
        }
        button->changeCaption(translated(caption));
      }
    }
    else if (dynamic_cast<engine::ui::CheckBox*>(node) != nullptr)
    {
      tooltip = processUIElementScript(node, true, dynamicMultiline, useScrollViewWidth, error);
      // The parts of a check box are left alone; its own script covers the whole control.
      walkChildren = false;
    }
    else if (auto* text = dynamic_cast<engine::ui::Text*>(node))
    {
      if (!text->currentText().empty())
      {
        text->replaceText(translated(text->currentText()));
      }
      tooltip = processUIElementScript(node, false, dynamicMultiline, useScrollViewWidth, error);
    }
    else if (dynamic_cast<engine::Sprite*>(node) != nullptr)
    {
      tooltip = processUIElementScript(node, false, dynamicMultiline, useScrollViewWidth, error);
    }
    else if (auto* image = dynamic_cast<engine::ui::ImageView*>(node))
    {
      const std::string& name = image->readName();
      // The name itself tells which file to load: auto_logo loads logo.png as a plain file. Such
      // an image gets no script processing, so it has no tooltip or handler from here.
      if (name.starts_with("auto_"))
      {
        image->useImage(name.substr(5) + ".png", 0);
      }
      else
      {
        tooltip = processUIElementScript(node, true, dynamicMultiline, useScrollViewWidth, error);
      }
    }
    else if (auto* bitmapText = dynamic_cast<engine::ui::TextBMFont*>(node))
    {
      if (services->frames != nullptr)
      {
        services->frames->applyScale(*bitmapText);
      }
      if (!bitmapText->currentText().empty())
      {
        bitmapText->replaceText(translated(bitmapText->currentText()));
      }
    }

    // A controller without a tooltip collection drops the tooltip and both marks; handlers
    // attached above stay in force.
    if (controller.tooltips != nullptr)
    {
      if (!tooltip.empty())
      {
        controller.tooltips->addTooltip(node, tooltip);
      }
      if (dynamicMultiline)
      {
        controller.tooltips->markDynamicMultiline(node);
      }
      if (useScrollViewWidth)
      {
        controller.tooltips->markScrollViewWidth(node);
      }
    }
    if (walkChildren)
    {
      const auto& children = node->readChildren();
      for (std::size_t i = children.size(); i > 0; --i)
      {
        stack.push_back(children[i - 1]);
      }
    }
  }
}

// Splits a node's script in two: settings that describe the node, evaluated now, and commands,
// kept for a touch. The tooltip is returned and the flags go out through the references. With
// attachHandlers false the commands are parsed, so errors still show, but not attached.
std::string WindowManager::processUIElementScript(engine::Node* node, bool attachHandlers,
                                                  bool& dynamicMultiline, bool& useScrollViewWidth,
                                                  std::string& error)
{
  auto* extension = dynamic_cast<editor::ComExtensionData*>(node->findComponent("ComExtensionData"));
  if (extension == nullptr)
  {
    return "";
  }
  const std::string& script = extension->readCustomProperty();
  std::string parseError;
  scripting::CommandList commands = scripting::parseCommandList(services->scriptMethods, script, parseError);
  if (!parseError.empty())
  {
    error = "Node script on '" + node->readName() + "':\n" + script + "\n" + parseError;
    return "";
  }
  const scripting::EvalContext context;
  std::string tooltip;
  for (const auto& command : commands)
  {
    // When a script sets the tooltip twice the later one wins, while the two flags below stay on
    // once any setting has turned them on.
    if (isSettingWithValue(*command, "tooltip"))
    {
      tooltip = command->parameter(0)->evalString(context);
    }
    else if (isSettingWithValue(*command, "dynamicMultiline"))
    {
      dynamicMultiline = dynamicMultiline || nearOne(command->parameter(0)->evalNumber(context));
    }
    else if (isSettingWithValue(*command, "useScrollViewWidth"))
    {
      useScrollViewWidth = useScrollViewWidth || nearOne(command->parameter(0)->evalNumber(context));
    }
  }
  if (!attachHandlers)
  {
    return tooltip;
  }
  // Erasing from the back keeps the positions still to be visited valid. What remains is the list
  // that a touch runs.
  for (std::size_t i = commands.size(); i > 0; --i)
  {
    const scripting::Command& command = *commands[i - 1];
    if (isSettingWithValue(command, "tooltip") || isSettingWithValue(command, "dynamicMultiline") ||
        isSettingWithValue(command, "useScrollViewWidth"))
    {
      commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
  }
  auto* widget = dynamic_cast<engine::ui::Widget*>(node);
  // A script made up of settings alone leaves the widget's touch callback untouched.
  if (widget == nullptr || commands.empty())
  {
    return tooltip;
  }
  // The list is shared by the handler and any delayed run, so it lasts as long as one of them
  // needs it.
  auto shared = std::make_shared<const scripting::CommandList>(std::move(commands));
  // A check box's commands go through the timer and run a frame later, outside its own touch
  // handling; other widgets run theirs within the touch.
  const bool delayed = dynamic_cast<engine::ui::CheckBox*>(node) != nullptr;
  Services* used = services.get();
  widget->setTouchCallback(
      [used, shared, delayed](engine::Ref* sender, engine::ui::Widget::TouchEventType kind)
      {
        if (kind != engine::ui::Widget::TouchEventType::Ended)
        {
          return;
        }
        // The commands may close the window and free this widget, and with it this handler: what the
        // call still uses is held in locals, and the widget lives until the frame's pool drains.
        auto list = shared;
        Services* run = used;
        if (sender != nullptr)
        {
          sender->addReference();
          sender->deferRelease();
        }
        if (run->sounds != nullptr)
        {
          run->sounds->playSound("button-press");
        }
        if (delayed)
        {
          // The services pointer and the list are captured by value, since the handler and its
          // widget may be gone by the time the timer fires.
          run->timer.addFrameCallback(1, [run, list]
                                      { run->commands.runUserCommands(*list, scripting::EvalContext()); });
          return;
        }
        run->commands.runUserCommands(*list, scripting::EvalContext());
      });
  return tooltip;
}

// Scales each marked node to the width of the nearest scroll view above it, keeping its
// proportions. A node 200 x 50 in a view 300 wide gets k = 1.5 and becomes 300 x 75, the height
// rounded to a whole number. A node of width 0 is skipped, as k would divide by it.
void WindowManager::fitScrollViewWidths(const wincontrollers::TooltipCollection& tooltips)
{
  for (engine::Node* node : tooltips.scrollViewWidthNodes())
  {
    engine::ui::ScrollView* view = nullptr;
    for (engine::Node* up = node->readParent(); up != nullptr && view == nullptr; up = up->readParent())
    {
      view = dynamic_cast<engine::ui::ScrollView*>(up);
    }
    const engine::Extent2F size = node->readContentExtent();
    if (view == nullptr || size.width == 0.0f)
    {
      continue;
    }
    const float k = view->readContentExtent().width / size.width;
    node->assignContentExtent(engine::Extent2F(size.width * k, std::nearbyint(size.height * k)));
  }
}

void WindowManager::setControlText(const std::string& window, const std::string& control,
                                   const std::string& text)
{
  auto found = windows.find(window);
  if (found == windows.end() || found->second->rootNode() == nullptr)
  {
    return;
  }
  wincontrollers::WindowController& controller = *found->second;
  // The search accepts text controls alone, so a node of another kind with the same name is passed
  // over and the cast is valid.
  auto* label = static_cast<engine::ui::Text*>(
      findInTree(controller.rootNode(), control,
                 [](engine::Node* node) { return dynamic_cast<engine::ui::Text*>(node) != nullptr; }));
  if (label == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such control in setControlText(%s, %s, %s)", window.c_str(),
               control.c_str(), text.c_str());
    return;
  }
  const float oldHeight = label->readContentExtent().height;
  if (controller.tooltips != nullptr && controller.tooltips->isDynamicMultiline(label))
  {
    // The present width becomes the wrap width with the height left open. The content size follows
    // the text while it is replaced and is fixed again after that, so the label grows downwards in
    // lines rather than sideways.
    label->setWrapArea(engine::Extent2F(label->readContentExtent().width, 0.0f));
    label->assignIgnoreContentSize(true);
    label->replaceText(text);
    label->assignIgnoreContentSize(false);
  }
  else
  {
    label->replaceText(text);
  }
  const float newHeight = label->readContentExtent().height;
  // The controller hears of a change in height alone, with both values, so it can move what
  // depends on the label.
  if (newHeight != oldHeight)
  {
    controller.controlTextResized(label, oldHeight, newHeight);
  }
}

void WindowManager::setControlVisibility(const std::string& window, const std::string& control, bool visible)
{
  auto found = windows.find(window);
  if (found == windows.end() || found->second->rootNode() == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such window in setControlVisibility(%s, %s, %d)", window.c_str(),
               control.c_str(), visible ? 1 : 0);
    return;
  }
  // Unlike setControlText, this accepts a node of any kind; the first one with the name in tree
  // order is used.
  engine::Node* node = findInTree(found->second->rootNode(), control, [](engine::Node*) { return true; });
  if (node == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such control in setControlVisibility(%s, %s, %d)", window.c_str(),
               control.c_str(), visible ? 1 : 0);
    return;
  }
  // The hook runs on a real change, so setting the same visibility again has no side effects in
  // the controller.
  if (node->readVisibility() != visible)
  {
    node->assignVisibility(visible);
    found->second->controlVisibilityChanged(node);
  }
}

bool WindowManager::handleScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  if (commandInterface != nullptr && commandInterface->scroll(location, delta))
  {
    return true;
  }
  wincontrollers::WindowController* top = topWindowController();
  if (top != nullptr && top->onScroll(location, delta))
  {
    return true;
  }
  // With several windows open a scroll that nobody took is still reported as taken, which keeps it
  // from whatever the caller would scroll next. With one window or none it is passed on.
  return windows.size() > 1;
}

bool WindowManager::handleWheel(const engine::Vector2F& location, float notches,
                                const engine::Vector2F& delta)
{
  if (commandInterface != nullptr && commandInterface->scroll(location, delta))
  {
    return true;
  }
  wincontrollers::WindowController* top = topWindowController();
  if (top != nullptr && top->onWheel(location, notches))
  {
    return true;
  }
  // A top window that does not answer notches still gets the same movement as a scroll delta
  // through onScroll.
  return handleScroll(location, delta);
}

void WindowManager::handlePinch(const engine::Vector2F& location, float scale)
{
  if (wincontrollers::WindowController* top = topWindowController())
  {
    top->onPinch(location, scale);
  }
}

namespace
{

// A node is under the pointer when the point, in the node's own space, lies in its content rectangle.
bool isUnder(engine::Node& node, const engine::Vector2F& location)
{
  // Works in the node's own space, so scale and rotation of the node and its parents are accounted
  // for, unlike in nodeContainsPoint.
  const engine::Vector2F local = node.mapWorldToLocal(location);
  const engine::Extent2F size = node.readContentExtent();
  return local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height;
}

// Whether the widget takes a touch at a point under it, so that the map beneath never sees it.
bool takesTouches(engine::Node& node)
{
  auto* widget = dynamic_cast<engine::ui::Widget*>(&node);
  return widget != nullptr && widget->readEnabled() && widget->readTouchEnabled() &&
         widget->isSwallowingTouches();
}

// Whether the node and every node above it are visible.
bool shownInItsTree(const engine::Node& node)
{
  // A node's own flag says nothing about its parents: a button in a hidden panel still reads as
  // visible, hence the climb to the root.
  for (const engine::Node* at = &node; at != nullptr; at = at->readParent())
  {
    if (!at->readVisibility())
    {
      return false;
    }
  }
  return true;
}

} // namespace

// One walk over the top window finds the button to light, the tooltip to offer and whether a
// control there takes touches, which is the result. Windows below the top one get no hover. The
// point is stored even when no window is open, for update to use later.
bool WindowManager::handlePointerMove(const engine::Vector2F& location)
{
  restingPointer = location;
  wincontrollers::WindowController* top = topWindowController();
  if (top == nullptr || top->rootNode() == nullptr)
  {
    return false;
  }
  wincontrollers::TooltipCollection* tooltips = top->tooltips.get();
  int state = wincontrollers::TooltipCollection::kNone;
  engine::ui::Button* candidate = nullptr;
  bool overControl = false;
  // Depth first without recursion; a hidden node hides its subtree.
  std::vector<engine::Node*> stack{top->rootNode()};
  while (!stack.empty())
  {
    engine::Node* node = stack.back();
    stack.pop_back();
    if (!node->readVisibility())
    {
      continue;
    }
    const bool under = isUnder(*node, location);
    auto* button = dynamic_cast<engine::ui::Button*>(node);
    // A disabled button falls through to the general case: it is not lit, but its parts are walked
    // and may offer a tooltip.
    if (button != nullptr && button->readEnabled())
    {
      if (under)
      {
        // The last one walked is drawn on top: only it is lit, after the walk.
        candidate = button;
        overControl = overControl || takesTouches(*node);
        if (tooltips != nullptr)
        {
          tooltips->offerTooltip(node, state);
        }
      }
      // An enabled button's own images and caption are not walked.
      continue;
    }
    if (under)
    {
      overControl = overControl || takesTouches(*node);
      auto* text = dynamic_cast<engine::ui::Text*>(node);
      // Texts offer a tooltip when they show something; sprites and image views do so at any time.
      // Plain layouts are passed over but still count for overControl.
      const bool offers = text != nullptr ? !text->currentText().empty()
                                          : dynamic_cast<engine::Sprite*>(node) != nullptr ||
                                                dynamic_cast<engine::ui::ImageView*>(node) != nullptr;
      if (offers && tooltips != nullptr)
      {
        tooltips->offerTooltip(node, state);
      }
    }
    const auto& children = node->readChildren();
    for (std::size_t i = children.size(); i > 0; --i)
    {
      stack.push_back(children[i - 1]);
    }
  }
  if (candidate != hovered)
  {
    // A lit button the walk did not reach (hidden, or left its window) is made plain too.
    forgetHoveredButton();
    if (candidate != nullptr)
    {
      // The pointer is kept from frame to frame, so it needs a reference of its own in case the
      // window drops the button.
      candidate->addReference();
      hovered = candidate;
    }
  }
  if (hovered != nullptr)
  {
    // Repeated on each move: it costs little when the button is already lit, and lights it again
    // if its image has been given another program state.
    lightButton(*hovered, true);
  }
  hoveredOwner = hovered != nullptr ? top : nullptr;
  if (tooltips != nullptr)
  {
    // Called even when nothing was offered, so the collection learns that the pointer has left the
    // earlier node.
    tooltips->updateTooltip(state, location);
  }
  return overControl;
}

// Switches a button's normal image between the brightening program and the standard one. The
// program in use tells whether the button is lit, so no separate flag can fall out of step.
// Without an image, shaders or the brightening program the button stays as it is.
void WindowManager::lightButton(engine::ui::Button& button, bool lit)
{
  engine::Sprite* image = button.normalRenderer();
  if (image == nullptr || services == nullptr || services->shaders == nullptr)
  {
    return;
  }
  engine::backend::Program* brighten = services->shaders->getProgram(z2d::utils::ShaderManager::kBrighten);
  if (brighten == nullptr)
  {
    return;
  }
  engine::backend::ProgramState* current = image->readProgramState();
  const bool isLit = current != nullptr && current->readProgram() == brighten;
  if (lit == isLit)
  {
    return;
  }
  engine::backend::Program* program = brighten;
  if (!lit)
  {
    const engine::Texture2D* texture = image->readTexture();
    // The plain look depends on the texture: one with a separate alpha companion needs the program
    // that reads it, or its transparency would be lost.
    program =
        engine::backend::Program::standardProgram(texture != nullptr && texture->hasAlphaCompanion()
                                                      ? engine::backend::ProgramType::AlphaCompanion
                                                      : engine::backend::ProgramType::PositionTextureColour);
    if (program == nullptr)
    {
      return;
    }
  }
  // A state of the button's own: the sprite binds its texture into it.
  auto* state = new engine::backend::ProgramState(program);
  image->assignProgramState(state);
  // The sprite holds the state from here on; this drops the reference that came with creating it.
  state->dropReference();
}

void WindowManager::forgetHoveredButton()
{
  if (hovered == nullptr)
  {
    return;
  }
  engine::ui::Button* button = hovered;
  // The fields are cleared first and the local pointer carries on, so the manager no longer refers
  // to the button when its last reference may go.
  hovered = nullptr;
  hoveredOwner = nullptr;
  lightButton(*button, false);
  button->dropReference();
}

void WindowManager::runTopAction(bool continuing)
{
  wincontrollers::WindowController* top = topWindowController();
  if (top == nullptr || services == nullptr)
  {
    return;
  }
  // Copied out of the controller, because the commands may close the window it belongs to. An
  // empty action means the window does not answer this key.
  const std::string action = continuing ? top->continueAction : top->cancelAction;
  if (action.empty())
  {
    return;
  }
  std::string parseError;
  scripting::CommandList commands = scripting::parseCommandList(services->scriptMethods, action, parseError);
  if (!parseError.empty())
  {
    logger_log(LOG_LEVEL_WARNING, continuing ? "In window continue: %s" : "In window cancel: %s",
               parseError.c_str());
    return;
  }
  services->commands.runCommands(commands, scripting::EvalContext());
}

// Lays the open windows out again when the visible size changes. The first call has no earlier
// size, so it just records the current one. Both update and loadWindow call this, and an unchanged
// size returns at once.
void WindowManager::followVisibleSize()
{
  const engine::Extent2F shown = engine::Director::singleton()->readVisibleSize();
  const engine::Extent2F before = laidOutFor;
  laidOutFor = shown;
  if (before.width <= 0.0f || before.height <= 0.0f || shown.width <= 0.0f || shown.height <= 0.0f ||
      (before.width == shown.width && before.height == shown.height))
  {
    return;
  }
  // Each open window as if it had been opened at this size: its root takes the visible area, what is
  // tied to the window's edges follows them, and the rest stays centred.
  for (const auto& [name, controller] : windows)
  {
    engine::Node* root = controller->rootNode();
    if (root == nullptr)
    {
      continue;
    }
    root->assignContentExtent(shown);
    engine::ui::WidgetUtils::applyLayoutComponents(root);
    // The previous size plays the part of the design area, so untied children move by half the
    // change: from 1366 to 1600 wide they go right by 117.
    centreDesignArea(root, before, shown);
  }
}

// The frame step: follows the screen size, refreshes hover, deletes the controllers retired
// earlier, then updates the open windows. Deletion happens here because no window handler is
// running at this point.
void WindowManager::update(float dt)
{
  followVisibleSize();
  // A button can be hidden without the pointer moving. The last position is then walked again,
  // which puts out the light and finds what now lies there.
  if (hovered != nullptr && restingPointer.has_value() && !shownInItsTree(*hovered))
  {
    handlePointerMove(*restingPointer);
  }
  if (commandInterface != nullptr)
  {
    commandInterface->refresh();
  }
  // Deleted from the last queued to the first; a controller deleted here may queue nothing new.
  std::vector<ControllerPtr> queued;
  // Swapped out first, so a destructor that reaches deletionQueue does not change the list being
  // emptied.
  queued.swap(deletionQueue);
  while (!queued.empty())
  {
    queued.pop_back();
  }
  // A hook may open or close windows: walk a snapshot of the names and skip those closed meanwhile.
  std::vector<std::string> names;
  names.reserve(windows.size());
  for (const auto& [name, controller] : windows)
  {
    names.push_back(name);
  }
  for (const std::string& name : names)
  {
    // Looked up again by name just before the call, since an earlier window's update may have
    // closed this one.
    if (wincontrollers::WindowController* controller = findController(name))
    {
      controller->update(dt);
    }
  }
}

// These lookups return null both when no window of that name is open and when its controller is of
// another kind, so a caller needs a single check. The manager keeps ownership, and the pointer is
// good until the window closes and the next update deletes it.
wincontrollers::ChooseDifficultyController*
WindowManager::findChooseDifficultyController(const std::string& name)
{
  return dynamic_cast<wincontrollers::ChooseDifficultyController*>(findController(name));
}

wincontrollers::ChooseForceController* WindowManager::findChooseForceController(const std::string& name)
{
  return dynamic_cast<wincontrollers::ChooseForceController*>(findController(name));
}

// The unit-information window.
wincontrollers::UnitInfoController* WindowManager::findUnitInfoController(const std::string& name)
{
  return dynamic_cast<wincontrollers::UnitInfoController*>(findController(name));
}

wincontrollers::ScenarioBriefingController*
WindowManager::findScenarioBriefingController(const std::string& name)
{
  return dynamic_cast<wincontrollers::ScenarioBriefingController*>(findController(name));
}

wincontrollers::LogInController* WindowManager::findLogInController(const std::string& name)
{
  return dynamic_cast<wincontrollers::LogInController*>(findController(name));
}

} // namespace menuui
