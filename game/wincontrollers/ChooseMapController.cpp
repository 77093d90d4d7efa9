/*
 * Lists the maps available for a scenario type, previews the selected one and starts a battle on
 * it with two named armies. Set-up builds one row per map, and the map list, the titles and the
 * rows share one index, which the selection refers to. Selecting a row refreshes the highlight,
 * texts and preview from the map's scenario file. Confirming works out which sides the computer
 * plays, closes all windows and starts the session, with a callback that reports a failed start.
 */
#include "game/wincontrollers/ChooseMapController.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySession.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/StartFailure.h"

#include <optional>

namespace wincontrollers
{

namespace
{
constexpr const char* kChooseMapOwner = "ChooseMap";
}

ChooseMapController::ChooseMapController(engine::Node* root, scripting::CommandManager& commands,
                                         menuui::WindowManager& windows, const Services& services)
    : root(root), commands(commands), windows(windows), services(services)
{
  // Also acts as a gate: without this image, set-up stores the names but builds no rows and
  // registers no command.
  highlight = menuui::requireImageView(root, "selectedBackground", kChooseMapOwner);
}

ChooseMapController::~ChooseMapController()
{
  // The confirm command captures this object and must not outlive it.
  commands.removeOwner(this);
}

void ChooseMapController::setup(const std::string& playerArmy, const std::string& aiArmy,
                                const std::string& type)
{
  // Stored before the early return below, so a repeated set-up still changes the armies used on
  // confirming.
  playerArmyName = playerArmy;
  aiArmyName = aiArmy;
  scenarioType = type;
  // The rows are built for a freshly opened window; a second set-up only changes what is started.
  if (highlight == nullptr || registered)
  {
    return;
  }
  maps.clear();
  services.dataPacks.listScenarioFolders(maps, scenarioType);
  preview = menuui::requireSprite(root, "mapPreview", kChooseMapOwner);
  list = menuui::requireScrollView(root, "listMap", kChooseMapOwner);
  description = menuui::requireText(root, "lblDesc", kChooseMapOwner);
  size = menuui::requireText(root, "lblSize", kChooseMapOwner);
  // The template is searched for inside the list, so a missing list means there is no template
  // either and the rows stay empty.
  engine::ui::Layout* entry =
      list != nullptr ? menuui::requireLayout(list, "entry0", kChooseMapOwner) : nullptr;
  if (entry != nullptr)
  {
    // Taken from the template so that the highlight and the scrolling use the same height as the
    // rows.
    rowHeight = entry->readContentExtent().height;
    // A row names its map as the player reads it in the battle ("River Bend"), not by its folder; a map
    // whose scenario cannot be read keeps its pack and folder.
    std::vector<std::string> titles;
    for (const std::string& map : maps)
    {
      const std::string folder = services.dataPacks.scenarioFolder(map, scenarioType);
      const staticmodel::ScenarioDetails details(folder.empty() ? std::string() : folder + "state.json",
                                                 services.campaigns);
      // Exactly one title is added per map, even for an unreadable one. Leaving one out would
      // shift the rows against the maps, and a click would select the wrong map.
      titles.push_back(details.title().empty() ? map : details.title());
    }
    rows = menuui::fillTemplateRows(list, entry, titles, "lblTitle",
                                    [this](std::size_t i) { selectMap(static_cast<std::int32_t>(i)); });
    menuui::showRowScrolling(list, rowHeight);
  }
  // The first map is selected once the rows exist, because the refresh places the highlight on a
  // row.
  selectedIndex = 0;
  refresh();
  commands.registerCommand(
      "confirmMapChoice", [this] { confirmMapChoice(); }, "", this);
  // From here on a repeated set-up returns early, so the rows are not built twice and the command
  // is not registered again.
  registered = true;
}

void ChooseMapController::selectMap(std::int32_t index)
{
  // The sign is tested before the cast, since a negative index would become a huge unsigned
  // number. An empty list rejects index 0 as well.
  if (index < 0 || static_cast<std::size_t>(index) >= maps.size())
  {
    return;
  }
  selectedIndex = index;
  refresh();
}

// Checks against the maps and not the rows, so the folder can be found even when the layout had no
// row template.
std::string ChooseMapController::selectedFolder() const
{
  if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= maps.size())
  {
    return std::string();
  }
  return services.dataPacks.scenarioFolder(maps[static_cast<std::size_t>(selectedIndex)], scenarioType);
}

// Brings the window in line with the selected index. Without a list, a highlight or a row for that
// index it leaves everything unchanged.
void ChooseMapController::refresh()
{
  if (list == nullptr || highlight == nullptr || selectedIndex < 0 ||
      static_cast<std::size_t>(selectedIndex) >= rows.size())
  {
    return;
  }
  menuui::placeRowHighlight(highlight, rows[static_cast<std::size_t>(selectedIndex)],
                            list->readContentExtent().width, rowHeight);
  const std::string folder = selectedFolder();
  // A missing pack reads nothing: empty texts and no size.
  const staticmodel::ScenarioDetails details(folder.empty() ? std::string() : folder + "state.json",
                                             services.campaigns);
  if (description != nullptr)
  {
    description->replaceText(details.title());
  }
  if (size != nullptr)
  {
    size->replaceText(std::to_string(details.isReadable() ? details.mapHexCount() : -1));
  }
  // With no folder the preview is left as it was, since there is no world folder to look up.
  if (!folder.empty())
  {
    showPreview(maps[static_cast<std::size_t>(selectedIndex)], details.worldFolderName());
  }
}

