/*
 * Runs the single-screen scenario start, from the list of rows to the call that starts the game.
 * The constructor looks up the controls, builds one row for each scenario of the first pack and
 * selects the first. A tapped row or the "selectScenario" command reaches selectScenario, which
 * builds the scenario's details afresh and refills the side fields; selectSide and
 * showWhoMovesFirst draw from those fields, so they have to be filled first. The player's choices
 * live in the check boxes, and play reads them back before it closes the windows.
 */
#include "game/wincontrollers/CombinedNewGameController.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/commands/TestCommands.h"
#include "game/shell/Session.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/StartFailure.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kNewGameOwner = "CombinedNewGameController";
constexpr const char* kRadioPrefix = "core-start-4444/radio-button-";
constexpr int kSpriteFrameImage = 1;

bool frameExists(const std::string& name)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed(name) != nullptr;
}

// Builds the details anew from the scenario's JSON path at each call. No slash is added between
// directory and file name, so the pack's directory has to end with one.
staticmodel::ScenarioDetails detailsOf(const staticmodel::ScenarioPack& pack,
                                       const staticmodel::ScenarioPackEntry& entry,
                                       const staticmodel::CampaignList& campaigns)
{
  return staticmodel::ScenarioDetails(
      z2d::utils::bundleDirectory() + "data/" + pack.directory() + entry.state + ".json", campaigns);
}

} // namespace

CombinedNewGameController::CombinedNewGameController(
    engine::Node* root, const staticmodel::Mod& mod, scripting::CommandManager& commandManager,
    core::Config& config, menuui::WindowManager& windowManager, core::Session& session,
    const staticmodel::SideSpecList& sides, scripting::TestCommands& developerCommands)
    : root(root), mod(mod), commandManager(commandManager), windowManager(windowManager), session(session),
      sides(sides), config(config), developerCommands(developerCommands)
{
  // These pointers can stay null when a control is not found, so the methods that dereference them
  // test them first or rely on their caller's test.
  scenarioList = menuui::requireListView(root, "scenarioList", kNewGameOwner);
  missionDescription = menuui::requireText(root, "missionDescription", kNewGameOwner);
  missionTitle = menuui::requireText(root, "missionTitle", kNewGameOwner);
  selectedHighlight = menuui::requireImageView(root, "selectedHighlight", kNewGameOwner);
  casualBox = menuui::requireCheckBox(root, "check-casual-ai", kNewGameOwner);
  standardBox = menuui::requireCheckBox(root, "check-standard-ai", kNewGameOwner);
  hardBox = menuui::requireCheckBox(root, "check-hard-ai", kNewGameOwner);
  proModeBox = menuui::requireCheckBox(root, "check-pro-mode", kNewGameOwner);
  sideBoxes[0] = menuui::requireCheckBox(root, "check-side-0", kNewGameOwner);
  sideBoxes[1] = menuui::requireCheckBox(root, "check-side-1", kNewGameOwner);
  scrollDescription = menuui::requireScrollView(root, "scrollDescription", kNewGameOwner);
  playsFirstLabels[0] = menuui::requireText(root, "label-plays-first-0", kNewGameOwner);
  playsFirstLabels[1] = menuui::requireText(root, "label-plays-first-1", kNewGameOwner);
  sideLabels[0] = menuui::findNamedText(root, "label-side-0");
  sideLabels[1] = menuui::findNamedText(root, "label-side-1");

  if (proModeBox != nullptr)
  {
    // The config gives only the starting tick; play takes the box's state at the time of the
    // start.
    proModeBox->setTicked(config.getBool("disable-loss-smoothing"));
  }
  const staticmodel::ScenarioPack* pack = firstPack();
  if (pack != nullptr && scenarioList != nullptr)
  {
    const float listWidth = scenarioList->readContentExtent().width;
    const float size = static_cast<float>(mod.scenarioListFontSize());
    // A row is 1.8 times the font size, and the margin is half of what the text leaves over: size
    // 20 gives a row of 36 and a margin of 8, so the label has 8 below and above it.
    rowHeight = std::nearbyint(size * 1.8f);
    const float margin = std::nearbyint((rowHeight - size) * 0.5f);
    const engine::ByteRGB colour = mod.generalUiFontColour();
    for (uint32_t i = 0; i < pack->scenarioCount(); ++i)
    {
      const staticmodel::ScenarioDetails details = detailsOf(*pack, *pack->scenarioAt(i), mod.campaigns());
      engine::ui::Layout* row = engine::ui::Layout::make();
      // The tag is the scenario's index in the pack and in rows; the touch callback reads it back.
      row->assignTag(static_cast<int32_t>(i));
      row->assignContentExtent(engine::Extent2F(listWidth, rowHeight));
      if (selectedHighlight != nullptr)
      {
        // The extra rowHeight of width matches the shift to the left that selectScenario gives the
        // highlight.
        selectedHighlight->assignContentExtent(engine::Extent2F(listWidth + rowHeight, rowHeight * 1.1f));
      }
      engine::ui::Text* label =
          engine::ui::Text::makeWithText(details.title(), mod.generalUiFontPath(), size);
      label->assignAnchor(engine::Vector2F(0.0f, 0.0f));
      label->assignIgnoreContentSize(false);
      label->assignContentExtent(engine::Extent2F(listWidth, size));
      label->assignName("label");
      label->assignLocalDepth(10);
      label->setHorizontalAlign(engine::TextHAlignment::Centre);
      label->setVerticalAlign(engine::TextVAlignment::Centre);
      label->setTextColour(engine::ByteRGBA(colour.r, colour.g, colour.b, 255));
      label->assignPosition(engine::Vector2F(1.5f * margin, margin));
      row->attachChild(label);
      scenarioList->appendItem(row);
      row->assignTouchEnabled(true);
      // The callback is stored on the row it captures. It selects when the touch ends, not when it
      // begins.
      row->setTouchCallback(
          [this, row](engine::Ref*, engine::ui::Widget::TouchEventType type)
          {
            if (type == engine::ui::Widget::TouchEventType::Ended)
            {
              selectScenario(static_cast<uint32_t>(row->readTag()));
            }
          });
      rows.push_back(row);
    }
    // Rows get their places here. The selection below maps a row's position to scroll the list and
    // to place the highlight, so the layout has to come first.
    scenarioList->runLayout();
    menuui::showRowScrolling(scenarioList, rowHeight + scenarioList->itemsMargin());
    // With an empty pack this returns early and selectedScenario stays null, which makes play do
    // nothing.
    selectScenario(0);
    setDifficulty(1);
  }

  // The four commands share this object as owner, so the destructor can drop them in one call
  // before their captured pointer goes stale.
  commandManager.registerCommandU(
      "changeDifficultyLevel", [this](uint32_t level) { setDifficulty(level); }, "", this);
  commandManager.registerCommandU(
      "selectScenario", [this](uint32_t index) { reselectScenario(index); }, "", this);
  commandManager.registerCommandU(
      "selectSide", [this](uint32_t index) { selectSide(index); }, "", this);
  commandManager.registerCommand(
      "play", [this] { play(); }, "", this);
}

