/*
 * Turns a tap on the map picture into a region name, that name into the campaigns sharing it as
 * their short name, and those campaigns into the pop-up's contents. Construction looks up the
 * widgets and, if none is missing, centres the map, registers the commands and the touch callback
 * and loads the masks; the tinted overlays follow from a timer callback one frame later. The last
 * region tapped and its campaign list are the shared state: the side buttons and the info command
 * act on whatever the latest tap stored there. Masks decide what a tap hits, while overlays only
 * affect the look, so either can be absent without stopping the other.
 */
#include "game/wincontrollers/CampaignSelectionMapController.h"

#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/mapview/ShaderManager.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowManager.h"
#include "game/scores/LocalPlayer.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/CampaignProgress.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/CampaignMapConstants.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kMaskFolder = "art/hd/campaign-selection-alpha/";
constexpr const char* kOverlaySheet = "campaign-selection-alpha/campaign-selection-alpha.plist";
constexpr const char* kIconFrame = "core-start-4444/map-icon-unlocked.png";

// Takes the player's place when there is none: every lookup answers null, so a campaign's progress
// is worked out by the same class with no scores found.
struct NoLocalScores
{
  const scores::ScenarioScoreCollection* findScenarioScores(const std::string&) const { return nullptr; }
};

staticmodel::CampaignProgress mapProgressOf(const staticmodel::Campaign& campaign,
                                            const scores::LocalPlayer* player)
{
  return player != nullptr ? staticmodel::CampaignProgress(campaign, *player)
                           : staticmodel::CampaignProgress(campaign, NoLocalScores());
}

bool isCompleted(const staticmodel::Campaign& campaign, const scores::LocalPlayer* player)
{
  // Completion goes by number alone: for 12 scenarios a played count of 12 is complete and 11 is
  // not, whatever the scores.
  return mapProgressOf(campaign, player).playedCount() >= campaign.scenarioCount();
}

std::vector<const staticmodel::Campaign*> allCampaignsOf(const staticmodel::CampaignList& campaigns)
{
  std::vector<const staticmodel::Campaign*> all;
  campaigns.appendAll(all);
  return all;
}

bool endsWith(const std::string& text, const std::string& end)
{
  // The size test must come first: for a text shorter than the ending the unsigned subtraction
  // would wrap and compare() would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

CampaignSelectionMapController::CampaignSelectionMapController(
    engine::Node* root, const staticmodel::CampaignList& campaigns, scripting::CommandManager& commandManager,
    menuui::WindowManager& windowManager, scores::LocalPlayerCollection& localPlayers,
    const art::Frames* frames, z2d::utils::ShaderManager* shaders, core::Config& config,
    scripting::Timer& timer)
    : campaigns(campaigns), commandManager(commandManager), windowManager(windowManager), root(root),
      localPlayer(localPlayers.getCurrentLocalPlayer()), config(config), shaders(shaders), frames(frames),
      timer(timer)
{
  campaignNameText = menuui::findNamedText(root, "campaignNameText");
  mapImage = menuui::findNamedImageView(root, "mapImage");
  popupImage = menuui::findNamedImageView(root, "popupImage");
  mainScrollView = menuui::findNamedScrollView(root, "mainScrollView");
  const bool mapPanel = menuui::findNamedLayout(root, "mapPanel") != nullptr;
  // The handlers that use these pointers unchecked test this flag first. The two text vectors get
  // an entry per index even when the widget is null, so their positions stay in step with the
  // campaign index.
  complete = campaignNameText != nullptr && mapImage != nullptr && popupImage != nullptr && mapPanel &&
             mainScrollView != nullptr;
  for (int i = 0; i < 2; ++i)
  {
    engine::ui::Text* progress = menuui::findNamedText(root, "textProgress" + std::to_string(i));
    engine::ui::Text* score = menuui::findNamedText(root, "textScore" + std::to_string(i));
    complete = complete && progress != nullptr && score != nullptr;
    progressTexts.push_back(progress);
    scoreTexts.push_back(score);
  }
  if (!complete)
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignSelectionMap: Do not have all the necessary UI elements.");
  }
  else
  {
    // The map starts centred in its view.
    const engine::Extent2F view = mainScrollView->readContentExtent();
    const engine::Extent2F content = mainScrollView->contentAreaSize();
    engine::Vector2F position = mainScrollView->contentAreaPosition();
    // Positions run from 0 down to minus the spare length: content 2000 high in a view of 1000
    // starts at -500, midway between the limits that onScroll() keeps. An axis without spare
    // length stays as it was.
    if (content.height - view.height > 0.0f)
    {
      position.y = (content.height - view.height) * -0.5f;
    }
    if (content.width - view.width > 0.0f)
    {
      position.x = (content.width - view.width) * -0.5f;
    }
    mainScrollView->placeContent(position);
    popupImage->assignVisibility(false);
    commandManager.registerCommandU(
        "chooseSide", [this](uint32_t index) { chooseSide(index); }, "", this);
    commandManager.registerCommand(
        "campaignInfo", [this] { showCampaignInfo(); }, "", this);
    mapImage->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                               { mapTouched(sender, static_cast<std::int32_t>(type)); });
    loadMasks();
  }
  // Scheduled for an incomplete window too, which is why prepareRegionOverlays() tests mapImage
  // itself.
  overlayTimer = timer.addFrameCallback(1, [this] { prepareRegionOverlays(); });
}

