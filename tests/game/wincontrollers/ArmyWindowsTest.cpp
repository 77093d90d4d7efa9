// The custom armies' windows as a player meets them: the armies list with each saved army's era,
// points and name, its delete button behind a confirmation, its play button opening the choice of the
// computer's army, whose nations list that nation's templates of the same era. Army files that are
// invalid or over their points limit are reported, and none is lost or left half-written.
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/wincontrollers/ArmiesListController.h"
#include "game/wincontrollers/ChooseAIArmyController.h"
#include "game/wincontrollers/EditArmyController.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/game/wincontrollers/MessageShownWhole.h"
#include "tests/support/DeepJson.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace
{

class ArmyWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void SetUp() override
  {
    GameWindowsRig::SetUp();
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    newBattle();
  }
  armies::ArmySpecList& specs() { return battle->game().armySpecs; }
  std::string armyFile(const std::string& name) { return armies::armiesDirectory() + name + ".json"; }
  bool armyExists(const std::string& name) { return std::filesystem::exists(armyFile(name)); }
  void writeArmyFile(const std::string& name, const std::string& text)
  {
    std::filesystem::create_directories(armies::armiesDirectory());
    testsupport::writeFile(armyFile(name), text);
  }
  // The texts of the list's rows, top down: for each row, the named control's text.
  std::vector<std::string> column(const std::string& control)
  {
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control_("armies-list", "mainScrollView"));
    std::vector<std::pair<float, std::string>> cells;
    if (view != nullptr)
    {
      for (engine::Node* child : view->contentArea()->readChildren())
      {
        if (auto* text = dynamic_cast<engine::ui::Text*>(child);
            text != nullptr && text->readName() == control)
        {
          cells.emplace_back(text->readPositionY(), text->currentText());
        }
      }
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> texts;
    for (const auto& cell : cells)
    {
      texts.push_back(cell.second);
    }
    return texts;
  }
  // The row buttons of one name, top down.
  std::vector<engine::ui::Button*> buttons(const std::string& window, const std::string& scroll,
                                           const std::string& name)
  {
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control_(window, scroll));
    std::vector<engine::ui::Button*> found;
    if (view == nullptr)
    {
      return found;
    }
    std::vector<engine::Node*> pending(view->contentArea()->readChildren().begin(),
                                       view->contentArea()->readChildren().end());
    while (!pending.empty())
    {
      engine::Node* node = pending.back();
      pending.pop_back();
      if (auto* button = dynamic_cast<engine::ui::Button*>(node);
          button != nullptr && button->readName() == name)
      {
        found.push_back(button);
      }
      for (engine::Node* child : node->readChildren())
      {
        pending.push_back(child);
      }
    }
    std::sort(found.begin(), found.end(),
              [](engine::ui::Button* a, engine::ui::Button* b)
              { return a->worldPosition().y > b->worldPosition().y; });
    return found;
  }
  void tapNode(engine::Node* node)
  {
    ASSERT_NE(node, nullptr);
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }
  // The warnings, the flag pictures' among them: the sample mod ships every side's flag.
  static std::vector<std::string> gameWarnings(const testsupport::LogLines& log) { return log.warnings(); }
  engine::Node* control_(const std::string& window, const std::string& name) { return control(window, name); }
  // The edit-army list's controls of one name, top down.
  template <typename T> std::vector<T*> editorControls(const std::string& name)
  {
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control_("edit-army", "mainScrollView"));
    std::vector<T*> found;
    if (view != nullptr)
    {
      for (engine::Node* child : view->contentArea()->readChildren())
      {
        if (auto* widget = dynamic_cast<T*>(child); widget != nullptr && child->readName() == name)
        {
          found.push_back(widget);
        }
      }
    }
    std::sort(found.begin(), found.end(), [](T* a, T* b) { return a->readPositionY() > b->readPositionY(); });
    return found;
  }
  std::vector<std::string> editorTexts(const std::string& name)
  {
    std::vector<std::string> texts;
    for (engine::ui::Text* text : editorControls<engine::ui::Text>(name))
    {
      texts.push_back(text->currentText());
    }
    return texts;
  }
  // The shown frames of the list made of the pieces of that name, top down: each frame's top (its
  // top corner's upper edge), bottom and right edge.
  struct Framed
  {
    float top;
    float bottom;
    float right;
    bool operator==(const Framed&) const = default;
  };
  std::vector<Framed> editorFrames(const std::string& base)
  {
    const std::vector<engine::ui::ImageView*> tops = editorPieces(base + "0");
    const std::vector<engine::ui::ImageView*> bottoms = editorPieces(base + "5");
    const std::vector<engine::ui::ImageView*> rights = editorPieces(base + "7");
    std::vector<Framed> framed;
    for (std::size_t k = 0; k < tops.size() && k < bottoms.size() && k < rights.size(); ++k)
    {
      if (tops[k]->readVisibility())
      {
        EXPECT_EQ(bottoms[k]->readPositionX(), 0.0f);
        framed.push_back(Framed{tops[k]->readPositionY() + tops[k]->readContentExtent().height,
                                bottoms[k]->readPositionY(),
                                rights[k]->readPositionX() + rights[k]->readContentExtent().width});
      }
    }
    std::sort(framed.begin(), framed.end(), [](const Framed& a, const Framed& b) { return a.top > b.top; });
    return framed;
  }
  // The pieces of that name in the list, in the order they were added.
  std::vector<engine::ui::ImageView*> editorPieces(const std::string& name)
  {
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control_("edit-army", "mainScrollView"));
    std::vector<engine::ui::ImageView*> found;
    if (view != nullptr)
    {
      for (engine::Node* child : view->contentArea()->readChildren())
      {
        if (auto* piece = dynamic_cast<engine::ui::ImageView*>(child);
            piece != nullptr && child->readName() == name)
        {
          found.push_back(piece);
        }
      }
    }
    return found;
  }
  // The shown lines of that name in the list: where each starts and how wide it is, top down.
  std::vector<std::pair<engine::Vector2F, float>> editorLines(const std::string& name)
  {
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control_("edit-army", "mainScrollView"));
    std::vector<std::pair<engine::Vector2F, float>> found;
    if (view != nullptr)
    {
      for (engine::Node* child : view->contentArea()->readChildren())
      {
        auto* line = dynamic_cast<engine::Sprite*>(child);
        if (line != nullptr && child->readName() == name && line->readVisibility())
        {
          // The line's left end, whatever its anchor.
          const float left = line->readPositionX() -
                             line->readAnchor().x * line->readContentExtent().width * line->readScaleX();
          found.emplace_back(engine::Vector2F(left, line->readPositionY()),
                             line->readContentExtent().width * line->readScaleX());
        }
      }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first.y > b.first.y; });
    return found;
  }
  std::vector<std::string> statusCaptions()
  {
    std::vector<std::string> captions;
    for (engine::ui::Button* button : editorControls<engine::ui::Button>("unitStatusButton"))
    {
      captions.push_back(button->currentCaption());
    }
    return captions;
  }

  // The army templates and their entity groups are read from the bundle folder.
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
};

