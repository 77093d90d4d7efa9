// The region masks of the campaign selection map: the cells a point falls in, masks too short for
// their size, and damaged files, which never read out of bounds.
#include "game/wincontrollers/CampaignRegionMask.h"

#include "tests/support/LogLines.h"
#include "tests/support/SeededDamage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Builds the bytes of a mask file: origin x, origin y, width and height as 32-bit little-endian
// fields, 16 bytes in all, then the packed cell bits. The tests write these bytes, whole, cut or
// damaged, to a temporary folder and load a mask from the path, so each check goes through the
// file reading as well as the point lookup.
std::string maskFile(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const std::vector<std::uint8_t>& bits)
{
  std::string data;
  for (std::int32_t field : {x, y, width, height})
  {
    // Shifting an unsigned value keeps a negative field well defined: -1 becomes four 0xFF bytes.
    const auto value = static_cast<std::uint32_t>(field);
    for (int i = 0; i < 4; ++i)
    {
      data.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
  }
  data.append(bits.begin(), bits.end());
  return data;
}

TEST(CampaignRegionMaskTest, APointIsInsideWhereItsQuarterResolutionCellIsSet)
{
  testsupport::TempFolder folder("region-mask");
  // Bits run row by row from the lowest bit: cell (12, 21) is (21 - 20) * 3 + (12 - 10) = 5, and
  // 0x21 sets bits 0 and 5.
  const std::string path = folder.writeFile("map-test.png.dat", maskFile(10, 20, 3, 2, {0x21}));
  const wincontrollers::CampaignRegionMask mask(path);
  EXPECT_EQ(mask.originX(), 10);
  EXPECT_EQ(mask.originY(), 20);
  EXPECT_EQ(mask.width(), 3);
  EXPECT_EQ(mask.height(), 2);
  struct Case
  {
    float x;
    float y;
    bool inside;
  };
  const Case cases[] = {
      {40, 80, true},       // cell (10, 20): bit 0
      {48, 84, true},       // cell (12, 21): bit 5
      {44, 80, false},      // bit 1
      {43.9f, 83.9f, true}, // still cell (10, 20)
      {39.9f, 80, false},   // left of the origin
      {40, 79.9f, false},   // above it
      {52, 84, false},      // right of the extent
      {48, 88, false},      // below it
      {-4, -4, false},      {1.0e30f, 80, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(mask.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
}

TEST(CampaignRegionMaskTest, MasksOfTheWrongSizeOrMissingContainNothingAndSaySo)
{
  testsupport::TempFolder folder("region-mask");
  struct Case
  {
    std::string name;
    std::string data;
    std::string warning;
  };
  // One byte holds 8 cells where 4 x 4 needs 16; 15 bytes are one short of the header.
  const std::vector<Case> cases{
      {"short-bits", maskFile(0, 0, 4, 4, {0xFF}), "holds 8 cells, not the 4 x 4 of its size"},
      {"short-header", std::string(15, '\xFF'), "is shorter than its header"},
      {"negative", maskFile(0, 0, -1, 4, {0xFF}), "holds 8 cells, not the -1 x 4 of its size"},
  };
  for (const Case& c : cases)
  {
    const std::string path = folder.writeFile(c.name + ".dat", c.data);
    // Made before the mask, so that a warning from its constructor is caught.
    testsupport::LogLines log;
    const wincontrollers::CampaignRegionMask mask(path);
    EXPECT_FALSE(mask.contains(0, 0)) << c.name;
    // Cell (1, 0) is set in the 0xFF byte, so a mask that kept its short bits would answer true
    // here.
    EXPECT_FALSE(mask.contains(4, 0)) << c.name;
    ASSERT_EQ(log.warnings().size(), 1u) << c.name;
    EXPECT_EQ(log.warnings()[0], "CampaignRegionMask: '" + path + "' " + c.warning);
  }
  testsupport::LogLines log;
  const wincontrollers::CampaignRegionMask missing(folder.path("none.dat"));
  EXPECT_FALSE(missing.contains(0, 0));
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"CampaignRegionMask: cannot read '" + folder.path("none.dat") + "'"});
}

TEST(CampaignRegionMaskTest, CutAndDamagedMasksNeverReadOutsideTheirBits)
{
  testsupport::TempFolder folder("region-mask");
  // 9 x 7 is 63 cells, which just fits the 64 bits of 8 bytes.
  const std::string good = maskFile(2, 3, 9, 7, std::vector<std::uint8_t>(8, 0xA5));
  std::vector<std::string> inputs;
  for (std::size_t length = 0; length <= good.size(); ++length)
  {
    inputs.push_back(good.substr(0, length));
  }
  testsupport::SeededDamage damage(4122);
  for (int i = 0; i < 800; ++i)
  {
    inputs.push_back(damage.mutate(good));
  }
  const std::string path = folder.path("damaged.dat");
  for (const std::string& input : inputs)
  {
    folder.writeFile("damaged.dat", input);
    testsupport::LogLines log;
    const wincontrollers::CampaignRegionMask mask(path);
    // The grid covers cells -2 to 15 both ways, past every side of the undamaged mask.
    for (float x = -8; x < 64; x += 4)
    {
      for (float y = -8; y < 64; y += 4)
      {
        (void)mask.contains(x, y);
      }
    }
    // Cell (3, 4) is bit 10, set in the undamaged mask, so the size check below runs at least for
    // the uncut input.
    if (mask.contains(12, 16))
    {
      // Multiplied in 64 bits, since a damaged width and height could overflow 32.
      EXPECT_LE(static_cast<std::int64_t>(mask.width()) * mask.height(),
                static_cast<std::int64_t>(mask.bitCount()));
    }
  }
}

} // namespace
