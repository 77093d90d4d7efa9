/*
 * Fills a list of scenarios and, for the scenario touched, a list of its sides, then hands the
 * chosen pair to the client. show() has to come first: it creates both lists, registers the
 * command and sets the data folder on which scenario paths are built. Each row carries a number as
 * its tag, and the touch handlers read it back to find what was chosen. Touching a scenario stores
 * its path and leads to listChallengerSides(), which preselects a side. issueChallenge() then
 * combines the stored path with the side list's current selection.
 */
#include "game/wincontrollers/IssueChallengeView.h"

#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/TextListSelection.h"
#include "game/net/Client.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"

namespace wincontrollers
{

namespace
{

// The row callbacks pass the touch event type on as int32_t, so this must equal the enum value of
// the event that counts as a finished touch.
constexpr int32_t kIssueTouchEnded = 2;
constexpr int32_t kIssueTextDepth = 10;

// Leaves the row as it is when it has no control of that name or the control is not a Text, since
// the cast then gives null.
void setIssueRowText(engine::Node* row, const std::string& name, const std::string& text)
{
  if (auto* control = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(row, name)))
  {
    control->replaceText(text);
    control->assignLocalDepth(kIssueTextDepth);
  }
}

} // namespace

// Shades rows 0, 2, 4 and so on with translucent black. An odd row is left untouched rather than
// cleared, so shading it already had would stay.
void shadeRow(engine::Node* row, int32_t index)
{
  auto* layout = dynamic_cast<engine::ui::Layout*>(row);
  if (layout == nullptr || index % 2 != 0)
  {
    return;
  }
  layout->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
  layout->setBackdropColor(engine::ByteRGB(0, 0, 0));
  layout->setBackdropOpacity(43);
}

// Only stores what it is given; the window's nodes are first searched in show(). The referenced
// objects must outlive the view.
IssueChallengeView::IssueChallengeView(engine::Node* root, const staticmodel::CampaignList& campaigns,
                                       const staticmodel::ScenarioPackList& packs,
                                       staticmodel::SideSpecList& sides,
                                       components::BlueprintManager& blueprints,
                                       scripting::CommandManager& commands, net::Client& client,
                                       std::function<void()> completion)
    : root_(root), campaigns_(campaigns), packs_(packs), sides_(sides), blueprints_(blueprints),
      commands_(commands), client_(client), completion_(std::move(completion))
{
}

IssueChallengeView::~IssueChallengeView()
{
  // The command's callback holds this view's pointer, so it has to go before the view does.
  commands_.removeOwner(this);
}

void IssueChallengeView::show()
{
  if (scenarioList_ == nullptr)
  {
    scenarioList_ = std::make_unique<menuui::TextListSelection>(root_, "listScenarios", "panelScenario",
                                                                "selectedBackgroundScenario");
    sideList_ = std::make_unique<menuui::TextListSelection>(
        root_, "listChallengerSide", "panelChallengerSide", "selectedBackgroundChallengerSide");
    // Either both lists exist or neither does. A null scenarioList_ marks the set-up as not done,
    // so dropping both lets the next show() try again, and this call ends before registering the
    // command or showing the view.
    if (!scenarioList_->isValid() || !sideList_->isValid())
    {
      scenarioList_.reset();
      sideList_.reset();
      return;
    }
    commands_.registerCommand(
        "issueChallenge", [this] { issueChallenge(); }, "", this);
  }
  root_->assignVisibility(true);
  // Has to be set before listScenarios(), which starts each path with it; issueChallenge() later
  // cuts off the same prefix.
  dataFolder_ = z2d::utils::bundleDirectory() + "data/";
  listScenarios();
}

void IssueChallengeView::hide()
{
  if (root_ != nullptr)
  {
    root_->assignVisibility(false);
  }
}

// Rebuilds the rows from the pack at index 0; without such a pack the list stays empty.
void IssueChallengeView::listScenarios()
{
  scenarioList_->clear();
  scenarioPaths_.clear();
  if (const staticmodel::ScenarioPack* pack = packs_.packAt(0))
  {
    for (uint32_t i = 0; i < pack->scenarioCount(); ++i)
    {
      const staticmodel::ScenarioPackEntry* entry = pack->scenarioAt(i);
      engine::ui::Widget* row = scenarioList_->rowAt(static_cast<int32_t>(i));
      if (entry == nullptr || row == nullptr)
      {
        continue;
      }
      // No separator is put between directory and state, so the directory must end with its own:
      // "/app/data/" + "packs/" + "intro" + ".json" gives "/app/data/packs/intro.json".
      const std::string path = dataFolder_ + pack->directory() + entry->state + ".json";
      const staticmodel::ScenarioDetails details(path, campaigns_);
      // A title of ".." counts as no title and leaves the text blank.
      setIssueRowText(row, "textScenarioTitle", details.title() == ".." ? std::string() : details.title());
      if (engine::Node* icon = menuui::findTextByName(row, "listItemIcon"))
      {
        icon->assignVisibility(false);
      }
      shadeRow(row, static_cast<int32_t>(i));
      row->assignTag(static_cast<int32_t>(i));
      row->assignTouchEnabled(true);
      row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                            { scenarioTouched(sender, static_cast<int32_t>(type)); });
      scenarioPaths_.push_back(path);
    }
  }
  scenarioList_->select(-1);
}

