// A saved game the program refuses, as a player meets it: a slot whose hussars stand far off the map
// (at (-500, 900)), or just beside its hexes, loaded from the battle menu of the running ridge battle and
// from the start menu, and an autosave so resumed. The
// refusal is said on screen; after its OK the running battle is there again and plays on (the hussars
// ride forward), and from the start menu Resume brings back the battle left. The sound autosave is never
// set aside. Driven through the window system's own events on a display of its own, each click once the
// window shows what it clicks. Needs Xvfb, xdotool and ImageMagick's import, and a display.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"
#include "tests/support/DamagedLinkSaves.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace refusedload
{

using namespace apptests;
using namespace apptests::driving;

// Window points (1024 x 768, drawn one to one): the battle's top-bar Menu and the menu's Load game; the
// start menu's Load game and Resume; the load window's first slot and its Cancel; the message's OK.
constexpr const char* kTopBarMenu = "928,24";
constexpr const char* kMenuLoad = "512,364";
constexpr const char* kStartMenuLoad = "362,388";
constexpr const char* kResume = "362,208";
constexpr const char* kSlot1 = "262,208";
constexpr const char* kLoadCancel = "512,628";
constexpr const char* kMessageOk = "512,474";

// The saved game's text with the entity's position set to (x, y); empty when it does not read.
std::string withPositionOf(const std::string& save, unsigned id, double x, double y)
{
  rapidjson::Document document;
  document.Parse(save.c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray())
    return {};
  auto& entities = document["entities"];
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
    if (entities[i].IsUint() && entities[i].GetUint() == id && entities[i + 1].IsObject() &&
        entities[i + 1].HasMember("pos") && entities[i + 1]["pos"].IsArray() &&
        entities[i + 1]["pos"].Size() >= 2)
    {
      entities[i + 1]["pos"][0].SetDouble(x);
      entities[i + 1]["pos"][1].SetDouble(y);
    }
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  document.Accept(writer);
  return text.GetString();
}

// What the window shows (1024 x 768, drawn one to one): the load window, by its Cancel, which no other
// window has there; the message, by its OK; the start menu without the load window over it.
bool loadWindowShown(const Picture& shown)
{
  return isButtonBlue(shown.at(512, 628));
}
bool messageShown(const Picture& shown)
{
  return isButtonBlue(shown.at(512, 474)) && !loadWindowShown(shown);
}
bool startMenuAlone(const Picture& shown)
{
  return isButtonBlue(shown.at(362, 268)) && !loadWindowShown(shown);
}

class RefusedLoad : public WindowSystemTest
{
protected:
  std::filesystem::path saves() const { return libraryIn(home) / "savedgames"; }

  // The ridge as the program saves it once its objectives are closed (the autosave written as its window
  // closes), and that save with the hussars moved far off the map as the first local slot: the home then
  // holds a sound autosave and a slot the program refuses.
  void makeRefusedSlot(const std::string& name, double x = -500.0, double y = 900.0)
  {
    ASSERT_NO_FATAL_FAILURE(makeSoundAutosave(name));
    const std::string sound = readText(autosave().string());
    const std::string refused = withPositionOf(sound, kHussarsEntity, x, y);
    ASSERT_NE(refused, sound);
    std::ofstream(saves() / "save_local_1.json") << refused;
  }

  // The ridge as the program saves it once its objectives are closed: the autosave written as its window
  // closes.
  void makeSoundAutosave(const std::string& name)
  {
    {
      RunningProgram program(home, kRidge + "--die 12345", logOf(name));
      ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
      ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, Placement::inWindow(1024, 768)));
      ASSERT_TRUE(program.close());
      ASSERT_EQ(program.exitStatus, 0) << readText(logOf(name));
    }
    ASSERT_FALSE(readText(autosave().string()).empty()) << readText(logOf(name));
  }

  // The words of the refusal's message in the picture "<name>-refused", read from its panel alone: over
  // the dimmed window below it the recogniser takes the page for that one.
  void readRefusal(const std::string& name, std::string& words)
  {
    const std::string panel = pictureOf(name + "-refused-message");
    ASSERT_EQ(runTool("convert '" + pictureOf(name + "-refused") + "' -crop 480x280+272+244 +repage '" +
                      panel + "'"),
              0);
    words = recognisedText(panel);
  }

  // In the load window shown: the first slot, and the refusal it brings said in the message, closed by
  // its OK; the load window shows again, and its Cancel closes it.
  void loadTheRefusedSlot(RunningProgram& program, const std::string& name, bool inBattle,
                          const std::string& where = "(-500, 900)")
  {
    refuseTheFirstSlot(program, name, inBattle, "Saved game: unit 11 stands off the map at " + where, 1,
                       {"stands off the map."});
  }

  // The same for a refusal the log says for the times-th time in the words given, and the message in the
  // words given (each found apart, as the message may wrap between them).
  void refuseTheFirstSlot(RunningProgram& program, const std::string& name, bool inBattle,
                          const std::string& logged, int times, const std::vector<std::string>& said)
  {
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-load-window", "the load window", loadWindowShown, picture));
    ASSERT_TRUE(isButtonBlue(picture.at(262, 190)))
        << "the first slot holds a game: " << pictureOf(name + "-load-window");
    program.click(kSlot1);
    ASSERT_TRUE(program.waitForLog(logged, times)) << tailOfLog(name);
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-refused", "the message's OK", messageShown, picture));
    if (haveTextRecogniser())
    {
      std::string words;
      ASSERT_NO_FATAL_FAILURE(readRefusal(name, words));
      EXPECT_NE(words.find("Cannot load"), std::string::npos) << words;
      for (const std::string& word : said)
        EXPECT_NE(words.find(word), std::string::npos) << words;
      EXPECT_EQ(words.find("Your battle goes on.") != std::string::npos, inBattle) << words;
    }
    program.click(kMessageOk);
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-load-window-again", "the load window again", loadWindowShown, picture));
    program.click(kLoadCancel);
  }

  // Nothing sound was set aside, and the only failed load is the refused slot's.
  void expectNothingSetAside(const std::string& name)
  {
    const std::string log = readText(logOf(name));
    EXPECT_FALSE(std::filesystem::exists(saves() / "autosave.json.damaged")) << log;
    EXPECT_EQ(log.find("Kept the damaged saved game"), std::string::npos) << log;
    EXPECT_EQ(countInLog(logOf(name), "Saved game load failed"), 1) << log;
  }

  // The ridge's battle started from the command line, its objectives closed, Menu > Load game and the
  // refused first slot loaded, said and cancelled; the running battle is there again, greeting with its
  // objectives as a loaded battle does, and plays on: the hussars ride forward and are saved there.
  void refuseTheSlotInTheBattleAndPlayOn(const std::string& name, const std::string& where)
  {
    RunningProgram program(home, kRidge + "--die 12345", logOf(name));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
    const Placement at = Placement::inWindow(1024, 768);
    ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, at));
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-battle", "the top bar's Menu", buttonShown(at, kTopBarMenu), picture));
    program.click(kTopBarMenu);
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-menu", "the menu's Load game", buttonShown(at, kMenuLoad), picture));
    program.click(kMenuLoad);
    ASSERT_NO_FATAL_FAILURE(loadTheRefusedSlot(program, name, true, where));
    ASSERT_TRUE(program.waitForLog("Load: back to the game that was running")) << tailOfLog(name);

    ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name + "-back", at));
    const MapOnScreen map = mapShown(program, name + "-back", picture);
    ASSERT_TRUE(map.found) << "the battle's map with the French units' marks is not in "
                           << pictureOf(name + "-back") << "\n"
                           << tailOfLog(name);
    ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kHussarsStart, kHussarsForward));
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
    expectSavedOn(kHussarsEntity, kHussarsForward, "the hussars are", name);
    expectNothingSetAside(name);
  }
};