// Resolves a frame name, loads its sheet, then fits the sprite and its border. The order matters,
// because the border is measured from the scaled sprite.
void ChooseMapController::showPreview(const std::string& map, const std::string& worldFolder)
{
  const staticmodel::DataPack* pack = services.dataPacks.packOf(map);
  if (pack == nullptr || preview == nullptr)
  {
    return;
  }
  // The pack's own table is asked first, under a key such as "type/world"; a world it does not
  // list falls back to a name made from the pack's name and the world folder.
  const std::string key = scenarioType + "/" + worldFolder;
  std::string name;
  if (const auto listed = pack->previews.find(key); listed != pack->previews.end())
  {
    name = listed->second;
  }
  else
  {
    name = "map-preview-random-map-" + pack->name + "/" + worldFolder + ".png";
  }
  engine::SpriteFrameCache& cache = *engine::SpriteFrameCache::singleton();
  // The part before the first slash names both the sheet's folder and its file: "previews/a.png"
  // loads "previews/previews.plist". The sheet must be loaded before the frame is looked up.
  if (const std::size_t slash = name.find('/'); slash != std::string::npos)
  {
    const std::string sheet = name.substr(0, slash);
    cache.loadSheet(sheet + "/" + sheet + ".plist");
  }
  engine::SpriteFrame* frame = cache.lookupFrameNamed(name);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "ChooseMap: Missing preview '%s'", name.c_str());
    // Hiding the sprite prevents the preceding map's picture from standing next to the new map's
    // texts.
    preview->assignVisibility(false);
    return;
  }
  preview->assignFrame(frame);
  if (services.frames != nullptr)
  {
    services.frames->applyScale(*preview);
  }
  // Needed because an earlier map without a preview may have hidden the sprite.
  preview->assignVisibility(true);
  if (auto* border = menuui::findNamedImageView(root, "imgBorder"))
  {
    // Read after the frame and scale are set, so the border fits the picture as displayed. At
    // scale 0.5, a 400 by 300 preview gets a border of 210 by 160.
    const float scale = preview->readScaleX();
    const engine::Extent2F extent = preview->readContentExtent();
    border->assignContentExtent(
        engine::Extent2F(scale * extent.width + 10.0f, scale * extent.height + 10.0f));
  }
}

// Works in two passes, since the player's side must be known before the others can be given to the
// computer. With side 0 "br" and side 1 "fr", the nation "fr" makes side 1 the player's and side 0
// the computer's.
state::StartSetup armyBuilderSetup(const staticmodel::ScenarioDetails& details,
                                   const std::string& playerNation)
{
  // The player takes the side of their army's nation, so that a map's sides keep their nations and a
  // British army does not stand where the map has its French; a nation the map lacks takes the side the
  // map gives the player.
  std::optional<uint32_t> human;
  for (const auto& [side, code] : details.sideCodes())
  {
    // The first matching side wins, so on a map where two sides share the nation the player gets
    // one of them and the computer the other. An empty nation matches nothing.
    if (!human.has_value() && !playerNation.empty() && code == playerNation)
    {
      human = side;
    }
  }
  state::StartSetup setup;
  for (const auto& [side, code] : details.sideCodes())
  {
    (void)code;
    // With a match, the map's own computer sides are ignored; without one, they decide alone.
    const bool computer = human.has_value() ? side != *human : details.aiSides().contains(side);
    if (computer)
    {
      setup.aiSides.insert(side);
      // Level 1 is the middle of the three levels, counted from 0.
      setup.aiDifficulties[side] = 1;
    }
  }
  return setup;
}

void ChooseMapController::confirmMapChoice()
{
  const std::string folder = selectedFolder();
  // Nothing is closed or started when the selection has no folder, so the window stays open.
  if (folder.empty())
  {
    return;
  }
  std::string path = z2d::utils::bundleRelativePath(folder) + "state.json";
  // Removes the prefix only at the very start of the path, because it is added again for reading
  // the details and for starting. "data/a/state.json" is logged as "a/state.json" and opened under
  // its full path.
  if (path.rfind("data/", 0) == 0)
  {
    path.erase(0, 5);
  }
  const staticmodel::ScenarioDetails details("data/" + path, services.campaigns);
  logger_log(LOG_LEVEL_INFO, "Play scenario %s", path.c_str());
  // The nation comes from the player's army, and the sides are settled while this controller's
  // services can still be used.
  const state::StartSetup setup =
      armyBuilderSetup(details, services.armySession.nationOfArmy(playerArmyName));
  // Closing the windows retires this controller: what the start needs is taken first.
  menuui::WindowManager& manager = windows;
  core::Session& session = services.session;
  armies::ArmySession& armySession = services.armySession;
  const std::string player = playerArmyName;
  const std::string ai = aiArmyName;
  // From this call on the code uses the local references and copies taken above, not the members.
  manager.closeAllWindows();
  armySession.setArmyChoices(player, ai);
  // The callback captures the window manager and the session but not this controller, which may be
  // gone when the result arrives. On failure it reports the session's reason by way of
  // "start-menu".
  session.startScenario("data/" + path, "", setup,
                        [&manager, &session](bool ok)
                        {
                          if (!ok)
                          {
                            reportFailedStart(manager, "start-menu", session.startFailure());
                          }
                        });
}

// Works on the list that set-up finds, as does the wheel handler below, and both use the same hit
// test so that they respond over the same area.
bool ChooseMapController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(list, location, delta, menuui::WheelHitTest::HorizontalOnly);
}

bool ChooseMapController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(list, location, notches, menuui::WheelHitTest::HorizontalOnly);
}

} // namespace wincontrollers