CampaignSelectionMapController::~CampaignSelectionMapController()
{
  // The overlays are set up a frame after opening: a window closed sooner must not be reached.
  timer.cancel(overlayTimer);
  // Gives back the two references taken in prepareRegionOverlays(): the state made there with new
  // and the one added to the shared program. Both pointers stay null if that callback never ran or
  // no program was available.
  if (programState != nullptr)
  {
    programState->dropReference();
  }
  if (program != nullptr)
  {
    program->dropReference();
  }
}

void CampaignSelectionMapController::loadMasks()
{
  const std::string folder = z2d::utils::bundleDirectory() + kMaskFolder;
  for (const z2d::utils::DirectoryEntry& entry : z2d::utils::listDirectory(folder))
  {
    const std::string& name = entry.name;
    // "map-danube.png.dat" has 18 characters, so the key is the 10 after the prefix, "danube.png".
    // A name of exactly 8, "map-.dat", would give an empty key and is skipped.
    if (entry.isDirectory || name.rfind("map-", 0) != 0 || !endsWith(name, ".dat") || name.size() <= 8)
    {
      continue;
    }
    // A mask that failed to load is stored as well; it contains no point, so it never claims a
    // tap, but maskCount() includes it.
    masks[name.substr(4, name.size() - 8)] = std::make_unique<CampaignRegionMask>(folder + name);
  }
}

std::string CampaignSelectionMapController::regionAt(float x, float y) const
{
  // The map is walked in key order, so where two masks overlap the one with the lower key wins,
  // the same way each time.
  for (const auto& [key, mask] : masks)
  {
    if (mask->contains(x, y))
    {
      // The key is the picture's name: "danube.png" gives the region "danube".
      return key.size() >= 4 ? key.substr(0, key.size() - 4) : std::string();
    }
  }
  return {};
}

