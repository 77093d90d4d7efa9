// Test helpers of the mod settings: a private bundle folder that the file service searches, the
// minimal mod.json fixture with changes applied, sprite sheets for the tile search, and inline JSON.
#pragma once

#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

namespace staticmodel::testing
{

using z2d::utils::testing::LogCapture;
using z2d::utils::testing::parseJson;
using z2d::utils::testing::ScopedEnv;
using z2d::utils::testing::SharedFiles;
using z2d::utils::testing::TempFolder;

inline std::string modFixture(const std::string& name)
{
  return std::string(TARVEL_FIXTURES_DIR) + "/staticmodel/mod/" + name;
}

inline std::string readText(const std::string& path)
{
  return testsupport::readFile(path);
}

inline std::string writeJson(const rapidjson::Value& value)
{
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

// The minimal mod.json with a change applied. A change is an object with "remove" (keys to drop),
// "set" (members to add or replace) or "whole" (a value that replaces the whole file).
inline std::string minimalModWith(const std::string& changeText)
{
  rapidjson::Document mod = parseJson(readText(modFixture("minimal-mod.json")));
  const rapidjson::Document change = parseJson(changeText);
  if (change.HasMember("whole"))
  {
    return writeJson(change["whole"]);
  }
  if (change.HasMember("remove"))
  {
    for (const rapidjson::Value& key : change["remove"].GetArray())
    {
      mod.RemoveMember(key.GetString());
    }
  }
  if (change.HasMember("set"))
  {
    for (const auto& member : change["set"].GetObject())
    {
      rapidjson::Value name(member.name, mod.GetAllocator());
      rapidjson::Value value(member.value, mod.GetAllocator());
      mod.RemoveMember(member.name.GetString());
      mod.AddMember(name, value, mod.GetAllocator());
    }
  }
  return writeJson(mod);
}

// A sprite sheet property list with one frame entry, whose members are given as plist XML.
inline std::string spriteSheet(const std::string& frameName, const std::string& entryXml)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<plist version=\"1.0\"><dict><key>frames</key><dict>"
         "<key>" +
         frameName + "</key><dict>" + entryXml +
         "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></"
         "plist>\n";
}

// A fresh file service whose bundle and search folder are one temporary folder, for building a
// Mod from the data/mod.json written there.
class ModBundle
{
public:
  ModBundle() : bundle_("BUNDLE_DIR", folder_.path()) { files_->assignSearchDirectories({folder_.path()}); }
  ModBundle(const ModBundle&) = delete;
  ModBundle& operator=(const ModBundle&) = delete;

  std::string write(const std::string& name, const std::string& text) const
  {
    return folder_.writeFile(name, text);
  }
  void writeMod(const std::string& text) const { write("data/mod.json", text); }

  // Reads the sides, then the mod, as start-up does; the sides live as long as this bundle.
  std::unique_ptr<Mod> build(bool hdMode = false, float contentScale = 1.0f, float generalScale = 1.0f)
  {
    sides_ = std::make_unique<SideSpecList>();
    return std::make_unique<Mod>(*sides_, hdMode, contentScale, generalScale);
  }
  // Writes the minimal mod with the change and builds it.
  std::unique_ptr<Mod> buildMinimalWith(const std::string& changeText, float contentScale = 1.0f,
                                        float generalScale = 1.0f)
  {
    writeMod(minimalModWith(changeText));
    return build(false, contentScale, generalScale);
  }

private:
  // The bundle variable is set before the file service is made, so that the service's own default
  // folder is this one and not the real bundle that the test run may name.
  TempFolder folder_;
  ScopedEnv bundle_;
  SharedFiles files_;
  std::unique_ptr<SideSpecList> sides_;
};

} // namespace staticmodel::testing
