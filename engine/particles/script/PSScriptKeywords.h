// The keyword table of the particle script language, which every translator compares node
// keywords and property names with (exact, case-sensitive text).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace engine
{

class PSScriptKeywords
{
public:
  static constexpr std::size_t slotCount = 1000;
  static constexpr std::size_t usedSlotCount = 423;

  // The text of a slot; empty for an unused slot or an index beyond the table.
  static std::string_view at(std::size_t slot);
  // True when the text equals the slot's keyword byte for byte.
  static bool matches(std::string_view text, std::size_t slot) { return text == at(slot); }

  // Slots the translators of this folder compare with.
  static constexpr std::size_t material = 26;
  static constexpr std::size_t enabled = 29;
  static constexpr std::size_t position = 30;
  static constexpr std::size_t keepLocal = 31;
  static constexpr std::size_t alias = 43;
  static constexpr std::size_t useAlias = 44;
  static constexpr std::size_t system = 46;
  static constexpr std::size_t scale = 54;
  static constexpr std::size_t scaleVelocity = 55;
  static constexpr std::size_t technique = 59;
  static constexpr std::size_t visualParticleQuota = 60;
  static constexpr std::size_t emittedEmitterQuota = 61;
  static constexpr std::size_t emittedAffectorQuota = 62;
  static constexpr std::size_t emittedTechniqueQuota = 63;
  static constexpr std::size_t emittedSystemQuota = 64;
  static constexpr std::size_t lodIndex = 65;
  static constexpr std::size_t defaultParticleWidth = 66;
  static constexpr std::size_t defaultParticleHeight = 67;
  static constexpr std::size_t defaultParticleDepth = 68;
  static constexpr std::size_t spatialHashingCellDimension = 69;
  static constexpr std::size_t spatialHashingCellOverlap = 70;
  static constexpr std::size_t spatialHashtableSize = 71;
  static constexpr std::size_t spatialHashingUpdateInterval = 72;
  static constexpr std::size_t maxVelocity = 73;
  static constexpr std::size_t renderer = 74;
  static constexpr std::size_t emitter = 85;
  static constexpr std::size_t affector = 113;
  static constexpr std::size_t observer = 120;
  static constexpr std::size_t handler = 124;
  static constexpr std::size_t behaviour = 125;
};

} // namespace engine
