// The sides (nations, factions) that scenarios, armies and campaigns name by a short code: every
// data/sides/<code>.json, read at start-up and looked up by code or by display name.
#pragma once

#include "engine/foundation/Colour.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace staticmodel
{

class SideSpec
{
public:
  SideSpec(std::string code, std::string displayName, std::string collective, std::string fallbackCode,
           engine::ByteRGB colour = engine::ByteRGB(255, 255, 255));

  const std::string& code() const { return code_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& collective() const { return collective_; }
  const std::string& fallbackCode() const { return fallbackCode_; }
  // The colour the side's counters wear on the map ("colour": [r, g, b]); white, which leaves the
  // counters' art as drawn, when the file gives none.
  const engine::ByteRGB& colour() const { return colour_; }

private:
  std::string code_;
  std::string displayName_;
  std::string collective_;
  std::string fallbackCode_;
  engine::ByteRGB colour_;
};

class SideSpecList
{
public:
  // Reads every data/sides/*.json of the bundle.
  SideSpecList();
  SideSpecList(const SideSpecList&) = delete;
  SideSpecList& operator=(const SideSpecList&) = delete;

  // The side of that code, read on first use; null when the file is missing, unreadable, names
  // another code, or the code is not a plain file name. A failure is not remembered. The cache fills
  // on a lookup through a const list too: what a code names never changes.
  const SideSpec* getSideSpec(const std::string& code) const;
  // A cached side with exactly that display name, or null.
  const SideSpec* findByDisplayName(const std::string& displayName) const;

private:
  mutable std::unordered_map<std::string, std::unique_ptr<SideSpec>> specs_;
};

} // namespace staticmodel