void CampaignSelectionMapController::prepareRegionOverlays()
{
  // The callback has run, so the destructor is left with NO_TIMER instead of a used number.
  overlayTimer = scripting::Timer::NO_TIMER;
  // The test for a null program keeps a second call from taking another reference and replacing
  // the state without releasing it.
  if (shaders != nullptr && program == nullptr)
  {
    program = shaders->getProgram(z2d::utils::ShaderManager::kAlphaMask);
    if (program != nullptr)
    {
      program->addReference();
      programState = new engine::backend::ProgramState(program);
      const float opacity = 1.0f;
      // One state serves all overlays, so the opacity is common to them; what differs per region
      // is the sprite's colour, set at the end of the loop.
      programState->storeUniformValue(programState->locateUniform("u_opacity"), &opacity, sizeof(opacity));
    }
  }
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  cache->loadSheet(kOverlaySheet);
  const std::vector<const staticmodel::Campaign*> all = allCampaignsOf(campaigns);
  std::vector<std::string> seen;
  for (const staticmodel::Campaign* campaign : all)
  {
    // A tutorial gets no overlay of its own, though it can still be found as the other campaign of
    // a region below.
    if (campaign->isTutorial())
    {
      continue;
    }
    const std::string name = campaign->shortName();
    // Campaigns of one region share a short name, and the first in list order stands for the
    // region. Without this test a region with two campaigns would get two overlays on top of each
    // other.
    if (std::find(seen.begin(), seen.end(), name) != seen.end())
    {
      continue;
    }
    seen.push_back(name);
    // The icon is kept even if the region turns out to have no overlay picture, because
    // refreshPopup() places the pop-up by it.
    if (engine::ui::ImageView* icon = menuui::findNamedImageView(root, "campaignIcon" + name))
    {
      regionIcons[name] = icon;
      menuui::setImageViewImage(icon, kIconFrame);
    }
    engine::SpriteFrame* frame = cache->lookupFrameNamed("campaign-selection-alpha/" + name);
    if (frame == nullptr || mapImage == nullptr)
    {
      continue;
    }
    engine::Sprite* overlay =
        frames != nullptr ? frames->spriteFromFrame(frame) : engine::Sprite::makeFromFrame(frame);
    if (overlay == nullptr)
    {
      continue;
    }
    regionOverlays[name] = overlay;
    // The last other campaign of the region decides.
    const staticmodel::Campaign* other = nullptr;
    for (const staticmodel::Campaign* candidate : all)
    {
      if (candidate->getUid() != campaign->getUid() && candidate->shortName() == name)
      {
        other = candidate;
      }
    }
    const bool ownComplete = isCompleted(*campaign, localPlayer);
    // A region with a single campaign passes false here, so regionTint() sees the same arguments
    // as for a pair of which only the first is complete.
    const bool otherComplete = other != nullptr && isCompleted(*other, localPlayer);
    // With anchor and position at zero the overlay's origin corner lies on that of mapImage, and
    // as its child it moves along when the map is panned.
    overlay->assignAnchor(engine::Vector2F(0.0f, 0.0f));
    overlay->assignPosition(engine::Vector2F(0.0f, 0.0f));
    mapImage->attachChild(overlay);
    if (programState != nullptr)
    {
      overlay->assignProgramState(programState);
      // The mask program gives a straight colour and alpha: blended as premultiplied, the tint would
      // cover the whole picture.
      overlay->assignBlend(engine::BlendFactors{engine::backend::BlendFactor::SourceAlpha,
                                                engine::backend::BlendFactor::OneMinusSourceAlpha});
    }
    overlay->assignColour(regionTint(ownComplete, otherComplete));
  }
}

engine::Sprite* CampaignSelectionMapController::overlayOf(const std::string& regionName) const
{
  const auto found = regionOverlays.find(regionName);
  return found != regionOverlays.end() ? found->second : nullptr;
}

void CampaignSelectionMapController::mapTouched(engine::Ref* sender, std::int32_t eventType)
{
  (void)sender;
  if (eventType != 2 || !complete)
  {
    return;
  }
  const engine::Vector2F local = mapImage->mapWorldToLocal(mapImage->touchEndedPoint());
  const float x = std::round(local.x);
  // Local y grows upward but the masks count from the top: in a picture 1000 high, a local y of
  // 300 becomes 700.
  const float y = mapImage->readContentExtent().height - std::round(local.y);
  const std::string touched = regionAt(x, y);
  // Another tap in the same region leaves the pop-up alone. A tap outside all regions gives an
  // empty name, which differs from a selected region, empties the campaign list and so hides the
  // pop-up.
  if (touched == region)
  {
    return;
  }
  region = touched;
  regionCampaigns.clear();
  if (!region.empty())
  {
    // List order fixes each campaign's index here, and that index ties together buttonSide0 or
    // buttonSide1, the progress and score texts and the argument of chooseSide().
    for (const staticmodel::Campaign* campaign : allCampaignsOf(campaigns))
    {
      if (campaign->shortName() == region)
      {
        regionCampaigns.push_back(campaign);
      }
    }
  }
  refreshPopup();
}