CombinedNewGameController::~CombinedNewGameController()
{
  commandManager.removeOwner(this);
}

const staticmodel::ScenarioPack* CombinedNewGameController::firstPack() const
{
  return mod.scenarioPacks().packAt(0);
}

bool CombinedNewGameController::onWheel(const engine::Vector2F& location, float notches)
{
  // The list is asked first, and the mission text gets the notches only if the list did not take
  // them.
  return menuui::turnWheelOver(scenarioList, location, notches, menuui::WheelHitTest::HorizontalOnly) ||
         menuui::turnWheelOver(scrollDescription, location, notches, menuui::WheelHitTest::Full);
}

bool CombinedNewGameController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(scenarioList, location, delta, menuui::WheelHitTest::HorizontalOnly);
}

void CombinedNewGameController::setDifficulty(uint32_t level)
{
  if (casualBox == nullptr || standardBox == nullptr || hardBox == nullptr)
  {
    return;
  }
  // Whatever the level, exactly one box ends up ticked, so play can tell the three levels apart by
  // testing two boxes.
  casualBox->setTicked(level == 0);
  standardBox->setTicked(level == 1);
  hardBox->setTicked(level > 1);
}

void CombinedNewGameController::selectSide(uint32_t index)
{
  if (sideBoxes[0] == nullptr || sideBoxes[1] == nullptr)
  {
    return;
  }
  // With an index such as 5 both boxes are unticked and the description stays; play and
  // showWhoMovesFirst then take the second side, because they test the first box alone.
  sideBoxes[0]->setTicked(index == 0);
  sideBoxes[1]->setTicked(index == 1);
  // The player reads the mission of the side they will play, not the first side's.
  if (index < boxDescriptions.size())
  {
    showDescription(boxDescriptions[index]);
  }
  // This reads the first side box, so it has to follow the ticks set above.
  showWhoMovesFirst();
}

void CombinedNewGameController::showDescription(const std::string& description)
{
  menuui::showWrappedTextInScroll(missionDescription, scrollDescription, description);
  menuui::showScrolling(scrollDescription, missionDescription);
}

