/*
 * Builds model specs from inline JSON and checks the values they hold, then does the same for the
 * manager that loads them by name and for the buff visuals. Door timing joins two sources: the
 * spec names the texture and the door action, and the art information supplies the frame count.
 * Each spec test therefore sets up a bundle with artinfo.json, then an ArtInfo, then the spec.
 * Values of the wrong type fall back to defaults, and the captured log shows which of them also
 * warn.
 */
#include "game/staticmodel/ModelSpec.h"

#include "game/art/info/ArtInfo.h"
#include "game/staticmodel/BuffVisual.h"
#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::parseJson;
using testing::TempBundle;

// A bundle with an art information file recording the door animations of "lorry".
class ModelBundle
{
public:
  // Facing 0 has 15 frames and facing 1 has 9, so a duration taken from the wrong facing would
  // come out as 0.3 seconds and not 0.5.
  ModelBundle()
  {
    bundle.write("data/artinfo.json",
                 R"({"animations": {"lorry_doors-0/": 15, "lorry_doors-1/": 9}, "substitutions": {}})");
  }
  TempBundle bundle;
};

TEST(ModelSpec, AFileWithOnlyTheBaseTextureTakesTheDefaults)
{
  ModelBundle files;
  const art::ArtInfo artInfo;
  // The parsed document is a temporary that is gone after this statement, so the checks below also
  // show that the spec keeps its own copy of what it read.
  const ModelSpec spec(parseJson(R"({"basetexturename": "lorry"})"), "lorry-model", artInfo);
  EXPECT_EQ(spec.getName(), "lorry-model");
  EXPECT_EQ(spec.getBaseTextureName(), "lorry");
  // Covers the valid action numbers 0 to 7. An action without an entry is empty text, not an
  // error.
  for (int32_t action = 0; action < 8; ++action)
  {
    EXPECT_TRUE(spec.getAction(action).empty());
  }
  EXPECT_FLOAT_EQ(spec.getFramesPerDistanceUnit(), 100.0f);
  EXPECT_FLOAT_EQ(spec.getDestructionTime(), 1.5333333f);
  EXPECT_EQ(spec.getAttachmentPointCount(), 0u);
  EXPECT_EQ(spec.getMuzzleCount(), 0u);
  EXPECT_FLOAT_EQ(spec.getDoorOpenDuration(), 0.0f);
  EXPECT_EQ(spec.getRemnantTile(), nullptr);
  EXPECT_FALSE(spec.isConstantIdle());
  EXPECT_FALSE(spec.delaysMultiMuzzleFirings());
}

TEST(ModelSpec, ReadsEveryKey)
{
  LogCapture log;
  ModelBundle files;
  const art::ArtInfo artInfo;
  // "Jump" is no known action and the second attachment point has a fourth number. Neither may
  // warn, as the empty log at the end confirms.
  const ModelSpec spec(parseJson(R"({
    "basetexturename": "lorry",
    "actions": {"Idle": "stand", "Walk": "drive", "Shoot": "fire", "DoorOpen": "doors", "Jump": "hop"},
    "frames-per-distance-unit": 40, "destruction-time": 500, "recoil-distance": 0.25,
    "shoot-attack-time": 6, "melee-attack-time": 9, "constant-idle": true, "zorderoffset": -2,
    "attachmentpoints": [[1, 2, 3], [4, 5, 6, 7]], "muzzles": [[0.5, 0, 1]], "remnanttile": "wreck",
    "locked-to-parent": true, "formation-member-offset-only-affects-z-order": true,
    "delay-multi-muzzle-firings": true})"),
                       "lorry", artInfo);
  EXPECT_EQ(spec.getAction(ModelSpec::Idle), "stand");
  EXPECT_EQ(spec.getAction(ModelSpec::Walk), "drive");
  EXPECT_EQ(spec.getAction(ModelSpec::Shoot), "fire");
  EXPECT_TRUE(spec.getAction(ModelSpec::Death).empty());
  // One past the last action gives empty text as well, so an index out of range is harmless.
  EXPECT_TRUE(spec.getAction(8).empty());
  EXPECT_FLOAT_EQ(spec.getFramesPerDistanceUnit(), 40.0f);
  // The file gives milliseconds and the getter seconds: 500 becomes 0.5.
  EXPECT_FLOAT_EQ(spec.getDestructionTime(), 0.5f);
  EXPECT_FLOAT_EQ(spec.getRecoilDistance(), 0.25f);
  EXPECT_EQ(spec.getShootAttackTime(), 6);
  EXPECT_EQ(spec.getMeleeAttackTime(), 9);
  // The facing-0 door animation has 15 frames at 30 per second.
  EXPECT_FLOAT_EQ(spec.getDoorOpenDuration(), 0.5f);
  EXPECT_TRUE(spec.isConstantIdle());
  EXPECT_FLOAT_EQ(spec.getZOrderOffset(), -2.0f);
  ASSERT_EQ(spec.getAttachmentPointCount(), 2u);
  EXPECT_FLOAT_EQ(spec.getAttachmentPoint(1).x, 4.0f);
  EXPECT_FLOAT_EQ(spec.getAttachmentPoint(1).z, 6.0f);
  ASSERT_EQ(spec.getMuzzleCount(), 1u);
  EXPECT_FLOAT_EQ(spec.getMuzzle(0).x, 0.5f);
  EXPECT_EQ(spec.getRemnantTile(), z2d::utils::InternedString::intern("wreck"));
  EXPECT_TRUE(spec.isLockedToParent());
  EXPECT_TRUE(spec.formationMemberOffsetOnlyAffectsZOrder());
  EXPECT_TRUE(spec.delaysMultiMuzzleFirings());
  EXPECT_TRUE(log.warnings().empty());
}