void IssueChallengeView::scenarioTouched(engine::Ref* sender, int32_t type)
{
  auto* row = dynamic_cast<engine::Node*>(sender);
  if (scenarioList_ == nullptr || type != kIssueTouchEnded || row == nullptr)
  {
    return;
  }
  const int32_t index = row->readTag();
  // The tag becomes a vector index. Without the check a tag of -1 would turn into a huge unsigned
  // index.
  if (index < 0 || index >= static_cast<int32_t>(scenarioPaths_.size()))
  {
    return;
  }
  // Must be set before the call below, which reads the scenario from selectedPath_ and uses the
  // index only to mark the row.
  selectedPath_ = scenarioPaths_[static_cast<std::size_t>(index)];
  listChallengerSides(index);
}

void IssueChallengeView::listChallengerSides(int32_t index)
{
  scenarioList_->select(index);
  sideList_->clear();
  listedSides_.clear();
  const staticmodel::ScenarioDetails details(selectedPath_, campaigns_);
  const std::map<uint32_t, std::string>& codes = details.sideCodes();
  int32_t rows = 0;
  // Sides without a code or a spec take no row, so row numbers and side numbers can drift apart.
  // With sides 0, 1, 2 and no code for 1, rows 0 and 1 stand for listedSides_ {0, 2}.
  for (uint32_t side : details.sideIndices())
  {
    const auto code = codes.find(side);
    if (code == codes.end())
    {
      continue;
    }
    const staticmodel::SideSpec* spec = sides_.getSideSpec(code->second);
    if (spec == nullptr)
    {
      continue;
    }
    engine::ui::Widget* row = sideList_->rowAt(rows);
    if (row == nullptr)
    {
      break;
    }
    setIssueRowText(row, "textChallengerSide", spec->displayName());
    row->assignTag(rows);
    row->assignTouchEnabled(true);
    row->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                          { sideTouched(sender, static_cast<int32_t>(type)); });
    listedSides_.push_back(side);
    ++rows;
  }
  // Preselecting the first side lets a challenge go out without a touch on the side list; -1, when
  // no side got a row, makes issueChallenge() stop.
  sideList_->select(rows > 0 ? 0 : -1);
}

void IssueChallengeView::sideTouched(engine::Ref* sender, int32_t type)
{
  auto* row = dynamic_cast<engine::Node*>(sender);
  // Checking scenarioList_ covers sideList_ too, as show() creates and drops them together.
  if (scenarioList_ == nullptr || type != kIssueTouchEnded || row == nullptr || row->readTag() < 0)
  {
    return;
  }
  sideList_->select(row->readTag());
}

void IssueChallengeView::issueChallenge()
{
  // With no scenario touched the path is empty and fails the prefix comparison, so nothing is
  // sent. The empty folder needs its own test because an empty prefix matches every path.
  if (sideList_ == nullptr || dataFolder_.empty() ||
      selectedPath_.compare(0, dataFolder_.size(), dataFolder_) != 0)
  {
    return;
  }
  // Turns the full path into one relative to the data folder: "/app/data/packs/intro.json" becomes
  // "packs/intro.json".
  const std::string scenarioPath = selectedPath_.substr(dataFolder_.size());
  const staticmodel::ScenarioDetails details(selectedPath_, campaigns_);
  const int32_t row = sideList_->selectedIndex();
  // The rows list only the sides that have a code and a side spec: the selected row names its own
  // side, not the scenario's side at that position.
  if (row < 0 || row >= static_cast<int32_t>(listedSides_.size()))
  {
    return;
  }
  const uint32_t challengerSide = listedSides_[static_cast<std::size_t>(row)];
  // completion_ is passed without a move, so it is still there for the next challenge.
  client_.issueChallenge(static_cast<int32_t>(challengerSide), static_cast<int32_t>(details.phasingSide()),
                         scenarioPath, completion_);
}

// Only vertical movement over a visible view counts, and it goes to the scenario list alone; the
// side list is not scrolled from here.
bool IssueChallengeView::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  if (delta.y == 0.0f || root_ == nullptr || !root_->readVisibility() || scenarioList_ == nullptr)
  {
    return false;
  }
  return scenarioList_->handleScroll(location, delta);
}

} // namespace wincontrollers