TEST_F(ArmyWindowsTest, SavedArmiesAreListedByNameWithTheirEraAndPointsAndAreDeletedAfterAConfirmation)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  // Two armies made and edited within their limits, saved as the army builder saves them.
  armies::ArmySpecChoice second(*french, "b-army", 5000);
  armies::ArmySpecChoice first(*french, "a-army", 5000);
  for (std::int32_t slot = 0; slot < french->slotCount(); ++slot)
  {
    first.toggle(slot);
  }
  ASSERT_LE(first.totalCost(), first.maxPointsSize());
  ASSERT_TRUE(first.save());
  ASSERT_TRUE(second.save());
  writeArmyFile("notes", "not an army");
  testsupport::writeFile(armies::armiesDirectory() + "notes.txt", "not listed");

  testsupport::LogLines log;
  open("armies-list");
  ASSERT_NE(dynamic_cast<wincontrollers::ArmiesListController*>(windows->findController("armies-list")),
            nullptr);
  EXPECT_EQ(column("armyNameText"), (std::vector<std::string>{"a-army", "b-army", "notes"}));
  EXPECT_EQ(column("armyPointsText"),
            (std::vector<std::string>{std::to_string(first.totalCost()) + "/5000",
                                      std::to_string(second.totalCost()) + "/5000", ""}));
  // The file that is not an army is named in the log, and its row says it cannot be read rather than
  // show the values of the row it was copied from; it can be deleted, not edited or played.
  EXPECT_EQ(column("armyEraText"),
            (std::vector<std::string>{"Napoleonic Wars", "Napoleonic Wars", "Cannot be read"}));
  EXPECT_EQ(gameWarnings(log),
            std::vector<std::string>{"ArmySpecChoice: Error parsing '" + armyFile("notes") +
                                     "': 3 'Invalid value.'   line 1 col 2"});
  EXPECT_FALSE(buttons("armies-list", "mainScrollView", "useArmyButton").at(2)->readEnabled());
  EXPECT_FALSE(buttons("armies-list", "mainScrollView", "editArmyButton").at(2)->readEnabled());
  picture("armies-list");

  // Delete asks first; cancelling keeps the file.
  std::vector<engine::ui::Button*> deletes = buttons("armies-list", "mainScrollView", "deleteArmyButton");
  ASSERT_EQ(deletes.size(), 3u);
  tapNode(deletes[1]);
  EXPECT_TRUE(isShown("armies-list", "confirmDeletePanel"));
  EXPECT_EQ(textOf("armies-list", "confirmDeleteText"), "Delete 'b-army'?");
  picture("armies-list-confirm");
  tapControl("armies-list", "cancelDeleteButton");
  EXPECT_FALSE(isShown("armies-list", "confirmDeletePanel"));
  EXPECT_TRUE(armyExists("b-army"));

  // Confirmed, the file goes and the list is built again without it.
  tapNode(buttons("armies-list", "mainScrollView", "deleteArmyButton")[1]);
  tapControl("armies-list", "confirmDeleteButton");
  frame();
  EXPECT_FALSE(armyExists("b-army"));
  EXPECT_TRUE(armyExists("a-army"));
  ASSERT_TRUE(windows->isWindowOpen("armies-list"));
  EXPECT_EQ(column("armyNameText"), (std::vector<std::string>{"a-army", "notes"}));
  EXPECT_FALSE(isShown("armies-list", "confirmDeletePanel"));
}

TEST_F(ArmyWindowsTest, AnArmyOverItsPointsLimitIsReportedAndCannotBePlayed)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice army(*french, "greedy", 5000);
  for (std::int32_t slot = 0; slot < french->slotCount(); ++slot)
  {
    army.toggle(slot);
  }
  ASSERT_TRUE(army.save());
  const std::int32_t cost = army.totalCost();
  ASSERT_GT(cost, 10);
  // The limit lowered in the file, outside the game.
  std::string text = testsupport::readFile(armyFile("greedy"));
  const std::size_t at = text.find("\"maxPointsSize\": 5000");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 21, "\"maxPointsSize\": 10");
  writeArmyFile("greedy", text);

  testsupport::LogLines log;
  open("armies-list");
  EXPECT_EQ(column("armyPointsText"), std::vector<std::string>{std::to_string(cost) + "/10"});
  EXPECT_EQ(gameWarnings(log),
            std::vector<std::string>{"ArmiesList: army 'greedy' uses " + std::to_string(cost) +
                                     " points, over its limit of 10"});
  std::vector<engine::ui::Button*> plays = buttons("armies-list", "mainScrollView", "useArmyButton");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_FALSE(plays[0]->readEnabled());
  tapNode(plays[0]);
  EXPECT_FALSE(windows->isWindowOpen("choose-ai-army"));
  // The file is left as it was.
  EXPECT_EQ(testsupport::readFile(armyFile("greedy")), text);
}

TEST_F(ArmyWindowsTest, PlayingAnArmyListsTheComputersTemplatesOfItsEraByNation)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice army(*french, "mine", 5000);
  ASSERT_TRUE(army.save());
  open("armies-list");
  tapNode(buttons("armies-list", "mainScrollView", "useArmyButton").at(0));
  ASSERT_TRUE(windows->isWindowOpen("choose-ai-army"));
  auto* chooser =
      dynamic_cast<wincontrollers::ChooseAIArmyController*>(windows->findController("choose-ai-army"));
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->eraFilter(), "napoleonic");

  // The nations, by display name, the first one chosen; its templates listed.
  std::vector<const staticmodel::SideSpec*> sides;
  specs().getSides(sides);
  ASSERT_EQ(sides.size(), 2u);
  auto* nations = dynamic_cast<engine::ui::ScrollView*>(control("choose-ai-army", "nationScrollView"));
  ASSERT_NE(nations, nullptr);
  std::vector<engine::ui::Text*> rows;
  for (engine::Node* child : nations->contentArea()->readChildren())
  {
    if (auto* text = dynamic_cast<engine::ui::Text*>(child))
    {
      rows.push_back(text);
    }
  }
  std::sort(rows.begin(), rows.end(),
            [](engine::Node* a, engine::Node* b) { return a->readPositionY() > b->readPositionY(); });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->currentText(), sides[0]->displayName());
  EXPECT_EQ(rows[1]->currentText(), sides[1]->displayName());
  const auto titles = [&]
  {
    std::vector<std::string> shown;
    for (const armies::ArmySpec* spec : chooser->listedSpecs())
    {
      shown.push_back(spec->title());
    }
    return shown;
  };
  const auto expectedFor = [&](const staticmodel::SideSpec* side)
  {
    std::vector<const armies::ArmySpec*> specsOfSide;
    specs().getSpecsFor(specsOfSide, side, "napoleonic");
    std::vector<std::string> shown;
    for (const armies::ArmySpec* spec : specsOfSide)
    {
      shown.push_back(spec->title());
    }
    return shown;
  };
  ASSERT_FALSE(expectedFor(sides[0]).empty());
  EXPECT_EQ(titles(), expectedFor(sides[0]));
  auto* highlight = control("choose-ai-army", "nationSelectedImage");
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->readPositionY(), rows[0]->readPositionY());
  picture("choose-ai-army");

  // A tap on the second nation lists its templates and moves the highlight.
  tapNode(rows[1]);
  EXPECT_EQ(titles(), expectedFor(sides[1]));
  EXPECT_EQ(highlight->readPositionY(), rows[1]->readPositionY());
  picture("choose-ai-army-second");

  // Choosing a template opens the scenario choice.
  std::vector<engine::ui::Button*> selects = buttons("choose-ai-army", "mainScrollView", "selectArmyButton");
  ASSERT_FALSE(selects.empty());
  tapNode(selects[0]);
  EXPECT_TRUE(windows->isWindowOpen("choose-army-builder-scenario"));
}

