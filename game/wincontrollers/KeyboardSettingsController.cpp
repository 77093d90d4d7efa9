/*
 * Builds a row per configurable command with labels for its two keys, and turns a captured key
 * press into changed settings. rowTouched() remembers the command and opens the prompt; the
 * capture hook then brings the next press to keyCaptured(), which frees the key elsewhere, stores
 * the binding and closes the prompt. selectedKey links the two steps: while it is null, captured
 * presses change nothing. Both methods that change bindings reload the key map before they redraw
 * the labels, which are read from it. Wheel, scroll and slider all move the same list by vertical
 * percentages.
 */
#include "game/wincontrollers/KeyboardSettingsController.h"

#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/core/Config.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/utils/KeyDescriptions.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

// Held for an entry's binding that the player cleared.
const char* const kNoKey = "none";

// Empty text stays empty, so a key without a name shows nothing instead of "[]".
std::string bracketed(const std::string& text)
{
  return text.empty() ? std::string() : "[" + text + "]";
}

// Makes a text with a fixed box whose position is its lower left corner, as the anchor is (0, 0).
// Touch is off so that the row itself receives the touch, which rowTouched() needs as its sender.
// The caller sets the horizontal alignment and attaches the text to a row.
engine::ui::Text* makeRowText(const std::string& fontPath, float fontSize, const engine::ByteRGB& colour,
                              const engine::Vector2F& position, const engine::Extent2F& size)
{
  engine::ui::Text* text = engine::ui::Text::make();
  text->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  text->assignPosition(position);
  text->assignIgnoreContentSize(false);
  text->assignContentExtent(size);
  text->changeFontSize(fontSize);
  text->useFont(fontPath);
  text->setTextColour(engine::ByteRGBA(colour.r, colour.g, colour.b, 255));
  text->setVerticalAlign(engine::TextVAlignment::Centre);
  text->assignTouchEnabled(false);
  return text;
}

} // namespace

// The modifier bits are masked out first because the names are looked up by the bare key. "cmd" is
// put in front before "ctrl", so a key named "a" with both reads "ctrl + cmd + a". Settings and
// labels share this text, so changing its form also changes what gets stored.
std::string KeyboardSettingsController::keyText(const z2d::utils::KeyDescriptions& keyNames,
                                                std::int32_t code)
{
  const std::string* name = keyNames.nameOf(code & ~(menuui::KeyMap::CTRL_BIT | menuui::KeyMap::CMD_BIT));
  std::string text = name != nullptr ? *name : std::string();
  if ((code & menuui::KeyMap::CMD_BIT) != 0)
  {
    text = "cmd + " + text;
  }
  if ((code & menuui::KeyMap::CTRL_BIT) != 0)
  {
    text = "ctrl + " + text;
  }
  return text;
}

KeyboardSettingsController::KeyboardSettingsController(
    engine::Node* root, scripting::CommandManager& commands, const staticmodel::Mod& mod,
    core::Config& config, menuui::KeyHandler& keyHandler, const z2d::utils::KeyDescriptions& keyNames,
    menuui::KeyMap& keyMap, const menuui::ConfigurableKeys& rebindable)
    : root(root), commands(commands), config(config), keyHandler(keyHandler), keyNames(keyNames),
      keyMap(keyMap), rebindable(rebindable), shortcutList(menuui::findNamedListView(root, "listShortcuts")),
      keyPanel(menuui::findNamedLayout(root, "typeKeyPanel")),
      keyPrompt(menuui::findNamedText(root, "typeKeyText")),
      scrollSlider(menuui::findNamedSlider(root, "mainSlider"))
{
  // Without the list nothing is set up at all; without the key panel, checked further down, the
  // list stays empty and neither the hook nor the command is registered.
  if (shortcutList == nullptr)
  {
    return;
  }
  shortcutList->assignScrollBarAutoHide(true);
  shortcutList->assignScrollBarAutoHideTime(5000.0f);
  shortcutList->showScrollBars(true);
  shortcutList->assignScrollBarOpacity(255);
  shortcutList->assignScrollBarWidth(20.0f);
  if (keyPanel == nullptr)
  {
    return;
  }
  // The hook calls into this object, and passing this as its owner is what lets windowClosing()
  // and the destructor drop it again.
  keyHandler.setKeyCaptureHook([this](std::int32_t key, bool ctrl, bool cmd) { keyCaptured(key, ctrl, cmd); },
                               this);
  keyPanel->assignVisibility(false);
  // The rows come first: refreshKeyLabels() writes only into labels that buildRows() has created.
  buildRows(mod);
  refreshKeyLabels();
  commands.registerCommand(
      "resetShortcuts", [this] { resetShortcuts(); }, "", this);
  if (scrollSlider != nullptr)
  {
    // With a slider in the window, the list gives up its own bars and dragging; a drag would move
    // the list without the slider following.
    shortcutList->showScrollBars(false);
    shortcutList->assignTouchEnabled(false);
    // Must be the same formula as in buildRows(), as the total height is computed here, not
    // measured. At font size 20 a row is 36 high: 30 entries need 1080, so a list 600 high keeps
    // its slider, while 10 entries need 360 and the slider is hidden.
    const float rowHeight = std::round(static_cast<float>(mod.generalUiFontSize()) * 1.8f);
    if (rowHeight * static_cast<float>(rebindable.entries().size()) >
        shortcutList->readContentExtent().height)
    {
      scrollSlider->assignEventCallback([this](engine::Ref* sender, engine::ui::Slider::EventType type)
                                        { sliderChanged(sender, static_cast<std::int32_t>(type)); });
    }
    else
    {
      scrollSlider->assignVisibility(false);
    }
  }
}

