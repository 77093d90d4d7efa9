// The mask of one region of the campaign selection map, read from art/hd/campaign-selection-alpha/
// map-<region>.dat: an origin and a size in cells of 4 x 4 picture points, and one bit per cell, set
// where the region is. It tells whether a tapped point of the picture lies in the region.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wincontrollers
{

class CampaignRegionMask
{
public:
  // Points of the picture per cell side.
  static constexpr int kCellSize = 4;
  // Larger files are refused unread: a mask of the largest map picture is far smaller.
  static constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

  // Reads the file. A missing file, one shorter than its 16-byte header, one larger than the limit or
  // one holding fewer cells than its size gives a mask that contains no point, with a warning.
  explicit CampaignRegionMask(const std::string& path);

  // Whether the point (picture points, y counted from the top) lies in a set cell.
  bool contains(float x, float y) const;

  std::int32_t originX() const { return originX_; }
  std::int32_t originY() const { return originY_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::size_t bitCount() const { return bytes_.size() * 8u; }

private:
  std::int32_t originX_ = 0;
  std::int32_t originY_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  // The cell bits, eight a byte, least significant first.
  std::vector<std::uint8_t> bytes_;
};

} // namespace wincontrollers
