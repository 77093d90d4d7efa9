#pragma once
// Reads the replay section of a saved state (the records the replay system keeps between a save and
// a load). The state reader pushes it when the section's object starts, without that start; it pops
// itself at the section's closing brace. Until the replay system takes the records over, the section
// is kept as it was read.

#include "game/utils/JsonHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace state
{

class ReplayBuilder : public z2d::utils::JsonHandler
{
public:
  ReplayBuilder();
  ~ReplayBuilder();
  ReplayBuilder(const ReplayBuilder&) = delete;
  ReplayBuilder& operator=(const ReplayBuilder&) = delete;

  // Forgets the section read last.
  void reset();
  // The section read last as compact JSON (the object with its braces); empty before any.
  const std::string& section() const { return section_; }

  bool Null() override;
  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool Int64(int64_t value) override;
  bool Uint64(uint64_t value) override;
  bool Double(double value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  std::string name() override { return "ReplayBuilder"; }
  void abandon() override;

private:
  struct Recorder;

  // Begins recording at the first event of a section.
  Recorder& recorder();
  // The section's closing brace: keeps the text and hands control back.
  bool finish();

  std::string section_;
  std::unique_ptr<Recorder> recorder_;
};

} // namespace state