TEST_F(ArmyWindowsTest, AnArmyIsMadeEditedWithinItsLimitSavedListedPlayedAndDeleted)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  open("armies-list");
  auto* list = dynamic_cast<wincontrollers::ArmiesListController*>(windows->findController("armies-list"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->armyNames().empty());

  // A new army of the corps template with a limit of 40 points: the compulsory headquarters and
  // line brigade (6 + 16 points) are taken from the start.
  open("edit-army");
  auto* editor = dynamic_cast<wincontrollers::EditArmyController*>(windows->findController("edit-army"));
  ASSERT_NE(editor, nullptr);
  editor->startNewArmy(*french, 40);
  frame();
  ASSERT_NE(editor->army(), nullptr);
  const std::string name = editor->army()->name();
  EXPECT_EQ(name, "Corps d'Armee 1");
  EXPECT_FALSE(armyExists(name));
  EXPECT_EQ(textOf("edit-army", "titleText"), "Corps d'Armee");
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "22 / 40");
  EXPECT_FALSE(isShown("edit-army", "pointsAsReservesText"));
  EXPECT_EQ(editorTexts("groupTitleText"), (std::vector<std::string>{"Headquarters", "First Division",
                                                                     "Divisional Cavalry", "Supply Train"}));
  EXPECT_EQ(editorTexts("unitNameText"),
            (std::vector<std::string>{"General of Division", "Ligne Battalion", "Grenadier Battalion",
                                      "Hussar Regiment", "Foot Artillery Company", "Train Wagon"}));
  EXPECT_EQ(editorTexts("unitCountText"), (std::vector<std::string>{"1", "2", "1", "1", "1", "1"}));
  EXPECT_EQ(editorTexts("unitCostText"), (std::vector<std::string>{"6", "16", "12", "9", "10", "3"}));
  EXPECT_EQ(statusCaptions(), (std::vector<std::string>{"Selected", "Selected", "Add", "Add", "Add", "Add"}));
  std::vector<engine::ui::Button*> status = editorControls<engine::ui::Button>("unitStatusButton");
  ASSERT_EQ(status.size(), 6u);
  // The compulsory slots cannot be dropped; the rest can be taken.
  const std::vector<bool> enabled{false, false, true, true, true, true};
  for (std::size_t k = 0; k < status.size(); ++k)
  {
    EXPECT_EQ(status[k]->readEnabled(), enabled[k]) << k;
  }
  // Only the veteran grenadiers carry a quality mark.
  std::vector<engine::ui::ImageView*> icons = editorControls<engine::ui::ImageView>("unitQualityIcon");
  ASSERT_EQ(icons.size(), 6u);
  for (std::size_t k = 0; k < icons.size(); ++k)
  {
    EXPECT_EQ(icons[k]->readVisibility(), k == 2) << k;
  }

  // Taking the grenadiers: 34 points, saved at once.
  tapNode(status[2]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "34 / 40");
  EXPECT_EQ(statusCaptions()[2], "Selected");
  ASSERT_TRUE(armyExists(name));
  const std::string saved = testsupport::readFile(armyFile(name));

  // The hussars would make 43: refused, the window says so, the file stays as it was.
  tapNode(status[3]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "34 / 40");
  EXPECT_EQ(statusCaptions()[3], "Add");
  EXPECT_EQ(textOf("edit-army", "messageText"), "Over the points limit: not taken");
  EXPECT_EQ(testsupport::readFile(armyFile(name)), saved);
  picture("edit-army-refused");

  // Dropping the grenadiers makes room for the hussars; the battery is their alternative, so taking
  // it drops them, and both captions change.
  tapNode(status[2]);
  tapNode(status[3]);
  EXPECT_EQ(textOf("edit-army", "messageText"), "");
  EXPECT_EQ(statusCaptions(),
            (std::vector<std::string>{"Selected", "Selected", "Add", "Selected", "Add", "Add"}));
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "31 / 40");
  tapNode(status[4]);
  EXPECT_EQ(statusCaptions(),
            (std::vector<std::string>{"Selected", "Selected", "Add", "Add", "Selected", "Add"}));
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "32 / 40");
  // Dropping a compulsory slot is not possible: its disabled button does nothing.
  tapNode(status[0]);
  EXPECT_EQ(statusCaptions()[0], "Selected");
  picture("edit-army");

  // What was saved is what the window shows.
  std::unique_ptr<armies::ArmySpecChoice> reread = armies::ArmySpecChoice::load(name, specs());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->totalCost(), 32);
  EXPECT_EQ(reread->maxPointsSize(), 40);
  EXPECT_EQ(reread->stateAt(4), armies::Taken);
  EXPECT_EQ(reread->stateAt(3), armies::NotTaken);

  // A unit's information from its row.
  tapNode(editorControls<engine::ui::Button>("unitInfoButton").at(3));
  ASSERT_TRUE(windows->isWindowOpen("unit-info"));
  // The hussars of the army template's side, from their blueprint.
  EXPECT_EQ(textOf("unit-info", "titleLabel"), french->sideSpec()->displayName() + " Hussar Regiment");
  picture("edit-army-unit-info");
  windows->closeWindow("unit-info");
  windows->closeWindow("edit-army");
  frame();

  // Listed with its points; editing it again shows the saved choice.
  windows->closeWindow("armies-list");
  frame();
  open("armies-list");
  EXPECT_EQ(column("armyNameText"), std::vector<std::string>{name});
  EXPECT_EQ(column("armyPointsText"), std::vector<std::string>{"32/40"});
  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(0));
  ASSERT_TRUE(windows->isWindowOpen("edit-army"));
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "32 / 40");
  EXPECT_EQ(statusCaptions(),
            (std::vector<std::string>{"Selected", "Selected", "Add", "Add", "Selected", "Add"}));
  tapControl("edit-army", "backButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("edit-army"));

  // Played against the computer: its army chosen, the scenario choice opens.
  tapNode(buttons("armies-list", "mainScrollView", "useArmyButton").at(0));
  ASSERT_TRUE(windows->isWindowOpen("choose-ai-army"));
  tapNode(buttons("choose-ai-army", "mainScrollView", "selectArmyButton").at(0));
  EXPECT_TRUE(windows->isWindowOpen("choose-army-builder-scenario"));
  windows->closeWindow("choose-army-builder-scenario");
  windows->closeWindow("choose-ai-army");
  frame();

  // Deleted.
  tapNode(buttons("armies-list", "mainScrollView", "deleteArmyButton").at(0));
  tapControl("armies-list", "confirmDeleteButton");
  frame();
  EXPECT_FALSE(armyExists(name));
}