void CombinedNewGameController::showWhoMovesFirst()
{
  if (playsFirstLabels[0] == nullptr || playsFirstLabels[1] == nullptr || sideBoxes[0] == nullptr ||
      sideBoxes[1] == nullptr)
  {
    return;
  }
  uint32_t first = filePhasingSide;
  // With boxSides {3, 7}, the player moving first and the first box ticked, first becomes 3 and
  // the first label shows. If the player does not move first and the file names 7, the second
  // label shows instead.
  if (humanMovesFirst && boxSides.size() >= 2)
  {
    first = sideBoxes[0]->isTicked() ? boxSides[0] : boxSides[1];
  }
  for (std::size_t i = 0; i < 2; ++i)
  {
    // The size test comes before the access: a scenario with one side has no boxSides[1], and its
    // second label is hidden.
    playsFirstLabels[i]->assignVisibility(i < boxSides.size() && boxSides[i] == first);
  }
}

// Looks for the side's own texture, then for the one of its spec's fallback code, and does so
// separately for the plain and the ticked picture. A picture found under neither name is logged
// and the box keeps the one it had.
void CombinedNewGameController::showSideImages(engine::ui::CheckBox* box, const std::string& code)
{
  const staticmodel::SideSpec* spec = sides.getSideSpec(code);
  const std::string own = kRadioPrefix + code + ".png";
  const std::string fallback = spec != nullptr ? kRadioPrefix + spec->fallbackCode() + ".png" : std::string();
  if (frameExists(own))
  {
    box->useBoxImage(own, kSpriteFrameImage);
  }
  else if (!fallback.empty() && frameExists(fallback))
  {
    box->useBoxImage(fallback, kSpriteFrameImage);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Missing checkBox texture: %s", own.c_str());
  }
  const std::string ownTicked = kRadioPrefix + code + "-selected.png";
  const std::string fallbackTicked =
      spec != nullptr ? kRadioPrefix + spec->fallbackCode() + "-selected.png" : std::string();
  const std::string ticked =
      frameExists(ownTicked) ? ownTicked
                             : (!fallbackTicked.empty() && frameExists(fallbackTicked) ? fallbackTicked : "");
  if (ticked.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "Missing checkBox selected texture: %s", ownTicked.c_str());
    return;
  }
  // One frame serves the pressed and the ticked state, so a box looks chosen while it is still
  // held down.
  box->useBoxPressedImage(ticked, kSpriteFrameImage);
  box->useTickImage(ticked, kSpriteFrameImage);
}

void CombinedNewGameController::reselectScenario(uint32_t index)
{
  // Tapped rows call selectScenario directly, so a tap does not end the load test as this command
  // does.
  selectScenario(index);
  if (config.getBool("auto-load-test"))
  {
    developerCommands.finishAutoLoadTest();
  }
}

void CombinedNewGameController::selectScenario(uint32_t index)
{
  const staticmodel::ScenarioPack* pack = firstPack();
  // An index past the pack's end leaves the earlier selection and the screen as they are.
  if (pack == nullptr || missionDescription == nullptr || index >= pack->scenarioCount())
  {
    return;
  }
  // Kept as a pointer for play to use later, so the pack's entry has to outlive this selection.
  selectedScenario = pack->scenarioAt(index);
  const staticmodel::ScenarioDetails details = detailsOf(*pack, *selectedScenario, mod.campaigns());

  // This text stands when a side box is missing or the scenario lists no sides; otherwise
  // selectSide(0) below replaces it.
  showDescription(details.defaultDescription());
  if (missionTitle != nullptr)
  {
    missionTitle->replaceText(details.title());
  }

  if (sideBoxes[0] != nullptr && sideBoxes[1] != nullptr)
  {
    const std::vector<uint32_t>& sideIndices = details.sideIndices();
    if (sideIndices.size() >= 2)
    {
      for (size_t i = 0; i < 2; ++i)
      {
        const auto code = details.sideCodes().find(sideIndices[i]);
        if (code == details.sideCodes().end())
        {
          continue;
        }
        showSideImages(sideBoxes[i], code->second);
        const staticmodel::SideSpec* spec = sides.getSideSpec(code->second);
        if (sideLabels[i] != nullptr && spec != nullptr)
        {
          sideLabels[i]->replaceText(spec->displayName());
        }
      }
    }
    const std::vector<uint32_t>& sorted = details.sideIndices();
    // At most two sides go behind the boxes: of three listed sides the third gets no box, and an
    // empty list leaves boxSides empty.
    boxSides.assign(sorted.begin(),
                    sorted.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, sorted.size())));
    boxDescriptions.clear();
    for (const uint32_t side : boxSides)
    {
      // One description is added for each entry of boxSides, so the same index names a side and
      // its text in both vectors.
      boxDescriptions.push_back(details.descriptionForSide(side));
    }
    filePhasingSide = details.phasingSide();
    // With a single side nobody else plays, and the file's phasing side stands.
    humanMovesFirst = sorted.size() >= 2 && details.humanMovesFirst();
    // Comes last because it shows the descriptions and the first mover from the fields just
    // filled. Choosing a scenario therefore also puts the player back on its first side.
    selectSide(0);
  }
  if (scenarioList != nullptr && index < rows.size())
  {
    // Scrolling moves the row, so it has to happen before the highlight's position is taken from
    // it.
    bringRowIntoView(*rows[index]);
  }
  // The highlight stands behind the row where the list now shows it, whichever node holds it.
  if (selectedHighlight != nullptr && index < rows.size() && selectedHighlight->readParent() != nullptr)
  {
    // The row and the highlight may have different parents, so the row's corner goes through world
    // coordinates. A corner at x 50 with a rowHeight of 36 puts the highlight at x 14.
    const engine::Vector2F at = selectedHighlight->readParent()->mapWorldToLocal(
        rows[index]->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)));
    selectedHighlight->assignPosition(engine::Vector2F(at.x - rowHeight, at.y));
  }
}