TEST(ModelSpec, OddValues)
{
  LogCapture log;
  ModelBundle files;
  const art::ArtInfo artInfo;
  // Three kinds of odd value: an empty list, which is fine; a muzzle with two numbers, which is
  // dropped with a warning; and wrong types for the last two keys, which count as absent without
  // one.
  const ModelSpec spec(parseJson(R"({"basetexturename": "cart", "actions": {"DoorOpen": "doors"},
                                     "attachmentpoints": [], "muzzles": [[1, 2]], "remnanttile": 4,
                                     "delay-multi-muzzle-firings": 1})"),
                       "cart", artInfo);
  EXPECT_FLOAT_EQ(spec.getDoorOpenDuration(), 0.0f); // the art information does not record cart_doors-0/
  EXPECT_EQ(spec.getAttachmentPointCount(), 0u);
  EXPECT_EQ(spec.getMuzzleCount(), 0u);
  EXPECT_EQ(spec.getRemnantTile(), nullptr);
  EXPECT_FALSE(spec.delaysMultiMuzzleFirings());
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"ModelSpec 'cart': a point of 'muzzles' is not three numbers"});
}

TEST(ModelSpecManager, ReadsOnFirstUseAndKeeps)
{
  LogCapture log;
  ModelBundle files;
  files.bundle.write("data/models/lorry.json", R"({"basetexturename": "lorry"})");
  const art::ArtInfo artInfo;
  ModelSpecManager models(artInfo);
  const ModelSpec* lorry = models.modelSpec("lorry");
  ASSERT_NE(lorry, nullptr);
  // With the file gone, only a kept spec can answer the next call. The equal pointer also shows
  // that callers may hold on to it while the manager lives.
  std::filesystem::remove(files.bundle.path("data/models/lorry.json"));
  EXPECT_EQ(models.modelSpec("lorry"), lorry);

  // Failures are not remembered: the second call searches again and logs again, so a file added
  // later would be found.
  EXPECT_EQ(models.modelSpec("tank"), nullptr);
  EXPECT_EQ(models.modelSpec("tank"), nullptr);
  const std::string missing = "ModelSpecManager: cannot find 'data/models/tank.json' (no full path)";
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{missing, missing}));

  log.clear();
  // This path would lead to data/artinfo.json, which does exist in the bundle. The null therefore
  // comes from the check on the name and not from a missing file.
  EXPECT_EQ(models.modelSpec("../artinfo"), nullptr);
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(log.warnings()[0], "Refused model name \"../artinfo\": not a plain file name");
}

// ---- buff visuals

TEST(BuffVisuals, ReadsTheVisualOfEachNamedBuff)
{
  LogCapture log;
  const auto buffs = parseJson(R"({
    "Suppressed": {"visual": "Animated"}, "Alert": {"visual": "Still"}, "Encamped": {"visual": "None"},
    "Immobilised": {"visual": "Flashing"}, "Dazed": {"visual": "Still"},
    "CrewStunned": "Still", "GoneToGround": {"visual": 2}})");
  const BuffVisualMap visuals = readBuffVisuals(&buffs);
  // Of seven entries three remain. "Flashing" is dropped with a warning; "Dazed", the entry that
  // is not an object and the visual that is not text are dropped silently.
  ASSERT_EQ(visuals.size(), 3u);
  ASSERT_EQ(visuals.count(4), 1u);
  EXPECT_EQ(visuals.at(4)->buffId(), 4);
  EXPECT_EQ(visuals.at(4)->visual(), BuffVisualType::Animated);
  EXPECT_EQ(visuals.at(5)->visual(), BuffVisualType::Still);
  EXPECT_EQ(visuals.at(6)->visual(), BuffVisualType::None);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Unrecognised buff visual type: Flashing"});

  // A null pointer stands for a missing section and gives an empty map.
  EXPECT_TRUE(readBuffVisuals(nullptr).empty());
  EXPECT_STREQ(buffIdName(3), "GoneToGround");
}

} // namespace
} // namespace staticmodel
