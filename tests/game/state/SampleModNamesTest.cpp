// Every name that the sample mod's data files give to another file resolves to that file.
#include "tests/game/state/AllComponentFactories.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace statetest
{
namespace
{

namespace fs = std::filesystem;

// Ends in a slash because folder and file names are appended to it directly. file() also cuts this
// many characters off the front of a path, so the paths given to it must begin with this prefix.
const std::string DATA = SampleModBundle::root() + "data/";

// A file that can't be opened reads as empty text, which rapidjson counts as a parse error. The
// expectation then fails with the path, but the test runs on with a null document.
rapidjson::Document parseFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  EXPECT_FALSE(document.HasParseError()) << path;
  return document;
}

// An empty name takes every .json file at any depth. A folder that doesn't exist gives an empty
// list, where the directory iterator would throw.
std::vector<std::string> filesUnder(const std::string& folder, const std::string& name = "")
{
  std::vector<std::string> files;
  if (!fs::is_directory(folder))
  {
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder))
  {
    if (entry.is_regular_file() && entry.path().extension() == ".json" &&
        (name.empty() || entry.path().filename() == name))
    {
      files.push_back(entry.path().string());
    }
  }
  // Directory iteration has no specified order, so sorting keeps the order of the reports stable
  // between machines.
  std::sort(files.begin(), files.end());
  return files;
}

// Gives null for a non-object, an absent member or a value that isn't a string, so callers can
// pass in unchecked values. The returned text belongs to the document and is valid only while that
// lives.
const char* stringOf(const rapidjson::Value& object, const char* member)
{
  if (!object.IsObject())
  {
    return nullptr;
  }
  const auto found = object.FindMember(member);
  return found != object.MemberEnd() && found->value.IsString() ? found->value.GetString() : nullptr;
}

// Collects the names a data file gives, each with the file it must resolve to and where it was read.
class NameWalk
{
public:
  // A reference carries no folder, so a file in either the plain or the variants folder satisfies
  // it.
  void blueprint(const std::string& name, const std::string& from)
  {
    const bool plain = fs::is_regular_file(DATA + "blueprints/" + name + ".json");
    const bool variant = fs::is_regular_file(DATA + "blueprints/variants/" + name + ".json");
    if (!plain && !variant)
    {
      missing.push_back(from + ": blueprint '" + name + "'");
    }
  }

  void file(const std::string& path, const std::string& what, const std::string& from)
  {
    if (!fs::is_regular_file(path))
    {
      missing.push_back(from + ": " + what + " '" + path.substr(DATA.size()) + "'");
    }
  }

  // A null or empty name counts as no reference and is skipped, which lets callers hand over the
  // result of stringOf() for optional members unchecked.
  void named(const char* name, const std::string& folder, const std::string& what, const std::string& from)
  {
    if (name != nullptr && *name != '\0')
    {
      file(DATA + folder + name + ".json", what, from);
    }
  }

  // The components of an entity, a blueprint or a spawnable template, keyed by factory code.
  void components(const rapidjson::Value& object, const std::string& from)
  {
    if (!object.IsObject())
    {
      return;
    }
    if (const char* parent = stringOf(object, "blueprint"))
    {
      blueprint(parent, from);
    }
    for (const auto& member : object.GetObject())
    {
      const std::string code = member.name.GetString();
      const rapidjson::Value& value = member.value;
      if (code == "md")
      {
        named(stringOf(value, "s"), "models/", "model", from);
      }
      else if (code == "rw" || code == "cw")
      {
        // A weapon may be named on the component itself or on each entry of its "l" array, so both
        // places are checked.
        named(stringOf(value, "w"), "weapons/", "weapon", from);
        if (value.IsObject() && value.HasMember("l") && value["l"].IsArray())
        {
          for (const rapidjson::Value& link : value["l"].GetArray())
          {
            named(stringOf(link, "w"), "weapons/", "weapon", from);
          }
        }
      }
      else if (code == "chil")
      {
        named(stringOf(value, "fl"), "formations/", "formation", from);
        named(stringOf(value, "trs"), "transporter-specs/", "transporter", from);
      }
      else if (code == "bt")
      {
        named(stringOf(value, "t"), "behaviours/", "behaviour tree", from);
      }
      else if (code == "ma")
      {
        if (const char* target = stringOf(value, "b"))
        {
          blueprint(target, from);
        }
      }
    }
  }