void CampaignSelectionMapController::refreshPopup()
{
  if (!complete)
  {
    return;
  }
  // Also reached with a region set, when a mask's name matches no campaign's short name.
  if (regionCampaigns.empty())
  {
    popupImage->assignVisibility(false);
    return;
  }
  popupImage->assignVisibility(true);
  campaignNameText->replaceText(regionCampaigns.back()->getTitle());
  const auto icon = regionIcons.find(region);
  if (icon != regionIcons.end())
  {
    // The icon's position is used without conversion, so icon and pop-up must share one coordinate
    // space. With no icon the pop-up still shows, at the place it last had.
    const engine::Vector2F& at = icon->second->readPosition();
    popupImage->assignPosition(
        engine::Vector2F(at.x + kCampaignPopupOffset.x, at.y + kCampaignPopupOffset.y));
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Did not find a region icon '%s'", region.c_str());
  }
  // Regions are meant to hold at most two campaigns: a third one gets no button, text or score.
  for (std::size_t i = 0; i < 2; ++i)
  {
    engine::ui::Button* button = menuui::findNamedButton(root, "buttonSide" + std::to_string(i));
    // Only the second button is switched: the list is not empty at this point, so the first always
    // has a campaign.
    if (i == 1 && button != nullptr)
    {
      button->assignVisibility(regionCampaigns.size() >= 2);
    }
    if (i >= regionCampaigns.size())
    {
      continue;
    }
    const staticmodel::Campaign& campaign = *regionCampaigns[i];
    if (const staticmodel::SideSpec* side = campaign.getPrimaryHumanSide();
        side != nullptr && button != nullptr)
    {
      const std::string frameName = "core-start-4444/button-play-as-" + side->code() + ".png";
      // The frame is looked up first, so a side without a picture is logged and its button keeps
      // the image it has.
      if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(frameName) != nullptr)
      {
        button->useNormalImage(frameName, 1);
      }
      else
      {
        logger_log(LOG_LEVEL_WARNING, "Missing side button image: '%s'", frameName.c_str());
      }
    }
    const staticmodel::CampaignProgress progress = mapProgressOf(campaign, localPlayer);
    // The index counts from zero, so a last played index of 4 among 12 scenarios reads "5/12", and
    // -1 would read "0/12". The score below is rounded to a whole number: 1234.6 reads "1235".
    progressTexts[i]->replaceText(std::to_string(progress.lastPlayedIndex() + 1) + "/" +
                                  std::to_string(campaign.scenarioCount()));
    scoreTexts[i]->replaceText(fmt::format("{:.0f}", progress.totalScore()));
  }
}

void CampaignSelectionMapController::chooseSide(std::uint32_t index)
{
  if (!complete)
  {
    return;
  }
  // The index comes from a command, not from this class, so it is checked against the current
  // list. Before a region is chosen the list is empty and every index is refused, with a maximum
  // of -1 in the log.
  if (index >= regionCampaigns.size())
  {
    logger_log(LOG_LEVEL_WARNING, "Tried to choose campaign index %d, but current max is %d",
               static_cast<int>(index), static_cast<int>(regionCampaigns.size()) - 1);
    return;
  }
  const std::string window = regionCampaigns[index]->getWindow();
  // Tested before the call that closes the other windows, so a missing file is only logged and the
  // map stays open.
  if (windowManager.windowFileExists(window))
  {
    windowManager.showWindowClosingOthers(window);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Missing campaign window '%s'", window.c_str());
  }
}

void CampaignSelectionMapController::showCampaignInfo()
{
  if (!regionCampaigns.empty())
  {
    // All campaigns in the list share the short name, so the first serves for the region. No test
    // of complete is needed, since only mapTouched() fills the list, after making that test
    // itself.
    windowManager.showWindow("campaign-info-" + regionCampaigns.front()->shortName());
  }
}

bool CampaignSelectionMapController::onScroll(const engine::Vector2F& location,
                                              const engine::Vector2F& movement)
{
  (void)location;
  if (!complete)
  {
    return false;
  }
  const engine::Extent2F view = mainScrollView->readContentExtent();
  const engine::Extent2F content = mainScrollView->contentAreaSize();
  engine::Vector2F position = mainScrollView->contentAreaPosition();
  const float spareHeight = content.height - view.height;
  const float spareWidth = content.width - view.width;
  // The clamp is valid only with spare length, because std::clamp needs its lower bound not above
  // the upper one. With 1000 to spare, a position of -950 moved by -100 stops at -1000.
  if (spareHeight > 0.0f)
  {
    position.y = std::clamp(position.y + movement.y, -spareHeight, 0.0f);
  }
  if (spareWidth > 0.0f)
  {
    position.x = std::clamp(position.x + movement.x, -spareWidth, 0.0f);
  }
  // False is returned only when the map fits its view on both axes; with spare length on either,
  // the result is true even if the clamp held the map at its edge.
  if (spareHeight <= 0.0f && spareWidth <= 0.0f)
  {
    return false;
  }
  mainScrollView->placeContent(position);
  return true;
}

void CampaignSelectionMapController::windowClosing()
{
  // From here on regionAt() finds no region, so a tap arriving before destruction can at most hide
  // the pop-up. The overlay program and its state are kept until the destructor.
  masks.clear();
}

} // namespace wincontrollers
