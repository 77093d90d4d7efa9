/*
 * Checks that TransporterSpecManager loads a whole folder of JSON files when it is constructed and
 * afterwards answers lookups by file name without the extension. Files must therefore be written,
 * and the log capture started, before the manager is created. Bad or foreign files are left out
 * without stopping the others.
 */
#include "game/staticmodel/TransporterSpec.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::TempBundle;

TEST(TransporterSpecManager, ReadsEveryFileOfTheFolderAtConstruction)
{
  LogCapture log;
  TempBundle bundle;
  // An empty object is a valid transporter: each field takes its default, and the name comes from
  // the file.
  bundle.write("data/transporter-specs/empty.json", "{}");
  bundle.write("data/transporter-specs/barge.json", R"({
    "capacity": 4, "contents-visible": true, "forward-loading-point": [1, 2, 3, 4],
    "aft-loading-point": [5, 6], "contained-units-can-shoot": true, "destroys-contained-units": true,
    "contained-units-cannot-leave": true, "leave-map-on-unload": true})");
  bundle.write("data/transporter-specs/boat.json.bak", R"({"capacity": 9})");
  // The JSON breaks off after the colon, so this file fails to parse while its neighbours must
  // still load.
  bundle.write("data/transporter-specs/broken.json", R"({"capacity": )");
  const TransporterSpecManager transporters;

  const TransporterSpec* empty = transporters.findSpec("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->name, "empty");
  EXPECT_EQ(empty->capacity, 0);
  EXPECT_FALSE(empty->contentsVisible);
  EXPECT_FLOAT_EQ(empty->forwardLoadingPoint.x, 0.0f);
  EXPECT_FLOAT_EQ(empty->aftLoadingPoint.z, 0.0f);
  EXPECT_FALSE(empty->containedUnitsCanShoot || empty->destroysContainedUnits ||
               empty->containedUnitsCannotLeave || empty->leaveMapOnUnload);

  const TransporterSpec* barge = transporters.findSpec("barge");
  ASSERT_NE(barge, nullptr);
  EXPECT_EQ(barge->capacity, 4);
  EXPECT_TRUE(barge->contentsVisible);
  // Four numbers: the first three; two numbers: the origin.
  EXPECT_FLOAT_EQ(barge->forwardLoadingPoint.x, 1.0f);
  EXPECT_FLOAT_EQ(barge->forwardLoadingPoint.y, 2.0f);
  EXPECT_FLOAT_EQ(barge->forwardLoadingPoint.z, 3.0f);
  EXPECT_FLOAT_EQ(barge->aftLoadingPoint.x, 0.0f);
  EXPECT_FLOAT_EQ(barge->aftLoadingPoint.y, 0.0f);
  EXPECT_TRUE(barge->containedUnitsCanShoot);
  EXPECT_TRUE(barge->destroysContainedUnits);
  EXPECT_TRUE(barge->containedUnitsCannotLeave);
  EXPECT_TRUE(barge->leaveMapOnUnload);

  // Neither the short name nor "boat.json", which is what remains after cutting off ".bak", may
  // find the backup file.
  EXPECT_EQ(transporters.findSpec("boat"), nullptr);
  EXPECT_EQ(transporters.findSpec("boat.json"), nullptr);
  EXPECT_EQ(transporters.findSpec("broken"), nullptr);
  EXPECT_EQ(transporters.findSpec("galleon"), nullptr);
  // One warning in total: the broken file is reported, the backup is skipped silently.
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind with position 0 tests for a prefix, leaving the rest of the message open.
  EXPECT_EQ(log.warnings()[0].rfind("TransporterSpecManager: Error parsing", 0), 0u);
}

TEST(TransporterSpecManager, NoFolderMeansNoTransporters)
{
  TempBundle bundle;
  // The bundle has no transporter folder, and construction must cope with that instead of
  // throwing.
  const TransporterSpecManager transporters;
  EXPECT_EQ(transporters.findSpec("barge"), nullptr);
}

} // namespace
} // namespace staticmodel