TEST_F(RefusedLoad, ARefusedSlotLoadedInABattleGivesTheBattleBackAndItPlaysOn)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ASSERT_NO_FATAL_FAILURE(makeRefusedSlot("refused-in-battle-saved"));
  ASSERT_NO_FATAL_FAILURE(refuseTheSlotInTheBattleAndPlayOn("refused-in-battle", "(-500, 900)"));
}

// The hussars half a hex west of the ridge's row 3, whose first hex starts half a hex west of the even
// rows': inside the map's bounding box and on none of its hexes, where they would be drawn nowhere and
// could never be selected again. The slot is refused as one far off the map is, said, and left as it was;
// the running battle comes back and plays on.
TEST_F(RefusedLoad, ASlotWithAUnitBesideTheMapsHexesIsRefusedAndTheBattleGoesOn)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ASSERT_NO_FATAL_FAILURE(makeRefusedSlot("beside-the-hexes-saved", -1.5, 3.0));
  const std::string slot = readText((saves() / "save_local_1.json").string());

  ASSERT_NO_FATAL_FAILURE(refuseTheSlotInTheBattleAndPlayOn("beside-the-hexes", "(-1.5, 3)"));
  EXPECT_EQ(readText((saves() / "save_local_1.json").string()), slot) << "the refused slot is left as it was";
}