KeyboardSettingsController::~KeyboardSettingsController()
{
  // Covers a controller destroyed without windowClosing() having run; a hook left behind would
  // call a dead object.
  keyHandler.dropKeyCaptureHook(this);
}

void KeyboardSettingsController::windowClosing()
{
  // The controller outlives its window until the next frame; keys pressed meanwhile must not rebind
  // through the closed window, nor may its late removal take away a reopened window's capture.
  keyHandler.dropKeyCaptureHook(this);
}

void KeyboardSettingsController::buildRows(const staticmodel::Mod& mod)
{
  // All measures follow from the font size and the list's width. Font size 20 and width 1000 give
  // rows 36 high, key columns 200 wide and an inset of 8, so the three texts start at x = 32, 232
  // and 432.
  const float fontSize = static_cast<float>(mod.generalUiFontSize());
  const std::string& fontPath = mod.generalUiFontPath();
  const engine::ByteRGB& colour = mod.generalUiFontColour();
  const float rowHeight = std::round(fontSize * 1.8f);
  const float width = shortcutList->contentAreaSize().width;
  const float keyWidth = std::round(width * 0.2f);
  const float inset = std::round((rowHeight - fontSize) * 0.5f);
  shortcutList->assignWheelLineHeight(rowHeight);

  const std::vector<menuui::ConfigurableKeys::Entry>& entries = rebindable.entries();
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    engine::ui::Layout* row = engine::ui::Layout::make();
    row->assignContentExtent(engine::Extent2F(width, rowHeight));
    row->assignPosition(engine::Vector2F(0.0f, 0.0f));
    row->assignTouchEnabled(true);
    row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                          { rowTouched(sender, static_cast<std::int32_t>(type)); });

    const engine::Extent2F keySize(keyWidth, fontSize);
    engine::ui::Text* primary =
        makeRowText(fontPath, fontSize, colour, engine::Vector2F(4.0f * inset, inset), keySize);
    primary->setHorizontalAlign(engine::TextHAlignment::Centre);
    // One label is added per entry, in entry order, so that index i means the same command in the
    // entries and in both label vectors. The other methods rely on this.
    primaryLabels.push_back(primary);
    engine::ui::Text* alternate =
        makeRowText(fontPath, fontSize, colour, engine::Vector2F(4.0f * inset + keyWidth, inset), keySize);
    alternate->setHorizontalAlign(engine::TextHAlignment::Centre);
    alternateLabels.push_back(alternate);
    engine::ui::Text* description =
        makeRowText(fontPath, fontSize, colour, engine::Vector2F(4.0f * inset + 2.0f * keyWidth, inset),
                    engine::Extent2F(width - 2.0f * keyWidth, fontSize));
    // This text and the name "label" are the only link from a row back to its entry: rowTouched()
    // finds the child by name and the entry by its text. Showing a translated or shortened
    // description here would break that search.
    description->replaceText(entries[i].description);
    description->assignName("label");
    description->assignLocalDepth(10);
    description->setHorizontalAlign(engine::TextHAlignment::Left);

    row->attachChild(primary);
    row->attachChild(alternate);
    row->attachChild(description);
    if (i % 2 == 0)
    {
      row->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
      row->setBackdropColor(engine::ByteRGB(0, 0, 0));
      row->setBackdropOpacity(26);
    }
    shortcutList->appendItem(row);
  }
}

