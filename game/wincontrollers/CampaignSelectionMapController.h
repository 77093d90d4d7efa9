// The campaign selection map: a large map picture in a scroll view, divided into regions by the
// masks of art/hd/campaign-selection-alpha/. A click inside a region opens a pop-up over it with its
// campaigns' names, progress and scores and a play-as button per campaign, which opens that
// campaign's own window; each region is tinted by how far its campaigns have been completed.
#pragma once

#include "game/wincontrollers/CampaignRegionMask.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace art
{
class Frames;
}
namespace core
{
class Config;
}
namespace engine
{
class Ref;
class Sprite;
namespace backend
{
class Program;
class ProgramState;
} // namespace backend
namespace ui
{
class ImageView;
class ScrollView;
class Text;
} // namespace ui
} // namespace engine
namespace menuui
{
class WindowManager;
}
namespace scores
{
class LocalPlayer;
class LocalPlayerCollection;
} // namespace scores
namespace scripting
{
class CommandManager;
class Timer;
} // namespace scripting
namespace staticmodel
{
class Campaign;
class CampaignList;
} // namespace staticmodel
namespace z2d::utils
{
class ShaderManager;
}

namespace wincontrollers
{

class CampaignSelectionMapController : public WindowController
{
public:
  // The frames and the shader manager may be null: the overlays are then made at scale 1, or not at
  // all without shaders.
  CampaignSelectionMapController(engine::Node* root, const staticmodel::CampaignList& campaigns,
                                 scripting::CommandManager& commandManager,
                                 menuui::WindowManager& windowManager,
                                 scores::LocalPlayerCollection& localPlayers, const art::Frames* frames,
                                 z2d::utils::ShaderManager* shaders, core::Config& config,
                                 scripting::Timer& timer);
  ~CampaignSelectionMapController() override;

  engine::Node* rootNode() override { return root; }
  void windowClosing() override;
  // Any scroll over the window pans the map within its bounds; true when it moved.
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& movement) override;

  // Tints every region by its campaigns' completion; run a frame after the window opens.
  void prepareRegionOverlays();
  void mapTouched(engine::Ref* sender, std::int32_t eventType);
  // Opens the window of the current region's campaign at the index.
  void chooseSide(std::uint32_t index);
  void showCampaignInfo();

  bool isComplete() const { return complete; }
  const std::string& currentRegion() const { return region; }
  std::size_t regionCampaignCount() const { return regionCampaigns.size(); }
  std::size_t maskCount() const { return masks.size(); }
  // The region's overlay sprite, or null.
  engine::Sprite* overlayOf(const std::string& regionName) const;
  // The region a point of the map picture (y from the top) lies in; empty for none.
  std::string regionAt(float x, float y) const;

private:
  void loadMasks();
  void refreshPopup();

  const staticmodel::CampaignList& campaigns;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  // By key ("danube.png" of "map-danube.png.dat"), in key order.
  std::map<std::string, std::unique_ptr<CampaignRegionMask>> masks;
  std::unordered_map<std::string, engine::ui::ImageView*> regionIcons;
  std::unordered_map<std::string, engine::Sprite*> regionOverlays;
  bool complete = false;
  std::string region;
  std::vector<const staticmodel::Campaign*> regionCampaigns;
  engine::ui::Text* campaignNameText = nullptr;
  engine::ui::ImageView* mapImage = nullptr;
  engine::ui::ImageView* popupImage = nullptr;
  engine::ui::ScrollView* mainScrollView = nullptr;
  std::vector<engine::ui::Text*> progressTexts;
  std::vector<engine::ui::Text*> scoreTexts;
  engine::Node* root;
  const scores::LocalPlayer* localPlayer = nullptr;
  core::Config& config;
  z2d::utils::ShaderManager* shaders;
  const art::Frames* frames;
  scripting::Timer& timer;
  std::uint32_t overlayTimer;
  engine::backend::Program* program = nullptr;
  engine::backend::ProgramState* programState = nullptr;
};

} // namespace wincontrollers