void CombinedNewGameController::bringRowIntoView(engine::ui::Widget& row)
{
  // The list moves as little as shows the whole row, and never past its first or last row: centring
  // the row left an empty band above the first one and cut the rows at the list's edges.
  const float viewHeight = scenarioList->readContentExtent().height;
  // An inner area shorter than the view would give a positive lower limit: 150 in a view of 200
  // gives 50. The std::min below holds it at 0, since std::clamp needs its lower limit not to
  // exceed the upper one.
  const float innerHeight = scenarioList->contentAreaSize().height;
  engine::Vector2F position = scenarioList->contentAreaPosition();
  // Both edges are measured in the list's own space, with y upwards from its lower edge, so the
  // row shows whole when bottom is at least 0 and top at most viewHeight.
  const float bottom = scenarioList->mapWorldToLocal(row.mapLocalToWorld(engine::Vector2F(0.0f, 0.0f))).y;
  const float top = bottom + row.readContentExtent().height;
  if (top > viewHeight)
  {
    // In a view of 200, a row from 190 to 226 sticks out by 26; lowering the content by 26 puts it
    // at 164 to 200.
    position.y -= top - viewHeight;
  }
  else if (bottom < 0.0f)
  {
    // Here bottom is negative, so subtracting it raises the content: at -30 the content goes up by
    // 30 and the row starts at 0.
    position.y -= bottom;
  }
  // The inner area's y runs from showing its top (view height - inner height) to showing its bottom (0).
  position.y = std::clamp(position.y, std::min(viewHeight - innerHeight, 0.0f), 0.0f);
  scenarioList->placeContent(position);
}

void CombinedNewGameController::play()
{
  const staticmodel::ScenarioPack* pack = firstPack();
  if (pack == nullptr || casualBox == nullptr || standardBox == nullptr || hardBox == nullptr ||
      selectedScenario == nullptr)
  {
    return;
  }
  // Hard is what remains when neither of the first two boxes is ticked.
  const uint32_t difficulty = casualBox->isTicked() ? 0u : (standardBox->isTicked() ? 1u : 2u);
  const bool lossSmoothingOff = proModeBox != nullptr && proModeBox->isTicked();
  const std::string path = pack->directory() + selectedScenario->state + ".json";
  const staticmodel::ScenarioDetails details = detailsOf(*pack, *selectedScenario, mod.campaigns());
  const std::vector<uint32_t>& sideIndices = details.sideIndices();
  uint32_t human = 0;
  if (sideIndices.size() >= 2)
  {
    // With sides {3, 7} and the first box unticked or missing, the player gets side 7.
    human = sideBoxes[0] != nullptr && sideBoxes[0]->isTicked() ? sideIndices[0] : sideIndices[1];
  }
  state::StartSetup setup;
  for (const auto& [side, code] : details.sideCodes())
  {
    // Each side with a code other than the player's goes to the computer, even one without a box:
    // with codes for 3, 7 and 9 and the player on 7, that is 3 and 9.
    if (side != human)
    {
      setup.aiSides.insert(side);
      setup.aiDifficulties[side] = difficulty;
    }
  }
  setup.disableLossSmoothing = lossSmoothingOff;

  // Closing the windows retires this controller: what the start needs is taken first.
  menuui::WindowManager& windows = windowManager;
  core::Session& flow = session;
  // No member may be used from here on; path and setup are locals, and windows and flow refer to
  // objects outside this controller.
  windows.closeAllWindows();
  // The callback captures the window manager and not this, so it can still report a failed start
  // once the controller is gone.
  flow.startScenario("data/" + path, "", setup,
                     [&windows](bool ok)
                     {
                       if (!ok)
                       {
                         reportFailedStart(windows, "new-game");
                       }
                     });
}

} // namespace wincontrollers
