// The map's effect art over a private bundle: a Director on the recording device, the minimal mod,
// the art information with the test's animations, frame sets and a sprite maker over the engine's
// sprite-frame cache, an effects layer, and sheets of 24 x 24 frames written on a copy of a sample page.
#pragma once

#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/info/ArtInfo.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/staticmodel/ListsTestSupport.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace art::testing
{

// One simulation step.
inline constexpr float kStepLength = 0.16666667f;

// A format 2 sheet of 24 x 24 frames in a row over page.png.
inline std::string effectSheet(const std::vector<std::string>& frames)
{
  std::string text =
      R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
  int x = 0;
  for (const std::string& frame : frames)
  {
    text += "<key>" + frame + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
            ",0},{24,24}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceSize</key><string>{24,24}</string></dict>";
    x += 26;
  }
  text += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
          "<key>textureFileName</key><string>page.png</string></dict></dict></plist>";
  return text;
}

class EffectArtRig : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    bundle.emplace();
    (*bundle)->assignSearchDirectories({bundle->path("art/sd/"), bundle->path()});
    pool.emplace("effect art test");
    bundle->write("data/mod.json", staticmodel::testing::minimalModWith("{}"));
    sides.emplace();
    mod = std::make_unique<staticmodel::Mod>(*sides, false, 1.0f, 1.0f);
    ASSERT_TRUE(mod->isBuilt());
    layer = engine::Node::make();
    layer->addReference();
  }
  void TearDown() override
  {
    art.reset();
    if (layer != nullptr)
    {
      layer->dropReference();
    }
    pool.reset();
    mod.reset();
    engine::SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    bundle.reset();
  }

  // Writes the art information ({"name/": frame count, ...}) and builds the art services over it.
  void buildArt(const std::string& animations = std::string())
  {
    bundle->write("data/artinfo.json", R"({"animations": {)" + animations + R"(}, "substitutions": {}})");
    art.emplace();
  }
  // A sheet at art/sd/<plist> holding the frames, on a copy of the sample page.
  void writeSheet(const std::string& plist, const std::vector<std::string>& frames)
  {
    const std::string path = bundle->write("art/sd/" + plist, effectSheet(frames));
    const auto page = std::filesystem::path(path).parent_path() / "page.png";
    std::filesystem::copy_file(std::string(TARVEL_BUNDLE_DIR) + "/art/sd/general/general.png", page,
                               std::filesystem::copy_options::skip_existing);
  }
  // The frames name0000.png .. of a "name/" animation (no "_" in the name) in art/sd/name.plist.
  void writeAnimation(const std::string& animation, int count)
  {
    std::vector<std::string> frames;
    for (int k = 0; k < count; ++k)
    {
      char index[16];
      std::snprintf(index, sizeof index, "%04d", k);
      frames.push_back(animation + index + ".png");
    }
    writeSheet(FrameAnimation::sheetName(animation), frames);
  }
  engine::SpriteFrameCache& frameCache() { return *engine::SpriteFrameCache::singleton(); }

  struct Art
  {
    Art() { frameSets.assignFrameCache(engine::SpriteFrameCache::singleton()); }
    ArtInfo artInfo;
    FrameAnimationManager frameSets{artInfo};
    Frames frames{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  };

  std::optional<staticmodel::testing::TempBundle> bundle;
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<staticmodel::SideSpecList> sides;
  std::unique_ptr<staticmodel::Mod> mod;
  engine::Node* layer = nullptr;
  std::optional<Art> art;
};

} // namespace art::testing