// The autosave with the hussars a hex width east of the ridge's row 2, on no hex of it: Resume, offered
// for a file that reads, is refused with the reason said and the file's kept name, the autosave is kept
// aside as it was, and the start menu goes on, with no Resume offered that would fail again.
TEST_F(RefusedLoad, AnAutosaveWithAUnitBesideTheMapsHexesIsSaidKeptAsideAndTheStartMenuGoesOn)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ASSERT_NO_FATAL_FAILURE(makeRefusedSlot("autosave-beside-the-hexes-saved"));
  const std::string refused = withPositionOf(readText(autosave().string()), kHussarsEntity, 7.4, 2.0);
  ASSERT_FALSE(refused.empty());
  std::ofstream(autosave()) << refused;

  const std::string name = "autosave-beside-the-hexes";
  RunningProgram program(home, "--die 12345", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-start-menu", "the start menu", startMenuAlone, picture));
  ASSERT_TRUE(isButtonBlue(picture.at(362, 208))) << "Resume is offered: " << pictureOf(name + "-start-menu");
  program.click(kResume);
  ASSERT_TRUE(program.waitForLog("Saved game: unit 11 stands off the map at (7.4, 2)")) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-refused", "the message's OK", messageShown, picture));
  if (haveTextRecogniser())
  {
    std::string words;
    ASSERT_NO_FATAL_FAILURE(readRefusal(name, words));
    EXPECT_NE(words.find("stands off the map."), std::string::npos) << words;
    EXPECT_NE(words.find("autosave.json.damaged"), std::string::npos) << words;
  }
  EXPECT_FALSE(std::filesystem::exists(autosave()));
  EXPECT_EQ(readText(autosave().string() + ".damaged"), refused);
  program.click(kMessageOk);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-after", "the start menu", startMenuAlone, picture));
  EXPECT_FALSE(isButtonBlue(picture.at(362, 208)))
      << "Resume is no longer offered: " << pictureOf(name + "-after");
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
}

TEST_F(RefusedLoad, ARefusedSlotLoadedFromTheStartMenuLeavesResumeBringingBackTheBattle)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ASSERT_NO_FATAL_FAILURE(makeRefusedSlot("refused-at-start-saved"));
  const std::string kept = readText(autosave().string());

  const std::string name = "refused-at-start";
  RunningProgram program(home, "--die 12345", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Placement at = Placement::inWindow(1024, 768);
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-start-menu", "the start menu", startMenuAlone, picture));
  program.click(kStartMenuLoad);
  ASSERT_NO_FATAL_FAILURE(loadTheRefusedSlot(program, name, false));

  // Resume is still offered, and brings back the battle the autosave holds.
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-resume", "the start menu", startMenuAlone, picture));
  ASSERT_TRUE(isButtonBlue(picture.at(362, 208))) << "Resume is offered: " << pictureOf(name + "-resume");
  EXPECT_EQ(readText(autosave().string()), kept) << "the autosave is untouched";
  program.click(kResume);
  ASSERT_TRUE(program.waitForLog("Saved game origin: scenarios/pack-skirmishes/ridge/state.json"))
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name + "-resumed", at));
  const MapOnScreen map = mapShown(program, name + "-resumed", picture);
  ASSERT_TRUE(map.found) << pictureOf(name + "-resumed");
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kHussarsStart, kHussarsForward));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  expectSavedOn(kHussarsEntity, kHussarsForward, "the hussars are", name);
  expectNothingSetAside(name);
}