// The corps' list is framed block by block: the headquarters (the template's first group) in the
// primary border, the first division, its cavalry and the supply train each in a secondary one; the
// cavalry's two alternatives are ruled off from each other by one secondary line. A frame runs from
// 0.7 rows above its title to 0.2 rows below its last unit's row, across the list's width.
TEST_F(ArmyWindowsTest, EachBlockOfSlotsIsFramedAndAlternativesAreRuledOff)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  testsupport::LogLines log;
  open("edit-army");
  auto* editor = dynamic_cast<wincontrollers::EditArmyController*>(windows->findController("edit-army"));
  ASSERT_NE(editor, nullptr);
  // Nothing is framed before an army is shown.
  EXPECT_TRUE(editorFrames("armyBorder").empty());
  EXPECT_TRUE(editorFrames("armyBorderSecondary").empty());
  EXPECT_TRUE(editorLines("armyHorizontalLineSecondary").empty());
  editor->startNewArmy(*french, 40);
  frame();

  const std::vector<engine::ui::Text*> titles = editorControls<engine::ui::Text>("groupTitleText");
  const std::vector<engine::ui::Text*> rows = editorControls<engine::ui::Text>("unitNameText");
  ASSERT_EQ(titles.size(), 4u);
  ASSERT_EQ(rows.size(), 6u);
  const float h = titles[0]->readContentExtent().height;
  ASSERT_GT(h, 0.0f);
  const auto top = [&](std::size_t title) { return std::rint(titles[title]->readPositionY() + 0.7f * h); };
  const auto bottom = [&](std::size_t row) { return std::rint(rows[row]->readPositionY() - 0.2f * h); };
  auto* view = dynamic_cast<engine::ui::ScrollView*>(control_("edit-army", "mainScrollView"));
  ASSERT_NE(view, nullptr);
  const float width = view->readContentExtent().width;

  // Headquarters: its general. First division: the line brigade and the grenadiers under one title.
  // Divisional cavalry: the hussars or the horse battery. Supply train: its wagon.
  EXPECT_EQ(editorFrames("armyBorder"), (std::vector<Framed>{{top(0), bottom(0), width}}));
  EXPECT_EQ(editorFrames("armyBorderSecondary"),
            (std::vector<Framed>{
                {top(1), bottom(2), width}, {top(2), bottom(4), width}, {top(3), bottom(5), width}}));
  const std::vector<std::pair<engine::Vector2F, float>> lines = editorLines("armyHorizontalLineSecondary");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first.x, 0.0f);
  EXPECT_EQ(lines[0].first.y, bottom(3)) << "between the hussars and the horse battery";
  EXPECT_EQ(lines[0].second, width);
  EXPECT_TRUE(editorLines("armyHorizontalLine").empty()) << "the first group has no alternatives";
  EXPECT_EQ(gameWarnings(log), std::vector<std::string>{});
  picture("edit-army-frames");
}

// What a control of the edit-army list covers, bottom and top in the list: a text its drawn lines
// (placed in its box as its vertical alignment says), anything else its box.
std::pair<float, float> editorSpan(engine::ui::Widget* control)
{
  const float height = control->readContentExtent().height;
  const float bottom = control->readPositionY() - control->readAnchor().y * height;
  auto* text = dynamic_cast<engine::ui::Text*>(control);
  if (text == nullptr || text->readLabel() == nullptr || text->wrapArea().height <= 0.0f)
    return {bottom, bottom + height};
  const float lines = text->readLabel()->readTextHeight();
  switch (text->readLabel()->readVerticalAlignment())
  {
  case engine::TextVAlignment::Top:
    return {bottom + height - lines, bottom + height};
  case engine::TextVAlignment::Centre:
    return {bottom + (height - lines) / 2.0f, bottom + (height + lines) / 2.0f};
  default:
    return {bottom, bottom + lines};
  }
}

// Group titles and unit rows each keep a band of their own, and the frames' lines run between them,
// never through a title or a row.
TEST_F(ArmyWindowsTest, TitlesRowsAndFrameLinesOfTheArmyListDoNotOverlap)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  open("edit-army");
  auto* editor = dynamic_cast<wincontrollers::EditArmyController*>(windows->findController("edit-army"));
  ASSERT_NE(editor, nullptr);
  editor->startNewArmy(*french, 40);
  frame();

  std::vector<std::pair<float, float>> bands;
  for (engine::ui::Text* title : editorControls<engine::ui::Text>("groupTitleText"))
    bands.push_back(editorSpan(title));
  const std::vector<engine::ui::Text*> names = editorControls<engine::ui::Text>("unitNameText");
  ASSERT_EQ(names.size(), 6u);
  for (const char* control : {"unitNameText", "unitCountText", "unitCostText", "unitStatusButton",
                              "unitInfoButton", "unitQualityIcon"})
  {
    const std::vector<engine::ui::Widget*> parts = editorControls<engine::ui::Widget>(control);
    for (std::size_t row = 0; row < parts.size(); ++row)
    {
      if (!parts[row]->readVisibility())
        continue;
      // Each part joins the band of the unit name on its line.
      const auto span = editorSpan(parts[row]);
      const auto name = std::find_if(names.begin(), names.end(),
                                     [&](engine::ui::Text* text)
                                     { return text->readPositionY() == parts[row]->readPositionY(); });
      ASSERT_NE(name, names.end()) << control << " " << row;
      bands.push_back(span);
    }
  }
  // Merge the parts of one row (bands that share their line), then no two bands may overlap.
  std::sort(bands.begin(), bands.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::pair<float, float>> merged;
  for (const auto& band : bands)
  {
    if (!merged.empty() && band.second > merged.back().first &&
        std::abs(band.second - merged.back().second) < 12.0f)
      merged.back().first = std::min(merged.back().first, band.first);
    else
      merged.push_back(band);
  }
  ASSERT_EQ(merged.size(), 10u) << "four titles and six rows";
  for (std::size_t k = 1; k < merged.size(); ++k)
    EXPECT_LE(merged[k].second, merged[k - 1].first) << "band " << k << " reaches into the one above it";
  // Every frame's top and bottom edge lies outside every band.
  for (const char* base : {"armyBorder", "armyBorderSecondary"})
    for (const Framed& framed : editorFrames(base))
      for (const auto& band : merged)
        for (const float edge : {framed.top, framed.bottom})
          EXPECT_FALSE(edge > band.first + 0.5f && edge < band.second - 0.5f)
              << base << " edge " << edge << " crosses the band " << band.first << ".." << band.second;
  picture("edit-army-bands");
}

