// The fog as the program draws it after a move into the fog turns into a charge at an enemy found there:
// the ridge with the French hussars on the hill before the high ground and the British line hidden
// beyond it (a scenario of the sample's, its two units placed for the check, in a bundle of links to the
// sample). The hussars are clicked and sent into the fog past the line; they find it, charge it from the
// high ground's top hex, from which most of the little field is in sight, and fall back. The fog then
// lifts from what they saw, and the one hex that no French unit has seen, behind the woods, still shows
// as fogged although all its neighbours are clear. Needs a display (scripts/test.sh starts Xvfb when
// none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using namespace apptests;

constexpr unsigned kHussars = 11;
constexpr unsigned kBritishLine = 20;
constexpr unsigned kBritishGeneral = 23;
constexpr int kColumns = 6;
// The hexes: the hill the hussars start on, the one the line holds beyond the high ground.
constexpr int kHill = 8;
constexpr int kLineHex = 10;

// Window points (1024 x 768; the map fits the window) of hex centres: the hussars on their hill; the
// hex in the fog past the line they are sent to; three more hexes hidden at the start that the hussars
// see from the high ground (one of them the line's other side); the hex behind the woods that no
// French unit sees.
constexpr const char* kHussarsOnTheHill = "537,449";
constexpr const char* kPastTheLine = "787,384";
const std::array<std::array<int, 2>, 4> kSeenFromTheHighGround{
    {{787, 384}, {837, 449}, {737, 318}, {787, 253}}};
constexpr std::array<int, 2> kBehindTheWoods{337, 318};

constexpr int kOrderFrame = 40;
constexpr int kBeforeOrder = kOrderFrame - 10;
constexpr int kAfterCharge = 200;

// The centre of a hex of the ridge in map units.
std::array<double, 2> hexCentre(int hex)
{
  const int column = hex % kColumns;
  const int row = hex / kColumns;
  return {(2.0 * column - row % 2) / std::sqrt(3.0), static_cast<double>(row)};
}

void place(rapidjson::Document& state, unsigned entity, int hex)
{
  rapidjson::Value& entities = state["entities"];
  // Entities are listed as an id followed by its components.
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (entities[i].IsUint() && entities[i].GetUint() == entity && entities[i + 1].IsObject())
    {
      rapidjson::Value& position = entities[i + 1]["pos"];
      position[0].SetDouble(hexCentre(hex)[0]);
      position[1].SetDouble(hexCentre(hex)[1]);
      return;
    }
  }
  ADD_FAILURE() << "no entity " << entity << " in the ridge";
}

// A bundle at the path made of links to the sample's files, with the ridge's units placed for the
// check in a scenario of its own, data/scenarios/found-charge.
void makeBundleWithPlacedRidge(const std::filesystem::path& path)
{
  namespace fs = std::filesystem;
  fs::remove_all(path);
  const fs::path sample(TARVEL_BUNDLE_DIR);
  const fs::path scenarios = path / "data" / "scenarios";
  fs::create_directories(scenarios / "found-charge");
  for (const auto& entry : fs::directory_iterator(sample))
    if (entry.path().filename() != "data")
      fs::create_symlink(entry.path(), path / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(sample / "data"))
    if (entry.path().filename() != "scenarios")
      fs::create_symlink(entry.path(), path / "data" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(sample / "data" / "scenarios"))
    fs::create_symlink(entry.path(), scenarios / entry.path().filename());
  const fs::path ridge = sample / "data" / "scenarios" / "pack-skirmishes" / "ridge";
  for (const char* file : {"world.json", "scenario.script"})
    fs::create_symlink(ridge / file, scenarios / "found-charge" / file);

  std::ifstream in(ridge / "state.json");
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document state;
  state.Parse(text.str().c_str());
  ASSERT_FALSE(state.HasParseError());
  place(state, kHussars, kHill);
  place(state, kBritishLine, kLineHex);
  place(state, kBritishGeneral, kLineHex);
  rapidjson::StringBuffer written;
  rapidjson::Writer<rapidjson::StringBuffer> writer(written);
  state.Accept(writer);
  std::ofstream(scenarios / "found-charge" / "state.json") << written.GetString();
}

// How many pixels of the 20 x 20 square round a point show the open ground clear of fog.
int clearGroundAround(const Picture& picture, const std::array<int, 2>& point)
{
  int clear = 0;
  for (int y = point[1] - 10; y < point[1] + 10; ++y)
    for (int x = point[0] - 10; x < point[0] + 10; ++x)
      clear += isOpenGround(picture.at(x, y)) ? 1 : 0;
  return clear;
}

using FogAfterCharge = ProgramTest;

TEST_F(FogAfterCharge, TheFogLiftsFromWhatTheChargerSawAndStaysOverTheHexNoUnitSees)
{
  const std::filesystem::path bundle =
      std::filesystem::temp_directory_path() / ("tarvel-found-charge-" + std::to_string(getpid()));
  makeBundleWithPlacedRidge(bundle);
  const std::string steps = "--scenario data/scenarios/found-charge/state.json --die 12345" +
                            tap(kObjectivesContinue, 5) + tap(kHussarsOnTheHill, kOrderFrame - 5) +
                            tap(kPastTheLine, kOrderFrame) + " --snapshot '" +
                            snapshotPath("fog-after-charge", kBeforeOrder) + "'@" +
                            std::to_string(kBeforeOrder) + " --frames " + std::to_string(kAfterCharge);
  run("fog-after-charge", steps, kWindowSettings.c_str(), bundle.string());
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  EXPECT_NE(log.find("Found charge target in Fog of War: " + std::to_string(kBritishLine)), std::string::npos)
      << log;
  Picture before;
  ASSERT_TRUE(readPicture(snapshotPath("fog-after-charge", kBeforeOrder), before));

  // Hidden before the order, clear after the charge.
  for (const std::array<int, 2>& hex : kSeenFromTheHighGround)
  {
    SCOPED_TRACE(std::to_string(hex[0]) + "," + std::to_string(hex[1]));
    EXPECT_LT(clearGroundAround(before, hex), 40);
    EXPECT_GT(clearGroundAround(shot, hex), 300);
  }
  // Hidden throughout, and drawn so among clear neighbours.
  EXPECT_LT(clearGroundAround(before, kBehindTheWoods), 40);
  EXPECT_LT(clearGroundAround(shot, kBehindTheWoods), 40) << "the hex no unit sees looks clear: " << picture;
  std::filesystem::remove_all(bundle);
}

} // namespace