// Slots of the ridge whose links between units were damaged by hand (a general whose parent does not
// exist, even one then standing off the map, is his own parent or his battalion's, a French general
// joined to a British battalion, a general joined to a battery, two generals in one battalion, a
// battalion whose general does not name it back), each loaded in turn from the start menu's Load game:
// each is refused with its reason said on screen and the unit named in the log, and left as it was. Resume
// then brings back the battle the sound autosave holds, and it plays on.
TEST_F(RefusedLoad, SlotsWithDamagedLinksAreRefusedAtLoadGameAndResumeBringsBackTheBattle)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ASSERT_NO_FATAL_FAILURE(makeSoundAutosave("damaged-links-saved"));
  const std::string sound = readText(autosave().string());

  const std::string name = "damaged-links";
  RunningProgram program(home, "--die 12345", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Placement at = Placement::inWindow(1024, 768);
  Picture picture;
  std::map<std::string, int> said;
  int index = 0;
  for (const testsupport::damagedlinks::Damage& damage : testsupport::damagedlinks::kDamages)
  {
    SCOPED_TRACE(damage.name);
    const std::string step = name + "-" + std::to_string(++index);
    const std::string slot = testsupport::damagedlinks::edited(sound, damage.edit);
    ASSERT_FALSE(slot.empty());
    ASSERT_NE(slot, sound);
    std::ofstream(saves() / "save_local_1.json") << slot;
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, step + "-start-menu", "the start menu", startMenuAlone, picture));
    program.click(kStartMenuLoad);
    const std::string logged = "Saved game: " + std::string(damage.why);
    ASSERT_NO_FATAL_FAILURE(
        refuseTheFirstSlot(program, step, false, logged, ++said[logged], {"joined", "carried"}));
    EXPECT_EQ(readText((saves() / "save_local_1.json").string()), slot)
        << "the refused slot is left as it was";
  }

  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-resume", "the start menu", startMenuAlone, picture));
  ASSERT_TRUE(isButtonBlue(picture.at(362, 208))) << "Resume is offered: " << pictureOf(name + "-resume");
  EXPECT_EQ(readText(autosave().string()), sound) << "the autosave is untouched";
  program.click(kResume);
  ASSERT_TRUE(program.waitForLog("Saved game origin: scenarios/pack-skirmishes/ridge/state.json"))
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name + "-resumed", at));
  const MapOnScreen map = mapShown(program, name + "-resumed", picture);
  ASSERT_TRUE(map.found) << pictureOf(name + "-resumed");
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kHussarsStart, kHussarsForward));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  expectSavedOn(kHussarsEntity, kHussarsForward, "the hussars are", name);
  const std::string log = readText(logOf(name));
  EXPECT_FALSE(std::filesystem::exists(saves() / "autosave.json.damaged")) << log;
  EXPECT_EQ(countInLog(logOf(name), "Saved game load failed"), index) << log;
}

// The autosave with each of those damages: Resume, offered for a file that reads, is refused with the
// reason said and the file's kept name, the autosave is kept aside as it was, and the start menu goes on
// with no Resume offered that would fail again.
TEST_F(RefusedLoad, AnAutosaveWithDamagedLinksIsSaidKeptAsideAndTheStartMenuGoesOn)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ASSERT_NO_FATAL_FAILURE(makeSoundAutosave("autosave-damaged-links-saved"));
  const std::string sound = readText(autosave().string());
  int index = 0;
  for (const testsupport::damagedlinks::Damage& damage : testsupport::damagedlinks::kDamages)
  {
    SCOPED_TRACE(damage.name);
    const std::string refused = testsupport::damagedlinks::edited(sound, damage.edit);
    ASSERT_FALSE(refused.empty());
    std::filesystem::remove(autosave().string() + ".damaged");
    std::ofstream(autosave()) << refused;

    const std::string name = "autosave-damaged-links-" + std::to_string(++index);
    RunningProgram program(home, "--die 12345", logOf(name));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-start-menu", "the start menu", startMenuAlone, picture));
    ASSERT_TRUE(isButtonBlue(picture.at(362, 208)))
        << "Resume is offered: " << pictureOf(name + "-start-menu");
    program.click(kResume);
    ASSERT_TRUE(program.waitForLog("Saved game: " + std::string(damage.why))) << tailOfLog(name);
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-refused", "the message's OK", messageShown, picture));
    if (haveTextRecogniser())
    {
      std::string words;
      ASSERT_NO_FATAL_FAILURE(readRefusal(name, words));
      EXPECT_NE(words.find("joined"), std::string::npos) << words;
      EXPECT_NE(words.find("autosave.json.damaged"), std::string::npos) << words;
    }
    EXPECT_FALSE(std::filesystem::exists(autosave()));
    EXPECT_EQ(readText(autosave().string() + ".damaged"), refused);
    program.click(kMessageOk);
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-after", "the start menu", startMenuAlone, picture));
    EXPECT_FALSE(isButtonBlue(picture.at(362, 208)))
        << "Resume is no longer offered: " << pictureOf(name + "-after");
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  }
}

} // namespace refusedload
} // namespace