TEST_F(ArmyWindowsTest, ADamagedArmyFileIsRefusedForEditingAndLeftAsItIs)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice army(*french, "broken", 60);
  ASSERT_TRUE(army.save());
  open("armies-list");
  // Damaged after the list was read: the edit button is still there.
  const std::string damaged = "{\"spec\": \"napoleonic/french-corps\", \"state\": [";
  writeArmyFile("broken", damaged);

  testsupport::LogLines log;
  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(0));
  frame();
  EXPECT_FALSE(windows->isWindowOpen("edit-army"));
  EXPECT_TRUE(windows->isWindowOpen("armies-list"));
  const std::vector<std::string> warnings = gameWarnings(log);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "ArmiesList: army 'broken' cannot be edited");
  EXPECT_EQ(testsupport::readFile(armyFile("broken")), damaged);
}

// What the list shows and what its Delete does agree with the files: an army file nested too deep is set
// aside as the list reads it, and its row says so, with no Delete where nothing is left to remove, and
// the player is told where it went; a file that cannot be read but stays is deleted from disk; and a
// deletion that fails is said, not passed off as done.
TEST_F(ArmyWindowsTest, TheListAndItsDeleteAgreeWithTheFilesOfArmiesThatCannotBeRead)
{
  writeArmyFile("deep",
                R"({"spec": "napoleonic/french-corps", "state": )" + testsupport::nestedArrays(300000) + "}");
  writeArmyFile("notes", "not an army");
  // A folder where an army file should be: listed, unreadable, and no removal takes it away.
  testsupport::writeFile(armyFile("stuck") + "/inside.txt", "held");

  open("armies-list");
  EXPECT_EQ(column("armyNameText"), (std::vector<std::string>{"deep", "notes", "stuck"}));
  EXPECT_EQ(column("armyEraText"),
            (std::vector<std::string>{"Set aside", "Cannot be read", "Cannot be read"}));
  EXPECT_FALSE(armyExists("deep"));
  EXPECT_TRUE(std::filesystem::exists(armyFile("deep") + ".damaged"));
  std::vector<engine::ui::Button*> deletes = buttons("armies-list", "mainScrollView", "deleteArmyButton");
  ASSERT_EQ(deletes.size(), 3u);
  EXPECT_FALSE(deletes[0]->readEnabled());
  EXPECT_TRUE(deletes[1]->readEnabled());
  EXPECT_TRUE(deletes[2]->readEnabled());

  frame();
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowTitle"), "Army set aside");
  EXPECT_EQ(textOf("message", "windowText"), "Army deep cannot be read: 'deep.json' nests deeper than 256 "
                                             "levels. The file was set aside as deep.json.damaged.");
  picture("armies-list-set-aside");
  tapControl("message", "okButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("message"));

  // Pressed anyway, the set-aside row's Delete asks nothing.
  tapNode(buttons("armies-list", "mainScrollView", "deleteArmyButton").at(0));
  EXPECT_FALSE(isShown("armies-list", "confirmDeletePanel"));

  // The unreadable file that stayed is deleted from disk; the list is built again from the disk.
  tapNode(buttons("armies-list", "mainScrollView", "deleteArmyButton").at(1));
  EXPECT_EQ(textOf("armies-list", "confirmDeleteText"), "Delete 'notes'?");
  tapControl("armies-list", "confirmDeleteButton");
  frame();
  EXPECT_FALSE(armyExists("notes"));
  ASSERT_TRUE(windows->isWindowOpen("armies-list"));
  EXPECT_EQ(column("armyNameText"), (std::vector<std::string>{"stuck"}));
  EXPECT_TRUE(std::filesystem::exists(armyFile("deep") + ".damaged")) << "the kept file stays";

  // A removal that fails leaves the row, and the player is told.
  testsupport::LogLines log;
  tapNode(buttons("armies-list", "mainScrollView", "deleteArmyButton").at(0));
  tapControl("armies-list", "confirmDeleteButton");
  frame();
  EXPECT_TRUE(armyExists("stuck"));
  EXPECT_EQ(column("armyNameText"), (std::vector<std::string>{"stuck"}));
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowTitle"), "Not deleted");
  EXPECT_EQ(textOf("message", "windowText"), "Army stuck could not be deleted.");
  EXPECT_EQ(gameWarnings(log).back(), "ArmiesList: the army 'stuck' could not be deleted");
}

TEST_F(ArmyWindowsTest, AnArmyOverItsLimitIsShownButNotSavedUntilWithinIt)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice army(*french, "greedy", 60);
  ASSERT_TRUE(army.toggle(2)); // the grenadiers
  ASSERT_TRUE(army.toggle(3)); // the hussars: 43 points
  ASSERT_TRUE(army.save());
  std::string text = testsupport::readFile(armyFile("greedy"));
  const std::size_t at = text.find("\"maxPointsSize\": 60");
  ASSERT_NE(at, std::string::npos) << text;
  // The limit lowered in the file, outside the game.
  text.replace(at, 19, "\"maxPointsSize\": 25");
  writeArmyFile("greedy", text);

  testsupport::LogLines log;
  open("armies-list");
  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(0));
  ASSERT_TRUE(windows->isWindowOpen("edit-army"));
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "43 / 25");
  EXPECT_EQ(textOf("edit-army", "messageText"), "Over the points limit: drop units to save this army");
  EXPECT_EQ(gameWarnings(log).back(), "EditArmy: army 'greedy' uses 43 points, over its limit of 25");
  picture("edit-army-over-limit");

  std::vector<engine::ui::Button*> status = editorControls<engine::ui::Button>("unitStatusButton");
  ASSERT_EQ(status.size(), 6u);
  // Dropping the hussars leaves 34, still over: shown, not saved.
  tapNode(status[3]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "34 / 25");
  EXPECT_EQ(textOf("edit-army", "messageText"), "Over the points limit: drop units to save this army");
  EXPECT_EQ(testsupport::readFile(armyFile("greedy")), text);
  // Taking the supply train would raise it: refused.
  tapNode(status[5]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "34 / 25");
  EXPECT_EQ(textOf("edit-army", "messageText"), "Over the points limit: not taken");
  EXPECT_EQ(testsupport::readFile(armyFile("greedy")), text);
  // Dropping the grenadiers brings it to 22, within the limit: now it is saved.
  tapNode(status[2]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "22 / 25");
  EXPECT_EQ(textOf("edit-army", "messageText"), "");
  std::unique_ptr<armies::ArmySpecChoice> reread = armies::ArmySpecChoice::load("greedy", specs());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->totalCost(), 22);
  EXPECT_EQ(reread->maxPointsSize(), 25);
}

