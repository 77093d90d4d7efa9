/*
 * Loads one region's bit mask in the constructor and then answers point queries from memory. The
 * file's size is checked before it is read, the first 16 bytes give origin and size, and the rest
 * is kept as raw cell bits. A load that fails leaves the size at zero or larger than the bits
 * held, and contains() answers false for both, so callers need no separate error state.
 */
#include "game/wincontrollers/CampaignRegionMask.h"

#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace wincontrollers
{

namespace
{

constexpr std::size_t kMaskHeaderBytes = 16;

std::int32_t maskField(const std::string& data, std::size_t offset)
{
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
  {
    // Little-endian on any host: bytes 2C 01 00 00 give 44 + 1 * 256 = 300. The unsigned char cast
    // stops a byte of 0x80 or more from being sign-extended over the higher bits.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8u * i);
  }
  std::int32_t signedValue = 0;
  std::memcpy(&signedValue, &value, sizeof(signedValue));
  return signedValue;
}

} // namespace

CampaignRegionMask::CampaignRegionMask(const std::string& path)
{
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error)
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignRegionMask: cannot read '%s'", path.c_str());
    return;
  }
  if (size > kMaxFileBytes)
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignRegionMask: '%s' is larger than %ju bytes", path.c_str(),
               kMaxFileBytes);
    return;
  }
  const std::string data = z2d::utils::readTextFile(path);
  // maskField() does not check its offset, and the bits are copied from byte 16 on, so shorter
  // data must stop here.
  if (data.size() < kMaskHeaderBytes)
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignRegionMask: '%s' is shorter than its header", path.c_str());
    return;
  }
  originX_ = maskField(data, 0);
  originY_ = maskField(data, 4);
  width_ = maskField(data, 8);
  height_ = maskField(data, 12);
  bytes_.assign(data.begin() + kMaskHeaderBytes, data.end());
  const std::int64_t cells = static_cast<std::int64_t>(width_) * static_cast<std::int64_t>(height_);
  // This only warns and keeps the fields; contains() repeats the comparison before it indexes
  // bytes_.
  if (width_ < 0 || height_ < 0 || cells > static_cast<std::int64_t>(bitCount()))
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignRegionMask: '%s' holds %zu cells, not the %d x %d of its size",
               path.c_str(), bitCount(), width_, height_);
  }
}

bool CampaignRegionMask::contains(float x, float y) const
{
  // Points beyond any picture (or not numbers) lie in no region.
  constexpr float kFarthest = 1.0e9f;
  if (!(x > -kFarthest && x < kFarthest && y > -kFarthest && y < kFarthest))
  {
    return false;
  }
  // Truncated toward zero, in 64 bits so that no origin or point overflows.
  const std::int64_t column = static_cast<std::int64_t>(x * 0.25f) - originX_;
  const std::int64_t row = static_cast<std::int64_t>(y * 0.25f) - originY_;
  if (column < 0 || row < 0 || column >= width_ || row >= height_)
  {
    return false;
  }
  if (static_cast<std::int64_t>(width_) * height_ > static_cast<std::int64_t>(bitCount()))
  {
    return false;
  }
  // Cells run row by row: with width 10, column 3 of row 2 is bit 23, which is bit 7 of byte 2.
  const std::int64_t bit = column + row * width_;
  return ((bytes_[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1u) != 0;
}

} // namespace wincontrollers
