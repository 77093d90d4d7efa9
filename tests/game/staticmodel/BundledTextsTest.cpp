// What the bundled mods tell a player in words agrees with what their data does: a unit's help names
// only weapons and calibres the unit carries, every battle with a last turn names that turn in each
// side's objectives, and no help or instruction tells a desktop player to tap or touch.
#include "game/staticmodel/MessageCatalogue.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path BUNDLE = fs::path(TARVEL_BUNDLE_DIR);

std::string fileText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

rapidjson::Document jsonFile(const fs::path& path)
{
  rapidjson::Document document;
  document.Parse(fileText(path).c_str());
  return document;
}

const rapidjson::Value* member(const rapidjson::Value& value, const char* name)
{
  if (!value.IsObject())
  {
    return nullptr;
  }
  const auto found = value.FindMember(name);
  return found == value.MemberEnd() ? nullptr : &found->value;
}

std::string stringMember(const rapidjson::Value& value, const char* name)
{
  const rapidjson::Value* found = member(value, name);
  return found != nullptr && found->IsString() ? found->GetString() : std::string();
}

std::string lowered(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The data folder of the sample mod and of each era's mod.
std::vector<fs::path> modDataFolders()
{
  std::vector<fs::path> folders{BUNDLE / "data"};
  std::vector<fs::path> eras;
  for (const auto& era : fs::directory_iterator(BUNDLE.parent_path() / "bundle-eras"))
  {
    if (fs::is_directory(era.path() / "data"))
    {
      eras.push_back(era.path() / "data");
    }
  }
  std::sort(eras.begin(), eras.end());
  folders.insert(folders.end(), eras.begin(), eras.end());
  return folders;
}

std::vector<fs::path> filesUnder(const fs::path& folder, const std::string& extension)
{
  std::vector<fs::path> files;
  if (!fs::is_directory(folder))
  {
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder))
  {
    if (entry.is_regular_file() && entry.path().extension() == extension)
    {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// --- Unit help and weapons -------------------------------------------------------------------------

const std::map<std::string, std::string> NUMBER_WORDS = {
    {"one", "1"},     {"two", "2"},      {"three", "3"},     {"four", "4"},    {"five", "5"},
    {"six", "6"},     {"seven", "7"},    {"eight", "8"},     {"nine", "9"},    {"ten", "10"},
    {"twelve", "12"}, {"sixteen", "16"}, {"eighteen", "18"}, {"twenty", "20"}, {"twenty-four", "24"}};

// The calibres a text names, as "<number> <unit>": "Six-pounder guns" and "a 6-pounder" give
// "6 pounder", "75mm" gives "75 mm", "5.5-inch" gives "5.5 inch".
std::set<std::string> calibresIn(const std::string& text)
{
  static const std::regex calibre(R"(\b(\d+(?:\.\d+)?|[a-z]+(?:-four)?)[- ]?(pounder|pdr|mm|inch)s?\b)",
                                  std::regex::icase);
  std::set<std::string> found;
  const std::string low = lowered(text);
  for (auto it = std::sregex_iterator(low.begin(), low.end(), calibre); it != std::sregex_iterator(); ++it)
  {
    std::string number = (*it)[1];
    if (const auto word = NUMBER_WORDS.find(number); word != NUMBER_WORDS.end())
    {
      number = word->second;
    }
    else if (!std::isdigit(static_cast<unsigned char>(number[0])))
    {
      continue;
    }
    const std::string unit = (*it)[2] == "pdr" ? std::string("pounder") : std::string((*it)[2]);
    found.insert(number + " " + unit);
  }
  return found;
}

// The words of a text, lower case, split at anything that is not a letter, a plural "s" dropped.
std::vector<std::string> wordsOf(const std::string& text)
{
  std::vector<std::string> words;
  std::string word;
  for (const char c : text + " ")
  {
    if (std::isalpha(static_cast<unsigned char>(c)))
    {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's')
    {
      word.pop_back();
    }
    if (!word.empty())
    {
      words.push_back(word);
    }
    word.clear();
  }
  return words;
}

struct Mod
{
  // Weapon file name to its display name.
  std::map<std::string, std::string> weapons;
  // Blueprint name (file stem) to its components and children.
  std::map<std::string, rapidjson::Document> blueprints;
};

Mod modIn(const fs::path& data)
{
  Mod mod;
  for (const fs::path& file : filesUnder(data / "weapons", ".json"))
  {
    mod.weapons[file.stem().string()] = stringMember(jsonFile(file), "displayname");
  }
  for (const fs::path& file : filesUnder(data / "blueprints", ".json"))
  {
    mod.blueprints[file.stem().string()] = jsonFile(file);
  }
  return mod;
}

// The blueprint and its bases, nearest first.
std::vector<const rapidjson::Value*> lineageOf(const Mod& mod, const std::string& name)
{
  std::vector<const rapidjson::Value*> chain;
  std::string next = name;
  while (chain.size() < 16)
  {
    const auto found = mod.blueprints.find(next);
    if (found == mod.blueprints.end())
    {
      break;
    }
    const rapidjson::Value* components = member(found->second, "components");
    if (components == nullptr)
    {
      break;
    }
    chain.push_back(components);
    next = stringMember(*components, "blueprint");
  }
  return chain;
}

// The nearest value of a component along the lineage.
const rapidjson::Value* inherited(const std::vector<const rapidjson::Value*>& lineage, const char* component)
{
  for (const rapidjson::Value* components : lineage)
  {
    if (const rapidjson::Value* found = member(*components, component))
    {
      return found;
    }
  }
  return nullptr;
}

// The display names of the weapons a unit carries: its ranged weapons (one or a list), its close
// weapon, and those of the units it is made of.
std::vector<std::string> weaponNamesOf(const Mod& mod, const std::string& name, int depth = 0)
{
  std::vector<std::string> names;
  const std::vector<const rapidjson::Value*> lineage = lineageOf(mod, name);
  const auto add = [&](const rapidjson::Value* weapon)
  {
    if (weapon == nullptr)
    {
      return;
    }
    const auto found = mod.weapons.find(stringMember(*weapon, "w"));
    if (found != mod.weapons.end())
    {
      names.push_back(found->second);
    }
    if (const rapidjson::Value* list = member(*weapon, "l"); list != nullptr && list->IsArray())
    {
      for (const rapidjson::Value& each : list->GetArray())
      {
        const auto listed = mod.weapons.find(stringMember(each, "w"));
        if (listed != mod.weapons.end())
        {
          names.push_back(listed->second);
        }
      }
    }
  };
  add(inherited(lineage, "rw"));
  add(inherited(lineage, "cw"));
  const auto blueprint = mod.blueprints.find(name);
  if (depth < 4 && blueprint != mod.blueprints.end())
  {
    if (const rapidjson::Value* children = member(blueprint->second, "children");
        children != nullptr && children->IsObject())
    {
      for (const auto& child : children->GetObject())
      {
        if (child.value.IsString())
        {
          const std::vector<std::string> more = weaponNamesOf(mod, child.value.GetString(), depth + 1);
          names.insert(names.end(), more.begin(), more.end());
        }
      }
    }
  }
  return names;
}

// A unit's help may name a weapon only if the unit carries it. What counts as naming a weapon comes
// from the mod itself: the calibres its weapons' names give, and the last word of each weapon's name
// (gun, howitzer, musket, lance...).
TEST(BundledUnitHelp, NamesOnlyTheWeaponsAndCalibresTheUnitCarries)
{
  std::size_t helpsRead = 0;
  for (const fs::path& data : modDataFolders())
  {
    const Mod mod = modIn(data);
    std::set<std::string> weaponNouns;
    for (const auto& [file, displayName] : mod.weapons)
    {
      const std::vector<std::string> words = wordsOf(displayName);
      if (!words.empty())
      {
        weaponNouns.insert(words.back());
      }
    }
    for (const auto& [name, document] : mod.blueprints)
    {
      (void)document;
      const std::vector<const rapidjson::Value*> lineage = lineageOf(mod, name);
      const rapidjson::Value* selection = inherited(lineage, "sel");
      const std::string help = selection == nullptr ? std::string() : stringMember(*selection, "help");
      if (help.empty())
      {
        continue;
      }
      ++helpsRead;
      SCOPED_TRACE(data.string() + ": " + name + " says \"" + help + "\"");
      std::set<std::string> carriedCalibres;
      std::set<std::string> carriedWords;
      for (const std::string& weapon : weaponNamesOf(mod, name))
      {
        const std::set<std::string> calibres = calibresIn(weapon);
        carriedCalibres.insert(calibres.begin(), calibres.end());
        for (const std::string& word : wordsOf(weapon))
        {
          carriedWords.insert(word);
        }
      }
      for (const std::string& calibre : calibresIn(help))
      {
        EXPECT_TRUE(carriedCalibres.count(calibre) != 0)
            << "the help names a " << calibre << " it does not carry";
      }
      for (const std::string& word : wordsOf(help))
      {
        if (weaponNouns.count(word) != 0)
        {
          EXPECT_TRUE(carriedWords.count(word) != 0)
              << "the help names a weapon (" << word << ") it does not carry";
        }
      }
    }
  }
  // The walk found the helps it checks (a moved folder would otherwise pass unseen).
  EXPECT_GT(helpsRead, 0u);
}

TEST(BundledUnitHelp, CalibresAreReadInWordsAndFigures)
{
  EXPECT_EQ(calibresIn("Eight-pounders of the line"), (std::set<std::string>{"8 pounder"}));
  EXPECT_EQ(calibresIn("6-pounder Foot Gun"), (std::set<std::string>{"6 pounder"}));
  EXPECT_EQ(calibresIn("A heavy tank with a 75mm gun"), (std::set<std::string>{"75 mm"}));
  EXPECT_EQ(calibresIn("5.5-inch Howitzer"), (std::set<std::string>{"5.5 inch"}));
  EXPECT_TRUE(calibresIn("Light horse for scouting").empty());
}

// --- Objectives and the last turn ------------------------------------------------------------------

const char* const ORDINALS[] = {
    "",           "first",     "second",    "third",       "fourth",     "fifth",      "sixth",
    "seventh",    "eighth",    "ninth",     "tenth",       "eleventh",   "twelfth",    "thirteenth",
    "fourteenth", "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth"};

// The last turn a battle's script waits for before it ends the battle: the highest turn that a trigger
// ending the battle (a victory or a draw) compares the game turn with. None when no ending trigger
// looks at the turn.
std::optional<int> lastTurnOfScript(const std::string& script)
{
  // Comments first, so that a turn named in one counts for nothing.
  static const std::regex comment(R"(//[^\n]*)");
  const std::string code = std::regex_replace(script, comment, "");
  static const std::regex turn(R"(gameTurn\(\)\s*(>=|>|==)\s*(\d+))");
  std::optional<int> last;
  std::size_t start = code.find("trigger(");
  while (start != std::string::npos)
  {
    const std::size_t end = code.find("trigger(", start + 1);
    const std::string block = code.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end;
    if (block.find("victory(") == std::string::npos && block.find("draw(") == std::string::npos)
    {
      continue;
    }
    for (auto it = std::sregex_iterator(block.begin(), block.end(), turn); it != std::sregex_iterator(); ++it)
    {
      const int n = std::stoi((*it)[2]) + ((*it)[1] == ">" ? 1 : 0);
      last = std::max(last.value_or(n), n);
    }
  }
  return last;
}

// The text names the turn: "turn 8", "the eighth turn".
bool namesTurn(const std::string& text, int turn)
{
  const std::string low = lowered(text);
  const std::regex figure("(^|[^0-9])" + std::to_string(turn) + "([^0-9]|$)");
  if (std::regex_search(low, figure))
  {
    return true;
  }
  if (turn > 0 && turn < static_cast<int>(std::size(ORDINALS)))
  {
    const std::regex ordinal(std::string("\\b") + ORDINALS[turn] + "\\b");
    return std::regex_search(low, ordinal);
  }
  return false;
}

// The briefing of each side, by side; empty where the battle has one briefing for every side.
std::map<int, std::string> briefingsBySide(const rapidjson::Document& state)
{
  std::map<int, std::string> bySide;
  const rapidjson::Value* briefing = member(state, "desc");
  if (briefing != nullptr && briefing->IsArray())
  {
    for (const rapidjson::Value& part : briefing->GetArray())
    {
      const rapidjson::Value* side = member(part, "for");
      if (side != nullptr && side->IsInt())
      {
        bySide[side->GetInt()] += stringMember(part, "text") + "\n";
      }
    }
  }
  return bySide;
}

// What each side reads as its objectives: its objective entities' texts, or, in a battle that has
// none, its own part of the briefing (or the briefing every side shares).
std::map<int, std::string> objectivesBySide(const rapidjson::Document& state)
{
  std::map<int, std::string> bySide;
  if (const rapidjson::Value* entities = member(state, "entities");
      entities != nullptr && entities->IsArray())
  {
    for (const rapidjson::Value& entity : entities->GetArray())
    {
      const rapidjson::Value* objective = member(entity, "obj");
      const rapidjson::Value* allegiance = member(entity, "al");
      const rapidjson::Value* side = allegiance == nullptr ? nullptr : member(*allegiance, "s");
      if (objective != nullptr && side != nullptr && side->IsInt())
      {
        bySide[side->GetInt()] += stringMember(*objective, "t") + "\n";
      }
    }
  }
  if (!bySide.empty())
  {
    return bySide;
  }
  const rapidjson::Value* briefing = member(state, "desc");
  if (briefing != nullptr && briefing->IsString())
  {
    bySide[0] = bySide[1] = briefing->GetString();
    return bySide;
  }
  return briefingsBySide(state);
}

TEST(BundledScenarios, EachSidesObjectivesNameTheTurnTheBattleEndsAt)
{
  std::size_t battlesWithALastTurn = 0;
  for (const fs::path& data : modDataFolders())
  {
    for (const fs::path& file : filesUnder(data, ".json"))
    {
      if (file.filename() != "state.json" || file.string().find("/scenarios/") == std::string::npos)
      {
        continue;
      }
      SCOPED_TRACE(file.string());
      const rapidjson::Document state = jsonFile(file);
      ASSERT_TRUE(state.IsObject());
      const std::string script = stringMember(state, "script");
      if (script.empty())
      {
        continue;
      }
      const std::optional<int> last = lastTurnOfScript(fileText(file.parent_path() / script));
      if (!last)
      {
        continue;
      }
      ++battlesWithALastTurn;
      const std::map<int, std::string> objectives = objectivesBySide(state);
      ASSERT_GE(objectives.size(), 2u) << "each side is told what it must do";
      for (const auto& [side, text] : objectives)
      {
        EXPECT_TRUE(namesTurn(text, *last))
            << "side " << side << "'s objectives do not name turn " << *last << ": " << text;
      }
    }
  }
  EXPECT_GT(battlesWithALastTurn, 0u);
}

// An objective judged only once the other side has moved says so, and so does the same side's
// briefing: the two never give a player different moments at which the battle is decided.
TEST(BundledScenarios, ABriefingSaysWhenItsObjectiveIsJudged)
{
  const std::regex judgedAfter("after the (allies|french|enemy) (have |has )?move");
  std::size_t judged = 0;
  for (const fs::path& data : modDataFolders())
  {
    for (const fs::path& file : filesUnder(data, ".json"))
    {
      if (file.filename() != "state.json" || file.string().find("/scenarios/") == std::string::npos)
      {
        continue;
      }
      SCOPED_TRACE(file.string());
      const rapidjson::Document state = jsonFile(file);
      ASSERT_TRUE(state.IsObject());
      const std::map<int, std::string> briefings = briefingsBySide(state);
      for (const auto& [side, objective] : objectivesBySide(state))
      {
        std::smatch moment;
        const std::string low = lowered(objective);
        if (!std::regex_search(low, moment, judgedAfter))
        {
          continue;
        }
        ++judged;
        const auto briefing = briefings.find(side);
        ASSERT_NE(briefing, briefings.end()) << "side " << side << " has no briefing of its own";
        const std::regex sameMoment("after the " + moment[1].str() + " (have |has )?move");
        EXPECT_TRUE(std::regex_search(lowered(briefing->second), sameMoment))
            << "side " << side << "'s objective is judged " << moment[0] << ", its briefing says: "
            << briefing->second;
      }
    }
  }
  // The Crossing's and the Village's French objectives.
  EXPECT_GE(judged, 2u);
}

TEST(BundledScenarios, TheLastTurnIsReadFromTheTriggersThatEndTheBattle)
{
  struct Case
  {
    const char* script;
    std::optional<int> last;
  };
  const Case cases[] = {
      // A reinforcement on turn 3 ends nothing; the draw after the twelfth does.
      {"trigger(\"Up\", StartGameTurn) { conditions = { return gameTurn() == 3; } actions = { addReserves(0, "
       "2); } }\n"
       "trigger(\"Held\", EndGameTurn) { conditions = { return gameTurn() >= 6 && held(); } actions = { "
       "victory(1); } }\n"
       "trigger(\"Dusk\", EndGameTurn) { conditions = { return gameTurn() >= 12; } actions = { draw(); } }\n",
       12},
      {"// gameTurn() >= 20 in a comment\ntrigger(\"End\", EndGameTurn) { conditions = { return gameTurn() > "
       "7; } "
       "actions = { victory(0); } }\n",
       8},
      {"trigger(\"Taken\", EndTurn) { conditions = { return taken(); } actions = { victory(0); } }\n",
       std::nullopt},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(lastTurnOfScript(c.script), c.last) << c.script;
  }
  EXPECT_TRUE(namesTurn("Hold the bridge, or lose fewer units by turn 8.", 8));
  EXPECT_TRUE(namesTurn("Hold the crossing until the seventh turn ends.", 7));
  EXPECT_FALSE(namesTurn("Hold the crossing until the seventh turn ends.", 8));
  EXPECT_FALSE(namesTurn("Hold the ridge until turn 18.", 8));
}

// --- Desktop words ---------------------------------------------------------------------------------

// A touch-screen instruction: tap, touch and their forms, as whole words.
bool saysTapOrTouch(const std::string& text)
{
  static const std::regex touchWords(R"(\b(tap|taps|tapped|tapping|touch|touches|touched|touching)\b)",
                                     std::regex::icase);
  return std::regex_search(text, touchWords);
}

// Every string of a JSON value.
void stringsOf(const rapidjson::Value& value, std::vector<std::string>& out)
{
  if (value.IsString())
  {
    out.emplace_back(value.GetString());
  }
  else if (value.IsArray())
  {
    for (const rapidjson::Value& each : value.GetArray())
    {
      stringsOf(each, out);
    }
  }
  else if (value.IsObject())
  {
    for (const auto& each : value.GetObject())
    {
      stringsOf(each.value, out);
    }
  }
}

// The help, the manual, the how-to pages and every window's texts, the units' help and the texts of
// the mod's catalogue speak of clicks.
TEST(BundledTexts, NoHelpOrInstructionTellsADesktopPlayerToTapOrTouch)
{
  std::vector<std::pair<std::string, std::string>> texts;
  static const std::regex shownText(R"re(\b(LabelText|ButtonText|PlaceHolderText)="([^"]*)")re");
  for (const fs::path& window : filesUnder(BUNDLE / "ui-src", ".csd"))
  {
    const std::string source = fileText(window);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), shownText);
         it != std::sregex_iterator(); ++it)
    {
      texts.emplace_back(window.filename().string(), (*it)[2]);
    }
  }
  for (const fs::path& data : modDataFolders())
  {
    for (const fs::path& file : filesUnder(data / "documentation", ".json"))
    {
      std::vector<std::string> strings;
      stringsOf(jsonFile(file), strings);
      for (const std::string& text : strings)
      {
        texts.emplace_back(file.filename().string(), text);
      }
    }
    for (const fs::path& file : filesUnder(data / "blueprints", ".json"))
    {
      const rapidjson::Document blueprint = jsonFile(file);
      const rapidjson::Value* components = member(blueprint, "components");
      const rapidjson::Value* selection = components == nullptr ? nullptr : member(*components, "sel");
      if (selection != nullptr)
      {
        texts.emplace_back(file.filename().string(), stringMember(*selection, "help"));
      }
    }
    for (const fs::path& file : filesUnder(data / "messages", ".po"))
    {
      const std::string bytes = fileText(file);
      MessageCatalogue::Table table;
      MessageCatalogue::parse(bytes.data(), bytes.size(), table);
      for (const auto& [id, shown] : table)
      {
        texts.emplace_back(file.filename().string() + " (" + id + ")", shown);
      }
    }
  }
  ASSERT_FALSE(texts.empty());
  for (const auto& [where, text] : texts)
  {
    EXPECT_FALSE(saysTapOrTouch(text)) << where << ": " << text;
  }
}

// The battle's status line asks the player to pick a unit; the mod's catalogue words it for a mouse.
TEST(BundledTexts, TheStatusLineAsksForAClick)
{
  const std::string bytes = fileText(BUNDLE / "data" / "messages" / "en.po");
  MessageCatalogue::Table table;
  MessageCatalogue::parse(bytes.data(), bytes.size(), table);
  const auto shown = table.find("Tap a unit to select it.");
  ASSERT_NE(shown, table.end());
  EXPECT_FALSE(saysTapOrTouch(shown->second)) << shown->second;
  EXPECT_NE(lowered(shown->second).find("click"), std::string::npos) << shown->second;
}

TEST(BundledTexts, TouchWordsAreFoundAsWholeWords)
{
  EXPECT_TRUE(saysTapOrTouch("Tap one of your units"));
  EXPECT_TRUE(saysTapOrTouch("Touch a row, then press its new key."));
  EXPECT_TRUE(saysTapOrTouch("then tapping it again"));
  EXPECT_FALSE(saysTapOrTouch("Click a row, then press its new key."));
  EXPECT_FALSE(saysTapOrTouch("Tapestry and touchstone"));
}

} // namespace