// The hand-edited army of a player: a points limit of -2147483648 and slot values 4294967295, -3 and
// "two" (the grenadiers', the hussars' and the supply train's). The list mends it as it reads it: the
// limit and those slots take their defaults (50, not taken), the file is kept beside as
// hand.json.damaged, and a message says so once, above the list. The list and the editor show the
// same points against the same limit, and the army saves again when a unit is taken.
TEST_F(ArmyWindowsTest, AHandEditedArmyOutOfRangeIsMendedToldOnceAndSavesAgain)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice fresh(*french, "hand", 60);
  ASSERT_EQ(fresh.stateCount(), 6);
  std::string state;
  const char* edited[] = {nullptr, nullptr, "4294967295", "-3", nullptr, "\"two\""};
  for (std::int32_t slot = 0; slot < fresh.stateCount(); ++slot)
  {
    // The slots edited are free in a new army: their default is what the mended army has.
    ASSERT_TRUE(edited[slot] == nullptr || fresh.stateAt(slot) == armies::NotTaken) << slot;
    state += std::string(slot == 0 ? "" : ", ") + R"({"value": )" +
             (edited[slot] != nullptr ? edited[slot] : std::to_string(fresh.stateAt(slot))) + "}";
  }
  const std::string text =
      R"({"spec": "napoleonic/french-corps", "maxPointsSize": -2147483648, "state": [)" + state + "]}";
  writeArmyFile("hand", text);
  const std::string used = std::to_string(fresh.totalCost());

  open("armies-list");
  EXPECT_EQ(column("armyPointsText"), std::vector<std::string>{used + "/50"});
  EXPECT_TRUE(buttons("armies-list", "mainScrollView", "useArmyButton").at(0)->readEnabled());
  EXPECT_EQ(testsupport::readFile(armyFile("hand") + ".damaged"), text);
  frame();
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowText"),
            "Army hand: values out of range (points limit, 3 units) were reset. The damaged file was kept "
            "as hand.json.damaged.");
  picture("armies-list-army-mended");
  tapControl("message", "okButton");
  EXPECT_FALSE(windows->isWindowOpen("message"));

  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(0));
  ASSERT_TRUE(windows->isWindowOpen("edit-army"));
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), used + " / 50");
  EXPECT_EQ(textOf("edit-army", "messageText"), "") << "told once, in the list";
  std::vector<engine::ui::Button*> status = editorControls<engine::ui::Button>("unitStatusButton");
  ASSERT_EQ(status.size(), 6u);
  // The grenadiers (12 points) are taken, and the army is saved with them.
  tapNode(status[2]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), std::to_string(fresh.totalCost() + 12) + " / 50");
  EXPECT_EQ(textOf("edit-army", "messageText"), "");
  std::unique_ptr<armies::ArmySpecChoice> reread = armies::ArmySpecChoice::load("hand", specs());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->totalCost(), fresh.totalCost() + 12);
  EXPECT_EQ(reread->maxPointsSize(), 50);
  EXPECT_FALSE(std::filesystem::exists(armyFile("hand") + ".damaged-1"));
}

// The list shows each army as its file holds it after every edit: the French corps at 22 of 60 points,
// edited from the list with the grenadiers (12 points) added, is listed at 34 while the editor is open
// over the list and after its Back; the grenadiers dropped again, at 22.
TEST_F(ArmyWindowsTest, AnEditedArmyIsListedWithThePointsItsFileHolds)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice other(*french, "another", 60);
  ASSERT_TRUE(other.save());
  armies::ArmySpecChoice army(*french, "corps", 60);
  ASSERT_EQ(army.totalCost(), 22);
  ASSERT_TRUE(army.save());
  testsupport::LogLines log;
  open("armies-list");
  ASSERT_EQ(column("armyNameText"), (std::vector<std::string>{"another", "corps"}));
  EXPECT_EQ(column("armyPointsText"), (std::vector<std::string>{"22/60", "22/60"}));

  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(1));
  ASSERT_TRUE(windows->isWindowOpen("edit-army"));
  std::vector<engine::ui::Button*> status = editorControls<engine::ui::Button>("unitStatusButton");
  ASSERT_EQ(status.size(), 6u);
  tapNode(status[2]);
  EXPECT_EQ(textOf("edit-army", "pointsUsedText"), "34 / 60");
  frame();
  EXPECT_EQ(column("armyPointsText"), (std::vector<std::string>{"22/60", "34/60"}));
  tapControl("edit-army", "backButton");
  frame();
  ASSERT_FALSE(windows->isWindowOpen("edit-army"));
  EXPECT_EQ(column("armyPointsText"), (std::vector<std::string>{"22/60", "34/60"}));
  picture("armies-list-after-edit");

  // Edited again, and left at once after the change.
  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(1));
  ASSERT_TRUE(windows->isWindowOpen("edit-army"));
  status = editorControls<engine::ui::Button>("unitStatusButton");
  ASSERT_EQ(status.size(), 6u);
  tapNode(status[2]);
  tapControl("edit-army", "backButton");
  frame();
  EXPECT_EQ(column("armyPointsText"), (std::vector<std::string>{"22/60", "22/60"}));
  EXPECT_EQ(gameWarnings(log), std::vector<std::string>{});
}

// An army file with both of an or-chain's slots taken, each value sound (the hussars and the horse
// battery, one or the other), as no editor writes it: the list mends it as it reads it, keeping the
// hussars, keeps the file aside and says what was done; the editor shows one of the two selected.
TEST_F(ArmyWindowsTest, AnArmyWithBothOfAChoiceTakenIsMendedToTheFirst)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  const std::string text =
      R"({"spec": "napoleonic/french-corps", "maxPointsSize": 60, "state": [{"value": 1}, {"value": 1},)"
      R"( {"value": 0}, {"value": 1}, {"value": 1}, {"value": 0}]})";
  writeArmyFile("both", text);
  open("armies-list");
  EXPECT_EQ(testsupport::readFile(armyFile("both") + ".damaged"), text);
  frame();
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowText"),
            "Army both: only one of Hussar Regiment or Horse Battery may be taken: Hussar Regiment was kept. "
            "The damaged file was kept as both.json.damaged.");
  tapControl("message", "okButton");

  tapNode(buttons("armies-list", "mainScrollView", "editArmyButton").at(0));
  ASSERT_TRUE(windows->isWindowOpen("edit-army"));
  const std::vector<engine::ui::Button*> status = editorControls<engine::ui::Button>("unitStatusButton");
  ASSERT_EQ(status.size(), 6u);
  EXPECT_EQ(status[3]->currentCaption(), "Selected") << "the hussars";
  EXPECT_NE(status[4]->currentCaption(), "Selected") << "the horse battery";
  std::unique_ptr<armies::ArmySpecChoice> reread = armies::ArmySpecChoice::load("both", specs());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->stateAt(3), armies::Taken);
  EXPECT_EQ(reread->stateAt(4), armies::NotTaken);
  EXPECT_FALSE(std::filesystem::exists(armyFile("both") + ".damaged-1"));
}