std::int32_t KeyboardSettingsController::configuredKey(const menuui::ConfigurableKeys::Entry& entry,
                                                       bool alternate) const
{
  return keyMap.boundKey(&entry, alternate);
}

// Stops at the shortest of the entries and the two label vectors, so no index runs past an end. A
// code of 0 means no key and blanks the label; a named key appears in brackets, such as "[ctrl +
// a]".
void KeyboardSettingsController::refreshKeyLabels()
{
  const std::vector<menuui::ConfigurableKeys::Entry>& entries = rebindable.entries();
  const std::size_t rows = std::min({entries.size(), primaryLabels.size(), alternateLabels.size()});
  for (std::size_t i = 0; i < rows; ++i)
  {
    const std::int32_t primary = configuredKey(entries[i], false);
    primaryLabels[i]->replaceText(primary == 0 ? std::string() : bracketed(keyText(keyNames, primary)));
    const std::int32_t alternate = configuredKey(entries[i], true);
    alternateLabels[i]->replaceText(alternate == 0 ? std::string() : bracketed(keyText(keyNames, alternate)));
  }
}

void KeyboardSettingsController::rowTouched(engine::Ref* sender, std::int32_t eventType)
{
  if (eventType != static_cast<std::int32_t>(engine::ui::Widget::TouchEventType::Ended) ||
      keyPanel == nullptr || keyPrompt == nullptr)
  {
    return;
  }
  auto* row = dynamic_cast<engine::Node*>(sender);
  auto* label = row != nullptr ? dynamic_cast<engine::ui::Text*>(row->findChildByName("label")) : nullptr;
  if (label == nullptr)
  {
    return;
  }
  // The row stores no index, so the entry is found by the description shown. An unknown text ends
  // here, before the prompt opens.
  const menuui::ConfigurableKeys::Entry* entry = rebindable.find(label->currentText());
  if (entry == nullptr)
  {
    return;
  }
  // Arms keyCaptured(). The pointer leads into the entries of rebindable, so those must not be
  // rebuilt while the prompt is open. Touching another row simply replaces the choice.
  selectedKey = entry;
  keyPanel->assignPosition(engine::Vector2F(0.0f, 0.0f));
  keyPanel->assignVisibility(true);
  std::string prompt = MessageCatalogue::translate("Press the new key for '%s'");
  // The placeholder is filled by plain replacement, not by a format call, so a percent sign in the
  // description does no harm. A translation without "%s" is shown as it stands, without the
  // command's name.
  const std::size_t at = prompt.find("%s");
  if (at != std::string::npos)
  {
    prompt.replace(at, 2, entry->description);
  }
  keyPrompt->replaceText(prompt);
}

// Takes the key away from every command that has it, checking primary and alternate separately. It
// stores "none" instead of resetting, because a reset could bring back the very key being taken.
// Only the settings change here; the caller reloads the key map once all its writes are done.
void KeyboardSettingsController::clearConflicts(std::int32_t code)
{
  const std::vector<menuui::ConfigurableKeys::Entry>& entries = rebindable.entries();
  const std::size_t rows = std::min({entries.size(), primaryLabels.size(), alternateLabels.size()});
  for (std::size_t i = 0; i < rows; ++i)
  {
    if (configuredKey(entries[i], false) == code)
    {
      config.setString(keyMap.primaryPrefix() + entries[i].description, kNoKey);
    }
    if (configuredKey(entries[i], true) == code)
    {
      config.setString(keyMap.alternatePrefix() + entries[i].description, kNoKey);
    }
  }
}