  void blueprintFile(const std::string& path)
  {
    const rapidjson::Document document = parseFile(path);
    if (!document.IsObject())
    {
      return;
    }
    if (document.HasMember("components"))
    {
      components(document["components"], path);
    }
    // Only the values of "children" are blueprint names; the keys are not looked at.
    if (document.HasMember("children") && document["children"].IsObject())
    {
      for (const auto& child : document["children"].GetObject())
      {
        if (child.value.IsString())
        {
          blueprint(child.value.GetString(), path);
        }
      }
    }
  }

  void weaponFile(const std::string& path)
  {
    const rapidjson::Document document = parseFile(path);
    if (const char* projectile = stringOf(document, "projectile"))
    {
      blueprint(projectile, path);
    }
  }

  // World and script names resolve against the folder of the state file, not the data root:
  // "world.json" means the one beside this state.json. A state without a world fails the
  // expectation, yet its entities are still walked.
  void stateFile(const std::string& path)
  {
    const rapidjson::Document document = parseFile(path);
    const std::string folder = fs::path(path).parent_path().string() + "/";
    const char* world = stringOf(document, "world");
    EXPECT_NE(world, nullptr) << path << " names no world";
    if (world != nullptr)
    {
      file(folder + world, "world", path);
      // If the world is absent, file() has already recorded it; parsing it here fails an
      // expectation too, and the null document ends worldFile() early.
      worldFile(folder + world);
    }
    if (const char* script = stringOf(document, "script"))
    {
      file(folder + script, "script", path);
    }
    if (document.HasMember("entities") && document["entities"].IsArray())
    {
      for (const rapidjson::Value& entity : document["entities"].GetArray())
      {
        // The array alternates entity numbers with component objects; components() returns at once
        // for the numbers.
        components(entity, path);
      }
    }
    if (document.HasMember("spawnable") && document["spawnable"].IsObject())
    {
      for (const auto& spawnable : document["spawnable"].GetObject())
      {
        components(spawnable.value, path);
      }
    }
  }

  void worldFile(const std::string& path)
  {
    const rapidjson::Document document = parseFile(path);
    if (document.IsObject() && document.HasMember("staticitems") && document["staticitems"].IsArray())
    {
      for (const rapidjson::Value& item : document["staticitems"].GetArray())
      {
        named(stringOf(item, "spec"), "static-item-specs/", "static item", path);
      }
    }
  }

  // Filled in walk order, with a repeated name kept once for each place that gives it. The tests
  // compare the whole list, so reordering the checks changes what they see.
  std::vector<std::string> missing;
};

TEST(SampleModNames, EveryNameInTheSampleModResolvesToAFile)
{
  NameWalk walk;
  const std::vector<std::string> blueprints = filesUnder(DATA + "blueprints");
  const std::vector<std::string> weapons = filesUnder(DATA + "weapons");
  std::vector<std::string> states = filesUnder(DATA + "scenarios", "state.json");
  for (const std::string& state : filesUnder(DATA + "data-packs", "state.json"))
  {
    states.push_back(state);
  }
  // With no files found the walk would report nothing and the test would pass without checking
  // anything, so these guards come first.
  ASSERT_FALSE(blueprints.empty());
  ASSERT_FALSE(weapons.empty());
  ASSERT_GE(states.size(), 5u);
  for (const std::string& path : blueprints)
  {
    walk.blueprintFile(path);
  }
  for (const std::string& path : weapons)
  {
    walk.weaponFile(path);
  }
  for (const std::string& path : states)
  {
    walk.stateFile(path);
  }
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // unresolved names.
  EXPECT_EQ(walk.missing, std::vector<std::string>{});
}

// The walk itself: a name that leads nowhere is reported with where it was read.
TEST(SampleModNames, ANameWithoutItsFileIsReported)
{
  NameWalk walk;
  rapidjson::Document entity;
  // "fr-line-infantry", "musket" and "battery" do resolve and so must be absent from the result;
  // the other five names are expected in the order their members appear here.
  entity.Parse(
      R"({"blueprint": "fr-line-infantry", "md": {"s": "no-such-model"}, "rw": {"l": [{"w": "musket"},
      {"w": "no-such-gun"}]}, "bt": {"t": "no-such-tree"}, "chil": {"fl": "battery", "trs": "no-such-wagon"},
      "ma": {"b": "no-such-form"}})");
  walk.components(entity, "probe");
  EXPECT_EQ(walk.missing,
            (std::vector<std::string>{"probe: model 'models/no-such-model.json'",
                                      "probe: weapon 'weapons/no-such-gun.json'",
                                      "probe: behaviour tree 'behaviours/no-such-tree.json'",
                                      "probe: transporter 'transporter-specs/no-such-wagon.json'",
                                      "probe: blueprint 'no-such-form'"}));
}

} // namespace
} // namespace statetest