// Two hand-edited armies, each with a damaged points limit and slot values, are mended as the list reads
// them. Each army's notice is told whole, in the 1024 x 768 window: the message holds one army at a time,
// the next once the player has put the last away, and every line of it, down to the kept file's name,
// stands inside the window's panel. A message longer than the layout's text area makes the window grow.
TEST_F(ArmyWindowsTest, TwoMendedArmiesAreEachToldWhole)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  armies::ArmySpecChoice fresh(*french, "fresh", 60);
  ASSERT_EQ(fresh.stateCount(), 6);
  const std::string state = R"({"value": )" + std::to_string(fresh.stateAt(0)) + R"(}, {"value": )" +
                            std::to_string(fresh.stateAt(1)) + R"(}, {"value": "two"}, {"value": -3})";
  const std::vector<std::string> names = {"core", "hand with a much longer name of its own"};
  std::vector<std::string> expected;
  for (const std::string& name : names)
  {
    writeArmyFile(name,
                  R"({"spec": "napoleonic/french-corps", "maxPointsSize": 0, "state": [)" + state + "]}");
    expected.push_back("Army " + name + ": values out of range (points limit, 2 units) were reset. The " +
                       "damaged file was kept as " + name + ".json.damaged.");
  }

  open("armies-list");
  std::vector<std::string> told;
  for (std::size_t shown = 0; shown < names.size(); ++shown)
  {
    SCOPED_TRACE(shown);
    frame();
    ASSERT_TRUE(windows->isWindowOpen("message"));
    EXPECT_EQ(textOf("message", "windowTitle"), "Army mended");
    told.push_back(textOf("message", "windowText"));
    wincontrollerstest::expectMessageShownWhole(
        dynamic_cast<engine::ui::Text*>(control("message", "windowText")), control("message", "windowTitle"),
        control("message", "okButton"), control("message", "windowPanel"), kWidth, kHeight);
    picture("armies-list-mended-" + std::to_string(shown + 1));
    tapControl("message", "okButton");
  }
  frame();
  EXPECT_FALSE(windows->isWindowOpen("message")) << "each army told once";
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, expected);

  // A message three notices long, taller than the layout made its text: the window grows to it.
  windows->showWindow("message");
  const std::string longest = expected.back() + "\n" + expected.front() + "\n" + expected.back();
  windows->setControlText("message", "windowText", longest);
  frame();
  auto* text = dynamic_cast<engine::ui::Text*>(control("message", "windowText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->currentText(), longest);
  wincontrollerstest::expectMessageShownWhole(text, control("message", "windowTitle"),
                                              control("message", "okButton"),
                                              control("message", "windowPanel"), kWidth, kHeight);
  picture("message-grown");
  // A short message after it takes the window back to its laid-out size.
  windows->setControlText("message", "windowText", "Short.");
  frame();
  EXPECT_FLOAT_EQ(text->readContentExtent().height, 100.0f);
  EXPECT_FLOAT_EQ(control("message", "windowPanel")->readContentExtent().height, 280.0f);
  wincontrollerstest::expectMessageShownWhole(text, control("message", "windowTitle"),
                                              control("message", "okButton"),
                                              control("message", "windowPanel"), kWidth, kHeight);
}

// A message taller than the window's shown area keeps the panel inside the window and scrolls in its
// view: it opens at its first line with the view's bar in sight, a wheel notch moves it three lines, the
// wheel and a drag bring its last word into the view, and a short message after it needs no bar.
TEST_F(ArmyWindowsTest, AMessageTallerThanTheWindowScrollsToItsLastWord)
{
  std::string longest;
  for (int line = 1; line <= 60; ++line)
  {
    longest += "Line " + std::to_string(line) + " of the notice.\n";
  }
  longest += "The last word.";
  windows->showWindow("message");
  windows->setControlText("message", "windowText", longest);
  frame();
  auto* text = dynamic_cast<engine::ui::Text*>(control("message", "windowText"));
  auto* view = dynamic_cast<engine::ui::ScrollView*>(control("message", "windowTextScroll"));
  engine::Node* panel = control("message", "windowPanel");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(text->currentText(), longest);
  const wincontrollerstest::SceneBox viewBox = wincontrollerstest::sceneBoxOf(*view);
  const wincontrollerstest::SceneBox panelBox = wincontrollerstest::sceneBoxOf(*panel);
  wincontrollerstest::expectInside(viewBox, panelBox, "the view");
  wincontrollerstest::expectInside(panelBox, {0.0f, 0.0f, kWidth, kHeight}, "the panel");
  wincontrollerstest::expectInside(wincontrollerstest::sceneBoxOf(*control("message", "okButton")), panelBox,
                                   "the button");
  EXPECT_GT(viewBox.top - viewBox.bottom, 400.0f) << "the view takes the window's height";
  // Every line laid out, in a text taller than its view.
  engine::Label* label = text->readLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->readLineCount(), 61);
  EXPECT_GT(label->readTextHeight(), viewBox.top - viewBox.bottom + 200.0f);
  const auto textTop = [&] { return wincontrollerstest::sceneBoxOf(*text).top; };
  const auto textBottom = [&] { return wincontrollerstest::sceneBoxOf(*text).bottom; };
  EXPECT_NEAR(textTop(), viewBox.top, 0.5f) << "it opens at its first line";
  ASSERT_NE(view->verticalBar(), nullptr);
  EXPECT_TRUE(view->verticalBar()->readVisibility()) << "the bar shows there is more below";
  EXPECT_GT(view->verticalBar()->drawnOpacity(), 100);
  picture("message-taller-than-the-window");

  // The wheel over the window, as the input handler hands it on (notches, and 4 points a notch).
  const engine::Vector2F middle((viewBox.left + viewBox.right) / 2.0f, (viewBox.bottom + viewBox.top) / 2.0f);
  const float line = label->readTextHeight() / 61.0f;
  EXPECT_TRUE(windows->handleWheel(middle, 1.0f, engine::Vector2F(0.0f, 4.0f)));
  frame();
  EXPECT_NEAR(textTop() - viewBox.top, 3.0f * line, 1.5f) << "a notch moves three lines";
  int taken = 0;
  for (int notch = 0; notch < 40; ++notch)
  {
    taken += windows->handleWheel(middle, 1.0f, engine::Vector2F(0.0f, 4.0f)) ? 1 : 0;
  }
  EXPECT_EQ(taken, 40) << "the message takes the wheel, at its end too";
  frame();
  EXPECT_NEAR(textBottom(), viewBox.bottom, 0.5f) << "the last line shows";
  const std::size_t last = label->readUtf32Text().size() - 1;
  ASSERT_LT(last, label->readLetterRecords().size());
  EXPECT_TRUE(label->readLetterRecords()[last].drawn);
  picture("message-scrolled-to-its-end");

  // A drag: the finger going down brings the first lines back.
  const float before = textTop();
  frame();
  frame();
  platform::uikit::pushScriptedTouch({1, middle.x, kHeight - middle.y, platform::uikit::TouchPhase::Began});
  frame();
  for (int step = 1; step <= 5; ++step)
  {
    platform::uikit::pushScriptedTouch(
        {1, middle.x, kHeight - (middle.y - 20.0f * step), platform::uikit::TouchPhase::Moved});
    frame();
  }
  platform::uikit::pushScriptedTouch(
      {1, middle.x, kHeight - (middle.y - 100.0f), platform::uikit::TouchPhase::Ended});
  frame();
  EXPECT_LT(textTop(), before - 50.0f) << "the drag moved the message";
  EXPECT_TRUE(windows->isWindowOpen("message")) << "a drag is no click";

  // A short message after it: the laid-out window, nothing to scroll and no bar.
  windows->setControlText("message", "windowText", "Short.");
  frame();
  EXPECT_FLOAT_EQ(view->readContentExtent().height, 100.0f);
  EXPECT_FLOAT_EQ(panel->readContentExtent().height, 280.0f);
  EXPECT_FALSE(view->verticalBar()->readVisibility());
  windows->handleWheel(middle, 1.0f, engine::Vector2F(0.0f, 4.0f));
  frame();
  EXPECT_NEAR(textTop(), wincontrollerstest::sceneBoxOf(*view).top, 0.5f);
  wincontrollerstest::expectMessageShownWhole(text, control("message", "windowTitle"),
                                              control("message", "okButton"), panel, kWidth, kHeight);
}

