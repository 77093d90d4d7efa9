// Kinds of transporter (boats, transport aircraft, vehicles) that carry other units:
// data/transporter-specs/<name>.json, all read at start-up and looked up by name.
#pragma once

#include "engine/foundation/Vector3F.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace staticmodel
{

struct TransporterSpec
{
  int32_t capacity = 0;
  bool contentsVisible = false;
  engine::Vector3F forwardLoadingPoint;
  engine::Vector3F aftLoadingPoint;
  bool containedUnitsCanShoot = false;
  bool destroysContainedUnits = false;
  bool containedUnitsCannotLeave = false;
  bool leaveMapOnUnload = false;
  std::string name;
};

class TransporterSpecManager
{
public:
  // Reads every data/transporter-specs/*.json of the bundle.
  TransporterSpecManager();

  // The transporter of that name, or null when no file of that name was read successfully.
  const TransporterSpec* findSpec(const std::string& name) const;

private:
  std::unordered_map<std::string, TransporterSpec> specs_;
};

} // namespace staticmodel
