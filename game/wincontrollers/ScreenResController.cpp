#include "game/wincontrollers/ScreenResController.h"

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

const char* const kWindowName = "screen-res";
const char* const kResolutionSetting = "screen-res";
const char* const kFullScreenSetting = "full-screen";
constexpr std::int32_t kLargestSide = 100000;
constexpr float kRowHeight = 40.0f;
const engine::ByteRGB kSelectedRow(232, 206, 96);

std::string resolutionText(const Resolution& size)
{
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

bool parseSide(const std::string& text, std::int32_t& value)
{
  if (text.empty() || text.size() > 6)
  {
    return false;
  }
  value = 0;
  for (char c : text)
  {
    if (c < '0' || c > '9')
    {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return value > 0 && value <= kLargestSide;
}

// The translated text with the detail put in place of its "{}".
std::string fillIn(const char* text, const std::string& detail)
{
  std::string filled = MessageCatalogue::translate(text);
  const std::size_t at = filled.find("{}");
  if (at != std::string::npos)
  {
    filled.replace(at, 2, detail);
  }
  return filled;
}

} // namespace

bool ScreenResController::parseResolution(const std::string& text, Resolution& size)
{
  const std::size_t x = text.find('x');
  if (x == std::string::npos)
  {
    return false;
  }
  Resolution parsed;
  if (!parseSide(text.substr(0, x), parsed.width) || !parseSide(text.substr(x + 1), parsed.height))
  {
    return false;
  }
  size = parsed;
  return true;
}

ScreenResController::ScreenResController(engine::Node* root, scripting::CommandManager& commands,
                                         menuui::WindowManager& windows, const staticmodel::Mod& mod,
                                         core::Config& config, ScreenModes& screenModes)
    : mod(mod), root(root), commands(commands), windows(windows), config(config), screenModes(screenModes)
{
  commands.registerCommand(
      "screenResOK", [this] { confirm(); }, "", this);
  commands.registerCommand(
      "screenResCancel", [this] { this->windows.closeWindow(kWindowName); }, "", this);
  commands.registerCommand(
      "fullScreenCheckBox", [this] { retitle(); }, "", this);

  resolutionList = menuui::findNamedScrollView(root, "resolutionList");
  fullScreenBox = menuui::findNamedCheckBox(root, "check-full-screen");
  title = menuui::findNamedText(root, "windowTitle");
  scrollBar = menuui::findNamedSlider(root, "mainSlider");
  status = menuui::findNamedText(root, "statusText");

  std::string problems;
  const std::string stored = config.getString(kResolutionSetting);
  if (!parseResolution(stored, starting))
  {
    logger_log(LOG_LEVEL_WARNING, "ScreenResController: the stored resolution '%s' is not valid",
               stored.c_str());
    problems = fillIn("The stored window size '{}' is not valid.", stored);
  }
  startingFullScreen = config.getBool(kFullScreenSetting);
  // The window shows the mode the program is in, which the stored one need not be: a size the display
  // had no room for was made smaller, and full screen may have been refused.
  Resolution current;
  bool currentFullScreen = false;
  if (screenModes.currentMode(current, currentFullScreen))
  {
    starting = current;
    startingFullScreen = currentFullScreen;
    startingMaximised = !currentFullScreen && screenModes.isMaximised();
  }
  selected = starting;
  if (fullScreenBox != nullptr)
  {
    fullScreenBox->setTicked(startingFullScreen);
  }
  retitle();

  std::vector<Resolution> resolutions;
  std::string error;
  if (!screenModes.listResolutions(resolutions, error))
  {
    logger_log(LOG_LEVEL_WARNING, "ScreenResController: the display's resolutions are unknown: %s",
               error.c_str());
    problems += (problems.empty() ? "" : " ") + fillIn("The display's resolutions are unknown: {}.", error);
  }
  // Only sizes the display has room for, with the window's frame, are offered: a larger one would be
  // refused on OK, or put the title bar or the window's foot off the display.
  Resolution room;
  const bool roomKnown = screenModes.windowRoom(room, error);
  const auto fits = [&room](const Resolution& size)
  { return size.width <= room.width && size.height <= room.height; };
  const auto insertInOrder = [&resolutions](const Resolution& size)
  {
    if (std::find(resolutions.begin(), resolutions.end(), size) != resolutions.end())
    {
      return;
    }
    const auto after = std::find_if(resolutions.begin(), resolutions.end(),
                                    [&size](const Resolution& listed) {
                                      return listed.width != size.width ? listed.width < size.width
                                                                        : listed.height < size.height;
                                    });
    resolutions.insert(after, size);
  };
  if (roomKnown)
  {
    const std::size_t before = resolutions.size();
    resolutions.erase(std::remove_if(resolutions.begin(), resolutions.end(),
                                     [&fits](const Resolution& size) { return !fits(size); }),
                      resolutions.end());
    // A mode too large for a window gives its place to the largest window that fits.
    if (resolutions.size() < before && room.width > 0 && room.height > 0)
    {
      insertInOrder(room);
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "ScreenResController: the display's room for a window is unknown: %s",
               error.c_str());
  }
  // The window's own size is listed all the same, in its place among the others, largest first, when
  // a window of that size fits (a maximised or full-screen window's does not: the largest size that
  // fits is chosen in its place, so that leaving full screen gives a window that fits).
  if (!roomKnown || fits(starting) || resolutions.empty())
  {
    insertInOrder(starting);
  }
  else
  {
    selected = resolutions.front();
  }
  openedWith = selected;
  fillList(resolutions);
  showStatus(problems);
}

void ScreenResController::fillList(const std::vector<Resolution>& resolutions)
{
  listed = resolutions;
  if (resolutionList == nullptr)
  {
    return;
  }
  const float width = resolutionList->readContentExtent().width;
  const float height =
      std::max(kRowHeight * static_cast<float>(listed.size()), resolutionList->readContentExtent().height);
  resolutionList->resizeContentArea(engine::Extent2F(width, height));
  resolutionList->assignWheelLineHeight(kRowHeight);
  const float fontSize = static_cast<float>(std::max(mod.generalUiFontSize(), 8));
  const engine::ByteRGB& colour = mod.generalUiFontColour();
  for (std::size_t i = 0; i < listed.size(); ++i)
  {
    engine::ui::Layout* row = engine::ui::Layout::make();
    row->assignContentExtent(engine::Extent2F(width, kRowHeight));
    row->assignPosition(engine::Vector2F(0.0f, height - kRowHeight * static_cast<float>(i + 1)));
    row->assignTouchEnabled(true);
    row->setBackdropColor(kSelectedRow);
    row->setBackdropOpacity(160);
    row->setTouchCallback(
        [this, i](engine::Ref*, engine::ui::Widget::TouchEventType type)
        {
          if (type == engine::ui::Widget::TouchEventType::Ended)
          {
            select(i);
          }
        });
    engine::ui::Text* text = engine::ui::Text::make();
    text->changeFontSize(std::min(fontSize, kRowHeight * 0.7f));
    text->useFont(mod.generalUiFontPath());
    text->setTextColour(engine::ByteRGBA(colour.r, colour.g, colour.b, 255));
    text->replaceText(resolutionText(listed[i]));
    text->assignPosition(engine::Vector2F(width / 2.0f, kRowHeight / 2.0f));
    text->assignTouchEnabled(false);
    row->attachChild(text);
    resolutionList->attachChild(row);
    rows.push_back(row);
  }
  const auto current = std::find(listed.begin(), listed.end(), selected);
  select(static_cast<std::size_t>(current - listed.begin()));
}

void ScreenResController::select(std::size_t row)
{
  if (row >= listed.size())
  {
    return;
  }
  selected = listed[row];
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    rows[i]->setBackdropFillKind(i == row ? engine::ui::Layout::BackdropFillKind::Solid
                                          : engine::ui::Layout::BackdropFillKind::None);
  }
}

void ScreenResController::confirm()
{
  const bool fullScreen = fullScreenBox != nullptr && fullScreenBox->isTicked();
  // A maximised window asked for a window of the size chosen gets it, even the size preselected.
  if (selected == openedWith && fullScreen == startingFullScreen && (fullScreen || !startingMaximised))
  {
    windows.closeWindow(kWindowName);
    return;
  }
  // The window changes first: a mode the display refuses is never stored, so the next start does
  // not try it again.
  std::string error;
  if (!screenModes.applyMode(selected, fullScreen, error))
  {
    logger_log(LOG_LEVEL_WARNING, "ScreenResController: %s%s refused: %s", resolutionText(selected).c_str(),
               fullScreen ? " full screen" : "", error.c_str());
    showStatus(fillIn("That size was refused: {}.", error));
    return;
  }
  showStatus("");
  config.setString(kResolutionSetting, resolutionText(selected));
  config.setBool(kFullScreenSetting, fullScreen);
  // The player has what he chose: the window closes, as it does when nothing changed.
  windows.closeWindow(kWindowName);
}

void ScreenResController::retitle()
{
  // One title whatever the box says: the window chooses the window's size and, with it, full screen.
  if (title == nullptr)
  {
    return;
  }
  title->replaceText(
      MessageCatalogue::translate(mod.blockCapitalUnitStats() ? "WINDOW SIZE" : "Window Size"));
}

void ScreenResController::showStatus(const std::string& text)
{
  if (status != nullptr)
  {
    status->replaceText(text);
  }
}

bool ScreenResController::onWheel(const engine::Vector2F& location, float notches)
{
  // Through the scroll, which keeps the slider in step with the list: a few rows a notch.
  return resolutionList != nullptr &&
         onScroll(location, engine::Vector2F(0.0f, notches * resolutionList->wheelStep()));
}

bool ScreenResController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  (void)location;
  if (resolutionList == nullptr)
  {
    return false;
  }
  const float d = resolutionList->contentAreaSize().height - resolutionList->readContentExtent().height;
  if (d <= 0.0f)
  {
    return false;
  }
  const engine::Vector2F position = resolutionList->contentAreaPosition();
  const float y = std::clamp(position.y + delta.y, -d, 0.0f);
  resolutionList->placeContent(engine::Vector2F(position.x, y));
  if (scrollBar != nullptr)
  {
    scrollBar->moveToPercent(static_cast<std::int32_t>(100.0f - y / -d * 100.0f));
  }
  return true;
}

} // namespace wincontrollers