// A list longer than its view moves three of its rows a wheel notch, not the few points a scroll by
// distance gives, and shows its bar while there is more.
TEST_F(ArmyWindowsTest, AWheelNotchMovesTheArmiesListThreeRows)
{
  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  for (int army = 10; army < 30; ++army)
  {
    armies::ArmySpecChoice choice(*french, "army-" + std::to_string(army), 5000);
    ASSERT_TRUE(choice.save());
  }
  open("armies-list");
  auto* view = dynamic_cast<engine::ui::ScrollView*>(control("armies-list", "mainScrollView"));
  ASSERT_NE(view, nullptr);
  std::vector<float> rows;
  for (engine::Node* child : view->contentArea()->readChildren())
  {
    if (child->readName() == "armyNameText")
    {
      rows.push_back(child->readPositionY());
    }
  }
  ASSERT_EQ(rows.size(), 20u);
  std::sort(rows.begin(), rows.end(), std::greater<>());
  const float row = rows[0] - rows[1];
  ASSERT_GT(row, 10.0f);
  ASSERT_GT(view->contentAreaSize().height, view->readContentExtent().height + 3.0f * row);
  ASSERT_NE(view->verticalBar(), nullptr);
  EXPECT_TRUE(view->verticalBar()->readVisibility()) << "the bar shows there is more";

  const float top = view->contentAreaPosition().y;
  const engine::Vector2F middle = view->mapLocalToWorld(
      engine::Vector2F(view->readContentExtent().width / 2.0f, view->readContentExtent().height / 2.0f));
  // As the input handler hands the wheel on: notches toward the player, and 4 points a notch.
  EXPECT_TRUE(windows->handleWheel(middle, 1.0f, engine::Vector2F(0.0f, 4.0f)));
  frame();
  EXPECT_NEAR(view->contentAreaPosition().y - top, 3.0f * row, 0.5f) << "a notch moves three rows";
  picture("armies-list-a-notch");
  EXPECT_TRUE(windows->handleWheel(middle, -1.0f, engine::Vector2F(0.0f, -4.0f)));
  EXPECT_NEAR(view->contentAreaPosition().y, top, 0.5f);
}

// A unit's information opened from the army editor, its help longer than the card shows: a wheel notch
// moves the card three lines of the help, and the bar shows there is more.
TEST_F(ArmyWindowsTest, AWheelNotchMovesALongUnitInformationThreeLines)
{
  std::string help;
  for (int line = 1; line <= 40; ++line)
  {
    help += "Hussars scout ahead and harry the enemy's flanks, note " + std::to_string(line) + ".\\n";
  }
  testsupport::TempFolder own{"unit-information"};
  own.writeFile("data/documentation/blueprinthelp.json",
                R"({"fr-hussars": {"helpText": ")" + help + R"("}})");
  std::vector<std::string> folders = searchFolders();
  folders.insert(folders.begin(), own.path(""));
  engine::FileUtils::shared()->assignSearchDirectories(folders);

  const armies::ArmySpec* french = specs().getSpec("napoleonic/french-corps");
  ASSERT_NE(french, nullptr);
  open("edit-army");
  auto* editor = dynamic_cast<wincontrollers::EditArmyController*>(windows->findController("edit-army"));
  ASSERT_NE(editor, nullptr);
  editor->startNewArmy(*french, 40);
  frame();
  tapNode(editorControls<engine::ui::Button>("unitInfoButton").at(3));
  ASSERT_TRUE(windows->isWindowOpen("unit-info"));
  auto* view = dynamic_cast<engine::ui::ScrollView*>(control("unit-info", "mainScrollView"));
  auto* label = dynamic_cast<engine::ui::Text*>(control("unit-info", "mainHelpLabel"));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->readLabel(), nullptr);
  const float line = label->readLabel()->readLineHeight();
  ASSERT_GT(line, 8.0f);
  ASSERT_GT(view->contentAreaSize().height, view->readContentExtent().height + 3.0f * line)
      << "the help is longer than the card";
  ASSERT_NE(view->verticalBar(), nullptr);
  EXPECT_TRUE(view->verticalBar()->readVisibility()) << "the bar shows there is more";

  const float top = view->contentAreaPosition().y;
  const engine::Vector2F middle = view->mapLocalToWorld(
      engine::Vector2F(view->readContentExtent().width / 2.0f, view->readContentExtent().height / 2.0f));
  EXPECT_TRUE(windows->handleWheel(middle, 1.0f, engine::Vector2F(0.0f, 4.0f)));
  frame();
  EXPECT_NEAR(view->contentAreaPosition().y - top, 3.0f * line, 0.5f) << "a notch moves three lines";
  picture("unit-info-a-notch");
  windows->closeWindow("unit-info");
  windows->closeWindow("edit-army");
  frame();
  engine::FileUtils::shared()->assignSearchDirectories(searchFolders());
}

} // namespace