void KeyboardSettingsController::keyCaptured(std::int32_t key, bool ctrl, bool cmd)
{
  // The hook reports presses also when no row has been chosen; those end here.
  if (selectedKey == nullptr || keyPanel == nullptr)
  {
    return;
  }
  // Adding the modifiers equals setting their bits only as long as the key itself has neither bit
  // set. keyText() takes them apart again.
  const std::int32_t code = key + (ctrl ? menuui::KeyMap::CTRL_BIT : 0) + (cmd ? menuui::KeyMap::CMD_BIT : 0);
  // Has to run before the new binding is written. The chosen command is checked as well, and what
  // is stored for it here can be overwritten by the writes below.
  clearConflicts(code);
  const menuui::ConfigurableKeys::Entry& entry = *selectedKey;
  // Read before the reload, because the old primary becomes the alternate. A command with A and B
  // that gets C ends up with C and A, and B is dropped.
  const std::int32_t old = keyMap.boundKey(&entry, false);
  const std::string primaryKey = keyMap.primaryPrefix() + entry.description;
  const std::string alternateKey = keyMap.alternatePrefix() + entry.description;
  // A key equal to the built-in one is kept as a reset, so the settings hold no override that
  // merely repeats the default. The alternate is treated the same way below.
  if (code == entry.primaryKey)
  {
    config.resetToDefault(primaryKey);
  }
  else
  {
    config.setString(primaryKey, keyText(keyNames, code));
  }
  // Without an old primary there is nothing to move over, so the alternate is not written here.
  if (old != 0)
  {
    if (old == entry.alternateKey)
    {
      config.resetToDefault(alternateKey);
    }
    else
    {
      config.setString(alternateKey, keyText(keyNames, old));
    }
  }
  // The labels are read through the key map, so it has to take in the new settings before
  // refreshKeyLabels() runs.
  keyMap.reload();
  keyPanel->assignVisibility(false);
  // Disarms the capture; otherwise the next key press would rebind the same command.
  selectedKey = nullptr;
  refreshKeyLabels();
}

void KeyboardSettingsController::resetShortcuts()
{
  // Resets both keys of each entry, then reloads once after the loop instead of once per entry.
  for (const menuui::ConfigurableKeys::Entry& entry : rebindable.entries())
  {
    config.resetToDefault(keyMap.primaryPrefix() + entry.description);
    config.resetToDefault(keyMap.alternatePrefix() + entry.description);
  }
  keyMap.reload();
  refreshKeyLabels();
}

bool KeyboardSettingsController::onWheel(const engine::Vector2F& location, float notches)
{
  // Through the scroll, which keeps the slider in step with the list: a few rows a notch.
  return shortcutList != nullptr &&
         onScroll(location, engine::Vector2F(0.0f, notches * shortcutList->wheelStep()));
}

bool KeyboardSettingsController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  (void)location;
  const float d = delta.y;
  if (d == 0.0f || shortcutList == nullptr)
  {
    return false;
  }
  const float listHeight = shortcutList->readContentExtent().height;
  const float innerHeight = shortcutList->contentAreaSize().height;
  // A list whose content fits does not scroll. Leaving here also guarantees that the range below
  // is negative and not zero, as it is used as a divisor.
  if (listHeight >= innerHeight)
  {
    return false;
  }
  // The content's y runs from range up to 0, which map to 0 and 100 percent. With a list 300 high
  // and content of 500 the range is -200; from y = -50 a delta of 30 leads to -20, which is 90
  // percent. The clamp stops larger deltas at either end.
  const float range = listHeight - innerHeight;
  const float y = std::clamp(shortcutList->contentAreaPosition().y + d, range, 0.0f);
  shortcutList->snapToPercentVertical(100.0f - y / range * 100.0f);
  if (scrollSlider != nullptr)
  {
    // The position is read back after the snap. The slider takes whole percentages, so 90.6
    // becomes 90, and the list then snaps to the slider's value to keep both on the same spot.
    const float moved = shortcutList->contentAreaPosition().y;
    scrollSlider->moveToPercent(static_cast<std::int32_t>(100.0f - moved / range * 100.0f));
    shortcutList->snapToPercentVertical(static_cast<float>(scrollSlider->currentPercent()));
  }
  return true;
}

// The opposite direction to onScroll(): the slider leads and the list follows. The percentage is
// passed on unconverted because both use the same scale.
void KeyboardSettingsController::sliderChanged(engine::Ref* sender, std::int32_t eventType)
{
  (void)sender;
  if (eventType != static_cast<std::int32_t>(engine::ui::Slider::EventType::ValueChanged) ||
      scrollSlider == nullptr || shortcutList == nullptr)
  {
    return;
  }
  shortcutList->snapToPercentVertical(static_cast<float>(scrollSlider->currentPercent()));
}

} // namespace wincontrollers
